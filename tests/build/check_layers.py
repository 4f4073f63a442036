#!/usr/bin/env python3
"""Checks that the build keeps each layer to the layers below it.

For every layer this compiles (preprocesses) one-line files with the layer's own compile command, from
the build's compile_commands.json: including a header of the layer itself or of a layer below it must
work, including one of any other layer must fail because the header is not found. It also checks that
the layers above the engine, but for the frontend, reach the engine through engine/Context.h: no source
of theirs, and no engine header they could include, includes engine/Engine.h.

    check_layers.py BUILD_DIR SOURCE_DIR
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

# The stack of the game's design, bottom up: what each layer may use.
BELOW = {
    "engine": [],
    "bridge": ["engine"],
    "adnet": ["engine", "bridge"],
    "tween": ["engine"],
    "vehicle": ["engine"],
    "game": ["engine", "bridge", "adnet", "tween", "vehicle"],
    "app": ["engine", "bridge", "adnet", "tween", "vehicle", "game"],
}
LAUNCHERS = {"ccache", "sccache", "distcc"}


def layer_commands(build: Path, source: Path) -> dict:
    """One compile command (a list of arguments, cwd) per layer, taken from one of its sources."""
    entries = json.loads((build / "compile_commands.json").read_text())
    found = {}
    for entry in sorted(entries, key=lambda e: e["file"]):
        try:
            rel = Path(entry["file"]).resolve().relative_to((source / "src").resolve())
        except ValueError:
            continue
        layer = rel.parts[0]
        if layer not in BELOW or layer in found:
            continue
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        while args and Path(args[0]).name in LAUNCHERS:
            args = args[1:]
        kept, skip = [args[0]], False
        for arg in args[1:]:
            if skip:
                skip = False
            elif arg in ("-o", "-MF", "-MT", "-MQ"):
                skip = True
            elif arg in ("-c", "-MD", "-MMD") or arg == entry["file"] or arg.endswith(".cpp"):
                pass
            else:
                kept.append(arg)
        found[layer] = (kept, entry["directory"])
    return found


def a_header(source: Path, layer: str) -> str:
    """A header of the layer, as the others include it ("engine/core/Ref.h")."""
    headers = sorted((source / "src" / layer).rglob("*.h"))
    return headers[0].relative_to(source / "src").as_posix()


# Who may include the whole engine: the engine's own sources and the frontend.
WHOLE_ENGINE = "engine/Engine.h"
MAY_SEE_WHOLE_ENGINE = {"app"}


def whole_engine_includes(source: Path) -> list:
    """The files, outside the engine's own sources and the frontend, that include engine/Engine.h."""
    faults = []
    for path in sorted((source / "src").rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(source / "src")
        layer = rel.parts[0]
        if layer in MAY_SEE_WHOLE_ENGINE or rel.as_posix() == WHOLE_ENGINE:
            continue
        if layer == "engine" and path.suffix == ".cpp":
            continue
        if f'#include "{WHOLE_ENGINE}"' in path.read_text(errors="replace"):
            faults.append(f"{rel.as_posix()} includes {WHOLE_ENGINE}; components use engine/Context.h")
    return faults


def preprocess(command, header: str, probe: Path):
    args, directory = command
    probe.write_text(f'#include "{header}"\n')
    run = subprocess.run(args + ["-E", "-o", os.devnull, str(probe)], cwd=directory,
                         capture_output=True, text=True)
    return run.returncode, run.stderr


def main() -> int:
    build, source = Path(sys.argv[1]), Path(sys.argv[2])
    commands = layer_commands(build, source)
    missing = sorted(set(BELOW) - set(commands))
    if missing:
        print(f"no compile command in {build / 'compile_commands.json'} for: {', '.join(missing)}")
        return 1
    headers = {layer: a_header(source, layer) for layer in BELOW}
    cases = [(layer, other) for layer in BELOW for other in BELOW]
    faults = []
    with tempfile.TemporaryDirectory() as scratch, concurrent.futures.ThreadPoolExecutor(4) as pool:
        runs = {case: pool.submit(preprocess, commands[case[0]], headers[case[1]], Path(scratch) / f"probe{i}.cpp")
                for i, case in enumerate(cases)}
        for (layer, other), run in runs.items():
            code, errors = run.result()
            allowed = other == layer or other in BELOW[layer]
            not_found = headers[other] in errors and ("No such file" in errors or "file not found" in errors)
            if allowed and code != 0:
                faults.append(f"{layer} cannot include {headers[other]}, of a layer it may use:\n{errors}")
            elif not allowed and (code == 0 or not not_found):
                what = "compiles" if code == 0 else f"fails for another reason:\n{errors}"
                faults.append(f"{layer} including {headers[other]}, of {other} (not below it), {what}")
    pair_faults = len(faults)
    faults += whole_engine_includes(source)
    for fault in faults:
        print(fault)
    print(f"{len(cases) - pair_faults} of {len(cases)} layer pairs as the design says")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
