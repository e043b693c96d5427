#include "textpaymentfieldview.h"

#include <common/fieldmask.h>
#include <common/utillity.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <functional>

namespace {

// Whether the key types a character (and no shortcut).
bool typesCharacter(const QKeyEvent* event)
{
    return !event->text().isEmpty() && event->text().at(0).isPrint()
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Whether the key would change an editor's text.
bool editsText(const QKeyEvent* event)
{
    return typesCharacter(event) || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
           || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
}

// A line edit that says when a key changes nothing: a key typed while it is
// locked, or a character its mask does not take, reported with the display
// position it was typed at. A character goes to the first place still to
// fill wherever the cursor stands, unless the cursor stands on a character
// typed before, which it then replaces: Qt would drop every character typed
// past what is still to fill, and leave gaps before one typed further on.
class MaskedLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    std::function<void(int position, const QString& typed)> keyRefused;
    std::function<void()> lockedKeyPressed;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (isReadOnly()) {
            QLineEdit::keyPressEvent(event);
            if (editsText(event) && lockedKeyPressed)
                lockedKeyPressed();
            return;
        }
        const bool masked = !inputMask().isEmpty() && typesCharacter(event);
        if (masked && !hasSelectedText() && !standsOnTyped())
            moveCursorToFirstOpen(false);
        const int place = masked ? placeTypedInto() : -1;
        if (place >= 0 && isZeroRefusedAt(place, event->text().at(0))) {
            // Qt would carry it on to a later place that takes a zero.
            if (keyRefused)
                keyRefused(place, event->text());
            return;
        }
        const QString shown = displayText();
        const int cursor = cursorPosition();
        QLineEdit::keyPressEvent(event);
        if (masked && displayText() == shown && cursorPosition() == cursor && keyRefused)
            keyRefused(cursor, event->text());
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // A click places the cursor itself (mousePressEvent follows).
        if (event->reason() != Qt::MouseFocusReason && !hasSelectedText())
            moveCursorToFirstOpen(false);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        QLineEdit::mousePressEvent(event);
        // A click into the typed part stays there, to correct a character.
        if (!hasSelectedText())
            moveCursorToFirstOpen(true);
    }

private:
    // The mask's blank character and the kind of each display position;
    // false without a mask. Qt leaves the blank out of the mask it answers
    // when it is the space.
    bool maskPlaces(QChar* blank, QString* kinds) const
    {
        const QString mask = inputMask();
        if (mask.isEmpty())
            return false;
        const int separator = mask.lastIndexOf(QLatin1Char(';'));
        const bool blankGiven = separator > 0 && separator + 1 < mask.size();
        *blank = blankGiven ? mask.at(separator + 1) : QLatin1Char(' ');
        *kinds = FieldMask::kindsOf(mask);
        return true;
    }

    // Whether the first place to type into at or after the cursor holds a
    // character typed before.
    bool standsOnTyped() const
    {
        QChar blank;
        QString kinds;
        if (!maskPlaces(&blank, &kinds))
            return false;
        const QString shown = displayText();
        for (int i = cursorPosition(); i < shown.size() && i < kinds.size(); ++i) {
            if (!kinds.at(i).isNull())
                return shown.at(i) != blank;
        }
        return false;
    }

    // The place a character typed now goes to: the first place for a
    // character at or after the cursor (the selection's start); -1 past the
    // last.
    int placeTypedInto() const
    {
        QChar blank;
        QString kinds;
        if (!maskPlaces(&blank, &kinds))
            return -1;
        for (int i = hasSelectedText() ? selectionStart() : cursorPosition(); i < kinds.size(); ++i) {
            if (!kinds.at(i).isNull())
                return i;
        }
        return -1;
    }

    // A zero where the mask wants a digit from 1 to 9 ("D", or "d" where
    // one may stand): refused there, whatever places follow.
    bool isZeroRefusedAt(int place, QChar typed) const
    {
        QChar blank;
        QString kinds;
        if (!maskPlaces(&blank, &kinds) || place >= kinds.size())
            return false;
        const QChar kind = kinds.at(place);
        return (kind == QLatin1Char('D') || kind == QLatin1Char('d')) && typed.isNumber() && typed.digitValue() == 0;
    }

