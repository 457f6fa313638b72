"""The flock view through real keystrokes; checked through the accessibility
bus and by reading the database as another program would.

    flock_view.py choose DB WORK PROGRAM   Ctrl+L, "stall 3" typed and Enter: the flock's 14 samples
    flock_view.py curve DB WORK PROGRAM    Alt+S and Down: the flock follows "Braun, Boden", and the
                                           drop at week 56 is marked, in the view and in the list
    flock_view.py follows DB WORK PROGRAM  a sample imported by another program appears
    flock_view.py open DB WORK PROGRAM     Enter on the marked row shows its series
"""
import os
import sqlite3
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from accessibility_support import application, descendant, expect, field, named, text_of, wait  # noqa: E402

step, database, work, program = sys.argv[1:5]


def key(*names):
    subprocess.run(["xdotool", "key", *names], check=True)
    time.sleep(0.4)


def type_keys(text):
    subprocess.run(["xdotool", "type", "--delay", "60", "--", text], check=True)
    time.sleep(0.3)


def label(app, name):
    return wait(f"label {name}", lambda: descendant(app, named(name, pyatspi.ROLE_LABEL)))


def wait_for(what, test, seconds=10):
    return wait(what, lambda: True if test() else None, seconds)


def samples_table(app):
    return wait("the samples", lambda: descendant(app, named("Proben der Herde", pyatspi.ROLE_TABLE)))


def cells(table, row):
    t = table.queryTable()
    return [t.getAccessibleAt(row, c).name for c in range(t.nColumns)]


def rows_of(table):
    return [cells(table, r) for r in range(table.queryTable().nRows)]


def database_rows(sql):
    connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
    try:
        return connection.execute(sql).fetchall()
    finally:
        connection.close()


app = wait("the application Haugh", application)
if step == "choose":
    key("ctrl+l")
    wait("the flock view", lambda: descendant(app, named("Herden", pyatspi.ROLE_TABLE)))
    type_keys("stall 3")
    key("Return")
    summary = label(app, "Herde")
    wait_for("the flock shown", lambda: summary.description.startswith("Herde Stall 3: 14 Proben"))
    expect("the flock", summary.description, "Herde Stall 3: 14 Proben, 1 Alarm")  # the fall, without a curve
    table = samples_table(app)
    ages = [row[0] for row in rows_of(table)]
    expect("the samples by age", ages, [str(week) for week in range(20, 73, 4)])
elif step == "curve":
    key("alt+s")
    key("Down")
    wait_for("the flock following the curve",
             lambda: database_rows("SELECT flock_key, curve FROM flock_curve") == [("stall 3", "Braun, Boden")])
    table = samples_table(app)
    wait_for("the curve's columns", lambda: table.queryTable().nColumns == 12)
    marked = {row[0]: row[-1] for row in rows_of(table) if row[-1]}
    expect("the samples marked", marked, {"56": "unter Soll, Abfall"})
    week56 = [row for row in rows_of(table) if row[0] == "56"][0]
    expect("its target", week56[9], "81,20")
    # Beside its name in the series list, with what the alarm says.
    series_list = wait("the series list", lambda: descendant(app, named("Messreihen", pyatspi.ROLE_TABLE)))

    def mark():
        t = series_list.queryTable()
        for r in range(t.nRows):
            cell = t.getAccessibleAt(r, 0)
            if cell.name == "Stall 3 KW 56":
                return cell.description
        return None
    wait_for("the mark in the series list", lambda: (mark() or "").startswith("Herde Stall 3: Mittelwert"))
    print(f"the mark in the list: {mark()!r}")
elif step == "follows":
    # Another program records a sample of week 76: it appears within 2 s.
    folder = os.path.join(work, "late")
    maker = os.path.join(os.path.dirname(__file__), "..", "support", "flock_sample.py")
    subprocess.run(["/usr/bin/python3", maker, folder, "Stall 3", "76", "76"], check=True)
    env = dict(os.environ, LC_ALL="de_DE.UTF-8", HOME=work)
    env.pop("DISPLAY", None)
    subprocess.run([program, "--database", database, "--series-import", os.path.join(folder, "Stall 3 KW 76.csv")],
                   check=True, env=env, stdout=subprocess.DEVNULL)
    imported = time.time()
    summary = label(app, "Herde")
    wait_for("the new sample", lambda: summary.description.startswith("Herde Stall 3: 15 Proben"), seconds=10)
    print(f"seen after {time.time() - imported:.1f} s: {summary.description!r}")
    if time.time() - imported > 2.5:
        sys.exit("the new sample came later than 2 s")
elif step == "open":
    # Alt+R to the samples, to the marked row, Enter: the main window shows it.
    key("alt+r")
    key("ctrl+Home")
    for _ in range(9):  # weeks 20, 24, … 56
        key("Down")
    key("Return")
    name = field(app, "Bezeichnung")
    wait_for("the marked sample shown", lambda: text_of(name) == "Stall 3 KW 56")
    expect("the series shown", text_of(name), "Stall 3 KW 56")
