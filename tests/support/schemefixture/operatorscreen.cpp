/*
 * Puts each widget the ProcessHost announces into one window and sends key events to whatever has
 * the focus, or to the window itself when nothing has. open() comes first, since the focus that
 * focusedField(), fill() and the key methods rely on needs an active window. fields() reads a form
 * directly and needs no window.
 */
#include "operatorscreen.h"

#include "schemefixture.h"

#include <support/eventwaits.h>

#include <forms/abstractpaymentfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/transparentwidget.h>

#include <QApplication>
#include <QtTest>

namespace SchemeTest {

namespace {

QWidget* keyboardTarget(QWidget* screen)
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused : screen;
}

} // namespace

OperatorScreen::OperatorScreen(ProcessHost& host)
    : m_screen(new TransparentWidget)
{
    m_screen->resize(1000, 800);
    // The window is the connection's context, so the connection ends with it and the lambda never
    // runs on a destroyed screen.
    QObject::connect(&host, &ProcessHost::widgetShown, m_screen.data(), [this](QWidget* widget) {
        if (widget)
            m_screen->replaceTopInStack(widget);
    });
}

// Defined here, where TransparentWidget is a complete type, as QScopedPointer needs that to delete
// it.
OperatorScreen::~OperatorScreen() = default;

bool OperatorScreen::open()
{
    m_screen->show();
    QApplication::setActiveWindow(m_screen.data());
    return QTest::qWaitForWindowActive(m_screen.data(), TestSupport::untilTheTestTimesOut);
}

QString OperatorScreen::focusedField() const
{
    // The focus may sit on an editor inside a field's view, so the search climbs to the nearest
    // view.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* view = qobject_cast<AbstractPaymentFieldView*>(widget))
            return view->paymentField().name;
    }
    return QString();
}

void OperatorScreen::type(const QString& text) const
{
    QTest::keyClicks(keyboardTarget(m_screen.data()), text);
}

void OperatorScreen::enter() const
{
    QTest::keyClick(keyboardTarget(m_screen.data()), Qt::Key_Return);
}

void OperatorScreen::escape() const
{
    QTest::keyClick(keyboardTarget(m_screen.data()), Qt::Key_Escape);
}

void OperatorScreen::press(Qt::Key key) const
{
    QTest::keyClick(keyboardTarget(m_screen.data()), key);
}

void OperatorScreen::pressDown(Qt::Key key) const
{
    QTest::keyPress(keyboardTarget(m_screen.data()), key);
}

void OperatorScreen::hold(Qt::Key key) const
{
    // Three auto-repeat presses, then a release; the first press is not sent here, so pressDown()
    // goes before.
    for (int repeat = 0; repeat < 3; ++repeat)
        QTest::simulateEvent(keyboardTarget(m_screen.data()), true, key, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(keyboardTarget(m_screen.data()), false, key, Qt::NoModifier, QString(), false);
}

bool OperatorScreen::fill(const QList<std::pair<QString, QString>>& values) const
{
    for (const auto& [name, value] : values) {
        // The name is captured by an initializer because a C++17 lambda may not capture a
        // structured binding.
        if (!QTest::qWaitFor([this, &name = name] { return focusedField() == name; },
                             TestSupport::untilTheTestTimesOut))
            return false;
        type(value);
        enter();
    }
    return true;
}

QStringList OperatorScreen::fields(const QWidget* form)
{
    QStringList shown;
    const auto* list = form ? form->findChild<PaymentFieldListView*>() : nullptr;
    if (!list)
        return shown;
    for (const AbstractPaymentFieldView* view : list->fieldViews()) {
        QString line = view->paymentField().name + QLatin1Char('=') + view->value();
        if (view->isReadOnly())
            line += QStringLiteral(" (read-only)");
        shown << line;
    }
    return shown;
}

} // namespace SchemeTest
