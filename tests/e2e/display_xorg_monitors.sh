#!/usr/bin/env bash
# Desktops whose display the program must leave as it is, on Xorg with the dummy video driver
# under a window manager: two monitors side by side, and one 1920 x 1080 monitor at 200 %
# (Xft.dpi 192). On each the program says why it does not switch, no RandR change happens while
# it runs (not even a trial switch), the board comes up on the screen at the desktop's own size
# (screenshots, checked), minimising and restoring change nothing, and afterwards every output's
# layout and the screen's millimetres are as before.
#   display_xorg_monitors.sh PATH_OF_TESSALA   (runs Xorg, so root; TESSALA_E2E_SHOTS=FOLDER keeps
#   the screenshots)
set -uo pipefail
source "$(dirname "$0")/display_common.sh"
need_tools Xorg xrandr xdotool xdpyinfo xwininfo xprop xrdb openbox xev stdbuf import identify convert
[[ $(id -u) == 0 ]] || skip "Xorg with the dummy driver needs root here"
ls /usr/lib/xorg/modules/drivers/dummy_drv.so >/dev/null 2>&1 || skip "the Xorg dummy video driver is not installed"

prepare_run_folder "${1:?usage: display_xorg_monitors.sh PATH_OF_TESSALA}"

# xorg_conf VIRTUAL_W VIRTUAL_H: a dummy screen that starts with one 1920 x 1080 monitor.
xorg_conf() {
  cat >"$work/xorg.conf" <<CONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 28.0-80.0
  VertRefresh 48.0-75.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080"
    Virtual $1 $2
  EndSubSection
EndSection
CONF
}

start_desktop() {  # start_desktop VIRTUAL_W VIRTUAL_H
  xorg_conf "$1" "$2"
  start_x "$work/xorg.out" Xorg -config "$work/xorg.conf" -noreset -nolisten tcp -logfile "$work/xorg.log"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    xtry xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' && break
    sleep 0.1
  done
}

stop_desktop() {
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
  wm_pid=''
  stop_x
}

# run_untouched NAME SCREEN REASON: one run of the program on the desktop as it is now.
run_untouched() {
  local name=$1 screen=$2 reason=$3 desktop now f r
  desktop=$(layout_now)
  check "$name: the screen before the start" "$screen" "$(screen_size)"
  randr_watch_start
  start_program
  sleep 1
  grep -q "scaled to the screen.*$reason" "$work/program.log" && r=said || r="silent: $(cat "$work/program.log")"
  check "$name: the program says why it leaves the display as it is" said "$r"
  check "$name: the screen while the board is up" "$screen" "$(screen_size)"
  check "$name: no watcher runs" 0 "$(watcher_count)"

  # The board is on the screen, which keeps the desktop's size.
  f=$(shot "$name-board")
  r=$(identify -format %wx%h "$f" 2>/dev/null)
  check "$name: the screenshot's size while the board is up" "$screen" "$r"
  local x y w h
  eval "$(xtry xwininfo -id "$board_window" | sed -n \
    -e 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/x=\1/p' -e 's/^ *Absolute upper-left Y: *\(-*[0-9]*\)/y=\1/p' \
    -e 's/^ *Width: *\([0-9]*\)/w=\1/p' -e 's/^ *Height: *\([0-9]*\)/h=\1/p')"
  r=$(convert "$f" -crop "${w}x${h}+${x}+${y}" +repage -format %k info: 2>/dev/null)
  ((${r:-0} > 16)) && r=drawn || r="not drawn (${r:-no} colours at ${w}x${h}+${x}+${y})"
  check "$name: the board is drawn on the screen" drawn "$r"

  xtry xdotool windowminimize "$board_window"
  sleep 1
  check "$name: the screen after a minimise" "$screen" "$(screen_size)"
  xtry xdotool windowactivate "$board_window" || xtry xdotool windowmap "$board_window"
  sleep 1
  check "$name: the screen after restoring the board" "$screen" "$(screen_size)"
  stop_program TERM
  check "$name: RandR changes while the program ran" 0 "$(randr_changes)"
  randr_watch_stop
  now=$(layout_now)
  if [[ $now == "$desktop" ]]; then
    echo "ok: $name: every output and the screen as before"
  else
    echo "FAIL: $name: the layout differs from before:"
    diff <(echo "$desktop") <(echo "$now") | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

# Two monitors side by side, as the dummy driver makes them.
start_desktop 3840 1080
xtry xrandr --addmode DUMMY1 1920x1080
xtry xrandr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0
check "two monitors: both lit" 2 "$(xtry xrandr --current | grep -c -E '^DUMMY[01] .* [0-9]+x[0-9]+\+[0-9]+\+0')"
run_untouched two-monitors 3840x1080 "more than one monitor"
stop_desktop

# One monitor at 200 %: Qt draws the board at twice its size.
start_desktop 1920 1080
echo "Xft.dpi: 192" | xtry xrdb -merge
run_untouched hidpi 1920x1080 "device pixel ratio"
stop_desktop

finish
