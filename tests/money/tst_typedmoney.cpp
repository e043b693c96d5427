#include <schemefixture/schemefixture.h>

#include <default/defaultpaymentscheme.h>
#include <deal/splitpaymentwidget.h>
#include <ensp/enspscheme.h>
#include <frontpanel/cashboxoperations.h>

#include <common/abstractdb.h>
#include <common/utillity.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

using namespace SchemeTest;

namespace {

// The one table of texts an operator types where money is taken, with the
// amount each holds, or its refusal. Whatever the locale, "," and "." are
// both the decimal point and neither separates groups.
void addTypedRows()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("amount");

    const auto amount = [](const char* name, const char* typed, double value) {
        QTest::newRow(name) << QString::fromUtf8(typed) << true << value;
    };
    const auto refused = [](const char* name, const char* typed) {
        QTest::newRow(name) << QString::fromUtf8(typed) << false << 0.0;
    };
    amount("whole", "12", 12);
    amount("decimal comma", "12,3", 12.3);
    amount("decimal point", "12.3", 12.3);
    amount("comma and cents", "1000,50", 1000.5);
    amount("thousands with a decimal comma", "2500,5", 2500.5);
    amount("point and a cent", "2500.05", 2500.05);
    amount("point last, on its way", "15,", 15);
    amount("spaces around", " 40.10 ", 40.1);
    refused("comma as a group separator", "1,000.50");
    refused("point as a group separator", "1.000,50");
    refused("second separator", "12,3,4");
    refused("space as a group separator", "1 000,50");
    refused("no-break space as a group separator", "1\u00a0000,50");
    refused("exponent", "1e3");
    refused("minus", "-50");
    refused("plus", "+50");
    refused("a tenth of a cent", "12,345");
    refused("separator alone", ",");
    refused("no whole part", ",5");
    refused("letters", "abc");
}

// Pastes the text into the editor as the operator would: a text the editor
// refuses leaves it empty.
void paste(QLineEdit* edit, const QString& text)
{
    edit->clear();
    edit->insert(text);
}

} // namespace

// Every field that takes money reads the table alike, under the locale the
// test runs in (registered once under C.UTF-8 and once under ru_RU.UTF-8):
// the amount editors of the payment forms, the deal pages and the Velmont
// amount step, the cash-in of the cash box and the Ensp penalty.
class TestTypedMoney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void reading_data() { addTypedRows(); }
    void reading();
    void dealPageEditors_data() { addTypedRows(); }
    void dealPageEditors();
    void paymentFormPays_data() { addTypedRows(); }
    void paymentFormPays();
    void cashIn_data() { addTypedRows(); }
    void cashIn();
    void enspPenalty_data() { addTypedRows(); }
    void enspPenalty();
};

void TestTypedMoney::initTestCase()
{
    // The registration names the locale it runs under; Qt reads it from the
    // environment even where the system has no such locale installed.
    const QByteArray expected = qgetenv("TELLARY_TEST_LOCALE");
    if (!expected.isEmpty())
        QCOMPARE(QLocale().name(), QString::fromLatin1(expected));
    qInfo("locale %s, decimal point '%s'", qPrintable(QLocale().name()), qPrintable(QString(QLocale().decimalPoint())));
}

void TestTypedMoney::reading()
{
    QFETCH(QString, typed);
    QFETCH(bool, readable);
    QFETCH(double, amount);
    bool ok = !readable;
    QCOMPARE(Utillity::readTypedAmount(typed, &ok), amount);
    QCOMPARE(ok, readable);
}

void TestTypedMoney::dealPageEditors()
{
    QFETCH(QString, typed);
    QFETCH(bool, readable);
    QFETCH(double, amount);
    // The deal pages and the Velmont amount step.
    SplitPaymentWidget page;
    page.show();
    for (QDoubleSpinBox* editor : {page.dealAmountSpinBox(), page.maxPaymentAmountSpinBox()}) {
        auto* edit = editor->findChild<QLineEdit*>();
        QVERIFY(edit);
        editor->setFocus();
        paste(edit, typed);
        QCOMPARE(editor->hasAcceptableInput(), readable);
        if (!readable) {
            QCOMPARE(edit->text(), QString());
            continue;
        }
        // Enter takes the amount and shows it in the one format of money.
        QTest::keyClick(editor, Qt::Key_Enter);
        QCOMPARE(editor->value(), amount);
        QCOMPARE(edit->text(), Utillity::toAmountText(amount));
    }
    QCOMPARE(page.hasAcceptableAmounts(), readable);
}

