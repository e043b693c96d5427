#include "keyboardoffer.h"

#include <QWidget>

#ifdef TELLARY_X11
#include <QVector>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#endif

#ifdef TELLARY_X11
namespace {

struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

// ICCCM's WM_HINTS: its flags, then the input field the flag InputHint
// makes count.
constexpr int WmHintsFields = 9;
constexpr quint32 InputHint = 1;
// EWMH's _NET_WM_STATE actions and the source of a request: an application.
constexpr quint32 StateRemove = 0;
constexpr quint32 StateAdd = 1;
constexpr quint32 SourceApplication = 1;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, static_cast<quint16>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The property's 32-bit values, empty when the window has none of that type.
QVector<quint32> readProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                              xcb_atom_t type)
{
    const ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return QVector<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

void writeProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                   const QVector<quint32>& values)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, 32,
                        static_cast<quint32>(values.size()), values.constData());
}

// Adds the atoms to, or takes them out of, the window's list in the property.
void changeAtomList(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                    const QVector<quint32>& atoms, bool present)
{
    QVector<quint32> list = readProperty(connection, window, property, XCB_ATOM_ATOM);
    for (const quint32 listed : atoms) {
        list.removeAll(listed);
        if (present)
            list.append(listed);
    }
    writeProperty(connection, window, property, XCB_ATOM_ATOM, list);
}

// The input field of WM_HINTS: whether the window manager gives the window
// the keyboard.
void setInputHint(xcb_connection_t* connection, xcb_window_t window, bool input)
{
    QVector<quint32> hints = readProperty(connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    hints.resize(WmHintsFields);
    hints[0] |= InputHint;
    hints[1] = input ? 1 : 0;
    writeProperty(connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, hints);
}

bool isMapped(xcb_connection_t* connection, xcb_window_t window)
{
    const ReplyPointer<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

// Off or back on the task bar and the pager: the window manager keeps the
// state of a window it shows and is asked to change it; a hidden window
// carries it into its next show.
void setSkipStates(xcb_connection_t* connection, xcb_window_t window, bool skip)
{
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const QVector<quint32> skips{atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (!isMapped(connection, window)) {
        changeAtomList(connection, window, state, skips, skip);
        return;
    }
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = state;
    request.data.data32[0] = skip ? StateAdd : StateRemove;
    request.data.data32[1] = skips.at(0);
    request.data.data32[2] = skips.at(1);
    request.data.data32[3] = SourceApplication;
    xcb_send_event(connection, false, QX11Info::appRootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
}

} // namespace
#endif

void offerTheKeyboard(QWidget* window, bool offered)
{
#ifdef TELLARY_X11
    if (!window || !QX11Info::isPlatformX11())
        return;
    xcb_connection_t* connection = QX11Info::connection();
    const auto native = static_cast<xcb_window_t>(window->winId());
    // A window without the input hint that still takes part in
    // WM_TAKE_FOCUS is one the window manager may focus all the same, and
    // lists on Alt+Tab.
    setInputHint(connection, native, offered);
    changeAtomList(connection, native, atom(connection, "WM_PROTOCOLS"), {atom(connection, "WM_TAKE_FOCUS")},
                   offered);
    setSkipStates(connection, native, !offered);
    // Before anything the program asks of the window manager next (the
    // window's activation among it).
    xcb_flush(connection);
#else
    Q_UNUSED(window)
    Q_UNUSED(offered)
#endif
}
