#pragma once

#include <forms/forms_global.h>

#include <QComboBox>

// A combo box that can show a placeholder text instead of an entry.
class FORMS_EXPORT CustomComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CustomComboBox(QWidget* parent = nullptr);
    ~CustomComboBox() override;

    void setPlaceholder(const QString& text);
    QString placeholder() const;
    // Selects no entry, so the placeholder shows; currentText() is then empty.
    void showPlaceholder();
    bool isPlaceholderShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
