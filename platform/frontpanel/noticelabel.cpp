/*
 * Shows a text cut to its first m_lines lines and closed by an ellipsis, until a click or a key
 * unfolds it. layOut builds the cut document; refold keeps it in m_folded for painting and for
 * finding links, and measure takes the folded height from it. m_folded is null when the text fits,
 * and showsFold decides whether this class or QLabel paints and handles the mouse. Heights are
 * cached by width and line count, so a change of text, font or margins must clear m_measured
 * before refold.
 */
#include "noticelabel.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <cmath>

namespace {

const QChar ellipsis(0x2026);

// Lays the document out and counts its lines.
int lineCount(const QTextDocument &document)
{
    document.size();
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

// Where the last of the document's first lines starts and where it ends,
// when more text follows; -1 for both when nothing follows.
struct LastLine
{
    int start = -1;
    int end = -1;
};

LastLine lastLineShown(const QTextDocument &document, int lines)
{
    // Asking for the size makes Qt lay the text out; the blocks' line counts depend on that.
    document.size();
    int counted = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const int here = layout->lineCount();
        if (counted + here > lines || (counted + here == lines && block.next().isValid())) {
            const QTextLine line = layout->lineAt(lines - counted - 1);
            // A line's start is relative to its block; the block's position turns it into a
            // document position.
            const int start = block.position() + line.textStart();
            return {start, start + line.textLength()};
        }
        counted += here;
    }
    return {};
}

} // namespace

NoticeLabel::NoticeLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Tab reaches every notice, the way it reaches the rows.
    setFocusPolicy(Qt::StrongFocus);
    // Mouse and key handlers clear this flag, let QLabel handle the event, then read the flag to
    // learn whether a link was opened instead of the fold being toggled.
    connect(this, &QLabel::linkActivated, this, [this] { m_nameOpened = true; });
    refold();
}

NoticeLabel::~NoticeLabel() = default;

void NoticeLabel::setText(const QString &text)
{
    if (text == QLabel::text())
        return;
    QLabel::setText(text);
    m_measured.clear();
    refold();
}

void NoticeLabel::setFoldedLines(int lines)
{
    if (lines == m_lines)
        return;
    m_lines = lines;
    refold();
    // The height reported to the layout depends on the number of lines, so the layout has to ask
    // again.
    updateGeometry();
}

bool NoticeLabel::isUnfolded() const
{
    return m_unfolded;
}

bool NoticeLabel::folds() const
{
    return m_folded != nullptr;
}

QString NoticeLabel::shownText() const
{
    return showsFold() ? m_folded->toPlainText() : wholeText();
}

int NoticeLabel::foldedHeight(int width, int lines) const
{
    return measure(width, lines).height;
}

int NoticeLabel::heightForWidth(int width) const
{
    return m_unfolded ? QLabel::heightForWidth(width) : foldedHeight(width, m_lines);
}

QSize NoticeLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    // Folding can only lower QLabel's own hint, and it is measured at the hinted width, not the
    // current one.
    if (!m_unfolded)
        hint.setHeight(qMin(hint.height(), foldedHeight(hint.width(), m_lines)));
    return hint;
}

QSize NoticeLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    if (!m_unfolded)
        hint.setHeight(qMin(hint.height(), foldedHeight(hint.width(), m_lines)));
    return hint;
}

void NoticeLabel::paintEvent(QPaintEvent *event)
{
    if (!showsFold()) {
        QLabel::paintEvent(event);
        return;
    }
    // The box as the label draws it, then the cut text in its place.
    QFrame::paintEvent(event);
    QPainter painter(this);
    // This area must agree with the text width set in layOut and the origin used in
    // mouseReleaseEvent, or links would answer beside their words.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    painter.translate(area.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), area.size()));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document draws with the palette's Text colour, while a label may use another role; this
    // carries the label's own colour over.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    m_folded->documentLayout()->draw(&painter, context);
}

void NoticeLabel::mousePressEvent(QMouseEvent *event)
{
    // While folded, QLabel's idea of where words stand belongs to the whole text, so it must not
    // see the press. Accepting it also brings the release here.
    if (showsFold())
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void NoticeLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (showsFold())
        event->accept();
    else
        QLabel::mouseMoveEvent(event);
}

void NoticeLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the label cancels the click.
    const bool click = event->button() == Qt::LeftButton && rect().contains(event->pos());
    if (showsFold()) {
        event->accept();
        if (!click)
            return;
        const QPoint at = event->pos() - contentsRect().topLeft() - QPoint(margin(), margin());
        // The search runs on the cut document, so only links the operator can see are found.
        const QString name = m_folded->documentLayout()->anchorAt(at);
        if (name.isEmpty())
            toggle();
        else
            emit linkActivated(name);
        return;
    }
    m_nameOpened = false;
    QLabel::mouseReleaseEvent(event);
    // A click that opened a link does not also fold the text, and a text that fits has nothing to
    // fold.
    if (click && !m_nameOpened && folds()) {
        event->accept();
        toggle();
    }
}

void NoticeLabel::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter && event->key() != Qt::Key_Space) {
        QLabel::keyPressEvent(event);
        return;
    }
    // Enter on a name picked with Tab opens it.
    if (enter && !showsFold()) {
        m_nameOpened = false;
        QLabel::keyPressEvent(event);
        if (m_nameOpened)
            return;
    }
    // Enter on a text that fits has already gone to QLabel above, so only Space is passed on
    // below.
    if (folds()) {
        event->accept();
        toggle();
    } else if (!enter) {
        QLabel::keyPressEvent(event);
    }
}

