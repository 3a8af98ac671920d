# Started with standard output and error closed, and with standard input closed too, as some
# launchers and session managers start programs, the program reaches its board and plays: the
# descriptors 0 to 2 are /dev/null, so no connection it opens later takes their numbers and no
# warning lands in one. QT_LOGGING_RULES makes the toolkit write warnings all along the start.
source "$(dirname "$0")/lib.sh"
start_x 1024x768
export QT_LOGGING_RULES='qt.qpa.*=true;qt.widgets.*=true'

for closing in 'out-err' 'in-out-err'; do
  started=$(now_ms)
  case $closing in
    out-err) "$TESSALA" <"$work/display" >&- 2>&- & ;;
    in-out-err) "$TESSALA" <&- >&- 2>&- & ;;
  esac
  pid=$!
  pids+=("$pid")
  wait_for_window "$pid" "0,0 800x600" 30000 >/dev/null
  for fd in 0 1 2; do
    target=$(readlink "/proc/$pid/fd/$fd") || fail "$closing: descriptor $fd is closed"
    case $fd-$closing in
      0-out-err) [[ $target == "$work/display" ]] || fail "$closing: standard input was $work/display, now $target" ;;
      *) [[ $target == /dev/null ]] || fail "$closing: descriptor $fd is $target, not /dev/null" ;;
    esac
  done
  # The board answers: EXIT brings the exit page, drawn over the restored desktop.
  xdotool mousemove 748 522
  sleep 0.3
  xdotool click 1
  wait_for_window "$pid" "$(((1024 - 382) / 2)),$(((768 - 262) / 2)) 382x262" 15000 >/dev/null
  note "$closing: board and exit page reached, $(($(now_ms) - started)) ms"
  kill "$pid"
  wait_for_exit "$pid" 10000
done
note "PASS"
