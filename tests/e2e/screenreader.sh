#!/usr/bin/env bash
# The real program as a screen reader sees it, under Xvfb with a session bus and the
# accessibility bus of its own: the balls and menu items are found by role and name, START is
# pressed through its action, the status line's new text is read back, and a ball pressed through
# its action is judged (lib/screenreader.py). Nothing is clicked and no key is typed.
#
#   tests/e2e/screenreader.sh path/to/tessala
#
# Exit status 77 (skipped) when the bus tools or the Python bindings are missing.
set -euo pipefail

source "$(dirname "$0")/lib.sh" "$1"
here=$(dirname "$0")
launcher=/usr/libexec/at-spi-bus-launcher
for t in dbus-daemon Xvfb "$launcher"; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is missing"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is missing"; exit 77; }

start_x 1024x768

start_buses "$launcher"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0

start_program
note "program started ($pid); the reader looks for it on the bus"
/usr/bin/python3 "$here/lib/screenreader.py" || fail "the screen reader's run"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
note "PASS"
