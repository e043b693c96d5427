/*
 * Drives the balance, groups and search widgets of the front panel with mouse clicks and key
 * presses and checks what they then show and which signals they send. Each test builds its own
 * widget, so no widget state passes from one to the next; they share only the temporary home
 * directory named in the environment before the first test. Child labels and buttons are looked up
 * by object name, which ties the tests to those names. Signals are caught by a SignalRecorder
 * linked with string signatures, or by a QSignalSpy given a member pointer.
 */
#include "signalrecorder.h"

#include <frontpanel/balancewidget.h>
#include <frontpanel/frontpanelstyle.h>
#include <frontpanel/groupswidget.h>
#include <frontpanel/seachwidget.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Qt Test calls initTestCase first and then the other private slots in the order declared; a slot
// ending in _data supplies the rows for the test of the same name.
class TestNavigationWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void moneyReadsAsOperatorsExpect_data();
    void moneyReadsAsOperatorsExpect();
    void balanceShowsBothAmounts();
    void unreadCashIsNotDrawnAsMoney();
    void balanceClickAsksForTheCashBox();
    void unfoldingAsksForFreshFigures();
    void activeGroupIsAnnounced();
    void clickedGroupBecomesActive();
    void unknownGroupFallsBackToAll();
    void clearedGroupsStartAgain();
    void groupsMayBeRebuiltFromAClick();
    void searchOpensClosesAndReportsText();
    void escapeClosesTheSearch();

private:
    // Lives as long as the test object, so the directory outlasts each test and is removed
    // afterwards.
    QTemporaryDir m_home;
};

void TestNavigationWidgets::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the tests, so none runs with a home that
    // could not be created.
    QVERIFY(m_home.isValid());
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
}

void TestNavigationWidgets::moneyReadsAsOperatorsExpect_data()
{
    QTest::addColumn<int>("currency");
    QTest::addColumn<double>("amount");
    // The exact text wanted, separators included: 1234567.891 gives groups of three, two decimals
    // (.89) and the sign last.
    QTest::addColumn<QString>("text");

    // No-break spaces part the thousands: a line never breaks inside an amount.
    QTest::newRow("roubles with groups") << 643 << 1234567.891 << QStringLiteral("1\u00a0234\u00a0567.89 \u20BD");
    QTest::newRow("below a thousand") << 643 << 999.0 << QStringLiteral("999.00 \u20BD");
    // The minus stands before the first group, and .5 is filled up to .50.
    QTest::newRow("negative") << 643 << -1500.5 << QStringLiteral("-1\u00a0500.50 \u20BD");
    QTest::newRow("unknown currency has no sign") << 999 << 12.0 << QStringLiteral("12.00");
}

void TestNavigationWidgets::moneyReadsAsOperatorsExpect()
{
    QFETCH(int, currency);
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(FrontPanelStyle::money(currency, amount), text);
}

void TestNavigationWidgets::balanceShowsBothAmounts()
{
    BalanceWidget widget;
    // Each amount is followed by a flag telling whether it was read: first the available amount,
    // then the cash.
    widget.setBalance(643, -20.5, true, 1000, true);
    auto *available = widget.findChild<QLabel *>(QStringLiteral("availableAmount"));
    auto *cash = widget.findChild<QLabel *>(QStringLiteral("cashAmount"));
    QCOMPARE(available->text(), FrontPanelStyle::money(643, -20.5));
    QCOMPARE(cash->text(), FrontPanelStyle::money(643, 1000));
    QCOMPARE(available->property("negative").toBool(), true);

    // Folded, neither label may give its figure away: "20" would come from -20.50 and "1" from the
    // 1000 in the cash box.
    widget.setOpened(false);
    QVERIFY(!available->text().contains(QStringLiteral("20")));
    QVERIFY(!cash->text().contains(QStringLiteral("1")));
}

