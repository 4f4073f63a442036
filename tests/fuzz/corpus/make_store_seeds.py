#!/usr/bin/env python3
"""Writes seeds of the store fuzz target into store_open/: a store of this game and the log of a
session killed after a few writes (cut to the frames of its current pass, so a seed stays under the
fuzzer's 8 KiB), then that log with a zeroed KiB, one flipped bit of its header or first frame, and
random damage; and a closed store with one bit of a stored value flipped. Run with a test build of the
game: make_store_seeds.py BUILD/src/stuntline
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile

FRAME = 24 + 1024


def killed_session(binary):
    data = tempfile.mkdtemp(prefix="stuntline-seed-")
    try:
        script = "".join(f"setpref Seed{i} {i + 1}\n" for i in range(4))
        # The test build dies at once after the fourth write, as a kill there would.
        env = dict(os.environ, STUNTLINE_CRASH_AT="write.after-commit:4")
        subprocess.run([binary, "--headless", "--data-dir", data, "--script", "-"], input=script.encode(), env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        store = open(os.path.join(data, "prefs.sqlite"), "rb").read()
        log = open(os.path.join(data, "prefs.sqlite-wal"), "rb").read()
    finally:
        shutil.rmtree(data, ignore_errors=True)
    frames = 0
    while 32 + (frames + 1) * FRAME <= len(log) and log[40 + frames * FRAME:48 + frames * FRAME] == log[16:24]:
        frames += 1
    if frames < 4:
        sys.exit(f"the killed session left {frames} frames, not 4: is {binary} a test build?")
    return store, bytearray(log[:32 + 4 * FRAME])


def closed_store(binary):
    data = tempfile.mkdtemp(prefix="stuntline-seed-")
    try:
        subprocess.run([binary, "--headless", "--data-dir", data, "--script", "-"],
                       input=b"setpref Coins 2500\nsetpref Player 3\n", stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        return bytearray(open(os.path.join(data, "prefs.sqlite"), "rb").read())
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    binary = sys.argv[1]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "store_open")
    store, log = killed_session(binary)
    rng = random.Random(28)
    seeds = {}
    zeroed = bytearray(log)
    zeroed[32 + 124:32 + 124 + 1024] = bytes(1024)  # the first frame's page and the second's header
    seeds["log_zeroed_kib"] = zeroed
    for at in (0, 8, 16, 24, 40):
        flipped = bytearray(log)
        flipped[at] ^= 0x10
        seeds[f"log_bit_{at}"] = flipped
    damaged = bytearray(log)
    at = rng.randrange(32, 32 + 2 * FRAME)
    damaged[at:at + 200] = bytes(rng.randrange(256) for _ in range(200))
    seeds["log_random_damage"] = damaged
    store_only = closed_store(binary)
    store_only[store_only.find(b"Coins") + 6] ^= 0x04  # the low byte of 2500
    with open(os.path.join(out, "value_bit_flipped.bin"), "wb") as f:
        f.write(bytes(store_only))
    for name, bytes_ in seeds.items():
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(store + b"\n-wal\n" + bytes(bytes_))


if __name__ == "__main__":
    main()
