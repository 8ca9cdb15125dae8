"""Skins and settings as they come from the wild: bitmaps of every kind show as an image viewer
shows them, and unusual but good INI files are read as the Windows bar reads them."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402

LEFT = 40


class BitmapKinds(unittest.TestCase):
    """Each of the six bitmaps in another kind, two bars for the kinds (16-bit ones hold none of the
    test skin's colours); with see-through pixels and pressed frames."""
    BARS = ({"bg": "rgb24-top-down", "prev": "pal1", "pause": "rle4", "stop": "rle8", "play": "core8",
             "next": "rgb32-fields-v5"},
            {"bg": "rle4", "prev": "pal4", "pause": "core24", "stop": "pal8", "play": "rgb24", "next": "rle8"})

    def test_the_screen_shows_every_kind_exactly_and_each_held_frame(self):
        for kinds in self.BARS:
            with self.subTest(kinds=kinds), desktop.Desktop() as desk:
                skin = e2e.TestSkin()
                skin.kinds = dict(kinds)
                skin.bg_patches += [(184, 0, 200, 28, e2e.MAGENTA), (0, 0, 3, 3, (255, 255, 255))]
                skin.button_patches["stop"] += [(0, 0, 6, 6, e2e.MAGENTA)]
                skin.button_patches["play"] += [(18, 0, 24, 6, e2e.MAGENTA)]
                skin.write(desk.config / "skins" / "t")
                e2e.write_ini(desk.config / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": LEFT}})
                desk.move(LEFT + 190, 14)
                desk.start()
                desk.wait_bar()
                rect = [0, 0, LEFT + 240, 40]
                found = e2e.mismatches(desk.stable_shot(rect), lambda x, y: skin.looks(x, y, LEFT))
                if found:
                    self.fail("the screen differs from the skin:\n" + e2e.describe(found))
                for name in e2e.BUTTONS:
                    box = skin.button_rect(name, LEFT)
                    desk.press(box[2] - 3, box[3] - 3)
                    desktop.wait_for(lambda: desk.screenshot(box).colours(box) == {e2e.PRESSED[name]}, 10,
                                     f"{name}'s pressed frame ({kinds[name]})")
                    desk.release()
                    desk.move(LEFT + 190, 14)


class UnusualSettings(unittest.TestCase):
    """settings.ini as bytes that the Windows bar reads without complaint: the bar shows at LEFT."""
    CASES = {
        "utf16_with_its_mark": f"[gen]\r\nskin=t\r\n[pos]\r\nx={LEFT}\r\n".encode("utf-16"),
        "lf_line_endings": f"[gen]\nskin=t\n[pos]\nx={LEFT}\n".encode(),
        "duplicate_keys_the_first_wins": f"[gen]\r\nskin=t\r\n[pos]\r\nx={LEFT}\r\nx=300\r\n"
                                         f"[gen]\r\nskin=nosuch\r\n".encode(),
        "spaces_around_the_number": f"[gen]\r\nskin=t\r\n[pos]\r\nx =  {LEFT}  \r\n".encode(),
        "section_names_in_capitals": f"[GEN]\r\nskin=t\r\n[Pos]\r\nX={LEFT}\r\n".encode(),
        "a_quoted_value": f"[gen]\r\nskin=\"t\"\r\n[pos]\r\nx='{LEFT}'\r\n".encode(),
        # Cut to 254 characters: the zeros and the number, not the letters after it.
        "a_long_value_is_cut": ("[gen]\r\nskin=t\r\n[pos]\r\nx=" + "0" * 252 + f"{LEFT}junk\r\n").encode(),
    }

    def test_each_shows_the_bar_where_it_says(self):
        for name, content in self.CASES.items():
            with self.subTest(name), desktop.Desktop() as desk:
                e2e.TestSkin().write(desk.config / "skins" / "t")
                (desk.config / "settings.ini").write_bytes(content)
                desk.move(LEFT + 38, 14)
                desk.start()
                self.assertEqual(desktop.rect(desk.wait_bar())[:2], [LEFT, 0])


if __name__ == "__main__":
    unittest.main()
