#pragma once

#include <com/com_global.h>

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace Com {

// A driver's automation object as a driver object reaches it. Members are
// named as the caller wrote them ("Connect()", "SetPrice(double)"); what the
// driver does with a call is its own business.
class COM_EXPORT AutomationDriver
{
public:
    virtual ~AutomationDriver();

    virtual QVariant invoke(const QString& member, const QVariantList& arguments) = 0;
    virtual QVariant property(const QString& name) = 0;
    virtual void setProperty(const QString& name, const QVariant& value) = 0;
    // Whether a bare name stands for a method (called) rather than a
    // property (read), as a driver's type information tells.
    virtual bool hasMethod(const QString& name) const = 0;
};

} // namespace Com
