#include "startup/embeddedfonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

// The fonts the program carries: in its resources, and known to the font
// database by their family once registered at start. The test sees no
// system font but DejaVu (dejavuonly.conf).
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

QTEST_MAIN(TestEmbeddedFonts)
#include "tst_embeddedfonts.moc"
