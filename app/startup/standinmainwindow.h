#pragma once

#include "editionchoice.h"
#include "iviewmanager.h"

#include <common/userinfo.h>

#include <QWidget>

class QLabel;
class QStackedWidget;

// What the start-up chain hands over to while the editions' main windows are
// not part of the program: a window that says who is signed in, at which
// point and dealer, and in which edition, shows the process widgets handed to
// it one over the other, and asks the program to end when it is closed.
class StandInMainWindow : public QWidget, public IViewManager
{
    Q_OBJECT

public:
    StandInMainWindow(Edition edition, const UserInfo& user, QWidget* parent = nullptr);
    ~StandInMainWindow() override;

    Edition edition() const;
    // The sign-in line as shown.
    QString signedInText() const;
    // How many process widgets are on the window's stack.
    int viewCount() const;

    void showView(QWidget* widget, Qt::Alignment alignment) override;
    void closeViews() override;
    void pushView(QWidget* widget, Qt::Alignment alignment) override;
    void popView(QWidget* widget) override;

signals:
    void closeWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void removeView(QWidget* widget);

    Edition m_edition;
    QLabel* m_signedIn = nullptr;
    QStackedWidget* m_views = nullptr;
};
