"""A level seen from above, drawn from the builder's own geometry, as a small PNG: the road slabs
(lighter the higher they are), planks, containers, blocks, coins, the balls' paths, checkpoints,
the start and the finish; and under it the road's height along the route.

No image library: a little rasteriser (polygons, discs, lines, drawn at twice the size and scaled
down for smooth edges) and a PNG writer on zlib.
"""

import math
import struct
import zlib

SIZE = 300          # the map's side, pixels
PROFILE = 60        # the height strip under it
SS = 2              # drawn at this many times the size, then averaged down
BACKGROUND = (46, 70, 44)
ROAD = {1: (128, 130, 138), 2: (92, 94, 100), 3: (168, 166, 158), 4: (150, 118, 84)}
PLANK = (176, 124, 70)
HAZARD = (230, 180, 40)
COIN = (255, 214, 40)
BALL = (226, 60, 44)
CHECKPOINT = (60, 210, 255)
START = (80, 230, 110)
KIND_COLORS = {"road": (190, 190, 196), "banked": (150, 170, 230), "ramp_up": (240, 200, 90), "ramp_down": (240, 200, 90),
               "gap": None, "plank": PLANK, "container": (230, 90, 70), "finish": (255, 255, 255)}


class Canvas:
    def __init__(self, w, h, color):
        self.w, self.h = w, h
        self.px = bytearray(bytes(color) * (w * h))

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = 3 * (y * self.w + x)
            self.px[i:i + 3] = bytes(c)

    def polygon(self, pts, c):
        """Fills a polygon (any simple one) by scanlines."""
        if len(pts) < 3:
            return
        y0 = max(0, int(math.floor(min(p[1] for p in pts))))
        y1 = min(self.h - 1, int(math.ceil(max(p[1] for p in pts))))
        row = bytes(c)
        n = len(pts)
        for y in range(y0, y1 + 1):
            yc = y + 0.5
            xs = []
            for i in range(n):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                xa, xb = max(0, int(math.ceil(a - 0.5))), min(self.w - 1, int(math.floor(b - 0.5)))
                if xb >= xa:
                    i = 3 * (y * self.w + xa)
                    self.px[i:i + 3 * (xb - xa + 1)] = row * (xb - xa + 1)

    def disc(self, x, y, r, c):
        k = 16
        self.polygon([(x + r * math.cos(2 * math.pi * i / k), y + r * math.sin(2 * math.pi * i / k)) for i in range(k)], c)

    def line(self, a, b, width, c):
        dx, dy = b[0] - a[0], b[1] - a[1]
        d = math.hypot(dx, dy)
        if d == 0:
            return
        nx, ny = -dy / d * width / 2, dx / d * width / 2
        self.polygon([(a[0] + nx, a[1] + ny), (b[0] + nx, b[1] + ny), (b[0] - nx, b[1] - ny), (a[0] - nx, a[1] - ny)], c)

    def shrink(self, k):
        """Averages k x k blocks: the smooth edges of the final picture."""
        w, h = self.w // k, self.h // k
        out = Canvas(w, h, (0, 0, 0))
        src, dst, sw = self.px, out.px, self.w
        for y in range(h):
            for x in range(w):
                r = g = b = 0
                for yy in range(y * k, y * k + k):
                    i = 3 * (yy * sw + x * k)
                    for _ in range(k):
                        r += src[i]
                        g += src[i + 1]
                        b += src[i + 2]
                        i += 3
                n = k * k
                j = 3 * (y * w + x)
                dst[j], dst[j + 1], dst[j + 2] = r // n, g // n, b // n
        return out

    def png(self):
        raw = b"".join(b"\x00" + bytes(self.px[3 * y * self.w:3 * (y + 1) * self.w]) for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


def box_corners(cx, cz, heading, w, length):
    a = math.radians(heading)
    f, r = (math.sin(a), math.cos(a)), (math.cos(a), -math.sin(a))
    out = []
    for sf, sr in ((1, 1), (1, -1), (-1, -1), (-1, 1)):
        out.append((cx + f[0] * length / 2 * sf + r[0] * w / 2 * sr, cz + f[1] * length / 2 * sf + r[1] * w / 2 * sr))
    return out


def draw(builder, texture):
    """The PNG bytes of the level the builder has laid."""
    pts = [p for p, _, _, _ in builder.route]
    xs = [p[0] for p in pts] + [b.position[0] for b in builder.road if b.position]
    zs = [p[2] for p in pts] + [b.position[2] for b in builder.road if b.position]
    lo_x, hi_x, lo_z, hi_z = min(xs) - 12, max(xs) + 12, min(zs) - 12, max(zs) + 12
    span = max(hi_x - lo_x, hi_z - lo_z)
    cx, cz = (lo_x + hi_x) / 2, (lo_z + hi_z) / 2
    W = SIZE * SS
    scale = W / span

    def to_px(x, z):  # north (+z) up, east (+x) right
        return (W / 2 + (x - cx) * scale, W / 2 - (z - cz) * scale)

    heights = [p[1] for p in pts]
    h_lo, h_hi = min(heights), max(heights)
    canvas = Canvas(W, W + PROFILE * SS, BACKGROUND)
    base = ROAD.get(texture, ROAD[1])
    # Road pieces, lowest first, so a road over another is seen over it.
    slabs = [n for n in builder.road if n.position and n.scale and n.components
             and n.components[0].get("shape") in ("Box", "Wedge") and not n.name.startswith("Post")]
    slabs.sort(key=lambda n: n.position[1])
    for n in slabs:
        heading = n.euler[1] if n.euler else 0
        w, length = n.scale[0], n.scale[2]
        if n.name.startswith("Plank"):
            color = PLANK
        elif n.name.startswith(("Block", "EndWall")):
            color = HAZARD
        else:
            lift = (n.position[1] - h_lo) / (h_hi - h_lo) if h_hi > h_lo else 0.5
            color = shade(base, 0.8 + 0.45 * lift)
        canvas.polygon([to_px(*c) for c in box_corners(n.position[0], n.position[2], heading, w, length)], color)
    for box in builder.containers:
        heading = box.euler[1]
        length = box.children[0].scale[2]
        inner = box.children[2].scale[0]
        color = tuple(int(255 * v) for v in box.children[0].components[0]["color"][:3])
        canvas.polygon([to_px(*c) for c in box_corners(box.position[0], box.position[2], heading, inner + 0.6, length)], color)
    for gate in builder.checkpoints:
        h = gate.euler[1]
        w = gate.components[0]["size"][0]
        a, b = box_corners(gate.position[0], gate.position[2], h, w, 0)[1:3]
        canvas.line(to_px(*a), to_px(*b), 2.2 * SS, CHECKPOINT)
    if builder.finish:
        f = builder.finish
        w = f.components[0]["size"][0]
        corners = box_corners(f.position[0], f.position[2], f.euler[1], w - 4, 2.4)
        canvas.polygon([to_px(*c) for c in corners], (255, 255, 255))
        cells = 6
        for i in range(cells):
            for j in range(2):
                if (i + j) % 2:
                    continue
                t0, t1 = i / cells - 0.5, (i + 1) / cells - 0.5
                s0, s1 = j / 2 - 0.5, (j + 1) / 2 - 0.5
                a = math.radians(f.euler[1])
                fw, rt = (math.sin(a), math.cos(a)), (math.cos(a), -math.sin(a))
                quad = []
                for t, s in ((t0, s0), (t1, s0), (t1, s1), (t0, s1)):
                    x = f.position[0] + rt[0] * t * (w - 4) + fw[0] * s * 2.4
                    z = f.position[2] + rt[1] * t * (w - 4) + fw[1] * s * 2.4
                    quad.append(to_px(x, z))
                canvas.polygon(quad, (20, 20, 20))
    for group in builder.balls:
        trigger, ball, path = group.children
        line = [ball.position] + [p.position for p in path.children]
        for a, b in zip(line, line[1:]):
            canvas.line(to_px(a[0], a[2]), to_px(b[0], b[2]), 1.6 * SS, shade(BALL, 0.85))
        canvas.disc(*to_px(ball.position[0], ball.position[2]), max(3 * SS, ball.scale[0] / 2 * scale), BALL)
    for coin in builder.coins:
        canvas.disc(*to_px(coin.position[0], coin.position[2]), max(1.7 * SS, 0.6 * scale), COIN)
    # The start: an arrow along the start heading.
    (sx, sy, sz), sh, _, _ = builder.route[0]
    a = math.radians(sh)
    f, r = (math.sin(a), math.cos(a)), (math.cos(a), -math.sin(a))
    tip = to_px(sx + f[0] * 9, sz + f[1] * 9)
    canvas.polygon([tip, to_px(sx + r[0] * 4.5, sz + r[1] * 4.5), to_px(sx - r[0] * 4.5, sz - r[1] * 4.5)], START)
    # A 100 m bar in the corner.
    bar = 100 * scale
    canvas.line((8 * SS, W - 8 * SS), (8 * SS + bar, W - 8 * SS), 2 * SS, (235, 235, 235))
    draw_profile(canvas, builder, W, h_lo, h_hi)
    return canvas.shrink(SS).png()


def draw_profile(canvas, builder, top, h_lo, h_hi):
    """The height of the road along the route: a strip under the map, coloured by what the road is."""
    W, H = canvas.w, PROFILE * SS
    canvas.polygon([(0, top), (W, top), (W, top + H), (0, top + H)], (24, 30, 40))
    along = [0.0]
    for a, b in zip(builder.route, builder.route[1:]):
        along.append(along[-1] + math.dist(a[0], b[0]))
    total = along[-1] or 1
    lo, hi = min(h_lo, h_hi - 4), max(h_hi, h_lo + 4)
    pad = 8 * SS

    def to_px(d, y):
        return (pad + d / total * (W - 2 * pad), top + H - pad - (y - lo) / (hi - lo) * (H - 2 * pad))
    for (a, _, kind, _), (b, _, _, _), da, db in zip(builder.route, builder.route[1:], along, along[1:]):
        color = KIND_COLORS.get(kind, KIND_COLORS["road"])
        if color is None:
            continue
        canvas.line(to_px(da, a[1]), to_px(db, b[1]), 2.4 * SS, color)
