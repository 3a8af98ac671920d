# Helpers for the display-mode end-to-end scripts: a private X server, the program in a folder of
# its own, and bounded waits. Sourced, not run.

source "$(dirname "${BASH_SOURCE[0]}")/lib/checks.sh"

finish() {
  if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

need_tools() {
  local missing=()
  for t in "$@"; do command -v "$t" >/dev/null || missing+=("$t"); done
  ((${#missing[@]} == 0)) || skip "missing tools: ${missing[*]}"
}

work=$(mktemp -d /tmp/tessala-e2e.XXXXXX)
server_pid='' program_pid='' wm_pid=''
cleanup() {
  [[ -n $program_pid ]] && kill -9 "$program_pid" 2>/dev/null
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
  [[ -n ${xev_pid:-} ]] && kill "$xev_pid" 2>/dev/null
  # Our own watchers only: they run from this script's folder.
  local p
  for p in $(pgrep -f "^$work/run/tessala-display-guard"); do kill "$p" 2>/dev/null; done
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# start_x LOG SERVER ARGS...: starts an X server on a free display number and waits until it
# answers (10 s at most); exports DISPLAY. The numbers are drawn at random from a high range, so
# that servers other programs start from :0 upwards, in parallel, never meet ours.
start_x() {
  local log=$1 n tries i
  shift
  # TESSALA_E2E_DISPLAYS=FIRST-LAST keeps the numbers within a range of one's own.
  local first=300 count=600
  if [[ ${TESSALA_E2E_DISPLAYS:-} =~ ^([0-9]+)-([0-9]+)$ ]]; then
    first=${BASH_REMATCH[1]} count=$((BASH_REMATCH[2] - BASH_REMATCH[1] + 1))
  fi
  for tries in 1 2 3 4 5; do
    n=$((first + RANDOM % count))
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    "$@" ":$n" >"$log" 2>&1 &
    server_pid=$!
    for i in $(seq 100); do
      kill -0 "$server_pid" 2>/dev/null || break
      if DISPLAY=:$n xtry xdpyinfo >/dev/null && kill -0 "$server_pid" 2>/dev/null; then
        export DISPLAY=:$n
        return 0
      fi
      sleep 0.1
    done
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    server_pid=''
  done
  echo "--- server log (tail) ---"; tail -n 15 "$log" 2>/dev/null
  skip "the X server ($1) did not start"
}

stop_x() {
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  server_pid=''
}

# start_dummy_desktop VIDEORAM_KB VIRTUAL_W VIRTUAL_H MODES [MODELINE...]: Xorg with the dummy
# video driver (a desktop that keeps a switch after the program that made it is gone, as a real
# one does), the screen offering MODES (quoted names, as in xorg.conf) within a virtual size,
# and openbox on it, waited for.
start_dummy_desktop() {
  local ram=$1 vw=$2 vh=$3 modes=$4 line
  shift 4
  {
    cat <<CONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam $ram
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 28.0-80.0
  VertRefresh 48.0-75.0
CONF
    for line in "$@"; do echo "  Modeline $line"; done
    cat <<CONF
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes $modes
    Virtual $vw $vh
  EndSubSection
EndSection
CONF
  } >"$work/xorg.conf"
  start_x "$work/xorg.out" Xorg -config "$work/xorg.conf" -noreset -nolisten tcp -logfile "$work/xorg.log"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xtry xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' && break
    sleep 0.1
  done
}

stop_dummy_desktop() {
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
  wm_pid=''
  stop_x
}

# Under load an X server here now and then hangs up on a new connection at once: every X tool
# call gets a few tries.
xtry() {
  local i
  for i in 1 2 3 4 5 6 7 8; do
    "$@" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

screen_size() { xtry xrandr --current | sed -n 's/.*current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'; }

# wait_size WxH [SECONDS]: polls the screen size (10 s at most by default); prints what it ended with.
wait_size() {
  local want=$1 tries=$(( ${2:-10} * 10 )) got i
  for ((i = 0; i < tries; i++)); do
    got=$(screen_size)
    [[ $got == "$want" ]] && break
    sleep 0.1
  done
  echo "$got"
}

# A folder holding the program, its watcher, its sounds and a readable score file, so that the
# score panel's first use asks nothing.
prepare_run_folder() {  # prepare_run_folder PATH_OF_TESSALA
  local from
  from=$(dirname "$1")
  mkdir -p "$work/run" "$work/data" "$work/runtime"
  chmod 700 "$work/runtime"
  cp "$from/tessala" "$from/tessala-display-guard" "$work/run/" || skip "the program is not built in $from"
  cp "$from"/*.dat "$work/run/" 2>/dev/null
  printf '"Alice",200\r\n"Bob",180\r\n"Carol",160\r\n"",140\r\n"",120\r\n"",100\r\n"",80\r\n"",60\r\n"",40\r\n"",20\r\n' \
    >"$work/run/score.dat"
}

# start_program: runs it on $DISPLAY and waits until the board's window is shown (20 s at most).
# A start whose own connection the server hung up on (see xtry) is tried again.
board_window=''
start_program() {
  local attempt i
  for attempt in 1 2 3; do
    : >"$work/program.log"
    QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" \
      "$work/run/tessala" >>"$work/program.log" 2>&1 &
    program_pid=$!
    board_window=''
    for i in $(seq 200); do
      board_window=$(xtry xdotool search --onlyvisible --name "Tessala v1.0" | head -n 1)
      [[ -n $board_window ]] && return 0
      kill -0 "$program_pid" 2>/dev/null || break
      sleep 0.1
    done
    # A program still up without a board (a refused copy's message box, say) would be waited
    # for forever: it goes first.
    kill -9 "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=''
    grep -q -e "cannot open the display" -e "could not connect to display" "$work/program.log" || break
  done
  echo "--- program log ---"; cat "$work/program.log"
  kill -0 "$server_pid" 2>/dev/null && echo "(the X server still runs)" || echo "(the X server has ended)"
  ls -la /tmp/.X11-unix/ | grep "X${DISPLAY#:}\$" ; tail -n 5 "$work"/*.log
  echo "FAIL: the board never appeared"
  exit 1
}

# said PATTERN: "said" once the program's log has a line matching PATTERN (20 s at most: on the
# scaled board the window shows with the splash, before the display's choice has said anything),
# else "silent: " and the log.
said() {
  local i
  for i in $(seq 200); do
    grep -q -e "$1" "$work/program.log" && { echo said; return; }
    sleep 0.1
  done
  echo "silent: $(cat "$work/program.log")"
}

# stop_program SIGNAL: sends it and waits for the end (10 s at most), into exit_status.
exit_status=''
stop_program() {
  kill "-$1" "$program_pid" 2>/dev/null
  local i
  for i in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && kill -9 "$program_pid"
  exit_status=0
  wait "$program_pid" 2>/dev/null || exit_status=$?
  program_pid=''
}

watcher_count() { pgrep -c -f "^$work/run/tessala-display-guard" 2>/dev/null || true; }

# wait_no_watcher [SECONDS]: the watcher must be gone by then (10 s by default); prints how many are left.
wait_no_watcher() {
  local tries=$(( ${1:-10} * 10 )) i n
  for ((i = 0; i < tries; i++)); do
    n=$(watcher_count)
    [[ $n == 0 ]] && break
    sleep 0.1
  done
  echo "$n"
}

click_at() {  # click_at X Y: move there first, so the menu item lights, then click
  xtry xdotool mousemove "$1" "$2"
  sleep 0.3
  xtry xdotool click 1
}

# The screen's size in pixels and millimetres, then every output as RandR has it (connection,
# place, size, mode, rotation, reflection) with the mode it shows: one line each.
layout_now() {
  xtry xdpyinfo | sed -n 's/^ *dimensions: *//p'
  xtry xrandr --verbose --current | grep -E '^[^[:space:]]|\*current' | grep -v '^Screen '
}

# check_layout_as WHAT BEFORE: every output and the screen as in BEFORE (what layout_now said).
check_layout_as() {
  local now
  now=$(layout_now)
  if [[ $now == "$2" ]]; then
    echo "ok: $1: every output and the screen as before"
  else
    echo "FAIL: $1: the layout differs from before:"
    diff <(echo "$2") <(echo "$now") | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

# randr_watch_start: from now on every RandR change of the screen or of a CRTC is written down;
# randr_changes prints how many there were so far.
randr_watch_start() {
  : >"$work/randr-events.log"
  stdbuf -oL xev -root -event randr >"$work/randr-events.log" 2>&1 &
  xev_pid=$!
  sleep 0.5  # xev has selected its events once it runs; nothing happens in the meantime
}
randr_changes() {
  xtry xdpyinfo >/dev/null  # a round trip, so that xev has had everything sent before it
  sleep 0.2
  grep -c -E 'RRScreenChangeNotify|XRRCrtcChangeNotifyEvent' "$work/randr-events.log" || true
}
# randr_mode_changes WxH: how many times a monitor changed its mode since randr_watch_start, from
# WxH at the start: each CRTC event whose size differs from the one before. What blanks a real
# monitor; a change of the screen's own size alone does not.
randr_mode_changes() {
  xtry xdpyinfo >/dev/null
  sleep 0.2
  awk -v shown="$1" '
    /CrtcChange/ { crtc = 1; next }
    crtc && match($0, /width [0-9]+, height [0-9]+/) {
      split(substr($0, RSTART, RLENGTH), w, /[ ,]+/)
      size = w[2] "x" w[4]
      if (size != shown && size != "0x0") { changes++; shown = size }
      crtc = 0
    }
    END { print changes + 0 }' "$work/randr-events.log"
}
randr_watch_stop() {
  [[ -n ${xev_pid:-} ]] && kill "$xev_pid" 2>/dev/null && wait "$xev_pid" 2>/dev/null
  xev_pid=''
}

# shot NAME: the whole screen as it is now, into the screenshot folder; prints the file's path.
shots=${TESSALA_E2E_SHOTS:-$work/shots}
shot() {
  mkdir -p "$shots"
  local f=$shots/$1.png
  xtry import -window root "$f" && echo "$f"
}
