"""The five buttons, clicked with a real pointer, against a stand-in player that logs commands."""
import os
import pathlib
import subprocess
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402

BAR_LEFT = 60
IDS = {"prev": 40044, "play": 40045, "pause": 40046, "stop": 40047, "next": 40048}


def wine_processes(desk):
    """{unix pid: command line} of the Wine processes of the desktop's session. A program that
    `wine` starts may run in a process of its own, apart from the one `wine` began as (a Wine
    with a 32-bit loader goes through start.exe)."""
    wanted = b"WINEPREFIX=" + str(desk.session.prefix).encode() + b"\0"
    found = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                proc = pathlib.Path("/proc", entry)
                if wanted in (proc / "environ").read_bytes():
                    found[int(entry)] = (proc / "cmdline").read_bytes().decode(errors="replace")
            except OSError:
                pass  # ended meanwhile
    return found


class Player:
    """The stand-in player in the desktop's session, with its log."""

    def __init__(self, desk, *options):
        self.desk = desk
        self.log = desk.session.dir / f"player-{time.monotonic_ns()}.log"
        self.process = desk.session.spawn(
            [os.environ["BRIVEL_PLAYER"], e2e.windows_path(self.log), *options],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        e2e.wait_for(lambda: self.log.exists() and "ready" in self.log.read_text(), 30, "the player")

    def end(self):
        """Kills the player's process, as a crash or the task manager would; its window goes with it."""
        self.process.kill()
        self.process.wait(timeout=30)
        mine = e2e.windows_path(self.log)
        e2e.wait_for(lambda: not any(mine in line for line in wine_processes(self.desk).values()), 30,
                     "the player's process to end")

    def lines(self):
        return self.log.read_text().splitlines()[1:]

    def commands(self):
        return [int(line.split()[0]) for line in self.lines() if line[0].isdigit()]

    def wait_commands(self, count):
        return e2e.wait_for(lambda: len(self.commands()) >= count and self.commands(), 30,
                            f"{count} commands at the player")


class Bar:
    def __init__(self, desk):
        self.desk = desk
        self.skin = e2e.TestSkin()
        self.skin.write(desk.app / "skins" / "t")
        e2e.write_ini(desk.app / "settings.ini",
                      {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": str(BAR_LEFT)}})
        desk.move(*self.centre("stop"))  # on the bar, so it stays shown
        desk.start()
        desk.wait_bar()

    def centre(self, name):
        left, top, right, bottom = self.skin.button_rect(name, BAR_LEFT)
        return (left + right) // 2, (top + bottom) // 2

    def colours(self, name):
        return self.desk.screenshot(self.skin.button_rect(name, BAR_LEFT)).colours(
            self.skin.button_rect(name, BAR_LEFT))

    def wait_frame(self, name, colour):
        e2e.wait_for(lambda: self.colours(name) == {colour}, 10, f"{name} showing {colour}")


class Buttons(unittest.TestCase):
    def test_every_button_and_every_mouse_button_sends_its_command_on_release(self):
        with e2e.Desktop() as desk:
            player = Player(desk)
            bar = Bar(desk)
            clicks = [("prev", 1), ("pause", 1), ("stop", 1), ("play", 1), ("next", 1),
                      ("play", 3), ("stop", 2)]
            for name, button in clicks:
                desk.click(*bar.centre(name), button=button)
            self.assertEqual(player.wait_commands(len(clicks)), [IDS[name] for name, _ in clicks])
            self.assertTrue(all(line.endswith(" 0") for line in player.lines()), player.lines())

    def test_a_held_button_shows_its_pressed_frame_and_sends_nothing_until_released(self):
        with e2e.Desktop() as desk:
            player = Player(desk)
            bar = Bar(desk)
            bar.wait_frame("play", e2e.NORMAL["play"])
            desk.press(*bar.centre("play"))
            bar.wait_frame("play", e2e.PRESSED["play"])
            self.assertEqual(player.commands(), [])
            desk.release()
            self.assertEqual(player.wait_commands(1), [IDS["play"]])
            bar.wait_frame("play", e2e.NORMAL["play"])

    def test_a_press_dragged_off_the_bar_still_sends_on_release(self):
        with e2e.Desktop() as desk:
            player = Player(desk)
            bar = Bar(desk)
            desk.press(*bar.centre("next"))
            bar.wait_frame("next", e2e.PRESSED["next"])
            desk.move(700, 500)
            desk.release()
            self.assertEqual(player.wait_commands(1), [IDS["next"]])

    def test_a_double_click_on_a_button_sends_twice_and_the_bar_stays(self):
        with e2e.Desktop() as desk:
            player = Player(desk)
            bar = Bar(desk)
            desk.double_click(*bar.centre("pause"))
            self.assertEqual(player.wait_commands(2), [IDS["pause"]] * 2)
            time.sleep(0.5)
            self.assertTrue(desk.running())
            self.assertIsNotNone(desk.bar())


if __name__ == "__main__":
    unittest.main()
