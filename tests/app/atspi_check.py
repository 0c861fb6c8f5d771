# SPDX-License-Identifier: GPL-3.0-or-later

"""Starts the program and reads its window through AT-SPI, the interface screen readers use.

Run by atspi_test.sh inside a private D-Bus session on an X server of its own:
    atspi_check.py PROGRAM
Checks that the text fields and drop-downs on show are named by what they hold, that the axis
buttons and the legend are described, that the graph is a chart named "Graph" whose
description says what it draws and follows the view, with a change event, and that keys
pressed on the focused graph trace the curve, the readout becoming the description and the
name of the chart's child that takes the focus, as a screen reader follows it; Escape gives the
focus back to the chart.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

STARTUP_SECONDS = 90  # a sanitized build on a busy machine starts slowly
SETTLE_SECONDS = 30
STARTS = 3

# Every text field on show at start-up (the Area tab is open), by the name a screen reader says.
TEXT_FIELDS = sorted([
    "f(x)", "g(x)", "Lower bound a", "Upper bound b", "Quick math", "Quick math result",
    "Solve for x", "f(x) at x", "g(x) at x", "Signed area", "Absolute area",
    "Calculated results",
])
DROP_DOWNS = ["Curve A", "Curve B"]
# The keys as X keysyms, pressed through the accessibility registry as a user's keyboard would.
KEY_T = 0x74
KEY_RIGHT = 0xFF53
KEY_ESCAPE = 0xFF1B

AXIS_BUTTONS = {
    "X+": "Zoom the x axis in", "X\u2212": "Zoom the x axis out",
    "Y+": "Zoom the y axis in", "Y\u2212": "Zoom the y axis out",
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)


def showing(accessible):
    try:
        return accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:  # the object went away while being read
        return False


def walk(accessible):
    """Every object on show under `accessible`, depth first, in the order of the tree."""
    found = []
    stack = [accessible]
    while stack:
        node = stack.pop()
        found.append(node)
        try:
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:
            continue
        stack.extend(reversed([c for c in children if c is not None and showing(c)]))
    return found


def fresh(accessible, read):
    """A property read past the client's cache, which only a running main loop would refresh."""
    try:
        accessible.clear_cache()
    except Exception:
        pass
    return read(accessible)


def find_application(proc, deadline):
    desktop = pyatspi.Registry.getDesktop(0)
    while time.monotonic() < deadline and proc.poll() is None:
        try:
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == proc.pid and app.childCount > 0:
                    return app
        except Exception:
            pass  # the registry is still starting, or the program is
        time.sleep(0.5)
    return None


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        pump(0.2)
    return predicate()


events = []


def on_description_changed(event):
    try:
        if event.source is not None and event.source.name == "Graph":
            events.append(event.source.description)
    except Exception:
        pass


focus_events = []


def on_focused(event):
    """Keeps (role, name) of each object that reports taking the focus."""
    if not event.detail1:
        return
    try:
        focus_events.append((event.source.getRole(), fresh(event.source, lambda o: o.name)))
    except Exception:
        pass  # gone before it could be read


def focused_under(accessible):
    """The objects under `accessible` that say they have the focus, as a screen reader reads
    them: (role, name) each."""
    found = []
    for node in walk(accessible)[1:]:
        try:
            if fresh(node, lambda o: o.getState()).contains(pyatspi.STATE_FOCUSED):
                found.append((node.getRole(), fresh(node, lambda o: o.name)))
        except Exception:
            pass  # gone while being read
    return found


def has_state(accessible, state):
    try:
        return fresh(accessible, lambda o: o.getState()).contains(state)
    except Exception:
        return False


