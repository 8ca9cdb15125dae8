#!/usr/bin/python3
"""Draw the application icon as the PNGs the Linux desktop looks up in the hicolor theme:
packaging/linux/icons/<n>x<n>/brivel.png, from the same drawing as src/res/brivel.ico."""

import os
import sys

sys.dont_write_bytecode = True   # keep tools/ free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import Image  # noqa: E402  (Debian's python3-pil, hence /usr/bin/python3)
from make_icon import draw  # noqa: E402
from make_skin import ROOT  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256)
OUT = os.path.join(ROOT, "packaging", "linux", "icons")


def main():
    for s in SIZES:
        image = Image.new("RGBA", (s, s))
        image.putdata([p for row in draw(s) for p in row])
        path = os.path.join(OUT, f"{s}x{s}", "brivel.png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # No time or text chunks: the same bytes on every run.
        image.save(path, "PNG", optimize=True)
        print("wrote %s (%d bytes)" % (os.path.relpath(path, ROOT), os.path.getsize(path)))


if __name__ == "__main__":
    main()
