#!/usr/bin/python3
"""The browser build in headless Chromium with software WebGL2: python3 tests/web/browser_test.py [-k NAME].

Needs build/web (scripts/web); STUNTLINE_WEB_DIR names another folder. The native comparison runs
STUNTLINE_NATIVE (build/debug/src/stuntline by default) when it exists. STUNTLINE_WEB_ECHO=1 shows the
page's console as it comes.
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
from browser import Browser, Server, pixels  # noqa: E402

WEB = os.environ.get("STUNTLINE_WEB_DIR", os.path.join(ROOT, "build", "web"))
NATIVE = os.environ.get("STUNTLINE_NATIVE", os.path.join(ROOT, "build", "debug", "src", "stuntline"))

# To level 1 from the start, through the menu's own buttons, then the autopilot drives it to the end.
TO_LEVEL_1 = """setpref newconsent 1
advance 4.2
press /Canvas/MainPanel/Play
press /Canvas/CarPanel/Select
advance 0.5
press /Canvas/LevelPanel/LevelFrame/Page1/Level1
advance 9
scene
"""
FINISH_LEVEL_1 = TO_LEVEL_1 + """autopilot
advance 35
pref Coins
pref PlayedLevel
"""
READ_PROGRESS = """frames 1
pref Coins
pref PlayedLevel
"""


def query(**flags):
    """?a=1&b: a flag of value None stands alone."""
    parts = []
    for key, value in flags.items():
        parts.append(key if value is None else f"{key}={urllib.parse.quote(str(value), safe='')}")
    return "?" + "&".join(parts)


def native_lines(*args):
    if not os.path.exists(NATIVE):
        return None
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run([NATIVE, "--headless", "--data-dir", data, *args], capture_output=True, text=True,
                             timeout=300).stdout
    return [line for line in out.splitlines() if line.startswith("level ")]


class ServedBuild(unittest.TestCase):
    """Cases against the built page, served once for the whole class."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server(WEB)

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__()


@unittest.skipUnless(os.path.exists(os.path.join(WEB, "index.html")), "no build/web: run scripts/web first")
class BrowserBuild(ServedBuild):
    def ended(self, page, timeout, start=0):
        """Waits for the end of the run; returns the index of its console line."""
        line = page.wait_for_console(r"run ended with exit code", timeout=timeout, start=start)
        return page.console.index(line, start)

    def test_menu_draws_in_the_desktop_layout(self):
        with Browser() as b:
            page = b.open(self.server.url, viewport=(1280, 720))
            page.wait_for_console(r'analytics event "Version_11"', timeout=60)  # the menu's first start
            page.pump(1.5)
            # A first start asks for the advert consent over the menu: ACCEPT (canvas 730, 660).
            page.click(730 * 2 / 3, 660 * 2 / 3)
            page.pump(1.5)
            with tempfile.TemporaryDirectory() as d:
                shot = os.path.join(d, "menu.png")
                page.screenshot(shot)
                img = pixels(shot)
        colours = {img[y][x] for y in range(0, 720, 8) for x in range(0, 1280, 8)}
        self.assertGreater(len(colours), 200, "the menu looks blank")
        # The menu's buttons where the desktop draws them on a 1280x720 window (1920x1080 canvas scaled).
        for name, (x, y), test in [
            ("PLAY (orange)", (200, 300), lambda r, g, b: r > 200 and 100 < g < 190 and b < 80),
            ("SETTINGS (blue)", (160, 440), lambda r, g, b: b > 180 and r < 120),
            ("RATE US (green)", (160, 530), lambda r, g, b: g > 150 and r < 120 and b < 140),
            ("QUIT (red)", (160, 620), lambda r, g, b: r > 180 and g < 110 and b < 110),
        ]:
            self.assertTrue(test(*img[y][x]), f"{name} at ({x}, {y}) is {img[y][x]}")

    def test_autopilot_finishes_levels_headless_as_natively(self):
        # Level 1, and level 14: from the menu, the first level that the desktop's own maths library
        # once made end 0.02 s apart from the browser's.
        for level, seconds in [(1, 40), (14, 50)]:
            with self.subTest(level=level):
                with Browser() as b:
                    page = b.open(self.server.url + query(headless=None, autoplay=level, seconds=seconds))
                    self.ended(page, 120)
                lines = [line for line in page.console if line.startswith(f"level {level}:")]
                self.assertTrue(lines and lines[0].startswith(f"level {level}: finished in"), page.console[-10:])
                native = native_lines("--autoplay", str(level), "--seconds", str(seconds))
                if native is not None:
                    self.assertEqual([line for line in native if line.startswith(f"level {level}:")], lines)

    def test_autopilot_finishes_level_1_drawn(self):
        with Browser() as b:
            page = b.open(self.server.url + query(autoplay=1, seconds=60))
            page.wait_for_console(r"^level 1: finished in", timeout=400)

    def test_a_script_in_the_query_reaches_a_level(self):
        with Browser() as b:
            page = b.open(self.server.url + query(headless=None, script=TO_LEVEL_1))
            self.ended(page, 60)
        self.assertIn('scene = "GamePlay"', page.console)
        self.assertIn("stuntline: the run ended with exit code 0", page.console)

    def test_progress_survives_a_reload_and_a_killed_browser(self):
        with tempfile.TemporaryDirectory() as profile:
            with Browser(profile=profile) as b:
                page = b.open(self.server.url + query(headless=None, script=FINISH_LEVEL_1))
                end = self.ended(page, 90)
                self.assertIn("Coins = 150", page.console)
                page.wait_for_console(r"saves stored", start=end, timeout=10)
                # A reload in the same browser.
                mark = len(page.console)
                page.navigate(self.server.url + query(headless=None, script=READ_PROGRESS))
                self.ended(page, 60, start=mark)
                self.assertIn("Coins = 150", page.console[mark:])
                self.assertIn("PlayedLevel = 1", page.console[mark:])
                # One more level's worth, then the browser dies at once, with no unload handlers.
                mark = len(page.console)
                page.navigate(self.server.url + query(headless=None, script=FINISH_LEVEL_1))
                end = self.ended(page, 90, start=mark)
                self.assertIn("Coins = 300", page.console[mark:])
                page.wait_for_console(r"saves stored", start=end, timeout=10)
                b.kill()
            with Browser(profile=profile) as b:
                page = b.open(self.server.url + query(headless=None, script=READ_PROGRESS))
                self.ended(page, 60)
                self.assertIn("Coins = 300", page.console)


    def test_refused_storage_plays_on_and_says_so_once(self):
        with Browser() as b:
            # As in a private window that keeps nothing: the page finds no IndexedDB.
            page = b.open("about:blank")
            page.call("Page.addScriptToEvaluateOnNewDocument",
                      {"source": "Object.defineProperty(window, 'indexedDB', {get: () => undefined});"})
            page.navigate(self.server.url + query(headless=None, script="setpref Coins 5\npref Coins\n"))
            self.ended(page, 60)
        said = [line for line in page.console if "progress will not be kept" in line]
        self.assertEqual(1, len(said), page.console[-15:])
        self.assertIn("Coins = 5", page.console)
        self.assertIn("stuntline: the run ended with exit code 0", page.console)


