#!/usr/bin/env python3
"""Fuzzes the level-file builder: mutated level files (values swapped for others of every JSON type,
keys dropped or mistyped, pieces duplicated or cut, bytes flipped, deep nesting, bytes that are not
UTF-8) must build or be refused with a LevelError that names the file and the place; anything else
the builder raises is a fault.

    fuzz_level_files.py [SECONDS] [--seed N]    # default: 2 s, seed 1 (what the suite runs)
"""

import copy
import json
import os
import random
import sys
import tempfile
import time
import traceback

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "scenes"))
import levels  # noqa: E402
from scene_builder import Node  # noqa: E402

ODD_VALUES = [None, True, False, 0, -1, 1e308, -1e308, 0.5, "", "x", [], {}, [1, 2, 3], {"type": "straight"},
              12345678901234567890, -0.0]


def odd(rng, extra=()):
    return copy.deepcopy(rng.choice(ODD_VALUES + list(extra)))


def seeds():
    folder = os.path.join(ROOT, "assets", "levels")
    return [json.load(open(os.path.join(folder, f))) for f in sorted(os.listdir(folder)) if f.startswith("level")]


def mutate(rng, doc):
    doc = copy.deepcopy(doc)
    for _ in range(rng.randint(1, 4)):
        pieces = doc.get("pieces") if isinstance(doc, dict) else None
        choice = rng.random()
        if pieces and isinstance(pieces, list) and choice < 0.45:
            i = rng.randrange(len(pieces))
            p = pieces[i]
            if isinstance(p, dict) and p and rng.random() < 0.7:
                key = rng.choice(list(p))
                if rng.random() < 0.3:
                    del p[key]
                else:
                    p[key] = odd(rng, [rng.uniform(-1000, 1000), rng.randint(-5, 500)])
            else:
                pieces[i] = odd(rng)
        elif pieces and isinstance(pieces, list) and choice < 0.7:
            op = rng.random()
            if op < 0.4:
                pieces.insert(rng.randrange(len(pieces) + 1), copy.deepcopy(rng.choice(pieces)))
            elif op < 0.7:
                del pieces[rng.randrange(len(pieces))]
            else:
                rng.shuffle(pieces)
        elif isinstance(doc, dict) and doc:
            key = rng.choice(list(doc))
            doc[key] = odd(rng)
        else:
            doc = odd(rng)
    return doc


def check(path):
    try:
        levels.load_level(path, 0, Node("Road"))
    except levels.LevelError as e:
        assert e.file == path and e.place.startswith(("/", "line ")), (e.file, e.place)


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 and not sys.argv[1].startswith("--") else 2.0
    seed = int(sys.argv[sys.argv.index("--seed") + 1]) if "--seed" in sys.argv else 1
    rng = random.Random(seed)
    originals = seeds()
    runs, end = 0, time.monotonic() + seconds
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "level.json")
        while time.monotonic() < end:
            doc = mutate(rng, rng.choice(originals))
            text = json.dumps(doc)
            if rng.random() < 0.15 and text:  # broken JSON too
                k = rng.randrange(len(text))
                text = text[:k] + rng.choice(["", "}", "\"", "\x00", "[", "1e999", "[" * rng.choice([40, 5000]),
                                              "\"typo\": 1, ", "1" * 5000]) + text[k + 1:]
            data = text.encode("utf-8", "surrogatepass")
            if rng.random() < 0.05 and data:  # and bytes that are not UTF-8
                k = rng.randrange(len(data))
                data = data[:k] + bytes([rng.choice([0x80, 0xc3, 0xff, 0x1b])]) + data[k + 1:]
            with open(path, "wb") as f:
                f.write(data)
            try:
                check(path)
            except Exception:
                print("the level builder failed on:\n" + text[:2000])
                traceback.print_exc()
                return 1
            runs += 1
    print(f"level files: {runs} mutated files in {seconds:g} s, no fault")
    return 0


if __name__ == "__main__":
    sys.exit(main())
