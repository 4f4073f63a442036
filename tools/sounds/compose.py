"""The game's music and jingles, composed as General MIDI.

Each tune is a list of sections (intro, A, B, bridge, ...) over a chord plan. The parts (drums,
bass, chords, arpeggio, lead) are written from per-section patterns; the lead's phrases come from a
seeded random walk over the chord tones, one motif per section, so a section that returns sounds
the same. Everything is deterministic: the same script writes the same MIDI bytes.

Used by make_audio.py, which renders the MIDI with FluidSynth and encodes it.
"""

from __future__ import annotations

import random
import struct
from dataclasses import dataclass, field

TICKS = 480  # per beat

# General MIDI programs (numbered from 0) and drum keys.
PIANO, EPIANO, CLEAN_GTR, OVERDRIVE_GTR, DIST_GTR = 0, 4, 27, 29, 30
FINGER_BASS, PICK_BASS, SYNTH_BASS = 33, 34, 38
STRINGS, SYNTH_STRINGS, BRASS, SYNTH_BRASS = 48, 50, 61, 62
SQUARE_LEAD, SAW_LEAD, WARM_PAD, POLY_PAD, GLOCKEN, TIMPANI, TROMBONE, TRUMPET = 80, 81, 89, 90, 9, 47, 57, 56
KICK, SNARE, CLAP, CLOSED_HAT, OPEN_HAT, CRASH, RIDE, TOM_LO, TOM_MID, TOM_HI = 36, 38, 39, 42, 46, 49, 51, 45, 47, 50
DRUMS = 9  # the General MIDI drum channel

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]


@dataclass
class Note:
    beat: float
    length: float
    key: int
    velocity: int


@dataclass
class Part:
    channel: int
    program: int
    volume: int = 100
    pan: int = 64
    reverb: int = 40
    chorus: int = 0
    notes: list[Note] = field(default_factory=list)

    def add(self, beat: float, length: float, key: int, velocity: int) -> None:
        self.notes.append(Note(beat, length, key, max(1, min(127, velocity))))


