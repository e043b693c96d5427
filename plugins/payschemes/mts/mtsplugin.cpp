#include "mtsplugin.h"

#include <operationflow/flowlog.h>

#include <QFile>
#include <QTextStream>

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
    if (!QFile::exists(path))
        path = templatePath.arg(QString());
    if (!QFile::exists(path)) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Not found check template for provider '%1'").arg(m_provider.providerId));
        return QString();
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Can't open check template file: %1").arg(path));
        return QString();
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    return stream.readAll();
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