def inspect(page, ref):
    """What the driver's `get REF` prints, from the running page; None before the game runs."""
    return page.evaluate(f"(window.Module && Module.calledRun) ? "
                         f"Module.ccall('stuntline_inspect', 'string', ['string'], [{ref!r}]) : null")


def wait_for_value(page, ref, expected, timeout):
    deadline = time.monotonic() + timeout
    value = None
    while time.monotonic() < deadline:
        value = inspect(page, ref)
        if value == expected:
            return
        page.pump(0.25)
    raise AssertionError(f"{ref} is {value}, not {expected}, after {timeout} s")


@unittest.skipUnless(os.path.exists(os.path.join(WEB, "index.html")), "no build/web: run scripts/web first")
class PhoneInLandscape(ServedBuild):
    """A level drawn in a phone-sized touch viewport (844 x 390 CSS pixels, held sideways)."""

    W, H = 844, 390

    def setUp(self):
        self.browser = Browser()
        self.page = self.browser.open(self.server.url + query(scene="GamePlay"), viewport=(self.W, self.H),
                                      mobile=True, touch=True)
        # After the start sequence the HUD is up and the car is the player's.
        wait_for_value(self.page, "/Canvas/HUD/Gas.activeInHierarchy", "true", 180)
        # The first drive shows how to drive: GOT IT.
        got_it = self.screen_point(957 - 960, 925 - 540, 0.5, 0.5)
        self.page.touch("touchStart", [(*got_it, 9)])
        self.page.touch("touchEnd", [])
        self.page.pump(0.5)

    def tearDown(self):
        self.browser.close()

    def screen_point(self, x, y, ax=0.0, ay=0.0):
        """The page's point for a point of the game's canvas, `x`, `y` from the anchor (`ax`, `ay`: 0 the
        left or top edge, 1 the right or bottom one): the canvas keeps 1080 lines on a screen wider than
        16:9 and grows sideways to the screen's shape, filling it."""
        scale = min(self.W / 1920, self.H / 1080)
        cw, ch = self.W / scale, self.H / scale
        return ((ax * cw + x) * scale, (ay * ch + y) * scale)

    def test_two_fingers_hold_gas_and_steer_at_once(self):
        yaw0 = float(inspect(self.page, "/Cars/Car0.euler").strip("()").split(",")[1])
        gas = self.screen_point(-180, -200, 1, 1)
        right = self.screen_point(440, -180, 0, 1)
        self.page.touch("touchStart", [(*right, 1)])
        self.page.touch("touchStart", [(*right, 1), (*gas, 2)])
        # Held until the car is well under way: software WebGL on a busy machine draws few frames a
        # second, so how long that takes varies.
        deadline = time.monotonic() + 60
        speed = 0.0
        while speed < 12 and time.monotonic() < deadline:
            self.page.pump(0.5)
            speed = float(inspect(self.page, "/Cars/Car0.speed"))
        yaw = float(inspect(self.page, "/Cars/Car0.euler").strip("()").split(",")[1])
        self.page.touch("touchEnd", [])
        self.assertGreater(speed, 3, "the gas finger did not drive the car")
        self.assertGreater(abs(yaw - yaw0), 1, f"the steering finger did not turn the car (speed {speed})")

    def test_a_hidden_page_pauses_the_level(self):
        # As the browser says it when another tab comes to the front or the phone is locked.
        self.page.evaluate("Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
                           "Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
                           "document.dispatchEvent(new Event('visibilitychange')); 0")
        wait_for_value(self.page, "GamePlay.pausePanel.activeInHierarchy", "true", 10)

    def test_upright_shows_the_turn_screen_and_pauses_the_level(self):
        self.page.call("Emulation.setDeviceMetricsOverride",
                       {"width": self.H, "height": self.W, "deviceScaleFactor": 1, "mobile": True,
                        "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
        wait_for_value(self.page, "GamePlay.pausePanel.activeInHierarchy", "true", 10)
        self.assertTrue(self.page.evaluate("!document.getElementById('turn').classList.contains('hidden')"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
