# A copy killed outright, with its board up, stands in the way of no later start: the kernel let
# go of its locks.
source "$(dirname "$0")/lib.sh"
start_x 1024x768
start_program
wait_for_window "$pid" "0,0 800x600" 20000 >/dev/null
kill -9 "$pid"
wait "$pid" 2>/dev/null || true

start_program
wait_for_window "$pid" "211,170 400x300" 20000 >/dev/null
sleep 0.3
[[ -z $(xdotool search --all --onlyvisible --pid "$pid" --name '^Check out !$' 2>/dev/null || true) ]] ||
  fail "the stale lock refused the start"
note "PASS"
