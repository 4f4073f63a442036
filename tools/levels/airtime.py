#!/usr/bin/env python3
"""Times every jump of a level as the autopilot drives it: how long the car is in the air, how fast
it takes off, where it comes down and how hard, and whether the landing stops it (a lip's face).

    python3 tools/levels/airtime.py 25 [--cars 0-9] [--keys] [--binary build/release/src/stuntline]

The game runs headless under the scripted driver, one frame (1/60 s) at a time; the car is in the air
while none of its wheels touches anything (`.wheelsdown` is 0). Hops shorter than 0.15 s (a bump, a
kerb) are left out. A landing that takes away more than half the car's speed within half a second is
marked "stopped": the car hit the far edge's face or nosed into it. A hop that ends with the car put
back at a checkpoint is marked "fell". `--coins` also lists the coins the car passed without taking,
and how far above or below it went by: coins over a jump belong on the car's arc.
"""

import argparse
import math
import os
import sys
from dataclasses import dataclass

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from botrun import DEFAULT_BINARY, LEVELS_DIR, LevelRoute, headless_game, menu_to_level  # noqa: E402
import levels as L  # noqa: E402  (botrun puts tools/scenes on the path)
from scene_builder import Node  # noqa: E402

FRAME = 1 / 60
SHORTEST = 0.15     # seconds: shorter spells in the air are bumps, not jumps
TIME_LIMIT = 240.0


@dataclass
class Hop:
    start: float          # seconds after the autopilot took over
    air: float            # seconds with no wheel down
    takeoff_kmh: float
    piece: str            # where it took off
    landing: str          # where it came down
    fall: float           # metres from the highest point to the landing
    down_speed: float     # m/s downwards as it came down
    into_road: float      # m/s of that square into the road where it came down (less on a landing ramp)
    stopped: bool         # the landing took more than half its speed away
    kept: float = 1.0     # the least of its speed it had in the half second after coming down
    fell: bool = False    # it came down in a fail zone and was put back


def parse_cars(text):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    return out


def flat(v):
    return math.hypot(v[0], v[2])


def into_road(route, index, v):
    """The part of velocity `v` square into the road at route point `index` (its slope from the points
    either side)."""
    a, b = route.points[max(0, index - 1)], route.points[min(len(route.points) - 1, index + 1)]
    t = [b[k] - a[k] for k in range(3)]
    n = math.sqrt(sum(x * x for x in t)) or 1.0
    t = [x / n for x in t]
    # The road's normal in the upright plane along it: up, less its part along the road.
    up = [-t[1] * t[0], 1 - t[1] * t[1], -t[1] * t[2]]
    m = math.sqrt(sum(x * x for x in up)) or 1.0
    return -sum(v[k] * up[k] / m for k in range(3))


def time_hops(binary, level, car=0, keys=False):
    """The hops of one drive, whether it finished, and the car's path (a point a frame)."""
    route = LevelRoute(level)
    root = f"/Levels/Level{level}"
    car_ref = "LevelLoading.player"
    hops, finished, path = [], False, []
    with headless_game(binary, "stuntline-air-") as game:
        game.send(*menu_to_level(level, car), "autopilot keys" if keys else "autopilot")
        index, t = 0, 0.0
        air_from, top, last_v, last_pos = None, None, (0, 0, 0), None
        landed = None  # (hop, horizontal speed before, time of landing)
        while t < TIME_LIMIT:
            game.send("frames 1")
            t += FRAME
            done, failed, pos, vel, down = game.get(f"{root}/Finish/Effect.active", "/Canvas/FailPanel.active",
                                                    f"{car_ref}.position", f"{car_ref}.velocity",
                                                    f"{car_ref}.wheelsdown")
            index = route.locate(pos, index)
            path.append(pos)
            # Put back at a checkpoint: the car moves further in a frame than it can drive.
            put_back = last_pos is not None and math.dist(pos, last_pos) > 4
            last_pos = pos
            if down == 0 and not put_back:
                if air_from is None:
                    air_from, top = (t - FRAME, route.describe(index), flat(last_v)), pos[1]
                top = max(top, pos[1])
            elif air_from is not None:
                start, where, speed = air_from
                air_from = None
                if put_back:
                    hops.append(Hop(round(start, 2), round(t - FRAME - start, 2), round(speed * 3.6, 1), where,
                                    "a fail zone", 0, 0, 0, False, fell=True))
                elif t - FRAME - start >= SHORTEST:
                    hop = Hop(round(start, 2), round(t - FRAME - start, 2), round(speed * 3.6, 1), where,
                              route.describe(index), round(top - pos[1], 1), round(-last_v[1], 1),
                              round(into_road(route, index, last_v), 1), False)
                    hops.append(hop)
                    landed = (hop, speed, t)
            if landed is not None:
                hop, speed, at = landed
                hop.kept = round(min(hop.kept, flat(vel) / max(speed, 0.1)), 2)
                if flat(vel) < 0.5 * speed:
                    hop.stopped = True
                if t - at > 0.5 or hop.stopped:
                    landed = None
            last_v = vel
            if done:
                finished = True
                break
            if failed:
                break
    return hops, finished, path


