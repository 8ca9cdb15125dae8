"""brivel-skin under Wine on bitmaps the bar draws although they are damaged: each damage is a
warning naming the file, where it is and what to do; a picture of another format named .bmp is an
error naming its format. The same kinds undamaged give no warning."""
import io
import os
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import bmpkinds  # noqa: E402
import e2e  # noqa: E402

KEYED = "ok: {skin}: colour-key skin (pure magenta is see-through)"

W, H = 24, 20  # a frame of the test skin's strips
AGAIN = "save the file again from an editor"
# Where the stop strip's normal frame has black pixels, stored past its colour table: 4 x 2.
BLACK_PATCH = (2, 3, 6, 5)

# file: (damage, the warnings it gives after "warning: <path>: ")
DAMAGED = {
    "bg.bmp": ("v5-embedded-profile", [
        "an embedded colour profile is ignored: the bars draw the stored colours as they are; if they look "
        "wrong, export the picture in sRGB without a profile"]),
    # Every row's last run, the pressed frame from x = 24, runs 8 past the end; the top row ends
    # after the normal frame with a jump 3 rows up.
    "prev.bmp": ("rle8-past-the-ends", [
        f"the RLE stream runs past the end of 19 rows (the first is row 1, a run from ({W}, 1)): the bars "
        f"cut it there; {AGAIN}",
        f"the RLE stream runs past the top of the picture (a jump 3 rows up from ({W}, 0)): the bars draw "
        f"nothing after it; {AGAIN}"]),
    "pause.bmp": ("rle4-no-end-mark", [
        f"the RLE stream has no end mark: the bars read it to its last row and stop there; {AGAIN}"]),
    "stop.bmp": ("pal8-past-the-table", [
        "8 pixels use palette indices past the 2 colours of the colour table (the first at "
        f"({BLACK_PATCH[0]}, {BLACK_PATCH[1]})): they are drawn black; {AGAIN}"]),
    "play.bmp": ("pal8-short-table", [
        "the header claims 16 colours but the file holds 2 before its pixels: the bars take the other 14 "
        f"from the pixel data, so pixels using them may show wrong colours; {AGAIN}"]),
}


def run(session, *args):
    """(exit status, lines printed) of brivel-skin with these arguments."""
    if not os.environ.get("BRIVEL_SKIN"):
        raise RuntimeError("BRIVEL_SKIN is not set (run the end-to-end tests through CTest)")
    result = session.run([os.environ["BRIVEL_SKIN"], *args], timeout=120)
    return result.returncode, result.stdout.splitlines()


def strip(button):
    """pixel(x, y) of a button's strip as the test skin has it, the stop button's normal frame with
    the black patch."""
    def pixel(x, y):
        left, top, right, bottom = BLACK_PATCH
        if button == "stop" and left <= x < right and top <= y < bottom:
            return (0, 0, 0)
        return e2e.NORMAL[button] if x < W else e2e.PRESSED[button]
    return pixel


def png():
    from PIL import Image
    out = io.BytesIO()
    Image.new("RGB", (2 * W, H), e2e.NORMAL["next"]).save(out, "PNG")
    return out.getvalue()


class DamagedBitmaps(unittest.TestCase):
    shared_desktop = True

    @classmethod
    def setUpClass(cls):
        cls.session = cls.enterClassContext(e2e.Desktop()).session

    def skin(self, name, write):
        """The test skin with its background and strips written by write(path, width, height,
        pixel, damage) for each damaged file; the background with a see-through corner, so that the
        bar has a shape and every warning is the damage's."""
        skin = e2e.TestSkin()
        folder = skin.write(self.session.dir / name)
        for file, (damage, _) in DAMAGED.items():
            if file == "bg.bmp":
                write(folder / file, *skin.size, lambda x, y: e2e.MAGENTA if x + y < 3 else e2e.BG, damage)
            else:
                write(folder / file, 2 * W, H, strip(file[:-4]), damage)
        return folder

    def check(self, folder):
        given = e2e.windows_path(folder)
        status, lines = run(self.session, "check", given)
        return status, lines, given

    def test_damaged_strips_and_a_renamed_png_give_their_lines(self):
        folder = self.skin("damaged", bmpkinds.write_damaged)
        (folder / "next.bmp").write_bytes(png())
        status, lines, given = self.check(folder)
        wanted = [KEYED.format(skin=given),
                  f"error: Invalid picture: {given}\\next.bmp: it is a PNG file, not a BMP: export it as BMP"]
        for file, (_, warnings) in DAMAGED.items():
            wanted += [f"warning: {given}\\{file}: {warning}" for warning in warnings]
        self.assertEqual(lines, wanted)
        self.assertEqual(status, 1)

    def test_the_same_kinds_undamaged_give_no_warning(self):
        folder = self.skin("whole", lambda path, width, height, pixel, damage:
                           bmpkinds.write(path, width, height, pixel, bmpkinds.DAMAGES[damage]))
        status, lines, given = self.check(folder)
        # The kind, then what was read from each of the six pictures, and not one warning.
        self.assertEqual(lines[:1], [KEYED.format(skin=given)])
        self.assertEqual([line for line in lines if not line.startswith("ok: ")], [])
        self.assertEqual(len(lines), 7)
        self.assertEqual(status, 0)


if __name__ == "__main__":
    unittest.main()
