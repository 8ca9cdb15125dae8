"""Bad input from the wild: every broken bitmap or number ends start-up with a report captioned
"brivel" that names the culprit and no bar, and exit status 1 once the report is closed;
everything that is merely unusual is used as it is and the bar shows. One test per row."""
import io
import struct
import unittest
from typing import NamedTuple, Optional, Union

import shell
from shell import e2e

Driver = shell.driver()

BITMAPS = ("bg",) + e2e.BUTTONS
LEFT = 40


class Case(NamedTuple):
    # The report, where {settings} is settings.ini's path, {skin} and {skins} the skin's folder and
    # the skins folder each with a separator after it, {sep} a separator, and "..." any text;
    # None when the bar must show, at LEFT.
    message: Optional[str]
    settings: dict = {}  # merged into a good settings.ini
    skin_ini: dict = {}  # merged into a good skin.ini
    # Skin files: bytes to write, None to delete, "folder" for a folder in its place, or a function
    # of the good file's bytes.
    files: dict = {}
    # settings.ini as these bytes instead, or as this text in the shell's own encoding.
    settings_file: Optional[Union[bytes, str]] = None
    skin_folder: str = "t"  # the skin folder's name on disk
    dpi: int = 96


def patched(offset, fmt, value):
    """The good file with one header field changed."""
    def change(good):
        data = bytearray(good)
        struct.pack_into(fmt, data, offset, value)
        return bytes(data)
    return change


def png(good):
    from PIL import Image
    out = io.BytesIO()
    Image.new("RGB", (4, 4), (10, 20, 30)).save(out, "PNG")
    return out.getvalue()


