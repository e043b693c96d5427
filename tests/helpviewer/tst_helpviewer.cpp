/*
 * Builds a small Qt help collection with the help generator in a temporary folder, then checks
 * HelpViewer and the window it creates against it. initTestCase writes the pages and project files
 * and runs the generator; the tests that open that collection depend on its success. Each test
 * makes its own viewer and window, so the folder is the only thing they share. What the operator
 * would read is taken from the window's QTextBrowser as plain text, and window activation is
 * waited for, since the windowing system grants it in its own time.
 */
#include <helpviewer/helpviewer.h>
#include <support/eventwaits.h>

#include <forms/dialogwidget.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextBrowser>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Comparing the count with the size makes a partial write a failure too. The file closes when the
// function returns, so the generator started later reads complete content.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Answers the help window's texts in a language of its own.
class HelpLanguage : public QTranslator
{
public:
    // No translation file is loaded, so the base class would report the translator as empty;
    // installTranslator would then return false and send no language change event.
    bool isEmpty() const override { return false; }
    // A null string means "no answer here": Qt then asks the next translator and in the end falls
    // back to the source text.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Texts of other contexts pass through untouched, even if one of them also reads "Help".
        if (qstrcmp(context, "HelpWindow") != 0)
            return QString();
        if (qstrcmp(source, "Help") == 0)
            return QStringLiteral("Справка");
        if (qstrcmp(source, "There is no help for this page yet.") == 0)
            return QStringLiteral("Справки пока нет.");
        return QString();
    }
};

} // namespace

// The context help over a collection made for the test: a page per help id
// found by the id, a note for an id without a page, and a window the operator
// can always leave, back to the form help was asked from.
class TestHelpViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageOfTheIdOrANote();
    void linksStayInTheCollection();
    void missingCollectionIsLeftAlone();
    void windowClosesBackToTheForm_data();
    void windowClosesBackToTheForm();
    void aSecondRequestBringsTheWindowToTheFront();
    void windowFollowsTheLanguage();

private:
    // Only the path: the file exists once initTestCase has run the generator.
    QString collection() const { return m_folder.filePath(QStringLiteral("Help_test.qhc")); }

    QTemporaryDir m_folder;
};

void TestHelpViewer::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const QDir pages(m_folder.path());
    // One link leads to a page of the collection and one out to the web; linksStayInTheCollection
    // follows both.
    QVERIFY(writeFile(pages.filePath(QStringLiteral("60.html")),
                      "<html><head><title>Signing in</title></head><body><h1>Signing in</h1>"
                      "<p>See <a href=\"keys.html\">keys</a> or <a href=\"https://example.invalid/\">the site</a>.</p>"
                      "</body></html>"));
    QVERIFY(writeFile(pages.filePath(QStringLiteral("keys.html")),
                      "<html><head><title>Keys</title></head><body><h1>About keys</h1></body></html>"));
    // The keyword's id 60 is what ties the help id to 60.html. keys.html is packed without a
    // keyword, so it can be reached only by a link, and no keyword has id 61.
    QVERIFY(writeFile(pages.filePath(QStringLiteral("Help_test.qhp")),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QtHelpProject version=\"1.0\">"
                      "<namespace>tellary.help.test</namespace><virtualFolder>test</virtualFolder><filterSection>"
                      "<toc><section title=\"Signing in\" ref=\"60.html\"/></toc>"
                      "<keywords><keyword name=\"Signing in\" id=\"60\" ref=\"60.html\"/></keywords>"
                      "<files><file>60.html</file><file>keys.html</file></files></filterSection></QtHelpProject>\n"));
    // The generator first packs the .qhp into a .qch, then registers that .qch in the collection
    // file.
    QVERIFY(writeFile(pages.filePath(QStringLiteral("Help_test.qhcp")),
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QHelpCollectionProject version=\"1.0\"><docFiles>"
                      "<generate><file><input>Help_test.qhp</input><output>Help_test.qch</output></file></generate>"
                      "<register><file>Help_test.qch</file></register></docFiles></QHelpCollectionProject>\n"));
    QProcess generator;
    // The project files name each other without a folder, and so does the argument below, so the
    // generator has to run where they lie.
    generator.setWorkingDirectory(m_folder.path());
    generator.start(QStringLiteral(TELLARY_QHELPGENERATOR),
                    {QStringLiteral("-s"), QStringLiteral("Help_test.qhcp"), QStringLiteral("-o"), collection()});
    // False here also covers a generator that could not be started; its own complaints show up in
    // the exit code check below.
    QVERIFY(generator.waitForFinished(-1));
    QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError().constData());
}

void TestHelpViewer::pageOfTheIdOrANote()
{
    HelpViewer viewer(collection());
    QVERIFY(viewer.pageUrl(60).isValid());
    // An id without a keyword gives an empty address, and so does a negative one. openHelpPage(61)
    // further down turns that into the note.
    QVERIFY(viewer.pageUrl(61).isEmpty());
    QVERIFY(viewer.pageUrl(-1).isEmpty());
    QVERIFY(!viewer.haveWindow());
    viewer.openHelpPage(60); // no window yet: nothing happens

    std::unique_ptr<QWidget> window(viewer.createWindow());
    QVERIFY(viewer.haveWindow());
    QCOMPARE(window->objectName(), QStringLiteral("HelpViewerWindow"));
    auto* page = window->findChild<QTextBrowser*>();
    QVERIFY(page);
    viewer.openHelpPage(60);
    QVERIFY(page->toPlainText().contains(QStringLiteral("Signing in")));
    viewer.openHelpPage(61);
    // The whole text is compared, not searched, so nothing of the page shown before may remain.
    QCOMPARE(page->toPlainText(), QStringLiteral("There is no help for this page yet."));

    // The window belongs to whoever shows it; once it is gone the viewer knows.
    window.reset();
    QVERIFY(!viewer.haveWindow());
}

