#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the running program through AT-SPI as a screen reader or switch
# access does: "Toggle" on option and navigation buttons, mixed with real
# clicks, then prints by keyboard and reads the saved page back. Every mark
# must show in ДК, the verdict, the down buttons, the panel on show and the
# printed page alike.
#
# Usage: atspi_check.py PDF_PATH PROGRAM_PID
# Exit status: 0 passed, 1 failed, 77 skipped (AT-SPI not reachable); a skip
# fails where every test is required, as tests/support/testscript.sh's does.
import os
import subprocess
import sys
import time


def skip(why):
    if os.environ.get("ZORVEL_REQUIRE_ALL", "") not in ("", "0"):
        print(f"atspi: FAILED: required but skipped: {why} (ZORVEL_REQUIRE_ALL is set)",
              file=sys.stderr, flush=True)
        sys.exit(1)
    print(f"atspi: SKIPPED: {why}", file=sys.stderr, flush=True)
    sys.exit(77)


try:
    import pyatspi
except ImportError:
    skip("python3-pyatspi is not installed")

PDF, PID = sys.argv[1], int(sys.argv[2])


def note(*words):
    print("atspi:", *words, flush=True)


def fail(why):
    print("atspi: FAILED:", why, file=sys.stderr, flush=True)
    sys.exit(1)


def wait_for(what, test, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        try:
            found = test()
        except Exception:  # the tree changes under us while the window settles
            found = None
        if found:
            return found
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def has(node, state):
    return node.getState().contains(state)


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == PID:
            return app
    return None


def main_frame():
    for window in program():
        if window.getRoleName() == "frame" and window.name == "Зорвел" and has(
                window, pyatspi.STATE_SHOWING):
            return window
    return None


def strip(frame):
    """The result strip: the label after "ПОЛ:" and the one after "ДК="."""
    labels = [n for n in walk(frame) if n.getRoleName() == "label"]
    names = [n.name for n in labels]
    return labels[names.index("ПОЛ:") + 1].name, labels[names.index("ДК=") + 1].name


def row(frame, feature_caption):
    """A feature row: the list named by its caption, of the caption and its options."""
    for node in walk(frame):
        if node.getRoleName() == "list" and node.name == feature_caption:
            return node
    fail(f"no row {feature_caption!r}")


def option(frame, feature_caption, name):
    for node in row(frame, feature_caption):
        if node is not None and node.getRoleName() == "radio button" and node.name == name:
            return node
    fail(f"no option button {name!r} for {feature_caption!r}")


def named(frame, name):
    for node in walk(frame):
        if node.name == name and node.getRoleName() not in ("label", "panel", "list", "filler"):
            return node
    fail(f"no {name!r}")


def act(node, action):
    acts = node.queryAction()
    names = [acts.getName(i) for i in range(acts.nActions)]
    if action not in names:
        fail(f"{node.name!r} offers {names}, not {action!r}")
    started = time.time()
    acts.doAction(names.index(action))
    return time.time() - started


def click(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2),
                    "click", "1"], check=True, timeout=10)


def dump(frame, title):
    verdict, koef = strip(frame)
    note(f"--- {title}: strip ПОЛ: {verdict!r} ДК= {koef!r}")
    for node in row(frame, "Лобные бугры:"):
        if node is not None and node.getRoleName() == "radio button":
            state = "checked" if has(node, pyatspi.STATE_CHECKED) else "unchecked"
            note(f"    {node.getRoleName()} {node.name!r} ({node.parent.name}) {state}")


def expect_strip(frame, verdict, koef, after):
    wait_for(f"ПОЛ {verdict} and ДК {koef} after {after}",
             lambda: strip(frame) == (verdict, koef))


def expect_down(frame, caption, down):
    for name in ("Не выражены", "Выражены", "Не учитывать"):
        node = option(frame, caption, name)
        if has(node, pyatspi.STATE_CHECKED) != (name == down):
            fail(f"{name!r} of {caption!r} is {'' if name != down else 'not '}down")


def showing(node):
    return has(node, pyatspi.STATE_SHOWING)


try:
    pyatspi.Registry.getDesktop(0).childCount
except Exception as error:  # no accessibility bus
    skip(f"the accessibility bus cannot be reached: {error}")

wait_for("the program on the accessibility bus", program, 20)
frame = wait_for("the main window on the accessibility bus", main_frame, 20)
caption = "Лобные бугры:"
dump(frame, "at start")

