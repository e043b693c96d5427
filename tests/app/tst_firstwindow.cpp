#include "startup/firstwindow.h"

#include <support/eventwaits.h>

#include <QWidget>
#include <QtTest>

using TestSupport::untilTheTestTimesOut;

namespace {

class CountedPaints : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

// What the program does once its first window is drawn: it comes from the
// event loop after the window's first paint, and once only.
class TestFirstWindow : public QObject
{
    Q_OBJECT

private slots:
    void workComesAfterTheFirstWindowIsDrawn();
    // Work that belongs to an object gone before the window is drawn.
    void workOfAnObjectGoneIsDropped();
};

void TestFirstWindow::workComesAfterTheFirstWindowIsDrawn()
{
    CountedPaints first;
    int runs = 0;
    int paintsSeen = -1;
    FirstWindow::whenDrawn([&] {
        ++runs;
        paintsSeen = first.paints;
    });
    first.resize(200, 100);
    first.show();
    QCOMPARE(runs, 0);

    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, untilTheTestTimesOut);
    QVERIFY(paintsSeen > 0);

    CountedPaints second;
    second.resize(200, 100);
    second.show();
    QTRY_VERIFY_WITH_TIMEOUT(second.paints > 0, untilTheTestTimesOut);
    QVERIFY(TestSupport::fireTimersDueWithin(0));
    QCOMPARE(runs, 1);
}

void TestFirstWindow::workOfAnObjectGoneIsDropped()
{
    int runs = 0;
    auto* owner = new QObject;
    FirstWindow::whenDrawn([&] { ++runs; }, owner);
    delete owner;
    int otherRuns = 0;
    FirstWindow::whenDrawn([&] { ++otherRuns; });

    CountedPaints window;
    window.resize(200, 100);
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(otherRuns, 1, untilTheTestTimesOut);
    QCOMPARE(runs, 0);
}

QTEST_MAIN(TestFirstWindow)
#include "tst_firstwindow.moc"