void TestTypedMoney::paymentFormPays()
{
    QFETCH(QString, typed);
    QFETCH(bool, readable);
    QFETCH(double, amount);
    SchemeRun<DefaultPaymentScheme> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    QVERIFY(run.fixture.db()->updateBalance(643, 0, 100000, operatorId));
    Provider provider = plainProvider();
    provider.minAmount = 1;
    provider.maxAmount = 10000;
    run.scheme->setProvider(provider);
    QVERIFY(run.scheme->start());
    auto* form = run.host.current<PaymentWidget>();
    QVERIFY(form);
    enter(form, QStringLiteral("account"), QStringLiteral("123456"));
    QDoubleSpinBox* editor = amountEditor(form)->amountSpinBox();
    auto* edit = editor->findChild<QLineEdit*>();
    editor->setFocus();
    paste(edit, typed);

    // What is paid is what the editor shows.
    QCOMPARE(form->isButtonEnable(), readable);
    QCOMPARE(press(form, "pushButtonMain"), readable);
    const QStringList payments = run.fixture.payments();
    if (!readable) {
        QCOMPARE(edit->text(), QString());
        QCOMPARE(payments, QStringList());
        return;
    }
    QCOMPARE(payments.size(), 1);
    const qint64 toPay = Utillity::toCents(payments.first().section(QLatin1Char('|'), 3, 3).toDouble());
    const qint64 commission = Utillity::toCents(payments.first().section(QLatin1Char('|'), 4, 4).toDouble());
    QCOMPARE(toPay + commission, Utillity::toCents(amount));
    QTRY_COMPARE(run.printed.count(), 1);
    QCOMPARE(run.printed.first().first().value<PrintablePaymentReceipt>().amount, Utillity::toAmountText(amount));
}

void TestTypedMoney::cashIn()
{
    QFETCH(QString, typed);
    QFETCH(bool, readable);
    QFETCH(double, amount);
    SchemeFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.error()));
    const double before = fixture.db()->getAmountInCashBox();
    CashBoxOperations form;
    form.show();
    auto* edit = form.findChild<QLineEdit*>(QStringLiteral("cashInAmount"));
    auto* button = form.findChild<QPushButton*>(QStringLiteral("cashInButton"));
    QVERIFY(edit && button);
    form.findChild<QLineEdit*>(QStringLiteral("cashInInspector"))->setText(QStringLiteral("Ivanov"));
    paste(edit, typed);

    QCOMPARE(button->isEnabled(), readable);
    if (!readable) {
        QCOMPARE(edit->text(), QString());
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(Utillity::toCents(fixture.db()->getAmountInCashBox() - before), Utillity::toCents(amount));
    QCOMPARE(Utillity::toCents(fixture.db()->getCashRefillInfo(fixture.db()->getMaxCashInId()).amount),
             Utillity::toCents(amount));
}

void TestTypedMoney::enspPenalty()
{
    QFETCH(QString, typed);
    QFETCH(bool, readable);
    QFETCH(double, amount);
    SchemeRun<EnspScheme> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    // The penalty field takes any text: the scheme itself decides what it
    // charges.
    Provider provider = withField(plainProvider(), QStringLiteral("cs"), QStringLiteral("number"));
    provider = withField(provider, QStringLiteral("peni"), QStringLiteral("text"));
    run.scheme->setProvider(provider);
    QVERIFY(run.scheme->start());
    auto* form = run.host.current<PaymentWidget>();
    QVERIFY(form);
    enter(form, QStringLiteral("account"), QStringLiteral("123"));
    enter(form, QStringLiteral("cs"), QStringLiteral("48"));
    amountEditor(form)->amountSpinBox()->setValue(100);
    QVERIFY(form->isButtonEnable());

    // A penalty charged before stays until one that can be read replaces it.
    enter(form, QStringLiteral("peni"), QStringLiteral("7,00"));
    enter(form, QStringLiteral("peni"), typed);
    AbstractPaymentFieldView* penalty = form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("peni"));
    // The least amount: the provider's 10, its commission of at least 5 and
    // the penalty on top.
    QCOMPARE(Utillity::toCents(run.scheme->minAmount()), Utillity::toCents(15 + (readable ? amount : 7)));
    QCOMPARE(form->isButtonEnable(), readable);
    QCOMPARE(form->isSecondButtonEnable(), readable);
    QCOMPARE(penalty->message().isEmpty(), readable);
    QCOMPARE(penalty->isMarked(), !readable);
    QCOMPARE(press(form, "pushButtonMain"), readable);
    if (!readable)
        QCOMPARE(run.fixture.payments(), QStringList());
}

QTEST_MAIN(TestTypedMoney)
#include "tst_typedmoney.moc"
