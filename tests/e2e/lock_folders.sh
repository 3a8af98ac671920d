# The single-copy lock run as a player (an unprivileged user, through setpriv), with root as the
# other user: whatever the environment says, a second copy of the player is refused; what another
# user planted in a shared temporary folder (the player's folder name, locks they hold, a layout)
# neither holds up the start nor is touched; their lock on the player's score folder refuses no
# start; a lock name that another user took first refuses no start, and a second copy of the
# player is still refused; nothing is made at /, and only the player's own private folders
# elsewhere.
source "$(dirname "$0")/lib.sh"
[[ $(id -u) == 0 ]] || { echo "SKIP: needs root, to run the program as another user"; exit 77; }
command -v setpriv >/dev/null || { echo "SKIP: no setpriv"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }

player=65534
chmod 755 "$work"
mkdir -p "$work/player" "$work/tmp1" "$work/tmp2" "$work/run1"
chown "$player:$player" "$work/player" "$work/run1"
chmod 700 "$work/run1"
chmod 1777 "$work/tmp1" "$work/tmp2"
start_x 1024x768

# start_as_player NAME=VALUE...: the program as the player with only these variables besides
# DISPLAY (and the sanitizers' options, whose leak report of a library would otherwise slow the
# end of a refused copy); sets $pid.
start_as_player() {
  setpriv --reuid="$player" --regid="$player" --clear-groups \
    env -i DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$@" "$TESSALA" >>"$work/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}
refused() { [[ -n $(xdotool search --all --onlyvisible --pid "$1" --name '^Check out !$' 2>/dev/null || true) ]]; }
end() { { kill -9 "$1" && wait "$1"; } 2>/dev/null || true; }
answer_refusal() {
  local box
  box=$(wait_for_named "$1" "Check out !" 6000)
  xdotool windowfocus --sync "$box" key Return
  wait_for_exit "$1" 15000
}
root_before=$(ls -A /)
# The player's private folder in /tmp (for the display's layout and the stand-in lock, as no copy
# here has a runtime folder): removed at the end when this run made it.
stand_in=/tmp/tessala-$player
[[ -e $stand_in ]] && stand_in_was_there=1 || stand_in_was_there=0
trap '((stand_in_was_there)) || rm -rf "$stand_in"; cleanup' EXIT

# Two copies of the player with nothing in common in their environment: other runtime, temporary
# and data folders, other homes. The second is refused.
start_as_player HOME="$work/player" XDG_RUNTIME_DIR="$work/run1" TMPDIR="$work/tmp1" XDG_DATA_HOME="$work/player/one"
first=$pid
wait_for_window "$first" "211,170 400x300" 6000 >/dev/null
start_as_player HOME=/ TMPDIR="$work/tmp2" XDG_DATA_HOME="$work/player/two"
answer_refusal "$pid"
start_as_player
answer_refusal "$pid"
kill -0 "$first" || fail "the first copy ended"
end "$first"

# wait_for_board PID LIMIT_MS: the board shows, switched (800 x 600) or scaled to the screen.
wait_for_board() {
  local deadline=$(($(now_ms) + $2)) id g
  while (($(now_ms) < deadline)); do
    kill -0 "$1" 2>/dev/null || fail "process $1 ended before its board showed"
    for id in $(shown_windows "$1"); do
      # The splash may be gone between the two questions.
      g=$(geometry "$id" 2>/dev/null || true)
      [[ $g == "0,0 800x600" || $g == "0,0 1024x768" ]] && return 0
    done
    sleep 0.02
  done
  fail "no board of process $1 within $2 ms"
}

