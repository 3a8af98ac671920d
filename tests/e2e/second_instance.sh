# A second copy is refused with its message box while the first runs, shows nothing else, and
# ends when the box is dismissed; the first copy goes on.
source "$(dirname "$0")/lib.sh"
start_x 1024x768
start_program
first=$pid
wait_for_window "$first" "211,170 400x300" 2000 >/dev/null

start_program
second=$pid
box=$(wait_for_named "$second" "Check out !" 3000)
sleep 0.5
[[ $(shown_windows "$second") == "$box" ]] || fail "the second copy shows more than its message box"
[[ $(screen_size) == 1024x768 ]] || fail "the display changed to $(screen_size) while the box is up"

xdotool windowfocus --sync "$box" key Return
wait_for_exit "$second" 3000
[[ $exit_status == 0 ]] || fail "the second copy ended with status $exit_status"
kill -0 "$first" || fail "the first copy ended too"
wait_for_window "$first" "0,0 800x600" 4000 >/dev/null
note "PASS"
