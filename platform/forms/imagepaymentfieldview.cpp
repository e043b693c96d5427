/*
 * Edits an image path, shown as a small preview, the file's name and two buttons. The path in
 * m_path is the value, and setEditorValue alone changes it, then refreshes the preview and reports
 * the change. The buttons change nothing themselves: they emit signals that carry the field's
 * name, and the owner answers by setting a path.
 */
#include "imagepaymentfieldview.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {
constexpr int PreviewWidth = 96;
constexpr int PreviewHeight = 72;
}

ImagePaymentFieldView::ImagePaymentFieldView(QWidget* parent)
    : AbstractPaymentFieldView(parent)
{
    auto* input = new QWidget(this);
    auto* layout = new QHBoxLayout(input);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_preview = new QLabel(input);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setFixedSize(PreviewWidth, PreviewHeight);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    // "No file" in other languages is longer than the preview is wide.
    m_preview->setWordWrap(true);
    m_fileName = new QLabel(input);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    m_fileName->setWordWrap(true);
    m_selectButton = new QPushButton(tr("Select"), input);
    m_selectButton->setObjectName(QStringLiteral("buttonSelect"));
    m_removeButton = new QPushButton(tr("Remove"), input);
    m_removeButton->setObjectName(QStringLiteral("buttonRemove"));
    layout->addWidget(m_preview);
    layout->addWidget(m_fileName, 1);
    layout->addWidget(m_selectButton);
    layout->addWidget(m_removeButton);
    setInputWidget(input);

    connect(m_selectButton, &QPushButton::clicked, this, &ImagePaymentFieldView::onSelectClicked);
    connect(m_removeButton, &QPushButton::clicked, this, &ImagePaymentFieldView::onRemoveClicked);
    // The path is still empty here, so this shows "No file" and hides the Remove button.
    updatePreview();
}

ImagePaymentFieldView::~ImagePaymentFieldView() = default;

void ImagePaymentFieldView::setImageFieldValue(const QString& path) { setValue(path); }

// The caption is kept only to be sent along with editImageField.
void ImagePaymentFieldView::applyField(const Field& field) { m_caption = field.caption; }

QString ImagePaymentFieldView::editorValue() const { return m_path; }

void ImagePaymentFieldView::setEditorValue(const QString& value)
{
    // An equal path is no change: nothing is reloaded and nothing is reported.
    if (value == m_path)
        return;
    m_path = value;
    updatePreview();
    reportValueChanged();
}

void ImagePaymentFieldView::applyReadOnly(bool readOnly)
{
    m_selectButton->setVisible(!readOnly);
    // Remove needs both an editable field and a path. updatePreview applies the same rule when the
    // path changes, so the two must stay alike.
    m_removeButton->setVisible(!readOnly && !m_path.isEmpty());
}

void ImagePaymentFieldView::onSelectClicked() { emit editImageField(fieldName(), m_caption); }

void ImagePaymentFieldView::onRemoveClicked()
{
    // With no path there is nothing to remove, and no signal goes out.
    if (!m_path.isEmpty())
        emit removeImageField(fieldName(), m_path);
}

void ImagePaymentFieldView::updatePreview()
{
    const QPixmap image(m_path);
    if (image.isNull()) {
        m_preview->setPixmap(QPixmap());
        // A file that does not load as a picture is shown by its suffix: "scan.pdf" gives "PDF".
        m_preview->setText(m_path.isEmpty() ? tr("No file") : QFileInfo(m_path).suffix().toUpper());
    } else {
        // The proportions are kept: a 960 x 480 picture becomes 96 x 48.
        m_preview->setPixmap(image.scaled(PreviewWidth, PreviewHeight, Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation));
    }
    m_fileName->setText(QFileInfo(m_path).fileName());
    m_removeButton->setVisible(!isReadOnly() && !m_path.isEmpty());
}
