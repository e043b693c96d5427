#pragma once

#include <forms/basewidget.h>

#include <QPixmap>

#include <functional>

class QEventLoop;
class QLabel;

// Message and confirmation form: a title, an optional icon beside a text, an
// optional content below, and the buttons of BaseWidget. exec() runs it in a
// nested event loop until one of its buttons ends it.
class FORMS_EXPORT DialogWidget : public BaseWidget
{
    Q_OBJECT

public:
    // What exec() answers, by the button that ended the run.
    enum Result {
        LeftButtonResult = 0,
        MainButtonResult = 1,
        CloseResult = 2,
        RightButtonResult = 3,
        SecondButtonResult = 4
    };
    Q_ENUM(Result)

    explicit DialogWidget(QWidget* parent = nullptr);
    ~DialogWidget() override;

    void setTitle(const QString& title);
    QString title() const;
    // Plain or rich text; line breaks of plain text are kept.
    void setText(const QString& text);
    QString text() const;
    void setIcon(const QPixmap& icon);
    QPixmap icon() const;

    // The label that shows the text, for links and text interaction.
    QLabel* getTextLabel() const;
    // Adds a widget to the header, before the help and close buttons.
    void addWidgetInHeader(QWidget* widget);

    // As BaseWidget::narrowTo(), the icon made small before the title: the
    // text takes the card's whole width.
    void narrowTo(int width) override;

    // Shows the dialog (application-modal when it is a window of its own) and
    // returns when a button ends it: 1 main, 0 left, 3 right, 4 second button,
    // 2 close button or a close event. A dialog deleted meanwhile answers 2.
    int exec();
    bool isRunning() const;
    // Ends a running exec() with the given result; nothing when not running.
    void done(int result);
    // Asked before the close button (also pressed by Escape or a close of
    // the window system) ends exec(): the run goes on unless it answers
    // true. done() asks nothing.
    void setCloseConfirmation(std::function<bool()> confirmed);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateMessageRow();
    void closeWhenConfirmed();

    QLabel* m_titleLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QWidget* m_messageRow = nullptr;
    QPixmap m_icon;
    // Beside the text, or small before the title in a narrow form.
    int m_iconSize;
    QEventLoop* m_loop = nullptr;
    int m_result = CloseResult;
    std::function<bool()> m_closeConfirmation;
    bool m_confirmingClose = false;
};
