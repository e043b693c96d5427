#include "providertile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTextLayout>

namespace {

// The text broken where it first overflows the width, the rest on a second
// line elided to the width: nothing is cut off at the label's edge.
QString twoLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (first.isValid())
        first.setLineWidth(width);
    layout.endLayout();
    if (!first.isValid() || first.textLength() >= text.size())
        return text;
    const QString head = text.left(first.textLength()).trimmed();
    const QString rest = text.mid(first.textLength()).trimmed();
    return head + QLatin1Char('\n') + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
}

} // namespace

ProviderTile::ProviderTile(const QSize &size, int logoSize, QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("providerTile"));
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the tile (Space or Enter opens it); a click leaves the
    // keyboard where it was, in the search field say.
    setFocusPolicy(Qt::TabFocus);

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("providerLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFixedSize(logoSize, logoSize);
    m_logo->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("providerName"));
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Fixed places rather than a layout: a new name then costs no layout pass.
    const QMargins margins(8, 10, 8, 6);
    const int spacing = 6;
    m_logo->move((size.width() - logoSize) / 2, margins.top());
    const int nameTop = margins.top() + logoSize + spacing;
    m_name->setGeometry(margins.left(), nameTop, size.width() - margins.left() - margins.right(),
                        size.height() - nameTop - margins.bottom());

    // A copy: a receiver may give the tile another provider meanwhile.
    connect(this, &QPushButton::clicked, this, [this] {
        const Provider chosen = m_provider;
        emit providerChosen(chosen);
    });
}

ProviderTile::~ProviderTile() = default;

void ProviderTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

const Provider &ProviderTile::provider() const
{
    return m_provider;
}

void ProviderTile::setProvider(const Provider &provider, const QPixmap &logo)
{
    m_provider = provider;
    const QString caption = provider.getCaption();
    setToolTip(caption);
    m_logo->setPixmap(logo);
    // At most two lines of the name, the second elided; the whole name is in the tool tip.
    m_name->ensurePolished();
    m_name->setText(twoLines(caption, m_name->font(), m_name->width()));
}
