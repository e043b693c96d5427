#pragma once

#include <portcore/portcore_global.h>

#include <QHash>
#include <QString>
#include <QStringList>

namespace PortSystem {

// Where ports' settings are kept, one hash of texts per port name.
class PORTCORE_EXPORT AbstractManagerPortSettings
{
public:
    AbstractManagerPortSettings() = default;
    virtual ~AbstractManagerPortSettings() = default;

    // Names of the ports that have stored settings.
    virtual QStringList loadPorts() = 0;
    virtual bool savePortSettings(const QHash<QString, QString>& settings, const QString& portName) = 0;
    virtual void removePortSettings(const QString& portName) = 0;
    virtual QHash<QString, QString> loadPortSettings(const QString& portName) = 0;

private:
    Q_DISABLE_COPY(AbstractManagerPortSettings)
};

} // namespace PortSystem
