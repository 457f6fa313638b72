#!/usr/bin/python3
"""Whole-process figures of the command line, measured from outside: wall time
(median of several runs) and peak memory of each run.

    bench_cli.py PATH/TO/Haugh [PATH/TO/startup_reference] [--start-only]

The start of the calls a script makes once per egg or sample is set beside
startup_reference, a program that links only Qt Core, starts a
QCoreApplication and prints one number: the calls are run in turns, many
times, and the median of each is shown with its ratio to the reference.

With LibreOffice installed (soffice), the same table page is also made the
way a lab would without this program: its numbers as a spreadsheet,
converted to PDF headless.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
start_only = "--start-only" in sys.argv
haugh = arguments[0]
reference = arguments[1] if len(arguments) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(haugh)), "..", "..", "benchmarks", "startup_reference")
env = dict(os.environ, LC_ALL="de_DE.UTF-8")
for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
    env.pop(name, None)


def measure(command, runs, stdin_path=None):
    """Median seconds and peak MiB of the command, run `runs` times."""
    seconds, peak = [], 0
    for _ in range(runs):
        stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
        start = time.perf_counter()
        process = subprocess.Popen(command, env=env, stdin=stdin, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        seconds.append(time.perf_counter() - start)
        peak = max(peak, usage.ru_maxrss)
        if stdin_path:
            stdin.close()
    return statistics.median(seconds), peak / 1024


def eggs(path, lines):
    rng = random.Random(20261212)
    with open(path, "w") as out:
        out.write("Gewicht;Eiklarhöhe\n")
        for _ in range(lines - 1):
            out.write(f"{rng.uniform(40, 80):.2f};{rng.uniform(2, 10):.1f}\n".replace(".", ","))


def run_once(command):
    """Seconds of one run, output to /dev/null; fails loudly on a failure."""
    start = time.perf_counter()
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, _ = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"failed: {' '.join(command)}")
    return seconds


def start_up(work, runs=300):
    """Medians of whole short calls, run in turns so that the machine's
    moods fall on all of them alike."""
    sample = os.path.join(work, "probe.csv")
    eggs(sample, 31)  # a header and 30 eggs
    database = os.path.join(work, "messreihen.sqlite")
    subprocess.run([haugh, "--database", database, "--series-import", sample], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    calls = [
        ("Qt Core only (startup_reference)", [reference]),
        ("--hu 62,75 7,5", [haugh, "--hu", "62,75", "7,5"]),
        ("--batch, 30 eggs", [haugh, "--batch", sample]),
        ("--help", [haugh, "--help"]),
        ("--table 45 75 2,5 7,5 --csv", [haugh, "--table", "45", "75", "2,5", "7,5", "--csv", "-"]),
        ("--series-list", [haugh, "--database", database, "--series-list"]),
    ]
    for _, command in calls:  # the first runs fill the page cache
        for _ in range(5):
            run_once(command)
    times = {name: [] for name, _ in calls}
    for _ in range(runs):
        for name, command in calls:
            times[name].append(run_once(command))
    base = statistics.median(times[calls[0][0]])
    print(f"Start of short calls, median of {runs} runs each, taken in turns:")
    for name, _ in calls:
        median = statistics.median(times[name])
        print(f"  {name:<34} {median * 1000:6.1f} ms  {median / base:4.2f} x the reference")
    print("  (--hu, --batch and --help are meant to take at most 1.2 x the reference)")


with tempfile.TemporaryDirectory() as work:
    start_up(work)
    if start_only:
        sys.exit(0)
    print("Command line, whole process:")
    for lines in (1_000_000, 2_000_000):
        path = os.path.join(work, f"eggs{lines}.csv")
        eggs(path, lines)
        # One core (the second thread shares it), then both.
        for cores, command in (("one core ", ["taskset", "-c", "0", haugh, "--batch", path]),
                               ("two cores", [haugh, "--batch", path])):
            seconds, mib = measure(command, 3)
            print(f"  --batch {lines:>9,} lines, {cores}: {seconds:6.2f} s, {lines / seconds:12,.0f} lines/s, "
                  f"peak {mib:5.1f} MiB")
        seconds, mib = measure([haugh, "--batch", path, "--statistik"], 3)
        print(f"  --batch {lines:>9,} lines --statistik: {seconds:6.2f} s, peak {mib:5.1f} MiB")
        os.remove(path)
    # One line of 200 MB: memory stays flat.
    path = os.path.join(work, "long.csv")
    with open(path, "w") as out:
        out.write("62,75;7,5\n" + "9" * 200_000_000 + "\n60;6\n")
    seconds, mib = measure([haugh, "--batch", path], 1)
    print(f"  --batch one line of 200 MB: {seconds:6.2f} s, peak {mib:5.1f} MiB")
    os.remove(path)

    seconds, mib = measure([haugh, "--hu", "62,75", "7,5"], 20)
    print(f"  --hu 62,75 7,5: {seconds * 1000:6.1f} ms, peak {mib:5.1f} MiB")
    # One weighing from a simulated balance on a pseudo-terminal, which
    # writes each answer in two halves 15 ms apart.
    simulator = os.path.join(os.path.dirname(os.path.abspath(haugh)), "..", "..", "tests", "simulated_balance")
    if os.path.exists(simulator):
        port = os.path.join(work, "waage")
        balance = subprocess.Popen([simulator, port, "mt-sics"])
        while not os.path.islink(port):
            time.sleep(0.01)
        seconds, mib = measure([haugh, "--wiegen", port, "--protokoll", "mt-sics"], 30)
        print(f"  --wiegen, one stable reading: {seconds * 1000:6.1f} ms (15 ms of it the balance's), "
              f"peak {mib:5.1f} MiB")
        balance.terminate()
        balance.wait()
    pdf = os.path.join(work, "seite.pdf")
    ours, our_mib = measure([haugh, "--table", "45", "75", "2,5", "7,5", "--pdf", pdf], 10)
    print(f"  --table 45 75 2,5 7,5 --pdf: {ours * 1000:6.1f} ms, peak {our_mib:5.1f} MiB")
    seconds, mib = measure([haugh, "--table", "0", "1000", "10", "110", "--pdf", pdf], 1)
    print(f"  --table 0 1000 10 110 --pdf (1001 x 1001 cells): {seconds:6.2f} s, peak {mib:5.1f} MiB")

    soffice = shutil.which("soffice")
    if not soffice:
        print("No soffice: the comparison with a spreadsheet converted to PDF is left out.")
        sys.exit(0)
    csv = os.path.join(work, "tabelle.csv")
    subprocess.run([haugh, "--table", "45", "75", "2,5", "7,5", "--csv", csv], env=env, check=True)
    profile = "file://" + os.path.join(work, "profile")
    convert = [soffice, f"-env:UserInstallation={profile}", "--headless", "--convert-to", "pdf",
               "--outdir", work, csv]
    measure(convert, 1)  # the first run makes the profile
    theirs, their_mib = measure(convert, 3)
    print(f"  the same table as a spreadsheet, converted to PDF by soffice: {theirs:6.2f} s, "
          f"peak {their_mib:5.1f} MiB")
    print(f"  ratio: {theirs / ours:5.1f} times faster, {our_mib / their_mib:5.2f} of the memory")
