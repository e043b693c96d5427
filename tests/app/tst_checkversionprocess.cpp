/*
 * Drives CheckVersionProcess through a replayed HTTP client and settings kept in memory, and
 * checks what the operator is shown and what the finished signal carries. init() registers new
 * fakes with InstanceHolder and then makes a new process. startWith() stores the answer for the
 * version file, starts the run and waits until the form stops waiting or the process ends. Tests
 * that switch answering off call start() themselves and hand in replies with reply().
 * compareVersions and parseEntry use ClientVersionInfo alone, without a run.
 */
#include "replayhttpclient.h"

#include "update/checkversionprocess.h"
#include "update/clientversioninfo.h"

#include <support/eventwaits.h>
#include <support/fakesettings.h>

#include <common/instanceholder.h>
#include <forms/dialogwidget.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QDomDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeSettings;

namespace {

// Ends in a slash because file names are joined straight onto it: versions.xml in the next line,
// changelog.txt in the offer tests.
const QString UpdateUrl = QStringLiteral("http://updates.example/tellary/");
const QString VersionsUrl = UpdateUrl + QStringLiteral("versions.xml");

// Both parts go in as raw markup, so a caller with special characters in a link or version escapes
// them first. The two-argument arg() fills both places in one pass: a link that holds %2F is not
// mistaken for the place of the second argument.
QString entry(const QString& version, const QString& inner)
{
    return QStringLiteral("<entry version=\"%1\">%2</entry>").arg(version, inner);
}

// Joined with + and not with arg(), so percent signs in the entries stay as they are. An empty
// list still gives a well-formed file, a root without entries.
QString file(const QStringList& entries)
{
    return QStringLiteral("<?xml version=\"1.0\"?><versions>") + entries.join(QString()) + QStringLiteral("</versions>");
}

} // namespace

// QtTest calls init() and cleanup() around each data row too, so a row starts with its own
// settings, client, process and spy. The log appender is the one member that lives through the
// whole run.
class TestCheckVersionProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void compareVersions_data();
    void compareVersions();
    void parseEntry_data();
    void parseEntry();

    void outcome_data();
    void outcome();
    void requestIsOwnGetWithFreshId();
    void unusableUpdateAddressAsksNobody_data();
    void unusableUpdateAddressAsksNobody();
    void repliesOfOtherCommandsAreIgnored();
    void updateAddress_data();
    void updateAddress();
    void newestUpdateAddressWinsAndFeedsTheChangeLog();
    void offerTextsAreEscapedInOnePass();
    void onlyWebLinksOpen_data();
    void onlyWebLinksOpen();
    void timeoutShowsErrorAndDropsLateReply();
    void closeButtonFailsAtAnyMoment();

private:
    // Starts a run against the given version file and lets the reply arrive.
    void startWith(const QString& body, const QString& error = QString());
    // Empty text when there is no form, so a check on the text fails by comparison and not on a
    // null pointer.
    QString formText() const { return m_process->form() ? m_process->form()->text() : QString(); }

    // Kept as the concrete fake, so a test can write a setting before start() and read back what
    // the process stored.
    QSharedPointer<FakeSettings> m_settings;
    QSharedPointer<ReplayHttpClient> m_http;
    QSharedPointer<CheckVersionProcess> m_process;
    // Watches m_process, so init() makes it after the process and cleanup() drops it before the
    // process.
    QScopedPointer<QSignalSpy> m_finished;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void TestCheckVersionProcess::initTestCase()
{
    // Attached once for the whole class. One appender per test would leave the earlier ones on the
    // logger; init() empties this one instead.
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
}

