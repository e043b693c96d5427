/*
 * Reads a request envelope and rebuilds the text its signature must cover. parse() fills the
 * public header fields and keeps the single command element; signedText() turns that element into
 * text and appends the GUID; verify() checks the signature over it. parse() has to return true
 * before the other two mean anything. The texts are plain concatenations without separators, so
 * the order of the parts is the whole format, and changing it makes valid signatures fail.
 */
#include "signedrequest.h"

#include <gatewire/rsakey.h>

#include <QList>

#include <algorithm>

namespace TestSupport {

namespace {

QString attribute(const QDomElement &element, const char *name)
{
    return element.attribute(QLatin1String(name));
}

// With the name left out, the null string matches child elements of any name; parse() relies on
// this to list the envelope's children.
QList<QDomElement> childElements(const QDomElement &parent, const QString &name = QString())
{
    QList<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(name); !child.isNull();
         child = child.nextSiblingElement(name))
        children << child;
    return children;
}

// Name and text follow each other in document order: field a holding 1 and field b holding 2 give
// "a1b2".
QString fieldsText(const QDomElement &parent)
{
    QString text;
    for (const QDomElement &field : childElements(parent, QStringLiteral("field")))
        text += attribute(field, "name") + field.text();
    return text;
}

// A payment not yet known to the gateway: id, provider, amounts, receipt, fields.
QString paymentInfoText(const QDomElement &payment)
{
    // Without a receipt this is a null element whose attributes read as empty, so date and number
    // add nothing. For id 5, provider 12, amount 100 and user amount 90 the text starts
    // "51210090".
    const QDomElement receipt = payment.firstChildElement(QStringLiteral("receipt"));
    return attribute(payment, "id") + attribute(payment, "provider") + attribute(payment, "amount")
         + attribute(payment, "user_amount") + attribute(receipt, "date") + attribute(receipt, "number")
         + fieldsText(payment);
}

// A payment the gateway has registered: id and gateway id.
QString registeredText(const QDomElement &payment)
{
    // Amounts and fields are not part of this text, so a change to them in a pay or status request
    // does not affect the signature.
    return attribute(payment, "id") + attribute(payment, "pt_id");
}

// Collects the payments of every group element with that name, each written by entryText. An
// absent group adds nothing, so a batch may hold any subset of the groups.
QString groupText(const QDomElement &batch, const QString &group, QString (*entryText)(const QDomElement &))
{
    QString text;
    for (const QDomElement &element : childElements(batch, group)) {
        for (const QDomElement &payment : childElements(element, QStringLiteral("payment")))
            text += entryText(payment);
    }
    return text;
}

// Builds the command's part of the signed text; known tells an unknown command from a known one.
// The leading words are spelled out because they cannot be derived from the tag by one rule:
// "findperson" gives "FindPerson", but "disposablecode" gives "Disposablecode".
QString commandSignText(const QDomElement &command, bool *known)
{
    *known = true;
    const QString name = command.tagName();
    // Null for commands without a direct payment child, such as a batch, whose payments sit inside
    // its groups.
    const QDomElement payment = command.firstChildElement(QStringLiteral("payment"));
    // Only the exact text "true" counts; "1" or "True" selects the ordinary wording. Just check
    // and pay look at it.
    const bool async = attribute(command, "async") == QLatin1String("true");

    if (name == QLatin1String("balance"))
        return QStringLiteral("Balance");
    if (name == QLatin1String("init"))
        return QStringLiteral("Init");
    if (name == QLatin1String("rates"))
        return QStringLiteral("Rates");
    if (name == QLatin1String("commissions"))
        return QStringLiteral("Commissions");
    if (name == QLatin1String("getMaxId"))
        return QStringLiteral("GetMaxId");
    if (name == QLatin1String("disposablecode"))
        return QStringLiteral("Disposablecode");
    if (name == QLatin1String("nodes"))
        return QStringLiteral("Nodes");
    if (name == QLatin1String("providers"))
        return QStringLiteral("Providers");
    // An attribute that is absent adds nothing here, so the text is then the leading word alone.
    // The same goes for the other commands that sign one attribute.
    if (name == QLatin1String("provlist"))
        return QStringLiteral("Provlist") + attribute(command, "logos");
    if (name == QLatin1String("moneyTransfers"))
        return QStringLiteral("MoneyTransfers") + attribute(command, "search");
    if (name == QLatin1String("moneyTransferCodeRemind"))
        return QStringLiteral("MoneyTransferCodeRemind") + attribute(command, "id");
    if (name == QLatin1String("findperson"))
        return QStringLiteral("FindPerson") + attribute(command, "phone");
    if (name == QLatin1String("vouchers"))
        return QStringLiteral("Vouchers") + attribute(command, "provider");
    if (name == QLatin1String("check"))
        return (async ? QStringLiteral("AsyncCheck") : QStringLiteral("Check")) + paymentInfoText(payment);
    if (name == QLatin1String("cashin"))
        return QStringLiteral("Cashin") + paymentInfoText(payment);
    if (name == QLatin1String("pay"))
        return (async ? QStringLiteral("AsyncPay") : QStringLiteral("Pay")) + registeredText(payment);
    if (name == QLatin1String("status"))
        return QStringLiteral("Status") + registeredText(payment);
    // The signed fields are children of the person element, not of the command.
    if (name == QLatin1String("identification"))
        return QStringLiteral("Identification") + fieldsText(command.firstChildElement(QStringLiteral("person")));
    if (name == QLatin1String("batch")) {
        // Cash-in entries are signed first, though the check group comes
        // first in the document.
        return QStringLiteral("Batch") + groupText(command, QStringLiteral("cashin"), paymentInfoText)
             + groupText(command, QStringLiteral("check"), paymentInfoText)
             + groupText(command, QStringLiteral("pay"), registeredText)
             + groupText(command, QStringLiteral("status"), registeredText);
    }
    *known = false;
    return QString();
}

} // namespace

