#pragma once

#include <forms/abstractpaymentfieldview.h>

class QLabel;
class QPushButton;

// The editor of an "image" field: the value is an image file's path. The
// view only asks for a file (editImageField) or for its removal
// (removeImageField); its owner fills it with setImageFieldValue().
class FORMS_EXPORT ImagePaymentFieldView : public AbstractPaymentFieldView
{
    Q_OBJECT

public:
    explicit ImagePaymentFieldView(QWidget* parent = nullptr);
    ~ImagePaymentFieldView() override;

    void setImageFieldValue(const QString& path);

signals:
    void editImageField(const QString& name, const QString& caption);
    void removeImageField(const QString& name, const QString& path);

protected:
    void applyField(const Field& field) override;
    QString editorValue() const override;
    void setEditorValue(const QString& value) override;
    void applyReadOnly(bool readOnly) override;

private:
    void onSelectClicked();
    void onRemoveClicked();
    void updatePreview();

    QString m_path;
    QString m_caption;
    QLabel* m_preview = nullptr;
    QLabel* m_fileName = nullptr;
    QPushButton* m_selectButton = nullptr;
    QPushButton* m_removeButton = nullptr;
};
