"""The committed menu and level scenes read well on a phone: no text under 18 pixels at 720 lines,
nothing of the main screen off the canvas or said twice, padlocks clear of the level numbers, and the
level selection's "?" explaining the page."""

import json
import os
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENES = os.path.join(ROOT, "assets", "scenes")
CANVAS = (1920.0, 1080.0)
# The canvas is 1080 units high and is drawn at the window's height (pillarboxed when wider).
SMALLEST_PIXELS_AT_720 = 18
SMALLEST_FONT = SMALLEST_PIXELS_AT_720 * CANVAS[1] / 720
# A generous average advance of a bold glyph, in ems, to tell when a text would be shrunk to fit;
# digits are wider than most letters.
BOLD_ADVANCE = 0.62
PLAIN_ADVANCE = 0.56
DIGIT_ADVANCE = 0.7
# The gap, in canvas units, that keeps a padlock from looking stuck to its number.
CLEARANCE = 16


def load(name):
    with open(os.path.join(SCENES, name)) as f:
        return json.load(f)["objects"]


def component(obj, kind):
    return next((c for c in obj.get("components", []) if c["type"] == kind), None)


def walk(objects, parent_rect=None, path="", active=True):
    """Every UI object under a canvas with its laid-out rectangle (x0, y0, x1, y1), its path and
    whether it is active as the scene starts."""
    for obj in objects:
        p = path + "/" + obj["name"]
        is_active = active and obj.get("active", True)
        rect = parent_rect
        if component(obj, "Canvas"):
            rect = (0.0, 0.0) + CANVAS
        elif parent_rect is not None:
            r = component(obj, "Rect")
            if r and not r.get("stretch"):
                ax, ay = r.get("anchor", [0.5, 0.5])
                px, py = r.get("position", [0, 0])
                w, h = r.get("size", [100, 100])
                cx = parent_rect[0] + ax * (parent_rect[2] - parent_rect[0]) + px
                cy = parent_rect[1] + ay * (parent_rect[3] - parent_rect[1]) + py
                rect = (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)
        if rect is not None:
            yield p, obj, rect, is_active
        yield from walk(obj.get("children", []), rect, p, is_active)


def ink_box(obj, rect):
    """Where a one-line text's glyphs lie: its estimated width, cap height, placed as it is aligned."""
    t = component(obj, "Text")
    size = t["font_size"]
    w = sum(DIGIT_ADVANCE if ch.isdigit() else BOLD_ADVANCE if t.get("bold") else PLAIN_ADVANCE
            for ch in t["text"]) * size
    h = size * 0.75
    cx, cy = (rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2
    align = t.get("align", "center")
    x0 = rect[0] if align == "left" else rect[2] - w if align == "right" else cx - w / 2
    return (x0 - CLEARANCE, cy - h / 2 - CLEARANCE, x0 + w + CLEARANCE, cy + h / 2 + CLEARANCE)


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


class TextSizeTest(unittest.TestCase):
    def test_every_text_is_at_least_18_pixels_at_720_lines(self):
        small = []
        for scene in ("Startup.scene.json", "Main.scene.json", "GamePlay.scene.json"):
            for path, obj, rect, _ in walk(load(scene)):
                t = component(obj, "Text")
                if not t:
                    continue
                size = t["font_size"]
                # A single line wider than its box is drawn smaller, down to half its size.
                width = len(t["text"]) * size * (BOLD_ADVANCE if t.get("bold") else PLAIN_ADVANCE)
                one_line = "\n" not in t["text"] and rect[3] - rect[1] < 2 * size
                shown = size * min(1.0, (rect[2] - rect[0]) / width) if one_line and width > 0 else size
                if max(shown, size / 2) < SMALLEST_FONT - 1e-6:
                    small.append(f"{scene}:{path} {t['text']!r} at {shown * 720 / CANVAS[1]:.1f} px")
        self.assertEqual(small, [])


class MainScreenTest(unittest.TestCase):
    def setUp(self):
        self.objects = list(walk(load("Main.scene.json")))

    def shown(self):
        # What the first screen shows: the main panel and the top bar, as the scene starts.
        return [(p, o, r) for p, o, r, a in self.objects if a and (p.startswith("/Canvas/MainPanel") or
                                                                    p.startswith("/Canvas/TopBar"))]

    def test_nothing_runs_off_the_canvas(self):
        off = [p for p, o, r in self.shown()
               if (component(o, "Image") or component(o, "Text")) and
               (r[0] < 0 or r[1] < 0 or r[2] > CANVAS[0] or r[3] > CANVAS[1])]
        self.assertEqual(off, [])

    def test_no_caption_is_said_twice(self):
        seen = {}
        for p, o, r in self.shown():
            t = component(o, "Text")
            if t and t["text"].strip():
                seen.setdefault(t["text"].strip().lower(), []).append(p)
        self.assertEqual({k: v for k, v in seen.items() if len(v) > 1}, {})

    def test_padlocks_keep_clear_of_the_level_numbers(self):
        by_path = {p: (o, r) for p, o, r, _ in self.objects}
        locks = [p for p in by_path if p.rsplit("/", 1)[-1].startswith("Lock")]
        self.assertEqual(len(locks), 39)
        for lock in locks:
            number, number_rect = by_path[lock + "/Number"]
            glyphs = ink_box(number, number_rect)
            parts = [r for p, (o, r) in by_path.items() if p.startswith(lock + "/") and p != lock + "/Number"
                     and component(o, "Image")]
            self.assertTrue(parts, lock)
            for r in parts:
                self.assertFalse(overlaps(glyphs, r), f"{lock}: the number touches its padlock")

    def test_the_level_pages_question_mark_explains_the_page(self):
        texts = [component(o, "Text")["text"] for p, o, r, _ in self.objects
                 if p.startswith("/Canvas/LevelPanel/LevelFrame/LevelInfo/") and component(o, "Text")]
        joined = " ".join(texts).lower()
        self.assertNotIn("on the way", joined)
        for needed in ("par", "coin", "open"):
            self.assertIn(needed, joined)


if __name__ == "__main__":
    unittest.main()
