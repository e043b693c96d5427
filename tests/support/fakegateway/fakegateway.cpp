/*
 * Turns each HTTP request into an answer by passing it through layers: the front failure, the
 * record of requests, one scripted step, then a file for GET or the desk for POST. The test-facing
 * methods mostly set up state that handle() reads later: steps are queued in one list and used up
 * in order, while operators, catalogue and payments are forwarded to the desk and its ledger.
 * Answers held back wait in a second queue until the test releases them. The server calls handle()
 * through the callback given in the constructor.
 */
#include "fakegateway.h"

#include "gatewayreply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestSupport {

namespace {

// Goes by what follows the last dot, ignoring case: "Logo.PNG" gives image/png, and a name without
// a known suffix gives the general binary type.
QByteArray contentTypeOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xml"))
        return "text/xml; charset=utf-8";
    if (suffix == QLatin1String("txt"))
        return "text/plain; charset=utf-8";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("zip"))
        return "application/zip";
    return "application/octet-stream";
}

} // namespace

// The callback uses members declared after the server, which are not built yet at this point. That
// holds as long as listening begins in start(), after construction.
FakeGateway::FakeGateway(QObject *parent)
    : QObject(parent)
    , m_server([this](const HttpRequestRecord &request) { return handle(request); })
{
}

FakeGateway::~FakeGateway()
{
    // Members are destroyed in reverse order, the server among the last. Closing it here keeps the
    // callback from running on a script or a desk that is already gone.
    m_server.close();
}

bool FakeGateway::start(quint16 port)
{
    return m_server.listen(port);
}

quint16 FakeGateway::port() const
{
    return m_server.port();
}

