/*
 * Checks a label that folds a long text to a few lines and unfolds it by mouse or keyboard, while
 * links in the text keep working. Each test builds a Column, a narrow window with the notice and a
 * line edit below it, shows it and waits until the layout is at rest before measuring. The
 * expected texts come from the column itself: whole() gives the text without markup, and the
 * folded text is noted before the notice is first touched. Waiting again after a fold matters,
 * since text and height change together.
 */
#include <frontpanel/noticelabel.h>
#include <support/eventwaits.h>
#include <support/layoutprobes.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace {

// Plain text, too long for two lines of the narrow column.
const QString held = QStringLiteral("Payments of operator anna are held back: the gateway refused the operator "
                                    "(Access denied for this operator or point, code 3). Waiting to be sent: 2. They "
                                    "are sent again at the next start of the program.");
// Rich text with three links. The href, "5/5" for No. 5, is what linkActivated carries, so the
// tests compare against it.
const QString refused = QStringLiteral("Refused by the gateway: <a href=\"5/5\">No. 5 (Water, 100.00)</a>; "
                                       "<a href=\"6/5\">No. 6 (Gas, 200.00)</a>; <a href=\"7/5\">No. 7 (Power, "
                                       "300.00)</a>. Open a payment to return its money to the customer or to repeat "
                                       "it.");
// One single character: the tests take it off a folded text with chopped(1).
const QString ellipsis(QChar(0x2026));

// A notice in a narrow column as the list's, in the notices' size of
// letters, a line edit after it for the keyboard to go to.
struct Column
{
    // The format decides whether links can be used; lines is the number of lines kept when folded.
    Column(const QString &text, Qt::TextFormat format, int lines = 2)
    {
        auto *layout = new QVBoxLayout(&window);
        notice = new NoticeLabel(&window);
        QFont letters = notice->font();
        // A fixed pixel size keeps the wrapping from following the platform's default letter size.
        letters.setPixelSize(12);
        notice->setFont(letters);
        notice->setTextFormat(format);
        if (format == Qt::RichText)
            notice->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        notice->setFoldedLines(lines);
        notice->setText(text);
        layout->addWidget(notice);
        next = new QLineEdit(&window);
        layout->addWidget(next);
        // The stretch takes the spare height, so the notice is not drawn out beyond what it asks
        // for.
        layout->addStretch(1);
        window.resize(260, 400);
    }

    // False when the window does not become active or the notice does not settle. Key presses and
    // focus checks need the active window.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window, TestSupport::untilTheTestTimesOut) && settles(notice);
    }

    // The whole text as read, without markup.
    QString whole() const
    {
        // Plain text is returned untouched, so a login such as <b>boris</b> keeps its angle
        // brackets.
        return notice->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(notice->text()).toPlainText()
                                                    : notice->text();
    }

    // Shows as many lines as it says, whole ones: no more room than that
    // many lines take, nor less.
    bool showsLines(int lines) const
    {
        // With a line of 14 px and two lines wanted, heights from 28 to 41 pass; 42 would have
        // room for a third line.
        const int height = notice->contentsRect().height();
        const int line = qMin(notice->fontMetrics().height(), notice->fontMetrics().lineSpacing());
        return height >= lines * line && height < (lines + 1) * line;
    }

    // Tall enough for its whole text.
    bool showsWhole() const
    {
        // The qualified call uses QLabel's own measure and skips any override in NoticeLabel.
        return notice->height() >= static_cast<QLabel *>(notice)->QLabel::heightForWidth(notice->width());
    }

    // A point on the first words, which never name a payment.
    QPoint firstWords() const { return notice->contentsRect().topLeft() + QPoint(2, 2); }

    // Parent of the notice and the line edit, so it deletes both and the two pointers below hold
    // as long as the column.
    QWidget window;
    NoticeLabel *notice = nullptr;
    QLineEdit *next = nullptr;
};

} // namespace

// Each test takes its own Column, so folding, focus and window state start anew.
class TestNoticeLabel : public QObject
{
    Q_OBJECT

private slots:
    // Folded, a long notice shows its first words whole and "…", the rest
    // in the tool tip; a short one shows whole.
    void showsItsFirstLines_data();
    void showsItsFirstLines();
    // A click, Enter or Space shows the whole text; the same folds it.
    void wholeTextAClickAway_data();
    void wholeTextAClickAway();
    // A name in the folded lines opens its payment at a click, as in the
    // whole text.
    void nameShownFoldedOpensItsPayment();
    // Tab walks the names of a folded notice in its whole text; leaving,
    // the keyboard folds it again, unless the operator unfolded it.
    void walkingTheNamesShowsThemAll();
    // A notice that goes and comes again comes folded.
    void comesBackFolded();
};

