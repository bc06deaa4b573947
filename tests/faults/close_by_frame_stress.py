#!/usr/bin/env python3
"""Starts the desktop program again and again on an X display and closes the wizard by
its frame (WM_DELETE_WINDOW, as a window manager's close button sends it) at once, a
moment later, or with a list open. Not run by ctest: it needs an X server (Xvfb) and
takes minutes. Use the sanitizer build:

    Xvfb :88 -noreset &
    DISPLAY=:88 tests/faults/close_by_frame_stress.py build/asan/src/vexmo 300

Reports every run that did not end with status 0 or left a sanitizer report.
"""

import ctypes
import os
import random
import subprocess
import sys
import time


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def close_by_frame(window):
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


def wizard_window(deadline):
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", "Vexmo Version"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return int(found[0])
        time.sleep(0.02)
    return None


def one_run(program, moment):
    environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:abort_on_error=1",
                       UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    window = wizard_window(time.monotonic() + 20)
    if window is None:
        process.kill()
        return f"no wizard appeared: {process.communicate()[1].strip()[-300:]}"
    if moment == "later":
        time.sleep(random.uniform(0, 0.3))
    elif moment == "list":
        # Next, then the participants list opened.
        subprocess.run(["xdotool", "windowfocus", str(window), "key", "Return", "key",
                        "alt+Down"], capture_output=True)
        time.sleep(random.uniform(0, 0.1))
    close_by_frame(window)
    try:
        _, errors = process.communicate(timeout=20)
    except subprocess.TimeoutExpired:
        process.kill()
        return "still running after the close"
    if process.returncode != 0 or "ERROR: AddressSanitizer" in errors or "runtime error" in errors:
        return f"status {process.returncode}: {errors.strip()[-500:]}"
    return None


def main():
    program, runs = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 100
    bad = 0
    for run in range(1, runs + 1):
        moment = ("now", "later", "list")[run % 3]
        problem = one_run(program, moment)
        if problem:
            bad += 1
            print(f"run {run} ({moment}): {problem}", file=sys.stderr)
    print(f"{bad} of {runs} runs went wrong")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