void TestCheckVersionProcess::init()
{
    // Whole seconds: a reply, however late a busy machine brings it, comes
    // well before the form's wait runs out.
    BaseWidget::setWaitSecondLength(1000);
    m_settings.reset(new FakeSettings);
    m_settings->values.insert(SettingKey::UpdateUrl, UpdateUrl);
    m_http.reset(new ReplayHttpClient);
    // Both fakes are registered before the process is made, so it finds this test's objects
    // whether it looks them up on construction or on start.
    InstanceHolder::instance()->put(QStringLiteral("settings"), m_settings);
    InstanceHolder::instance()->put(QStringLiteral("httpclient"), m_http);
    m_process.reset(new CheckVersionProcess);
    // Attached before any start(): a run with nothing to show ends without the operator, and a
    // later spy could miss its signal.
    m_finished.reset(new QSignalSpy(m_process.data(), &OperationFlow::processFinished));
    m_log->clear();
}

void TestCheckVersionProcess::cleanup()
{
    // The form is deleted while the process can still be asked for it. Deleting a null form does
    // nothing, so tests that never started a run need no case of their own.
    if (m_process)
        delete m_process->form();
    m_finished.reset();
    m_process.reset();
}

// A check that fails in here returns from this helper and not from the test, so outcome() tests
// the form for null again before using it.
void TestCheckVersionProcess::startWith(const QString& body, const QString& error)
{
    // An empty body with an empty error is a reply without content; a non-empty error stands for a
    // failed download.
    m_http->answers.insert(VersionsUrl, {body.toUtf8(), error});
    QVERIFY(m_process->start());
    // A run has two ways out. An offer or an error ends the waiting state and leaves the form up
    // for a button, while a run with nothing to show sends the finished signal. Waiting for one of
    // them alone would time out on the other.
    QTRY_VERIFY_WITH_TIMEOUT(!m_process->form()->isWaitState() || !m_finished->isEmpty(),
                             TestSupport::untilTheTestTimesOut);
}

void TestCheckVersionProcess::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("result");
    // Parts compare as numbers: 10 is above 9, though as text 3.6.10 would sort before 3.6.9.
    QTest::newRow("3.6.10 > 3.6.9") << "3.6.10" << "3.6.9" << 1;
    QTest::newRow("3.6.3.1 > 3.6.3") << "3.6.3.1" << "3.6.3" << 1;
    // A part with a letter ranks below the plain number here, so 3.6.3a counts as older than
    // 3.6.3.
    QTest::newRow("3.6.3a < 3.6.3") << "3.6.3a" << "3.6.3" << -1;
    // When the leading parts are equal the longer version is the higher one, even if its extra
    // part is 0.
    QTest::newRow("3.6.3 < 3.6.3.0") << "3.6.3" << "3.6.3.0" << -1;
    QTest::newRow("3.6 < 3.6.3") << "3.6" << "3.6.3" << -1;
    QTest::newRow("equal text") << "3.6.3" << "3.6.3" << 0;
    QTest::newRow("equal numbers") << "3.06.3" << "3.6.3" << 0;
    QTest::newRow("empty first") << "" << "1" << -1;
    QTest::newRow("empty second") << "1" << "" << 1;
    // Two empty versions do not compare as equal: an empty first version is lower whatever the
    // second one is.
    QTest::newRow("both empty") << "" << "" << -1;
    // The gap between two dots counts as 0, so 3..1 is read as 3, 0, 1.
    QTest::newRow("empty part") << "3..1" << "3.0.1" << 0;
}

void TestCheckVersionProcess::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, result);
    QCOMPARE(ClientVersionInfo::compareVersions(a, b), result);
}

