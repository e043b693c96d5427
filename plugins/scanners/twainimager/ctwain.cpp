/*
 * Drives a TWAIN source through its fixed ladder of states: load the source manager, open it, open
 * a source, enable it, transfer images, and then undo the steps in reverse. Every request goes
 * through callDsm(), which records the return code and the failure status. The open and enabled
 * flags remember how far up the ladder the object is and guard the teardown. acquire() only starts
 * a scan; the images come later, when the window's messages are passed to processMessage() and a
 * ready signal runs transferImages(). Results leave through copyImage(), imageFailed() and
 * transferEnded().
 */
#include "ctwain.h"

#include <QByteArray>

namespace {

DSMENTRYPROC dsmEntryOverride = nullptr;

// Written into the identity that every source sees.
constexpr char makerName[] = "Tellary";

// A TW_STR32 holds 34 bytes; qstrncpy() cuts longer text and always writes the closing zero.
void copyText(TW_STR32& target, const char* text)
{
    qstrncpy(target, text, sizeof(TW_STR32));
}

} // namespace

CTwain::CTwain()
    : m_appIdentity{}
    , m_sourceIdentity{}
    , m_lastStatus{}
{
}

CTwain::~CTwain()
{
    releaseTwain();
}

// Shared by all objects and read by loadDsm(), so it must be set before initTwain(); an object
// already initialised keeps its entry point.
void CTwain::setDsmEntryOverride(DSMENTRYPROC entry)
{
    dsmEntryOverride = entry;
}

void CTwain::initIdentity()
{
    m_appIdentity = {};
    // The source manager assigns the real Id when it is opened, so the identity must be filled
    // before MSG_OPENDSM and not reset while in use.
    m_appIdentity.Id = 0;
    m_appIdentity.Version.MajorNum = 1;
    m_appIdentity.Version.MinorNum = 0;
    m_appIdentity.Version.Language = TWLG_ENGLISH;
    m_appIdentity.Version.Country = TWCY_USA;
    copyText(m_appIdentity.Version.Info, "1.0");
    m_appIdentity.ProtocolMajor = TWON_PROTOCOLMAJOR;
    m_appIdentity.ProtocolMinor = TWON_PROTOCOLMINOR;
    m_appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    copyText(m_appIdentity.Manufacturer, makerName);
    copyText(m_appIdentity.ProductFamily, "Generic");
    copyText(m_appIdentity.ProductName, "Twain Scan");
}

bool CTwain::selectSource()
{
    // A source still open from an earlier scan is closed while its identity is known.
    closeSource();
    m_sourceIdentity = {};
    // A user who cancels the dialog also gives false; openSource() then falls back to the default
    // source.
    m_sourceSelected = callDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &m_sourceIdentity);
    return m_sourceSelected;
}

// Without an identity the source chosen earlier is used, or else the default one. A source still
// open has to be closed first, because its identity is overwritten here and MSG_CLOSEDS needs it.
// While the manager is closed, nothing is opened and the flag is returned as it stands.
bool CTwain::openSource(const TW_IDENTITY* identity)
{
    if (identity) {
        m_sourceIdentity = *identity;
        m_sourceSelected = true;
    }
    if (m_dsmOpen) {
        if (!m_sourceSelected)
            m_sourceSelected = getDefaultSource();
        m_sourceOpen = callDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_sourceIdentity);
    }
    return m_sourceOpen;
}

bool CTwain::disableSource()
{
    if (m_sourceEnabled) {
        TW_USERINTERFACE userInterface{};
        userInterface.hParent = m_parentWindow;
        // The flag falls only when the source confirms, so a false result means it still counts as
        // enabled. A source that was not enabled gives true.
        if (callDsm(&m_sourceIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &userInterface))
            m_sourceEnabled = false;
    }
    return !m_sourceEnabled;
}

