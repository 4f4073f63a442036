#!/usr/bin/env python3
"""Screenshots of every screen and panel of the game, as a player meets them, in a window under xvfb:
the first start's consent panel, the menu, the garage, the level selection and its help, the coin
store (and its bonus countdown), settings, rating and quit; in a level the fly-over, the controls
card, GET READY, the HUD while driving, pause, the level's settings, the respawn offer, the fail
panel (with its too-few-coins notice), the complete panel and the last level's rating.

    python3 tools/ui/screens.py                      # both sizes into docs/screenshots/ui/
    python3 tools/ui/screens.py --sizes 2400x1080 --only menu --out /tmp/shots
    python3 tools/ui/screens.py --binary OTHER/build/debug/src/stuntline --root OTHER --out DIR   # another build

Each picture is kept as a JPEG (quality 85; ImageMagick's convert), so the set stays small.

Each size goes to its own folder (1280x720/, 2400x1080/). It runs a copy of the game whose advert
networks never fill (so that no advert covers a screen), in real time (about a minute a size) and
needs xvfb-run; the game is build/debug/src/stuntline unless --binary says otherwise.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONSENT = "/Canvas/Dialogs/DialogConsent/ConsentFrame"
LEVELS = "/Canvas/LevelPanel/LevelFrame"
STORE = "/Canvas/StorePanel/StoreFrame"


class Game:
    """The game in a window, driven line by line; `ask` returns the driver's answer to a query."""

    def __init__(self, binary, size, data):
        w, h = size.split("x")
        self.proc = subprocess.Popen(
            ["xvfb-run", "-a", "-s", f"-screen 0 {w}x{h}x24", binary, "--data-dir", data, "--windowed", size,
             "--script", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            bufsize=1)

    def send(self, *lines):
        for line in lines:
            self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def ask(self, query):
        self.send(query)
        while True:
            answer = self.proc.stdout.readline()
            if not answer:
                raise SystemExit(f"the game stopped before answering {query!r}")
            if " = " in answer:
                return answer.split(" = ", 1)[1].strip()

    def wait_scene(self, name):
        for _ in range(120):
            if self.ask("scene") == f'"{name}"':
                return
            self.send("advance 0.5")
        raise SystemExit(f"the scene {name} never came up")

    def wait_active(self, path, limit=60):
        for _ in range(limit * 10):
            if self.ask("get " + path + ".activeInHierarchy") == "true":
                return
            self.send("advance 0.1")
        raise SystemExit(f"{path} never showed")

    def close(self):
        self.proc.stdin.close()
        self.proc.stdout.read()
        errors = self.proc.stderr.read()
        if self.proc.wait() != 0:
            raise SystemExit(f"the window run failed (exit {self.proc.returncode}): {errors.strip()[-400:]}")


def progress(game, coins):
    game.send(f"setpref Coins {coins}", "setpref PlayedLevel 12")
    for level, (hundredths, stars) in enumerate([(2345, 3), (3120, 2), (4811, 1), (5203, 3), (6100, 0),
                                                  (4402, 3), (3990, 2), (5511, 3), (6020, 1), (7105, 2),
                                                  (4480, 3), (5150, 2)], start=1):
        game.send(f"setpref BestTime{level} {hundredths}", f"setpref Stars{level} {stars}")


def menu_screens(game, shot, answered=False):
    progress(game, 1250)
    if answered:
        game.send("setpref newconsent 1")
    game.send("advance 2")
    shot("splash")
    game.send("advance 2.3")
    game.wait_scene("Main")
    game.send("advance 0.5")
    if not answered:
        shot("consent")
        game.send(f"press {CONSENT}/Accept", "advance 0.6")
    shot("menu")
    game.send("press /Canvas/MainPanel/Play", "advance 1")
    shot("garage")
    game.send("press /Canvas/CarPanel/NextCar", "advance 1", "press /Canvas/CarPanel/NextCar", "advance 1")
    shot("garage_buy")
    game.send("press /Canvas/CarPanel/PrevCar", "advance 1", "press /Canvas/CarPanel/PrevCar", "advance 1",
              "press /Canvas/CarPanel/Select", "advance 1")
    shot("levels")
    game.send(f"press {LEVELS}/Info", "advance 0.5")
    shot("level_info")
    game.send(f"press {LEVELS}/LevelInfo/Close", "press /Canvas/TopBar/StoreButton", "advance 0.5")
    shot("store")
    game.send(f"press {STORE}/Bonus", "advance 0.5")
    shot("store_bonus_paid")
    game.send(f"press {STORE}/StoreBack", "press {LEVELS}/LevelBack".format(LEVELS=LEVELS), "advance 0.3",
              "press /Canvas/CarPanel/CarBack", "advance 0.3", "press /Canvas/MainPanel/Settings", "advance 0.5")
    shot("settings")
    game.send("press /Canvas/ControlPanel/ControlFrame/SettingBack", "advance 0.3",
              "press /Canvas/MainPanel/RateButton", "advance 0.3", "press /Canvas/RatePanel/RateFrame/Star4",
              "advance 0.4")
    shot("rating")
    game.send("press /Canvas/RatePanel/RateFrame/Close", "advance 0.3", "press /Canvas/MainPanel/QuitButton",
              "advance 0.5")
    shot("quit")
    game.send("press /Canvas/QuitPanel/QuitFrame/No")


def level_screens(game, shot, answered=True):
    progress(game, 0)
    game.send("setpref newconsent 1", "advance 4.3")
    game.wait_scene("Main")
    game.send("press /Canvas/MainPanel/Play", "press /Canvas/CarPanel/Select", "advance 0.5",
              "call Main.selectLevel 1", "advance 2")
    shot("loading")
    game.wait_scene("GamePlay")
    game.send("advance 3")
    shot("flyover")
    game.send("press /Canvas/SkipButton")
    game.wait_active("/Canvas/DemoPanel")
    game.send("advance 0.5")
    shot("controls_card")
    game.send("press /Canvas/DemoPanel/Card/Close", "autopilot", "advance 7")
    shot("hud")
    game.send("press /Canvas/HUD/TopBar/Pause", "advance 0.6")
    shot("pause")
    game.send("press /Canvas/PausePanel/Card/Settings", "advance 0.5")
    shot("level_settings")
    game.send("press /Canvas/ControlPanel/ControlFrame/Done", "advance 0.2", "press /Canvas/PausePanel/Card/Resume",
              "advance 0.3", "call GamePlay.showRespawnPanel", "advance 2.5")
    shot("respawn")
    game.send("press /Canvas/RespawnPanel/Card/NoThanks", "advance 0.6")
    shot("fail")
    game.send("press /Canvas/FailPanel/Card/Skip", "advance 0.3")
    shot("fail_not_enough_coins")
    game.send("advance 1", "press /Canvas/FailPanel/Card/Restart")
    game.wait_active("/Canvas/StartPanel", 20)
    game.send("advance 0.5")
    shot("get_ready")
    game.wait_active("/Canvas/HUD", 20)
    # Driven to the finish (a car put there would show a finish time no one can drive).
    game.send("autopilot")
    game.wait_active("/Canvas/CompletePanel", 90)
    game.send("advance 3.5")
    shot("complete")
    game.send("call GamePlay.showWinRatePanel", "advance 0.6")
    shot("level_rating")


GROUPS = {"menu": menu_screens, "level": level_screens}


def without_adverts(binary, tmp, root=ROOT):
    """A copy of the game beside a copy of its content whose advert networks never fill: the copy finds
    its content as an installed game does (../share/stuntline beside its folder)."""
    os.makedirs(os.path.join(tmp, "bin"))
    game = os.path.join(tmp, "bin", "stuntline")
    shutil.copy2(binary, game)
    content = os.path.join(tmp, "share", "stuntline")
    os.makedirs(os.path.join(content, "config"))
    assets = os.path.join(root, "assets")
    for entry in os.listdir(assets):
        if entry != "config":
            os.symlink(os.path.join(assets, entry), os.path.join(content, entry))
    for entry in os.listdir(os.path.join(assets, "config")):
        source = os.path.join(assets, "config", entry)
        if entry != "adnet.json":
            os.symlink(source, os.path.join(content, "config", entry))
            continue
        with open(source) as f:
            adnet = json.load(f)
        for network in adnet["networks"].values():
            network["fill_rate"] = 0
        with open(os.path.join(content, "config", entry), "w") as f:
            json.dump(adnet, f)
    return game


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "debug", "src", "stuntline"))
    parser.add_argument("--sizes", default="1280x720,2400x1080")
    parser.add_argument("--only", default=",".join(GROUPS), help="groups of screens: " + ", ".join(GROUPS))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "screenshots", "ui"))
    parser.add_argument("--root", default=ROOT, help="the source tree whose assets the binary plays")
    parser.add_argument("--answered", action="store_true",
                        help="start with the advert consent answered (a build that does not ask at the first start)")
    args = parser.parse_args()
    copy = tempfile.TemporaryDirectory()
    binary = without_adverts(args.binary, copy.name, args.root)
    for size in args.sizes.split(","):
        folder = os.path.join(args.out, size)
        os.makedirs(folder, exist_ok=True)
        for group in args.only.split(","):
            with tempfile.TemporaryDirectory() as data:
                game = Game(binary, size, data)

                taken = []

                def shot(name, game=game, data=data, taken=taken):
                    game.send(f"screenshot {os.path.join(data, name + '.png')}")
                    taken.append(name)

                GROUPS[group](game, shot, args.answered) if group == "menu" else GROUPS[group](game, shot)
                game.close()
                for name in taken:
                    subprocess.run(["convert", os.path.join(data, name + ".png"), "-quality", "85",
                                    os.path.join(folder, name + ".jpg")], check=True)
                    print(f"{size} {name}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
