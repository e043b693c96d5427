/*
 * Declares a field view around one line edit; callers read and change the text through that
 * editor.
 */
#pragma once

#include <forms/fieldview.h>

class QLineEdit;

// A captioned one-line text editor.
class FORMS_EXPORT LineEditFieldView : public FieldView
{
    Q_OBJECT

public:
    explicit LineEditFieldView(QWidget* parent = nullptr);
    ~LineEditFieldView() override;

    QLineEdit* lineEdit() const;

private:
    QLineEdit* m_lineEdit = nullptr;
};
