"""The level files' builder refuses broken levels with the file, the place and the fault, and the
committed level scene is what the builder makes of the committed level files."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "scenes"))
import levels  # noqa: E402
from scene_builder import Node  # noqa: E402

GOOD = {"name": "T", "par_time": 30, "road_texture": 1,
        "pieces": [{"type": "straight", "length": 40}, {"type": "finish"}]}


def build(level):
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump(level, f)
        path = f.name
    try:
        return levels.load_level(path, 0, Node("Road"))
    finally:
        os.unlink(path)


def build_text(data):
    with tempfile.NamedTemporaryFile("wb", suffix=".json", delete=False) as f:
        f.write(data)
        path = f.name
    try:
        return levels.load_level(path, 0, Node("Road"))
    finally:
        os.unlink(path)


def with_pieces(*pieces):
    return dict(GOOD, pieces=list(pieces))


class LevelFileTest(unittest.TestCase):
    def test_broken_levels_name_the_place_and_the_fault(self):
        cases = [
            (with_pieces({"type": "loop"}), "/pieces/0/type", "unknown piece 'loop'"),
            (with_pieces({"type": "curve", "radius": 30}, {"type": "finish"}), "/pieces/0", "missing field \"angle\""),
            (with_pieces({"type": "straight", "length": "far"}, {"type": "finish"}), "/pieces/0/length", "must be a number"),
            (with_pieces({"type": "straight", "length": 20}, {"type": "ball", "path": []}, {"type": "finish"}),
             "/pieces/1/path", "at least one waypoint"),
            (with_pieces({"type": "straight", "length": 20}), "/pieces", "no finish"),
            (with_pieces({"type": "finish"}, {"type": "straight", "length": 5}), "/pieces/1", "after the finish"),
            (dict(GOOD, pieces=[]), "/pieces", "non-empty"),
            ({k: v for k, v in GOOD.items() if k != "par_time"}, "/", "missing field \"par_time\""),
            (dict(GOOD, road_texture=9), "/road_texture", "from 1 to"),
            (with_pieces({"type": "straight", "length": 1e9}, {"type": "finish"}), "/pieces/0/length", "at most 2000"),
            (with_pieces({"type": "container", "color": {"r": 1}}, {"type": "finish"}), "/pieces/0/color", "come in"),
            (with_pieces({"type": "straight", "length": 10}, {"type": "coins", "count": 50, "spacing": 10},
                         {"type": "finish"}), "/pieces/1", "beyond the end of the road"),
            (with_pieces({"type": "slalom", "length": 40, "lane": 9.5}, {"type": "finish"}), "/pieces/0/lane",
             "must leave room for the blocks"),
            (with_pieces({"type": "narrow", "length": 20, "to": 10}, {"type": "finish"}), "/pieces/0/to", "must differ"),
            (with_pieces({"type": "narrow", "length": 20}, {"type": "finish"}), "/pieces/0", "missing field \"to\""),
            (with_pieces({"type": "hump", "length": 20}, {"type": "finish"}), "/pieces/0", "missing field \"height\""),
            (with_pieces({"type": "s_bend", "angle": 40}, {"type": "finish"}), "/pieces/0", "missing field \"radius\""),
            (with_pieces({"type": "curve", "angle": 0, "radius": 30}, {"type": "finish"}), "/pieces/0/angle", "is a straight"),
            # The top's width and height hold as the pieces' do; unknown fields are typos to report.
            (dict(GOOD, width=0), "/width", "at least 1.5"),
            (dict(GOOD, height=-5), "/height", "at least 1"),
            (dict(GOOD, widht=8), "/widht", "a level has no field \"widht\""),
            (with_pieces({"type": "straight", "length": 40, "lenght": 40}, {"type": "finish"}), "/pieces/0/lenght",
             "a straight piece has no field \"lenght\" (it takes length, width)"),
            (with_pieces({"type": "checkpoint", "width": 4}, {"type": "finish"}), "/pieces/0/width", "it takes nothing but"),
            (with_pieces({"type": "straight", "length": 20}, {"type": "ball", "path": [[1, 0, 0]], "gravity": "no"},
                         {"type": "finish"}), "/pieces/1/gravity", "true or false"),
            (with_pieces({"type": "straight", "length": 20}, {"type": "ramp_down", "length": 30, "height": 30},
                         {"type": "finish"}), "/pieces/1", "below 1 m above the ground"),
            (with_pieces({"type": "\x1b[2J\x00"}), "/pieces/0/type", "unknown piece '\\x1b[2J\\x00'"),
            # A full circle comes back over its own start at the same height.
            (with_pieces({"type": "straight", "length": 20}, {"type": "curve", "angle": 360, "radius": 25},
                         {"type": "finish"}), "/pieces/1", "passes within 0.0 m of its own piece 0"),
        ]
        for level, place, fault in cases:
            with self.subTest(place=place, fault=fault):
                with self.assertRaises(levels.LevelError) as caught:
                    build(level)
                self.assertEqual(caught.exception.place, place)
                self.assertIn(fault, caught.exception.fault)
                self.assertTrue(caught.exception.file.endswith(".json"))

    def test_files_python_cannot_read_are_refused_with_the_place(self):
        cases = [
            (b"[" * 100000, "line 1, column 33", "nest deeper than 32 levels"),
            (b'{"name": "T",\n "par_time": \xff}', "line 2, column 14", "not UTF-8 text"),
            (b'{"name": "T", "par_time": 1' + b"0" * 5000 + b"}", "/", "a number of thousands of digits"),
        ]
        for data, place, fault in cases:
            with self.subTest(fault=fault):
                with self.assertRaises(levels.LevelError) as caught:
                    build_text(data)
                self.assertEqual(caught.exception.place, place)
                self.assertIn(fault, caught.exception.fault)

    def test_a_level_has_the_named_objects_tools_and_the_autopilot_rely_on(self):
        node, builder, info = build(with_pieces({"type": "straight", "length": 40}, {"type": "coins", "count": 3},
                                                {"type": "checkpoint"}, {"type": "curve", "angle": 90, "radius": 20},
                                                {"type": "finish"}))
        names = [c.name for c in node.children]
        for name in ("Start", "Road", "Coins", "CheckPoints", "FailZones", "Containers", "Balls", "Finish", "Path"):
            self.assertIn(name, names)
        coins = next(c for c in node.children if c.name == "Coins")
        self.assertEqual([c.name for c in coins.children], ["Coin1", "Coin2", "Coin3"])
        path = next(c for c in node.children if c.name == "Path")
        self.assertGreaterEqual(len(path.children), 2)
        self.assertAlmostEqual(info["length"], 40 + 40 + 3.14159 * 20 / 2, delta=2)
        # The curve ends heading right (90 degrees), 20 m to the right of where it began.
        end = builder.route[-1]
        self.assertAlmostEqual(end[1], 90, delta=0.01)

    def test_narrowing_and_slalom_shape_the_road_and_the_route(self):
        node, builder, info = build(with_pieces({"type": "straight", "length": 20}, {"type": "narrow", "length": 16, "to": 6},
                                                {"type": "straight", "length": 20}, {"type": "slalom", "length": 40},
                                                {"type": "finish"}))
        widths = [w for _, _, _, w in builder.route]
        self.assertEqual(widths[0], 10)
        self.assertEqual(widths[-1], 6, "the road stays narrow after a narrowing")
        self.assertTrue(all(a >= b for a, b in zip(widths, widths[1:8])), "it narrows steadily")
        finish = next(c for c in node.children if c.name == "Finish")
        self.assertEqual(finish.components[0]["size"][0], 6 + 4)
        # The route passes each block on its free side: never over a block.
        road = next(c for c in node.children if c.name == "Road")
        blocks = [c for c in road.children if c.name.startswith("Block")]
        self.assertEqual(len(blocks), 4)
        for b in blocks:
            nearest = min(abs(p[0] - b.position[0]) for p, _, _, _ in builder.route if abs(p[2] - b.position[2]) < 1)
            self.assertGreater(nearest, b.scale[0] / 2 + 0.9, b.name)

    def test_a_ball_that_starts_far_out_rolls_in_on_a_chute_to_the_road_edge(self):
        # Road 10 m wide, heading straight on (+z): its right edge is at x = 5, its left at x = -5.
        cases = [
            ("far out on the right, rolling across", {"start": [30, 18, 1.6], "path": [[30, -8, 1.6]]}, (5, 18 - 2.4)),
            ("far out on the left, rolling across", {"start": [30, -16, 1.6], "path": [[30, 8, 1.6]]}, (-16 + 2.4, -5)),
            ("just beside the road: the ledge meets it", {"start": [30, 7.4, 1.6], "path": [[30, -8, 1.6]]}, None),
            ("dropped from up high", {"start": [30, 18, 5], "path": [[30, 2, 1.6], [30, -8, 1.6]], "gravity": True},
             None),
            ("rolling along beside the road", {"start": [30, 18, 1.6], "path": [[-20, 18, 1.6]]}, None),
        ]
        for what, ball, span in cases:
            with self.subTest(what):
                node, _, _ = build(with_pieces({"type": "straight", "length": 20}, dict(type="ball", **ball),
                                               {"type": "straight", "length": 40}, {"type": "finish"}))
                road = next(c for c in node.children if c.name == "Road")
                chutes = [c for c in road.children if c.name.startswith("Chute")]
                if span is None:
                    self.assertEqual(chutes, [])
                    continue
                self.assertEqual(len(chutes), 1)
                c = chutes[0]
                across = c.scale[2]
                self.assertAlmostEqual(c.position[0] - across / 2, span[0], delta=0.05)
                self.assertAlmostEqual(c.position[0] + across / 2, span[1], delta=0.05)
                self.assertAlmostEqual(c.position[2], 20 + 30, delta=0.01)
                # Its top is level with the road's, where the ball rolls.
                self.assertAlmostEqual(c.position[1] + levels.THICKNESS / 2, 24, delta=0.01)

    def test_the_committed_level_scene_is_up_to_date(self):
        done = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "scenes", "make_level_scene.py"), "--check"],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main()
