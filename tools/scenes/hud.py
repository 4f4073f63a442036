"""The level scene's interface, on one canvas: the driving HUD, the start overlay, the fly-over's skip
button, the controls tutorial, and the panels over the level (pause, settings, respawn offer, fail,
level complete with the double-coins offer, rating, the notices and the cover panels).

`build(gameplay, setup)` returns the objects the level's behaviours refer to; under "gameplay" the
fields of the GamePlay behaviour that live on the canvas. Which button calls which handler is set here.
Drawing order is tree order, so what comes later lies on top and takes the touch (and Esc, which
presses the topmost button tagged BACK).
"""

from scene_builder import Node, bind, component
from ui import (BACK, BLUE, GOLD, GREEN, MUTED, ORANGE, PANEL, PANEL_LIGHT, RED, WHITE, backdrop, button, card_image,
                exit_anim, icon_label, image, label, loading_panel, pop_tween, popping_panel, rect, settings_panel,
                stretch, text)
from ui import band

DARK_BAND = [0.04, 0.05, 0.09, 0.6]
COVER = [0.06, 0.07, 0.1, 1]
UNLIT_STAR = [0.35, 0.37, 0.42, 1]
CONTROL = [0.12, 0.14, 0.22, 0.9]

# The pause panel's links to the studio's other games (opened in the browser when online).
MORE_GAMES = [
    ("OFFROAD", "mud, rocks, big jumps", "https://www.stuntline-games.com/games/offroad", "steering_wheel",
     WHITE, [0.55, 0.36, 0.2, 1]),
    ("COIN RUSH", "coins against the clock", "https://www.stuntline-games.com/games/coin-rush", "coin",
     GOLD, [0.55, 0.2, 0.62, 1]),
]


def icon(name, sprite, x, y, size, color, ax=0.5, ay=0.5):
    return Node(name, rect(x, y, size, size, ax, ay), image(color, raycast=False, sprite=sprite))


def card(name, w, h, y=0, x=0):
    """A dialog's frame, popping in when shown."""
    return Node(name, rect(x, y, w, h), card_image(), *popping_panel())


def dialog(name, w, h, x=0):
    """A panel over the level, hidden until shown, that takes every touch behind its card."""
    panel = Node(name, stretch(), active=False)
    frame = card("Card", w, h, x=x)
    panel.add(backdrop(), frame)
    return panel, frame


def staggered_pop(i):
    """A pause button's own animation: a pop a little after the one before it, replayed by pause()."""
    return component("Tween", kind="scale", **{"from": [0.6, 0.6, 1], "to": [1, 1, 1]}, duration=0.25,
                     delay=0.05 * i, easing="out_back", play_on_enable=False)


def notice(name, caption, x, y, w=760, h=84, color=RED, size=38):
    """A short message that shows over its panel and hides again; it lets touches through."""
    node = Node(name, rect(x, y, w, h), image(color, h / 2, raycast=False), active=False)
    node.add(label("Text", caption, 0, 0, w - 30, h, size, WHITE, bold=True))
    return node


def level_caption(parent, y, number_text="1"):
    """'LEVEL 7' as a caption and a number the code writes; returns the number's label."""
    parent.add(label("LevelCaption", "LEVEL", -90, y, 260, 70, 44, MUTED, align="right", bold=True))
    number = label("LevelNumber", number_text, 160, y, 220, 80, 60, GOLD, align="left", bold=True)
    parent.add(number)
    return number


def driving_control(name, x, y, w, h, color, ax, ay, on_use, sprite=None, caption=None, size=56, active=True,
                    radius=None):
    """An on-screen driving control. The player's driver reads it while it is held; its button only gives
    the press look and, once released, dims the controls (GamePlay.setControlsOpacity)."""
    node = Node(name, rect(x, y, w, h, ax, ay), image(color, h / 2 if radius is None else radius),
                component("Button", onClick=[on_use]), active=active)
    if sprite:
        node.add(Node("Icon", rect(0, -8 if caption else 0, w * 0.42, h * 0.42), image(WHITE, raycast=False, sprite=sprite)))
    if caption:
        node.add(Node("Label", rect(0, h * 0.28 if sprite else 0, w, 60), text(caption, size, WHITE, bold=True)))
    return node


