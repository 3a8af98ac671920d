#!/usr/bin/env bash
# The Debian package from end to end: builds it twice with dpkg-buildpackage from clean copies of
# the source, in two folders at two times, and checks that lintian has nothing to say against it
# and that the two builds are identical, byte for byte. Then installs it system-wide, checks the
# installed files, plays one game of the installed program under Xvfb as an ordinary user (sound
# through SDL's disk driver), enters the score, and removes the package again.
#   deb.sh WORK_DIR BALLWATCH   (as root; the builds, their logs and screenshots stay in WORK_DIR;
#                                BALLWATCH is tests/e2e/lib/ballwatch, built)
# The first build runs the unit and behaviour tests, the second is built without them
# (DEB_BUILD_OPTIONS=nocheck), in another locale, time zone and umask.
set -uo pipefail

source "$(dirname "$0")/lib/checks.sh"
fail() {
  echo "FAIL: $*"
  exit 1
}

src=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:?usage: deb.sh WORK_DIR BALLWATCH}
ballwatch=${2:?usage: deb.sh WORK_DIR BALLWATCH}
[[ $(id -u) == 0 ]] || skip "installing a package needs root"
missing=()
for t in dpkg-buildpackage dh dpkg-parsechangelog lintian cmake apt-get dpkg-deb setpriv Xvfb xdpyinfo xdotool \
  import identify timeout desktop-file-validate appstreamcli man; do
  command -v "$t" >/dev/null || missing+=("$t")
