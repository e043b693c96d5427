#include "dialogdriver.h"

#include "startup/disposablecodewindow.h"

#include <QLineEdit>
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

private:
    static void tick(DisposableCodeWindow& window, int times);
    static QLineEdit* codeEditor(DisposableCodeWindow& window);
};

void TestDisposableCodeWindow::tick(DisposableCodeWindow& window, int times)
{
    for (int i = 0; i < times; ++i)
        QVERIFY(QMetaObject::invokeMethod(&window, "onTimerTick"));
}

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
    QCOMPARE(DisposableCodeWindow::lastCode, QStringLiteral("2222"));
    // A new window keeps it until something is typed there.
    DisposableCodeWindow second;
    QCOMPARE(DisposableCodeWindow::lastCode, QStringLiteral("2222"));
    QTest::keyClicks(codeEditor(second), QStringLiteral("3"));
    QCOMPARE(DisposableCodeWindow::lastCode, QStringLiteral("3"));
}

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
    QTest::keyClicks(codeEditor(*window), QStringLiteral("5555"));
    tick(*window, 90);
    const QByteArray name = button.toLatin1();
    DialogDriver::whenRunning<DisposableCodeWindow>([name](DisposableCodeWindow* dialog) {
        DialogDriver::click(dialog, name.constData());
    });
    QCOMPARE(window->exec(), result);
    delete window;
}

QTEST_MAIN(TestDisposableCodeWindow)
#include "tst_disposablecodewindow.moc"