# Another user made the player's folder in the shared temporary folder first, with a layout and
# locks they hold, there and beside it: with no runtime folder, the board comes as it always does
# (the splash holds 3 s; the limit only catches a start held up for good), and nothing of theirs
# is read as the player's, written, removed or waited on. The display is not switched.
shared=$work/tmp3
mkdir -p "$shared/tessala-$player"
chmod 1777 "$shared"
chmod 777 "$shared/tessala-$player"
for f in "$shared/tessala-$player/tessala-$player-display-layout" "$shared/tessala-$player-display-layout"; do
  printf 'tessala display layout 1\nplanted\n' >"$f"
  : >"$f.lock"
  chmod 666 "$f" "$f.lock"
  # Without a fork, so that the holder is the process killed at the end; and off this script's
  # output, which ctest reads until every process holding it has ended.
  flock -F -n "$f.lock" sleep 600 >/dev/null 2>&1 &
  pids+=($!)
done
flock -n "$shared/tessala-$player/tessala-$player-display-layout.lock" true && fail "the planted lock is not held"
# Everything in the shared folder but what the toolkit makes there for itself without a runtime
# folder (runtime-<user>, which it checks as its own).
planted() { find "$shared" -mindepth 1 -name 'runtime-*' -prune -o -printf '%p %u %m %s %T@ %y\n' | sort; }
before=$(planted)
start_as_player HOME="$work/player" TMPDIR="$shared" XDG_DATA_HOME="$work/player/one"
first=$pid
wait_for_board "$first" 10000
[[ $(planted) == "$before" ]] || fail "the planted files changed: $(diff <(echo "$before") <(planted))"
grep -q "no folder of the user's alone" "$work/program.log" || fail "the display was not left alone"
end "$first"

# Another user holds a lock on the player's score folder (one made open to others, as older
# versions made it): the player's game starts all the same.
mkdir -p "$work/player/two/tessala"
chown -R "$player:$player" "$work/player/two"
chmod 755 "$work/player/two/tessala"
flock -F -n "$work/player/two/tessala" sleep 600 >/dev/null 2>&1 &
pids+=($!)
start_as_player HOME="$work/player" XDG_DATA_HOME="$work/player/two"
first=$pid
wait_for_board "$first" 10000
refused "$first" && fail "another user's lock on the score folder refused the start"
end "$first"

# Another user holds the player's lock name: the player's copy starts, and a second copy of the
# player is still refused, whatever its environment, by the lock that stands in.
python3 -c '
import os, signal, socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\0tessala-" + sys.argv[1]); s.listen(4)
print("ready", flush=True); signal.pause()' "$player" >"$work/squatter" &
squatter=$!
pids+=("$squatter")
for _ in $(seq 100); do grep -q ready "$work/squatter" 2>/dev/null && break; sleep 0.05; done
grep -q ready "$work/squatter" || fail "the squatter did not take the name"
mkdir -p "$work/player/data/tessala"
chown -R "$player:$player" "$work/player/data"
start_as_player HOME="$work/player" XDG_DATA_HOME="$work/player/data"
first=$pid
wait_for_window "$first" "211,170 400x300" 6000 >/dev/null
sleep 0.3
refused "$first" && fail "a name another user holds refused the start"
start_as_player HOME="$work/player" XDG_DATA_HOME="$work/player/two" TMPDIR="$work/tmp2"
answer_refusal "$pid"
# The squatter lets go: a copy that now takes the name still meets the first copy's stand-in.
end "$squatter"
start_as_player HOME="$work/player" XDG_DATA_HOME="$work/player/data"
answer_refusal "$pid"
end "$first"

[[ $(ls -A /) == "$root_before" ]] || fail "something was made at /: $(diff <(echo "$root_before") <(ls -A /))"
# Nothing of the player's but their own folders, 0700, and files in them, 0600.
left=$(find "$work/tmp1" "$work/tmp2" "$work/run1" "$work/player" "$stand_in" -name 'tessala*' \
  ! -path "$work/player/*/tessala" ! \( -user "$player" \( -type d -perm 700 -o -type f -perm 600 \) \) 2>/dev/null || true)
[[ -z $left ]] || fail "files open to others: $left"
note "PASS"
