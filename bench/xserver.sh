# shellcheck shell=bash
# X servers for the benchmarks: a private Xvfb, or Xorg with the dummy video driver under openbox
# (a desktop with a window manager, as players have). Sourced by run.sh and idle-cpu.sh, not run.
#
# Display numbers come from BENCH_DISPLAYS=FIRST-LAST (default 120-169): the first number in the
# range with neither a socket nor a lock file is taken. A caller sharing the machine passes a
# range of its own.

bench_servers=()  # the PIDs this file started, ended by stop_bench_servers

# Sets bench_display to a free display number of the range; fails when every one is taken.
free_bench_display() {
  local range=${BENCH_DISPLAYS:-120-169} first last n
  [[ $range =~ ^([0-9]+)-([0-9]+)$ ]] || { echo "bench: BENCH_DISPLAYS must be FIRST-LAST, not $range" >&2; return 2; }
  first=${BASH_REMATCH[1]} last=${BASH_REMATCH[2]}
  for ((n = first; n <= last; n++)); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
      bench_display=$n
      return 0
    fi
  done
  echo "bench: no free display number in $range" >&2
  return 1
}

# Waits (10 s at most) until the X server on :$1 takes connections, while the process $2 lives.
wait_bench_server() {
  local n=$1 pid=$2
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || return 1
    [[ -e /tmp/.X11-unix/X$n ]] && DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# start_bench_xvfb WxH: a private Xvfb of that size; exports DISPLAY.
start_bench_xvfb() {
  free_bench_display || return 1
  Xvfb ":$bench_display" -screen 0 "${1}x24" -br -nolisten tcp -noreset >/dev/null 2>&1 &
  local pid=$!
  bench_servers+=("$pid")
  wait_bench_server "$bench_display" "$pid" || { echo "bench: Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$bench_display
}

# Why Xorg with the dummy driver cannot run here, or nothing when it can.
xorg_dummy_missing() {
  command -v Xorg >/dev/null || { echo "Xorg is not installed"; return; }
  [[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]] || { echo "the dummy video driver is not installed"; return; }
  command -v openbox >/dev/null || { echo "openbox is not installed"; return; }
  [[ $(id -u) == 0 ]] || echo "Xorg needs root here"
}

# start_bench_xorg FOLDER: Xorg with the dummy driver, a 1024x768 desktop whose mode list also
# has 800x600, and openbox on it, waited for; exports DISPLAY. FOLDER keeps its config and log.
start_bench_xorg() {
  local folder=$1
  free_bench_display || return 1
  cat >"$folder/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 28.0-80.0
  VertRefresh 48.0-75.0
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
  Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768" "800x600"
    Virtual 1024 768
  EndSubSection
EndSection
CONF
  Xorg ":$bench_display" -config "$folder/xorg.conf" -noreset -nolisten tcp -logfile "$folder/xorg.log" \
    >"$folder/xorg.out" 2>&1 &
  local pid=$!
  bench_servers+=("$pid")
  wait_bench_server "$bench_display" "$pid" || { echo "bench: Xorg did not start" >&2; tail -n 5 "$folder/xorg.log" >&2; return 1; }
  export DISPLAY=:$bench_display
  DISPLAY=:$bench_display openbox --sm-disable >"$folder/openbox.log" 2>&1 &
  bench_servers+=("$!")
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "bench: openbox did not start" >&2
  return 1
}

# Ends what this file started, newest first (the window manager before its server).
stop_bench_servers() {
  local i
  for ((i = ${#bench_servers[@]} - 1; i >= 0; i--)); do
    kill "${bench_servers[i]}" 2>/dev/null || continue
    wait "${bench_servers[i]}" 2>/dev/null || true
  done
  bench_servers=()
  return 0
}
