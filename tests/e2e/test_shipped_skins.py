"""Every colour-key skin shipped in skins/ puts up the bar it draws: the background's size, no
report, each pixel where the files put it, and when hidden exactly its handle's rows left on screen.
Alpha skins are blended with what lies beneath, which this colour-for-colour reading of the files
cannot say: test_alpha checks how the bar draws them, on a skin made for it; here check must say
they are alpha skins and find nothing, and test_skin_tool keeps their preview pictures current."""
import configparser
import os
import pathlib
import shutil
import struct
import sys
import unittest

from PIL import Image

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402

SKINS = pathlib.Path(__file__).resolve().parents[2] / "skins"
LEFT = 40
AWAY = (600, 500)


def has_alpha(path):
    """Whether a BMP is a 32-bit one whose alpha (the fourth byte, or the V3+ header's alpha mask)
    is neither all 0 nor all 255: what makes a skin an alpha skin."""
    data = path.read_bytes()
    offset, = struct.unpack_from("<I", data, 10)
    header, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if bits != 32:
        return False
    mask = 0xFF000000 if compression == 0 else 0
    if compression == 3 and header >= 56:
        mask, = struct.unpack_from("<I", data, 14 + 52)
    if not mask:
        return False
    shift = (mask & -mask).bit_length() - 1
    alphas = {(struct.unpack_from("<I", data, offset + 4 * i)[0] & mask) >> shift
              for i in range(width * abs(height))}
    return alphas not in ({0}, {mask >> shift})


def rows(path):
    with Image.open(path) as image:
        rgb = image.convert("RGB")
        data = list(rgb.getdata())
    w, h = rgb.size
    return w, h, [data[y * w:(y + 1) * w] for y in range(h)]


class ShippedSkin:
    """A skin folder read back as the bar should show it: the background, each button's normal
    frame at its place, and the handle."""

    def __init__(self, folder):
        self.folder = folder
        ini = configparser.ConfigParser(interpolation=None)
        ini.read(folder / "skin.ini", encoding="ascii")
        w, h, self.bg = rows(folder / "bg.bmp")
        self.size = (w, h)
        self.handle = int(ini["ops"]["handle"])
        self.buttons = []
        for b in reversed(e2e.button_table.BUTTONS):  # the topmost first, as in e2e.TestSkin.looks
            fw, _, strip = rows(folder / b.bitmap)
            place = int(ini["pos"][b.key_x]), int(ini["pos"][b.key_y])
            self.buttons.append((b.name, place, [r[:fw // 2] for r in strip]))

    def looks(self, x, y, left, top):
        """(colour, part) at screen (x, y) with the bar's top-left corner at (left, top)."""
        rx, ry = x - left, y - top
        if not (0 <= rx < self.size[0] and 0 <= ry < self.size[1]):
            return e2e.backdrop(x, y), "desktop"
        colour, part = self.bg[ry][rx], "background"
        for name, (bx, by), frame in self.buttons:
            if bx <= rx < bx + len(frame[0]) and by <= ry < by + len(frame):
                colour, part = frame[ry - by][rx - bx], name + " button"
                break
        if colour == e2e.MAGENTA:
            return e2e.backdrop(x, y), part + ", see-through"
        return colour, part


class ShippedSkins(unittest.TestCase):
    def test_each_skin_shows_as_drawn_and_hides_to_its_handle(self):
        folders = sorted(p for p in SKINS.iterdir() if p.is_dir())
        self.assertIn("default", [f.name for f in folders])
        for folder in folders:
            with self.subTest(skin=folder.name):
                if has_alpha(folder / "bg.bmp"):
                    self.skipTest("an alpha skin: blended with the desktop, checked by test_alpha")
                self.check(ShippedSkin(folder))

    def test_alpha_skins_are_clean_alpha_skins_to_the_skin_tool(self):
        alpha = sorted(p for p in SKINS.iterdir() if p.is_dir() and has_alpha(p / "bg.bmp"))
        self.assertIn("glass", [f.name for f in alpha])
        self.assertNotIn("default", [f.name for f in alpha])
        with e2e.Desktop() as desk:
            for folder in alpha:
                with self.subTest(skin=folder.name):
                    given = e2e.windows_path(folder)
                    result = desk.session.run([os.environ["BRIVEL_SKIN"], "check", given], timeout=120)
                    lines = result.stdout.splitlines()
                    # The kind, then what was read from each of the six pictures, and not one warning.
                    self.assertEqual(lines[:1], [f"ok: {given}: alpha skin (per-pixel alpha from bg.bmp)"])
                    self.assertEqual([line for line in lines if not line.startswith("ok: ")], [])
                    self.assertEqual(len(lines), 7)
                    self.assertEqual(result.returncode, 0)

    def same(self, shot, looks, what):
        found = e2e.mismatches(shot, looks)
        if found:
            self.fail(f"{what}: the screen differs from the skin:\n" + e2e.describe(found))

    def check(self, skin):
        w, h = skin.size
        with e2e.Desktop() as desk:
            name = skin.folder.name
            shutil.copytree(skin.folder, desk.app / "skins" / name)
            e2e.write_ini(desk.app / "settings.ini", {"gen": {"skin": name, "padding": "4"}, "pos": {"x": LEFT}})
            desk.move(LEFT + w // 2, 0)  # the top row is on the bar, shown or hidden: it stays down
            desk.start()
            bar = desk.wait_bar()
            self.assertEqual(bar["rect"], [LEFT, 0, LEFT + w, h])
            self.assertEqual(desk.dialogs(), [])
            area = [0, 0, LEFT + w + 40, h + 10]  # beside and below the bar too
            shot = desk.stable_shot(area)
            e2e.keep(shot, f"skin_{name}_shown")
            self.same(shot, lambda x, y: skin.looks(x, y, LEFT, 0), "shown")

            desk.move(*AWAY)
            e2e.wait_for(lambda: desk.bar()["rect"][1] < 0, 30, "the bar to begin sliding up")
            shot = desk.stable_shot(area)
            e2e.keep(shot, f"skin_{name}_hidden")
            self.assertEqual(desk.bar()["rect"], [LEFT, skin.handle - h, LEFT + w, skin.handle])
            # The strip is the background's bottom rows (and any button in them), nothing below.
            self.same(shot, lambda x, y: skin.looks(x, y, LEFT, skin.handle - h), "hidden")


if __name__ == "__main__":
    unittest.main()
