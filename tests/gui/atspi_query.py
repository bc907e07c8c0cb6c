#!/usr/bin/python3
"""Finds a program's widgets through at-spi, as a screen reader does, for the shell tests.

Usage: atspi_query.py COMMAND APP [ROLE [NAME]]
  wait    until APP shows an object of ROLE named NAME (20 s at most)
  center  print the screen point at the middle of that object ("X Y")
  do      carry out its first action (a press, a click), for a display xdotool cannot reach
  pid     print the process id of APP
  names   print the names of every object of ROLE in APP, one a line
  absent  until APP shows no object of ROLE named NAME
  menu    walk the open popup menu with Down keys (xdotool) and print each item as at-spi
          says it takes the focus, once round (Qt leaves popups out of the tree)
  choose  walk the open popup menu down to the item named NAME and press Return on it
A NAME matches when equal; "~TEXT" matches a name holding TEXT. Exit 1 when not found.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def matches(accessible, role, name):
    try:
        if accessible.getRoleName() != role:
            return False
        if name is None:
            return True
        if name.startswith("~"):
            return name[1:] in (accessible.name or "")
        return accessible.name == name
    except Exception:  # an object gone while looked at
        return False


def objects(app_name, role, name=None):
    found = []
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is None or app.name != app_name:
                continue
            found += pyatspi.utils.findAllDescendants(app, lambda a: matches(a, role, name))
        except Exception:
            continue
    return found


def showing(accessible):
    try:
        return accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def first(app_name, role, name, seconds=20.0):
    end = time.monotonic() + seconds
    while True:
        # A menu's items show only while it is open; their actions work all the same.
        shown = [a for a in objects(app_name, role, name) if role == "menu item" or showing(a)]
        if shown:
            return shown[0]
        if time.monotonic() > end:
            return None
        time.sleep(0.2)


def walk_menu(stop_at):
    """The items of the open menu in the order Down reaches them, up to stop_at or once round."""
    walked = []

    def focused(event):
        try:
            if event.detail1 and event.source.getRoleName() == "menu item":
                walked.append(event.source.name)
        except Exception:
            pass

    keys = [0]
    last_key = [0.0]
    end = time.monotonic() + 20

    def step():
        done = walked and (walked[-1] == stop_at or walked.count(walked[-1]) > 1)
        if done or keys[0] >= 40 or time.monotonic() > end:
            pyatspi.Registry.stop()
            return False
        # A key once the last one was heard of, so that none is skipped; again after a second
        # unheard, as the first may come before the menu is open.
        if len(walked) >= keys[0] or time.monotonic() - last_key[0] > 1:
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Down"], check=True)
            keys[0] = len(walked) + 1
            last_key[0] = time.monotonic()
        return True

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    GLib.timeout_add(150, step)
    pyatspi.Registry.start()
    if walked and walked.count(walked[-1]) > 1:
        walked.pop()
    return walked


def main(argv):
    command, app_name = argv[1], argv[2]
    role = argv[3] if len(argv) > 3 else None
    name = argv[4] if len(argv) > 4 else None
    if command in ("menu", "choose"):
        walked = walk_menu(name if command == "choose" else None)
        print("\n".join(walked))
        if command == "menu":
            return 0 if walked else 1
        if not walked or walked[-1] != name:
            print(f"atspi_query: the menu has no item {name!r}", file=sys.stderr)
            return 1
        subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
        return 0
    if command == "pid":
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == app_name:
                print(app.get_process_id())
                return 0
        return 1
    if command == "names":
        for accessible in objects(app_name, role):
            if showing(accessible):
                print(accessible.name)
        return 0
    if command == "absent":
        end = time.monotonic() + 20
        while any(showing(a) for a in objects(app_name, role, name)):
            if time.monotonic() > end:
                return 1
            time.sleep(0.2)
        return 0
    accessible = first(app_name, role, name)
    if accessible is None:
        print(f"atspi_query: no {role} named {name!r} in {app_name}", file=sys.stderr)
        return 1
    if command == "center":
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(box.x + box.width // 2, box.y + box.height // 2)
    elif command == "do":
        accessible.queryAction().doAction(0)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