void TestNoticeLabel::showsItsFirstLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::TextFormat>("format");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("folds");

    QTest::newRow("held, two lines") << held << Qt::PlainText << 2 << true;
    QTest::newRow("held, one line") << held << Qt::PlainText << 1 << true;
    QTest::newRow("names, two lines") << refused << Qt::RichText << 2 << true;
    QTest::newRow("a markup login is text") << QStringLiteral("Payments of operator <b>boris</b> are held back: "
                                                              "the gateway refused the operator (code 3).")
                                            << Qt::PlainText << 1 << true;
    QTest::newRow("short") << QStringLiteral("Receipt not printed: <a href=\"4/5\">No. 4</a>.") << Qt::RichText << 2
                           << false;
    // With nothing to show there is nothing to fold, and no ellipsis may appear.
    QTest::newRow("empty") << QString() << Qt::PlainText << 2 << false;
}

void TestNoticeLabel::showsItsFirstLines()
{
    QFETCH(QString, text);
    QFETCH(Qt::TextFormat, format);
    QFETCH(int, lines);
    QFETCH(bool, folds);
    Column column(text, format, lines);
    QVERIFY(column.show());

    // text() keeps giving the full text even while fewer words are on screen.
    QCOMPARE(column.notice->text(), text);
    QCOMPARE(column.notice->folds(), folds);
    const QString shown = column.notice->shownText();
    if (!folds) {
        QCOMPARE(shown, column.whole());
        QVERIFY(column.showsWhole());
        QVERIFY(column.notice->toolTip().isEmpty());
        return;
    }
    QVERIFY2(column.showsLines(lines), qPrintable(shown));
    QVERIFY2(shown.endsWith(ellipsis), qPrintable(shown));
    // Whole words before it.
    const QString words = shown.chopped(1);
    // The added space proves a cut between words: "Payments of…" gives "Payments of ", which
    // begins the text, while "Payments o…" would give "Payments o ", which does not.
    QVERIFY2(column.whole().startsWith(words + QLatin1Char(' ')), qPrintable(shown));
    // The tool tip is read as HTML, so markup characters in a login must come back from it as
    // typed.
    QCOMPARE(QTextDocumentFragment::fromHtml(column.notice->toolTip()).toPlainText(), column.whole());
}

void TestNoticeLabel::wholeTextAClickAway_data()
{
    QTest::addColumn<Qt::TextFormat>("format");

    QTest::newRow("plain") << Qt::PlainText;
    QTest::newRow("names") << Qt::RichText;
}

void TestNoticeLabel::wholeTextAClickAway()
{
    QFETCH(Qt::TextFormat, format);
    Column column(format == Qt::RichText ? refused : held, format);
    QVERIFY(column.show());
    NoticeLabel *notice = column.notice;
    QSignalSpy toggled(notice, &NoticeLabel::foldToggled);
    QSignalSpy opened(notice, &QLabel::linkActivated);
    // Noted before the first click, as the text that folding again has to restore.
    const QString folded = notice->shownText();

    QTest::mouseClick(notice, Qt::LeftButton, {}, column.firstWords());
    QVERIFY(settles(notice));
    QVERIFY(notice->isUnfolded());
    QCOMPARE(notice->shownText(), column.whole());
    QVERIFY(column.showsWhole());
    QVERIFY(notice->toolTip().isEmpty());
    QTest::mouseClick(notice, Qt::LeftButton, {}, column.firstWords());
    QVERIFY(settles(notice));
    QCOMPARE(notice->shownText(), folded);
    QVERIFY(column.showsLines(2));

    // From the keyboard, as the rows open.
    column.next->setFocus(Qt::TabFocusReason);
    // Shift+Tab from the line edit goes back to the notice, the way an operator would reach it.
    QTest::keyClick(column.next, Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(notice->hasFocus());
    // The notice starts folded, so the four keys unfold, fold, unfold and fold it; each of the
    // three keys is tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter, Qt::Key_Return}) {
        const bool wasFolded = !notice->isUnfolded();
        QTest::keyClick(notice, key);
        QVERIFY(settles(notice));
        QCOMPARE(notice->shownText(), wasFolded ? column.whole() : folded);
    }
    // Two clicks and four keys make six changes.
    QCOMPARE(toggled.size(), 6);
    // No name opened on the way.
    QCOMPARE(opened.size(), 0);
}

