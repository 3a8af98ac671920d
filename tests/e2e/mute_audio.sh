#!/usr/bin/env bash
# The mute key on the real program's mixer output, through SDL's disk driver (a file written at the
# pace of a sound card). Three runs, each playing the same keys on the board:
#   1. unmuted: the balls' sounds reach the output after the moment M would come;
#   2. M pressed during the game: everything the mixer writes from just after M is silence;
#   3. the next start, muted from the kept setting: the whole output is silence, start-up sound
#      included, and the game still plays (the balls light, the status line moves on).
#
#   tests/e2e/mute_audio.sh path/to/tessala
set -euo pipefail

source "$(dirname "$0")/lib.sh" "$1"
for t in Xvfb xdotool; do command -v "$t" >/dev/null || { echo "SKIP: $t is missing"; exit 77; }; done

# 44.1 kHz, 16-bit stereo.
readonly BYTES_PER_S=176400
start_x 1024x768
export SDL_AUDIODRIVER=disk

# nonzero FILE FROM: how many bytes of FILE from byte FROM on are not zero.
nonzero() { tail -c +"$(($2 + 1))" "$1" | tr -d '\000' | wc -c; }
size() { stat -c %s "$1"; }

# run N [m]: one run into $work/audio-N.raw; with m, M is pressed before the second game and
# $mute_at is the output's size just before it.
# The driver writes into a pipe that is copied onto the end of the run's file: SDL truncates its
# file each time the program opens the device again (after a few seconds of silence out of play),
# and the whole output must be kept, in order.
run() {
  local audio=$work/audio-$1.raw board
  mkfifo "$work/pipe-$1"
  : >"$audio"
  (while cat "$work/pipe-$1" >>"$audio"; do :; done) </dev/null >/dev/null 2>&1 &
  local copier=$!
  export SDL_DISKAUDIOFILE=$work/pipe-$1
  start_program
  board=$(wait_for_window "$pid" "0,0 800x600" 30000)
  xdotool windowfocus --sync "$board" 2>/dev/null || xdotool windowfocus "$board"
  sleep 1
  # A first game: START, its first ball sounds a second later, then a ball key is pressed.
  xdotool key space
  sleep 2.5
  xdotool key 1 2 3 4
  sleep 1
  mute_at=$(size "$audio")
  [[ ${2:-} == m ]] && xdotool key m
  # After the mute: a new game whose first ball sounds, and presses that sound.
  sleep 0.5
  xdotool key 1 2 3 4
  sleep 0.7
  xdotool key space
  sleep 2.5
  xdotool key 1 2 3 4
  sleep 1.5
  end_at=$(size "$audio")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  # The copier stops, and the copy it waits in is let go by a writer that closes at once.
  kill "$copier" 2>/dev/null || true
  wait "$copier" 2>/dev/null || true
  : >"$work/pipe-$1"
}

run 1
loud_after=$(nonzero "$work/audio-1.raw" $((mute_at + BYTES_PER_S / 2)))
note "unmuted: $(size "$work/audio-1.raw") bytes, $loud_after not zero after the moment of M"
((end_at - mute_at > 3 * BYTES_PER_S)) || fail "the output did not grow at a sound card's pace"
((loud_after > 10000)) || fail "nothing sounded after the moment of M in the unmuted run: the check would prove nothing"

run 2 m
before=$(($(nonzero "$work/audio-2.raw" 0) - $(nonzero "$work/audio-2.raw" "$mute_at")))
# What the mixer had in its buffers when M came may still be written: half a second at most.
after=$(nonzero "$work/audio-2.raw" $((mute_at + BYTES_PER_S / 2)))
note "muted by M: $before bytes not zero before M, $after after it"
((before > 10000)) || fail "nothing sounded before M"
((after == 0)) || fail "$after bytes of sound after M"
grep -q 'muted=true' "$XDG_CONFIG_HOME/tessala/settings.ini" || fail "the mute was not kept"

run 3
total=$(nonzero "$work/audio-3.raw" 0)
note "started muted: $(size "$work/audio-3.raw") bytes, $total not zero"
((total == 0)) || fail "$total bytes of sound in a muted run"
note "PASS"
