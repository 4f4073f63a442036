#!/usr/bin/env python3
"""Writes the start-up scene and the menu scene "Main" (assets/scenes/*.scene.json).

Run from anywhere: python3 tools/scenes/make_menu_scenes.py. The output is committed; edit this
script, not the scene files. Cars and the garage stage come from assets/cars/.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from scene_builder import Node, bind, component, write_scene  # noqa: E402
from cars import load_json, model_component, part_node, unique_names  # noqa: E402
from ui import (BUTTON_EDGE, BUTTON_SHADOW, MOTION, BACK, BACKDROP, BLUE, GOLD, GREEN, GREY, INK, MUTED, ORANGE, PANEL, PANEL_LIGHT, RED,  # noqa: E402,F401
                WHITE, backdrop, button, card_image, exit_anim, icon_label, image, label, pop_tween, popping_panel, rect,
                stretch, text)
from ui import loading_panel as loading_panel_of, settings_panel  # noqa: E402
from ui import band  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# --- the level selection ------------------------------------------------------------------------
LEVELS = 40
PAGES = 4
PER_PAGE = 10


def handling_figures():
    """Each car's top speed, acceleration (engine force per mass) and grip (tyre friction) against the
    best car's, from the handling figures in assets/cars/cars.json, for the garage's bars."""
    cars = load_json("cars", "cars.json") or []
    figures = {"topSpeed": [c["handling"]["max_speed_kmh"] for c in cars],
               "acceleration": [c["handling"]["engine_force_n"] / c["handling"]["mass_kg"] for c in cars],
               "grip": [c["handling"]["friction_slip"] for c in cars]}
    return {k: [round(v / max(vs), 3) for v in vs] for k, vs in figures.items() if vs}


def level_table():
    """The levels' names and pars, from the level files the level scene is built from."""
    table = []
    for n in range(1, LEVELS + 1):
        with open(os.path.join(ASSETS, "levels", f"level{n:02d}.json")) as f:
            data = json.load(f)
        table.append({"name": data["name"], "par_time": data["par_time"]})
    return table


def back_button(name, target, cls, handler, active=True, x=120, y=190, ax=0, ay=0):
    return button(name, "BACK", x, y, 200, 90, PANEL_LIGHT, [bind(target, cls, handler)], size=38, ax=ax, ay=ay,
                  active=active, tag=BACK)


# --- 3D helpers --------------------------------------------------------------------------------
def car_nodes():
    cars = load_json("cars", "cars.json")
    nodes = []
    for i in range(10):
        if cars:
            parts = unique_names(cars[i]["parts"])
        else:  # a plain stand-in until the car definitions exist
            parts = [{"name": "Body", "shape": "RoundedBox", "position": [0, 0.7, 0], "scale": [1.9, 0.8, 4.2],
                      "color": [0.2 + 0.08 * i, 0.3, 0.8 - 0.06 * i, 1]}]
        # Every car starts off-stage and switched off; the garage places and shows them.
        node = Node(f"Car{i}", children=[part_node(p) for p in parts], active=False,
                    position=[11, -1, 0], euler=[0, 0, 0])
        if cars:
            node.components.append(model_component(cars[i]))
        nodes.append(node)
    return nodes


def garage_stage():
    stage = load_json("cars", "garage_stage.json") or {}
    root = Node("GarageStage")
    parts = unique_names(stage.get("stage", [
        {"name": "Floor", "shape": "Box", "position": [0, -1.25, 0], "scale": [40, 0.5, 20], "color": [0.3, 0.32, 0.36, 1]},
    ]))
    for p in parts:
        root.add(part_node(p))
    cam = dict(stage.get("camera", {"position": [-3.5, 1.6, -8.5], "euler": [8, 25, 0], "field_of_view": 40}))
    cam_pos, cam_euler = cam.pop("position"), cam.pop("euler")
    camera = Node("GarageCamera", component("Camera", depth=0, **cam), position=cam_pos, euler=cam_euler)
    light = dict(stage.get("light", {"euler": [50, -30, 0], "color": [1, 0.96, 0.9, 1], "intensity": 1.2}))
    sun = Node("Sun", component("Light", **{k: v for k, v in light.items() if k != "euler"}), euler=light["euler"])
    return root, camera, sun


