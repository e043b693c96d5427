#pragma once

#include <dbworker/dbfixture.h>
#include <support/fakehandler/fakehandler.h>
#include <support/fakesettings.h>

#include <common/attribute.h>
#include <common/paymentresultcode.h>
#include <common/paymentstatecode.h>
#include <common/provider.h>
#include <logging/memoryappender.h>
#include <operationflow/abstractpaymentprocess.h>
#include <operationflow/operationflow.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class CommissionCalculatorView;
class PaymentWidget;

class AbstractDb;
class SQLiteWrk;

namespace SchemeTest {

const int operatorId = 5;

// Stands for the gateway handler in the registry: it raises the balance
// error and, like the gateway, answers the payments it finds in the
// database: checks of check-only payments and payments of real ones.
class GatewayStandIn : public TestSupport::FakeHandler
{
    Q_OBJECT

public:
    // One answer of the gateway; PsUndefined leaves the payment waiting.
    struct Answer {
        PaymentStateCode::CodeId state = PaymentStateCode::PsUndefined;
        QString error;
        AttributeList attributes;
    };

    explicit GatewayStandIn(AbstractDb* database);

    Answer checkAnswer;
    Answer payAnswer;

private:
    void answer();
    void apply(qlonglong ptId, qint32 userId, const Answer& answer);

    AbstractDb* m_database;
    QTimer m_timer;
};

// Stands for the process manager: keeps every widget a process shows and
// hands over the sub-process of a name from the registry, whose widgets it
// takes like those of the process. Widgets laid over the shown ones stay in
// the stack until they are taken away, and are then deleted, as the view
// manager does.
class ProcessHost : public QObject
{
    Q_OBJECT

public:
    ~ProcessHost() override;

    void attach(OperationFlow* process);
    // The widget shown last, cast to T; null when it is not one.
    template<class T>
    T* current() const
    {
        return shown.isEmpty() ? nullptr : qobject_cast<T*>(shown.last().data());
    }
    // The top of the laid-over widgets, cast to T; null when it is not one.
    template<class T>
    T* top() const
    {
        return pushed.isEmpty() ? nullptr : qobject_cast<T*>(pushed.last().data());
    }

    QList<QPointer<QWidget>> shown;
    // Widgets laid over the shown ones, bottom first.
    QList<QPointer<QWidget>> pushed;
    QStringList subProcesses;

signals:
    // A process showed this widget in place of the last one.
    void widgetShown(QWidget* widget);

private:
    void onShowProcessWidget();
    void onPushProcessWidget(QWidget* widget);
    void onPopProcessWidget(QWidget* widget);
    void onCreateSubProcess(QString name);
};

// Stands for the "input_image" process: it asks nobody and answers on the
// next pass of the event loop with a new image file in a folder of its own
// choosing, or with failure.
class FakeImageInput : public OperationFlow
{
    Q_OBJECT

public:
    bool start() override;
    bool stop() override;

    bool succeed = true;
    QString folder;
    QList<QVariantMap> inputs;

private:
    void finish();

    int m_made = 0;
};

// A temporary writable folder with the real database worker on its files,
// operator 5 signed in with a balance of 1000, the settings, the gateway
// stand-in and a receipt template; the program's folder is "app" under it,
// so "../templates/" is the fixture's own.
class SchemeFixture
{
public:
    SchemeFixture();
    ~SchemeFixture();

