#!/usr/bin/env python3
"""Compares two traces written by drive_trace and says where they first differ.

Each trace line is: section, step, then the car's position, rotation (x, y, z, w), velocity, angular
velocity and its physics body's rotation matrix, as the bits of 32-bit floats. Exit 0 when the traces are the same to the bit.

    compare_traces.py A.trace B.trace
"""

import struct
import sys

FIELDS = ["pos.x", "pos.y", "pos.z", "rot.x", "rot.y", "rot.z", "rot.w",
          "vel.x", "vel.y", "vel.z", "spin.x", "spin.y", "spin.z"] + [f"body.basis[{r}][{c}]" for r in range(3) for c in range(3)]


def value(word):
    return struct.unpack(">f", bytes.fromhex(word))[0]


def ulps(a, b):
    def ordered(word):
        i = int(word, 16)
        return i if i < 0x80000000 else 0x80000000 - i
    return abs(ordered(a) - ordered(b))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1]) as fa, open(sys.argv[2]) as fb:
        a, b = fa.read().splitlines(), fb.read().splitlines()
    for n, (la, lb) in enumerate(zip(a, b)):
        if la == lb:
            continue
        wa, wb = la.split(), lb.split()
        print(f"the traces agree for {n} steps; they first differ in section {wa[0]} (a level driven), step {wa[1]}"
              f" ({int(wa[1]) * 0.02:.2f} s into it):")
        for name, x, y in zip(FIELDS, wa[2:], wb[2:]):
            if x != y:
                print(f"  {name}: {value(x)!r} against {value(y)!r} ({ulps(x, y)} ulp apart)")
        # How much differs in all: the object's rotation is worked out from the body's (through Euler
        # angles and the maths library), so it can differ while the body itself does not.
        differing = [(x.split(), y.split()) for x, y in zip(a, b) if x != y]
        body = [p for p in differing if p[0][2:5] + p[0][9:] != p[1][2:5] + p[1][9:]]
        print(f"  {len(differing)} of {min(len(a), len(b))} steps differ; in {len(body)} of them the body itself"
              " (position, velocity, spin, rotation matrix)")
        # How far apart they end up.
        last_a, last_b = a[min(len(a), len(b)) - 1].split(), b[min(len(a), len(b)) - 1].split()
        gap = sum((value(x) - value(y)) ** 2 for x, y in zip(last_a[2:5], last_b[2:5])) ** 0.5
        print(f"  at the last common step ({last_a[0]}, {last_a[1]}) the cars are {gap:.4g} m apart")
        return 1
    if len(a) != len(b):
        print(f"the traces agree for {min(len(a), len(b))} steps, then one ends ({len(a)} against {len(b)} steps)")
        return 1
    print(f"the traces are the same to the bit: {len(a)} steps")
    return 0


if __name__ == "__main__":
    sys.exit(main())
