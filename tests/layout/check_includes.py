"""The house rules of src/: which folder may include which, includes rooted at src/, and no
platform header in the core. Prints each include that breaks a rule; exits 1 if there is one."""
import pathlib
import re
import sys

SRC = pathlib.Path(__file__).resolve().parents[2] / "src"

# Each folder and the folders it may include besides itself. Shells sit on top; only the Linux
# program's entry, which chooses one, includes them, and they never include each other or the skin tool.
ALLOWED = {
    "core": set(),
    "forms": {"core"},                        # the Windows platform layer
    "posix": {"core"},                        # what any Linux shell needs without a window system
    "mpris": {"core", "posix"},               # the player remote of any Linux shell
    "win": {"core", "forms"},                 # the Windows bar
    "x11": {"core", "posix", "mpris"},        # the X11 bar
    "wayland": {"core", "posix", "mpris"},    # the layer-shell bar
    "linux": {"core", "posix", "mpris", "x11", "wayland"},  # the program that runs one of the two
    "skin": {"core", "forms", "posix"},       # the skin tool
}
# The core's only library header: the INI parser it is built on.
CORE_SYSTEM_HEADERS = {"ini.h"}

QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)


def problems():
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(SRC).parts[0]
        name = path.relative_to(SRC)
        text = path.read_text(encoding="utf-8")
        for include in QUOTED.findall(text):
            target = include.split("/")[0]
            if "/" not in include or not (SRC / include).is_file():
                yield f"{name}: \"{include}\" is not a path from src/"
            elif target != folder and target not in ALLOWED.get(folder, set()):
                yield f"{name}: {folder}/ must not include {include}"
        if folder == "core":
            for include in ANGLED.findall(text):
                # C++ standard headers have no suffix; anything else is a platform's or a library's.
                if "." in include and include not in CORE_SYSTEM_HEADERS:
                    yield f"{name}: the core must not include <{include}>"


def main():
    found = list(problems())
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
