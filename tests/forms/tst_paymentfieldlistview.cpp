/*
 * Drives the payment form's list of field editors the way an operator does and reads back what it
 * holds. A Field description goes into the view, which makes an editor for its type; keys or set
 * values then change the editor, and the result is read from the view's fields, its
 * paymentFieldChanged signal and the editor's message, mark and validity. Each test builds its own
 * view, so no state passes between them. Tests with a _data partner run once for each of its rows.
 * Checks of real focus or visibility need the view shown first.
 */
#include <forms/imagepaymentfieldview.h>
#include <forms/labelfieldview.h>
#include <forms/listpaymentfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/customcombobox.h>
#include <forms/smartlayout.h>
#include <forms/textpaymentfieldview.h>

#include <support/eventwaits.h>
#include <support/typedkeys.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Fills the parts of a description the tests care about. The caption is made from the name, so
// "account" gets "account caption". A maxLength of 0 sets no limit: the email field further down
// has it and takes an address of 18 characters.
Field makeField(const QString& name, const QString& type, bool required = false, int minLength = 0,
                int maxLength = 0, const QString& format = QString(), const QString& regexp = QString())
{
    Field field;
    field.name = name;
    field.caption = name + QStringLiteral(" caption");
    field.type = type;
    field.required = required;
    field.minLength = minLength;
    field.maxLength = maxLength;
    field.format = format;
    field.regexp = regexp;
    return field;
}

// As the catalogue gives a list: each entry's key as its name, its text as
// its value.
Field cityField()
{
    // Required and without a value or default, so a list made from it starts with nothing chosen.
    // Tests that need a choice set value or defaultValue on their copy.
    Field field = makeField(QStringLiteral("city"), QStringLiteral("list"), true);
    field.variants = {Attribute(QStringLiteral("77"), QStringLiteral("Moscow")),
                      Attribute(QStringLiteral("16"), QStringLiteral("Kazan"))};
    return field;
}

// Gives null when the name is unknown or belongs to a list or image field, as qobject_cast passes
// null on. The tests use the result directly, so the name must be that of a text or number field.
QLineEdit* lineEditOf(PaymentFieldListView& view, const QString& name)
{
    auto* editor = qobject_cast<TextPaymentFieldView*>(view.getPaymentFieldViewByName(name));
    return editor ? editor->lineEdit() : nullptr;
}

// Presses one key by its name ("End", "Tab"...), or types the character.
void press(QWidget* widget, const QString& key)
{
    // A string missing from this table is typed as text, so a new named key has to be added here
    // before a row can use it.
    static const QHash<QString, Qt::Key> named = {
        {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Home"), Qt::Key_Home},
        {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("Backspace"), Qt::Key_Backspace},
        {QStringLiteral("Delete"), Qt::Key_Delete}};
    if (named.contains(key))
        QTest::keyClick(widget, named.value(key));
    else
        TestSupport::typeKeys(widget, key);
}

} // namespace

class TestPaymentFieldListView : public QObject
{
    Q_OBJECT

private slots:
    void oneEditorPerFieldByType();
    void labelRowsAreShownButNotFields();
    void editsAreReportedWithNameAndValue();
    void validityFollowsFieldRules();
    void noKeyIsDroppedInSilence_data();
    void noKeyIsDroppedInSilence();
    void maskedPhoneKeyByKey_data();
    void maskedPhoneKeyByKey();
    void lockedFieldSaysItIsLocked();
    void moneyFieldTakesMoney_data();
    void moneyFieldTakesMoney();
    void listShowsTextsAndHoldsThem();
    void listWithoutFieldsSaysSo();
    void maskedValues_data();
    void maskedValues();
    void readOnlyLocksEditors();
    void imageFieldAsksAndIsFilled();
    void messagesAndMarks();
    void customerPhoneOrEmail();
    void externalLayoutTakesTheRows();
    void minVisibleFieldsKeepsRoom();
    void catalogueTextsAreNeverRichText();
};

// The type alone picks the editor class, and editors keep the order in which fields were added,
// also across the list call and the single call.
void TestPaymentFieldListView::oneEditorPerFieldByType()
{
    PaymentFieldListView view;
    FieldList fields;
    Field account = makeField(QStringLiteral("account"), QStringLiteral("number"), true, 1, 10);
    account.value = QStringLiteral("123");
    fields.addField(account);
    fields.addField(cityField());
    // Written with a capital here and as "image" in the image test: both must give the image
    // editor.
    fields.addField(makeField(QStringLiteral("scan"), QStringLiteral("Image")));
    view.addPaymentFieldList(fields);
    view.addPaymentField(makeField(QStringLiteral("comment"), QStringLiteral("text")));

    const auto editors = view.fieldViews();
    QCOMPARE(editors.size(), 4);
    QVERIFY(qobject_cast<TextPaymentFieldView*>(editors.at(0)));
    QVERIFY(qobject_cast<ListPaymentFieldView*>(editors.at(1)));
    QVERIFY(qobject_cast<ImagePaymentFieldView*>(editors.at(2)));
    QVERIFY(qobject_cast<TextPaymentFieldView*>(editors.at(3)));
    QCOMPARE(editors.at(0)->objectName(), QStringLiteral("FieldView"));
    QCOMPARE(editors.at(0)->inputWidget()->objectName(), QStringLiteral("input"));
    QCOMPARE(editors.at(0)->caption(), QStringLiteral("account caption"));

    QCOMPARE(view.getPaymentFieldViewByName(QStringLiteral("city")), editors.at(1));
    // An unknown name gives null and not some default editor.
    QVERIFY(!view.getPaymentFieldViewByName(QStringLiteral("PhoneSender")));

    const FieldList entered = view.fields();
    QCOMPARE(entered.size(), 4);
    QCOMPARE(entered.fieldValue(QStringLiteral("account")), QStringLiteral("123"));
    QCOMPARE(entered.at(0).maxLength, 10);

    // The made editor holds the field but is not added anywhere.
    AbstractPaymentFieldView* made = PaymentFieldListView::createFieldViewFromField(account);
    // An editor made this way has no parent, so whoever asks for it owns it and has to delete it,
    // as is done here.
    QCOMPARE(made->paymentField().value, QStringLiteral("123"));
    QVERIFY(!made->parent());
    delete made;
}

