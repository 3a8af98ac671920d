#!/usr/bin/env bash
# Builds Tessala in release mode and prints one table of its figures against their targets.
#
#   bench/run.sh [--runs N] [--build-dir DIR] [--displays FIRST-LAST] [--only PARTS]
#
# Every figure is the median of N runs (default 5; 3 for the long ones) with the smallest and
# largest run beside it. The in-process figures run on a private Xvfb at 800x600 with sound
# mixed by SDL's disk driver into /dev/null, so the mixer keeps real-time pace without a sound
# card. The start-up runs on a 1024x768 Xvfb and on Xorg with the dummy driver under openbox
# (both with 800x600 to switch to; Xorg needs root, the dummy driver and openbox, and is left
# out with its reason otherwise); the idle board on Xvfb, switched at 1024x768 and scaled at
# 3840x2160 with QT_SCALE_FACTOR=2. X servers take the first free display number of the range
# (default 120-169). Needs Xvfb. The build goes to <checkout>/build-bench unless --build-dir says
# otherwise; BENCH_RESULTS=FILE keeps the raw figures ("name value" a line). --only takes a
# comma-separated list of startup, board (the in-process figures) and idle; default all three.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$here/build-bench
runs=5
only=startup,board,idle
while (($#)); do
  case $1 in
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --build-dir) build=${2:?--build-dir needs a folder}; shift 2 ;;
    --only) only=${2:?--only needs a list}; shift 2 ;;
    --displays) export BENCH_DISPLAYS=${2:?--displays needs FIRST-LAST}; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
long_runs=$((runs < 3 ? runs : 3))
command -v Xvfb >/dev/null || { echo "run.sh: Xvfb is needed" >&2; exit 2; }

echo "building (release) in $build ..." >&2
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALA_TESTS=OFF -DTESSALA_BENCH=ON >/dev/null
cmake --build "$build" >/dev/null

scratch=$(mktemp -d)
source "$here/bench/xserver.sh"
load_pid='' bus_pid=''
cleanup() {
  [[ -n $load_pid ]] && kill "$load_pid" 2>/dev/null
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null
  stop_bench_servers
  rm -rf "$scratch"
}
trap cleanup EXIT
# A signal ends the script through its exit, so the servers started so far go with it.
trap 'exit 130' INT
trap 'exit 143' TERM
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
mkdir -m 700 "$scratch/run"
export XDG_RUNTIME_DIR=$scratch/run XDG_DATA_HOME=$scratch/data HOME=$scratch
# A session bus of its own, as a desktop session has one. Without it each X server would get one
# started on demand by the first program that asks (dbus-launch), and a program whose bus is
# gone can wait 25 s for an answer.
if command -v dbus-daemon >/dev/null; then
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$scratch/bus" 4>"$scratch/bus.pid"
  bus_pid=$(<"$scratch/bus.pid")
  DBUS_SESSION_BUS_ADDRESS=$(<"$scratch/bus")
  export DBUS_SESSION_BUS_ADDRESS
fi

results=${BENCH_RESULTS:-$scratch/results}
: >"$results"
# Runs a command that prints "name value" lines and files them under a suffix.
collect() {
  local suffix=$1; shift
  local out
  if ! out=$("$@" 2>"$scratch/errors"); then
    echo "run.sh: failed: $*" >&2
    grep -v '^CRITICAL' "$scratch/errors" | tail -n 5 >&2
    return 1
  fi
  awk -v s="$suffix" 'NF == 2 { print $1 s, $2 }' <<<"$out" >>"$results"
}
# One core kept busy by a second process, for the figures under load.
load_one_core() { (while :; do :; done) & load_pid=$!; }
unload() { kill "$load_pid" 2>/dev/null; wait "$load_pid" 2>/dev/null || true; load_pid=; }

