#!/usr/bin/env python3
"""Screenshots of levels as a player sees them: the autopilot drives the cheapest car in a window
(under xvfb), and the chase camera's view is taken at the start, a third and two thirds of the way,
and on the complete panel; the four go side by side into docs/screenshots/levelN.png.

    python3 tools/levels/level_screenshots.py 1 3 4 13 ...   [--binary build/release/src/stuntline]
    python3 tools/levels/level_screenshots.py --moments 1 --menu   [--out DIR]

`--moments N` takes three moments of level N: just after the first coin is taken (pickup.png), in
the air over the first gap (jump.png) and just over the finish line (finish.png); `--menu` the main
menu (menu.png). `--air N` takes the car early in the longest jump of level N, at the window's
full 1280x720, as air-pageP.png (P the level's page). `--out` writes somewhere else than docs/screenshots (the same poses with another
build, to compare).

It runs in real time (a level takes as long as it is driven) and needs xvfb-run and ImageMagick's
convert.
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from botrun import DEFAULT_BINARY, ROOT, Game, LevelRoute, menu_to_level, run_level  # noqa: E402
import levels as L  # noqa: E402  (botrun puts tools/scenes on the path)
from scene_builder import Node  # noqa: E402

OUT = os.path.join(ROOT, "docs", "screenshots")


def window_run(binary, lines, tmp):
    """Runs the driver's lines in a window. "wait SCENE" waits (in game time) until that scene is up:
    in a window a scene loads in the background in wall time, longer on a busy machine."""
    proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", binary, "--data-dir", tmp, "--script", "-"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            bufsize=1)
    for line in lines:
        if not line.startswith("wait "):
            proc.stdin.write(line + "\n")
            continue
        for _ in range(120):
            proc.stdin.write("scene\n")
            proc.stdin.flush()
            answer = ""
            while not answer.startswith("scene = "):
                answer = proc.stdout.readline()
                if not answer:
                    raise SystemExit("the game stopped before the level came up")
            if f'"{line[5:]}"' in answer:
                break
            proc.stdin.write("advance 0.5\n")
    proc.stdin.close()
    proc.stdout.read()
    if proc.wait() != 0:
        raise SystemExit(f"the window run failed (exit {proc.returncode})")


def into_level(level, car):
    """The player's way into the level, waiting for its scene however long the load takes."""
    # The controls card of a first start would cover the first level's pictures.
    lines = ["setpref ControlsCardSeen 1"] + menu_to_level(level, car)
    k = lines.index("advance 5.2")
    return lines[:k] + ["advance 5.2", "wait GamePlay"] + lines[k + 1:]


def first_gap_time(level, trace):
    """When the car is a third of the way over the level's first gap (None: no gap)."""
    _, builder, _ = L.load_level(os.path.join(ROOT, "assets", "levels", f"level{level:02d}.json"), level - 1, Node("R"))
    along, gap = 0.0, None
    for a, b in zip(builder.route, builder.route[1:]):
        seg = math.dist(a[0], b[0])
        if b[2] == "gap" and gap is None:
            gap = [along, along + seg]
        elif b[2] == "gap" and gap[1] == along:
            gap[1] = along + seg
        along += seg
    if gap is None:
        return None
    mark = gap[0] + (gap[1] - gap[0]) / 3
    return next((t for t, _, d in trace if d >= mark), None)


def shoot_moments(binary, level, out, car=0):
    took = run_level(binary, level, car, keep_trace=True)
    if not took.finished or not took.coin_times:
        raise SystemExit(f"level {level}: the autopilot did not finish it with a coin ({took.reason}); no screenshots")
    moments = [("pickup", took.coin_times[0] + 0.15), ("jump", first_gap_time(level, took.trace)),
               ("finish", took.time + 0.5)]
    moments = sorted((at, name) for name, at in moments if at is not None)
    with tempfile.TemporaryDirectory() as tmp:
        lines, done = into_level(level, car) + ["autopilot"], 0.0
        for at, name in moments:
            lines += [f"advance {max(at - done, 0):.2f}"] + (["call LevelLoading.closeDemo"] if level == 1 else [])
            lines += [f"screenshot {os.path.join(tmp, name)}.png"]
            done = max(at, done)
        window_run(binary, lines, tmp)
        for _, name in moments:
            target = os.path.join(out, f"{name}.png")
            subprocess.run(["convert", os.path.join(tmp, f"{name}.png"), "-resize", "75%", target], check=True)
            print(f"wrote {os.path.relpath(target, ROOT)}")


