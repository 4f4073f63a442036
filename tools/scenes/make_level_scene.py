#!/usr/bin/env python3
"""Writes the level scene "GamePlay" (assets/scenes/GamePlay.scene.json): every level of
assets/levels/ (switched off), the ten cars (switched off), the cameras, the level set-up, the HUD.

Run from anywhere: python3 tools/scenes/make_level_scene.py. A broken level file stops the build
with the file, the place in it and the fault. Edit this script, the pieces in levels.py and the level
files; never the scene file.
"""

import filecmp
import glob
import json
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import hud  # noqa: E402
import levels as L  # noqa: E402
from cars import ASSETS, cars, driving_car  # noqa: E402
from scene_builder import Node, bind, component, write_scene  # noqa: E402

LEVEL_COUNT = 40
LEVELS_DIR = os.path.join(ASSETS, "levels")
# The map's part of a 16:9 screen (x, y, width, height): small enough in the top right corner to leave
# the road ahead clear. The camera draws inside hud.py's frame; this is where it would be without one.
MAP_VIEWPORT = [0.835, 0.13, 0.15, 0.2]


def level_files():
    files = sorted(glob.glob(os.path.join(LEVELS_DIR, "level*.json")))
    names = [os.path.basename(f) for f in files]
    expected = [f"level{i:02d}.json" for i in range(1, LEVEL_COUNT + 1)]
    if names != expected:
        missing = sorted(set(expected) - set(names))
        extra = sorted(set(names) - set(expected))
        raise SystemExit(f"assets/levels must hold level01.json .. level{LEVEL_COUNT:02d}.json"
                         + (f"; missing {missing}" if missing else "") + (f"; unexpected {extra}" if extra else ""))
    return files


def fly_over(route):
    """The first level's start camera path: from high above the road ahead, back along it to face the
    car at the start. The camera keeps the first point's orientation, looking back down the road."""
    up = (0, 1, 0)
    stretch = min(160.0, L.route_length(route) - 10)
    legs = [(stretch, 26), (stretch * 0.55, 16), (28, 7), (11, 2.6)]
    points = []
    for i, (d, height) in enumerate(legs):
        p = L.add(L.point_at(route, d)[0], up, height)
        node = Node(f"Point{i}", position=L.r3(p))
        if i == 0:
            # Looking at the start from up there, for the whole flight.
            start = route[0][0]
            dx, dy, dz = start[0] - p[0], start[1] - p[1], start[2] - p[2]
            yaw = math.degrees(math.atan2(dx, dz))
            pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz))) * 0.8
            node.euler = [round(pitch, 3), round(yaw, 3), 0]
        points.append(node)
    return points


