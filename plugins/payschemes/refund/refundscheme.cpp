/*
 * Refunds a stored payment in cash and prints its return check, or prints the documents kept for a
 * payment already returned. repeatPayment checks the record, the cash in the box and the fiscal
 * registration before it asks; "Yes" leads to onRefundAccept, which registers the cash-out first
 * and builds the check afterwards. copyRecipe asks about documents and leads to onRefundPrint,
 * while printDueReceipt prints without a question. These three set m_payment before beginRun, and
 * the later steps take the amount, folder and texts from it. loadReceiptTempate reads whatever
 * templateDir and templateName hold, so its callers set both first.
 */
#include "refundscheme.h"

#include <common/clock.h>
#include <common/dueprint.h>
#include <common/openmatters.h>
#include <common/registry.h>
#include <common/userinfo.h>
#include <common/utillity.h>
#include <forms/dialogwidget.h>
#include <operationflow/flowlog.h>
#include <operationflow/receipttemplate.h>
#include <schemeparts/schemeforms.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

const int refundQuestionHelpId = 350;

// Relative, so it is resolved against the working directory of the process.
const QString refundTemplateDir = QStringLiteral("../templates/ru");
const QString refundTemplateName = QStringLiteral("refund_payment.tmp");

} // namespace

RefundScheme::RefundScheme(QObject* parent)
    : PaymentSchemeBase(parent)
{
}

RefundScheme::~RefundScheme() = default;

// Shows nothing, because a refund needs a payment to work on: the run begins in repeatPayment,
// copyRecipe or printDueReceipt.
bool RefundScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    return true;
}

// False means that no form was shown and m_payment was left as it was. From beginRun on the result
// is true even for a refusal, because the operator reads the reason in a form.
bool RefundScheme::repeatPayment(const Payment& payment)
{
    flowLog.info(Q_FUNC_INFO);
    FindedPayment stored;
    if (!readOwnPayment(payment, stored) || !stored.isRefundable()) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Payment %1 of operator %2 cannot be refunded")
                                       .arg(payment.ptId)
                                       .arg(payment.userId));
        return false;
    }
    m_payment = payment;
    // The state and the check-only flag are taken from the database record, so the caller's copy
    // does not decide them.
    m_payment.stateId = stored.stateId;
    m_payment.onlyCheck = stored.onlyCheck;
    beginRun();
    if (!stored.figuresRead()) {
        showRefundErrorForm(tr("The amount of this payment could not be read from the database: it is not "
                               "refunded."));
        return true;
    }

    const QSharedPointer<AbstractDb> db = Registry::database();
    double inBox = 0;
    // A failed read has its own message, so that it is not mistaken for a box with too little
    // cash.
    if (!db->readAmountInCashBox(inBox)) {
        showRefundErrorForm(tr("How much cash the box holds could not be read from the database: the payment is "
                               "not refunded."));
        return true;
    }
    // In cents: a box that holds exactly the amount pays it.
    if (Utillity::toCents(refundAmount()) > Utillity::toCents(inBox)) {
        showRefundErrorForm(tr("Not enough money for payment refund"));
        return true;
    }
    // Both numbers start at 0, so a payment for which no document number is filled in counts as
    // not registered and gets the error form instead of the question.
    qint32 sessionNumber = 0;
    qint32 documentNumber = 0;
    db->getFiscalPayment(m_payment.ptId, m_payment.userId, sessionNumber, documentNumber);
    if (documentNumber != 0)
        showRefundTodayForm(inBox);
    else
        showRefundErrorForm(tr("Payment is not registered on KKM"));
    return true;
}

bool RefundScheme::copyRecipe(const Payment& payment, bool fiscal)
{
    // The flag has no effect here: onRefundPrint sends the documents out as non-fiscal in either
    // case.
    Q_UNUSED(fiscal)
    FindedPayment stored;
    if (!readOwnPayment(payment, stored) || stored.stateId != PaymentStateCode::PsReturned)
        return false;
    m_payment = payment;
    beginRun();
    // Nothing is asked that would print nothing.
    if (refundDocuments().isEmpty())
        showRefundErrorForm(noDocumentsText());
    else
        showRefundPrintForm();
    return true;
}

