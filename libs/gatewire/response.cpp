/*
 * Parses a whole gateway reply and spreads it over the response: GUID, signature, request verdict
 * and one data object whose class depends on the command type. Reading the data can run the event
 * loop, so slots may call init again or delete the response halfway. A flag turns away the nested
 * call, and a guarded pointer detects the deletion.
 */
#include "response.h"
#include "abstractresponseresult.h"
#include "balanceresult.h"
#include "batchresult.h"
#include "commissionsresult.h"
#include "disposablecoderesult.h"
#include "findmoneytransferresult.h"
#include "findpersonresult.h"
#include "getvouchersresult.h"
#include "identificationresult.h"
#include "initresult.h"
#include "maxidresult.h"
#include "moneytransfercoderemindresult.h"
#include "paymentstatus.h"
#include "providerlistresult.h"
#include "ratesresult.h"
#include "replyparsing_p.h"

#include <logging/logger.h>
#include <logging/logmessage.h>

#include <QDomDocument>
#include <QPointer>

using namespace ReplyParsing;

namespace {

// The data object for a reply to a command of the given type; null for the
// types whose replies carry no data.
AbstractResponseResult* createResult(CommandType::TypeId type)
{
    // Types 6 to 9 share one class. For a type without a case, init fails as soon as the reply
    // holds a data element.
    switch (static_cast<int>(type)) {
    case 1: return new ProviderListResult;
    case 2: return new CommissionsResult;
    case 3: return new MaxIdResult;
    case 5: return new BalanceResult;
    case 6:
    case 7:
    case 8:
    case 9: return new PaymentStatus;
    case 10: return new BatchResult;
    case 11: return new InitResult;
    case 12: return new RatesResult;
    case 16: return new DisposableCodeResult;
    case 17: return new FindMoneyTransferResult;
    case 18: return new MoneyTransferCodeRemindResult;
    case 20: return new IdentificationResult;
    case 21: return new FindPersonResult;
    case 27: return new GetVouchersResult;
    default: return nullptr;
    }
}

} // namespace

Response::Response() = default;

Response::~Response()
{
    delete result;
}

bool Response::init(CommandType::TypeId type, QString reply)
{
    // Long lists let the event loop run while they are read; a slot run
    // then must not start this reply over.
    if (m_parsing) {
        Log4Qt::Logger::logger(QStringLiteral("GateLogger"))
            ->warn(Log4Qt::logMessage(Q_FUNC_INFO, QStringLiteral("The reply is already being parsed")));
        return false;
    }

    // Cleared only after the guard above, so a refused nested call leaves the fields of the
    // running parse alone.
    guid.clear();
    signature.clear();

    // A text that is not well-formed counts as an empty document.
    QDomDocument document;
    if (!readDocument(reply, document))
        return false;
    const QDomElement root = document.documentElement();
    if (!isElementNamed(root, QStringLiteral("response")))
        return false;
    if (root.hasAttribute(QStringLiteral("guid")))
        guid = root.attribute(QStringLiteral("guid"));

    // Set after the early returns, which therefore needn't reset it. From here on each exit with a
    // live object has to clear it.
    m_parsing = true;
    // Becomes null when this object is destroyed, which is the only way to notice that after
    // data->init returns.
    const QPointer<Response> alive(this);
    bool complete = true;
    for (QDomNode child = root.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QString name = lowerName(child);
        if (name == QLatin1String("signature")) {
            signature = child.toElement().text();
        } else if (name == QLatin1String("result")) {
            // An incomplete part makes the final answer false but doesn't stop the loop, so the
            // signature and data that follow are still read.
            if (!requestResult.initFromNode(child))
                complete = false;
        } else {
            // Whatever is neither signature nor result counts as data; the element's name is left
            // for the data class to judge.
            AbstractResponseResult* data = createResult(type);
            if (!data) {
                m_parsing = false;
                return false;
            }
            // The object stays in a local variable while it reads. If a slot deletes this
            // response, the destructor can't free the data under its own running init.
            const bool parsed = data->init(child);
            // After a deletion no member may be touched, not even m_parsing, so this branch uses
            // only locals.
            if (!alive) {
                // Deleted by a slot that ran while the data was read.
                delete data;
                return false;
            }
            if (!parsed)
                complete = false;
            // Frees the object of an earlier data element, so with several of them the last one is
            // kept.
            delete result;
            result = data;
        }
    }
    m_parsing = false;
    return complete;
}

QString Response::print(QString prefix)
{
    QString text = prefix + QStringLiteral("<* Response *>\n")
        + prefix + QStringLiteral("\tguid='%1'  signature='%2'\n").arg(guid, signature)
        + requestResult.print(prefix + QLatin1Char('\t'));
    if (result)
        text += result->print(prefix + QLatin1Char('\t'));
    return text;
}