// A label row is placed in the view and belongs to it, but it holds no value. With one label and
// one text field, both fieldViews() and fields() must count 1, otherwise the label would be handed
// on as an entered field.
void TestPaymentFieldListView::labelRowsAreShownButNotFields()
{
    PaymentFieldListView view;
    auto* row = new LabelFieldView;
    row->setCaption(QStringLiteral("Arrears"));
    row->textLabel()->setText(QStringLiteral("<b>120.00</b>"));
    view.addFieldView(row);
    view.addPaymentField(makeField(QStringLiteral("account"), QStringLiteral("text")));
    QVERIFY(view.isAncestorOf(row));
    QCOMPARE(view.fieldViews().size(), 1);
    QCOMPARE(view.fields().size(), 1);
    QCOMPARE(row->textLabel()->objectName(), QStringLiteral("input"));
}

void TestPaymentFieldListView::editsAreReportedWithNameAndValue()
{
    PaymentFieldListView view;
    view.addPaymentField(makeField(QStringLiteral("code"), QStringLiteral("number"), true, 1, 30));
    QSignalSpy changed(&view, SIGNAL(paymentFieldChanged(QString,QString)));
    // The spy looks the signal up by its text, so a changed signature shows only at run time; this
    // check catches it before the counts do.
    QVERIFY(changed.isValid());
    QTest::keyClicks(lineEditOf(view, QStringLiteral("code")), QStringLiteral("42"));
    // One report for each key: "4" first, then "42". The last report carries the whole value and
    // not just the new character.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("code"));
    QCOMPARE(changed.last().at(1).toString(), QStringLiteral("42"));
    QCOMPARE(view.fields().fieldValue(QStringLiteral("code")), QStringLiteral("42"));
}

void TestPaymentFieldListView::validityFollowsFieldRules()
{
    PaymentFieldListView view;
    view.addPaymentField(makeField(QStringLiteral("LastName"), QStringLiteral("text"), true, 1, 255));
    // Has a minimum length of 1 but is optional. Left empty throughout, it must not make the view
    // invalid: the length rule counts only once something is entered.
    view.addPaymentField(makeField(QStringLiteral("MiddleName"), QStringLiteral("text"), false, 1, 255));
    // An empty text does not match this pattern either, yet the view is valid below while the
    // field is empty. The pattern is held against entered text only.
    view.addPaymentField(makeField(QStringLiteral("email"), QStringLiteral("text"), false, 0, 0, QString(),
                                   QStringLiteral("[^@]+@[^@]+")));
    // The required last name is still empty, and one bad field is enough to make the whole view
    // invalid.
    QVERIFY(!view.isValid());
    QString error;
    QVERIFY(!view.getPaymentFieldViewByName(QStringLiteral("LastName"))->isValid(&error));
    QVERIFY(!error.isEmpty());

    lineEditOf(view, QStringLiteral("LastName"))->setText(QStringLiteral("Ivanov"));
    QVERIFY(view.isValid());
    lineEditOf(view, QStringLiteral("email"))->setText(QStringLiteral("not an address"));
    QVERIFY(!view.isValid());
    lineEditOf(view, QStringLiteral("email"))->setText(QStringLiteral("client@example.org"));
    QVERIFY(view.isValid());
}