double RefundScheme::minAmount() const
{
    // There is no amount to enter in a refund: the sum is worked out from m_payment by
    // refundAmount.
    return 0;
}

double RefundScheme::maxAmount() const
{
    return 0;
}

// Reads templateName in templateDir. A file that is missing, cannot be opened or is empty gives an
// empty text in each case, which the callers take as nothing to print.
QString RefundScheme::loadReceiptTempate()
{
    QFile file(templateDir + QLatin1Char('/') + templateName);
    if (!file.exists()) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Not found %1 template").arg(templateName));
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Can't open %1 template file").arg(templateName));
        return QString();
    }
    QTextStream stream(&file);
    // Without this the stream would decode the file by the system locale, and Cyrillic text could
    // come out garbled.
    stream.setCodec("UTF-8");
    return stream.readAll();
}

void RefundScheme::onRefundAccept()
{
    // One press, one cash-out: the form is busy from the press on.
    if (!isActive() || isFinishing())
        return;
    if (currentForm)
        currentForm->setWaitState(true, 0);

    // Set before registerPaymentCash, so that the payment handed to the database already carries
    // the refund time.
    m_payment.comment = tr("Refund time") + QLatin1Char(' ')
                        + Clock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db || !db->registerPaymentCash(m_payment)) {
        // No cash went out: the operator must not hand any over.
        flowLog.error(Q_FUNC_INFO, QStringLiteral("refund apply error"));
        showRefundErrorForm(tr("Refund was not registered"));
        return;
    }

    // This is the folder refundDocuments reads when copyRecipe is called for the payment later.
    Utillity::createDir(refundFolder());
    const bool built = printReturnCheck();
    if (currentForm)
        currentForm->setWaitState(true, 0);
    // The cash-out stands either way: a return that could not be built is
    // said, not dropped.
    finishAfterReceipt(built,
                       tr("The refund is registered, but its fiscal return could not be built: the refund template "
                          "is missing or cannot be read. The return was not printed.")
                           + QLatin1Char(' ') + DuePrint::staysDue(DuePrint::Document::ReturnCheck, m_payment.ptId),
                       ReceiptNotice::Document::ReturnCheck);
}

bool RefundScheme::printDueReceipt(const Payment& payment)
{
    flowLog.info(Q_FUNC_INFO);
    FindedPayment stored;
    // A running refund must not have its m_payment replaced, so an active scheme refuses. The
    // payment must also be in the returned state, since a return check belongs to a completed
    // refund.
    if (isActive() || !readOwnPayment(payment, stored) || stored.stateId != PaymentStateCode::PsReturned)
        return false;
    m_payment = payment;
    beginRun();
    // The check is built while the arguments are evaluated, so printReceipt is emitted before
    // finishAfterReceipt begins to end the run.
    finishAfterReceipt(printReturnCheck(),
                       tr("The return check of payment No. %1 was not printed: the refund template is missing or "
                          "cannot be read.")
                               .arg(payment.ptId)
                           + QLatin1Char(' ') + DuePrint::staysDue(DuePrint::Document::ReturnCheck, payment.ptId),
                       ReceiptNotice::Document::ReturnCheck);
    return true;
}

// True means that the check was built and emitted through printReceipt, not that it came out on
// paper. False means that the template gave no text, and then nothing is emitted.
bool RefundScheme::printReturnCheck()
{
    // Set on each call, because refundDocuments leaves both members pointing into a payment's
    // document folder.
    templateDir = refundTemplateDir;
    templateName = refundTemplateName;
    const QString text = fillRefundTemplate(loadReceiptTempate());
    if (text.isEmpty())
        return false;
    PrintablePaymentReceipt receipt;
    receipt.providerName = providerName();
    receipt.amount = Utillity::toPlainAmountText(refundAmount());
    receipt.text = text;
    receipt.isFiscal = true;
    receipt.toDevice = true;
    receipt.isDocument = false;
    receipt.isSale = false;
    // The return check is the payment's: kept and settled with it, and due
    // until it came out.
    receipt.paymentId = m_payment.ptId;
    receipt.userId = m_payment.userId;
    receipt.isDueReceipt = true;
    emit printReceipt(receipt);
    return true;
}

