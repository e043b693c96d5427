#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class UntakenWindow;

// A frameless, translucent top-level window that carries one process form or
// dialog. It keeps the form within the primary screen's available area,
// centres itself there, is dragged by the form's surface, and turns a close
// request of the window system into the form's own close button. It deletes
// itself when it closes. The window that speaks has the keyboard: a frame
// takes it when it shows its widget, and when it closes gives it back to the
// window that had it. A frame already shown never takes it from another
// application: it takes it back only while a window of the program has it.
// A frame raised on its own (waitForTheOperator()) is the exception: it
// stands as a card at the foot of a list beside the work and has the
// keyboard only when the operator takes it.
class WindowFrame : public QWidget
{
    Q_OBJECT

public:
    explicit WindowFrame(bool modal, QWidget* parent = nullptr);

    // Before its widget is attached: the program raises the frame on its
    // own. It is shown without being activated, never modal, as a card at
    // the foot of place, as wide as it, its form laid out narrow
    // (BaseWidget::narrowTo): place is what it may cover (the last rows of a
    // list), never what the operator works with. With place not on screen it
    // stands at the foot of the screen, as wide as its widget. It follows
    // place when place or its window moves or changes size, unless the
    // operator dragged it elsewhere. It stays
    // above place's window (the window of the work) and under another
    // application the operator works in. It waits for the operator to take
    // it (UntakenWindow, whose note says what for: purpose); then it takes
    // the keyboard, that once. Nothing else ever makes it take the keyboard:
    // not what it is told later, not a window shown after it, not being put
    // back in sight.
    void waitForTheOperator(const QString& purpose, QWidget* place);
    // Whether the frame waits for the operator to take it.
    bool awaitsTheOperator() const;
    // Out of sight, or back in sight where it stood, fitted to what its
    // widget says now; the keyboard stays where it is.
    void setInSight(bool inSight);

    // Drops the widget carried so far (deleted later); a non-null widget is
    // then carried, limited to the screen, shown, centred and given the
    // keyboard. Shown while a modal window is open, the frame (unless raised
    // on its own) is modal too, so that its buttons take a click.
    void attachWidget(QWidget* widget);
    QWidget* attachedWidget() const;
    // Drops the carried widget (deleted later) and closes the frame; the
    // keyboard, when the frame had it, goes back to the window that had it
    // before the frame took it (for a frame raised on its own, the window
    // where the operator typed when he took it), never to another
    // application. Nothing more once the frame is closed.
    void closeFrame();
    // Fits the frame to its widget again (what the widget says changed),
    // centres it and brings it to the front with the keyboard.
    void present();
    // Fits the frame to its widget again where it stands, the keyboard left
    // where it is: now, and once more when the widget's layout has settled
    // on what it says now (a text that changed takes a few passes of the
    // event loop to reach the frame).
    void fitToWidget();
    // Keeps the frame above the program's other windows until it closes: a
    // window shown later (not a modal one, nor another frame kept above) is
    // put under it again and the keyboard comes back to the frame, also each
    // time the window system activates that window, however late, until the
    // operator clicks into it; a window the operator turns to is put under
    // it and keeps the keyboard.
    void keepAbove();

signals:
    // The carried widget received a close event; the owner decides.
    void closeRequired();
    // The operator took the frame raised on its own.
    void taken();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void detachWidget();
    void fit();
    // Fits the frame and puts it in its place: centred on the screen, or,
    // raised on its own, as a card at the foot of its place.
    void fitAndPlace();
    void centreOnScreen();
    // Where the place of a frame raised on its own is on screen; empty while
    // it is not on screen.
    QRect cardPlace() const;
    void narrowToTheCard(QWidget* widget);
    void placeAsCard();
    // Its place moved or changed size: the card stands at its foot again, as
    // wide as it, unless the operator put it elsewhere.
    void followPlace();
    // Just shown: a frame raised on its own while another application has
    // the keyboard goes under it.
    void stayUnderAnotherApplication();
    // Keeps the frame, as it stands, within the screen's available area.
    void keepOnScreen();
    // Activates the frame, minding the window that had the keyboard; a frame
    // raised on its own only once the operator took it.
    void takeKeyboard();
    void activate();
    void onTaken();
    // Back on top of a window shown later, with the keyboard.
    void comeBackAbove();
    // What the frame kept above does when a widget's window is shown,
    // activated, clicked into or hidden.
    void followWindow(QWidget* widget, const QEvent* event);
    // Whether the frame, kept above, is to stay above that window.
    bool staysAbove(const QWidget* window) const;

    int m_dragOffsetX = 0;
    int m_dragOffsetY = 0;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_attachedWidget = nullptr;
    // The window the operator had the keyboard in when the frame took it.
    QPointer<QWidget> m_keyboardBefore;
    bool m_keptAbove = false;
    bool m_raisedOnItsOwn = false;
    // What a frame raised on its own stands over, at its foot.
    QPointer<QWidget> m_place;
    // The operator dragged the frame: it stays where he put it.
    bool m_movedByOperator = false;
    // The frame asked the window system for the keyboard, which has not
    // given it yet.
    bool m_askedForKeyboard = false;
    QPointer<UntakenWindow> m_untaken;
    // Fit again at the frame's next layout pass.
    bool m_fitPending = false;
    // Windows shown while the frame is kept above that the operator has not
    // clicked into: the window system may activate them any time after
    // their show, and the frame then takes the keyboard back.
    QList<QPointer<QWidget>> m_shownLater;
};
