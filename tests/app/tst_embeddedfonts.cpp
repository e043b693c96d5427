#include "startup/embeddedfonts.h"
#include "startup/startuptuning.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

// The fonts the program carries: in its resources, and known to the font
// database by their family once registered at start. The test sees no
// system font but DejaVu (dejavuonly.conf) and, as the program does, has the
// font configuration read ahead while its application object is built.
class TestEmbeddedFonts : public QObject
{
    Q_OBJECT

private slots:
    void openSansLightIsCarriedAndRegistered();
};

void TestEmbeddedFonts::openSansLightIsCarriedAndRegistered()
{
    QVERIFY(QFile::exists(QStringLiteral(":/fonts/opensanslight.ttf")));
    QVERIFY(!QFontDatabase().hasFamily(QStringLiteral("Open Sans Light")));
    const QStringList families = registerEmbeddedFonts();
    QVERIFY(!families.isEmpty());
    // The font names itself "Open Sans" (style Light) and "Open Sans Light".
    QVERIFY(QFontDatabase().hasFamily(QStringLiteral("Open Sans Light")));
    const QFontInfo shown(QFont(QStringLiteral("Open Sans Light")));
    QCOMPARE(shown.family(), QStringLiteral("Open Sans Light"));
    QVERIFY(shown.exactMatch());
}

int main(int argc, char* argv[])
{
    FontConfiguration::readAhead();
    // As QTEST_MAIN has it: sizes in points match sizes in pixels.
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication application(argc, argv);
    FontConfiguration::waitUntilRead();
    TestEmbeddedFonts test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_embeddedfonts.moc"
