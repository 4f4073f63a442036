"""The level pieces, defined once, and the builder that lays a level file's pieces end to end.

A level file (assets/levels/levelNN.json) lists pieces; a cursor (a point on the road surface and a
heading) starts at the level's start marker and each road piece moves it on. Props (coins,
checkpoints, balls, fail zones, the finish) are placed where the cursor is when they are listed,
coins along the road ahead of it.

    {"name": "First Drive", "par_time": 40, "road_texture": 1, "height": 24, "width": 10,
     "pieces": [{"type": "straight", "length": 60}, {"type": "coins", "count": 5},
                {"type": "curve", "angle": 90, "radius": 30}, {"type": "finish"}]}

Road pieces (all take "width", default the level's):
  straight   length
  curve      angle (degrees, + right), radius (to the centre line)
  banked     angle, radius, bank (degrees of tilt towards the inside, default 18)
  ramp_up    length, height               the road climbs (a kicker when a gap follows)
  ramp_down  length, height               the road descends
  gap        length, drop (default 0)     no road: a jump
  jump       ramp, height, gap            a kicker ramp, a gap and a landing at the old height
  plank      length, width (default 3)    a narrow board
  container  length (default 14), inner_width (default 7), color   a container to drive through
  s_bend     angle, radius, between (straight between the two turns, 0)   a turn, then the same turn back
  hump       length, height               a crest: up and straight down again
  narrow     length, to                   the road narrows (or widens) to "to", its width from then on
  slalom     length, blocks (4), lane (4) blocks alternately on the left and the right, a lane free
                                          beside each; the route weaves between them
Props:
  coins      count, spacing (5), offset (sideways, + right, 0), height (above the road, 1.2),
             ahead (where the first coin is, ahead of the place the row is listed at, 2)
  checkpoint
  ball       start [ahead, right, up], path [[ahead, right, up], ...] (one or more), speed (12),
             radius (1.6), gravity (false): a ball rolling along its path once the car comes by;
             a ball that starts beside the road waits on a ledge, and one that starts further out
             level with the road, rolling straight across it, runs in along a chute to the road's
             edge (the road there taken as straight on from where the ball is listed)
  fail_zone  length, width (30), depth (6): an early catch under a jump, above the level's own
  finish     the finish line, then a run-out and a wall
Every level also gets a fail zone under all of its road (FailZone1). A field that is not listed here
is refused (a typo would be lost), as is a road below MIN_HEIGHT above the ground.
"""

import json
import math

from scene_builder import Node, component

ROAD_TEXTURES = ["road_stripes", "road_asphalt", "road_concrete", "road_dirt"]
THICKNESS = 0.6          # of road slabs
CURVE_STEP = 6.0         # degrees of curve per road segment
BANK_EASE = 40.0         # degrees of a banked turn over which its tilt comes in, and goes out
BANK_STEP = 0.06         # metres; the most that one slab's edge may stand above the last one's there
PATH_STEP = 6.0          # metres between path waypoints on straight road
SLAB_BELOW = 14.0        # the level's fail zone lies this far under its lowest road
PILLAR_EVERY = 28.0
CLEARANCE = 6.5          # metres between a road and its own road passing over it
MIN_HEIGHT = 1           # metres of the road above the ground, at the least
MIN_WIDTH = 1.5          # metres of road, at the least
MAX_NESTING = 32         # levels of JSON arrays and objects in a level file; they use four

LEVEL_FIELDS = {"name", "par_time", "road_texture", "height", "width", "pieces"}
# The fields of each piece besides "type"; a piece's handler reads no others.
PIECE_FIELDS = {
    "straight": {"length", "width"},
    "curve": {"angle", "radius", "width"},
    "banked": {"angle", "radius", "bank", "width"},
    "ramp_up": {"length", "height", "width"},
    "ramp_down": {"length", "height", "width"},
    "gap": {"length", "drop"},
    "jump": {"ramp", "height", "gap", "width"},
    "plank": {"length", "width"},
    "container": {"length", "inner_width", "color"},
    "s_bend": {"angle", "radius", "between", "width"},
    "hump": {"length", "height", "width"},
    "narrow": {"length", "to", "width"},
    "slalom": {"length", "blocks", "lane", "width"},
    "coins": {"count", "spacing", "offset", "height", "ahead"},
    "checkpoint": set(),
    "ball": {"start", "path", "speed", "radius", "gravity"},
    "fail_zone": {"length", "width", "depth"},
    "finish": set(),
}

CONTAINER_COLORS = {"red": [0.72, 0.16, 0.12, 1], "blue": [0.14, 0.32, 0.62, 1], "green": [0.16, 0.5, 0.28, 1],
                    "orange": [0.9, 0.45, 0.1, 1]}


def printable(text):
    """Text from a level file as it may appear in a message: control characters (ESC, NUL, line
    breaks) and characters that cannot be written (lone surrogates) escaped, so that a damaged file
    can neither drive the terminal nor break the message in two."""
    out = []
    for ch in str(text):
        c = ord(ch)
        if c < 0x20 or 0x7f <= c <= 0x9f:
            out.append(f"\\x{c:02x}")
        elif 0xd800 <= c <= 0xdfff:
            out.append(f"\\u{c:04x}")
        else:
            out.append(ch)
    return "".join(out)


