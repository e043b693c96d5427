/*
 * Runs a scan over COM in steps that each need the one before: openDriver() gets the device
 * manager, selectScanner() gets a root item from it, prepareScan() trades that item for the chosen
 * pictures, and startScan() transfers them and lets them go. A step that finds nothing left by its
 * predecessor returns at once. Each picture passes through transferItem(), transferData() and
 * writeTransferredFile(), and the result that comes back up decides the value of scanComplete().
 * The interface pointers kept between calls are owned here and released before COM is
 * uninitialised.
 */
#include "wiaimager.h"

#include "cwiadatacallback.h"
#include "wiaids.h"

#include <QImage>

namespace {

HWND nativeWindow(QWidget* widget)
{
    return reinterpret_cast<HWND>(widget->winId());
}

QString textOf(const OLECHAR* text)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
}

// A failed call that left no error code of its own.
HRESULT failure(HRESULT result)
{
    // S_OK with a null out pointer, for example, becomes E_FAIL, so a missing object is never
    // reported as success.
    return FAILED(result) ? result : E_FAIL;
}

} // namespace

WiaImager::WiaImager(QWidget* parent)
    : DeviceCore::AbstractScanner(parent)
{
}

WiaImager::~WiaImager()
{
    closeDriver();
}

void WiaImager::openDriver()
{
    // An opening that was never closed lets go of what it holds first.
    closeDriver();
    // S_FALSE, COM already initialised on this thread, passes as well and needs its
    // CoUninitialize() just like S_OK.
    if (FAILED(CoInitialize(nullptr)))
        return;
    if (FAILED(createDeviceManager()) || !m_deviceManager) {
        emit logMessage(QStringLiteral("Error calling CreateWiaDeviceManager"));
        // closeDriver() uninitialises COM only while a device manager is held, so this path has to
        // balance CoInitialize() itself.
        CoUninitialize();
    }
}

void WiaImager::closeDriver()
{
    // Items go first, since no interface may be released once COM is uninitialised.
    releaseSelectedItems();
    releaseRootItem();
    // A held manager stands for one CoInitialize() still to be balanced; a repeated close, such as
    // the destructor's, stops here.
    if (!m_deviceManager)
        return;
    m_deviceManager->Release();
    m_deviceManager = nullptr;
    CoUninitialize();
}

int WiaImager::scannerCount()
{
    if (!m_deviceManager)
        return 0;
    IEnumWIA_DEV_INFO* devices = nullptr;
    if (FAILED(m_deviceManager->EnumDeviceInfo(WiaIds::enumerateLocalDevices, &devices)) || !devices)
        return 0;
    ULONG count = 0;
    const HRESULT counted = devices->GetCount(&count);
    devices->Release();
    return SUCCEEDED(counted) ? int(count) : 0;
}

QStringList WiaImager::scannerNames()
{
    QStringList names;
    if (m_deviceManager)
        enumerateDeviceNames(names);
    return names;
}

bool WiaImager::selectScanner()
{
    if (!m_deviceManager)
        return false;
    // SelectDeviceDlg() writes over the pointer, so an earlier choice would leak if it were still
    // held.
    releaseRootItem();
    const HRESULT result = m_deviceManager->SelectDeviceDlg(nativeWindow(this), WiaIds::scannerDeviceType, 0,
                                                            nullptr, &m_rootItem);
    // S_FALSE, the dialog cancelled, satisfies SUCCEEDED() and has to be ruled out separately.
    if (SUCCEEDED(result) && result != S_FALSE && m_rootItem)
        return true;
    emit logMessage(QStringLiteral("Device not selected"));
    releaseRootItem();
    return false;
}

bool WiaImager::prepareScan()
{
    if (!m_rootItem)
        return false;
    releaseSelectedItems();
    m_selectedItems.reset(new SelectedItems);
    const HRESULT result = m_rootItem->DeviceDlg(nativeWindow(this), 0, 0, &m_selectedItems->count,
                                                 &m_selectedItems->items);
    // The root item is spent whatever the dialog returned, so another prepareScan() needs
    // selectScanner() first.
    releaseRootItem();
    if (SUCCEEDED(result) && result != S_FALSE)
        return true;
    emit logMessage(QStringLiteral("Device dialog error"));
    releaseSelectedItems();
    return false;
}

void WiaImager::startScan()
{
    if (!m_selectedItems)
        return;
    if (m_selectedItems->items) {
        for (LONG index = 0; index < m_selectedItems->count; ++index) {
            IWiaItem* item = m_selectedItems->items[index];
            LONG type = 0;
            // The item type is a set of flags, hence the mask; an item without the image bit is
            // passed over with no scanComplete().
            if (item && SUCCEEDED(item->GetItemType(&type)) && (type & WiaIds::imageItemType))
                transferItem(item);
        }
    }
    releaseSelectedItems();
    emit readyToStop();
}

QString WiaImager::pluginName() const
{
    return QStringLiteral("wiaimager");
}

int WiaImager::typeCode() const
{
    return 24;
}

HRESULT WiaImager::createDeviceManager()
{
    void* manager = nullptr;
    const HRESULT result = CoCreateInstance(WiaIds::deviceManagerClass, nullptr, CLSCTX_LOCAL_SERVER,
                                           WiaIds::deviceManager, &manager);
    if (FAILED(result)) {
        emit logMessage(QStringLiteral("CoCreateInstance failed on CLSID_WiaDevMgr"));
        return result;
    }
    m_deviceManager = static_cast<IWiaDevMgr*>(manager);
    return result;
}

