"""The ten cars' models, made in Blender and written as glTF 2.0 binaries to assets/cars/models/.

    blender -b --factory-startup -P tools/cars/make_cars.py      (or tools/cars/make_cars)

Each file holds a node "Body" (the whole body in one mesh, a primitive per material) and four wheel
nodes "WheelFL", "WheelFR", "WheelRL", "WheelRR" sharing one wheel mesh, each at its wheel's place in
assets/cars/cars.json. The wheel mesh turns about x and is made for a right-hand wheel (its face
towards +x); the left ones are turned half round about y.

Everything is built in the game's own axes (x to the car's right, y up, z forward) and exported
without Blender's z-up conversion, so the numbers here are the numbers the game reads. The game's
world is left-handed, so a viewer that reads glTF as right-handed shows each car mirrored.

The script is deterministic: the same cars.json gives the same files, and it is their source of
truth (the game's build needs no Blender)."""

import json
import math
import os
import struct
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "cars", "models")


def srgb_to_linear(c):
    return [x ** 2.2 for x in c]


# --- materials ---------------------------------------------------------------------------------
class Materials:
    """One Blender material per look; faces carry an index into the body's or wheel's list."""

    def __init__(self):
        self.cache = {}

    def get(self, name, color, rough=0.5, metal=0.0, emit=None):
        if name in self.cache:
            return self.cache[name]
        m = bpy.data.materials.new(name)
        m.use_nodes = True
        bsdf = m.node_tree.nodes["Principled BSDF"]
        bsdf.inputs["Base Color"].default_value = (*srgb_to_linear(color), 1)
        bsdf.inputs["Roughness"].default_value = rough
        bsdf.inputs["Metallic"].default_value = metal
        if emit is not None:
            bsdf.inputs["Emission"].default_value = (*srgb_to_linear(emit), 1)
            bsdf.inputs["Emission Strength"].default_value = 1.0
        self.cache[name] = m
        return m


# --- 2D profile helpers ------------------------------------------------------------------------
def fillet(points, radii, steps=2):
    """Rounds the corners of a closed polygon: radii[i] > 0 replaces corner i by a curve. Each point
    carries a tag naming the edge that leaves it; curve points get the tag "round"."""
    out = []
    n = len(points)
    for i in range(n):
        (p, tag), r = points[i], radii[i]
        if r <= 0:
            out.append((p, tag))
            continue
        a, b = points[i - 1][0], points[(i + 1) % n][0]
        pa, pb = a - p, b - p
        ra = min(r, pa.length * 0.45)
        rb = min(r, pb.length * 0.45)
        s, e = p + pa.normalized() * ra, p + pb.normalized() * rb
        for k in range(steps + 1):
            t = k / steps
            q = s * (1 - t) ** 2 + p * 2 * (1 - t) * t + e * t * t
            out.append((q, tag if k == steps else "round"))
    return out


def arch(zc, yc, radius, bottom, steps=6):
    """The arch over a wheel, from the bottom line up and over, in +z order."""
    a0 = math.asin(max(-0.95, min(0.95, (bottom - yc) / radius)))
    pts = []
    for k in range(steps + 1):
        th = (math.pi - a0) - (math.pi - 2 * a0) * k / steps
        pts.append(Vector((zc + radius * math.cos(th), yc + radius * math.sin(th))))
    return pts


