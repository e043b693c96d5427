#pragma once

#include "defaultexception.h"
#include "iviewmanager.h"

#include <common/printablepaymentreceipt.h>
#include <common/provider.h>

#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class BalanceWidget;
class BaseApplication;
class DialogWidget;
class PaymentRepository;
class PaymentService;
class PaymentStatusesWidget;
class PrintService;
class QGraphicsBlurEffect;
class ReportWidget;
class TransparentWidget;
struct MainFormCommonUi;

// What the main windows of all editions share. The window's content is
// drawn on one content widget; forms handed to the window as the view
// manager go on a stack drawn over a blurred picture of the window, and the
// content is hidden while the stack holds any. The operator's actions of
// the balance strip, the payment status column (with its notice while the
// gateway cannot be reached) and the reports (payment
// details with their history actions, cash box, settings, provider update,
// logout, error window, printing) are carried out here; a failure of a
// service is shown in the error window. A receipt that could not be printed
// is shown too, and stays until the operator has closed its notice. The
// column follows the gateway handler: a payment that moves on, an operator
// held back or let go, a payment refused show at once, not at the next
// refresh.
//
// The window is never closed directly: a close request asks whether to quit,
// and "Yes" emits closeWindow().
//
// Texts are translated in the context of the edition's class name, falling
// back to the context "MainFormBase" the editions share.
class MainFormBase : public QWidget, public IViewManager
{
    Q_OBJECT

public:
    ~MainFormBase() override;

    void showView(QWidget* widget, Qt::Alignment alignment) override;
    void closeViews() override;
    void pushView(QWidget* widget, Qt::Alignment alignment) override;
    void popView(QWidget* widget) override;

    // The forms on the view stack, the top one last.
    QList<QWidget*> views() const;
    // The list of today's payments: what a window the program raises on its
    // own may cover (its last rows), never the tiles, the search or a form.
    QWidget* todaysPayments() const;
    // The notice of the windows the program opened on its own that wait for
    // the operator, who takes one by the key named or a click.
    void setWindowsAwaitingTheOperator(int count, const QString& takeKey);

signals:
    void closeWindow();
    // A form was laid on the window (shown or pushed onto the stack).
    void viewOpened();
    // The last form left the window: nothing covers its content now.
    void formsClosed();

protected:
    // edition: the meta-object of the edition's window class, whose name is
    // the translation context (known before that class is constructed).
    MainFormBase(const QMetaObject& edition, QSharedPointer<BaseApplication> application,
                 QSharedPointer<PaymentRepository> paymentRepository, QSharedPointer<PrintService> printService,
                 QSharedPointer<PaymentService> paymentService, QWidget* parent);

    // The widget the edition builds its tree on.
    QWidget* contentWidget() const;
    // Takes the edition's tree, built on the content widget, and sizes the
    // window after it.
    void adoptForm(MainFormCommonUi* ui);
    // The shared widgets, each placed in its layout of the tree and connected.
    void placeBalanceWidget();
    void placeReportWidget();
    void placePaymentStatusesWidget();
    // The refresh timer, the payment and print services, the balance strip's
    // and the provider update button, the application's balance signal.
    void connectCommon();
    // The refresh timer's first period.
    void startRefreshTimer();

    // Translation in the edition's context, else in the shared one
    // (MainFormCommonUi::editionText); mark the text with QT_TR_NOOP.
    QString editionText(const char* text) const;
    const char* translationContext() const;

    // Runs a service call; a failure of the DefaultException family goes to
    // the error window.
    template <class Call>
    void callService(Call call)
    {
        try {
            call();
        } catch (const DefaultException& e) {
            showErrorMessage(e.message());
        }
    }

    // Has the edition's application fetch the provider list again.
    virtual void startProviderListUpdate() = 0;
    // Every text of the window, again in the current language.
    virtual void retranslate() = 0;

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter presses the focused button or tile of the window, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

    BalanceWidget* m_balanceWidget = nullptr;
    ReportWidget* m_reportWidget = nullptr;
    PaymentStatusesWidget* m_paymentStatusesWidget = nullptr;

protected slots:
    void startPayment(Provider provider);
    void startReturnPayment(qlonglong paymentId, int userId);
    void startRetryPayment(qlonglong paymentId, int userId);
    void startDuplicatePayment(qlonglong paymentId, int userId);
    void startMakeCheckCopy(qlonglong paymentId, int userId);
    void updatePaymentState(qlonglong paymentId, int userId);
    void startHandOutPayOut(qlonglong paymentId, int userId);
    void startPrintCashOutOrder(qlonglong paymentId, int userId);
    void startPrintDueReceipt(qlonglong paymentId, int userId);
    void updateProviderList();
    void showProviders();
    void showLogoutWidget();
    void showSettings();
    void showCashBoxOperations();
    void showCashReport();
    void showPaymentReport();
    void showPaymentInfo(qlonglong paymentId, int userId);
    void showEncashmentInfo(qlonglong operationId);
    void showCashRefillInfo(qlonglong operationId);
    void showErrorMessage(QString errorText);
    void updateBalanceWidget();
    void updatePaymentStatusesWidget();
    // The history or cash flow on screen, read again.
    void reloadShownReport();
    void printReceipt(PrintablePaymentReceipt receipt);

private slots:
    void onReceiptNotPrinted(QString message);
    // Reads today's payments and their notices again once the handler's
    // changes of this pass of the event loop are done.
    void refreshSoon();
    // The register told what became of a check it had not confirmed: the
    // operator reads it, and the list shows it.
    void onFiscalCheckSettled(QString message);
    // A document began or ended its print: the list, its notices and the
    // payment details open tell it as it stands now.
    void followPrinting();

private:
    // Lays the blurred picture of the window under the stack and shows it.
    void prepareOverlay();
    // The window's content, blurred, whether it is shown or hidden under
    // the stack.
    QPixmap blurredPicture();
    // A message form of the window's kind: fixed width 700, the error icon,
    // only the main button shown.
    DialogWidget* createDialog(const QString& title, const QString& text);
    // A question of the window's kind: as a message form, with the question
    // icon and the buttons "Yes" and "No" ("No" as Escape); not closed by
    // the close event.
    DialogWidget* createQuestion(const QString& title, const QString& text);
    // The notice of the receipts and documents not printed and of the fiscal
    // checks the register settled, over whatever is shown.
    void showPrintNotice();
    QString printNoticeTitle() const;
    // The copy of a receipt; its failure goes to the error window.
    void makeCheckCopy(qlonglong paymentId, int userId, bool fiscal);

    const QMetaObject& m_edition;
    QGraphicsBlurEffect* m_blurEffect = nullptr;
    QWidget* m_contentWidget = nullptr;
    TransparentWidget* m_overlay = nullptr;
    QPointer<DialogWidget> m_printNotice;
    QStringList m_unprintedReceipts;
    QStringList m_settledChecks;
    MainFormCommonUi* m_commonUi = nullptr;
    QTimer m_refreshTimer;
    QTimer m_changeRefresh;
    QSharedPointer<BaseApplication> m_baseApplication;
    QSharedPointer<PaymentRepository> m_paymentRepository;
    QSharedPointer<PrintService> m_printService;
    QSharedPointer<PaymentService> m_paymentService;
};
