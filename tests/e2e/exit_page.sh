# EXIT shows the exit page centred on the restored desktop; its link runs the desktop's opener
# (a stand-in first on PATH, in a folder with a space) with the address as its one argument and
# the environment the program was given, and the program ends; "Quitter" ends it without opening
# anything, and so does Enter: the page takes the keyboard when it is shown.
source "$(dirname "$0")/lib.sh"
start_x 1024x768
opener_dir="$work/bin dir"
mkdir -p "$opener_dir"
export OPENER_ARGS=$work/opener-args
cat >"$opener_dir/xdg-open" <<'SH'
#!/bin/sh
printf '%s\n' "${SDL_AUDIODRIVER-(unset)}" >"$OPENER_ARGS.audio"
printf '%s\n' "$#" "$@" >"$OPENER_ARGS.part" && mv "$OPENER_ARGS.part" "$OPENER_ARGS"
SH
chmod +x "$opener_dir/xdg-open"
export PATH="$opener_dir:$PATH"

# page: the exit page's place on the 1024 x 768 desktop, centred.
page_x=$(((1024 - 382) / 2)) page_y=$(((768 - 262) / 2))

run_to_exit_page() {
  start_program
  wait_for_window "$pid" "0,0 800x600" 20000 >/dev/null
  xdotool mousemove 748 522
  sleep 0.3
  xdotool click 1
  page=$(wait_for_window "$pid" "$page_x,$page_y 382x262" 10000)
  [[ $(window_name "$page") == "..o0O Tessala O0o.." ]] || fail "exit page title: $(window_name "$page")"
  [[ $(screen_size) == 1024x768 ]] || fail "the desktop is at $(screen_size), not restored"
  sleep 0.2
  [[ $(shown_windows "$pid") == "$page" ]] || fail "the board or another window is still shown"
}

# click_page_and_end X Y WHAT: clicks the page at (X, Y) and expects the program to end cleanly.
click_page_and_end() {
  xdotool mousemove $((page_x + $1)) $((page_y + $2))
  sleep 0.2
  xdotool click 1
  wait_for_exit "$pid" 10000
  [[ $exit_status == 0 ]] || fail "the program ended with status $exit_status after $3"
}

# An audio driver that cannot open: the program falls back to a silent one for itself, and the
# browser gets the environment the program was given.
export SDL_AUDIODRIVER=no-such-driver
run_to_exit_page
export SDL_AUDIODRIVER=dummy
click_page_and_end $((80 + 104)) $((144 + 14)) "the link"
for _ in $(seq 500); do [[ -e $OPENER_ARGS ]] && break; sleep 0.02; done
[[ -e $OPENER_ARGS ]] || fail "the opener was not run"
[[ $(cat "$OPENER_ARGS") == $'1\nhttps://rvz.example/' ]] || fail "the opener got: $(cat "$OPENER_ARGS")"
grep -q "no audio device could be opened" "$work/program.log" || fail "the program did not fall back to silence"
[[ $(cat "$OPENER_ARGS.audio") == no-such-driver ]] || fail "the opener got SDL_AUDIODRIVER=$(cat "$OPENER_ARGS.audio")"
rm -f "$OPENER_ARGS"

run_to_exit_page
click_page_and_end $((80 + 104)) $((208 + 12)) "Quitter"
sleep 0.3
[[ ! -e $OPENER_ARGS ]] || fail "Quitter ran the opener"

# Keys go where the window system sends them, with no help: the page must have taken the focus.
run_to_exit_page
xdotool key Return
wait_for_exit "$pid" 10000
[[ $exit_status == 0 ]] || fail "the program ended with status $exit_status after Enter on the exit page"
sleep 0.3
[[ ! -e $OPENER_ARGS ]] || fail "Enter ran the opener"

# The same under a window manager, which leaves the focus where it was unless the page asks.
if command -v openbox >/dev/null; then
  start_openbox
  run_to_exit_page
  xdotool key Escape
  wait_for_exit "$pid" 10000
  [[ $exit_status == 0 ]] || fail "the program ended with status $exit_status after Escape on the exit page"
else
  note "openbox is missing: the exit page's keyboard is not tried under a window manager"
fi
note "PASS"