// Each row gives a field, the keys typed and what must come of them. Without a mask each key stays
// in the value and the message judges the whole text; with a mask the refused key is missing from
// the value and the message names it. An empty message means nothing was wrong.
void TestPaymentFieldListView::noKeyIsDroppedInSilence_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    // A text longer than the field takes stays, and is said wrong.
    QTest::newRow("text at its length") << "text" << 10 << "" << "0000000001" << "0000000001" << "";
    // Eleven characters against a limit of ten: all eleven stay in the value.
    QTest::newRow("text past its length") << "text" << 10 << "" << "00000000012" << "00000000012"
                                          << "At most 10 characters";
    QTest::newRow("number past its length") << "number" << 5 << "" << "123456" << "123456" << "At most 5 characters";
    QTest::newRow("letter in a number") << "number" << 5 << "" << "12a34" << "12a34" << "Digits only";
    // A number field holds a phone, an account, a code: no decimal mark.
    QTest::newRow("comma in a number") << "number" << 5 << "" << "12," << "12," << "Digits only";
    // Twelve characters are within the limit of 15, so the point is the only thing wrong.
    QTest::newRow("phone with a point") << "number" << 15 << "" << "7916123456.5" << "7916123456.5"
                                        << "Digits only";
    // A mask drops the key it cannot take, and says which and why, also
    // after the next key is taken.
    QTest::newRow("mask full") << "text" << 0 << "000000;0;*" << "1234567" << "123456"
                               << "At most 6 characters: \"7\" was not typed";
    // The format has parts split by semicolons: first the mask, then 0 or 1 for leaving the mask's
    // own characters out of the value or keeping them.
    QTest::newRow("letter in a digit mask") << "text" << 0 << "000000;0;*" << "12a" << "12"
                                            << "Digits only: \"a\" was not typed";
    QTest::newRow("the next key taken") << "text" << 0 << "000000;0;*" << "12a3" << "123"
                                        << "Digits only: \"a\" was not typed";
    // A key the mask takes further on goes there.
    QTest::newRow("digit past the letters") << "text" << 0 << "AA-000;0;*" << "A1" << "A1" << "";
    // The three digits fill their places, and behind them stand only letter places, so the "4" has
    // nowhere to go.
    QTest::newRow("digit where letters come") << "text" << 0 << "000-AA;0;*" << "1234" << "123"
                                              << "Letters only: \"4\" was not typed";
    // "D" and "d" take the digits 1 to 9: a zero there is refused as such,
    // never carried on to a later place that takes it.
    const QString zero = QStringLiteral("Digits from 1 to 9 only: \"0\" was not typed");
    // The two places behind "D" would take a zero, yet the value must stay empty.
    QTest::newRow("zero where 1 to 9 must stand") << "text" << 0 << "D00;0;*" << "0" << "" << zero;
    // The zero is refused at the first place, then the 5 is taken there, so the value is "5" and
    // the message about the zero stays.
    QTest::newRow("zero where 1 to 9 may stand") << "text" << 0 << "d00;0;*" << "05" << "5" << zero;
    // Once the 1 stands in the first place, a zero is welcome in the next one.
    QTest::newRow("zero after 1 to 9") << "text" << 0 << "D00;0;*" << "10" << "10" << "";
}

void TestPaymentFieldListView::noKeyIsDroppedInSilence()
{
    QFETCH(QString, type);
    QFETCH(int, maxLength);
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(QString, message);
    PaymentFieldListView view;
    view.addPaymentField(makeField(QStringLiteral("code"), type, true, 1, maxLength, format));
    AbstractPaymentFieldView* editor = view.getPaymentFieldViewByName(QStringLiteral("code"));
    QLineEdit* edit = lineEditOf(view, QStringLiteral("code"));
    edit->setFocus();
    QTest::keyClicks(edit, typed);

    // What is taken is what the field shows; what it cannot take is said
    // under it.
    QCOMPARE(editor->value(), value);
    QCOMPARE(view.fields().fieldValue(QStringLiteral("code")), value);
    QCOMPARE(editor->message(), message);
    // Only without a mask must the shown text equal the typed one and the mark follow the message.
    // In a masked field a refused key is missing from the text.
    if (format.isEmpty()) {
        QCOMPARE(edit->text(), typed);
        QCOMPARE(editor->isValid(), message.isEmpty());
        QCOMPARE(editor->isMarked(), !message.isEmpty());
    }
    // Taking a key back from a text too long makes it one the field takes.
    if (message.startsWith(QLatin1String("At most")) && format.isEmpty()) {
        // The rows that come here are one character over, 11 of 10 or 6 of 5, so a single
        // Backspace is enough. A row further over the limit would need more.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(editor->message(), QString());
        QVERIFY(editor->isValid());
        QVERIFY(!editor->isMarked());
    }
}

