"""Start-up errors: a "brivel" box with a stop icon, an OK button and the exact report, no bar
behind it, and exit code 1 once OK is pressed. One test per case of the table."""
import pathlib
import sys
import unittest
from typing import NamedTuple

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402

SS_TYPEMASK = 0x1F
SS_ICON = 0x3
IDOK = 1


class Case(NamedTuple):
    message: str  # {app} and {skin} stand for the folders' Windows paths; "..." at the end: a prefix
    settings: dict = {}  # merged into a good settings.ini
    skin_ini: dict = {}  # merged into a good skin.ini
    files: dict = {}  # skin files: bytes to write, None to delete
    drive_root: bool = False  # run as X:\brivel.exe with X: mapped to the program folder


NOT_A_NUMBER = 'Type mismatch in {file}, section [{section}], key {key} = "{value}": not a number.'

CASES = {
    "missing_bitmap": Case("File not found: {skin}\\next.bmp", files={"next.bmp": None}),
    "background_is_not_a_bitmap": Case("Invalid picture: {skin}\\bg.bmp",
                                       files={"bg.bmp": b"BM but not really a bitmap\r\n"}),
    "x_is_text": Case(NOT_A_NUMBER.format(file="{app}\\settings.ini", section="pos", key="x", value="abc"),
                      settings={"pos": {"x": "abc"}}),
    "padding_is_text": Case(NOT_A_NUMBER.format(file="{app}\\settings.ini", section="gen", key="padding",
                                                 value="abc"),
                            settings={"gen": {"padding": "abc"}}),
    "prevX_is_empty": Case(NOT_A_NUMBER.format(file="{skin}\\skin.ini", section="pos", key="prevX", value=""),
                           skin_ini={"pos": {"prevX": ""}}),
    "handle_is_empty": Case(NOT_A_NUMBER.format(file="{skin}\\skin.ini", section="ops", key="handle", value=""),
                            skin_ini={"ops": {"handle": ""}}),
    # 99999 px is 1499985 twips at 96 dpi.
    "handle_overflows": Case('Overflow in {skin}\\skin.ini, section [ops], key handle = "99999": '
                             '1499985 twips is outside -32768..32767.', skin_ini={"ops": {"handle": "99999"}}),
    # -2184 px is -32760 twips, in range; less the bar's height it is not.
    "hidden_position_overflows": Case("Overflow: the hidden position...", skin_ini={"ops": {"handle": "-2184"}}),
    # -2184.54 px is -32768 twips: it fits, but the hover test needs its negation, which does not.
    "padding_cannot_be_negated": Case('Overflow in {app}\\settings.ini, section [gen], key padding = "-2184.54": '
                                      '-32768 twips cannot be negated in 16 bits.',
                                      settings={"gen": {"padding": "-2184.54"}}),
    "missing_bitmap_at_a_drive_root": Case("File not found: X:\\skins\\t\\next.bmp", files={"next.bmp": None},
                                           drive_root=True),
}


class FatalErrors(unittest.TestCase):
    def check(self, case):
        desk = self.enterContext(e2e.Desktop())
        skin = e2e.TestSkin()
        for section, keys in case.skin_ini.items():
            skin.ini.setdefault(section, {}).update(keys)
        folder = skin.write(desk.app / "skins" / "t")
        for name, content in case.files.items():
            if content is None:
                (folder / name).unlink()
            else:
                (folder / name).write_bytes(content)
        settings = {"gen": {"skin": "t", "padding": "8"}, "pos": {"x": "40"}}
        for section, keys in case.settings.items():
            settings.setdefault(section, {}).update(keys)
        e2e.write_ini(desk.app / "settings.ini", settings)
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
        if wanted.endswith("..."):
            self.assertTrue(texts[0].startswith(wanted[:-3]), texts[0])
        else:
            self.assertEqual(texts[0], wanted)

        buttons = [c for c in dialog["children"] if c["class"] == "Button" and c["visible"]]
        self.assertEqual([(b["id"], b["text"]) for b in buttons], [(IDOK, "OK")])
        self.assert_stop_icon(desk, dialog)

        self.assertEqual(desk.press_ok(), 1)
        self.assertEqual(desk.wait_exit(), 1)

    def assert_stop_icon(self, desk, dialog):
        icons = [c for c in dialog["children"]
                 if c["class"] == "Static" and c["style"] & SS_TYPEMASK == SS_ICON and c["visible"]]
        self.assertEqual(len(icons), 1, "one icon")
        shot = desk.stable_shot(icons[0]["rect"])
        pixels = shot.pixels(shot.rect).values()
        red = sum(1 for r, g, b in pixels if r > 150 and g < 100 and b < 100)
        # The stop sign is mostly red; the warning and information signs have none.
        self.assertGreater(red, len(pixels) // 4, "the icon is not the stop sign")


def _add(name, case):
    setattr(FatalErrors, "test_" + name, lambda self: self.check(case))


for _name, _case in CASES.items():
    _add(_name, _case)


if __name__ == "__main__":
    unittest.main()
