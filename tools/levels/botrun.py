"""Drives one level with the autopilot through the real game, headless, and says how it went.

The game runs as `stuntline --headless --script -` with a fresh data directory; this module talks to
its scripted driver over a pipe: the menu flow (garage, car, level), then the autopilot, then small
steps of game time while it watches the car, until the finish, the failure panel, a car that makes
no headway, or the time limit.

    from botrun import run_level
    r = run_level("build/release/src/stuntline", level=12, car=0)
    r.finished, r.time, r.coins, r.where

Used by tools/levels/bot_check.py (every car on every level) and tools/levels/make_levels_doc.py.
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
from contextlib import contextmanager
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "scenes"))
import levels as L  # noqa: E402
from scene_builder import Node  # noqa: E402

LEVELS_DIR = os.path.join(ROOT, "assets", "levels")
DEFAULT_BINARY = os.path.join(ROOT, "build", "release", "src", "stuntline")
STEP = 0.1            # seconds of game time between looks at the car
TIME_LIMIT = 240.0    # seconds of driving before a run counts as failed
NO_HEADWAY = 25.0     # seconds without getting further along the route: stuck


@dataclass
class Run:
    level: int
    car: int
    finished: bool = False
    time: float = 0.0         # seconds from the autopilot's start to the finish line
    coins: int = 0            # taken in the run
    coins_total: int = 0      # in the level
    falls: int = 0            # entries into fail zones
    checkpoint: str = ""      # the last checkpoint passed
    where: str = ""           # where it failed: the piece and the distance along the route
    fell_at: list = field(default_factory=list)  # where each fall began
    reason: str = ""          # why it failed (fell out, stuck, out of time, the game stopped)
    trace: list = field(default_factory=list)  # (time, position, distance along the route)
    coin_times: list = field(default_factory=list)  # when each coin was taken, seconds after the start


class LevelRoute:
    """A level's route as the builder lays it, with the piece each stretch belongs to."""

    def __init__(self, level):
        path = os.path.join(LEVELS_DIR, f"level{level:02d}.json")
        _, builder, info = L.load_level(path, level - 1, Node("Road"))
        self.info = info
        self.points = [p for p, _, _, _ in builder.route]
        self.along = [0.0]
        for a, b in zip(self.points, self.points[1:]):
            self.along.append(self.along[-1] + math.dist(a, b))
        self.marks = builder.piece_marks  # (route index where the piece begins, piece index, type)
        self.fail_zones = 1 + len(builder.fail_zones)
        self.coins = len(builder.coins)

    def locate(self, pos, near=0):
        """The route index closest to `pos`, searched a little behind and ahead of `near` (and
        everywhere when the car is far from there: put back at a checkpoint)."""
        def search(indices):
            best, best_d = near, float("inf")
            for i in indices:
                p = self.points[i]
                d = math.hypot(pos[0] - p[0], pos[2] - p[2]) + 0.5 * abs(pos[1] - p[1])
                if d < best_d:
                    best, best_d = i, d
            return best, best_d
        best, best_d = search(range(max(0, near - 8), min(len(self.points), near + 40)))
        if best_d > 15:
            best, best_d = search(range(len(self.points)))
        return best

    def piece_at(self, index):
        found = self.marks[0] if self.marks else (0, 0, "?")
        for m in self.marks:
            if m[0] <= index:
                found = m
        return found

    def describe(self, index):
        _, k, kind = self.piece_at(index)
        return f"piece {k} ({kind}), {self.along[index]:.0f} m of {self.along[-1]:.0f} m"


def parse_value(text):
    text = text.strip()
    if text.startswith("("):
        return tuple(float(x) for x in text.strip("()").split(","))
    if text == "null":
        return None
    if text in ("true", "false"):
        return text == "true"
    if text.startswith('"'):
        return text.strip('"')
    try:
        return float(text)
    except ValueError:
        return text