// Each row holds three lists of equal length: the key, the text shown after it and the message
// after it. The test walks them by one index, so an added key needs an entry in the other two as
// well.
void TestPaymentFieldListView::maskedPhoneKeyByKey_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("messages");

    // A phone as the catalogue gives it, "(000) 000-00-00", the cursor put
    // where the operator puts it, then one key after another.
    const QString empty = QStringLiteral("(   )    -  -  ");
    const QString full = QStringLiteral("(916) 123-45-67");
    const QStringList fullKeys = {"9", "1", "6", "1", "2", "3", "4", "5", "6", "7"};
    // Entry i is the display after i + 1 digits of fullKeys. Open places show as blanks and the
    // mask's own characters stay, so each text is 15 characters long.
    const QStringList filling = {"(9  )    -  -  ", "(91 )    -  -  ", "(916)    -  -  ", "(916) 1  -  -  ",
                                 "(916) 12 -  -  ", "(916) 123-  -  ", "(916) 123-4 -  ", "(916) 123-45-  ",
                                 "(916) 123-45-6 ", full};
    QStringList quiet;
    // One empty message for each digit, so that rows which start by filling the field can append
    // their own endings.
    for (int i = 0; i < fullKeys.size(); ++i)
        quiet << QString();

    // A digit goes to the first open place wherever the cursor stands.
    QTest::newRow("End, then digits") << QStringList{"End", "9", "1", "6"}
                                      << QStringList{empty, filling.at(0), filling.at(1), filling.at(2)}
                                      << QStringList{"", "", "", ""};
    // "End" changes nothing on screen, so the second filling stands twice. The 6 must still land
    // next to the 1 and not at the far end.
    QTest::newRow("End between digits") << QStringList{"9", "1", "End", "6"}
                                        << QStringList{filling.at(0), filling.at(1), filling.at(1), filling.at(2)}
                                        << QStringList{"", "", "", ""};
    // A digit typed over one typed before replaces it.
    QTest::newRow("a digit corrected") << fullKeys + QStringList{"Home", "8"} << filling + QStringList{full, "(816) 123-45-67"}
                                       << quiet + QStringList{"", ""};
    // A refused key stays said while the operator types on, until the
    // keyboard leaves the field.
    const QString comma = QStringLiteral("Digits only: \",\" was not typed");
    QTest::newRow("a comma among digits") << QStringList{"1", ",", "5", "Tab"}
                                          << QStringList{"(1  )    -  -  ", "(1  )    -  -  ", "(15 )    -  -  ",
                                                         "(15 )    -  -  "}
                                          << QStringList{"", comma, comma, ""};
    const QString letter = QStringLiteral("Digits only: \"a\" was not typed");
    // Backspace takes away the 9, the last digit that was accepted. The refused letter never stood
    // in the field, and its message stays until Tab.
    QTest::newRow("a letter, then Backspace") << QStringList{"9", "a", "Backspace", "Tab"}
                                              << QStringList{filling.at(0), filling.at(0), empty, empty}
                                              << QStringList{"", letter, letter, ""};
    const QString tooMany = QStringLiteral("At most 10 characters: \"8\" was not typed");
    // The cursor stands behind the last digit, so an eleventh one is refused. In the corrected row
    // above, "Home" puts it on a filled place first, and there the digit replaces the old one.
    QTest::newRow("a full field") << fullKeys + QStringList{"8", "End", "Tab"} << filling + QStringList{full, full, full}
                                  << quiet + QStringList{tooMany, tooMany, ""};
}

void TestPaymentFieldListView::maskedPhoneKeyByKey()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, messages);
    PaymentFieldListView view;
    view.addPaymentField(makeField(QStringLiteral("account"), QStringLiteral("number"), true, 10, 10,
                                   QStringLiteral("(000) 000-00-00;0")));
    // Gives Tab somewhere to go: without a second field the keyboard focus could not leave the
    // first, and the message would not be cleared.
    view.addPaymentField(makeField(QStringLiteral("comment"), QStringLiteral("text")));
    view.show();
    // Widgets get real keyboard focus only in an active window, and the messages depend on focus
    // coming and going.
    QVERIFY(QTest::qWaitForWindowActive(&view, TestSupport::untilTheTestTimesOut));
    AbstractPaymentFieldView* editor = view.getPaymentFieldViewByName(QStringLiteral("account"));
    QLineEdit* edit = lineEditOf(view, QStringLiteral("account"));
    edit->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), TestSupport::untilTheTestTimesOut);

    for (int i = 0; i < keys.size(); ++i) {
        press(edit, keys.at(i));
        const QString step = QStringLiteral("key %1 \"%2\"").arg(i + 1).arg(keys.at(i));
        // displayText() is compared because it holds the blanks of open places, which text()
        // leaves out.
        QVERIFY2(edit->displayText() == shown.at(i), qPrintable(step + QStringLiteral(": ") + edit->displayText()));
        QVERIFY2(editor->message() == messages.at(i), qPrintable(step + QStringLiteral(": ") + editor->message()));
        // The value is the digits of what is shown: "(15 )    -  -  " gives "15".
        QCOMPARE(editor->value(), QString(shown.at(i)).remove(QRegularExpression(QStringLiteral("[^0-9]"))));
    }
}

void TestPaymentFieldListView::lockedFieldSaysItIsLocked()
{
    // The sender's phone after an identification: shown, not to be changed.
    PaymentFieldListView view;
    // One locked field without a mask and one with a mask, since both kinds must refuse keys in
    // the same way.
    Field phone = makeField(QStringLiteral("PhoneSender"), QStringLiteral("number"), true, 10, 15);
    phone.value = QStringLiteral("79161234567");
    view.addPaymentField(phone);
    Field masked = makeField(QStringLiteral("card"), QStringLiteral("number"), true, 16, 16,
                             QStringLiteral("0000 0000 0000 0000;0"));
    masked.value = QStringLiteral("4111111111111111");
    view.addPaymentField(masked);
    view.addPaymentField(makeField(QStringLiteral("comment"), QStringLiteral("text")));
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view, TestSupport::untilTheTestTimesOut));

    for (const QString& name : {QStringLiteral("PhoneSender"), QStringLiteral("card")}) {
        AbstractPaymentFieldView* editor = view.getPaymentFieldViewByName(name);
        editor->setReadOnly(true);
        QLineEdit* edit = lineEditOf(view, name);
        const QString before = edit->displayText();
        edit->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), TestSupport::untilTheTestTimesOut);
        QCOMPARE(editor->message(), QString());
        // "End" has to come first, while there is no message yet: it shows that moving the cursor
        // raises none. "Home" comes after two refused keys and shows that moving does not clear
        // one either.
        for (const QString& key : {QStringLiteral("End"), QStringLiteral("5"), QStringLiteral("Backspace"),
                                   QStringLiteral("Home"), QStringLiteral("Delete")}) {
            press(edit, key);
            QCOMPARE(edit->displayText(), before);
            // Moving the cursor changes nothing and says nothing new.
            QCOMPARE(editor->message(), key == QLatin1String("End") ? QString()
                                                                     : QStringLiteral("This field cannot be changed"));
        }
        // A refused change is no fault of the value, so the field gets a message but no mark.
        QVERIFY(!editor->isMarked());
        press(edit, QStringLiteral("Tab"));
        QVERIFY(!edit->hasFocus());
        QCOMPARE(editor->message(), QString());
    }
}

