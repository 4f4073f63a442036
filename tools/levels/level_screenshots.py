#!/usr/bin/env python3
"""Screenshots of levels as a player sees them: the autopilot drives the cheapest car in a window
(under xvfb), and the chase camera's view is taken at the start, a third and two thirds of the way,
and on the complete panel; the four go side by side into docs/screenshots/levelN.png.

    python3 tools/levels/level_screenshots.py 1 3 4 13 ...   [--binary build/release/src/stuntline]

It runs in real time (a level takes as long as it is driven) and needs xvfb-run and ImageMagick's
convert.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from botrun import DEFAULT_BINARY, ROOT, menu_to_level, run_level  # noqa: E402

OUT = os.path.join(ROOT, "docs", "screenshots")


def shoot(binary, level, car=0):
    # The drive's length from a headless run first: the window's shots are spread over it.
    took = run_level(binary, level, car)
    if not took.finished:
        raise SystemExit(f"level {level}: the autopilot did not finish it ({took.reason}); no screenshots")
    with tempfile.TemporaryDirectory() as tmp:
        shots = [os.path.join(tmp, f"{k}.png") for k in range(4)]
        lines = menu_to_level(level, car) + ["autopilot"]
        done = 0.0
        for at, shot in zip((0.8, took.time / 3, 2 * took.time / 3, took.time + 2.0), shots):
            # Level 1's tutorial panel comes up at the end of its fly-over: a player closes it.
            lines += [f"advance {at - done:.2f}"] + (["call LevelLoading.closeDemo"] if level == 1 else [])
            lines += [f"screenshot {shot}"]
            done = at
        script = os.path.join(tmp, "script.txt")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", binary, "--data-dir", tmp, "--script", script],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        target = os.path.join(OUT, f"level{level}.png")
        subprocess.run(["convert", *shots, "-resize", "50%", "+append", target], check=True)
    print(f"wrote {os.path.relpath(target, ROOT)}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("levels", type=int, nargs="+")
    ap.add_argument("--binary", default=DEFAULT_BINARY)
    a = ap.parse_args()
    for n in a.levels:
        if not 1 <= n <= 40:
            sys.exit(f"there is no level {n}: levels are 1 to 40")
        shoot(a.binary, n)


if __name__ == "__main__":
    main()
