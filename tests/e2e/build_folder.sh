# The program run from its build folder, as a new player of ./dev.sh play runs it: the build laid
# the default table's score.dat beside it, so the high-score panel's first use (HI-SCORE) shows
# the table and no warning about the file.
source "$(dirname "$0")/lib.sh"
beside=$(dirname "$TESSALA")/score.dat
[[ -f $beside ]] || fail "the build laid no score.dat beside $TESSALA"
start_x 1024x768
start_program
wait_for_window "$pid" "0,0 800x600" 20000 >/dev/null

# HI-SCORE: over the item its lit image appears, and takes the click.
xdotool mousemove 750 420
sleep 0.3
xdotool click 1
deadline=$(($(now_ms) + 10000))
panel=
while [[ -z $panel ]]; do
  (($(now_ms) < deadline)) || fail "the high-score panel did not open"
  [[ -z $(xdotool search --all --onlyvisible --pid "$pid" --name '^KritiK !$' 2>/dev/null) ]] ||
    fail "the first use of the panel warned about $beside"
  for id in $(shown_windows "$pid"); do
    [[ $(geometry "$id") == "256,135 256x385" ]] && panel=$id
  done
  sleep 0.05
done
sleep 0.5
[[ -z $(xdotool search --all --onlyvisible --pid "$pid" --name '^KritiK !$' 2>/dev/null) ]] ||
  fail "a warning came after the panel"
kill -0 "$pid" || fail "the program ended"
note "PASS"
