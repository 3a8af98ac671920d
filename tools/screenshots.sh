#!/usr/bin/env bash
# Takes the screenshots a player sees (splash, board, lit menu item, about panel, high-score panel,
# game end with the name box, exit page) from the real program on a private Xvfb.
#   tools/screenshots.sh [OUT_DIR] [BUILD_DIR]      (defaults: screenshots/, build/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$here/screenshots}" && cd "${1:-$here/screenshots}" && pwd)
build=${2:-$here/build}
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is needed (xvfb, xdotool, imagemagick)" >&2; exit 2; }
done
[[ -x $build/tessala ]] || { echo "screenshots: no program at $build/tessala; build first" >&2; exit 2; }

work=$(mktemp -d)
pid= xvfb=
cleanup() {
  local status=$?
  [[ -n $pid ]] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }
  [[ -n $xvfb ]] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; }
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# A copy of the run folder, so the scores this run saves stay out of the build. Every score of
# its table is 0, so the game end below always asks for a name.
mkdir -p "$work/run" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$build"/tessala "$build"/*.dat "$work/run/"
cp "$build"/tessala-display-guard "$work/run/" 2>/dev/null || true
for i in $(seq 10); do printf '"Rank %d",0\r\n' "$i"; done >"$work/run/score.dat"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(<"$work/display")

HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_RUNTIME_DIR=$work/runtime SDL_AUDIODRIVER=dummy \
  "$work/run/tessala" >"$work/log" 2>&1 &
pid=$!

shot() { import -window root "$out/$1.png"; echo "$out/$1.png"; }
at() { xdotool mousemove "$1" "$2"; sleep 0.2; }
click() { at "$1" "$2"; xdotool click 1; sleep 0.4; }

sleep 1
shot splash
for _ in $(seq 60); do xdotool search --name "Tessala v1.0" >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
at 400 570; shot board-idle                  # the attract animation has one ball bright
at 748 322; shot menu-lit                    # START lit under the pointer
click 718 36; shot about-panel               # the about panel
click 718 36
click 748 422; shot hiscore-panel            # the high-score panel
click 380 300
# A game: keep pressing the red ball until a press is wrong; the name box then asks for a name.
click 748 322
sleep 1.6
for _ in $(seq 14); do click 273 163; sleep 0.3; done
sleep 0.5; shot game-end-name-box
xdotool type --delay 60 "Ann"; xdotool key Return; sleep 0.5
shot game-end-panel
click 380 300
click 748 522; shot exit-page                # EXIT: the exit page
