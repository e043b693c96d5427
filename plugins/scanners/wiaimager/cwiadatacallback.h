#pragma once

#include "wiacom.h"

#include <atomic>

// The progress callback handed to a WIA transfer. It asks for nothing: the
// transfer writes a file. WIA may call it from threads of its own, so its
// reference count changes atomically; it deletes itself on the last Release().
class CWiaDataCallback : public IWiaDataCallback
{
public:
    CWiaDataCallback() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE BandedDataCallback(LONG message, LONG status, LONG percentComplete, LONG offset,
                                                 LONG length, LONG reserved, LONG resLength,
                                                 BYTE* buffer) override;

protected:
    virtual ~CWiaDataCallback() = default;

private:
    std::atomic<ULONG> m_references{1};
};
