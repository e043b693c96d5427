/*
 * Pins how EditionChoice::choose() picks an edition: a marker fits when the dealer name contains
 * it in any letter case, the Velmont marker is tried before the Dravik one, and Default is left
 * when neither fits.
 */
#include "startup/editionchoice.h"

#include <QtTest>

// addColumn<Edition>() needs the type known to Qt's meta-type system.
Q_DECLARE_METATYPE(Edition)

class TestEditionChoice : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

void TestEditionChoice::choose_data()
{
    QTest::addColumn<QString>("dealer");
    QTest::addColumn<QString>("velmont");
    QTest::addColumn<QString>("dravik");
    QTest::addColumn<Edition>("edition");
    QTest::newRow("plain dealer") << "Tellary Payments" << "Velmont" << "Dravik" << Edition::Default;
    QTest::newRow("velmont") << "OOO Velmont Group" << "Velmont" << "Dravik" << Edition::Velmont;
    QTest::newRow("velmont other case") << "ooo VELMONT group" << "velMont" << "Dravik" << Edition::Velmont;
    QTest::newRow("dravik") << "Dravik-Service" << "Velmont" << "Dravik" << Edition::Dravik;
    QTest::newRow("both markers: velmont first") << "Dravik for Velmont" << "Velmont" << "Dravik" << Edition::Velmont;
    // Every text contains the empty one, so a bare search would give this dealer to Velmont; an
    // empty marker has to be passed over.
    QTest::newRow("empty velmont marker matches nobody") << "Any dealer" << "" << "Dravik" << Edition::Default;
    QTest::newRow("empty velmont marker, dravik dealer") << "Dravik" << "" << "Dravik" << Edition::Dravik;
    QTest::newRow("both markers empty") << "Velmont Dravik" << "" << "" << Edition::Default;
    QTest::newRow("empty dealer name") << "" << "Velmont" << "Dravik" << Edition::Default;
}

void TestEditionChoice::choose()
{
    QFETCH(QString, dealer);
    QFETCH(QString, velmont);
    QFETCH(QString, dravik);
    QFETCH(Edition, edition);
    QCOMPARE(EditionChoice::choose(dealer, velmont, dravik), edition);
}

QTEST_APPLESS_MAIN(TestEditionChoice)
#include "tst_editionchoice.moc"
