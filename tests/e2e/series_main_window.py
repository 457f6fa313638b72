"""The series main window through real keystrokes; checked through the
accessibility bus and by reading the database as another program would.

    series_main_window.py head DB     the head typed in the empty window, then
                                      four eggs: one series with that head
    series_main_window.py undo DB     Ctrl+Z in the empty entry row undoes the
                                      last egg; the menu names the redo
    series_main_window.py menus DB    Alt+D opens Datei, Ctrl+N a new series
    series_main_window.py delete DB   three selected eggs, then a series, deleted
                                      with the Delete key
    series_main_window.py reopened DB the window shows that database again
"""
import sqlite3
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from accessibility_support import descendant, expect, field, named, wait, application  # noqa: E402

EGGS = [("62,75", "7,5"), ("60", "5"), ("70", "4,2"), ("58,3", "6,1")]


def type_keys(text):
    subprocess.run(["xdotool", "type", "--delay", "50", "--", text], check=True)


def key(*names):
    subprocess.run(["xdotool", "key", *names], check=True)
    time.sleep(0.3)


def click_on(node, dy=None):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    y = box.y + (box.height // 2 if dy is None else dy)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(y), "click", "1"],
                   check=True)
    time.sleep(0.3)


def table(app, name):
    return wait(f"table {name}", lambda: descendant(app, named(name, pyatspi.ROLE_TABLE)))


def rows(node):
    return node.queryTable().nRows


def status(app):
    return wait("the status line", lambda: descendant(app, named("Status", pyatspi.ROLE_LABEL))).description


def wait_for(what, test, seconds=10):
    return wait(what, lambda: True if test() else None, seconds)


def menu_item(app, start):
    def showing(node):
        return (node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name.startswith(start)
                and node.getState().contains(pyatspi.STATE_SHOWING))
    return wait(f"menu item {start!r}", lambda: descendant(app, showing))


def database():
    connection = sqlite3.connect(f"file:{sys.argv[2]}?mode=ro", uri=True)
    try:
        series = connection.execute("SELECT id, name, date, flock, examiner FROM series ORDER BY id").fetchall()
        eggs = connection.execute("SELECT series_id, weight, height FROM egg ORDER BY id").fetchall()
    finally:
        connection.close()
    return series, eggs


app = wait("the application Haugh", application)
if sys.argv[1] == "head":
    # The empty window: the head first, field to field with Tab.
    click_on(field(app, "Bezeichnung"))
    type_keys("Herde 9, Stall 3")
    key("Tab")
    key("ctrl+a")
    type_keys("10.12.2026")
    key("Tab")
    type_keys("Stall 3")
    key("Tab", "Tab")
    type_keys("K. Brandt")
    expect("the date as typed", field(app, "Datum").queryText().getText(0, -1), "10.12.2026")
    click_on(field(app, "Gewicht"))
    for weight, height in EGGS:
        for value in (weight, height):
            type_keys(value)
            key("Return")
    eggs = table(app, "Eier")
    wait_for("four eggs in the table", lambda: rows(eggs) == 4)
    series, stored = database()
    expect("series", [row[1:] for row in series], [("Herde 9, Stall 3", "2026-12-10", "Stall 3", "K. Brandt")])
    expect("eggs", [row[1:] for row in stored], EGGS)
elif sys.argv[1] == "undo":
    # The focus is in the empty weight field: Ctrl+Z is the series' undo.
    key("ctrl+z")
    wait_for("three eggs", lambda: rows(table(app, "Eier")) == 3)
    expect("status", status(app), "Rückgängig: Ei 4 erfassen")
    expect("eggs stored", len(database()[1]), 3)
    key("alt+b")
    menu_item(app, "Wiederholen: Ei 4 erfassen")
    key("Escape")
elif sys.argv[1] == "menus":
    key("alt+d")
    menu_item(app, "Neue Messreihe")
    menu_item(app, "Bericht drucken")
    key("Escape")
    key("ctrl+n")
    wait_for("two series in the list", lambda: rows(table(app, "Messreihen")) == 2)
    expect("series stored", len(database()[0]), 2)
elif sys.argv[1] == "reopened":
    where = wait("the database in the status bar", lambda: descendant(app, named("Datenbank", pyatspi.ROLE_LABEL)))
    expect("database shown", where.description, sys.argv[2])
    expect("series shown", rows(table(app, "Messreihen")), 1)
else:
    # Back to the recorded series, its three eggs chosen and deleted.
    series_list = table(app, "Messreihen")
    for row in range(rows(series_list)):
        if series_list.queryTable().getAccessibleAt(row, 0).name == "Herde 9, Stall 3":
            click_on(series_list.queryTable().getAccessibleAt(row, 0))
    eggs = table(app, "Eier")
    wait_for("the three eggs shown", lambda: rows(eggs) == 3)
    click_on(eggs.queryTable().getAccessibleAt(0, 1))
    key("shift+Down", "shift+Down")
    key("Delete")
    wait_for("no egg left", lambda: rows(table(app, "Eier")) == 0)
    expect("status", status(app), "3 Eier gelöscht")
    expect("eggs stored", len(database()[1]), 0)
    # Then the series itself, from the list.
    series_list = table(app, "Messreihen")
    for row in range(rows(series_list)):
        if series_list.queryTable().getAccessibleAt(row, 0).name == "Herde 9, Stall 3":
            click_on(series_list.queryTable().getAccessibleAt(row, 0))
    key("Delete")
    wait_for("one series left", lambda: rows(table(app, "Messreihen")) == 1)
    expect("series stored", [row[1] for row in database()[0]], [database()[0][0][1]])
    if any(row[1] == "Herde 9, Stall 3" for row in database()[0]):
        sys.exit("the deleted series is still stored")
