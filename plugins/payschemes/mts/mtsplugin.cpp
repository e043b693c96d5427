/*
 * Fits the default payment with one operator's receipt by choosing the template file and the text
 * for a payment without attributes.
 */
#include "mtsplugin.h"

#include <QFile>

namespace {

const QString templatePath = QStringLiteral("../templates/ru/%1check_payment.tmp");

} // namespace

MtsPlugin::MtsPlugin()
    : DefaultPaymentScheme(nullptr)
{
}

QString MtsPlugin::loadReceiptTempate()
{
    QString path = templatePath.arg(QStringLiteral("mts_"));
    // An empty argument makes %1 vanish, leaving check_payment.tmp in the same folder, relative to
    // the working directory.
    if (!QFile::exists(path))
        path = templatePath.arg(QString());
    return readReceiptTemplateFile(Q_FUNC_INFO, path);
}

QString MtsPlugin::attributesToString(AttributeList attributes)
{
    if (attributes.isEmpty())
        return tr("Платёж принят без акцептования МТС") + QLatin1Char('\n')
               + tr("Платёж может быть зачислен на счёт с задержкой") + QLatin1Char('\n');
    return DefaultPaymentScheme::attributesToString(attributes);
}

QString MtsPlugin::pluginName() const
{
    return QStringLiteral("mts");
}

int MtsPlugin::typeCode() const
{
    return 20;
}
