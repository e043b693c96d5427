/*
 * Words the notices that tell the operator where to print a document that is still due. Both
 * notices take the button's name from buttonCaption, so a changed caption or translation reaches
 * them without editing their texts. Nothing is stored here: each call translates anew, in the
 * language installed at that moment.
 */
#include "dueprint.h"

#include <QCoreApplication>

namespace DuePrint {

QString buttonCaption(Document document)
{
    switch (document) {
    case Document::ReturnCheck:
        return QCoreApplication::translate("DuePrint", "Print the return check");
    case Document::CashOutOrder:
        return QCoreApplication::translate("DuePrint", "Print the cash-out order");
    // The receipt's caption stands after the switch, so the function returns a text for a value
    // outside the enumeration too.
    case Document::Receipt:
        break;
    }
    return QCoreApplication::translate("DuePrint", "Print the receipt");
}

QString staysDue(Document document, qlonglong ptId)
{
    QString words;
    switch (document) {
    case Document::Receipt:
        // The details offer the receipt only of a payment the gateway made.
        words = QCoreApplication::translate("DuePrint",
                                            "The receipt stays due: open payment No. %1 in today's payments or in "
                                            "the notice above them and press \"%2\"; the button is there once the "
                                            "gateway has made the payment.");
        break;
    case Document::ReturnCheck:
        words = QCoreApplication::translate("DuePrint",
                                            "The return check stays due: open payment No. %1 in today's payments "
                                            "or in the notice above them and press \"%2\".");
        break;
    case Document::CashOutOrder:
        words = QCoreApplication::translate("DuePrint",
                                            "The cash-out order stays due: open pay-out No. %1 in today's payments "
                                            "or in the notice above them, press \"%2\" and have the recipient sign "
                                            "it.");
        break;
    }
    // Each arg call fills the lowest-numbered place left, so the payment number must come first
    // and the caption second. For a return check of payment 42, %1 becomes 42 and %2 becomes
    // "Print the return check". A translation may swap the places but has to keep both.
    return words.arg(ptId).arg(buttonCaption(document));
}

QString receiptStaysDue()
{
    // With no payment number in this text, %1 is the caption here, not %2 as in staysDue.
    return QCoreApplication::translate("DuePrint",
                                       "The receipt stays due: open the payment in today's payments or in the "
                                       "notice above them and press \"%1\"; the button is there once the gateway "
                                       "has made the payment.")
        .arg(buttonCaption(Document::Receipt));
}

} // namespace DuePrint
