/*
 * Drives the provider grid, the favorites row and the search field as real widgets and checks what
 * they show and emit. Each test builds fresh widgets, fills them from small provider lists made by
 * the helpers, acts by setter, resize, mouse or key, then reads back shown ids, tiles and page
 * numbers. Signals go to a recorder that keeps the calls and the last provider. Tests that depend
 * on focus, shortcuts or painting first wait until the window is active or exposed. The temporary
 * home directory, set up before the first test, is the one piece of state they share.
 */
#include "signalrecorder.h"

#include <support/eventwaits.h>

#include <frontpanel/favoriteproviderswidget.h>
#include <frontpanel/providerswidget.h>
#include <frontpanel/providertile.h>
#include <frontpanel/seachwidget.h>

#include <common/commonmetatypes.h>

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The default priority of 0 makes an entry that the favorites row leaves out; favorites tests pass
// a higher one.
Provider provider(const QString &id, const QString &name, int priority = 0)
{
    Provider entry;
    entry.providerId = id;
    entry.name = name;
    entry.active = true;
    entry.priority = priority;
    return entry;
}

// Ids and names carry the same index, counted from 0, so a test can tell from an id which position
// in the list a tile shows. A name filter matches by substring: with 30 entries "Provider 2" finds
// 2 and 20 to 29.
ProviderList numbered(int count)
{
    ProviderList providers;
    for (int i = 0; i < count; ++i)
        providers << provider(QStringLiteral("p%1").arg(i), QStringLiteral("Provider %1").arg(i));
    return providers;
}

// Reduces a list to its ids in order, so that one comparison checks content, order and length
// together.
QStringList ids(const ProviderList &providers)
{
    QStringList list;
    for (const Provider &entry : providers)
        list << entry.providerId;
    return list;
}

// The order matters to callers: index 1 must stay "beeline" and index 3 "rostelecom". Two entries
// share "mts" so that a filter can match more than one, and the last name mixes Latin and Cyrillic
// letters to exercise case folding in both.
ProviderList catalogue()
{
    return {provider(QStringLiteral("mts"), QStringLiteral("MTS")),
            provider(QStringLiteral("beeline"), QStringLiteral("Beeline")),
            provider(QStringLiteral("mtsbank"), QStringLiteral("MTS Bank")),
            provider(QStringLiteral("rostelecom"), QStringLiteral("Rostelecom СВЯЗЬ"))};
}

// The size that holds exactly columns x rows tiles and the page bar.
QSize gridSize(int columns, int rows)
{
    // There is one gap fewer than there are tiles in each direction. For 4 x 3 this gives 4 * 150
    // + 3 * 12 = 636 wide and 3 * 132 + 2 * 12 + 40 = 460 high. The figures must follow the tile
    // size, spacing and page bar of the widget, or the page size checks fail.
    return QSize(columns * 150 + (columns - 1) * 12, rows * 132 + (rows - 1) * 12 + 40);
}

} // namespace

// Qt Test runs each private slot as a test, initTestCase() before the others. A slot ending in
// _data is not a test itself: it fills the rows for the slot of the same name, which then runs
// once per row.
class TestProvidersWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void aNewListReplacesTheShownOne();
    void filterCountsTheMatches_data();
    void filterCountsTheMatches();
    void filterStaysWhenTheListIsReplaced();
    void pagesFollowTheWidgetSize();
    void keystrokeRedrawsThePageOnce();
    void tileClickNamesItsProvider_data();
    void tileClickNamesItsProvider();
    void searchFocusSwitchesTheKeysOff();
    void digitKeyPicksATileOfThePage();
    void favoritesAreTheRaisedProviders();
    void favoritesFitTheWidth_data();
    void favoritesFitTheWidth();
    void favoriteClickNamesItsProvider();
    void longNameTakesTwoLinesWholeInToolTip();

private:
    // A member rather than a local, so the directory lasts for the whole run and is removed with
    // the test object.
    QTemporaryDir m_home;
};

