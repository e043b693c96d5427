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
    QObject::connect(&host, &ProcessHost::widgetShown, m_screen.data(), [this](QWidget* widget) {
        if (widget)
            m_screen->replaceTopInStack(widget);
    });
}

OperatorScreen::~OperatorScreen() = default;

bool OperatorScreen::open()
{
    m_screen->show();
    QApplication::setActiveWindow(m_screen.data());
    return QTest::qWaitForWindowActive(m_screen.data(), TestSupport::untilTheTestTimesOut);
}

QString OperatorScreen::focusedField() const
{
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

bool OperatorScreen::fill(const QList<std::pair<QString, QString>>& values) const
{
    for (const auto& [name, value] : values) {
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
