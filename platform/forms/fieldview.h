#pragma once

#include <forms/forms_global.h>

#include <QFrame>

class QLabel;
class QVBoxLayout;

// One row of a form: a caption, an input (object name "input"), an optional
// description and a message line. The row's object name is "FieldView".
class FORMS_EXPORT FieldView : public QFrame
{
    Q_OBJECT

public:
    explicit FieldView(QWidget* parent = nullptr);
    ~FieldView() override;

    void setCaption(const QString& caption);
    QString caption() const;

    // A hint under the input; the second text becomes its tool tip. An empty
    // text hides it.
    void setDescription(const QString& text, const QString& toolTip);
    QString description() const;

    QWidget* inputWidget() const;

protected:
    // Puts the input in (below the caption) and names it "input".
    void setInputWidget(QWidget* input);
    QLabel* messageLabel() const;

private:
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_input = nullptr;
};