// A null destination addresses the source manager itself, otherwise the source. Only TWRC_SUCCESS
// gives true: answers such as TWRC_XFERDONE, TWRC_CHECKSTATUS or TWRC_CANCEL give false, so
// callers expecting them must look at m_lastReturnCode.
bool CTwain::callDsm(pTW_IDENTITY destination, TW_UINT32 group, TW_UINT16 dataType, TW_UINT16 message,
                     TW_MEMREF data)
{
    if (!isDriverValid()) {
        m_lastReturnCode = TWRC_FAILURE;
        return false;
    }
    m_lastReturnCode = m_dsmEntry(&m_appIdentity, destination, group, dataType, message, data);
    if (m_lastReturnCode == TWRC_FAILURE) {
        m_lastStatus = {};
        // The status has to be fetched right after the failure, before another request replaces
        // it. Calling the entry point directly keeps m_lastReturnCode intact and avoids recursion.
        m_dsmEntry(&m_appIdentity, destination, DG_CONTROL, DAT_STATUS, MSG_GET, &m_lastStatus);
    }
    return m_lastReturnCode == TWRC_SUCCESS;
}

bool CTwain::initTwain(HWND window)
{
    if (isDriverValid())
        return true;
    m_appIdentity = {};
    if (!IsWindow(window))
        return false;
    m_parentWindow = window;
    if (!loadDsm()) {
        m_parentWindow = nullptr;
        return false;
    }
    initIdentity();
    // TWAIN wants the address of the window handle, not the handle itself. The outcome is kept in
    // m_dsmOpen only: a true result of this method means that the entry point is loaded.
    m_dsmOpen = callDsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &m_parentWindow);
    return true;
}

bool CTwain::loadDsm()
{
    if (dsmEntryOverride) {
        m_dsmEntry = dsmEntryOverride;
        return true;
    }
    m_dsmLibrary.setFileName(QStringLiteral("TWAIN_32"));
    if (!m_dsmLibrary.load())
        return false;
#ifdef Q_OS_WIN
    // The source manager exports its entry point as ordinal 1.
    m_dsmEntry = reinterpret_cast<DSMENTRYPROC>(m_dsmLibrary.resolve(reinterpret_cast<const char*>(1)));
#else
    m_dsmEntry = reinterpret_cast<DSMENTRYPROC>(m_dsmLibrary.resolve("DSM_Entry"));
#endif
    if (!m_dsmEntry) {
        // Leaves nothing loaded behind, so a later initTwain() can try again.
        m_dsmLibrary.unload();
        return false;
    }
    return true;
}

void CTwain::releaseTwain()
{
    if (!isDriverValid())
        return;
    // Closing still calls through the entry point, so it must come before the library is unloaded
    // and the pointer cleared.
    closeDsm();
    // With an overridden entry point no library was loaded.
    if (m_dsmLibrary.isLoaded())
        m_dsmLibrary.unload();
    m_dsmEntry = nullptr;
    m_parentWindow = nullptr;
}

bool CTwain::isDriverValid() const
{
    // Set only while the source manager is loaded.
    return m_dsmEntry != nullptr;
}

bool CTwain::isDsmOpen() const
{
    return m_dsmOpen;
}

bool CTwain::isSourceOpen() const
{
    return m_sourceOpen;
}

bool CTwain::getDefaultSource()
{
    return callDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &m_sourceIdentity);
}

// Starts the enumeration that getNextSource() continues. False means the end of the list as well
// as an error; lastReturnCode() tells them apart.
bool CTwain::getFirstSource(TW_IDENTITY& source)
{
    source = {};
    return callDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source);
}

bool CTwain::getNextSource(TW_IDENTITY& source)
{
    source = {};
    return callDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source);
}

void CTwain::closeSource()
{
    if (!m_sourceOpen)
        return;
    // TWAIN requires an enabled source to be disabled before it is closed.
    disableSource();
    callDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_sourceIdentity);
    m_sourceOpen = false;
}

