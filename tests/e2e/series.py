"""The series window through the accessibility bus, with real keystrokes.

    series.py record   a new series, three eggs typed with Enter, checked
    series.py check    the three eggs are there after a restart
"""
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from accessibility_support import descendant, expect, named, press, wait, application  # noqa: E402

EGGS = [("62,75", "7,5", "86,00", "AA"), ("60", "5", "68,70", "A"), ("70", "4,2", "55,80", "B")]


def eggs_table(app):
    return wait("the egg table", lambda: descendant(app, named("Eier", pyatspi.ROLE_TABLE)))


def cell(table, row, column):
    return table.queryTable().getAccessibleAt(row, column).name


def rows(table):
    return table.queryTable().nRows


def type_keys(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)


def statistic(app, name):
    label = wait(f"statistic {name}", lambda: descendant(
        app, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.description == name))
    return label.name


app = wait("the application Haugh", application)
if sys.argv[1] == "record":
    press(app, "Neue Messreihe")
    table = eggs_table(app)
    weight = wait("field Gewicht", lambda: descendant(app, named("Gewicht", pyatspi.ROLE_TEXT)))
    # A click into the field, as a person would give it the focus.
    box = weight.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "1"], check=True)
    time.sleep(0.3)
    for w, h, _, _ in EGGS:
        # As a gauge sends them: a value and Enter, which moves on, then a
        # value and Enter, which records the egg.
        for value in (w, h):
            type_keys(value)
            subprocess.run(["xdotool", "key", "Return"], check=True)
            time.sleep(0.3)
    wait("three eggs", lambda: True if rows(eggs_table(app)) == 3 else None)
    table = eggs_table(app)
    for row, (w, h, hu, grade) in enumerate(EGGS):
        expect(f"egg {row + 1} weight", cell(table, row, 2), w)
        expect(f"egg {row + 1} HU", cell(table, row, 4), hu)
        expect(f"egg {row + 1} grade", cell(table, row, 5), grade)
    expect("Anzahl", statistic(app, "Anzahl"), "3")
    expect("Mittelwert", statistic(app, "Mittelwert"), "70,16")
else:
    table = wait("three eggs", lambda: (lambda t: t if rows(t) == 3 else None)(eggs_table(app)))
    for row, (w, h, hu, _) in enumerate(EGGS):
        expect(f"egg {row + 1} after the restart", (cell(table, row, 2), cell(table, row, 3), cell(table, row, 4)),
               (w, h, hu))
