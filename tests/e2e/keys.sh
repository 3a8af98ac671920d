#!/usr/bin/env bash
# A whole game from the keyboard alone, on the real program under Xvfb: Space starts, two rounds
# are repeated with digit and keypad keys, a wrong key ends the game, a name is typed and
# entered, H closes the high-score panel the entry opened, Space starts again and Ctrl+Q quits.
# The pointer rests on a bare spot of the board and never moves or clicks; the keys go wherever
# the program puts the keyboard. Then score.dat, byte for byte.
#
#   tests/e2e/keys.sh path/to/tessala path/to/ballwatch
#
# Exit status 77 (skipped) when a tool it needs is missing.
set -euo pipefail

program=${1:?usage: keys.sh TESSALA BALLWATCH}
ballwatch=${2:?usage: keys.sh TESSALA BALLWATCH}
source "$(dirname "$0")/lib/player_lib.sh"
need_tools Xvfb xdotool xwininfo cmp

# A table of our own beside the program, lowest score 10, so that no message interrupts.
copy_run_folder "$(dirname "$program")"
table() { printf '"%s",%s\r\n' "$@"; }
table Ada 90 Bo 80 Cy 70 Di 60 Ed 50 Flo 40 Gus 30 Hal 20 Ivy 10 Jo 10 >"$run_folder/score.dat"
load_places "$ballwatch"
start_x 1024x768
xdotool mousemove 120 300

# focused_is ID: whether the X server gives the keys to that window now.
focused_is() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
# wait_hidden ID LIMIT_MS: waits until the window is no longer shown.
wait_hidden() {
  local deadline=$(($(now_ms) + $2))
  while xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; do
    (($(now_ms) < deadline)) || fail "window $1 still shown after $2 ms"
    sleep 0.02
  done
}
# key_for_ball N keypad|digit: the key that presses ball N.
key_for_ball() {
  local keypad=(KP_7 KP_9 KP_3 KP_1)
  if [[ $2 == keypad ]]; then echo "${keypad[$1 - 1]}"; else echo "$1"; fi
}
# watch_round N: the N balls the playback lights, one a line; fails when they do not come.
watch_round() {
  mapfile -t seq < <(timeout 30 "$ballwatch" watch $thresholds "$1" $(($1 * 1000 + 4000))) ||
    fail "round $1: the balls did not light up (${#seq[@]} seen)"
  ((${#seq[@]} == $1)) || fail "round $1: saw ${#seq[@]} balls"
  note "round $1: ${seq[*]}"
}

start_game
board=$(wait_for_window "$game_pid" "${place[board]}" 15000)
note "board up after $(since_start) ms; screen $(screen_size)"
# There is no window manager to hand the new window the keyboard; this is its part.
xdotool windowfocus --sync "$board" 2>/dev/null || xdotool windowfocus "$board"

thresholds=$("$ballwatch" calibrate 2500) || fail "could not tell bright balls from dim ones"
"$ballwatch" log $thresholds >"$work/balls.log" 2>&1 &
pids+=($!)

xdotool key space
for round in 1 2; do
  watch_round "$round"
  sleep 0.65  # the last ball sounded is lit, and takes no press, for 500 ms
  style=digit
  for b in "${seq[@]}"; do
    xdotool key "$(key_for_ball "$b" "$style")"
    [[ $style == digit ]] && style=keypad || style=digit
    sleep 0.65  # the pressed ball is lit and the others disabled for 500 ms
  done
done

# Round 3: watch it, then a wrong key. 30 points reach the table.
watch_round 3
sleep 0.65
xdotool key "$(((seq[0] % 4) + 1))"
sleep 0.3

# The name box has the keyboard and keeps its text: select it all, then type over it.
xdotool key ctrl+a BackSpace
xdotool type --delay 30 "Keys Only"
xdotool key Return
panel=$(wait_for_window "$game_pid" "${place[panel]}" 3000)
note "high-score panel shown ($panel)"
for _ in $(seq 100); do focused_is "$panel" && break; sleep 0.02; done
focused_is "$panel" || fail "the panel did not take the keyboard"

# H, typed on the panel, is the board's HI-SCORE: the panel goes and the board has the keys back.
xdotool key h
wait_hidden "$panel" 3000
for _ in $(seq 100); do focused_is "$board" && break; sleep 0.02; done
focused_is "$board" || fail "the board did not take the keyboard back (focus on $(xdotool getwindowfocus))"
note "H closed the panel; the board has the keyboard"

xdotool key space
watch_round 1
note "Space started a new game"

expected=$work/expected.dat
table Ada 90 Bo 80 Cy 70 Di 60 Ed 50 Flo 40 "Keys Only" 30 Gus 30 Hal 20 Ivy 10 >"$expected"
if ! cmp "$expected" "$run_folder/score.dat"; then
  echo "expected:"; od -c "$expected" | head -n 20
  echo "found:"; od -c "$run_folder/score.dat" | head -n 20
  fail "score.dat is not the expected table"
fi
note "score.dat: the entry at rank 7, as expected"

xdotool key ctrl+q
page=$(wait_for_named "$game_pid" "..o0O Tessala O0o.." 5000)
note "Ctrl+Q: the exit page is up ($page)"
note "PASS"
