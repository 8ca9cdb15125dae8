"""Without skin.ini every key reads 1: each button's window sits at (1, 1), one frame wide. (What
the screen shows, on every shell, is in tests/scenarios/test_defaults.py.)"""
import unittest

from driver import e2e


class MissingSkinIni(unittest.TestCase):
    def test_every_button_container_is_at_1_1(self):
        with e2e.Desktop() as desk:
            skin = e2e.TestSkin(positions={name: (1, 1) for name in e2e.BUTTONS})
            skin.ini = None
            skin.write(desk.app / "skins" / "t")
            e2e.write_ini(desk.app / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": 30}})
            desk.move(30 + 100, 14)
            desk.start()
            self.assertEqual([b["relative"] for b in e2e.buttons(desk.wait_bar())], [[1, 1, 25, 21]] * 5)


if __name__ == "__main__":
    unittest.main()
