# For the player's end-to-end run: a private X server and user, the program in a folder of its own, real pointer events.
# Sourced, not run.

work=$(mktemp -d /tmp/tessala-player.XXXXXX)
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

xvfb_pid='' game_pid=''
helper_pids=()
cleanup() {
  # A killed process's status must not become the script's (errexit would see it here).
  set +e
  local p
  for p in "${helper_pids[@]}"; do { kill "$p" && wait "$p"; } 2>/dev/null; done
  [[ -n $game_pid ]] && { kill -9 "$game_pid" && wait "$game_pid"; } 2>/dev/null
  [[ -n $xvfb_pid ]] && { kill "$xvfb_pid" && wait "$xvfb_pid"; } 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
note() { echo "$*"; }
fail() {
  echo "FAIL: $*" >&2
  [[ -s $work/balls.log ]] && { echo "balls seen (ms since the watch began, ball, look, colour sum):" >&2; tail -n 40 "$work/balls.log" >&2; }
  if [[ -n ${TESSALA_E2E_KEEP:-} ]] && command -v import >/dev/null; then
    import -window root "$TESSALA_E2E_KEEP/player-fail.png" 2>/dev/null && echo "screen saved to $TESSALA_E2E_KEEP/player-fail.png" >&2
  fi
  [[ -s $work/program.log ]] && { echo "the program's output:" >&2; grep -v '^ALSA lib' "$work/program.log" | tail -n 20 >&2; }
  exit 1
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

# start_xvfb WxH: a private X server on a free display number; exports DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local i
  for i in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.05; done
  [[ -s $work/display ]] || fail "Xvfb did not start"
  export DISPLAY=:$(head -n1 "$work/display")
}

start_game() {
  started=$(now_ms)
  "$run_folder/tessala" >>"$work/program.log" 2>&1 &
  game_pid=$!
}
since_start() { echo $(($(now_ms) - started)); }

# wait_for_window "X,Y WxH" LIMIT_MS: the id of a shown window of the program at that place.
wait_for_window() {
  local deadline=$(($(now_ms) + $2)) id geo
  while (($(now_ms) < deadline)); do
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended"
    for id in $(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null || true); do
      geo=$(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x "," y " " w "x" h}')
      [[ $geo == "$1" ]] && { echo "$id"; return 0; }
    done
    sleep 0.05
  done
  fail "no window $1 within $2 ms"
}

# wait_for_title TITLE LIMIT_MS: the id of a shown window of the program with exactly that title.
wait_for_title() {
  local deadline=$(($(now_ms) + $2)) id
  while (($(now_ms) < deadline)); do
    id=$(xdotool search --all --onlyvisible --pid "$game_pid" --name "^$1\$" 2>/dev/null | head -n1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.05
  done
  fail "no window \"$1\" within $2 ms"
}

# load_places BALLWATCH: where to click and what to look for, from the board's own layout
# (the board sits at the screen's top-left corner): place[ball1] = "X Y", place[panel] = "X,Y WxH".
declare -A place
load_places() {
  local name rest
  while read -r name rest; do place[$name]=$rest; done < <("$1" places)
}

# press_start: over START its lit image appears under the pointer, and takes the click.
press_start() {
  xdotool mousemove ${place[play]}
  sleep 0.15
  xdotool mousemove ${place[playlit]} click 1
}

# click_ball N: a real click at the centre of ball N's picture.
click_ball() {
  xdotool mousemove ${place[ball$1]} click 1
}
