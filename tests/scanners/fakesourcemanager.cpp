/*
 * Plays a TWAIN source manager and its sources inside the process, so that CTwain can be driven
 * without a scanner. The constructor installs a static entry function, which passes each call to
 * the current instance; that instance records the call and answers it from its settings and its
 * open and enabled flags. Calls must come in TWAIN order: manager opened, source opened, source
 * enabled, then the same steps undone in reverse. A refused call leaves a condition code, which a
 * later DAT_STATUS call reads.
 */
#include "fakesourcemanager.h"

#include <ctwain.h>

#include <cstring>

namespace {

// Condition codes of the status a failed call leaves.
constexpr TW_UINT16 TWCC_BUMMER = 1;
constexpr TW_UINT16 TWCC_NODS = 3;
constexpr TW_UINT16 TWCC_SEQERROR = 11;

} // namespace

FakeSourceManager* FakeSourceManager::s_current = nullptr;

FakeSourceManager::FakeSourceManager()
{
    // The static entry function has no object to work on and finds it here, so only one instance
    // may be alive at a time.
    s_current = this;
    CTwain::setDsmEntryOverride(&FakeSourceManager::entry);
}

FakeSourceManager::~FakeSourceManager()
{
    // The override goes first, because entry dereferences s_current without a check.
    CTwain::setDsmEntryOverride(nullptr);
    s_current = nullptr;
}

int FakeSourceManager::count(TW_UINT16 dataType, TW_UINT16 message) const
{
    int found = 0;
    for (const Call& call : calls)
        found += call.dataType == dataType && call.message == message;
    return found;
}

// Leaves out event and status calls, so the order of the rest can be compared however many window
// messages were passed on.
QVector<FakeSourceManager::Call> FakeSourceManager::sequence() const
{
    QVector<Call> kept;
    for (const Call& call : calls) {
        if (call.dataType != DAT_EVENT && call.dataType != DAT_STATUS)
            kept.append(call);
    }
    return kept;
}

TW_UINT16 FakeSourceManager::entry(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 group,
                                   TW_UINT16 dataType, TW_UINT16 message, TW_MEMREF data)
{
    return s_current->answer(origin, destination, group, dataType, message, data);
}

TW_UINT16 FakeSourceManager::answer(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 group,
                                    TW_UINT16 dataType, TW_UINT16 message, TW_MEMREF data)
{
    // Recorded before any check, so refused calls count too.
    calls.append({group, dataType, message});
    // Answered ahead of the state checks, so the reason for a failed MSG_OPENDSM can be read while
    // the manager is still closed. Success does not reset the condition.
    if (dataType == DAT_STATUS) {
        static_cast<TW_STATUS*>(data)->ConditionCode = m_condition;
        return TWRC_SUCCESS;
    }
    if (dataType == DAT_PARENT && message == MSG_OPENDSM) {
        if (!opens)
            return fail(TWCC_BUMMER);
        application = *origin;
        dsmOpen = true;
        return TWRC_SUCCESS;
    }
    if (dataType == DAT_PARENT && message == MSG_CLOSEDSM) {
        if (!dsmOpen || sourceOpen)
            return fail(TWCC_SEQERROR);
        dsmOpen = false;
        return TWRC_SUCCESS;
    }
    if (!dsmOpen)
        return fail(TWCC_SEQERROR);
    // Handled before the check for an open source, since listing and opening happen while none is
    // open.
    if (dataType == DAT_IDENTITY)
        return answerIdentity(message, *static_cast<TW_IDENTITY*>(data));
    if (!sourceOpen)
        return fail(TWCC_SEQERROR);
    if (!destination || QString::fromLatin1(destination->ProductName) != openedSource)
        return fail(TWCC_NODS);

    switch (dataType) {
    case DAT_CAPABILITY:
        return answerCapability(message, *static_cast<TW_CAPABILITY*>(data));
    case DAT_USERINTERFACE:
        if (message == MSG_ENABLEDS) {
            if (!sourceEnables)
                return fail(TWCC_BUMMER);
            enabledWith = *static_cast<TW_USERINTERFACE*>(data);
            sourceEnabled = true;
        } else {
            sourceEnabled = false;
        }
        return TWRC_SUCCESS;
    case DAT_EVENT:
        return answerEvent(*static_cast<TW_EVENT*>(data));
    case DAT_IMAGEINFO:
        if (images.isEmpty() || imageInfoAnswers == 0)
            return fail(TWCC_BUMMER);
        // A negative value never runs out, while a positive one is a budget: with 2, two calls
        // succeed and the third fails.
        if (imageInfoAnswers > 0)
            --imageInfoAnswers;
        return TWRC_SUCCESS;
    case DAT_IMAGENATIVEXFER:
        return answerTransfer(*static_cast<TW_HANDLE*>(data));
    case DAT_PENDINGXFERS: {
        auto* pending = static_cast<TW_PENDINGXFERS*>(data);
        // MSG_RESET drops all the images, any other message just the first. Count is what remains
        // afterwards: 3 images give 2, the last one gives 0.
        if (message == MSG_RESET)
            images.clear();
        else if (!images.isEmpty())
            images.removeFirst();
        pending->Count = TW_UINT16(images.size());
        return TWRC_SUCCESS;
    }
    default:
        return fail(TWCC_BUMMER);
    }
}

