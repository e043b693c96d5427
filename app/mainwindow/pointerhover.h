#pragma once

#include <QObject>

class QWidget;

// Keeps the tint of what the pointer is over (the style's ":hover") where the
// pointer is now. Qt tints from the pointer events it last saw: a window
// that moves under a pointer standing still, or whose entry the window
// system reports from where the window stood before it moved, would leave a
// tile tinted that the pointer is not over. Each time the window is entered
// or moved, a tint that no longer matches the pointer is taken away and the
// window entered again where the pointer is.
class PointerHover : public QObject
{
public:
    // Watches the top-level window for as long as it lives.
    explicit PointerHover(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A widget is tinted the pointer is not over.
    bool isStale() const;
    void follow();

    QWidget* m_window = nullptr;
    bool m_pending = false;
};
