#!/usr/bin/env python3
"""The desktop program started where no window system can be reached (no display, or
an X server that is restarting): a plain message and status 1, not an abort."""

import os
import subprocess
import sys


def main():
    program = sys.argv[1]
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=":65000")
    environment.pop("WAYLAND_DISPLAY", None)
    result = subprocess.run([program], env=environment, capture_output=True, text=True,
                            timeout=120)
    failures = []
    if result.returncode != 1:
        failures.append(f"exit status {result.returncode}, expected 1")
    if "vexmo: no window system could be opened" not in result.stderr:
        failures.append("the reason is not said")
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        print(result.stderr, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