void RefundScheme::onRefundPrint()
{
    if (!isActive() || isFinishing())
        return;
    // The folder is read again here instead of keeping the texts found by copyRecipe, so what is
    // printed is what it holds when "Yes" is pressed.
    const QStringList texts = refundDocuments();
    // Gone since the question: "Yes" says so rather than print nothing.
    if (texts.isEmpty()) {
        showRefundErrorForm(noDocumentsText());
        return;
    }
    for (const QString& text : texts) {
        PrintablePaymentReceipt document;
        document.text = text;
        document.isFiscal = false;
        document.toDevice = false;
        document.isDocument = true;
        document.isSale = true;
        emit printReceipt(document);
    }
    if (currentForm)
        currentForm->setWaitState(true, 0);
    finish();
}

// Collects the texts in file name order, ignoring case, so the names decide the printing order:
// "a.txt" goes before "B.txt". Links and subfolders are passed over, files without readable text
// are dropped, and a folder that does not exist gives an empty list. The call changes templateDir
// and templateName.
QStringList RefundScheme::refundDocuments()
{
    templateDir = refundFolder();
    const QFileInfoList files =
        QDir(templateDir).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    QStringList texts;
    for (const QFileInfo& file : files) {
        templateName = file.fileName();
        const QString text = loadReceiptTempate();
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

QString RefundScheme::noDocumentsText() const
{
    return tr("Payment No. %1 has no refund documents to print: its folder %2 holds none.")
        .arg(m_payment.ptId)
        .arg(QDir::toNativeSeparators(refundFolder()));
}

void RefundScheme::showRefundTodayForm(double inBox)
{
    flowLog.info(Q_FUNC_INFO);
    // The operator hands back what the question names, for the payment it names.
    const QString amount = Utillity::currencyToString(userCurrencyId(), refundAmount(), true, false);
    QString question = tr("Hand back %1 to the customer for payment No. %2?").arg(amount).arg(m_payment.ptId);
    // The owed cash is only a warning added to the question; the operator can still accept the
    // refund.
    const QString owed = owedCashTaken(inBox);
    if (!owed.isEmpty())
        question += QLatin1Char(' ') + owed;
    createQuestion(tr("Payment refund"), question, &RefundScheme::onRefundAccept);
    currentForm->setHelpId(refundQuestionHelpId);
    showWidget(currentForm);
}

// Empty when the cash left after the refund still covers what is reserved for pay-outs. With 1000
// in the box and a refund of 300, 70000 cents are left: a reserve of 70000 gives no text, one of
// 70001 gives the warning.
QString RefundScheme::owedCashTaken(double inBox) const
{
    const OpenMatters matters = OpenMatters::readPayOuts(Registry::database().data());
    // Unread figures are reported, because silence would tell the operator that nothing is owed.
    if (!matters.isCashRead())
        return tr("Whether cash in the box is owed to pay-outs paid by the gateway could not be read from the "
                  "database.");
    const qint64 left = Utillity::toCents(inBox) - Utillity::toCents(refundAmount());
    if (matters.reservedCents() <= left)
        return QString();
    return matters.owedCashText(userCurrencyId()) + QLatin1Char(' ')
           + tr("After this refund they can be handed out only once that cash has been brought in again.");
}

void RefundScheme::showRefundPrintForm()
{
    flowLog.info(Q_FUNC_INFO);
    createQuestion(tr("Payment refunded"), tr("Do you want to print documents for refund?"),
                   &RefundScheme::onRefundPrint);
    showWidget(currentForm);
}

void RefundScheme::showRefundErrorForm(const QString& text)
{
    flowLog.info(Q_FUNC_INFO);
    currentForm = SchemeForms::createMessageForm(tr("Payment refund"), text, tr("Close"),
                                                 SchemeForms::CloseButton::Shown);
    // Both ways out of the form lead to onClose, so a refusal cannot go on to a cash-out.
    connect(currentForm, &BaseWidget::buttonClicked, this, &RefundScheme::onClose);
    connect(currentForm, &BaseWidget::closeButtonClicked, this, &RefundScheme::onClose);
    showWidget(currentForm);
}

// Only "Yes" runs onYes; "No" and the close button both end in onClose. The form is created but
// not shown, which lets the caller finish it first, as showRefundTodayForm does with the help id.
void RefundScheme::createQuestion(const QString& title, const QString& text, void (RefundScheme::*onYes)())
{
    currentForm = SchemeForms::createQuestionForm(title, text, tr("Yes"), tr("No"));
    connect(currentForm, &BaseWidget::buttonClicked, this, onYes);
    connect(currentForm, &BaseWidget::leftButtonClicked, this, &RefundScheme::onClose);
    connect(currentForm, &BaseWidget::closeButtonClicked, this, &RefundScheme::onClose);
}

// Operators can reach only their own payments: the current user's id must match both the payment
// passed in and the record found. A user id of 0 or less is refused before the lookup, and a
// record without a positive ptId counts as not found.
bool RefundScheme::readOwnPayment(const Payment& payment, FindedPayment& stored)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db || userId() <= 0 || payment.userId != userId())
        return false;
    stored = db->findPaymentById(payment.ptId, payment.userId);
    return stored.ptId > 0 && stored.userId == payment.userId;
}

