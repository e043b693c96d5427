#pragma once

#include "fakecatalogue.h"
#include "fakeoperator.h"
#include "gatewayexchange.h"
#include "paymentledger.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QString>

namespace OpenSSLCrypt {
class RsaKey;
}

namespace TestSupport {

class SignedRequest;

// The gateway's side of the protocol: reads a signed request, checks the
// operator and the signature with the operator's public key, runs the
// command and writes the reply. A request from an unknown login or with a
// signature that does not verify gets an error reply, never a success.
class GatewayDesk
{
public:
    GatewayDesk();
    ~GatewayDesk();

    // The reply to one request body. A scripted refusal (forced) replaces
    // the command's outcome once the operator is authenticated.
    struct Refusal
    {
        RequestResultCode::CodeId code = RequestResultCode::Success;
        bool fatal = false;
        QString description;
    };
    QByteArray handle(const QByteArray &body, const QString &baseUrl, const Refusal *forced,
                      GatewayExchange *record);

    // Registers or replaces an operator with the key whose public part
    // checks the operator's signatures (PEM or DER, private or public). A
    // zero user id gets a fresh one. False when the key cannot be read.
    bool addOperator(const FakeOperator &account, const QByteArray &keyData);
    // Keys of operators not added by addOperator are read from this folder
    // when their login first arrives: "<login>.pem" (PEM) or "<login>.der"
    // (DER), private or public. Logins fit for a file name only.
    void setKeyFolder(const QString &folder) { m_keyFolder = folder; }
    FakeOperator account(const QString &login) const;
    // Also for a login not known yet: it applies once the operator is added.
    void requireOneTimeCode(const QString &login, bool required);
    // The password of that login, also of one learnt from the key folder later.
    void setPassword(const QString &login, const QString &password);
    // What a request carries for a password: SHA-1 of its Windows-1251
    // bytes, Base64.
    static QString passwordDigest(const QString &password);
    // The code sent to every operator who asks; empty (at first): a random
    // six-digit code each time.
    void setOneTimeCode(const QString &code) { m_fixedCode = code; }
    // Every code sent so far: login and code, oldest first.
    QList<QPair<QString, QString>> issuedCodes() const { return m_issuedCodes; }

    // The data element answered for a service command ("vouchers",
    // "findperson", "identification", "moneyTransfers",
    // "moneyTransferCodeRemind"); each has an empty one at first.
    void setDataReply(const QString &command, const QString &dataXml) { m_dataReplies.insert(command, dataXml); }

    FakeCatalogue &catalogue() { return m_catalogue; }
    PaymentLedger &ledger() { return m_ledger; }
    const PaymentLedger &ledger() const { return m_ledger; }

private:
    struct Entry
    {
        FakeOperator account;
        QSharedPointer<OpenSSLCrypt::RsaKey> key;
        QString issuedCode;
    };

    Entry *lookup(const QString &login);
    bool learnFromKeyFolder(const QString &login);
    // The data element of a successful reply; false with the refusal when
    // the command cannot be run.
    bool run(const SignedRequest &request, Entry &entry, const QString &baseUrl, QString *data, Refusal *refusal);
    QString runPayment(const QString &kind, const SignedRequest &request, Entry &entry, const QDomElement &payment);

    QHash<QString, Entry> m_operators;
    QString m_keyFolder;
    QSet<QString> m_codeRequired;
    QHash<QString, QString> m_passwords;
    QString m_fixedCode;
    QList<QPair<QString, QString>> m_issuedCodes;
    QHash<QString, QString> m_dataReplies;
    FakeCatalogue m_catalogue;
    PaymentLedger m_ledger;
    int m_nextUserId = 1001;
};

} // namespace TestSupport
