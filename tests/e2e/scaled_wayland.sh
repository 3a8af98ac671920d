#!/usr/bin/env bash
# The scaled board on a Wayland desktop: mutter nested in a private 1920 x 1080 Xvfb, its
# output a single 1920 x 1080 monitor, the screenshots taken of the Xvfb and the pointer moved
# there. First the program itself through Qt's own Wayland platform (qt6-wayland), where no
# window can place itself; then, as on a machine without qt6-wayland, the program through
# mutter's Xwayland, told to scale the board (TESSALA_PRESENTATION=scaled; an X server of a
# Wayland desktop is never switched anyway). Each run as in scaled_xvfb.sh.
#
#   scaled_wayland.sh TESSALA SHOTBOX SHOTS_DIR
source "$(dirname "$0")/lib.sh" "$1"
SHOTBOX=${2:?shotbox tool}
SHOTS=${3:?folder for the screenshots}
command -v mutter >/dev/null || { echo "SKIP: mutter is not installed"; exit 77; }
command -v Xwayland >/dev/null || { echo "SKIP: Xwayland is not installed"; exit 77; }
mkdir -p "$SHOTS"
SW=1920 SH=1080
start_x ${SW}x${SH}
SHOT_DISPLAY=$DISPLAY
source "$(dirname "$0")/lib/scaled_lib.sh"

# mutter in a session of its own, so that it and everything it started go with the test.
MUTTER_DEBUG_DUMMY_MODE_SPECS=${SW}x${SH} setsid dbus-run-session -- mutter --nested --wayland \
  >"$work/mutter.log" 2>&1 &
mutter_session=$!
disown "$mutter_session"
trap 'kill -9 -- -"$mutter_session" 2>/dev/null; cleanup' EXIT
wayland= xwayland=
for _ in $(seq 200); do
  wayland=$(sed -n "s/.*Using Wayland display name '\(wayland-[0-9]*\)'.*/\1/p" "$work/mutter.log" | head -n1)
  xwayland=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/mutter.log" | head -n1)
  [[ -n $wayland && -n $xwayland && -S $XDG_RUNTIME_DIR/$wayland ]] && break
  sleep 0.1
done
[[ -n $wayland && -n $xwayland ]] || fail "mutter did not come up: $(tail -n 5 "$work/mutter.log")"
note "mutter: Wayland $wayland, Xwayland $xwayland"
xauth=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n1)

# The program's windows on mutter's Xwayland: none when it runs on Wayland itself, the stage
# when it runs through Xwayland.
no_xwayland_window() { [[ -z $(DISPLAY=$xwayland XAUTHORITY=$xauth xdotool search --onlyvisible --pid "$pid" 2>/dev/null) ]]; }
an_xwayland_window() { [[ -n $(DISPLAY=$xwayland XAUTHORITY=$xauth xdotool search --onlyvisible --pid "$pid" 2>/dev/null) ]]; }

# mutter draws its pointer where the Xvfb's pointer last came in: in the middle, inside the
# splash and the board, out of the black.
point_at 400 300

if compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-*.so" >/dev/null; then
  # The program as it runs on this desktop: the toolkit takes Wayland when it can.
  WAYLAND_DISPLAY=$wayland DISPLAY=$xwayland XAUTHORITY=$xauth start_program
  CHECK_ROUTE=no_xwayland_window scaled_run wayland-native
else
  note "qt6-wayland is not installed: the native Wayland route is not tried"
fi

# Without Qt's Wayland platform the toolkit takes Xwayland.
TESSALA_PRESENTATION=scaled QT_QPA_PLATFORM=xcb DISPLAY=$xwayland XAUTHORITY=$xauth start_program
CHECK_ROUTE=an_xwayland_window scaled_run wayland-xwayland
note "PASS"
