"""The series window through the accessibility bus, with real keystrokes.

    series.py record        a new series, three eggs typed with Enter, checked
    series.py refuse        "-62" typed as a weight is refused where it is typed
    series.py locked DB     Ctrl+Z while another program holds the database
                            is refused, and no older step is replayed after
    series.py imported      a series imported by another program appears
    series.py check         the three eggs are there after a restart
    series.py two PID PID   a second window (the second process) shows the
                            same series; an egg recorded in each, the second
                            at once after the first: five Kennungen, none twice
    series.py remark        "625" typed as a height is asked about in the
                            entry row: Esc corrects it to 6,25, and a remark
                            typed after it goes with the egg; a height of
                            0,5 is stored anyway with Enter
"""
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from accessibility_support import application, descendant, expect, field, named, press, text_of, wait  # noqa: E402

EGGS = [("62,75", "7,5", "86,00", "AA"), ("60", "5", "68,70", "A"), ("70", "4,2", "55,80", "B")]


def eggs_table(app):
    return wait("the egg table", lambda: descendant(app, named("Eier", pyatspi.ROLE_TABLE)))


def cell(table, row, column):
    return table.queryTable().getAccessibleAt(row, column).name


def rows(table):
    return table.queryTable().nRows


def type_keys(text):
    subprocess.run(["xdotool", "type", "--delay", "60", "--", text], check=True)


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)
    time.sleep(0.3)


def status(app):
    label = wait("the status line", lambda: descendant(app, named("Status", pyatspi.ROLE_LABEL)))
    return label.description


def wait_for_status(app, start):
    return wait(f"status {start!r}", lambda: status(app) if status(app).startswith(start) else None)


def statistic(app, name):
    label = wait(f"statistic {name}", lambda: descendant(
        app, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.description == name))
    return label.name


def choose_recorded(app):
    """Shows the series recorded here, not the neighbour's."""
    series = wait("the series list", lambda: descendant(app, named("Messreihen", pyatspi.ROLE_TABLE)))
    wait("both series", lambda: True if rows(series) == 2 else None)
    for row in range(rows(series)):
        if cell(series, row, 0) != "Nachbar":
            click(series.queryTable().getAccessibleAt(row, 0))


def click(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "1"], check=True)
    time.sleep(0.3)


def record_in(app, pid, weight, height):
    """Brings the window of process pid to the front and records an egg there."""
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "Messreihen"],
                            check=True, capture_output=True, text=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    time.sleep(0.3)
    click(wait("the weight field", lambda: descendant(app, named("Gewicht", pyatspi.ROLE_TEXT))))
    for value in (weight, height):
        type_keys(value)
        key("Return")


if sys.argv[1] == "two":
    first, second = (wait(f"the program {pid}", lambda pid=pid: application(pid)) for pid in map(int, sys.argv[2:4]))
    choose_recorded(second)
    wait("three eggs in the second window", lambda: True if rows(eggs_table(second)) == 3 else None)
    record_in(second, sys.argv[3], "61", "6")
    wait("four eggs in the second window", lambda: True if rows(eggs_table(second)) == 4 else None)
    # At once, before the first window's watch may have seen it.
    record_in(first, sys.argv[2], "63", "7")
    for app in (first, second):
        table = wait("five eggs", lambda app=app: (lambda t: t if rows(t) == 5 else None)(eggs_table(app)))
        expect("Kennungen", [cell(table, row, 1) for row in range(5)], ["1", "2", "3", "4", "5"])
    sys.exit(0)

app = wait("the application Haugh", application)


def question(app):
    label = wait("the entry row's question", lambda: descendant(app, named("Rückfrage", pyatspi.ROLE_LABEL)))
    return label.description