    SchemeFixture(const SchemeFixture&) = delete;
    SchemeFixture& operator=(const SchemeFixture&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    AbstractDb* db() const;
    TestSupport::FakeSettings* settings() const { return m_settings.data(); }
    GatewayStandIn* gateway() const { return m_gateway.data(); }
    QString home() const { return m_files.home(); }
    QString documents() const;

    // Stored payments, one line "ptId|onlyCheck|stateId|toPay|commission|comment".
    QStringList payments() const;
    // "ptId|parentPtId|parentUserId" of every repeat.
    QStringList repeats() const;
    // The numbers of the payments stored with their receipt due.
    QStringList receiptsDue() const;
    // Fails every new payment row once the table holds storedRows payments,
    // as a full disk would.
    bool refuseNewPayments(int storedRows = 0) const;
    // "name=value" of the fields stored with a payment, in order.
    QStringList storedFields(qlonglong ptId) const;
    // "name=value" of the service fields stored with a payment, in order.
    QStringList storedServiceFields(qlonglong ptId) const;

    // "DefaultLogger" messages since the fixture was made.
    QStringList log() const;

    // Receipts are made from this template: "%%providerName%%", the fields
    // and "Amount: %%amount%%".
    static QString receiptTemplate();

private:
    DbFixture m_files;
    QString m_error;
    QString m_previousCurrent;
    QSharedPointer<SQLiteWrk> m_db;
    QSharedPointer<TestSupport::FakeSettings> m_settings;
    QSharedPointer<GatewayStandIn> m_gateway;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

// A scheme under test on its own fixture: signed in for operator 5 in
// roubles, its forms kept by a process host, its receipts and its ends
// recorded. Made in a test's init(), dropped in its cleanup().
template<class Scheme>
class SchemeRun
{
public:
    SchemeRun()
        : SchemeRun([] { return new Scheme; })
    {
    }

    // The scheme made once the fixture stands, for tables over several
    // schemes behind one base.
    explicit SchemeRun(const std::function<Scheme*()>& make)
        : SchemeRun([&make] { return QSharedPointer<Scheme>(make()); })
    {
    }

    // A scheme that outlives the run, as a plug-in's root object the
    // plug-in manager keeps: the run shares it and deletes nothing.
    explicit SchemeRun(const std::function<QSharedPointer<Scheme>()>& share)
        : scheme(share())
        , printed(scheme.data(), &AbstractPaymentProcess::printReceipt)
        , finished(scheme.data(), &OperationFlow::processFinished)
    {
        scheme->setUserId(operatorId);
        scheme->setUserCurrencyId(643);
        host.attach(scheme.data());
    }

    // Made first and dropped last: the scheme and its forms go before it.
    SchemeFixture fixture;
    ProcessHost host;
    QSharedPointer<Scheme> scheme;
    QSignalSpy printed;
    QSignalSpy finished;
};

// While it lives, payment states are polled every millisecond, so that a check
// or payment nobody answers reaches its time-out at once, on the road a real
// one takes.
class QuickPolls
{
public:
    QuickPolls();
    ~QuickPolls();

    QuickPolls(const QuickPolls&) = delete;
    QuickPolls& operator=(const QuickPolls&) = delete;

private:
    int m_previous;
};

// Returns once every state checker still following a payment, polling every
// pollIntervalMs, has polled again: a state written before the call has been
// seen, and acted on, by any checker a run left behind.
bool statePollsCameRound(int pollIntervalMs);

// Providers of the tests: limits 10..1000 in the gateway currency, rate 1,
// commission 2 % but at least 5, field "account" (digits, required).
Provider plainProvider();
// The same with the "check" flag: an online check before paying.
Provider checkProvider();
// The same with the "final" flag: the receipt waits for the final state.
Provider waitProvider();
Provider withField(Provider provider, const QString& name, const QString& type, const QString& value = QString());

// The attributes of a gateway answer kept in a JSON file: an array of
// {"name": ..., "value": ...} in answer order, where a value that is an
// array or an object (the bills of "charges") stands for its compact JSON
// text. Empty when the file cannot be read or holds no such array.
AttributeList readAttributeFile(const QString& path);

// A value of setting 14 and whether it offers "Print precheck".
struct PrecheckSetting {
    const char* name;
    QString value;
    bool offered;
};
QList<PrecheckSetting> precheckSettings();
// Data rows of precheckSettings(): "setting" (QString) and "offered" (bool).
void addPrecheckSettingRows();

// Presses a form's button as the operator does: "pushButtonMain",
// "pushButtonSecond", "pushButtonLeft", "pushButtonRight" or
// "pushButtonClose"; false when the form does not offer it now.
bool press(QWidget* form, const char* button);

// The payment form's amount editor, and a value typed into one of its fields.
CommissionCalculatorView* amountEditor(PaymentWidget* form);
void enter(PaymentWidget* form, const QString& field, const QString& value);

} // namespace SchemeTest
