#include "host/activation.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(VORREL_HAVE_XCB)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#endif

namespace vorrel::host {

#if defined(VORREL_HAVE_XCB)
namespace {

xcb_atom_t atom(xcb_connection_t* connection, char const* name) {
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_atom_t const out = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return out;
}

bool window_manager_running(xcb_connection_t* connection, xcb_window_t root) {
    auto cookie = xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTING_WM_CHECK"),
                                   XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    bool const running = reply && xcb_get_property_value_length(reply) > 0;
    std::free(reply);
    return running;
}

void activate_on_x11(xcb_connection_t* connection, QWidget& widget) {
    auto const window = static_cast<xcb_window_t>(widget.winId());
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    if (window_manager_running(connection, screen->root)) {
        // Source 2 (a pager acting for the user): window managers honour it without their focus-stealing
        // check.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom(connection, "_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<char const*>(&message));
    } else {
        // No window manager: the program stacks and focuses the window itself.
        uint32_t const above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(connection);
}

// Ends the desktop's start-up feedback (the busy pointer, the launching entry in a task bar) of the start
// that asked for the window: that process showed no window of its own, so it is this one's to end. The
// message is the start-up notification protocol's "remove", sent to the root window in 20-byte pieces.
void complete_startup(xcb_connection_t* connection, xcb_window_t window, QByteArray const& startup_id) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen || startup_id.isEmpty())
        return;
    QByteArray escaped;
    for (char c : startup_id) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    QByteArray const message = "remove: ID=\"" + escaped + "\"";
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = window;
    event.type = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    xcb_atom_t const more = atom(connection, "_NET_STARTUP_INFO");
    // The text with its terminating zero byte, the last piece padded with zeros.
    for (qsizetype offset = 0; offset <= message.size(); offset += 20) {
        std::memset(event.data.data8, 0, sizeof event.data.data8);
        std::memcpy(event.data.data8, message.constData() + offset,
                    std::min<qsizetype>(20, message.size() - offset));
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<char const*>(&event));
        event.type = more;
    }
}

} // namespace
#endif

#if defined(VORREL_HAVE_XCB)
namespace {

// A window just opened is not on the screen yet, and the X server refuses the focus for it: the request
// waits for the window's first exposure.
class ActivateWhenExposed final : public QObject {
  public:
    ActivateWhenExposed(xcb_connection_t* connection, QWidget& widget)
        : QObject(widget.windowHandle()), m_connection(connection), m_widget(widget) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            activate_on_x11(m_connection, m_widget);
            deleteLater();
        }
        return false;
    }

  private:
    xcb_connection_t* m_connection;
    QWidget& m_widget;
};

} // namespace
#endif

void bring_to_front(QWidget& window, QByteArray const& startup_id) {
    if (window.isMinimized())
        window.showNormal();
    window.raise();
    window.activateWindow();
#if defined(VORREL_HAVE_XCB)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    if (!startup_id.isEmpty() && window.winId())
        complete_startup(x11->connection(), static_cast<xcb_window_t>(window.winId()), startup_id);
    QWindow* handle = window.windowHandle();
    if (handle && handle->isExposed()) {
        activate_on_x11(x11->connection(), window);
    } else if (handle) {
        handle->installEventFilter(new ActivateWhenExposed(x11->connection(), window));
    }
#endif
}

} // namespace vorrel::host
