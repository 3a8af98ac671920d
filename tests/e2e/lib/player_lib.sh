# For the player's end-to-end run, on top of lib.sh: the program in a folder of its own, the
# board's places, real pointer events. Sourced, not run, with $program set.

source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh" "$program"

# What a failure adds to the report: the balls' last changes, and the screen when asked to keep it.
fail_details() {
  [[ -s $work/balls.log ]] && { echo "balls seen (ms since the watch began, ball, look, colour sum):" >&2; tail -n 40 "$work/balls.log" >&2; }
  if [[ -n ${TESSALA_E2E_KEEP:-} ]] && command -v import >/dev/null; then
    import -window root "$TESSALA_E2E_KEEP/player-fail.png" 2>/dev/null && echo "screen saved to $TESSALA_E2E_KEEP/player-fail.png" >&2
  fi
  return 0
}

need_tools() {
  local t
  for t in "$@"; do command -v "$t" >/dev/null || { echo "SKIP: $t is missing"; exit 77; }; done
}

# copy_run_folder DIR: the program, its helpers and its sound files, copied to $run_folder.
copy_run_folder() {
  run_folder=$work/tessala
  mkdir -p "$run_folder"
  cp "$1/tessala" "$1"/*.dat "$run_folder/"
  [[ -x $1/tessala-display-guard ]] && cp "$1/tessala-display-guard" "$run_folder/"
  rm -f "$run_folder/score.dat"
}

start_game() {
  started=$(now_ms)
  "$run_folder/tessala" >>"$work/program.log" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
}
since_start() { echo $(($(now_ms) - started)); }

# load_places BALLWATCH: where to click and what to look for, from the board's own layout
# (the board sits at the screen's top-left corner): place[ball1] = "X Y", place[panel] = "X,Y WxH".
declare -A place
load_places() {
  local name rest
  while read -r name rest; do place[$name]=$rest; done < <("$1" places)
}

# press_start: over START its lit picture appears under the pointer, and takes the click.
press_start() {
  xdotool mousemove ${place[start-zone]}
  sleep 0.15
  xdotool mousemove ${place[start-lit]} click 1
}

# click_ball N: a real click at the centre of ball N's picture.
click_ball() {
  xdotool mousemove ${place[ball$1]} click 1
}
