"""The balance in the series window, through the accessibility bus.

    balance.py choose PORT  Extras › Waage…: the port typed, tested, taken
    balance.py weigh N      F2 in the weight, the height typed: egg N stored
    balance.py pulled       the pulled cable is told in the status bar
"""
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from accessibility_support import descendant, expect, field, named, press, text_of, wait, application  # noqa: E402


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)
    time.sleep(0.3)


def type_keys(text):
    subprocess.run(["xdotool", "type", "--delay", "40", "--", text], check=True)


def label(app, name):
    return wait(f"label {name}", lambda: descendant(app, named(name, pyatspi.ROLE_LABEL)))


def wait_for_description(app, name, start, seconds=10):
    return wait(f"{name} {start!r}", lambda: label(app, name).description
                if label(app, name).description.startswith(start) else None, seconds)


def click_into(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "1"], check=True)
    time.sleep(0.3)


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


app = wait("the application Haugh", application)
if sys.argv[1] == "choose":
    port = sys.argv[2]
    key("alt+x")
    key("a")
    # The port's field has the focus; the rest stays as it is (MT-SICS, 9600 8N1).
    key("ctrl+a")
    type_keys(port)
    press(app, "Testen")
    expect("test", wait_for_description(app, "Testergebnis", "Waage antwortet"), "Waage antwortet: 62,75 g")
    if len(sys.argv) > 3:
        subprocess.run(["import", "-window", subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^Waage$"], capture_output=True, text=True,
            check=True).stdout.split()[0], sys.argv[3]], check=True)
    press(app, "OK")
    expect("balance", wait_for_description(app, "Waage", "Waage: "), f"Waage: {port}")
elif sys.argv[1] == "weigh":
    weight = field(app, "Gewicht")
    click_into(weight)
    key("F2")
    wait("the weight from the balance", lambda: True if text_of(field(app, "Gewicht")) == "62,75" else None)
    height = field(app, "Eiklarhöhe")
    wait("the focus in the height", lambda: True if focused(height) else None)
    type_keys("7,5")
    key("Return")
    table = wait("the egg table", lambda: descendant(app, named("Eier", pyatspi.ROLE_TABLE)))
    count = int(sys.argv[2])
    wait(f"{count} eggs", lambda: True if table.queryTable().nRows == count else None)
    expect("weight stored", table.queryTable().getAccessibleAt(count - 1, 2).name, "62,75")
else:
    expect("balance", wait_for_description(app, "Waage", "Waage getrennt"), "Waage getrennt")
    print("status:", label(app, "Status").description)
    if not label(app, "Status").description.startswith("Waage getrennt"):
        sys.exit("the status line does not tell the pulled cable")