# --- the menu scene ----------------------------------------------------------------------------
def build_main():
    menu = Node("Menu")
    gui_sound = Node("GuiSound", component("AudioSource", clip="click"))
    canvas = Node("Canvas", component("Canvas", reference=[1920, 1080]))
    M = menu  # bindings target the Main behaviour on this object

    def on_main(handler, arg=None):
        return bind(M, "Main", handler, arg)

    # Main panel: the first screen.
    main_panel = Node("MainPanel", stretch(), active=True)
    main_panel.add(Node("TitleBand", rect(430, -175, 1000, 290), image([0.04, 0.05, 0.09, 0.55], 60, raycast=False)),
                   label("Title", "STUNTLINE", 430, -220, 940, 170, 140, GOLD, bold=True),
                   label("Tagline", "stunt roads in the sky", 430, -110, 940, 60, 44, WHITE))
    main_panel.add(button("Play", "PLAY", -480, -40, 560, 140, ORANGE, [on_main("play")], size=64, icon="play"))
    main_panel.add(button("Settings", "SETTINGS", -480, 120, 560, 110, BLUE, [on_main("controls")], icon="cog"))
    rate_panel_holder = {}
    rate_main = button("RateButton", "RATE US", -480, 255, 560, 110, GREEN, [], size=44, icon="star")
    rate_dummy = label("RatedThanks", "thanks for rating!", -480, 255, 560, 110, 40, GOLD, bold=True, active=False)
    main_panel.add(rate_main, rate_dummy)
    main_back = button("QuitButton", "QUIT", -480, 390, 560, 100, RED, [on_main("quitGame")], size=42, tag=BACK,
                       icon="power")
    main_panel.add(main_back)
    links = Node("Links", rect(-480, 490, 900, 60))
    links.add(button("RateUsLink", "store page", -300, 0, 260, 56, PANEL_LIGHT, [on_main("rateUs")], size=30, radius=16),
              button("MoreGamesLink", "more games", 0, 0, 260, 56, PANEL_LIGHT, [on_main("moreGames")], size=30, radius=16),
              button("PrivacyLink", "privacy", 300, 0, 260, 56, PANEL_LIGHT, [on_main("privacyPolicy")], size=30, radius=16))
    main_panel.add(links)

    # Garage: arrows, name, price tag, buy and select; the cars stand in the 3D stage behind.
    car_panel = Node("CarPanel", stretch(), active=False)
    car_name = label("CarName", "", 380, -300, 900, 100, 72, WHITE, bold=True)
    # A dark band keeps the name readable over the busy garage.
    name_band = Node("NameBand", rect(380, -300, 820, 120), image([0.04, 0.05, 0.09, 0.55], 60, raycast=False))
    car_panel.add(name_band, car_name)
    # Under the turntable, either side of SELECT: beside the car they covered the noses of the longer ones.
    prev_btn = button("PrevCar", None, -40, 390, 150, 120, PANEL, [on_main("previousCar"), on_main("Next", False)], size=60,
                      icon="chevron_left")
    next_btn = button("NextCar", None, 800, 390, 150, 120, PANEL, [on_main("nextCar"), on_main("Next", True)], size=60,
                      icon="chevron_right")
    car_panel.add(prev_btn, next_btn)
    # Beside the buy button, clear of the car's wheels.
    price_tag = Node("PriceTag", rect(-320, 390, 340, 100), image(PANEL, 50), active=False)
    price_txt = label("Price", "0", 30, 0, 240, 90, 56, GOLD, bold=True)
    price_tag.add(Node("Coin", rect(-115, 0, 64, 64), image(GOLD, raycast=False, sprite="coin")), price_txt)
    car_panel.add(price_tag)
    # The car's handling, against the best of the ten.
    stats = Node("Handling", rect(-610, 130, 520, 250), image([0.04, 0.05, 0.09, 0.6], 30, raycast=False))
    stat_bars = []
    for i, caption in enumerate(["TOP SPEED", "ACCELERATION", "GRIP"]):
        y = -75 + i * 75
        stats.add(label(caption.title().replace(" ", ""), caption, 0, y - 22, 460, 40, 30, MUTED, bold=True, align="left"))
        track = Node(caption.title().replace(" ", "") + "Track", rect(0, y + 14, 460, 22),
                     image([0.2, 0.22, 0.3, 1], 11, raycast=False))
        fill = Node("Fill", stretch(), image(ORANGE, 11, raycast=False))
        track.add(fill)
        stats.add(track)
        stat_bars.append(fill)
    car_panel.add(stats)
    buy_btn = button("Buy", "BUY", 380, 390, 500, 120, ORANGE, [on_main("purchaseCar")], size=50, active=False)
    select_btn = button("Select", "SELECT", 380, 390, 500, 120, GREEN, [on_main("selectCar")], size=56, active=False)
    car_panel.add(buy_btn, select_btn)
    car_back = back_button("CarBack", M, "Main", "backCarPanel", active=False)
    car_panel.add(car_back)

    # Level selection: four pages of ten; each button's first child is its "next level" marker,
    # and the lock of every level after the first lies on top of its button.
    level_panel = Node("LevelPanel", stretch(), active=False)
    # Dims the garage, which stays visible underneath for a moment, and keeps its buttons from a press.
    level_panel.add(Node("Dim", stretch(), image([0, 0, 0, 0.7])))
    # Opaque, so the garage's arrows and car name do not show through it.
    level_frame = Node("LevelFrame", rect(0, 40, 1500, 860), card_image(PANEL[:3] + [1]),
                       component("Tween", kind="move", **{"from": [0, 1200, 0], "to": [0, 40, 0]}, duration=MOTION,
                                 easing="out_cubic"))
    level_panel.add(level_frame)
    level_frame.add(label("Title", "SELECT LEVEL", 0, -360, 900, 100, 64, WHITE, bold=True))
    level_back = back_button("LevelBack", M, "Main", "backLevelPanel", x=130, y=70)
    level_frame.add(level_back)
    # The "?" explains the page: how levels open, what earns the stars, what coins are for.
    dummy_panel = Node("LevelInfo", rect(0, 0, 1100, 640), image(PANEL_LIGHT, 30), active=False)
    dummy_panel.add(label("Title", "HOW TO PLAY", 0, -240, 900, 90, 60, GOLD, bold=True),
                    label("Levels", "Ten levels a page: finish one to open the next.", 0, -130, 1000, 70, 38),
                    label("Stars", "Three stars: finish within par, take every coin, never fall.", 0, -45, 1000, 70, 38),
                    label("Coins", "Coins buy cars in the garage, or skip a level for 90.", 0, 40, 1000, 70, 38),
                    label("Tip", "Point at a level to see its par and your best time.", 0, 120, 1000, 60, 34, MUTED),
                    button("Close", "OK", 0, 230, 260, 100, BLUE, [on_main("closeLevelDummyPanel")], tag=BACK))
    level_frame.add(button("Info", None, -80, 70, 90, 90, PANEL_LIGHT,
                           [bind(dummy_panel, "ActiveSwitch", "show")], ax=1, ay=0, size=44, icon="question"))
    dummy_panel.components.append(component("ActiveSwitch"))
    pages, level_buttons, locks, watch_buttons = [], [], [], []
    for j in range(PAGES):
        page = Node(f"Page{j + 1}", stretch(), active=(j == 0))
        for k in range(PER_PAGE):
            n = j * PER_PAGE + k + 1
            col, row = k % 5, k // 5
            x, y = -560 + col * 280, -120 + row * 280
            lvl = button(f"Level{n}", None, x, y, 230, 230, BLUE, [on_main("selectLevel", n)])
            marker = Node("Marker", rect(0, 0, 262, 262), image([1, 0.6, 0.1, 0.9], 40, raycast=False), active=False)
            marker.add(label("Next", "NEXT", 0, -150, 220, 50, 36, GOLD, bold=True))
            lvl.add(marker)  # first child: the marker
            lvl.add(label("Number", str(n), 0, -10, 200, 140, 96, WHITE, bold=True))
            # How the level went, shown by LevelTiles once it is finished.
            tile_stars = Node("Stars", rect(0, 75, 200, 50), active=False)
            for s_i in range(3):
                tile_stars.add(Node(f"Star{s_i + 1}", rect(-60 + s_i * 60, 0, 50, 50),
                                    image([1, 1, 1, 0.22], raycast=False, sprite="star")))
            lvl.add(tile_stars, label("Best", "", 0, -88, 220, 40, 28, WHITE, bold=True, active=False))
            # WATCH the best run, on a level whose best time has its drive (LevelTiles shows it).
            watch_buttons.append((lvl.add(button("Watch", None, -88, -88, 54, 54, GREEN, [], size=28, radius=27, icon="play",
                                                 active=False)), n))
            page.add(lvl)
            level_buttons.append(lvl)
            if n > 1:
                # The number keeps the tile's middle; the padlock is a badge in the corner, clear of any
                # two-digit number.
                # As deep as the tile it covers, so that none of the tile shows under it.
                lock = Node(f"Lock{n}", rect(x, y, 230, 230),
                            image([0.12, 0.13, 0.18, 1], 26, shadow=BUTTON_SHADOW, edge=BUTTON_EDGE))
                lock.add(label("Number", str(n), 0, 10, 200, 140, 96, [0.5, 0.52, 0.58, 1], bold=True),
                         Node("Badge", rect(78, -78, 58, 58), image([0.2, 0.22, 0.3, 1], 29, raycast=False),
                              children=[Node("Padlock", rect(0, 0, 40, 40),
                                             image([0.72, 0.74, 0.8, 1], raycast=False, sprite="lock"))]))
                page.add(lock)
                locks.append(lock)
        if j < PAGES - 1:
            page.add(button("NextPage", None, 700, 60, 90, 200, PANEL_LIGHT, [on_main("nextPanel", j + 1)], size=50,
                            icon="chevron_right"))
        if j > 0:
            page.add(button("PrevPage", None, -700, 60, 90, 200, PANEL_LIGHT, [on_main("previousPanel", j)], size=50,
                            icon="chevron_left"))
        page.add(label("PageNumber", f"{j + 1} / {PAGES}", 0, 395, 300, 50, 32, MUTED))
        level_frame.add(page)
        pages.append(page)
    level_info = label("LevelName", "", 0, 335, 1300, 60, 40, GOLD, bold=True)
    level_frame.add(level_info)
    level_frame.add(dummy_panel)
    levels_data = Node("LevelsData", component("LevelsData", levelName=[lv["name"] for lv in level_table()],
                                               levelPar=[lv["par_time"] for lv in level_table()]))
    level_frame.components.append(component("LevelTiles", levelsData=levels_data, levels=level_buttons,
                                            infoTxt=level_info))
    for watch, n in watch_buttons:
        watch.components[2]["onClick"] = [bind(level_frame, "LevelTiles", "watch", n)]

    # Settings panel with the Controls behaviour (the level has the same one).
    control_panel, control_frame = settings_panel()
    control_frame.add(button("PrivacyChoices", "ADVERT PRIVACY", -250, 380, 420, 90, PANEL_LIGHT,
                             [on_main("showDialog", "DialogConsent")], size=34))
    setting_back = button("SettingBack", "DONE", 250, 380, 420, 90, BLUE, [on_main("closeControl")], size=40, active=False,
                          tag=BACK)
    control_frame.add(setting_back)

    # Top bar: coins and the store button.
    topbar = Node("TopBar", band(0, 55, 1920, 110, 0.5, 0), image([1, 1, 1, 0.7]))
    # No name here: the main panel's title says it once, and the other screens have titles of their own.
    # Clear of the store button, so a long balance stays readable (it shrinks to fit).
    coin_text_node = label("Coins", "0", -250, 0, 240, 90, 56, INK, "left", True, ax=1)
    coin_text_node.components.append(component("Tween", kind="punch_scale", **{"from": [1, 1, 1], "to": [1.35, 1.35, 1]},
                                               duration=0.45, play_on_enable=False))
    topbar.add(Node("CoinIcon", rect(-420, 0, 70, 70, 1, 0.5), image(GOLD, raycast=False, sprite="coin")), coin_text_node)
    store_btn = button("StoreButton", None, -70, 0, 100, 84, GREEN, [on_main("showStore")], size=44, ax=1, radius=22,
                       icon="plus")
    topbar.add(store_btn)

    # Coin store.
    store_panel = Node("StorePanel", stretch(), component("StoreCoinsController"), active=False)
    store_panel.add(backdrop())
    store_frame = Node("StoreFrame", rect(0, 50, 1300, 760), card_image(), *popping_panel())
    store_panel.add(store_frame)
    store_frame.add(label("Title", "COIN STORE", 0, -310, 900, 100, 64, WHITE, bold=True),
                    label("Hint", "watch a video, get coins", 0, -235, 900, 60, 38, MUTED))
    for i, (amount, handler) in enumerate([("100", "reward100Coins"), ("1000", "reward1000Coins"), ("2500", "reward2500Coins")]):
        card = button(f"Pack{amount.replace(',', '')}", None, -400 + i * 400, 30, 340, 380, PANEL_LIGHT, [on_main(handler)])
        card.add(Node("Coin", rect(0, -80, 120, 120), image(GOLD, raycast=False, sprite="coin")),
                 label("Amount", amount, 0, 40, 300, 90, 72, GOLD, bold=True),
                 Node("Watch", rect(0, 140, 260, 70), image(ORANGE, 20, raycast=False),
                      children=[label("Label", "WATCH AD", 0, 0, 260, 70, 36, WHITE, bold=True)]))
        store_frame.add(card)
    bonus = button("Bonus", "DAILY BONUS +100", 0, 300, 560, 80, GREEN, [on_main("rewardCoinsStore")], size=34)
    # Once paid, the button counts down to the next bonus instead of doing nothing visible.
    bonus.components.append(component("DailyBonusButton", caption=bonus.children[0], due=GREEN, waiting=PANEL_LIGHT))
    store_frame.add(bonus)
    store_warning = label("StoreWarning", "No internet connection", 0, 230, 800, 60, 40, RED, active=False)
    store_back = back_button("StoreBack", M, "Main", "closeStore", active=False, x=130, y=70)
    store_frame.add(store_warning, store_back)

    # Rating prompt.
    rate_panel = Node("RatePanel", stretch(), active=False)
    rate_panel.add(backdrop())
    rate_frame = Node("RateFrame", rect(0, 40, 1000, 620), card_image(), *popping_panel())
    rate_panel.add(rate_frame)
    rate_frame.add(label("Title", "ENJOYING STUNTLINE?", 0, -220, 900, 90, 56, WHITE, bold=True))
    dummy_color = Node("UnlitStar", rect(0, 0, 10, 10), image([0.35, 0.37, 0.42, 1], raycast=False), active=False)
    rate_frame.add(dummy_color)
    stars = []
    for s in range(5):
        star = button(f"Star{s + 1}", None, -300 + s * 150, -70, 130, 130, [0.35, 0.37, 0.42, 1],
                      [on_main("starClicked", s), on_main("enableCloseBtn")], size=70, radius=65, icon="star")
        rate_frame.add(star)
        stars.append(star)
    rate_btn = button("Rate", "RATE", 0, 110, 400, 110, ORANGE, [on_main("rateClicked")], size=52, active=False)
    thanku_btn = button("ThankYou", "THANK YOU", 0, 110, 400, 110, GREEN, [on_main("thankuClicked")], size=46, active=False)
    rate_warning = label("RateWarning", "No internet connection", 0, 200, 800, 60, 38, RED, active=False)
    close_btn = button("Close", None, -60, 60, 90, 90, PANEL_LIGHT, [on_main("closeRatePanel")], ax=1, ay=0, size=44,
                       tag=BACK, icon="times")
    rate_frame.add(rate_btn, thanku_btn, rate_warning, close_btn,
                   button("Review", "write a review", 0, 260, 360, 60, PANEL_LIGHT, [on_main("showRatePanel")], size=30,
                          radius=16))
    rate_main.components[2]["onClick"] = [bind(rate_panel, "ActiveSwitch", "show"), on_main("setStarColors", -1)]
    rate_panel.components.append(component("ActiveSwitch"))
    rate_panel_holder["panel"] = rate_panel

    # Quit dialog.
    quit_panel = Node("QuitPanel", stretch(), active=False)
    quit_panel.add(backdrop())
    quit_img = Node("QuitFrame", rect(0, 0, 860, 460), card_image(), *popping_panel())
    quit_panel.add(quit_img)
    quit_img.add(label("Question", "Leave Stuntline?", 0, -110, 800, 100, 60, WHITE, bold=True),
                 button("Yes", "YES", -190, 90, 320, 120, RED, [on_main("quit")], size=52),
                 button("No", "NO", 190, 90, 320, 120, GREEN, [on_main("quitNo")], size=52, tag=BACK))

    # Menu dialogs, each named after a value of Dialog.
    dialogs = Node("Dialogs", stretch())
    consent = Node("DialogConsent", stretch(), active=False)
    consent.add(backdrop())
    consent_frame = Node("ConsentFrame", rect(0, 0, 1200, 640), card_image(), *popping_panel())
    consent.add(consent_frame)
    consent_frame.add(
        label("Title", "YOUR PRIVACY", 0, -230, 1000, 90, 60, WHITE, bold=True),
        label("Body", "Stuntline is free thanks to adverts. May our advert partners use your data to show adverts that suit you?",
              0, -70, 1100, 180, 40, MUTED),
        button("Accept", "ACCEPT", -230, 120, 400, 110, GREEN, [bind(consent, "DialogConsent", "playerAccept")], size=46),
        button("Reject", "NO, THANKS", 230, 120, 400, 110, PANEL_LIGHT, [bind(consent, "DialogConsent", "playerReject")], size=46),
        button("PrivacyPolicy", "privacy policy", 0, 250, 360, 60, PANEL_LIGHT,
               [bind(consent, "DialogConsent", "privacyPolicy")], size=30, radius=16))
    consent.components.insert(0, component("DialogConsent", gdprDialog=consent))
    dialogs.add(consent)

    internet_warning = Node("InternetWarning", rect(0, -120, 760, 100, 0.5, 1), image([0.88, 0.26, 0.24, 0.95], 50),
                            component("Tween", kind="scale", **{"from": [0.6, 0.6, 1], "to": [1, 1, 1]}, duration=0.3,
                                      easing="out_back"), active=False)
    internet_warning.add(label("Text", "No internet connection", 0, 0, 740, 90, 42, WHITE, bold=True))

    # Loading screen: covers everything and takes every touch.
    loading_panel = loading_panel_of("Tip: checkpoints bring you back after a fall.", 5)

    canvas.add(main_panel, car_panel, level_panel, control_panel, topbar, store_panel, rate_panel, quit_panel,
               dialogs, internet_warning, loading_panel)

    stage, camera, sun = garage_stage()
    cars_root = Node("Cars", children=car_nodes())
    cars = list(cars_root.children)

    menu.components.append(component(
        "Main",
        RateUsURL="https://www.stuntline-games.com/review",
        MoreURL="https://www.stuntline-games.com/games",
        mainPanel=main_panel, levelPanel=level_panel, carPanel=car_panel, loadingPanel=loading_panel,
        levelImg=level_frame, quitPanel=quit_panel, quitImg=quit_img, mainBack=main_back, carBack=car_back,
        LevelBack=level_back, settingBack=setting_back, purchaseBtn=buy_btn, selectBtn=select_btn,
        controlPanel=control_panel, controlImg=control_frame, guiSound=gui_sound, internetWarning=internet_warning,
        levelDummyPanel=dummy_panel, rateMain=rate_main, rateDummy=rate_dummy, carPriceBtn=price_tag, topbar=topbar,
        locks=locks, cars=cars, levels=level_buttons, levelPanels=pages, coinTxt=coin_text_node,
        carPriceTxt=price_txt, carNameText=car_name, BackBtn=prev_btn, nextBtn=next_btn, menuDialogs=[consent],
        ratePanel=rate_panel, dummyColor=dummy_color, rateBtn=rate_btn, thankuBtn=thanku_btn, warning=rate_warning,
        closeBtn=close_btn, stars=stars, storePanel=store_panel, storeBack=store_back, storeImg=store_frame,
        storeBtn=store_btn, storeWarning=store_warning))
    car_panel.components.append(component("GarageCard", menu=menu, nameBand=name_band, bars=stat_bars,
                                          **handling_figures()))
    assert len(level_buttons) == LEVELS and len(locks) == LEVELS - 1 and len(pages) == PAGES
    return [menu, levels_data, gui_sound, stage, camera, sun, cars_root, canvas]


