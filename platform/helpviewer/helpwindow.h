#pragma once

#include <forms/dialogwidget.h>

#include <QPointer>
#include <QUrl>

class QHelpEngineCore;
class QTextBrowser;

// The help window: the title "Help", one page of the help collection, and a
// way out that an operator finds at once: the main button "Close", the close
// button of the header and the Escape key all close it. Closing hands the
// operator back to the window help was asked from, with the focus where it was.
class HelpWindow : public DialogWidget
{
    Q_OBJECT

public:
    // engine may be null: every page then shows the note that there is no help.
    explicit HelpWindow(QHelpEngineCore* engine, QWidget* parent = nullptr);
    ~HelpWindow() override;

    // The page of the collection at the URL; an empty URL shows the note.
    void showPage(const QUrl& page);
    // Raises the window that carries the help and gives it the focus.
    void bringToFront();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void followLink(const QUrl& link);

    QTextBrowser* m_browser = nullptr;
    QUrl m_page;
    QPointer<QWidget> m_returnWindow;
    QPointer<QWidget> m_returnFocus;
};
