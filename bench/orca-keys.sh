#!/usr/bin/env bash
# Key to effect with the screen reader Orca running: how long a ball key takes to light its ball
# on the screen, for each program given (the same game, so a build before and after a change can be
# compared in one run).
#
#   bench/orca-keys.sh BALLWATCH PROGRAM [PROGRAM...]
#
# For each PROGRAM: a private Xvfb with openbox, a session bus and the accessibility bus of its
# own, speech-dispatcher playing into nothing, and Orca (as tests/e2e/orca.sh sets them up); then
# bench/keytime.py plays ROUNDS rounds (default 6, so 21 presses; BENCH_ROUNDS) by keys, from
# xdotool's key to the ball seen bright by ballwatch's log, and prints the median, the 90th
# percentile and the largest time, and how often the program printed keyEventError. Each program
# runs inside its own network namespace when run as root (unshare -n), so that its single-copy
# lock meets no other copy.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ballwatch=${1:?usage: orca-keys.sh BALLWATCH PROGRAM [PROGRAM...]}
shift
(($#)) || { echo "usage: orca-keys.sh BALLWATCH PROGRAM [PROGRAM...]" >&2; exit 2; }

if [[ -z ${ORCA_KEYS_INNER:-} ]]; then
  for program in "$@"; do
    if [[ $(id -u) == 0 ]] && command -v unshare >/dev/null; then
      ORCA_KEYS_INNER=1 unshare -n bash "$0" "$ballwatch" "$program"
    else
      ORCA_KEYS_INNER=1 bash "$0" "$ballwatch" "$program"
    fi
  done
  exit 0
fi

program=$1
source "$here/../tests/e2e/lib/player_lib.sh"
source "$here/../tests/e2e/lib/orca_lib.sh"
need_orca
copy_run_folder "$(dirname "$program")"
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
thresholds=$("$ballwatch" calibrate 2500) || fail "could not tell bright balls from dim ones"
echo "$program:"
/usr/bin/python3 "$here/keytime.py" "$ballwatch" "${BENCH_ROUNDS:-6}" $thresholds || fail "the timing run"
echo "  keyEventError printed: $(grep -a -c keyEventError "$work/program.log" || true) times"
