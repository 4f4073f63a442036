#!/usr/bin/env python3
"""Writes docs/levels.md: the forty levels in a table (what they are built of, their length, par
time, how the autopilot did with the cheapest car, the coins) and a map of each from above
(docs/levels/levelNN.png), from the level files and real runs of the game.

    python3 tools/levels/make_levels_doc.py [--binary build/release/src/stuntline] [--jobs 6] [--set-par]

--set-par first writes each level file's par time from the same runs by the rule the page states (the
bot's time x 1.32 + 3 s, rounded up to 5 s); regenerate the scenes after it (tools/scenes/make_level_scene.py).

The bot runs need the release game built (cmake --preset release && cmake --build build/release).
"""

import argparse
import math
import os
import re
import sys
from collections import Counter
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from botrun import DEFAULT_BINARY, LEVELS_DIR, ROOT, run_level  # noqa: E402
import levelmap  # noqa: E402
import levels as L  # noqa: E402
from scene_builder import Node  # noqa: E402

DOCS = os.path.join(ROOT, "docs")
LEVEL_COUNT = 40
ROAD_PIECES = ["curve", "s_bend", "banked", "ramp_up", "ramp_down", "hump", "jump", "gap", "narrow",
               "plank", "slalom", "container"]
PAGES = ["Page 1, levels 1–10: learning the car — wide roads, gentle ramps, one new idea a level",
         "Page 2, levels 11–20: putting it together — longer jumps, first balls, narrowings, slaloms",
         "Page 3, levels 21–30: harder lines — narrow planks, drops, banked loops, balls from both sides",
         "Page 4, levels 31–40: real driving — 3 m planks, jumps onto narrow roads, long elevated runs"]


def describe(level):
    path = os.path.join(LEVELS_DIR, f"level{level:02d}.json")
    _, builder, info = L.load_level(path, level - 1, Node("Road"))
    used = Counter(kind for _, _, kind in builder.piece_marks)
    pieces = ", ".join(f"{k.replace('_', ' ')}" + (f" ×{used[k]}" if used[k] > 1 else "") for k in ROAD_PIECES if used[k])
    props = []
    for name, count in (("checkpoint", len(builder.checkpoints)), ("container", len(builder.containers)),
                        ("ball", len(builder.balls)), ("catch zone", len(builder.fail_zones))):
        if count:
            props.append(f"{count} {name}{'s' if count > 1 else ''}")
    narrowest = min(w for _, _, kind, w in builder.route if kind != "gap")
    gaps, run = [], None
    for (a, _, _, _), (b, _, kind, _) in zip(builder.route, builder.route[1:]):
        if kind == "gap":
            run = (run or 0) + math.hypot(b[0] - a[0], b[2] - a[2])
        elif run is not None:
            gaps.append(run)
            run = None
    return builder, info, pieces, ", ".join(props), narrowest, max(gaps) if gaps else 0


def par_for(bot_time):
    return int(math.ceil((bot_time * 1.32 + 3) / 5 - 1e-9) * 5)