# start_up SERVER: the start-up figures on the X server running now, filed under "_SERVER".
start_up() {
  local server=$1 bare program
  echo "start-up on $server ($runs runs after one left out) ..." >&2
  # The first start on a new server pays for what later ones find ready (the server's own
  # caches): one of each, not counted.
  "$build/tessala_startwatch" 400 300 c0c0c0 "$build/tessala_barewindow" >/dev/null 2>&1 || true
  "$build/tessala_startwatch" 800 600 - "$build/tessala" >/dev/null 2>&1 || true
  rm -f "$XDG_RUNTIME_DIR"/*.lock
  wait_desktop 1024x768 || true
  for _ in $(seq "$runs"); do
    # The same for a bare Qt Widgets window, just before: what the toolkit takes to show any
    # window on this server at this moment.
    collect "_bare_$server" "$build/tessala_startwatch" 400 300 c0c0c0 "$build/tessala_barewindow"
    bare=$(awk -v k="drawn_ms_bare_$server" '$1 == k { v = $2 } END { print v }' "$results")
    # The splash window: 400 x 300, on screen when its centre shows the button-face grey.
    collect "_$server" "$build/tessala_startwatch" 400 300 c0c0c0 "$build/tessala"
    program=$(awk -v k="drawn_ms_$server" '$1 == k { v = $2 } END { print v }' "$results")
    echo "splash_vs_bare_$server $(awk -v a="$program" -v b="$bare" 'BEGIN { print a / b }')" >>"$results"
    rm -f "$XDG_RUNTIME_DIR"/*.lock
    # The board: 800 x 600, mapped once the splash's three seconds are over.
    collect "_board_$server" "$build/tessala_startwatch" 800 600 - "$build/tessala"
    rm -f "$XDG_RUNTIME_DIR"/*.lock
    # A run that left the display switched would change the next one's start.
    wait_desktop 1024x768 || { echo "run.sh: the desktop stayed switched after a run on $server" >&2; exit 1; }
  done
}
# Waits (5 s at most) until the screen has the given size.
wait_desktop() {
  for _ in $(seq 100); do
    [[ $(xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) .*/\1/p') == "$1" ]] && return 0
    sleep 0.05
  done
  return 1
}

wanted() { [[ ,$only, == *,$1,* ]]; }

if wanted startup; then
  start_bench_xvfb 1024x768
  start_up xvfb
  stop_bench_servers
  if missing=$(xorg_dummy_missing) && [[ -n $missing ]]; then
    echo "start-up on Xorg with the dummy driver left out: $missing" >&2
  else
    mkdir "$scratch/xorg"
    start_bench_xorg "$scratch/xorg"
    start_up xorg
    stop_bench_servers
  fi
fi

# The in-process figures: a private Xvfb at the board's size.
if wanted board; then
  start_bench_xvfb 800x600
  echo "board load ($runs runs) ..." >&2
  for _ in $(seq "$runs"); do collect "" "$build/tessala_bench" load; done
  echo "press to frame and to sound ($runs runs) ..." >&2
  for _ in $(seq "$runs"); do collect "" "$build/tessala_bench" press 200; done
  echo "timer accuracy, idle and with one core loaded ($long_runs runs each) ..." >&2
  for _ in $(seq "$long_runs"); do
    collect "" "$build/tessala_bench" timing 8 8000
    collect "" "$build/tessala_bench" sleepfloor 8000
  done
  load_one_core
  for _ in $(seq "$long_runs"); do
    collect "_loaded" "$build/tessala_bench" timing 8 8000
    collect "_loaded" "$build/tessala_bench" sleepfloor 8000
  done
  unload
  echo "memory ($long_runs runs) ..." >&2
  for _ in $(seq "$long_runs"); do collect "" "$build/tessala_bench" memory; done
  echo "score file ($runs runs) ..." >&2
  for _ in $(seq "$runs"); do collect "" "$build/tessala_bench" scorefile 200; done
  echo "gamepads: none, one virtual pad, the same while away ($long_runs runs of 3 x 10 s) ..." >&2
  for _ in $(seq "$long_runs"); do collect "" "$build/tessala_bench" pads 10000; done
  stop_bench_servers
