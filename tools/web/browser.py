"""Headless Chromium driven over its DevTools protocol, for the browser build's tests and benchmarks.

    with Browser() as b:
        page = b.open("http://localhost:8080/?headless&autoplay=1", viewport=(1280, 720))
        page.wait_for_console(r"level 1 .*finished", timeout=120)
        page.screenshot("menu.png")

Debian's chromium with software WebGL (SwiftShader); python3-websockets speaks the protocol.
"""
import asyncio
import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

import websockets


class BrowserError(RuntimeError):
    pass


def chromium_binary():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise BrowserError("no chromium on this machine (scripts/deps chromium installs it)")


class Page:
    def __init__(self, browser, ws):
        self.browser = browser
        self.ws = ws
        self.next_id = 0
        self.console = []  # every console line, in order
        self.events = []
        self.closed = False

    async def _call(self, method, params=None, timeout=60):
        self.next_id += 1
        my_id = self.next_id
        await self.ws.send(json.dumps({"id": my_id, "method": method, "params": params or {}}))
        deadline = time.monotonic() + timeout
        while True:
            msg = await self._receive(deadline - time.monotonic())
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise BrowserError(f"{method}: {msg['error']}")
                return msg.get("result", {})

    async def _receive(self, timeout):
        if timeout <= 0:
            raise asyncio.TimeoutError
        raw = await asyncio.wait_for(self.ws.recv(), timeout)
        msg = json.loads(raw)
        method = msg.get("method")
        if method == "Runtime.consoleAPICalled":
            parts = []
            for a in msg["params"].get("args", []):
                parts.append(str(a.get("value", a.get("description", ""))))
            line = " ".join(parts)
            self.console.append(line)
            if self.browser.echo:
                print("  console:", line, flush=True)
        elif method == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            line = "exception: " + d.get("exception", {}).get("description", d.get("text", ""))
            self.console.append(line)
            if self.browser.echo:
                print("  console:", line, flush=True)
        elif method:
            self.events.append(msg)
        return msg

    def call(self, method, params=None, timeout=60):
        return self.browser.loop.run_until_complete(self._call(method, params, timeout))

    def evaluate(self, expression, timeout=60):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True},
                      timeout)
        if "exceptionDetails" in r:
            raise BrowserError(f"{expression}: {r['exceptionDetails']}")
        return r.get("result", {}).get("value")

    def pump(self, seconds):
        """Takes in the page's messages for a while."""
        async def run():
            deadline = time.monotonic() + seconds
            try:
                while True:
                    await self._receive(deadline - time.monotonic())
            except asyncio.TimeoutError:
                pass
        self.browser.loop.run_until_complete(run())

    def wait_for_console(self, pattern, timeout=120, start=0):
        """The first console line from index `start` on that matches; raises on timeout."""
        rx = re.compile(pattern)
        deadline = time.monotonic() + timeout

        async def run():
            seen = start
            while True:
                for i in range(seen, len(self.console)):
                    if rx.search(self.console[i]):
                        return self.console[i]
                seen = len(self.console)
                await self._receive(deadline - time.monotonic())
        try:
            return self.browser.loop.run_until_complete(run())
        except (asyncio.TimeoutError, asyncio.CancelledError):
            tail = "\n".join(self.console[-25:])
            raise BrowserError(f"no console line matching {pattern!r} within {timeout} s; the last lines:\n{tail}")

    def navigate(self, url):
        self.call("Page.navigate", {"url": url})

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(x, y, id), ...] in CSS pixels."""
        self.call("Input.dispatchTouchEvent",
                  {"type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for (x, y, i) in points]})

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})


class Browser:
    def __init__(self, echo=False, profile=None):
        """`profile`: a folder that outlives this browser (its storage, for a second browser to find)."""
        self.echo = echo or bool(os.environ.get("STUNTLINE_WEB_ECHO"))
        self.loop = asyncio.new_event_loop()
        asyncio.set_event_loop(self.loop)
        self.keep_profile = profile is not None
        self.profile = profile or tempfile.mkdtemp(prefix="stuntline-chromium-")
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.process = None
        self.pages = []
        self.start()

    def start(self):
        args = [chromium_binary(), "--headless=new", "--remote-debugging-port=0", f"--user-data-dir={self.profile}",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions", "--mute-audio",
                "--autoplay-policy=no-user-gesture-required",
                # Software WebGL2: the machines that run the tests have no graphics processor.
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise BrowserError("chromium did not start its DevTools endpoint")
            time.sleep(0.05)
        time.sleep(0.1)
        with open(port_file) as f:
            self.port = int(f.read().split()[0])

    def open(self, url, viewport=(1280, 720), mobile=False, scale=1.0, touch=False):
        import urllib.request
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}/json/new?about:blank", method="PUT")
        target = json.loads(urllib.request.urlopen(req).read())
        ws = self.loop.run_until_complete(websockets.connect(target["webSocketDebuggerUrl"], max_size=64 * 1024 * 1024))
        page = Page(self, ws)
        page.target_id = target["id"]
        for domain in ("Runtime", "Page"):
            page.call(f"{domain}.enable")
        page.call("Emulation.setDeviceMetricsOverride",
                  {"width": viewport[0], "height": viewport[1], "deviceScaleFactor": scale, "mobile": mobile})
        if touch:
            page.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        page.navigate(url)
        self.pages.append(page)
        return page

    def kill(self):
        """Ends chromium at once, as a crash or a killed tab would (no unload handlers run)."""
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._close_pages()

    def _close_pages(self):
        for p in self.pages:
            try:
                self.loop.run_until_complete(asyncio.wait_for(p.ws.close(), 2))
            except Exception:
                pass
        self.pages = []

    def close(self):
        self._close_pages()
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if not self.keep_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
        # The connections' own tasks end with the loop, quietly.
        pending = asyncio.all_tasks(self.loop)
        for task in pending:
            task.cancel()
        self.loop.run_until_complete(asyncio.gather(*pending, return_exceptions=True))
        self.loop.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Server:
    """build/web on a free local port, for as long as the with-block lasts."""

    def __init__(self, folder):
        here = os.path.dirname(os.path.abspath(__file__))
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.join(here, "serve.py"), folder, "0"],
                                        stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip()
        if not self.url.startswith("http"):
            raise BrowserError("the local server did not start")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()


def pixels(png_path):
    """The screenshot as rows of (r, g, b), through ImageMagick (no image library needed)."""
    ppm = subprocess.run(["convert", png_path, "ppm:-"], check=True, capture_output=True).stdout
    fields = ppm.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    data = fields[4]
    return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]
