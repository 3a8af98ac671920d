#!/usr/bin/python3
"""Times ball keys to their ball lit on the screen, in a game played by keys alone.

    keytime.py BALLWATCH ROUNDS T1 T2 T3 T4

Runs `BALLWATCH log T1..T4` (every change of the balls, flushed as it comes) and stamps each line
as it arrives. Starts a game with Space, watches each playback (the balls lit until none lights
for 1.5 s), and repeats it ball by ball with xdotool; a key's time runs from just before xdotool
is started to the arrival of its ball's "on" line. Prints the times' median, 90th percentile and
largest, and how long xdotool itself took (part of every time)."""
import statistics
import subprocess
import sys
import threading
import time

ballwatch, rounds, thresholds = sys.argv[1], int(sys.argv[2]), sys.argv[3:7]
lines = []  # (arrival, ball, on)
cond = threading.Condition()


def read(proc):
    for raw in proc.stdout:
        parts = raw.split()
        if len(parts) >= 3:
            with cond:
                lines.append((time.monotonic(), int(parts[1]), parts[2] == "on"))
                cond.notify_all()


def wait_for(pred, limit):
    deadline = time.monotonic() + limit
    with cond:
        while True:
            got = pred()
            if got is not None:
                return got
            left = deadline - time.monotonic()
            if left <= 0:
                sys.exit("keytime: nothing seen within %.0f s" % limit)
            cond.wait(min(left, 0.05))


def ons_since(i):
    return [(t, b) for (t, b, on) in lines[i:] if on]


def at_rest():
    state = {}
    for _, b, on in lines:
        state[b] = on
    return not any(state.values())


proc = subprocess.Popen([ballwatch, "log", *thresholds], stdout=subprocess.PIPE, text=True)
threading.Thread(target=read, args=(proc,), daemon=True).start()
time.sleep(0.5)
times, xdotool = [], []
try:
    with cond:
        mark = len(lines)
    subprocess.run(["xdotool", "key", "space"], check=True)
    for n in range(1, rounds + 1):
        # The playback: n balls, then 1.5 s without another.
        def played():
            ons = ons_since(mark)
            if len(ons) >= n and time.monotonic() - ons[-1][0] > 1.5 and at_rest():
                return [b for _, b in ons[-n:]]
            return None
        seq = wait_for(played, 60 + n)
        for b in seq:
            wait_for(lambda: True if at_rest() else None, 10)
            time.sleep(0.05)
            with cond:
                start = len(lines)
            t0 = time.monotonic()
            subprocess.run(["xdotool", "key", str(b)], check=True)
            t1 = time.monotonic()
            lit = wait_for(lambda: next((t for t, bb in ons_since(start) if bb == b), None), 10)
            times.append((lit - t0) * 1000)
            xdotool.append((t1 - t0) * 1000)
            with cond:
                mark = len(lines)
finally:
    proc.kill()

times.sort()
p90 = times[int(0.9 * (len(times) - 1))]
print("  %d keys: key to ball lit, median %.1f ms, p90 %.1f ms, largest %.1f ms (xdotool itself: median %.1f ms)"
      % (len(times), statistics.median(times), p90, times[-1], statistics.median(xdotool)))
