"""The bar on several outputs and at several scales, under a headless sway whose outputs the test
lays out (sway's create_output, output ... pos/scale/disable): which output the bar's layer surface
is made on, where its strip shows on the desktop and that the pointer brings it down there, the
dwell where another output lies above the strip, outputs going and coming while it runs, and its
pixels and presses at the output's scale."""
import math
import re
import unittest

import driver
from driver import shell
import wayland_desk
from wayland_desk import e2e

HANDLE = 4  # the test skin's strip: its bottom rows show while hidden
SIDE_BY_SIDE = {"HEADLESS-1": (0, 0, 1024, 768, 1), "HEADLESS-2": (1024, 0, 800, 600, 1)}
OFFSET_DOWN = {"HEADLESS-1": (0, 0, 1024, 768, 1), "HEADLESS-2": (1024, 200, 800, 600, 1)}
STACKED = {"HEADLESS-1": (0, 600, 1024, 768, 1), "HEADLESS-2": (0, 0, 1024, 600, 1)}


def bar_output(d):
    """The name of the output the bar's last layer surface was made on, from its trace."""
    names, made = {}, None
    for obj, oid, message, args, sent in d.desk.trace():
        if obj == "wl_output" and message == "name" and not sent:
            names[oid] = args.strip('"')
        elif sent and obj == "zwlr_layer_shell_v1" and message == "get_layer_surface":
            found = re.search(r"wl_output@(\d+)", args)
            made = int(found[1]) if found else None
    return names.get(made)


def buffer_scale(d):
    """The buffer scale the bar's surface last asked for (1 until it asks)."""
    scale, surface = 1, None
    for obj, oid, message, args, sent in d.desk.trace():
        if sent and obj == "zwlr_layer_shell_v1" and message == "get_layer_surface":
            surface, scale = int(re.search(r"wl_surface@(\d+)", args)[1]), 1
        elif sent and obj == "wl_surface" and oid == surface and message == "set_buffer_scale":
            scale = int(args)
    return scale


def placed(d, outputs):
    """(output, the bar's desktop rect) once the bar shows on an output, else None."""
    rect, name = d.bar_rect(), bar_output(d)
    if not rect or name not in outputs:
        return None
    left, top = outputs[name][0][:2]
    return name, [rect[0] + left, rect[1] + top, rect[2] + left, rect[3] + top]


def wait_on(test, d, name, what=""):
    outputs = d.desk.sway.outputs()
    def there():
        if not d.running():
            test.fail(f"brivel ended with {d.desk.process.returncode}: {d.console()}")
        p = placed(d, outputs)
        return p if p and p[0] == name else None
    return e2e.wait_for(there, 30, f"the bar on {name} {what}")[1]


def settings(d, skin, pos, gen=None):
    skin.write(d.folder / "skins" / "t")
    e2e.write_ini(d.folder / "settings.ini", {"gen": {"skin": "t", "padding": "1", **(gen or {})},
                                              "pos": {k: str(v) for k, v in pos.items()}})


class Layouts(unittest.TestCase):
    # name, outputs, [pos], the output the bar is on, its left edge on the desktop
    ROWS = [
        ("side by side at different heights", SIDE_BY_SIDE, {"x": 1200}, "HEADLESS-2", 1200),
        ("one offset downwards", OFFSET_DOWN, {"x": 1200}, "HEADLESS-2", 1200),
        ("on the first where x is", SIDE_BY_SIDE, {"x": 400}, "HEADLESS-1", 400),
        ("stacked: the upper of the two", STACKED, {"x": 400}, "HEADLESS-2", 400),
        ("named: x from its left", SIDE_BY_SIDE, {"x": 100, "monitor": "HEADLESS-2"}, "HEADLESS-2", 1124),
        ("named but not there: the first", SIDE_BY_SIDE, {"x": 100, "monitor": "DP-9"}, "HEADLESS-1", 100),
    ]

    def test_the_strip_shows_at_the_top_of_its_output_and_the_pointer_brings_the_bar_down_there(self):
        for name, layout, pos, output, left in self.ROWS:
            with self.subTest(name), driver.Driver() as d:
                outputs = d.desk.layout(layout)
                skin = e2e.TestSkin()
                settings(d, skin, pos)
                d.move(300, outputs["HEADLESS-1"][0][1] + 300)  # away
                d.start()
                top = outputs[output][0][1]
                hidden = top - skin.size[1] + HANDLE
                rect = wait_on(self, d, output)
                self.assertEqual(rect[0], left)
                e2e.wait_for(lambda: placed(d, outputs)[1][1] == hidden, 30, "the bar hidden")
                strip = [left, top, left + skin.size[0], top + HANDLE]
                shell.assert_looks(self, d, strip, lambda x, y: skin.looks(x, y, left, hidden))
                d.move(left + 100, top + 1)
                e2e.wait_for(lambda: placed(d, outputs)[1][1] == top, 30, "the bar down on its output")
                self.assertTrue(d.running())