# --- the start-up scene ------------------------------------------------------------------------
def build_startup():
    ads = Node("AdController", component("AdController"))
    # SoundManager first: a later copy switches its object off before the music source wakes.
    music = Node("SoundManager", component("SoundManager"),
                 component("AudioSource", clip="music_menu", loop=True, play_on_awake=True, volume=0.6,
                           stream=True))
    splash = Node("Splash", component("splash"))
    canvas = Node("Canvas", component("Canvas", reference=[1920, 1080]))
    fill = Node("Fill", stretch(), image(ORANGE, 16, raycast=False))
    fill.components[1]["fill"] = 0
    canvas.add(Node("Background", stretch(), image([0.06, 0.07, 0.1, 1])),
               Node("Road", band(0, 40, 1920, 120), image([0.16, 0.17, 0.2, 1], raycast=False),
                    children=[Node(f"Dash{i}", rect(-880 + i * 240, 0, 140, 14), image([1, 0.85, 0.3, 1], 7, raycast=False))
                              for i in range(8)]),
               label("Title", "STUNTLINE", 0, -180, 1600, 220, 180, GOLD, bold=True),
               label("Tagline", "stunt roads in the sky", 0, -50, 1200, 70, 48, MUTED),
               Node("Bar", rect(0, 300, 700, 32), image([0.2, 0.22, 0.3, 1], 16, raycast=False), children=[fill]),
               label("Loading", "loading...", 0, 360, 600, 60, 38, MUTED))
    canvas.components.append(component("ProgressBar", bar=fill, duration=4))
    return [ads, music, splash, canvas]


def main():
    scenes = os.path.join(ASSETS, "scenes")
    write_scene(os.path.join(scenes, "Startup.scene.json"), build_startup())
    write_scene(os.path.join(scenes, "Main.scene.json"), build_main())
    print("wrote Startup.scene.json, Main.scene.json")


if __name__ == "__main__":
    main()