fi
# idle SUFFIX [VAR=VALUE...] -- IDLE-CPU ARGS: one run of idle-cpu.sh, on an Xvfb of its own.
idle() {
  local suffix=$1 out
  shift
  local env=()
  while [[ $1 != -- ]]; do env+=("$1"); shift; done
  shift
  # Its status is not used: it can end non-zero while cleaning up after it has printed its figures.
  out=$(env SDL_AUDIODRIVER=dummy DISPLAY= "${env[@]}" "$here/bench/idle-cpu.sh" "$@" 2>"$scratch/errors") || true
  grep -q '^cpu:' <<<"$out" || { echo "run.sh: idle-cpu.sh failed" >&2; tail -n 5 "$scratch/errors" >&2; exit 1; }
  awk -v s="$suffix" '/^cpu:/ { print "cpu_idle_pct" s, $4 }
    /^peak rss:/ { print "rss_peak_program_mib" s, $3 / 1024 }
    /^rss now:/ { print "rss_anon_mib" s, $4 / 1024; print "rss_file_mib" s, $7 / 1024; print "rss_shmem_mib" s, $10 / 1024 }' \
    <<<"$out" >>"$results"
}
if wanted idle; then
  echo "idle board over one attract cycle, switched at 1024x768 ($long_runs runs of 24 s) ..." >&2
  for _ in $(seq "$long_runs"); do idle "" -- --size 1024x768 "$build/tessala"; done
  echo "idle board, scaled at 3840x2160 with a scale of 2 ($long_runs runs of 24 s) ..." >&2
  for _ in $(seq "$long_runs"); do idle "_4k" QT_SCALE_FACTOR=2 TESSALA_PRESENTATION=scaled -- --size 3840x2160 --settle 5 "$build/tessala"; done
fi

# name | label | target (shown) | limit and sense for the verdict
table='
startup:drawn_ms_xvfb|Xvfb: process start to the splash window drawn (ms)|||
startup:map_ms_xvfb|  of which: the window mapped (ms)|||
startup:drawn_ms_bare_xvfb|  a bare Qt Widgets window in the same run, drawn (ms)|||
splash_vs_bare_xvfb|  the splash against the bare window, run by run (x)|<= 1.2|1.2 <=
startup:map_ms_board_xvfb|Xvfb: process start to the board window mapped (ms)|3000 to 3100|3000..3100
startup:drawn_ms_xorg|Xorg (dummy, openbox): process start to the splash drawn (ms)|||
startup:map_ms_xorg|  of which: the window mapped (ms)|||
startup:drawn_ms_bare_xorg|  a bare Qt Widgets window in the same run, drawn (ms)|||
splash_vs_bare_xorg|  the splash against the bare window, run by run (x)|<= 1.2|1.2 <=
startup:map_ms_board_xorg|Xorg: process start to the board window mapped (ms)|3000 to 3100|3000..3100
board_load_ms|board load step, construction included (ms)|< 50|50 <
board_first_frame_ms|board load to its first frame on screen (ms)|||
press_frame_p99_ms|press to the frame showing the ball bright, p99 (ms)|< 16|16 <
press_frame_p50_ms|  the same, median (ms)|||
press_sound_p99_ms|press to the first sample leaving the mixer, p99 (ms)|< 30|30 <
press_sound_p50_ms|  the same, median (ms)|||
playback_tick_dev_max_ms|playback ticks vs their 1000 ms schedule, max deviation (ms)|< 5|5 <
attract_tick_dev_max_ms|attract ticks vs their intervals, max deviation (ms)|< 5|5 <
playback_tick_dev_max_ms_loaded|playback ticks, one core loaded (ms)|< 5|5 <
attract_tick_dev_max_ms_loaded|attract ticks, one core loaded (ms)|< 5|5 <
sleep_floor_dev_max_ms|machine floor: a plain sleep wakes late by, max (ms)|||
sleep_floor_dev_p50_ms|  the same, median (ms)|||
sleep_floor_dev_max_ms_loaded|  the same, max, one core loaded (ms)|||
cpu_idle_pct|CPU, switched board at 1024x768, idle (% of a core)|< 1|1 <
cpu_playback_pct|CPU during a playback (% of a core)|||
rss_peak_program_mib|peak resident memory of the program, switched board idle (MiB)|< 50|50 <
rss_anon_mib|  at the end: private (MiB)|||
rss_file_mib|  at the end: mapped files (MiB)|||
rss_shmem_mib|  at the end: shared memory, the window pixels (MiB)|||
cpu_idle_pct_4k|CPU, scaled board at 3840x2160, scale 2, idle (% of a core)|||
rss_peak_program_mib_4k|peak resident memory, scaled board at 3840x2160, scale 2 (MiB)|||
rss_anon_mib_4k|  at the end: private (MiB)|||
rss_file_mib_4k|  at the end: mapped files (MiB)|||
rss_shmem_mib_4k|  at the end: shared memory, the window pixels (MiB)|||
rss_start_mib|resident memory, board up (MiB)|< 50|50 <
rss_50_rounds_mib|resident memory after 50 rounds (MiB)|< 50|50 <
rss_100_rounds_mib|  after a second game of 50 rounds (MiB)|not growing||
score_save_us|score file save (us)|< 16000|16000 <
score_load_us|score file load (us)|< 16000|16000 <
pads_none_cpu_pct|gamepads open, no pad (% of a core, with the bench loop)|< 0.5|0.5 <
pads_one_cpu_pct|  one virtual pad, read every 8 ms (% of a core)|||
pads_one_away_cpu_pct|  the same, another program has the keyboard (% of a core)|||
pads_check_cpu_us|  one read of the pads (us)|||
'
sed -i 's/^map_ms/startup:map_ms/; s/^drawn_ms/startup:drawn_ms/' "$results"


