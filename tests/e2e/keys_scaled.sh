#!/usr/bin/env bash
# Every key of the board's table on the scaled board (TESSALA_PRESENTATION=scaled), on a 1920 x 1080
# X screen (Xvfb) where the board shows 1.8 times its size between black bars, typed as a player
# types them while the pointer rests on a bar: Tab and Shift+Tab switch the mode, H and F1 open and
# close their panels and Esc closes them too, M mutes and gives the sound back, Space starts a game
# and each ball key (1 2 3 4, keypad 7 9 3 1) presses its ball in it. Two clicks on the mute button
# mute and give the sound back as M does. Ctrl+Q brings the exit page, where Tab and Shift+Tab move
# the keyboard to the link and back, and Esc ends the program.
#
#   keys_scaled.sh TESSALA BALLWATCH SHOTBOX SHOTS_DIR
#
# Exit status 77 (skipped) when a tool it needs is missing.
source "$(dirname "$0")/lib.sh" "$1"
BALLWATCH=${2:?usage: keys_scaled.sh TESSALA BALLWATCH SHOTBOX SHOTS_DIR}
SHOTBOX=${3:?shotbox tool}
SHOTS=${4:?folder for the screenshots}
for t in Xvfb xdotool xwininfo convert; do command -v "$t" >/dev/null || { echo "SKIP: $t is missing"; exit 77; }; done
export TESSALA_PRESENTATION=scaled
mkdir -p "$SHOTS"

