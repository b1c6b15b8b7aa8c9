// Whether a window gets a taskbar button of its own.

#include "platform/ui/taskbar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#if defined(SW_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#endif

namespace sw::platform {
namespace {

#if defined(SW_HAVE_XCB)
template<typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t *xConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The EWMH way: a withdrawn window carries the state in its property (the
// toolkit adds its own states to what is there when it maps the window); a
// mapped one asks the window manager through the root window.
void writeSkipTaskbar(QWidget &widget, bool skip)
{
    xcb_connection_t *c = xConnection();
    if (!c || !widget.internalWinId())
        return;
    const auto window = xcb_window_t(widget.internalWinId());
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;

    const QWindow *handle = widget.windowHandle();
    if (handle && handle->isVisible()) {
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr),
                                                    &std::free);
        if (!geometry)
            return;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = state;
        event.data.data32[0] = skip ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
        event.data.data32[1] = skipTaskbar;
        event.data.data32[3] = 1; // from an application
        xcb_send_event(c, 0, geometry->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    } else {
        std::vector<xcb_atom_t> states;
        XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr),
            &std::free);
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
            states.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        std::erase(states, skipTaskbar);
        if (skip)
            states.push_back(skipTaskbar);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                            states.data());
    }
    xcb_flush(c);
}
#else
void writeSkipTaskbar(QWidget &, bool) {}
#endif

// The window manager drops a window's states when it is hidden, as the
// desktop hints ask of it (EWMH, _NET_WM_STATE: removed when the window is
// withdrawn), so this is no fault to wait out: the choice is written again
// before each showing maps the window.
class TaskbarChoice : public QObject
{
public:
    static constexpr const char *name = "sw_taskbarChoice";

    TaskbarChoice(QWidget &window, bool listed)
        : QObject(&window)
        , m_listed(listed)
    {
        setObjectName(QLatin1String(name));
        window.installEventFilter(this);
    }
    void set(QWidget &window, bool listed)
    {
        m_listed = listed;
        writeSkipTaskbar(window, !listed);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            writeSkipTaskbar(*static_cast<QWidget *>(watched), !m_listed);
        return false;
    }

private:
    bool m_listed;
};

} // namespace

void setOnTaskbar(QWidget &window, bool listed)
{
    auto *choice = static_cast<TaskbarChoice *>(
        window.findChild<QObject *>(QLatin1String(TaskbarChoice::name), Qt::FindDirectChildrenOnly));
    if (!choice) {
        if (listed && !window.internalWinId())
            return; // nothing written yet, nothing to take back
        choice = new TaskbarChoice(window, listed);
    }
    choice->set(window, listed);
}

} // namespace sw::platform