void TestPaymentFieldListView::moneyFieldTakesMoney_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    QTest::newRow("groups") << "2 000" << "2000.00" << "";
    QTest::newRow("a comma and groups") << "12 345,50" << "12345.50" << "";
    // Eleven characters typed where ten are allowed, but the amount is only 12.00: the limit is
    // held against the amount and not against the keys.
    QTest::newRow("longer than the field, leading zeros") << "00000000012" << "12.00" << "";
    // Ten characters leave seven digits, a point and two decimals, so the largest amount is
    // 9999999.99. The value is still put into plain form although it is too large.
    QTest::newRow("more than the field takes") << "99999999999" << "99999999999.00" << "At most 9\u00a0999\u00a0999.99";
    QTest::newRow("a space out of the groups")
        << "20 00" << "20 00" << "A space only parts groups of three digits. For example: 1\u00a0000,50";
    QTest::newRow("letters") << "12x" << "12x"
                             << "An amount holds only digits, a comma or a point before the kopecks and spaces "
                                "between thousands. For example: 1\u00a0000,50";
}

void TestPaymentFieldListView::moneyFieldTakesMoney()
{
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // The pattern has no place for a space, yet "2 000" must be valid, so the typed text itself is
    // not what it is held against.
    Field penalty = makeField(QStringLiteral("peni"), QStringLiteral("text"), false, 1, 10, QString(),
                              QStringLiteral("^[0-9]+([.,][0-9]{1,2})?$"));
    penalty.money = true;
    PaymentFieldListView view;
    view.addPaymentField(penalty);
    QSignalSpy changed(&view, SIGNAL(paymentFieldChanged(QString,QString)));
    AbstractPaymentFieldView* editor = view.getPaymentFieldViewByName(QStringLiteral("peni"));
    QLineEdit* edit = lineEditOf(view, QStringLiteral("peni"));
    edit->setFocus();
    QTest::keyClicks(edit, typed);

    // Every key stays; what goes on is the amount's plain form, or the text
    // as typed while it is no amount.
    QCOMPARE(edit->text(), typed);
    // One report for each key, also when the amount stays the same, as with the leading zeros of
    // "00000000012".
    QCOMPARE(changed.count(), typed.size());
    QCOMPARE(changed.last().at(1).toString(), value);
    QCOMPARE(view.fields().fieldValue(QStringLiteral("peni")), value);
    QCOMPARE(editor->message(), message);
    QCOMPARE(editor->isValid(), message.isEmpty());
    QCOMPARE(editor->isMarked(), !message.isEmpty());
    QCOMPARE(view.isValid(), message.isEmpty());

    // A value handed in is shown as money is shown; a text that is no
    // amount stays as it came, and says why.
    PaymentFieldListView prefilled;
    // Set before the field is added, because the editor takes its first value from the description
    // it is made from.
    penalty.value = QStringLiteral("00,00");
    prefilled.addPaymentField(penalty);
    QCOMPARE(lineEditOf(prefilled, QStringLiteral("peni"))->text(), QStringLiteral("0.00"));
    QCOMPARE(prefilled.fields().fieldValue(QStringLiteral("peni")), QStringLiteral("0.00"));
    prefilled.getPaymentFieldViewByName(QStringLiteral("peni"))->setValue(QStringLiteral("1000.50"));
    // The shown text gets a no-break space between thousands, while the value handed in has none.
    QCOMPARE(lineEditOf(prefilled, QStringLiteral("peni"))->text(), QStringLiteral("1\u00a0000.50"));
    // Qt's own number reading would take "1e3" as 1000; here it is no amount and must stay as
    // text.
    prefilled.getPaymentFieldViewByName(QStringLiteral("peni"))->setValue(QStringLiteral("1e3"));
    QCOMPARE(lineEditOf(prefilled, QStringLiteral("peni"))->text(), QStringLiteral("1e3"));
}

