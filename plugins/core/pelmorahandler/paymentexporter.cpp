/*
 * Turns payments into text files by filling a template. The constructor reads the target folder
 * and the template once; exportPayments then asks the database which payments of the given
 * statuses are still unregistered and, for each, picks a file name, fills the template and writes
 * the result. With the folder or the template missing, exportPayments does nothing. A file that
 * cannot be opened is logged and skipped, and the remaining payments still get theirs.
 */
#include "paymentexporter.h"

#include <common/abstractdb.h>
#include <common/registry.h>
#include <gatewire/paymentstatus.h>
#include <logging/signedlog.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextStream>

namespace {

const Log4Qt::SignedLog exportLog{QStringLiteral("DefaultLogger")};

QString amount(double value)
{
    // Fixed notation with two decimals and a dot in any locale: 150.5 gives "150.50", and a large
    // sum does not turn into exponent form.
    return QString::number(value, 'f', 2);
}

} // namespace

PaymentExporter::PaymentExporter()
{
    exportDir = Registry::setting(SettingKey::PaymentExportDir);

    QFile file(templatePath());
    if (!file.exists()) {
        exportLog.error(Q_FUNC_INFO, QStringLiteral("not found predprocessing template %1").arg(templatePath()));
        // templateText stays empty, which keeps isValid() false.
        return;
    }
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The program's locale codec is UTF-8; read as such wherever we run.
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        templateText = stream.readAll();
    }
}

QString PaymentExporter::templatePath()
{
    // Relative, so it is resolved against the process's working directory.
    return QStringLiteral("../templates/ru/predprocessing.tmp");
}

bool PaymentExporter::isValid() const
{
    return !exportDir.isEmpty() && !templateText.isEmpty();
}

void PaymentExporter::exportPayments(QList<PaymentStatus> statuses, qint32 userId)
{
    if (!isValid())
        return;
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db)
        return;
    const FindedPaymentList payments = db->getNotRegisteredPayments(&statuses, userId);
    for (const FindedPayment &payment : payments) {
        QFile file(exportDir + QLatin1Char('/') + fileName(payment));
        // A file of the same name is overwritten. The folder must already exist, as QFile does not
        // create it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            exportLog.error(Q_FUNC_INFO, QStringLiteral("could not create file %1").arg(file.fileName()));
            continue;
        }
        QTextStream stream(&file);
        stream.setCodec("Windows-1251");
        stream << fill(payment);
        // Pushes the stream's buffered text into the file before it is closed.
        stream.flush();
        file.close();
    }
}

QString PaymentExporter::fileName(const FindedPayment &payment) const
{
    if (payment.serverPtId != 0)
        return QString::number(payment.serverPtId) + QStringLiteral(".txt");
    return QStringLiteral("0_%1_%2.txt").arg(payment.userId).arg(payment.ptId);
}

QString PaymentExporter::fill(const FindedPayment &payment) const
{
    // The title stored with the payment comes first, then the catalogue's caption, and the bare
    // provider id when the catalogue or the database has nothing.
    QString provider = payment.providerTitle;
    if (provider.isEmpty()) {
        Provider known;
        if (const QSharedPointer<AbstractDb> db = Registry::database())
            known = db->getProvider(payment.providerId, -1);
        provider = known.providerId.isEmpty() ? payment.providerId : known.getCaption();
    }

    // With toPay 100 and commission 3.5 the amounts read "103.50" from the customer, "3.50"
    // commission and "100.00" to the provider.
    const QHash<QString, QString> values{
        {QStringLiteral("paymentReceiptDate"), payment.postDate.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"))},
        {QStringLiteral("paymentTransactionNumber"), QString::number(payment.serverPtId)},
        {QStringLiteral("providerShortName"), provider},
        {QStringLiteral("paymentAccount"), payment.getMainField().value},
        {QStringLiteral("paymentFromAmount"), amount(payment.toPay + payment.commission)},
        {QStringLiteral("paymentCommission"), amount(payment.commission)},
        {QStringLiteral("paymentToAmount"), amount(payment.toPay)},
    };

    // One pass: text put in is never read again for placeholders.
    static const QRegularExpression placeholder(
        QStringLiteral("%%(paymentReceiptDate|paymentTransactionNumber|providerShortName|paymentAccount|"
                       "paymentFromAmount|paymentCommission|paymentToAmount)%%"));
    QString text;
    int from = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(templateText);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the last placeholder and this one; from then moves past this
        // one.
        text += templateText.midRef(from, match.capturedStart() - from);
        text += values.value(match.captured(1));
        from = match.capturedEnd();
    }
    // The tail after the last placeholder, or the whole template when it holds none.
    text += templateText.midRef(from);
    return text;
}
