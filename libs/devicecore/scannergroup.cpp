#include "scannergroup.h"

#include "port.h"
#include "scanner.h"

#include <logging/logger.h>

namespace DeviceCore {

ScannerGroup::ScannerGroup(QList<QSharedPointer<Port>> ports, AbstractDevice::DeviceType type, QObject* parent)
    : QObject(parent)
    , m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
    , m_ports(ports)
    , m_type(type)
{
    m_logger->debug(QStringLiteral("ScannerGroup: I'am Created"));
}

ScannerGroup::~ScannerGroup()
{
    stopScan();
    for (Scanner* scanner : qAsConst(m_scanners))
        scanner->wait();
    m_logger->debug(QStringLiteral("ScannerGroup: I'am Deleted"));
}

void ScannerGroup::addDevice(QSharedPointer<AbstractDevice> device)
{
    auto* scanner = new Scanner(&m_stop, device, m_ports, this);
    m_scanners.append(scanner);
    connect(scanner, &Scanner::progress, this, &ScannerGroup::progress);
    connect(scanner, &Scanner::deviceDetected, this, &ScannerGroup::stopScan);
    connect(scanner, &Scanner::deviceDetected, this, &ScannerGroup::deviceDetected);
    scanner->start(QThread::InheritPriority);
}

bool ScannerGroup::isRunning() const
{
    for (const Scanner* scanner : m_scanners) {
        if (scanner->isRunning())
            return true;
    }
    return false;
}

void ScannerGroup::reset(QList<QSharedPointer<Port>> ports)
{
    for (Scanner* scanner : qAsConst(m_scanners)) {
        scanner->wait();
        delete scanner;
    }
    m_scanners.clear();
    m_ports = ports;
    m_stop = false;
}

void ScannerGroup::stopScan()
{
    m_stop = true;
    for (Scanner* scanner : qAsConst(m_scanners))
        scanner->stopScan();
}

} // namespace DeviceCore
