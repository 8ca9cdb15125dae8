"""The Wine session the other tests stand on: what is set on its display stays there while no X
client is connected, as it does between the inspector, xdotool and brivel's own windows."""
import os
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402
import winenv  # noqa: E402


class Display(unittest.TestCase):
    def test_the_pointer_stays_where_it_was_moved_with_no_client_left(self):
        # No Wine program runs, so no X client holds the display between the calls: a server that
        # resets when its last client leaves puts the pointer back in the middle of the screen.
        base = winenv.prepare_base(os.environ["BRIVEL_WINE_BASE"])
        with winenv.Session(base) as session:
            for x, y in ((70, 10), (300, 200)):
                session.x(["xdotool", "mousemove", x, y], check=True)
                out = session.x(["xdotool", "getmouselocation", "--shell"], check=True).stdout
                values = dict(line.split("=", 1) for line in out.split())
                self.assertEqual((int(values["X"]), int(values["Y"])), (x, y))


if __name__ == "__main__":
    unittest.main()