void TestCheckVersionProcess::parseEntry_data()
{
    QTest::addColumn<QString>("xml");
    // What parse() returns. The other columns are compared even when this is false, because
    // parse() fills the fields of an unusable entry as well: the row without a link still reads
    // required as true.
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("updateUrl");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("url and required")
        << entry("3.7.0", "<required>1</required><url>http://a/x.exe</url>") << true << true << QString()
        << QStringList{"http://a/x.exe"};
    // The word yes does not count as 1, so the entry stays optional.
    QTest::newRow("required 0 and text")
        << entry("3.7.0", "<required>yes</required><url>u</url>") << true << false << QString() << QStringList{"u"};
    QTest::newRow("last required wins")
        << entry("3.7.0", "<required>1</required><required>0</required><url>u</url>") << true << false << QString()
        << QStringList{"u"};
    // An empty url element still adds a link, the empty string, and that one link makes the entry
    // usable.
    QTest::newRow("empty url counts") << entry("3.7.0", "<url/>") << true << false << QString() << QStringList{""};
    QTest::newRow("no link") << entry("3.7.0", "<required>1</required>") << false << true << QString()
                             << QStringList();
    QTest::newRow("win link") << entry("3.7.0", "<link os=\"win\" arch=\"x86\" descr=\"d\">w</link>") << true
                              << false << QString() << QStringList{"w"};
    // The system's name is matched by case: Win is refused where win in the row above is taken.
    QTest::newRow("Win link refused") << entry("3.7.0", "<link os=\"Win\" arch=\"x86\">w</link>") << false << false
                                      << QString() << QStringList();
    QTest::newRow("empty arch refused") << entry("3.7.0", "<link os=\"win\" arch=\"\">w</link>") << false << false
                                        << QString() << QStringList();
    QTest::newRow("linux link refused") << entry("3.7.0", "<link os=\"linux\" arch=\"x64\">w</link>") << false
                                        << false << QString() << QStringList();
    // Links from both kinds of element share one list in the file's order, and a repeated link is
    // dropped: a, a, b becomes a, b.
    QTest::newRow("duplicates removed")
        << entry("3.7.0", "<url>a</url><link os=\"win\" arch=\"x\">a</link><url>b</url>") << true << false
        << QString() << QStringList{"a", "b"};
    QTest::newRow("update kept") << entry("3.7.0", "<update>https://n/</update><url>u</url>") << true << false
                                 << "https://n/" << QStringList{"u"};
    QTest::newRow("tags are case-sensitive") << entry("3.7.0", "<URL>u</URL><Required>1</Required>") << false
                                             << false << QString() << QStringList();
    // Without a version the entry is unusable, although its link has been collected.
    QTest::newRow("no version") << QStringLiteral("<entry><url>u</url></entry>") << false << false << QString()
                                << QStringList{"u"};
}

void TestCheckVersionProcess::parseEntry()
{
    QFETCH(QString, xml);
    QFETCH(bool, usable);
    QFETCH(bool, required);
    QFETCH(QString, updateUrl);
    QFETCH(QStringList, links);
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    ClientVersionInfo info;
    QCOMPARE(info.parse(document.documentElement()), usable);
    QCOMPARE(info.required, required);
    QCOMPARE(info.updateUrl, updateUrl);
    QCOMPARE(info.links, links);
}

