#!/usr/bin/env python3
"""Screenshots of the game in windows of three shapes, 720 pixels high: 16:9 (1280x720), a 19.5:9
phone (1560x720) and a 4:3 tablet (960x720). For each: the main menu, the garage and level 2 a few
seconds into the drive, side by side in docs/screenshots/shape-WxH.png.

    python3 tools/levels/shape_screenshots.py   [--binary build/release/src/stuntline] [--out DIR]
    python3 tools/levels/shape_screenshots.py --safe-area 0,0,0,40   (a phone's home bar)

Needs xvfb-run and ImageMagick's convert.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from botrun import DEFAULT_BINARY, ROOT, menu_to_level  # noqa: E402

SIZES = [(1280, 720), (1560, 720), (960, 720)]


def run(binary, size, lines, tmp, extra):
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 2000x1200x24", binary, "--data-dir", tmp, "--windowed",
           f"{size[0]}x{size[1]}", *extra, "--script", "-"]
    done = subprocess.run(cmd, input="\n".join(lines) + "\n", text=True, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    if done.returncode != 0:
        raise SystemExit(f"the window run failed (exit {done.returncode}):\n{done.stdout[-2000:]}")


def shoot(binary, size, out, extra):
    name = f"{size[0]}x{size[1]}"
    with tempfile.TemporaryDirectory() as tmp:
        menu, garage, level = (os.path.join(tmp, f"{k}.png") for k in ("menu", "garage", "level"))
        # Scenes load in wall time in a window: generous pauses, in game time, for a busy machine.
        run(binary, size, ["advance 4.2", "advance 3", f"screenshot {menu}", "press /Canvas/MainPanel/Play",
                           "advance 1.5", f"screenshot {garage}"], tmp, extra)
        lines = menu_to_level(2, 0)
        k = lines.index("advance 5.2")
        lines = lines[:k] + ["advance 8"] + lines[k + 1:] + ["autopilot", "advance 4", f"screenshot {level}"]
        run(binary, size, lines, tmp, extra)
        target = os.path.join(out, f"shape-{name}.png")
        subprocess.run(["convert", menu, garage, level, "-resize", "50%", "+append", target], check=True)
    print(f"wrote {os.path.relpath(target, ROOT)}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", default=DEFAULT_BINARY)
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "screenshots"))
    ap.add_argument("--safe-area", help="passed on to the game: L,T,R,B window pixels")
    a = ap.parse_args()
    extra = ["--safe-area", a.safe_area] if a.safe_area else []
    os.makedirs(a.out, exist_ok=True)
    for size in SIZES:
        shoot(a.binary, size, a.out, extra)


if __name__ == "__main__":
    main()