void CTwain::closeDsm()
{
    if (!m_dsmOpen)
        return;
    // The source goes first, since it can only be closed through an open manager.
    closeSource();
    callDsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &m_parentWindow);
    m_dsmOpen = false;
}

bool CTwain::enableSource(bool showUI)
{
    TW_USERINTERFACE userInterface{};
    userInterface.ShowUI = showUI;
    // The source's window does not block the application, so the message loop must keep feeding
    // processMessage() for the scan to progress.
    userInterface.ModalUI = false;
    userInterface.hParent = m_parentWindow;
    m_sourceEnabled = callDsm(&m_sourceIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &userInterface);
    return m_sourceEnabled;
}

bool CTwain::getCapability(TW_UINT16 capability, TW_UINT32& value)
{
    // Leaves the choice of container to the source. Only a TWON_ONEVALUE answer is read; a list or
    // a range gives false and leaves the value untouched, though its memory is freed too.
    TW_CAPABILITY request{capability, TWON_DONTCARE16, nullptr};
    if (!callDsm(&m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &request))
        return false;
    // The source allocates the container; it is ours to free.
    bool read = false;
    if (request.hContainer) {
        const auto* container = static_cast<const TW_ONEVALUE*>(GlobalLock(request.hContainer));
        if (container && request.ConType == TWON_ONEVALUE) {
            value = container->Item;
            read = true;
        }
        GlobalUnlock(request.hContainer);
        GlobalFree(request.hContainer);
    }
    return read;
}

bool CTwain::setCapability(TW_UINT16 capability, TW_UINT16 itemType, TW_UINT32 value)
{
    TW_CAPABILITY request{capability, TWON_ONEVALUE,
                          GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TW_ONEVALUE))};
    auto* container = request.hContainer ? static_cast<TW_ONEVALUE*>(GlobalLock(request.hContainer)) : nullptr;
    if (!container) {
        if (request.hContainer)
            GlobalFree(request.hContainer);
        // Without this, setImageCount() could act on a TWRC_CHECKSTATUS left by an earlier
        // request.
        m_lastReturnCode = TWRC_FAILURE;
        return false;
    }
    container->ItemType = itemType;
    container->Item = value;
    // Unlocked before the request because the source locks the handle itself; the memory stays
    // ours and is freed whatever the answer.
    GlobalUnlock(request.hContainer);
    const bool set = callDsm(&m_sourceIdentity, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &request);
    GlobalFree(request.hContainer);
    return set;
}

bool CTwain::setImageCount(int count)
{
    // The cast keeps the 16-bit pattern and leaves the upper half zero: -1 becomes 0xFFFF, which
    // the source reads as a signed -1, TWAIN's value for any number of images.
    if (setCapability(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(count)))
        return true;
    if (m_lastReturnCode != TWRC_CHECKSTATUS)
        return false;
    // The source keeps a count of its own: take that one.
    TW_UINT32 sourceCount = 0;
    if (!getCapability(CAP_XFERCOUNT, sourceCount))
        return false;
    // If 5 was asked for and the source settled on 1, then 1 is written back, which it should
    // accept without adjusting.
    return setCapability(CAP_XFERCOUNT, TWTY_UINT16, static_cast<TW_UINT16>(sourceCount));
}

bool CTwain::acquire(int count)
{
    closeSource();
    if (!m_sourceOpen && !openSource())
        return false;
    // Capabilities are negotiated while the source is open but not yet enabled, so this must
    // precede enableSource(). On failure the source stays open until the next acquire() or a
    // close.
    if (!setImageCount(count))
        return false;
    return enableSource(true);
}

