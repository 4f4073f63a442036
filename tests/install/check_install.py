#!/usr/bin/env python3
"""Installs a build into a scratch prefix (or checks an unpacked package root) and plays it there.

Checks that the files a desktop needs are in place, that the desktop entry and the AppStream
metainfo validate, and that the installed program finds its content from its own place, starts
headless, reaches level 1 through the menu and drives, writing its save only to the data folder.

    check_install.py --build BUILD_DIR            # cmake --install into a scratch prefix
    check_install.py --root ROOT --prefix /usr    # a package unpacked with dpkg -x
"""

import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

APP_ID = "com.stuntline.game"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)

# The menu to level 1, then the autopilot drives a little.
DRIVE = """\
advance 4.2
press /Canvas/Dialogs/DialogConsent/ConsentFrame/Accept
press /Canvas/MainPanel/Play
press /Canvas/CarPanel/Select
advance 0.5
press /Canvas/LevelPanel/LevelFrame/Page1/Level1
pref OpenedLevel
advance 5.5
scene
autopilot
advance 8
scene
"""


def program(prefix):
    """The installed program: in games/ as Debian lays out games, or in bin/."""
    for folder in ("games", "bin"):
        if (prefix / folder / "stuntline").is_file():
            return prefix / folder / "stuntline"
    return prefix / "games/stuntline"


def expected_files(prefix):
    share = prefix / "share"
    files = [program(prefix), share / "stuntline/scenes/build.json",
             share / "stuntline/scenes/GamePlay.scene.json", share / "stuntline/config/ads.json",
             share / "stuntline/sounds/music_menu.ogg", share / f"applications/{APP_ID}.desktop",
             share / f"metainfo/{APP_ID}.metainfo.xml", share / f"icons/hicolor/scalable/apps/{APP_ID}.svg",
             share / "doc/stuntline/copyright",
             share / "doc/stuntline/changelog.gz", share / "man/man6/stuntline.6.gz"]
    files += [share / f"icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES]
    return files


def tree(root):
    return sorted(str(p.relative_to(root)) for p in root.rglob("*"))


def fail(problems):
    for p in problems:
        print("FAIL: " + p)
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, help="a configured and built build folder to install")
    parser.add_argument("--root", type=Path, help="an unpacked package's root folder")
    parser.add_argument("--prefix", default="/usr", help="the prefix inside --root (default /usr)")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--emulator", default="", help="a command to run the installed program under")
    args = parser.parse_args()
    if bool(args.build) == bool(args.root):
        parser.error("give --build or --root")

    scratch = Path(tempfile.mkdtemp(prefix="stuntline-install-"))
    try:
        if args.build:
            prefix = scratch / "prefix with space"
            subprocess.run([args.cmake, "--install", str(args.build), "--prefix", str(prefix)], check=True,
                           stdout=subprocess.DEVNULL)
        else:
            prefix = args.root / args.prefix.lstrip("/")
        files = expected_files(prefix)
        if args.build and (args.build / "java/stuntline-bridge.jar").is_file():
            files += [prefix / "share/stuntline/java" / jar for jar in ("stuntline-bridge.jar", "stuntline-adnet.jar")]
        problems = [f"not installed: {f.relative_to(prefix)}" for f in files if not f.is_file()]
        if problems:
            return fail(problems)

        for command in (["desktop-file-validate", str(prefix / f"share/applications/{APP_ID}.desktop")],
                        ["appstreamcli", "validate", "--no-net", "--pedantic",
                         str(prefix / f"share/metainfo/{APP_ID}.metainfo.xml")]):
            r = subprocess.run(command, capture_output=True, text=True)
            if r.returncode != 0:
                problems.append(f"{command[0]} refuses it:\n{r.stdout}{r.stderr}")

        # Played from elsewhere, with the installed tree as it was: the content is found from the
        # program's own place, and the save goes to the data folder only.
        before = tree(prefix)
        data = scratch / "data"
        cwd = scratch / "elsewhere"
        cwd.mkdir()
        command = shlex.split(args.emulator) + [str(program(prefix)), "--headless", "--data-dir", str(data),
                                                "--script", "-"]
        env = dict(os.environ, XDG_DATA_HOME=str(scratch / "xdg"))
        r = subprocess.run(command, input=DRIVE, capture_output=True, text=True, cwd=cwd, env=env, timeout=600)
        out = r.stdout + r.stderr
        if r.returncode != 0:
            problems.append(f"the installed game exited {r.returncode}:\n{out}")
        for line in ("OpenedLevel = 1", 'scene = "GamePlay"'):
            if line not in r.stdout:
                problems.append(f"no '{line}' from the installed game:\n{out}")
        if tree(prefix) != before:
            problems.append("the game wrote into its install: " + ", ".join(sorted(set(tree(prefix)) - set(before))))
        if not (data / "prefs.sqlite").is_file():
            problems.append("no save in the data folder")
        if (scratch / "xdg").exists() or any(cwd.iterdir()):
            problems.append("the game wrote outside --data-dir")
        if problems:
            return fail(problems)
        print(f"installed game: {len(before)} files, validated, reached level 1 from {prefix}")
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
