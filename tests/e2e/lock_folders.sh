# The single-copy lock run as a player (an unprivileged user, through setpriv): whatever the
# environment says, a second copy of the player is refused; a lock name that another user took
# first refuses no start, and two copies on one score file are still refused; no folder is made
# for the lock, at / or anywhere.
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
# DISPLAY; sets $pid.
start_as_player() {
  setpriv --reuid="$player" --regid="$player" --clear-groups \
    env -i DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy "$@" "$TESSALA" >>"$work/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}
refused() { [[ -n $(xdotool search --all --onlyvisible --pid "$1" --name '^Check out !$' 2>/dev/null || true) ]]; }
end() { { kill -9 "$1" && wait "$1"; } 2>/dev/null || true; }
answer_refusal() {
  local box
  box=$(wait_for_named "$1" "Check out !" 6000)
  xdotool windowfocus --sync "$box" key Return
  wait_for_exit "$1" 4000
}
root_before=$(ls -A /)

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

# Another user holds the player's lock name: the player's copy starts, and a second copy of the
# player on the same score file is still refused.
python3 -c '
import os, signal, socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\0tessala-" + sys.argv[1]); s.listen(4)
print("ready", flush=True); signal.pause()' "$player" >"$work/squatter" &
pids+=($!)
for _ in $(seq 100); do grep -q ready "$work/squatter" 2>/dev/null && break; sleep 0.05; done
grep -q ready "$work/squatter" || fail "the squatter did not take the name"
mkdir -p "$work/player/data/tessala"
chown -R "$player:$player" "$work/player/data"
start_as_player HOME="$work/player" XDG_DATA_HOME="$work/player/data"
first=$pid
wait_for_window "$first" "211,170 400x300" 6000 >/dev/null
sleep 0.3
refused "$first" && fail "a name another user holds refused the start"
start_as_player HOME="$work/player" XDG_DATA_HOME="$work/player/data" TMPDIR="$work/tmp2"
answer_refusal "$pid"
end "$first"

[[ $(ls -A /) == "$root_before" ]] || fail "something was made at /: $(diff <(echo "$root_before") <(ls -A /))"
left=$(find "$work/tmp1" "$work/tmp2" "$work/run1" "$work/player" -name 'tessala*' ! -path "$work/player/data/tessala")
[[ -z $left ]] || fail "the lock left files: $left"
note "PASS"
