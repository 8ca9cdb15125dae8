#!/usr/bin/env python3
"""Starts brivel on a virtual display and saves two screenshots of the top of the screen: the bar
shown (the pointer resting on it) and hidden (the pointer away, only its strip left). Prints both
paths, and keeps the bar running until Ctrl-C when started from a terminal."""
import pathlib
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
import winenv  # noqa: E402

AWAY = (512, 600)


def geometry(session, window):
    out = session.x(["xdotool", "getwindowgeometry", "--shell", window]).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def wait_until(what, condition, bar, timeout=30):
    """Waits for condition() to hold twice in a row, 0.2 s apart (the bar has stopped moving)."""
    deadline = time.monotonic() + timeout
    held = 0
    while held < 2:
        if bar.poll() is not None:
            sys.exit(f"brivel ended with {bar.returncode} before {what}")
        if time.monotonic() > deadline:
            sys.exit(f"timed out waiting for {what}")
        held = held + 1 if condition() else 0
        time.sleep(0.2)


def main(build, shot):
    build = pathlib.Path(build).resolve()
    shown_shot = pathlib.Path(shot).resolve()
    hidden_shot = shown_shot.with_name(shown_shot.stem + "-hidden" + shown_shot.suffix)
    base = winenv.prepare_base(build / "wine" / "base")
    with winenv.Session(base) as session:
        session.x(["xdotool", "mousemove", *AWAY])
        bar = session.spawn([build / "brivel.exe"], cwd=build)
        found = []

        def visible():
            result = session.x(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"])
            found[:] = result.stdout.split()[:1]
            return result.returncode == 0
        wait_until("the bar to show", visible, bar, timeout=60)
        window = found[0]
        x, _, width, height = geometry(session, window)
        # Onto the strip a hidden bar leaves: it slides down and stays while the pointer rests there.
        session.x(["xdotool", "mousemove", x + width // 2, 2])
        wait_until("the bar to be shown", lambda: geometry(session, window)[1] == 0, bar)
        crop = "%dx%d+0+0" % (1024, max(64, height + 16))
        session.x(["import", "-window", "root", "-crop", crop, "+repage", shown_shot], check=True)
        session.x(["xdotool", "mousemove", *AWAY])
        wait_until("the bar to hide", lambda: geometry(session, window)[1] < 0, bar)
        session.x(["import", "-window", "root", "-crop", crop, "+repage", hidden_shot], check=True)
        print(f"brivel is running on the virtual display {session.display}.")
        print(f"Screenshot of the bar shown: {shown_shot}")
        print(f"Screenshot of the bar hidden: {hidden_shot}")
        if sys.stdin.isatty():
            print("Ctrl-C ends it.")
            try:
                bar.wait()
            except KeyboardInterrupt:
                pass
        bar.kill()


if __name__ == "__main__":
    main(*sys.argv[1:3])