def pump(seconds):
    """Lets AT-SPI deliver events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.02)


def graph_of(objects):
    charts = [o for o in objects if o.getRole() == pyatspi.ROLE_CHART]
    return charts[0] if len(charts) == 1 else None


def main():
    program = sys.argv[1]
    env = dict(os.environ)
    env.update({
        "QT_QPA_PLATFORM": "xcb",
        "QT_ACCESSIBILITY": "1",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
    })
    log = open(os.environ.get("QUADRIX_ATSPI_LOG", os.devnull), "w")
    deadline = time.monotonic() + STARTUP_SECONDS
    # A program that ends at once (the display not yet taking clients, say) is started again.
    for attempt in range(1, STARTS + 1):
        proc = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
        app = find_application(proc, deadline)
        if app is not None or proc.poll() is None or time.monotonic() >= deadline:
            break
        print(f"The program ended with {proc.returncode} at start {attempt}", flush=True)
        time.sleep(2)
    try:
        if app is None:
            print("FAIL: the program never showed up on the accessibility bus", flush=True)
            return 1

        # The first graph is drawn just after the window shows; wait until the chart says so.
        def settled():
            objects = walk(app)
            chart = graph_of(objects)
            if chart is None or "x from" not in fresh(chart, lambda c: c.description):
                return None
            return objects

        objects = wait_for(settled, SETTLE_SECONDS)
        if not objects:
            print("FAIL: the graph never described a drawing", flush=True)
            return 1

        texts = sorted(o.name for o in objects if o.getRole() == pyatspi.ROLE_TEXT)
        check(texts == TEXT_FIELDS, f"text fields on show are named {texts}, not {TEXT_FIELDS}")

        combos = [o for o in objects if o.getRole() == pyatspi.ROLE_COMBO_BOX]
        names = [o.name for o in combos]
        check(names == DROP_DOWNS, f"drop-downs on show are named {names}, not {DROP_DOWNS}")
        items = [o.description for o in combos]
        check(items == ["f(x)", "g(x)"], f"drop-downs on show describe {items}")

        # A screen reader calls a field by the label that labels it, so the label says it too.
        for field in (o for o in objects if o.getRole() == pyatspi.ROLE_TEXT):
            for relation in field.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    for i in range(relation.getNTargets()):
                        label = relation.getTarget(i).name
                        check(label == field.name, f"{field.name} is labelled {label!r}")

        buttons = {o.name: o for o in objects if o.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        for name, description in AXIS_BUTTONS.items():
            button = buttons.get(name)
            check(button is not None, f"no button {name}")
            if button is not None:
                check(button.description == description,
                      f"button {name} is described as {button.description!r}")
        legend_f = buttons.get("f(x)")
        check(legend_f is not None, "the legend's f(x) is no button")

        chart = graph_of(objects)
        check(chart.name == "Graph", f"the chart is named {chart.name!r}")
        check(chart.getState().contains(pyatspi.STATE_FOCUSABLE), "the chart takes no focus")
        described = fresh(chart, lambda c: c.description)
        check(described.startswith("f(x) = ") and "x from \u22124 to 4" in described,
              f"the chart is described as {described!r}")

        # Zoom In through the button's own action: the description follows, with its event.
        pyatspi.Registry.registerEventListener(
            on_description_changed, "object:property-change:accessible-description")
        pump(0.5)
        zoom_in = buttons.get("Zoom In")
        check(zoom_in is not None, "no Zoom In button")
        if zoom_in is not None:
            action = zoom_in.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            action.doAction(names.index("Press") if "Press" in names else 0)
            zoomed = wait_for(
                lambda: (d := fresh(chart, lambda c: c.description)) != described and d, 20)
            print(f"The chart read {described!r}, then {zoomed!r}.", flush=True)
            check(zoomed and "x from \u22123.28 to 3.28" in zoomed,
                  f"after Zoom In the chart is described as {zoomed!r}")
            wait_for(lambda: events, 10)
            print(f"Description-changed events: {events}", flush=True)
            check(any("\u22123.28" in e for e in events),
                  f"no description-changed event after Zoom In (saw {events})")

        # A click makes the window active, as a window manager would on a click, which is
        # what lets the widget with the keyboard focus report it. The label f(x) does nothing
        # when clicked.
        frame = app.getChildAtIndex(0)
        label = next((o for o in objects
                      if o.getRole() == pyatspi.ROLE_LABEL and o.name == "f(x)"), None)
        check(label is not None, "no label f(x)")
        if label is not None:
            box = label.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2,
                                                "b1c")
        check(wait_for(lambda: has_state(frame, pyatspi.STATE_ACTIVE), 20),
              "the window did not become active on a click")

        # T and → on the focused graph: the trace starts at the middle of the view (−3.28 …
        # 3.28 after Zoom In) and steps a hundredth of its width; each readout is announced,
        # and is the name of the chart's child that takes the focus, which a screen reader
        # speaks.
        pyatspi.Registry.registerEventListener(on_focused, "object:state-changed:focused")
        check(chart.queryComponent().grabFocus(), "the chart did not take the focus")
        check(wait_for(lambda: has_state(chart, pyatspi.STATE_FOCUSED), 20),
              "the chart does not report the focus")
        pump(0.5)
        del events[:]
        del focus_events[:]
        readouts = []
        for key, expected in ((KEY_T, "f(x): x = 0, y = 0, y-intercept, zero, slope = 0"),
                              (KEY_RIGHT, "f(x): x = 0.0656, y = 0.00430027")):
            pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
            read = wait_for(
                lambda: (d := fresh(chart, lambda c: c.description)) == expected and d, 20)
            readouts.append(fresh(chart, lambda c: c.description))
            check(read, f"after key {key:#x} the chart is described as {readouts[-1]!r}, "
                        f"not {expected!r}")
            wait_for(lambda: expected in events, 10)
            check(expected in events, f"no description-changed event for {expected!r} "
                                      f"(saw {events})")
            point = (pyatspi.ROLE_LABEL, expected)
            focused = wait_for(lambda: focused_under(chart) == [point] and [point], 10)
            check(focused, f"after key {key:#x} the focus under the chart is on "
                           f"{focused_under(chart)}, not {[point]}")
            check(fresh(chart, lambda c: c.childCount) == 1,
                  f"after key {key:#x} the chart has {chart.childCount} children, not 1")
            wait_for(lambda: point in focus_events, 10)
            check(point in focus_events, f"no focus event for {point} (saw {focus_events})")
        print(f"The trace read {readouts}; events: {events}; focus went to {focus_events}",
              flush=True)

        # Escape: the summary comes back, and the focus to the chart, which has no children.
        del focus_events[:]
        pyatspi.Registry.generateKeyboardEvent(KEY_ESCAPE, None, pyatspi.KEY_SYM)
        summary = wait_for(
            lambda: (d := fresh(chart, lambda c: c.description)).startswith("f(x) = ") and d, 20)
        check(summary, "after Escape the chart is described as "
                       f"{fresh(chart, lambda c: c.description)!r}")
        check(wait_for(lambda: fresh(chart, lambda c: c.childCount) == 0, 10),
              f"after Escape the chart has {chart.childCount} children")
        check(has_state(chart, pyatspi.STATE_FOCUSED), "after Escape the chart has no focus")
        wait_for(lambda: (pyatspi.ROLE_CHART, "Graph") in focus_events, 10)
        check((pyatspi.ROLE_CHART, "Graph") in focus_events,
              f"no focus event for the chart after Escape (saw {focus_events})")
        pyatspi.Registry.deregisterEventListener(on_focused, "object:state-changed:focused")
        pyatspi.Registry.deregisterEventListener(
            on_description_changed, "object:property-change:accessible-description")
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        log.close()

    if failures:
        print(f"{len(failures)} check(s) failed", flush=True)
        return 1
    print("The window reads as expected through AT-SPI.", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
