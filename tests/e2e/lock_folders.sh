# The single-copy lock for a player whose runtime folder cannot hold it, run as that player (an
# unprivileged user, through setpriv): a second copy is still refused, and a lock or folder that
# another user planted in the shared temporary folder refuses no start.
source "$(dirname "$0")/lib.sh"
[[ $(id -u) == 0 ]] || { echo "SKIP: needs root, to run the program as another user"; exit 77; }
command -v setpriv >/dev/null || { echo "SKIP: no setpriv"; exit 77; }

player=65534
chmod 755 "$work"
mkdir -p "$work/player" "$work/tmp" "$work/rootrun"
chown "$player:$player" "$work/player"
chmod 1777 "$work/tmp"    # shared, as /tmp is
chmod 755 "$work/rootrun" # the player may read it, not write it
start_x 1024x768

# start_as_player RUNTIME_DIR: the program as the player, sets $pid; RUNTIME_DIR may be empty (unset).
start_as_player() {
  local runtime=()
  [[ -n $1 ]] && runtime=(XDG_RUNTIME_DIR="$1")
  setpriv --reuid="$player" --regid="$player" --clear-groups \
    env -u XDG_RUNTIME_DIR HOME="$work/player" XDG_DATA_HOME="$work/player/data" TMPDIR="$work/tmp" "${runtime[@]}" \
    "$TESSALA" >>"$work/program.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}
refused() { [[ -n $(xdotool search --all --onlyvisible --pid "$1" --name '^Check out !$' 2>/dev/null || true) ]]; }
end() { { kill -9 "$1" && wait "$1"; } 2>/dev/null || true; }

# A runtime folder the player cannot write.
start_as_player "$work/rootrun"
first=$pid
wait_for_window "$first" "211,170 400x300" 4000 >/dev/null
start_as_player "$work/rootrun"
second=$pid
box=$(wait_for_named "$second" "Check out !" 4000)
xdotool windowfocus --sync "$box" key Return
wait_for_exit "$second" 3000
kill -0 "$first" || fail "the first copy ended"
end "$first"

# No runtime folder, and in the shared temporary folder a lock of the player's name planted by
# another user, holding a process id that is gone.
printf '999999\ntessala\n%s\n' "$(uname -n)" >"$work/tmp/tessala-$player.lock"
start_as_player ""
wait_for_window "$pid" "211,170 400x300" 4000 >/dev/null
refused "$pid" && fail "a lock planted by another user refused the start"
end "$pid"

# The private folder itself planted by another user: no lock is taken there, and no start refused.
rm -rf "$work/tmp/tessala-$player"
mkdir -m 700 "$work/tmp/tessala-$player"
start_as_player ""
wait_for_window "$pid" "211,170 400x300" 4000 >/dev/null
refused "$pid" && fail "a folder planted by another user refused the start"
[[ -z $(ls -A "$work/tmp/tessala-$player") ]] || fail "the program wrote into a folder of another user"
end "$pid"
note "PASS"
