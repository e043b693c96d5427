#pragma once

#include <QWidget>

class QVBoxLayout;

// A frameless, translucent top-level window that carries one process form or
// dialog. It keeps the form within the primary screen's available area,
// centres itself there, is dragged by the form's surface, and turns a close
// request of the window system into the form's own close button. It deletes
// itself when it closes.
class WindowFrame : public QWidget
{
    Q_OBJECT

public:
    explicit WindowFrame(bool modal, QWidget* parent = nullptr);

    // Drops the widget carried so far (deleted later); a non-null widget is
    // then carried, limited to the screen, shown and centred.
    void attachWidget(QWidget* widget);
    QWidget* attachedWidget() const;
    // Drops the carried widget (deleted later) and closes the frame.
    void closeFrame();

signals:
    // The carried widget received a close event; the owner decides.
    void closeRequired();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void detachWidget();
    void centreOnScreen();

    int m_dragOffsetX = 0;
    int m_dragOffsetY = 0;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_attachedWidget = nullptr;
};
