/*
 * Drives a DisposableCodeWindow without waiting in real time: the tests call its timer slot by
 * name once for every second that should pass, put text into its line edit and read back button
 * states, labels and the code. Each test builds windows of its own, yet lastCode is static and
 * outlives them, so it carries over from test to test. The last table draws the resend button
 * under several skins and counts its bright pixels, since its text alone would not show that the
 * words are cut off.
 */
#include "dialogdriver.h"

#include "startup/disposablecodewindow.h"

#include <support/eventwaits.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <QScopeGuard>
#include <QtTest>

class TestDisposableCodeWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensLockedWithOkDisabled();
    void countdownLabels_data();
    void countdownLabels();
    void resendUnlocksAfterNinetySeconds();
    void okFollowsTheCodeValidity_data();
    void okFollowsTheCodeValidity();
    void lastCodeIsTheLastTypedInAnyWindow();
    void resultsOfTheButtons_data();
    void resultsOfTheButtons();
    void aCodeHasAtMostThirtyDigits();
    void resendButtonReadsWhole_data();
    void resendButtonReadsWhole();

private:
    static void tick(DisposableCodeWindow& window, int times);
    static QLineEdit* codeEditor(DisposableCodeWindow& window);
};

// The slot runs at once, in this thread, so the window has counted down when tick() returns; no
// event loop runs here. A failed QVERIFY leaves only this helper, and the caller goes on with its
// own checks.
void TestDisposableCodeWindow::tick(DisposableCodeWindow& window, int times)
{
    for (int i = 0; i < times; ++i)
        QVERIFY(QMetaObject::invokeMethod(&window, "onTimerTick"));
}

// Found by type alone, at any depth, so a second line edit in the window could make this return
// the wrong one. Without any it returns null.
QLineEdit* TestDisposableCodeWindow::codeEditor(DisposableCodeWindow& window)
{
    return window.findChild<QLineEdit*>();
}

void TestDisposableCodeWindow::opensLockedWithOkDisabled()
{
    DisposableCodeWindow window;
    QCOMPARE(window.title(), QStringLiteral("Password"));
    QCOMPARE(window.buttonText(), QStringLiteral("Ok"));
    QVERIFY(!window.isButtonEnable());
    QVERIFY(window.leftButtonIsVisible());
    QVERIFY(!window.rightButtonIsVisible());
    QVERIFY(window.closeButtonIsVisible());
    // The first second shows the plain text, the lock already on.
    QCOMPARE(window.leftButtonText(), QStringLiteral("Send password again"));
    QVERIFY(!window.isLeftButtonEnable());
    QCOMPARE(window.secondsLeft(), 90);
    QCOMPARE(window.width(), 700);
    QVERIFY(codeEditor(window));
}

// The label shows 90 - ticks as minutes and seconds: 29 ticks leave 61, shown as 01:01, and 31
// leave 59, shown as 00:59. The rows sit around the full minute, where the carry could go wrong,
// and at both ends of the lock.
void TestDisposableCodeWindow::countdownLabels_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("label");
    QTest::newRow("first tick") << 1 << "(01:29) Send password again";
    QTest::newRow("61 left") << 29 << "(01:01) Send password again";
    QTest::newRow("60 left") << 30 << "(01:00) Send password again";
    QTest::newRow("59 left") << 31 << "(00:59) Send password again";
    QTest::newRow("last locked second") << 89 << "(00:01) Send password again";
}

void TestDisposableCodeWindow::countdownLabels()
{
    QFETCH(int, ticks);
    QFETCH(QString, label);
    DisposableCodeWindow window;
    tick(window, ticks);
    QCOMPARE(window.leftButtonText(), label);
    QVERIFY(!window.isLeftButtonEnable());
}

void TestDisposableCodeWindow::resendUnlocksAfterNinetySeconds()
{
    DisposableCodeWindow window;
    tick(window, 90);
    QVERIFY(window.isLeftButtonEnable());
    QCOMPARE(window.leftButtonText(), QStringLiteral("Send password again"));
    QCOMPARE(window.secondsLeft(), 0);
    QVERIFY(window.styleSheet().contains(QStringLiteral("rgb(78,78,78)")));
    // The timer is stopped: more ticks change nothing and never go below 0.
    tick(window, 3);
    QCOMPARE(window.secondsLeft(), 0);
    QCOMPARE(window.leftButtonText(), QStringLiteral("Send password again"));
}

void TestDisposableCodeWindow::okFollowsTheCodeValidity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("digits") << "482913" << true;
    QTest::newRow("one digit") << "7" << true;
    QTest::newRow("thirty digits") << QString(30, QLatin1Char('9')) << true;
    QTest::newRow("letters") << "48a913" << false;
    QTest::newRow("blank inside") << "48 13" << false;
}

void TestDisposableCodeWindow::okFollowsTheCodeValidity()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    DisposableCodeWindow window;
    QLineEdit* editor = codeEditor(window);
    QVERIFY(editor);
    // setText() is not held back by a validator as typing is, so the rows with a letter or a blank
    // reach the window and have to leave Ok disabled.
    editor->setText(typed);
    QCOMPARE(window.isButtonEnable(), enabled);
    editor->clear();
    QVERIFY(!window.isButtonEnable());
}

