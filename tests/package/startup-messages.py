#!/usr/bin/env python3
"""Prints "ready", then each start-up notification message sent to the root window (one line each), until
its standard input closes:

    startup-messages.py
"""
import select
import sys

from Xlib import X, display


def main():
    screen = display.Display()
    root = screen.screen().root
    root.change_attributes(event_mask=X.PropertyChangeMask)
    begin = screen.intern_atom("_NET_STARTUP_INFO_BEGIN")
    more = screen.intern_atom("_NET_STARTUP_INFO")
    screen.sync()
    print("ready", flush=True)
    text = b""
    while True:
        readable, _, _ = select.select([sys.stdin, screen.fileno()], [], [], 1.0)
        if sys.stdin in readable and not sys.stdin.readline():
            return
        while screen.pending_events():
            event = screen.next_event()
            if event.type != X.ClientMessage or event.client_type not in (begin, more):
                continue
            if event.client_type == begin:
                text = b""
            text += bytes(event.data[1])
            if b"\0" in text:
                print(text.split(b"\0")[0].decode("utf-8", "replace"), flush=True)
                text = b""


if __name__ == "__main__":
    main()