void TestProvidersWidget::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set here so that whatever the tests create later sees the temporary directory in the
    // environment and not the user's own value.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    registerCommonMetaTypes();
}

void TestProvidersWidget::aNewListReplacesTheShownOne()
{
    // The edition windows hand over the whole list on every change without
    // clearing first: providers must not pile up.
    ProvidersWidget widget;
    widget.addProviderList(catalogue());
    widget.addProviderList(catalogue());
    QCOMPARE(widget.shownProviders().size(), 4);

    // A shorter list with other ids shows that old entries go away and are not merely matched up
    // by id.
    widget.addProviderList(numbered(2));
    QCOMPARE(ids(widget.shownProviders()), (QStringList{QStringLiteral("p0"), QStringLiteral("p1")}));
    widget.clear();
    QVERIFY(widget.shownProviders().isEmpty());
    QVERIFY(widget.tiles().isEmpty());
}

void TestProvidersWidget::filterCountsTheMatches_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("letter case ignored") << "mts" << QStringList{"mts", "mtsbank"};
    QTest::newRow("part of a name") << "tele" << QStringList{"rostelecom"};
    QTest::newRow("blanks around") << "  bee " << QStringList{"beeline"};
    QTest::newRow("nothing matches") << "zzz" << QStringList{};
    QTest::newRow("empty shows all") << "" << QStringList{"mts", "beeline", "mtsbank", "rostelecom"};
    QTest::newRow("Cyrillic, letter case ignored") << QStringLiteral("связь") << QStringList{"rostelecom"};
    QTest::newRow("by id") << "BEELI" << QStringList{"beeline"};
    // Name and id joined without a separator would read "MTS Bankmtsbank" and contain this text,
    // so the row fails if the two fields are searched as one string.
    QTest::newRow("not across name and id") << "bankmtsbank" << QStringList{};
    QTest::newRow("longer than any name") << "rostelecom rostelecom" << QStringList{};
}

void TestProvidersWidget::filterCountsTheMatches()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    ProvidersWidget widget;
    widget.addProviderList(catalogue());

    // The setter returns the number of matches in the whole list. The tile count below equals it
    // only because at most four matches fit on one page.
    QCOMPARE(widget.setFilterByName(filter), shown.size());
    QCOMPARE(ids(widget.shownProviders()), shown);
    QCOMPARE(widget.tiles().size(), shown.size());
}

void TestProvidersWidget::filterStaysWhenTheListIsReplaced()
{
    // A search with no hit in a group goes on in "All": the window refills
    // the list and the filter must still hold.
    ProvidersWidget widget;
    widget.addProviderList({provider(QStringLiteral("mts"), QStringLiteral("MTS"))});
    QCOMPARE(widget.setFilterByName(QStringLiteral("rost")), 0);
    auto *empty = widget.findChild<QLabel *>(QStringLiteral("emptyProvidersLabel"));
    // The label shown for an empty result must quote the search text.
    QVERIFY(empty->text().contains(QStringLiteral("rost")));

    // clear() drops the providers but not the filter, so of the four new entries only the matching
    // one appears. The empty filter below then brings back all four.
    widget.clear();
    widget.addProviderList(catalogue());
    QCOMPARE(ids(widget.shownProviders()), QStringList{QStringLiteral("rostelecom")});
    QCOMPARE(widget.setFilterByName(QString()), 4);
}

