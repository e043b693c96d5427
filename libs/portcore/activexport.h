#pragma once

#include <portcore/abstractport.h>

namespace PortSystem {

// The port of a device driven through its vendor's COM driver, which keeps its own
// connection settings: input and output do nothing.
class PORTCORE_EXPORT ActiveXPort : public AbstractPort
{
public:
    ActiveXPort();

    void flush() override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    int write(const QByteArray& data) override;
    QByteArray read(qint64 maxSize) override;
    bool waitForReadyRead(int msecs) override;
    QByteArray readByte() override;
    bool settingsFromHash(QHash<QString, QString> settings) override;
    QHash<QString, QString> settingsToHash() const override;
    bool isValidSettings() const override;
};

} // namespace PortSystem
