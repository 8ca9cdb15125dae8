"""The shell under test, for the scenarios that every shell of the bar must pass alike.

The scenarios (test_*.py here) are written once, against a driver: one session of one shell (its
own display, input, bus or prefix, and program folder), which starts the bar from files the
scenario writes, moves and presses the pointer, and observes the bar from outside. BRIVEL_DRIVER
names the driver's module (CTest sets it: tests/e2e/driver.py for Wine, tests/linux/driver.py for
X11, tests/wayland/driver.py for Wayland); its class Driver offers:

    Driver(screen="", window_manager=False, blending="")
                                   a context manager; screen one of SCREENS; window_manager: under
                                   a window manager, as a desktop has one (on X, openbox; sway is
                                   one already); blending one of BLENDINGS
    SCREENS                        {name: dpi} of the screens the shell can be tested on; "" is
                                   the usual 96 dpi one, and a name is a suffix for test classes
    BLENDINGS                      {name: how} of the ways the shell's desktop shows a skin with
                                   alpha, a name a suffix for test classes; how is "premultiplied"
                                   (no compositor: the bar's premultiplied pixels as they are, Wine
                                   on Xvfb), "blend" (a compositor blends them over the desktop: X
                                   with picom, Wayland) or "cut" (no compositor on X: the pixels of
                                   alpha 128 or more opaque, the others not there at all)
    MARGIN_TAKES_PRESSES           whether the hover margin around the bar's solid pixels takes the
                                   presses there, see-through or not (Wayland: the margin is the
                                   surface's input region); elsewhere see-through pixels pass them
    GRACE, END_GRACE               seconds within which a wrong slide or command, or a wrong end
                                   of the bar, would have shown
    DOUBLE_CLICK_REACH             how many pixels from the first press, either way, a second
                                   one may be and still make a double-click
    SEP                            the separator between folders in the paths of reports
    CODE_PAGE                      the encoding of settings.ini's text on this shell
    folder                         where settings.ini goes, and skins/ beside it
    program_folder                 where the program is: skins/ there serve when settings.ini is
                                   missing
    shown_path(path)               how reports spell a path
    beneath()                      from now on, the presses that reach the desktop beneath the bar
                                   (e2e.backdrop's checkerboard on every shell): its presses(count)
                                   gives them, [(x, y), ...], once count have come
    player()                       a stand-in player: received() names the buttons whose commands
                                   it got, in order; wait_received(n) waits for n of them
    start(), running(), wait_exit() -> exit status
    wait_bar() -> rect             waits for the bar shown; fails if a report shows instead
    bar_rect()                     the shown bar's [left, top, right, bottom], or None
    bar_exists()                   whether a bar window exists at all, as far as the shell sees
    report_shown()                 whether a report shows
    wait_report() -> e2e.Report    the report shown instead of a bar, once it is there; the
                                   driver checks that it has the shell's form for reports
    REPORT_HOLDS                   whether a report holds the program until it is closed (a
                                   window does; a desktop notification does not: the program
                                   ends on its own once it has sent it)
    close_report(nth)              closes it in the nth of the ways the shell offers (only
                                   where REPORT_HOLDS)
    wait_reload_report(n) -> e2e.Report
                                   the report of the nth load since start that failed (a skin
                                   or settings.ini saved broken while the bar runs), once it is
                                   there; the driver checks that it has the shell's form for
                                   these (Wine: the start-up's box beside the running bar; Linux:
                                   the nth "brivel: <text>" line on stderr and the nth
                                   notification, "brivel keeps the skin it shows", replacing the
                                   one before; on X, no window anew)
    RELOAD_REPORT_SHOWS            whether that report shows until a good load takes it away
                                   (report_shown(); Wine's box does; a notification is the
                                   desktop's to show and take away)
    SEES_A_STILL_POINTER           whether the bar sees a pointer that does not move come under
                                   it (Wine and X: the bar asks where the pointer is; Wayland: the
                                   compositor tells a surface of the pointer only as it moves)
    console()                      what the program wrote beyond its windows, or None for a shell
                                   that has no such channel
    move(x, y), press(x, y, button=1), release(button=1), click(x, y, button=1),
    double_click(x, y)             the pointer, with X's button numbers (4 and 5 are the wheel)
    gesture(*steps)                steps done in one go, as a hand would: ("move", x, y),
                                   ("click", button), ("down", button), ("up", button),
                                   ("wait", ms)
    screenshot(rect), stable_shot(rect) -> e2e.Shot
    move_log()                     records each position the bar's window takes from now on;
                                   its positions() stops and returns them, [(left, top), ...]
    skin_tool(*args)               (exit status, lines printed) of the shell's brivel-skin, paths
                                   (pathlib) spelt as the shell spells them (shown_path); its
                                   lines part a path's folders with SEP
    skin_tool_start(*args)         the same started, not waited for: a subprocess.Popen whose
                                   stdout and stderr are text pipes
    interrupt(process)             what the user's Ctrl+C does to a program started so
    focus_window() -> name         a window of the test's own, shown and given the keyboard focus
                                   as the user would (under the window manager)
    focused()                      {what: name}: each of the shell's words for which window has
                                   the keyboard focus (on X, the input focus and _NET_ACTIVE_WINDOW),
                                   each naming the window

A new shell passes these scenarios by adding its driver, and a CTest entry per scenario in its own
CMakeLists.txt (brivel_e2e_tests; its EXCLUDE leaves out a scenario the shell has no need of: Wayland
runs no test_skin_tool, its brivel-skin being the X11 shell's very build, tested there).

A scenario says nothing of a failing bar itself: the desktop under a driver joins e2e's open
desktops (e2e.watch) and gives bar_notes(), how the bar's process stands, its report and its
stderr, which the runner CTest uses (e2e.py run) adds to every failure and error.

Which tests are here and which stay in a shell's folder: a behaviour every shell has is written
once here (test_window: the bar's place and pixels; test_reload: the skin followed as it is
edited, and a broken save kept and reported; test_alpha: an alpha skin's pixels, presses, slides
and end; test_skin_tool: brivel-skin's verdicts, command line and previews on the same skins); what
one window system alone can say stays with it (Win32 styles and button containers in tests/e2e, override-redirect, shapes, visuals and a
compositor coming and going in tests/linux, the compositor's view in tests/wayland; the Windows
brivel-skin's wide names on a UTF-8 pipe in tests/e2e, the Linux one's byte names, places and the
bar's own reports in tests/linux).
"""
import functools
import importlib.machinery
import os
import pathlib
import re
import sys
import types

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402

