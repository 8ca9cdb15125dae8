"""Broken settings and skins: brivel shows no bar, prints the Windows bar's report (with Linux
paths) to stderr, shows it in a "brivel" window that any key or click closes, and exits 1."""
import pathlib
import struct
import sys
import unittest
from typing import NamedTuple, Optional

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402

LEFT = 40


class Case(NamedTuple):
    message: str  # with {settings} and {skin} for the files' paths
    settings: dict = {}  # merged into a good settings.ini
    skin_ini: dict = {}  # merged into a good skin.ini
    files: dict = {}  # skin files: bytes to write, None to delete, or a function of the good bytes
    xft_dpi: Optional[int] = None


def patched(offset, fmt, value):
    def change(good):
        data = bytearray(good)
        struct.pack_into(fmt, data, offset, value)
        return bytes(data)
    return change


def not_a_number(file, section, key, value):
    return f'Type mismatch in {file}, section [{section}], key {key} = "{value}": not a number.'


S = "{settings}"
CASES = {
    "x_is_text": Case(not_a_number(S, "pos", "x", "abc"), settings={"pos": {"x": "abc"}}),
    "x_is_12abc": Case(not_a_number(S, "pos", "x", "12abc"), settings={"pos": {"x": "12abc"}}),
    "x_is_1e400": Case(f'Overflow in {S}, section [pos], key x = "1e400": the number is too large.',
                       settings={"pos": {"x": "1e400"}}),
    "padding_is_empty": Case(not_a_number(S, "gen", "padding", ""), settings={"gen": {"padding": ""}}),
    "prevY_is_text": Case(not_a_number("{skin}skin.ini", "pos", "prevY", "top"),
                          skin_ini={"pos": {"prevY": "top"}}),
    # 99999 px is 1499985 twips at 96 dpi, 1199988 at 120.
    "handle_overflows": Case('Overflow in {skin}skin.ini, section [ops], key handle = "99999": '
                             '1499985 twips is outside -32768..32767.',
                             skin_ini={"ops": {"handle": "99999"}}),
    "handle_overflows_at_120_dpi": Case('Overflow in {skin}skin.ini, section [ops], key handle = "99999": '
                                        '1199988 twips is outside -32768..32767.',
                                        skin_ini={"ops": {"handle": "99999"}}, xft_dpi=120),
    # -2184 px is -32760 twips, in range; less the bar's 420 twips it is not.
    "hidden_position_overflows": Case("Overflow: the hidden position (handle -32760 twips minus bar height "
                                      "420 twips) is outside -32768..32767.",
                                      skin_ini={"ops": {"handle": "-2184"}}),
    "padding_cannot_be_negated": Case(f'Overflow in {S}, section [gen], key padding = "-2184.54": '
                                      '-32768 twips cannot be negated in 16 bits.',
                                      settings={"gen": {"padding": "-2184.54"}}),
    "skin_folder_does_not_exist": Case("File not found: {skins}nosuch/bg.bmp",
                                       settings={"gen": {"skin": "nosuch"}}),
    "next_bmp_missing": Case("File not found: {skin}next.bmp", files={"next.bmp": None}),
    "bg_bmp_is_empty": Case("Invalid picture: {skin}bg.bmp: the file is empty", files={"bg.bmp": b""}),
    "pause_bmp_is_text": Case('Invalid picture: {skin}pause.bmp: '
                              'it is not a BMP file (no "BM" at its start)',
                              files={"pause.bmp": b"just some text\n"}),
    "play_bmp_has_width_0": Case("Invalid picture: {skin}play.bmp: its width is 0 pixels",
                                 files={"play.bmp": patched(18, "<i", 0)}),
    "stop_bmp_is_a_folder": Case("Invalid picture: {skin}stop.bmp: it is a folder",
                                 files={"stop.bmp": "folder"}),
}


def prepare(desk, case):
    skin = e2e.TestSkin()
    for section, keys in case.skin_ini.items():
        skin.ini.setdefault(section, {}).update(keys)
    folder = skin.write(desk.config / "skins" / "t")
    for name, content in case.files.items():
        if content is None:
            (folder / name).unlink()
        elif content == "folder":
            (folder / name).unlink()
            (folder / name).mkdir()
        else:
            if callable(content):
                content = content((folder / name).read_bytes())
            (folder / name).write_bytes(content)
    settings = {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": str(LEFT)}}
    for section, keys in case.settings.items():
        settings.setdefault(section, {}).update(keys)
    e2e.write_ini(desk.config / "settings.ini", settings)
    return case.message.format(settings=desk.config / "settings.ini", skin=f"{desk.config}/skins/t/",
                               skins=f"{desk.config}/skins/")


class Fatal(unittest.TestCase):
    def check(self, case, close):
        with desktop.Desktop(xft_dpi=case.xft_dpi) as desk:
            message = prepare(desk, case)
            desk.move(LEFT + 30, 10)
            desk.start()
            report = desk.wait_report()
            self.assertEqual(report.get_wm_name(), "brivel")
            self.assertIsNone(desk.bar(), "a bar shows beside the report")
            self.assertEqual(desk.stderr(), f"brivel: {message}\n")
            self.assertTrue(desk.running(), "brivel ended before the report was closed")
            left, top, right, bottom = desktop.rect(report)
            desk.move((left + right) // 2, (top + bottom) // 2)
            close(desk)
            self.assertEqual(desk.wait_exit(), 1)

    def test_without_a_display_the_report_goes_to_stderr_alone(self):
        for name, case in {"good": Case('Cannot open the X display "".'),
                           "broken": CASES["next_bmp_missing"]}.items():
            with self.subTest(name), desktop.Desktop() as desk:
                message = prepare(desk, case)
                desk.start(env={"DISPLAY": ""})
                self.assertEqual(desk.wait_exit(), 1)
                self.assertEqual(desk.stderr(), f"brivel: {message}\n")


CLOSE = (lambda desk: desk.xte("key Return"), lambda desk: desk.xte("mouseclick 1"),
         lambda desk: desk.xte("key space"))
for _i, (_name, _case) in enumerate(CASES.items()):
    setattr(Fatal, f"test_{_name}", lambda self, c=_case, close=CLOSE[_i % len(CLOSE)]: self.check(c, close))


if __name__ == "__main__":
    unittest.main()
