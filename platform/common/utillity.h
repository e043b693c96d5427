#pragma once

#include <common/command.h>
#include <common/common_global.h>
#include <common/fieldlist.h>
#include <common/findedpayment.h>
#include <common/payment.h>
#include <common/provider.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Service functions shared by the whole program.
class COMMON_EXPORT Utillity
{
public:
    // Folders and files.

    // The writable folder, ending with "/": TELLARY_HOME when it is set,
    // else the platform's application data folder.
    static QString getWritablePath();
    static bool createDir(const QString &path);
    static bool removeDirRecursively(const QString &path);
    // Files the program writes stay its own: nothing to grant on this platform.
    static void shareFile(const QString &path);
    // The file's bytes in Base64; empty when the file cannot be read.
    static QString getBase64FromFile(const QString &path);
    // The provider's logo file under the writable folder's "logos"; empty
    // when there is none or the id is not fit for a file name.
    static QString getProviderIcon(const QString &providerId);
    // Whether an id from the catalogue or the gateway may name a file:
    // [A-Za-z0-9_.-]+, and not "." or "..".
    static bool isSafeFileId(const QString &id);
    // Whether an address from a server may be opened or fetched: an http or
    // https URL with a host.
    static bool isWebAddress(const QUrl &url);
    // One PDF page per readable image, in list order; false when none was written.
    static bool convertImagesToPDF(const QStringList &images, const QString &pdfPath);

    // The workstation.

    // A stable identifier of this machine (a digest, not the raw machine id).
    static QString getMachineKey();
    // The local offset from UTC as "+hh:mm" or "-hh:mm".
    static QString getTimeZone();

    // Money. Amounts sent to the gateway or a device, and amounts compared
    // with a balance, go through cents: rounded, never truncated.

    // Rounded half away from zero at the given decimals, as the amount reads
    // in decimal (1.005 gives 1.01).
    static double roundOur(double value, int digits);
    static qint64 toCents(double amount);
    static double fromCents(qint64 cents);
    // An amount as the operator reads it, on screen, in help and on
    // receipts: rounded to cents, two decimals after a point and the
    // thousands parted by no-break spaces (U+00A0), which a line never
    // breaks at: "15 000.00".
    static QString toAmountText(double amount);
    // An amount as the gateway, the devices, the database and files take
    // it: rounded to cents, two decimals after a point, nothing else: "15000.00".
    static QString toPlainAmountText(double amount);
    // Money as an operator types it (TypedAmount); ok is false, and 0
    // returned, for a text that is not one amount.
    static double readTypedAmount(const QString &text, bool *ok);
    // The amount as toAmountText() writes it; withSymbol appends the
    // currency sign ("₽"), withCode its letter code ("RUB"). An unknown
    // currency shows its number as the code and has no sign.
    static QString currencyToString(int currencyId, double amount, bool withSymbol, bool withCode);

    // Texts.

    // A number in Russian words ("двадцать одна тысяча сто"), as the cash-out
    // order needs it.
    static QString intToWords(qint64 number);
    // The month in Russian in the genitive ("января"); empty outside 1..12.
    static QString monthToWords(int month);
    // A card number with all but its first six and last four digits hidden.
    static QString getMaskedCardNumber(const QString &number);
    // A card field's number (13 to 19 digits, blanks or dashes between them,
    // whatever its check digit) masked as getMaskedCardNumber() does; any
    // other value as it is.
    static QString maskedIfCardNumber(const QString &value);
    // Whether payments of a provider with these schemes show card numbers
    // masked: those of card transfers.
    static bool hidesCardNumbers(const QStringList &paySchemas);
    // Hides card numbers in a card transfer's fields, service fields and attributes.
    static void maskCardNumberForPayment(FindedPayment &payment, const QStringList &paySchemas);
    // Hides the SMS code (field "code") of a money transfer pay-out.
    static void maskPayOutCode(FindedPayment &payment, const QStringList &paySchemas);
    static QString getPhoneDescription();
    static QString getPhoneTooltip();

    // Payment hash: a digest of the payment number, operator, provider id,
    // entered fields (names and values trimmed, types as they are), amount
    // and commission in cents and the time in whole seconds. It therefore
    // checks again on a payment read back from its stored text form.
    static QString getPaymentHash(qint64 ptId, const Provider &provider, double amount, double commission,
                                  qint32 userId, const QDateTime &time);
    static QString getPaymentHash(const Payment &payment, const QDateTime &postDate);
    static QString getPaymentHash(const FindedPayment &payment);
    static bool paymentHashIsTrue(const Payment &payment, const QDateTime &postDate);
    static bool paymentHashIsTrue(const FindedPayment &payment);

    // Command builders. Each command gets a fresh id, the sender as who and
    // its recipient as whom: the gateway handler, Command::handlerName, unless
    // said otherwise.
    static Command comUpdInit(const QString &sender);
    static Command comUpdProviderList(const QString &sender, const QString &logoType);
    static Command comUpdComission(const QString &sender);
    static Command comUpdRates(const QString &sender);
    static Command comUpdBallance(const QString &sender);
    // Logo downloads go straight to the HTTP client: recipient "downloadLogos".
    static Command comUpdLogos(const QString &sender);
    static Command comDisposableCodeRequest(const QString &sender);
    static Command comCheckPayment(const QString &sender, const Payment &payment);
    static Command comCashin(const QString &sender, const Payment &payment);
    static Command comPayPayment(const QString &sender, const Payment &payment);
    static Command comStatusPayment(const QString &sender, const Payment &payment);
    static Command comBatch(const QString &sender, const QList<Payment> &payments);
    static Command comGetVouchers(const QString &sender, const QString &providerId);
    static Command comFindMoneyTransferQuestion(const QString &sender, const QString &number);
    static Command comMoneyTransferCodeRemindQuestion(const QString &sender, const QString &transferId);
    static Command comIdentification(const QString &sender, const FieldList &fields);
    // Requests of the outside check service: recipient "ordalis", the
    // customer's passport number or person searched as the parameter.
    static Command comOrdalis_CheckPassport(const QString &sender, const QString &passportNumber);
    static Command comOrdalis_CheckFizBankrot(const QString &sender, const QString &person);
};