if sys.argv[1] == "remark":
    click(field(app, "Gewicht"))
    before = rows(eggs_table(app))
    type_keys("62")
    key("Return")
    type_keys("625")
    key("Return")
    wait("the question", lambda: question(app) or None)
    expect("question", question(app),
           "Eiklarhöhe 625 mm außerhalb 1 bis 12 mm – Enter speichert trotzdem, Esc korrigiert")
    expect("eggs while asked", rows(eggs_table(app)), before)
    key("Escape")
    # The height is selected: typed over, then on to the remark.
    type_keys("6,25")
    key("Tab")
    type_keys("Haarriss am Pol")
    key("Return")
    table = wait("the egg with its remark", lambda: (lambda t: t if rows(t) == before + 1 else None)(eggs_table(app)))
    expect("the corrected egg", (cell(table, before, 3), cell(table, before, 4), cell(table, before, 6)),
           ("6,25", "78,00", "Haarriss am Pol"))
    # Asked again of another value; Enter stores it anyway, without an HU.
    type_keys("61")
    key("Return")
    type_keys("0,5")
    key("Return")
    wait("the second question", lambda: question(app) or None)
    key("Return")
    table = wait("the egg stored anyway", lambda: (lambda t: t if rows(t) == before + 2 else None)(eggs_table(app)))
    expect("the egg out of range", (cell(table, before + 1, 3), cell(table, before + 1, 4)), ("0,5", "ungültig"))
    expect("no question left", question(app), "")
    sys.exit(0)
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
            key("Return")
    wait("three eggs", lambda: True if rows(eggs_table(app)) == 3 else None)
    table = eggs_table(app)
    for row, (w, h, hu, grade) in enumerate(EGGS):
        expect(f"egg {row + 1} weight", cell(table, row, 2), w)
        expect(f"egg {row + 1} HU", cell(table, row, 4), hu)
        expect(f"egg {row + 1} grade", cell(table, row, 5), grade)
    expect("Anzahl", statistic(app, "Anzahl"), "3 Eier, 3 gültig")
    expect("Mittelwert", statistic(app, "Mittelwert"), "70,17")
elif sys.argv[1] == "refuse":
    # The focus is in the weight field, where the next egg begins.
    for value in ("-62", "7,5"):
        type_keys(value)
        key("Return")
    expect("status", wait_for_status(app, "Gewicht"), "Gewicht ist keine Zahl: -62")
    # "7,5" went into the weight field in place of "-62", and its Enter moved
    # on to the height: only after that would an egg have been recorded.
    height = field(app, "Eiklarhöhe")
    wait("the focus in the height field",
         lambda: True if height.getState().contains(pyatspi.STATE_FOCUSED) else None)
    expect("weight typed over", text_of(field(app, "Gewicht")), "7,5")
    expect("eggs after the refused one", rows(eggs_table(app)), 3)
    # Typed over: the marked text is selected.
    key("BackSpace")
elif sys.argv[1] == "locked":
    import sqlite3
    other = sqlite3.connect(sys.argv[2], isolation_level=None)
    other.execute("BEGIN EXCLUSIVE")
    # Into the table of eggs, out of the fields, whose Ctrl+Z is their own.
    box = eggs_table(app).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + 40), "click", "1"],
                   check=True)
    time.sleep(0.3)
    key("ctrl+z")
    refused = wait_for_status(app, "Rückgängig nicht möglich")
    other.execute("ROLLBACK")
    other.close()
    if not refused.endswith("der Verlauf wurde geleert."):
        sys.exit(f"status: {refused!r}")
    print(f"status: {refused!r}")
    # Nothing older is replayed: the undo is gone with the history, and a
    # Ctrl+Z pressed all the same changes nothing. The weight typed after it
    # shows that the key was handled before the eggs are counted.
    undo = wait("the menu item Rückgängig", lambda: descendant(
        app, lambda node: node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name.startswith("Rückgängig")))
    if undo.getState().contains(pyatspi.STATE_ENABLED):
        sys.exit("Rückgängig is still offered after the history was cleared")
    key("ctrl+z")
    weight = field(app, "Gewicht")
    click(weight)
    key("ctrl+a")
    type_keys("64")
    wait("the weight typed after Ctrl+Z", lambda: True if text_of(weight) == "64" else None)
    expect("eggs after the refused undo", rows(eggs_table(app)), 3)
    key("ctrl+a")
    key("BackSpace")
elif sys.argv[1] == "imported":
    series = wait("the series list", lambda: descendant(app, named("Messreihen", pyatspi.ROLE_TABLE)))
    wait("the imported series in the list", lambda: True if rows(series) == 2 else None, seconds=5)
    names = {cell(series, row, 0) for row in range(rows(series))}
    if "Nachbar" not in names:
        sys.exit(f"series: {names!r}")
    print(f"series: {sorted(names)!r}")
    expect("eggs of the shown series", rows(eggs_table(app)), 3)
else:
    # The list shows the newest series first: the one recorded is chosen.
    choose_recorded(app)
    table = wait("three eggs", lambda: (lambda t: t if rows(t) == 3 else None)(eggs_table(app)))
    for row, (w, h, hu, _) in enumerate(EGGS):
        expect(f"egg {row + 1} after the restart", (cell(table, row, 2), cell(table, row, 3), cell(table, row, 4)),
               (w, h, hu))
