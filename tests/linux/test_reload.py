"""The Linux bar follows its skin and settings.ini as they are edited while it runs: a change to a file
it reads loads them again as at start (pictures, place, size, handle, player); a load that fails
leaves the bar as it was, with the report on stderr and at the desktop's notification server, and a
later good save loads. Each load makes the bar's window again, so a load is seen as a new window."""
import os
import pathlib
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402

LEFT = 60
SUMMARY = "brivel keeps the skin it shows"
NEW_PLAY = (250, 130, 20)  # a colour no part of the test skin has


def in_place(path, data):
    """As most editors save: the file truncated and written again."""
    with open(path, "wb") as f:
        f.write(data)


def renamed_over(path, data):
    """As careful editors save: a copy written beside the file and renamed over it."""
    copy = path.with_name("." + path.name + ".tmp")
    copy.write_bytes(data)
    os.replace(copy, path)


def skin_bytes(skin):
    """The files skin.write makes, by name."""
    with tempfile.TemporaryDirectory() as folder:
        skin.write(folder)
        return {p.name: p.read_bytes() for p in pathlib.Path(folder).iterdir()}


def ini_bytes(content):
    with tempfile.TemporaryDirectory() as folder:
        e2e.write_ini(pathlib.Path(folder) / "x.ini", content)
        return (pathlib.Path(folder) / "x.ini").read_bytes()


