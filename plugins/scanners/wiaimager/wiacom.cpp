/*
 * Emulates the few COM services the driver needs where Windows is absent. CoCreateInstance() looks
 * a class up in the list that registerComClass() fills and leaves the creation to its factory.
 * Strings and task memory come from malloc(), so the freeing functions here must be paired with
 * the allocating ones here. The list and the initialization count are shared by the whole process
 * and are not locked.
 */
#include "wiacom.h"

#ifndef Q_OS_WIN
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdlib>
#include <cstring>

namespace {

QList<QPair<CLSID, ComClassFactory>>& comClasses()
{
    // Built on first use, so a registration made during static initialization finds it ready.
    static QList<QPair<CLSID, ComClassFactory>> classes;
    return classes;
}

int initializeCount = 0;

} // namespace

bool operator==(const GUID& left, const GUID& right)
{
    // Comparing raw bytes works because the fields fill the 16 bytes without padding: 4 + 2 + 2 +
    // 8.
    return std::memcmp(&left, &right, sizeof(GUID)) == 0;
}

bool operator!=(const GUID& left, const GUID& right)
{
    return !(left == right);
}

void registerComClass(REFCLSID clsid, const ComClassFactory& factory)
{
    // An earlier entry goes first, so a class has at most one factory and the latest registration
    // wins.
    QList<QPair<CLSID, ComClassFactory>>& classes = comClasses();
    for (int index = 0; index < classes.size(); ++index) {
        if (classes.at(index).first == clsid) {
            classes.removeAt(index);
            break;
        }
    }
    if (factory)
        classes.append(qMakePair(clsid, factory));
}

int comInitializeCount()
{
    return initializeCount;
}

HRESULT CoInitialize(LPVOID)
{
    // S_FALSE still counts as success: each call, the first or a later one, needs its own
    // CoUninitialize().
    return initializeCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (initializeCount > 0)
        --initializeCount;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, LPVOID* object)
{
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    // Aggregation into an outer object is refused.
    if (outer)
        return E_INVALIDARG;
    for (const QPair<CLSID, ComClassFactory>& registered : comClasses()) {
        if (registered.first == clsid)
            return registered.second(iid, object);
    }
    return REGDB_E_CLASSNOTREG;
}

LPVOID CoTaskMemAlloc(std::size_t bytes)
{
    return std::malloc(bytes);
}

void CoTaskMemFree(LPVOID memory)
{
    std::free(memory);
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    std::size_t length = 0;
    while (text[length])
        ++length;
    // One unit more than the length, for the terminating zero: "ab" takes 3 units, 6 bytes. No
    // length is stored in front, so the text ends at its first zero.
    auto* copy = static_cast<BSTR>(std::malloc((length + 1) * sizeof(OLECHAR)));
    if (copy)
        std::memcpy(copy, text, (length + 1) * sizeof(OLECHAR));
    return copy;
}

void SysFreeString(BSTR text)
{
    std::free(text);
}

HRESULT FreePropVariantArray(ULONG count, PROPVARIANT* values)
{
    if (!values)
        return E_INVALIDARG;
    for (ULONG index = 0; index < count; ++index) {
        PROPVARIANT& value = values[index];
        if (value.vt == VT_BSTR)
            SysFreeString(value.bstrVal);
        else if (value.vt == VT_CLSID)
            CoTaskMemFree(value.puuid);
        // Emptying the value clears its type and pointer, so freeing the same array again does no
        // harm.
        value = PROPVARIANT{};
    }
    return S_OK;
}

void ReleaseStgMedium(LPSTGMEDIUM medium)
{
    if (!medium)
        return;
    if (medium->tymed == TYMED_FILE && medium->lpszFileName) {
        // The file is removed before its name is freed, since the name is needed to find it. With
        // pUnkForRelease set, the file is left to that object, which is released below.
        if (!medium->pUnkForRelease)
            QFile::remove(QString::fromUtf16(medium->lpszFileName));
        CoTaskMemFree(medium->lpszFileName);
    }
    if (medium->pUnkForRelease)
        medium->pUnkForRelease->Release();
    *medium = STGMEDIUM{};
}
#endif
