/*
 * Binds a driver made by DriverRegistry and forwards named calls and properties to it. m_driver
 * decides whether the object is bound, and m_control is set and cleared along with it.
 */
#include "axobject.h"

#include "automationdriver.h"
#include "driverregistry.h"

namespace Com {

AxObject::AxObject() = default;

AxObject::AxObject(const QString& progId)
{
    setControl(progId);
}

AxObject::~AxObject() = default;

bool AxObject::setControl(const QString& progId)
{
    if (m_driver && progId.compare(m_control, Qt::CaseInsensitive) == 0)
        return true;
    // The former instance is released before the new one is made, so the two do not exist
    // together, and a failed creation leaves the object unbound.
    clear();
    m_driver = DriverRegistry::create(progId);
    if (!m_driver)
        return false;
    m_control = progId;
    return true;
}

QString AxObject::control() const
{
    return m_control;
}

bool AxObject::isNull() const
{
    return !m_driver;
}

void AxObject::clear()
{
    m_driver.reset();
    m_control.clear();
}

QVariant AxObject::dynamicCall(const char* function, const QVariant& value)
{
    const QString member = QString::fromLatin1(function).trimmed();
    if (!m_driver || member.isEmpty())
        return QVariant();
    // Parentheses decide first: "SetPrice(double)" with 12.5 invokes with one argument,
    // "Connect()" without a value with none. The text goes to the driver whole, parentheses
    // included.
    if (member.contains(QLatin1Char('('))) {
        const QVariantList arguments = value.isValid() ? QVariantList{value} : QVariantList();
        return m_driver->invoke(member, arguments);
    }
    // An invalid QVariant means that no value was given, so it cannot be written to a property
    // this way.
    if (value.isValid()) {
        m_driver->setProperty(member, value);
        return QVariant();
    }
    if (m_driver->hasMethod(member))
        return m_driver->invoke(member, QVariantList());
    return m_driver->property(member);
}

QVariant AxObject::property(const char* name) const
{
    const QString property = QString::fromLatin1(name).trimmed();
    if (!m_driver || property.isEmpty())
        return QVariant();
    return m_driver->property(property);
}

bool AxObject::setProperty(const char* name, const QVariant& value)
{
    const QString property = QString::fromLatin1(name).trimmed();
    if (!m_driver || property.isEmpty())
        return false;
    m_driver->setProperty(property, value);
    return true;
}

} // namespace Com