PAST_THE_END = "the pixel data runs past the end of the file ..."
# What is wrong with a bitmap, the reason the report gives (None: the file is not found), and the
# bitmaps it is tried on, so that every bitmap's report is seen.
BITMAP_FAULTS = {
    "missing": (None, None, ("bg", "stop", "next")),
    "zero_bytes": (b"", "the file is empty", ("prev", "play", "bg")),
    "a_few_bytes": (b"BM\x01\x02", "the file is only 4 bytes long", ("pause", "next")),
    "a_png": (png, "it is a PNG file, not a BMP: export it as BMP", ("stop",)),
    "a_text_file": (b"just some text\r\n", 'it is not a BMP file (no "BM" at its start)', ("play", "pause")),
    "text_after_bm": (b"BM but not really a bitmap\r\n", "its info header of ...", ("next",)),
    "header_only": (lambda good: good[:54], "the pixel data runs past the end of the file (... bytes from "
                                            "offset 54, the file has 54)", ("bg",)),
    "pixels_cut_short": (lambda good: good[:len(good) // 2], PAST_THE_END, ("prev",)),
    "offset_past_the_end": (patched(10, "<I", 1_000_000), PAST_THE_END, ("pause",)),
    "width_0": (patched(18, "<i", 0), "its width is 0 pixels", ("stop", "play")),
    "width_negative": (patched(18, "<i", -24), "its width is -24 pixels", ("play",)),
    "height_0": (patched(22, "<i", 0), "its height is 0 pixels", ("next",)),
    "bit_count_7": (patched(28, "<H", 7), "a bit count of 7 is none of 1, 4, 8, 16, 24 or 32", ("bg",)),
    "rle8_on_24_bits": (patched(30, "<I", 1), "its compression (RLE8) does not fit a bit count of 24", ("prev",)),
    "too_large": (lambda good: patched(22, "<i", 60000)(patched(18, "<i", 60000)(good)),
                  "60000 x 60000 pixels is too large (at most 16384 on a side and 256 MiB of pixels)", ("pause",)),
    "a_folder": ("folder", "it is a folder", ("stop",)),
}


def not_a_number(file, section, key, value):
    return f'Type mismatch in {file}, section [{section}], key {key} = "{value}": not a number.'


S = "{settings}"
SKIN_INI = "{skin}skin.ini"
DIGITS = "9" * 400

CASES = {
    # Numbers that stop the program.
    "x_is_text": Case(not_a_number(S, "pos", "x", "abc"), settings={"pos": {"x": "abc"}}),
    "x_is_12abc": Case(not_a_number(S, "pos", "x", "12abc"), settings={"pos": {"x": "12abc"}}),
    "x_is_nan": Case(not_a_number(S, "pos", "x", "nan"), settings={"pos": {"x": "nan"}}),
    "x_is_1e400": Case(f'Overflow in {S}, section [pos], key x = "1e400": the number is too large.',
                       settings={"pos": {"x": "1e400"}}),
    # Cut to 254 nines, still far beyond any position.
    "x_has_hundreds_of_digits": Case(f'Overflow in {S}, section [pos], key x = "{DIGITS[:254]}": ...',
                                     settings={"pos": {"x": DIGITS}}),
    "padding_is_text": Case(not_a_number(S, "gen", "padding", "abc"), settings={"gen": {"padding": "abc"}}),
    "padding_is_empty": Case(not_a_number(S, "gen", "padding", ""), settings={"gen": {"padding": ""}}),
    "prevX_is_empty": Case(not_a_number(SKIN_INI, "pos", "prevX", ""), skin_ini={"pos": {"prevX": ""}}),
    "prevY_is_text": Case(not_a_number(SKIN_INI, "pos", "prevY", "top"), skin_ini={"pos": {"prevY": "top"}}),
    "handle_is_empty": Case(not_a_number(SKIN_INI, "ops", "handle", ""), skin_ini={"ops": {"handle": ""}}),
    # 99999 px is 1499985 twips at 96 dpi, 1199988 at 120.
    "handle_overflows": Case(f'Overflow in {SKIN_INI}, section [ops], key handle = "99999": '
                             '1499985 twips is outside -32768..32767.', skin_ini={"ops": {"handle": "99999"}}),
    "handle_overflows_at_120_dpi": Case(f'Overflow in {SKIN_INI}, section [ops], key handle = "99999": '
                                        '1199988 twips is outside -32768..32767.',
                                        skin_ini={"ops": {"handle": "99999"}}, dpi=120),
    # -2184 px is -32760 twips, in range; less the bar's 420 twips it is not.
    "hidden_position_overflows": Case("Overflow: the hidden position (handle -32760 twips minus bar height "
                                      "420 twips) is outside -32768..32767.",
                                      skin_ini={"ops": {"handle": "-2184"}}),
    # -2184.54 px is -32768 twips: it fits, but the hover test needs its negation, which does not.
    "padding_cannot_be_negated": Case(f'Overflow in {S}, section [gen], key padding = "-2184.54": '
                                      '-32768 twips cannot be negated in 16 bits.',
                                      settings={"gen": {"padding": "-2184.54"}}),
    # Skins that are not there.
    "skin_folder_does_not_exist": Case("File not found: {skins}nosuch{sep}bg.bmp",
                                       settings={"gen": {"skin": "nosuch"}}),
    "settings_are_binary_garbage": Case("File not found: {skins}1{sep}bg.bmp",
                                        settings_file=bytes(range(256)) * 4, skin_folder="1x"),
    # Unusual but good: the bar shows.
    # Cut to 254 characters: the zeros and the number, not the letters after it.
    "a_long_value_is_cut_to_254_characters": Case(None, settings={"pos": {"x": "0" * 252 + f"{LEFT}junk"}}),
    "spaces_around_the_key_and_the_number": Case(None, settings_file=f"[gen]\r\nskin=t\r\n[pos]\r\nx =  {LEFT}  \r\n"),
    "duplicate_keys_the_first_wins": Case(None, settings_file=f"[gen]\r\nskin=t\r\n[pos]\r\nx={LEFT}\r\nx=300\r\n"
                                                              "[gen]\r\nskin=nosuch\r\n"),
    "utf16_with_its_mark": Case(None, settings_file=f"[gen]\r\nskin=t\r\npadding=8\r\n[pos]\r\nx={LEFT}\r\n"
                                                    .encode("utf-16")),
    "lf_line_endings": Case(None, settings_file=f"[gen]\nskin=t\n[pos]\nx={LEFT}\n"),
    "section_and_key_names_in_capitals": Case(None, settings_file=f"[GEN]\r\nskin=t\r\n[Pos]\r\nX={LEFT}\r\n"),
    "quoted_values": Case(None, settings_file=f"[gen]\r\nskin=\"t\"\r\n[pos]\r\nx='{LEFT}'\r\n"),
    "a_skin_name_beyond_ascii": Case(None, settings_file=f"[gen]\r\nskin=Grün\r\n[pos]\r\nx={LEFT}\r\n",
                                     skin_folder="Grün"),
}

for _fault, (_content, _reason, _bitmaps) in BITMAP_FAULTS.items():
    for _name in _bitmaps:
        _file = _name + ".bmp"
        _message = (f"File not found: {{skin}}{_file}" if _reason is None
                    else f"Invalid picture: {{skin}}{_file}: {_reason}")
        CASES[f"{_name}_{_fault}"] = Case(_message, files={_file: _content})


def write_case(d, case):
    """The test skin and settings.ini with the case's faults; returns the skin and its folder."""
    skin = e2e.TestSkin()
    for section, keys in case.skin_ini.items():
        skin.ini.setdefault(section, {}).update(keys)
    folder = skin.write(d.folder / "skins" / case.skin_folder)
    for name, content in case.files.items():
        if content is None or content == "folder":
            (folder / name).unlink()
            if content == "folder":
                (folder / name).mkdir()
            continue
        if callable(content):
            content = content((folder / name).read_bytes())
        (folder / name).write_bytes(content)
    if case.settings_file is not None:
        content = case.settings_file
        (d.folder / "settings.ini").write_bytes(content.encode(d.CODE_PAGE) if isinstance(content, str) else content)
    else:
        settings = {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": str(LEFT)}}
        for section, keys in case.settings.items():
            settings.setdefault(section, {}).update(keys)
        e2e.write_ini(d.folder / "settings.ini", settings)
    return skin, folder


def report(d, case, folder):
    """The report the case must produce, in the shell's spelling of its paths."""
    return case.message.format(settings=d.shown_path(d.folder / "settings.ini"),
                               skin=d.shown_path(folder) + d.SEP,
                               skins=d.shown_path(d.folder / "skins") + d.SEP, sep=d.SEP)


class BadInput(unittest.TestCase):
    def check(self, case, nth):
        if case.dpi not in Driver.SCREENS.values():
            self.skipTest(f"this shell is tested on no screen at {case.dpi} dpi")
        d = self.enterContext(Driver(shell.screen_at(case.dpi)))
        skin, folder = write_case(d, case)
        if case.message is None:
            d.move(LEFT + 190, 14)  # over the bar, so that it stays down
            d.start()
            self.assertEqual(d.wait_bar(), [LEFT, 0, LEFT + skin.size[0], skin.size[1]])
            self.assertFalse(d.report_shown())
            shell.assert_looks(self, d, [0, 0, LEFT + skin.size[0] + 20, skin.size[1] + 10],
                               lambda x, y: skin.looks(x, y, LEFT))
            return
        d.move(LEFT + 30, 10)
        d.start()
        shown = d.wait_report()
        self.assertFalse(d.bar_exists(), "a bar window exists beside the report")
        self.assertEqual(shown.title, "brivel")
        wanted = report(d, case, folder)
        self.assertTrue(shell.matches(wanted, shown.text), f"the report {shown.text!r} is not {wanted!r}")
        if d.REPORT_HOLDS:
            self.assertTrue(d.running(), "brivel ended before the report was closed")
            d.close_report(nth)
        self.assertEqual(d.wait_exit(), 1)


for _i, (_name, _case) in enumerate(CASES.items()):
    setattr(BadInput, f"test_{_name}", lambda self, c=_case, i=_i: self.check(c, i))


if __name__ == "__main__":
    unittest.main()
