"""The five buttons, pressed with a real pointer, against a stand-in player that tells which
commands reached it."""
import time
import unittest

import shell
from shell import e2e

Driver = shell.driver()

BAR_LEFT = 60
AWAY = (700, 500)
# (button, mouse button): any mouse button presses a button, and the command goes on release.
CLICKS = [("prev", 1), ("pause", 1), ("stop", 1), ("play", 1), ("next", 1), ("play", 3), ("stop", 2)]


class Bar:
    def __init__(self, d):
        self.d = d
        self.skin = e2e.TestSkin()
        self.skin.write(d.folder / "skins" / "t")
        e2e.write_ini(d.folder / "settings.ini",
                      {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": str(BAR_LEFT)}})
        d.move(*self.centre("stop"))  # on the bar, so it stays shown
        d.start()
        d.wait_bar()

    def centre(self, name):
        return shell.centre(self.skin.button_rect(name, BAR_LEFT))

    def colours(self, name):
        rect = self.skin.button_rect(name, BAR_LEFT)
        return self.d.screenshot(rect).colours(rect)

    def wait_frame(self, name, colour):
        shell.wait_for(lambda: self.colours(name) == {colour}, 10, f"{name} showing {colour}")


class Buttons(unittest.TestCase):
    def setUp(self):
        self.d = self.enterContext(Driver())
        self.player = self.d.player()
        self.bar = Bar(self.d)

    def test_every_button_and_every_mouse_button_sends_its_command_on_release(self):
        for name, button in CLICKS:
            self.d.click(*self.bar.centre(name), button=button)
        self.assertEqual(self.player.wait_received(len(CLICKS)), [name for name, _ in CLICKS])

    def test_a_held_button_shows_its_pressed_frame_and_sends_nothing_until_released(self):
        self.bar.wait_frame("play", e2e.NORMAL["play"])
        self.d.press(*self.bar.centre("play"))
        self.bar.wait_frame("play", e2e.PRESSED["play"])
        time.sleep(self.d.GRACE)
        self.assertEqual(self.player.received(), [])
        self.d.release()
        self.assertEqual(self.player.wait_received(1), ["play"])
        self.bar.wait_frame("play", e2e.NORMAL["play"])

    def test_a_press_dragged_off_the_bar_still_sends_on_release(self):
        self.d.press(*self.bar.centre("next"))
        self.bar.wait_frame("next", e2e.PRESSED["next"])
        self.d.move(*AWAY)
        # The held button does not keep the bar: it sees the pointer away and goes up meanwhile.
        shell.wait_for(lambda: self.d.bar_rect()[1] < 0, 10, "the bar to slide up")
        self.assertEqual(self.player.received(), [])
        self.d.release()
        self.assertEqual(self.player.wait_received(1), ["next"])

    def test_each_release_while_two_mouse_buttons_are_held_sends_a_command(self):
        self.d.press(*self.bar.centre("pause"), button=1)
        self.d.gesture(("down", 3))
        self.d.release(1)
        self.assertEqual(self.player.wait_received(1), ["pause"])
        self.bar.wait_frame("pause", e2e.NORMAL["pause"])
        self.d.release(3)
        self.assertEqual(self.player.wait_received(2), ["pause", "pause"])

    def test_a_double_click_on_a_button_sends_twice_and_the_bar_stays(self):
        self.d.double_click(*self.bar.centre("pause"))
        self.assertEqual(self.player.wait_received(2), ["pause"] * 2)
        time.sleep(self.d.END_GRACE)
        self.assertTrue(self.d.running())
        self.assertIsNotNone(self.d.bar_rect())

    def test_the_wheel_presses_nothing(self):
        self.d.move(*self.bar.centre("play"))
        self.d.gesture(("down", 4), ("up", 4), ("down", 5), ("up", 5))
        self.d.click(*self.bar.centre("stop"))  # afterwards, so that anything sent before it shows
        self.assertEqual(self.player.wait_received(1), ["stop"])


if __name__ == "__main__":
    unittest.main()