void TestHelpViewer::linksStayInTheCollection()
{
    HelpViewer viewer(collection());
    std::unique_ptr<QWidget> window(viewer.createWindow());
    auto* page = window->findChild<QTextBrowser*>();
    viewer.openHelpPage(60);
    // Emitting the signal stands in for a click, with no need to find where the link is drawn.
    emit page->anchorClicked(QUrl(QStringLiteral("https://example.invalid/")));
    // A web address leaves the page where it was.
    QVERIFY(page->toPlainText().contains(QStringLiteral("Signing in")));
    emit page->anchorClicked(QUrl(QStringLiteral("keys.html")));
    // The link is relative, so it has to be resolved against the page now shown.
    QVERIFY2(page->toPlainText().contains(QStringLiteral("About keys")), qPrintable(page->toPlainText()));
}

void TestHelpViewer::missingCollectionIsLeftAlone()
{
    const QString missing = m_folder.filePath(QStringLiteral("Help_xx.qhc"));
    HelpViewer viewer(missing);
    QVERIFY(viewer.pageUrl(60).isEmpty());
    std::unique_ptr<QWidget> window(viewer.createWindow());
    viewer.openHelpPage(60);
    QCOMPARE(window->findChild<QTextBrowser*>()->toPlainText(), QStringLiteral("There is no help for this page yet."));
    // Looking up a page must not leave a new collection file behind at the missing path.
    QVERIFY(!QFileInfo::exists(missing));
}

void TestHelpViewer::windowClosesBackToTheForm_data()
{
    // "Escape" means the key; the other values are object names, handed to findChild to get the
    // button to click.
    QTest::addColumn<QString>("wayOut");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("close button") << "pushButtonClose";
    QTest::newRow("main button") << "pushButtonMain";
}

void TestHelpViewer::windowClosesBackToTheForm()
{
    QFETCH(QString, wayOut);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(QStringLiteral("typed before"), &form);
    auto* second = new QLineEdit(&form);
    layout->addWidget(first);
    layout->addWidget(second);
    form.show();
    // Focus and typing count only in an active window, so the form must be active before second
    // gets the focus.
    QVERIFY(QTest::qWaitForWindowActive(&form, TestSupport::untilTheTestTimesOut));
    second->setFocus();
    QTest::keyClicks(second, QStringLiteral("also typed"));

    HelpViewer viewer(collection());
    // The test owns this window: closing must only hide it, because its visibility is read
    // afterwards and it is deleted at the end.
    QPointer<QWidget> window = viewer.createWindow();
    viewer.openHelpPage(60);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window, TestSupport::untilTheTestTimesOut));
    auto* help = qobject_cast<DialogWidget*>(window.data());
    QVERIFY(help);
    QCOMPARE(help->title(), QStringLiteral("Help"));
    QCOMPARE(help->buttonText(), QStringLiteral("Close"));
    QVERIFY(help->closeButtonIsVisible());
    // Only the ways out are offered.
    QVERIFY(!help->leftButtonIsVisible());
    QVERIFY(!help->rightButtonIsVisible());
    QVERIFY(!help->secondButtonIsVisible());

    // The key goes to the text browser and not to the window itself, so it has to get past the
    // browser to close the window.
    if (wayOut == QLatin1String("Escape"))
        QTest::keyClick(window->findChild<QTextBrowser*>(), Qt::Key_Escape);
    else
        QTest::mouseClick(window->findChild<QPushButton*>(wayOut), Qt::LeftButton);
    QVERIFY(!window->isVisible());
    // The form is as it was, and the operator is back in it.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &form, TestSupport::untilTheTestTimesOut);
    QCOMPARE(QApplication::focusWidget(), second);
    QCOMPARE(first->text(), QStringLiteral("typed before"));
    QCOMPARE(second->text(), QStringLiteral("also typed"));
    delete window;
}

void TestHelpViewer::aSecondRequestBringsTheWindowToTheFront()
{
    HelpViewer viewer(collection());
    std::unique_ptr<QWidget> window(viewer.createWindow());
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get(), TestSupport::untilTheTestTimesOut));
    // A second window takes the activation away, so the help window can become active again only
    // through openHelpPage.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other, TestSupport::untilTheTestTimesOut));
    viewer.openHelpPage(60);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), window.get(), TestSupport::untilTheTestTimesOut);
}

void TestHelpViewer::windowFollowsTheLanguage()
{
    HelpViewer viewer(collection());
    std::unique_ptr<QWidget> window(viewer.createWindow());
    auto* help = qobject_cast<DialogWidget*>(window.get());
    // An id without a page puts the note on show, a translated text that has to change along with
    // the title.
    viewer.openHelpPage(61);
    HelpLanguage russian;
    QVERIFY(QCoreApplication::installTranslator(&russian));
    QTRY_COMPARE_WITH_TIMEOUT(help->title(), QStringLiteral("Справка"), TestSupport::untilTheTestTimesOut);
    // Compared once, without waiting: when the title has changed, the note must have changed as
    // well.
    QCOMPARE(window->findChild<QTextBrowser*>()->toPlainText(), QStringLiteral("Справки пока нет."));
    QVERIFY(QCoreApplication::removeTranslator(&russian));
    // With the translator gone, the source text has to come back without a new window.
    QTRY_COMPARE_WITH_TIMEOUT(help->title(), QStringLiteral("Help"), TestSupport::untilTheTestTimesOut);
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
