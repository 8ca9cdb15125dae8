#!/usr/bin/env python3
"""Starts brivel on a virtual display, saves a screenshot of the top of the screen and prints its
path. Keeps the bar running until Ctrl-C when started from a terminal."""
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
import winenv  # noqa: E402


def main(build, shot):
    build = pathlib.Path(build).resolve()
    shot = pathlib.Path(shot).resolve()
    base = winenv.prepare_base(build / "wine" / "base")
    with winenv.Session(base) as session:
        bar = session.spawn([build / "brivel.exe"], cwd=build)
        deadline = time.monotonic() + 60
        while session.x(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"]).returncode != 0:
            if bar.poll() is not None or time.monotonic() > deadline:
                sys.exit("brivel did not show its bar")
            time.sleep(0.2)
        time.sleep(0.5)
        session.x(["import", "-window", "root", "-crop", "1024x64+0+0", "+repage", shot], check=True)
        print(f"brivel is running on the virtual display {session.display}; screenshot: {shot}")
        if sys.stdin.isatty():
            print("Ctrl-C ends it.")
            try:
                bar.wait()
            except KeyboardInterrupt:
                pass
        bar.kill()


if __name__ == "__main__":
    main(*sys.argv[1:3])
