#include "heldoperator.h"

#include <QCoreApplication>

QString HeldOperator::outlook() const
{
    if (signedIn)
        return QCoreApplication::translate("HeldOperator", "They go as soon as the gateway accepts a request of the "
                                                           "operator again; the balance is asked for every five "
                                                           "minutes.");
    // Nothing of his is sent until then: a request of his may still be on
    // its way from before the refusal.
    return QCoreApplication::translate("HeldOperator", "They are sent again at the next start of the program, or "
                                                       "sooner if the gateway accepts a request of the operator "
                                                       "already on its way.");
}

QString HeldOperator::refusalText() const
{
    return QCoreApplication::translate("HeldOperator", "The gateway refused operator %1 (%2, code %3): the "
                                                       "operator's payments are held back. %4")
        .arg(login, RequestResultCode::getCodeDescription(refusal), QString::number(int(refusal)), outlook());
}
