#!/usr/bin/env bash
# Desktops whose display the program must leave as it is, on Xorg with the dummy video driver
# under a window manager: two monitors side by side, and one 1920 x 1080 monitor at 200 %
# (Xft.dpi 192). On each the program says why it does not switch, no RandR change happens while
# it runs (not even a trial switch), the board fills the monitor it starts on, scaled between
# black bars (screenshots, checked), minimising and restoring change nothing, EXIT where it shows
# brings the exit page and its button ends the program, and afterwards every output's layout and
# the screen's millimetres are as before.
#   display_xorg_monitors.sh PATH_OF_TESSALA   (runs Xorg, so root; TESSALA_E2E_SHOTS=FOLDER keeps
#   the screenshots)
set -uo pipefail
source "$(dirname "$0")/display_common.sh"
need_tools Xorg xrandr xdotool xdpyinfo xwininfo xprop xrdb openbox xev stdbuf import identify convert
[[ $(id -u) == 0 ]] || skip "Xorg with the dummy driver needs root here"
ls /usr/lib/xorg/modules/drivers/dummy_drv.so >/dev/null 2>&1 || skip "the Xorg dummy video driver is not installed"

prepare_run_folder "${1:?usage: display_xorg_monitors.sh PATH_OF_TESSALA}"

# box_of FILE MONITOR: "WxH+X+Y" of what is not black in the screenshot FILE, within the
# monitor MONITOR ("WxH+X+Y"), in the screen's coordinates.
box_of() {
  local m
  IFS='x+' read -r -a m <<<"$2"
  convert "$1" -crop "$2" +repage -fuzz 2% -trim -format '%w %h %X %Y' info: 2>/dev/null |
    awk -v mx="${m[2]}" -v my="${m[3]}" '{ printf "%dx%d+%d+%d\n", $1, $2, $3 + mx, $4 + my }'
}

# scaled_box MONITOR BX BY BW BH: "WxH+X+Y" where a board rectangle shows when the board fills
# the monitor MONITOR ("WxH+X+Y"), scaled uniformly and centred.
scaled_box() {
  local m
  IFS='x+' read -r -a m <<<"$1"
  awk -v w="${m[0]}" -v h="${m[1]}" -v mx="${m[2]}" -v my="${m[3]}" -v x="$2" -v y="$3" -v bw="$4" -v bh="$5" 'BEGIN {
    s = (w / 800 < h / 600) ? w / 800 : h / 600
    ox = mx + (w - 800 * s) / 2; oy = my + (h - 600 * s) / 2
    printf "%dx%d+%d+%d\n", bw * s + 0.5, bh * s + 0.5, ox + x * s + 0.5, oy + y * s + 0.5 }'
}

