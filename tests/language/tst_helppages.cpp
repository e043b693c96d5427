#include <helpviewer/helpviewer.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QtTest>

namespace {

struct HelpIdsInTheCode
{
    QList<int> ids;
    // setHelpId() calls whose id the code does not tell as a number.
    QStringList unknown;
};

// The help ids the program's forms set, read from the code: the argument of
// setHelpId() as a number or as a constant of the same file
// ("constexpr int LoginHelpId = 60;"), and any constant named like a help id.
HelpIdsInTheCode scanTheCode()
{
    static const QRegularExpression callPattern(QStringLiteral(R"(\bsetHelpId\(\s*([^()]*?)\s*\))"));
    static const QRegularExpression constantPattern(QStringLiteral(R"(\b\w*[Hh]elp[Ii]d\w*\s*(?:=|\{)\s*(\d+)\b)"));
    static const QRegularExpression number(QStringLiteral(R"(^\d+$)"));
    static const QRegularExpression identifier(QStringLiteral(R"(^[A-Za-z_]\w*$)"));
    static const QRegularExpression declaration(QStringLiteral(R"(^(?:int|const int&?)\s+\w+$)"));
    QSet<int> ids;
    HelpIdsInTheCode found;
    for (const char* folder : {"app", "platform", "libs", "plugins"}) {
        QDirIterator files(QStringLiteral(TELLARY_SOURCE_DIR "/") + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString code = QString::fromUtf8(file.readAll());
            QRegularExpressionMatchIterator constants = constantPattern.globalMatch(code);
            while (constants.hasNext())
                ids << constants.next().captured(1).toInt();
            QRegularExpressionMatchIterator calls = callPattern.globalMatch(code);
            while (calls.hasNext()) {
                const QString argument = calls.next().captured(1);
                if (argument.contains(declaration))
                    continue; // the function itself
                if (argument.contains(number)) {
                    ids << argument.toInt();
                    continue;
                }
                const QRegularExpressionMatch value =
                    argument.contains(identifier)
                        ? QRegularExpression(QStringLiteral(R"(\b%1\s*(?:=|\{)\s*(\d+)\b)").arg(argument)).match(code)
                        : QRegularExpressionMatch();
                if (value.hasMatch())
                    ids << value.captured(1).toInt();
                else
                    found.unknown << QDir(QStringLiteral(TELLARY_SOURCE_DIR)).relativeFilePath(file.fileName())
                            + QStringLiteral(": setHelpId(") + argument + QLatin1Char(')');
            }
        }
    }
    found.ids = ids.values();
    std::sort(found.ids.begin(), found.ids.end());
    return found;
}

const HelpIdsInTheCode& helpIdsInTheCode()
{
    static const HelpIdsInTheCode found = scanTheCode();
    return found;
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
    void everyHelpIdIsReadableFromTheCode();
    void everyHelpIdHasItsPage_data();
    void everyHelpIdHasItsPage();
    void pagesNameTheKeys_data();
    void pagesNameTheKeys();
};

void TestHelpPages::theFormsSetHelpIds()
{
    const QList<int> ids = helpIdsInTheCode().ids;
    // The sign-in form, the default payment form and the program update.
    for (int id : {60, 90, 240})
        QVERIFY2(ids.contains(id), qPrintable(QString::number(id)));
}

// An id handed over in a way this test cannot read would go without its
// page unnoticed: give setHelpId() a number or a constant of the same file.
void TestHelpPages::everyHelpIdIsReadableFromTheCode()
{
    const QStringList unknown = helpIdsInTheCode().unknown;
    QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1Char('\n'))));
}

void TestHelpPages::everyHelpIdHasItsPage_data()
{
    QTest::addColumn<int>("helpId");
    for (int id : helpIdsInTheCode().ids)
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

void TestHelpPages::pagesNameTheKeys_data()
{
    everyHelpIdHasItsPage_data();
}

// The keys a form and the main window answer to are written where the
// operator looks: in the help of every form.
void TestHelpPages::pagesNameTheKeys()
{
    QFETCH(int, helpId);
    HelpViewer viewer(collectionFile());
    std::unique_ptr<QWidget> window(viewer.createWindow());
    viewer.openHelpPage(helpId);
    const QString text = window->findChild<QTextBrowser*>()->toPlainText();
    for (const char* key : {"Tab", "Enter", "Esc", "F1"})
        QVERIFY2(text.contains(QLatin1String(key)), key);
    // The payment form is opened from the providers: the main window's keys too.
    if (helpId == 90) {
        for (const char* key : {"Ctrl+1", "Ctrl+6", "Ctrl+0", "PgUp", "PgDn", "Backspace", "1 … 9"})
            QVERIFY2(text.contains(QString::fromUtf8(key)), key);
    }
}

QTEST_MAIN(TestHelpPages)
#include "tst_helppages.moc"
