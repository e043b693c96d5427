/*
 * Answers the scanner calls from dynamic properties, counts how often the driver is opened and
 * closed, and fakes a scan by writing four bytes to the target path.
 */
#include "fakescanner.h"

#include <QFile>
#include <QTimer>
#include <QVariant>

void FakeScanner::openDriver()
{
    setProperty("openCount", property("openCount").toInt() + 1);
}

void FakeScanner::closeDriver()
{
    setProperty("closeCount", property("closeCount").toInt() + 1);
}

QStringList FakeScanner::scannerNames()
{
    const QVariant names = property("scanners");
    return names.isValid() ? names.toStringList() : QStringList{QStringLiteral("Fake scanner")};
}

bool FakeScanner::selectScanner()
{
    return flag("selectResult");
}

bool FakeScanner::prepareScan()
{
    return flag("prepareResult");
}

void FakeScanner::startScan()
{
    QFile file(m_targetPath);
    const bool written = file.open(QIODevice::WriteOnly) && file.write("page") == 4;
    // The result goes out from the event loop, after startScan() has returned, with scanComplete
    // ahead of readyToStop.
    QTimer::singleShot(0, this, [this, written] {
        emit scanComplete(written);
        emit readyToStop();
    });
}

bool FakeScanner::flag(const char* name) const
{
    const QVariant value = property(name);
    // Unset means true, so a test sets a property only to make a step fail.
    return !value.isValid() || value.toBool();
}