QUrl FakeGateway::baseUrl() const
{
    // With a system-chosen port the address is known once start() has succeeded, so ask for URLs
    // after it.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl FakeGateway::url() const
{
    return fileUrl(QStringLiteral("/gate"));
}

QUrl FakeGateway::fileUrl(const QString &path) const
{
    // "logos/1.png" and "/logos/1.png" both give the same address.
    const QString slash = path.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return QUrl(baseUrl().toString() + slash + path);
}

bool FakeGateway::addOperator(const FakeOperator &account, const QByteArray &keyData)
{
    return m_desk.addOperator(account, keyData);
}

bool FakeGateway::addOperatorKey(const QString &login, const QByteArray &keyData)
{
    FakeOperator account;
    account.login = login;
    return m_desk.addOperator(account, keyData);
}

void FakeGateway::setKeyFolder(const QString &folder)
{
    m_desk.setKeyFolder(folder);
}

FakeOperator FakeGateway::operatorAccount(const QString &login) const
{
    return m_desk.account(login);
}

void FakeGateway::requireOneTimeCode(const QString &login, bool required)
{
    m_desk.requireOneTimeCode(login, required);
}

void FakeGateway::setOperatorPassword(const QString &login, const QString &password)
{
    m_desk.setPassword(login, password);
}

QString FakeGateway::passwordDigest(const QString &password)
{
    return GatewayDesk::passwordDigest(password);
}

void FakeGateway::setOneTimeCode(const QString &code)
{
    m_desk.setOneTimeCode(code);
}

QList<QPair<QString, QString>> FakeGateway::issuedCodes() const
{
    return m_desk.issuedCodes();
}

bool FakeGateway::setCatalogue(const QString &xml, QString *error)
{
    return m_desk.catalogue().load(xml, error);
}

void FakeGateway::setDataReply(const QString &command, const QString &dataXml)
{
    m_desk.setDataReply(command, dataXml);
}

QList<FakePayment> FakeGateway::payments() const
{
    return m_desk.ledger().payments();
}

bool FakeGateway::findPayment(int pointId, const QString &login, qlonglong id, FakePayment *payment) const
{
    // A payment number alone does not identify a payment here: point and login must match as well.
    // The output is left untouched when nothing matches.
    for (const FakePayment &candidate : payments()) {
        if (candidate.pointId == pointId && candidate.login == login && candidate.id == id) {
            if (payment)
                *payment = candidate;
            return true;
        }
    }
    return false;
}

void FakeGateway::setStatusQueriesBeforeCompletion(int count)
{
    m_desk.ledger().setStatusQueriesBeforeCompletion(count);
}

void FakeGateway::setFinalState(PaymentStateCode::CodeId state, const QString &description)
{
    m_desk.ledger().setFinalState(state, description);
}

void FakeGateway::setPaymentParameters(const QString &provider, const QList<QPair<QString, QString>> &parameters)
{
    m_desk.ledger().setParameters(provider, parameters);
}

void FakeGateway::refuseFieldValue(const QString &field, const QString &value, PaymentResultCode::CodeId code,
                                   const QString &description)
{
    m_desk.ledger().refuseFieldValue(field, value, code, description);
}

void FakeGateway::requireFieldValue(const QString &provider, const QString &field, const QString &value,
                                    PaymentResultCode::CodeId code, const QString &description)
{
    m_desk.ledger().requireFieldValue(provider, field, value, code, description);
}

void FakeGateway::setCheckParameters(const QString &provider, const QList<QPair<QString, QString>> &parameters)
{
    m_desk.ledger().setCheckParameters(provider, parameters);
}

void FakeGateway::refuseNextPayments(int count, PaymentResultCode::CodeId code, bool fatal,
                                     const QString &description)
{
    m_desk.ledger().refuseNext(count, code, fatal, description);
}

void FakeGateway::failNextRequests(int count, int httpStatus)
{
    ScriptStep step;
    step.kind = ScriptStep::HttpError;
    step.httpStatus = httpStatus;
    addSteps(count, step);
}

void FakeGateway::dropNextConnections(int count)
{
    ScriptStep step;
    step.kind = ScriptStep::Drop;
    addSteps(count, step);
}

void FakeGateway::hangNextRequests(int count)
{
    ScriptStep step;
    step.kind = ScriptStep::Hang;
    addSteps(count, step);
}

void FakeGateway::delayNextRequests(int count, int delayMs)
{
    ScriptStep step;
    step.kind = ScriptStep::Delay;
    step.delayMs = delayMs;
    addSteps(count, step);
}

void FakeGateway::holdNextAnswers(int count)
{
    ScriptStep step;
    step.kind = ScriptStep::HeldAnswer;
    addSteps(count, step);
}

bool FakeGateway::releaseHeldAnswer()
{
    // The answer leaves the queue before it is sent, so one whose connection has gone is used up
    // too, and the next call goes on to the following answer. The emptiness test must come first,
    // as taking from an empty list is not allowed.
    return !m_heldAnswers.isEmpty() && m_server.answerHanging(m_heldAnswers.takeFirst());
}

void FakeGateway::setReplyDelay(int delayMs)
{
    m_replyDelayMs = qMax(0, delayMs);
}

bool FakeGateway::setRefusingConnections(bool refusing)
{
    // Asking for the present state succeeds without touching the server.
    if (refusing == m_refusing)
        return true;
    if (refusing) {
        m_server.refuse();
        m_refusing = true;
        return true;
    }
    // The flag changes after listening has succeeded, so after a failure the gateway still counts
    // as refusing and the call can be repeated.
    if (!m_server.listen(m_server.port()))
        return false;
    m_refusing = false;
    return true;
}

void FakeGateway::answerNextWithResult(int count, RequestResultCode::CodeId code, bool fatal,
                                       const QString &description, int httpStatus)
{
    ScriptStep step;
    step.kind = ScriptStep::Result;
    step.httpStatus = httpStatus;
    step.refusal.code = code;
    step.refusal.fatal = fatal;
    // An empty description is replaced by a text naming the code, so the refusal is recognisable
    // as scripted.
    step.refusal.description =
        description.isEmpty() ? QStringLiteral("Scripted result %1").arg(RequestResultCode::toKey(code)) : description;
    addSteps(count, step);
}

void FakeGateway::setFrontFailing(int httpStatus)
{
    m_frontStatus = httpStatus;
}

void FakeGateway::malformNextReplies(int count)
{
    ScriptStep step;
    step.kind = ScriptStep::Malformed;
    addSteps(count, step);
}

void FakeGateway::addSteps(int count, const ScriptStep &step)
{
    // Failing two requests and then dropping one queues three steps: fail, fail, drop. A count of
    // zero or less queues nothing.
    for (int i = 0; i < count; ++i)
        m_script.append(step);
}

void FakeGateway::serveFile(const QString &path, const QByteArray &content, const QByteArray &contentType)
{
    // Keys start with a slash because serveGet() compares them with the request path as it stands.
    // Giving the same path again replaces the earlier file.
    const QString key = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    m_files.insert(key, { content, contentType.isEmpty() ? contentTypeOf(path) : contentType });
}

void FakeGateway::setFileFolder(const QString &folder)
{
    m_fileFolder = folder;
}

void FakeGateway::clearRecords()
{
    // Clears the records alone; queued steps, held answers, payments and files stay.
    m_httpRequests.clear();
    m_exchanges.clear();
}

HttpReply FakeGateway::handle(const HttpRequestRecord &request)
{
    // Returns before the request is recorded or a step is taken, so a queued script waits
    // unchanged until the front lets requests through.
    if (m_frontStatus != 0) {
        // The front's own page, as nginx writes it.
        HttpReply page;
        page.status = m_frontStatus;
        page.contentType = "text/html";
        page.body = QStringLiteral("<html>\r\n<head><title>%1 Error</title></head>\r\n<body>\r\n<center><h1>%1 "
                                   "Front</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n")
                        .arg(m_frontStatus)
                        .toUtf8();
        return page;
    }
    // Recorded before the step is applied, so dropped, hanging and failed requests are listed here
    // too, though they do not appear among the exchanges.
    m_httpRequests.append(request);
    // A directly connected slot runs before the step is taken: with an empty queue, a step it adds
    // applies to this same request.
    emit requestReceived(request.path);

    HttpReply reply;
    reply.delayMs = m_replyDelayMs;
    // Without a script the request gets a delay of 0, which changes nothing. A GET takes a step as
    // well, so a logo fetched in between can use up one meant for a payment.
    const ScriptStep step = m_script.isEmpty() ? ScriptStep{ ScriptStep::Delay, 0, 0, {} } : m_script.takeFirst();
    switch (step.kind) {
    // The cases that return from the switch bypass the desk, so a payment in such a request is not
    // registered. Those that break go on to normal handling.
    case ScriptStep::HttpError:
        reply.status = step.httpStatus;
        reply.contentType = "text/html; charset=utf-8";
        reply.body = "<html><body>Scripted failure</body></html>";
        return reply;
    case ScriptStep::Drop:
        reply.delivery = HttpReply::Drop;
        return reply;
    case ScriptStep::Hang:
        reply.delivery = HttpReply::Hang;
        return reply;
    case ScriptStep::Malformed:
        reply.body = GatewayReply::malformed();
        return reply;
    case ScriptStep::Delay:
        // Adds to the general delay: 100 ms for every answer and 50 ms for this one make 150 ms.
        reply.delayMs += step.delayMs;
        break;
    case ScriptStep::Result:
        reply.status = step.httpStatus;
        break;
    case ScriptStep::HeldAnswer:
        break;
    }

    if (request.method == "GET") {
        // Copies status, type and body one by one, so the delay set above is kept. The status also
        // replaces one set by a Result step.
        const HttpReply file = serveGet(request.path);
        reply.status = file.status;
        reply.contentType = file.contentType;
        reply.body = file.body;
        return reply;
    }
    if (request.method != "POST") {
        reply.status = 405;
        reply.contentType = "text/plain";
        reply.body = "Method not allowed";
        return reply;
    }

    GatewayExchange exchange;
    // The refusal is passed for a Result step and is null otherwise. The desk reads it from the
    // local step, which lives until this method returns.
    reply.body = m_desk.handle(request.body, baseUrl().toString(),
                               step.kind == ScriptStep::Result ? &step.refusal : nullptr, &exchange);
    // The exchange must be stored before the signal, because the server program's slot reads the
    // last one in the list.
    m_exchanges.append(exchange);
    emit exchangeHandled(exchange.command);
    if (step.kind == ScriptStep::HeldAnswer) {
        // The copy is stored before delivery is set to Hang, so it keeps its normal delivery for
        // the later release, while this connection stays open unanswered.
        m_heldAnswers.append(reply);
        reply.delivery = HttpReply::Hang;
    }
    return reply;
}

HttpReply FakeGateway::serveGet(const QString &path) const
{
    HttpReply reply;
    // Files given by serveFile() win over a file of the same name in the folder.
    const auto served = m_files.constFind(path);
    if (served != m_files.constEnd()) {
        reply.body = served->content;
        reply.contentType = served->contentType;
        return reply;
    }
    // Only files directly inside the folder: no sub-folders, no way out.
    const QString name = path.mid(1);
    // "/versions.xml" becomes "versions.xml" and is looked up, while "/logos/1.png" still holds a
    // slash and ends in the 404 below.
    if (!m_fileFolder.isEmpty() && !name.isEmpty() && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && name != QLatin1String("..") && name != QLatin1String(".")) {
        QFile file(QDir(m_fileFolder).filePath(name));
        // A directory can pass the name test, so it is ruled out here. The file is read afresh on
        // each request, so a changed file is served with its new content.
        if (QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly)) {
            reply.body = file.readAll();
            reply.contentType = contentTypeOf(name);
            return reply;
        }
    }
    reply.status = 404;
    reply.contentType = "text/plain";
    reply.body = "Not found";
    return reply;
}

} // namespace TestSupport
