#!/usr/bin/env python3
"""Screenshots of the garage with each of the ten cars on its turntable, in a 1280x720 window under
xvfb, and the ten side by side in docs/screenshots/garage_cars.png (ImageMagick's montage). The
garage opens on the best car owned (on a fresh save the last one); shot N is N presses of › later.
The sheet shows the turntable of each shot.

    python3 tools/cars/garage_screenshots.py [--binary build/debug/src/stuntline] [--shots DIR] [--cars 0 3 9]

The single shots stay in DIR (a scratch folder by default).
"""

import argparse
import os
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def shot(binary, car, out, turn):
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "script.txt")
        with open(script, "w") as f:
            f.write("advance 4.5\npress /Canvas/MainPanel/Play\nadvance 1.5\n")
            f.write("press /Canvas/CarPanel/NextCar\nadvance 1.2\n" * car)
            f.write(f"advance {turn}\n")
        path = os.path.join(out, f"garage_car{car}.png")
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", binary, "--windowed", "1280x720",
                        "--data-dir", os.path.join(tmp, "data"), "--script", script, "--screenshot", path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "debug", "src", "stuntline"))
    ap.add_argument("--shots", default=os.path.join(tempfile.gettempdir(), "stuntline-garage"))
    ap.add_argument("--sheet", default=os.path.join(ROOT, "docs", "screenshots", "garage_cars.png"))
    ap.add_argument("--cars", type=int, nargs="*", default=list(range(10)))
    ap.add_argument("--turn", type=float, default=1.5, help="seconds the turntable turns before the shot")
    a = ap.parse_args()
    os.makedirs(a.shots, exist_ok=True)
    with ThreadPoolExecutor(4) as pool:
        paths = list(pool.map(lambda c: shot(a.binary, c, a.shots, a.turn), a.cars))
    for p in paths:
        print(p)
    if len(paths) == 10:
        # The turntable and its car, from each shot.
        crops = [p[:-4] + "_car.png" for p in paths]
        for p, c in zip(paths, crops):
            subprocess.run(["convert", p, "-crop", "600x330+520+270", "+repage", "-resize", "480x264", c], check=True)
        subprocess.run(["montage", *crops, "-tile", "5x2", "-geometry", "+2+2", a.sheet], check=True)
        print(a.sheet)


if __name__ == "__main__":
    main()