class SharedEdge(unittest.TestCase):
    def test_a_crossing_leaves_the_bar_up_and_a_rest_on_the_strip_brings_it_down(self):
        with driver.Driver() as d:
            outputs = d.desk.layout(STACKED)
            skin = e2e.TestSkin()
            settings(d, skin, {"x": 400, "monitor": "HEADLESS-1"}, {"dwell": "400"})
            d.move(500, 300)  # on the upper output
            d.start()
            hidden = 600 - skin.size[1] + HANDLE
            wait_on(self, d, "HEADLESS-1")
            e2e.wait_for(lambda: placed(d, outputs)[1][1] == hidden, 30, "the bar hidden")
            moves = d.move_log()
            # Down across the strip without a stop, and on below it.
            d.gesture(*(("move", 500, y) for y in (560, 590, 600, 601, 603, 610, 650, 700, 760)))
            d.move(500, 300)
            e2e.wait_for(lambda: d.desk.pointer() == (500, 300), 10, "the pointer back up")
            d.gesture(("wait", 800))  # twice the dwell: had it been armed to the end, it would have come
            self.assertEqual([top for _, top in moves.positions() if top != hidden - 600], [],
                             "the bar moved on a crossing")
            d.move(500, 601)  # and rests
            e2e.wait_for(lambda: placed(d, outputs)[1][1] == 600, 30, "the bar down after the rest")


