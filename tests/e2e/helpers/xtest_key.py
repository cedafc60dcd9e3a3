#!/usr/bin/env python3
"""Presses or releases keys on $DISPLAY through XTest, as a user's keyboard would.

  xtest_key.py down KEYSYM...   press the keys in order
  xtest_key.py up KEYSYM...     release them in order

xdotool cannot send a lone Right Alt: it adds a press and release of the left
Alt, which a shortcut watching raw key events sees as another key.

Its `x11` and `xtst` bindings are imported by the benchmarks' key presser.
"""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def main(argv):
    if len(argv) < 3 or argv[1] not in ("down", "up"):
        sys.exit(__doc__)
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the X display")
    for name in argv[2:]:
        keycode = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
        if keycode == 0:
            sys.exit(f"no key for {name} on this layout")
        xtst.XTestFakeKeyEvent(display, keycode, 1 if argv[1] == "down" else 0, 0)
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main(sys.argv)
