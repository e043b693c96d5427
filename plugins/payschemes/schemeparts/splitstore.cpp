/*
 * Stores the pieces of a split payment in order and remembers how far it came. store() empties
 * both lists and then works through the pieces until one is not stored; stored() and failureText()
 * read those lists, so they speak of the latest store() call only.
 */
#include "splitstore.h"

#include <common/abstractdb.h>
#include <common/customervalues.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <operationflow/abstractpaymentprocess.h>
#include <operationflow/flowlog.h>

#include <QStringList>

bool SplitStore::store(const QList<Payment>& pieces, const char* signature, const PrintStored& print)
{
    m_stored.clear();
    m_notStored.clear();
    const QSharedPointer<AbstractDb> db = Registry::database();
    for (int i = 0; i < pieces.size(); ++i) {
        // A copy takes the due mark and the payment number; the caller's list stays unchanged, and
        // print() receives the completed copy.
        Payment piece = pieces.at(i);
        // Each piece is a sale of its own, its receipt due until it came out.
        piece.receiptDue = true;
        CustomerValues::remember(piece.provider.fields);
        // A missing database counts as a failed store: -1 falls under the same test as a number
        // the database did not give.
        piece.ptId = db ? db->addPayment(piece) : -1;
        if (piece.ptId <= 0) {
            flowLog.error(signature, QStringLiteral("Payment of %1 for provider %2 was not stored")
                                         .arg(piece.amount)
                                         .arg(piece.provider.providerId));
            // The failed piece and all after it: with five pieces and a failure at i = 2, three
            // are kept here and two stand in m_stored.
            m_notStored = pieces.mid(i);
            return false;
        }
        m_stored << piece;
        print(piece);
    }
    return true;
}

QList<Payment> SplitStore::stored() const
{
    return m_stored;
}

QString SplitStore::failureText(const AbstractPaymentProcess& process) const
{
    if (m_stored.isEmpty())
        return tr("Payment was not stored");
    const auto money = [&process](double gateAmount) {
        return Utillity::currencyToString(process.userCurrencyId(), process.convertGateToDealerAmount(gateAmount),
                                          false, true);
    };
    QStringList stored;
    for (const Payment& piece : m_stored)
        stored << tr("No. %1 (%2)").arg(piece.ptId).arg(money(piece.amount));
    double notPaid = 0;
    for (const Payment& piece : m_notStored)
        notPaid += piece.amount;
    // The failed piece follows the stored ones: with two stored and three not, the text says
    // payment 3 of 5. The last two texts go in through one arg() call, so a percent sign in the
    // first is not taken for a place marker.
    return tr("Payment %1 of %2 was not stored.\n"
              "Stored, printed and being sent to the provider: %3. Do not take them again.\n"
              "Not paid: %4.")
        .arg(m_stored.size() + 1)
        .arg(m_stored.size() + m_notStored.size())
        .arg(stored.join(QStringLiteral(", ")), money(notPaid));
}
