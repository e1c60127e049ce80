#!/usr/bin/python3
# Helper of the X checks: Ranoveh as a screen reader sees it, over AT-SPI.
#
#   atspi.py check             every tool button, colour cell and control has a name and a
#                              description, in the order a screen reader meets them
#   atspi.py surfaces          one line per drawing surface: its name and "x y w h" on screen
#   atspi.py name <prefix>     the name of the first object whose name starts with <prefix>
#   atspi.py description <name> the description of the first object named <name>
#   atspi.py act <name> <action> runs an action ("Press", "SetBackground", ...) of the first
#                              object named <name>
#
# Exits 1 with the reasons on stderr when a check fails, 2 when the program is not found.
import sys
import time

import pyatspi

# The tool bar's buttons from left to right, as a screen reader reads them.
TOOLS = [
    "間取枠", "矩形", "開き戸", "開口部", "便器 (左右方向)", "便器 (上下方向)", "細い直線",
    "円・楕円", "角無し矩形", "植木", "ドア (左吊り)", "ドア (右吊り)", "車 (上下方向)",
    "車 (左右方向)", "消しゴム", "任意の太さの直線",
]
COLOURS = [
    "黒", "暗い赤", "暗い緑", "オリーブ", "紺", "紫", "青緑", "銀色",
    "灰色", "赤", "黄緑", "黄色", "青", "赤紫", "水色", "白",
]
# What a user operates or reads; frames, panels and separators only hold them.
CONTROLS = {
    "push button", "toggle button", "check box", "radio button", "combo box", "text", "label",
    "color chooser", "canvas", "scroll bar", "menu bar", "status bar", "layered pane",
}


def program():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Ranoveh":
                return app
        time.sleep(0.1)
    sys.stderr.write("atspi: no accessible application named Ranoveh\n")
    sys.exit(2)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find(root, test):
    for node in walk(root):
        if test(node):
            return node
    return None


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def check(app):
    faults = []
    main = find(app, lambda n: n.getRoleName() == "frame" and n.name == "Ranoveh")
    if main is None:
        return ["no main window named Ranoveh"]

    bar = find(main, lambda n: n.name == "ツールバー")
    if bar is None:
        return ["no tool bar named ツールバー"]
    tools = [n for n in bar if n is not None and n.name in TOOLS]
    tools.sort(key=lambda n: extents(n)[0])
    names = [n.name for n in tools]
    if names != TOOLS:
        faults.append(f"tool buttons read {names}")
    for n in tools:
        if not n.description:
            faults.append(f"tool {n.name} has no description")

    grid = find(main, lambda n: n.getRoleName() == "color chooser")
    if grid is None:
        faults.append("no colour chooser")
    else:
        cells = [c.name for c in grid]
        if cells != COLOURS:
            faults.append(f"colour cells read {cells}")
        for c in grid:
            if not c.description or "Press" not in [c.queryAction().getName(i)
                                                    for i in range(c.queryAction().nActions)]:
                faults.append(f"colour cell {c.name} has no description or no press action")
            if min(extents(c)[2:]) <= 0:
                faults.append(f"colour cell {c.name} has no place on the screen")

    count = 0
    for n in walk(main):
        if n.getRoleName() not in CONTROLS or not showing(n):
            continue
        count += 1
        if not n.name.strip() or not n.description.strip():
            faults.append(f"a {n.getRoleName()} named '{n.name}' described '{n.description}'")
    if not find(main, lambda n: n.getRoleName() == "canvas" and n.name.startswith("図 ")):
        faults.append("no drawing surface named 図 ...")
    print(f"{len(tools)} tools, {count} controls read")
    return faults


def main():
    args = sys.argv[1:]
    app = program()
    if args == ["check"]:
        faults = check(app)
        for f in faults:
            sys.stderr.write(f"atspi: {f}\n")
        sys.exit(1 if faults else 0)
    if args == ["surfaces"]:
        for n in walk(app):
            if n.getRoleName() == "canvas":
                print(n.name, *extents(n))
        return
    if len(args) == 2 and args[0] in ("name", "description"):
        node = find(app, lambda n: n.name.startswith(args[1]) if args[0] == "name"
                    else n.name == args[1])
        if node is None:
            sys.exit(1)
        print(node.name if args[0] == "name" else node.description)
        return
    if len(args) == 3 and args[0] == "act":
        node = find(app, lambda n: n.name == args[1])
        if node is None:
            sys.stderr.write(f"atspi: nothing named {args[1]}\n")
            sys.exit(1)
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == args[2]:
                action.doAction(i)
                return
        sys.stderr.write(f"atspi: {args[1]} has no action {args[2]}\n")
        sys.exit(1)
    sys.stderr.write("usage: atspi.py check | surfaces | name <prefix> | description <name> | "
                     "act <name> <action>\n")
    sys.exit(2)


if __name__ == "__main__":
    main()
