#include <helpviewer/helpviewer.h>

#include <QTextBrowser>
#include <QtTest>

class TestHelpViewer : public QObject
{
    Q_OBJECT

private slots:
    void pagesBesideTheCollection();
    void windowShowsThePageOrANote();
};

void TestHelpViewer::pagesBesideTheCollection()
{
    const HelpViewer viewer(QStringLiteral("/opt/tellary/language/Help_ru.qhc"));
    QCOMPARE(viewer.pagesFolder(), QStringLiteral("/opt/tellary/language/Help_ru"));
    QCOMPARE(viewer.pageFile(60), QStringLiteral("/opt/tellary/language/Help_ru/60.html"));
}

void TestHelpViewer::windowShowsThePageOrANote()
{
    QTemporaryDir language;
    QVERIFY(QDir(language.path()).mkpath(QStringLiteral("Help_ru")));
    QFile page(language.filePath(QStringLiteral("Help_ru/60.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>Signing in</h1></body></html>");
    page.close();

    HelpViewer viewer(language.filePath(QStringLiteral("Help_ru.qhc")));
    QVERIFY(!viewer.haveWindow());
    viewer.openHelpPage(60);  // no window yet: nothing happens

    auto* window = qobject_cast<QTextBrowser*>(viewer.createWindow());
    QVERIFY(window);
    QVERIFY(viewer.haveWindow());
    viewer.openHelpPage(60);
    QVERIFY(window->toPlainText().contains(QStringLiteral("Signing in")));
    viewer.openHelpPage(61);
    QCOMPARE(window->toPlainText(), QStringLiteral("There is no help for this page yet."));

    // The window belongs to whoever shows it; once it is gone the viewer knows.
    delete window;
    QVERIFY(!viewer.haveWindow());
}

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
