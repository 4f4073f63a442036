#!/usr/bin/env python3
"""Makes every sound of the game into assets/sounds/*.ogg, and checks that they are up to date.

    make_audio.py --effects-tool BUILD/make_sounds [--out assets/sounds]   regenerate everything
    make_audio.py --check [--out assets/sounds]                            exit 1 if anything is stale

The effects come from make_sounds (synthesised, 44.1 kHz WAV). The music and the jingles are
composed by compose.py as General MIDI (the .mid files are kept beside this script), rendered with
FluidSynth and Debian's FluidR3 General MIDI sound font at 44.1 kHz stereo, and a loop's reverb tail
is folded back onto its start so that it loops without a gap. Everything is encoded with oggenc at a
fixed stream serial (and sox dithers repeatably), so the same inputs give the same bytes.

sounds.json beside the outputs lists every sound (length, rate, channels, loop, size, digest) and
the digests of the scripts that made them; --check (a test) fails when a script changed and the
outputs were not remade, or an output was edited by hand.
"""

from __future__ import annotations

import argparse
import array
import hashlib
import json
import shutil
import subprocess
import sys
import tempfile
import wave
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE))
import compose  # noqa: E402

SOUND_FONT = Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
SOURCES = ["tools/sounds/make_audio.py", "tools/sounds/compose.py", "tools/sounds/make_sounds.cpp"]
RATE = 44100
# Vorbis quality (-1 .. 10): the music is most of the download, so it gets the lowest setting that
# still sounds clean on phone speakers and earphones; the short effects can afford more.
MUSIC_QUALITY = 0
EFFECT_QUALITY = 3
MUSIC_PEAK_DB = -3.0  # headroom under the effects
JINGLE_PEAK_DB = -1.5


def sha256(path: Path) -> str:
    return hashlib.sha256(path.read_bytes()).hexdigest()


def run(*cmd: str) -> None:
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def wav_info(path: Path) -> tuple[float, int, int]:
    with wave.open(str(path)) as w:
        return w.getnframes() / w.getframerate(), w.getframerate(), w.getnchannels()


