#!/usr/bin/env python3
"""Reads a running program's accessibility tree over AT-SPI, as a screen reader does.

    accessible_tree.py walk PID        every control a person can reach, as JSON lines
    accessible_tree.py press PID NAME  presses the first showing control named NAME
    accessible_tree.py toggle PID NAME toggles the first showing control named NAME
                                       through its Toggle action, as a screen reader does
    accessible_tree.py texts PID       every text on show (labels included), one a line
    accessible_tree.py value PID NAME  the text typed into the first showing field named NAME
    accessible_tree.py serve PID       answers queries about the same program, one JSON array
                                       a line on standard input, each with {"answer": A}:
                                       ["walk"] -> A lists the controls walk prints,
                                       ["first", NAME] -> A is the first showing control
                                       named NAME as walk prints it, or null,
                                       ["press", NAME], ["toggle", NAME] -> A is whether done;
                                       A is null while the program is not on the bus

A control is reachable when it is showing, enabled, and either takes the
keyboard focus or is a kind of control a person clicks or types into.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

CONTROL_ROLES = {
    Atspi.Role.PUSH_BUTTON,
    Atspi.Role.TOGGLE_BUTTON,
    Atspi.Role.CHECK_BOX,
    Atspi.Role.RADIO_BUTTON,
    Atspi.Role.COMBO_BOX,
    Atspi.Role.ENTRY,
    Atspi.Role.PASSWORD_TEXT,
    Atspi.Role.SPIN_BUTTON,
    Atspi.Role.SLIDER,
    Atspi.Role.MENU_ITEM,
    Atspi.Role.CHECK_MENU_ITEM,
    Atspi.Role.RADIO_MENU_ITEM,
    Atspi.Role.PAGE_TAB,
    Atspi.Role.LINK,
    Atspi.Role.LIST,
}
# A multi-line field is a text the user types into; a read-only text is not a control.
TEXT_ROLES = {Atspi.Role.TEXT, Atspi.Role.PARAGRAPH}


def application(pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def reachable(node, states):
    if not states.contains(Atspi.StateType.SHOWING) or not states.contains(
        Atspi.StateType.ENABLED
    ):
        return False
    role = node.get_role()
    if role in TEXT_ROLES:
        return states.contains(Atspi.StateType.EDITABLE)
    return role in CONTROL_ROLES or (
        states.contains(Atspi.StateType.FOCUSABLE)
        and role not in (Atspi.Role.FRAME, Atspi.Role.WINDOW, Atspi.Role.DIALOG, Atspi.Role.FILLER)
    )


def controls(node, path, depth=0):
    """Yields every control a person can reach under `node`, in a screen reader's order."""
    if node is None or depth > 60:
        return
    try:
        states = node.get_state_set()
        if not states.contains(Atspi.StateType.SHOWING) and node.get_role() not in (
            Atspi.Role.APPLICATION,
        ):
            return
        name = node.get_name() or ""
        here = path + [name or node.get_role_name()]
        if reachable(node, states):
            yield {
                "role": node.get_role_name(),
                "name": name,
                "description": node.get_description() or "",
                "path": " / ".join(here),
                "checked": states.contains(Atspi.StateType.CHECKED),
                "pressed": states.contains(Atspi.StateType.PRESSED),
            }
        for index in range(node.get_child_count()):
            yield from controls(node.get_child_at_index(index), here, depth + 1)
    except gi.repository.GLib.Error:
        # A control that went away while it was read.
        return


def texts(node, found, depth=0):
    if node is None or depth > 60:
        return
    try:
        states = node.get_state_set()
        if not states.contains(Atspi.StateType.SHOWING) and node.get_role() != Atspi.Role.APPLICATION:
            return
        if node.get_role() == Atspi.Role.LABEL and node.get_name():
            found.append(node.get_name())
        for index in range(node.get_child_count()):
            texts(node.get_child_at_index(index), found, depth + 1)
    except gi.repository.GLib.Error:
        return


def value(node, name, depth=0):
    """The text of the first showing field named `name`, or None without one."""
    if node is None or depth > 60:
        return None
    try:
        states = node.get_state_set()
        if not states.contains(Atspi.StateType.SHOWING) and node.get_role() != Atspi.Role.APPLICATION:
            return None
        if node.get_name() == name and node.get_text_iface() is not None:
            return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
        for index in range(node.get_child_count()):
            found = value(node.get_child_at_index(index), name, depth + 1)
            if found is not None:
                return found
    except gi.repository.GLib.Error:
        return None
    return None


def act(node, name, chosen, depth=0):
    """Runs the first action `chosen` picks of the first showing control named `name`."""
    if node is None or depth > 60:
        return False
    try:
        states = node.get_state_set()
        if not states.contains(Atspi.StateType.SHOWING) and node.get_role() != Atspi.Role.APPLICATION:
            return False
        if node.get_name() == name and reachable(node, states):
            actions = node.get_action_iface()
            if actions is not None and actions.get_n_actions() > 0:
                names = [
                    actions.get_action_name(index).lower() for index in range(actions.get_n_actions())
                ]
                index = chosen(names)
                return index is not None and actions.do_action(index)
        for index in range(node.get_child_count()):
            if act(node.get_child_at_index(index), name, chosen, depth + 1):
                return True
    except gi.repository.GLib.Error:
        return False
    return False


def pressing(names):
    for index, action in enumerate(names):
        if action in ("press", "click", "activate"):
            return index
    return 0


def toggling(names):
    return names.index("toggle") if "toggle" in names else None


def first(app, name):
    return next((control for control in controls(app, []) if control["name"] == name), None)


def serve(pid):
    """Answers one query a line until standard input ends."""
    for line in sys.stdin:
        query = json.loads(line)
        app = application(pid)
        if app is None:
            answer = None
        else:
            # This process follows none of the program's events, so it trusts
            # nothing kept from an earlier query: every read asks the program.
            app.set_cache_mask(Atspi.Cache.NONE)
            if query[0] == "walk":
                answer = list(controls(app, []))
            elif query[0] == "first":
                answer = first(app, query[1])
            else:
                answer = act(app, query[1], toggling if query[0] == "toggle" else pressing)
        print(json.dumps({"answer": answer}, ensure_ascii=False), flush=True)
    return 0


def main(argv):
    if len(argv) < 3 or argv[1] not in ("walk", "press", "toggle", "texts", "value", "serve"):
        print(__doc__, file=sys.stderr)
        return 2
    if argv[1] == "serve":
        return serve(int(argv[2]))
    app = application(int(argv[2]))
    if app is None:
        print("no application with process id %s on the accessibility bus" % argv[2], file=sys.stderr)
        return 3
    if argv[1] == "walk":
        for control in controls(app, []):
            print(json.dumps(control, ensure_ascii=False))
        return 0
    if argv[1] == "texts":
        found = []
        texts(app, found)
        for text in found:
            print(json.dumps(text, ensure_ascii=False))
        return 0
    if argv[1] == "value":
        typed = value(app, argv[3])
        if typed is None:
            return 1
        print(typed)
        return 0
    return 0 if act(app, argv[3], toggling if argv[1] == "toggle" else pressing) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