bool SignedRequest::parse(const QByteArray &body)
{
    // Cleared first, so that a failed parse leaves no command of an earlier request behind. The
    // header fields are assigned only further down and hold this request's values only once
    // parse() returns true.
    m_document = QDomDocument();
    m_command = QDomElement();
    QString parseError;
    // Namespace processing is off, so tag names are compared as written, prefix included.
    if (!m_document.setContent(body, false, &parseError)) {
        m_error = QStringLiteral("Not well-formed: ") + parseError;
        return false;
    }
    const QDomElement root = m_document.documentElement();
    if (root.tagName() != QLatin1String("request")) {
        m_error = QStringLiteral("The root element is not \"request\"");
        return false;
    }
    guid = attribute(root, "guid");

    const QDomElement header = root.firstChildElement(QStringLiteral("header"));
    if (header.isNull()) {
        m_error = QStringLiteral("No header");
        return false;
    }
    const QDomElement point = header.firstChildElement(QStringLiteral("point"));
    // A missing or non-numeric point id becomes 0 and is not an error here.
    pointId = point.text().toInt();
    serial = attribute(point, "serial");
    login = header.firstChildElement(QStringLiteral("login")).text();
    password = header.firstChildElement(QStringLiteral("password")).text();
    const QDomElement signatureElement = header.firstChildElement(QStringLiteral("signature"));
    signatureType = attribute(signatureElement, "type");
    signature = signatureElement.text();
    const QDomElement code = header.firstChildElement(QStringLiteral("disposablecode"));
    // Kept apart from the text, so an empty element can be told from an absent one.
    hasDisposableCode = !code.isNull();
    disposableCode = code.text();
    const QDomElement clientElement = header.firstChildElement(QStringLiteral("client"));
    client = clientElement.text();
    timeZone = attribute(clientElement, "timezone");

    // Every child of the root except header elements counts as a command, whatever its name, so
    // the header may stand before or after it. An unknown command passes here and is recognised
    // only in signedText().
    const QList<QDomElement> commands = [&root] {
        QList<QDomElement> elements = childElements(root);
        elements.erase(std::remove_if(elements.begin(), elements.end(),
                                      [](const QDomElement &e) { return e.tagName() == QLatin1String("header"); }),
                       elements.end());
        return elements;
    }();
    if (commands.size() != 1) {
        m_error = QStringLiteral("Not exactly one command element");
        return false;
    }
    m_command = commands.first();
    m_error.clear();
    return true;
}

QString SignedRequest::signedText() const
{
    bool known = false;
    const QString text = commandSignText(m_command, &known);
    // For an unknown command the GUID is left out too; otherwise the GUID alone would pass
    // verify()'s empty-text check as signed text.
    return known ? text + guid : QString();
}

bool SignedRequest::verify(const OpenSSLCrypt::RsaKey &key) const
{
    const QString text = signedText();
    // Any of these being empty means there is nothing to check, and the answer is false without
    // using the key.
    if (text.isEmpty() || signature.isEmpty() || key.isEmpty())
        return false;
    const QByteArray data = OpenSSLCrypt::RsaKey::toWin1251(text);
    QByteArray bytes = QByteArray::fromBase64(signature.toLatin1());
    // This type sends the signature bytes back to front inside the base64, so they are decoded
    // first and then turned round: 01 02 03 becomes 03 02 01.
    if (signatureType == QLatin1String("rsa_md5_base64_rev")) {
        std::reverse(bytes.begin(), bytes.end());
        return key.verify(data, bytes, OpenSSLCrypt::RsaKey::Md5);
    }
    if (signatureType == QLatin1String("rsa_sha512_base64"))
        return key.verify(data, bytes, OpenSSLCrypt::RsaKey::Sha512);
    // Any other signature type, a missing one included, fails whatever the signature holds.
    return false;
}

} // namespace TestSupport
