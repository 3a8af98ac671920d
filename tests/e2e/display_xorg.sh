#!/usr/bin/env bash
# The display mode on Xorg with the dummy video driver, a desktop that keeps a switch after the
# program that made it is gone (as a real one does), under a window manager that can minimise:
# 800 x 600 while the board is up; the desktop size after the minimise button, after a minimise
# from the window manager, after EXIT, SIGTERM, kill -9 and a crash, with the whole layout as
# before (mode, place, rotation, the screen's millimetres); 800 x 600 again after restoring; the
# layout saved at load, not one the user chose while the board was minimised; and without its
# watcher, no switch at all.
#   display_xorg.sh PATH_OF_TESSALA   (tessala-display-guard lies beside it; runs Xorg, so root)
set -uo pipefail
source "$(dirname "$0")/display_common.sh"
need_tools Xorg xrandr xdotool xdpyinfo xwininfo xprop openbox xev stdbuf
[[ $(id -u) == 0 ]] || skip "Xorg with the dummy driver needs root here"
ls /usr/lib/xorg/modules/drivers/dummy_drv.so >/dev/null 2>&1 || skip "the Xorg dummy video driver is not installed"

prepare_run_folder "${1:?usage: display_xorg.sh PATH_OF_TESSALA}"

# A 1024 x 768 desktop whose mode list also has 800 x 600.
start_dummy_desktop 16384 1024 768 '"1024x768" "800x600"' \
  '"1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync' \
  '"800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync'

map_state() { xtry xwininfo -id "$board_window" | sed -n 's/.*Map State: //p'; }
restore_board() {
  xtry xdotool windowactivate "$board_window" || xtry xdotool windowmap "$board_window"
}

# Millimetres at another density than the server's own, as a monitor's real size would give.
xtry xrandr --fbmm 400x333
desktop=$(layout_now)
check_layout() { check_layout_as "$1" "$desktop"; }  # check_layout WHAT: as before the start

check "desktop size before the start" 1024x768 "$(screen_size)"

# One change of mode on the way in, with the board (the monitor's own 800 x 600, no trial).
randr_watch_start
start_program
check "screen while the board is up" 800x600 "$(wait_size 800x600)"
check "changes of mode from the start to the board" 1 "$(randr_mode_changes 1024x768)"
randr_watch_stop
click_at 768 36  # the minimise button
check "screen after the minimise button" 1024x768 "$(wait_size 1024x768)"
check "the board after the minimise button" IsUnMapped "$(map_state)"
restore_board
check "screen after restoring the board" 800x600 "$(wait_size 800x600)"
check "the board after restoring it" IsViewable "$(map_state)"
xtry xdotool windowminimize "$board_window"
check "screen after a minimise from the window manager" 1024x768 "$(wait_size 1024x768)"
restore_board
check "screen after restoring again" 800x600 "$(wait_size 800x600)"
randr_watch_start
click_at 748 522  # EXIT
check "screen after EXIT" 1024x768 "$(wait_size 1024x768)"
sleep 0.5
check "screen stays after EXIT" 1024x768 "$(screen_size)"
check "changes of mode from EXIT on" 1 "$(randr_mode_changes 800x600)"
randr_watch_stop
check_layout "after EXIT"
stop_program TERM
check "screen after the end" 1024x768 "$(screen_size)"
check "watcher gone after the end" 0 "$(wait_no_watcher)"

start_program
check "screen while the board is up" 800x600 "$(wait_size 800x600)"
stop_program TERM
check "exit status after SIGTERM" 143 "$exit_status"
check "screen after SIGTERM" 1024x768 "$(wait_size 1024x768)"
check_layout "after SIGTERM"
check "watcher gone after SIGTERM" 0 "$(wait_no_watcher)"

# Each crash used to leave the screen's millimetres smaller: three of each in a row.
for sig in KILL SEGV KILL KILL SEGV; do
  start_program
  check "screen while the board is up" 800x600 "$(wait_size 800x600)"
  stop_program "$sig"
  check "screen after SIG$sig (the watcher)" 1024x768 "$(wait_size 1024x768)"
  check "watcher gone after SIG$sig" 0 "$(wait_no_watcher)"
  check_layout "after SIG$sig"
done

# The user changes the desktop while the board is minimised: restoring still switches to
# 800 x 600, and quitting goes back to the size saved at load.
start_program
check "screen while the board is up" 800x600 "$(wait_size 800x600)"
click_at 768 36
check "screen after the minimise button" 1024x768 "$(wait_size 1024x768)"
xtry xrandr -s 640x480
check "the user's own change" 640x480 "$(wait_size 640x480)"
restore_board
check "screen after restoring the board" 800x600 "$(wait_size 800x600)"
click_at 748 522
check "screen after EXIT: the size saved at load" 1024x768 "$(wait_size 1024x768)"
check_layout "after EXIT: the layout saved at load"
stop_program TERM
check "watcher gone" 0 "$(wait_no_watcher)"

# Without its watcher a kill -9 would leave this desktop switched: the program does not switch.
mv "$work/run/tessala-display-guard" "$work/guard.away"
randr_watch_start
start_program
check "the program says why it does not switch" said "$(said "scaled to the screen.*watcher did not start")"
check "screen while the board is up, no watcher" 1024x768 "$(screen_size)"
stop_program KILL
check "RandR changes without the watcher" 0 "$(randr_changes)"
check_layout "after kill -9 without the watcher"
randr_watch_stop

finish
