/*
 * Implements the reference counting and interface lookup of a callback that lets a transfer run
 * on. The count starts at one, so the creator owes a Release() of its own.
 */
#include "cwiadatacallback.h"

#include "wiaids.h"

HRESULT CWiaDataCallback::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_INVALIDARG;
    if (iid == WiaIds::unknown || iid == WiaIds::dataCallback) {
        *object = static_cast<IWiaDataCallback*>(this);
        // The pointer handed out is a new reference, which its receiver must release.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CWiaDataCallback::AddRef()
{
    return ++m_references;
}

ULONG CWiaDataCallback::Release()
{
    // Kept in a local because the member is gone after the delete.
    const ULONG references = --m_references;
    if (references == 0)
        delete this;
    return references;
}

HRESULT CWiaDataCallback::BandedDataCallback(LONG, LONG, LONG, LONG, LONG, LONG, LONG, BYTE*)
{
    return S_OK;
}