def coin_counter(name, x, y, w, value_text, size, color, icon_size, ax=0.5, ay=0.5, pill=None, value_name="Value"):
    node = Node(name, rect(x, y, w, icon_size + 30, ax, ay), *( [image(pill, (icon_size + 30) / 2, raycast=False)] if pill else []))
    node.add(icon("Coin", "coin", 20 + icon_size / 2, 0, icon_size, GOLD, ax=0, ay=0.5))
    value = label(value_name, value_text, icon_size + 40 + (w - icon_size - 60) / 2, 0, w - icon_size - 60, icon_size + 20,
                  size, color, align="left", bold=True, ax=0, ay=0.5)
    node.add(value)
    return node, value


def build(gameplay, setup):
    """`gameplay` carries GamePlay, `setup` LevelLoading: the targets of the buttons."""
    def on(handler, arg=None):
        return bind(gameplay, "GamePlay", handler, arg)

    canvas = Node("Canvas", component("Canvas", reference=[1920, 1080]))

    # ------------------------------------------------------------------ the driving HUD
    # Hidden until the start sequence shows it; each time it comes on it shows the steering of the
    # chosen scheme.
    # While the HUD is up a rewarded advert loads, so that the win's double-coins offer has a video.
    hud = Node("HUD", stretch(), component("StoreCoinsController"), active=False)
    top = Node("TopBar", band(0, 70, 1920, 140, 0.5, 0))
    top.add(Node("Band", stretch(), image(DARK_BAND, raycast=False)))
    pause = button("Pause", None, 90, 0, 120, 110, PANEL, [on("pause"), on("stopTime")], ax=0, ay=0.5, tag=BACK)
    pause.add(Node("BarL", rect(-16, 0, 18, 52), image(WHITE, 5, raycast=False)),
              Node("BarR", rect(16, 0, 18, 52), image(WHITE, 5, raycast=False)))
    level_no = label("Level", "LEVEL 1", 360, 0, 340, 90, 52, WHITE, bold=True, ax=0, ay=0.5, align="left")
    level_no.components.append(component("SavedValueText", key="OpenedLevel", prefix="LEVEL "))
    run_coins, run_value = coin_counter("RunCoins", -230, 0, 300, "0", 60, GOLD, 70, ax=1, ay=0.5,
                                        pill=[0.02, 0.03, 0.06, 0.55], value_name="Count")
    balance, balance_value = coin_counter("Balance", -610, -10, 280, "0", 38, MUTED, 44, ax=1, ay=0.5)
    balance_value.components.append(component("SavedValueText", key="Coins"))
    # Captions tell the run's coins from the balance.
    run_coins.add(label("Caption", "THIS RUN", -240, 0, 170, 40, 28, MUTED, bold=True, align="right"))
    # A coin's "+10": a small pop at the coin of the run's count that rises and fades (CoinPop), clear of the map.
    coin_pop = label("Pop", "+10", -250, 85, 160, 60, 44, GOLD, bold=True, active=False)
    run_coins.add(coin_pop)
    hud.components.append(component("CoinPop", pop=coin_pop, rise=40, duration=0.7))
    balance.add(label("Caption", "BALANCE", 0, 44, 280, 40, 28, MUTED, bold=True))
    # The run's clock (m:ss.s) over the level's par.
    clock = Node("Clock", rect(0, 0, 420, 140))
    clock_value = label("Time", "0:00.0", 0, -16, 420, 80, 64, WHITE, bold=True)
    par_value = label("Par", "", 0, 44, 420, 40, 30, GOLD, bold=True)
    clock.add(clock_value, par_value)
    # The time of the ghost raced before the level has a best of the player's own, and the split
    # time shown for two seconds at each checkpoint and at the finish, clear below the target.
    # On a dark pill, as the split is: it hangs below the bar, over the sky.
    target_value = Node("Target", rect(0, 92, 300, 44), image([0.02, 0.03, 0.06, 0.6], 22, raycast=False),
                        text("", 28, WHITE, bold=True), active=False)
    split = Node("Split", rect(0, 160, 230, 70), image([0.02, 0.03, 0.06, 0.6], 35, raycast=False), active=False)
    split_value = label("Value", "+0.00", 0, 0, 230, 70, 54, WHITE, bold=True)
    split.add(split_value)
    clock.add(target_value, split)
    top.add(pause, level_no, clock, balance, run_coins)
    hud.add(top)
    # The speedometer over the pedals, where the thumb is; in the middle it sat on the car's rear.
    speedo = Node("Speed", rect(-305, -440, 300, 130, 1, 1), image(DARK_BAND, 40, raycast=False))
    speed_value = label("Value", "0", 0, -14, 300, 90, 76, WHITE, bold=True)
    speedo.add(speed_value, label("Unit", "km/h", 0, 42, 300, 36, 28, MUTED, bold=True))
    hud.add(speedo)
    # The map's frame in the top right corner; the map camera draws inside it (its viewport_frame),
    # wherever a screen's shape puts the corner, and it shows with the map.
    map_frame = Node("MapFrame", rect(-1920 * (1 - 0.835 - 0.075), 1080 * (0.13 + 0.1), 1920 * 0.15 + 12, 1080 * 0.2 + 12, 1, 0),
                     image([1, 1, 1, 0.9], 18, raycast=False, sprite="frame"), component("ActiveSwitch"))
    hud.add(map_frame)
    # While a best run is watched: the way back to the level selection (GhostCar binds it).
    leave = button("Leave", "LEAVE", 200, 200, 320, 90, RED, [], size=40, ax=0, ay=0, active=False, icon="times")
    hud.add(leave)

    dim = on("setControlsOpacity")
    left = driving_control("Left", 180, -180, 220, 220, CONTROL, 0, 1, dim, sprite="arrow_left", active=False)
    right = driving_control("Right", 440, -180, 220, 220, CONTROL, 0, 1, dim, sprite="arrow_right", active=False)
    wheel = Node("SteeringWheel", rect(310, -240, 360, 360, 0, 1),
                 image([0.86, 0.88, 0.93, 0.9], sprite="steering_wheel"), component("Button", onClick=[dim]),
                 active=False)
    gas = driving_control("Gas", -180, -200, 220, 260, [0.18, 0.66, 0.32, 0.9], 1, 1, dim, sprite="arrow_up",
                          caption="GAS", size=44, radius=60)
    brake = driving_control("Brake", -430, -170, 220, 200, [0.8, 0.24, 0.22, 0.9], 1, 1, dim, sprite="arrow_down",
                            caption="BRAKE", size=40, radius=60)
    hud.add(left, right, wheel, gas, brake)
    for pedal in (gas, brake):
        pedal.components.append(component("CanvasGroup", alpha=1))
    hud.components.append(component("SteeringControls", leftBtn=left, rightBtn=right, steering=wheel))
    canvas.add(hud)

    # ------------------------------------------------------------------ start of a level
    # The start overlay (the start of a level, and a respawn at a checkpoint).
    start_panel = Node("StartPanel", stretch(), pop_tween(0.35), active=False)
    start_panel.components[-1]["play_on_enable"] = False
    start_panel.add(Node("Band", band(0, -30, 1920, 380), image(DARK_BAND, raycast=False)))
    level_txt = label("LevelNumber", "1", 185, -160, 300, 110, 100, GOLD, bold=True, align="left")
    start_name = label("Name", "", 0, -55, 1700, 100, 80, WHITE, bold=True)
    start_ready = label("Ready", "GET READY", 0, 40, 1200, 80, 60, WHITE, bold=True)
    start_par = label("Par", "", 0, 110, 600, 50, 38, GOLD, bold=True)
    start_panel.add(label("Caption", "LEVEL", -205, -155, 400, 80, 60, MUTED, bold=True, align="right"), level_txt,
                    start_name, start_ready, start_par)
    start_panel.components.append(component("StartOverlay", nameTxt=start_name, readyTxt=start_ready, parTxt=start_par))
    canvas.add(start_panel)

    skip = button("SkipButton", "SKIP", -180, -110, 300, 110, PANEL, [], size=44, ax=1, ay=1, active=False,
                  icon="forward")
    # Just under the map, whose view ends 40% of the way down the screen on a screen of any shape.
    map_btn = button("MapButton", "MAP", -130, 48, 160, 70, PANEL, [], size=34, ax=1, ay=0.4, icon="map")
    canvas.add(skip, map_btn)

    # The controls tutorial at the end of the first level's fly-over.
    demo, demo_card = dialog("DemoPanel", 1500, 900)
    rows = [("Gas", "DRIVE", "GAS button \u00b7 \u2191 or W \u00b7 right trigger"),
            ("Brake", "BRAKE, REVERSE", "BRAKE button \u00b7 \u2193 or S \u00b7 left trigger (hold to reverse)"),
            ("Steer", "STEER", "\u25c0 \u25b6 buttons, the wheel or tilt \u00b7 \u2190 \u2192 or A D \u00b7 left stick"),
            ("Handbrake", "HANDBRAKE", "Space \u00b7 gamepad X"),
            ("Pause", "PAUSE", "the \u275a\u275a button \u00b7 Esc \u00b7 gamepad B")]
    demo_card.add(label("Title", "HOW TO DRIVE", 0, -370, 1300, 90, 64, GOLD, bold=True))
    for i, (name, what, how) in enumerate(rows):
        y = -260 + i * 95
        demo_card.add(label(name + "What", what, -440, y, 440, 80, 40, GOLD, bold=True, align="right"),
                      label(name, how, 250, y, 900, 80, 36, WHITE, align="left"))
    demo_card.add(label("Touch", "On a phone: touch the buttons of the scheme chosen in SETTINGS.", 0, 225, 1380, 60, 34,
                        MUTED),
                  label("Goal", "Reach the finish within par, take every coin, never fall: three stars.", 0, 290, 1380,
                        60, 36, WHITE, bold=True))
    demo_close = button("Close", "GOT IT", 0, 385, 360, 100, GREEN, [], size=48, tag=BACK)
    demo_card.add(demo_close)
    canvas.add(demo)

    # ------------------------------------------------------------------ pause
    pause_panel, pause_card = dialog("PausePanel", 880, 800, x=-200)
    pause_card.components[-2]["play_on_enable"] = False  # pause() replays it
    pause_card.add(label("Title", "PAUSED", 0, -320, 800, 100, 84, WHITE, bold=True))
    lvl_pause = level_caption(pause_card, -235)
    resume = button("Resume", "RESUME", 0, -110, 580, 130, GREEN, [on("resume")], size=62, tag=BACK, icon="play",
                    extra=[staggered_pop(0)])
    restart = button("Restart", "RESTART", 0, 40, 580, 110, ORANGE, [on("restart")], size=52, icon="repeat",
                     extra=[staggered_pop(1)])
    settings = button("Settings", "SETTINGS", -150, 175, 280, 100, BLUE, [on("openControls")], size=38, icon="cog",
                      extra=[staggered_pop(2)])
    levels = button("Levels", "LEVELS", 150, 175, 280, 100, PANEL_LIGHT, [on("Levelsbtn")], size=38, icon="bars",
                    extra=[staggered_pop(3)])
    home = button("Home", "MAIN MENU", 0, 300, 580, 100, PANEL_LIGHT, [on("main")], size=42, icon="home",
                  extra=[staggered_pop(4)])
    pause_card.add(resume, restart, settings, levels, home)
    more = card("MoreGames", 440, 800, x=520)
    more.components[-2]["play_on_enable"] = False
    more.add(label("Title", "MORE GAMES", 0, -320, 400, 80, 48, GOLD, bold=True),
             label("Hint", "by the Stuntline team", 0, -265, 400, 50, 28, MUTED))
    promos = []
    for i, (title, line, link, sprite, tint, color) in enumerate(MORE_GAMES):
        tile = button(f"Game{i + 1}", None, 0, -90 + i * 300, 380, 270, PANEL_LIGHT, [on("InHouseAd", link)],
                      extra=[staggered_pop(5 + i)])
        art = Node("Art", rect(-110, -30, 130, 130), image(color, 30, raycast=False))
        art.add(icon("Icon", sprite, 0, 0, 84, tint))
        tile.add(art,
                 label("Name", title, 75, -30, 210, 60, 36, WHITE, bold=True, align="left"),
                 label("Line", line, 0, 60, 370, 50, 28, MUTED),
                 Node("Get", rect(0, 105, 220, 50), image(GREEN, 25, raycast=False),
                      children=[label("Label", "PLAY FREE", 0, 0, 220, 50, 30, WHITE, bold=True)]))
        more.add(tile)
        promos.append(tile)
    pause_panel.add(more)
    canvas.add(pause_panel)

    # ------------------------------------------------------------------ the level's settings panel
    control_panel, control_frame = settings_panel()
    control_frame.add(button("Done", "DONE", 0, 380, 420, 100, BLUE, [on("closeControls")], size=44, tag=BACK))
    canvas.add(control_panel)

    # ------------------------------------------------------------------ respawn offer
    respawn, offer = dialog("RespawnPanel", 900, 620)
    offer.add(label("Title", "OFF THE ROAD!", 0, -230, 800, 100, 72, GOLD, bold=True),
              label("Line", "Back on the road at your last checkpoint?", 0, -150, 820, 60, 38, WHITE))
    respawn_btn = button("Respawn", "RESPAWN", 0, -30, 540, 130, GREEN, [], size=58, icon="undo")
    # The bar empties as the offer runs out: the timer's fill grows from the right (it is turned half
    # round) in the track's colour over a full orange bar.
    track = Node("TimerTrack", rect(0, 95, 540, 30), image(ORANGE, 15, raycast=False))
    timer = Node("Timer", rect(0, 95, 540, 30), image([0.2, 0.22, 0.3, 1], 15, raycast=False), euler=[0, 0, 180])
    timer.components[-1]["fill"] = 0
    no_thanks = button("NoThanks", "NO THANKS", 0, 220, 340, 80, PANEL_LIGHT,
                       [on("respawnClicked"), on("showRespawnWarning"), on("levelFailed")], size=34, tag=BACK)
    video_na = notice("VideoNotAvailable", "No video available", 0, 150, 600, 60, size=32)
    seconds_left = label("SecondsLeft", "6 s", 350, 95, 110, 50, 36, WHITE, bold=True, align="left")
    offer.add(respawn_btn, track, timer, seconds_left,
              label("TimerCaption", "the offer runs out", 0, 142, 540, 44, 30, MUTED), no_thanks, video_na)
    offer.components.append(component("OfferCountdown", secondsTxt=seconds_left, seconds=6))
    # A whole respawn: stop the countdown, put the car back, lift the freeze, close the offer, drive on.
    respawn_btn.components[2]["onClick"] = [
        on("respawnClicked"), on("respawnOnBtn", respawn_btn), bind(setup, "LevelLoading", "unfreezePlayer"),
        on("showRespawnWarning"), bind(hud, "ActiveSwitch", "show")]
    hud.components.append(component("ActiveSwitch"))
    canvas.add(respawn)

    # ------------------------------------------------------------------ fail
    fail_panel, lost = dialog("FailPanel", 1000, 780)
    lost.add(label("Title", "LEVEL FAILED", 0, -300, 900, 100, 80, RED, bold=True))
    fail_level = level_caption(lost, -215)
    retry = button("Restart", "TRY AGAIN", 0, -85, 600, 130, ORANGE, [on("restart")], size=58, icon="repeat")
    skip_level = button("Skip", "SKIP LEVEL", 0, 60, 600, 110, BLUE, [on("SkipLevel")], size=46,
                        extra=[component("NotOnLastLevel")])
    skip_level.children[0].components[0] = rect(-70, 0, 460, 110)
    price = Node("Price", rect(205, 0, 150, 70), image([0.04, 0.05, 0.09, 0.45], 35, raycast=False))
    price.add(icon("Coin", "coin", -40, 0, 42, GOLD), label("Value", "90", 25, 0, 80, 60, 38, GOLD, bold=True))
    skip_level.add(price)
    fail_wallet = Node("Wallet", rect(0, 150, 600, 50), component("NotOnLastLevel"))
    fail_wallet.add(label("Caption", "YOU HAVE", -60, 0, 300, 50, 30, MUTED, align="right", bold=True),
                    icon("Coin", "coin", 115, 0, 36, GOLD))
    fail_wallet_value = label("Value", "0", 245, 0, 200, 50, 32, WHITE, align="left", bold=True)
    fail_wallet_value.components.append(component("SavedValueText", key="Coins"))
    fail_wallet.add(fail_wallet_value)
    fail_levels = button("Levels", "LEVELS", -150, 265, 280, 100, PANEL_LIGHT, [on("Levelsbtn")], size=40, tag=BACK,
                         icon="bars")
    fail_home = button("Home", "MENU", 150, 265, 280, 100, PANEL_LIGHT, [on("main")], size=40, icon="home")
    # Over the wallet row under the skip, never over the button it explains.
    coins_warning = notice("CoinsWarning", "Not enough coins: a skip costs 90", 0, 152, 720, 66, size=34)
    lost.add(fail_wallet, retry, skip_level, fail_levels, fail_home, coins_warning)
    canvas.add(fail_panel)

    # ------------------------------------------------------------------ level complete
    complete_panel, win = dialog("CompletePanel", 1500, 980)
    win.add(label("Title", "LEVEL COMPLETE", 0, -415, 1000, 100, 80, WHITE, bold=True))
    win_level = level_caption(win, -335)
    # The stars the run earned (lit by RunClock), and the three things that earn them.
    win_stars = []
    for i, (x, y, size) in enumerate([(-140, -225, 100), (0, -238, 120), (140, -225, 100)]):
        star = icon(f"Star{i + 1}", "star", x, y, size, UNLIT_STAR)
        win.add(star)
        win_stars.append(star)
    criteria = []
    for i, (name, caption) in enumerate([("WithinPar", "WITHIN PAR"), ("AllCoins", "EVERY COIN"), ("NoFall", "NO FALL")]):
        row = Node(name, rect(-460 + i * 460, -125, 430, 70), image(PANEL_LIGHT, 35, raycast=False))
        row.add(icon("Star", "star", -170, 0, 50, UNLIT_STAR),
                label("Label", caption, 30, 0, 330, 60, 32, WHITE, bold=True))
        win.add(row)
        criteria.append(row)
    win_coin = icon("CoinIcon", "coin", -560, -5, 100, GOLD)
    win_coins = label("Coins", "0", -330, -5, 320, 120, 100, GOLD, bold=True, align="left")
    coins2x = Node("Doubled", rect(-110, -35, 140, 64), image(GREEN, 32, raycast=False), active=False)
    coins2x.add(label("Label", "\u00d72", 0, 0, 140, 64, 44, WHITE, bold=True))
    total = Node("Total", rect(-380, 90, 600, 60))
    total.add(label("Caption", "TOTAL", -110, 0, 200, 60, 36, MUTED, align="right", bold=True),
              icon("Coin", "coin", 20, 0, 40, GOLD))
    balance_win = label("Value", "0", 165, 0, 220, 60, 40, WHITE, align="left", bold=True)
    total.add(balance_win)
    # On screen the coins count up (WinReveal) on a copy; the panel's own text, which the game sets,
    # stays whole underneath, unseen.
    win_coins.components[1]["color"] = [1, 0.82, 0.2, 0]
    coins_shown = label("CoinsShown", "0", -330, -5, 320, 120, 100, GOLD, bold=True, align="left")
    chime = Node("Chime", component("AudioSource", clip="pickup"))
    win.add(win_coin, win_coins, coins_shown, coins2x, total, chime)
    win.components.append(component("WinReveal", stars=win_stars, unlit=UNLIT_STAR, chime=chime, coins=win_coins,
                                    coinsShown=coins_shown, delay=0.3, interval=0.3, countTime=0.8))
    # The run's time against the par and the best time of the level.
    times = Node("Times", rect(360, 40, 620, 220), image([0.04, 0.05, 0.09, 0.45], 30, raycast=False))
    time_values = []
    for i, (name, caption, color, size) in enumerate([("Time", "TIME", WHITE, 56), ("Par", "PAR", GOLD, 40),
                                                      ("Best", "BEST", MUTED, 40)]):
        y = -62 + i * 66
        times.add(label(name + "Caption", caption, -175, y, 240, 60, 32, MUTED, bold=True, align="right"))
        value = label(name, "", 130, y, 300, 66, size, color, bold=True, align="left")
        times.add(value)
        time_values.append(value)
    # The gap of the whole run to the best it raced, beside the best.
    gap_win = label("Gap", "", 245, 70, 120, 50, 34, WHITE, bold=True, align="right")
    times.add(gap_win)
    new_best = Node("NewBest", rect(235, 4, 170, 50), image(GREEN, 25, raycast=False), active=False)
    new_best.add(label("Label", "NEW BEST", 0, 0, 160, 50, 28, WHITE, bold=True))
    times.add(new_best)
    win.add(times)
    double = button("DoubleCoins", "WATCH A VIDEO: DOUBLE COINS", 0, 225, 760, 110, ORANGE, [], size=40, icon="video")
    double.components[2]["onClick"] = [on("doubleReward", double), on("showDoubleCoinsAd")]
    next_btn = button("Next", "NEXT", 40, 370, 400, 120, GREEN, [on("nextLevel")], size=60, icon="play")
    # The level again at once, against its best run (the one just driven, when it was a new best).
    win_restart = button("RaceGhost", "RACE GHOST", -430, 370, 300, 110, PANEL_LIGHT, [on("restart")], size=36, icon="repeat")
    win_levels = button("Levels", None, 390, 370, 150, 110, PANEL_LIGHT, [on("Levelsbtn")], size=52, tag=BACK, icon="bars")
    win_home = button("Home", None, -75, 75, 100, 100, PANEL_LIGHT, [on("main")], size=48, ax=1, ay=0, icon="home")
    not_available = Node("NotAvailable", rect(0, 225, 820, 330), image([0.12, 0.14, 0.21, 0.98], 30), active=False)
    not_available.add(label("Title", "No video right now", 0, -90, 760, 80, 52, WHITE, bold=True),
                      label("Line", "Try again in a moment.", 0, -20, 760, 60, 36, MUTED),
                      button("Ok", "OK", 0, 90, 260, 100, BLUE, [bind(not_available, "ActiveSwitch", "hide")], size=46,
                             tag=BACK))
    not_available.components.append(component("ActiveSwitch"))
    win.add(double, next_btn, win_restart, win_levels, win_home, not_available)
    canvas.add(complete_panel)

    # ------------------------------------------------------------------ rating, after the last level
    rate_panel, rate_card = dialog("RatePanel", 1100, 720)
    rate_card.add(label("Title", "YOU BEAT EVERY LEVEL!", 0, -270, 1000, 100, 70, GOLD, bold=True),
                  label("Line", "How do you like Stuntline?", 0, -190, 1000, 70, 44, WHITE))
    unlit = Node("UnlitStar", rect(0, 0, 10, 10), image(UNLIT_STAR, raycast=False), active=False)
    rate_card.add(unlit)
    stars = []
    for s in range(5):
        star = Node(f"Star{s + 1}", rect(-340 + s * 170, -50, 150, 150), image(UNLIT_STAR, sprite="star"),
                    component("Button", onClick=[on("starClicked", s)]))
        rate_card.add(star)
        stars.append(star)
    rate_btn = button("Rate", "RATE", 0, 120, 440, 120, ORANGE, [on("rateGame")], size=54, active=False, icon="star")
    thanku_btn = button("ThankYou", "THANK YOU", 0, 120, 440, 120, GREEN, [on("thankuClicked")], size=50, active=False)
    later = button("Later", "not now", 0, 260, 300, 70, PANEL_LIGHT, [on("main")], size=32, radius=20, tag=BACK)
    internet = notice("InternetWarning", "No internet connection", 0, 200, 700)
    rate_card.add(rate_btn, thanku_btn, later, internet)
    canvas.add(rate_panel)

    # ------------------------------------------------------------------ no video, over anything
    video_panel, video_card = dialog("NoVideoPanel", 820, 400)
    video_card.add(label("Title", "No video available", 0, -100, 760, 90, 56, WHITE, bold=True),
                   label("Line", "Please try again later.", 0, -20, 760, 60, 38, MUTED),
                   button("Later", "LATER", 0, 110, 300, 100, BLUE, [on("LaterVedioNot")], size=46, tag=BACK))
    canvas.add(video_panel)

    # A red flash over the screen for a fall: a fail zone shows it as the car enters and it fades out
    # (the fail zones hide it at their start).
    fail_flash = Node("FailFlash", stretch(), image([0.8, 0.05, 0.05, 0.45], raycast=False),
                      component("Tween", kind="fade", **{"from": [0.45, 0, 0], "to": [0, 0, 0]}, duration=0.6,
                                easing="in_quad"),
                      active=False)
    canvas.add(fail_flash)
    # A checkpoint passed: a white flash over the screen and CHECKPOINT popping up under the clock,
    # both fading out (the car's pickup handler shows it again for every new checkpoint).
    checkpoint_flash = Node("CheckpointFlash", stretch(), image([1, 1, 1, 0.28], raycast=False),
                            component("Tween", kind="fade", **{"from": [0.28, 0, 0], "to": [0, 0, 0]}, duration=0.35,
                                      easing="out_quad"),
                            active=False)
    checkpoint_word = Node("Word", rect(0, 330, 900, 120, 0.5, 0), text("CHECKPOINT", 84, GOLD, bold=True),
                           component("Tween", kind="scale", **{"from": [0.6, 0.6, 1], "to": [1, 1, 1]}, duration=0.2,
                                     easing="out_back"),
                           component("Tween", kind="fade", **{"from": [1, 0, 0], "to": [0, 0, 0]}, duration=0.5,
                                     delay=0.9, easing="in_quad"))
    checkpoint_flash.add(checkpoint_word)
    canvas.add(checkpoint_flash)

    # ------------------------------------------------------------------ covers while a scene loads
    # Both take every touch, so nothing can be pressed while the level is being left.
    dummy = Node("DummyPanel", stretch(), image(COVER), active=False)
    dummy.add(label("Title", "STUNTLINE", 0, -60, 1400, 200, 150, GOLD, bold=True),
              label("Loading", "LOADING", 0, 90, 600, 70, 44, MUTED))
    loading = loading_panel("Tip: a paid skip counts the level as done.", 1)
    canvas.add(dummy, loading)

    run_clock = component("RunClock", clockTxt=clock_value, parTxt=par_value, speedTxt=speed_value,
                          timeWin=time_values[0], parWin=time_values[1], bestWin=time_values[2], newBest=new_best,
                          winStars=win_stars, criteria=criteria)
    # On the GamePlay object, not the HUD: the car can be driven (and fall) before the HUD shows.
    gameplay.components.append(run_clock)

    gameplay_fields = dict(
        VedioNotAvailable=video_panel, pausePanel=pause_panel, failPanel=fail_panel, gamePlay=hud, pauseImg=pause_card,
        controlPanel=control_panel, controlImg=control_frame, coins2x=coins2x, loadingPanel=loading,
        respawnPanel=respawn, respawnTimerBtn=timer, videoNotAvailable=video_na, NotAvailable2x=not_available,
        dummyPanel=dummy, winRatePanel=rate_panel, internetWarningImg=internet, coinsWarningImg=coins_warning,
        pauseBtns=[resume, restart, settings, levels, home] + promos, controlBtns=[left, right, gas, brake, wheel],
        lvlNumberFail=fail_level, lvlNumberPause=lvl_pause, coinsTxt=balance_win, collectableTxt=run_value,
        rateBtn=rate_btn, thankuBtn=thanku_btn, dummyColor=unlit, stars=stars, coinTxtWin=win_coins,
        doubleCoinBtn=double)
    return dict(canvas=canvas, gameplay=gameplay_fields, left=left, right=right, wheel=wheel, gas=gas, brake=brake,
                pedals=[gas, brake], hud=hud, start_panel=start_panel, level_txt=level_txt, skip=skip, map_button=map_btn, map_frame=map_frame, demo=demo,
                demo_close=demo_close, complete_panel=complete_panel, win_level=win_level, win_coins=win_coins,
                fail_flash=fail_flash, checkpoint_flash=checkpoint_flash, level_data_users=[run_clock, start_panel.components[-1]],
                split=split, split_value=split_value, gap_win=gap_win, target_value=target_value, leave=leave)