def missed_coins(level, path):
    """(coin number, metres along the route, metres the car went by above (+) or below it) for every
    coin the car's path does not come within reach of."""
    _, builder, _ = L.load_level(os.path.join(LEVELS_DIR, f"level{level:02d}.json"), level - 1, Node("Road"))
    route = LevelRoute(level)
    out = []
    for k, coin in enumerate(builder.coins, 1):
        c = coin.position
        best, above = float("inf"), 0.0
        for a, b in zip(path, path[1:]):
            d = [b[i] - a[i] for i in range(3)]
            dd = sum(x * x for x in d) or 1e-9
            t = max(0.0, min(1.0, sum((c[i] - a[i]) * d[i] for i in range(3)) / dd))
            q = [a[i] + d[i] * t for i in range(3)]
            gap = math.dist(q, c)
            if gap < best:
                best, above = gap, q[1] - c[1]
        # The car's body is about a metre and a half long each way and the coin's trigger a metre round.
        if best > 2.0:
            out.append((k, round(route.along[route.locate(c)], 0), round(above, 1)))
    return out


def short(where):
    """"piece 10 (gap), 224 m of 716 m" as "224 m (10 gap)"."""
    if not where.startswith("piece "):
        return where
    head, _, along = where.partition(", ")
    k, _, kind = head[6:].partition(" ")
    return f"{along.split(' of ')[0]} ({k} {kind.strip('()')})"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("levels", type=int, nargs="+")
    ap.add_argument("--cars", default="0")
    ap.add_argument("--keys", action="store_true", help="drive as with a keyboard")
    ap.add_argument("--binary", default=DEFAULT_BINARY)
    ap.add_argument("--coins", action="store_true", help="also list the coins passed by")
    a = ap.parse_args()
    for level in a.levels:
        if not 1 <= level <= 40:
            sys.exit(f"there is no level {level}: levels are 1 to 40")
        for car in parse_cars(a.cars):
            hops, finished, path = time_hops(a.binary, level, car, a.keys)
            print(f"level {level} car {car}{' keys' if a.keys else ''}: {len(hops)} hops"
                  + ("" if finished else ", NOT FINISHED"))
            for h in hops:
                print(f"  {h.start:6.2f} s  air {h.air:4.2f} s  at {h.takeoff_kmh:5.1f} km/h  fall {h.fall:4.1f} m"
                      f"  down {h.down_speed:4.1f} m/s, {h.into_road:4.1f} into the road  {short(h.piece)} -> {short(h.landing)}"
                      f"  kept {h.kept:4.0%}{'  STOPPED' if h.stopped else ''}{'  FELL' if h.fell else ''}")
            if a.coins:
                for k, along, above in missed_coins(level, path):
                    print(f"  coin {k} at {along:.0f} m passed by, the car {abs(above):.1f} m {'above' if above > 0 else 'below'} it")

if __name__ == "__main__":
    main()