# The program in a folder of its own, with a table whose lowest score is 90: no game here reaches
# it, so no name is ever asked for.
run_folder=$work/tessala
mkdir -p "$run_folder"
cp "$(dirname "$1")/tessala" "$(dirname "$1")"/*.dat "$run_folder/"
rm -f "$run_folder/score.dat"
for entry in Ada:180 Bo:170 Cy:160 Di:150 Ed:140 Flo:130 Gus:120 Hal:110 Ivy:100 Jo:90; do
  printf '"%s",%s\r\n' "${entry%:*}" "${entry#*:}"
done >"$run_folder/score.dat"
TESSALA=$run_folder/tessala
settings=$XDG_CONFIG_HOME/tessala/settings.ini

SW=1920 SH=1080
start_x ${SW}x${SH}
SHOT_DISPLAY=$DISPLAY
source "$(dirname "$0")/lib/scaled_lib.sh"
# The board's box on the screen, for the ball watcher: "X Y SCALE".
read -r bx by bw _ <<<"$(board_rect 0 0 800 600)"
export BALLWATCH_BOARD="$bx $by $(awk -v w="$bw" 'BEGIN { print w / 800 }')"

# signature NAME BX BY BW BH: a digest of the pixels of a board rectangle in a new screenshot.
signature() {
  DISPLAY=$SHOT_DISPLAY "$SHOTBOX" --grab "$SHOTS/$1.png" >/dev/null
  convert "$SHOTS/$1.png" -crop "$(board_rect "$2" "$3" "$4" "$5" | awk '{print $3 "x" $4 "+" $1 "+" $2}')" \
    +repage -format '%#' info:
}
# until_signature differs|equals SIG NAME BX BY BW BH: waits (10 s at most) until the rectangle's
# digest differs from SIG, or equals it again; prints the digest.
until_signature() {
  local want=$1 sig=$2 name=$3 now deadline=$(($(now_ms) + 10000))
  shift 3
  while (($(now_ms) < deadline)); do
    now=$(signature "$name" "$@")
    if [[ $want == differs && $now != "$sig" ]] || [[ $want == equals && $now == "$sig" ]]; then
      echo "$now"
      return 0
    fi
    sleep 0.1
  done
  fail "$name: the pixels at $* never $want from before (screenshot $SHOTS/$name.png)"
}
# The free middle of the panels' place, away from the balls and the texts.
panel_spot=(300 420 150 80)
muted_kept() { grep -q '^muted=true' "$settings" 2>/dev/null; }
rest_pointer() { xdotool mousemove 20 $((SH / 2)); }

start_program
wait_for_box board "$(board_rect 0 0 800 600)" 20000
stage=$(wait_for_window "$pid" "0,0 ${SW}x${SH}" 5000)
# There is no window manager to hand the new window the keyboard; this is its part.
xdotool windowfocus --sync "$stage" 2>/dev/null || xdotool windowfocus "$stage"
rest_pointer
thresholds=$("$BALLWATCH" calibrate 2500) || fail "could not tell bright balls from dim ones"

# Tab, Shift+Tab: the mode button's picture changes, and changes back.
one=$(signature mode 704 360 90 27)
xdotool key Tab
until_signature differs "$one" mode-tab 704 360 90 27 >/dev/null
xdotool key shift+Tab
until_signature equals "$one" mode-shift-tab 704 360 90 27 >/dev/null
note "Tab and Shift+Tab switched the mode and back"

# H and F1 open their panels; the same key or Esc closes them.
bare=$(signature panels-none "${panel_spot[@]}")
for open in h F1; do
  for close in "$open" Escape; do
    xdotool key "$open"
    until_signature differs "$bare" "panel-$open" "${panel_spot[@]}" >/dev/null
    xdotool key "$close"
    until_signature equals "$bare" "panel-$open-$close" "${panel_spot[@]}" >/dev/null
    note "$open opened its panel, $close closed it"
  done
done

# M, then two clicks on the button: muted, the sound back, muted, the sound back.
sound=$(signature mute 652 17 39 39)
xdotool key m
until_signature differs "$sound" mute-m 652 17 39 39 >/dev/null
muted_kept || fail "M: the setting does not say muted ($(cat "$settings" 2>/dev/null))"
xdotool key m
until_signature equals "$sound" mute-m-m 652 17 39 39 >/dev/null
muted_kept && fail "M again: the setting still says muted"
click_at $((652 + 19)) $((17 + 19))
rest_pointer
until_signature differs "$sound" mute-click 652 17 39 39 >/dev/null
muted_kept || fail "a click on the mute button: the setting does not say muted"
click_at $((652 + 19)) $((17 + 19))
rest_pointer
until_signature equals "$sound" mute-click-click 652 17 39 39 >/dev/null
muted_kept && fail "a second click on the mute button: the setting still says muted"
note "M twice and two clicks on the mute button: muted and back, each time"

# Each ball key presses its ball: a right press lights the ball pressed (a wrong one would light
# the right ball and end the game), so each key is typed for the ball the game asks for, the
# digit first and the keypad's place the next time, until all eight have pressed their balls. The
# sequence is random: each game plays two rounds, then is let play the third before Space starts
# the next one, in the input phase, with every ball dim.
#
# One watcher logs every ball that lights or goes dim, from now on: the rounds and the presses are
# read from its log, so no light is missed while a watcher would be starting.
"$BALLWATCH" log $thresholds >"$work/balls.log" 2>&1 &
pids+=($!)
fail_details() {
  [[ -s $work/balls.log ]] && { echo "balls seen (ms, ball, look, colour sum):" >&2; tail -n 30 "$work/balls.log" >&2; }
  return 0
}
# lit_after LINE N LIMIT_MS: the next N balls to light up after line LINE of the log, one a line
# in $lit; $upto is the line of the last of them. Fails after the limit.
lit_after() {
  local deadline=$(($(now_ms) + $3)) found
  while (($(now_ms) < deadline)); do
    mapfile -t found < <(awk -v from="$1" 'NR > from && $3 == "on" { print NR, $2 }' "$work/balls.log" | head -n "$2")
    if ((${#found[@]} == $2)); then
      lit=()
      local f
      for f in "${found[@]}"; do lit+=("${f#* }"); done
      upto=${found[-1]%% *}
      return 0
    fi
    sleep 0.05
  done
  fail "saw ${#found[@]} of the $2 balls expected to light up after line $1 of the log"
}
lines() { wc -l <"$work/balls.log"; }
digit=(- 1 2 3 4)
pad=(- KP_7 KP_9 KP_3 KP_1)
declare -A tested=()
# press_ball B: types a key of ball B not tested yet (or its digit) and checks that B lights.
press_ball() {
  local b=$1 key=${digit[$1]}
  [[ -n ${tested[$key]:-} ]] && [[ -z ${tested[${pad[b]}]:-} ]] && key=${pad[b]}
  local from
  from=$(lines)
  xdotool key "$key"
  lit_after "$from" 1 5000
  [[ ${lit[0]} == "$b" ]] || fail "key $key: ball ${lit[0]} lit, not ball $b"
  [[ -z ${tested[$key]:-} ]] && note "$key pressed ball $b"
  tested[$key]=1
  sleep 0.65  # the pressed ball is lit and the others disabled for 500 ms
}
games=0
while ((${#tested[@]} < 8)); do
  ((++games <= 25)) || fail "25 games did not ask for every ball (keys tested: ${!tested[*]})"
  xdotool key space
  if ((games == 1)); then
    # The attract animation always has a ball lit: all four dim, it has stopped for the game.
    timeout 30 "$BALLWATCH" rest $thresholds 0 8000 || fail "Space: the attract animation goes on"
  fi
  upto=$(lines)
  for round in 1 2 3; do
    lit_after "$upto" "$round" $((round * 1000 + 8000))
    sleep 0.65  # the last ball played is lit, and takes no press, for 500 ms
    ((round < 3)) || break
    for b in "${lit[@]}"; do press_ball "$b"; done
  done
done
note "Space started $games games; every ball key pressed its ball"

# Ctrl+Q: the exit page, with the keyboard. Tab marks the link, Shift+Tab takes the mark away.
xdotool key ctrl+q
wait_for_box exit-page "$(board_rect 209 169 382 262)" 10000
link=(289 313 209 29)
quitter=$(signature link "${link[@]}")
xdotool key Tab
until_signature differs "$quitter" link-tab "${link[@]}" >/dev/null
xdotool key shift+Tab
until_signature equals "$quitter" link-shift-tab "${link[@]}" >/dev/null
note "Tab and Shift+Tab moved the keyboard to the link and back"
xdotool key Escape
wait_for_exit "$pid" 10000
[[ $exit_status == 0 ]] || fail "the program ended with status $exit_status after Esc on the exit page"
note "Esc on the exit page ended the program"
note "PASS"