done
((${#missing[@]} == 0)) || skip "missing tools: ${missing[*]}"

app_id=org.example.tessala
user=nobody
id "$user" >/dev/null 2>&1 || skip "no user $user to play as"
group=$(id -gn "$user")

rm -rf "$work/shots" "$work/one" "$work/second-build" "$work/source"
mkdir -p "$work/shots"
work=$(cd "$work" && pwd)

installed='' server_pid='' program_pid='' home=''
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  if [[ -n $installed ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tessala >"$work/remove.log" 2>&1 ||
      echo "FAIL: apt-get remove tessala (see $work/remove.log)"
  fi
  [[ -n $home ]] && rm -rf "$home"
}
trap cleanup EXIT

# --- Two builds ----------------------------------------------------------------------------------
# A clean copy of the source as it stands: the files git knows, with their changes, and new files
# not ignored; without git, everything but build folders.
copy_source() {  # copy_source DEST
  mkdir -p "$1"
  if git -C "$src" rev-parse --show-toplevel >/dev/null 2>&1; then
    (cd "$src" && git ls-files -z -co --exclude-standard | xargs -0 cp -P --parents -t "$1")
  else
    (cd "$src" && tar -c --exclude='./build*' --exclude='./obj-*' --exclude=./debian/.debhelper . | tar -x -C "$1")
  fi
}

# The failed checks of the tests run in a build, with what they said, from its log (the log stays
# in WORK_DIR, which a CI run may not keep).
failed_checks() {
  grep -n -B 4 -A 14 -E ': Failure$|\*\*\*(Failed|Timeout|Exception)' "$1" | head -n 200
}

# build NAME SOURCE_DIR [ENV...]: dpkg-buildpackage in a clean copy at SOURCE_DIR, its log in
# WORK_DIR/NAME.log. The compiler cache stays out of it, so that it cannot hide a difference.
build() {
  local name=$1 dir=$2 start
  shift 2
  copy_source "$dir" || fail "copying the source to $dir"
  start=$SECONDS
  (cd "$dir" && env -u SOURCE_DATE_EPOCH -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER \
    -u DEB_BUILD_OPTIONS CCACHE_DISABLE=1 "$@" dpkg-buildpackage -us -uc -b) >"$work/$name.log" 2>&1 ||
    { failed_checks "$work/$name.log"; tail -n 40 "$work/$name.log"; fail "dpkg-buildpackage ($name)"; }
  echo "built the $name package in $((SECONDS - start)) s"
}

version=$(cd "$src" && dpkg-parsechangelog -SVersion)
epoch=$(cd "$src" && dpkg-parsechangelog -STimestamp)
arch=$(dpkg --print-architecture)
# The version is said in four places: the changelog, CMake's project, AppStream and the board.
check "CMake's version" "$version" "$(sed -n 's/^project(tessala VERSION \([^ ]*\).*/\1/p' "$src/CMakeLists.txt")"
check "AppStream's latest release" "$version" \
  "$(grep -m1 -o '<release version="[^"]*"' "$src/packaging/$app_id.metainfo.xml" | cut -d'"' -f2)"
grep -q "QStringLiteral(\"Tessala v$version\")" "$src/core/texts.h" && r=yes || r=no
check "the board's title says v$version" yes "$r"

build first "$work/one/tessala" DEB_BUILD_OPTIONS=parallel=2
umask_was=$(umask)
umask 002
build second "$work/second-build/source-of-tessala" DEB_BUILD_OPTIONS="nocheck parallel=2" \
  TZ=America/St_Johns LC_ALL=C LANG=C
umask "$umask_was"
grep -q "tests passed" "$work/first.log" && r=ran || r=missing
check "the tests during the first build" ran "$r"
grep -m1 "tests passed" "$work/first.log"

deb=$work/one/tessala_${version}_$arch.deb
[[ -f $deb ]] || fail "dpkg-buildpackage made no $(basename "$deb")"
echo "package: $(basename "$deb")"

# Reproducible: every package file of the two builds the same, and the pictures and sounds drawn
# during the builds too (the package's cleaners would hide a difference in them).
for f in "$work"/one/*.deb "$work"/one/*.ddeb; do
  [[ -f $f ]] || continue
  cmp -s "$f" "$work/second-build/$(basename "$f")" && r=identical || r=different
  check "both builds' $(basename "$f")" identical "$r"
  if [[ $r == different ]]; then
    diff <(dpkg-deb -c "$f") <(dpkg-deb -c "$work/second-build/$(basename "$f")") | head -n 20
  fi
done
art_one=$(find "$work/one/tessala/obj-"* -maxdepth 1 -name art -type d 2>/dev/null | head -n 1)
art_two=$(find "$work/second-build/source-of-tessala/obj-"* -maxdepth 1 -name art -type d 2>/dev/null | head -n 1)
if [[ -n $art_one && -n $art_two ]]; then
  diff -r "$art_one" "$art_two" >/dev/null && r=identical || r=different
  check "both builds' pictures" identical "$r"
  for s in 1.dat 2.dat 3.dat 4.dat ZedaviRodiz1.dat; do
    cmp -s "$art_one/../$s" "$art_two/../$s" || r=different
  done
  check "both builds' sounds" identical "$r"
else
  check "both builds' drawn pictures kept" yes no
fi
# Every file dated no later than the changelog's entry, and no picture with a date of its own.
newest=$(dpkg-deb --fsys-tarfile "$deb" | tar -t --full-time -v | awk '{ print $4 "T" $5 }' | sort | tail -n 1)
check "the newest date in the package" "$(date -u -d "@$epoch" +%Y-%m-%dT%H:%M:%S)" "$newest"

# Debian's own checks, informational tags included: any error or warning fails. The source
# package, a native one, is made from a third clean copy.
rm -rf "$work/source"
copy_source "$work/source/tessala-$version" || fail "copying the source"
(cd "$work/source" && dpkg-source -b "tessala-$version") >"$work/source.log" 2>&1 ||
  { cat "$work/source.log"; fail "dpkg-source -b"; }
lintian -I --pedantic --fail-on error,warning "$work/one/tessala_${version}_${arch}.changes" \
  "$work/source/tessala_$version.dsc" >"$work/lintian.log" 2>&1 && r=pass || r=fail
grep -v '^running with root' "$work/lintian.log"
check "lintian: no error, no warning" pass "$r"

# The names in Depends, without their versions.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for p in fonts-comic-neue fonts-dejavu-core qt6-qpa-plugins libsdl2-mixer-2.0-0 libqt6widgets6; do
  grep -qx -- "$p" <<<"$depends" && r=yes || r=no
  check "Depends names $p" yes "$r"
done
check "section" games "$(dpkg-deb -f "$deb" Section)"
check "Recommends" qt6-wayland "$(dpkg-deb -f "$deb" Recommends)"
check "Suggests" xdg-utils "$(dpkg-deb -f "$deb" Suggests)"
# The build folder holds a score.dat for runs from there; installed copies keep per-user tables.
[[ -n $art_one && -f $art_one/../score.dat ]] && r=present || r=missing
check "score.dat in the build folder" present "$r"
dpkg-deb -c "$deb" | grep -q 'score\.dat' && r=shipped || r=absent
check "score.dat in the package" absent "$r"

(cd "$(dirname "$deb")" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$(basename "$deb")") \
  >"$work/install.log" 2>&1 || { tail -n 30 "$work/install.log"; fail "apt-get install"; }
installed=yes
check "package state" "install ok installed" "$(dpkg-query -W -f='${Status}' tessala 2>/dev/null)"

# --- The installed files -----------------------------------------------------------------------
check "the program in /usr/games" /usr/lib/tessala/tessala "$(readlink -f /usr/games/tessala)"
[[ -e /usr/bin/tessala ]] && r=present || r=absent
check "nothing in /usr/bin" absent "$r"
for f in tessala tessala-display-guard; do
  [[ -x /usr/lib/tessala/$f ]] && r=present || r=missing
  check "program /usr/lib/tessala/$f" present "$r"
done
for f in 1.dat 2.dat 3.dat 4.dat ZedaviRodiz1.dat; do
  [[ -s /usr/lib/tessala/$f ]] && r=present || r=missing
  check "sound /usr/lib/tessala/$f" present "$r"
done
for s in 48 64 128 256; do
  icon=/usr/share/icons/hicolor/${s}x$s/apps/$app_id.png
  check "icon ${s}x$s" "${s}x$s" "$(identify -format '%wx%h' "$icon" 2>/dev/null)"
done
man_page=/usr/share/man/man6/tessala.6.gz
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man_page" 2>&1 | grep -q '^EXIT STATUS' && r=readable || r=unreadable
check "manual page tessala(6)" readable "$r"
for f in changelog.gz copyright; do
  [[ -s /usr/share/doc/tessala/$f ]] && r=present || r=missing
  check "/usr/share/doc/tessala/$f" present "$r"
done
desktop=/usr/share/applications/$app_id.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" >"$work/desktop-validate.log" 2>&1 && [[ ! -s $work/desktop-validate.log ]] &&
  r=pass || r=fail
check "desktop-file-validate" pass "$r"
[[ $r == pass ]] || cat "$work/desktop-validate.log"
# Pedantic hints too: a clean file gives none.
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream-validate.log" 2>&1 &&
  ! grep -q '^[EWIP]:' "$work/appstream-validate.log" && r=pass || r=fail
check "appstreamcli validate --no-net --pedantic" pass "$r"
[[ $r == pass ]] || cat "$work/appstream-validate.log"
check "desktop entry's icon" "$app_id" "$(sed -n 's/^Icon=//p' "$desktop")"
check "desktop entry's command" tessala "$(sed -n 's/^Exec=//p' "$desktop")"

# --- A game of the installed program, as an ordinary user ------------------------------------
# The user's home lies outside WORK_DIR, which may sit in a folder only root can enter.
home=$(mktemp -d /tmp/tessala-deb-home.XXXXXX)
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
chown -R "$user:$group" "$home"
audio=$home/audio.raw

: >"$work/displayfd"
# -noreset: a server that resets as its last client leaves can refuse the program for a moment.
Xvfb -screen 0 800x600x24 -nolisten tcp -noreset -displayfd 5 5>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
server_pid=$!
display=''
for _ in $(seq 100); do
  n=$(head -n 1 "$work/displayfd" 2>/dev/null)
  [[ -n $n ]] && DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && { display=:$n; break; }
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n $display ]] || { tail -n 15 "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=$display

(cd "$home" && exec setpriv --reuid="$user" --regid="$group" --clear-groups \
  env -i HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin:/usr/games \
  LANG=C.UTF-8 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" tessala) >"$work/program.log" 2>&1 &
program_pid=$!

# The board comes up once the splash is over, about 3.3 s after the start (30 s at most here).
board=''
for _ in $(seq 300); do
  board=$(xdotool search --onlyvisible --name "Tessala v1.0" 2>/dev/null | head -n 1)
  [[ -n $board ]] && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n $board ]] || { cat "$work/program.log"; fail "the board did not appear"; }
echo "ok: the board is up"
eval "$(xdotool getwindowgeometry --shell "$board")"  # X, Y of the board on the screen
bx=$X by=$Y
sleep 0.5

# The balls are watched by ballwatch (as in player.sh), which reads the four balls' centres
# straight from the X server: fast enough to see every 500 ms light on a busy machine.
check "the board at the screen's top-left" "0,0" "$bx,$by"
declare -A place
while read -r name rest; do place[$name]=$rest; done < <("$ballwatch" places)
click_at() {  # click_at BOARD_X BOARD_Y
  xdotool mousemove $((bx + $1)) $((by + $2))
  sleep 0.2
  xdotool click 1
}
press_ball() { xdotool mousemove ${place[ball$1]} click 1; }  # press_ball 1..4
# The attract animation lights every ball in turn: what dim and bright look like.
thresholds=$("$ballwatch" calibrate 4000) || fail "could not tell bright balls from dim ones"
echo "bright thresholds: $thresholds"
# watch N: the next N balls (1-4) to light up, in order.
watch() { timeout 60 "$ballwatch" watch $thresholds "$1" $(($1 * 1000 + 15000)); }
# rest_after B: ball B (0: none) has lit up, and every ball is dim and takes presses again.
rest_after() {
  timeout 60 "$ballwatch" rest $thresholds "$1" 20000 || fail "the balls did not come back to rest after ball $1"
}

# Round 1: START (the pointer over it first, so that its lit image takes the press).
xdotool mousemove ${place[start-zone]}
sleep 0.15
xdotool mousemove ${place[start-lit]} click 1
mapfile -t r1 < <(watch 1)
check "round 1 plays one ball" 1 "${#r1[@]}"
((${#r1[@]} == 1)) || fail "no ball lit up after START"
rest_after 0
press_ball "${r1[0]}"

# Round 2: the same first ball, then a new one; repeat both.
rest_after "${r1[0]}"
mapfile -t r2 < <(watch 2)
check "round 2 plays two balls" 2 "${#r2[@]}"
((${#r2[@]} == 2)) || fail "round 2 did not play"
check "round 2 starts with round 1's ball" "${r1[0]}" "${r2[0]}"
rest_after 0
press_ball "${r2[0]}"
rest_after "${r2[0]}"
press_ball "${r2[1]}"

# Round 3: after its playback, a wrong first press ends the game with 30 points.
rest_after "${r2[1]}"
mapfile -t r3 < <(watch 3)
check "round 3 plays three balls" 3 "${#r3[@]}"
check "round 3 repeats round 2" "${r2[*]}" "${r3[*]:0:2}"
rest_after 0
press_ball $((r1[0] % 4 + 1))

# A user's first game end finds no score file yet: a warning says so; it is answered.
for _ in $(seq 20); do
  box=$(xdotool search --onlyvisible --name "KritiK" 2>/dev/null | head -n 1)
  [[ -n $box ]] && break
  sleep 0.1
done
if [[ -n $box ]]; then
  echo "note: the first game end warned about the missing score file"
  xdotool windowfocus "$box" 2>/dev/null
  sleep 0.2
  xdotool key Return
  sleep 0.5
fi

# 30 reaches the default table (lowest 20): the name box asks for a name.
name=Debtester
xdotool windowfocus "$board" 2>/dev/null
click_at 128 156  # the name box
xdotool key ctrl+a
xdotool type --delay 40 "$name"
xdotool key Return

scorefile=$home/.local/share/tessala/score.dat
for _ in $(seq 100); do
  [[ -s $scorefile ]] && break
  sleep 0.1
done
[[ -s $scorefile ]] && r=present || r=missing
check "score file in the user's data folder" present "$r"
check "the entry at rank 10" "\"$name\",30" "$(sed -n '10p' "$scorefile" 2>/dev/null | tr -d '\r')"
[[ -e /usr/lib/tessala/score.dat ]] && r=written || r=untouched
check "the program's folder" untouched "$r"
import -window root "$work/shots/final.png" 2>/dev/null

kill -0 "$program_pid" 2>/dev/null && r=running || r=ended
check "the program after the game" running "$r"
kill "$program_pid" 2>/dev/null
wait "$program_pid" 2>/dev/null
program_pid=''

# The ball tones and the splash sound went through the mixer into the disk driver's file.
size=$(stat -c %s "$audio" 2>/dev/null || echo 0)
nonzero=$(tr -d '\000' <"$audio" 2>/dev/null | wc -c)
echo "audio file: $size bytes, $nonzero of them non-zero"
((nonzero > 10000)) && r=sound || r=silence
check "the disk audio file" sound "$r"

# --- Removal -----------------------------------------------------------------------------------
kill "$server_pid" 2>/dev/null
wait "$server_pid" 2>/dev/null
server_pid=''
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tessala >"$work/remove.log" 2>&1 && r=removed || r=failed
installed=''
check "apt-get remove tessala" removed "$r"
[[ -e /usr/lib/tessala/tessala || -L /usr/games/tessala ]] && r=left || r=gone
check "installed files after removal" gone "$r"

if ((failures)); then
  echo "$failures check(s) failed (logs and screenshots in $work)"
  exit 1
fi
rm -rf "$work/shots"  # kept only when something failed
echo "all checks passed"
