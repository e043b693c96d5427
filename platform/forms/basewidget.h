#pragma once

#include <forms/forms_global.h>

#include <QFrame>
#include <QPointer>

class CloseQuestion;
class FramedButton;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// The frame of every operator form: a header with the help and close buttons,
// the form's content, a busy bar and the row of the main, second, left and
// right buttons. Buttons report through signals; the owner of the form decides.
class FORMS_EXPORT BaseWidget : public QFrame
{
    Q_OBJECT

public:
    explicit BaseWidget(QWidget* parent = nullptr);
    ~BaseWidget() override;

    // Main button.
    void setButtonText(const QString& text);
    QString buttonText() const;
    void setButtonEnable(bool enable);
    // True when the main button can be pressed now: enabled and the form not busy.
    bool isButtonEnable() const;
    void setButtonVisible(bool visible);
    bool buttonIsVisible() const;

    // Second button, beside the main one; hidden until shown.
    void setSecondButtonText(const QString& text);
    QString secondButtonText() const;
    void setSecondButtonEnable(bool enable);
    bool isSecondButtonEnable() const;
    void setSecondButtonVisible(bool visible);
    bool secondButtonIsVisible() const;

    // Side buttons, object names "pushButtonLeft" and "pushButtonRight".
    void setLeftButtonText(const QString& text);
    QString leftButtonText() const;
    void setLeftButtonEnable(bool enable);
    bool isLeftButtonEnable() const;
    void setLeftButtonVisible(bool visible);
    bool leftButtonIsVisible() const;
    // Pressed by a click only: Tab passes it by, so no key ever presses it
    // (a way out the operator must choose by hand).
    void setLeftButtonClickOnly(bool clickOnly);

    void setRightButtonText(const QString& text);
    QString rightButtonText() const;
    void setRightButtonEnable(bool enable);
    bool isRightButtonEnable() const;
    void setRightButtonVisible(bool visible);
    bool rightButtonIsVisible() const;

    void setCloseButtonVisible(bool visible);
    bool closeButtonIsVisible() const;

    // The button Escape presses while the close button is hidden: a
    // question's "No", a message's "Close". While the close button is shown,
    // Escape presses it whatever is set here.
    enum class CancelButton { None, Main, Second, Left };
    void setCancelButton(CancelButton button);

    // Whether a close request (QWidget::close(), the window system) may close
    // the form. The close button only signals and is not affected.
    void setEnableClose(bool enable);
    bool isCloseEnabled() const;

    // Puts the form's content in, replacing (and deleting) the previous one.
    // With scrollable true the content scrolls when it does not fit.
    virtual void setContentWidget(QWidget* widget, bool scrollable);
    QWidget* contentWidget() const;

    // Lays the form out for a card that wide beside the work: its buttons
    // stand one under another in their row's order, each as wide as the
    // form, their words wrapped and never cut; the form keeps that width.
    virtual void narrowTo(int width);
    // How tall the form's foot is: its buttons (their row, or their column
    // once narrowed) and the margin under them.
    int footHeight() const;

    // Context help page; below 0 means none (the help button is hidden).
    void setHelpId(int helpId);
    int helpId() const;
    // Posts a help request (event type 1001) for the form's page, if it has one.
    void requestHelp();

    // true: the form turns busy (content and buttons other than close locked)
    // and, when seconds is above 0, emits waitTimeout() once that many seconds
    // later. false ends the busy state and cancels the time-out, and gives the
    // keyboard back to the editor that had it (else to the first input) when
    // it is still in the form. The time-out
    // also ends when the form is closed or leaves a TransparentWidget stack.
    // While busy, the keyboard stays with the form itself and its way out is
    // Escape or a click on the close button: Enter, Space, any other key and
    // a key held or pressed before (its repeats, its release) act on nothing
    // and go no further.
    void setWaitState(bool wait, int seconds);
    bool isWaitState() const;
    bool isWaitTimeoutPending() const;

