#!/usr/bin/python3
"""The browser build against the native one, in one run (scripts/bench web):

  - the autopilot over levels 1 to 5 headless (160 s of game time): browser wall time / native
    (goal: at most 2)
  - the first drawn frame and the first menu frame after navigation, download included, from a local
    server (goal: first frame under 3 s)
  - a level's frame time drawn at 1280x720: the browser's software WebGL2 against the desktop under
    llvmpipe (Xvfb), from --frame-stats
  - the compressed download (goal: under 6 MB)

Needs build/web (scripts/web) and a native release build (scripts/bench builds it).
"""
import gzip
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
from browser import Browser, Server  # noqa: E402

WEB = os.path.join(ROOT, "build", "web")
NATIVE = os.environ.get("STUNTLINE_NATIVE", os.path.join(ROOT, "build", "release", "src", "stuntline"))
GAME_SECONDS = 160


def native(args, window=False):
    with tempfile.TemporaryDirectory() as data:
        cmd = [NATIVE, "--data-dir", data, *args]
        if window:
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24"] + cmd
        t = time.monotonic()
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=600).stdout
        return time.monotonic() - t, out


def main():
    with Server(WEB) as server:
        # Autopilot, headless.
        wall_native, out = native(["--headless", "--autoplay", "1", "--seconds", str(GAME_SECONDS)])
        levels = len([line for line in out.splitlines() if re.match(r"level \d+: finished", line)])
        with Browser() as b:
            t = time.monotonic()
            page = b.open(server.url + f"?headless&autoplay=1&seconds={GAME_SECONDS}&nocache")
            page.wait_for_console(r"run ended", timeout=600)
            wall_web = time.monotonic() - t
        print(f"autopilot headless, {GAME_SECONDS} s of game ({levels} levels): native {wall_native:.2f} s, "
              f"browser {wall_web:.2f} s (page load included), ratio {wall_web / wall_native:.2f} (goal <= 2)")

        # First frames after navigation.
        with Browser() as b:
            t = time.monotonic()
            page = b.open(server.url + "?nocache")
            while not page.evaluate("!!(window.Module && Module.calledRun)"):
                page.pump(0.02)
            first = time.monotonic() - t
            page.wait_for_console(r'analytics event "Version_11"', timeout=60)
            menu = time.monotonic() - t
        print(f"first drawn frame {first:.2f} s after navigation (goal < 3 s); the menu {menu:.2f} s "
              f"(after the splash's 4 s)")

        # A level's frame time, drawn.
        def frame_ms(text):
            m = re.search(r"frame-stats scene=GamePlay\b[^\n]*", text)
            if not m:
                return "(no GamePlay figures)"
            f = dict(kv.split("=", 1) for kv in m.group(0).split()[1:] if "=" in kv)
            return (f"{f.get('frames', '?')} frames, {f.get('render_ms_avg', '?')} ms a frame on average, "
                    f"{f.get('render_ms_p95', '?')} ms at the 95th percentile")
        _, desk = native(["--windowed", "1280x720", "--scene", "GamePlay", "--seconds", "20", "--frame-stats"],
                         window=True)
        with Browser() as b:
            page = b.open(server.url + "?scene=GamePlay&seconds=20&frame-stats&nocache", viewport=(1280, 720))
            page.wait_for_console(r"run ended", timeout=300)
            web = "\n".join(page.console)
        print("frame times, level scene at 1280x720:")
        print("  desktop llvmpipe: " + frame_ms(desk))
        print("  browser SwiftShader: " + frame_ms(web))

    # Download size.
    total = 0
    for name in sorted(os.listdir(WEB)):
        path = os.path.join(WEB, name)
        if os.path.isfile(path):
            size = len(gzip.compress(open(path, "rb").read(), 9))
            total += size
            print(f"  {name:24} {os.path.getsize(path) / 1e6:6.2f} MB, gzipped {size / 1e6:5.2f} MB")
    print(f"download, gzipped: {total / 1e6:.2f} MB (goal < 6 MB)")


if __name__ == "__main__":
    main()
