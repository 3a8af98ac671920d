#!/usr/bin/env bash
# Idle cost of the board: CPU share and peak memory over one full swing of the attract animation.
#
#   bench/idle-cpu.sh [--settle S] [--size WxH] [--build-dir DIR] [PROGRAM]
#
# Runs PROGRAM (default: a release build in DIR, default <checkout>/build-release, built when
# missing or out of date) on a private Xvfb at 800x600 (or WxH; its display number from
# BENCH_DISPLAYS=FIRST-LAST, default 120-169), waits S seconds (default 4) for the
# splash to pass and the board to come up, then samples the process for 23.625 s, the length of
# one swing from the slowest pace to the fastest and back, so every pace is counted once.
# Prints the CPU time used as a share of one core, and the peak resident memory (VmHWM) with
# the resident memory at the end split into its private, file and shared-memory parts.
# Needs Xvfb. Sound goes to SDL's dummy driver unless SDL_AUDIODRIVER says otherwise; the rest of
# the environment (QT_SCALE_FACTOR, say) reaches the program as it is.
set -euo pipefail

cycle=23.625
settle=4
size=800x600
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$here/build-release
program=

while (($#)); do
  case $1 in
    --settle) settle=${2:?--settle needs seconds}; shift 2 ;;
    --size) size=${2:?--size needs WxH}; shift 2 ;;
    --build-dir) build_dir=${2:?--build-dir needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "idle-cpu: unknown option $1" >&2; exit 2 ;;
    *) program=$1; shift ;;
  esac
done

if [[ -z $program ]]; then
  if [[ ! -f $build_dir/CMakeCache.txt ]]; then
    cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALA_TESTS=OFF >/dev/null
  fi
  cmake --build "$build_dir" --target tessala >/dev/null
  program=$build_dir/tessala
fi
[[ -x $program ]] || { echo "idle-cpu: $program is not a program" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "idle-cpu: Xvfb is needed" >&2; exit 2; }

scratch=$(mktemp -d)
source "$here/bench/xserver.sh"
pid=
cleanup() {
  local status=$?
  if [[ -n $pid ]]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; fi
  stop_bench_servers
  rm -rf "$scratch"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
start_bench_xvfb "$size" || { echo "idle-cpu: Xvfb did not start" >&2; exit 1; }

# A runtime folder of its own, so a copy of the game already running elsewhere does not make
# this one refuse to start.
mkdir -m 700 "$scratch/run"
XDG_RUNTIME_DIR=$scratch/run SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
  "$program" >"$scratch/log" 2>&1 &
pid=$!

hz=$(getconf CLK_TCK)
# utime + stime of the program and of every process it started, in clock ticks.
cpu_ticks() {
  local total=0 todo=("$pid") p rest f
  while ((${#todo[@]})); do
    p=${todo[0]} todo=("${todo[@]:1}")
    { rest=$(<"/proc/$p/stat"); } 2>/dev/null || continue
    rest=${rest##*) }
    # After the command name: state is field 3, utime field 14 and stime field 15.
    read -r -a f <<<"$rest"
    total=$((total + f[11] + f[12]))
    for c in /proc/"$p"/task/*/children; do
      { read -r -a f <"$c"; } 2>/dev/null && todo+=("${f[@]}")
    done
  done
  echo "$total"
}
alive() { kill -0 "$pid" 2>/dev/null || { echo "idle-cpu: the program ended early: $(tail -n 3 "$scratch/log")" >&2; exit 1; }; }

sleep "$settle"
alive
c0=$(cpu_ticks) t0=$(date +%s.%N)
sleep "$cycle"
alive
c1=$(cpu_ticks) t1=$(date +%s.%N)
hwm=$(awk '/^VmHWM:/ {print $2, $3}' "/proc/$pid/status")
parts=$(awk '/^(RssAnon|RssFile|RssShmem):/ {printf "%s %s %s  ", $1, $2, $3}' "/proc/$pid/status")

awk -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v hwm="$hwm" -v parts="$parts" -v prog="$program" 'BEGIN {
  wall = t1 - t0
  printf "program:  %s\n", prog
  printf "window:   %.3f s (one swing of the attract animation)\n", wall
  printf "cpu:      %.2f s, %.2f %% of one core\n", c / hz, 100 * c / hz / wall
  printf "peak rss: %s\n", hwm
  printf "rss now:  %s\n", parts
}'
