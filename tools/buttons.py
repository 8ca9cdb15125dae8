"""The bar's buttons, read from src/core/Buttons.def: the rows the C++ table is made from, so the skin
tools, the tests and the benches take the same buttons, in the same order, as the bar.

    from buttons import BUTTONS, NAMES   # with tools/ on sys.path
    for b in BUTTONS: b.name, b.bitmap, b.key_x, b.key_y, b.command

Needs no build: tools/make_skin*.py run by hand. A line of the file that is not blank, a // comment
or a row in the one form the file states is an error, never skipped, so this cannot read a table
other than the one the compiler reads.
"""
import pathlib
import re
from typing import NamedTuple

TABLE = pathlib.Path(__file__).resolve().parents[1] / "src" / "core" / "Buttons.def"

_ROW = re.compile(r'BRIVEL_BUTTON\("(\w+)", "([\w.]+)", "(\w+)", "(\w+)", (\w+)\)')


class Button(NamedTuple):
    name: str      # "prev": also its colours' and positions' key in the tests and tools
    bitmap: str    # "prev.bmp": its two-frame strip in the skin folder
    key_x: str     # "prevX": skin.ini, section [pos], its left edge
    key_y: str     # "prevY": and its top edge
    command: str   # "Previous": the C++ buttons::Command it sends


def read(text, where=TABLE):
    """The rows of a Buttons.def text, in order; raises ValueError on any line it cannot read."""
    rows = []
    for number, line in enumerate(text.splitlines(), start=1):
        line = line.strip()
        if not line or line.startswith("//"):
            continue
        match = _ROW.fullmatch(line)
        if not match:
            raise ValueError(f"{where}:{number}: not a button row: {line}")
        rows.append(Button(*match.groups()))
    if not rows:
        raise ValueError(f"{where}: no buttons")
    for field in Button._fields:
        values = [getattr(row, field) for row in rows]
        if len(set(values)) != len(values):
            raise ValueError(f"{where}: two buttons have the same {field}")
    return tuple(rows)


BUTTONS = read(TABLE.read_text(encoding="utf-8"))
NAMES = tuple(b.name for b in BUTTONS)
BY_NAME = {b.name: b for b in BUTTONS}
