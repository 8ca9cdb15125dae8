"""brivel-skin under Wine, what the Windows tool alone does: its wide names and UTF-8 on a pipe.
(What it does on every shell, check's table, its command line and its previews, is
tests/scenarios/test_skin_tool.py; the preview against screenshots of the bar is
tests/scenarios/test_skin_preview.py.)"""
import os
import pathlib
import subprocess
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402
import winenv  # noqa: E402
from skin_lines import KEYED, PREVIEW_HEIGHT, RECTANGLE, read, spelt  # noqa: E402


def tool():
    if not os.environ.get("BRIVEL_SKIN"):
        raise RuntimeError("BRIVEL_SKIN is not set (run the end-to-end tests through CTest)")
    return pathlib.Path(os.environ["BRIVEL_SKIN"])


class Names(unittest.TestCase):
    shared_desktop = True

    @classmethod
    def setUpClass(cls):
        cls.session = cls.enterClassContext(e2e.Desktop()).session

    def test_a_folder_named_beyond_ascii_comes_out_on_a_pipe_in_utf8(self):
        # A program's ANSI calls get "ü" as the ANSI code page's byte 0xFC, and "Ω", which that code
        # page lacks, not at all: the tool takes its names wide, and a pipe gets its lines in UTF-8.
        # The Unix side's names are UTF-8, so that Wine reads Python's arguments and folders so.
        env = {**self.session.env, "LC_ALL": "C.UTF-8"}
        for name in ("unz ip \u00fc", "\u03a9mega"):
            with self.subTest(name=name):
                folder = e2e.TestSkin().write(self.session.dir / name / "skin")
                given = e2e.windows_path(folder)
                out = folder.parent / "preview.png"
                result = subprocess.run(winenv.command([tool(), "preview", given, e2e.windows_path(out)]),
                                        env=env, capture_output=True, timeout=120)
                wanted = spelt([KEYED, *read(), RECTANGLE], given, "\\")
                self.assertEqual(result.stdout.splitlines(), [line.encode("utf-8") for line in wanted])
                self.assertEqual(result.returncode, 0)
                self.assertEqual(e2e.read_picture(out)[:2], (200, PREVIEW_HEIGHT))


if __name__ == "__main__":
    unittest.main()
