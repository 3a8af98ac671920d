#!/usr/bin/env bash
# A blind player's games with the screen reader Orca itself, by keys alone, on the real program
# under Xvfb and a window manager, with a session bus and the accessibility bus of their own and a
# speech server that speaks to nothing. Orca's debug log holds every utterance as a
# "SPEECH OUTPUT: '...'" line; the test reads it back, in order:
#   the title and the keys' hint as the board appears; a two-player game: the mode, the playback,
#   the turn, the round's score, the miss with the winner; the mode back; the mute and its end;
#   a one-player game ended with a score for the table: the name prompt, the name entered, the
#   rank and the table's rows, each once.
# Every wait polls with a limit that only catches "never"; nothing depends on a machine's speed.
#
#   tests/e2e/orca.sh path/to/tessala path/to/ballwatch
#
# Exit status 77 (skipped) when Orca or a tool it needs is missing.
set -euo pipefail

program=${1:?usage: orca.sh TESSALA BALLWATCH}
ballwatch=${2:?usage: orca.sh TESSALA BALLWATCH}
source "$(dirname "$0")/lib/player_lib.sh"
source "$(dirname "$0")/lib/orca_lib.sh"
need_orca
fail_details() {
  if [[ -s $log ]]; then
    echo "what Orca said:" >&2
    grep -a "SPEECH OUTPUT" "$log" | tail -n 40 >&2
    [[ -n ${TESSALA_E2E_KEEP:-} ]] && cp "$log" "$TESSALA_E2E_KEEP/orca.log" && echo "Orca's log kept in $TESSALA_E2E_KEEP/orca.log" >&2
  fi
  return 0
}

copy_run_folder "$(dirname "$program")"
table() { printf '"%s",%s\r\n' "$@"; }
table Ada 90 Bo 80 Cy 70 Di 60 Ed 50 Flo 40 Gus 30 Hal 20 Ivy 10 Jo 10 >"$run_folder/score.dat"
load_places "$ballwatch"
start_x 1024x768
start_openbox
xdotool mousemove 120 300

start_orca
hear "Screen reader on"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_game
board=$(wait_for_window "$game_pid" "${place[board]}" 20000)
xdotool windowfocus "$board" 2>/dev/null || true
hear " Tessala v1.0"
hear "Space starts a game"

thresholds=$("$ballwatch" calibrate 2500) || fail "could not tell bright balls from dim ones"
"$ballwatch" log $thresholds >"$work/balls.log" 2>&1 &
pids+=($!)

# mark: how much the balls' log holds now. played MARK N: the last N balls lit since MARK, in $seq,
# once every ball is at rest: after the playback nothing lights until a key, and the attract
# animation before a START stops with it.
mark() { wc -l <"$work/balls.log"; }
played() {
  "$ballwatch" rest $thresholds 0 20000 >/dev/null || fail "the balls did not come to rest"
  mapfile -t seq < <(tail -n +$(($1 + 1)) "$work/balls.log" | awk '$3 == "on" {print $2}' | tail -n "$2")
  ((${#seq[@]} == $2)) || fail "the playback of $2 balls was not seen (${#seq[@]} lit)"
}
# repeat_round PLAYER N: at the player's turn, repeats the N balls played since $at; the last
# press sets $at for the next round.
repeat_round() {
  hear "Player $1, Your turn."
  played "$at" "$2"
  local b
  for b in "${seq[@]}"; do
    # A ball lit takes no press: each key waits until every ball is at rest again.
    "$ballwatch" rest $thresholds 0 20000 >/dev/null || fail "the balls did not come to rest"
    at=$(mark)
    xdotool key "$b"
    "$ballwatch" rest $thresholds "$b" 20000 >/dev/null || fail "ball $b did not light for its key"
  done
}
# miss_round PLAYER N: at the player's turn, presses a ball other than the first played.
miss_round() {
  hear "Player $1, Your turn."
  played "$at" "$2"
  xdotool key "$(((seq[0] % 4) + 1))"
}

# Two players: player 1 repeats round 1, player 2 misses round 2; 10 points to none.
xdotool key Tab
hear "2P Mode."
at=$(mark)
xdotool key space
hear "Tessala throw."
repeat_round 1 1
hear "Player 1 score: 10. Tessala throw."
miss_round 2 2
hear "Sorry, you missed one. Game over. Player 1 wins the game! Player 1 score: 10. Player 2 score: 0."
xdotool key Tab
hear "1P Mode."
xdotool key m
hear "Sound muted."
xdotool key m
hear "Sound on."

# One player, 10 points: the table's last place.
at=$(mark)
xdotool key space
hear "Tessala throw."
repeat_round 1 1
hear "Player 1 score: 10. Tessala throw."
miss_round 1 2
hear "Game over. Player 1 score: 10. Well done! Player 1, enter your name"
xdotool key ctrl+a BackSpace
xdotool type --delay 50 "Orca"
xdotool key Return
hear "Hi-scores. Orca is number 9 with 10."
table_said=$heard
rows=("1. Ada, 90" "2. Bo, 80" "3. Cy, 70" "4. Di, 60" "5. Ed, 50" "6. Flo, 40" "7. Gus, 30" "8. Hal, 20" "9. Orca, 10" "10. Ivy, 10")
# The dialog is read as it opens, rows included (in one utterance or several): each row, in order,
# once. A moment more for Orca to say anything it would say twice.
said_rows() { sed -n "$table_said,\$p" "$log" | grep -a "SPEECH OUTPUT: " | sed 's/^.*SPEECH OUTPUT: //' | tr '\n' ' '; }
deadline=$(($(now_ms) + 60000))
until [[ $(said_rows) == *"10. Ivy, 10"* ]]; do
  (($(now_ms) < deadline)) || fail "the table's last row was not said"
  sleep 0.1
done
sleep 2
text=$(said_rows)
rest=$text
for row in "${rows[@]}"; do
  [[ $rest == *"$row"* ]] || fail "the row \"$row\" was not said after the rows before it"
  rest=${rest#*"$row"}
  count=$(grep -o -F -- "$row" <<<"$text" | wc -l)
  ((count == 1)) || fail "the row \"$row\" was said $count times"
done
note "the table's rows were each said once"

# EXIT: the exit page is a dialog, read as it opens.
xdotool key ctrl+q
hear "For more Infos about"
hear "Quitter"

kill -0 "$game_pid" 2>/dev/null || fail "the program ended"
if grep -a -q "keyEventError" "$work/program.log"; then
  note "the program printed: $(grep -a -m1 keyEventError "$work/program.log")"
fi
[[ -n ${TESSALA_E2E_KEEP:-} ]] && cp "$log" "$TESSALA_E2E_KEEP/orca.log"
note "PASS"
