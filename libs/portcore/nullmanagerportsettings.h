#pragma once

#include <portcore/abstractmanagerportsettings.h>

#include <QObject>

namespace PortSystem {

// Keeps nothing: the ports manager's store until it is given a real one.
class PORTCORE_EXPORT NullManagerPortSettings : public QObject, public AbstractManagerPortSettings
{
    Q_OBJECT

public:
    explicit NullManagerPortSettings(QObject* parent = nullptr);

    QStringList loadPorts() override;
    bool savePortSettings(const QHash<QString, QString>& settings, const QString& portName) override;
    void removePortSettings(const QString& portName) override;
    QHash<QString, QString> loadPortSettings(const QString& portName) override;
};

} // namespace PortSystem
