#!/usr/bin/env python3
"""Every car on every level with the autopilot, headless, through the real menu and level flow;
prints a table of who finished (and in what time) and where the others failed.

    python3 tools/levels/bot_check.py [--cars 0-9] [--levels 1-40] [--jobs 6] [--binary PATH]
                                      [--keys] [--json FILE]

--keys: the autopilot drives as with a keyboard (each control fully on or off, tapped no faster
than a finger, a reaction time late): what a person at the keys can do.

Exit status 1 when any run did not finish. scripts/botcheck builds the release game and runs this.
"""

import argparse
import json
import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from botrun import DEFAULT_BINARY, run_level  # noqa: E402


def numbers(text, lo, hi):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        try:
            first, last = int(a), int(b or a)
        except ValueError:
            raise argparse.ArgumentTypeError(f"'{text}' is not a list of numbers like 1-5,8")
        if not lo <= first <= last <= hi:
            raise argparse.ArgumentTypeError(f"'{part}' is outside {lo}-{hi}")
        out.extend(range(first, last + 1))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--cars", type=lambda s: numbers(s, 0, 9), default=list(range(10)))
    ap.add_argument("--levels", type=lambda s: numbers(s, 1, 40), default=list(range(1, 41)))
    ap.add_argument("--jobs", type=int, default=6, help="games at a time (default 6)")
    ap.add_argument("--binary", default=DEFAULT_BINARY)
    ap.add_argument("--keys", action="store_true", help="drive as with a keyboard")
    ap.add_argument("--json", help="also write every run's result to this file")
    a = ap.parse_args()
    if not os.access(a.binary, os.X_OK):
        sys.exit(f"no game at {a.binary}: build it first (cmake --build build/release)")

    started = time.monotonic()
    jobs = [(level, car) for level in a.levels for car in a.cars]
    with ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        runs = list(pool.map(lambda job: run_level(a.binary, job[0], job[1], keys=a.keys), jobs))
    results = {(r.level, r.car): r for r in runs}

    print("level | " + " | ".join(f"car {c}" for c in a.cars))
    print("---|" + "|".join("---" for _ in a.cars))
    for level in a.levels:
        cells = []
        for car in a.cars:
            r = results[(level, car)]
            cell = f"{r.time:.1f} s" if r.finished else "FAIL"
            if r.falls:
                cell += f" ({r.falls} fall{'s' if r.falls > 1 else ''})"
            cells.append(cell)
        print(f"{level} | " + " | ".join(cells))
    failures = [r for r in runs if not r.finished]
    finished = len(runs) - len(failures)
    print(f"\n{finished} of {len(runs)} runs finished ({time.monotonic() - started:.0f} s)")
    for car in a.cars:
        mine = [results[(level, car)] for level in a.levels]
        done = [r for r in mine if r.finished]
        print(f"car {car}: {len(done)}/{len(mine)} finished" +
              (f", {sum(r.time for r in done):.0f} s in all, {sum(r.coins for r in done)} coins" if done else ""))
    for r in failures:
        print(f"level {r.level} car {r.car}: {r.reason} at {r.where}; last checkpoint {r.checkpoint or '-'}")
    falls = [(r, place) for r in runs for place in r.fell_at]
    if falls:
        print(f"\n{len(falls)} falls:")
        for r, place in falls:
            print(f"level {r.level} car {r.car}: fell at {place}")
    if a.json:
        with open(a.json, "w") as f:
            json.dump([{k: v for k, v in vars(r).items() if k != "trace"} for r in runs], f, indent=1)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
