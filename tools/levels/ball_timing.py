#!/usr/bin/env python3
"""Where the car is when each rolling ball crosses its path: drives levels with the autopilot through
the real game, headless, and watches every ball as well as the car.

    python3 tools/levels/ball_timing.py 3 11 24 [--car N] [--keys] [--binary PATH] [--json FILE]
    python3 tools/levels/ball_timing.py 24 --shoot Ball6 docs/screenshots/ball-page3.png [--at 2]

`--shoot BALL FILE` then drives the level once more in a window (under xvfb, 1280x720) and takes
the picture as that ball crosses the road's centre line, or `--at` metres short of it.

A ball that rolls across the road is timed where it crosses the road's centre line: "gap" is how far
ahead of the car (+) or behind it (-) that is at that moment, in metres and in seconds at the car's
speed then, and "pace" the same for a car that had held its speed from the ball's release (what the
level's layout sets; the autopilot then reacts). A ball that rolls down the road towards the car is
timed where the two meet: how far across they are from each other there. "near" is the closest the
ball's surface came to the car's centre, and "slowest" the car's lowest speed from the release to
the crossing (against its speed at the release): a ball the car had to brake for shows there.
"""

import argparse
import json
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from botrun import DEFAULT_BINARY, Game, LevelRoute, headless_game, menu_to_level  # noqa: E402
import levels as L  # noqa: E402

STEP = 0.05          # seconds of game time between looks
TIME_LIMIT = 200.0


class Ball:
    def __init__(self, root, group):
        trigger, ball, points = group.children
        self.name = group.name
        self.ref = f"{root}/Balls/{group.name}/Ball"
        self.mover = f"{root}/Balls/{group.name}/Trigger#RollingBall"
        self.trigger = trigger.position
        rolling = next(c for c in trigger.components if c["type"] == "RollingBall")
        self.speed = rolling["speed"]
        self.gravity = rolling["isGravity"]
        self.radius = ball.scale[0] / 2
        self.start = ball.position
        self.path = [p.position for p in points.children]
        self.samples = []    # (time, position)
        self.released = None
        self.alive = True


class Route:
    """The route as a polyline, for distance along it and offset across it (+ right)."""

    def __init__(self, points):
        self.points = points
        self.along = [0.0]
        for a, b in zip(points, points[1:]):
            self.along.append(self.along[-1] + math.dist(a, b))

    def place(self, pos, near=None):
        best = None
        lo, hi = 0, len(self.points) - 1
        if near is not None:
            lo, hi = max(0, near - 30), min(len(self.points) - 1, near + 60)
        for i in range(lo, hi):
            a, b = self.points[i], self.points[i + 1]
            dx, dz = b[0] - a[0], b[2] - a[2]
            px, pz = pos[0] - a[0], pos[2] - a[2]
            len2 = dx * dx + dz * dz
            t = max(0.0, min(1.0, (px * dx + pz * dz) / len2)) if len2 > 1e-9 else 0.0
            qx, qz, qy = a[0] + t * dx, a[2] + t * dz, a[1] + t * (b[1] - a[1])
            d = math.hypot(pos[0] - qx, pos[2] - qz) + 0.5 * abs(pos[1] - qy)
            if best is None or d < best[0]:
                seg = math.sqrt(len2) if len2 > 1e-9 else 0.0
                # Right of heading (dx, dz) is (dz, -dx) in this world (x right of z at heading 0).
                lat = ((pos[0] - qx) * dz - (pos[2] - qz) * dx) / seg if seg else 0.0
                best = (d, self.along[i] + t * math.dist(a, b), lat, i)
        return best[1], best[2], best[3]


