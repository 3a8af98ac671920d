#!/usr/bin/env bash
# The desktop comes back whatever happens to the program and its watcher, on Xorg with the dummy
# video driver (a switch outlives the program that made it), two outputs, the desktop on the
# first at 1024 x 768 with no 800 x 600 of its own (so the program makes its own mode):
# - the program and its watcher killed together: the desktop stays switched with the layout file
#   left, and the next start gives it back before its own switch; no mode of the program's stays;
# - the watcher killed, then the program: a new watcher stood by and gives the desktop back;
# - a second monitor lit while the board is up, then EXIT, and again then kill -9: the first
#   monitor gets its mode and place back, the second stays lit, moved right of it.
# Then runs of random events: the kill moments and what is killed are drawn from a seed, and every
# round ends with the layout as before. The seeds that once failed run first, as fixed cases; then
# TESSALA_E2E_SEED=N (or a seed drawn and printed) for TESSALA_E2E_ROUNDS rounds. Every round
# begins from the desktop as it was, so that one round's failure is its own.
#   display_xorg_crash.sh PATH_OF_TESSALA   (runs Xorg, so root)
set -uo pipefail
source "$(dirname "$0")/display_common.sh"
need_tools Xorg xrandr xdotool xdpyinfo xwininfo xprop openbox
[[ $(id -u) == 0 ]] || skip "Xorg with the dummy driver needs root here"
ls /usr/lib/xorg/modules/drivers/dummy_drv.so >/dev/null 2>&1 || skip "the Xorg dummy video driver is not installed"

prepare_run_folder "${1:?usage: display_xorg_crash.sh PATH_OF_TESSALA}"
layout_file="$work/runtime/tessala-$(id -u)-display-layout"

start_dummy_desktop 65536 3840 1080 '"1024x768" "1920x1080"'
# The second output, lit once and off again: the dummy driver calls it connected from its next
# probe on (a client's, Qt's at the program's start), so one probe comes before the layout is taken.
xtry xrandr --addmode DUMMY1 1920x1080
xtry xrandr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0
xtry xrandr --output DUMMY1 --off
xtry xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 --fb 1024x768
xtry xrandr --fbmm 400x300
xtry xrandr >/dev/null
desktop=$(layout_now)
check "the desktop before the start" 1024x768 "$(screen_size)"

own_modes() { xtry xrandr --verbose | grep -c 'tessala-' || true; }
watcher_pid() { pgrep -f "^$work/run/tessala-display-guard" | head -n 1; }
# wait_watcher_other_than PID: a watcher runs whose process is not PID (10 s at most); prints it.
wait_watcher_other_than() {
  local i p=''
  for i in $(seq 100); do
    p=$(watcher_pid)
    [[ -n $p && $p != "$1" ]] && break
    p=''
    sleep 0.1
  done
  echo "$p"
}
# kill_both: the program and its watcher by one signal each, at once (as pkill -9 tessala does).
kill_both() {
  local w
  w=$(watcher_pid)
  kill -9 "$program_pid" $w 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=''
}
after_end() {  # after_end WHAT: the desktop as before, no watcher, no mode of ours, no file
  check "$1: the screen" 1024x768 "$(wait_size 1024x768)"
  check "$1: no watcher left" 0 "$(wait_no_watcher)"
  check_layout_as "$1" "$desktop"
  check "$1: modes of the program's left" 0 "$(own_modes)"
  check "$1: the layout file is gone" absent "$([[ -e $layout_file ]] && echo present || echo absent)"
}

hotplug_layout() {
  xtry xrandr --current | grep -E '^DUMMY[01] ' | awk '{print $1, ($3 == "primary" ? $4 : $3)}'
}

# TESSALA_E2E_ONLY_RANDOM=1 leaves out parts 1 to 3, for a long run of seeds.
if [[ -z ${TESSALA_E2E_ONLY_RANDOM:-} ]]; then
# 1. Both killed at once: the desktop stays switched, the file tells the next start.
start_program
check "switched" 800x600 "$(wait_size 800x600)"
check "the layout file while switched" 600 "$(stat -c %a "$layout_file" 2>/dev/null)"
kill_both
sleep 1
check "both killed: the desktop is left switched" 800x600 "$(screen_size)"
check "both killed: the layout file is left" present "$([[ -e $layout_file ]] && echo present || echo absent)"
start_program
grep -q "back the layout an earlier run left switched" "$work/program.log" && r=said || r="silent: $(cat "$work/program.log")"
check "the next start gives the left layout back" said "$r"
check "the next start switches again" 800x600 "$(wait_size 800x600)"
click_at 748 522  # EXIT
check "after EXIT" 1024x768 "$(wait_size 1024x768)"
stop_program TERM
after_end "both killed, then a new start and EXIT"

# 2. The watcher killed first, the program a second later: a new watcher stood by.
start_program
check "switched" 800x600 "$(wait_size 800x600)"
first=$(watcher_pid)
kill -9 "$first"
second=$(wait_watcher_other_than "$first")
check "a new watcher stands by" yes "$([[ -n $second ]] && echo yes || echo no)"
check "the board stays switched" 800x600 "$(screen_size)"
sleep 1
stop_program KILL
after_end "the watcher killed, then the program"

