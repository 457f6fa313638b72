#!/usr/bin/python3
"""What a command costs on a large database, against a small one: the list of
series and the export of one series on 1,000 and on 1,000,000 eggs, and the
flocks of a lab that keeps 500 flocks of 80 weekly samples each (1,200,000
eggs). Each figure is the median of several runs of the whole process, after
one run that checks the changed file whole and remembers that it did.

    bench_flocks.py PATH/TO/Haugh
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
haugh = os.path.abspath(sys.argv[1])
env = dict(os.environ, LC_ALL="de_DE.UTF-8")
for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
    env.pop(name, None)


def database(path, series, eggs, flocks=0):
    """A file made by the program, its series and eggs put in directly, then
    opened once to write, which counts their summaries as an upgrade does."""
    seed = path + ".csv"
    with open(seed, "w", encoding="utf-8") as f:
        f.write("Gewicht;Höhe\n60;6\n")
    subprocess.run([haugh, "--database", path, "--series-import", seed, "--name", "Anfang"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    rng = random.Random(series)
    db = sqlite3.connect(path)
    with db:
        for s in range(series):
            flock, age = (f"Stall {s // 80}", str(18 + s % 80)) if flocks else ("Stall 2", "40")
            row = db.execute("INSERT INTO series (name, date, flock, age_weeks, examiner, remark, limit_aa, limit_a) "
                             "VALUES (?, ?, ?, ?, 'KB', '', '72', '60')",
                             (f"Reihe {s}", f"2025-{s % 12 + 1:02d}-{s % 28 + 1:02d}", flock, age)).lastrowid
            db.executemany("INSERT INTO egg (series_id, position, ident, weight, height, remark, recorded) "
                           "VALUES (?, ?, ?, ?, ?, '', '2025-01-01T08:00:00.000Z')",
                           [(row, i + 1, str(i + 1), f"{rng.randint(45, 74)},{rng.randint(0, 9)}",
                             f"{rng.randint(3, 10)},{rng.randint(0, 9)}") for i in range(eggs)])
    db.close()
    subprocess.run([haugh, "--database", path, "--series-upgrade"], env=env, check=True, stdout=subprocess.DEVNULL)
    return path


def measure(arguments):
    """Median seconds and peak MiB, after a first run that checks the file."""
    time.sleep(2.1)  # a file changed in the last seconds is checked again
    subprocess.run([haugh] + arguments, env=env, check=True, stdout=subprocess.DEVNULL)
    seconds, peak = [], 0
    for _ in range(RUNS):
        start = time.perf_counter()
        process = subprocess.Popen([haugh] + arguments, env=env, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        seconds.append(time.perf_counter() - start)
        peak = max(peak, usage.ru_maxrss)
        if status != 0:
            sys.exit(f"{arguments} failed")
    return statistics.median(seconds), peak / 1024


def main():
    work = tempfile.mkdtemp(prefix="haugh-flocks-")
    env["HOME"] = work
    try:
        small = database(os.path.join(work, "klein.sqlite"), 20, 50)
        large = database(os.path.join(work, "gross.sqlite"), 20000, 50)
        print("Commands on a large database, whole process (median of %d runs):" % RUNS)
        figures = {}
        for name, path in (("1,000 eggs", small), ("1,000,000 eggs", large)):
            for command, arguments in (("--series-list", ["--series-list"]),
                                       ("--series-export of one series of 50 eggs",
                                        ["--series-export", "#10", "--csv", os.devnull])):
                seconds, mib = measure(["--database", path] + arguments)
                figures[(command, name)] = seconds
                print(f"  {command:<42} {name:>15}: {seconds * 1000:7.1f} ms, peak {mib:6.1f} MiB")
        ratio = figures[("--series-export of one series of 50 eggs", "1,000,000 eggs")] / \
            figures[("--series-export of one series of 50 eggs", "1,000 eggs")]
        print(f"  export on 1,000,000 eggs against 1,000: {ratio:4.2f} times (meant: at most 1.2)")
        print("  (--series-list on 1,000,000 eggs is meant to take 200 ms or less)")
        flocks = database(os.path.join(work, "herden.sqlite"), 40000, 30, flocks=500)
        for command, arguments in (("--herden (500 flocks)", ["--herden"]),
                                   ("--herde of 80 samples among 500 flocks",
                                    ["--herde", "Stall 250", "--csv", os.devnull])):
            seconds, mib = measure(["--database", flocks] + arguments)
            print(f"  {command:<42} {'1,200,000 eggs':>15}: {seconds * 1000:7.1f} ms, peak {mib:6.1f} MiB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
