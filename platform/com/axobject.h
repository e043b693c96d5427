#pragma once

#include <com/com_global.h>

#include <QString>
#include <QVariant>

#include <memory>

namespace Com {

class AutomationDriver;

// A driver object bound by ProgID to a driver of the registry. Members are
// reached by name as with an ActiveX control:
//  - "Name()" calls a method without arguments;
//  - "Name(type)" with a value calls a one-argument method ("SetPrice(double)");
//  - a bare name with a valid value writes that property;
//  - a bare name alone reads that property, or calls the method of that name.
// Everything on an unbound object does nothing and gives an invalid value.
class COM_EXPORT AxObject
{
public:
    AxObject();
    // Binds the control at once, as setControl() does.
    explicit AxObject(const QString& progId);
    ~AxObject();

    // Binds a new instance of the driver registered under progId and drops
    // the one bound before; false, and left unbound, when no such driver is
    // installed. Binding the control already bound keeps its instance.
    bool setControl(const QString& progId);
    // The ProgID of the bound control; empty while unbound.
    QString control() const;
    bool isNull() const;
    // Releases the driver instance.
    void clear();

    QVariant dynamicCall(const char* function, const QVariant& value = QVariant());
    QVariant property(const char* name) const;
    // False on an unbound object or for an empty name.
    bool setProperty(const char* name, const QVariant& value);

private:
    Q_DISABLE_COPY(AxObject)

    std::unique_ptr<AutomationDriver> m_driver;
    QString m_control;
};

} // namespace Com
