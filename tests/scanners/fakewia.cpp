/*
 * Plays the WIA COM classes in memory: constructing a FakeWia registers a factory for the device
 * manager class, and the other objects are reached from the manager it makes. The manager hands
 * out a device list, whose entries answer for a device name, or a root item, whose dialog yields
 * picture items; a picture item gives property and transfer objects through QueryInterface. They
 * all share one FakeWia by reference, reading the answers a test has set and recording what they
 * were asked, so it must outlive them.
 */
#include "fakewia.h"

#include <wiaids.h>

#include <QDir>
#include <QFile>

#include <cstring>

// Copies the GUID as it lies in memory, so equal GUIDs give equal arrays and the result outlives
// the argument.
QByteArray guidBytes(const GUID& guid)
{
    return QByteArray(reinterpret_cast<const char*>(&guid), int(sizeof guid));
}

namespace {

// SysAllocString makes a copy, which the receiver has to free with SysFreeString.
BSTR bstrOf(const QString& text)
{
    return SysAllocString(reinterpret_cast<const OLECHAR*>(text.utf16()));
}

// A COM object of the fake: counts itself among the live objects of its WIA.
template <class Interface>
class FakeObject : public Interface
{
public:
    // Construction and destruction keep liveObjects in step, so a reference that a caller forgets
    // to release shows as a count above zero.
    explicit FakeObject(FakeWia& wia)
        : m_wia(wia)
    {
        ++m_wia.liveObjects;
    }

    // Refuses every interface, IUnknown included; FakePictureItem overrides this where a query has
    // to succeed.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied first because m_references is gone once the object has deleted
        // itself.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // Protected, so outside code can end an object only through Release. It is virtual, so the
    // delete there also runs the destructor of the derived class.
    ~FakeObject() override { --m_wia.liveObjects; }

    FakeWia& m_wia;

private:
    // Starts at one: whoever receives the new object owns that reference and needs no AddRef.
    ULONG m_references = 1;
};

class FakeDeviceProperties : public FakeObject<IWiaPropertyStorage>
{
public:
    FakeDeviceProperties(FakeWia& wia, const QVariant& name)
        : FakeObject(wia)
        , m_name(name)
    {
    }

    HRESULT STDMETHODCALLTYPE ReadMultiple(ULONG count, const PROPSPEC specs[], PROPVARIANT values[]) override
    {
        // Just one request is understood: a single property, named by id, that is the device name.
        if (count != 1 || specs[0].ulKind != PRSPEC_PROPID || specs[0].propid != WiaIds::deviceNameProperty)
            return E_INVALIDARG;
        // A text goes out as a BSTR that the caller must free. Anything else goes out as a VT_I4,
        // so a device set up as QVariant(7) has a name of the wrong type with the value 7.
        if (m_name.type() == QVariant::String) {
            values[0].vt = VT_BSTR;
            values[0].bstrVal = bstrOf(m_name.toString());
        } else {
            values[0].vt = VT_I4;
            values[0].lVal = m_name.toInt();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE WriteMultiple(ULONG, const PROPSPEC[], const PROPVARIANT[], PROPID) override
    {
        return E_FAIL;
    }

private:
    QVariant m_name;
};

class FakeDeviceList : public FakeObject<IEnumWIA_DEV_INFO>
{
public:
    using FakeObject::FakeObject;

    HRESULT STDMETHODCALLTYPE Next(ULONG count, IWiaPropertyStorage** devices, ULONG* fetched) override
    {
        *devices = nullptr;
        if (fetched)
            *fetched = 0;
        // The default nextFailsAt of -1 never matches, as m_at starts at 0. With 1, the first
        // device is delivered and the second call fails; m_at then stays put, so further calls
        // fail until Reset.
        if (count != 1 || m_at == m_wia.nextFailsAt)
            return E_FAIL;
        if (m_at >= m_wia.devices.size())
            return S_FALSE;
        *devices = new FakeDeviceProperties(m_wia, m_wia.devices.at(m_at++));
        if (fetched)
            *fetched = 1;
        return S_OK;
    }
    // Rewinds even when resetAnswer is a failure code.
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        m_at = 0;
        return m_wia.resetAnswer;
    }
    HRESULT STDMETHODCALLTYPE GetCount(ULONG* count) override
    {
        *count = ULONG(m_wia.devices.size());
        return S_OK;
    }

private:
    int m_at = 0;
};

class FakeItemProperties : public FakeObject<IWiaPropertyStorage>
{
public:
    FakeItemProperties(FakeWia& wia, const FakeWia::Picture& picture)
        : FakeObject(wia)
        , m_picture(picture)
    {
    }