void TestProvidersWidget::pagesFollowTheWidgetSize()
{
    ProvidersWidget widget;
    widget.resize(gridSize(4, 3));
    // Qt holds back the resize event of a hidden widget until it is shown, so the page size is
    // read after show().
    widget.show();
    QCOMPARE(widget.pageSize(), 12);
    widget.addProviderList(numbered(30));
    QCOMPARE(widget.pageCount(), 3);
    QCOMPARE(widget.tiles().size(), 12);
    QCOMPARE(widget.tiles().first()->provider().providerId, QStringLiteral("p0"));

    // Pages count from 0. With 12 tiles each, page 2 starts at index 24 and holds the remaining 6
    // of 30; a further nextPage() on the last page changes nothing.
    widget.nextPage();
    widget.nextPage();
    QCOMPARE(widget.currentPage(), 2);
    QCOMPARE(widget.tiles().size(), 6);
    QCOMPARE(widget.tiles().first()->provider().providerId, QStringLiteral("p24"));
    widget.nextPage();
    QCOMPARE(widget.currentPage(), 2);

    // A wider widget shows more per page and keeps the first tile in sight.
    widget.resize(gridSize(6, 3));
    QCOMPARE(widget.pageSize(), 18);
    // The first tile was index 24, and 24 / 18 gives page 1, which starts at index 18 and still
    // contains p24.
    QCOMPARE(widget.currentPage(), 1);
    QCOMPARE(widget.tiles().first()->provider().providerId, QStringLiteral("p18"));

    // A new filter starts from the first page.
    widget.setFilterByName(QStringLiteral("Provider 2"));
    QCOMPARE(widget.currentPage(), 0);
    QCOMPARE(widget.shownProviders().size(), 11);
}

void TestProvidersWidget::keystrokeRedrawsThePageOnce()
{
    // Counts the paints of every tile.
    struct PaintCounter : QObject {
        QHash<QObject *, int> paints;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // The filter sits on the application and sees events of every object, so the cast
            // keeps only the tiles and leaves out their child widgets. Returning false lets the
            // event go on to its receiver.
            if (event->type() == QEvent::Paint && qobject_cast<ProviderTile *>(watched))
                ++paints[watched];
            return false;
        }
    } counter;

    ProvidersWidget widget;
    widget.resize(gridSize(4, 3));
    widget.addProviderList(numbered(300));
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, TestSupport::untilTheTestTimesOut));
    // The pointers are kept to prove later that the same tile objects are reused, not replaced by
    // equal ones.
    const QList<ProviderTile *> before = widget.tiles();
    QCOMPARE(before.size(), 12);
    qApp->installEventFilter(&counter);

    // "Provider 1" matches 1, 10-19 and 100-199: a page of other providers.
    widget.setFilterByName(QStringLiteral("Provider 1"));
    // The hash has one entry per painted tile, so size 12 means each tile was drawn at least once.
    // Installing the filter only after exposure keeps the first drawing of the window out of the
    // count.
    QTRY_COMPARE_WITH_TIMEOUT(counter.paints.size(), 12, TestSupport::untilTheTestTimesOut);
    // Gives a second, superfluous paint the chance to arrive and be counted.
    QCoreApplication::processEvents();
    // processEvents() does not deliver deferred deletions, so they are sent explicitly; tiles
    // dropped with deleteLater() would be gone before the comparison.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qApp->removeEventFilter(&counter);

    // The page's tiles stay; each shows its new provider and is drawn once.
    QCOMPARE(widget.tiles(), before);
    // The page goes from p0 to p11 over to p1, p10 to p19 and p100. Every position gets another
    // provider, so all twelve tiles have a reason to repaint.
    QCOMPARE(widget.tiles().at(1)->provider().providerId, QStringLiteral("p10"));
    for (ProviderTile *tile : widget.tiles())
        QCOMPARE(counter.paints.value(tile), 1);
}

void TestProvidersWidget::tileClickNamesItsProvider_data()
{
    QTest::addColumn<int>("key");
    // Key 0 stands for a mouse click; the other rows send the key itself.
    QTest::newRow("click") << 0;
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("space") << int(Qt::Key_Space);
}

