# Shared by the end-to-end scripts: a private X server and runtime folder per run, the program
# under test, and waits that give up after a time limit. Source it with the program's path as $1.
set -euo pipefail

TESSALA=${1:?usage: $0 path/to/tessala}
work=$(mktemp -d)
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

pids=()
xvfb=
cleanup() {
  local p
  for p in "${pids[@]}"; do { kill -9 "$p" && wait "$p"; } 2>/dev/null || true; done
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A script may define fail_details to add to the report of a failure.
fail() {
  echo "FAIL: $*" >&2
  if declare -F fail_details >/dev/null; then fail_details; fi
  [[ -s $work/program.log ]] && { echo "the program's output:" >&2; grep -v '^ALSA lib' "$work/program.log" | tail -n 20 >&2; }
  exit 1
}
note() { echo "$*"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# start_x [WIDTHxHEIGHT]: a private X server on a free display number. -noreset: a server whose
# last client leaves resets itself and refuses connections meanwhile, and the program's own
# display check connects and leaves just before the toolkit connects.
# TESSALA_E2E_DISPLAY=:N takes that display number instead of the first free one.
# start_buses LAUNCHER: a session bus of the run's own, and the accessibility bus that
# at-spi-bus-launcher LAUNCHER starts from it, as on a desktop; exports DBUS_SESSION_BUS_ADDRESS.
start_buses() {
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -s $work/bus ]] && break; sleep 0.05; done
  [[ -s $work/bus ]] || fail "the session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
  "$1" --launch-immediately >"$work/a11y-bus.log" 2>&1 &
  pids+=($!)
}

start_x() {
  if [[ -n ${TESSALA_E2E_DISPLAY:-} ]]; then
    echo "${TESSALA_E2E_DISPLAY#:}" >"$work/display.wanted"
    Xvfb "$TESSALA_E2E_DISPLAY" -noreset -screen 0 "${1:-1024x768}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    local n
    for n in $(seq 100); do [[ -S /tmp/.X11-unix/X${TESSALA_E2E_DISPLAY#:} ]] && break; sleep 0.05; done
    mv "$work/display.wanted" "$work/display"
  else
    Xvfb -displayfd 3 -noreset -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
  fi
  local i
  for i in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
  [[ -s $work/display ]] || fail "the X server did not start"
  export DISPLAY=:$(head -n1 "$work/display")
}

# start_program: runs the program in the background; sets $pid and $started (ms).
start_program() {
  started=$(now_ms)
  "$TESSALA" >>"$work/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}

screen_size() { xdpyinfo | awk '/dimensions:/ {print $2; exit}'; }

# Shown (mapped) windows of a process, one id a line.
shown_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; }

# "X,Y WxH" of a window, in screen pixels.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x "," y " " w "x" h}'
}

# wait_for_window PID "X,Y WxH" LIMIT_MS: prints the id of a shown window of PID with that
# place and size as soon as there is one; fails after the limit.
wait_for_window() {
  local deadline=$(($(now_ms) + $3)) id
  while (($(now_ms) < deadline)); do
    kill -0 "$1" 2>/dev/null || fail "process $1 ended while waiting for its window $2"
    for id in $(shown_windows "$1"); do
      [[ $(geometry "$id") == "$2" ]] && { echo "$id"; return 0; }
    done
    sleep 0.005
  done
  fail "no window $2 of process $1 within $3 ms (shown: $(for id in $(shown_windows "$1"); do geometry "$id"; done | tr '\n' ';'))"
}

# wait_for_named PID NAME LIMIT_MS: the id of a shown window of PID with exactly that title.
wait_for_named() {
  local deadline=$(($(now_ms) + $3)) id
  while (($(now_ms) < deadline)); do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.02
  done
  fail "no window \"$2\" of process $1 within $3 ms"
}

# wait_for_exit PID LIMIT_MS: waits for the process to end and sets $exit_status to its exit
# status. Call it directly, never inside $(...): only this shell can wait for its own children,
# and a subshell that forks before this shell has reaped the child gets no status at all.
wait_for_exit() {
  local deadline=$(($(now_ms) + $2))
  while kill -0 "$1" 2>/dev/null; do
    if (($(now_ms) >= deadline)); then fail "process $1 still runs after $2 ms"; fi
    # A finished child stays a zombie until waited for; ps tells the two apart.
    [[ $(ps -o stat= -p "$1" 2>/dev/null) == Z* ]] && break
    sleep 0.02
  done
  exit_status=0
  wait "$1" || exit_status=$?
}

# The title as the window system has it, without quotes; the empty text when it has none.
window_name() { xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME([A-Z0-9_]*) = //p' | sed 's/^"\(.*\)"$/\1/'; }

# start_openbox: a window manager on $DISPLAY, waited for; it ends with the script.
start_openbox() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
}
