# Without a display to show on, the real program says so in one line and ends with status 1: no X
# display named, and a Wayland socket that no compositor serves (one left behind by a crash, or
# none at all), which the toolkit would otherwise abort on.
source "$(dirname "$0")/lib.sh"
unset DISPLAY
expected="tessala: no display: DISPLAY is not set. Start Tessala from a graphical desktop session."

# A socket file with no server behind it, as a compositor that crashed leaves it.
if command -v python3 >/dev/null; then
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$XDG_RUNTIME_DIR/wayland-stale"
else
  touch "$XDG_RUNTIME_DIR/wayland-stale"
fi

for wayland in "" wayland-stale "$XDG_RUNTIME_DIR/wayland-stale" wayland-never-made; do
  status=0
  if [[ -n $wayland ]]; then
    WAYLAND_DISPLAY=$wayland timeout 60 "$TESSALA" >"$work/out" 2>&1 || status=$?
  else
    timeout 60 "$TESSALA" >"$work/out" 2>&1 || status=$?
  fi
  [[ $status == 1 ]] || fail "WAYLAND_DISPLAY=\"$wayland\": status $status, not 1 ($(head -c 300 "$work/out"))"
  [[ $(cat "$work/out") == "$expected" ]] || fail "WAYLAND_DISPLAY=\"$wayland\": said $(head -c 300 "$work/out")"
  note "WAYLAND_DISPLAY=\"$wayland\": one line, status 1"
done
note "PASS"
