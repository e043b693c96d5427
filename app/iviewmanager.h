#pragma once

#include <Qt>

class QWidget;

// Shows the widgets of the operator processes: the pop-up manager during
// start-up, the edition's main window afterwards. A widget handed over
// belongs to the view manager, which deletes it when it takes it away. The
// alignment is a hint an implementation may ignore.
class IViewManager
{
public:
    virtual ~IViewManager() = default;

    // Shows the widget in place of the current one.
    virtual void showView(QWidget* widget, Qt::Alignment alignment) = 0;
    // Takes away every process widget shown through this view manager.
    virtual void closeViews() = 0;
    // Lays the widget over the current one.
    virtual void pushView(QWidget* widget, Qt::Alignment alignment) = 0;
    // Takes that widget away; one that is not shown is ignored.
    virtual void popView(QWidget* widget) = 0;
};
