"""Bad input from the wild: every broken bitmap or number ends start-up with a "brivel" box (stop
icon, OK, the exact report) and no bar, exit code 1 once OK is pressed; everything that is merely
unusual is used as it is and the bar shows. One test per row of the table."""
import io
import pathlib
import struct
import sys
import unittest
from typing import NamedTuple, Optional

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402

SS_TYPEMASK = 0x1F
SS_ICON = 0x3
IDOK = 1
BITMAPS = ("bg",) + e2e.BUTTONS
LEFT = 40


class Case(NamedTuple):
    # The report, with {app} and {skin} for the folders' Windows paths and "..." at the end for a
    # prefix; None when the bar must show, at LEFT.
    message: Optional[str]
    settings: dict = {}  # merged into a good settings.ini
    skin_ini: dict = {}  # merged into a good skin.ini
    # Skin files: bytes to write, None to delete, or a function of the good file's bytes.
    files: dict = {}
    settings_bytes: Optional[bytes] = None  # settings.ini as these bytes instead
    skin_folder: str = "t"  # the skin folder's name on disk
    drive_root: bool = False  # run as X:\brivel.exe with X: mapped to the program folder


def patched(offset, fmt, value):
    """The good file with one header field changed."""
    def change(good):
        data = bytearray(good)
        struct.pack_into(fmt, data, offset, value)
        return bytes(data)
    return change


def png():
    from PIL import Image
    out = io.BytesIO()
    Image.new("RGB", (4, 4), (10, 20, 30)).save(out, "PNG")
    return out.getvalue()


