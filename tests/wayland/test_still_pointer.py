"""The surface moves under a pointer that does not: a Wayland bar hears of the pointer only from
the compositor, so what it takes as under the pointer must follow the slide, not the last motion.
And while the pointer is still, the bar costs nothing: no timer runs, nothing schedules it."""
import pathlib
import time
import unittest

import driver
from driver import shell
from wayland_desk import e2e

LEFT = 80
AWAY = (600, 500)
STILL = 1.0  # a hundred slide ticks' worth


def switches(pid):
    """How often the process has been scheduled off its CPU, by its own wait or not."""
    status = pathlib.Path(f"/proc/{pid}/status").read_text()
    fields = dict(line.split(":", 1) for line in status.splitlines())
    return int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])


class StillPointer(unittest.TestCase):
    def test_a_click_without_moving_after_the_slide_down_presses_the_button_now_under_it(self):
        with driver.Driver() as d:
            player = d.player()
            # Play reaches the bar's top row: the pointer on the strip is over it once the bar is down.
            skin = e2e.TestSkin(positions={"prev": (8, 4), "pause": (44, 4), "stop": (80, 4),
                                           "play": (116, 0), "next": (152, 4)})
            skin.write(d.folder / "skins" / "t")
            e2e.write_ini(d.folder / "settings.ini",
                          {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": LEFT}})
            d.move(*AWAY)
            d.start()
            d.wait_bar()
            shell.wait_top(d, 4 - 28)
            play = skin.button_rect("play", LEFT)
            d.move((play[0] + play[2]) // 2, 2)  # on the strip: the hidden bar's bottom rows
            shell.wait_top(d, 0)
            d.gesture(("click", 1))
            self.assertEqual(player.wait_received(1), ["play"])

    def test_the_bar_sleeps_while_the_pointer_is_still_shown_and_hidden(self):
        with driver.Driver() as d:
            d.player()  # a player on the bus, as on a desktop
            e2e.TestSkin().write(d.folder / "skins" / "t")
            e2e.write_ini(d.folder / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": LEFT}})
            d.move(LEFT + 40, 10)
            d.start()
            d.wait_bar()
            for where, top in (((LEFT + 40, 10), 0), (AWAY, 4 - 28)):
                d.move(*where)
                shell.wait_top(d, top)
                time.sleep(0.2)  # the slide's last tick
                before = switches(d.desk.process.pid)
                time.sleep(STILL)
                self.assertEqual(switches(d.desk.process.pid), before, f"it woke up with its top at {top}")
            # It is still awake to motion.
            d.move(LEFT + 40, 1)
            shell.wait_top(d, 0)


if __name__ == "__main__":
    unittest.main()