def shoot_air(binary, level, out, car=0):
    from airtime import time_hops
    hops, finished, _ = time_hops(binary, level, car)
    hops = [h for h in hops if not h.fell]
    if not finished or not hops:
        raise SystemExit(f"level {level}: the autopilot did not finish it or never left the ground; no screenshot")
    hop = max(hops, key=lambda h: h.air)
    route = LevelRoute(level)
    takeoff = float(hop.piece.split(", ")[1].split(" m")[0])
    # Early in the flight: the car high over the gap, the gap and the landing ahead of it.
    # The window loads the level in wall time, so the moment is found by watching the car, not the clock.
    into_air = 0.35 * hop.air
    target = os.path.join(out, f"air-page{(level - 1) // 10 + 1}.png")
    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "air.png")
        proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", binary, "--data-dir", tmp, "--script", "-"],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                bufsize=1)
        game = Game.__new__(Game)
        game.proc = proc
        lines = into_level(level, car)
        k = lines.index("wait GamePlay")
        game.send(*lines[:k])
        for _ in range(120):
            game.send("scene")
            answer = ""
            while not answer.startswith("scene = "):
                answer = proc.stdout.readline()
                if not answer:
                    raise SystemExit("the game stopped before the level came up")
            if '"GamePlay"' in answer:
                break
            game.send("advance 0.5")
        # Near the jump at once (a frame at a time in a window is slow), then frame by frame.
        game.send(*lines[k + 1:], "autopilot", f"advance {max(0.0, hop.start - 3):.2f}")
        index, airborne, t = 0, 0.0, max(0.0, hop.start - 3)
        # Steps of a tenth of a second: each question waits for a frame drawn in the window.
        while t < 240:
            game.send("advance 0.1")
            t += 0.1
            pos, down = game.get("LevelLoading.player.position", "LevelLoading.player.wheelsdown")
            index = route.locate(pos, index)
            near = abs(route.along[index] - takeoff) < 40
            airborne = airborne + 0.1 if down == 0 and near else 0.0
            if airborne >= into_air:
                break
        game.send(f"screenshot {shot}")
        game.close()
        if not os.path.exists(shot):
            raise SystemExit(f"level {level}: no screenshot was taken")
        subprocess.run(["convert", shot, target], check=True)
    print(f"wrote {os.path.relpath(target, ROOT)}: level {level}, {hop.air:.2f} s in the air from {hop.piece}, "
          f"taken {airborne:.2f} s after take-off")


def shoot_menu(binary, out):
    with tempfile.TemporaryDirectory() as tmp:
        window_run(binary, ["setpref newconsent 1", "advance 4.2", "wait Main", "advance 1", f"screenshot {os.path.join(tmp, 'menu.png')}"], tmp)
        target = os.path.join(out, "menu.png")
        subprocess.run(["convert", os.path.join(tmp, "menu.png"), "-resize", "75%", target], check=True)
        print(f"wrote {os.path.relpath(target, ROOT)}")


def shoot(binary, level, out=OUT, car=0):
    # The drive's length from a headless run first: the window's shots are spread over it.
    took = run_level(binary, level, car)
    if not took.finished:
        raise SystemExit(f"level {level}: the autopilot did not finish it ({took.reason}); no screenshots")
    with tempfile.TemporaryDirectory() as tmp:
        shots = [os.path.join(tmp, f"{k}.png") for k in range(4)]
        lines = into_level(level, car) + ["autopilot"]
        done = 0.0
        for at, shot in zip((0.8, took.time / 3, 2 * took.time / 3, took.time + 2.0), shots):
            # Level 1's tutorial panel comes up at the end of its fly-over: a player closes it.
            lines += [f"advance {at - done:.2f}"] + (["call LevelLoading.closeDemo"] if level == 1 else [])
            lines += [f"screenshot {shot}"]
            done = at
        window_run(binary, lines, tmp)
        target = os.path.join(out, f"level{level}.png")
        subprocess.run(["convert", *shots, "-resize", "50%", "+append", target], check=True)
    print(f"wrote {os.path.relpath(target, ROOT)}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("levels", type=int, nargs="*")
    ap.add_argument("--binary", default=DEFAULT_BINARY)
    ap.add_argument("--moments", type=int, metavar="LEVEL", help="a pickup, a jump and the finish of LEVEL")
    ap.add_argument("--menu", action="store_true", help="the main menu")
    ap.add_argument("--air", type=int, metavar="LEVEL", action="append", default=[],
                    help="the car in the air over LEVEL's longest jump (again for more levels)")
    ap.add_argument("--out", default=OUT, help="the folder to write to")
    a = ap.parse_args()
    for n in a.levels + a.air + ([a.moments] if a.moments is not None else []):
        if not 1 <= n <= 40:
            sys.exit(f"there is no level {n}: levels are 1 to 40")
    os.makedirs(a.out, exist_ok=True)
    for n in a.levels:
        shoot(a.binary, n, a.out)
    if a.moments is not None:
        shoot_moments(a.binary, a.moments, a.out)
    for n in a.air:
        shoot_air(a.binary, n, a.out)
    if a.menu:
        shoot_menu(a.binary, a.out)


if __name__ == "__main__":
    main()
