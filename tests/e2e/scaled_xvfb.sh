#!/usr/bin/env bash
# The scaled board on one 1920 x 1080 X screen (Xvfb), as the program shows it wherever the board
# is scaled instead of the display switched (here because TESSALA_PRESENTATION=scaled asks for
# it, as Xvfb could be switched): at a device pixel ratio of 1,
# and of 2 (Xft.dpi 192, a HiDPI laptop). Each run: the splash in the middle of the screen, the
# board filling its height between black bars, EXIT where it shows bringing the exit page in the
# middle, and "Quitter" where it shows ending the program; the screen's size never changes. Then,
# under openbox, minimise and restore.
#
#   scaled_xvfb.sh TESSALA SHOTBOX SHOTS_DIR
source "$(dirname "$0")/lib.sh" "$1"
export TESSALA_PRESENTATION=scaled
SHOTBOX=${2:?shotbox tool}
SHOTS=${3:?folder for the screenshots}
mkdir -p "$SHOTS"
SW=1920 SH=1080
start_x ${SW}x${SH}
SHOT_DISPLAY=$DISPLAY
source "$(dirname "$0")/lib/scaled_lib.sh"

start_program
scaled_run xvfb
[[ $(screen_size) == ${SW}x${SH} ]] || fail "the screen is at $(screen_size)"

echo "Xft.dpi: 192" | xrdb -merge
start_program
scaled_run xvfb-dpi192
[[ $(screen_size) == ${SW}x${SH} ]] || fail "the screen is at $(screen_size)"

# Minimise and restore, under a window manager that keeps a minimised window: the minimise
# button gives the desktop back, and the window given back fills the screen again.
if command -v openbox >/dev/null; then
  start_openbox
  start_program
  board=$(board_rect 0 0 800 600)
  wait_for_box xvfb-wm-board "$board" 20000
  stage=$(wait_for_window "$pid" "0,0 ${SW}x${SH}" 5000)
  # Twenty presses: a minimise that comes straight back after the icon, one press in a few,
  # shows here. Each press must leave the stage iconic, and stay so; each restore fills the screen.
  presses=${TESSALA_MINIMISE_PRESSES:-20}
  for press in $(seq "$presses"); do
    click_at 768 36
    for _ in $(seq 100); do
      xprop -id "$stage" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' && break
      sleep 0.05
    done
    xprop -id "$stage" WM_STATE | grep -q 'window state: Iconic' || fail "press $press: the minimise button left the stage shown"
    # A stage that asks for the full screen again on the way comes back within moments.
    sleep 0.6
    xprop -id "$stage" WM_STATE | grep -q 'window state: Iconic' ||
      fail "press $press: the stage became iconic and came straight back ($(xprop -id "$stage" _NET_WM_STATE))"
    [[ -z $(shown_windows "$pid") ]] || fail "press $press: a window of the program is shown while minimised"
    xdotool windowactivate "$stage" 2>/dev/null || xdotool windowmap "$stage"
    wait_for_box xvfb-wm-restored "$board" 10000 >/dev/null
    [[ $(geometry "$stage") == "0,0 ${SW}x${SH}" ]] || fail "press $press: the stage came back at $(geometry "$stage")"
  done
  note "$presses presses: each minimised the stage, and each restore filled the screen"
  click_at 748 522
  wait_for_box xvfb-wm-exit-page "$(board_rect 209 169 382 262)" 10000
  click_at $((209 + 80 + 104)) $((169 + 208 + 12))
  wait_for_exit "$pid" 10000
  [[ $exit_status == 0 ]] || fail "the program ended with status $exit_status after Quitter"
else
  note "openbox is missing: minimise and restore are not tried"
fi
note "PASS"