# --- mesh building -----------------------------------------------------------------------------
class Builder:
    def __init__(self, mats):
        self.bm = bmesh.new()
        self.mats = mats
        self.slots = []

    def slot(self, mat):
        if mat not in self.slots:
            self.slots.append(mat)
        return self.slots.index(mat)

    def prism(self, profile, x0, x1, mat, tags=None):
        """A closed polygon in the (z, y) plane pushed out from x0 to x1. Returns (side faces by the
        tag of their profile edge, the two caps, the ring edges)."""
        bm = self.bm
        pts = [p for p, _ in profile]
        left = [bm.verts.new((x0, p.y, p.x)) for p in pts]
        right = [bm.verts.new((x1, p.y, p.x)) for p in pts]
        idx = self.slot(mat)
        caps = [bm.faces.new(left), bm.faces.new(list(reversed(right)))]
        sides = {}
        n = len(pts)
        for i in range(n):
            j = (i + 1) % n
            f = bm.faces.new((left[i], left[j], right[j], right[i]))
            f.material_index = idx
            sides.setdefault(profile[i][1], []).append(f)
        for c in caps:
            c.material_index = idx
        ring = [e for c in caps for e in c.edges]
        return sides, caps, ring

    def box(self, center, size, mat, bevel=0.0, segments=1, rot=None):
        m = Matrix.Translation(center)
        if rot is not None:
            m = m @ rot
        m = m @ Matrix.Diagonal((size[0], size[1], size[2], 1))
        res = bmesh.ops.create_cube(self.bm, size=1.0, matrix=m)
        idx = self.slot(mat)
        verts = res["verts"]
        faces = list({f for v in verts for f in v.link_faces})
        for f in faces:
            f.material_index = idx
        if bevel > 0:
            edges = list({e for v in verts for e in v.link_edges})
            bmesh.ops.bevel(self.bm, geom=edges, offset=bevel, segments=segments, affect="EDGES", clamp_overlap=True,
                            profile=0.5)
        return faces

    def cylinder(self, center, radius, depth, mat, axis="x", segments=16, radius2=None, caps=True):
        rot = {"x": Matrix.Rotation(math.pi / 2, 4, "Y"), "y": Matrix.Rotation(math.pi / 2, 4, "X"),
               "z": Matrix.Identity(4)}[axis]
        m = Matrix.Translation(center) @ rot
        res = bmesh.ops.create_cone(self.bm, cap_ends=caps, cap_tris=False, segments=segments, radius1=radius,
                                    radius2=radius if radius2 is None else radius2, depth=depth, matrix=m)
        idx = self.slot(mat)
        for f in {f for v in res["verts"] for f in v.link_faces}:
            f.material_index = idx

    def tube(self, a, b, radius, mat, segments=8):
        """A rod from a to b (a roll cage's bar)."""
        a, b = Vector(a), Vector(b)
        d = b - a
        rot = d.to_track_quat("Z", "Y").to_matrix().to_4x4()
        m = Matrix.Translation((a + b) / 2) @ rot
        res = bmesh.ops.create_cone(self.bm, cap_ends=True, segments=segments, radius1=radius, radius2=radius,
                                    depth=d.length, matrix=m)
        idx = self.slot(mat)
        for f in {f for v in res["verts"] for f in v.link_faces}:
            f.material_index = idx

    def finish(self, name, smooth_angle=50):
        bmesh.ops.remove_doubles(self.bm, verts=self.bm.verts, dist=1e-5)
        bmesh.ops.recalc_face_normals(self.bm, faces=self.bm.faces)
        mesh = bpy.data.meshes.new(name)
        self.bm.to_mesh(mesh)
        self.bm.free()
        for m in self.slots:
            mesh.materials.append(m)
        for p in mesh.polygons:
            p.use_smooth = True
        mesh.use_auto_smooth = True
        mesh.auto_smooth_angle = math.radians(smooth_angle)
        return mesh