class Running:
    """The bar on a desktop of its own with the test skin t at x=LEFT, the pointer on the bar, and a
    stand-in notification server on the bus (unless told otherwise)."""

    def __init__(self, test, server=True):
        self.test = test
        self.desk = test.enterContext(desktop.Desktop())
        self.server = self.desk.own(desktop.NotificationServer(self.desk)) if server else None
        self.skin = e2e.TestSkin()
        self.folder = self.skin.write(self.desk.config / "skins" / "t")
        self.settings_file = self.desk.config / "settings.ini"
        self.settings = {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": str(LEFT)}}
        e2e.write_ini(self.settings_file, self.settings)
        self.desk.move(LEFT + 100, 14)
        self.desk.start()
        self.window = self.desk.wait_bar()

    def one_bar(self):
        shown = self.desk.windows(override_redirect=True)
        return shown[0] if len(shown) == 1 else None

    def wait_loaded(self, what):
        """The bar's window once it has been made again, after a load."""
        before = self.window.id
        self.window = desktop.wait_for(lambda: (w := self.one_bar()) and w.id != before and w, 30,
                                       f"the bar to load {what}")
        return self.window

    def assert_not_loaded(self):
        self.test.assertTrue(self.desk.running(), f"brivel ended: {self.desk.stderr()}")
        self.test.assertEqual(self.one_bar().id, self.window.id, "the bar loaded again")

    def assert_looks(self, skin, left, top=0):
        rect = [left - 8, 0, left + skin.size[0] + 8, max(top + skin.size[1], 0) + 8]
        shot = self.desk.stable_shot(rect)
        found = e2e.mismatches(shot, lambda x, y: skin.looks(x, y, left, top))
        if found:
            raise AssertionError(f"the screen differs from the skin at ({left}, {top}):\n"
                                 + e2e.describe(found))

    def save(self, name, data, way=in_place):
        way(self.folder / name if name != "settings.ini" else self.settings_file, data)

    def save_settings(self, **changes):
        for section, keys in changes.items():
            self.settings.setdefault(section, {}).update(keys)
        self.save("settings.ini", ini_bytes(self.settings))


def painted(skin, colour, button="play"):
    """The skin with the button's normal frame all in one colour."""
    skin.button_patches[button] = [(0, 0, skin.frame[0], skin.frame[1], colour)]
    return skin


# Longer than any load waits for the changes to settle, for what must not load.
SETTLED = 1.0


class Edits(unittest.TestCase):
    def test_a_buttons_bitmap_saved_either_way_shows_its_new_picture(self):
        bar = Running(self)
        bar.assert_looks(bar.skin, LEFT)
        for way, colour in ((in_place, NEW_PLAY), (renamed_over, (20, 130, 250))):
            with self.subTest(way.__name__):
                skin = painted(e2e.TestSkin(), colour)
                bar.save("play.bmp", skin_bytes(skin)["play.bmp"], way)
                bar.wait_loaded("the new play.bmp")
                bar.assert_looks(skin, LEFT)
        self.assertEqual(bar.desk.stderr(), "")

    def test_settings_and_skin_ini_move_and_resize_the_bar_and_keep_its_slide_sound(self):
        bar = Running(self)
        # Shown, the pointer still on it: a new x and size, and it stays shown.
        bar.save_settings(pos={"x": str(LEFT + 20)})
        bar.wait_loaded("x")
        self.assertEqual(desktop.rect(bar.window), [LEFT + 20, 0, LEFT + 220, 28])
        bar.assert_looks(bar.skin, LEFT + 20)
        bigger = e2e.TestSkin(size=(240, 34))
        for name, data in skin_bytes(bigger).items():
            if name in ("bg.bmp", "skin.ini"):
                bar.save(name, data, renamed_over)
        bar.wait_loaded("the bigger bg.bmp")
        bar.assert_looks(bigger, LEFT + 20)
        self.assertEqual(desktop.rect(bar.window), [LEFT + 20, 0, LEFT + 260, 34])

        # Hidden: a taller handle, and it is hidden at the new hidden top.
        bar.desk.move(600, 500)
        desktop.wait_for(lambda: desktop.rect(bar.window)[1] == 4 - 34, 30, "the bar to hide")
        bigger.ini["ops"]["handle"] = "10"
        bar.save("skin.ini", skin_bytes(bigger)["skin.ini"])
        bar.wait_loaded("the handle")
        desktop.wait_for(lambda: desktop.rect(bar.window)[1] == 10 - 34, 30, "the bar at its new hidden top")
        bar.assert_looks(bigger, LEFT + 20, 10 - 34)
        # It still comes down for the pointer.
        bar.desk.move(LEFT + 100, 1)
        desktop.wait_for(lambda: desktop.rect(bar.window)[1] == 0, 30, "the bar to come down")

        # Hidden, moved under the pointer: it comes down where it now is.
        bar.desk.move(LEFT + 400, 300)
        desktop.wait_for(lambda: desktop.rect(bar.window)[1] == 10 - 34, 30, "the bar to hide")
        bar.desk.move(LEFT + 400, 2)  # beside the bar, near where it is going
        bar.save_settings(pos={"x": str(LEFT + 350)})
        bar.wait_loaded("x under the pointer")
        desktop.wait_for(lambda: desktop.rect(bar.window)[:2] == [LEFT + 350, 0], 30, "the bar to come down")
        self.assertEqual(bar.desk.stderr(), "")

    def test_a_new_skin_named_in_the_settings_is_loaded_and_followed(self):
        bar = Running(self)
        other = e2e.TestSkin(size=(180, 30))
        other_folder = other.write(bar.desk.data / "skins" / "u")  # from the user's data folder
        bar.save_settings(gen={"skin": "u"})
        bar.wait_loaded("the skin u")
        bar.assert_looks(other, LEFT)
        # The skin of before is no longer heard; the new one is.
        bar.save("play.bmp", skin_bytes(painted(e2e.TestSkin(), NEW_PLAY))["play.bmp"])
        time.sleep(SETTLED)
        bar.assert_not_loaded()
        painted(other, NEW_PLAY, "next")
        in_place(other_folder / "next.bmp", skin_bytes(other)["next.bmp"])
        bar.wait_loaded("u's next.bmp")
        bar.assert_looks(other, LEFT)

    def test_a_skin_folder_deleted_and_copied_back_is_still_followed(self):
        bar = Running(self)
        copy = bar.desk.dir / "copy"
        painted(e2e.TestSkin(), NEW_PLAY).write(copy)
        shutil.rmtree(bar.folder)
        shutil.copytree(copy, bar.folder)
        bar.wait_loaded("the skin copied back")
        bar.assert_looks(painted(e2e.TestSkin(), NEW_PLAY), LEFT)
        bar.save("play.bmp", skin_bytes(e2e.TestSkin())["play.bmp"])
        bar.wait_loaded("an edit after the copy")
        bar.assert_looks(e2e.TestSkin(), LEFT)

    def test_a_new_player_setting_is_taken(self):
        bar = Running(self)
        players = {name: bar.desk.own(desktop.Player(bar.desk, name)) for name in ("alpha", "beta")}
        bar.save_settings(mpris={"player": "alpha"})
        bar.wait_loaded("player=alpha")
        play = e2e.TestSkin().button_rect("play", LEFT)
        bar.desk.click((play[0] + play[2]) // 2, (play[1] + play[3]) // 2)
        self.assertEqual(players["alpha"].wait_calls(1), ["Play"])
        bar.save_settings(mpris={"player": "beta"})
        bar.wait_loaded("player=beta")
        bar.desk.click((play[0] + play[2]) // 2, (play[1] + play[3]) // 2)
        self.assertEqual(players["beta"].wait_calls(1), ["Play"])
        self.assertEqual(players["alpha"].calls(), ["Play"])


def bad_number(bar, key="prevX"):
    """skin.ini with a number that is not one; the report it gives."""
    ini = {section: dict(keys) for section, keys in bar.skin.ini.items()}
    ini["pos"][key] = "abc"
    bar.save("skin.ini", ini_bytes(ini))
    return f'Type mismatch in {bar.folder}/skin.ini, section [pos], key {key} = "abc": not a number.'


def moved_buttons(bar):
    """skin.ini fixed with every button 2 pixels lower."""
    bar.skin.positions = {name: (x, y + 2) for name, (x, y) in bar.skin.positions.items()}
    for name, (x, y) in bar.skin.positions.items():
        b = e2e.button_table.BY_NAME[name]
        bar.skin.ini["pos"][b.key_x], bar.skin.ini["pos"][b.key_y] = str(x), str(y)
    bar.save("skin.ini", ini_bytes(bar.skin.ini))


def truncated_bg(bar):
    bar.save("bg.bmp", skin_bytes(bar.skin)["bg.bmp"][:2000])
    return f"Invalid picture: {bar.folder}/bg.bmp: the pixel data runs past the end of the file ("


def striped_bg(bar):
    """bg.bmp fixed with a light stripe along its top."""
    bar.skin.bg_patches = [(0, 0, bar.skin.size[0], 2, (200, 200, 200))]
    bar.save("bg.bmp", skin_bytes(bar.skin)["bg.bmp"], renamed_over)


def bad_x(bar):
    bar.save_settings(pos={"x": "12abc"})
    return f'Type mismatch in {bar.settings_file}, section [pos], key x = "12abc": not a number.'


def new_x(bar):
    bar.save_settings(pos={"x": str(LEFT + 10)})


def missing_skin(bar):
    bar.save_settings(gen={"skin": "gone"})
    return f"File not found: {bar.desk.config}/skins/gone/bg.bmp"


def skin_made(bar):
    """The missing skin made: copied into the skins folder under its name in one rename."""
    made = bar.desk.config / "skins" / ".gone.tmp"
    bar.skin = painted(e2e.TestSkin(size=(180, 30)), NEW_PLAY)
    bar.folder = bar.skin.write(made).rename(made.with_name("gone"))


class Failures(unittest.TestCase):
    # Each break, and the fix after it: the fix changes what shows, so that its load is seen. The
    # skin missing is looked for where the load that failed looked: the bar listens there too.
    STEPS = ((bad_number, moved_buttons), (truncated_bg, striped_bg), (bad_x, new_x),
             (missing_skin, skin_made))

    def test_a_load_that_fails_keeps_the_skin_and_reports_until_a_good_save(self):
        bar = Running(self)
        for n, (broken, fix) in enumerate(self.STEPS, 1):
            with self.subTest(broken.__name__):
                left = int(bar.settings["pos"]["x"])  # where it is shown
                report = broken(bar)
                lines = desktop.wait_for(lambda: len(bar.desk.stderr().splitlines()) >= n
                                         and bar.desk.stderr().splitlines(), 30, "the report on stderr")
                self.assertEqual(len(lines), n, lines)
                self.assertTrue(lines[-1].startswith("brivel: " + report), lines[-1])
                app, replaces, summary, body = bar.server.wait_received(n)[-1]
                self.assertEqual((app, summary, body), ("brivel", SUMMARY, lines[-1][len("brivel: "):]))
                self.assertEqual(replaces, str(n - 1))  # the notification before it, replaced
                bar.assert_not_loaded()
                bar.assert_looks(bar.skin, left)

                fix(bar)
                bar.wait_loaded("the fixed skin")
                bar.assert_looks(bar.skin, int(bar.settings["pos"]["x"]))
        self.assertEqual(len(bar.desk.stderr().splitlines()), len(self.STEPS), bar.desk.stderr())

    def test_no_notification_server_or_a_hung_one_holds_nothing_up(self):
        for case in ("no server", "a hung server"):
            with self.subTest(case):
                bar = Running(self, server=case != "no server")
                if bar.server:
                    bar.server.hang()
                for attempt in range(2):  # twice: the first notification's fate holds up no other
                    report = bad_number(bar, ("prevX", "nextY")[attempt])
                    desktop.wait_for(lambda: bar.desk.stderr().count("brivel: " + report) == 1, 30,
                                     "the report on stderr")
                    bar.desk.move(600, 500)
                    desktop.wait_for(lambda: desktop.rect(bar.window)[1] == 4 - 28, 30, "the bar to hide")
                    bar.desk.move(LEFT + 100, 1)
                    desktop.wait_for(lambda: desktop.rect(bar.window)[1] == 0, 30, "the bar to come down")
                moved_buttons(bar)
                bar.wait_loaded("the fixed skin.ini")
                bar.assert_looks(bar.skin, LEFT)


def x_resources(desk, window):
    """How many X resources the client that made `window` holds."""
    for client in desk.x.res_query_clients().clients:
        if client.resource_base == window.id & ~client.resource_mask:
            return sum(t.count for t in desk.x.res_query_client_resources(client.resource_base).types)
    raise AssertionError("the bar's X client is not found")


class Leaks(unittest.TestCase):
    def test_many_loads_and_failures_leave_no_descriptor_or_x_resource_behind(self):
        bar = Running(self)
        fds = pathlib.Path(f"/proc/{bar.desk.process.pid}/fd")
        counts = []
        for n in range(1, 25):
            if n % 6 == 0:  # now and then a load that fails first
                bad_number(bar)
                desktop.wait_for(lambda: bar.desk.stderr().count("\n") == n // 6, 30, "the report")
                bar.save("skin.ini", ini_bytes(bar.skin.ini))
            else:
                painted(bar.skin, (n, 9, 9))
                bar.save("play.bmp", skin_bytes(bar.skin)["play.bmp"])
            bar.wait_loaded(f"load {n}")
            bar.assert_looks(bar.skin, LEFT)
            counts.append((len(list(fds.iterdir())), x_resources(bar.desk, bar.window)))
        self.assertEqual(len(set(counts[1:])), 1, f"descriptors and X resources after each load: {counts}")


if __name__ == "__main__":
    unittest.main()
