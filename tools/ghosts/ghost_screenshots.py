#!/usr/bin/env python3
"""Screenshots of the ghost as a player sees it, in a window under xvfb: the autopilot sets a best time
on a level (kept with its drive), then RACE GHOST races it: the ghost beside the car (ghost.png), a
split time at the checkpoint (split.png) and the complete panel with the gap (complete_gap.png).
It prints what the game logged about the drive, so a best that was kept without its ghost shows.

    python3 tools/ghosts/ghost_screenshots.py [--level 2] [--binary build/debug/src/stuntline] [--out DIR]

It runs in real time and needs xvfb-run.
"""

import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "levels"))
from botrun import menu_to_level  # noqa: E402


class Window:
    def __init__(self, binary, data_dir):
        self.proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", binary, "--data-dir", data_dir,
                                      "--script", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(self, *lines):
        for line in lines:
            self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def ask(self, line, prefix):
        self.send(line)
        while True:
            answer = self.proc.stdout.readline()
            if not answer:
                raise SystemExit("the game stopped")
            if answer.startswith(prefix):
                return answer.strip()

    def get(self, ref):
        return self.ask("get " + ref, ref + " = ").split(" = ", 1)[1]

    def wait_until(self, ref, value, step=0.2, limit=300):
        for _ in range(int(limit / step)):
            if self.get(ref) == value:
                return True
            self.send(f"advance {step}")
        return False

    def close(self):
        self.proc.stdin.close()
        rest = self.proc.stdout.read()
        self.proc.wait()
        return rest


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--level", type=int, default=2)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "debug", "src", "stuntline"))
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "screenshots"))
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    data_dir = tempfile.mkdtemp(prefix="stuntline-ghosts-")
    w = Window(a.binary, data_dir)
    lines = menu_to_level(a.level, 0)
    k = lines.index("advance 5.2")
    w.send(*lines[:k], "advance 5.2")
    for _ in range(120):
        if w.ask("scene", "scene = ") == 'scene = "GamePlay"':
            break
        w.send("advance 0.5")
    w.send(*lines[k + 1:], "autopilot keys")
    win = "/Canvas/CompletePanel.active"
    if not w.wait_until(win, "true", step=0.5):
        raise SystemExit("the autopilot did not finish the level")
    w.send("advance 1.5")
    print(w.ask(f"pref BestTime{a.level}", f"BestTime{a.level} = "))
    w.send("log 60", "scene")
    log = []
    while True:
        line = w.proc.stdout.readline()
        if not line or line.startswith("scene = "):
            break
        log.append(line.rstrip())
    for line in log:
        if "ghost" in line.lower() or "replay" in line or "drive" in line:
            print("  " + line)

    # Raced: the car starts a moment after the ghost did (the first run stood a little longer at the
    # start), so the ghost is just ahead of it.
    w.send("press /Canvas/CompletePanel/Card/RaceGhost")
    if not w.wait_until("/Canvas/HUD.active", "true", step=0.5):
        raise SystemExit("the level did not start again")
    print(w.ask("ghost", "ghost = "))
    w.send("advance 2.2", "autopilot keys", "advance 3.5", "screenshot " + os.path.join(a.out, "ghost.png"))
    if w.wait_until("/Canvas/HUD/TopBar/Clock/Split.active", "true", step=0.1, limit=120):
        w.send("screenshot " + os.path.join(a.out, "split.png"))
        print("split", w.get("/Canvas/HUD/TopBar/Clock/Split/Value.text"))
    if w.wait_until(win, "true", step=0.5):
        w.send("advance 1.5", "screenshot " + os.path.join(a.out, "complete_gap.png"))
        print("gap", w.get("/Canvas/CompletePanel/Card/Times/Gap.text"))
    w.close()


if __name__ == "__main__":
    main()