def fold_tail(path: Path, loop_frames: int) -> None:
    """Cuts a rendered loop to its length and mixes what rang on past the end onto the start."""
    with wave.open(str(path)) as w:
        channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
        if width != 2:
            raise SystemExit(f"{path}: expected 16-bit samples from the renderer")
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    body_len = loop_frames * channels
    if len(samples) < body_len:
        samples.extend([0] * (body_len - len(samples)))
    body, tail = samples[:body_len], samples[body_len:]
    for i, v in enumerate(tail[:body_len]):
        body[i] = max(-32768, min(32767, body[i] + v))
    if sys.byteorder == "big":
        body.byteswap()
    with wave.open(str(path), "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(body.tobytes())


def render_tunes(work: Path) -> dict[str, tuple[Path, bool]]:
    if not SOUND_FONT.is_file():
        raise SystemExit(f"{SOUND_FONT} is missing: install fluid-soundfont-gm (scripts/deps)")
    out = {}
    midi_dir = HERE / "midi"
    midi_dir.mkdir(exist_ok=True)
    for name, (make, loop) in compose.TUNES.items():
        song = make()
        mid = midi_dir / f"{name}.mid"
        mid.write_bytes(song.midi())
        raw = work / f"{name}.raw.wav"
        run("fluidsynth", "-ni", "-q", "-F", str(raw), "-r", str(RATE), "-g", "0.6", "-T", "wav", "-O", "s16",
            str(SOUND_FONT), str(mid))
        wav = work / f"{name}.wav"
        seconds = song.length_beats * 60 / song.tempo_bpm
        if loop:
            fold_tail(raw, round(seconds * RATE))
            run("sox", "-R", str(raw), str(wav), "gain", "-n", str(MUSIC_PEAK_DB))
        else:
            # A jingle keeps its ring-out and fades over its last half second.
            total = seconds + song.tail_beats * 60 / song.tempo_bpm
            run("sox", "-R", str(raw), str(wav), "trim", "0", f"{total:.3f}", "fade", "t", "0.005", f"{total:.3f}", "0.5",
                "gain", "-n", str(JINGLE_PEAK_DB))
        out[name] = (wav, loop)
    return out


def encode(wav: Path, ogg: Path, quality: int) -> None:
    serial = zlib.crc32(ogg.stem.encode()) & 0x7FFFFFFF
    run("oggenc", "-Q", "-q", str(quality), "--serial", str(serial), "-o", str(ogg), str(wav))


def source_digests() -> dict[str, str]:
    return {s: sha256(ROOT / s) for s in SOURCES}


def generate(effects_tool: Path, out: Path) -> None:
    for tool in ("fluidsynth", "oggenc", "sox"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing: run scripts/deps")
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        fx = work / "fx"
        run(str(effects_tool), str(fx))
        subprocess.run([str(effects_tool), "--check", str(fx)], check=True)
        # Effects loop when the checker says so; the table in make_sounds knows which.
        loops = {"tyres", "wind", "ball_roll"} | {p.stem for p in fx.glob("engine_*.wav")}
        items: dict[str, tuple[Path, bool, int]] = {}
        for wav in sorted(fx.glob("*.wav")):
            items[wav.stem] = (wav, wav.stem in loops, EFFECT_QUALITY)
        for name, (wav, loop) in render_tunes(work).items():
            items[name] = (wav, loop, MUSIC_QUALITY if loop else EFFECT_QUALITY)

        out.mkdir(parents=True, exist_ok=True)
        # The game ships OGG only; anything else here is left over from an older set.
        for old in list(out.glob("*.wav")) + list(out.glob("*.ogg")):
            if old.suffix == ".wav" or old.stem not in items:
                old.unlink()
        sounds = {}
        for name, (wav, loop, quality) in sorted(items.items()):
            ogg = out / f"{name}.ogg"
            encode(wav, ogg, quality)
            seconds, rate, channels = wav_info(wav)
            sounds[name] = {"seconds": round(seconds, 3), "rate": rate, "channels": channels, "loop": loop,
                            "bytes": ogg.stat().st_size, "sha256": sha256(ogg)}
    manifest = {"sources": source_digests(), "sounds": sounds,
                "total_bytes": sum(s["bytes"] for s in sounds.values())}
    (out / "sounds.json").write_text(json.dumps(manifest, indent=1, sort_keys=True) + "\n")
    for name, s in sorted(sounds.items()):
        print(f"{name:18} {s['seconds']:8.3f} s  {s['rate']} Hz  {'stereo' if s['channels'] == 2 else 'mono  '}"
              f"  {'loop' if s['loop'] else '    '}  {s['bytes']:>8} bytes")
    print(f"total {manifest['total_bytes']} bytes")


def check(out: Path) -> int:
    try:
        manifest = json.loads((out / "sounds.json").read_text())
    except (OSError, ValueError) as e:
        print(f"{out / 'sounds.json'} cannot be read: {e}")
        return 1
    faults = []
    for source, digest in source_digests().items():
        if manifest.get("sources", {}).get(source) != digest:
            faults.append(f"{source} changed since the sounds were made")
    listed = manifest.get("sounds", {})
    for name, s in listed.items():
        ogg = out / f"{name}.ogg"
        if not ogg.is_file():
            faults.append(f"{ogg} is missing")
        elif sha256(ogg) != s.get("sha256"):
            faults.append(f"{ogg} is not the file the scripts made")
    for f in out.iterdir():
        if f.suffix == ".wav" or (f.suffix == ".ogg" and f.stem not in listed):
            faults.append(f"{f} is not made by the scripts")
    for f in faults:
        print(f)
    if faults:
        print("remake them: cmake --build build/debug --target sounds")
    return 1 if faults else 0


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--effects-tool", type=Path, help="the built make_sounds")
    parser.add_argument("--out", type=Path, default=ROOT / "assets" / "sounds")
    parser.add_argument("--check", action="store_true", help="only check that the outputs are up to date")
    args = parser.parse_args()
    if args.check:
        return check(args.out)
    if not args.effects_tool:
        parser.error("--effects-tool is needed to make the sounds")
    generate(args.effects_tool, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