// The list shows each entry's text and also holds that text as its value; the key is reached only
// through getCurrentAttributeName().
void TestPaymentFieldListView::listShowsTextsAndHoldsThem()
{
    PaymentFieldListView view;
    view.addPaymentField(cityField());
    auto* editor = qobject_cast<ListPaymentFieldView*>(view.getPaymentFieldViewByName(QStringLiteral("city")));
    QVERIFY(editor);
    CustomComboBox* combo = editor->comboBox();
    // Two entries give a count of 2, so the placeholder is not a row of its own and the indexes
    // match the catalogue's order.
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Moscow"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Kazan"));
    QVERIFY(combo->isPlaceholderShown());
    // The field is required, and a shown placeholder does not count as a choice.
    QVERIFY(!view.isValid());

    QSignalSpy changed(&view, SIGNAL(paymentFieldChanged(QString,QString)));
    combo->setCurrentIndex(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().at(1).toString(), QStringLiteral("Kazan"));
    QCOMPARE(editor->paymentField().shownValue(), QStringLiteral("Kazan"));
    // The choice was reported as "Kazan"; its key "16" is looked up from the field afterwards.
    QCOMPARE(editor->paymentField().getCurrentAttributeName(), QStringLiteral("16"));
    QVERIFY(view.isValid());

    // A value selects by the entry's value, then by its key; the default
    // when no value.
    Field byKey = cityField();
    byKey.value = QStringLiteral("77");
    Field byDefault = cityField();
    byDefault.defaultValue = QStringLiteral("16");
    PaymentFieldListView other;
    other.addPaymentField(byKey);
    // "77" is no entry's text, so it is found as a key and the value becomes the text that goes
    // with it.
    QCOMPARE(other.fields().at(0).value, QStringLiteral("Moscow"));
    PaymentFieldListView third;
    third.addPaymentField(byDefault);
    // No value was handed in, so the default counts. It is a key as well, and it turns into
    // "Kazan".
    QCOMPARE(third.fields().at(0).value, QStringLiteral("Kazan"));
    QCOMPARE(qobject_cast<ListPaymentFieldView*>(third.fieldViews().at(0))->comboBox()->currentText(),
             QStringLiteral("Kazan"));
}

void TestPaymentFieldListView::listWithoutFieldsSaysSo()
{
    PaymentFieldListView view;
    view.show();
    QCOMPARE(view.emptyNote(), QStringLiteral("No fields came for this form: there is nothing to fill in."));
    // With no fields there is nothing to refuse, so an empty view is valid, and only the note
    // tells that something is missing.
    QVERIFY(view.isValid());
    view.addPaymentField(cityField());
    QVERIFY(view.emptyNote().isEmpty());
}

// The middle part of the format decides the value: 0 hands on only the typed characters, 1 keeps
// the mask's own ones.
void TestPaymentFieldListView::maskedValues_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::newRow("sms code") << "000000;0;*" << "123456" << "123456";
    QTest::newRow("passport, typed characters only") << "99 99 \u2116 999 999;0;*" << "1234567890" << "1234567890";
    QTest::newRow("date with its dots") << "00.00.0000;1;." << "12031990" << "12.03.1990";
    // Day and month come with the dots behind them, and the open places of the year leave nothing
    // in the value.
    QTest::newRow("part of a date") << "00.00.0000;1;." << "1203" << "12.03.";
    // The mask's dots alone are no entry: the value must be empty, not "..".
    QTest::newRow("nothing typed") << "00.00.0000;1;." << "" << "";
}

void TestPaymentFieldListView::maskedValues()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    PaymentFieldListView view;
    view.addPaymentField(makeField(QStringLiteral("masked"), QStringLiteral("text"), false, 0, 128, format));
    QLineEdit* edit = lineEditOf(view, QStringLiteral("masked"));
    edit->setFocus();
    // Puts the cursor at the start without selecting, so that the first key meets the first place
    // of the mask wherever focus left the cursor.
    edit->home(false);
    QTest::keyClicks(edit, typed);
    QCOMPARE(view.fields().fieldValue(QStringLiteral("masked")), value);

    // A value handed in shows in the mask and reads back the same.
    PaymentFieldListView prefilled;
    Field field = makeField(QStringLiteral("masked"), QStringLiteral("text"), false, 0, 128, format);
    // The expected value is handed in again, dots included. "12.03." must come back as "12.03."
    // with no dot doubled or lost.
    field.value = value;
    prefilled.addPaymentField(field);
    QCOMPARE(prefilled.fields().fieldValue(QStringLiteral("masked")), value);
}

void TestPaymentFieldListView::readOnlyLocksEditors()
{
    PaymentFieldListView view;
    view.addPaymentField(makeField(QStringLiteral("bill_number"), QStringLiteral("text")));
    view.addPaymentField(cityField());
    // A lock on one editor leaves the others open, which the check on the city list shows.
    view.getPaymentFieldViewByName(QStringLiteral("bill_number"))->setReadOnly(true);
    QVERIFY(lineEditOf(view, QStringLiteral("bill_number"))->isReadOnly());
    QVERIFY(view.getPaymentFieldViewByName(QStringLiteral("city"))->inputWidget()->isEnabled());
    view.setReadOnly(true);
    // A text editor is locked by its line edit's read-only state; the list's input is disabled
    // instead. Code that asks whether a field is locked should use isReadOnly() on the editor,
    // which covers the list too.
    QVERIFY(!view.getPaymentFieldViewByName(QStringLiteral("city"))->inputWidget()->isEnabled());
    QVERIFY(view.getPaymentFieldViewByName(QStringLiteral("city"))->isReadOnly());
    // Unlocking the view also opens the bill number that was locked on its own: the view keeps no
    // memory of single locks.
    view.setReadOnly(false);
    QVERIFY(!lineEditOf(view, QStringLiteral("bill_number"))->isReadOnly());
}

