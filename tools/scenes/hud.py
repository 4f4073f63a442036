"""The level scene's interface: the driving HUD, the start overlay, the fly-over's skip button, the
controls tutorial and the panels of the run's end, on one canvas. Returns the canvas and the objects
the level's behaviours refer to."""

from scene_builder import Node, bind, component
from ui import (BACK, BLUE, GOLD, GREEN, MUTED, ORANGE, PANEL, RED, WHITE, backdrop, button, image, label,
                pop_tween, rect, stretch, text)

DARK_BAND = [0.04, 0.05, 0.09, 0.6]


def hold_button(name, caption, x, y, w, h, color, ax, ay, active=True, size=64):
    """An on-screen driving control: held, not clicked (the player's driver reads the pointer)."""
    node = Node(name, rect(x, y, w, h, ax, ay), image(color, h / 2), active=active)
    node.add(Node("Label", stretch(), text(caption, size, WHITE, bold=True)))
    return node


def build(gameplay):
    """`gameplay` is the object that will carry GamePlay (the bindings' target)."""
    def on(handler, arg=None):
        return bind(gameplay, "GamePlay", handler, arg)

    canvas = Node("Canvas", component("Canvas", reference=[1920, 1080]))
    refs = {}

    # --- the driving HUD: hidden until the start sequence shows it ---
    hud = Node("HUD", stretch(), active=False)
    top = Node("TopBar", rect(0, 70, 1920, 140, 0.5, 0))
    top.add(Node("Band", stretch(), image(DARK_BAND, raycast=False)))
    level_no = label("Level", "LEVEL 1", 340, 0, 300, 90, 50, WHITE, bold=True, ax=0, ay=0.5)
    run_coins = Node("RunCoins", rect(-200, 0, 300, 90, 1, 0.5))
    run_coins.add(Node("Icon", rect(-105, 0, 60, 60), image(GOLD, 30, raycast=False)),
                  label("Count", "0", 40, 0, 200, 80, 56, GOLD, bold=True, align="left"))
    balance = label("Balance", "0", 0, 0, 400, 80, 40, MUTED)
    top.add(level_no, run_coins, balance)
    pause = button("Pause", "II", 90, 0, 120, 110, PANEL, [], size=54, ax=0, ay=0.5, tag=BACK)
    top.add(pause)
    hud.add(top)
    # Driving controls: left and right (buttons scheme), the wheel (wheel scheme), gas and brake.
    left = hold_button("Left", "\u25c0", 190, -190, 230, 230, [0.1, 0.12, 0.2, 0.55], 0, 1, active=False)
    right = hold_button("Right", "\u25b6", 460, -190, 230, 230, [0.1, 0.12, 0.2, 0.55], 0, 1, active=False)
    wheel = Node("SteeringWheel", rect(320, -250, 360, 360, 0, 1), image([0.1, 0.12, 0.2, 0.55], 180), active=False)
    wheel.add(Node("Rim", rect(0, 0, 300, 300), image([0.85, 0.87, 0.92, 0.9], 150, raycast=False)),
              Node("Hub", rect(0, 0, 200, 200), image([0.1, 0.12, 0.2, 1], 100, raycast=False)),
              Node("Spoke", rect(0, 0, 280, 36), image([0.85, 0.87, 0.92, 0.9], 18, raycast=False)),
              Node("Mark", rect(0, -135, 30, 30), image(ORANGE, 15, raycast=False)))
    gas = hold_button("Gas", "GAS", -190, -200, 230, 260, [0.15, 0.6, 0.3, 0.6], 1, 1)
    brake = hold_button("Brake", "BRAKE", -450, -170, 230, 200, [0.75, 0.22, 0.2, 0.6], 1, 1, size=48)
    hud.add(left, right, wheel, gas, brake)
    canvas.add(hud)

    # --- the start overlay (start of a level, and a respawn) ---
    start_panel = Node("StartPanel", stretch(), pop_tween(0.35), active=False)
    start_panel.components[-1]["play_on_enable"] = False
    start_panel.add(Node("Band", rect(0, -40, 1920, 300), image(DARK_BAND, raycast=False)))
    level_txt = label("LevelNumber", "1", 0, -90, 600, 150, 140, GOLD, bold=True)
    start_panel.add(label("Caption", "LEVEL", 0, -190, 600, 70, 56, WHITE, bold=True), level_txt,
                    label("Ready", "GET READY", 0, 40, 900, 90, 64, WHITE, bold=True))
    canvas.add(start_panel)

    skip = button("SkipButton", "SKIP \u25b6\u25b6", -180, -110, 300, 110, PANEL, [], size=44, ax=1, ay=1, active=False)
    map_btn = button("MapButton", "MAP", -130, 480, 160, 70, PANEL, [], size=34, ax=1, ay=0)
    canvas.add(skip, map_btn)

    # --- the controls tutorial at the end of the first level's fly-over ---
    demo = Node("DemoPanel", stretch(), active=False)
    demo.add(backdrop())
    card = Node("Card", rect(0, 0, 1100, 640), image(PANEL, 40), pop_tween())
    card.add(label("Title", "HOW TO DRIVE", 0, -240, 900, 90, 64, GOLD, bold=True),
             label("Gas", "GAS (or \u2191): drive", 0, -130, 1000, 70, 46),
             label("Brake", "BRAKE (or \u2193): slow down, reverse", 0, -55, 1000, 70, 46),
             label("Steer", "\u25c0 \u25b6 (or \u2190 \u2192): steer", 0, 20, 1000, 70, 46),
             label("Goal", "Take the coins, reach the finish!", 0, 110, 1000, 70, 44, MUTED))
    close = button("Close", "GOT IT", 0, 230, 360, 110, GREEN, [], size=48, tag=BACK)
    card.add(close)
    demo.add(card)
    canvas.add(demo)

    # --- the end of a run ---
    complete_panel = Node("CompletePanel", stretch(), active=False)
    complete_panel.add(backdrop())
    win = Node("Card", rect(0, 0, 1000, 700), image(PANEL, 40), pop_tween())
    win_level = label("LevelNumber", "1", 0, -250, 800, 90, 60, GOLD, bold=True)
    win_coins = label("Coins", "0", 40, -40, 400, 110, 96, GOLD, bold=True, align="left")
    win.add(label("Title", "LEVEL COMPLETE", 0, -160, 900, 90, 70, WHITE, bold=True), win_level,
            Node("CoinIcon", rect(-60, -40, 90, 90), image(GOLD, 45, raycast=False)), win_coins,
            button("Next", "NEXT \u25b6", 0, 200, 420, 120, GREEN, [], size=54))
    complete_panel.add(win)
    canvas.add(complete_panel)

    fail_panel = Node("FailPanel", stretch(), active=False)
    fail_panel.add(backdrop())
    lost = Node("Card", rect(0, 0, 1000, 600), image(PANEL, 40), pop_tween())
    fail_level = label("LevelNumber", "1", 0, -200, 800, 90, 60, GOLD, bold=True)
    lost.add(label("Title", "LEVEL FAILED", 0, -100, 900, 90, 70, RED, bold=True), fail_level,
             button("Restart", "RESTART", 0, 140, 420, 120, ORANGE, [], size=54))
    fail_panel.add(lost)
    canvas.add(fail_panel)

    respawn = Node("RespawnPanel", stretch(), active=False)
    respawn.add(backdrop())
    offer = Node("Card", rect(0, 0, 900, 560), image(PANEL, 40), pop_tween())
    timer = Node("Timer", rect(0, -60, 220, 220), image(BLUE, 110, raycast=False))
    timer.components[-1]["fill"] = 0
    offer.add(label("Title", "RESPAWN?", 0, -210, 800, 90, 64, WHITE, bold=True), timer,
              button("Respawn", "RESPAWN", 0, 130, 420, 110, GREEN, [], size=50),
              button("NoThanks", "NO THANKS", 0, 230, 320, 70, PANEL, [on("levelFailed")], size=34, tag=BACK))
    respawn.add(offer)
    canvas.add(respawn)

    # A red flash over the screen for a fall (the fail zones hide it at their start).
    fail_flash = Node("FailFlash", stretch(), image([0.8, 0.05, 0.05, 0.35], raycast=False), active=False)
    canvas.add(fail_flash)

    refs.update(canvas=canvas, hud=hud, level_label=level_no, run_coins=run_coins.children[1], balance=balance,
                pause=pause, left=left, right=right, wheel=wheel, gas=gas, brake=brake, start_panel=start_panel,
                level_txt=level_txt, skip=skip, map_button=map_btn, demo=demo, demo_close=close,
                complete_panel=complete_panel, win_level=win_level, win_coins=win_coins, fail_panel=fail_panel,
                fail_level=fail_level, respawn_panel=respawn, respawn_timer=timer,
                respawn_button=offer.children[2], fail_flash=fail_flash)
    return refs
