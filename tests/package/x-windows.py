#!/usr/bin/env python3
"""The viewable top-level windows of one process, bottom to top as the X server stacks them, with their
title and WM_CLASS, and which of them has the keyboard focus:

    x-windows.py PID   ->  {"windows": [{"id", "title", "class": [instance, class]}], "focus": id}
"""
import json
import sys

from Xlib import X, display


def main():
    screen = display.Display()
    pid = int(sys.argv[1])
    pid_atom = screen.intern_atom("_NET_WM_PID")
    name_atom = screen.intern_atom("_NET_WM_NAME")
    utf8 = screen.intern_atom("UTF8_STRING")
    windows = []
    # The root's children come in stacking order, bottom first (no window manager reparents them here).
    for window in screen.screen().root.query_tree().children:
        owner = window.get_full_property(pid_atom, X.AnyPropertyType)
        if owner is None or owner.value[0] != pid or window.get_attributes().map_state != X.IsViewable:
            continue
        name = window.get_full_property(name_atom, utf8)
        title = name.value.decode("utf-8") if name is not None else window.get_wm_name()
        windows.append({"id": window.id, "title": title, "class": list(window.get_wm_class() or [])})
    focus = screen.get_input_focus().focus
    print(json.dumps({"windows": windows, "focus": focus if isinstance(focus, int) else focus.id}))


if __name__ == "__main__":
    main()
