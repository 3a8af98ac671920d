#!/usr/bin/python3
"""Plays the start of a game as a screen reader sees it: through the accessibility bus alone.

Finds the program on the bus, its balls and menu items as buttons by name, presses START through
its action, reads the status line's new text, and presses a ball through its action. Every wait
polls with a generous limit that only catches "never"; nothing here depends on a machine's speed.
Prints one line per step; exits 1 with the reason on the first failure.
"""
import sys
import time

import pyatspi

NEVER_S = 60.0
BALLS = ["Red ball, top left", "Green ball, top right", "Blue ball, bottom right", "Yellow ball, bottom left"]
ITEMS = ["START", "1 PLAYER", "HI-SCORE", "EXIT", "About Tessala", "Minimise"]


def fail(why):
    print("FAIL: " + why, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, limit=NEVER_S):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            got = probe()
        except Exception:  # an object that went away while it was read: look again
            got = None
        if got:
            return got
        time.sleep(0.1)
    fail("never: " + what)


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "tessala":
            return app
    return None


def objects(app, role):
    return {o.name: o for o in walk(app) if o.getRole() == role}


def press(obj):
    action = obj.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == "press":
            action.doAction(i)
            return
    fail(obj.name + " has no press action")


def status(app):
    """The status line: the window's status bar, named by its text."""
    for o in walk(app):
        if o.getRole() == pyatspi.ROLE_STATUS_BAR and o.name.startswith("> "):
            return o.name
    return None


def label_named(app, name):
    return any(o.getRole() == pyatspi.ROLE_LABEL and o.name == name for o in walk(app))


def main():
    app = wait_for("the program on the accessibility bus", program)
    buttons = wait_for("the board's balls as buttons",
                       lambda: (lambda b: b if all(n in b for n in BALLS + ITEMS) else None)(
                           objects(program(), pyatspi.ROLE_PUSH_BUTTON)))
    app = program()
    print("buttons: " + ", ".join(sorted(buttons)))
    red = buttons[BALLS[0]]
    if red.getState().contains(pyatspi.STATE_SENSITIVE):
        fail("a ball takes presses before any game")
    for score in ("Player 1 score: 0", "Player 2 score: 0"):
        if not label_named(app, score):
            fail("no label " + score)
    before = status(app)
    print("status before START: %r" % before)

    press(buttons["START"])
    turn = wait_for("the player's turn on the status line",
                    lambda: status(program()) == "> Player 1 , Your turn ...." and status(program()))
    print("status after START: %r" % turn)
    wait_for("the balls taking presses", lambda: buttons[BALLS[0]].getState().contains(pyatspi.STATE_SENSITIVE))

    press(buttons[BALLS[0]])
    outcome = wait_for("the ball's press judged",
                       lambda: ("right" if label_named(program(), "Player 1 score: 10")
                                else "wrong" if status(program()) == "> Sorry , you missed one ...." else None))
    print("the red ball pressed through its action: judged %s" % outcome)
    print("PASS")


main()
