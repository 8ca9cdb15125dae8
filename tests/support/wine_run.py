#!/usr/bin/env python3
"""Runs a Windows test program under Wine in a session of its own; exits with its exit code.

Used as CMake's cross-compiling emulator: `wine_run.py program.exe [arguments]`.
"""
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import winenv  # noqa: E402


def main():
    base = os.environ.get("BRIVEL_WINE_BASE")
    if not base:
        sys.exit("BRIVEL_WINE_BASE is not set: the prepared Wine prefix to copy")
    winenv.prepare_base(base)
    with winenv.Session(base) as session:
        result = session.run(sys.argv[1:], timeout=600, capture_output=False)
    sys.exit(result.returncode)


if __name__ == "__main__":
    main()
