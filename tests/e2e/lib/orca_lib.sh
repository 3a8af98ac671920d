# For the runs with the screen reader Orca, on top of lib.sh: a session bus and the accessibility
# bus of the run's own, a speech server that plays into nothing, and Orca logging what it says.
# Sourced, not run.

launcher=/usr/libexec/at-spi-bus-launcher
log=$work/orca.log

# need_orca: skips the run (status 77) when Orca or what it needs is missing.
need_orca() {
  local t
  for t in Xvfb xdotool openbox dbus-daemon orca speech-dispatcher "$launcher"; do
    command -v "$t" >/dev/null || { echo "SKIP: $t is missing"; exit 77; }
  done
  [[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ]] || { echo "SKIP: speech-dispatcher-espeak-ng is missing"; exit 77; }
}

# start_orca: the buses, the speech server and Orca, on $DISPLAY; sets $orca (its pid). Every
# program started after it is on the same buses. Call hear "Screen reader on" to wait for it.
start_orca() {
  start_buses "$launcher"

  # The speech server with its espeak-ng voice, played into libao's null output: the machine has no
  # sound device, and a server that cannot play would hold Orca with it. (A generic module whose
  # command does nothing is no silent synthesiser: speech-dispatcher 0.11 and it wait on each other
  # for good when an utterance is cut short.) Its socket is in the run's own runtime folder.
  spd=$XDG_CONFIG_HOME/speech-dispatcher
  mkdir -p "$spd/modules"
  printf '%s\n' 'AudioOutputMethod "libao"' 'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"' \
    'DefaultModule "espeak-ng"' >"$spd/speechd.conf"
  : >"$spd/modules/espeak-ng.conf"
  echo "default_driver=null" >"$HOME/.libao"
  speech-dispatcher --run-single --timeout 0 --config-dir "$spd" --log-dir "$work" >"$work/speechd.out" 2>&1 &
  pids+=($!)
  # Orca would start a server of its own if it came first.
  for _ in $(seq 600); do [[ -S $XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock ]] && break; sleep 0.1; done
  [[ -S $XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock ]] || fail "the speech server did not start"

  # Orca with preferences of its own (nothing to set up), logging every utterance. Orca writes its
  # log through a buffer it never flushes, so that the last lines would wait for more to come: the
  # log is opened line by line instead.
  orca_program=$(command -v orca)
  /usr/bin/python3 -c '
import builtins, runpy, sys
log = sys.argv[1]
plain_open = builtins.open
def open_lines(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        return plain_open(file, mode, 1)
    return plain_open(file, mode, *args, **kwargs)
builtins.open = open_lines
sys.argv = [sys.argv[2], "--user-prefs", sys.argv[3], "--debug-file", log]
runpy.run_path(sys.argv[0], run_name="__main__")
  ' "$log" "$orca_program" "$work/orca-prefs" >"$work/orca.out" 2>&1 &
  orca=$!
  pids+=("$orca")
}

# said_after LINE TEXT LIMIT_MS: the number of the first log line after LINE that says TEXT (a
# fixed string); fails when Orca has not said it within the limit.
said_after() {
  local deadline=$(($(now_ms) + $3)) n
  while (($(now_ms) < deadline)); do
    n=$(grep -a -n -F "SPEECH OUTPUT: " "$log" 2>/dev/null | awk -F: -v from="$1" '$1 > from' | grep -a -F -- "$2" | head -n1 | cut -d: -f1 || true)
    [[ -n $n ]] && { echo "$n"; return 0; }
    kill -0 "$orca" 2>/dev/null || fail "Orca ended"
    sleep 0.1
  done
  fail "Orca did not say \"$2\" (after log line $1) within $3 ms"
}
# hear TEXT: waits for TEXT after the last thing heard, and moves on past it.
heard=0
hear() {
  heard=$(said_after "$heard" "$1" 60000)
  note "Orca said: $1"
}

