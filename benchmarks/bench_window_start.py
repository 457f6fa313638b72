#!/usr/bin/python3
"""The series window's start as a user sees it: from the program's start
until its window is shown, under Xvfb with a window manager, on an empty
database, on one of 100,000 eggs in 2,000 series and one of 1,000,000 eggs in
20,000 series, and on the empty one with
a balance set up on a pseudo-terminal. Prints the median and the range of
several runs.

    bench_window_start.py PROGRAM
"""
import os
import random
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 7


def large_database(program, path, series_count):
    # The program makes the file with its schema; the eggs go in directly.
    seed = os.path.join(os.path.dirname(path), "seed.csv")
    with open(seed, "w", encoding="utf-8") as f:
        f.write("Gewicht;Höhe\n60;6\n")
    subprocess.run([program, "--database", path, "--series-import", seed, "--name", "Anfang"],
                   check=True, stdout=subprocess.DEVNULL)
    db = sqlite3.connect(path)
    rng = random.Random(7)
    with db:
        for s in range(series_count):
            series = db.execute(
                "INSERT INTO series (name, date, flock, age_weeks, examiner, remark, limit_aa, limit_a) "
                "VALUES (?, ?, 'Stall 2', '40', 'KB', '', '', '')",
                (f"Reihe {s}", f"2025-{s % 12 + 1:02d}-{s % 28 + 1:02d}")).lastrowid
            db.executemany(
                "INSERT INTO egg (series_id, position, ident, weight, height, remark, recorded) "
                "VALUES (?, ?, ?, ?, ?, '', '2025-01-01T08:00:00.000Z')",
                [(series, i + 1, str(i + 1), f"{rng.randint(45, 74)},{rng.randint(0, 9)}",
                  f"{rng.randint(3, 10)},{rng.randint(0, 9)}") for i in range(50)])
    db.close()
    # Opened once to write: the series' summaries are counted, as after an upgrade.
    subprocess.run([program, "--database", path, "--series-upgrade"], check=True, stdout=subprocess.DEVNULL)


def shown(display):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Messreihen$"],
                           env=dict(os.environ, DISPLAY=display), capture_output=True)
    return found.returncode == 0


def start_time(program, database, home, display):
    env = dict(os.environ, DISPLAY=display, HOME=home, LC_ALL="de_DE.UTF-8")
    env.pop("QT_QPA_PLATFORM", None)
    begun = time.perf_counter()
    process = subprocess.Popen([program, "--series", "--database", database], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not shown(display):
        if process.poll() is not None:
            sys.exit(f"the program ended before its window was shown ({process.returncode})")
        time.sleep(0.003)
    elapsed = time.perf_counter() - begun
    process.terminate()
    process.wait()
    return elapsed


def report(name, program, database, home, display):
    start_time(program, database, home, display)  # the first run warms the file cache
    times = [start_time(program, database, home, display) for _ in range(RUNS)]
    print(f"series window shown, {name}: median {statistics.median(times) * 1000:.0f} ms "
          f"(from {min(times) * 1000:.0f} to {max(times) * 1000:.0f} ms, {RUNS} runs)")


def main():
    program = os.path.abspath(sys.argv[1])
    if not shutil.which("Xvfb") or not shutil.which("openbox"):
        print("bench_window_start: Xvfb and openbox are needed; skipped")
        return
    work = tempfile.mkdtemp(prefix="haugh-start-")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    display = ":" + xvfb.stdout.readline().decode().strip()
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        large = os.path.join(work, "gross.sqlite")
        large_database(program, large, 2000)
        largest = os.path.join(work, "groesser.sqlite")
        large_database(program, largest, 20000)
        # The empty one is made by the window at its first run.
        empty = os.path.join(work, "leer.sqlite")
        for name, database in (("empty database", empty), ("100,000 eggs in 2,000 series", large),
                               ("1,000,000 eggs in 20,000 series", largest)):
            report(name, program, database, work, display)
        simulator = os.path.join(os.path.dirname(program), "..", "..", "tests", "simulated_balance")
        if os.path.exists(simulator):
            port = os.path.join(work, "waage")
            balance = subprocess.Popen([simulator, port, "mt-sics"])
            while not os.path.islink(port):
                time.sleep(0.01)
            settings = os.path.join(work, ".config", "Haugh")
            os.makedirs(settings, exist_ok=True)
            with open(os.path.join(settings, "Haugh.conf"), "a", encoding="utf-8") as f:
                f.write(f"\n[Waage]\nanschluss={port}\nprotokoll=mt-sics\n")
            report("empty database, balance connected", program, empty, work, display)
            balance.terminate()
            balance.wait()
    finally:
        wm.terminate()
        xvfb.terminate()
        wm.wait()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


main()
