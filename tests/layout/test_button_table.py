"""tools/buttons.py, which the skin tools, the tests and the benches take the buttons from, reads
src/core/Buttons.def as the compiler does or not at all: a line it cannot read is an error, never
a row it skips or makes up."""
import pathlib
import sys
import unittest

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
import buttons  # noqa: E402  (reading the bar's own table on import: it must stay readable)

ROW = 'BRIVEL_BUTTON("prev", "prev.bmp", "prevX", "prevY", Previous)'
OTHER = 'BRIVEL_BUTTON("next", "next.bmp", "nextX", "nextY", Next)'


class Read(unittest.TestCase):
    def test_rows_and_comments_are_read_in_order(self):
        rows = buttons.read(f"// a note\n\n{ROW}\n  {OTHER}  \n")
        self.assertEqual(rows, (buttons.Button("prev", "prev.bmp", "prevX", "prevY", "Previous"),
                                buttons.Button("next", "next.bmp", "nextX", "nextY", "Next")))

    def test_anything_but_the_one_form_of_a_row_is_refused(self):
        cases = {
            "a block comment": f"/* {OTHER} */\n{ROW}",
            "a row the preprocessor leaves out": f"{ROW}\n#if 0\n{OTHER}\n#endif",
            "a comment after a row": f"{ROW}  // the first",
            "a row over two lines": 'BRIVEL_BUTTON("prev", "prev.bmp",\n"prevX", "prevY", Previous)',
            "a row with no spaces": ROW.replace(", ", ","),
            "another macro": ROW.replace("BRIVEL_BUTTON", "BUTTON"),
            "two rows for one button": f"{ROW}\n{ROW}",
            "no rows": "// nothing yet\n",
        }
        for name, text in cases.items():
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    buttons.read(text)


if __name__ == "__main__":
    unittest.main()
