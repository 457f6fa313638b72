"""Finding and using the running program through the accessibility bus."""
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


def application(pid=None):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Haugh" and (pid is None or app.get_process_id() == pid):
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