wait_for = e2e.wait_for


@functools.cache
def driver():
    """The Driver class of the shell under test."""
    path = os.environ.get("BRIVEL_DRIVER")
    if not path:
        raise RuntimeError("BRIVEL_DRIVER is not set (run the scenarios through CTest)")
    # Loaded from its file, not by a search path: each shell's test folder has test modules whose
    # names the scenarios' own share.
    loader = importlib.machinery.SourceFileLoader("brivel_driver", path)
    module = types.ModuleType(loader.name)
    module.__file__ = path
    sys.modules[loader.name] = module
    loader.exec_module(module)
    return module.Driver


def screen_at(dpi):
    """The first of the shell's screens at `dpi`."""
    return next(name for name, value in driver().SCREENS.items() if value == dpi)


def wait_top(d, top, timeout=30, what=None):
    """The bar's rect once its top is at `top`."""
    return wait_for(lambda: (r := d.bar_rect()) and r[1] == top and r, timeout,
                    what or f"the bar's top at {top}")


def matches(pattern, text):
    """Whether text is pattern, where "..." in pattern stands for any text."""
    regex = ".*".join(re.escape(part) for part in pattern.split("..."))
    return re.fullmatch(regex, text, re.S) is not None


def assert_looks(test, d, rect, looks, timeout=10):
    """The screen in rect, once settled, is looks(x, y) -> (colour, part) pixel for pixel, within
    timeout seconds. A settled screen alone is not enough: a window that a shell says is shown may
    be painted later than two screenshots apart, on a machine busy with other tests (the backdrop
    alone, unchanged, then looks settled)."""
    last = []

    def matches_now():
        shot = d.stable_shot(rect)
        last[:] = [shot]
        return shot if not e2e.mismatches(shot, looks) else None
    try:
        return wait_for(matches_now, timeout, "the screen to show the skin")
    except AssertionError:
        if not last:
            raise  # the screen never settled
        test.fail("the screen differs from the skin:\n" + e2e.describe(e2e.mismatches(last[0], looks)))


def assert_each_button_presses(d, skin, left, rest, what=lambda name: ""):
    """Each button of `skin` (an e2e.TestSkin, the bar at `left`), held in turn, shows its pressed
    frame; the pointer goes back to `rest` after each. what(name) adds to the wait's description."""
    for name in e2e.BUTTONS:
        box = skin.button_rect(name, left)
        d.press(box[2] - 3, box[3] - 3)
        try:
            wait_for(lambda: d.screenshot(box).colours(box) == {e2e.PRESSED[name]}, 10,
                     f"{name}'s pressed frame{what(name)}")
        finally:
            d.release()
            d.move(*rest)


def centre(rect):
    left, top, right, bottom = rect
    return (left + right) // 2, (top + bottom) // 2
