#include "widgets/FrameExtents.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <thread>

namespace merivand {

namespace {

// How long the window manager has to answer; one that takes longer is
// followed once the window is up.
constexpr auto kAnswerLimit = std::chrono::milliseconds(500);
constexpr auto kAnswerPoll = std::chrono::milliseconds(2);

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// The atoms the frame question uses.
struct FrameAtoms {
    xcb_atom_t check;
    xcb_atom_t supported;
    xcb_atom_t request;
    xcb_atom_t extents;
};

// Interns the frame question's atoms, all four asked before the first answer
// is awaited.  An atom the server does not answer is XCB_ATOM_NONE.
FrameAtoms internFrameAtoms(xcb_connection_t* x)
{
    constexpr std::string_view names[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
                                          "_NET_FRAME_EXTENTS"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(x, 0, static_cast<uint16_t>(names[i].size()), names[i].data());
    xcb_atom_t atoms[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const auto reply = owned(xcb_intern_atom_reply(x, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return FrameAtoms{atoms[0], atoms[1], atoms[2], atoms[3]};
}

// The 32-bit values of a property of `window`, at most `count` of them.
ReplyPtr<xcb_get_property_reply_t> property(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name,
                                            xcb_atom_t type, uint32_t count)
{
    auto reply = owned(xcb_get_property_reply(x, xcb_get_property(x, 0, window, name, type, 0, count), nullptr));
    if (reply && (reply->format != 32 || reply->type != type))
        reply.reset();
    return reply;
}

std::optional<xcb_window_t> windowIn(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name)
{
    const auto reply = property(x, window, name, XCB_ATOM_WINDOW, 1);
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// A window manager runs on the screen of `root` and offers to tell the frame
// extents: its check window names itself, and _NET_REQUEST_FRAME_EXTENTS is
// among the requests it supports.
bool windowManagerOffersExtents(xcb_connection_t* x, xcb_window_t root, const FrameAtoms& atoms)
{
    const std::optional<xcb_window_t> manager = windowIn(x, root, atoms.check);
    if (!manager || windowIn(x, *manager, atoms.check) != manager)
        return false;
    const auto supported = property(x, root, atoms.supported, XCB_ATOM_ATOM, 4096);
    if (!supported)
        return false;
    const auto* offered = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (offered[i] == atoms.request)
            return true;
    }
    return false;
}

void sendRequest(xcb_connection_t* x, xcb_window_t root, xcb_window_t window, xcb_atom_t request)
{
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x);
}

// _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<QMargins> frameExtents(xcb_connection_t* x, xcb_window_t window, xcb_atom_t extents)
{
    const auto reply = property(x, window, extents, XCB_ATOM_CARDINAL, 4);
    if (!reply || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]), static_cast<int>(value[1]),
                    static_cast<int>(value[3]));
}

} // namespace

std::optional<QMargins> askFrameExtents(QWidget& window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* x = x11 ? x11->connection() : nullptr;
    if (!x)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto geometry = owned(xcb_get_geometry_reply(x, xcb_get_geometry(x, id), nullptr));
    if (!geometry)
        return std::nullopt;
    // A process has one X connection: its atoms are interned once.
    static const FrameAtoms atoms = internFrameAtoms(x);
    if (!windowManagerOffersExtents(x, geometry->root, atoms))
        return std::nullopt;

    sendRequest(x, geometry->root, id, atoms.request);
    const auto end = std::chrono::steady_clock::now() + kAnswerLimit;
    for (;;) {
        if (std::optional<QMargins> frame = frameExtents(x, id, atoms.extents))
            return frame;
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(kAnswerPoll);
    }
}

} // namespace merivand