class LevelError(Exception):
    def __init__(self, file, place, fault):
        place, fault = printable(place), printable(fault)
        super().__init__(f"{file}: {place}: {fault}")
        self.file, self.place, self.fault = file, place, fault


def r3(v):
    return [round(float(x), 3) for x in v]


def forward(h):
    a = math.radians(h)
    return (math.sin(a), 0.0, math.cos(a))


def right(h):
    a = math.radians(h)
    return (math.cos(a), 0.0, -math.sin(a))


def add(p, d, k=1.0):
    return (p[0] + d[0] * k, p[1] + d[1] * k, p[2] + d[2] * k)


class Builder:
    """Lays one level's pieces out; keeps the road, the props, the route and the counts."""

    def __init__(self, file, data, index, road_material):
        self.file, self.data, self.index = file, data, index
        self.material = road_material
        self.width = self.number(data, "", "width", 10.0, minimum=MIN_WIDTH)
        self.pos = (0.0, self.number(data, "", "height", 24.0, minimum=MIN_HEIGHT), 0.0)
        self.heading = 0.0
        self.road, self.coins, self.checkpoints, self.fail_zones = [], [], [], []
        self.containers, self.balls, self.finish = [], [], None
        self.route = [(self.pos, self.heading, "road", self.width)]  # (point, heading, kind, width)
        self.banks = [0.0]  # the road's tilt at each route point, degrees, + when the right side is higher
        self.pending = []  # props placed along the road once it is laid: (kind, distance, piece, place)
        self.pieces_used = set()
        self.piece_marks = []  # (route index where a piece begins, its index in the file, its type)
        self.low, self.lo, self.hi = self.pos[1], [0.0, 0.0], [0.0, 0.0]
        self.n = 0

    # --- reading ---
    def fail(self, place, fault):
        raise LevelError(self.file, place or "/", fault)

    # The largest value a field may take: a level is a few kilometres at most.
    LIMITS = {"length": 2000, "ramp": 200, "gap": 200, "radius": 1000, "angle": 720, "bank": 60, "height": 200,
              "drop": 200, "depth": 100, "width": 80, "inner_width": 40, "count": 200, "spacing": 200, "offset": 40,
              "speed": 100, "par_time": 3600}

    def number(self, obj, place, key, default=None, minimum=None):
        if not isinstance(obj, dict):
            self.fail(place, "expected an object")
        if key not in obj:
            if default is None:
                self.fail(place, f"missing field \"{key}\"")
            return float(default)
        v = obj[key]
        if isinstance(v, bool) or not isinstance(v, (int, float)) or not math.isfinite(v):
            self.fail(f"{place}/{key}", f"\"{key}\" must be a number")
        if minimum is not None and v < minimum:
            self.fail(f"{place}/{key}", f"\"{key}\" must be at least {minimum}")
        limit = self.LIMITS.get(key, 10000)
        if abs(v) > limit:
            self.fail(f"{place}/{key}", f"\"{key}\" must be at most {limit}")
        return float(v)

    def vector(self, v, place):
        if not (isinstance(v, list) and len(v) == 3 and all(isinstance(x, (int, float)) and not isinstance(x, bool) for x in v)):
            self.fail(place, "expected [ahead, right, up]")
        return v

    def name(self, prefix):
        self.n += 1
        return f"{prefix}{self.n}"

    # --- the road ---
    def mark(self, point):
        self.low = min(self.low, point[1])
        self.lo = [min(self.lo[0], point[0]), min(self.lo[1], point[2])]
        self.hi = [max(self.hi[0], point[0]), max(self.hi[1], point[2])]

    def advance(self, length, kind, width, climb=0.0):
        """Moves the cursor straight on, recording the route."""
        steps = max(1, math.ceil(length / PATH_STEP))
        start = self.pos
        for i in range(1, steps + 1):
            t = i / steps
            p = add(add(start, forward(self.heading), length * t), (0, climb, 0), t)
            self.route.append((p, self.heading, kind, width))
            self.banks.append(0.0)
            self.mark(p)
        self.pos = self.route[-1][0]

    def slab(self, centre, heading, length, width, roll=0.0, texture=True, color=None, name=None):
        """A road slab whose top surface centre is `centre`."""
        up = (0.0, 1.0, 0.0)
        if roll:
            # The slab's own up, tilted about its length.
            a = math.radians(roll)
            r = right(heading)
            up = (-r[0] * math.sin(a), math.cos(a), -r[2] * math.sin(a))
        c = add(centre, up, -THICKNESS / 2)
        fields = {"shape": "Box", "color": color or [1, 1, 1, 1], "tiling": [1, dashes(length)]}
        if texture:
            fields["material"] = self.material
        node = Node(name or self.name("Slab"), component("MeshRenderer", **fields), component("BoxCollider"),
                    position=r3(c), euler=[0, round(heading, 3), round(roll, 3)], scale=r3([width, THICKNESS, length]))
        self.road.append(node)
        self.mark(centre)
        return node

    def straight(self, length, width, kind="road"):
        mid = add(self.pos, forward(self.heading), length / 2)
        self.slab(mid, self.heading, length + 0.02, width)
        self.advance(length, kind, width)

    def arc(self, angle, radius, width, bank=0.0):
        segments = max(2, math.ceil(abs(angle) / CURVE_STEP))
        step = angle / segments
        # A banked turn tilts in and out over BANK_EASE degrees of the turn, in short slabs there,
        # each tilted a little more than the last, so that no slab's edge stands proud of the one
        # before by more than BANK_STEP.
        ease = min(BANK_EASE, abs(angle) / 2)
        turn = 1 if angle > 0 else -1

        def tilt(done):
            return -turn * bank * min(1.0, min(done, abs(angle) - done) / ease) if bank else 0.0
        for k in range(segments):
            done = abs(step) * k
            easing = bank and (done < ease or done + abs(step) > abs(angle) - ease)
            split = 1
            if easing:
                # Each slab's outer edge at most BANK_STEP above (or below) the last one's.
                change = math.radians(bank * abs(step) / ease) * width / 2
                split = max(1, math.ceil(change / BANK_STEP))
            for j in range(split):
                h0 = self.heading
                # The centre of the turning circle is to the right for a right turn.
                centre = add(self.pos, right(h0), radius * turn)
                h1 = h0 + step / split
                a1 = math.radians(h1)
                p1 = add(centre, (-math.cos(a1) * turn * radius, 0, math.sin(a1) * turn * radius))
                p1 = (p1[0], self.pos[1], p1[2])
                mid = ((self.pos[0] + p1[0]) / 2, self.pos[1], (self.pos[2] + p1[2]) / 2)
                # Long enough at the outer edge that the segments close up there.
                length = 2 * (radius + width / 2) * math.sin(math.radians(abs(step / split)) / 2) + 0.05
                self.slab(mid, (h0 + h1) / 2, length, width, roll=tilt(done + abs(step) * (j + 0.5) / split))
                self.heading = h1
                self.pos = p1
            self.route.append((self.pos, self.heading, "banked" if bank else "road", width))
            self.banks.append(tilt(abs(step) * (k + 1)))
            self.mark(self.pos)

    def wedge(self, length, height, width, up):
        """A ramp on a slab: climbing along the heading when `up`, else descending."""
        base_y = self.pos[1] if up else self.pos[1] - height
        mid = add(self.pos, forward(self.heading), length / 2)
        self.slab((mid[0], base_y, mid[2]), self.heading, length, width)
        heading = self.heading if up else self.heading + 180
        # Ramps wear chevrons, so a kicker reads as one from afar.
        node = Node(self.name("Ramp"), component("MeshRenderer", shape="Wedge", color=[1, 1, 1, 1], texture="chevron",
                                                 tiling=[max(1, round(width / 2.5)), max(1, round(length / 3))]),
                    component("MeshCollider"),
                    position=r3((mid[0], base_y + height / 2, mid[2])), euler=[0, round(heading, 3), 0],
                    scale=r3([width, height, length]))
        self.road.append(node)
        self.advance(length, "ramp_up" if up else "ramp_down", width, climb=height if up else -height)

    def plank(self, length, width):
        mid = add(self.pos, forward(self.heading), length / 2)
        self.slab(mid, self.heading, length, width, texture=False, color=[0.62, 0.44, 0.26, 1], name=self.name("Plank"))
        self.road[-1].components[0].update(texture="wood", tiling=[1, round(length / 4, 3)])
        self.advance(length, "plank", width)

    def container(self, length, inner, color, place):
        k = len(self.containers) + 1
        mid = add(self.pos, forward(self.heading), length / 2)
        self.slab(mid, self.heading, length, self.width)
        h, wall = 4.6, 0.3
        box = Node(f"Container{k}", position=r3(mid), euler=[0, round(self.heading, 3), 0])
        look = {"shape": "Box", "color": color, "texture": "container", "tiling": [1, round(length / 3, 3)]}
        for side in (-1, 1):
            box.add(Node("WallLeft" if side < 0 else "WallRight", component("MeshRenderer", **look), component("BoxCollider"),
                         position=[round(side * (inner / 2 + wall / 2), 3), h / 2, 0], scale=[wall, h, length]))
        box.add(Node("Roof", component("MeshRenderer", **look), component("BoxCollider"),
                     position=[0, h + wall / 2, 0], scale=[inner + 2 * wall, wall, length]))
        box.add(Node("Inside", component("BoxCollider", is_trigger=True), component("ContainerEnter"),
                     position=[0, h / 2, 0], scale=[inner, h, length]))
        self.containers.append(box)
        self.advance(length, "container", inner)

    # --- pieces ---
    def lay(self):
        pieces = self.data.get("pieces")
        if not isinstance(pieces, list) or not pieces:
            self.fail("/pieces", "a level needs a non-empty list of \"pieces\"")
        for i, piece in enumerate(pieces):
            place = f"/pieces/{i}"
            if not isinstance(piece, dict) or not isinstance(piece.get("type"), str):
                self.fail(place, "every piece is an object with a \"type\"")
            kind = piece["type"]
            handler = getattr(self, "piece_" + kind, None) if kind in PIECE_FIELDS else None
            if handler is None:
                self.fail(place + "/type", f"unknown piece '{kind}'")
            for key in piece:
                if key != "type" and key not in PIECE_FIELDS[kind]:
                    takes = ", ".join(sorted(PIECE_FIELDS[kind])) or "nothing but \"type\""
                    self.fail(f"{place}/{key}", f"a {kind} piece has no field \"{key}\" (it takes {takes})")
            if self.finish is not None and kind != "coins":
                self.fail(place, "nothing comes after the finish")
            self.pieces_used.add(kind)
            self.piece_marks.append((len(self.route) - 1, i, kind))
            handler(piece, place)
            if self.low < MIN_HEIGHT:
                self.fail(place, f"the road goes down to {self.low:.1f} m, below {MIN_HEIGHT:g} m above the ground")
        if self.finish is None:
            self.fail("/pieces", "the level has no finish")
        if len(self.route) < 2:
            self.fail("/pieces", "the route needs at least two waypoints")
        self.check_crossings()

    def check_crossings(self):
        """Where the road passes over itself there must be room for a car (and a checkpoint gate) between."""
        along = [0.0]
        for a, b in zip(self.route, self.route[1:]):
            along.append(along[-1] + math.dist(a[0], b[0]))
        for i, (p, _, _, w) in enumerate(self.route):
            for j in range(i + 1, len(self.route)):
                q, _, _, v = self.route[j]
                if along[j] - along[i] < 40:
                    continue
                if math.hypot(p[0] - q[0], p[2] - q[2]) < (w + v) / 2 + 1 and abs(p[1] - q[1]) < CLEARANCE:
                    self.fail(f"/pieces/{self.piece_of(j)}",
                              f"the road passes within {abs(p[1] - q[1]):.1f} m of its own piece {self.piece_of(i)}"
                              f" (a crossing needs {CLEARANCE:g} m of height between)")

    def piece_of(self, route_index):
        found = 0
        for start, k, _ in self.piece_marks:
            if start < route_index:
                found = k
        return found

    def width_of(self, piece, place, default=None):
        return self.number(piece, place, "width", default if default is not None else self.width, minimum=MIN_WIDTH)

    def piece_straight(self, p, place):
        self.straight(self.number(p, place, "length", minimum=0.5), self.width_of(p, place))

    def angle_of(self, p, place):
        angle = self.number(p, place, "angle")
        if angle == 0:
            self.fail(place + "/angle", "a turn of 0 degrees is a straight")
        return angle

    def piece_curve(self, p, place):
        self.arc(self.angle_of(p, place), self.number(p, place, "radius", minimum=4), self.width_of(p, place))

    def piece_banked(self, p, place):
        self.arc(self.angle_of(p, place), self.number(p, place, "radius", minimum=8), self.width_of(p, place),
                 bank=self.number(p, place, "bank", 18))

    def piece_ramp_up(self, p, place):
        self.wedge(self.number(p, place, "length", minimum=1), self.number(p, place, "height", minimum=0.1),
                   self.width_of(p, place), True)

    def piece_ramp_down(self, p, place):
        self.wedge(self.number(p, place, "length", minimum=1), self.number(p, place, "height", minimum=0.1),
                   self.width_of(p, place), False)

    def piece_gap(self, p, place):
        self.advance(self.number(p, place, "length", minimum=0.5), "gap", self.width,
                     climb=-self.number(p, place, "drop", 0))

    def piece_jump(self, p, place):
        ramp, height = self.number(p, place, "ramp", minimum=1), self.number(p, place, "height", minimum=0.1)
        self.wedge(ramp, height, self.width_of(p, place), True)
        self.advance(self.number(p, place, "gap", minimum=0.5), "gap", self.width, climb=-height)

    def piece_plank(self, p, place):
        self.plank(self.number(p, place, "length", minimum=1), self.width_of(p, place, 3.0))

    def piece_container(self, p, place):
        color = p.get("color", "red")
        if not isinstance(color, str) or color not in CONTAINER_COLORS:
            self.fail(place + "/color", f"containers come in {', '.join(CONTAINER_COLORS)}")
        self.container(self.number(p, place, "length", 14, minimum=4), self.number(p, place, "inner_width", 7, minimum=3),
                       CONTAINER_COLORS[color], place)

    def piece_s_bend(self, p, place):
        angle, radius = self.angle_of(p, place), self.number(p, place, "radius", minimum=4)
        width, between = self.width_of(p, place), self.number(p, place, "between", 0, minimum=0)
        self.arc(angle, radius, width)
        if between > 0:
            self.straight(between, width)
        self.arc(-angle, radius, width)

    def piece_hump(self, p, place):
        length, height = self.number(p, place, "length", minimum=2), self.number(p, place, "height", minimum=0.1)
        width = self.width_of(p, place)
        self.wedge(length / 2, height, width, True)
        self.wedge(length / 2, height, width, False)

    def piece_narrow(self, p, place):
        length = self.number(p, place, "length", minimum=2)
        start, end = self.width_of(p, place), self.number(p, place, "to", minimum=MIN_WIDTH)
        if start == end:
            self.fail(place + "/to", "\"to\" must differ from the road's width")
        mid = add(self.pos, forward(self.heading), length / 2)
        self.slab(mid, self.heading, length + 0.02, min(start, end))
        # Each side a strip laid along the tapering edge, a hair lower so that the main slab covers
        # the part of it that lies under the road.
        half_step = abs(start - end) / 2
        taper = math.degrees(math.atan2(half_step, length))
        strip = half_step + 0.3
        for side in (-1, 1):
            # The strip's outer edge runs from the wider end's edge to the narrower end's edge.
            edge_mid = (max(start, end) + min(start, end)) / 4
            centre = add(add(mid, right(self.heading), side * (edge_mid - strip / 2)), (0, -0.01, 0))
            turn = taper if (end < start) == (side < 0) else -taper
            self.slab(centre, self.heading + turn, math.hypot(length, half_step) + 0.02, strip)
        steps = max(1, math.ceil(length / PATH_STEP))
        origin = self.pos
        for i in range(1, steps + 1):
            t = i / steps
            p1 = add(origin, forward(self.heading), length * t)
            self.route.append((p1, self.heading, "road", start + (end - start) * t))
            self.banks.append(0.0)
            self.mark(p1)
        self.pos = self.route[-1][0]
        self.width = end

    def piece_slalom(self, p, place):
        length = self.number(p, place, "length", minimum=8)
        count = int(self.number(p, place, "blocks", 4, minimum=1))
        width = self.width_of(p, place)
        lane = self.number(p, place, "lane", 4, minimum=2.5)
        if lane > width - 1:
            self.fail(place + "/lane", f"the lane ({lane:g} m) must leave room for the blocks on a {width:g} m road")
        origin, h = self.pos, self.heading
        self.slab(add(origin, forward(h), length / 2), h, length + 0.02, width)
        gap = length / count
        swing = (width - lane) / 2  # the lane's centre, off the road's centre
        for k in range(count):
            side = 1 if k % 2 == 0 else -1
            at = add(add(origin, forward(h), gap * (k + 0.5)), right(h), side * lane / 2)
            self.road.append(Node(self.name("Block"), component("MeshRenderer", shape="Box", color=[1, 1, 1, 1],
                                                               texture="hazard", tiling=[2, 1]),
                                  component("BoxCollider"), position=r3(add(at, (0, 0.6, 0))),
                                  euler=[0, round(h, 3), 0], scale=r3([width - lane, 1.2, 1.6])))
        # The route goes round each block on its free side, easing in and out of the weave.
        steps = max(2, math.ceil(length / 2.5))
        offsets = [0.0] + [-(1 if k % 2 == 0 else -1) * swing for k in range(count)] + [0.0]
        marks = [0.0] + [gap * (k + 0.5) for k in range(count)] + [length]
        for i in range(1, steps + 1):
            d = length * i / steps
            j = max(k for k in range(len(marks) - 1) if marks[k] <= d) if d < length else len(marks) - 2
            t = (d - marks[j]) / (marks[j + 1] - marks[j])
            off = offsets[j] + (offsets[j + 1] - offsets[j]) * (1 - math.cos(math.pi * t)) / 2
            p1 = add(add(origin, forward(h), d), right(h), off)
            self.route.append((p1, h, "road", lane))
            self.banks.append(0.0)
            self.mark(p1)
        self.pos = add(origin, forward(h), length)

    def distance(self):
        return route_length(self.route)

    def bank_at(self, d):
        travelled = 0.0
        for (a, b), bank in zip(zip(self.route, self.route[1:]), self.banks[1:]):
            travelled += math.dist(a[0], b[0])
            if travelled >= d:
                return bank
        return 0.0

    def piece_coins(self, p, place):
        self.pending.append(("coins", self.distance(), p, place))
        self.number(p, place, "count", minimum=1)

    def piece_checkpoint(self, p, place):
        k = len(self.checkpoints) + 1
        gate = Node(f"CheckPoint{k}", component("BoxCollider", is_trigger=True, center=[0, 3, 0],
                                                 size=[round(self.width + 4, 3), 6, 1.5]),
                    tag="CheckPoint", position=r3(add(self.pos, (0, 0.05, 0))), euler=[0, round(self.heading, 3), 0])
        # Its first child goes when the car passes: the banner says the checkpoint is taken.
        gate.add(Node("Banner", component("MeshRenderer", shape="Box", color=[0.2, 0.85, 1, 0.55], emission=0.8,
                                          cast_shadows=False),
                      position=[0, 4.6, 0], scale=[round(self.width + 1, 3), 0.8, 0.12]))
        for side in (-1, 1):
            gate.add(Node("PostLeft" if side < 0 else "PostRight",
                          component("MeshRenderer", shape="Cylinder", color=[0.92, 0.94, 0.96, 1]),
                          position=[round(side * (self.width / 2 + 0.6), 3), 2.5, 0], scale=[0.3, 5, 0.3]))
        self.checkpoints.append(gate)

    def piece_ball(self, p, place):
        path = p.get("path")
        if not isinstance(path, list) or not path:
            self.fail(place + "/path", "a ball needs at least one waypoint in \"path\"")
        start = self.vector(p.get("start", [40, 0, 2]), place + "/start")
        for j, w in enumerate(path):
            self.vector(w, f"{place}/path/{j}")
        k = len(self.balls) + 1
        radius = self.number(p, place, "radius", 1.6, minimum=0.3)
        gravity = p.get("gravity", False)
        if not isinstance(gravity, bool):
            self.fail(place + "/gravity", "\"gravity\" is true or false")
        origin, h = self.pos, self.heading

        def at(v):
            return r3(add(add(add(origin, forward(h), v[0]), right(h), v[1]), (0, 1, 0), v[2]))

        group = Node(f"Ball{k}")
        points = Node("Path")
        for j, w in enumerate(path):
            points.add(Node(f"Point{j}", position=at(w)))
        ball = Node("Ball", component("MeshRenderer", shape="Sphere", color=[0.85, 0.2, 0.15, 1], texture="hazard",
                                      smoothness=0.5),
                    component("SphereCollider", radius=0.5),
                    # A gravity ball waits, held, until it is let go; the others roll along their path
                    # as moved, yielding a little to what they hit rather than crushing it into the road.
                    component("Rigidbody", mass=400, is_kinematic=gravity, use_gravity=gravity, drag=0.1),
                    component("AudioSource", clip="ball_roll", loop=True, volume=0.8),
                    component("BallRumble", range=60),
                    position=at(start), scale=[radius * 2] * 3, active=gravity)
        trigger = Node("Trigger", component("BoxCollider", is_trigger=True, center=[0, 3, 0],
                                            size=[round(self.width + 6, 3), 6, 3]),
                       component("RollingBall", cubes=list(points.children), ball=ball, isGravity=gravity,
                                 speed=self.number(p, place, "speed", 12, minimum=0.5)),
                       position=r3(origin), euler=[0, round(h, 3), 0])
        group.add(trigger, ball, points)
        self.balls.append(group)
        if abs(start[1]) > self.width / 2 + radius * 0.5:
            # Beside the road: it waits on a ledge of its own, in plain view.
            top = add(at(start), (0, 1, 0), -radius)
            side = 2 * radius + 1.6
            self.slab(top, h, side, side, texture=False, color=[0.55, 0.57, 0.6, 1], name=self.name("Ledge"))
            self.road[-1].components[0].update(texture="concrete", tiling=[1, 1])
            # A ball that starts well out, level with the road and rolling straight in, runs along a
            # chute from its ledge to the road's edge: it rolls on something all the way.
            inward = -1 if start[1] > 0 else 1
            edge = -inward * self.width / 2
            first = self.vector(path[0], place + "/path/0")
            reach = abs(start[1] - edge) - side / 2
            if (not gravity and reach > 0.5 and abs(start[2] - radius) < 0.3 and abs(first[0] - start[0]) < 0.5
                    and (first[1] - start[1]) * inward > abs(start[1] - edge) - 0.5):
                mid = at([start[0], edge - inward * reach / 2, start[2] - radius])
                chute = self.slab(mid, h + 90, reach + 0.02, side, texture=False, color=[0.55, 0.57, 0.6, 1],
                                  name=self.name("Chute"))
                chute.components[0].update(texture="concrete", tiling=[1, round(max(1.0, reach / side), 2)])
            height = top[1] - THICKNESS
            if height > 1:
                self.road.append(Node(self.name("Post"), component("MeshRenderer", shape="Cylinder",
                                                                   color=[0.62, 0.63, 0.66, 1], texture="concrete",
                                                                   tiling=[1, round(height / 6, 2)]),
                                      position=r3([top[0], height / 2, top[2]]), scale=r3([1, height, 1])))

    def piece_fail_zone(self, p, place):
        length = self.number(p, place, "length", minimum=1)
        width = self.number(p, place, "width", 30, minimum=1)
        depth = self.number(p, place, "depth", 6, minimum=2)
        mid = add(self.pos, forward(self.heading), length / 2)
        self.fail_zones.append((r3((mid[0], mid[1] - depth, mid[2])), self.heading, [width, 2, length]))

    def piece_finish(self, p, place):
        w = self.width
        finish = Node("Finish", component("BoxCollider", is_trigger=True, center=[0, 3, 0], size=[round(w + 4, 3), 6, 2]),
                      position=r3(add(self.pos, (0, 0.05, 0))), euler=[0, round(self.heading, 3), 0])
        arch = Node("Arch")
        for side in (-1, 1):
            arch.add(Node("PostLeft" if side < 0 else "PostRight",
                          component("MeshRenderer", shape="Box", color=[0.95, 0.95, 0.95, 1], texture="checker",
                                    tiling=[1, 4]),
                          position=[round(side * (w / 2 + 0.7), 3), 3.2, 0], scale=[0.6, 6.4, 0.6]))
        arch.add(Node("Banner", component("MeshRenderer", shape="Box", color=[1, 1, 1, 1], texture="checker",
                                          tiling=[8, 1], emission=0.35),
                      position=[0, 6.2, 0], scale=[round(w + 2, 3), 1.2, 0.3]))
        arch.add(Node("Line", component("MeshRenderer", shape="Box", color=[1, 1, 1, 1], texture="checker",
                                        tiling=[10, 1], cast_shadows=False),
                      position=[0, 0.012, 0], scale=[w, 0.02, 1.2]))
        effect = Node("Effect", active=False)
        effect.add(Node("Glow", component("Burst", color=[1, 0.85, 0.3, 1], duration=1.2, sparks=40, size=3),
                        position=[0, 3, 0]))
        sparks = Node("Sparks")
        for j in range(10):
            a = j * 36
            sparks.add(Node(f"Spark{j}", component("MeshRenderer", shape="Sphere", color=[1, 0.9, 0.3, 1], emission=1,
                                                   cast_shadows=False),
                            component("Tween", kind="move", **{"from": [0, 3, 0],
                                                               "to": r3([math.cos(math.radians(a)) * 5, 6 + (j % 3),
                                                                         math.sin(math.radians(a)) * 3])},
                                      duration=0.9, easing="out_quad", loops=-1, real_time=False),
                            position=[0, 3, 0], scale=[0.3, 0.3, 0.3]))
        effect.add(sparks)
        confetti = Node("Confetti", component("Burst", duration=3.5, sparks=90, size=1.2, confetti=True), active=False,
                        position=[0, 4, 0])
        effect.add(confetti)
        finish.add(arch, effect)
        finish.components.append(component("complete", particle_effect=effect))  # the panels come in later
        self.finish = finish
        # A run-out after the line, and a wall at its end.
        self.straight(40, w, kind="finish")
        self.road.append(Node("EndWall", component("MeshRenderer", shape="Box", color=[1, 1, 1, 1], texture="hazard",
                                                   tiling=[4, 1]),
                              component("BoxCollider"), position=r3(add(self.pos, (0, 1.5, 0))),
                              euler=[0, round(self.heading, 3), 0], scale=r3([w + 2, 3, 0.8])))

    # --- props along the road ---
    def place_pending(self):
        for kind, start, p, place in self.pending:
            count = int(self.number(p, place, "count", minimum=1))
            spacing = self.number(p, place, "spacing", 5, minimum=0.5)
            offset = self.number(p, place, "offset", 0)
            height = self.number(p, place, "height", 1.2)
            ahead = self.number(p, place, "ahead", 2, minimum=0)
            for j in range(count):
                d = start + ahead + j * spacing
                point, heading = point_at(self.route, d)
                if point is None:
                    self.fail(place, f"coin {j + 1} falls beyond the end of the road")
                # On a banked road the surface beside the centre line is higher or lower.
                bank = self.bank_at(d)
                pos = add(add(point, right(heading), offset), (0, height + offset * math.tan(math.radians(bank)), 0))
                self.coins.append(coin_node(len(self.coins) + 1, pos, heading))

    def build(self):
        # A start pad behind the start line, so the whole car stands on road.
        self.slab(add(self.pos, forward(self.heading), -7), self.heading, 14.02, self.width, name="StartPad")
        self.lay()
        self.place_pending()
        k = self.index + 1
        # The land around it: ten levels a page share a setting, each level its own scattering.
        level = Node(f"Level{k}", component("Scenery", setting=self.index // 10, seed=k), active=False)
        start = self.route[0]
        level.add(Node("Start", position=r3(add(start[0], (0, 0.05, 0))), euler=[0, round(start[1], 3), 0]))
        road = level.add(Node("Road", children=self.road))
        for i, pillar in enumerate(self.pillars()):
            road.add(pillar)
        level.add(Node("Coins", children=self.coins))
        level.add(Node("CheckPoints", children=self.checkpoints))
        zones = Node("FailZones")
        margin = 40.0
        size = [self.hi[0] - self.lo[0] + 2 * margin, 4, self.hi[1] - self.lo[1] + 2 * margin]
        centre = [(self.hi[0] + self.lo[0]) / 2, self.low - SLAB_BELOW, (self.hi[1] + self.lo[1]) / 2]
        zones.add(fail_zone_node(1, centre, 0, size))
        for j, (c, h, s) in enumerate(self.fail_zones):
            zones.add(fail_zone_node(j + 2, c, h, s))
        level.add(zones)
        level.add(Node("Containers", children=self.containers))
        level.add(Node("Balls", children=self.balls))
        level.add(self.finish)
        # The Path's own PathPoint holds what most points are (plain road of the commonest width);
        # a point carries one of its own only where it differs.
        widths = [round(w, 3) for (_, _, _, w) in self.route]
        common = max(set(widths), key=widths.count)
        path = Node("Path", component("PathPoint", kind="road", width=common))
        for j, (p, h, kind, w) in enumerate(self.route):
            own = [] if kind == "road" and round(w, 3) == common else [component("PathPoint", kind=kind, width=round(w, 3))]
            path.add(Node(f"Point{j}", *own, position=r3(p)))
        level.add(path)
        return level

    def pillars(self):
        out = []
        travelled, next_at = 0.0, PILLAR_EVERY / 2
        for (a, _, _, _), (b, _, kind, _) in zip(self.route, self.route[1:]):
            seg = math.dist(a, b)
            while kind not in ("gap",) and travelled + seg >= next_at:
                t = (next_at - travelled) / seg if seg else 0
                p = [a[i] + (b[i] - a[i]) * t for i in range(3)]
                height = p[1] - THICKNESS
                # Where the road passes over a lower road, a pillar would stand in the way on it.
                if height > 1 and not self.road_below(p):
                    out.append(Node(f"Pillar{len(out) + 1}",
                                    component("MeshRenderer", shape="Cylinder", color=[0.62, 0.63, 0.66, 1],
                                              texture="concrete", tiling=[1, round(height / 6, 2)]),
                                    position=r3([p[0], height / 2, p[2]]), scale=r3([1.4, height, 1.4])))
                next_at += PILLAR_EVERY
            travelled += seg
        return out


    def road_below(self, p):
        for n in self.road:
            if not n.scale or not n.position or n.position[1] > p[1] - 2:
                continue
            a = math.radians(n.euler[1] if n.euler else 0)
            dx, dz = p[0] - n.position[0], p[2] - n.position[2]
            along, across = dx * math.sin(a) + dz * math.cos(a), dx * math.cos(a) - dz * math.sin(a)
            if abs(along) <= n.scale[2] / 2 + 1 and abs(across) <= n.scale[0] / 2 + 1:
                return True
        return False


def dashes(length):
    """A slab's texture repeats along it: the road texture's four centre dashes a repeat, a whole
    number of dashes on every slab, so that the dashes of slabs laid end to end line up."""
    return round(max(1, round(length / 2.5)) / 4, 3)


def route_length(route):
    return sum(math.dist(a[0], b[0]) for a, b in zip(route, route[1:]))


def point_at(route, d):
    travelled = 0.0
    for a, b in zip(route, route[1:]):
        seg = math.dist(a[0], b[0])
        if travelled + seg >= d and seg > 0:
            t = (d - travelled) / seg
            return tuple(a[0][i] + (b[0][i] - a[0][i]) * t for i in range(3)), b[1]
        travelled += seg
    return None, None


def coin_node(k, pos, heading):
    coin = Node(f"Coin{k}", component("MeshRenderer", shape="Cylinder", color=[1, 0.9, 0.55, 1], texture="coin",
                                      smoothness=0.85, emission=0.2, spin=180),
                component("SphereCollider", is_trigger=True, radius=0.9),
                tag="Coin", position=r3(pos), euler=[90, round(heading, 3), 0], scale=[1.1, 0.16, 1.1])
    # The pickup burst, switched on when the coin is taken; gone within half a second (the HUD shows the
    # "+10").
    coin.add(Node("Flash", component("Burst", color=[1, 0.86, 0.25, 1], duration=0.45, sparks=12, size=1),
                  active=False))
    return coin


def fail_zone_node(k, centre, heading, size):
    return Node(f"FailZone{k}", component("BoxCollider", is_trigger=True), component("failed"),
                position=r3(centre), euler=[0, round(heading, 3), 0], scale=r3(size))


def line_and_column(text, offset):
    line = text.count("\n", 0, offset) + 1
    return f"line {line}, column {offset - (text.rfind(chr(10), 0, offset) + 1) + 1}"


def too_deep(text):
    """Where the text nests arrays and objects deeper than MAX_NESTING (Python's reader would fail
    with a traceback at some depth); None when it does not."""
    depth, in_text, escaped = 0, False, False
    for i, ch in enumerate(text):
        if in_text:
            if escaped:
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == '"':
                in_text = False
        elif ch == '"':
            in_text = True
        elif ch in "[{":
            depth += 1
            if depth > MAX_NESTING:
                return i
        elif ch in "]}":
            depth -= 1
    return None


def load_level(path, index, road_material):
    with open(path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        where = raw[:e.start].decode("utf-8", "replace")
        raise LevelError(path, line_and_column(where, len(where)), "not UTF-8 text")
    deep = too_deep(text)
    if deep is not None:
        raise LevelError(path, line_and_column(text, deep), f"arrays and objects nest deeper than {MAX_NESTING} levels")
    try:
        data = json.loads(text)
    except json.JSONDecodeError as e:
        raise LevelError(path, f"line {e.lineno}, column {e.colno}", f"broken JSON: {e.msg}")
    except ValueError:  # Python reads no integer of more than some thousands of digits
        raise LevelError(path, "/", "broken JSON: a number of thousands of digits")
    if not isinstance(data, dict):
        raise LevelError(path, "/", "a level file holds a JSON object")
    for key in data:
        if key not in LEVEL_FIELDS:
            raise LevelError(path, f"/{key}", f"a level has no field \"{key}\" (it takes {', '.join(sorted(LEVEL_FIELDS))})")
    b = Builder(path, data, index, road_material)
    for key in ("name", "par_time", "road_texture"):
        if key not in data:
            b.fail("/", f"missing field \"{key}\"")
    if not isinstance(data["name"], str) or not data["name"]:
        b.fail("/name", "\"name\" must be a text")
    b.number(data, "", "par_time", minimum=1)
    t = data["road_texture"]
    if not isinstance(t, int) or isinstance(t, bool) or not 1 <= t <= len(ROAD_TEXTURES):
        b.fail("/road_texture", f"\"road_texture\" is a number from 1 to {len(ROAD_TEXTURES)}")
    node = b.build()
    info = {"name": data["name"], "par_time": data["par_time"], "road_texture": t, "length": round(route_length(b.route)),
            "coins": len(b.coins), "pieces": sorted(b.pieces_used), "route": b.route}
    return node, b, info