void TestNavigationWidgets::unreadCashIsNotDrawnAsMoney()
{
    BalanceWidget widget;
    auto *cash = widget.findChild<QLabel *>(QStringLiteral("cashAmount"));
    auto *available = widget.findChild<QLabel *>(QStringLiteral("availableAmount"));
    widget.setBalance(643, 20, true, 1000, true);
    // Applies the style without showing the window, so the palettes read next hold the colours of
    // amounts that were read.
    widget.ensurePolished();
    const QColor money = cash->palette().color(QPalette::WindowText);
    const QColor balance = available->palette().color(QPalette::WindowText);

    // The zeros come with false flags, so they must be told in words and not as a balance of
    // nothing.
    widget.setBalance(643, 0, false, 0, false);
    QCOMPARE(cash->text(), QStringLiteral("could not be read"));
    QCOMPARE(available->text(), QStringLiteral("could not be read"));
    QVERIFY(cash->palette().color(QPalette::WindowText) != money);
    QVERIFY(available->palette().color(QPalette::WindowText) != balance);

    // A later good reading has to bring both colours back; a mark left over from the failed one
    // would show here.
    widget.setBalance(643, 20, true, 1000, true);
    QCOMPARE(cash->palette().color(QPalette::WindowText), money);
    QCOMPARE(available->palette().color(QPalette::WindowText), balance);
}

void TestNavigationWidgets::balanceClickAsksForTheCashBox()
{
    BalanceWidget widget;
    SignalRecorder window;
    // String signatures are matched only at run time, so the result is checked: an unmatched one
    // would leave the recorder empty.
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(balanceClicked()), &window, SLOT(onVoid())));
    widget.show();

    QTest::mouseClick(widget.findChild<QFrame *>(QStringLiteral("balanceAmounts")), Qt::LeftButton);

    // Comparing the whole list also catches a click that is announced twice.
    QCOMPARE(window.calls, QStringList{QStringLiteral("void")});
}

void TestNavigationWidgets::unfoldingAsksForFreshFigures()
{
    BalanceWidget widget;
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(balanceOpened()), &window, SLOT(onVoid())));
    widget.show();
    auto *fold = widget.findChild<QToolButton *>(QStringLiteral("foldButton"));
    QVERIFY(widget.isOpened());

    QTest::mouseClick(fold, Qt::LeftButton);
    QVERIFY(!widget.isOpened());
    // Folding is silent; just the unfolding below asks for new figures.
    QVERIFY(window.calls.isEmpty());

    QTest::mouseClick(fold, Qt::LeftButton);
    QVERIFY(widget.isOpened());
    QCOMPARE(window.calls, QStringList{QStringLiteral("void")});
}

void TestNavigationWidgets::activeGroupIsAnnounced()
{
    GroupsWidget widget;
    widget.addGroup(-1, QStringLiteral("All"));
    widget.addGroup(3, QStringLiteral("Mobile"));
    widget.addGroup(7, QStringLiteral("Internet"));
    widget.colorize();
    widget.addEmptyGroups();
    SignalRecorder window;
    // Linked after the groups are added, so nothing sent during the set-up enters the count of two
    // calls below.
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(groupSelected(int)), &window, SLOT(onInt(int))));

    widget.setActiveGroup(7);
    QCOMPARE(window.id, 7);
    QCOMPARE(widget.acitveGroup(), 7);

    // Selecting the same group again refills the providers again.
    widget.setActiveGroup(widget.acitveGroup());
    QCOMPARE(window.calls.size(), 2);

    widget.showAllGroup();
    QCOMPARE(window.id, -1);
    QCOMPARE(widget.acitveGroup(), -1);
}

void TestNavigationWidgets::clickedGroupBecomesActive()
{
    GroupsWidget widget;
    widget.addGroup(-1, QStringLiteral("All"));
    widget.addGroup(3, QStringLiteral("Mobile"));
    QSignalSpy selected(&widget, &GroupsWidget::groupSelected);
    widget.show();

    QPushButton *mobile = nullptr;
    // The group buttons share one object name, so the wanted one is told by its text.
    for (QPushButton *button : widget.findChildren<QPushButton *>(QStringLiteral("groupButton"))) {
        if (button->text() == QStringLiteral("Mobile"))
            mobile = button;
    }
    QVERIFY(mobile);
    QTest::mouseClick(mobile, Qt::LeftButton);

    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 3);
    QVERIFY(mobile->isChecked());
}

void TestNavigationWidgets::unknownGroupFallsBackToAll()
{
    GroupsWidget widget;
    widget.addGroup(-1, QStringLiteral("All"));
    widget.addGroup(3, QStringLiteral("Mobile"));
    QSignalSpy selected(&widget, &GroupsWidget::groupSelected);

    // No group 42 was added. The signal and the stored id must both turn to -1, so listeners and
    // widget agree.
    widget.setActiveGroup(42);

    QCOMPARE(selected.at(0).at(0).toInt(), -1);
    QCOMPARE(widget.acitveGroup(), -1);
}

