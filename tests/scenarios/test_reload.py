"""The bar follows its skin and settings.ini as they are edited while it runs, on every shell: a save
loads them again as at start, whatever it changes (pictures, place, size, handle, the skin named); a
load that fails leaves the bar as it was, running and sliding, and reports what the start-up would
(each shell in its own way: wait_reload_report); a later good save loads. (What one shell alone
says of a load stays with it: tests/e2e/test_reload.py, tests/linux/test_reload.py,
tests/wayland/test_reload.py.)"""
import copy
import os
import tempfile
import time
import unittest

import shell
from shell import e2e

Driver = shell.driver()

LEFT = 60
AWAY = (700, 500)
NEW_PLAY = (250, 130, 20)  # a colour no part of the test skin has
DEADLINE = 30  # a load comes kQuietMs after the last change; this is for a machine busy with others
# Longer than any load waits for the changes to settle, for what must not load.
SETTLED = 1.0


def in_place(path, data):
    """As most editors save: the file truncated and written again."""
    with open(path, "wb") as f:
        f.write(data)


def renamed_over(path, data, copy_name=None):
    """As careful editors save: a copy written beside the file and renamed over it."""
    copy_path = path.with_name(copy_name or "." + path.name + ".tmp")
    copy_path.write_bytes(data)
    os.replace(copy_path, path)


def renamed_from_tmp(path, data):
    """The copy named as some editors name it: play.tmp for play.bmp."""
    renamed_over(path, data, path.stem + ".tmp")


def painted(skin, colour, button="play"):
    """The skin with the button's normal frame all in one colour."""
    skin.button_patches[button] = [(0, 0, skin.frame[0], skin.frame[1], colour)]
    return skin


