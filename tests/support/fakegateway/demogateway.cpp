/*
 * Scripts a FakeGateway from two XML resources, a provider catalogue and a set of canned answers.
 * apply() installs the catalogue and then hands over to applyAnswers(), which can also be used
 * alone to put the answers on a gateway. provider() and checkServiceAnswers() read the same
 * resources without a gateway, for tests that need one provider or the check service's replies.
 * The resources are read and parsed anew on each call, so no state is shared between them.
 */
#include "demogateway.h"

#include "fakegateway.h"

#include <gatewire/providerlistresult.h>

#include <QDomDocument>
#include <QFile>
#include <QTextStream>

// The demo's files live in this static library: their resources must be
// asked for by name.
static void initDemoResources()
{
    // The macro declares the resource's initializer in the enclosing scope, so this function has
    // to stay outside the namespace.
    Q_INIT_RESOURCE(demo);
}

namespace TestSupport {

namespace {

QString readResource(const QString &name)
{
    // Must come before the file is opened, or the linker may have dropped the resource and its
    // path would not exist. A file that cannot be opened gives a null string, which callers then
    // meet as an XML parse error.
    initDemoResources();
    QFile file(QStringLiteral(":/fakegateway/demo/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString serialized(const QDomElement &element)
{
    // A null element writes nothing, so a reply without a child element becomes an empty text.
    QString text;
    QTextStream stream(&text);
    element.save(stream, 1);
    return text.trimmed();
}

QList<QPair<QString, QString>> parametersOf(const QDomElement &parameters)
{
    // A list of pairs rather than a hash keeps the document's order and repeated names.
    QList<QPair<QString, QString>> list;
    for (QDomElement parameter = parameters.firstChildElement(QStringLiteral("parameter")); !parameter.isNull();
         parameter = parameter.nextSiblingElement(QStringLiteral("parameter")))
        list.append(qMakePair(parameter.attribute(QStringLiteral("name")), parameter.text()));
    return list;
}

bool readAnswers(QDomDocument *document, QString *error)
{
    QString parseError;
    // Namespace processing is off, so tag names are matched as written, prefix included.
    if (document->setContent(DemoGateway::answers(), false, &parseError))
        return true;
    if (error)
        *error = QStringLiteral("answers.xml: ") + parseError;
    return false;
}

} // namespace

Provider DemoGateway::provider(const QString &id)
{
    // An unreadable catalogue, a missing list and an unknown id all end in a default Provider; a
    // caller tells them from a hit by comparing providerId.
    QDomDocument document;
    if (!document.setContent(catalogue()))
        return Provider();
    ProviderListResult list;
    if (!list.init(document.documentElement().firstChildElement(QStringLiteral("provlist"))))
        return Provider();
    for (const Provider &provider : qAsConst(list.providers)) {
        if (provider.providerId == id)
            return provider;
    }
    return Provider();
}

bool DemoGateway::apply(FakeGateway &gateway, QString *error)
{
    QString catalogueError;
    // A rejected catalogue stops here, before any answer is applied. If the answers fail
    // afterwards, the gateway already has the new catalogue.
    if (!gateway.setCatalogue(catalogue(), &catalogueError)) {
        if (error)
            *error = QStringLiteral("catalogue.xml: ") + catalogueError;
        return false;
    }
    return applyAnswers(gateway, error);
}

bool DemoGateway::applyAnswers(FakeGateway &gateway, QString *error)
{
    // The whole document is parsed before the gateway is touched, so malformed answers change
    // nothing on it.
    QDomDocument document;
    if (!readAnswers(&document, error))
        return false;
    const QDomElement root = document.documentElement();
    // Each kind of element gets its own pass, so the kinds may be mixed freely in the document.
    // Just the first child element of a reply is used as its data.
    for (QDomElement reply = root.firstChildElement(QStringLiteral("reply")); !reply.isNull();
         reply = reply.nextSiblingElement(QStringLiteral("reply")))
        gateway.setDataReply(reply.attribute(QStringLiteral("command")), serialized(reply.firstChildElement()));
    for (QDomElement refusal = root.firstChildElement(QStringLiteral("refusal")); !refusal.isNull();
         refusal = refusal.nextSiblingElement(QStringLiteral("refusal")))
        gateway.refuseFieldValue(refusal.attribute(QStringLiteral("field")), refusal.attribute(QStringLiteral("value")),
                                 PaymentResultCode::fromKey(refusal.attribute(QStringLiteral("code"))),
                                 refusal.attribute(QStringLiteral("description")));
    // Unlike a refusal, which names a field and a value alone, a requirement is tied to one
    // provider.
    for (QDomElement required = root.firstChildElement(QStringLiteral("required")); !required.isNull();
         required = required.nextSiblingElement(QStringLiteral("required")))
        gateway.requireFieldValue(required.attribute(QStringLiteral("provider")),
                                  required.attribute(QStringLiteral("field")), required.attribute(QStringLiteral("value")),
                                  PaymentResultCode::fromKey(required.attribute(QStringLiteral("code"))),
                                  required.attribute(QStringLiteral("description")));
    for (QDomElement parameters = root.firstChildElement(QStringLiteral("parameters")); !parameters.isNull();
         parameters = parameters.nextSiblingElement(QStringLiteral("parameters"))) {
        const QString provider = parameters.attribute(QStringLiteral("provider"));
        // Anything but "check", a missing attribute included, makes these the payment's
        // parameters.
        if (parameters.attribute(QStringLiteral("on")) == QLatin1String("check"))
            gateway.setCheckParameters(provider, parametersOf(parameters));
        else
            gateway.setPaymentParameters(provider, parametersOf(parameters));
    }
    return true;
}

QString DemoGateway::catalogue()
{
    return readResource(QStringLiteral("catalogue.xml"));
}

QString DemoGateway::answers()
{
    return readResource(QStringLiteral("answers.xml"));
}

QHash<QString, QByteArray> DemoGateway::checkServiceAnswers()
{
    QHash<QString, QByteArray> answers;
    QDomDocument document;
    // With no error text asked for, unreadable answers look the same to the caller as a document
    // without check service entries: an empty hash.
    if (!readAnswers(&document, nullptr))
        return answers;
    const QDomElement root = document.documentElement();
    // A method listed twice keeps its last answer. Trimming drops the line breaks and indentation
    // around the text in the XML, so they do not become part of the reply's bytes.
    for (QDomElement method = root.firstChildElement(QStringLiteral("checkservice")); !method.isNull();
         method = method.nextSiblingElement(QStringLiteral("checkservice")))
        answers.insert(method.attribute(QStringLiteral("method")), method.text().trimmed().toUtf8());
    return answers;
}

} // namespace TestSupport
