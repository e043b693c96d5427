#include "heldoperator.h"

#include <QCoreApplication>

QString HeldOperator::outlook() const
{
    QString text;
    if (signedIn) {
        text = QCoreApplication::translate("HeldOperator", "They go as soon as the gateway accepts a request of the "
                                                           "operator again; the balance is asked for every five "
                                                           "minutes.");
    } else {
        // Nothing of his is sent until then: a request of his may still be
        // on its way from before the refusal.
        text = QCoreApplication::translate("HeldOperator", "They are sent again at the next start of the program, "
                                                           "or sooner if the gateway accepts a request of the "
                                                           "operator already on its way.");
    }
    // The gateway no longer takes the login or password the account keeps:
    // only a new sign-in gives it the right ones. The sign-in looks the
    // account up by its password, so a new password is registered.
    if (refusal == RequestResultCode::AuthorizationError)
        text += QLatin1Char(' ')
                + QCoreApplication::translate("HeldOperator", "If the operator's login or password has changed, the "
                                                              "operator signs in again with the right ones: close "
                                                              "the program, start it again and, for a new password, "
                                                              "register with it (\"Register\" on the sign-in form).");
    return text;
}

QString HeldOperator::refusalText() const
{
    return QCoreApplication::translate("HeldOperator", "The gateway refused operator %1 (%2, code %3): the "
                                                       "operator's payments are held back. %4")
        .arg(login, RequestResultCode::getCodeDescription(refusal), QString::number(int(refusal)), outlook());
}
