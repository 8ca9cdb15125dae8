"""The bar never takes the keyboard focus: under a window manager, with a window of the user's focused,
the bar starts, comes down and has each of its buttons clicked, and the user's typing still goes to
that window after each click."""
import time
import unittest

import shell
from shell import e2e, wait_top

Driver = shell.driver()

BAR_LEFT = 60
SKIN = e2e.TestSkin()
HIDDEN_TOP = int(SKIN.ini["ops"]["handle"]) - SKIN.size[1]
AWAY = (300, 650)  # off the bar, its margin and the focused window


class Focus(unittest.TestCase):
    def setUp(self):
        self.d = self.enterContext(Driver(window_manager=True))
        self.player = self.d.player()
        SKIN.write(self.d.folder / "skins" / "t")
        e2e.write_ini(self.d.folder / "settings.ini",
                      {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": str(BAR_LEFT)}})

    def assert_focus(self, mine, after):
        focus = self.d.focused()
        self.assertTrue(focus)
        wrong = {what: name for what, name in focus.items() if name != mine}
        self.assertFalse(wrong, f"after {after}, the focus is not on {mine!r}: {wrong}")

    def test_the_focus_stays_where_the_user_put_it(self):
        mine = self.d.focus_window()
        self.d.move(*AWAY)
        self.d.start()
        wait_top(self.d, HIDDEN_TOP)
        time.sleep(self.d.GRACE)
        self.assert_focus(mine, "the bar's start")
        for count, name in enumerate(e2e.BUTTONS, 1):
            centre = shell.centre(SKIN.button_rect(name, BAR_LEFT))
            self.d.move(centre[0], 1)  # the strip: the bar comes down
            wait_top(self.d, 0)
            self.d.click(*centre)
            self.assertEqual(self.player.wait_received(count), list(e2e.BUTTONS[:count]))
            time.sleep(self.d.GRACE)
            self.assert_focus(mine, f"a click on the {name} button")
            self.d.move(*AWAY)
            wait_top(self.d, HIDDEN_TOP)


if __name__ == "__main__":
    unittest.main()