    // Puts the cursor on the first position still to fill; with onlyBack,
    // only when the cursor stands after it.
    void moveCursorToFirstOpen(bool onlyBack)
    {
        QChar blank;
        QString kinds;
        if (!maskPlaces(&blank, &kinds))
            return;
        const QString shown = displayText();
        for (int i = 0; i < shown.size() && i < kinds.size(); ++i) {
            if (!kinds.at(i).isNull() && shown.at(i) == blank) {
                if (!onlyBack || cursorPosition() > i)
                    setCursorPosition(i);
                return;
            }
        }
    }
};

} // namespace

TextPaymentFieldView::TextPaymentFieldView(QWidget* parent)
    : AbstractPaymentFieldView(parent)
    , m_lineEdit(new MaskedLineEdit(this))
{
    auto* edit = static_cast<MaskedLineEdit*>(m_lineEdit);
    edit->keyRefused = [this](int position, const QString& typed) {
        sayKeyRefused(tr("%1: \"%2\" was not typed").arg(maskRefusal(position), typed));
    };
    edit->lockedKeyPressed = [this] { sayKeyRefused(tr("This field cannot be changed")); };
    m_lineEdit->setMinimumHeight(40);
    setInputWidget(m_lineEdit);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &TextPaymentFieldView::reportValueChanged);
}

TextPaymentFieldView::~TextPaymentFieldView() = default;

QLineEdit* TextPaymentFieldView::lineEdit() const { return m_lineEdit; }

void TextPaymentFieldView::applyField(const Field& field)
{
    const QStringList parts = field.format.split(QLatin1Char(';'));
    m_money = field.money;
    // A mask would drop the keys of an amount typed its own way.
    m_mask = m_money ? QString() : parts.value(0);
    m_keepLiterals = parts.value(1) != QLatin1String("0");
    m_blank = parts.value(2).isEmpty() ? QLatin1Char(' ') : parts.value(2).at(0);
    // Neither a length nor a kind of character is enforced by dropping keys:
    // the field says what it cannot take.
    m_lineEdit->setInputMask(m_mask.isEmpty() ? QString() : m_mask + QLatin1Char(';') + m_blank);
}

QString TextPaymentFieldView::editorValue() const
{
    if (m_money) {
        const QString typed = m_lineEdit->text();
        if (typed.trimmed().isEmpty())
            return QString();
        bool amount = false;
        const double read = Utillity::readTypedAmount(typed, &amount);
        return amount ? Utillity::toPlainAmountText(read) : typed;
    }
    if (m_mask.isEmpty())
        return m_lineEdit->text();

    const QString shown = m_lineEdit->displayText();
    const QString kinds = FieldMask::kindsOf(m_mask);
    QString typed;
    QString withLiterals;
    for (int i = 0; i < shown.size() && i < kinds.size(); ++i) {
        const QChar c = shown.at(i);
        if (kinds.at(i).isNull()) {
            withLiterals.append(c);
        } else if (c != m_blank) {
            typed.append(c);
            withLiterals.append(c);
        }
    }
    if (typed.isEmpty())
        return QString();
    return m_keepLiterals ? withLiterals : typed;
}

QString TextPaymentFieldView::maskRefusal(int position) const
{
    const QString kinds = FieldMask::kindsOf(m_mask);
    int open = position;
    while (open < kinds.size() && kinds.at(open).isNull())
        ++open;
    if (open >= kinds.size()) {
        const int places = kinds.size() - kinds.count(QChar());
        return AbstractPaymentFieldView::tr("At most %n characters", nullptr, places);
    }
    switch (kinds.at(open).toLatin1()) {
    case '9':
    case '0':
    case '#':
        return AbstractPaymentFieldView::tr("Digits only");
    case 'D':
    case 'd':
        return tr("Digits from 1 to 9 only");
    case 'A':
    case 'a':
        return tr("Letters only");
    case 'N':
    case 'n':
        return tr("Letters and digits only");
    default:
        return tr("This character does not fit here");
    }
}

void TextPaymentFieldView::setEditorValue(const QString& value)
{
    if (value == editorValue())
        return;
    // An amount set into a money field is written as money is shown
    // everywhere else; the operator's own text is never rewritten.
    bool amount = false;
    const double read = m_money ? Utillity::readTypedAmount(value, &amount) : 0;
    m_lineEdit->setText(amount ? Utillity::toAmountText(read) : value);
}

void TextPaymentFieldView::applyReadOnly(bool readOnly)
{
    m_lineEdit->setReadOnly(readOnly);
}
