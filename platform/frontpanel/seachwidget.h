#pragma once

#include <frontpanel/frontpanel_global.h>

#include <QFrame>

class QLineEdit;
class QToolButton;

// The provider search field of the providers page. Closed it is a search
// button; opened it is a text field with a close button (Escape closes too).
// Enter in the field emits accepted().
class FRONTPANEL_EXPORT SeachWidget : public QFrame
{
    Q_OBJECT

public:
    explicit SeachWidget(QWidget *parent = nullptr);
    ~SeachWidget() override;

    void setSearchText(const QString &text);
    QString searchText() const;
    void retranslate();
    bool isOpened() const;

public slots:
    // Shows the field, gives it the keyboard and emits opened().
    void openSearch();
    // Hides the field and emits closed(); the text stays until the next open.
    void closeSearch();

signals:
    void searchTextChanged(const QString &text);
    void opened();
    void closed();
    // The field took (true) or lost (false) the keyboard focus.
    void focused(bool hasFocus);
    void accepted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *m_openButton = nullptr;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_closeButton = nullptr;
    bool m_opened = false;
};
