#!/usr/bin/env python3
"""Kill-and-restart cycles against the real game: each cycle starts `stuntline --headless` on one data
directory, lets it write, and kills it with SIGKILL at a random moment. The next start must read every
write that had been acknowledged and every value a damaged store could give up, from a store that
opens. Some cycles first damage the store in one of several ways, so that the kill can land in the
salvage and the replacement of the store.

Prints the cycles run, lost writes, unreadable stores and lost salvage, and one line per kind of
damage; exits 1 when anything was lost or unreadable.
"""

import argparse
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

SALVAGE_KEYS = [f"Salvage{i:04d}" for i in range(300)]
PAGE = 1024


def readable_rows(path):
    """The rows of the prefs table that can be read before any damage, as the store's salvage reads them."""
    rows, seen = {}, set()
    try:
        con = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
        con.text_factory = lambda b: b.decode(errors="surrogateescape")
        try:
            for row in con.execute("SELECT * FROM prefs"):
                key, value = row[0], row[1]
                if isinstance(key, str) and isinstance(value, int) and -2**31 <= value < 2**31:
                    if key in seen:
                        rows.pop(key, None)  # damage made two rows of one key: either may be the one kept
                    else:
                        rows[key] = value
                    seen.add(key)
        finally:
            con.close()
    except (sqlite3.DatabaseError, UnicodeDecodeError):  # damage to a column's name
        pass
    return rows


def fill_store(path, seed):
    """Adds the salvage keys to the store and leaves everything in the main file, with no log beside it."""
    con = sqlite3.connect(path)
    try:
        if not con.execute("SELECT 1 FROM sqlite_schema WHERE name = 'prefs'").fetchall():
            return False  # a start was killed before the store was set up
        # Written as another program would, without the game's checksum (which a changed value would fail).
        checked = any(row[1] == "checksum" for row in con.execute("PRAGMA table_info(prefs)"))
        upsert = ("INSERT INTO prefs (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value" +
                  (", checksum = NULL" if checked else ""))
        con.execute("BEGIN")
        for i, key in enumerate(SALVAGE_KEYS):
            con.execute(upsert, (key, seed * 1000 + i + 1))
        con.execute("COMMIT")
        con.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        con.execute("PRAGMA journal_mode=DELETE")
    finally:
        con.close()
    for suffix in ("-wal", "-shm"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)
    return True


def overwrite(path, offset, data):
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(data)


# Each kind of damage: (name, whether the store is ours, so that what can be read is salvaged, damage).
def damage_last_page(path, rng):
    size = os.path.getsize(path)
    overwrite(path, size - PAGE, b"\xA5" * PAGE)


def damage_middle_page(path, rng):
    pages = os.path.getsize(path) // PAGE
    overwrite(path, rng.randrange(2, max(3, pages)) * PAGE, bytes(rng.randrange(256) for _ in range(PAGE)))


def damage_truncate(path, rng):
    size = os.path.getsize(path)
    with open(path, "r+b") as f:
        f.truncate(rng.randrange(PAGE + 1, size))


def damage_bit_flips(path, rng):
    size = os.path.getsize(path)
    with open(path, "r+b") as f:
        for _ in range(8):
            at = rng.randrange(100, size)
            f.seek(at)
            byte = f.read(1)[0]
            f.seek(at)
            f.write(bytes([byte ^ (1 << rng.randrange(8))]))


def damage_header(path, rng):
    overwrite(path, 0, bytes(rng.randrange(256) for _ in range(100)))


def damage_garbage(path, rng):
    with open(path, "wb") as f:
        f.write(bytes(rng.randrange(256) for _ in range(rng.randrange(1, 20000))))


def damage_foreign(path, rng):
    os.remove(path)
    con = sqlite3.connect(path)
    con.execute("CREATE TABLE prefs (name TEXT, score REAL)")
    con.execute("INSERT INTO prefs VALUES ('Coins', 1.5)")
    con.commit()
    con.close()


def damage_future_layout(path, rng):
    con = sqlite3.connect(path)
    con.execute("PRAGMA user_version=99")
    con.commit()
    con.close()


