# The real program starts with its splash at (211, 170), out of the taskbar and untitled; the board
# comes after it, never before the splash's three seconds are over, and then it is the only window.
# How soon it comes on this machine is a figure for bench/run.sh, not a check: here the only upper
# bounds are the ones that catch a window that never comes.
source "$(dirname "$0")/lib.sh"
start_x 1024x768

start_program
splash=$(wait_for_window "$pid" "211,170 400x300" 20000) || exit 1
note "splash shown after $(($(now_ms) - started)) ms"
[[ -z $(window_name "$splash") ]] || fail "the splash has a title: $(window_name "$splash")"
xprop -id "$splash" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "the splash is not kept out of the taskbar"

board=$(wait_for_window "$pid" "0,0 800x600" 30000) || exit 1
arrived=$(($(now_ms) - started))
note "board shown after $arrived ms"
((arrived >= 3000)) || fail "the board came $arrived ms after the start, before the splash's 3000 ms were over"

# The splash goes once the board is there.
deadline=$(($(now_ms) + 10000))
until [[ $(shown_windows "$pid") == "$board" ]]; do
  (($(now_ms) < deadline)) || fail "more windows than the board are still shown after the hand-over"
  sleep 0.05
done
sleep 0.5
[[ $(shown_windows "$pid") == "$board" ]] || fail "another window came after the hand-over"
kill -0 "$pid" || fail "the program ended"
note "PASS"