    HRESULT STDMETHODCALLTYPE ReadMultiple(ULONG, const PROPSPEC[], PROPVARIANT[]) override { return E_FAIL; }
    // Each call adds one entry to writes and one to firstPropertyIds, so the same index in both
    // belongs to the same call.
    HRESULT STDMETHODCALLTYPE WriteMultiple(ULONG count, const PROPSPEC specs[], const PROPVARIANT values[],
                                            PROPID propidNameFirst) override
    {
        QList<FakeWia::Property> written;
        for (ULONG index = 0; index < count; ++index) {
            const PROPVARIANT& value = values[index];
            // A GUID is stored as bytes because puuid points into the caller's memory. Types other
            // than VT_CLSID and VT_I4 keep their type number but get an invalid value.
            const QVariant held = value.vt == VT_CLSID ? QVariant(guidBytes(*value.puuid))
                                  : value.vt == VT_I4  ? QVariant(int(value.lVal))
                                                       : QVariant();
            written.append({specs[index].propid, value.vt, held});
        }
        // Recorded before answering, so refused writes are listed as well.
        m_wia.writes.append(written);
        m_wia.firstPropertyIds.append(propidNameFirst);
        return m_picture.writeAnswer;
    }

private:
    const FakeWia::Picture m_picture;
};

class FakeWiaTransfer : public FakeObject<IWiaDataTransfer>
{
public:
    FakeWiaTransfer(FakeWia& wia, const FakeWia::Picture& picture)
        : FakeObject(wia)
        , m_picture(picture)
    {
    }

    HRESULT STDMETHODCALLTYPE idtGetData(LPSTGMEDIUM medium, IWiaDataCallback* callback) override
    {
        ++m_wia.transfers;
        // Once false, it stays false: a single transfer with a used medium is enough.
        m_wia.mediaEmpty = m_wia.mediaEmpty && medium->tymed == TYMED_NULL && !medium->lpszFileName
                           && !medium->pUnkForRelease;
        // WIA holds the callback through the transfer and reports progress to it.
        void* asked = nullptr;
        // The caller must come with exactly one reference. AddRef makes it 2, QueryInterface 3,
        // and the two releases bring it back to 2 and then 1, so a callback that miscounts fails
        // here.
        const bool answered = callback->AddRef() == 2
                              && callback->QueryInterface(WiaIds::dataCallback, &asked) == S_OK && asked == callback
                              && callback->Release() == 2
                              && callback->BandedDataCallback(1, 0, 50, 0, 0, 0, 0, nullptr) == S_OK
                              && callback->Release() == 1;
        m_wia.callbacksAnswered = m_wia.callbacksAnswered && answered;
        if (m_picture.transferAnswer != S_OK)
            return m_picture.transferAnswer;

        // The number counts failed transfers too: if the first one fails, the second writes
        // wia2.bmp.
        const QString path = QDir(m_wia.transferFolder).filePath(QStringLiteral("wia%1.bmp").arg(m_wia.transfers));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(m_picture.file) != m_picture.file.size())
            return E_FAIL;
        m_wia.transferredFiles.append(path);
        // One character more than the path, for the terminating null that utf16() supplies. The
        // name comes from CoTaskMemAlloc because the receiver of the medium frees it.
        const qsizetype bytes = (path.size() + 1) * qsizetype(sizeof(OLECHAR));
        auto* name = static_cast<LPOLESTR>(CoTaskMemAlloc(size_t(bytes)));
        std::memcpy(name, path.utf16(), size_t(bytes));
        medium->tymed = TYMED_FILE;
        medium->lpszFileName = name;
        return S_OK;
    }

private:
    const FakeWia::Picture m_picture;
};

class FakePictureItem : public FakeObject<IWiaItem>
{
public:
    FakePictureItem(FakeWia& wia, const FakeWia::Picture& picture)
        : FakeObject(wia)
        , m_picture(picture)
    {
    }

