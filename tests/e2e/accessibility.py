"""What a screen reader finds in the running program, and what it can do.

Fields are found by the names a screen reader announces, text is set and
read through the accessibility interfaces, buttons are pressed by their
actions; the program is ended with its "Exit" button.
"""
import sys
import time

import pyatspi


def wait(what, find, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    sys.exit(f"not found: {what}")


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Haugh":
            return app
    return None


def descendant(node, test):
    try:
        if test(node):
            return node
        for child in node:
            if child is not None:
                found = descendant(child, test)
                if found is not None:
                    return found
    except Exception:  # a node that went away while we looked
        pass
    return None


def named(name, role):
    return lambda node: node.name == name and node.getRole() == role


def field(app, name):
    return wait(f"field {name}", lambda: descendant(app, named(name, pyatspi.ROLE_TEXT)))


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def set_text(node, value):
    node.queryEditableText().setTextContents(value)
    time.sleep(0.2)


def press(app, caption):
    button = wait(f"button {caption}", lambda: descendant(app, named(caption, pyatspi.ROLE_PUSH_BUTTON)))
    button.queryAction().doAction(0)
    time.sleep(0.5)


def expect(what, actual, expected):
    if actual != expected:
        sys.exit(f"{what}: {actual!r}, expected {expected!r}")
    print(f"{what}: {actual!r}")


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
