#pragma once

#include <portcore/abstractport.h>

namespace PortSystem {

// The port a device holds until it is given a real one: every operation does nothing.
class PORTCORE_EXPORT NullPort : public AbstractPort
{
public:
    NullPort();

    void flush() override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    int write(const QByteArray& data) override;
    QByteArray read(qint64 maxSize) override;
    // True exactly when msecs is not 0.
    bool waitForReadyRead(int msecs) override;
    QByteArray readByte() override;
    bool settingsFromHash(QHash<QString, QString> settings) override;
    QHash<QString, QString> settingsToHash() const override;
    bool isValidSettings() const override;
};

} // namespace PortSystem