PAST_THE_END = "the pixel data runs past the end of the file ..."
# What is wrong with the file, and the reason the report gives. Each fault is tried on one or
# two of the six bitmaps in turn, so that every bitmap's report is seen.
BITMAP_FAULTS = {
    "missing": (None, None),
    "zero_bytes": (b"", "the file is empty"),
    "a_few_bytes": (b"BM\x01\x02", "the file is only 4 bytes long"),
    "a_png": (lambda good: png(), 'it is not a BMP file (no "BM" at its start)'),
    "a_text_file": (b"just some text\r\n", 'it is not a BMP file (no "BM" at its start)'),
    "text_after_bm": (b"BM but not really a bitmap\r\n", "its info header of ..."),
    "header_only": (lambda good: good[:54], "the pixel data runs past the end of the file (... bytes from offset "
                                            "54, the file has 54)"),
    "pixels_cut_short": (lambda good: good[:len(good) // 2], PAST_THE_END),
    "offset_past_the_end": (patched(10, "<I", 1_000_000), PAST_THE_END),
    "width_0": (patched(18, "<i", 0), "its width is 0 pixels"),
    "width_negative": (patched(18, "<i", -24), "its width is -24 pixels"),
    "height_0": (patched(22, "<i", 0), "its height is 0 pixels"),
    "bit_count_7": (patched(28, "<H", 7), "a bit count of 7 is none of 1, 4, 8, 16, 24 or 32"),
    "rle8_on_24_bits": (patched(30, "<I", 1), "its compression (RLE8) does not fit a bit count of 24"),
    "too_large": (lambda good: patched(22, "<i", 60000)(patched(18, "<i", 60000)(good)),
                  "60000 x 60000 pixels is too large (at most 16384 on a side and 256 MiB of pixels)"),
}


def not_a_number(file, section, key, value):
    return f'Type mismatch in {file}, section [{section}], key {key} = "{value}": not a number.'


SETTINGS = "{app}\\settings.ini"
DIGITS = "9" * 400

CASES = {
    # Numbers that stop the program.
    "x_is_text": Case(not_a_number(SETTINGS, "pos", "x", "abc"), settings={"pos": {"x": "abc"}}),
    "x_is_12abc": Case(not_a_number(SETTINGS, "pos", "x", "12abc"), settings={"pos": {"x": "12abc"}}),
    "x_is_nan": Case(not_a_number(SETTINGS, "pos", "x", "nan"), settings={"pos": {"x": "nan"}}),
    "x_is_1e400": Case(f'Overflow in {SETTINGS}, section [pos], key x = "1e400": the number is too large.',
                       settings={"pos": {"x": "1e400"}}),
    # Cut to 254 nines, still far beyond any position.
    "x_has_hundreds_of_digits": Case(f'Overflow in {SETTINGS}, section [pos], key x = "{DIGITS[:254]}": '
                                     "...", settings={"pos": {"x": DIGITS}}),
    "padding_is_text": Case(not_a_number(SETTINGS, "gen", "padding", "abc"), settings={"gen": {"padding": "abc"}}),
    "prevX_is_empty": Case(not_a_number("{skin}\\skin.ini", "pos", "prevX", ""), skin_ini={"pos": {"prevX": ""}}),
    "handle_is_empty": Case(not_a_number("{skin}\\skin.ini", "ops", "handle", ""), skin_ini={"ops": {"handle": ""}}),
    # 99999 px is 1499985 twips at 96 dpi.
    "handle_overflows": Case('Overflow in {skin}\\skin.ini, section [ops], key handle = "99999": '
                             '1499985 twips is outside -32768..32767.', skin_ini={"ops": {"handle": "99999"}}),
    # -2184 px is -32760 twips, in range; less the bar's height it is not.
    "hidden_position_overflows": Case("Overflow: the hidden position...", skin_ini={"ops": {"handle": "-2184"}}),
    # -2184.54 px is -32768 twips: it fits, but the hover test needs its negation, which does not.
    "padding_cannot_be_negated": Case(f'Overflow in {SETTINGS}, section [gen], key padding = "-2184.54": '
                                      '-32768 twips cannot be negated in 16 bits.',
                                      settings={"gen": {"padding": "-2184.54"}}),
    # Skins that are not there.
    "skin_folder_does_not_exist": Case("File not found: {app}\\skins\\nosuch\\bg.bmp",
                                       settings={"gen": {"skin": "nosuch"}}),
    "settings_are_binary_garbage": Case("File not found: {app}\\skins\\1\\bg.bmp",
                                        settings_bytes=bytes(range(256)) * 4, skin_folder="1x"),
    "missing_bitmap_at_a_drive_root": Case("File not found: X:\\skins\\t\\next.bmp", files={"next.bmp": None},
                                           drive_root=True),
    # Unusual but good: the bar shows.
    "long_value_is_cut_to_254_characters": Case(None, settings={"pos": {"x": "0" * 252 + f"{LEFT}junk"}}),
    "spaces_around_numbers": Case(None, settings={"pos": {"x": f"  {LEFT}  "}}),
    "duplicate_keys_first_wins": Case(None, settings_bytes=f"[gen]\r\nskin=t\r\n[pos]\r\nx={LEFT}\r\nx=300\r\n"
                                                         f"[gen]\r\nskin=nosuch\r\n".encode()),
    "utf16_settings_file": Case(None, settings_bytes=f"[gen]\r\nskin=t\r\npadding=8\r\n[pos]\r\nx={LEFT}\r\n"
                                                     .encode("utf-16")),
    "lf_line_endings": Case(None, settings_bytes=f"[gen]\nskin=t\n[pos]\nx={LEFT}\n".encode()),
    "non_ascii_skin_name": Case(None, settings_bytes=f"[gen]\r\nskin=Grün\r\n[pos]\r\nx={LEFT}\r\n".encode("cp1252"),
                                skin_folder="Grün"),
}

for _i, (_fault, (_content, _reason)) in enumerate(BITMAP_FAULTS.items()):
    for _name in (BITMAPS[_i % 6], BITMAPS[(_i + 3) % 6])[:1 + (_i < 3)]:
        _file = _name + ".bmp"
        _message = (f"File not found: {{skin}}\\{_file}" if _reason is None
                    else f"Invalid picture: {{skin}}\\{_file}: {_reason}")
        CASES[f"{_name}_{_fault}"] = Case(_message, files={_file: _content})


class BadInput(unittest.TestCase):
    def check(self, case):
        desk = self.enterContext(e2e.Desktop())
        skin = e2e.TestSkin()
        for section, keys in case.skin_ini.items():
            skin.ini.setdefault(section, {}).update(keys)
        folder = skin.write(desk.app / "skins" / case.skin_folder)
        for name, content in case.files.items():
            if content is None:
                (folder / name).unlink()
            else:
                if callable(content):
                    content = content((folder / name).read_bytes())
                (folder / name).write_bytes(content)
        if case.settings_bytes is not None:
            (desk.app / "settings.ini").write_bytes(case.settings_bytes)
        else:
            settings = {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": str(LEFT)}}
            for section, keys in case.settings.items():
                settings.setdefault(section, {}).update(keys)
            e2e.write_ini(desk.app / "settings.ini", settings)

        if case.message is None:
            desk.move(LEFT + 190, 14)  # over the bar, so that it stays down
            desk.start()
            self.assert_bar_shown(desk, skin)
            return
        desk.move(60, 10)
        if case.drive_root:
            desk.session.map_drive("x", desk.app)
            desk.start("X:\\brivel.exe")
        else:
            desk.start()
        dialog = desk.wait_dialog()
        self.assertEqual([w["class"] for w in desk.windows()], [], "a bar window exists under the report")

        self.assertEqual(dialog["text"], "brivel")
        texts = [c["text"] for c in dialog["children"] if c["class"] == "Static" and c["text"]]
        wanted = case.message.format(app=e2e.windows_path(desk.app), skin=e2e.windows_path(folder))
        self.assertEqual(len(texts), 1, texts)
        self.assert_report(texts[0], wanted)

        buttons = [c for c in dialog["children"] if c["class"] == "Button" and c["visible"]]
        self.assertEqual([(b["id"], b["text"]) for b in buttons], [(IDOK, "OK")])
        self.assert_stop_icon(desk, dialog)

        self.assertEqual(desk.press_ok(), 1)
        self.assertEqual(desk.wait_exit(), 1)

    def assert_report(self, got, wanted):
        """wanted may hold "..." where any text may stand."""
        parts = wanted.split("...")
        self.assertTrue(got.startswith(parts[0]), f"{got!r} does not start with {parts[0]!r}")
        at = len(parts[0])
        for part in parts[1:]:
            found = got.find(part, at)
            self.assertNotEqual(found, -1, f"{got!r} lacks {part!r}")
            at = found + len(part)
        if parts[-1]:
            self.assertTrue(got.endswith(parts[-1]), f"{got!r} does not end with {parts[-1]!r}")

    def assert_bar_shown(self, desk, skin):
        bar = desk.wait_bar()
        self.assertEqual(bar["rect"], [LEFT, 0, LEFT + skin.size[0], skin.size[1]])
        self.assertEqual(desk.dialogs(), [])
        rect = [0, 0, LEFT + skin.size[0] + 20, skin.size[1] + 10]
        found = e2e.mismatches(desk.stable_shot(rect), lambda x, y: skin.looks(x, y, LEFT))
        if found:
            self.fail("the screen differs from the skin:\n" + e2e.describe(found))

    def assert_stop_icon(self, desk, dialog):
        icons = [c for c in dialog["children"]
                 if c["class"] == "Static" and c["style"] & SS_TYPEMASK == SS_ICON and c["visible"]]
        self.assertEqual(len(icons), 1, "one icon")
        left, top, right, bottom = icons[0]["rect"]
        if left < 0 or top < 0 or right > desk.screen[0] or bottom > desk.screen[1]:
            return  # a report too wide for the screen: its icon cannot be seen, only found
        shot = desk.stable_shot(icons[0]["rect"])
        pixels = shot.pixels(shot.rect).values()
        red = sum(1 for r, g, b in pixels if r > 150 and g < 100 and b < 100)
        # The stop sign is mostly red; the warning and information signs have none.
        self.assertGreater(red, len(pixels) // 4, "the icon is not the stop sign")


class UnusualBitmapsShow(unittest.TestCase):
    """Each of the six bitmaps in another of the kinds skins come in: the bar shows the same
    pixels an image viewer shows, pressed frames and see-through pixels included."""
    shared_desktop = True
    KINDS = {"bg": "rgb24-top-down", "prev": "pal1", "pause": "rle4", "stop": "rle8", "play": "core8",
             "next": "rgb32-fields-v5"}

    @classmethod
    def setUpClass(cls):
        cls.desk = cls.enterClassContext(e2e.Desktop())
        cls.skin = e2e.TestSkin()
        cls.skin.kinds = dict(cls.KINDS)
        cls.skin.bg_patches += [(184, 0, 200, 28, e2e.MAGENTA), (0, 0, 3, 3, (255, 255, 255))]
        cls.skin.button_patches["stop"] += [(0, 0, 6, 6, e2e.MAGENTA)]
        cls.skin.button_patches["play"] += [(18, 0, 24, 6, e2e.MAGENTA)]
        cls.folder = cls.skin.write(cls.desk.app / "skins" / "t")
        e2e.write_ini(cls.desk.app / "settings.ini", {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": LEFT}})
        cls.desk.move(LEFT + 190, 14)
        cls.desk.start()
        cls.desk.wait_bar()

    def test_files_are_the_kinds_they_claim(self):
        # The fixture's own check: an image library reads each file as the picture meant.
        from PIL import Image
        for name, kind in self.KINDS.items():
            with Image.open(self.folder / f"{name}.bmp") as image:
                rgb = image.convert("RGB")
                w, h = rgb.size
                wanted = (self.skin.size if name == "bg"
                          else (2 * self.skin.frame[0], self.skin.frame[1]))
                self.assertEqual((w, h), wanted, name)
                if name == "bg":
                    self.assertEqual(rgb.getpixel((0, 0)), (255, 255, 255), kind)
                    self.assertEqual(rgb.getpixel((w - 1, h - 1)), e2e.MAGENTA, kind)
                else:
                    self.assertEqual(rgb.getpixel((w - 1, h - 1)), e2e.PRESSED[name], kind)

    def test_screen_shows_every_kind_exactly(self):
        rect = [0, 0, LEFT + 240, 40]
        found = e2e.mismatches(self.desk.stable_shot(rect), lambda x, y: self.skin.looks(x, y, LEFT))
        if found:
            self.fail("the screen differs from the skin:\n" + e2e.describe(found))

    def test_pressed_frames_show(self):
        for name in ("pause", "stop", "play"):
            left, top, right, bottom = self.skin.button_rect(name, LEFT)
            self.desk.press(right - 3, bottom - 3)
            try:
                shot = e2e.wait_for(lambda: (lambda s: s if e2e.PRESSED[name] in s.colours(s.rect) else None)(
                    self.desk.screenshot([left, top, right, bottom])), 10, f"{name}'s pressed frame")
                self.assertEqual(shot.pixel(right - 1, bottom - 1), e2e.PRESSED[name], name)
            finally:
                self.desk.release()
                self.desk.move(LEFT + 190, 14)


def _add(name, case):
    setattr(BadInput, "test_" + name, lambda self: self.check(case))


for _name, _case in CASES.items():
    _add(_name, _case)


if __name__ == "__main__":
    unittest.main()