# --- the cars ----------------------------------------------------------------------------------
# Each car's look. Heights are metres above the ground, z metres forward of the car's centre; the
# body's length, width and the wheels come from cars.json.
#   nose, hood, deck, tail: the body's top line at the front, at the windscreen's foot, at the rear
#     window's foot and at the back; bottom: the sills; ws, rf, rr, rb: the windscreen's foot, the
#     roof's front and rear, the rear window's foot (z); roof: its height; cab: the cabin's width as a
#     share of the body's; taper: how much narrower the roof is; pinch: the nose and tail narrowing
#   paint, accent (the livery), trim, rim; rim_style: spokes count, spoke width; extras: see build_body
STYLES = {
    "hatchback": dict(nose=0.86, hood=0.98, deck=1.02, tail=1.0, bottom=0.3, ws=0.75, rf=0.05, rr=-1.65, rb=-1.85,
                      roof=1.52, cab=0.9, taper=0.86, pinch=0.16, paint=(0.98, 0.74, 0.12), accent=(0.97, 0.97, 0.95),
                      trim=(0.13, 0.13, 0.14), rim=(0.9, 0.9, 0.88), spokes=5, spoke_w=0.16, tyre=0.62,
                      extras=["two_tone", "side_stripe"]),
    "sedan": dict(nose=0.84, hood=0.92, deck=0.98, tail=0.96, bottom=0.32, ws=0.95, rf=0.25, rr=-0.95, rb=-1.5,
                  roof=1.45, cab=0.88, taper=0.84, pinch=0.14, paint=(0.56, 0.07, 0.14), accent=(0.8, 0.8, 0.82),
                  trim=(0.12, 0.12, 0.13), rim=(0.78, 0.79, 0.82), spokes=10, spoke_w=0.07, tyre=0.64,
                  extras=["chrome_grille", "chrome_belt"]),
    "rally_hatch": dict(nose=0.9, hood=1.0, deck=1.04, tail=1.02, bottom=0.34, ws=0.8, rf=0.1, rr=-1.55, rb=-1.85,
                        roof=1.52, cab=0.9, taper=0.86, pinch=0.15, paint=(0.95, 0.95, 0.93), accent=(0.1, 0.3, 0.8),
                        trim=(0.1, 0.1, 0.11), rim=(0.95, 0.6, 0.1), spokes=6, spoke_w=0.2, tyre=0.6,
                        roof_color=(1.0, 0.45, 0.05), extras=["wing", "spotlights", "hood_stripes", "roundel", "scoop_roof", "mudflaps", "two_tone"]),
    "muscle_car": dict(nose=0.86, hood=0.92, deck=0.94, tail=0.92, bottom=0.3, ws=0.45, rf=-0.2, rr=-1.05, rb=-1.45,
                       roof=1.34, cab=0.84, taper=0.88, pinch=0.08, paint=(0.1, 0.45, 0.88), accent=(0.97, 0.97, 0.97),
                       trim=(0.75, 0.76, 0.78), rim=(0.82, 0.83, 0.85), spokes=5, spoke_w=0.12, tyre=0.58,
                       roof_color=(0.09, 0.09, 0.1), extras=["hood_stripes", "scoop", "ducktail", "chrome_bumpers", "exhausts", "two_tone"]),
    "buggy": dict(nose=0.78, hood=0.9, deck=0.95, tail=0.95, bottom=0.5, ws=0.55, rf=0.1, rr=-0.9, rb=-1.1,
                  roof=1.6, cab=0.9, taper=0.9, pinch=0.25, paint=(0.45, 0.85, 0.15), accent=(0.1, 0.1, 0.11),
                  trim=(0.12, 0.12, 0.13), rim=(0.95, 0.95, 0.95), spokes=6, spoke_w=0.22, tyre=0.5,
                  extras=["cage", "knobbly", "spotbar", "engine"]),
    "suv": dict(nose=1.08, hood=1.2, deck=1.24, tail=1.22, bottom=0.48, ws=1.05, rf=0.45, rr=-2.15, rb=-2.25,
                roof=1.95, cab=0.92, taper=0.9, pinch=0.08, paint=(0.06, 0.32, 0.36), accent=(0.9, 0.9, 0.88),
                trim=(0.14, 0.14, 0.15), rim=(0.2, 0.2, 0.22), spokes=6, spoke_w=0.2, tyre=0.56,
                extras=["cladding", "roof_rack", "bullbar", "knobbly"]),
    "sports_coupe": dict(nose=0.7, hood=0.84, deck=0.94, tail=0.96, bottom=0.26, ws=0.55, rf=-0.15, rr=-0.75, rb=-2.0,
                         roof=1.24, cab=0.86, taper=0.82, pinch=0.16, paint=(0.42, 0.16, 0.64), accent=(0.97, 0.97, 0.97),
                         trim=(0.1, 0.1, 0.11), rim=(0.15, 0.15, 0.16), spokes=5, spoke_w=0.09, tyre=0.66,
                         extras=["side_stripe", "lip_wing", "hood_stripes", "exhausts"]),
    "cyber_truck": dict(nose=1.0, hood=1.06, deck=1.2, tail=1.2, bottom=0.5, ws=1.3, rf=0.15, rr=0.15, rb=-2.6,
                        roof=1.85, cab=0.96, taper=0.9, pinch=0.03, paint=(0.72, 0.74, 0.77), accent=(0.2, 0.2, 0.22),
                        trim=(0.18, 0.18, 0.2), rim=(0.16, 0.16, 0.18), spokes=8, spoke_w=0.12, tyre=0.62,
                        extras=["light_bar", "angular", "knobbly"]),
    "ferrar_124": dict(nose=0.62, hood=0.78, deck=0.86, tail=0.84, bottom=0.22, ws=0.35, rf=-0.25, rr=-0.85, rb=-1.6,
                       roof=1.16, cab=0.8, taper=0.82, pinch=0.2, paint=(0.85, 0.05, 0.06), accent=(1.0, 0.85, 0.1),
                       trim=(0.08, 0.08, 0.09), rim=(0.8, 0.8, 0.82), spokes=5, spoke_w=0.1, tyre=0.68,
                       extras=["vents", "exhausts", "roundel_nose"]),
    "lambo_vembo": dict(nose=0.5, hood=0.66, deck=0.84, tail=0.84, bottom=0.2, ws=0.75, rf=-0.05, rr=-0.55, rb=-1.75,
                        roof=1.08, cab=0.78, taper=0.78, pinch=0.22, paint=(1.0, 0.5, 0.02), accent=(0.06, 0.06, 0.07),
                        trim=(0.06, 0.06, 0.07), rim=(0.15, 0.15, 0.16), spokes=10, spoke_w=0.07, tyre=0.7,
                        extras=["wing", "intakes", "vents", "angular_nose", "light_bar_rear", "exhausts"]),
}


def part(car, name):
    return next(p for p in car["parts"] if p["name"] == name)