class Running:
    """The bar with the test skin t at x=LEFT, the pointer on it (or at `pointer`)."""

    def __init__(self, test, pointer=(LEFT + 100, 14)):
        self.test = test
        self.d = test.enterContext(Driver())
        self.skin = e2e.TestSkin()
        self.skins = self.d.folder / "skins"
        self.folder = self.skin.write(self.skins / "t")
        self.settings_file = self.d.folder / "settings.ini"
        self.settings = {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": str(LEFT)}}
        e2e.write_ini(self.settings_file, self.settings)
        self.d.move(*pointer)
        self.d.start()
        self.d.wait_bar()

    def left(self):
        return int(self.settings["pos"]["x"])

    def file(self, name):
        """The bytes skin.write makes of one of the skin's files."""
        with tempfile.TemporaryDirectory() as scratch:
            return (self.skin.write(scratch) / name).read_bytes()

    def save(self, name, data=None, way=in_place):
        """One file of the skin, by default as the skin has it now."""
        way(self.folder / name, self.file(name) if data is None else data)

    def save_settings(self, **changes):
        for section, keys in changes.items():
            self.settings.setdefault(section, {}).update(keys)
        e2e.write_ini(self.settings_file, self.settings)

    def assert_looks(self, skin=None, left=None, top=0):
        """The top of the screen, once settled, is the skin at (left, top) and nothing else."""
        skin, left = skin or self.skin, self.left() if left is None else left
        rect = [0, 0, left + skin.size[0] + 40, max(top + skin.size[1], 0) + 10]
        shell.assert_looks(self.test, self.d, rect, lambda x, y: skin.looks(x, y, left, top), DEADLINE)

    def wait_rect(self, rect, what):
        """Waits for the bar's rect to begin with `rect`: its left, or more."""
        return shell.wait_for(lambda: (self.d.bar_rect() or [])[:len(rect)] == rect, DEADLINE, what)

    def wait_top(self, top):
        return shell.wait_top(self.d, top, DEADLINE)

    def centre(self, name):
        return shell.centre(self.skin.button_rect(name, self.left()))


class Edits(unittest.TestCase):
    def test_a_buttons_picture_saved_any_way_shows(self):
        bar = Running(self)
        bar.assert_looks()
        ways = ((in_place, NEW_PLAY), (renamed_over, (20, 130, 250)), (renamed_from_tmp, (90, 20, 160)))
        for way, colour in ways:
            with self.subTest(way.__name__):
                painted(bar.skin, colour)
                bar.save("play.bmp", way=way)
                bar.assert_looks()
        self.assertTrue(bar.d.running())
        self.assertFalse(bar.d.report_shown())
        self.assertIn(bar.d.console(), ("", None))

    def test_a_new_x_moves_the_bar_and_the_new_skin_it_names_loads_and_is_followed(self):
        bar = Running(self, pointer=(LEFT + 150, 2))  # over the bar where it is and where it goes
        bar.save_settings(pos={"x": str(LEFT + 100)})
        bar.wait_rect([LEFT + 100], "the bar at its new x")
        bar.assert_looks()

        # Another skin: taller, its buttons elsewhere.
        other = e2e.TestSkin(size=(240, 40),
                             positions={n: (10 + 44 * i, 12) for i, n in enumerate(e2e.BUTTONS)})
        other.bg_patches.append((0, 0, 240, 6, (20, 90, 60)))
        other_folder = other.write(bar.skins / "o")
        bar.save_settings(gen={"skin": "o"}, pos={"x": str(LEFT)})
        bar.wait_rect([LEFT, 0, LEFT + 240, 40], "the other skin's bar")
        bar.assert_looks(other)
        # The skin of before is no longer heard; the new one is.
        painted(bar.skin, NEW_PLAY)
        painted(bar.skin, NEW_PLAY, "stop")
        bar.save("play.bmp")
        bar.save("stop.bmp")
        time.sleep(SETTLED)
        self.assertTrue(bar.d.running())
        bar.assert_looks(other)
        painted(other, (90, 20, 160), "next")
        bar.skin, bar.folder = other, other_folder
        bar.save("next.bmp")
        bar.assert_looks()

    def test_the_skin_folder_replaced_by_a_copy_renamed_into_its_place_shows_and_is_followed(self):
        # As some editors and sync tools save a folder: the old one renamed away, the new one in.
        bar = Running(self)
        bar.assert_looks()
        painted(bar.skin, NEW_PLAY)
        new = bar.skin.write(bar.skins / ".t.new")
        bar.folder.rename(bar.skins / "t.old")
        new.rename(bar.folder)
        bar.assert_looks()
        painted(bar.skin, (90, 20, 160))
        bar.save("play.bmp")
        bar.assert_looks()
        self.assertFalse(bar.d.report_shown())


class SlidesCarryOver(unittest.TestCase):
    def test_settings_and_skin_ini_move_and_resize_the_bar_and_keep_its_slide_sound(self):
        bar = Running(self)
        # Shown, the pointer still on it: a new x and size, and it stays shown.
        bar.save_settings(pos={"x": str(LEFT + 20)})
        bar.wait_rect([LEFT + 20, 0, LEFT + 220, 28], "the bar at x")
        bar.assert_looks()
        bar.skin = e2e.TestSkin(size=(240, 34))
        for name in ("bg.bmp", "skin.ini"):
            bar.save(name, way=renamed_over)
        bar.wait_rect([LEFT + 20, 0, LEFT + 260, 34], "the bigger bar")
        bar.assert_looks()

        # Hidden: a taller handle, and it is hidden at the new hidden top, and stays there.
        bar.d.move(*AWAY)
        bar.wait_top(4 - 34)
        bar.skin.ini["ops"]["handle"] = "10"
        bar.save("skin.ini")
        bar.wait_top(10 - 34)
        bar.assert_looks(top=10 - 34)
        time.sleep(0.5)  # a few poll ticks: it stays
        self.assertEqual(bar.d.bar_rect()[1], 10 - 34)
        # It still comes down for the pointer, on the new, taller strip.
        bar.d.move(LEFT + 100, 8)
        bar.wait_top(0)
        self.assertIn(bar.d.console(), ("", None))

    def test_a_hidden_bar_moved_under_the_pointer_comes_down_where_it_now_is(self):
        bar = Running(self, pointer=AWAY)
        if not bar.d.SEES_A_STILL_POINTER:
            self.skipTest("this shell's bar hears of the pointer only as it moves")
        bar.wait_top(4 - 28)
        bar.d.move(LEFT + 400, 2)  # beside the bar, near where it is going
        time.sleep(SETTLED)
        self.assertEqual(bar.d.bar_rect()[1], 4 - 28)
        bar.save_settings(pos={"x": str(LEFT + 350)})
        bar.wait_rect([LEFT + 350, 0], "the bar to come down")
        self.assertIn(bar.d.console(), ("", None))

    def test_a_shown_bar_stays_shown_while_the_pointer_is_near(self):
        bar = Running(self, pointer=(LEFT + 10, 14))  # the background left of the first button
        painted(bar.skin, NEW_PLAY, "prev")
        bar.save("prev.bmp")
        bar.assert_looks()
        time.sleep(0.5)
        self.assertEqual(bar.d.bar_rect()[1], 0)
        # A new x leaves the pointer far from the bar: it slides up from where it is.
        bar.save_settings(pos={"x": str(LEFT + 400)})
        bar.wait_top(4 - 28)
        self.assertEqual(bar.d.bar_rect()[0], LEFT + 400)


# Each break: what it does, and the report it gives, where {skin} and {skins} are the skin's folder
# and the skins folder each with a separator after it, {settings} settings.ini's path, {sep} a
# separator and "..." any text. Each fix after it changes what shows, so that its load is seen.
def bad_number(bar):
    ini = copy.deepcopy(bar.skin.ini)
    ini["pos"]["prevX"] = "abc"
    e2e.write_ini(bar.folder / "skin.ini", ini)
    return 'Type mismatch in {skin}skin.ini, section [pos], key prevX = "abc": not a number.'


def moved_buttons(bar):
    """skin.ini fixed with every button 2 pixels lower."""
    bar.skin.positions = {name: (x, y + 2) for name, (x, y) in bar.skin.positions.items()}
    for name, (x, y) in bar.skin.positions.items():
        bar.skin.ini["pos"][name + "X"], bar.skin.ini["pos"][name + "Y"] = str(x), str(y)
    bar.save("skin.ini")


def cut_bg(bar):
    good = bar.file("bg.bmp")
    bar.save("bg.bmp", good[:len(good) // 2])
    return "Invalid picture: {skin}bg.bmp: the pixel data runs past the end of the file (..."


def striped_bg(bar):
    """bg.bmp fixed with a light stripe along its top."""
    bar.skin.bg_patches = [(0, 0, bar.skin.size[0], 2, (200, 200, 200))]
    bar.save("bg.bmp", way=renamed_over)


def empty_play(bar):
    bar.save("play.bmp", b"")
    return "Invalid picture: {skin}play.bmp: the file is empty"


def play_again(bar):
    painted(bar.skin, (20, 130, 250))
    bar.save("play.bmp")


def bad_x(bar):
    bar.save_settings(pos={"x": "12abc"})
    return 'Type mismatch in {settings}, section [pos], key x = "12abc": not a number.'


def new_x(bar):
    bar.save_settings(pos={"x": str(LEFT + 10)})


def missing_skin(bar):
    bar.save_settings(gen={"skin": "gone"})
    return "File not found: {skins}gone{sep}bg.bmp"


def skin_made(bar):
    """The missing skin made: copied into the skins folder under its name in one rename. It is
    looked for where the load that failed looked: the bar listens there too."""
    made = bar.skins / ".gone.tmp"
    bar.skin = painted(e2e.TestSkin(size=(180, 30)), NEW_PLAY)
    bar.folder = bar.skin.write(made).rename(made.with_name("gone"))


class BrokenSaves(unittest.TestCase):
    STEPS = ((bad_number, moved_buttons), (cut_bg, striped_bg), (empty_play, play_again), (bad_x, new_x),
             (missing_skin, skin_made))

    def test_a_load_that_fails_keeps_the_skin_and_reports_until_a_good_save(self):
        bar = Running(self)
        player = bar.d.player()
        d = bar.d
        sep = d.SEP
        for n, (broken, fix) in enumerate(self.STEPS, 1):
            with self.subTest(broken.__name__):
                shown, left, rect = copy.deepcopy(bar.skin), bar.left(), d.bar_rect()
                # Broken together with a new picture, which must not show: nothing of a failed load does.
                painted(bar.skin, (n * 40, 200, 90))
                bar.save("play.bmp")
                pattern = broken(bar).format(skin=d.shown_path(bar.folder) + sep,
                                             skins=d.shown_path(bar.skins) + sep,
                                             settings=d.shown_path(bar.settings_file), sep=sep)
                report = d.wait_reload_report(n)
                self.assertEqual(report.title, "brivel")
                self.assertTrue(shell.matches(pattern, report.text), f"{report.text!r}, not {pattern!r}")
                self.assertTrue(d.running())
                self.assertEqual(d.bar_rect(), rect)
                bar.assert_looks(shown, left)
                # The report holds nothing up: the bar slides away and back, and its buttons work.
                d.move(*AWAY)
                bar.wait_top(4 - shown.size[1])
                d.move(left + 20, 1)
                bar.wait_top(0)
                sent = len(player.received())
                d.click(*shell.centre(shown.button_rect("next", left)))
                self.assertEqual(player.wait_received(sent + 1)[sent:], ["next"])

                fix(bar)
                bar.assert_looks()
                if d.RELOAD_REPORT_SHOWS:
                    shell.wait_for(lambda: not d.report_shown(), DEADLINE, "the report to go")
        # Still followed after the last fix; and no report beyond the breaks'.
        painted(bar.skin, (90, 20, 160))
        bar.save("play.bmp")
        bar.assert_looks()
        if (console := d.console()) is not None:
            self.assertEqual(len(console.splitlines()), len(self.STEPS), console)


if __name__ == "__main__":
    unittest.main()