TW_UINT16 FakeSourceManager::answerIdentity(TW_UINT16 message, TW_IDENTITY& identity)
{
    switch (message) {
    case MSG_GETFIRST:
        m_listed = 0;
        Q_FALLTHROUGH();
    case MSG_GETNEXT:
        if (m_listed >= sources.size())
            return TWRC_ENDOFLIST;
        fillIdentity(identity, m_listed++);
        return TWRC_SUCCESS;
    case MSG_USERSELECT:
        // A negative index stands for the user cancelling the selection.
        if (chosenSource < 0)
            return TWRC_CANCEL;
        fillIdentity(identity, chosenSource);
        return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
        if (sources.isEmpty())
            return fail(TWCC_NODS);
        fillIdentity(identity, 0);
        return TWRC_SUCCESS;
    case MSG_OPENDS:
        if (!sourceOpens || sourceOpen || !sources.contains(QString::fromLatin1(identity.ProductName)))
            return fail(TWCC_NODS);
        openedSource = QString::fromLatin1(identity.ProductName);
        sourceOpen = true;
        return TWRC_SUCCESS;
    case MSG_CLOSEDS:
        // The source must be disabled before it can be closed.
        if (!sourceOpen || sourceEnabled)
            return fail(TWCC_SEQERROR);
        sourceOpen = false;
        return TWRC_SUCCESS;
    default:
        return fail(TWCC_BUMMER);
    }
}

TW_UINT16 FakeSourceManager::answerCapability(TW_UINT16 message, TW_CAPABILITY& capability)
{
    if (capability.Cap != CAP_XFERCOUNT)
        return fail(TWCC_BUMMER);
    if (message == MSG_GET) {
        capability.ConType = TWON_ONEVALUE;
        // Nothing here frees this block; that is left to the caller.
        capability.hContainer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TW_ONEVALUE));
        auto* container = static_cast<TW_ONEVALUE*>(GlobalLock(capability.hContainer));
        container->ItemType = TWTY_INT16;
        container->Item = ownCount;
        GlobalUnlock(capability.hContainer);
        return TWRC_SUCCESS;
    }
    if (capability.ConType != TWON_ONEVALUE || GlobalSize(capability.hContainer) != sizeof(TW_ONEVALUE))
        return fail(TWCC_BUMMER);
    const auto* container = static_cast<const TW_ONEVALUE*>(GlobalLock(capability.hContainer));
    const TW_UINT16 itemType = container->ItemType;
    const TW_UINT32 item = container->Item;
    // Kept even when the answer below is a refusal. Only the first count set gets countAnswer;
    // later ones succeed, so a retry can be tested.
    countsSet.append(qMakePair(itemType, item));
    GlobalUnlock(capability.hContainer);
    if (countsSet.size() == 1 && countAnswer == TWRC_FAILURE)
        return fail(TWCC_BUMMER);
    return countsSet.size() == 1 ? countAnswer : TWRC_SUCCESS;
}

TW_UINT16 FakeSourceManager::answerEvent(TW_EVENT& event)
{
    const auto* message = static_cast<const MSG*>(event.pEvent);
    // Cleared before the first return, so an event that isn't for the source carries no message.
    event.TWMessage = MSG_NULL;
    if (!sourceEnabled)
        return TWRC_NOTDSEVENT;
    if (message->message == transferReadyMessage)
        event.TWMessage = MSG_XFERREADY;
    else if (message->message == closeRequestMessage)
        event.TWMessage = MSG_CLOSEDSREQ;
    else
        return TWRC_NOTDSEVENT;
    return TWRC_DSEVENT;
}

TW_UINT16 FakeSourceManager::answerTransfer(TW_HANDLE& image)
{
    image = nullptr;
    if (transferAnswer == TWRC_FAILURE)
        return fail(TWCC_BUMMER);
    // The image stays in the list after a transfer; the DAT_PENDINGXFERS call removes it.
    if (transferAnswer != TWRC_XFERDONE || images.isEmpty())
        return transferAnswer;
    const QByteArray& dib = images.first();
    // An empty entry reports a finished transfer with a null handle.
    if (!dib.isEmpty()) {
        image = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(dib.size()));
        std::memcpy(GlobalLock(image), dib.constData(), size_t(dib.size()));
        GlobalUnlock(image);
    }
    return TWRC_XFERDONE;
}

TW_UINT16 FakeSourceManager::fail(TW_UINT16 condition)
{
    m_condition = condition;
    return TWRC_FAILURE;
}

void FakeSourceManager::fillIdentity(TW_IDENTITY& identity, int index) const
{
    identity = {};
    // Ids start at 1, so index 0 gets Id 1.
    identity.Id = TW_UINT32(index + 1);
    qstrncpy(identity.ProductName, sources.at(index).toLatin1().constData(), sizeof identity.ProductName);
    qstrncpy(identity.Manufacturer, "Simulated", sizeof identity.Manufacturer);
}
