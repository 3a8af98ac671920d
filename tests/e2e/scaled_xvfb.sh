#!/usr/bin/env bash
# The scaled board on one 1920 x 1080 X screen (Xvfb), as the tests' copy of the program shows
# it wherever the board is scaled instead of the display switched: at a device pixel ratio of 1,
# and of 2 (Xft.dpi 192, a HiDPI laptop). Each run: the splash in the middle of the screen, the
# board filling its height between black bars, EXIT where it shows bringing the exit page in the
# middle, and "Quitter" where it shows ending the program; the screen's size never changes.
#
#   scaled_xvfb.sh TESSALA_SCALED SHOTBOX SHOTS_DIR
source "$(dirname "$0")/lib.sh" "$1"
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
note "PASS"
