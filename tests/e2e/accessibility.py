"""What a screen reader finds in the running program, and what it can do.

Fields are found by the names a screen reader announces, text is set and
read through the accessibility interfaces, buttons are pressed by their
actions; the program is ended with its "Exit" button.
"""
import sys

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from accessibility_support import application, descendant, expect, field, press, set_text, text_of, wait  # noqa: E402
import pyatspi  # noqa: E402

app = wait("the application Haugh", application)
set_text(field(app, "Eigewicht"), "62,75")
set_text(field(app, "Eiklarhöhe"), "7,5")
result = wait("the result", lambda: descendant(
    app, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name.startswith("HU = ")))
expect("result", result.name, "HU = 86,00")

press(app, "Tabelle")
ranges = {"Gewicht von": "50", "Gewicht bis": "60", "Eiklarhöhe von": "3", "Eiklarhöhe bis": "5"}
for name, value in ranges.items():
    set_text(field(app, name), value)
press(app, "Aktualisieren")
for name, value in {"Gewicht von": "50", "Gewicht bis": "60",
                    "Eiklarhöhe von": "3,00", "Eiklarhöhe bis": "5,0"}.items():
    expect(name, text_of(field(app, name)), value)

press(app, "Exit")  # the calculator's, found first: it ends the program