class Following(unittest.TestCase):
    # A headless sway 1.7 cannot take an output away: it has no "output ... unplug", and fails to
    # commit "output ... disable" (its log: "Failed to commit output"), so its clients hear nothing.
    # A sway nested in another can: closing an output's window there removes the output, of which
    # the compositor tells clients with global_remove and by closing the layer surfaces on it.
    def test_the_named_output_coming_while_it_runs_takes_the_bar_from_the_first(self):
        with driver.Driver() as d:
            d.desk.layout({"HEADLESS-1": (0, 0, 1024, 768, 1)})
            skin = e2e.TestSkin()
            settings(d, skin, {"x": 100, "monitor": "HEADLESS-2"})
            d.move(300, 300)
            d.start()
            self.assertEqual(wait_on(self, d, "HEADLESS-1", "until its own comes")[0], 100)
            d.desk.layout(SIDE_BY_SIDE)
            self.assertEqual(wait_on(self, d, "HEADLESS-2", "once it has come")[0], 1124)
            self.assertTrue(d.running(), d.console())

    def test_its_output_gone_takes_it_to_the_other_and_one_coming_there_again_brings_it_back(self):
        # A nested sway's outputs are WL-1, WL-2, ..., never named again: the bar's is the one where
        # x is, the upper of two stacked, which an output coming to that place is again.
        upper, lower = (0, 0, 1024, 600, 1), (0, 600, 1024, 768, 1)
        with driver.Driver(nested=True) as d:
            outputs = d.desk.layout({"WL-1": lower, "WL-2": upper})
            skin = e2e.TestSkin()
            settings(d, skin, {"x": 400})
            d.move(700, 900)
            d.start()
            self.assertEqual(wait_on(self, d, "WL-2", "at first")[0], 400)
            d.desk.sway.close_output("WL-2")
            e2e.wait_for(lambda: "WL-2" not in d.desk.sway.outputs(), 30, "WL-2 to go")
            outputs = d.desk.follow_layout()
            self.assertEqual(wait_on(self, d, "WL-1", "once its output has gone")[0], 400)
            # Its strip at the top of that output, and the pointer brings it down there.
            hidden = 600 - skin.size[1] + HANDLE
            e2e.wait_for(lambda: placed(d, outputs)[1][1] == hidden, 30, "the bar hidden on WL-1")
            d.move(500, 601)
            e2e.wait_for(lambda: placed(d, outputs)[1][1] == 600, 30, "the bar down on WL-1")
            d.move(700, 900)
            d.desk.layout({"WL-1": lower, "WL-3": upper})
            self.assertEqual(wait_on(self, d, "WL-3", "once an output is there again")[0], 400)
            self.assertTrue(d.running(), d.console())

    def test_with_no_output_left_it_waits_for_one_and_shows_there(self):
        with driver.Driver(nested=True) as d:
            d.desk.layout({"WL-1": (0, 0, 1024, 768, 1)})
            skin = e2e.TestSkin()
            settings(d, skin, {"x": 100})
            d.move(700, 500)
            d.start()
            wait_on(self, d, "WL-1", "at first")
            d.desk.sway.close_output("WL-1")
            e2e.wait_for(lambda: not d.desk.sway.outputs(), 30, "WL-1 to go")
            e2e.wait_for(lambda: not d.trace.update().mapped, 30, "the bar's surface gone with it")
            self.assertTrue(d.running(), f"brivel ended with {d.desk.process.returncode}: {d.console()}")
            d.desk.layout({"WL-2": (0, 0, 1024, 768, 1)})
            self.assertEqual(wait_on(self, d, "WL-2", "once an output has come")[0], 100)
            self.assertEqual(d.console(), "", "what the bar said")


def device_shot(d, rect, scale):
    return e2e.stable_shot(lambda r: d.desk.screenshot(r, scale), rect, 10)


WHITE, BLACK = (250, 250, 250), (0, 0, 0)
UNDER = (90, 90, 90)  # the flat surface beneath the bar: what its soft pixels blend with
SOFT = {0: 96, 1: 160}  # the background's alpha 0 and 1 pixels in from its bottom edge (the rest opaque)


def detailed_skin(alpha=False):
    """The test skin with lines and dots one skin pixel wide, whose blocks show where a blur or a
    sample off by one would; with `alpha`, its bottom rows soft."""
    skin = e2e.TestSkin()
    skin.bg_patches = [(1, 1, 2, 27, WHITE), (2, 1, 3, 27, BLACK), (190, 0, 200, 1, WHITE),
                       (195, 26, 196, 27, WHITE)]
    skin.button_patches["play"] = [(3, 3, 4, 17, BLACK), (4, 10, 20, 11, WHITE)]
    if alpha:
        skin.bg_alpha = lambda x, y: SOFT.get(skin.size[1] - 1 - y, 255)
    return skin


