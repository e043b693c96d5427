/*
 * Declares a field view around one label, which callers reach directly or through the text
 * accessors that read and write it.
 */
#pragma once

#include <forms/fieldview.h>

class QLabel;

// A captioned read-only text (plain or rich).
class FORMS_EXPORT LabelFieldView : public FieldView
{
    Q_OBJECT

public:
    explicit LabelFieldView(QWidget* parent = nullptr);
    ~LabelFieldView() override;

    QLabel* textLabel() const;
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_label = nullptr;
};
