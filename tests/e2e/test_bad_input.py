"""A broken skin reported by a program at a drive's root: the path in the report box is the
drive's own. (The table of bad input every shell shares is tests/scenarios/test_bad_input.py.)"""
import unittest

from driver import Driver, e2e


class DriveRoot(unittest.TestCase):
    def test_a_missing_bitmap_is_named_from_the_drive_root(self):
        with Driver() as d:
            folder = e2e.TestSkin().write(d.folder / "skins" / "t")
            (folder / "next.bmp").unlink()
            e2e.write_ini(d.folder / "settings.ini", {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": "40"}})
            d.move(60, 10)
            d.desk.session.map_drive("x", d.folder)
            d.desk.start("X:\\brivel.exe")
            report = d.wait_report()
            self.assertFalse(d.bar_exists(), "a bar window exists under the report")
            self.assertEqual(report, ("brivel", "File not found: X:\\skins\\t\\next.bmp"))
            d.close_report(0)
            self.assertEqual(d.wait_exit(), 1)


if __name__ == "__main__":
    unittest.main()