void TestPaymentFieldListView::imageFieldAsksAndIsFilled()
{
    PaymentFieldListView view;
    view.addPaymentField(makeField(QStringLiteral("scan"), QStringLiteral("image"), true));
    auto* editor = qobject_cast<ImagePaymentFieldView*>(view.getPaymentFieldViewByName(QStringLiteral("scan")));
    QVERIFY(editor);
    // isVisible() is false for any child of a window not shown, so the button checks below need
    // this call.
    view.show();
    QSignalSpy edit(editor, SIGNAL(editImageField(QString,QString)));
    QSignalSpy remove(editor, SIGNAL(removeImageField(QString,QString)));
    QSignalSpy changed(&view, SIGNAL(paymentFieldChanged(QString,QString)));
    QVERIFY(edit.isValid() && remove.isValid());
    auto* select = editor->findChild<QPushButton*>(QStringLiteral("buttonSelect"));
    auto* removeButton = editor->findChild<QPushButton*>(QStringLiteral("buttonRemove"));
    QVERIFY(!removeButton->isVisible());

    QTest::mouseClick(select, Qt::LeftButton);
    // A click only asks: the signal carries the field's name and caption, the value stays empty
    // and the required field stays invalid. The receiver has to choose a picture and hand its path
    // to setImageFieldValue().
    QCOMPARE(edit.count(), 1);
    QCOMPARE(edit.at(0).at(0).toString(), QStringLiteral("scan"));
    QCOMPARE(edit.at(0).at(1).toString(), QStringLiteral("scan caption"));
    QVERIFY(!view.isValid());

    editor->setImageFieldValue(QStringLiteral("/docs/page.png"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).toString(), QStringLiteral("/docs/page.png"));
    QVERIFY(view.isValid());
    QVERIFY(removeButton->isVisible());
    QTest::mouseClick(removeButton, Qt::LeftButton);
    QCOMPARE(remove.count(), 1);
    // Here the second argument is the current path and not the caption as in editImageField.
    QCOMPARE(remove.at(0).at(1).toString(), QStringLiteral("/docs/page.png"));

    // Taking the value away is a separate call made by whoever handles the request; an empty path
    // hides the remove button again.
    editor->setImageFieldValue(QString());
    QVERIFY(!removeButton->isVisible());
    editor->setReadOnly(true);
    QVERIFY(!select->isVisible());
}

// Mark and message are set by separate calls and have to be cleared by separate calls too. Both
// are put here from outside, without the field's own rules being asked.
void TestPaymentFieldListView::messagesAndMarks()
{
    PaymentFieldListView view;
    view.addPaymentField(makeField(QStringLiteral("account"), QStringLiteral("text")));
    AbstractPaymentFieldView* editor = view.getPaymentFieldViewByName(QStringLiteral("account"));
    editor->setMarked(true, QStringLiteral("Not valid account"));
    editor->setMessage(QStringLiteral("Not valid account"), QString());
    QVERIFY(editor->isMarked());
    QCOMPARE(editor->message(), QStringLiteral("Not valid account"));
    QCOMPARE(editor->inputWidget()->toolTip(), QStringLiteral("Not valid account"));
    editor->setMarked(false, QString());
    editor->setMessage(QString(), QString());
    QVERIFY(!editor->isMarked());
    QVERIFY(editor->message().isEmpty());
    // The percent sign has to come back as it was given.
    editor->setDescription(QStringLiteral("Discount 50%"), QString());
    QCOMPARE(editor->description(), QStringLiteral("Discount 50%"));
}