void TestProvidersWidget::tileClickNamesItsProvider()
{
    QFETCH(int, key);
    ProvidersWidget widget;
    widget.addProviderList(catalogue());
    SignalRecorder window;
    // Signal and slot are matched by their text at run time, so a misspelt signature shows up only
    // in the result, which is why it is checked.
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(providerClicked(const Provider &)), &window,
                                 SLOT(onProvider(Provider))));
    widget.show();

    ProviderTile *tile = widget.tiles().at(1);
    if (key == 0) {
        QTest::mouseClick(tile, Qt::LeftButton);
    } else {
        // Tab reaches a tile; the key opens it.
        QVERIFY(tile->focusPolicy() & Qt::TabFocus);
        QTest::keyClick(tile, Qt::Key(key));
    }

    // Comparing the whole list of calls also catches a click that emits twice.
    QCOMPARE(window.calls, QStringList{QStringLiteral("provider")});
    QCOMPARE(window.provider.providerId, QStringLiteral("beeline"));
}

void TestProvidersWidget::searchFocusSwitchesTheKeysOff()
{
    QWidget window;
    auto *search = new SeachWidget(&window);
    auto *providers = new ProvidersWidget(&window);
    auto *layout = new QHBoxLayout(&window);
    layout->addWidget(search);
    layout->addWidget(providers);
    // As the main window connects them.
    QVERIFY(QObject::connect(search, SIGNAL(focused(bool)), providers, SLOT(disableShortcuts(bool))));
    window.show();
    window.activateWindow();
    // Keyboard focus and shortcuts work only in the active window, so nothing is tried before
    // that.
    QVERIFY(QTest::qWaitForWindowActive(&window, TestSupport::untilTheTestTimesOut));
    QVERIFY(providers->shortcutsEnabled());

    search->openSearch();
    // Focus may arrive after openSearch() returns, hence the wait. After closeSearch() the state
    // is checked at once, so the shortcuts must be back by the time it returns.
    QTRY_VERIFY_WITH_TIMEOUT(!providers->shortcutsEnabled(), TestSupport::untilTheTestTimesOut);
    for (QShortcut *shortcut : providers->findChildren<QShortcut *>())
        QVERIFY(!shortcut->isEnabled());

    search->closeSearch();
    QVERIFY(providers->shortcutsEnabled());
    for (QShortcut *shortcut : providers->findChildren<QShortcut *>())
        QVERIFY(shortcut->isEnabled());
}

void TestProvidersWidget::digitKeyPicksATileOfThePage()
{
    QWidget window;
    auto *providers = new ProvidersWidget(&window);
    providers->resize(gridSize(2, 1));
    // No layout joins the two widgets, so the window gets the same size by hand to hold the grid
    // in full.
    window.resize(gridSize(2, 1));
    providers->addProviderList(catalogue());
    SignalRecorder recorder;
    QVERIFY(SignalRecorder::link(providers, SIGNAL(providerClicked(const Provider &)), &recorder,
                                 SLOT(onProvider(Provider))));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, TestSupport::untilTheTestTimesOut));
    QCOMPARE(providers->pageSize(), 2);

    QTest::keyClick(&window, Qt::Key_PageDown);
    QCOMPARE(providers->currentPage(), 1);
    // Digits count from 1 within the current page: page 1 with 2 tiles a page starts at index 2,
    // so key 2 picks index 3. Keys go to the window, not to the grid, so they must work as
    // shortcuts.
    QTest::keyClick(&window, Qt::Key_2);
    QCOMPARE(recorder.provider.providerId, QStringLiteral("rostelecom"));

    providers->disableShortcuts(true);
    QTest::keyClick(&window, Qt::Key_1);
    // Still the one call from key 2: the disabled key 1 added none.
    QCOMPARE(recorder.calls.size(), 1);
}