void TestCheckVersionProcess::outcome_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("offerOptional");
    // "" finishes at once; "required <version>", "optional <version>" or
    // "error <text>" wait for the operator's button.
    QTest::addColumn<QString>("shown");
    // The value of the finished signal after the button is pressed. Rows that show nothing are
    // checked against true directly, so their value here has to be true to read correctly.
    QTest::addColumn<bool>("result");

    const QString link = QStringLiteral("<url>http://dl.example/setup.exe</url>");
    // These rows rest on 3.6.3 being the running program's version: this entry equals it, 3.5.0 is
    // older and 3.6.4 newer. They need new numbers when that version changes.
    QTest::newRow("same version") << file({entry("3.6.3", link)}) << QString() << true << QString() << true;
    QTest::newRow("older required") << file({entry("3.5.0", "<required>1</required>" + link)}) << QString() << true
                                    << QString() << true;
    QTest::newRow("newer required") << file({entry("3.6.4", "<required>1</required>" + link)}) << QString()
                                    << false << "required 3.6.4" << false;
    QTest::newRow("optional, offers off") << file({entry("3.6.10", link)}) << QString() << false << QString() << true;
    QTest::newRow("optional, offers on") << file({entry("3.6.10", link)}) << QString() << true
                                         << "optional 3.6.10" << true;
    // 3.8.0 is not required itself, but the required 3.7.0 lies between it and the running 3.6.3.
    // The newest version is therefore shown as mandatory, even with optional offers off.
    QTest::newRow("earlier required makes newest mandatory")
        << file({entry("3.7.0", "<required>1</required>" + link), entry("3.8.0", link)}) << QString() << false
        << "required 3.8.0" << false;
    QTest::newRow("entries sorted first")
        << file({entry("3.9.0", link), entry("3.7.0", link), entry("3.6.3.1", link)}) << QString() << true
        << "optional 3.9.0" << true;
    QTest::newRow("newest required, older not newer")
        << file({entry("3.7.0", "<required>1</required>" + link), entry("3.5.0", link)}) << QString() << false
        << "required 3.7.0" << false;
    // 3.9.0 has no link and is dropped with its required flag. That leaves 3.6.0, which is older
    // than the running version, so the run ends with nothing shown.
    QTest::newRow("newer entry without link dropped")
        << file({entry("3.9.0", "<required>1</required>"), entry("3.6.0", link)}) << QString() << false << QString()
        << true;
    // The root's name is matched without regard to case, unlike the tags inside an entry.
    QTest::newRow("capital root") << QStringLiteral("<VERSIONS>%1</VERSIONS>").arg(entry("4.0", link)) << QString()
                                  << true << "optional 4.0" << true;
    QTest::newRow("text nodes between entries")
        << QStringLiteral("<versions>\n  text\n  %1\n</versions>").arg(entry("4.0", "<required>1</required>" + link))
        << QString() << false << "required 4.0" << false;
    QTest::newRow("wrong root") << QStringLiteral("<version>%1</version>").arg(entry("4.0", link)) << QString()
                                << true << "error Invalid versions format" << false;
    QTest::newRow("empty reply") << QString() << QString() << true << "error Invalid versions format" << false;
    QTest::newRow("no entries") << file({}) << QString() << true << QString() << true;
    QTest::newRow("download error") << QString() << QStringLiteral("Connection refused") << true
                                    << "error Download error\n(Connection refused)" << false;
}

void TestCheckVersionProcess::outcome()
{
    QFETCH(QString, body);
    QFETCH(QString, error);
    QFETCH(bool, offerOptional);
    QFETCH(QString, shown);
    QFETCH(bool, result);
    // Offers are switched off by empty text here, not by 0.
    m_settings->values.insert(SettingKey::OfferOptionalUpdates, offerOptional ? QStringLiteral("1") : QString());

    startWith(body, error);
    DialogWidget* form = m_process->form();
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Program update"));

    if (shown.isEmpty()) {
        // With nothing to show the run is already over, and no button has been pressed.
        QCOMPARE(m_finished->count(), 1);
        QCOMPARE(m_finished->first().first().toBool(), true);
        return;
    }
    QVERIFY(m_finished->isEmpty());
    QVERIFY(!form->isWaitState());
    // Splits at the first space only: \"optional 3.6.10\" gives optional and 3.6.10, while an
    // error text keeps its own spaces and line break in detail.
    const QString kind = shown.section(QLatin1Char(' '), 0, 0);
    const QString detail = shown.section(QLatin1Char(' '), 1);
    if (kind == QLatin1String("error")) {
        QCOMPARE(form->text(), detail);
        QCOMPARE(form->buttonText(), QStringLiteral("Close"));
    } else if (kind == QLatin1String("required")) {
        // Only the beginning is compared, since the links and the change log follow it.
        QVERIFY2(form->text().startsWith(QStringLiteral("To proceed working with program<br>you need to download "
                                                        "new version %1<br>").arg(detail)),
                 qPrintable(form->text()));
        QCOMPARE(form->buttonText(), QStringLiteral("Close"));
    } else {
        QVERIFY2(form->text().startsWith(QStringLiteral("New version %1 of program is available<br>").arg(detail)),
                 qPrintable(form->text()));
        // An optional offer lets the operator go on, hence the other button text and a result of
        // true.
        QCOMPARE(form->buttonText(), QStringLiteral("Proceed"));
    }
    emit form->buttonClicked();
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->first().first().toBool(), result);
    // A second press after the end changes nothing.
    emit form->buttonClicked();
    QCOMPARE(m_finished->count(), 1);
}