void TestPaymentFieldListView::customerPhoneOrEmail()
{
    PaymentsFieldListViewWithCustomerPhone view;
    view.addPaymentField(makeField(QStringLiteral("account"), QStringLiteral("text"), true));
    lineEditOf(view, QStringLiteral("account"))->setText(QStringLiteral("1"));
    QVERIFY(view.isValid());
    // The contact row is shown but not counted: only the account is among the fields, so code that
    // needs the contact has to ask for it by its own accessor.
    QCOMPARE(view.fields().size(), 1);
    QCOMPARE(view.fieldViews().size(), 1);

    QSignalSpy contact(&view, SIGNAL(phoneOrEmailChanged(QString)));
    QSignalSpy changed(&view, SIGNAL(paymentFieldChanged(QString,QString)));
    QVERIFY(contact.isValid());
    auto* phoneEdit = qobject_cast<TextPaymentFieldView*>(view.customerPhoneOrEmailView())->lineEdit();
    QTest::keyClicks(phoneEdit, QStringLiteral("+7912"));
    QCOMPARE(contact.last().at(0).toString(), QStringLiteral("+7912"));
    // An edit of the contact row sends both signals, its own and the common one, so a listener to
    // paymentFieldChanged hears of it too.
    QCOMPARE(changed.count(), contact.count());
    // "+7912" is too short for a phone, and a wrong contact makes the whole view invalid. The
    // seven further digits complete it.
    QVERIFY(!view.isValid());
    QTest::keyClicks(phoneEdit, QStringLiteral("3456789"));
    QVERIFY(view.isValid());

    view.setCustomerPhoneOrEmail(QStringLiteral("client@example.org"));
    QCOMPARE(view.customerPhoneOrEmail(), QStringLiteral("client@example.org"));
    // Setting the contact from code is reported just like typing it.
    QCOMPARE(contact.last().at(0).toString(), QStringLiteral("client@example.org"));
    QVERIFY(view.isValid());
    // The contact is optional, so clearing it makes the view valid again.
    view.setCustomerPhoneOrEmail(QString());
    QVERIFY(view.isValid());

    view.setReadOnly(true);
    // The view's lock reaches the contact row as well, although fieldViews() leaves it out.
    QVERIFY(phoneEdit->isReadOnly());

    const Field description = PaymentsFieldListViewWithCustomerPhone::getPhoneFieldDescription();
    // The static description carries the same name as the live row, so a caller can match the two
    // without having a view.
    QCOMPARE(description.name, view.customerPhoneOrEmailView()->fieldName());
    QVERIFY(!description.required);
}

// One field is added before the layout is exchanged and two after it. The earlier row must move
// into the new layout, and all three then fill its two columns from left to right.
void TestPaymentFieldListView::externalLayoutTakesTheRows()
{
    PaymentFieldListView view;
    view.setObjectName(QStringLiteral("PaymentTooltip"));
    view.addPaymentField(makeField(QStringLiteral("first"), QStringLiteral("text")));
    auto* layout = new SmartLayout(2);
    layout->setMargin(10);
    view.setExternalLayout(layout);
    QCOMPARE(view.fieldsLayout(), layout);
    view.addPaymentField(makeField(QStringLiteral("second"), QStringLiteral("text")));
    view.addPaymentField(makeField(QStringLiteral("third"), QStringLiteral("text")));
    auto* separator = new QLabel(QStringLiteral("---"));
    layout->addFullRowWidget(separator);
    layout->addStretch();

    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // Gives the column as x and the row as y, and leaves the spans in the variables outside for a
    // later check.
    const auto position = [&](QWidget* widget) {
        layout->getItemPosition(layout->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
        return QPoint(column, row);
    };
    QCOMPARE(position(view.getPaymentFieldViewByName(QStringLiteral("first"))), QPoint(0, 0));
    QCOMPARE(position(view.getPaymentFieldViewByName(QStringLiteral("second"))), QPoint(1, 0));
    QCOMPARE(position(view.getPaymentFieldViewByName(QStringLiteral("third"))), QPoint(0, 1));
    // The third field leaves row 1 half full. The separator takes a whole row, so it goes to row 2
    // and not into the free cell beside the field.
    QCOMPARE(position(separator), QPoint(0, 2));
    // Holds the span from the latest position() call, the one for the separator, so no other call
    // may come between the two lines.
    QCOMPARE(columnSpan, 2);
    QVERIFY(view.isAncestorOf(separator));
    // The margin set before the hand-over must stay: the view takes the layout as it is.
    QCOMPARE(layout->contentsMargins(), QMargins(10, 10, 10, 10));
}

void TestPaymentFieldListView::minVisibleFieldsKeepsRoom()
{
    PaymentFieldListView view;
    view.addPaymentField(makeField(QStringLiteral("one"), QStringLiteral("text")));
    // Measured before the minimum is set, as the height of the view with a single field.
    const int oneRow = view.minimumSizeHint().height();
    view.setMinVisibleFields(4);
    QCOMPARE(view.minVisibleFields(), 4);
    // Room for four fields must exceed three times the height for one, although only one field is
    // there. The exact height is left to the style and the layout.
    QVERIFY(view.minimumHeight() > 3 * oneRow);
}

void TestPaymentFieldListView::catalogueTextsAreNeverRichText()
{
    PaymentFieldListView view;
    Field field = makeField(QStringLiteral("account"), QStringLiteral("text"));
    // QLabel guesses the format by default and would treat this tag as markup and try to load the
    // picture. As plain text the tag is only shown as characters.
    field.caption = QStringLiteral("<img src=\"file:///etc/passwd\">Account");
    view.addPaymentField(field);
    auto* editor = view.getPaymentFieldViewByName(QStringLiteral("account"));
    QVERIFY(editor);
    editor->setDescription(QStringLiteral("<a href=\"http://x\">help</a>"), QString());
    editor->setMessage(QStringLiteral("<b>bad</b>"), QString());

    // Each label is looked up by its object name, and a missing one fails with that name, so a
    // renamed label cannot slip past the format check.
    for (const char* name : {"caption", "description", "message"}) {
        auto* label = editor->findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(label, name);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    // The caption comes back with its tags: they are neither removed nor escaped, only never read
    // as markup.
    QCOMPARE(editor->caption(), field.caption);
}

QTEST_MAIN(TestPaymentFieldListView)
#include "tst_paymentfieldlistview.moc"
