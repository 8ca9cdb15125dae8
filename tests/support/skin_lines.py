"""What brivel-skin says of e2e.TestSkin, and the layout of its preview: for the skin tool's tests on
every shell (tests/scenarios/test_skin_tool.py) and those of one shell alone.

Lines are written with {skin} for the skin folder's path and {ini} for its skin.ini's, a file in
the folder as "{skin}/name"; spelt() gives them as a shell's tool prints them."""
import e2e

# The preview's layout: rows of the bar with a gap between, see-through pixels over a checkerboard,
# and for an alpha skin three more columns: over a light and a dark desktop, and without a compositor.
GAP = 4
GAP_COLOUR = (64, 64, 64)
CHECKER = ((255, 255, 255), (204, 204, 204))
SQUARE = 8
LIGHT_DESKTOP, DARK_DESKTOP = (236, 236, 236), (24, 28, 36)
PREVIEW_HEIGHT = 6 * (28 + GAP) + 4  # shown, each of five buttons held, the hidden strip


def checker(x, y):
    return CHECKER[(x // SQUARE + y // SQUARE) % 2]


KEYED = "ok: {skin}: colour-key skin (pure magenta is see-through)"
ALPHA = "ok: {skin}: alpha skin (per-pixel alpha from bg.bmp)"
# A colour-key background with no pure magenta, as e2e.TestSkin's: the bar is a full rectangle, maybe meant.
RECTANGLE = ("warning: {skin}/bg.bmp: no pixel of it is see-through (no pure magenta, no alpha): the bar "
             "shows as a full rectangle; if it should have a shape, export with alpha (a 32-bit BMP with "
             "alpha, or a PNG), or paint the see-through parts 255,0,255")


def shaped(skin):
    """e2e.TestSkin `skin` with a see-through corner in its background, so that check finds nothing
    to say of it: where a test needs a skin without a single warning."""
    skin.bg_patches.append((0, 0, 3, 3, e2e.MAGENTA))
    return skin


PLACES = {name: (8 + 36 * i, 4) for i, name in enumerate(e2e.BUTTONS)}  # e2e.TestSkin's


def read(places=None, strips=None, handle_rows=4, with_alpha=(), width=200):
    """What check says it read from e2e.TestSkin's files once nothing stops the bar: places
    {button: (x, y)} and strips {button: (width, frame width)} where they differ from the skin's,
    the files (by name without .bmp) that have alpha, and the background's width."""
    def alpha(name):
        return " with alpha" if name in with_alpha else ""
    rows = "no row stays" if handle_rows == 0 else \
        f"its bottom {handle_rows} {'row stays' if handle_rows == 1 else 'rows stay'}"
    lines = [f"ok: {{skin}}/bg.bmp: {width} x 28 pixels{alpha('bg')}; when hidden, {rows} on screen"]
    for name in e2e.BUTTONS:
        x, y = {**PLACES, **(places or {})}[name]
        strip_width, frame_width = (strips or {}).get(name, (48, 24))
        lines.append(f"ok: {{skin}}/{name}.bmp: {strip_width} x 20 pixels{alpha(name)}, two frames of "
                     f"{frame_width} x 20; the {name} button at ({x}, {y})")
    return lines


def spelt(lines, skin, sep):
    """lines with the skin folder's path `skin`, as a tool whose paths part folders with `sep`
    prints them."""
    return [line.replace("{skin}/", "{skin}" + sep).format(skin=skin, ini=skin + sep + "skin.ini")
            for line in lines]
