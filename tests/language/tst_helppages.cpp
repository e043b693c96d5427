#include <helpviewer/helpviewer.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QtTest>

namespace {

// The help ids the program's forms set, read from the code: a number given
// to setHelpId(), or a constant named like a help id ("LoginHelpId = 60").
QList<int> helpIdsInTheCode()
{
    static const QRegularExpression idPattern(
        QStringLiteral(R"(setHelpId\(\s*(\d+)\s*\)|\b\w*[Hh]elp[Ii]d\w*\s*(?:=|\{)\s*(\d+)\b)"));
    QSet<int> ids;
    for (const char* folder : {"app", "platform", "libs", "plugins"}) {
        QDirIterator files(QStringLiteral(TELLARY_SOURCE_DIR "/") + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QRegularExpressionMatchIterator found = idPattern.globalMatch(QString::fromUtf8(file.readAll()));
            while (found.hasNext()) {
                const QRegularExpressionMatch match = found.next();
                ids << (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).toInt();
            }
        }
    }
    QList<int> sorted = ids.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QString collectionFile()
{
    return qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/Help_ru.qhc");
}

} // namespace

// Every form of the program that offers "?" has its help page in the
// collection the build made, and the help window shows it.
class TestHelpPages : public QObject
{
    Q_OBJECT

private slots:
    void theFormsSetHelpIds();
    void everyHelpIdHasItsPage_data();
    void everyHelpIdHasItsPage();
};

void TestHelpPages::theFormsSetHelpIds()
{
    const QList<int> ids = helpIdsInTheCode();
    // The sign-in form, the default payment form and the program update.
    for (int id : {60, 90, 240})
        QVERIFY2(ids.contains(id), qPrintable(QString::number(id)));
}

void TestHelpPages::everyHelpIdHasItsPage_data()
{
    QTest::addColumn<int>("helpId");
    for (int id : helpIdsInTheCode())
        QTest::newRow(qPrintable(QString::number(id))) << id;
}

void TestHelpPages::everyHelpIdHasItsPage()
{
    QFETCH(int, helpId);
    HelpViewer viewer(collectionFile());
    QVERIFY2(viewer.pageUrl(helpId).isValid(),
             qPrintable(QStringLiteral("no help page for id %1: add language/help/ru/%1.html").arg(helpId)));

    std::unique_ptr<QWidget> window(viewer.createWindow());
    viewer.openHelpPage(helpId);
    auto* page = window->findChild<QTextBrowser*>();
    QVERIFY(page);
    const QString text = page->toPlainText();
    // A page in Russian that says something: its title and more.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]{4,}"))), qPrintable(text));
    QVERIFY2(text.size() > 300, qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("There is no help")));
}

QTEST_MAIN(TestHelpPages)
#include "tst_helppages.moc"