def build_body(car, st, M):
    b = Builder(M)
    body = part(car, "Body")
    W, L = body["scale"][0], body["scale"][2]
    zc = body["position"][2]
    zf, zr = zc + L / 2, zc - L / 2
    paint = M.get(car["id"] + "_paint", st["paint"], rough=0.22, metal=0.2)
    accent = M.get(car["id"] + "_accent", st["accent"], rough=0.3)
    trim = M.get(car["id"] + "_trim", st["trim"], rough=0.7 if st["trim"][0] < 0.5 else 0.15,
                 metal=0.0 if st["trim"][0] < 0.5 else 0.9)
    glass = M.get("glass", (0.05, 0.08, 0.12), rough=0.04)
    head = M.get("headlight", (1.0, 0.97, 0.85), emit=(1.0, 0.96, 0.8))
    tail_m = M.get("taillight", (0.95, 0.08, 0.06), emit=(0.95, 0.08, 0.06))
    black = M.get("black", (0.05, 0.05, 0.055), rough=0.8)
    chrome = M.get("chrome", (0.85, 0.86, 0.88), rough=0.08, metal=1.0)
    ex = st["extras"]

    wf, wr = part(car, "WheelFL"), part(car, "WheelRL")
    radius = car["handling"]["wheel_radius_m"]
    bottom = st["bottom"]
    angular = "angular" in ex

    # The body's side profile: sills with arches, the nose, the hood, the deck and the tail.
    prof = []
    rad = []

    def add(z, y, r=0.0, tag="body"):
        prof.append((Vector((z, y)), tag))
        rad.append(r)

    add(zr + 0.12, bottom, 0.1)
    for w in (wr, wf):
        wz, wy = w["position"][2], w["position"][1]
        for p in arch(wz, wy, radius + 0.08, bottom):
            add(p.x, p.y)
    nose_r = 0.05 if angular else 0.16
    add(zf - 0.1, bottom, 0.08)
    add(zf, bottom + 0.14, 0.06)
    add(zf, st["nose"] - (0.1 if not angular else 0.02), nose_r if "angular_nose" not in ex else 0.05)
    top = [(zf - 0.25, st["nose"], 0.2 if not angular else 0.02), (st["ws"], st["hood"], 0.15 if not angular else 0.0),
           (st["rb"], st["deck"], 0.15 if not angular else 0.0),
           (zr + 0.15, st["tail"] + (0.04 if "ducktail" in ex else 0), 0.12 if not angular else 0.02)]
    # Where the top line runs lower than an arch, the wing rises over the wheel (a low car's haunches).
    for w in (wf, wr):
        wz, need = w["position"][2], w["position"][1] + radius + 0.08 + 0.06
        for i in range(len(top) - 1):
            (z0, y0, _), (z1, y1, _) = top[i], top[i + 1]
            if z1 < wz <= z0:
                if y0 + (y1 - y0) * (z0 - wz) / (z0 - z1) < need:
                    top.insert(i + 1, (wz, need, 0.35))
                break
    for z, y, r in top:
        add(z, y, r)
    add(zr, st["tail"] - 0.12, 0.08)
    add(zr, bottom + 0.16, 0.06)
    profile = fillet(prof, rad)
    sides, caps, ring = b.prism(profile, -W / 2, W / 2, paint)
    bmesh.ops.bevel(b.bm, geom=ring, offset=0.035 if angular else 0.09, segments=1 if angular else 2,
                    affect="EDGES", clamp_overlap=True, profile=0.5)
    body_verts = list(b.bm.verts)

    # The cabin: the glasshouse on the body, its windows framed in paint.
    cw = W * st["cab"]
    belt_f, belt_r = st["hood"] - 0.08, st["deck"] - 0.08
    cab = []
    crad = []

    def cadd(z, y, r, tag):
        cab.append((Vector((z, y)), tag))
        crad.append(r)

    glass_tags = {"ws", "rear"}
    if "cage" in ex:
        cab_profile = None
    elif st["rf"] == st["rr"]:
        # One ridge: the windscreen runs up to it, the bed's cover falls from it to the tail.
        cadd(st["rb"], belt_r, 0.0, "base")
        cadd(st["ws"], belt_f, 0.0, "ws")
        cadd(st["rf"], st["roof"], 0.0, "deck")
        glass_tags = {"ws"}
        cab_profile = fillet(cab, crad)
    else:
        cadd(st["rb"], belt_r, 0.0, "base")
        cadd(st["ws"], belt_f, 0.05, "ws")
        cadd(st["rf"], st["roof"], 0.14, "roof")
        cadd(st["rr"], st["roof"], 0.14, "rear")
        cab_profile = fillet(cab, crad)
    roof_faces = []
    if cab_profile is not None:
        csides, ccaps, cring = b.prism(cab_profile, -cw / 2, cw / 2, paint)
        ring_edges = [e for e in cring]
        gl = b.slot(glass)
        pane = [f for t in glass_tags for f in csides.get(t, [])]
        if st["rf"] == st["rr"]:
            pane += []  # the truck's side windows are cut below as a band
        panes = pane + ccaps
        res = bmesh.ops.inset_individual(b.bm, faces=pane, thickness=0.07 if not angular else 0.05, depth=-0.012,
                                         use_even_offset=True)
        # The truck's side windows are small in a broad band of steel.
        res_caps = bmesh.ops.inset_individual(b.bm, faces=ccaps, thickness=0.07 if not angular else 0.2, depth=-0.012,
                                              use_even_offset=True)
        res["faces"] += res_caps["faces"]
        for f in panes:
            f.material_index = gl
        for f in res["faces"]:
            f.material_index = b.slot(paint)
        roof_faces = csides.get("roof", []) + csides.get("round", [])
        ring_edges = [e for e in ring_edges if e.is_valid]
        bmesh.ops.bevel(b.bm, geom=ring_edges, offset=0.02 if angular else 0.05, segments=1 if angular else 2,
                        affect="EDGES", clamp_overlap=True, profile=0.5)
        cab_verts = [v for v in b.bm.verts if v not in set(body_verts)]
    else:
        cab_verts = []

    # Narrower towards the nose and the tail, and the glasshouse leaning in.
    half = L / 2
    for v in b.bm.verts:
        t = min(1.0, abs(v.co.z - zc) / half)
        s = max(0.0, (t - 0.55) / 0.45)
        v.co.x *= 1 - st["pinch"] * s * s
    ybelt = (belt_f + belt_r) / 2
    for v in cab_verts:
        k = max(0.0, min(1.0, (v.co.y - ybelt) / max(0.1, st["roof"] - ybelt)))
        v.co.x *= 1 - (1 - st["taper"]) * k

    # The livery below picks faces by the way they face.
    bmesh.ops.recalc_face_normals(b.bm, faces=b.bm.faces)
    b.bm.normal_update()

    def side_x(z):
        t = min(1.0, abs(z - zc) / half)
        s = max(0.0, (t - 0.55) / 0.45)
        return W / 2 * (1 - st["pinch"] * s * s)

    # Livery: bands of the accent colour cut into the paint.
    def paint_faces():
        pi = b.slot(paint)
        return [f for f in b.bm.faces if f.material_index == pi]

    def facing_geom(keep):
        """The paint's faces that face a way, with their edges and corners: what a band is cut into."""
        faces = [f for f in paint_faces() if keep(f.normal)]
        return list({v for f in faces for v in f.verts}) + list({e for f in faces for e in f.edges}) + faces

    acc = b.slot(accent)
    roof_m = M.get(car["id"] + "_roof", st["roof_color"], rough=0.3) if "roof_color" in st else accent
    if "two_tone" in ex:
        acc_roof = b.slot(roof_m)
        for f in roof_faces:
            if f.is_valid:
                f.material_index = acc_roof
        for f in paint_faces():
            if f.normal.y > 0.6 and f.calc_center_median().y > st["roof"] - 0.2:
                f.material_index = acc_roof
    if "hood_stripes" in ex:
        for x in (-0.34, -0.14, 0.14, 0.34):
            bmesh.ops.bisect_plane(b.bm, geom=facing_geom(lambda n: n.y > 0.35), plane_co=(x, 0, 0), plane_no=(1, 0, 0))
        for f in paint_faces():
            c = f.calc_center_median()
            if 0.14 < abs(c.x) < 0.34 and f.normal.y > 0.35:
                f.material_index = acc
    if "side_stripe" in ex or "chrome_belt" in ex or "cladding" in ex:
        if "cladding" in ex:
            lo, hi, mat = bottom - 0.1, bottom + 0.2, trim
        elif "chrome_belt" in ex:
            lo, hi, mat = st["hood"] - 0.2, st["hood"] - 0.16, chrome
        else:
            lo, hi, mat = bottom + 0.22, bottom + 0.34, accent
        for y in (lo, hi):
            bmesh.ops.bisect_plane(b.bm, geom=facing_geom(lambda n: abs(n.y) < 0.7), plane_co=(0, y, 0),
                                   plane_no=(0, 1, 0))
        mi = b.slot(mat)
        for f in paint_faces():
            c = f.calc_center_median()
            if lo < c.y < hi and (abs(f.normal.x) > 0.5 or "cladding" in ex and f.normal.y < 0.5):
                f.material_index = mi

    # Lamps, grille, bumpers.
    nose_y = st["nose"]
    hx = side_x(zf - 0.1) - 0.32
    lamp_y = nose_y - 0.13
    if "angular" in ex or "light_bar" in ex:
        b.box((0, nose_y - 0.03, zf - 0.02), (W * 0.9, 0.05, 0.06), head, bevel=0.01)
        b.box((0, st["tail"] - 0.1, zr + 0.01), (W * 0.9, 0.06, 0.06), tail_m, bevel=0.01)
    else:
        for sx in (-1, 1):
            if "angular_nose" in ex:
                b.box((sx * hx, lamp_y + 0.04, zf - 0.12), (0.42, 0.06, 0.2), head, bevel=0.02,
                      rot=Matrix.Rotation(-0.35, 4, "X"))
            else:
                b.box((sx * hx, lamp_y, zf - 0.03), (0.36, 0.14, 0.1), head, bevel=0.03)
            tl_w = 0.46 if "ducktail" in ex else 0.4
            b.box((sx * (side_x(zr + 0.1) - 0.3), st["tail"] - 0.2, zr + 0.015), (tl_w, 0.14, 0.08), tail_m, bevel=0.025)
    # The back, which the chase camera looks at: a plate, and a dark diffuser on the low cars.
    if "cage" not in ex:
        plate = M.get("plate", (0.92, 0.9, 0.8), rough=0.5)
        b.box((0, bottom + 0.3, zr + 0.005), (0.46, 0.12, 0.03), plate, bevel=0.01)
    if bottom < 0.3 and "cage" not in ex:
        b.box((0, bottom + 0.1, zr + 0.03), (W * 0.7, 0.1, 0.1), black, bevel=0.02)
    if "light_bar_rear" in ex:
        b.box((0, st["tail"] - 0.2, zr + 0.005), (W * 0.5, 0.04, 0.05), tail_m)
    grille = chrome if "chrome_grille" in ex else black
    if "angular" not in ex:
        b.box((0, bottom + 0.3, zf), (W * 0.42, 0.16, 0.06), grille, bevel=0.02)
    bumper = chrome if "chrome_bumpers" in ex else trim
    if "cage" not in ex:
        b.box((0, bottom + 0.08, zf - 0.02), (W * 0.92, 0.14, 0.14), bumper, bevel=0.04)
        b.box((0, bottom + 0.08, zr + 0.02), (W * 0.92, 0.14, 0.14), bumper, bevel=0.04)
    # Door mirrors at the windscreen's foot.
    if cab_profile is not None:
        for sx in (-1, 1):
            b.box((sx * (cw / 2 + 0.08), st["hood"] + 0.05, st["ws"] - 0.2), (0.14, 0.09, 0.16), paint, bevel=0.025)

    # Extras that set the cars apart.
    if "wing" in ex:
        wy = st["deck"] + 0.28
        for sx in (-1, 1):
            b.box((sx * 0.45, st["deck"] + 0.12, zr + 0.3), (0.06, 0.26, 0.12), black, bevel=0.01)
        b.box((0, wy, zr + 0.28), (W * 0.95, 0.05, 0.36), accent if "spotlights" in ex else black, bevel=0.02)
        for sx in (-1, 1):
            b.box((sx * W * 0.47, wy - 0.04, zr + 0.28), (0.03, 0.14, 0.4), black, bevel=0.005)
    if "lip_wing" in ex:
        b.box((0, st["tail"] + 0.04, zr + 0.14), (W * 0.86, 0.05, 0.2), black, bevel=0.02)
    if "ducktail" in ex:
        pass
    if "scoop" in ex:
        b.box((0, st["hood"] - 0.02 + 0.06, (zf + st["ws"]) / 2 - 0.1), (0.62, 0.12, 0.8), black, bevel=0.05)
    if "scoop_roof" in ex:
        b.box((0, st["roof"] + 0.04, st["rf"] - 0.35), (0.36, 0.08, 0.4), paint, bevel=0.03)
    if "spotlights" in ex:
        for k in (-1.5, -0.5, 0.5, 1.5):
            b.cylinder((k * 0.34, nose_y + 0.1, zf - 0.08), 0.09, 0.07, head, axis="z", segments=12)
            b.cylinder((k * 0.34, nose_y + 0.1, zf - 0.13), 0.1, 0.05, black, axis="z", segments=12)
    if "mudflaps" in ex:
        for sx in (-1, 1):
            b.box((sx * (W / 2 - 0.2), bottom + 0.02, wr["position"][2] - radius - 0.14), (0.26, 0.3, 0.02), black)
    if "roundel" in ex:
        for sx in (-1, 1):
            b.cylinder((sx * (side_x(0.0) + 0.003), (bottom + st["hood"]) / 2 + 0.02, -0.1), 0.2, 0.02, roof_m,
                       axis="x", segments=20)
    if "roundel_nose" in ex:
        b.cylinder((0, nose_y + 0.0, zf - 0.2), 0.1, 0.02, accent, axis="y", segments=16)
    if "exhausts" in ex:
        for sx in (-1, 1):
            b.cylinder((sx * 0.5, bottom + 0.05, zr - 0.02), 0.055, 0.2, chrome, axis="z", segments=10)
    if "vents" in ex:
        for sx in (-1, 1):
            b.box((sx * (side_x(-0.5) + 0.002), (bottom + st["deck"]) / 2, -0.5), (0.02, 0.16, 0.6), black, bevel=0.01)
    if "intakes" in ex:
        for sx in (-1, 1):
            b.box((sx * (side_x(-0.3) - 0.05), st["deck"] - 0.06, -0.3), (0.18, 0.1, 0.7), black, bevel=0.02)
    if "roof_rack" in ex:
        for sx in (-1, 1):
            b.box((sx * cw * 0.38, st["roof"] + 0.07, (st["rf"] + st["rr"]) / 2), (0.05, 0.05, (st["rf"] - st["rr"]) * 0.9),
                  black, bevel=0.01)
        for z in (st["rf"] - 0.3, (st["rf"] + st["rr"]) / 2, st["rr"] + 0.3):
            b.box((0, st["roof"] + 0.08, z), (cw * 0.8, 0.04, 0.05), black)
    if "bullbar" in ex:
        for sx in (-1, 1):
            b.tube((sx * 0.45, bottom, zf + 0.1), (sx * 0.45, nose_y - 0.05, zf + 0.1), 0.04, black)
        b.tube((-0.6, nose_y - 0.08, zf + 0.1), (0.6, nose_y - 0.08, zf + 0.1), 0.04, black)
        b.tube((-0.6, bottom + 0.12, zf + 0.12), (0.6, bottom + 0.12, zf + 0.12), 0.045, black)
    if "cage" in ex:
        cage = M.get("cage", (0.1, 0.1, 0.11), rough=0.4, metal=0.6)
        top_y = st["roof"]
        belt = st["hood"] - 0.02
        xs = W / 2 - 0.12
        zf_c, zr_c = st["ws"], st["rb"]
        for sx in (-1, 1):
            x = sx * xs
            b.tube((x, belt, zf_c), (x * 0.9, top_y, st["rf"]), 0.04, cage)
            b.tube((x * 0.9, top_y, st["rf"]), (x * 0.9, top_y, st["rr"]), 0.04, cage)
            b.tube((x * 0.9, top_y, st["rr"]), (x, belt, zr_c), 0.04, cage)
            b.tube((x, belt, zf_c), (x, belt, zr_c), 0.035, cage)
        b.tube((-xs * 0.9, top_y, st["rf"]), (xs * 0.9, top_y, st["rf"]), 0.04, cage)
        b.tube((-xs * 0.9, top_y, st["rr"]), (xs * 0.9, top_y, st["rr"]), 0.04, cage)
        # Seats and the driver's wheel, seen through the bars.
        for sx in (-1, 1):
            b.box((sx * 0.28, belt + 0.15, -0.55), (0.4, 0.5, 0.12), black, bevel=0.04)
            b.box((sx * 0.28, belt - 0.02, -0.35), (0.4, 0.12, 0.4), black, bevel=0.04)
        b.cylinder((-0.28, belt + 0.2, 0.15), 0.15, 0.04, black, axis="z", segments=12)
    if "spotbar" in ex:
        for k in (-1.5, -0.5, 0.5, 1.5):
            b.box((k * 0.26, st["roof"] + 0.09, st["rf"] + 0.02), (0.18, 0.12, 0.08), head, bevel=0.02)
    if "engine" in ex:
        b.box((0, st["deck"] + 0.1, zr + 0.45), (0.6, 0.3, 0.5), chrome, bevel=0.04)
        b.box((0, st["deck"] + 0.28, zr + 0.45), (0.3, 0.1, 0.3), accent, bevel=0.03)
    return b.finish(car["id"] + "_body")


