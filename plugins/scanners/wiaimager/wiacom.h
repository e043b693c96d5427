#pragma once

#include <win32types.h>

// The COM calls and WIA interfaces the WIA scanner driver uses. On Windows they
// are the system's own. Elsewhere they are declared here with the same names
// and calls, limited to what the driver uses, and a class is created only when
// a factory for it was registered with registerComClass() (a simulated device
// manager in tests); with none, creating the WIA device manager fails as it
// does on a machine without WIA.
#ifdef Q_OS_WIN
#include <objbase.h>
#include <wia.h>
#else
#include <cstdint>
#include <functional>

using HRESULT = std::int32_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using BSTR = OLECHAR*;
using VARTYPE = std::uint16_t;
using PROPID = ULONG;
using LPVOID = void*;

struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
bool operator==(const GUID& left, const GUID& right);
bool operator!=(const GUID& left, const GUID& right);

#define STDMETHODCALLTYPE
#define SUCCEEDED(hr) (HRESULT(hr) >= 0)
#define FAILED(hr) (HRESULT(hr) < 0)

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = HRESULT(0x80004005);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154);

constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr ULONG PRSPEC_PROPID = 1;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_CLSID = 72;
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_FILE = 2;

struct PROPSPEC
{
    ULONG ulKind;
    union {
        PROPID propid;
        LPOLESTR lpwstr;
    };
};

struct PROPVARIANT
{
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        BSTR bstrVal;
        CLSID* puuid;
    };
};

struct IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

struct STGMEDIUM
{
    DWORD tymed;
    union {
        HANDLE hGlobal;
        LPOLESTR lpszFileName;
    };
    IUnknown* pUnkForRelease;
};
using LPSTGMEDIUM = STGMEDIUM*;

struct IWiaItem;

struct IWiaPropertyStorage : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE ReadMultiple(ULONG count, const PROPSPEC specs[], PROPVARIANT values[]) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteMultiple(ULONG count, const PROPSPEC specs[], const PROPVARIANT values[],
                                                    PROPID propidNameFirst) = 0;
};

struct IEnumWIA_DEV_INFO : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, IWiaPropertyStorage** devices, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCount(ULONG* count) = 0;
};

struct IWiaItem : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetItemType(LONG* itemType) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeviceDlg(HWND parent, LONG flags, LONG intent, LONG* itemCount,
                                                IWiaItem*** items) = 0;
};

struct IWiaDevMgr : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE EnumDeviceInfo(LONG flag, IEnumWIA_DEV_INFO** devices) = 0;
    virtual HRESULT STDMETHODCALLTYPE SelectDeviceDlg(HWND parent, LONG deviceType, LONG flags, BSTR* deviceId,
                                                      IWiaItem** rootItem) = 0;
};

struct IWiaDataCallback : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE BandedDataCallback(LONG message, LONG status, LONG percentComplete,
                                                         LONG offset, LONG length, LONG reserved, LONG resLength,
                                                         BYTE* buffer) = 0;
};

struct IWiaDataTransfer : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE idtGetData(LPSTGMEDIUM medium, IWiaDataCallback* callback) = 0;
};

// Creates an object of a registered class for an interface.
using ComClassFactory = std::function<HRESULT(REFIID iid, void** object)>;
// Registers factory for clsid; an empty factory removes the class again.
void registerComClass(REFCLSID clsid, const ComClassFactory& factory);
// CoInitialize() calls not yet balanced by CoUninitialize().
int comInitializeCount();

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);
LPVOID CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(LPVOID memory);
// A copy of text, freed by SysFreeString().
BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);
// Frees what the values hold and empties them.
HRESULT FreePropVariantArray(ULONG count, PROPVARIANT* values);
// For a file: deletes the file (unless pUnkForRelease is set) and frees its name.
void ReleaseStgMedium(LPSTGMEDIUM medium);
#endif
