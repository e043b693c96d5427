/*
 * Answers one signed request at a time as the gateway would. handle() parses the body, finds the
 * operator, checks signature, password and point, and only then lets run() carry out the command;
 * a step that fails ends the request with its own refusal. run() takes its data from the
 * catalogue, the ledger or the stored replies, and GatewayReply turns the outcome into XML.
 * Operator entries live in m_operators and change as requests run: the balance falls with
 * payments, and a one-time code is issued and then used up.
 */
#include "gatewaydesk.h"

#include "gatewayreply.h"
#include "signedrequest.h"

#include <gatewire/rsakey.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

using OpenSSLCrypt::RsaKey;

namespace TestSupport {

namespace {

// The public part of a key given as PEM or DER bytes, private or public.
QSharedPointer<RsaKey> publicKeyFrom(const QByteArray &data)
{
    QScopedPointer<RsaKey> key(RsaKey::loadFromData(data, RsaKey::Pem));
    if (!key)
        key.reset(RsaKey::loadFromData(data, RsaKey::Der));
    if (!key)
        return QSharedPointer<RsaKey>();
    // Only the public half is kept, even when a private key was given: it is exported and loaded
    // again as a key of its own.
    return QSharedPointer<RsaKey>(RsaKey::loadFromData(key->publicKeyData(RsaKey::Der), RsaKey::Der));
}

bool isFileSafeLogin(const QString &login)
{
    // A dot may not come first, and a slash is not in the set: shop.1 passes, ../shop.1 does not,
    // nor does an empty login.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_@-][A-Za-z0-9_.@-]*$"));
    return safe.match(login).hasMatch();
}

} // namespace

GatewayDesk::GatewayDesk()
{
    // The lambda holds this desk's address, so a copied or moved desk would have a ledger that
    // asks the old one's catalogue.
    m_ledger.setProviderCheck([this](const QString &id) { return m_catalogue.hasProvider(id); });
    for (const char *command : { "vouchers", "findperson", "identification", "moneyTransfers",
                                 "moneyTransferCodeRemind" })
        m_dataReplies.insert(QLatin1String(command), QStringLiteral("<%1/>").arg(QLatin1String(command)));
}

GatewayDesk::~GatewayDesk() = default;

bool GatewayDesk::addOperator(const FakeOperator &account, const QByteArray &keyData)
{
    // Read first, so that a bad key leaves an entry already there untouched. On success the entry
    // is replaced whole, and a code issued to the operator before no longer counts.
    const QSharedPointer<RsaKey> key = publicKeyFrom(keyData);
    if (!key)
        return false;
    Entry entry;
    entry.account = account;
    entry.account.codeRequired = account.codeRequired || m_codeRequired.contains(account.login);
    if (entry.account.password.isEmpty())
        entry.account.password = m_passwords.value(account.login);
    if (entry.account.userId == 0)
        entry.account.userId = m_nextUserId++;
    entry.key = key;
    m_operators.insert(account.login, entry);
    return true;
}

FakeOperator GatewayDesk::account(const QString &login) const
{
    return m_operators.value(login).account;
}

void GatewayDesk::requireOneTimeCode(const QString &login, bool required)
{
    if (required)
        m_codeRequired.insert(login);
    else
        m_codeRequired.remove(login);
    // lookup() may load the operator from the key folder here; m_codeRequired is already up to
    // date, so addOperator() picks the new setting up.
    if (Entry *entry = lookup(login))
        entry->account.codeRequired = required;
}

void GatewayDesk::setPassword(const QString &login, const QString &password)
{
    m_passwords.insert(login, password);
    auto found = m_operators.find(login);
    if (found != m_operators.end())
        found->account.password = password;
}

QString GatewayDesk::passwordDigest(const QString &password)
{
    const QByteArray digest = QCryptographicHash::hash(RsaKey::toWin1251(password), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toBase64());
}

// The pointer leads into m_operators and holds only until an operator is added or removed.
// handle() keeps it while the command runs, so nothing run() calls may change that table.
GatewayDesk::Entry *GatewayDesk::lookup(const QString &login)
{
    auto found = m_operators.find(login);
    if (found == m_operators.end() && learnFromKeyFolder(login))
        found = m_operators.find(login);
    return found == m_operators.end() ? nullptr : &found.value();
}

bool GatewayDesk::learnFromKeyFolder(const QString &login)
{
    // The login comes from the request: it must not be able to name a
    // file outside the folder.
    if (m_keyFolder.isEmpty() || !isFileSafeLogin(login))
        return false;
    const QDir folder(m_keyFolder);
    // The first file that opens decides: with an unreadable key in the .pem file, the .der file is
    // not tried. A failure is not remembered, so the next request looks again.
    for (const QString &suffix : { QStringLiteral(".pem"), QStringLiteral(".der") }) {
        QFile file(folder.filePath(login + suffix));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        FakeOperator account;
        account.login = login;
        return addOperator(account, file.readAll());
    }
    return false;
}

QByteArray GatewayDesk::handle(const QByteArray &body, const QString &baseUrl, const Refusal *forced,
                               GatewayExchange *record)
{
    record->request = body;
    // Every return below goes through this lambda, so that the record holds the same result and
    // bytes as the caller gets.
    auto reply = [record](const QString &guid, RequestResultCode::CodeId code, bool fatal,
                          const QString &description, const QString &data = QString()) {
        record->result = code;
        record->reply = GatewayReply::envelope(guid, code, fatal, description, data);
        return record->reply;
    };

    // Refusals speak the operator's language, as the program asks for it
    // ("Accept-Language: ru").
    SignedRequest request;
    if (!request.parse(body))
        return reply(QString(), RequestResultCode::WrongRequest, true, request.error());
    record->login = request.login;
    record->pointId = request.pointId;
    record->command = request.commandName();
    record->guid = request.guid;
    record->hasDisposableCode = request.hasDisposableCode;
    record->disposableCode = request.disposableCode;

    Entry *entry = lookup(request.login);
    if (!entry)
        return reply(request.guid, RequestResultCode::AuthorizationError, true, QStringLiteral("Оператор не найден"));
    record->signatureValid = request.verify(*entry->key);
    if (!record->signatureValid)
        return reply(request.guid, RequestResultCode::WrongSignature, true, QStringLiteral("Подпись запроса неверна"));
    const FakeOperator &account = entry->account;
    // An empty password or a zero point in the account matches anything. An account with point 5
    // refuses a request from point 6; with point 0 it takes both.
    if ((!account.password.isEmpty() && passwordDigest(account.password) != request.password)
        || (account.pointId != 0 && account.pointId != request.pointId))
        return reply(request.guid, RequestResultCode::AuthorizationError, true,
                     QStringLiteral("Неверный логин, пароль или номер точки"));

    // Placed before the code check and run(), so a scripted refusal neither uses up a one-time
    // code nor changes the ledger.
    if (forced)
        return reply(request.guid, forced->code, forced->fatal, forced->description);

    if (account.codeRequired && request.commandName() != QLatin1String("disposablecode")) {
        const bool codeMatches = request.hasDisposableCode && !entry->issuedCode.isEmpty()
                              && request.disposableCode == entry->issuedCode;
        if (!codeMatches)
            return reply(request.guid, RequestResultCode::NeedDisposableCode, false,
                         QStringLiteral("Point activation code required"));
        // The code is used up before the command runs, even if the command is then refused; later
        // requests need none.
        entry->account.codeRequired = false;
        entry->issuedCode.clear();
    }

    QString data;
    Refusal refusal;
    if (!run(request, *entry, baseUrl, &data, &refusal))
        return reply(request.guid, refusal.code, refusal.fatal, refusal.description);
    return reply(request.guid, RequestResultCode::Success, false, QStringLiteral("OK"), data);
}

bool GatewayDesk::run(const SignedRequest &request, Entry &entry, const QString &baseUrl, QString *data,
                      Refusal *refusal)
{
    const QString command = request.commandName();
    const QDomElement element = request.command();
    FakeOperator &account = entry.account;

    if (command == QLatin1String("balance")) {
        *data = GatewayReply::balance(account);
    } else if (command == QLatin1String("init")) {
        *data = GatewayReply::init(account, m_ledger.maxId(request.pointId, account.login));
    } else if (command == QLatin1String("getMaxId")) {
        *data = GatewayReply::maxId(m_ledger.maxId(request.pointId, account.login));
    } else if (command == QLatin1String("provlist")) {
        *data = m_catalogue.providerList(baseUrl);
    } else if (command == QLatin1String("commissions")) {
        *data = m_catalogue.commissions();
    } else if (command == QLatin1String("rates")) {
        *data = m_catalogue.rates();
    } else if (command == QLatin1String("disposablecode")) {
        if (account.phone.isEmpty()) {
            *data = GatewayReply::disposableCode(DisposableCodeResultCode::NoPhoneNumber);
        } else {
            // The upper bound is exclusive, so a random number lies between 100000 and 999999 and
            // has six digits. The new code replaces the last one, which is accepted no more.
            entry.issuedCode = m_fixedCode.isEmpty()
                ? QString::number(QRandomGenerator::global()->bounded(100000, 1000000))
                : m_fixedCode;
            m_issuedCodes.append(qMakePair(account.login, entry.issuedCode));
            *data = GatewayReply::disposableCode(DisposableCodeResultCode::CodeRequested);
        }
    } else if (command == QLatin1String("check") || command == QLatin1String("cashin")
               || command == QLatin1String("pay") || command == QLatin1String("status")) {
        *data = runPayment(command, request, entry, element.firstChildElement(QStringLiteral("payment")));
    } else if (command == QLatin1String("batch")) {
        QString groups;
        // Groups and payments run in document order, and groups of another name are skipped
        // without an error. A payment that fails shows in its own element only: the batch as a
        // whole still succeeds.
        for (QDomElement group = element.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
            const QString kind = group.tagName();
            if (kind != QLatin1String("check") && kind != QLatin1String("cashin") && kind != QLatin1String("pay")
                && kind != QLatin1String("status"))
                continue;
            groups += QStringLiteral(" <%1>\n").arg(kind);
            for (QDomElement payment = group.firstChildElement(QStringLiteral("payment")); !payment.isNull();
                 payment = payment.nextSiblingElement(QStringLiteral("payment")))
                groups += runPayment(kind, request, entry, payment) + QLatin1Char('\n');
            groups += QStringLiteral(" </%1>\n").arg(kind);
        }
        *data = QStringLiteral("<batch>\n") + groups + QStringLiteral("</batch>");
    } else if (m_dataReplies.contains(command)) {
        *data = m_dataReplies.value(command);
    } else {
        refusal->code = RequestResultCode::WrongRequest;
        refusal->fatal = true;
        refusal->description = QStringLiteral("Unknown command \"%1\"").arg(command);
        return false;
    }
    return true;
}

// Callers pass one of the four names, and whatever is not among the first three counts as status.
// A single command without a payment child passes a null element.
QString GatewayDesk::runPayment(const QString &kind, const SignedRequest &request, Entry &entry,
                                const QDomElement &payment)
{
    const int point = request.pointId;
    const QString &login = entry.account.login;
    PaymentLedger::Answer answer;
    if (kind == QLatin1String("check"))
        answer = m_ledger.check(point, login, payment);
    else if (kind == QLatin1String("cashin"))
        answer = m_ledger.cashin(point, login, payment);
    else if (kind == QLatin1String("pay"))
        answer = m_ledger.pay(point, login, payment);
    else
        answer = m_ledger.status(point, login, payment);
    // entry is the stored one, so each payment of a batch lowers the balance that a later balance
    // request shows.
    entry.account.balance -= answer.charged;
    return GatewayReply::payment(answer);
}

} // namespace TestSupport