def build_wheel(car, st, M):
    """One wheel, axle along x, face towards +x: a tyre with rounded sidewalls round a rim with spokes."""
    b = Builder(M)
    w = part(car, "WheelFL")
    R = car["handling"]["wheel_radius_m"]
    width = w["scale"][0]
    rubber = M.get("tyre", (0.07, 0.07, 0.075), rough=0.85)
    wall = M.get("tyre_wall", (0.16, 0.16, 0.17), rough=0.8)
    rim = M.get(car["id"] + "_rim", st["rim"], rough=0.15 if max(st["rim"]) > 0.5 else 0.35, metal=0.9)
    dark = M.get("rim_well", (0.08, 0.08, 0.09), rough=0.5, metal=0.5)
    seg = 20
    r_in = R * st["tyre"]
    hw = width / 2
    knobbly = "knobbly" in st["extras"]
    # The tyre's cross-section (x, r), round the ring from the outer bead to the inner one.
    shoulder = min(0.05, width * 0.2)
    section = [(hw - 0.01, r_in, wall), (hw, r_in + (R - r_in) * 0.45, wall), (hw - shoulder * 0.3, R - shoulder, rubber),
               (hw - shoulder, R, rubber), (-hw + shoulder, R, rubber), (-hw + shoulder * 0.3, R - shoulder, wall),
               (-hw, r_in + (R - r_in) * 0.45, wall), (-hw + 0.01, r_in, wall)]
    bm = b.bm
    rings = []
    for i in range(seg):
        a = 2 * math.pi * i / seg
        bump = 1.0
        if knobbly and i % 2 == 0:
            bump = 1.0 + 0.025 / R
        ring = []
        for k, (x, r, _) in enumerate(section):
            rr = r * bump if k in (2, 3, 4, 5) else r
            ring.append(bm.verts.new((x, rr * math.cos(a), rr * math.sin(a))))
        rings.append(ring)
    for i in range(seg):
        j = (i + 1) % seg
        for k in range(len(section) - 1):
            f = bm.faces.new((rings[i][k], rings[j][k], rings[j][k + 1], rings[i][k + 1]))
            f.material_index = b.slot(section[k][2] if k != 2 else rubber)
    # The rim: a barrel inside the tyre, a dark well, spokes from the hub to the lip.
    well = hw - min(0.08, width * 0.3)
    b.cylinder((0, 0, 0), r_in * 1.002, 2 * well, dark, axis="x", segments=seg)
    b.cylinder((hw - 0.015, 0, 0), r_in * 1.01, 0.03, rim, axis="x", segments=seg, radius2=r_in * 0.9, caps=False)
    n = st["spokes"]
    for i in range(n):
        a = 2 * math.pi * i / n
        rot = Matrix.Rotation(a, 4, "X")
        length = r_in * 0.8
        center = rot @ Vector(((hw + well) / 2, 0, r_in * 0.15 + length / 2))
        b.box(center.to_3d(), (hw - well, r_in * st["spoke_w"] * 1.6, length), rim, rot=rot)
    b.cylinder(((hw + well) / 2 + 0.005, 0, 0), r_in * 0.24, hw - well + 0.01, rim, axis="x", segments=12)
    b.cylinder((hw - 0.005, 0, 0), r_in * 0.1, 0.02, dark, axis="x", segments=8)
    return b.finish(car["id"] + "_wheel", smooth_angle=40)