void TestNavigationWidgets::clearedGroupsStartAgain()
{
    GroupsWidget widget;
    widget.addGroup(-1, QStringLiteral("All"));
    widget.addGroup(3, QStringLiteral("Mobile"));
    widget.addEmptyGroups();
    // Group 3 is made active so that the -1 after clear() proves a reset and not just the starting
    // value.
    widget.setActiveGroup(3);

    widget.clear();
    QVERIFY(widget.groupIds().isEmpty());
    QCOMPARE(widget.acitveGroup(), -1);

    widget.addGroup(-1, QStringLiteral("All"));
    widget.addGroup(5, QStringLiteral("Utilities"));
    // A second group with id 5 adds neither an id nor a button: the ids stay -1 and 5, with two
    // buttons.
    widget.addGroup(5, QStringLiteral("Housing"));
    QCOMPARE(widget.groupIds(), (QList<int>{-1, 5}));
    // Carries out pending deleteLater() calls; a button still waiting for its own would be counted
    // among the children next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(widget.findChildren<QPushButton *>(QStringLiteral("groupButton")).size(), 2);
}

void TestNavigationWidgets::groupsMayBeRebuiltFromAClick()
{
    GroupsWidget widget;
    widget.addGroup(-1, QStringLiteral("All"));
    widget.addGroup(3, QStringLiteral("Mobile"));
    // The slot runs inside the clicked button's own mouse handling, so clear() must not destroy
    // that button on the spot.
    connect(&widget, &GroupsWidget::groupSelected, &widget, [&widget](int groupId) {
        if (groupId == 3) {
            widget.clear();
            widget.addGroup(-1, QStringLiteral("All"));
        }
    });
    widget.show();

    // The last button found is "Mobile", id 3, the one the slot above reacts to.
    QTest::mouseClick(widget.findChildren<QPushButton *>(QStringLiteral("groupButton")).last(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(widget.groupIds(), QList<int>{-1});
}

void TestNavigationWidgets::searchOpensClosesAndReportsText()
{
    SeachWidget widget;
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(searchTextChanged(const QString &)), &window, SLOT(onText(QString))));
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(opened()), &window, SLOT(onVoid())));
    // opened and closed both record "void", so the list is cleared between the steps to tell one
    // from the other.
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(closed()), &window, SLOT(onVoid())));
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(focused(bool)), &window, SLOT(onBool(bool))));
    widget.show();
    auto *edit = widget.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    // isHidden() asks about the edit's own state, whatever its parents are doing.
    QVERIFY(edit->isHidden());

    QTest::mouseClick(widget.findChild<QToolButton *>(QStringLiteral("openSearchButton")), Qt::LeftButton);
    QVERIFY(widget.isOpened());
    QVERIFY(!edit->isHidden());
    // The opening must be recorded ahead of any report of the focus.
    QCOMPARE(window.calls.first(), QStringLiteral("void"));

    window.calls.clear();
    QTest::keyClicks(edit, QStringLiteral("mt"));
    QCOMPARE(window.text, QStringLiteral("mt"));
    // Text set by code is reported like typed text: the recorder goes from "mt" to empty.
    widget.setSearchText(QString());
    QCOMPARE(window.text, QString());

    window.calls.clear();
    QTest::mouseClick(widget.findChild<QToolButton *>(QStringLiteral("closeSearchButton")), Qt::LeftButton);
    QVERIFY(!widget.isOpened());
    QVERIFY(edit->isHidden());
    // Closing may also report the focus, so the list is searched and not compared whole.
    QVERIFY(window.calls.contains(QStringLiteral("void")));
}

void TestNavigationWidgets::escapeClosesTheSearch()
{
    SeachWidget widget;
    QSignalSpy closed(&widget, &SeachWidget::closed);
    widget.show();
    widget.openSearch();

    QTest::keyClick(widget.findChild<QLineEdit *>(QStringLiteral("searchEdit")), Qt::Key_Escape);

    // One Escape must give one closed signal, not a second from the edit losing the keyboard.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!widget.isOpened());
}

// Supplies main() with a QApplication; the moc output is included because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(TestNavigationWidgets)
#include "tst_navigationwidgets.moc"
