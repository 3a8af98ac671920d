# The real program starts with its splash at (211, 170) and shows the board 3.0 to 3.3 s later.
source "$(dirname "$0")/lib.sh"
start_x 1024x768
start_program

intro=$(wait_for_window "$pid" "211,170 400x300" 1500)
note "intro shown after $(($(now_ms) - started)) ms"
[[ -z $(window_name "$intro") ]] || fail "the intro has a title: $(window_name "$intro")"
xprop -id "$intro" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "the intro is not kept out of the taskbar"

wait_for_window "$pid" "0,0 800x600" 4000 >/dev/null
arrived=$(($(now_ms) - started))
note "board shown after $arrived ms"
((arrived >= 3000 && arrived <= 3300)) || fail "the board came after $arrived ms, not within 3000 to 3300 ms"

sleep 0.3
[[ $(shown_windows "$pid" | wc -l) == 1 ]] || fail "more windows than the board are shown after the hand-over"
kill -0 "$pid" || fail "the program ended"
note "PASS"
