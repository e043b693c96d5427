#pragma once

#include <portcore/abstractmanagerportsettings.h>
#include <portcore/settingsgroupstore.h>

#include <QObject>

class QSettings;

namespace Log4Qt {
class Logger;
}

namespace PortSystem {

// Ports' settings in a QSettings object: <group>/<port name>/<key>, values as texts.
class PORTCORE_EXPORT StandardManagerPortSettings : public QObject, public AbstractManagerPortSettings
{
    Q_OBJECT

public:
    // Without a settings object the application's default QSettings is made and owned.
    explicit StandardManagerPortSettings(QSettings* settings, QObject* parent = nullptr);
    ~StandardManagerPortSettings() override;

    // An empty name is refused and the group kept.
    void setGroupName(const QString& name);
    QString groupName() const;

    QStringList loadPorts() override;
    bool savePortSettings(const QHash<QString, QString>& settings, const QString& portName) override;
    void removePortSettings(const QString& portName) override;
    QHash<QString, QString> loadPortSettings(const QString& portName) override;

private:
    Log4Qt::Logger* m_logger;
    SettingsGroupStore m_store;
};

} // namespace PortSystem