void TestCheckVersionProcess::requestIsOwnGetWithFreshId()
{
    // Without an answer the request stays open, so it can be looked at while the form is still
    // waiting.
    m_http->answering = false;
    QVERIFY(m_process->start());
    QCOMPARE(m_http->requests.size(), 1);
    QCOMPARE(m_http->queueSends, 1);
    QCOMPARE(m_http->listeners(), 1);
    const ReplayHttpClient::Request first = m_http->requests.first();
    QCOMPARE(first.url, VersionsUrl);
    QCOMPARE(first.command.type, CommandType::VersionFile);
    QCOMPARE(first.command.runOrder, 1);
    QCOMPARE(first.command.who, QStringLiteral("CheckVersionProcess"));
    QCOMPARE(first.command.whom, QStringLiteral("downloadUrl"));
    QVERIFY(first.command.params.isEmpty());
    QVERIFY(!first.command.id.isEmpty());
    // The length init() gave a second, taken over by the process's own form.
    QCOMPARE(m_process->form()->waitSecondLength(), 1000);
    QVERIFY(m_process->form()->isWaitTimeoutPending());
    QVERIFY(m_log->messages(Log4Qt::Level::INFO_INT)
                .contains(QStringLiteral("[void CheckVersionProcess::loadVersionsFile()]")));

    // Closing ends the first run and drops its listener. With the old form deleted, the same
    // process object can be started again.
    emit m_process->form()->closeButtonClicked();
    QCOMPARE(m_http->listeners(), 0);
    delete m_process->form();
    QVERIFY(m_process->start());
    QCOMPARE(m_http->requests.size(), 2);
    // Replies are matched by id, so a repeated id would let a late reply to the first run be taken
    // for the second one's.
    QVERIFY(m_http->requests.at(1).command.id != first.command.id);
}

void TestCheckVersionProcess::unusableUpdateAddressAsksNobody_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("told");
    const QString notSet = QStringLiteral("The update address is not set in the settings");
    const QString notWeb = QStringLiteral("The server's address is not a web address");
    QTest::newRow("none") << QString() << notSet;
    // Blanks alone count as no address, not as a wrong one.
    QTest::newRow("blanks") << QStringLiteral("  ") << notSet;
    QTest::newRow("ftp") << QStringLiteral("ftp://updates.example/tellary/") << notWeb;
    QTest::newRow("local folder") << QStringLiteral("file:///var/tmp/tellary/") << notWeb;
    // The scheme is right but the host is missing, which gets the same text as a wrong scheme.
    QTest::newRow("no server named") << QStringLiteral("https:///tellary/") << notWeb;
}

void TestCheckVersionProcess::unusableUpdateAddressAsksNobody()
{
    QFETCH(QString, address);
    QFETCH(QString, told);
    m_settings->values.insert(SettingKey::UpdateUrl, address);
    // start() still returns true: an unusable address is reported through the form and not through
    // the return value.
    QVERIFY(m_process->start());

    // No server was asked, so none is blamed: the form names what is wrong.
    QVERIFY(m_http->requests.isEmpty());
    QCOMPARE(m_http->queueSends, 0);
    QCOMPARE(m_http->listeners(), 0);
    DialogWidget* form = m_process->form();
    QVERIFY(form);
    QVERIFY(!form->isWaitState());
    QCOMPARE(form->text(), told);
    QCOMPARE(form->buttonText(), QStringLiteral("Close"));
    emit form->buttonClicked();
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->first().first().toBool(), false);
}

void TestCheckVersionProcess::repliesOfOtherCommandsAreIgnored()
{
    m_http->answering = false;
    QVERIFY(m_process->start());
    // The command exactly as the process sent it. Each copy below differs from it in one field, so
    // each shows that this field alone is enough for a reply to be passed over.
    const Command own = m_http->requests.first().command;
    // Taken by mistake, this body would show a mandatory 9.0 and end the waiting state, which the
    // check after the two foreign replies would notice.
    const QByteArray required = file({entry("9.0", "<required>1</required><url>u</url>")}).toUtf8();

    Command otherType = own;
    otherType.type = CommandType::Logos;
    m_http->reply(otherType, required);
    Command otherId = own;
    otherId.id = QStringLiteral("another-run");
    m_http->reply(otherId, required);
    QVERIFY(m_process->form()->isWaitState());
    QCOMPARE(m_http->listeners(), 1);

    m_http->reply(own, file({entry("3.6.3", "<url>u</url>")}).toUtf8());
    // The run ends inside reply(), so no wait is needed before this check.
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->first().first().toBool(), true);
    QCOMPARE(m_http->listeners(), 0);
}