def drive(binary, level, car, keys):
    route_info = LevelRoute(level)
    root = f"/Levels/Level{level}"
    _, builder, _ = L.load_level(os.path.join(route_info_dir(), f"level{level:02d}.json"), level - 1, L.Node("Road"))
    balls = [Ball(root, g) for g in builder.balls]
    car_trace = []  # (time, position, speed m/s)
    with headless_game(binary, "stuntline-balls-") as game:
        game.send(*menu_to_level(level, car), "autopilot keys" if keys else "autopilot")
        t = 0.0
        while t < TIME_LIMIT:
            game.send(f"advance {STEP}")
            t += STEP
            live = [b for b in balls if b.alive]
            refs = ["LevelLoading.player.position", "LevelLoading.player.speed", f"{root}/Finish/Effect.active"]
            for b in live:
                refs += [f"{b.ref}.position", f"{b.mover}.index", f"{b.mover}.dist", f"{b.ref}.activeInHierarchy"]
            values = game.get(*refs)
            pos, kmh, done = values[:3]
            car_trace.append((t, pos, kmh / 3.6))
            for k, b in enumerate(live):
                p, index, dist, active = values[3 + 4 * k: 7 + 4 * k]
                moved = math.dist(p, b.start) > 0.05
                if b.released is None and (moved or (not b.gravity and active)):
                    b.released = t - STEP / 2
                b.samples.append((t, p))
                # Destroyed with its group within a frame of reaching its last waypoint: look no more.
                if b.released is not None and index >= len(b.path) - 1 and 0 < dist < 1.0 + b.speed * STEP * 2 + 0.5:
                    b.alive = False
            if done:
                break
    return route_info, balls, car_trace


def route_info_dir():
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "levels")


def measure(level, route_info, balls, car_trace):
    route = Route(route_info.points)
    rows = []
    car_at = []  # (time, s, lat, speed, pos)
    near = None
    for t, pos, v in car_trace:
        s, lat, near = route.place(pos, near)
        car_at.append((t, s, lat, v, pos))

    def car_when(t):
        best = min(car_at, key=lambda c: abs(c[0] - t))
        return best

    for b in balls:
        row = {"level": level, "ball": b.name, "kind": "gravity" if b.gravity else "rolling", "speed": b.speed}
        lateral_start = route.place(b.start)[1]
        lateral_end = route.place(b.path[0])[1]
        row["across"] = abs(lateral_end - lateral_start) > 3  # it rolls across the road, not down it
        if b.released is None or not b.samples:
            row["result"] = "never released"
            rows.append(row)
            continue
        rel = car_when(b.released)
        row["release_at"] = round(rel[1], 1)
        row["release_speed"] = round(rel[3], 1)
        placed, prev, hit = [], None, None
        bnear = None
        for t, p in b.samples:
            if t < b.released:
                continue
            s, lat, bnear = route.place(p, bnear)
            placed.append((t, s, lat, p))
        closest = min((math.dist(p, car_when(t)[4]) - b.radius, t) for t, _, _, p in placed)
        row["near"] = round(closest[0], 1)
        for t, s, lat, p in placed:
            c = car_when(t)
            if row["across"]:
                key = lat
            else:
                key = s - c[1]
            if prev is not None and (key <= 0 < prev[0] or prev[0] <= 0 < key or key == 0):
                hit = (t, s, lat, c)
                break
            prev = (key, t)
        if hit is None:
            row["result"] = "did not cross" if row["across"] else "did not meet"
        else:
            t, s, lat, c = hit
            row["cross_at"] = round(s, 1)
            row["cross_time"] = round(t, 2)
            if row["across"]:
                gap = s - c[1]
                row["gap_m"] = round(gap, 1)
                row["gap_s"] = round(gap / max(c[3], 1.0), 2)
                pace = s - (rel[1] + rel[3] * (t - b.released))
                row["pace_m"] = round(pace, 1)
                row["pace_s"] = round(pace / max(rel[3], 1.0), 2)
            else:
                row["apart"] = round(abs(lat - c[2]), 1)
                row["after_s"] = round(t - b.released, 2)
            span = [x[3] for x in car_at if b.released <= x[0] <= t]
            row["slowest"] = round(min(span), 1) if span else round(c[3], 1)
        rows.append(row)
    return rows


