/*
 * Puts a question with two buttons and turns a click on either into one copyCheck signal that
 * carries the payment and user given to init. answer switches both buttons off and init switches
 * them on again, so a form used a second time needs a new init call first.
 */
#include "copycheckconfirm.h"

#include "frontpanelstyle.h"

#include <QHBoxLayout>
#include <QLabel>

CopyCheckConfirm::CopyCheckConfirm(QWidget *parent)
    : BaseWidget(parent)
{
    setFixedWidth(620);
    auto *title = new QLabel(tr("Receipt copy"), this);
    title->setObjectName(QStringLiteral("tooltipTitle"));
    headerStartLayout()->addWidget(title, 1);

    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("copyCheckText"));
    m_text->setWordWrap(true);
    setContentWidget(m_text, false);

    setLeftButtonVisible(false);
    setRightButtonVisible(false);
    setButtonText(tr("Fiscal receipt"));
    setSecondButtonText(tr("Plain copy"));
    setSecondButtonVisible(true);

    connect(this, &BaseWidget::buttonClicked, this, [this] { answer(true); });
    connect(this, &BaseWidget::secondButtonClicked, this, [this] { answer(false); });
    FrontPanelStyle::apply(this);
}

CopyCheckConfirm::~CopyCheckConfirm() = default;

void CopyCheckConfirm::init(qlonglong paymentId, int userId)
{
    m_paymentId = paymentId;
    m_userId = userId;
    m_text->setText(tr("Print the copy of the receipt of payment No. %1 as a fiscal receipt "
                       "on the fiscal register, or as a plain copy?")
                        .arg(paymentId));
    // The last answer left both buttons disabled; without this a reused form could not be
    // answered.
    setButtonEnable(true);
    setSecondButtonEnable(true);
}

void CopyCheckConfirm::answer(bool fiscal)
{
    // One copy per answer: a double click must not print twice.
    setButtonEnable(false);
    setSecondButtonEnable(false);
    // Emitted last, so the buttons are already off if a connected slot runs an event loop of its
    // own.
    emit copyCheck(m_paymentId, m_userId, fiscal);
}
