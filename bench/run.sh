#!/usr/bin/env bash
# Builds Tessala in release mode and prints one table of its figures against their targets.
#
#   bench/run.sh [--runs N] [--build-dir DIR]
#
# Every figure is the median of N runs (default 5; 3 for the long ones) with the smallest and
# largest run beside it. Everything runs on a private Xvfb at 800x600 with sound mixed by SDL's
# disk driver into /dev/null, so the mixer keeps real-time pace without a sound card.
# Needs Xvfb. The build goes to <checkout>/build-bench unless --build-dir says otherwise;
# BENCH_RESULTS=FILE keeps the raw figures ("name value" a line).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$here/build-bench
runs=5
while (($#)); do
  case $1 in
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --build-dir) build=${2:?--build-dir needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
long_runs=$((runs < 3 ? runs : 3))
command -v Xvfb >/dev/null || { echo "run.sh: Xvfb is needed" >&2; exit 2; }

echo "building (release) in $build ..." >&2
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALA_TESTS=OFF -DTESSALA_BENCH=ON >/dev/null
cmake --build "$build" >/dev/null

scratch=$(mktemp -d)
for n in $(seq 120 169); do [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break; done
Xvfb ":$n" -screen 0 800x600x24 -br -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
load_pid=
cleanup() {
  [[ -n $load_pid ]] && kill "$load_pid" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.05; done
export DISPLAY=:$n QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
mkdir -m 700 "$scratch/run"
export XDG_RUNTIME_DIR=$scratch/run XDG_DATA_HOME=$scratch/data HOME=$scratch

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

echo "start-up ($runs runs) ..." >&2
for _ in $(seq "$runs"); do
  # The splash window: 400 x 300, on screen when its centre shows the button-face grey.
  collect "" "$build/tessala_startwatch" 400 300 c0c0c0 "$build/tessala"
  rm -f "$XDG_RUNTIME_DIR"/*.lock
  # The same for a bare Qt Widgets window: what the toolkit takes to show any window.
  collect "_bare" "$build/tessala_startwatch" 400 300 c0c0c0 "$build/tessala_barewindow"
  # The board: 800 x 600, mapped once the splash's three seconds are over.
  collect "_board" "$build/tessala_startwatch" 800 600 - "$build/tessala"
  rm -f "$XDG_RUNTIME_DIR"/*.lock
done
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
echo "idle board over one attract cycle ($long_runs runs of 24 s) ..." >&2
for _ in $(seq "$long_runs"); do
  # It runs the program on an Xvfb of its own. Its status is not used: it can end non-zero
  # while cleaning up after it has printed its figures.
  out=$(SDL_AUDIODRIVER=dummy DISPLAY= "$here/bench/idle-cpu.sh" "$build/tessala" 2>"$scratch/errors") || true
  grep -q '^cpu:' <<<"$out" || { echo "run.sh: idle-cpu.sh failed" >&2; tail -n 5 "$scratch/errors" >&2; exit 1; }
  awk '/^cpu:/ { print "cpu_idle_pct", $4 } /^peak rss:/ { print "rss_peak_program_mib", $3 / 1024 }' <<<"$out" >>"$results"
done

# name | label | target (shown) | limit and sense for the verdict
table='
startup:drawn_ms|start-up: process start to the splash window drawn (ms)|< 80|80 <
startup:map_ms|  of which: the window mapped (ms)|||
startup:drawn_ms_bare|  a bare Qt Widgets window in the same run, drawn (ms)|||
startup:map_ms_board|start-up: process start to the board window mapped (ms)|3000 to 3300|3000..3300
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
cpu_idle_pct|CPU, board idle over one 23.6 s attract cycle (% of a core)|< 1|1 <
cpu_playback_pct|CPU during a playback (% of a core)|||
rss_peak_program_mib|peak resident memory of the program, idle (MiB)|< 50|50 <
rss_start_mib|resident memory, board up (MiB)|< 50|50 <
rss_50_rounds_mib|resident memory after 50 rounds (MiB)|< 50|50 <
rss_100_rounds_mib|  after a second game of 50 rounds (MiB)|not growing||
score_save_us|score file save (us)|< 16000|16000 <
score_load_us|score file load (us)|< 16000|16000 <
'
sed -i 's/^map_ms/startup:map_ms/; s/^drawn_ms/startup:drawn_ms/' "$results"

lscpu_model=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
echo
echo "Tessala benchmarks, $(date -u +%Y-%m-%d), $lscpu_model, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "median of $runs runs ($long_runs for timing, memory and idle CPU), with the smallest and largest run"
echo
printf '| %-62s | %10s | %10s | %10s | %-11s | %-4s |\n' "figure" "median" "min" "max" "target" "met"
printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..64})" "------------" "------------" "------------" "-------------" "------"
misses=0
while IFS='|' read -r key label target verdict; do
  [[ -z $key ]] && continue
  vals=$(awk -v k="$key" '$1 == k { print $2 }' "$results" | sort -g)
  count=$(grep -c . <<<"$vals" || true)
  if ((count == 0)); then
    printf '| %-62s | %10s | %10s | %10s | %-11s | %-4s |\n' "$label" "-" "-" "-" "$target" "?"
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
    read -r limit _ <<<"$verdict"
    if awk -v m="$med" -v l="$limit" 'BEGIN { exit !(m < l) }'; then met=yes; else met=NO; misses=$((misses + 1)); fi
  fi
  if [[ $key == rss_100_rounds_mib ]]; then
    r50=$(awk '$1 == "rss_50_rounds_mib" { print $2 }' "$results" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    if awk -v a="$med" -v b="$r50" 'BEGIN { exit !(a <= b + 1) }'; then met=yes; else met=NO; misses=$((misses + 1)); fi
  fi
  printf '| %-62s | %10.3f | %10.3f | %10.3f | %-11s | %-4s |\n' "$label" "$med" "$lo" "$hi" "$target" "$met"
done <<<"$table"
echo
if ((misses)); then echo "$misses figure(s) miss their target"; else echo "every target met"; fi
