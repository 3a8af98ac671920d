#!/usr/bin/env bash
# A new player's first game on the real program under Xvfb: three rounds repeated by watching the
# balls, a miss on purpose, a name with a comma, then score.dat byte for byte and the open panel.
#
#   tests/e2e/player.sh path/to/tessala path/to/ballwatch
#
# Exit status 77 (skipped) when a tool it needs is missing.
set -euo pipefail

program=${1:?usage: player.sh TESSALA BALLWATCH}
ballwatch=${2:?usage: player.sh TESSALA BALLWATCH}
source "$(dirname "$0")/lib/player_lib.sh"
need_tools Xvfb xdotool xwininfo cmp

# As a new user: an empty home, and the program in a folder of its own that can be written,
# so the score file lands beside it.
copy_run_folder "$(dirname "$program")"
load_places "$ballwatch"
start_x 1024x768
start_game

board=$(wait_for_window "$game_pid" "${place[board]}" 30000)
note "board up after $(since_start) ms"
# Keyboard input goes to the board; there is no window manager to give it the focus.
xdotool windowfocus --sync "$board" 2>/dev/null || xdotool windowfocus "$board"

# The attract animation lights every ball in turn: learn what dim and bright look like.
thresholds=$("$ballwatch" calibrate 4000) || fail "could not tell bright balls from dim ones"
note "bright thresholds: $thresholds"
# Every change of every ball, with its time, for the report when something goes wrong.
"$ballwatch" log $thresholds >"$work/balls.log" 2>&1 &
pids+=($!)

# watch_round R N: the next N balls of round R to light up, into seq. Round r plays r balls, one a
# second; the first comes 1 s after START or 1.1 s after the press that completed the last round.
watch_round() {
  mapfile -t seq < <(timeout 60 "$ballwatch" watch $thresholds "$2" $(($2 * 1000 + 15000))) ||
    fail "round $1: the balls did not light up (${#seq[@]} seen)"
  ((${#seq[@]} == $2)) || fail "round $1: saw ${#seq[@]} balls"
}
# rest_after B: ball B (0: none) has lit up, and every ball is dim and takes presses again.
rest_after() {
  timeout 60 "$ballwatch" rest $thresholds "$1" 20000 || fail "the balls did not come back to rest after ball $1"
}
# repeat_round: clicks the balls in seq, each once the last one's light is gone. The last ball
# sounded is bright, and takes no press, for 500 ms; so is a pressed ball, with the others disabled.
repeat_round() {
  rest_after 0
  for b in "${seq[@]}"; do
    click_ball "$b"
    rest_after "$b"
  done
}

press_start
for round in 1 2 3; do
  watch_round "$round" "$round"
  note "round $round: ${seq[*]}"
  repeat_round
done

# Round 4: watch it, then miss its first ball on purpose.
watch_round 4 4
note "round 4: ${seq[*]}, pressing a wrong ball"
rest_after 0
click_ball $(((seq[0] % 4) + 1))

# A new user has no score.dat yet: the game end loads the table and says it could not read it.
box=$(wait_for_named "$game_pid" "KritiK !" 10000)
note "the missing score file is reported ($box); OK"
xdotool windowfocus "$box" 2>/dev/null || true
xdotool key Return
sleep 0.3

# The name prompt: the box keeps its text; select it all, then type over it.
xdotool windowfocus "$board" 2>/dev/null || true
xdotool key ctrl+a BackSpace
xdotool type --delay 30 "Ann, the Great"
xdotool key Return

panel=$(wait_for_window "$game_pid" "${place[panel]}" 10000)
note "high-score panel shown ($panel)"

# Rank 8 held 60 on the default table; an equal score goes above it, and rank 10 drops off.
expected=$work/expected.dat
printf '"%s",%s\r\n' \
  "Rivuze vavovuvezuriz" 200 "presents" 180 "Tessala" 160 "" 140 "" 120 \
  "Have fun !" 100 "" 80 "Ann, the Great" 60 "" 60 "(c) 2026 Rivuze" 40 >"$expected"
score_file=$run_folder/score.dat
[[ -f $score_file ]] || score_file=$XDG_DATA_HOME/tessala/score.dat
[[ -f $score_file ]] || fail "no score.dat beside the program or in the data home"
[[ $score_file == "$run_folder/score.dat" ]] || fail "score.dat went to $score_file, though the program's folder can be written"
if ! cmp "$expected" "$score_file"; then
  echo "expected:"; od -c "$expected" | head -n 20
  echo "found:"; od -c "$score_file" | head -n 20
  fail "score.dat is not the expected table"
fi
note "score.dat: $(wc -c <"$score_file") bytes, as expected"
kill -0 "$game_pid" 2>/dev/null || fail "the program ended"

# After the name entry the keyboard belongs to the board: letters typed on the idle board and
# Enter during a playback reach neither the hidden name box nor the table.
panel_shown() { [[ " $(for id in $(shown_windows "$game_pid"); do geometry "$id"; done | tr '\n' ' ') " == *" ${place[panel]} "* ]]; }
read -r px py <<<"${place[panel]%% *}"
IFS=, read -r px py <<<"$px"
xdotool mousemove $((px + 128)) $((py + 20)) click 1  # a click on the panel closes it
for _ in $(seq 200); do panel_shown || break; sleep 0.05; done
panel_shown && fail "the panel stayed open after a click on it"
xdotool type --delay 30 "xyz"
cp "$score_file" "$work/after-first-game.dat"

press_start
watch_round 1 1
repeat_round
# Enter while round 2 plays back, between its two balls.
watch_round 2 1
first=${seq[0]}
xdotool key Return
watch_round 2 1
seq=("$first" "${seq[0]}")
note "round 2: ${seq[*]}, with Enter pressed during its playback"
panel_shown && fail "Enter during the playback opened the high-score panel"
cmp -s "$work/after-first-game.dat" "$score_file" || fail "Enter during the playback changed score.dat"
repeat_round
watch_round 3 3
repeat_round
watch_round 4 4
rest_after 0
click_ball $(((seq[0] % 4) + 1))  # 60 points: on the table, whose lowest is 40 now

# The prompt again: Enter at once enters the name the box kept, as it was typed. The program
# reads the click before the key, so the key finds the prompt open.
xdotool key Return
panel=$(wait_for_window "$game_pid" "${place[panel]}" 10000)
printf '"%s",%s\r\n' \
  "Rivuze vavovuvezuriz" 200 "presents" 180 "Tessala" 160 "" 140 "" 120 \
  "Have fun !" 100 "" 80 "Ann, the Great" 60 "Ann, the Great" 60 "" 60 >"$expected"
if ! cmp "$expected" "$score_file"; then
  echo "expected:"; od -c "$expected" | head -n 20
  echo "found:"; od -c "$score_file" | head -n 20
  fail "score.dat after the second game is not the expected table"
fi
note "second game entered as the box kept the name; OK"
kill -0 "$game_pid" 2>/dev/null || fail "the program ended"
note "PASS"