void TestProvidersWidget::favoritesAreTheRaisedProviders()
{
    FavoriteProvidersWidget widget;
    widget.alignItems(1200);
    widget.setProviders({provider(QStringLiteral("never"), QStringLiteral("Never"), 0),
                         provider(QStringLiteral("five"), QStringLiteral("Five"), 5),
                         provider(QStringLiteral("two"), QStringLiteral("Two"), 2),
                         provider(QStringLiteral("nine"), QStringLiteral("Nine"), 9),
                         provider(QStringLiteral("fiveToo"), QStringLiteral("Five too"), 5)});

    // Priority 0 is left out, higher priorities come first, and equal ones keep the order of the
    // input: "five" stays ahead of "fiveToo".
    QCOMPARE(ids(widget.favorites()), (QStringList{QStringLiteral("nine"), QStringLiteral("five"),
                                                   QStringLiteral("fiveToo"), QStringLiteral("two")}));
    QCOMPARE(widget.tiles().size(), 4);
    // The widget is not shown here, so isVisible() would be false either way; isHidden() tells
    // whether the hint itself was hidden.
    QVERIFY(widget.findChild<QLabel *>(QStringLiteral("favoritesHint"))->isHidden());

    widget.setProviders(numbered(3));
    QVERIFY(widget.favorites().isEmpty());
    QVERIFY(!widget.findChild<QLabel *>(QStringLiteral("favoritesHint"))->isHidden());
}

void TestProvidersWidget::favoritesFitTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("tiles");

    // The expected counts agree with 150 pixels a tile: 900 gives 6 and 300 gives 2. 2000 would
    // give 13 but stops at eight, and 50 would give 0 but still shows one.
    QTest::newRow("wide: at most eight") << 2000 << 8;
    QTest::newRow("900 pixels") << 900 << 6;
    QTest::newRow("narrow") << 300 << 2;
    QTest::newRow("too narrow: one") << 50 << 1;
}

void TestProvidersWidget::favoritesFitTheWidth()
{
    QFETCH(int, width);
    QFETCH(int, tiles);
    ProviderList raised;
    // Priorities fall from 10 for p0 to 1 for p9, so all ten are favorites, more than the limit of
    // eight, and p0 must lead at every width.
    for (int i = 0; i < 10; ++i)
        raised << provider(QStringLiteral("p%1").arg(i), QStringLiteral("P%1").arg(i), 10 - i);
    FavoriteProvidersWidget widget;
    widget.setProviders(raised);

    widget.alignItems(width);

    QCOMPARE(widget.tiles().size(), tiles);
    QCOMPARE(widget.tiles().first()->provider().providerId, QStringLiteral("p0"));
}

void TestProvidersWidget::longNameTakesTwoLinesWholeInToolTip()
{
    const QString name = QStringLiteral("Федеральное казначейство (ГИС ГМП): штрафы, налоги и пошлины");
    FavoriteProvidersWidget widget;
    widget.alignItems(1200);
    widget.setProviders({provider(QStringLiteral("gis"), name, 3)});
    widget.show();
    // The label's size and font are measured below, so the window must be laid out and on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&widget, TestSupport::untilTheTestTimesOut));

    ProviderTile *tile = widget.tiles().first();
    QCOMPARE(tile->toolTip(), name);
    const QLabel *label = tile->findChild<QLabel *>(QStringLiteral("providerName"));
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    // 0x2026 is the single ellipsis character. The second line must end with it because the name
    // is too long for two lines, while the tool tip keeps it whole.
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    // Every line whole inside the tile: elided, never cut at its edge.
    for (const QString &line : lines)
        QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width(), qPrintable(line));
    QVERIFY(label->fontMetrics().lineSpacing() * 2 <= label->height());
}

void TestProvidersWidget::favoriteClickNamesItsProvider()
{
    FavoriteProvidersWidget widget;
    // The priority above 0 is needed for a tile to exist at all; alignItems() is not called, so
    // the widget's initial width has to leave room for one.
    widget.setProviders({provider(QStringLiteral("mts"), QStringLiteral("MTS"), 3)});
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(providerSelected(const Provider &)), &window,
                                 SLOT(onProvider(Provider))));
    widget.show();

    QTest::mouseClick(widget.tiles().first(), Qt::LeftButton);

    QCOMPARE(window.provider.providerId, QStringLiteral("mts"));
}

// Supplies main() with an application object, which widgets need. The moc include below is
// required because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestProvidersWidget)
#include "tst_providerswidget.moc"
