# Shared by the end-to-end tests of the scaled board: where a place of the 800 x 600 board shows
# on a screen of SW x SH pixels, screenshots of the screen checked for the box of what is not
# black, and clicks where a place shows. Needs $SHOTBOX (the shotbox tool, which takes the
# screenshots), $SHOTS (a folder the screenshots are kept in) and $SHOT_DISPLAY (the X display
# the screenshots are taken of and the pointer is moved on); source lib.sh first.

# board_to_screen X Y: the screen pixel where board pixel (X, Y) shows, rounded down.
board_to_screen() {
  awk -v x="$1" -v y="$2" -v w="$SW" -v h="$SH" 'BEGIN {
    s = (w / 800 < h / 600) ? w / 800 : h / 600
    printf "%d %d\n", int((w - 800 * s) / 2 + x * s), int((h - 600 * s) / 2 + y * s) }'
}

# board_rect X Y W H: "X Y W H" of a board rectangle on the screen, rounded to whole pixels.
board_rect() {
  awk -v x="$1" -v y="$2" -v bw="$3" -v bh="$4" -v w="$SW" -v h="$SH" 'BEGIN {
    s = (w / 800 < h / 600) ? w / 800 : h / 600
    ox = (w - 800 * s) / 2; oy = (h - 600 * s) / 2
    printf "%d %d %d %d\n", ox + x * s + 0.5, oy + y * s + 0.5, bw * s + 0.5, bh * s + 0.5 }'
}

# near "X Y W H" "X Y W H": the same box to within 2 pixels on each side.
near() {
  local a b
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  ((${#a[@]} == 4 && ${#b[@]} == 4)) || return 1
  local i d
  for i in 0 1 2 3; do
    d=$((a[i] - b[i]))
    ((d >= -2 && d <= 2)) || return 1
  done
}


# wait_for_box NAME "X Y W H" LIMIT_MS: takes screenshots until what is not black is exactly that
# box (the rest of the screen black); keeps the last one as $SHOTS/NAME.png; fails after the limit.
wait_for_box() {
  local deadline=$(($(now_ms) + $3)) box=
  while (($(now_ms) < deadline)); do
    box=$(DISPLAY=$SHOT_DISPLAY "$SHOTBOX" --grab "$SHOTS/$1.png")
    near "$box" "$2" && { note "$1: the box $box, the rest black"; return 0; }
    sleep 0.2
  done
  fail "$1: what is not black is the box \"$box\", not \"$2\" (screenshot $SHOTS/$1.png)"
}

# A board whose box is 4:3 and fills the screen's width or its height.
check_fills() {
  local b
  read -r -a b <<<"$1"
  awk -v w="${b[2]}" -v h="${b[3]}" -v sw="$SW" -v sh="$SH" 'BEGIN {
    ratio = w / h; fills = (w >= sw - 2) || (h >= sh - 2)
    exit !(ratio > 4 / 3 - 0.01 && ratio < 4 / 3 + 0.01 && fills) }' ||
    fail "the board's box $1 is not 4:3 filling one side of ${SW}x${SH}"
}

# point_at BX BY: moves the pointer to where board pixel (BX, BY) shows, in a few steps so that
# every desktop sees the pointer come in.
point_at() {
  local xy
  read -r -a xy <<<"$(board_to_screen "$1" "$2")"
  DISPLAY=$SHOT_DISPLAY xdotool mousemove $((xy[0] - 8)) $((xy[1] - 8))
  sleep 0.15
  DISPLAY=$SHOT_DISPLAY xdotool mousemove "${xy[0]}" "${xy[1]}"
  sleep 0.3
}

# brightness NAME BX BY BW BH: the mean brightness (0 to 1) of a board rectangle in a new
# screenshot, kept as $SHOTS/NAME.png.
brightness() {
  DISPLAY=$SHOT_DISPLAY "$SHOTBOX" --grab "$SHOTS/$1.png" >/dev/null
  convert "$SHOTS/$1.png" -crop "$(board_rect "$2" "$3" "$4" "$5" | awk '{print $3 "x" $4 "+" $1 "+" $2}')" \
    -format '%[fx:mean]' info:
}

# point_until_lit NAME BX BY: points at the EXIT item and waits until it shows lit, which shows
# that the program itself follows the pointer there (a nested desktop can take a while to hand
# the pointer over to a window that just came); fails after 10 s.
point_until_lit() {
  # The left end of the button's face, away from its text and from the pointer.
  local face=(706 514 10 16) dark lit deadline=$(($(now_ms) + 10000))
  dark=$(brightness "$1-unlit" "${face[@]}")
  point_at "$2" "$3"
  while (($(now_ms) < deadline)); do
    lit=$(brightness "$1-lit" "${face[@]}")
    awk -v a="$dark" -v b="$lit" 'BEGIN { exit !(b > a + 0.08) }' && { note "$1: lit under the pointer ($dark to $lit)"; return 0; }
    DISPLAY=$SHOT_DISPLAY xdotool mousemove_relative -- 1 1
    sleep 0.3
  done
  fail "$1: the item did not light under the pointer (brightness $dark, then $lit)"
}

# click_at BX BY: a left click where board pixel (BX, BY) shows.
click_at() {
  point_at "$1" "$2"
  DISPLAY=$SHOT_DISPLAY xdotool click 1
}

# scaled_run: the run every scaled desktop must give, from the start of $pid: the splash in the
# middle of the screen, the board filling it, EXIT where it shows bringing the exit page in the
# middle, and "Quitter" where it shows ending the program. NAME prefixes the screenshots.
scaled_run() {
  local name=$1 board
  wait_for_box "$name-splash" "$(board_rect 200 150 400 300)" 15000
  board=$(board_rect 0 0 800 600)
  wait_for_box "$name-board" "$board" 20000
  check_fills "$board"
  if [[ -n ${CHECK_ROUTE:-} ]]; then "$CHECK_ROUTE" || fail "$name: $CHECK_ROUTE"; fi
  exit_by_clicks "$name"
}

# exit_by_clicks NAME: EXIT lights under the pointer and a press on it brings the exit page;
# "Quitter" ends the program.
exit_by_clicks() {
  point_until_lit "$1-exit" 748 522
  DISPLAY=$SHOT_DISPLAY xdotool click 1
  # The pointer goes over the page, where the board was, so the screenshot shows only the page.
  point_at 400 300
  wait_for_box "$1-exit-page" "$(board_rect 209 169 382 262)" 10000
  click_at $((209 + 80 + 104)) $((169 + 208 + 12))
  wait_for_exit "$pid" 10000
  [[ $exit_status == 0 ]] || fail "$1: the program ended with status $exit_status after Quitter"
  note "$1: Quitter ended the program"
}