# near BOX BOX: the same "WxH+X+Y" to within 2 pixels each.
near() {
  local a b i d
  IFS='x+' read -r -a a <<<"$1"
  IFS='x+' read -r -a b <<<"$2"
  ((${#a[@]} == 4 && ${#b[@]} == 4)) || return 1
  for i in 0 1 2 3; do
    d=$((a[i] - b[i]))
    ((d >= -2 && d <= 2)) || return 1
  done
}

# wait_box NAME MONITOR WANT [SECONDS]: screenshots until what is not black on the monitor is
# the box WANT (10 s at most); prints the last box seen.
wait_box() {
  local tries=$((${4:-10} * 4)) i f box=''
  for ((i = 0; i < tries; i++)); do
    f=$(shot "$1") && box=$(box_of "$f" "$2")
    near "$box" "$3" && break
    sleep 0.25
  done
  echo "$box"
}

# board_click MONITOR BX BY: a click where board pixel (BX, BY) shows on the scaled board.
board_click() {
  local b
  IFS='x+' read -r -a b <<<"$(scaled_box "$1" "$2" "$3" 0 0)"
  click_at "${b[2]}" "${b[3]}"
}

# run_untouched NAME SCREEN MONITOR REASON: one run of the program on the desktop as it is now,
# started with the pointer on MONITOR ("WxH+X+Y"), the monitor the board must fill.
run_untouched() {
  local name=$1 screen=$2 monitor=$3 reason=$4 desktop r want
  local -a m
  IFS='x+' read -r -a m <<<"$monitor"
  desktop=$(layout_now)
  check "$name: the screen before the start" "$screen" "$(screen_size)"
  xtry xdotool mousemove $((m[2] + 100)) $((m[3] + 100))
  randr_watch_start
  start_program
  check "$name: the program says why it leaves the display as it is" said "$(said "scaled to the screen.*$reason")"
  check "$name: the screen while the board is up" "$screen" "$(screen_size)"
  check "$name: no watcher runs" 0 "$(watcher_count)"

  # One window fills the monitor the pointer was on, and shows the board there, 4:3, as high or
  # as wide as the monitor, between black bars.
  r=$(xtry xwininfo -id "$board_window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {printf "%sx%s+%s+%s\n", w, h, x, y}')
  check "$name: the game's window covers its monitor" "$monitor" "$r"
  want=$(scaled_box "$monitor" 0 0 800 600)
  check "$name: the board's box on the monitor, the rest black" "$want" "$(wait_box "$name-board" "$monitor" "$want" 20)"

  xtry xdotool windowminimize "$board_window"
  for _ in $(seq 50); do
    xtry xprop -id "$board_window" WM_STATE | grep -q 'window state: Iconic' && break
    sleep 0.1
  done
  r=$(xtry xprop -id "$board_window" WM_STATE | sed -n 's/.*window state: //p')
  check "$name: the game's window after a minimise" Iconic "$r"
  check "$name: the screen after a minimise" "$screen" "$(screen_size)"
  xtry xdotool windowactivate "$board_window" || xtry xdotool windowmap "$board_window"
  check "$name: the board fills its monitor again after restoring" "$want" \
    "$(wait_box "$name-restored" "$monitor" "$want" 10)"
  check "$name: the screen after restoring the board" "$screen" "$(screen_size)"

  # EXIT where it shows brings the exit page in the middle of where the board was; its button
  # where it shows ends the program.
  board_click "$monitor" 748 522
  want=$(scaled_box "$monitor" 209 169 382 262)
  r=$(wait_box "$name-exit-page" "$monitor" "$want" 10)
  if ! near "$r" "$want"; then
    # Just after a restore the window manager may still be giving the window back its full
    # screen, and a click then meets no window: a player clicks again, and so does this test,
    # after moving the pointer away and back; then tries Ctrl+Q. What the pointer is over, where
    # the keyboard is, the window manager's hold of the board and what the program said go to
    # the log.
    echo "$name: the first click on EXIT after the restore brought no exit page; once more"
    xtry xdotool getmouselocation --shell | tr '\n' ' '
    echo "focus: $(xtry xdotool getwindowfocus)"
    echo "board $board_window: $(xtry xprop -id "$board_window" WM_STATE _NET_WM_STATE | tr '\n' ' ')"
    xtry xwininfo -id "$board_window" -tree | grep -E 'Parent window id'
    for w in $(xtry xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | tail -n 6); do
      echo "  $w $(xtry xwininfo -id "$w" | awk '/Map State/ {m=$NF} /geometry/ {g=$NF} END {print m, g}')"
    done
    xtry xdotool mousemove $((m[2] + 10)) $((m[3] + 10))
    sleep 0.5
    board_click "$monitor" 748 522
    r=$(wait_box "$name-exit-page" "$monitor" "$want" 10)
    if ! near "$r" "$want"; then
      echo "$name: the second click brought none either; Ctrl+Q"
      xtry xdotool key ctrl+q
      r=$(wait_box "$name-exit-page" "$monitor" "$want" 10)
      tail -n 20 "$work/program.log"
    fi
  fi
  check "$name: the exit page where the board was" "$want" "$r"
  board_click "$monitor" $((209 + 80 + 104)) $((169 + 208 + 12))
  for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  stop_program TERM
  check "$name: the program's status after its exit page" 0 "$exit_status"
  check "$name: RandR changes while the program ran" 0 "$(randr_changes)"
  randr_watch_stop
  check_layout_as "$name" "$desktop"
}

# Two monitors side by side, as the dummy driver makes them.
start_dummy_desktop 65536 3840 1080 '"1920x1080"'
xtry xrandr --addmode DUMMY1 1920x1080
xtry xrandr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0
check "two monitors: both lit" 2 "$(xtry xrandr --current | grep -c -E '^DUMMY[01] .* [0-9]+x[0-9]+\+[0-9]+\+0')"
# The board fills the monitor the game starts on: the right one here.
run_untouched two-monitors 3840x1080 1920x1080+1920+0 "more than one monitor"
stop_dummy_desktop

# One monitor at 200 %: Qt draws the board at twice its size.
start_dummy_desktop 65536 1920 1080 '"1920x1080"'
echo "Xft.dpi: 192" | xtry xrdb -merge
run_untouched hidpi 1920x1080 1920x1080+0+0 "device pixel ratio"
stop_dummy_desktop

finish
