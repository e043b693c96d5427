#pragma once

#include "twaintypes.h"
#include "win32calls.h"

#include <QLibrary>

// The connection to a TWAIN source manager and its data source: loads the
// source manager, opens it and a source, sets the source up for a scan and
// takes the images it transfers. What becomes of an image is left to the
// hooks copyImage(), imageFailed() and transferEnded().
//
// Every call reports success as a bool; a failed call leaves its return code
// in lastReturnCode() and, for a failure, the source's condition in lastStatus().
class CTwain
{
public:
    CTwain();
    virtual ~CTwain();

    // While set, initTwain() takes this entry point instead of loading the
    // source manager library: a simulated source manager for tests.
    static void setDsmEntryOverride(DSMENTRYPROC entry);

    virtual void initIdentity();
    // The source manager's selection dialog; true when the user chose a source.
    virtual bool selectSource();
    // Opens identity, or the chosen source, or the default one when none was chosen.
    virtual bool openSource(const TW_IDENTITY* identity = nullptr);
    virtual bool disableSource();

    // True for the return code TWRC_SUCCESS only.
    bool callDsm(pTW_IDENTITY destination, TW_UINT32 group, TW_UINT16 dataType, TW_UINT16 message,
                 TW_MEMREF data);

    // Loads and opens the source manager for window; true once loaded, even
    // when the source manager did not open (it then lists no source).
    bool initTwain(HWND window);
    void releaseTwain();
    bool isDriverValid() const;
    bool isDsmOpen() const;
    bool isSourceOpen() const;

    bool getDefaultSource();
    bool getFirstSource(TW_IDENTITY& source);
    bool getNextSource(TW_IDENTITY& source);
    void closeSource();
    void closeDsm();
    bool enableSource(bool showUI);

    // One-value capabilities.
    bool getCapability(TW_UINT16 capability, TW_UINT32& value);
    bool setCapability(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 value);
    // Asks for count images (-1: as many as the user scans); a source that
    // answers with another count of its own gets that one back.
    bool setImageCount(int count);
    // Opens the source afresh, sets the image count and shows the source's own
    // user interface, from which the transfer starts.
    bool acquire(int count);

    // Hands a window message to the source while it is enabled and acts on
    // what the source says through it. Always false: the message is the
    // window's as well.
    bool processMessage(MSG& message);

    TW_UINT16 lastReturnCode() const;
    TW_STATUS lastStatus() const;
    // The window the source manager was opened for; null until then.
    HWND parentWindow() const;

protected:
    // 0 transfers the image, 1 skips it, 2 drops every pending image; any
    // other value asks again.
    virtual int shouldTransfer(const TW_IMAGEINFO& info);
    // Whether the source may close at its own request.
    virtual bool canClose();
    virtual void copyImage(HANDLE image, const TW_IMAGEINFO& info) = 0;
    virtual void imageFailed() = 0;
    // After each image the source has let go of.
    virtual void transferEnded() = 0;

    void handleEventMessage(TW_UINT16 message);
    void transferImages();
    bool getImageInfo(TW_IMAGEINFO& info);
    bool getImage(const TW_IMAGEINFO& info);
    // True when the source holds more images.
    bool endTransfer();
    // Drops every pending image.
    void cancelTransfer();

private:
    bool loadDsm();

    QLibrary m_dsmLibrary;
    DSMENTRYPROC m_dsmEntry = nullptr;
    TW_IDENTITY m_appIdentity;
    TW_IDENTITY m_sourceIdentity;
    TW_STATUS m_lastStatus;
    TW_UINT16 m_lastReturnCode = TWRC_SUCCESS;
    HWND m_parentWindow = nullptr;
    bool m_sourceSelected = false;
    bool m_dsmOpen = false;
    bool m_sourceOpen = false;
    bool m_sourceEnabled = false;
};