    // Whether closing the form while it is busy gives up what the operator
    // typed (false until set). Then the close button and Escape first ask in
    // the form, staying its default answer, and closeButtonClicked() comes
    // only once the operator chose to close.
    void setCloseGivesUpInput(bool givesUp);
    bool closeGivesUpInput() const;

    // Length of one wait second in milliseconds (1000); tests shorten it.
    static void setWaitSecondLength(int milliseconds);
    static int waitSecondLength();

    // Moves the focus to the next empty editor after the focused one, in the
    // order shown; when there is none and onlyFocus is false, presses the
    // main button if it can be pressed, and while it cannot, goes back to the
    // first empty editor. Enter and Return call it with false (on a focused
    // button they press it).
    virtual void selectNext(bool onlyFocus);

    // The widgets Tab walks, in the order the form shows them: rows from top
    // to bottom, each from left to right (every page of a tab widget after
    // its tabs), the buttons, then the close button.
    QList<QWidget*> focusOrder() const;
    // Gives the focus to the first empty editor, else to the first editor;
    // a form without editors gives it to its first button (the main one
    // first). A form that is given the focus itself (a view stack or a window frame
    // does so when it shows one) passes it on this way.
    void focusFirstInput();

signals:
    void buttonClicked();
    void secondButtonClicked();
    void leftButtonClicked();
    void rightButtonClicked();
    void closeButtonClicked();
    void waitTimeout();
    // The form turned busy or ended its busy state (setWaitState).
    void waitStateChanged(bool wait);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

    // Whether what the form holds can be acted on as shown; the main and
    // second buttons are enabled only while it can. Subclasses call
    // updateButtonStates() when the answer may have changed.
    virtual bool acceptsInput() const;
    void updateButtonStates();
    // The frame's own texts (tool tips, the busy note) follow the language;
    // the button texts are the owner's.
    void changeEvent(QEvent* event) override;

    // The start of the header (title, icons) and the extra header widgets.
    QHBoxLayout* headerStartLayout() const;
    void addHeaderWidget(QWidget* widget);
    // The body: subclasses put their own rows above the content here.
    QVBoxLayout* bodyLayout() const;
    // The part of the body locked while the form waits; the content is its
    // first row, subclasses may add more below it.
    QVBoxLayout* lockedAreaLayout() const;

private:
    friend class TransparentWidget;

    struct Button
    {
        FramedButton* button = nullptr;
        bool enabled = true;
    };

    FramedButton* createButton(const QString& objectName, const QString& text);
    void retranslateFrame();
    void cancelWaitTimeout();
    // After a wait: back to the editor that had the keyboard, else to the
    // first input, unless the keyboard went outside the form meanwhile.
    void restoreFocusAfterWait();
    bool isEnabledNow(const Button& button) const;
    // Presses the button Escape stands for; false when there is none.
    bool pressCancel();
    // The close button or Escape: closeButtonClicked(), or first the question
    // where a busy form's close gives up what was typed.
    void requestClose();
    // The question, made below the busy bar the first time it is asked: most
    // forms never ask it.
    CloseQuestion* closeQuestion();
    bool isAskingToClose() const;
    // A busy form's keys: only Escape, F1 and an answer to the question act.
    void keyPressWhileWaiting(QKeyEvent* event);

    Button m_main;
    Button m_second;
    Button m_left;
    Button m_right;
    QBoxLayout* m_buttons = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    QHBoxLayout* m_headerStart = nullptr;
    QHBoxLayout* m_headerExtra = nullptr;
    QVBoxLayout* m_body = nullptr;
    QWidget* m_lockedArea = nullptr;
    QWidget* m_contentHolder = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_contentWrapper;
    QPointer<QWidget> m_focusBeforeWait;
    QWidget* m_busyBar = nullptr;
    QLabel* m_busyLabel = nullptr;
    CloseQuestion* m_closeQuestion = nullptr;
    QTimer* m_waitTimer = nullptr;
    int m_helpId = -1;
    CancelButton m_cancel = CancelButton::None;
    bool m_closeEnabled = true;
    bool m_closeGivesUpInput = false;
    bool m_wait = false;
};
