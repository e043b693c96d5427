/*
 * Joins the scanner interface to the TWAIN connection. openDriver() must come first, since it ties
 * the source manager to this widget's window. prepareScan() then brings up the source, whose
 * messages reach processMessage() through nativeEvent(). The hooks called during the transfer
 * write the page and report the outcome as signals.
 */
#include "twainimager.h"

#include "dibimage.h"

TwainImager::TwainImager(QWidget* parent)
    : DeviceCore::AbstractScanner(parent)
{
}

void TwainImager::openDriver()
{
    // winId() creates the native window if the widget has none yet.
    initTwain(reinterpret_cast<HWND>(winId()));
}

void TwainImager::closeDriver()
{
    releaseTwain();
}

int TwainImager::scannerCount()
{
    return sources().size();
}

QStringList TwainImager::scannerNames()
{
    QStringList names;
    const QList<TW_IDENTITY> listed = sources();
    for (const TW_IDENTITY& source : listed) {
        // A name may fill its whole field without a terminating zero, so the length is bounded by
        // the field.
        const int length = int(qstrnlen(source.ProductName, sizeof source.ProductName));
        names.append(QString::fromLatin1(source.ProductName, length));
    }
    return names;
}

// Walks the source manager's list anew on each call, so a count and a list of names taken one
// after the other may differ.
QList<TW_IDENTITY> TwainImager::sources()
{
    QList<TW_IDENTITY> listed;
    if (!isDriverValid())
        return listed;
    TW_IDENTITY source;
    for (bool found = getFirstSource(source); found; found = getNextSource(source))
        listed.append(source);
    return listed;
}

bool TwainImager::selectScanner()
{
    return selectSource();
}

bool TwainImager::prepareScan()
{
    return acquire(-1);
}

void TwainImager::startScan()
{
}

QString TwainImager::pluginName() const
{
    return QStringLiteral("twainimager");
}

int TwainImager::typeCode() const
{
    return 24;
}

#ifdef Q_OS_WIN
bool TwainImager::nativeEvent(const QByteArray&, void* message, long*)
{
    if (parentWindow())
        processMessage(*static_cast<MSG*>(message));
    // False lets Qt handle the message as well.
    return false;
}
#endif

void TwainImager::copyImage(HANDLE image, const TW_IMAGEINFO&)
{
    emit scanComplete(writeImage(image));
}

// False for a null handle, an unreadable bitmap or a failed save. The image is decoded while the
// memory is locked, because dib is valid only until the unlock; page holds its own pixels and can
// be saved afterwards. The handle is not freed here.
bool TwainImager::writeImage(HANDLE image)
{
    if (!image)
        return false;
    const void* dib = GlobalLock(image);
    const QImage page = imageFromDib(dib, GlobalSize(image));
    GlobalUnlock(image);
    return !page.isNull() && page.save(m_targetPath, "PNG", -1);
}

void TwainImager::imageFailed()
{
    emit scanComplete(false);
}

void TwainImager::transferEnded()
{
    emit readyToStop();
}
