# A second copy is refused with its message box while the first runs, shows nothing else, and
# ends when the box is dismissed; the first copy goes on. A box left up longer than the start-up
# takes changes nothing either, while it is up or after it is answered.
source "$(dirname "$0")/lib.sh"
start_x 1024x768
start_program
first=$pid
wait_for_window "$first" "211,170 400x300" 10000 >/dev/null

# Refused while the first copy shows its splash, and answered at once.
start_program
second=$pid
box=$(wait_for_named "$second" "Check out !" 10000)
sleep 0.5
[[ $(shown_windows "$second") == "$box" ]] || fail "the second copy shows more than its message box"
# The display is not looked at here: the first copy may be trying its switch during its splash.
# Below, with the first copy past that, every change of the screen while a box is up is caught.

xdotool windowfocus --sync "$box" key Return
wait_for_exit "$second" 10000
[[ $exit_status == 0 ]] || fail "the second copy ended with status $exit_status"
kill -0 "$first" || fail "the first copy ended too"
wait_for_window "$first" "0,0 800x600" 20000 >/dev/null

# The first copy at its exit page: it still holds the lock, and the desktop has its own size back.
xdotool mousemove 748 522
sleep 0.3
xdotool click 1
wait_for_window "$first" "$(((1024 - 382) / 2)),$(((768 - 262) / 2)) 382x262" 10000 >/dev/null
[[ $(screen_size) == 1024x768 ]] || fail "the desktop is at $(screen_size) after the first copy's EXIT"

# Every change of the screen's size from here on, however short.
xev -root -event randr >"$work/randr.log" 2>&1 &
pids+=($!)
sleep 0.5

start_program
second=$pid
box=$(wait_for_named "$second" "Check out !" 10000)
# Up for longer than the start-up takes to show a board.
box_up=$(now_ms)
while (($(now_ms) - box_up < 4500)); do
  [[ $(shown_windows "$second") == "$box" ]] || fail "the second copy shows more than its box after $(($(now_ms) - box_up)) ms"
  [[ $(screen_size) == 1024x768 ]] || fail "the display changed to $(screen_size) while the box is up"
  sleep 0.2
done
xdotool windowfocus --sync "$box" key Return
wait_for_exit "$second" 10000
[[ $exit_status == 0 ]] || fail "the second copy ended with status $exit_status after a long wait"
sleep 1
[[ $(screen_size) == 1024x768 ]] || fail "the display is at $(screen_size) after the second copy ended"
if grep -q RRScreenChangeNotify "$work/randr.log"; then
  grep -A4 RRScreenChangeNotify "$work/randr.log" | head -n 20 >&2
  fail "the screen changed while or after the second copy's box was up"
fi
kill -0 "$first" || fail "the first copy ended"
note "PASS"