void TestDisposableCodeWindow::lastCodeIsTheLastTypedInAnyWindow()
{
    {
        DisposableCodeWindow first;
        QTest::keyClicks(codeEditor(first), QStringLiteral("111"));
        codeEditor(first)->clear();
        QTest::keyClicks(codeEditor(first), QStringLiteral("2222"));
        QCOMPARE(first.code(), QStringLiteral("2222"));
    }
    // The first window is gone by now, so the value cannot come from it. It is 2222 and not
    // 1112222: clearing the editor starts the code afresh.
    QCOMPARE(DisposableCodeWindow::lastCode, QStringLiteral("2222"));
    // A new window keeps it until something is typed there.
    DisposableCodeWindow second;
    QCOMPARE(DisposableCodeWindow::lastCode, QStringLiteral("2222"));
    QTest::keyClicks(codeEditor(second), QStringLiteral("3"));
    QCOMPARE(DisposableCodeWindow::lastCode, QStringLiteral("3"));
}

// exec() gives 0 for sending again and 2 for closing, so a caller has to tell these two apart and
// cannot take 0 as a plain cancel.
void TestDisposableCodeWindow::resultsOfTheButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("Ok") << "pushButtonMain" << 1;
    QTest::newRow("Send password again") << "pushButtonLeft" << 0;
    QTest::newRow("close") << "pushButtonClose" << 2;
}

void TestDisposableCodeWindow::resultsOfTheButtons()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    auto* window = new DisposableCodeWindow;
    // Ok needs a valid code and the resend button needs the 90 ticks, so every row prepares both
    // before its click.
    QTest::keyClicks(codeEditor(*window), QStringLiteral("5555"));
    tick(*window, 90);
    const QByteArray name = button.toLatin1();
    // Set up before exec(), which does not return until the dialog ends. The name is captured by
    // value for the later call.
    DialogDriver::whenRunning<DisposableCodeWindow>([name](DisposableCodeWindow* dialog) {
        DialogDriver::click(dialog, name.constData());
    });
    QCOMPARE(window->exec(), result);
    delete window;
}

void TestDisposableCodeWindow::aCodeHasAtMostThirtyDigits()
{
    DisposableCodeWindow window;
    QTest::keyClicks(codeEditor(window), QString(36, QLatin1Char('7')));
    QCOMPARE(window.code(), QString(30, QLatin1Char('7')));
    QVERIFY(window.isButtonEnable());
    window.clearCode();
    QVERIFY(codeEditor(window)->text().isEmpty());
    QVERIFY(!window.isButtonEnable());
}

void TestDisposableCodeWindow::resendButtonReadsWhole_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<int>("ticks");
    for (const QString& skin : {QString(), QStringLiteral(":/skins/new.qs"), QStringLiteral(":/skins/dark.qs"),
                                QStringLiteral(":/skins/win8.qs")}) {
        const QByteArray name = skin.isEmpty() ? QByteArray("no skin") : skin.toLatin1();
        // newRow() copies the name, so the temporary may go. One tick puts the time in front of
        // the label, 90 ticks take it away again.
        QTest::newRow((name + ", locked, the longest label").constData()) << skin << 1;
        QTest::newRow((name + ", unlocked").constData()) << skin << 90;
    }
}

void TestDisposableCodeWindow::resendButtonReadsWhole()
{
    QFETCH(QString, skin);
    QFETCH(int, ticks);
    Q_INIT_RESOURCE(startup);
    QString look;
    if (!skin.isEmpty()) {
        QFile file(skin);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(skin));
        look = QString::fromUtf8(file.readAll());
    }
    qApp->setStyleSheet(look);
    // The style sheet belongs to the whole application; the guard resets it also when a failed
    // check returns early, so no skin leaks into the next row.
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    // In the operator's words, the longest there are.
    QTranslator russian;
    QVERIFY(russian.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/translations/lang_ru.qm")));
    QCoreApplication::installTranslator(&russian);
    // Built while the translator is installed: the window takes its Russian words now and has to
    // keep them through the ticks.
    DisposableCodeWindow window;
    QCoreApplication::removeTranslator(&russian);
    window.show();
    tick(window, ticks);
    auto* resend = window.findChild<QPushButton*>(QStringLiteral("pushButtonLeft"));
    QVERIFY(resend->text().endsWith(QStringLiteral("Отправить пароль ещё раз")));
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::untilTheTestTimesOut));

    // Light words on its dark background, none cut at its edges: drawn,
    // they make light pixels, none at the edges.
    const QImage drawn = resend->grab().toImage();
    // Columns 0 to 5 and the last six count as the edges; a light pixel there means that the words
    // reach into the margin.
    const int edge = 6;
    int light = 0;
    int lightAtTheEdges = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (QColor(drawn.pixel(x, y)).lightness() <= 200)
                continue;
            ++light;
            if (x < edge || x >= drawn.width() - edge)
                ++lightAtTheEdges;
        }
    }
    // Enough text must be there, or the edge check would pass on an empty button. The plain label
    // has 24 characters and so needs more than 96 light pixels.
    QVERIFY2(light > resend->text().size() * 4, qPrintable(QString::number(light)));
    QCOMPARE(lightAtTheEdges, 0);
}

QTEST_MAIN(TestDisposableCodeWindow)
#include "tst_disposablecodewindow.moc"