bool NoticeLabel::focusNextPrevChild(bool next)
{
    const bool folded = showsFold();
    // True may also mean that the focus went on to another widget; hasFocus() tells the cases
    // apart.
    if (!QLabel::focusNextPrevChild(next))
        return false;
    // The keyboard stayed: Tab picked one of its names, which the operator
    // reads whole.
    if (folded && hasFocus())
        setUnfolded(true, true);
    return true;
}

void NoticeLabel::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    // Switching windows or opening a popup does not count as leaving, so the text stays open for
    // the operator's return.
    const bool operatorMoved =
        event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (m_unfoldedByKeys && operatorMoved)
        setUnfolded(false);
}

void NoticeLabel::hideEvent(QHideEvent *event)
{
    QLabel::hideEvent(event);
    // Its matter is done: if it comes again, it comes folded.
    if (isHidden() && m_unfolded) {
        // isHidden() is true only if the label itself was hidden, so hiding just a parent keeps it
        // unfolded. The fields are set directly, which folds it without emitting foldToggled.
        m_unfolded = false;
        m_unfoldedByKeys = false;
        refold();
        updateGeometry();
    }
}

void NoticeLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Line breaks depend on the width alone, so a change of height needs no new layout.
    if (event->size().width() != event->oldSize().width())
        refold();
}

void NoticeLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        m_measured.clear();
        refold();
        break;
    default:
        break;
    }
}

bool NoticeLabel::showsFold() const
{
    return !m_unfolded && folds();
}

void NoticeLabel::setUnfolded(bool unfolded, bool byKeys)
{
    // Set before the early return: setUnfolded(true, false) on a label opened by Tab changes
    // nothing visible, but keeps it open when the focus leaves.
    m_unfoldedByKeys = unfolded && byKeys;
    if (unfolded == m_unfolded)
        return;
    m_unfolded = unfolded;
    refold();
    updateGeometry();
    // Emitted last, when the cut document and the tool tip already match the new state.
    emit foldToggled();
}

bool NoticeLabel::isRich() const
{
    return textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
}

QString NoticeLabel::wholeText() const
{
    return isRich() ? QTextDocumentFragment::fromHtml(text()).toPlainText() : text();
}

void NoticeLabel::toggle()
{
    setUnfolded(!m_unfolded);
}

NoticeLabel::Fold NoticeLabel::measure(int width, int lines) const
{
    const QPair<int, int> key(width, lines);
    const auto known = m_measured.constFind(key);
    if (known != m_measured.constEnd())
        return *known;
    Fold fold;
    const std::unique_ptr<QTextDocument> laidOut = layOut(width, lines, &fold.cut);
    // For a cut text the height is rounded up and the margins are added: 47.2 with a margin of 4
    // and no contents margins gives 48 + 8 = 56. A text that fits keeps QLabel's own height.
    if (fold.cut) {
        const QMargins around = contentsMargins();
        fold.height = int(std::ceil(laidOut->size().height())) + around.top() + around.bottom() + 2 * margin();
    } else {
        fold.height = QLabel::heightForWidth(width);
    }
    m_measured.insert(key, fold);
    return fold;
}

std::unique_ptr<QTextDocument> NoticeLabel::layOut(int width, int lines, bool *cut) const
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font());
    // A QTextDocument has a margin of its own by default, which would add to the label's.
    document->setDocumentMargin(0);
    QTextOption wrapped = document->defaultTextOption();
    wrapped.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(wrapped);
    if (isRich())
        document->setHtml(text());
    else
        document->setPlainText(text());
    const QMargins around = contentsMargins();
    // A negative text width would turn wrapping off, so a label narrower than its margins still
    // gets 1.
    document->setTextWidth(qMax(1, width - around.left() - around.right() - 2 * margin()));

    // A line count of zero or less means no limit.
    const LastLine last = lines > 0 ? lastLineShown(*document, lines) : LastLine();
    *cut = last.end >= 0;
    if (!*cut)
        return document;
    QTextCursor cursor(document.get());
    cursor.setPosition(last.end);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const auto spaceBefore = [&document](int position) { return document->characterAt(position - 1).isSpace(); };
    // "…" ends the last line shown: the words that do not fit beside it give
    // way, a word longer than the line letter by letter.
    for (;;) {
        while (cursor.position() > last.start && spaceBefore(cursor.position()))
            cursor.deletePreviousChar();
        // The empty format keeps the ellipsis from becoming part of a link that ends just before
        // it.
        cursor.insertText(QString(ellipsis), QTextCharFormat());
        // The second condition ends the loop when only the ellipsis is left on the line, even if
        // that does not fit.
        if (lineCount(*document) <= lines || cursor.position() <= last.start + 1)
            break;
        cursor.deletePreviousChar();
        int wordStart = cursor.position() - 1;
        while (wordStart > last.start && !spaceBefore(wordStart))
            --wordStart;
        // If "alpha beta…" is too wide, "beta" goes first, then the space, and "alpha…" is tried.
        // If that is too wide as well, the word begins the line, so one letter goes at a time:
        // "alph…".
        if (wordStart == last.start)
            wordStart = cursor.position() - 1;
        cursor.setPosition(wordStart, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return document;
}

void NoticeLabel::refold()
{
    bool cut = false;
    // Laid out even while unfolded, because folds() must still know whether the text can be folded
    // back.
    std::unique_ptr<QTextDocument> laidOut = layOut(width(), m_lines, &cut);
    m_folded = cut ? std::move(laidOut) : nullptr;
    // The conversion escapes the plain text, so characters that look like markup are shown as they
    // are.
    setToolTip(showsFold() ? Qt::convertFromPlainText(wholeText()) : QString());
    // The hand cursor shows that a click has an effect, so it stays in the unfolded state too.
    if (cut)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}