def make_car(car, st):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    M = Materials()
    scene = bpy.context.scene
    body = bpy.data.objects.new("Body", build_body(car, st, M))
    scene.collection.objects.link(body)
    wheel_mesh = build_wheel(car, st, M)
    for name in ("WheelFL", "WheelFR", "WheelRL", "WheelRR"):
        p = part(car, name)
        o = bpy.data.objects.new(name, wheel_mesh)
        o.location = p["position"]
        if p["position"][0] < 0:
            o.rotation_euler = (0, math.pi, 0)
        scene.collection.objects.link(o)
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, car["id"] + ".glb")
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_yup=False, export_apply=True,
                              export_texcoords=False, export_normals=True, export_colors=False,
                              export_materials="EXPORT", export_cameras=False, export_lights=False,
                              export_extras=False, export_animations=False, export_skins=False,
                              export_morph=False)
    pack_normals(path)
    return path


def pack_normals(path):
    """Rewrites the file's normals as signed bytes (KHR_mesh_quantization): a third of the size, and
    no loss a player could see on a car's shading."""
    with open(path, "rb") as f:
        data = f.read()
    json_len = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + json_len])
    bin_start = 20 + json_len + 8
    blob = data[bin_start:bin_start + struct.unpack_from("<I", data, 20 + json_len)[0]]
    normals = {pr["attributes"]["NORMAL"] for m in doc["meshes"] for pr in m["primitives"] if "NORMAL" in pr["attributes"]}
    views = {}
    for i in normals:
        views[doc["accessors"][i]["bufferView"]] = i
    out = bytearray()
    for vi, view in enumerate(doc["bufferViews"]):
        chunk = blob[view.get("byteOffset", 0):view.get("byteOffset", 0) + view["byteLength"]]
        if vi in views:
            acc = doc["accessors"][views[vi]]
            vals = struct.unpack(f"<{acc['count'] * 3}f", chunk)
            packed = bytearray()
            for k in range(acc["count"]):
                for c in vals[3 * k:3 * k + 3]:
                    packed += struct.pack("<b", max(-127, min(127, round(c * 127))))
                packed += b"\0"
            chunk = bytes(packed)
            view["byteStride"] = 4
            acc["componentType"] = 5120
            acc["normalized"] = True
            acc.pop("min", None)
            acc.pop("max", None)
        while len(out) % 4:
            out += b"\0"
        view["byteOffset"] = len(out)
        view["byteLength"] = len(chunk)
        out += chunk
    while len(out) % 4:
        out += b"\0"
    doc["buffers"][0]["byteLength"] = len(out)
    for key in ("extensionsUsed", "extensionsRequired"):
        doc[key] = sorted(set(doc.get(key, [])) | {"KHR_mesh_quantization"})
    text = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
    text += b" " * (-len(text) % 4)
    total = 12 + 8 + len(text) + 8 + len(out)
    with open(path, "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, total))
        f.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
        f.write(struct.pack("<II", len(out), 0x004E4942) + out)


def main():
    with open(os.path.join(ROOT, "assets", "cars", "cars.json")) as f:
        cars = json.load(f)
    only = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    for car in cars:
        if only and car["id"] not in only:
            continue
        path = make_car(car, STYLES[car["id"]])
        print(f"{os.path.relpath(path, ROOT)}: {os.path.getsize(path)} bytes")


main()
