#pragma once

#include <QList>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <Qt>

#include <utility>

class QWidget;
class TransparentWidget;

namespace SchemeTest {

class ProcessHost;

// Stands for the main window's screen: every widget the host's processes
// show takes the place of the one on screen, in a window that has the
// keyboard, so that keys go where an operator's go.
class OperatorScreen
{
public:
    explicit OperatorScreen(ProcessHost& host);
    ~OperatorScreen();

    OperatorScreen(const OperatorScreen&) = delete;
    OperatorScreen& operator=(const OperatorScreen&) = delete;

    // Shows the window; false when it did not get the keyboard.
    bool open();

    // The name of the field whose editor has the keyboard; empty when no
    // field's editor has it.
    QString focusedField() const;
    // Types the text key by key where the keyboard is.
    void type(const QString& text) const;
    // The operator's Enter: the form moves on to its next empty field, or
    // presses its main button after the last.
    void enter() const;
    // The operator's Escape: the form's close button.
    void escape() const;
    // Any key where the keyboard is, pressed and released.
    void press(Qt::Key key) const;
    // A key pressed and not yet released.
    void pressDown(Qt::Key key) const;
    // A key held since before: its repeats, then its release.
    void hold(Qt::Key key) const;
    // Types each value where the keyboard is once it has reached the field
    // of that name, then Enter; false, with nothing more typed, when the
    // keyboard does not come to a field.
    bool fill(const QList<std::pair<QString, QString>>& values) const;

    // The fields of a form as the operator sees them, in order: "name=value",
    // with " (read-only)" after a field that cannot be edited.
    static QStringList fields(const QWidget* form);

private:
    QScopedPointer<TransparentWidget> m_screen;
};

} // namespace SchemeTest
