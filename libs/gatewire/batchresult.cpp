/*
 * Turns a "batch" reply into four lists of payment statuses, chosen by group name. init empties
 * the lists, walks the child groups and lets PaymentStatus read each payment; print then writes
 * the lists in a fixed order.
 */
#include "batchresult.h"
#include "replyparsing_p.h"

using namespace ReplyParsing;

bool BatchResult::init(const QDomNode& node)
{
    // Cleared before the name test, so an element of another name leaves the lists empty instead
    // of holding an earlier reply.
    check.clear();
    cashin.clear();
    pay.clear();
    status.clear();

    if (!isElementNamed(node, QStringLiteral("batch")))
        return false;

    bool complete = true;
    // Every status starts from these values, the clock read once.
    const PaymentStatus fresh;
    for (QDomNode group = node.firstChild(); !group.isNull(); group = group.nextSibling()) {
        if (!group.isElement())
            continue;
        const QString name = lowerName(group);
        // A group of any other name is skipped and does not make the result false. Two groups of
        // the same name fill the same list.
        QList<PaymentStatus>* list = nullptr;
        if (name == QLatin1String("check"))
            list = &check;
        else if (name == QLatin1String("cashin"))
            list = &cashin;
        else if (name == QLatin1String("pay"))
            list = &pay;
        else if (name == QLatin1String("status"))
            list = &status;
        else
            continue;

        for (const QDomElement& payment : descendantElements(group, QStringLiteral("payment"))) {
            // Each payment starts from its own copy, so nothing read for one carries over to the
            // next.
            PaymentStatus paymentStatus = fresh;
            if (paymentStatus.init(payment))
                list->append(paymentStatus);
            else
                complete = false;
        }
    }
    return complete;
}

QString BatchResult::print(QString prefix)
{
    QString text = prefix + QStringLiteral("<* BatchResult *>\n");
    const auto printGroup = [&](const char* title, QList<PaymentStatus>& list) {
        // The title is written even when the list is empty.
        text += prefix + QLatin1Char('\t') + QLatin1String(title) + QLatin1Char('\n');
        for (PaymentStatus& paymentStatus : list)
            text += paymentStatus.print(prefix + QStringLiteral("\t\t"));
    };
    printGroup("check", check);
    printGroup("cashin", cashin);
    printGroup("pay", pay);
    printGroup("status", status);
    return text;
}