void TestCheckVersionProcess::updateAddress_data()
{
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("stored");
    // An https address is taken on any host, while plain http has to stay on the host already in
    // use.
    QTest::newRow("https elsewhere") << "https://mirror.example/app/" << "https://mirror.example/app/";
    // Hosts compare without regard to case, and the address is stored as announced, with its
    // capitals.
    QTest::newRow("http on the same host") << "http://UPDATES.example/v4/" << "http://UPDATES.example/v4/";
    QTest::newRow("http elsewhere refused") << "http://evil.example/app/" << UpdateUrl;
    QTest::newRow("other scheme refused") << "file://updates.example/app/" << UpdateUrl;
    QTest::newRow("ftp on the same host refused") << "ftp://updates.example/app/" << UpdateUrl;
    QTest::newRow("no host refused") << "https:///app/" << UpdateUrl;
}

void TestCheckVersionProcess::updateAddress()
{
    QFETCH(QString, announced);
    QFETCH(QString, stored);
    // Stored even though nothing is offered.
    startWith(file({entry("3.6.0", QStringLiteral("<update>%1</update><url>u</url>").arg(announced))}));
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_settings->values.value(SettingKey::UpdateUrl), stored);
    const QStringList infos = m_log->messages(Log4Qt::Level::INFO_INT);
    const QStringList warnings = m_log->messages(Log4Qt::Level::WARN_INT);
    const QString signature = QStringLiteral("[void CheckVersionProcess::takeUpdateUrl(const QString&)]\n");
    // A stored value equal to UpdateUrl means refused, because no row announces the address
    // already in use.
    if (stored == UpdateUrl)
        QVERIFY(warnings.contains(signature + QStringLiteral("Update address %1 refused").arg(announced)));
    else
        QVERIFY(infos.contains(signature
                               + QStringLiteral("Update address changed from %1 to %2").arg(UpdateUrl, announced)));
}

void TestCheckVersionProcess::newestUpdateAddressWinsAndFeedsTheChangeLog()
{
    // The older entry stands last, so storing each address in the file's order would leave the old
    // one in the settings.
    startWith(file({entry("3.9.0", "<required>1</required><update>https://new.example/u/</update><url>a</url>"),
                    entry("3.8.0", "<update>https://old.example/u/</update><url>b</url>")}));
    QCOMPARE(m_settings->values.value(SettingKey::UpdateUrl), QStringLiteral("https://new.example/u/"));
    // The change log's link is built from the address this same run has just taken over.
    QVERIFY(formText().endsWith(
        QStringLiteral("change log <a href=\"https://new.example/u/changelog.txt\">https://new.example/u/changelog.txt</a>")));
}

void TestCheckVersionProcess::offerTextsAreEscapedInOnePass()
{
    // %2 and %3 would be read as places by a second arg() pass, and the quote and script tag would
    // break out of the link's target if they were not escaped.
    const QString link = QStringLiteral("https://dl.example/a%2Fb%3.exe?x=1&y=\"><script>alert(1)</script>");
    // The version is escaped because entry() puts it raw into an attribute. Once parsed it holds
    // angle brackets again, so the form has to escape it a second time.
    startWith(file({entry("4.0.0&lt;i&gt;", QStringLiteral("<required>1</required><url>%1</url>")
                                                  .arg(link.toHtmlEscaped()))}));
    const QString text = formText();
    const QString escaped = link.toHtmlEscaped();
    QVERIFY2(text.contains(QStringLiteral("<a href=\"%1\">%1</a><br>").arg(escaped)), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("<script>")));
    QVERIFY(text.contains(QLatin1String("new version 4.0.0&lt;i&gt;<br>")));
    // Both finds belong to one link: its target and its visible text.
    QCOMPARE(text.count(QLatin1String("changelog.txt")), 2);
    QVERIFY(text.endsWith(QStringLiteral("change log <a href=\"%1changelog.txt\">%1changelog.txt</a>").arg(UpdateUrl)));

    QLabel* label = m_process->form()->getTextLabel();
    QCOMPARE(label->textFormat(), Qt::RichText);
    QVERIFY(label->openExternalLinks());
    QVERIFY(label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
    QCOMPARE(m_process->form()->helpId(), 240);
}