def twice_skin():
    """The detailed skin with @2x pictures whose pixels are not blocks of the 1x ones: each 2x2
    block has a darker pixel at its bottom right, so that a block drawn from the 1x picture shows."""
    skin = detailed_skin()
    write_once = skin.write

    def write(folder):
        folder = write_once(folder)
        for path in list(folder.glob("*.bmp")):
            w, h, pixels = e2e.read_picture(path)
            e2e.write_bmp(path.with_name(path.stem + "@2x.bmp"), 2 * w, 2 * h,
                          lambda x, y, w=w, p=pixels: darker(p[(y // 2) * w + x // 2], x, y))
        return folder
    skin.write = write
    return skin


def darker(colour, x, y):
    return tuple(c // 2 for c in colour) if x % 2 and y % 2 else colour


def blend(colour, alpha, under=UNDER):
    return tuple(round((c * alpha + u * (255 - alpha)) / 255) for c, u in zip(colour, under))


def area_average(colour, x, y, device):
    """What device pixel (x, y) shows of skin pixels colour(sx, sy) at `device` device pixels per
    skin pixel: the skin pixels it covers, each by the area it covers (one, at a whole factor)."""
    def spans(v):
        lo, hi = v / device, (v + 1) / device
        return [(s, min(hi, s + 1) - max(lo, s)) for s in range(int(lo), int(math.ceil(hi - 1e-9)))]
    total, sums = 0, [0, 0, 0]
    for sy, wy in spans(y):
        for sx, wx in spans(x):
            for i, c in enumerate(colour(sx, sy)):
                sums[i] += c * wx * wy
            total += wx * wy
    return tuple(round(v / total) for v in sums)


def inner_pixels(width, height, device):
    """(x, y, skin x, skin y) of each device pixel wholly inside one skin pixel: at a fractional
    factor, those across an edge are a reduction's, or the compositor's, mix."""
    def inside(v):
        return int(v / device) == int((v + 1) / device - 1e-9)
    for y in range(height):
        if inside(y):
            for x in range(width):
                if inside(x):
                    yield x, y, int(x / device), int(y / device)


def mismatches(d, rect, scale, colour, device, tolerance):
    """((x, y), got, wanted) of each device pixel of the bar's logical `rect` on an output at `scale`
    that is not the area average of the picture colour(px, py) at `device` device pixels per pixel."""
    shot = device_shot(d, rect, scale)
    found = []
    for y in range(round(rect[3] * scale)):
        for x in range(round(rect[2] * scale) - round(rect[0] * scale)):
            got = shot.pixel(round(rect[0] * scale) + x, y)
            want = area_average(colour, x, y, device)
            if max(abs(g - w) for g, w in zip(got, want)) > tolerance:
                found.append(((x, y), got, want))
    return found


class Scales(unittest.TestCase):
    # name, the output's scale, [gen] scale, logical pixels per skin pixel, and once the bar runs
    # the output's scale (swaymsg output ... scale: its mode stays, its logical size halves) and the
    # logical pixels per skin pixel then, or None
    ROWS = [
        ("auto on a scale-1 output", 1, "auto", 1, None),
        ("auto on a scale-2 output", 2, "auto", 1, None),
        ("auto on a scale-1.5 output", 1.5, "auto", 1, None),
        ("fixed 2 on a scale-1 output", 1, "2", 2, None),
        # A fixed scale counts logical pixels, as x does: 1 (the absent key) keeps the bar's logical
        # size, now drawn at 2 device pixels a skin pixel instead of enlarged by the compositor.
        ("fixed 1 on a scale-2 output", 2, "1", 1, None),
        ("auto, the output rescaled to 2 while it runs", 1, "auto", 1, (2, 1)),
        ("fixed 1, the output rescaled to 2 while it runs", 1, "1", 1, (2, 1)),
    ]
    X = 100  # [pos] x: skin pixels, which scale too

    def start(self, d, scale, setting, logical, skin):
        outputs = d.desk.layout({"HEADLESS-1": (0, 0, 1024, 768, scale)})
        settings(d, skin, {"x": self.X}, {"scale": setting})
        left, width, height = (round(v * logical) for v in (self.X, skin.size[0], skin.size[1]))
        rect = [left, 0, left + width, height]
        d.move(left + 10, 5)  # on the bar: it stays down
        d.start(logical=logical)
        d.wait_bar()
        e2e.wait_for(lambda: d.bar_rect() == rect, 30, f"the bar {width}x{height} at {left}")
        return outputs, rect

    def test_blocks_of_device_pixels_and_a_press_at_each_buttons_scaled_centre(self):
        for name, scale, setting, logical, rescaled in self.ROWS:
            with self.subTest(name), driver.Driver() as d:
                skin = detailed_skin()
                player = d.player()
                _, rect = self.start(d, scale, setting, logical, skin)
                if rescaled:
                    d.desk.sway.msg("output", "HEADLESS-1", "scale", str(rescaled[0]))
                    d.desk.follow_layout()
                    scale, logical = rescaled
                    d.trace.ring = driver.ring([d.folder / "settings.ini"], logical)
                    rect = [self.X * logical, 0, (self.X + skin.size[0]) * logical, skin.size[1] * logical]
                    e2e.wait_for(lambda: d.bar_rect() == rect, 30, f"the bar placed again at {rect}")
                device = scale * logical  # device pixels per skin pixel
                # Blocks exact at a whole factor; at a fractional one each device pixel the area
                # average of the skin pixels under it (the compositor puts it on one of its own).
                tolerance = 0 if device == int(device) else 1
                found = []

                def right():
                    found[:] = mismatches(d, rect, scale, lambda sx, sy: skin.looks(sx, sy, 0)[0], device,
                                          tolerance)
                    return not found
                if not rescaled:
                    right()
                else:  # a rescale's picture comes a little after sway has said it is done
                    try:
                        e2e.wait_for(right, 30, "the bar at the new scale", 0.2)
                    except AssertionError:
                        pass  # what differs, below
                # The pixels are the bar's own, not the compositor's enlarging of a smaller picture:
                # its buffer is at the output's scale (or the viewport's exact size, fractional).
                whole = scale if scale == int(scale) else 1
                e2e.wait_for(lambda: buffer_scale(d) == whole, 30, f"the buffer scale {whole}")
                if found:
                    self.fail(f"{len(found)} device pixels differ, the first (at, got, wanted) {found[:5]}")
                for button in e2e.BUTTONS:
                    bx, by = skin.positions[button]
                    d.click(rect[0] + round((bx + skin.frame[0] / 2) * logical),
                            round((by + skin.frame[1] / 2) * logical))
                self.assertEqual(player.wait_received(len(e2e.BUTTONS)), list(e2e.BUTTONS))

    def test_a_skins_twice_pictures_show_pixel_for_pixel_at_2_and_reduced_at_1_5(self):
        for name, scale, setting, logical, rescaled in self.ROWS:
            if setting == "1" or scale * logical == 1 or rescaled:
                # The @2x set is drawn above scale 1, and not read at all where the scale is fixed
                # at 1 (blocks there, as the compositor enlarged the bar before); the rescale is the
                # blocks' test's.
                continue
            with self.subTest(name), driver.Driver() as d:
                skin = twice_skin()
                _, rect = self.start(d, scale, setting, logical, skin)
                device = scale * logical / 2  # device pixels per @2x pixel
                found = mismatches(d, rect, scale, lambda px, py: darker(skin.looks(px // 2, py // 2, 0)[0],
                                                                         px, py),
                                   device, 0 if device == int(device) else 1)
                if found:
                    self.fail(f"{len(found)} device pixels are not the @2x set's, the first (at, got, "
                              f"wanted) {found[:5]}")

    def test_soft_edges_stay_blended_at_every_scale(self):
        for name, scale, setting, logical, rescaled in self.ROWS:
            if rescaled:
                continue  # the blocks' test has it
            with self.subTest(name), driver.Driver() as d:
                skin = detailed_skin(alpha=True)
                d.desk.layout({"HEADLESS-1": (0, 0, 1024, 768, scale)})
                wayland_desk.catcher(d.desk, [0, 0, 1024, 768], UNDER)
                _, rect = self.start(d, scale, setting, logical, skin)
                device = scale * logical
                shot = device_shot(d, rect, scale)
                wrong = []
                for x, y, sx, sy in inner_pixels(round(rect[2] * scale) - round(rect[0] * scale),
                                                 round(rect[3] * scale), device):
                    edge = skin.size[1] - 1 - sy
                    if edge not in SOFT or not 8 <= sx < 190:  # the soft rows, away from the buttons
                        continue
                    want = blend(skin.looks(sx, sy, 0)[0], SOFT[edge])
                    got = shot.pixel(round(rect[0] * scale) + x, y)
                    if max(abs(g - w) for g, w in zip(got, want)) > 3:
                        wrong.append(((x, y), got, want))
                if wrong:
                    self.fail(f"{len(wrong)} soft pixels are not blended, the first {wrong[:5]}")


if __name__ == "__main__":
    unittest.main()
