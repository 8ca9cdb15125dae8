"""The place and look of the default skin as the benches' settings put it, and its background's
colours at the points the benches read back from the screen."""
from bench.shared.bmp import read_bmp

# The default skin and the bench's settings.ini, as the bar uses them.
BAR_X, BAR_W, BAR_H = 400, 200, 28
HANDLE, PADDING = 4, 8
HIDDEN_TOP = HANDLE - BAR_H  # -24
# Points of the background that no button covers (bar coordinates).
SAMPLE_POINTS = [(10, 1), (100, 25), (190, 13), (5, 25)]
ON_BAR = (BAR_X + 190, 14)          # on the background, right of the buttons
ON_STRIP = (BAR_X + 190, 2)         # over the strip a hidden bar leaves
ON_PREV = (BAR_X + 23 + 13, 2 + 10)  # the middle of the first button's frame
AWAY = (700, 500)
# The moving pointer stays near the bar but out of its margin and off every window, so neither
# program gets mouse events: x 350..650, y 30..70.
MOVE_BOX = (350, 30, 650, 70)


def background_colours(bg):
    """The colours of the background `bg` (a bg.bmp) at SAMPLE_POINTS; fails unless it has the
    size the bench expects."""
    width, height, rows = read_bmp(bg)
    if (width, height) != (BAR_W, BAR_H):
        raise RuntimeError(f"the default skin is {width}x{height}, the bench expects {BAR_W}x{BAR_H}")
    return [rows[y][x] for x, y in SAMPLE_POINTS]