    // Each successful query makes a separate object with its own reference count. The cast to the
    // interface comes before the pointer is stored as void*, since the caller will read it back as
    // exactly that interface.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        *object = nullptr;
        if (iid == WiaIds::propertyStorage && m_picture.hasPropertyStorage)
            *object = static_cast<IWiaPropertyStorage*>(new FakeItemProperties(m_wia, m_picture));
        else if (iid == WiaIds::dataTransfer && m_picture.hasDataTransfer)
            *object = static_cast<IWiaDataTransfer*>(new FakeWiaTransfer(m_wia, m_picture));
        return *object ? S_OK : E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetItemType(LONG* itemType) override
    {
        *itemType = m_picture.type;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeviceDlg(HWND, LONG, LONG, LONG*, IWiaItem***) override { return E_FAIL; }

private:
    const FakeWia::Picture m_picture;
};

class FakeRootItem : public FakeObject<IWiaItem>
{
public:
    using FakeObject::FakeObject;

    HRESULT STDMETHODCALLTYPE GetItemType(LONG* itemType) override
    {
        *itemType = 4;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeviceDlg(HWND parent, LONG flags, LONG intent, LONG* itemCount,
                                        IWiaItem*** items) override
    {
        m_wia.dialogParent = parent;
        m_wia.dialogFlags = flags;
        m_wia.dialogIntent = intent;
        *itemCount = 0;
        *items = nullptr;
        // S_FALSE stops here too, with no items and a count of zero.
        if (m_wia.dialogAnswer != S_OK)
            return m_wia.dialogAnswer;
        // The caller takes over both the array, to be freed with CoTaskMemFree, and one reference
        // to each item in it. Without pictures the answer is still S_OK, with a count of zero.
        const int count = m_wia.pictures.size();
        *items = static_cast<IWiaItem**>(CoTaskMemAlloc(size_t(count) * sizeof(IWiaItem*)));
        for (int index = 0; index < count; ++index)
            (*items)[index] = new FakePictureItem(m_wia, m_wia.pictures.at(index));
        *itemCount = count;
        return S_OK;
    }
};

class FakeDeviceManager : public FakeObject<IWiaDevMgr>
{
public:
    using FakeObject::FakeObject;

    HRESULT STDMETHODCALLTYPE EnumDeviceInfo(LONG flag, IEnumWIA_DEV_INFO** devices) override
    {
        m_wia.listFlags.append(flag);
        *devices = nullptr;
        // Only failure codes stop the listing; S_FALSE still yields a list, unlike in
        // SelectDeviceDlg, where it means a cancelled selection.
        if (FAILED(m_wia.listAnswer))
            return m_wia.listAnswer;
        *devices = new FakeDeviceList(m_wia);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SelectDeviceDlg(HWND parent, LONG deviceType, LONG flags, BSTR* deviceId,
                                              IWiaItem** rootItem) override
    {
        m_wia.selectParent = parent;
        m_wia.selectDeviceType = deviceType;
        m_wia.selectFlags = flags;
        // Notes only whether the caller passed a place for the id; nothing is written there.
        m_wia.deviceIdAsked = deviceId != nullptr;
        *rootItem = nullptr;
        if (m_wia.selectAnswer != S_OK)
            return m_wia.selectAnswer;
        *rootItem = new FakeRootItem(m_wia);
        return S_OK;
    }
};

} // namespace

FakeWia::FakeWia(const QString& transferFolder)
    : transferFolder(transferFolder)
{
    // Each creation makes a fresh manager, which counts in liveObjects until it is released.
    registerComClass(WiaIds::deviceManagerClass, [this](REFIID iid, void** object) {
        if (iid != WiaIds::deviceManager)
            return E_NOINTERFACE;
        *object = static_cast<IWiaDevMgr*>(new FakeDeviceManager(*this));
        return S_OK;
    });
}

FakeWia::~FakeWia()
{
    // The registered factory captures this, so it is replaced by an empty one before the object
    // goes.
    registerComClass(WiaIds::deviceManagerClass, ComClassFactory());
}