def build():
    materials = Node("Materials")
    road_mat = materials.add(Node("Road", component("Material", texture=L.ROAD_TEXTURES[0], smoothness=0.25)))

    levels_root = Node("Levels")
    infos, level_nodes, starts = [], [], []
    for i, path in enumerate(level_files()):
        try:
            node, builder, info = L.load_level(path, i, road_mat)
        except L.LevelError as e:
            raise SystemExit(f"level file {os.path.relpath(e.file, ASSETS)}: {e.place}: {e.fault}")
        node.deferred = True  # forty levels wait switched off; a level start builds the one played
        levels_root.add(node)
        level_nodes.append(node)
        starts.append(next(c for c in node.children if c.name == "Start"))
        infos.append(info)

    # Cars: each with its pickup handler and the pose the camera takes at the win.
    cars_root = Node("Cars")
    car_nodes = []
    world = Node("World")
    canvas_parts = {}
    setup = Node("LevelSetup")
    gameplay = Node("GamePlay")
    ui = hud.build(gameplay, setup)
    for i in range(10):
        # Far down the run-out, looking back: the car comes towards it and stops in the shot.
        finish_cam = Node("FinishCam", position=[-4.5, 2.8, 36], euler=[6, 172, 0])
        driver = component("PlayerDriver", left_button=ui["left"], right_button=ui["right"], gas_button=ui["gas"],
                           brake_button=ui["brake"], steering_wheel=ui["wheel"])
        car = driving_car(i, driver=driver, extra=[component("Collectables", finishCam=finish_cam, checkpointFlash=ui["checkpoint_flash"])])
        car.add(finish_cam)
        car.deferred = True  # ten cars wait switched off; a level start builds the one driven
        cars_root.add(car)
        car_nodes.append(car)

    # Cameras: the chase camera, the map view above the car and the first level's start camera.
    # The chase camera looks well ahead and a little over the car, so that the road 20 to 40 m on
    # shows over planks, crests and curves.
    main_cam = Node("MainCamera", component("Camera", field_of_view=62, near_clip=0.3, far_clip=2200, depth=0),
                    component("ChaseCamera", distance=6, height=3, smoothing=8, look_ahead=10, look_height=1.4), active=False, position=[0, 30, -8])
    # The map: high over the car and looking ahead of it, about 160 m of road from top to bottom; it
    # hides under every panel that covers the HUD, and under the start overlay's band.
    g = ui["gameplay"]
    covers = [g["pausePanel"], g["controlPanel"], g["respawnPanel"], g["failPanel"], ui["complete_panel"], g["winRatePanel"],
              g["dummyPanel"], g["loadingPanel"], g["VedioNotAvailable"], ui["demo"], ui["start_panel"]]
    map_cam = Node("MapCamera", component("Camera", field_of_view=50, near_clip=1, far_clip=600, depth=1,
                                          clear="Color", background=[0.06, 0.07, 0.1, 1],
                                          viewport=MAP_VIEWPORT, enabled=False, map_view=True,
                                          hidden_while=covers, viewport_frame=ui["map_frame"], frame_border=6),
                   component("ChaseCamera", distance=0.5, height=170, smoothing=8, look_height=0, look_ahead=30),
                   component("ActiveSwitch"))
    start_cam = Node("StartCamera", component("Camera", field_of_view=60, near_clip=0.3, far_clip=2200, depth=2),
                     active=False)
    ui["map_button"].components[2]["onClick"] = [bind(map_cam, "ActiveSwitch", "toggle"),
                                                  bind(ui["map_frame"], "ActiveSwitch", "toggle")]
    # The button goes with the map under the same panels (not the loading cover: before the
    # fly-over ends the level keeps the button off itself).
    ui["canvas"].components.append(component("HiddenWhile", target=ui["map_button"],
                                              covers=[c for c in covers if c is not g["loadingPanel"]]))
    # The map's frame goes with the map's picture.
    ui["canvas"].components.append(component("HiddenWhile", target=ui["map_frame"], covers=covers))
    # The pedals fade while the car is behind them on screen.
    ui["hud"].components.append(component("PedalFade", camera=main_cam, pedals=ui["pedals"], faded=0.3))
    start_anim = Node("StartAnim", children=fly_over(infos[0]["route"]))

    sun = Node("Sun", component("Light", color=[1, 0.96, 0.88], intensity=1.15, ambient=0.6, shadows=True,
                                sky_color=[0.32, 0.55, 0.9], horizon_color=[0.78, 0.86, 0.96],
                                ground_color=[0.32, 0.36, 0.3], fog_distance=900), euler=[48, -35, 0])
    # The ground and the land around each level are the window's own (the level's Scenery).
    world.add(sun)

    sounds = Node("Sounds")
    gui_sound = sounds.add(Node("GuiSound", component("AudioSource", clip="click")))
    coin_sound = sounds.add(Node("CoinSound", component("AudioSource", clip="pickup", volume=0.8)))
    win_sound = sounds.add(Node("WinSound", component("AudioSource", clip="win", play_on_awake=True), active=False))
    fail_sound = sounds.add(Node("FailSound", component("AudioSource", clip="fail", play_on_awake=True), active=False))

    data = Node("LevelsData", component("LevelsData", levelRoad=[info["road_texture"] for info in infos],
                                        levelName=[info["name"] for info in infos],
                                        levelPar=[info["par_time"] for info in infos]))

    for user in ui["level_data_users"]:
        user["levelsData"] = data

    # Every finish shows the same panel; every fail zone flashes the same warning.
    for node in level_nodes:
        finish = next(c for c in node.children if c.name == "Finish")
        finish.components[-1].update(complete_panel=ui["complete_panel"], lvlNumberWin=ui["win_level"],
                                     coinTxtWin=ui["win_coins"])
        zones = next(c for c in node.children if c.name == "FailZones")
        for z in zones.children:
            z.components[1]["failpanel"] = ui["fail_flash"]

    setup.components.append(component(
        "LevelLoading", levels=level_nodes, startCubes=starts, startAnimCubes=list(start_anim.children),
        playerCars=car_nodes, roadMat=road_mat, roadTexture=L.ROAD_TEXTURES, mainCam=main_cam, mainCamSub=map_cam,
        startCam=start_cam, SkipButton=ui["skip"], GamePlayBtn=ui["map_button"], startPanel=ui["start_panel"],
        levelTxt=ui["level_txt"], demoPanel=ui["demo"], leftBtn=ui["left"], rightBtn=ui["right"],
        steering=ui["wheel"], levelRoad=data))
    ui["skip"].components[2]["onClick"] = [bind(setup, "LevelLoading", "SkipButtonCamAnim")]
    ui["demo_close"].components[2]["onClick"] = [bind(setup, "LevelLoading", "closeDemo")]

    gameplay.components.append(component(
        "GamePlay", winSound=win_sound, failSound=fail_sound, coinSound=coin_sound, coin="pickup", guiSound=gui_sound,
        **ui["gameplay"]))

    # The best run raced again: its see-through car is made under this object while the level runs.
    ghost = Node("Ghost", component("GhostCar", split=ui["split"], splitTxt=ui["split_value"], gapWin=ui["gap_win"],
                                    targetTxt=ui["target_value"], leaveBtn=ui["leave"]))
    ui["leave"].components[2]["onClick"] = [bind(ghost, "GhostCar", "leaveWatch")]

    roots = [materials, data, world, setup, gameplay, levels_root, cars_root, main_cam, map_cam, start_cam, start_anim,
             sounds, ghost, ui["canvas"]]
    return roots, infos


def main():
    roots, infos = build()
    scene = os.path.join(ASSETS, "scenes", "GamePlay.scene.json")
    if "--check" in sys.argv[1:]:
        # The committed scene must be what the tool makes of the committed level files.
        with tempfile.TemporaryDirectory() as tmp:
            fresh = os.path.join(tmp, "GamePlay.scene.json")
            write_scene(fresh, roots)
            if not filecmp.cmp(fresh, scene, shallow=False):
                raise SystemExit("assets/scenes/GamePlay.scene.json is out of date: run tools/scenes/make_level_scene.py")
        print(f"GamePlay.scene.json is up to date ({len(infos)} levels)")
        return
    write_scene(scene, roots)
    summary = [{k: v for k, v in info.items() if k != "route"} for info in infos]
    with open(os.path.join(LEVELS_DIR, "summary.json"), "w") as f:
        json.dump(summary, f, indent=1)
        f.write("\n")
    print(f"wrote GamePlay.scene.json with {len(infos)} levels")


if __name__ == "__main__":
    main()
