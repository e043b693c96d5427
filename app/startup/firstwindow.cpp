#include "firstwindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace {

// Watches every event of the application for the first window exposed.
class ExposeWatch : public QObject
{
public:
    ExposeWatch(std::function<void()> work, QObject* context)
        : QObject(context)
        , m_work(std::move(work))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType()
            && static_cast<QWindow*>(watched)->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            // The window draws itself while this event is delivered: the
            // work comes after, from the event loop.
            QTimer::singleShot(0, parent(), std::move(m_work));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void FirstWindow::whenDrawn(std::function<void()> work, QObject* context)
{
    new ExposeWatch(std::move(work), context ? context : QCoreApplication::instance());
}
