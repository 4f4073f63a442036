"""The ten cars as scene objects, from assets/cars/cars.json: the look (parts) for the garage, and
the driving car (body, wheels on springs, engine sound, the player at the wheel) for the levels."""

import json
import os

from scene_builder import Node, component

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
WHITE = [1, 1, 1, 1]
WHEELS = ("WheelFL", "WheelFR", "WheelRL", "WheelRR")
# The engine each car is heard with (tools/sounds/make_sounds.cpp makes the three voices' layers):
# the heavy ones rumble, the fast ones scream, the rest are an everyday four-cylinder.
ENGINE_VOICES = {"suv": "truck", "cyber_truck": "truck", "muscle_car": "super", "sports_coupe": "super",
                 "ferrar_124": "super", "lambo_vembo": "super"}
# Parts that stay out of the body's collision box: they sit inside the wheel arches or stick out.
OUTSIDE_BODY = set(WHEELS) | {"ArchFront", "ArchRear"}


def load_json(*parts):
    path = os.path.join(ASSETS, *parts)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)


def part_node(p):
    if "shape" not in p:
        raise SystemExit(f"car part '{p.get('name', '?')}' has no \"shape\"")
    fields = {"shape": p["shape"], "color": p.get("color", WHITE)}
    for key in ("texture", "tiling", "world_uv", "smoothness", "emission", "cast_shadows"):
        if key in p and p[key] not in ("", None):
            fields[key] = p[key]
    return Node(p["name"], component("MeshRenderer", **fields), position=p.get("position", [0, 0, 0]),
                euler=p.get("euler"), scale=p.get("scale", [1, 1, 1]))


def unique_names(parts):
    seen = {}
    out = []
    for p in parts:
        p = dict(p)
        n = p["name"]
        if n in seen:
            seen[n] += 1
            p["name"] = f"{n}{seen[n]}"
        else:
            seen[n] = 1
        out.append(p)
    return out


def cars():
    data = load_json("cars", "cars.json")
    if not data or len(data) != 10:
        raise SystemExit("assets/cars/cars.json must hold ten cars")
    return data


def body_box(car):
    """The collision box of the car's body: the parts' extent, its floor well above the wheels' axles
    so that kerbs and ramp lips meet the wheels first."""
    lo, hi = [1e9] * 3, [-1e9] * 3
    for p in car["parts"]:
        if p["name"] in OUTSIDE_BODY:
            continue
        pos, scale = p.get("position", [0, 0, 0]), p.get("scale", [1, 1, 1])
        for k in range(3):
            lo[k] = min(lo[k], pos[k] - abs(scale[k]) / 2)
            hi[k] = max(hi[k], pos[k] + abs(scale[k]) / 2)
    radius = car["handling"]["wheel_radius_m"]
    lo[1] = max(lo[1], radius * 1.35)
    size = [round(hi[k] - lo[k], 3) for k in range(3)]
    center = [round((hi[k] + lo[k]) / 2, 3) for k in range(3)]
    return center, size


def model_component(car, lean=0.0):
    """The car's model (tools/cars/make_cars.py), drawn by the window in place of its parts; the parts
    stay as the shape of the car for headless runs and as the stand-in if the model cannot be read."""
    return component("ModelRenderer", model=f"cars/models/{car['id']}.glb", lean=lean)


def driving_car(index, name=None, active=False, position=(0, 0, 0), euler=(0, 0, 0), driver=None, extra=()):
    """A car that drives: tagged "Player" (what the level's triggers look for), with its handling."""
    car = cars()[index]
    node = Node(name or f"Car{index}", active=active, position=list(position), euler=list(euler), tag="Player")
    parts = unique_names(car["parts"])
    for p in parts:
        node.add(part_node(p))
    missing = [w for w in WHEELS if w not in {p["name"] for p in parts}]
    if missing:
        raise SystemExit(f"car {index} ({car['id']}) has no part {missing[0]}")
    voice = ENGINE_VOICES.get(car["id"], "car")

    def loop(name, clip, volume):
        return node.add(Node(name, component("AudioSource", clip=clip, loop=True, volume=volume)))

    idle = loop("EngineIdle", f"engine_{voice}_idle", 0.35)
    sound = loop("EngineSound", f"engine_{voice}_mid", 0.35)
    high = loop("EngineHigh", f"engine_{voice}_high", 0.35)
    tyres = loop("Tyres", "tyres", 0.45)
    wind = loop("Wind", "wind", 0.4)
    impacts = node.add(Node("Impacts", component("AudioSource", clip="land", volume=0.9)))
    center, size = body_box(car)
    wheels = [next(c for c in node.children if c.name == w) for w in WHEELS]
    node.components += [
        component("Rigidbody", mass=car["handling"]["mass_kg"], drag=0.05, angular_drag=0.05),
        component("BoxCollider", center=center, size=size),
        component("CarController", handling=car["handling"], wheels=wheels, engine_sound=sound, engine_idle=idle,
                  engine_high=high, engine_voice=voice),
        component("CarAudio", tyres=tyres, wind=wind, impacts=impacts),
        # The body leans over its springs a few times further than the physics tilts it.
        model_component(car, lean=2.5),
        driver if driver is not None else component("PlayerDriver"),
        *extra,
    ]
    return node