HRESULT WiaImager::enumerateDeviceNames(QStringList& names)
{
    IEnumWIA_DEV_INFO* devices = nullptr;
    HRESULT result = m_deviceManager->EnumDeviceInfo(WiaIds::enumerateLocalDevices, &devices);
    if (FAILED(result) || !devices) {
        emit logMessage(QStringLiteral("Error calling IWiaDevMgr::EnumDeviceInfo"));
        return failure(result);
    }
    result = devices->Reset();
    if (FAILED(result))
        emit logMessage(QStringLiteral("Error calling IEnumWIA_DEV_INFO::Reset()"));
    // Takes one device per round. S_FALSE from Next() is the normal end of the list and is turned
    // into S_OK: with two devices, the third call ends the loop. A failed Reset() skips the loop
    // altogether.
    while (SUCCEEDED(result)) {
        IWiaPropertyStorage* device = nullptr;
        result = devices->Next(1, &device, nullptr);
        if (result == S_FALSE) {
            result = S_OK;
            break;
        }
        if (result != S_OK || !device) {
            emit logMessage(QStringLiteral("Error calling pWiaEnumDevInfo->Next"));
            result = failure(result);
            break;
        }
        PROPSPEC name{};
        name.ulKind = PRSPEC_PROPID;
        name.propid = WiaIds::deviceNameProperty;
        PROPVARIANT value{};
        if (SUCCEEDED(device->ReadMultiple(1, &name, &value)) && value.vt == VT_BSTR && value.bstrVal)
            names.append(textOf(value.bstrVal));
        // The zeroed value is VT_EMPTY, so freeing it is valid even when nothing was read; a name
        // that was read has already been copied into the list.
        FreePropVariantArray(1, &value);
        device->Release();
    }
    devices->Release();
    return result;
}

HRESULT WiaImager::transferItem(IWiaItem* item)
{
    if (!item)
        return E_INVALIDARG;
    IWiaPropertyStorage* properties = nullptr;
    HRESULT result = item->QueryInterface(WiaIds::propertyStorage, reinterpret_cast<void**>(&properties));
    if (FAILED(result) || !properties) {
        emit logMessage(QStringLiteral("pWiaItem->QueryInterface failed on IID_IWiaPropertyStorage"));
        emit scanComplete(false);
        return failure(result);
    }

    // The property value only points at this local, so it must outlive WriteMultiple(), and the
    // values must not be freed as if they owned it.
    GUID format = WiaIds::bmpFormat;
    PROPSPEC specs[2] = {};
    PROPVARIANT values[2] = {};
    specs[0].ulKind = PRSPEC_PROPID;
    specs[0].propid = WiaIds::formatProperty;
    values[0].vt = VT_CLSID;
    values[0].puuid = &format;
    specs[1].ulKind = PRSPEC_PROPID;
    specs[1].propid = WiaIds::mediumProperty;
    values[1].vt = VT_I4;
    values[1].lVal = WiaIds::fileMedium;
    // Format and medium go in before the transfer, because writeTransferredFile() accepts nothing
    // but a file.
    result = properties->WriteMultiple(2, specs, values, WiaIds::firstItemProperty);
    if (SUCCEEDED(result))
        result = transferData(item);

    properties->Release();
    emit scanComplete(result == S_OK);
    return result;
}

HRESULT WiaImager::transferData(IWiaItem* item)
{
    IWiaDataTransfer* transfer = nullptr;
    HRESULT result = item->QueryInterface(WiaIds::dataTransfer, reinterpret_cast<void**>(&transfer));
    if (FAILED(result) || !transfer) {
        emit logMessage(QStringLiteral("pWiaItem->QueryInterface failed on IID_IWiaDataTransfer"));
        return failure(result);
    }
    auto* callback = new CWiaDataCallback;
    STGMEDIUM medium{};
    result = transfer->idtGetData(&medium, callback);
    // A cancelled transfer returns S_FALSE, which SUCCEEDED() would let through to the reading of
    // a file that may not be there.
    if (result == S_OK) {
        result = writeTransferredFile(medium);
        // For a file medium this deletes the file and frees its name, so the picture has to be
        // converted before it.
        ReleaseStgMedium(&medium);
    } else {
        emit logMessage(QStringLiteral("pWiaDataTransfer->idtGetData failed"));
    }
    callback->Release();
    transfer->Release();
    return result;
}

HRESULT WiaImager::writeTransferredFile(const STGMEDIUM& medium)
{
    // Any other medium leaves the name empty and ends in the same error as an unreadable picture.
    const QString file = medium.tymed == TYMED_FILE && medium.lpszFileName ? textOf(medium.lpszFileName) : QString();
    QImage picture;
    if (file.isEmpty() || !picture.load(file)) {
        emit logMessage(QStringLiteral("Transferred file %1 could not be read").arg(file));
        return E_FAIL;
    }
    // The explicit format makes the result a PNG whatever suffix the target path has; -1 is Qt's
    // default quality.
    if (!picture.save(m_targetPath, "PNG", -1)) {
        emit logMessage(QStringLiteral("Scan could not be written to %1").arg(m_targetPath));
        return E_FAIL;
    }
    return S_OK;
}

void WiaImager::releaseRootItem()
{
    if (m_rootItem)
        m_rootItem->Release();
    m_rootItem = nullptr;
}

void WiaImager::releaseSelectedItems()
{
    if (!m_selectedItems)
        return;
    // The references are dropped before the array that holds them is freed with COM's allocator.
    if (m_selectedItems->items) {
        for (LONG index = 0; index < m_selectedItems->count; ++index) {
            if (m_selectedItems->items[index])
                m_selectedItems->items[index]->Release();
        }
        CoTaskMemFree(m_selectedItems->items);
    }
    m_selectedItems.reset();
}