// The payment's amount is in gateway units; this converts it by the provider's rate and rounds to
// two places. The cash check, the question, the owed-cash warning and the return check all use it,
// so they agree on one sum.
double RefundScheme::refundAmount() const
{
    return Utillity::roundOur(m_payment.provider.rate.convertGateToDealer(m_payment.amount), 2);
}

QString RefundScheme::refundFolder() const
{
    // The text is appended without adding a separator, so the writable path has to end in one.
    // Payment 57 gets documents/refund_57 below it.
    return Utillity::getWritablePath() + QStringLiteral("documents/refund_%1").arg(m_payment.ptId);
}

QString RefundScheme::providerName() const
{
    const Provider& provider = m_payment.provider;
    // A provider without a name is printed by its id, so the check does not leave the provider
    // blank.
    return provider.name.isEmpty() ? provider.providerId : provider.name;
}

// An empty template stays empty, which is how printReturnCheck learns that there is nothing to
// print.
QString RefundScheme::fillRefundTemplate(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // Without a database the user keeps its default values and the template is filled all the
    // same.
    UserInfo user;
    if (const QSharedPointer<AbstractDb> db = Registry::database())
        db->getUserInfo(m_payment.userId, user);
    QList<QPair<QString, QString>> values{
        {QStringLiteral("%%pointID%%"), QString::number(user.pointId)},
        {QStringLiteral("%%pointName%%"), user.pointName},
        {QStringLiteral("%%userID%%"), QString::number(user.userId)},
        {QStringLiteral("%%userName%%"), user.userName},
    };
    values << qMakePair(QStringLiteral("%%amount%%"), Utillity::toAmountText(refundAmount()))
           << qMakePair(QStringLiteral("%%transactionID%%"), QString::number(m_payment.ptId))
           << qMakePair(QStringLiteral("%%providerName%%"), providerName());
    ReceiptTemplate filled(text);
    // Placeholders match in any letter case, so %%AMOUNT%% in a template is filled like
    // %%amount%%.
    for (const auto& value : values)
        filled.replaceAll(value.first, value.second, Qt::CaseInsensitive);
    // A contact the dealer did not give leaves no empty line.
    for (const auto& setting : settingPlaceholders())
        filled.replaceAllOrRemoveLines(setting.first, setting.second, Qt::CaseInsensitive);
    return filled.text();
}
