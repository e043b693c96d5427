#include "qserialportwrapper.h"

#include <logging/devicebytes.h>

#include <QEventLoop>
#include <QLoggingCategory>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

namespace PortSystem {

namespace {

Q_LOGGING_CATEGORY(lcSerial, "tellary.serialport")

// Longest wait for written bytes to leave the port.
constexpr int writeWaitMsecs = 1000;

qint32 toQtBaudRate(BaudRate baudRate)
{
    switch (baudRate) {
    case BaudRateNotSet:
    case Baud1200:
        return QSerialPort::Baud1200;
    case Baud2400:
    case Baud4800:
    case Baud9600:
    case Baud38400:
    case Baud57600:
    case Baud115200:
        return baudRate;
    default:
        return QSerialPort::Baud19200;
    }
}

void applyParity(QSerialPort* device, Parity parity)
{
    switch (parity) {
    case ParityNotSet:
    case NoParity:
        device->setParity(QSerialPort::NoParity);
        break;
    case OddParity:
        device->setParity(QSerialPort::OddParity);
        break;
    case EvenParity:
        device->setParity(QSerialPort::EvenParity);
        break;
    case MarkParity:
        device->setParity(QSerialPort::MarkParity);
        break;
    case SpaceParity:
        device->setParity(QSerialPort::SpaceParity);
        break;
    }
}

void applyStopBits(QSerialPort* device, StopBits stopBits)
{
    switch (stopBits) {
    case StopBitsNotSet:
    case OneStop:
        device->setStopBits(QSerialPort::OneStop);
        break;
    case TwoStop:
        device->setStopBits(QSerialPort::TwoStop);
        break;
    case OneAndHalfStop:
        device->setStopBits(QSerialPort::OneAndHalfStop);
        break;
    }
}

void applyDataBits(QSerialPort* device, DataBits dataBits)
{
    switch (dataBits) {
    case DataBitsNotSet:
    case Data5:
        device->setDataBits(QSerialPort::Data5);
        break;
    case Data6:
        device->setDataBits(QSerialPort::Data6);
        break;
    case Data7:
        device->setDataBits(QSerialPort::Data7);
        break;
    case Data8:
        device->setDataBits(QSerialPort::Data8);
        break;
    }
}

void applyFlowControl(QSerialPort* device, Flow flow)
{
    switch (flow) {
    case FlowNotSet:
    case NoFlowControl:
        device->setFlowControl(QSerialPort::NoFlowControl);
        break;
    case HardwareControl:
        device->setFlowControl(QSerialPort::HardwareControl);
        break;
    case SoftwareControl:
        device->setFlowControl(QSerialPort::SoftwareControl);
        break;
    }
}

// A line that fails to read or write has lost its device: a hung-up line
// reads as at its end, and one whose device was removed fails outright.
bool isDeviceLost(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError
           || error == QSerialPort::WriteError;
}

} // namespace

QSerialPortWrapper::QSerialPortWrapper(const QString& name, const QString& systemLocation)
    : AbstractSerialPort(name)
    , m_systemLocation(systemLocation)
{
}

QSerialPortWrapper::~QSerialPortWrapper()
{
    close();
    releaseDevice();
}

bool QSerialPortWrapper::sendCommand(const QByteArray& command)
{
    qCDebug(lcSerial) << "write thread id:" << QThread::currentThreadId();
    qCDebug(lcSerial).noquote() << "write:" << Log4Qt::DeviceBytes::summary(command);
    if (!isOpen())
        return false;

    QTimer timer;
    timer.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(m_device, &QSerialPort::bytesWritten, &loop, &QEventLoop::quit);
    QObject::connect(m_device, &QSerialPort::aboutToClose, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    m_device->write(command);
    timer.start(writeWaitMsecs);
    loop.exec();
    timer.stop();
    return true;
}

QByteArray QSerialPortWrapper::readCommand(int msecs)
{
    qCDebug(lcSerial) << "read thread id:" << QThread::currentThreadId();
    if (!isOpen())
        return QByteArray();

    // An answer that came while the command was being written has arrived
    // already: its readyRead() is gone, waiting for another would stall.
    if (m_device->bytesAvailable() == 0) {
        QTimer timer;
        timer.setSingleShot(true);
        QEventLoop loop;
        QObject::connect(m_device, &QSerialPort::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(m_device, &QSerialPort::aboutToClose, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(msecs);
        loop.exec();
        timer.stop();
        if (!isOpen())
            return QByteArray();
    }

    const QByteArray answer = m_device->readAll();
    qCDebug(lcSerial).noquote() << "read:" << Log4Qt::DeviceBytes::summary(answer);
    return answer;
}

QByteArray QSerialPortWrapper::takeWaitingInput()
{
    if (!isOpen())
        return QByteArray();
    // Bytes the system holds reach Qt's buffer only once it looks.
    while (isOpen() && m_device->waitForReadyRead(0)) {
    }
    if (!isOpen())
        return QByteArray();
    const QByteArray waiting = m_device->readAll();
    if (!waiting.isEmpty())
        qCDebug(lcSerial).noquote() << "waiting:" << Log4Qt::DeviceBytes::summary(waiting);
    return waiting;
}

bool QSerialPortWrapper::deviceGone()
{
    // A hang-up waiting on the line shows once the port looks at it.
    if (isOpen())
        m_device->waitForReadyRead(0);
    return m_deviceGone;
}

void QSerialPortWrapper::flush()
{
    if (isOpen())
        m_device->flush();
}

bool QSerialPortWrapper::open()
{
    if (!isValidSettings())
        return false;
    // The old device lets go of the line now: its deletion waits for an event
    // loop, which a search thread may never run.
    close();
    releaseDevice();

    qCDebug(lcSerial) << "open thread id:" << QThread::currentThreadId();
    m_deviceGone = false;
    m_device = new QSerialPort;
    // An open device is the wrapper's own: it closes it before it goes.
    QSerialPort* const device = m_device;
    QObject::connect(m_device, &QSerialPort::errorOccurred, m_device,
                     [this, device](QSerialPort::SerialPortError error) {
                         if (isDeviceLost(error) && device->isOpen() && device == m_device)
                             loseDevice();
                     });
    m_device->setBaudRate(toQtBaudRate(baudRate()), QSerialPort::AllDirections);
    applyParity(m_device, parity());
    applyStopBits(m_device, stopBits());
    applyDataBits(m_device, dataBits());
    applyFlowControl(m_device, flowControl());
    m_device->setPortName(m_systemLocation.isEmpty() ? name() : m_systemLocation);
    return m_device->open(QIODevice::ReadWrite);
}

void QSerialPortWrapper::close()
{
    if (!isOpen())
        return;
    m_device->close();
    releaseDevice();
}

bool QSerialPortWrapper::isOpen() const
{
    return m_device && m_device->isOpen();
}

int QSerialPortWrapper::write(const QByteArray& data)
{
    if (!isOpen())
        return 0;
    qCDebug(lcSerial).noquote() << "write:" << Log4Qt::DeviceBytes::summary(data);
    const qint64 written = m_device->write(data);
    if (m_device->waitForBytesWritten(writeWaitMsecs))
        qCDebug(lcSerial) << "written";
    return static_cast<int>(written);
}

QByteArray QSerialPortWrapper::read(qint64 maxSize)
{
    Q_UNUSED(maxSize)
    if (!isOpen())
        return QByteArray();
    const QByteArray data = m_device->readAll();
    qCDebug(lcSerial).noquote() << "read:" << Log4Qt::DeviceBytes::summary(data);
    return data;
}

bool QSerialPortWrapper::waitForReadyRead(int msecs)
{
    if (!isOpen())
        return false;
    return m_device->waitForReadyRead(msecs);
}

QByteArray QSerialPortWrapper::readByte()
{
    if (!isOpen() || m_device->bytesAvailable() < 1)
        return QByteArray();
    return m_device->read(1);
}

void QSerialPortWrapper::loseDevice()
{
    qCDebug(lcSerial) << "device gone:" << m_device->errorString();
    m_deviceGone = true;
    close();
}

QString QSerialPortWrapper::systemLocation() const
{
    return m_systemLocation;
}

// The serial device belongs to the thread that opened the port, which may be
// another one than the caller's: it is deleted by its own event loop.
void QSerialPortWrapper::releaseDevice()
{
    if (!m_device)
        return;
    m_device->deleteLater();
    m_device = nullptr;
}

} // namespace PortSystem