# The fault's own case: "Toggle" makes "Не выражены" the down one, and it must
# count as a click does.
act(option(frame, caption, "Не выражены"), "Toggle")
expect_strip(frame, "М", "100", "Toggle on Не выражены")
expect_down(frame, caption, "Не выражены")
dump(frame, "after Toggle on Не выражены")
act(option(frame, caption, "Не учитывать"), "Toggle")
expect_strip(frame, "Н", "0", "Toggle on Не учитывать")
# A real click, then "Toggle" on the other option of the row.
click(option(frame, caption, "Не выражены"))
expect_strip(frame, "М", "100", "a click on Не выражены")
act(option(frame, caption, "Выражены"), "Toggle")
expect_strip(frame, "Ж", "-100", "Toggle on Выражены")
expect_down(frame, caption, "Выражены")
dump(frame, "after a click on Не выражены, then Toggle on Выражены")

# Navigation by "Toggle": the facial section's panel replaces the frontal
# bone's, the bone buttons go, and a mark there counts.
bones = [named(frame, n) for n in ("Лобная кость", "Теменная кость", "Затылочная кость",
                                   "Основная кость", "Височная кость")]
act(named(frame, "Лицевой отдел"), "Toggle")
label = next(n for n in walk(frame) if n.getRoleName() == "label" and n.name == caption)
wait_for("the frontal bone's panel to go", lambda: not showing(label))
if any(showing(b) for b in bones):
    fail("the bone buttons still show in the facial section")
if has(named(frame, "Мозговой отдел"), pyatspi.STATE_CHECKED):
    fail("Мозговой отдел is still down")
rows = [n for n in walk(frame) if n.getRoleName() in ("check box", "radio button")
        and n.parent.getRoleName() == "list" and n.parent.name and showing(n)]
if not rows:
    fail("no option button shows on the facial section's panel")
first = rows[0]
note(f"facial section: first row {first.parent.name!r}, option {first.name!r}")
act(first, "Toggle")
expect_strip(frame, "Н", "0", "a male-type mark on the facial section")
act(named(frame, "Мозговой отдел"), "Toggle")
wait_for("the frontal bone's panel to come back", lambda: showing(label))
if not all(showing(b) for b in bones) or not has(bones[0], pyatspi.STATE_CHECKED):
    fail("the bone buttons did not come back with Лобная кость down")

# The printed page, through the keyboard and the preview's save dialog.
def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, timeout=10, capture_output=True,
                          text=True).stdout


def windows_named(title):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(PID)],
                         capture_output=True, text=True, timeout=10).stdout.split()
    return [w for w in out if xdo("getwindowname", w).strip() == title]


# The print button pressed through AT-SPI: the call comes back at once, and
# the preview opens from the program's own loop.
main = windows_named("Зорвел")[0]
took = act(named(frame, "Печать"), "Press")
note(f"the print button's press returned after {took:.2f} s")
if took > 2:
    fail(f"the print button's press kept the caller waiting {took:.1f} s")
preview = wait_for("the preview", lambda: [w for w in windows_named("Зорвел") if w != main], 20)[0]
xdo("windowfocus", "--sync", preview)
xdo("key", "ctrl+s")
dialog = wait_for("the save dialog", lambda: windows_named("Сохранить страницу"), 20)[0]
xdo("windowfocus", "--sync", dialog)
xdo("type", "--delay", "10", PDF)
xdo("key", "Return")
wait_for("the saved page", lambda: os.path.exists(PDF) and os.path.getsize(PDF) > 0, 20)
xdo("windowfocus", "--sync", preview)
xdo("key", "Escape")
wait_for("the preview to close", lambda: preview not in windows_named("Зорвел"), 10)

text = subprocess.run(["pdftotext", "-layout", PDF, "-"], capture_output=True, text=True,
                      check=True, timeout=30).stdout
line = " ".join(next(l for l in text.splitlines() if "Результаты:" in l).split())
note("the printed page reads:", line)
if line != "Результаты: Муж: 1 Жен: 1 Неопр: 38 ДК: 0 ПОЛ: Н":
    fail("the result line is " + line)
marks = "".join(l.split()[-1] for l in text.splitlines()
                if l.split() and l.split()[0] != "Результаты:" and l.split()[-1] in ("М", "Ж", "Н"))
expected = "НЖННННН" "НННН" "ННН" "Н" "ННННННН" "МННННННН" "НННННННН" "НН"
if marks != expected:
    fail(f"the rows' marks read {marks}, not {expected}")

# "О программе..." from the menu, the same way; the box closes through its
# OK button's press.
took = act(named(frame, "О программе..."), "Press")
note(f"the About item's press returned after {took:.2f} s")
if took > 2:
    fail(f"the About item's press kept the caller waiting {took:.1f} s")


def about_box():
    for window in program():
        if window.name.strip() == "О программе" and showing(window):
            return window
    return None


box = wait_for("the About box", about_box, 20)
act(named(box, "OK"), "Press")
wait_for("the About box to close", lambda: not about_box(), 10)

act(named(frame, "Выход"), "Press")
note("passed")