def definition_span(path):
    """Where the text of the prefs table's definition lies in the file."""
    con = sqlite3.connect(path)
    try:
        sql = con.execute("SELECT sql FROM sqlite_schema WHERE name = 'prefs'").fetchone()[0].encode()
    finally:
        con.close()
    with open(path, "rb") as f:
        at = f.read().find(sql)
    return at, len(sql)


def flip_definition_bit(path, rng):
    at, length = definition_span(path)
    with open(path, "r+b") as f:
        f.seek(at + rng.randrange(length))
        byte = f.read(1)[0]
        f.seek(-1, os.SEEK_CUR)
        f.write(bytes([byte ^ (1 << rng.randrange(8))]))


def damage_definition_empty(path, rng, ctx):
    con = sqlite3.connect(path)
    con.execute("DELETE FROM prefs")
    con.commit()
    con.close()
    flip_definition_bit(path, rng)


def damage_definition_full(path, rng, ctx):
    flip_definition_bit(path, rng)


def killed_run(binary, data, script_lines, delay):
    """Starts the game on `data`, lets it write and kills it, leaving its log behind."""
    script = os.path.join(data, "other-script.txt")
    with open(script, "w") as f:
        f.write("\n".join(script_lines) + "\n")
    proc = subprocess.Popen([binary, "--headless", "--data-dir", data, "--script", script],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    time.sleep(delay)
    proc.send_signal(signal.SIGKILL)
    proc.wait()
    os.remove(script)


def damage_backup_restored(path, rng, ctx):
    """A backup copied back over the store (as `cp` does: the same file, written over), beside the
    log of a session that ran and was killed after the backup was made."""
    backup = path + ".backup"
    shutil.copyfile(path, backup)
    killed_run(ctx["binary"], os.path.dirname(path), [f"setpref Counter {10**8 + i}" for i in range(4000)],
               rng.uniform(0.5, 1.0) * ctx["window"])
    shutil.copyfile(backup, path)
    os.remove(backup)


def damage_other_save_log(path, rng, ctx):
    """The log of another save, a bigger one, killed while it wrote, copied beside the store."""
    other = tempfile.mkdtemp(prefix="stuntline-other-")
    try:
        lines = [f"setpref Other{i:04d} {i}" for i in range(2000)] + [f"setpref Counter {10**8 + i}" for i in range(2000)]
        killed_run(ctx["binary"], other, lines, rng.uniform(0.5, 1.0) * ctx["window"])
        for suffix in ("-wal", "-shm"):
            if os.path.exists(os.path.join(other, "prefs.sqlite" + suffix)):
                shutil.copyfile(os.path.join(other, "prefs.sqlite" + suffix), path + suffix)
    finally:
        shutil.rmtree(other, ignore_errors=True)


LOGGED_KEYS = [f"Logged{i:04d}" for i in range(1500)]
LOGGED = frozenset(LOGGED_KEYS)


def store_and_log_values(path):
    """The values of the store with its log applied, read from a copy so that nothing here changes them."""
    copy = tempfile.mkdtemp(prefix="stuntline-copy-")
    try:
        for suffix in ("", "-wal"):
            if os.path.exists(path + suffix):
                shutil.copyfile(path + suffix, os.path.join(copy, "prefs.sqlite" + suffix))
        con = sqlite3.connect(os.path.join(copy, "prefs.sqlite"))
        try:
            return {k: v for k, v in con.execute("SELECT key, value FROM prefs")}
        finally:
            con.close()
    finally:
        shutil.rmtree(copy, ignore_errors=True)


def leave_log(path, rng, ctx):
    """A run killed while it wrote values once each, leaving its log; returns the frames of the log's
    current pass (from the top, with the header's salts) and their size."""
    killed_run(ctx["binary"], os.path.dirname(path),
               [f"setpref {k} {rng.randrange(1, 10**6)}" for k in LOGGED_KEYS], rng.uniform(0.6, 1.0) * ctx["window"])
    if not os.path.exists(path + "-wal"):
        return 0, 0  # killed before it opened the store
    with open(path + "-wal", "rb") as f:
        log = f.read()
    if len(log) < 32:
        return 0, 0
    frame = 24 + int.from_bytes(log[8:12], "big")
    frames = 0
    while 32 + (frames + 1) * frame <= len(log) and log[32 + frames * frame + 8:32 + frames * frame + 16] == log[16:24]:
        frames += 1
    return frames, frame


def read_back(binary, path, keys):
    """What an unhindered start reads from a copy of the store and its log (the copy is thrown away)."""
    copy = tempfile.mkdtemp(prefix="stuntline-copy-")
    try:
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(path + suffix):
                shutil.copyfile(path + suffix, os.path.join(copy, "prefs.sqlite" + suffix))
        script = os.path.join(copy, "script.txt")
        with open(script, "w") as f:
            f.write("".join(f"pref {k}\n" for k in keys))
        out = subprocess.run([binary, "--headless", "--data-dir", copy, "--script", script], capture_output=True,
                             stdin=subprocess.DEVNULL).stdout.decode(errors="replace")
        values = {}
        for line in out.splitlines():
            key, sep, value = line.partition(" = ")
            if sep and value.lstrip("-").isdigit() and int(value) != 0:
                values[key] = int(value)
        return values
    finally:
        shutil.rmtree(copy, ignore_errors=True)


def damage_log(path, rng, ctx, kind):
    """Damages the log of a killed run anywhere but its last frames (where a torn write is no damage).
    Sets ctx["intact"] to the values of the store and the log before, and returns what a start that is
    not killed reads back: kills during the salvage must not lose any of it."""
    frames, frame = leave_log(path, rng, ctx)
    ctx["intact"] = store_and_log_values(path)
    if frames < 2:
        return dict(ctx["intact"])  # no frames to damage: the log is applied as it is
    with open(path + "-wal", "r+b") as f:
        log = bytearray(f.read())
        end = 32 + max(0, frames - 3) * frame
        if kind == "header" or end - 32 < 2 * frame:
            at = rng.choice([0, 8, 16, 24, 40])
            log[at] ^= 1 << rng.randrange(8)
        else:
            length = 1024 if kind == "zeroed" else rng.randrange(1, 2000)
            at = rng.randrange(32, end - min(length, end - 33))
            length = min(length, end - at)
            log[at:at + length] = bytes(length) if kind == "zeroed" else bytes(rng.randrange(256) for _ in range(length))
        f.seek(0)
        f.write(log)
    return read_back(ctx["binary"], path, list(ctx["intact"]))


def add_stale_log(path, rng):
    with open(path + "-wal", "wb") as f:
        f.write(bytes(rng.randrange(256) for _ in range(rng.randrange(32, 40000))))
    with open(path + "-shm", "wb") as f:
        f.write(b"\x01" * 32768)


# Each kind of damage: its name, whether the file is still this game's store (so that what can be
# read of it is salvaged), the damage, and whether a stale log and index lie beside it.
DAMAGE = [
    ("last page overwritten", True, damage_last_page, False),
    ("middle page overwritten", True, damage_middle_page, False),
    ("file cut short", True, damage_truncate, False),
    ("bits flipped", True, damage_bit_flips, False),
    ("header overwritten", True, damage_header, False),
    ("not a database", False, damage_garbage, False),
    ("another program's tables", False, damage_foreign, False),
    ("a later layout", False, damage_future_layout, False),
    ("last page overwritten, stale log beside it", True, damage_last_page, True),
]
# Damage that leaves every row as it was: the next start must read each one, and exactly what the
# store held before (a log written over another file must not be applied). Each takes a context.
INTACT_ROWS = [
    ("table definition, one bit, empty table", damage_definition_empty, False),
    ("table definition, one bit, full table", damage_definition_full, False),
    ("a backup restored beside the last session's log", damage_backup_restored, True),
    ("another save's log beside it", damage_other_save_log, True),
]
# Damage to the log of a run that was killed: every value that log held must come back.
LOG_DAMAGE = [
    ("log, 1 KiB zeroed", lambda path, rng, ctx: damage_log(path, rng, ctx, "zeroed")),
    ("log, one bit of its header or first frame", lambda path, rng, ctx: damage_log(path, rng, ctx, "header")),
    ("log, random damage", lambda path, rng, ctx: damage_log(path, rng, ctx, "random")),
]
KINDS = [(name, ours, damage, stale, None) for name, ours, damage, stale in DAMAGE] + \
        [(name, True, damage, False, foreign_log) for name, damage, foreign_log in INTACT_ROWS] + \
        [(name, True, damage, False, "log") for name, damage in LOG_DAMAGE]


SECOND_COPY = "a second copy of the game on the same data directory"


def run_worker(args):
    binary, cycles, damage_every, sibling_every, seed, window, first_kind = args
    rng = random.Random(seed)
    data = tempfile.mkdtemp(prefix="stuntline-kill-")
    stats = {"cycles": 0, "lost_writes": 0, "unreadable": 0, "lost_salvage": 0, "damage": {}}
    problems = []
    try:
        run_cycles(binary, cycles, damage_every, sibling_every, rng, window, data, stats, problems, first_kind)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    return stats, problems


def run_cycles(binary, cycles, damage_every, sibling_every, rng, window, data, stats, problems, first_kind):
    store = os.path.join(data, "prefs.sqlite")
    script_path = os.path.join(data, "script.txt")
    acked = 0            # the highest Counter value acknowledged so far
    salvage = {}         # salvaged key -> value that a start must read
    pending = None       # the damage whose handling has not been seen to finish yet
    last_damage = None   # the damage the salvage expectations come from
    exact = None         # the Counter the next start must read, neither less nor more
    foreign_log = False  # a log of another save lies beside the store
    next_value = 1
    sibling_acked = 0    # the highest Sibling value a second copy had acknowledged
    next_sibling = 1
    sibling_path = os.path.join(data, "sibling.txt")
    ctx = {"binary": binary, "window": window}

    def listing():
        return os.listdir(data)

    def asides():
        return [n for n in listing() if ".damaged-" in n and not n.endswith((".fresh", ".building"))]

    for cycle in range(cycles):
        damaged = None
        half_built = any(n.endswith((".fresh", ".building")) for n in listing())
        if (damage_every and cycle % damage_every == damage_every - 1 and pending is None and not salvage and not half_built
                and os.path.exists(store) and fill_store(store, cycle % 2000)):
            damaged, ours, damage, stale_log, intact = KINDS[(first_kind + cycle // damage_every) % len(KINDS)]
            before = readable_rows(store)
            if intact is None:
                damage(store, rng)
                after = readable_rows(store) if ours else {}
            elif intact == "log":
                after = damage(store, rng, ctx)
                exact = after.get("Counter", 0)
            else:
                damage(store, rng, ctx)
                # Read from before: reading now would apply a foreign log, or meet the damaged definition.
                after = before if "empty table" not in damaged else {}
                exact, foreign_log = after.get("Counter", 0), intact
            if stale_log:
                add_stale_log(store, rng)
            # A key or a value that reads back other than it was written was hit by the damage
            # itself (two rows may then claim one key): only the rows that read back whole count.
            filled = {k: (cycle % 2000) * 1000 + i + 1 for i, k in enumerate(SALVAGE_KEYS)}
            salvage = {k: v for k, v in after.items()
                       if filled.get(k) == v or (intact == "log" and k in LOGGED and ctx["intact"].get(k) == v)}
            acked = after.get("Counter", 0)
            sibling_acked = after.get("Sibling", 0)
            pending = last_damage = damaged
            entry = stats["damage"].setdefault(damaged, {"cycles": 0, "moved_aside": 0, "values": 0, "kept": 0,
                                                         "lost": 0, "logs_aside": 0})
            entry["cycles"] += 1
            entry["values"] += sum(1 for k in SALVAGE_KEYS if k in before) + \
                (sum(1 for k in ctx["intact"] if k in LOGGED) if intact == "log" else 0)
            entry["kept"] += len(salvage)
        asides_before = len(asides())

        lines = ["pref Counter", "pref Sibling"] + [f"pref {k}" for k in salvage]
        for _ in range(4000):
            lines += [f"setpref Counter {next_value}", "pref Counter"]
            next_value += 1
        with open(script_path, "w") as f:
            f.write("\n".join(lines) + "\n")
        proc = subprocess.Popen([binary, "--headless", "--data-dir", data, "--script", script_path],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        # Some cycles start a second copy of the game on the same directory while the first runs:
        # one of the two must be refused, and what the one that ran acknowledged must survive both kills.
        second = None
        if sibling_every and damaged is None and pending is None and cycle % sibling_every == sibling_every // 2:
            sibling_lines = ["pref Sibling"]
            for _ in range(4000):
                sibling_lines += [f"setpref Sibling {next_sibling}", "pref Sibling"]
                next_sibling += 1
            with open(sibling_path, "w") as f:
                f.write("\n".join(sibling_lines) + "\n")
            time.sleep(rng.uniform(0, window * 0.5))
            second = subprocess.Popen([binary, "--headless", "--data-dir", data, "--script", sibling_path],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
            time.sleep(rng.uniform(0, window * 0.5))
            second.send_signal(signal.SIGKILL)
        else:
            # Kills after damage land early, where the store is opened, salvaged and replaced.
            time.sleep(rng.uniform(0, window * (0.4 if damaged else 1.0)))
        proc.send_signal(signal.SIGKILL)
        out, err = proc.communicate()
        stats["cycles"] += 1
        err = err.decode(errors="replace")
        if second is not None:
            second_out, second_err = second.communicate()
            second_err = second_err.decode(errors="replace")
            siblings = [int(v) for k, _, v in (l.partition(" = ") for l in second_out.decode(errors="replace").splitlines())
                        if k == "Sibling" and v.lstrip("-").isdigit()]
            entry = stats["damage"].setdefault(SECOND_COPY, {"cycles": 0, "moved_aside": 0, "values": 0, "kept": 0,
                                                             "lost": 0, "logs_aside": 0, "refused": 0})
            entry["cycles"] += 1
            refused = [e for e, code in ((err, proc.returncode), (second_err, second.returncode))
                       if code == 1 and "Another copy of the game is running" in e]
            entry["refused"] += len(refused)
            if out.strip() and siblings:
                stats["unreadable"] += 1
                problems.append(f"cycle {cycle}: two copies of the game used one data directory at once")
            for e, code in ((err, proc.returncode), (second_err, second.returncode)):
                if code not in (-signal.SIGKILL, 0) and not (code == 1 and "Another copy of the game is running" in e):
                    stats["unreadable"] += 1
                    problems.append(f"cycle {cycle}: a copy of the game ended with {code}: {e.strip()[-300:]}")
            if siblings:
                if siblings[0] < sibling_acked:
                    stats["lost_writes"] += 1
                    problems.append(f"cycle {cycle}: Sibling = {siblings[0]} after {sibling_acked} was acknowledged")
                sibling_acked = max(sibling_acked, siblings[-1])
            if proc.returncode == 1 and "Another copy of the game is running" in err:
                proc.returncode = -signal.SIGKILL  # refused as it should be: not a failure below

        counters, values = [], {}
        for line in out.decode(errors="replace").splitlines():
            key, sep, value = line.partition(" = ")
            if sep and key == "Counter":
                counters.append(int(value))
            elif sep and key == "Sibling":
                if int(value) < sibling_acked:
                    stats["lost_writes"] += 1
                    problems.append(f"cycle {cycle}: Sibling = {value} after {sibling_acked} was acknowledged")
            elif sep:
                values[key] = int(value)

        replaced = "could not be used" in err or "was being replaced" in err
        moved = len(asides()) > asides_before
        if (pending is None or foreign_log) and (replaced or moved):
            stats["unreadable"] += 1
            problems.append(f"cycle {cycle}: a store without damage was replaced: {err.strip()[-300:]}")
        logs_aside = [n for n in listing() if "-wal.foreign-" in n or "-shm.foreign-" in n]
        if logs_aside and pending is not None:
            stats["damage"][pending]["logs_aside"] += sum(1 for n in logs_aside if "-wal." in n)
        elif logs_aside:
            stats["unreadable"] += 1
            problems.append(f"cycle {cycle}: a log was kept aside with no foreign log there: {err.strip()[-300:]}")
        for name in logs_aside:
            os.remove(os.path.join(data, name))
        if proc.returncode not in (-signal.SIGKILL, 0):
            stats["unreadable"] += 1
            problems.append(f"cycle {cycle}: exit {proc.returncode}: {err.strip()[-300:]}")
        if pending is not None and moved:
            stats["damage"][pending]["moved_aside"] += 1

        if counters:  # the store opened: this start's first line says what it holds
            if exact is not None and counters[0] != exact:
                stats["lost_writes"] += 1
                problems.append(f"cycle {cycle}, after {last_damage}: Counter = {counters[0]}, the store held {exact}")
            exact, foreign_log = None, False
            if counters[0] < acked:
                stats["lost_writes"] += 1
                problems.append(f"cycle {cycle}: Counter = {counters[0]} after {acked} was acknowledged")
            lost = [k for k, v in values.items() if k in salvage and v != salvage[k]]
            if lost:
                stats["lost_salvage"] += 1
                stats["damage"][last_damage]["lost"] += 1
                problems.append(f"cycle {cycle}, after {last_damage}: salvaged {lost[0]} = {salvage[lost[0]]}, "
                                f"read {values[lost[0]]} ({len(lost)} of {len(salvage)} differ)")
            if len(values) == len(salvage):
                salvage = {}
            if not any(n.endswith((".fresh", ".building")) for n in listing()):
                pending = None
            acked = max(acked, counters[-1])
        for name in asides():
            os.remove(os.path.join(data, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cycles", type=int, nargs="?", default=100)
    parser.add_argument("--binary", required=True, help="the stuntline executable")
    parser.add_argument("--jobs", type=int, default=1, help="data directories killed in parallel")
    parser.add_argument("--damage-every", type=int, default=5, help="damage the store before every N-th cycle (0: never)")
    parser.add_argument("--second-copy-every", type=int, default=7,
                        help="start a second copy beside the first in every N-th cycle without damage (0: never)")
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()

    # A copy of the binary, so that a rebuild while this runs changes nothing.
    work = tempfile.mkdtemp(prefix="stuntline-crashtest-")
    binary = os.path.join(work, "stuntline")
    shutil.copy2(args.binary, binary)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)

    # The kill window: about as long as a start and its first writes take here.
    probe = tempfile.mkdtemp(prefix="stuntline-probe-", dir=work)
    script = os.path.join(probe, "script.txt")
    with open(script, "w") as f:
        f.write("setpref Counter 1\npref Counter\n" * 20)
    started = time.monotonic()
    subprocess.run([binary, "--headless", "--data-dir", probe, "--script", script], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = max(0.02, 1.5 * (time.monotonic() - started))

    jobs = max(1, args.jobs)
    shares = [args.cycles // jobs + (1 if i < args.cycles % jobs else 0) for i in range(jobs)]
    # Each store starts on the kinds of damage where the one before it stops, so a short run meets them all.
    per_job = -(-shares[0] // args.damage_every) if args.damage_every else 0
    tasks = [(binary, n, args.damage_every, args.second_copy_every, seed + i, window, i * per_job)
             for i, n in enumerate(shares) if n]
    total = {"cycles": 0, "lost_writes": 0, "unreadable": 0, "lost_salvage": 0, "damage": {}}
    problems = []
    with ProcessPoolExecutor(max_workers=jobs) as pool:
        for stats, found in pool.map(run_worker, tasks):
            for k in ("cycles", "lost_writes", "unreadable", "lost_salvage"):
                total[k] += stats[k]
            for name, d in stats["damage"].items():
                t = total["damage"].setdefault(name, {k: 0 for k in d})
                for k, v in d.items():
                    t[k] += v
            problems += found
    shutil.rmtree(work, ignore_errors=True)

    for p in problems[:20]:
        print(p)
    print(f"cycles {total['cycles']}, lost writes {total['lost_writes']}, unreadable stores {total['unreadable']}, "
          f"lost salvage {total['lost_salvage']} (seed {seed}, kill window {window * 1000:.0f} ms)")
    for name, *_ in KINDS:
        d = total["damage"].get(name)
        if d:
            logs = f", logs kept aside {d['logs_aside']}" if d["logs_aside"] else ""
            print(f"  {name}: {d['cycles']} cycles, moved aside {d['moved_aside']}, "
                  f"{d['kept']} of {d['values']} values readable and kept, lost salvage {d['lost']}{logs}")
    d = total["damage"].get(SECOND_COPY)
    if d:
        print(f"  {SECOND_COPY}: {d['cycles']} cycles, a copy refused in {d['refused']}, "
              f"logs kept aside {d['logs_aside']}")
    bad = total["lost_writes"] + total["unreadable"] + total["lost_salvage"]
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