# 3. A monitor lit while the board is up stays lit, right of the first one given back.
for end in EXIT KILL; do
  start_program
  check "$end: switched" 800x600 "$(wait_size 800x600)"
  xtry xrandr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0
  check "$end: the second monitor lit" 2720x1080 "$(wait_size 2720x1080)"
  if [[ $end == EXIT ]]; then
    click_at 748 522
    check "EXIT: the screen holds both" 2944x1080 "$(wait_size 2944x1080)"
    stop_program TERM
  else
    stop_program KILL
    check "kill -9: the screen holds both" 2944x1080 "$(wait_size 2944x1080)"
  fi
  check "$end: both monitors lit, the first as before, the second right of it" \
    "$(printf 'DUMMY0 1024x768+0+0\nDUMMY1 1920x1080+1024+0')" "$(hotplug_layout)"
  check "$end: modes of the program's left" 0 "$(own_modes)"
  check "$end: no watcher left" 0 "$(wait_no_watcher)"
  xtry xrandr --output DUMMY1 --off
  xtry xrandr --fb 1024x768 --fbmm 400x300
  check_layout_as "$end: the desktop once the second monitor is off again" "$desktop"
done

fi

# 4. Random events at random moments, replayable by their seed: while the board is up, a few of
# minimise and restore, a second monitor lit, a mode change of the first; then SIGTERM, EXIT, or
# kill -9 of the program, of the watcher then the program, or of both at once; then a new start,
# which gives back what was left, and its end. Afterwards the first monitor is as before and a
# second one lit stays lit; once that is off again, the whole layout is as before.
pause() { sleep "$(printf '0.%03d' $((RANDOM % 1000)))"; }
# random_rounds SEED ROUNDS
random_rounds() {
  local seed=$1 rounds=$2 round e how lit switched events
  echo "random rounds: TESSALA_E2E_SEED=$seed TESSALA_E2E_ROUNDS=$rounds"
  RANDOM=$seed
  for ((round = 1; round <= rounds; round++)); do
    desktop_as_before
    start_program
    check "round $round: switched" 800x600 "$(wait_size 800x600)"
    lit=0 switched=1 events=()
    for ((e = 0; e < 1 + RANDOM % 3; e++)); do
      pause
      case $((RANDOM % 3)) in
        0) events+=(minimise-restore)
           xtry xdotool windowminimize "$board_window"; pause
           xtry xdotool windowactivate "$board_window" || xtry xdotool windowmap "$board_window"
           ((lit)) && switched=0 ;;  # two monitors lit: the board comes back scaled
        1) ((lit)) && continue
           events+=(second-monitor-lit); lit=1
           xtry xrandr --output DUMMY1 --mode 1920x1080 --right-of DUMMY0 ;;
        2) ((switched)) || continue  # while not switched a mode change is the user's own, and stays
           events+=(mode-change)
           xtry xrandr --output DUMMY0 --mode 1920x1080 ;;
      esac
    done
    pause
    how=$((RANDOM % 5))
    case $how in
      0) events+=(both-killed); kill_both ;;
      1) events+=(watcher-then-program-killed); kill -9 "$(watcher_pid)" 2>/dev/null; pause; stop_program KILL ;;
      2) events+=(program-killed); stop_program KILL ;;
      3) events+=(SIGTERM); stop_program TERM ;;
      4) events+=(EXIT); xtry xdotool windowactivate "$board_window"; click_at 748 522; sleep 0.5; stop_program TERM ;;
    esac
    echo "round $round: ${events[*]}"
    start_program
    sleep 0.5
    stop_program TERM
    check "round $round: no watcher left" 0 "$(wait_no_watcher)"
    # Whatever happened meanwhile, the monitor the game switched gets the mode it had before.
    check "round $round: the first monitor as before" "DUMMY0 1024x768+0+0" "$(hotplug_layout | grep DUMMY0)"
    if ((lit)); then
      check "round $round: the second monitor stays lit" yes \
        "$(hotplug_layout | grep -q -E 'DUMMY1 [0-9]+x[0-9]+\+' && echo yes || echo no)"
      xtry xrandr --output DUMMY1 --off
      xtry xrandr --fb 1024x768 --fbmm 400x300
    fi
    after_end "round $round (TESSALA_E2E_SEED=$seed)"
  done
}

# The desktop as the script set it up, whatever a failed round left: no program, no watcher, no
# layout file, the second monitor off, the first at 1024 x 768.
desktop_as_before() {
  local p
  [[ -n $program_pid ]] && kill -9 "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  program_pid=''
  for p in $(pgrep -f "^$work/run/tessala-display-guard"); do kill -9 "$p" 2>/dev/null; done
  wait_no_watcher >/dev/null
  rm -f "$layout_file"
  xtry xrandr --output DUMMY1 --off
  xtry xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 --fb 1024x768
  xtry xrandr --fbmm 400x300
}

# Seeds that once failed: a mode change of the switched monitor, then both processes killed; two
# mode changes at once after the board came, then EXIT.
random_rounds 16331 4
random_rounds 41 1
random_rounds 2065 2
# TESSALA_E2E_SEEDS="1 2 3 ..." runs each of those seeds instead of one drawn at random.
for seed in ${TESSALA_E2E_SEEDS:-${TESSALA_E2E_SEED:-$RANDOM}}; do
  random_rounds "$seed" "${TESSALA_E2E_ROUNDS:-4}"
done

finish
