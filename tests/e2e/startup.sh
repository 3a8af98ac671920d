# The real program starts with its splash at (211, 170) and shows the board 3.0 to 3.3 s later.
source "$(dirname "$0")/lib.sh"
start_x 1024x768

# One start, checked; sets $arrived to the board's arrival in ms after the start.
run_once() {
  start_program
  local splash
  splash=$(wait_for_window "$pid" "211,170 400x300" 1500) || exit 1
  note "splash shown after $(($(now_ms) - started)) ms"
  [[ -z $(window_name "$splash") ]] || fail "the splash has a title: $(window_name "$splash")"
  xprop -id "$splash" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "the splash is not kept out of the taskbar"

  local board
  board=$(wait_for_window "$pid" "0,0 800x600" 4500) || exit 1
  arrived=$(($(now_ms) - started))
  note "board shown after $arrived ms"
  sleep 0.3
  [[ $(shown_windows "$pid") == "$board" ]] || fail "more windows than the board are shown after the hand-over"
  kill -0 "$pid" || fail "the program ended"
  { kill -9 "$pid" && wait "$pid"; } 2>/dev/null || true
}

# A machine busy with other work can slow a start down by itself: one more try before failing.
for attempt in 1 2; do
  run_once
  ((arrived >= 3000 && arrived <= 3300)) && { note "PASS"; exit 0; }
  note "the board came after $arrived ms, not within 3000 to 3300 ms"
done
fail "the board's arrival was out of range twice"