void TestNoticeLabel::nameShownFoldedOpensItsPayment()
{
    Column column(refused, Qt::RichText);
    QVERIFY(column.show());
    NoticeLabel *notice = column.notice;
    QVERIFY(notice->folds());
    QSignalSpy opened(notice, &QLabel::linkActivated);
    // The width of the words up to "No" puts the point on the first link, and half a line's height
    // puts it inside the first line.
    const QPoint onTheFirstName(column.firstWords().x()
                                    + notice->fontMetrics().horizontalAdvance(QStringLiteral("Refused by the gateway: No")),
                                column.firstWords().y() + notice->fontMetrics().height() / 2);

    QTest::mouseClick(notice, Qt::LeftButton, {}, onTheFirstName);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toString(), QStringLiteral("5/5"));
    // A click on a link opens the payment and must not also unfold the notice.
    QVERIFY(!notice->isUnfolded());

    // Unfolded, the same.
    QTest::mouseClick(notice, Qt::LeftButton, {}, column.firstWords());
    QVERIFY(settles(notice));
    // The same point still serves, because unfolding adds lines below and leaves the first one in
    // place.
    QTest::mouseClick(notice, Qt::LeftButton, {}, onTheFirstName);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.last().first().toString(), QStringLiteral("5/5"));
    QVERIFY(notice->isUnfolded());
}

void TestNoticeLabel::walkingTheNamesShowsThemAll()
{
    Column column(refused, Qt::RichText, 1);
    QVERIFY(column.show());
    NoticeLabel *notice = column.notice;
    QSignalSpy opened(notice, &QLabel::linkActivated);
    const QString folded = notice->shownText();
    // With one line kept, No. 7 is out of sight, so reaching it by Tab needs the whole text.
    QVERIFY(!folded.contains(QStringLiteral("No. 7")));

    // In the first round Tab itself unfolds the notice and leaving folds it; in the second, Space
    // has unfolded it first and it must stay so.
    for (const bool unfoldedFirst : {false, true}) {
        column.next->setFocus(Qt::TabFocusReason);
        QTest::keyClick(column.next, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(notice->hasFocus());
        if (unfoldedFirst)
            QTest::keyClick(notice, Qt::Key_Space);
        for (const char *name : {"5/5", "6/5", "7/5"}) {
            QTest::keyClick(notice, Qt::Key_Tab);
            QVERIFY(notice->hasFocus());
            QVERIFY(notice->isUnfolded());
            QCOMPARE(notice->shownText(), column.whole());
            // On a link, Return opens the payment; it folds or unfolds the notice only when no
            // link has the focus.
            QTest::keyClick(notice, Qt::Key_Return);
            // Taking the entry out empties the spy, so the next name is compared with its own
            // signal.
            QCOMPARE(opened.takeFirst().first().toString(), QLatin1String(name));
        }
        // Past the third name, one more Tab leaves the notice.
        QTest::keyClick(notice, Qt::Key_Tab);
        QVERIFY(column.next->hasFocus());
        QVERIFY(settles(notice));
        QCOMPARE(notice->shownText(), unfoldedFirst ? column.whole() : folded);
    }
}

void TestNoticeLabel::comesBackFolded()
{
    Column column(held, Qt::PlainText);
    QVERIFY(column.show());
    NoticeLabel *notice = column.notice;
    const QString folded = notice->shownText();
    QTest::mouseClick(notice, Qt::LeftButton, {}, column.firstWords());
    QVERIFY(notice->isUnfolded());

    // Hiding drops the unfolded state, so the next showing starts from the folded text.
    notice->hide();
    notice->show();
    QVERIFY(settles(notice));
    QVERIFY(!notice->isUnfolded());
    QCOMPARE(notice->shownText(), folded);
    QVERIFY(column.showsLines(2));
}

QTEST_MAIN(TestNoticeLabel)
#include "tst_noticelabel.moc"
