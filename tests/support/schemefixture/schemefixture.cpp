#include "schemefixture.h"

#include <support/eventwaits.h>

#include <dbworker/sqlitewrk.h>

#include <common/abstractdb.h>
#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <common/userinfo.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <gatewire/paymentstatus.h>
#include <logging/logger.h>
#include <operationflow/paymentstatechecker.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPushButton>
#include <QSaveFile>
#include <QTest>

namespace SchemeTest {

namespace {

const int answerIntervalMs = 100;

Log4Qt::Logger* defaultLogger()
{
    return Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves no half-written file under the path.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

Provider provider(const QString& id, const QString& name, const QString& flag)
{
    Provider result;
    result.providerId = id;
    result.name = name;
    result.active = true;
    result.minAmount = 10;
    result.maxAmount = 1000;
    result.commission.percent = 2;
    result.commission.min = 5;
    result.commission.fix = 0;
    // An empty flag leaves the provider without any tag, which is how plainProvider() differs from
    // the other two.
    if (!flag.isEmpty()) {
        ProviderTag tag;
        tag.paySchema = QStringLiteral("default");
        tag.flag = flag;
        result.tags << tag;
    }
    Field account;
    account.name = QStringLiteral("account");
    account.caption = QStringLiteral("Account");
    account.type = QStringLiteral("number");
    account.required = true;
    result.fields.addField(account);
    return result;
}

// "name=value" of each field, in order.
QStringList namesAndValues(const FieldShortInfoList& fields)
{
    QStringList lines;
    for (const FieldShortInfo& field : fields)
        lines << field.name + QLatin1Char('=') + field.value;
    return lines;
}

} // namespace

GatewayStandIn::GatewayStandIn(AbstractDb* database)
    : FakeHandler(database)
    , m_database(database)
{
    connect(&m_timer, &QTimer::timeout, this, &GatewayStandIn::answer);
    // Answers come from this timer, so a stored payment keeps its state for up to about 100 ms and
    // a test has to wait for the change.
    m_timer.start(answerIntervalMs);
}

void GatewayStandIn::answer()
{
    QList<PaymentStateCode::CodeId> prepared{PaymentStateCode::PsPrepared};
    // Check-only payments are looked for in PsPrepared alone, so once checkAnswer has moved one
    // on, later ticks leave it as it is.
    for (const FindedPayment& payment : m_database->findPaymentByStatus(prepared, true, 0)) {
        if (payment.onlyCheck)
            apply(payment.ptId, payment.userId, checkAnswer);
    }
    // Payments to be paid are due in either state: one that is already checked still gets
    // payAnswer.
    QList<PaymentStateCode::CodeId> due{PaymentStateCode::PsPrepared, PaymentStateCode::PsChecked};
    for (const FindedPayment& payment : m_database->findPaymentByStatus(due, false, 0))
        apply(payment.ptId, payment.userId, payAnswer);
}

void GatewayStandIn::apply(qlonglong ptId, qint32 userId, const Answer& answer)
{
    // PsUndefined means that the gateway keeps silent: the payment stays as it is and is met again
    // on the next tick.
    if (answer.state == PaymentStateCode::PsUndefined)
        return;
    // Attributes travel only in a PaymentStatus, and this path always reports Success;
    // answer.error counts just for an answer without attributes.
    if (!answer.attributes.isEmpty()) {
        PaymentStatus status;
        status.ptId = ptId;
        status.state.code = answer.state;
        status.result.code = PaymentResultCode::Success;
        status.result.fatal = false;
        status.parameters = answer.attributes;
        QList<PaymentStatus> statuses{status};
        m_database->processPaymentStatuses(statuses, userId);
        return;
    }
    // The error text alone decides the result: empty gives Success, anything else RequestFailed
    // with that text passed along.
    const PaymentResultCode::CodeId result =
        answer.error.isEmpty() ? PaymentResultCode::Success : PaymentResultCode::RequestFailed;
    m_database->changePaymentState(ptId, answer.state, result, answer.error, userId);
}

QuickPolls::QuickPolls()
    : m_previous(PaymentStateChecker::pollInterval())
{
    // The interval is shared by all checkers, so the old one is kept for the destructor; nested
    // objects must go in reverse order to bring back the first value.
    PaymentStateChecker::setPollInterval(1);
}

QuickPolls::~QuickPolls()
{
    PaymentStateChecker::setPollInterval(m_previous);
}

bool statePollsCameRound(int pollIntervalMs)
{
    // Twice the interval leaves room for a poll timer that was only just started: with 500 ms,
    // timers due within 1000 ms fire.
    return TestSupport::fireTimersDueWithin(2 * pollIntervalMs);
}

ProcessHost::~ProcessHost()
{
    // A QPointer turns null once its widget is deleted, so a widget listed twice, or already
    // deleted by its window, is not deleted again.
    for (const QPointer<QWidget>& widget : qAsConst(pushed))
        delete widget.data();
    for (const QPointer<QWidget>& widget : qAsConst(shown))
        delete widget.data();
}

void ProcessHost::attach(OperationFlow* process)
{
    // The registry may hand out the same sub-process more than once, and each time it is attached
    // again; without UniqueConnection its signals would then reach the slots twice.
    connect(process, &OperationFlow::showProcessWidget, this, &ProcessHost::onShowProcessWidget,
            Qt::UniqueConnection);
    connect(process, &OperationFlow::createSubProcess, this, &ProcessHost::onCreateSubProcess,
            Qt::UniqueConnection);
    connect(process, &OperationFlow::pushProcessWidget, this, &ProcessHost::onPushProcessWidget,
            Qt::UniqueConnection);
    connect(process, &OperationFlow::popProcessWidget, this, &ProcessHost::onPopProcessWidget,
            Qt::UniqueConnection);
}

void ProcessHost::onShowProcessWidget()
{
    auto* process = qobject_cast<OperationFlow*>(sender());
    if (!process)
        return;
    // A null widget is recorded and announced as well, so receivers of widgetShown() must check
    // for it, as OperatorScreen does.
    shown << QPointer<QWidget>(process->currentWidget());
    emit widgetShown(process->currentWidget());
}

void ProcessHost::onPushProcessWidget(QWidget* widget)
{
    if (widget)
        pushed << QPointer<QWidget>(widget);
}

void ProcessHost::onPopProcessWidget(QWidget* widget)
{
    // Only a widget that was pushed before is deleted; others are left to their owners. The
    // deletion is deferred because the signal may have been set off from the widget's own event
    // handling.
    const int index = pushed.indexOf(QPointer<QWidget>(widget));
    if (index < 0)
        return;
    pushed.removeAt(index);
    widget->deleteLater();
}

void ProcessHost::onCreateSubProcess(QString name)
{
    // Noted before the lookup, so the list also holds names for which the registry has no process.
    subProcesses << name;
    auto* parent = qobject_cast<OperationFlow*>(sender());
    const QSharedPointer<OperationFlow> sub = InstanceHolder::instance()->get(name).objectCast<OperationFlow>();
    if (!parent || !sub)
        return;
    // The user and the connections are in place before the parent gets the sub-process, so nothing
    // is missed should the parent start it at once.
    sub->setUserId(parent->userId());
    attach(sub.data());
    parent->setSubProcess(sub);
}

bool FakeImageInput::start()
{
    if (isActive())
        return false;
    setActive(true);
    inputs << inputData().toMap();
    // Queued, so that the caller has returned from start() before the answer comes. stop() does
    // not cancel it.
    QTimer::singleShot(0, this, &FakeImageInput::finish);
    return true;
}

bool FakeImageInput::stop()
{
    setActive(false);
    return true;
}

void FakeImageInput::finish()
{
    QVariantMap output = inputData().toMap();
    if (succeed) {
        // The counter goes up only for successful runs and gives each its own file: scan_1.png,
        // then scan_2.png. The content is plain text, so the file serves for its path and not for
        // decoding.
        const QString path = QDir(folder).filePath(QStringLiteral("scan_%1.png").arg(++m_made));
        QDir().mkpath(folder);
        if (!writeFile(path, QByteArrayLiteral("image")))
            qWarning("cannot write %s", qPrintable(path));
        output.insert(QStringLiteral("imageFile"), path);
    }
    setOutputData(output);
    setActive(false);
    emit processFinished(succeed);
}

// A step that fails sets m_error and returns, leaving the later members unset; the destructor
// copes with such a half-built fixture.
SchemeFixture::SchemeFixture()
    : m_log(new Log4Qt::MemoryAppender)
{
    registerCommonMetaTypes();
    defaultLogger()->addAppender(m_log);
    if (!m_files.isValid()) {
        m_error = m_files.error();
        return;
    }

    m_db.reset(new SQLiteWrk);
    UserInfo user;
    user.userId = operatorId;
    user.pointId = 31;
    user.pointName = QStringLiteral("Kiosk 31");
    user.userName = QStringLiteral("Anna");
    user.login = QStringLiteral("anna");
    // The order matters: the user is added before being made active, and the first failure skips
    // the rest.
    if (!m_db->connectDB(m_files.databases()) || !m_db->addNewUser(user) || !m_db->setActiveUser(operatorId)
        || !m_db->updateBalance(643, 0, 1000, operatorId)) {
        m_error = QStringLiteral("the database worker could not be set up");
        return;
    }
    m_settings.reset(new TestSupport::FakeSettings);
    m_settings->values.insert(SettingKey::InterfaceLanguage, QStringLiteral("ru"));
    // The gateway keeps a bare pointer to the database and uses it on every tick, so the database
    // must outlive it.
    m_gateway.reset(new GatewayStandIn(m_db.data()));

    InstanceHolder* registry = InstanceHolder::instance();
    registry->put(QStringLiteral("database"), m_db);
    registry->put(QStringLiteral("settings"), m_settings);
    registry->put(QStringLiteral("handler"), m_gateway);

    QDir folder(home());
    // With app as the current directory, the template lies at ../templates/ru/check_payment.tmp;
    // the "ru" folder matches the interface language set above.
    if (!folder.mkpath(QStringLiteral("app")) || !folder.mkpath(QStringLiteral("templates/ru"))
        || !writeFile(folder.filePath(QStringLiteral("templates/ru/check_payment.tmp")), receiptTemplate().toUtf8())) {
        m_error = QStringLiteral("the receipt template could not be written");
        return;
    }
    // Set only when the directory is about to change; while it is empty, the destructor leaves the
    // current directory alone.
    m_previousCurrent = QDir::currentPath();
    QDir::setCurrent(folder.filePath(QStringLiteral("app")));
}

SchemeFixture::~SchemeFixture()
{
    if (!m_previousCurrent.isEmpty())
        QDir::setCurrent(m_previousCurrent);
    InstanceHolder* registry = InstanceHolder::instance();
    // The last two names are not registered by the constructor: a test adds those fakes itself,
    // and they are cleared here so that none is found by the next test.
    for (const char* name : {"database", "settings", "handler", "input_image", "checkidentification"})
        registry->put(QLatin1String(name), QSharedPointer<QObject>());
    if (m_db)
        m_db->disconnectDB();
    // The logger outlives the fixture, so an appender left on it would go on collecting the lines
    // of later tests.
    defaultLogger()->removeAppender(m_log);
}

AbstractDb* SchemeFixture::db() const
{
    return m_db.data();
}

QString SchemeFixture::documents() const
{
    return QDir(home()).filePath(QStringLiteral("documents"));
}

QStringList SchemeFixture::payments() const
{
    // Amounts are formatted in SQL so that rows compare as text: 60 reads as 60.00. Rows of the
    // provider '____' are left out, here and in the count in refuseNewPayments().
    return m_files.rows(QStringLiteral("base"),
                        QStringLiteral("SELECT ptId, onlyCheck, stateId, printf('%.2f', toPay), "
                                       "printf('%.2f', commission), comment FROM payTransaction "
                                       "WHERE providerId <> '____' ORDER BY ptId"));
}

QStringList SchemeFixture::repeats() const
{
    return m_files.rows(QStringLiteral("base"),
                        QStringLiteral("SELECT ptId, parentPtId, parentUserId FROM repay ORDER BY ptId"));
}

QStringList SchemeFixture::receiptsDue() const
{
    return m_files.rows(QStringLiteral("base"),
                        QStringLiteral("SELECT ptId FROM payTransaction WHERE receiptDue <> 0 ORDER BY ptId"));
}

bool SchemeFixture::refuseNewPayments(int storedRows) const
{
    // The count is taken before the insert: with storedRows 1 the first payment goes in, as 0 >= 1
    // is false, and the second is aborted. The trigger stays in the database, so a second call
    // fails on its name.
    return m_files.exec(QStringLiteral("base"),
                        QStringLiteral("CREATE TRIGGER refuse_payments BEFORE INSERT ON payTransaction "
                                       "WHEN (SELECT COUNT(*) FROM payTransaction WHERE providerId <> '____') >= %1 "
                                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END;")
                            .arg(storedRows));
}

QStringList SchemeFixture::storedFields(qlonglong ptId) const
{
    return namesAndValues(m_db->findPaymentById(ptId, operatorId).fields);
}

QStringList SchemeFixture::storedServiceFields(qlonglong ptId) const
{
    return namesAndValues(m_db->findPaymentById(ptId, operatorId).serviceFields);
}

QStringList SchemeFixture::log() const
{
    return m_log->lines();
}

QString SchemeFixture::receiptTemplate()
{
    return QStringLiteral("%%providerName%%\n%%fieldList%%\nAmount: %%amount%%\n");
}

Provider plainProvider()
{
    return provider(QStringLiteral("p100"), QStringLiteral("City water"), QString());
}

Provider checkProvider()
{
    return provider(QStringLiteral("p200"), QStringLiteral("Mobile top-up"), QStringLiteral("check"));
}

Provider waitProvider()
{
    return provider(QStringLiteral("p300"), QStringLiteral("Bank loan"), QStringLiteral("final"));
}

// The provider is taken by value, so the caller's own copy stays unchanged; the new field comes
// after those already there.
Provider withField(Provider provider, const QString& name, const QString& type, const QString& value)
{
    Field field;
    field.name = name;
    field.caption = name;
    field.type = type;
    field.value = value;
    provider.fields.addField(field);
    return provider;
}

AttributeList readAttributeFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened, broken JSON and a root that is no array all give an empty
    // list, the same as an empty array does.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    AttributeList attributes;
    for (const QJsonValue& entry : document.array()) {
        const QJsonObject pair = entry.toObject();
        const QJsonValue value = pair.value(QStringLiteral("value"));
        QString text = value.toString();
        // toString() is empty for arrays and objects, so these are written back as compact JSON:
        // [1, 2] becomes [1,2].
        if (value.isArray())
            text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        else if (value.isObject())
            text = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        attributes << Attribute(pair.value(QStringLiteral("name")).toString(), text);
    }
    return attributes;
}

QList<PrecheckSetting> precheckSettings()
{
    // Only the first value is expected to offer the precheck; the others cover zero, an empty
    // setting, a negative number and text that is no number.
    return {{"2", QStringLiteral("2"), true},
            {"0", QStringLiteral("0"), false},
            {"empty", QString(), false},
            {"negative", QStringLiteral("-1"), false},
            {"not a number", QStringLiteral("yes"), false}};
}

void addPrecheckSettingRows()
{
    // For use in a test's _data function; the test fetches the columns under these names and
    // types.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("offered");

    for (const PrecheckSetting& setting : precheckSettings())
        QTest::newRow(setting.name) << setting.value << setting.offered;
}

bool press(QWidget* form, const char* button)
{
    auto* pushButton = form ? form->findChild<QPushButton*>(QLatin1String(button)) : nullptr;
    // isVisibleTo() asks whether the button would show if the form did, so a form that was never
    // put on screen can be pressed too.
    if (!pushButton || !pushButton->isVisibleTo(form) || !pushButton->isEnabled())
        return false;
    pushButton->click();
    return true;
}

CommissionCalculatorView* amountEditor(PaymentWidget* form)
{
    // Null when the form uses another kind of calculator view. Unlike in press(), the form itself
    // must not be null.
    return qobject_cast<CommissionCalculatorView*>(form->commissionCalculatorView());
}

void enter(PaymentWidget* form, const QString& field, const QString& value)
{
    // Sets the value without the keyboard or focus, so no OperatorScreen is needed; the form must
    // have a field of that name, as the view found is used unchecked.
    form->paymentFieldListView()->getPaymentFieldViewByName(field)->setValue(value);
}

} // namespace SchemeTest
