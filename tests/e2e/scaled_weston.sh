#!/usr/bin/env bash
# The scaled board on weston, natively through Qt's Wayland platform: weston's X11 backend in a
# private 1920 x 1080 Xvfb, the screenshots taken of the Xvfb and the pointer and keys sent there.
# Under weston's desktop shell the minimise button hides the stage and shows the desktop (not the
# black backdrop weston keeps behind a full-screen window), and the window switcher (Super+Tab)
# gives back the board filling the screen, which takes clicks. Under weston's kiosk shell, which
# keeps every window full screen and does not minimise, the board stays shown and takes clicks.
#
#   scaled_weston.sh TESSALA SHOTBOX SHOTS_DIR
source "$(dirname "$0")/lib.sh" "$1"
SHOTBOX=${2:?shotbox tool}
SHOTS=${3:?folder for the screenshots}
command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-*.so" >/dev/null ||
  { echo "SKIP: qt6-wayland is not installed"; exit 77; }
mkdir -p "$SHOTS"
SW=1920 SH=1080
start_x ${SW}x${SH}
SHOT_DISPLAY=$DISPLAY
source "$(dirname "$0")/lib/scaled_lib.sh"

weston_session=
stop_weston() { [[ -n $weston_session ]] && kill -9 -- -"$weston_session" 2>/dev/null; weston_session=; }
trap 'stop_weston; cleanup' EXIT

# start_weston SHELL: weston with that shell in a session of its own (it and its helpers go with
# the test), its output the whole Xvfb; sets $socket.
start_weston() {
  socket=tessala-weston-$$-$1
  setsid weston --backend=x11-backend.so --use-pixman --shell="$1.so" --idle-time=0 \
    --socket="$socket" --width=$SW --height=$SH >"$work/weston-$1.log" 2>&1 &
  weston_session=$!
  disown "$weston_session"
  for _ in $(seq 200); do [[ -S $XDG_RUNTIME_DIR/$socket ]] && break; sleep 0.1; done
  [[ -S $XDG_RUNTIME_DIR/$socket ]] || fail "weston ($1) did not come up: $(tail -n 5 "$work/weston-$1.log")"
  note "weston: $1 on $socket"
}

# A screenshot's mean brightness, 0 to 1, kept as $SHOTS/NAME.png.
screen_brightness() {
  DISPLAY=$SHOT_DISPLAY "$SHOTBOX" --grab "$SHOTS/$1.png" >/dev/null
  convert "$SHOTS/$1.png" -format '%[fx:mean]' info:
}

board=$(board_rect 0 0 800 600)

# The desktop shell minimises: the desktop shows, not a black output.
start_weston desktop-shell
point_at 400 300
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland start_program
wait_for_box weston-board "$board" 20000
click_at 768 36
deadline=$(($(now_ms) + 10000)) light=0
while (($(now_ms) < deadline)); do
  light=$(screen_brightness weston-minimised)
  # weston's desktop is a grey pattern; its black backdrop, or the board, is far darker.
  awk -v l="$light" 'BEGIN { exit !(l > 0.4) }' && break
  sleep 0.2
done
awk -v l="$light" 'BEGIN { exit !(l > 0.4) }' ||
  fail "after the minimise the output is not the desktop (mean brightness $light, screenshot $SHOTS/weston-minimised.png)"
note "weston-minimised: the desktop shows (mean brightness $light)"
# The window switcher brings the stage back, full screen again.
DISPLAY=$SHOT_DISPLAY xdotool key super+Tab
wait_for_box weston-restored "$board" 10000
exit_by_clicks weston-restored
stop_weston

# The kiosk shell keeps the window full screen and does not minimise: the board stays.
start_weston kiosk-shell
point_at 400 300
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland start_program
wait_for_box weston-kiosk-board "$board" 20000
click_at 768 36
sleep 1.5
wait_for_box weston-kiosk-kept "$board" 5000
exit_by_clicks weston-kiosk
stop_weston
note "PASS"
