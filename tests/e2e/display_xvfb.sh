#!/usr/bin/env bash
# The display mode on Xvfb, where only RandR 1.2 can give an 800 x 600 mode: the screen runs at
# 800 x 600 while the board is up and returns to the desktop size on EXIT, on SIGTERM (also while
# the program is stuck), when another program destroys the board's window and after kill -9; a
# screen too small for 800 x 600 stays as it is and the game still comes up.
#   display_xvfb.sh PATH_OF_TESSALA   (tessala-display-guard lies beside it)
set -uo pipefail
source "$(dirname "$0")/display_common.sh"
need_tools Xvfb xrandr xdotool xdpyinfo xev stdbuf

prepare_run_folder "${1:?usage: display_xvfb.sh PATH_OF_TESSALA}"

start_server() { start_x "$work/xvfb.log" Xvfb -screen 0 "${1}x24" -nolisten tcp; }

start_server 1024x768
check "desktop size before the start" 1024x768 "$(screen_size)"
dimensions=$(xtry xdpyinfo | sed -n 's/^ *dimensions: *//p')

# One change of mode on the way in, with the board, and one on the way out, at EXIT.
randr_watch_start
start_program
check "screen while the board is up" 800x600 "$(wait_size 800x600)"
check "changes of mode from the start to the board" 1 "$(randr_mode_changes 1024x768)"
xtry xrandr --current | grep -q '^ *tessala-800x600 .*\*' && r=current || r=absent
check "the 800 x 600 mode is the one we made" current "$r"
: >"$work/randr-events.log"
click_at 748 522  # EXIT
check "screen after EXIT" 1024x768 "$(wait_size 1024x768)"
sleep 0.5
check "changes of mode from EXIT on" 1 "$(randr_mode_changes 800x600)"
randr_watch_stop
xtry xrandr --current | grep -q 'tessala-' && r=left || r=removed
check "the mode we made, after EXIT" removed "$r"
stop_program TERM
check "watcher gone after the end" 0 "$(wait_no_watcher)"

start_program
check "screen while the board is up" 800x600 "$(wait_size 800x600)"
stop_program TERM
check "exit status after SIGTERM" 143 "$exit_status"
check "screen after SIGTERM" 1024x768 "$(wait_size 1024x768)"
check "watcher gone after SIGTERM" 0 "$(wait_no_watcher)"

# Another program destroys the board's window: the game ends as on SIGTERM, and the next start
# is not refused.
start_program
check "screen while the board is up" 800x600 "$(wait_size 800x600)"
xtry xdotool windowclose "$board_window"
for _ in $(seq 100); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && r=running || r=ended
check "the program after its board was destroyed" ended "$r"
check "screen after the board was destroyed" 1024x768 "$(wait_size 1024x768)"
stop_program TERM
check "exit status after the board was destroyed" 0 "$exit_status"
check "watcher gone after the board was destroyed" 0 "$(wait_no_watcher)"
start_program
check "the next start: screen while the board is up" 800x600 "$(wait_size 800x600)"
stop_program TERM

# SIGTERM while the program is stuck (here its X server stops answering, so the restore it starts
# never returns): the program gives its end 3 s, then ends by the signal; its watcher brings the
# desktop back once the server answers again.
start_program
check "screen while the board is up" 800x600 "$(wait_size 800x600)"
kill -STOP "$server_pid"
sent=$(date +%s%N)
stop_program TERM
took=$((($(date +%s%N) - sent) / 1000000))
kill -CONT "$server_pid"
check "exit status after SIGTERM while stuck" 143 "$exit_status"
((took >= 3000)) && r=yes || r="no, after $took ms"
check "the stuck program waited 3 s for its end" yes "$r"
check "screen after SIGTERM while stuck" 1024x768 "$(wait_size 1024x768)"
check "watcher gone after SIGTERM while stuck" 0 "$(wait_no_watcher 5)"

start_program
check "screen while the board is up" 800x600 "$(wait_size 800x600)"
stop_program KILL
check "screen after kill -9" 1024x768 "$(wait_size 1024x768)"
check "pixels and millimetres after kill -9" "$dimensions" "$(xtry xdpyinfo | sed -n 's/^ *dimensions: *//p')"
check "watcher gone after kill -9" 0 "$(wait_no_watcher)"
stop_x

# A screen smaller than the board cannot take 800 x 600: it keeps its size, the game runs.
start_server 640x480
start_program
sleep 1
check "a screen too small keeps its size" 640x480 "$(screen_size)"
kill -0 "$program_pid" 2>/dev/null && r=running || r=ended
check "the program on a screen too small" running "$r"
stop_program TERM
check "screen after the end" 640x480 "$(screen_size)"
stop_x

finish
