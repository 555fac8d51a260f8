#!/usr/bin/env python3
"""The top-level windows of one process: list their titles, or ask one to close as a window manager would.

    x-windows.py list PID
    x-windows.py close PID TITLE
    x-windows.py dialogs PID        the windows that stand for another (dialogs): [{"id", "title"}]
"""
import json
import sys

from Xlib import X, display
from Xlib.protocol import event


def windows_of(screen, pid):
    pid_atom = screen.intern_atom("_NET_WM_PID")
    name_atom = screen.intern_atom("_NET_WM_NAME")
    utf8 = screen.intern_atom("UTF8_STRING")
    for window in screen.screen().root.query_tree().children:
        owner = window.get_full_property(pid_atom, X.AnyPropertyType)
        if owner is None or owner.value[0] != pid or not window.get_wm_protocols():
            continue
        if window.get_attributes().map_state != X.IsViewable:
            continue
        name = window.get_full_property(name_atom, utf8)
        title = name.value.decode("utf-8") if name is not None else window.get_wm_name()
        yield window, title


def main():
    screen = display.Display()
    command, pid = sys.argv[1], int(sys.argv[2])
    if command == "list":
        print(json.dumps([title for _, title in windows_of(screen, pid)]))
        return
    if command == "dialogs":
        dialogs = [
            {"id": window.id, "title": title}
            for window, title in windows_of(screen, pid)
            if window.get_wm_transient_for() is not None
        ]
        print(json.dumps(dialogs))
        return
    for window, title in windows_of(screen, pid):
        if title == sys.argv[3]:
            protocols = screen.intern_atom("WM_PROTOCOLS")
            delete = screen.intern_atom("WM_DELETE_WINDOW")
            message = event.ClientMessage(
                window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])
            )
            window.send_event(message, event_mask=X.NoEventMask)
            screen.flush()
            return
    sys.exit(f"no window titled {sys.argv[3]!r}")


if __name__ == "__main__":
    main()
