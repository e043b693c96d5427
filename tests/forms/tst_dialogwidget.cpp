/*
 * Checks a dialog whose exec() blocks until a button, a signal or a close ends it, and then
 * answers with a number for what happened. As exec() does not return before that, a test first
 * queues its action with a zero timer; the action runs once the dialog's own event loop turns, and
 * the test then compares the answer. The last two tests run no loop and look at the title, texts,
 * icons and an added header widget.
 */
#include <forms/dialogwidget.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestDialogWidget : public QObject
{
    Q_OBJECT

private slots:
    void execAnswersTheButton_data();
    void execAnswersTheButton();
    void execEndsOnSignalsEmittedByOthers();
    void closeEventEndsExecWithClose();
    void refusedCloseKeepsRunning();
    void deletedDuringExecAnswersClose();
    void textTitleIconAndHeader();
    void errorIconComesFromTheLibrary();
};

void TestDialogWidget::execAnswersTheButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    // Buttons are found by object name, so the names and the numbers they answer with are both
    // fixed here.
    QTest::newRow("main") << "pushButtonMain" << 1;
    QTest::newRow("left") << "pushButtonLeft" << 0;
    QTest::newRow("close") << "pushButtonClose" << 2;
    QTest::newRow("right") << "pushButtonRight" << 3;
    QTest::newRow("second") << "pushButtonSecond" << 4;
}

void TestDialogWidget::execAnswersTheButton()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    DialogWidget dialog(nullptr);
    // The row named "second" clicks this button, so it is switched on for the run.
    dialog.setSecondButtonVisible(true);
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(dialog.isRunning());
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), result);
    QVERIFY(!dialog.isRunning());
    QVERIFY(!dialog.isVisible());
}

void TestDialogWidget::execEndsOnSignalsEmittedByOthers()
{
    // A window frame turns a close request into the form's close signal, and a
    // form's focus advance presses the main button by emitting its signal.
    DialogWidget dialog;
    QTimer::singleShot(0, &dialog, [&] { emit dialog.closeButtonClicked(); });
    QCOMPARE(dialog.exec(), int(DialogWidget::CloseResult));
    // The same dialog runs a second time: the close answer of the first run must not carry over
    // into this one.
    QTimer::singleShot(0, &dialog, [&] { emit dialog.buttonClicked(); });
    QCOMPARE(dialog.exec(), int(DialogWidget::MainButtonResult));
}

void TestDialogWidget::closeEventEndsExecWithClose()
{
    DialogWidget dialog;
    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    QCOMPARE(dialog.exec(), 2);
}

void TestDialogWidget::refusedCloseKeepsRunning()
{
    DialogWidget dialog;
    dialog.setEnableClose(false);
    QTimer::singleShot(0, &dialog, [&] {
        // close() returns false when the close event is refused. The loop must then still run, so
        // the left button is what ends it, with 0 and not the 2 of a close.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isRunning());
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButtonLeft")), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), 0);
}

void TestDialogWidget::deletedDuringExecAnswersClose()
{
    QPointer<DialogWidget> dialog = new DialogWidget;
    // The dialog is destroyed inside its own exec(), which must still return 2 without touching
    // the object again. QPointer turns null by itself on deletion, which the last check relies on.
    QTimer::singleShot(0, [&] { delete dialog.data(); });
    QCOMPARE(dialog->exec(), 2);
    QVERIFY(dialog.isNull());
}

void TestDialogWidget::textTitleIconAndHeader()
{
    DialogWidget dialog;
    dialog.setTitle(QStringLiteral("Error"));
    dialog.setText(QStringLiteral("Device x not found\n Open \"Settings\""));
    QCOMPARE(dialog.title(), QStringLiteral("Error"));
    QCOMPARE(dialog.text(), QStringLiteral("Device x not found\n Open \"Settings\""));
    QCOMPARE(dialog.getTextLabel()->text(), dialog.text());

    auto* extra = new QPushButton(QStringLiteral("settings"));
    dialog.addWidgetInHeader(extra);
    // The added button becomes a descendant of the dialog and is deleted with it, so the test does
    // not delete it.
    QVERIFY(dialog.isAncestorOf(extra));

    dialog.setText(QStringLiteral("<b>Name</b><br>Done"));
    dialog.show();
    QVERIFY(dialog.getTextLabel()->isVisible());
    QVERIFY(dialog.icon().isNull());
}

void TestDialogWidget::errorIconComesFromTheLibrary()
{
    // A null pixmap means the resource path was not found; the name is passed on so that a failure
    // tells which one.
    for (const char* name : {":/error.png", ":/done.png", ":/scan.png", ":/flip.png"})
        QVERIFY2(!QPixmap(QLatin1String(name)).isNull(), name);
    DialogWidget dialog;
    dialog.setIcon(QPixmap(QStringLiteral(":/error.png")));
    QVERIFY(!dialog.icon().isNull());
}

QTEST_MAIN(TestDialogWidget)
#include "tst_dialogwidget.moc"