def show(rows):
    print("level | ball | kind | released at (m, car m/s) | crosses at m | car then | at pace | near m | slowest m/s")
    print("---|---|---|---|---|---|---|---|---")
    for r in rows:
        kind = ("across" if r["across"] else "down the road") + (", dropped" if r["kind"] == "gravity" else "")
        if "cross_at" not in r:
            print(f"{r['level']} | {r['ball']} | {kind} | {r.get('release_at', '-')} | {r.get('result')} | | | {r.get('near', '-')} |")
            continue
        if r["across"]:
            then = f"{r['gap_m']:+.1f} m ({r['gap_s']:+.2f} s)"
            pace = f"{r['pace_m']:+.1f} m ({r['pace_s']:+.2f} s)"
        else:
            then = f"meet {r['apart']:.1f} m apart"
            pace = f"{r['after_s']:.1f} s after release"
        print(f"{r['level']} | {r['ball']} | {kind} | {r['release_at']} ({r['release_speed']}) | {r['cross_at']} | "
              f"{then} | {pace} | {r['near']} | {r['slowest']} of {r['release_speed']}")


def shoot(binary, level, car, keys, ball_name, file, at):
    """Drives the level in a window and takes the picture when the ball, rolling across, is `at`
    metres short of the road's centre line (watched in the window's own run, not timed from a
    headless one: the picture is of what the window shows)."""
    import subprocess
    from level_screenshots import into_level
    route_info = LevelRoute(level)
    route = Route(route_info.points)
    root = f"/Levels/Level{level}"
    _, builder, _ = L.load_level(os.path.join(route_info_dir(), f"level{level:02d}.json"), level - 1, L.Node("Road"))
    ball = next((Ball(root, g) for g in builder.balls if g.name == ball_name), None)
    if ball is None:
        sys.exit(f"level {level} has no {ball_name} (it has {', '.join(g.name for g in builder.balls)})")
    side = 1 if route.place(ball.start)[1] > 0 else -1
    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "ball.png")
        game = Game.__new__(Game)
        game.proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", binary, "--data-dir", tmp,
                                      "--script", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        try:
            for line in into_level(level, car) + ["autopilot keys" if keys else "autopilot"]:
                if line != "wait GamePlay":
                    game.send(line)
                    continue
                # In a window the level loads in the background, in wall time.
                for _ in range(240):
                    game.send("scene")
                    answer = game.proc.stdout.readline()
                    if not answer:
                        sys.exit("the game stopped before the level came up")
                    if '"GamePlay"' in answer:
                        break
                    game.send("advance 0.5")
            t, taken = 0.0, False
            while t < TIME_LIMIT and not taken:
                game.send(f"advance {STEP}")
                t += STEP
                p, active, done = game.get(f"{ball.ref}.position", f"{ball.ref}.activeInHierarchy", f"{root}/Finish/Effect.active")
                if done:
                    break
                if active and math.dist(p, ball.start) > 0.05 and side * route.place(p)[1] <= at:
                    game.send(f"screenshot {shot}")
                    taken = True
        finally:
            game.close()
        if not taken:
            sys.exit(f"level {level}: {ball_name} never came within {at} m of the centre line: no picture")
        subprocess.run(["convert", shot, file], check=True)
    print(f"wrote {file}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("levels", type=int, nargs="+")
    ap.add_argument("--car", type=int, default=0)
    ap.add_argument("--keys", action="store_true", help="drive as with a keyboard")
    ap.add_argument("--binary", default=DEFAULT_BINARY)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--json", help="also write the rows to this file")
    ap.add_argument("--shoot", nargs=2, metavar=("BALL", "FILE"), help="a picture in a window as BALL crosses")
    ap.add_argument("--at", type=float, default=0.0, help="metres short of the centre line to take it (0)")
    a = ap.parse_args()
    for n in a.levels:
        if not 1 <= n <= 40:
            sys.exit(f"there is no level {n}: levels are 1 to 40")
    if a.shoot and len(a.levels) != 1:
        sys.exit("--shoot takes one level")
    if not os.access(a.binary, os.X_OK):
        sys.exit(f"no game at {a.binary}: build it first (cmake --build build/release)")
    from concurrent.futures import ThreadPoolExecutor

    def one(level):
        return measure(level, *drive(a.binary, level, a.car, a.keys))
    with ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        rows = [r for rs in pool.map(one, a.levels) for r in rs]
    show(rows)
    if a.json:
        with open(a.json, "w") as f:
            json.dump(rows, f, indent=1)
    if a.shoot:
        shoot(a.binary, a.levels[0], a.car, a.keys, a.shoot[0], a.shoot[1], a.at)


if __name__ == "__main__":
    main()
