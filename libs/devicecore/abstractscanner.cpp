/*
 * Runs a page scan as select, prepare and start, giving up at the first step that fails; the
 * target path is stored beforehand for the driver to use.
 */
#include "abstractscanner.h"

namespace DeviceCore {

AbstractScanner::AbstractScanner(QWidget* parent)
    : QWidget(parent)
{
}

bool AbstractScanner::scanPageToFile(QString path)
{
    m_targetPath = path;
    if (!selectScanner())
        return false;
    emit logMessage(QStringLiteral("Select scanner complete"));
    if (!prepareScan())
        return false;
    emit logMessage(QStringLiteral("Prepare scan complete"));
    startScan();
    return true;
}

} // namespace DeviceCore
