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
launcher=/usr/libexec/at-spi-bus-launcher
need_tools Xvfb xdotool openbox dbus-daemon orca speech-dispatcher "$launcher"
[[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ]] || { echo "SKIP: speech-dispatcher-espeak-ng is missing"; exit 77; }

log=$work/orca.log
fail_details() {
  if [[ -s $log ]]; then
    echo "what Orca said:" >&2
    grep -a "SPEECH OUTPUT" "$log" | tail -n 40 >&2
    [[ -n ${TESSALA_E2E_KEEP:-} ]] && cp "$log" "$TESSALA_E2E_KEEP/orca.log" && echo "Orca's log kept in $TESSALA_E2E_KEEP/orca.log" >&2
  fi
  return 0
}

# said_after LINE TEXT LIMIT_MS: the number of the first log line after LINE that says TEXT (a
# fixed string); fails when Orca has not said it within the limit.
said_after() {
  local deadline=$(($(now_ms) + $3)) n
  while (($(now_ms) < deadline)); do
    n=$(grep -a -n -F "SPEECH OUTPUT: " "$log" 2>/dev/null | awk -F: -v from="$1" '$1 > from' | grep -a -F -- "$2" | head -n1 | cut -d: -f1 || true)
    [[ -n $n ]] && { echo "$n"; return 0; }
    kill -0 "$orca" 2>/dev/null || fail "Orca ended"
    sleep 0.1
  done
  fail "Orca did not say \"$2\" (after log line $1) within $3 ms"
}
# hear TEXT: waits for TEXT after the last thing heard, and moves on past it.
heard=0
hear() {
  heard=$(said_after "$heard" "$1" 60000)
  note "Orca said: $1"
}

copy_run_folder "$(dirname "$program")"
table() { printf '"%s",%s\r\n' "$@"; }
table Ada 90 Bo 80 Cy 70 Di 60 Ed 50 Flo 40 Gus 30 Hal 20 Ivy 10 Jo 10 >"$run_folder/score.dat"
load_places "$ballwatch"
start_x 1024x768
start_openbox
xdotool mousemove 120 300

# A session bus of the run's own; the accessibility bus comes from it, as on a desktop.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/bus ]] && break; sleep 0.05; done
[[ -s $work/bus ]] || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
"$launcher" --launch-immediately >"$work/a11y-bus.log" 2>&1 &
pids+=($!)

# The speech server with its espeak-ng voice, played into libao's null output: the machine has no
# sound device, and a server that cannot play would hold Orca with it. (A generic module whose
# command does nothing is no silent synthesiser: speech-dispatcher 0.11 and it wait on each other
# for good when an utterance is cut short.) Its socket is in the run's own runtime folder.
spd=$XDG_CONFIG_HOME/speech-dispatcher
mkdir -p "$spd/modules"
printf '%s\n' 'AudioOutputMethod "libao"' 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' \
  'DefaultModule "espeak-ng"' >"$spd/speechd.conf"
: >"$spd/modules/espeak-ng.conf"
echo "default_driver=null" >"$HOME/.libao"
speech-dispatcher --run-single --timeout 0 --config-dir "$spd" --log-dir "$work" >"$work/speechd.out" 2>&1 &
pids+=($!)
# Orca would start a server of its own if it came first.
for _ in $(seq 600); do [[ -S $XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock ]] && break; sleep 0.1; done
[[ -S $XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock ]] || fail "the speech server did not start"

# Orca with preferences of its own (nothing to set up), logging every utterance. Orca writes its
# log through a buffer it never flushes, so that the last lines would wait for more to come: the
# log is opened line by line instead.
orca_program=$(command -v orca)
/usr/bin/python3 -c '
import builtins, runpy, sys
log = sys.argv[1]
plain_open = builtins.open
def open_lines(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return plain_open(file, mode, 1)
    return plain_open(file, mode, *args, **kwargs)
builtins.open = open_lines
sys.argv = [sys.argv[2], "--user-prefs", sys.argv[3], "--debug-file", log]
runpy.run_path(sys.argv[0], run_name="__main__")
' "$log" "$orca_program" "$work/orca-prefs" >"$work/orca.out" 2>&1 &
orca=$!
pids+=("$orca")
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
note "PASS"
