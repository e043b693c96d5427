/*
 * Builds a payment form on BaseWidget: a header with the provider's icon, name and commission
 * text, the content, and a locked area with a slot for a commission calculator and a line for the
 * field hint. Setting a field list as content connects its edits to updateFieldHint, which shows
 * the first reason the list gives for not being valid. The calculator's input changes lead to
 * updateButtonStates instead, and acceptsInput reports whether that input is acceptable.
 */
#include "paymentwidget.h"

#include "abstractcommissioncalculatorview.h"
#include "paymentfieldlistview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int IconSize = 64;
}

PaymentWidget::PaymentWidget(QWidget* parent)
    : BaseWidget(parent)
{
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("providerIcon"));
    m_icon->setFixedSize(IconSize, IconSize);
    m_icon->setAlignment(Qt::AlignCenter);
    // The icon and the commission text take no room in the header until they are set.
    m_icon->hide();

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("providerName"));
    // Names and hints come from the catalogue: shown as sent, never as markup.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    QFont nameFont = m_name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    m_name->setFont(nameFont);

    m_commission = new QLabel(this);
    m_commission->setObjectName(QStringLiteral("commissionText"));
    m_commission->setTextFormat(Qt::PlainText);
    m_commission->setWordWrap(true);
    // This grey palette is used again for the field hint below.
    QPalette hintPalette = m_commission->palette();
    hintPalette.setColor(QPalette::WindowText, QColor(110, 110, 110));
    m_commission->setPalette(hintPalette);
    m_commission->hide();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_name);
    texts->addWidget(m_commission);
    headerStartLayout()->addWidget(m_icon, 0, Qt::AlignTop);
    headerStartLayout()->addLayout(texts, 1);

    // A fixed place for the calculator, so one set later still appears above the field hint. It is
    // hidden while empty.
    m_calculatorSlot = new QWidget(this);
    m_calculatorSlot->setObjectName(QStringLiteral("calculatorSlot"));
    auto* slotLayout = new QVBoxLayout(m_calculatorSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_calculatorSlot->hide();
    lockedAreaLayout()->addWidget(m_calculatorSlot);

    // The field's check text may quote a caption from the catalogue.
    m_fieldHint = new QLabel(this);
    m_fieldHint->setObjectName(QStringLiteral("fieldHint"));
    m_fieldHint->setWordWrap(true);
    m_fieldHint->setTextFormat(Qt::PlainText);
    m_fieldHint->setPalette(hintPalette);
    // The line keeps its room while it is empty: the fields above do not move
    // under the pointer when a hint comes or goes.
    m_fieldHint->setMinimumHeight(m_fieldHint->fontMetrics().lineSpacing());
    QSizePolicy hintPolicy = m_fieldHint->sizePolicy();
    // A hidden widget normally gives up its place in the layout, whatever its minimum height.
    hintPolicy.setRetainSizeWhenHidden(true);
    m_fieldHint->setSizePolicy(hintPolicy);
    m_fieldHint->hide();
    lockedAreaLayout()->addWidget(m_fieldHint);
}

PaymentWidget::~PaymentWidget() = default;

void PaymentWidget::setProviderName(const QString& name, bool bold)
{
    // Starts from the label's current font, so the larger size set in the constructor is kept.
    QFont font = m_name->font();
    font.setBold(bold);
    m_name->setFont(font);
    m_name->setText(name);
}

QString PaymentWidget::providerName() const { return m_name->text(); }

void PaymentWidget::setProviderIcon(const QPixmap& icon)
{
    // The original is kept, so providerIcon() returns it unscaled. The label gets a copy fitted
    // into 64 x 64: a 128 x 64 icon is shown as 64 x 32.
    m_iconPixmap = icon;
    m_icon->setPixmap(icon.isNull() ? QPixmap()
                                    : icon.scaled(IconSize, IconSize, Qt::KeepAspectRatio,
                                                  Qt::SmoothTransformation));
    m_icon->setVisible(!icon.isNull());
}

QPixmap PaymentWidget::providerIcon() const { return m_iconPixmap; }

void PaymentWidget::setCommissionText(const QString& text)
{
    m_commission->setText(text);
    m_commission->setVisible(!text.isEmpty());
}

QString PaymentWidget::commissionText() const { return m_commission->text(); }

void PaymentWidget::setPaymentFieldListView(PaymentFieldListView* view)
{
    // Rows keep their height: a long list scrolls where the form does not fit.
    setContentWidget(view, true);
}

// The list is recorded in setContentWidget, so this is null when the content is some other widget.
PaymentFieldListView* PaymentWidget::paymentFieldListView() const { return m_fieldListView; }

void PaymentWidget::setCommissionCalculatorView(AbstractCommissionCalculatorView* view)
{
    // Without this check, setting the same view again would schedule it for deletion and then go
    // on using it.
    if (view == m_calculatorView)
        return;
    if (m_calculatorView) {
        // deleteLater waits for the event loop, so the old view is hidden at once. The delay also
        // lets a view be replaced from within one of its own signals.
        m_calculatorView->hide();
        m_calculatorView->deleteLater();
    }
    m_calculatorView = view;
    m_calculatorSlot->setVisible(view != nullptr);
    if (!view) {
        // Taking the calculator away can change what acceptsInput returns, so the buttons are
        // refreshed here as well.
        updateButtonStates();
        return;
    }
    // The slot becomes the view's parent and deletes it along with the form if it is still there.
    m_calculatorSlot->layout()->addWidget(view);
    view->show();
    connect(view, &AbstractCommissionCalculatorView::inputChanged, this, &PaymentWidget::updateButtonStates);
    updateButtonStates();
}

AbstractCommissionCalculatorView* PaymentWidget::commissionCalculatorView() const
{
    return m_calculatorView;
}

void PaymentWidget::setContentWidget(QWidget* widget, bool scrollable)
{
    BaseWidget::setContentWidget(widget, scrollable);
    // Cuts the previous list off, so its edits no longer touch the hint. It also keeps the same
    // list, set twice, from being connected twice.
    if (m_fieldListView)
        disconnect(m_fieldListView, nullptr, this, nullptr);
    // Any other widget gives null here, and the hint is then cleared.
    m_fieldListView = qobject_cast<PaymentFieldListView*>(widget);
    if (m_fieldListView)
        connect(m_fieldListView, &PaymentFieldListView::paymentFieldChanged, this, &PaymentWidget::updateFieldHint);
    // Called at once, not only on edits: a list that is already invalid shows its reason before
    // the first key is pressed.
    updateFieldHint();
}

QString PaymentWidget::fieldHint() const { return m_fieldHint->text(); }

void PaymentWidget::updateFieldHint()
{
    // invalidReason is virtual, so a list with extra checks of its own shows their texts here too.
    const QString reason = m_fieldListView ? m_fieldListView->invalidReason() : QString();
    m_fieldHint->setText(reason);
    m_fieldHint->setVisible(!reason.isEmpty());
}

bool PaymentWidget::acceptsInput() const
{
    // With no calculator there is no input to refuse. The field list's checks do not count here:
    // in this class they only feed the hint.
    return !m_calculatorView || m_calculatorView->hasAcceptableInput();
}
