/*
 * Plays a scanner without a device: outcomes are read from dynamic properties at call time, so a
 * test can change them between calls.
 */
#include "fakescanner.h"

#include <QImage>
#include <QPainter>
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
    // A small page: white with a black band, as a real scan is an image.
    QImage page(80, 60, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The temporary painter is destroyed with this statement, so painting has ended before the
    // page is saved.
    QPainter(&page).fillRect(0, 20, 80, 20, Qt::black);
    const bool written = flag("scanResult") && page.save(m_targetPath, "PNG");
    // Both signals come from the event loop, after startScan() has returned; a scanner destroyed
    // before then emits neither.
    QTimer::singleShot(0, this, [this, written] {
        emit scanComplete(written);
        emit readyToStop();
    });
}

bool FakeScanner::flag(const char* name) const
{
    const QVariant value = property(name);
    // An unset property counts as true.
    return !value.isValid() || value.toBool();
}