@dataclass
class Song:
    tempo_bpm: float
    parts: list[Part]
    length_beats: float  # where the tune ends (and, for a loop, starts again)
    tail_beats: float = 0  # rendered after the end so that reverb and releases are not cut off

    def midi(self) -> bytes:
        def var(n: int) -> bytes:
            out = [n & 0x7F]
            n >>= 7
            while n:
                out.append(0x80 | (n & 0x7F))
                n >>= 7
            return bytes(reversed(out))

        def track(events: list[tuple[int, int, bytes]]) -> bytes:
            # Sorted by time, then note-offs before note-ons at the same tick.
            events.sort(key=lambda e: (e[0], e[1]))
            data, now = b"", 0
            for tick, _, body in events:
                data += var(tick - now) + body
                now = tick
            data += var(0) + b"\xff\x2f\x00"
            return b"MTrk" + struct.pack(">I", len(data)) + data

        tempo = round(60_000_000 / self.tempo_bpm)
        end = round((self.length_beats + self.tail_beats) * TICKS)
        conductor = [(0, 0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")), (0, 0, b"\xff\x58\x04\x04\x02\x18\x08")]
        # A marker at the end of the tail, so the renderer plays the tail out.
        conductor.append((end, 2, b"\xff\x06\x03end"))
        tracks = [track(conductor)]
        for p in self.parts:
            ch = p.channel
            ev: list[tuple[int, int, bytes]] = []
            if ch != DRUMS:
                ev.append((0, 0, bytes([0xC0 | ch, p.program])))
            for cc, value in ((7, p.volume), (10, p.pan), (91, p.reverb), (93, p.chorus)):
                ev.append((0, 0, bytes([0xB0 | ch, cc, value])))
            for n in p.notes:
                on = round(n.beat * TICKS)
                off = max(on + 1, round((n.beat + n.length) * TICKS))
                ev.append((on, 2, bytes([0x90 | ch, n.key, n.velocity])))
                ev.append((off, 1, bytes([0x80 | ch, n.key, 0])))
            tracks.append(track(ev))
        header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TICKS)
        return header + b"".join(tracks)


# ------------------------------------------------------------------ harmony


def chord_keys(root: int, minor: bool, seventh: bool = False) -> list[int]:
    third = 3 if minor else 4
    keys = [root, root + third, root + 7]
    if seventh:
        keys.append(root + (10 if minor else 11))
    return keys


def voiced(keys: list[int], low: int, high: int) -> list[int]:
    """The chord's keys moved into the range, closest position first."""
    out = []
    for k in keys:
        while k < low:
            k += 12
        while k > high:
            k -= 12
        out.append(k)
    return sorted(out)


@dataclass
class Section:
    name: str
    bars: int
    chords: list[tuple[int, bool]]  # one per bar (root as a key, minor), repeated to fill the bars
    drums: str  # "none", "soft", "half", "full", "drive", "fill"
    bass: str  # "none", "long", "eighths", "drive"
    comp: str  # "pad", "stabs", "pad+stabs", "none"
    arp: bool
    lead: str  # "none", "motif", "high", "counter"
    lead_seed: int = 0
    energy: float = 1.0


def write_section(song_parts: dict[str, Part], s: Section, start_bar: int, scale_root: int, scale: list[int],
                  crash_first: bool, last: bool) -> None:
    drums, bass, comp, pad, arp, lead = (song_parts[k] for k in ("drums", "bass", "comp", "pad", "arp", "lead"))
    e = s.energy
    for i in range(s.bars):
        bar = start_bar + i
        b = bar * 4.0
        root, minor = s.chords[i % len(s.chords)]
        tones = chord_keys(root, minor)
        fill_bar = i == s.bars - 1 and not last
        # Drums.
        if s.drums != "none":
            if i == 0 and crash_first:
                drums.add(b, 1, CRASH, int(100 * e))
            if s.drums == "soft":
                drums.add(b, 0.5, KICK, int(80 * e))
                drums.add(b + 2.5, 0.5, KICK, int(60 * e))
                for k in range(8):
                    drums.add(b + k * 0.5, 0.25, CLOSED_HAT, int((55 if k % 2 else 40) * e))
                drums.add(b + 3, 0.5, CLAP, int(50 * e))
            elif s.drums == "half":
                drums.add(b, 0.5, KICK, int(95 * e))
                drums.add(b + 2, 0.5, SNARE, int(90 * e))
                for k in range(4):
                    drums.add(b + k, 0.5, RIDE, int(60 * e))
            elif s.drums in ("full", "drive"):
                kicks = [0, 1.5, 2, 3.5] if s.drums == "full" else [0, 1, 2, 3]
                if s.drums == "drive" and i % 2 == 1:
                    kicks = [0, 1, 2, 2.5, 3]
                for k in kicks:
                    drums.add(b + k, 0.5, KICK, int(100 * e))
                drums.add(b + 1, 0.5, SNARE, int(100 * e))
                drums.add(b + 3, 0.5, SNARE, int(100 * e))
                step = 0.5 if s.drums == "full" else 0.25
                for k in range(int(4 / step)):
                    t = k * step
                    accent = 70 if t == int(t) else 50
                    key = OPEN_HAT if (s.drums == "full" and t == 3.5 and i % 2 == 1) else CLOSED_HAT
                    drums.add(b + t, step, key, int(accent * e))
            if fill_bar and s.drums != "soft":
                for k, key in enumerate([SNARE, SNARE, TOM_HI, TOM_HI, TOM_MID, TOM_MID, TOM_LO, TOM_LO]):
                    drums.add(b + 2 + k * 0.25, 0.25, key, int((70 + 6 * k) * e))
        # Bass.
        low = voiced([root], 33, 44)[0]
        if s.bass == "long":
            bass.add(b, 3.8, low, int(90 * e))
        elif s.bass == "eighths":
            pattern = [0, 0, 12, 0, 7, 0, 12, 7]
            for k, off in enumerate(pattern):
                bass.add(b + k * 0.5, 0.45, low + off, int((95 if k % 2 == 0 else 80) * e))
        elif s.bass == "drive":
            for k in range(8):
                off = 12 if k in (3, 7) else 0
                bass.add(b + k * 0.5, 0.4, low + off, int((100 if k % 2 == 0 else 85) * e))
        # Chords.
        if "pad" in s.comp:
            for k in voiced(tones + [root + 12], 55, 72):
                pad.add(b, 3.95, k, int(70 * e))
        if "stabs" in s.comp:
            for t in (0.5, 1.5, 2.5, 3.0) if i % 2 == 0 else (0.5, 1.5, 2.5, 3.5):
                for k in voiced(tones, 60, 76):
                    comp.add(b + t, 0.35, k, int(78 * e))
        if s.arp:
            order = [0, 1, 2, 3, 2, 1, 3, 1]
            keys = voiced(tones, 64, 80) + [voiced(tones, 64, 80)[0] + 12]
            for k in range(16):
                arp.add(b + k * 0.25, 0.22, keys[order[k % 8]], int((70 if k % 4 == 0 else 52) * e))
    if s.lead != "none":
        write_lead(lead, s, start_bar, scale_root, scale)


def write_lead(lead: Part, s: Section, start_bar: int, scale_root: int, scale: list[int]) -> None:
    """Two-bar phrases from one motif; the second half of each four bars answers the first."""
    rng = random.Random(s.lead_seed)
    rhythms = [
        [(0, 1), (1, 0.5), (1.5, 0.5), (2, 1.5), (3.5, 0.5), (4, 1), (5, 1), (6, 2)],
        [(0, 0.5), (0.5, 0.5), (1, 1), (2, 0.5), (2.5, 1.5), (4, 1.5), (5.5, 0.5), (6, 2)],
        [(0, 1.5), (1.5, 0.5), (2, 1), (3, 1), (4, 0.5), (4.5, 0.5), (5, 1), (6, 1.5)],
        [(0.5, 0.5), (1, 0.5), (1.5, 1), (2.5, 0.5), (3, 1), (4.5, 0.5), (5, 0.5), (5.5, 2.5)],
    ]
    rhythm = rhythms[rng.randrange(len(rhythms))]
    base = 72 if s.lead != "high" else 79
    if s.lead == "counter":
        base = 67
    # The scale as keys around the lead's register.
    pool = sorted({scale_root + o + 12 * octave for o in scale for octave in range(-2, 4)})
    pool = [k for k in pool if base - 8 <= k <= base + 12]
    # The motif: steps through the scale (index moves), the same for every phrase of the section.
    steps = [rng.choice([-2, -1, -1, 1, 1, 2, 0, 3, -3]) for _ in rhythm]
    for phrase in range(0, s.bars, 2):
        bar = start_bar + phrase
        answer = (phrase // 2) % 2 == 1
        root, minor = s.chords[phrase % len(s.chords)]
        tones = set(k % 12 for k in chord_keys(root, minor))
        # Start on the chord tone nearest the register's middle.
        start = min((k for k in pool if k % 12 in tones), key=lambda k: abs(k - base))
        index = pool.index(start)
        for n, ((t, length), step) in enumerate(zip(rhythm, steps)):
            if answer and n >= len(rhythm) // 2:
                step = -step  # the answer turns the motif's second half around
            index = max(0, min(len(pool) - 1, index + step))
            key = pool[index]
            beat = bar * 4 + t
            # Notes on a bar's strong beats land on the chord that sounds there.
            chord_bar = phrase + int(t // 4)
            r, m = s.chords[chord_bar % len(s.chords)]
            strong = t % 2 == 0
            if strong:
                ct = set(k % 12 for k in chord_keys(r, m))
                key = min((k for k in pool if k % 12 in ct), key=lambda k: abs(k - key))
                index = pool.index(key)
            if phrase + int(t // 4) >= s.bars:
                break
            lead.add(beat, length * 0.92, key, 92 if strong else 80)


def arrange(tempo: float, key_root: int, scale: list[int], sections: list[Section], instruments: dict[str, tuple],
            tail_beats: float = 8) -> Song:
    channels = {"drums": DRUMS, "bass": 0, "comp": 1, "pad": 2, "arp": 3, "lead": 4}
    parts = {}
    for name, ch in channels.items():
        program, volume, pan, reverb, chorus = instruments[name]
        parts[name] = Part(ch, program, volume, pan, reverb, chorus)
    bar = 0
    for n, s in enumerate(sections):
        write_section(parts, s, bar, key_root, scale, crash_first=n > 0, last=n == len(sections) - 1)
        bar += s.bars
    return Song(tempo, list(parts.values()), bar * 4.0, tail_beats)


# ------------------------------------------------------------------ the tunes


def menu_theme() -> Song:
    """A bright, relaxed theme in D major at 104 a minute: the garage and the menus."""
    D, A, Bm, G, Em, Fs = 50, 45, 47, 43, 40, 42
    verse = [(D, False), (A, False), (Bm, True), (G, False)]
    chorus = [(G, False), (D, False), (A, False), (Bm, True)]
    bridge = [(Em, True), (G, False), (Bm, True), (A, False)]
    sections = [
        Section("intro", 8, verse, "none", "long", "pad", True, "none", energy=0.8),
        Section("A", 16, verse, "soft", "eighths", "pad", True, "motif", lead_seed=11),
        Section("B", 16, chorus, "full", "eighths", "pad+stabs", True, "high", lead_seed=23),
        Section("bridge", 8, bridge, "half", "long", "pad", False, "counter", lead_seed=37, energy=0.85),
        Section("A'", 8, verse, "soft", "eighths", "pad", True, "motif", lead_seed=11),
        Section("B'", 8, chorus + [(Fs, True), (G, False), (A, False), (A, False)], "full", "eighths", "pad+stabs",
                True, "high", lead_seed=23),
    ]
    instruments = {
        "drums": (0, 100, 64, 30, 0),
        "bass": (FINGER_BASS, 105, 64, 10, 0),
        "comp": (EPIANO, 80, 44, 50, 30),
        "pad": (WARM_PAD, 72, 64, 70, 40),
        "arp": (GLOCKEN, 58, 90, 60, 10),
        "lead": (SQUARE_LEAD, 82, 70, 50, 30),
    }
    return arrange(104, 62, MAJOR, sections, instruments)


def level_music() -> Song:
    """A driving rock track in E minor at 140 a minute for the levels."""
    E, C, G, D, A, B = 40, 36, 43, 38, 45, 47
    verse = [(E, True), (C, False), (G, False), (D, False)]
    chorus = [(C, False), (G, False), (D, False), (E, True)]
    bridge = [(A, True), (C, False), (A, True), (B, False)]
    sections = [
        Section("intro", 8, verse, "half", "drive", "pad", True, "none", energy=0.85),
        Section("A", 16, verse, "drive", "drive", "stabs", True, "motif", lead_seed=5),
        Section("B", 16, chorus, "full", "eighths", "pad+stabs", True, "high", lead_seed=17),
        Section("bridge", 8, bridge, "half", "long", "pad", True, "counter", lead_seed=29, energy=0.9),
        Section("A'", 16, verse, "drive", "drive", "stabs", True, "motif", lead_seed=5),
        Section("B'", 16, chorus, "full", "eighths", "pad+stabs", True, "high", lead_seed=17),
    ]
    instruments = {
        "drums": (0, 110, 64, 25, 0),
        "bass": (PICK_BASS, 110, 64, 5, 0),
        "comp": (OVERDRIVE_GTR, 78, 40, 35, 0),
        "pad": (SYNTH_STRINGS, 66, 84, 60, 40),
        "arp": (SAW_LEAD, 40, 96, 50, 20),
        "lead": (DIST_GTR, 80, 60, 45, 10),
    }
    return arrange(140, 64, MINOR, sections, instruments)


def win_jingle() -> Song:
    """A brass fanfare climbing to the tonic, over a timpani roll and a crash."""
    brass = Part(0, BRASS, 110, 64, 50, 0)
    trumpet = Part(1, TRUMPET, 105, 74, 50, 0)
    timp = Part(2, TIMPANI, 100, 50, 40, 0)
    drums = Part(DRUMS, 0, 100, 64, 40, 0)
    line = [(0, 0.33, 67), (0.33, 0.33, 72), (0.67, 0.33, 76), (1.0, 0.5, 79), (1.5, 0.5, 76), (2.0, 2.5, 84)]
    for t, length, key in line:
        trumpet.add(t, length * 0.95, key, 112)
    for keys, t, length in (([60, 64, 67], 0, 1.0), ([65, 69, 72], 1.0, 1.0), ([67, 72, 76, 79], 2.0, 2.5)):
        for k in keys:
            brass.add(t, length * 0.95, k, 100)
    for k in range(8):
        timp.add(k * 0.125 + 1.0, 0.12, 43, 60 + k * 6)
    timp.add(2.0, 1.5, 48, 120)
    drums.add(2.0, 1, CRASH, 115)
    drums.add(2.0, 0.5, KICK, 110)
    return Song(120, [brass, trumpet, timp, drums], 4.5, 3)


def fail_jingle() -> Song:
    """Three falling trombone notes and a low thud: a friendly 'try again'."""
    trombone = Part(0, TROMBONE, 110, 64, 50, 0)
    drums = Part(DRUMS, 0, 100, 64, 40, 0)
    for n, (t, key) in enumerate(((0, 58), (0.75, 57), (1.5, 56))):
        trombone.add(t, 0.7, key, 105 - 5 * n)
    trombone.add(2.25, 1.6, 55, 100)
    drums.add(2.25, 0.5, TOM_LO, 100)
    drums.add(2.25, 0.5, KICK, 105)
    return Song(110, [trombone, drums], 4.0, 2.5)


TUNES = {
    "music_menu": (menu_theme, True),
    "music_level": (level_music, True),
    "win": (win_jingle, False),
    "fail": (fail_jingle, False),
}
