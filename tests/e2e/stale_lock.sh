# A copy killed outright, with its board up, leaves its lock file behind; the next start takes it over.
source "$(dirname "$0")/lib.sh"
start_x 1024x768
start_program
wait_for_window "$pid" "0,0 800x600" 20000 >/dev/null
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
[[ -e $LOCK_FILE ]] || fail "no lock file at $LOCK_FILE"

start_program
wait_for_window "$pid" "211,170 400x300" 20000 >/dev/null
sleep 0.3
[[ -z $(xdotool search --all --onlyvisible --pid "$pid" --name '^Check out !$' 2>/dev/null || true) ]] ||
  fail "the stale lock refused the start"
note "PASS"
