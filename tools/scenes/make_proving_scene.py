#!/usr/bin/env python3
"""Writes the proving ground, the scene "Proving" (assets/scenes/Proving.scene.json): flat ground, a
ramp, bumps, a narrow raised plank, a trigger box that logs what enters and leaves it and a runway
4 km long at x = 80 (from z = -2100 to 2100) for top speeds, with one
car to drive (Car0; the other nine are there switched off). `stuntline --scene Proving` opens it.

Run from anywhere: python3 tools/scenes/make_proving_scene.py. Edit this script, not the scene file.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from scene_builder import Node, component, write_scene  # noqa: E402
from cars import ASSETS, driving_car  # noqa: E402


def solid(name, shape, position, scale, color, euler=None, texture=None, tiling=None, mesh=False):
    fields = {"shape": shape, "color": color}
    if texture:
        fields["texture"] = texture
        fields["tiling"] = tiling or [1, 1]
        fields["world_uv"] = True
    collider = component("MeshCollider") if mesh else component("BoxCollider")
    return Node(name, component("MeshRenderer", **fields), collider, position=position, euler=euler, scale=scale)


def build():
    world = Node("World")
    world.add(solid("Ground", "Box", [0, -0.5, 100], [400, 1, 500], [0.42, 0.55, 0.32, 1], texture="grass",
                    tiling=[0.1, 0.1]))
    world.add(Node("Track", component("MeshRenderer", shape="Box", color=[0.9, 0.9, 0.9, 1], texture="road_stripes",
                                      tiling=[1, 0.05], world_uv=False, cast_shadows=False),
                   position=[0, 0.005, 110], scale=[8, 0.01, 240]))
    # A ramp to jump from, with a landing area after it.
    world.add(solid("Ramp", "Wedge", [0, 0, 60], [6, 1.6, 10], [0.85, 0.55, 0.2, 1], texture="hazard",
                    tiling=[0.5, 0.5], mesh=True))
    # Bumps across the track: half-sunk cylinders.
    for i in range(6):
        world.add(solid(f"Bump{i}", "Cylinder", [0, -0.1, 150 + 4 * i], [0.5, 8, 0.5], [0.3, 0.3, 0.32, 1],
                        euler=[0, 0, 90], mesh=True))
    # A narrow raised plank beside the track, with ramps up and down.
    plank_x, plank_y, plank_len = -25, 1.0, 40
    world.add(solid("PlankUp", "Wedge", [plank_x, 0, 22], [2.6, plank_y, 8], [0.55, 0.4, 0.25, 1], texture="wood",
                    tiling=[0.5, 0.5], mesh=True))
    world.add(solid("Plank", "Box", [plank_x, plank_y - 0.15, 26 + plank_len / 2], [2.6, 0.3, plank_len],
                    [0.55, 0.4, 0.25, 1], texture="wood", tiling=[0.5, 0.5]))
    world.add(solid("PlankDown", "Wedge", [plank_x, 0, 30 + plank_len], [2.6, plank_y, 8], [0.55, 0.4, 0.25, 1],
                    euler=[0, 180, 0], texture="wood", tiling=[0.5, 0.5], mesh=True))
    # A long straight runway off to the side, for top speeds and braking distances.
    world.add(solid("Runway", "Box", [80, -0.5, 0], [24, 1, 4200], [0.5, 0.5, 0.52, 1], texture="concrete",
                    tiling=[0.2, 0.2]))
    # A trigger box across the track that logs enter and exit.
    world.add(Node("Zone", component("MeshRenderer", shape="Box", color=[0.2, 0.6, 1, 0.25], cast_shadows=False),
                   component("BoxCollider", is_trigger=True), component("TriggerLog"),
                   position=[0, 2, 120], scale=[8, 4, 1]))

    sun = Node("Sun", component("Light", color=[1, 0.96, 0.88], intensity=1.1, ambient=0.55, shadows=True,
                                fog_distance=700), euler=[50, -30, 0])
    camera = Node("MainCamera", component("Camera", field_of_view=60, near_clip=0.3, far_clip=1200),
                  component("ChaseCamera", distance=6, height=3), position=[0, 3, -6])
    cars = Node("Cars")
    for i in range(10):
        cars.add(driving_car(i, active=(i == 0), position=[0, 0.05, 0]))
    return [world, sun, camera, cars]


def main():
    write_scene(os.path.join(ASSETS, "scenes", "Proving.scene.json"), build())
    print("wrote Proving.scene.json")


if __name__ == "__main__":
    main()