def set_par(n, par):
    """Rewrites just the par time's line, so the file keeps its layout."""
    path = os.path.join(LEVELS_DIR, f"level{n:02d}.json")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    new, count = re.subn(r'("par_time":\s*)\d+', lambda m: m.group(1) + str(par), text, count=1)
    if count != 1:
        sys.exit(f"{path}: no par_time to set")
    if new != text:
        print(f"level {n}: par {par} s")
        with open(path, "w", encoding="utf-8") as f:
            f.write(new)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", default=DEFAULT_BINARY)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--set-par", action="store_true", help="write each level's par time from the runs first")
    a = ap.parse_args()
    if not os.access(a.binary, os.X_OK):
        sys.exit(f"no game at {a.binary}: build it first (cmake --preset release && cmake --build build/release)")

    with ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        runs = list(pool.map(lambda n: run_level(a.binary, n, 0), range(1, LEVEL_COUNT + 1)))
    if a.set_par:
        for n, run in zip(range(1, LEVEL_COUNT + 1), runs):
            if not run.finished:
                sys.exit(f"level {n}: the bot did not finish ({run.reason} at {run.where}), so it has no par")
            set_par(n, par_for(run.time))
    os.makedirs(os.path.join(DOCS, "levels"), exist_ok=True)
    rows, pictures = [], []
    total_time = total_par = 0.0
    for n, run in zip(range(1, LEVEL_COUNT + 1), runs):
        builder, info, pieces, props, narrowest, gap = describe(n)
        with open(os.path.join(DOCS, "levels", f"level{n:02d}.png"), "wb") as f:
            f.write(levelmap.draw(builder, info["road_texture"]))
        if run.finished:
            bot = f"{run.time:.1f} s" + (f" ({run.falls} fall{'s' if run.falls > 1 else ''})" if run.falls else "")
            total_time += run.time
        else:
            bot = f"**did not finish**: {run.reason} at {run.where}"
        total_par += info["par_time"]
        if (n - 1) % 10 == 0:
            rows.append(f"| **{PAGES[(n - 1) // 10]}** ||||||||| ")
        rows.append(f"| {n} | {info['name']} | {pieces} | {props or '—'} | {info['length']} m | {narrowest:g} m | "
                    f"{f'{gap:.0f} m' if gap else '—'} | {info['par_time']} s | {bot} | {run.coins} / {info['coins']}"
                    f"{' (more than the level holds!)' if run.coins > info['coins'] else ''} |")
        pictures.append((n, info["name"]))

    out = ["# The levels", "",
           "Written by `tools/levels/make_levels_doc.py` from the level files in `assets/levels/` and from runs of the",
           "game: the autopilot drives every level headless with car 0, the hatchback (150 km/h, the slowest to",
           "accelerate), through the real menu and level flow. Do not edit by hand; run",
           "`python3 tools/levels/make_levels_doc.py` after building the release game.", "",
           "*Narrowest* is the narrowest stretch one drives on (road, plank or the inside of a container); *gap* the",
           "longest stretch in the air. *Bot* is the autopilot's time from the start line to the finish line, with",
           "the falls it took on the way; *coins* those it picked up of those in the level (every level also has",
           "straight road, left out of *road pieces*). *Par*, from the level file, was set from these runs: the",
           "bot's time × 1.32 + 3 s, rounded up to 5 s (about what `autopilot keys`, driving as with a keyboard, takes,",
           "and 15% more).", "",
           "| # | level | road pieces | props | length | narrowest | gap | par | bot (car 0) | coins |",
           "|---|---|---|---|---|---|---|---|---|---|", *rows, "",
           f"All forty: par {total_par:.0f} s in all, the bot {total_time:.0f} s, "
           f"{sum(r.coins for r in runs)} of {sum(r.coins_total for r in runs)} coins, "
           f"{sum(1 for r in runs if r.finished)} of {LEVEL_COUNT} finished.", "",
           "## From above", "",
           "North is up; the road is lighter the higher it runs, planks are brown, blocks and end walls yellow,",
           "containers in their colours, coins yellow dots, balls red with their paths, checkpoints blue lines, the",
           "start a green arrow and the finish a chequered line. The white bar is 100 m. The strip under each map",
           "is the road's height along the route (ramps yellow, banked turns blue, planks brown, gaps left out).", ""]
    for page in range(4):
        out += [f"### {PAGES[page]}", "", "| | | | | |", "|---|---|---|---|---|"]
        chunk = pictures[page * 10:page * 10 + 10]
        for row in (chunk[:5], chunk[5:]):
            out.append("| " + " | ".join(f"![level {n}](levels/level{n:02d}.png)" for n, _ in row) + " |")
            out.append("| " + " | ".join(f"{n}. {name}" for n, name in row) + " |")
        out.append("")
    shots = sorted(int(f[5:-4]) for f in os.listdir(os.path.join(DOCS, "screenshots"))
                   if f.startswith("level") and f[5:-4].isdigit())
    if shots:
        out += ["## From the chase camera", "",
                "The start, a third and two thirds of the way, and the complete panel, with the autopilot driving",
                "(`python3 tools/levels/level_screenshots.py N ...` takes them, in a window under xvfb).", ""]
        out += [f"![level {n}: {pictures[n - 1][1]}](screenshots/level{n}.png)" for n in shots] + [""]
    with open(os.path.join(DOCS, "levels.md"), "w") as f:
        f.write("\n".join(out) + "\n")
    print(f"wrote docs/levels.md and {LEVEL_COUNT} maps; the bot finished "
          f"{sum(1 for r in runs if r.finished)} of {LEVEL_COUNT} levels")
    return 0 if all(r.finished for r in runs) else 1


if __name__ == "__main__":
    sys.exit(main())