lscpu_model=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
echo
echo "Tessala benchmarks, $(date -u +%Y-%m-%d), $lscpu_model, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "median of $runs runs ($long_runs for timing, memory and idle CPU), with the smallest and largest run"
echo
printf '| %-62s | %10s | %10s | %10s | %-11s | %-4s |\n' "figure" "median" "min" "max" "target" "met"
printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..64})" "------------" "------------" "------------" "-------------" "------"
misses=0 unmeasured=0
while IFS='|' read -r key label target verdict; do
  [[ -z $key ]] && continue
  vals=$(awk -v k="$key" '$1 == k { print $2 }' "$results" | sort -g)
  count=$(grep -c . <<<"$vals" || true)
  if ((count == 0)); then  # a part left out (--only) or a server that is missing here
    unmeasured=$((unmeasured + 1))
    continue
  fi
  read -r med lo hi < <(awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }' <<<"$vals")
  met=
  if [[ $verdict == *..* ]]; then  # a range: LOW..HIGH, both included
    if awk -v m="$med" -v l="${verdict%..*}" -v h="${verdict#*..}" 'BEGIN { exit !(m >= l && m <= h) }'; then
      met=yes
    else
      met=NO; misses=$((misses + 1))
    fi
  elif [[ -n $verdict ]]; then
    read -r limit op <<<"$verdict"  # "L <": below L; "L <=": at most L
    if awk -v m="$med" -v l="$limit" -v op="$op" 'BEGIN { exit !(op == "<=" ? m <= l : m < l) }'; then
      met=yes
    else
      met=NO; misses=$((misses + 1))
    fi
  fi
  if [[ $key == rss_100_rounds_mib ]]; then
    r50=$(awk '$1 == "rss_50_rounds_mib" { print $2 }' "$results" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    if awk -v a="$med" -v b="$r50" 'BEGIN { exit !(a <= b + 1) }'; then met=yes; else met=NO; misses=$((misses + 1)); fi
  fi
  printf '| %-62s | %10.3f | %10.3f | %10.3f | %-11s | %-4s |\n' "$label" "$med" "$lo" "$hi" "$target" "$met"
done <<<"$table"
echo
((unmeasured)) && echo "$unmeasured figure(s) not measured in this run"
if ((misses)); then echo "$misses figure(s) miss their target"; else echo "every target met"; fi