bool CTwain::processMessage(MSG& message)
{
    if (!m_sourceEnabled)
        return false;
    TW_EVENT event{&message, MSG_NULL};
    callDsm(&m_sourceIdentity, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    // The code is tested because TWRC_DSEVENT makes callDsm() return false. The event starts with
    // MSG_NULL, so an answer that sets no message is ignored below.
    if (m_lastReturnCode != TWRC_NOTDSEVENT)
        handleEventMessage(event.TWMessage);
    return false;
}

TW_UINT16 CTwain::lastReturnCode() const
{
    return m_lastReturnCode;
}

TW_STATUS CTwain::lastStatus() const
{
    return m_lastStatus;
}

HWND CTwain::parentWindow() const
{
    return m_parentWindow;
}

// The answer steers transferImages(): 0 fetches the image, 1 skips it and goes on, 2 drops it with
// all that are pending.
int CTwain::shouldTransfer(const TW_IMAGEINFO&)
{
    return 0;
}

bool CTwain::canClose()
{
    return true;
}

void CTwain::handleEventMessage(TW_UINT16 message)
{
    switch (message) {
    case MSG_XFERREADY:
        // The whole series of images is fetched before this message is finished.
        transferImages();
        break;
    case MSG_CLOSEDSREQ:
        if (canClose())
            closeSource();
        break;
    default:
        break;
    }
}

void CTwain::transferImages()
{
    bool reported = false;
    for (;;) {
        TW_IMAGEINFO info{};
        // The flag is tested each round because a callback run in between may have closed the
        // source.
        if (!m_sourceEnabled || !getImageInfo(info)) {
            // The source stopped answering: a loop that reported nothing yet
            // ends the transfer as failed, so that nobody waits for it.
            if (!reported) {
                cancelTransfer();
                imageFailed();
                transferEnded();
            }
            return;
        }
        switch (shouldTransfer(info)) {
        case 0:
            // Set before the call because getImage() reports the outcome itself on each of its
            // paths.
            reported = true;
            if (!getImage(info))
                return;
            break;
        case 1: {
            reported = true;
            // Ending the transfer without fetching skips just this image. For three pages answered
            // 0, 1, 0 the first and third are copied, the second is reported as failed, and a
            // pending count of 0 ends the loop.
            const bool more = endTransfer();
            imageFailed();
            transferEnded();
            if (!more)
                return;
            break;
        }
        case 2:
            cancelTransfer();
            imageFailed();
            transferEnded();
            return;
        default:
            break;
        }
    }
}

bool CTwain::getImageInfo(TW_IMAGEINFO& info)
{
    return callDsm(&m_sourceIdentity, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
}

bool CTwain::getImage(const TW_IMAGEINFO& info)
{
    TW_HANDLE image = nullptr;
    callDsm(&m_sourceIdentity, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &image);
    // A delivered image answers TWRC_XFERDONE, for which callDsm() returns false, so only the code
    // can decide.
    switch (m_lastReturnCode) {
    case TWRC_XFERDONE:
        // The handle is freed further down, so copyImage() must not keep it.
        copyImage(image, info);
        break;
    case TWRC_FAILURE:
        // Whoever waits for the transfer learns that it ended.
        cancelTransfer();
        imageFailed();
        transferEnded();
        return false;
    default:
        // Cancelled, or an answer that brought no image.
        imageFailed();
        break;
    }
    if (image)
        GlobalFree(image);
    // Needed after a cancelled image too: the source stays in its transfer state until it gets
    // MSG_ENDXFER.
    const bool more = endTransfer();
    transferEnded();
    return more;
}

bool CTwain::endTransfer()
{
    TW_PENDINGXFERS pending{};
    // TWAIN reports an unknown number of further images as -1, which in the unsigned field is
    // 0xFFFF, so the test is for non-zero. A failed request counts as none left and ends the loop.
    return callDsm(&m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) && pending.Count != 0;
}

void CTwain::cancelTransfer()
{
    TW_PENDINGXFERS pending{};
    // MSG_RESET discards all pending images at once, while MSG_ENDXFER finishes only the current
    // one.
    callDsm(&m_sourceIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}