void TestCheckVersionProcess::onlyWebLinksOpen_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << "https://dl.example/setup.exe" << true;
    QTest::newRow("http, capitals") << "HTTP://dl.example/setup.exe" << true;
    QTest::newRow("local file") << "file:///C:/Windows/system32/cmd.exe" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("other protocol") << "ftp://dl.example/setup.exe" << false;
    QTest::newRow("no host") << "https:///setup.exe" << false;
    QTest::newRow("relative") << "setup.exe" << false;
}

void TestCheckVersionProcess::onlyWebLinksOpen()
{
    QFETCH(QString, link);
    QFETCH(bool, opens);
    // The link goes in unescaped, so a new row must not hold characters that are special in XML.
    startWith(file({entry("4.0.0", QStringLiteral("<required>1</required><url>%1</url>").arg(link))}));

    const QString text = formText();
    const QString anchor = QStringLiteral("<a href=\"%1\">%1</a><br>").arg(link);
    QCOMPARE(text.contains(anchor), opens);
    // A refused link stays readable as plain text, so the operator still sees what was announced.
    QVERIFY2(text.contains(QStringLiteral("new version 4.0.0<br>") + (opens ? anchor : link + QStringLiteral("<br>"))),
             qPrintable(text));
    // The change log's web address opens in every case.
    QCOMPARE(text.count(QLatin1String("<a ")), opens ? 2 : 1);
}

void TestCheckVersionProcess::timeoutShowsErrorAndDropsLateReply()
{
    // Nothing answers: the form's short seconds run out whenever they do.
    m_http->answering = false;
    // A second of the form lasts 20 ms here, so the limit of 2 seconds runs out after about 40 ms.
    // init() sets the length back for the next test.
    BaseWidget::setWaitSecondLength(20);
    m_process->setTimeoutSeconds(2);
    QVERIFY(m_process->start());
    DialogWidget* form = m_process->form();
    QTRY_COMPARE_WITH_TIMEOUT(form->text(), QStringLiteral("Operation timeout error"),
                              TestSupport::untilTheTestTimesOut);
    // An error is shown as plain text; the offers need rich text for their links.
    QCOMPARE(form->getTextLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(m_http->listeners(), 0);
    QVERIFY(m_finished->isEmpty());

    // The listener went at the timeout, before any button. This reply would finish the run with
    // true if somebody still took it.
    m_http->reply(m_http->requests.first().command, file({entry("3.6.3", "<url>u</url>")}).toUtf8());
    QVERIFY(m_finished->isEmpty());
    QCOMPARE(form->text(), QStringLiteral("Operation timeout error"));

    emit form->buttonClicked();
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->first().first().toBool(), false);
}

void TestCheckVersionProcess::closeButtonFailsAtAnyMoment()
{
    m_http->answering = false;
    QVERIFY(m_process->start());
    // The form's close button ends the run while the request is still open, with no reply and no
    // press of the main button.
    emit m_process->form()->closeButtonClicked();
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->first().first().toBool(), false);
    QCOMPARE(m_http->listeners(), 0);
    QVERIFY(m_log->messages(Log4Qt::Level::INFO_INT).contains(QStringLiteral("[void CheckVersionProcess::onClose()]")));
}

// QTEST_MAIN makes main() with the application object the forms need. The moc output is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCheckVersionProcess)
#include "tst_checkversionprocess.moc"
