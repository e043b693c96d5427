#include "textpaymentfieldview.h"

#include <common/utillity.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <functional>

namespace {

// The input mask's character behind each display position: the kind of
// character it takes there, or a null character where it shows a literal.
QString maskKinds(const QString& mask)
{
    static const QString inputChars = QStringLiteral("AaNnXx90DdHhBb#");
    QString kinds;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
            kinds.append(QChar());
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')) {
            continue;
        } else {
            kinds.append(inputChars.contains(c) ? c : QChar());
        }
    }
    return kinds;
}

// A line edit whose cursor never lands past what is still to be typed into
// its mask: Qt would drop every digit typed there. A key its mask does not
// take is reported with the position it was typed at.
class MaskedLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    std::function<void(int position)> keyRefused;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString shown = displayText();
        const int cursor = cursorPosition();
        QLineEdit::keyPressEvent(event);
        const bool character = !event->text().isEmpty() && event->text().at(0).isPrint()
                               && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (character && !inputMask().isEmpty() && displayText() == shown && cursorPosition() == cursor
            && keyRefused)
            keyRefused(cursor);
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
    // Puts the cursor on the first position still to fill; with onlyBack,
    // only when the cursor stands after it.
    void moveCursorToFirstOpen(bool onlyBack)
    {
        const QString mask = inputMask();
        const int separator = mask.lastIndexOf(QLatin1Char(';'));
        if (separator <= 0)
            return;
        const QChar blank = mask.at(separator + 1 < mask.size() ? separator + 1 : separator);
        const QString kinds = maskKinds(mask.left(separator));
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
    static_cast<MaskedLineEdit*>(m_lineEdit)->keyRefused = [this](int position) {
        sayKeyRefused(maskRefusal(position));
    };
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
    const QString kinds = maskKinds(m_mask);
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
    const QString kinds = maskKinds(m_mask);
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
    case 'D':
    case 'd':
    case '#':
        return AbstractPaymentFieldView::tr("Digits only");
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