class Game:
    """A headless game under the scripted driver, one command at a time."""

    def __init__(self, binary, data_dir):
        self.proc = subprocess.Popen([binary, "--headless", "--data-dir", data_dir, "--script", "-"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, bufsize=1)

    def send(self, *lines):
        self.proc.stdin.write("".join(line + "\n" for line in lines))
        self.proc.stdin.flush()

    def get(self, *refs):
        self.send(*(f"get {r}" for r in refs))
        out = []
        for r in refs:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError(f"the game stopped while asked for {r}")
            name, _, value = line.partition(" = ")
            if name != r:
                raise RuntimeError(f"asked for {r}, the game said {line.strip()}")
            out.append(parse_value(value))
        return out

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


@contextmanager
def headless_game(binary, prefix):
    """A Game with a fresh data directory of its own; both go when the block ends."""
    data_dir = tempfile.mkdtemp(prefix=prefix)
    try:
        game = Game(binary, data_dir)
        try:
            yield game
        finally:
            game.close()
    finally:
        shutil.rmtree(data_dir, ignore_errors=True)


def menu_to_level(level, car):
    """The player's way into a level: splash, garage, level selection, loading, start sequence."""
    return (["setpref PlayedLevel 40", "setpref newconsent 2", "advance 4.2", "press /Canvas/MainPanel/Play", "press /Canvas/CarPanel/Select",
             f"setpref Player {car}", f"call Main.selectLevel {level}", "advance 5.2"]
            + (["call LevelLoading.SkipButtonCamAnim"] if level == 1 else []) + ["advance 3"])


def run_level(binary=DEFAULT_BINARY, level=1, car=0, time_limit=TIME_LIMIT, keep_trace=False, keys=False):
    """`keys`: the autopilot drives as with a keyboard (every control fully on or off, tapped)."""
    route = LevelRoute(level)
    run = Run(level, car, coins_total=route.coins)
    root = f"/Levels/Level{level}"
    zones = [f"{root}/FailZones/FailZone{k}#failed.failIndex" for k in range(1, route.fail_zones + 1)]
    with headless_game(binary, "stuntline-bot-") as game:
        try:
            game.send(*menu_to_level(level, car), "autopilot keys" if keys else "autopilot")
            index, best, best_at, t = 0, 0, 0.0, 0.0
            falling_from, settled = None, 0.0
            while True:
                game.send(f"advance {STEP}")
                t += STEP
                done, failed, pos, coins, *falls = game.get(f"{root}/Finish/Effect.active", "/Canvas/FailPanel.active",
                                                            "LevelLoading.player.position", "GamePlay.collectableValue",
                                                            *zones)
                index = route.locate(pos, index)
                if pos[1] < route.points[index][1] - 3 and falling_from is None:
                    falling_from = index
                elif pos[1] > route.points[index][1] - 1:
                    falling_from = None
                if int(sum(falls)) > run.falls:
                    run.fell_at.append(route.describe(falling_from if falling_from is not None else index))
                    falling_from = None
                    # Put back at a checkpoint a moment later: headway counts afresh from there.
                    best, best_at, settled = 0, t, t + 1.5
                run.coin_times += [round(t, 2)] * max(0, int(coins) - run.coins)
                run.coins, run.falls = int(coins), int(sum(falls))
                if keep_trace:
                    run.trace.append((round(t, 2), pos, round(route.along[index], 1)))
                if done:
                    # Across the line: the complete panel follows a second later (the win camera's wait).
                    run.time = round(t, 1)
                    game.send("advance 1.2")
                    run.finished, = game.get("/Canvas/CompletePanel.active")
                    if not run.finished:
                        run.reason = "crossed the line but no complete panel came"
                    break
                if index > best and t >= settled:
                    best, best_at = index, t
                if failed:
                    run.reason = "failed the level (fell too often)"
                    break
                if t - best_at > NO_HEADWAY:
                    run.reason = f"stuck for {NO_HEADWAY:.0f} s"
                    index = best
                    break
                if t >= time_limit:
                    run.reason = f"out of time ({time_limit:.0f} s)"
                    break
            if not run.finished:
                run.time = round(t, 1)
            cp, = game.get("LevelLoading.checkPoint")
            if cp:
                run.checkpoint, = game.get("LevelLoading.checkPoint.name")
            if not run.finished:
                run.where = route.describe(index) + (f", {run.falls} falls" if run.falls else "")
        except RuntimeError as e:
            run.reason = str(e)
    return run


if __name__ == "__main__":
    import argparse
    ap = argparse.ArgumentParser(description="drive one level with the autopilot")
    ap.add_argument("level", type=int)
    ap.add_argument("car", type=int, nargs="?", default=0)
    ap.add_argument("--binary", default=DEFAULT_BINARY)
    ap.add_argument("--trace", action="store_true", help="print the car's position every step")
    ap.add_argument("--keys", action="store_true", help="drive as with a keyboard")
    a = ap.parse_args()
    r = run_level(a.binary, a.level, a.car, keep_trace=a.trace, keys=a.keys)
    for step in r.trace:
        print(*step)
    print(f"level {r.level} car {r.car}: " + (f"finished in {r.time} s" if r.finished else f"failed: {r.reason} at {r.where}")
          + f", coins {r.coins}/{r.coins_total}, falls {r.falls}, last checkpoint {r.checkpoint or '-'}")
    for place in r.fell_at:
        print(f"  fell at {place}")
