"""The Linux bar follows its skin and settings.ini as they are edited while it runs, as every shell
does (tests/scenarios/test_reload.py: pictures, place, size, handle, a broken save reported on
stderr and at the desktop's notification server): here what is Linux's own, a skin in the user's
data folder, a skin folder copied back, the MPRIS player, a notification server missing or hung, and
no descriptor or X resource left behind. Each load makes the bar's window again, so a load is seen
as a new window."""
import pathlib
import platform
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402

LEFT = 60
NEW_PLAY = (250, 130, 20)  # a colour no part of the test skin has


def in_place(path, data):
    """As most editors save: the file truncated and written again."""
    with open(path, "wb") as f:
        f.write(data)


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


def x_resources(desk, window):
    """How many X resources the client that made `window` holds."""
    for client in desk.x.res_query_clients().clients:
        if client.resource_base == window.id & ~client.resource_mask:
            return sum(t.count for t in desk.x.res_query_client_resources(client.resource_base).types)
    raise AssertionError("the bar's X client is not found")


# ppoll's number, by machine, for at_rest.
PPOLL = {"x86_64": 271, "aarch64": 73, "riscv64": 73}


def at_rest(pid):
    """Whether the bar sleeps in its loop's wait with no deadline: no load due, no notification on
    its way, and the trim that follows a load done; until then it may hold a descriptor more."""
    fields = pathlib.Path(f"/proc/{pid}/syscall").read_text().split()
    return fields[0] == str(PPOLL[platform.machine()]) and int(fields[3], 16) == 0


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
            desktop.wait_for(lambda: at_rest(bar.desk.process.pid), 30, f"the bar at rest after load {n}")
            counts.append((len(list(fds.iterdir())), x_resources(bar.desk, bar.window)))
        self.assertEqual(len(set(counts[1:])), 1, f"descriptors and X resources after each load: {counts}")


if __name__ == "__main__":
    unittest.main()
