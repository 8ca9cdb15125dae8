"""brivel-skin watch on every shell: started on a skin, it prints what check prints and writes the
preview; then, for each save, only what changed (a moved button: its old place gone, its new one
and the overlap it makes; a broken picture: its error, the preview left as it was; the mend: the
error fixed; a @2x picture added: what is said of its picture; the folder replaced: gone, then
back), and an interrupt ends it with status 0; at a scale, what check says and what preview draws;
and its command line. The driver starts the
shell's tool (skin_tool_start) and interrupts it as a user's Ctrl+C does (interrupt)."""
import queue
import shutil
import threading
import unittest

import shell
from shell import e2e
import skin_lines  # tests/support, as e2e is
from skin_lines import KEYED, RECTANGLE, read

Driver = shell.driver()
DEADLINE = 30  # seconds for a check's lines to come: a save is checked a fifth of a second after it
NOT_A_BMP = 'error: Invalid picture: {skin}/stop.bmp: it is not a BMP file (no "BM" at its start)'


class Lines:
    """The lines a running program prints, read as they come."""

    def __init__(self, process):
        self.process = process
        self.queue = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        # Its stderr, drained so that it never blocks on it; kept for a failure's message.
        self.errors = []
        threading.Thread(target=lambda: self.errors.extend(process.stderr), daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.queue.put(line.rstrip("\r\n"))
        self.queue.put(None)  # the end

    def take(self, count, what):
        """The next `count` lines; fails if they have not all come by the deadline."""
        taken = []
        try:
            while len(taken) < count:
                line = self.queue.get(timeout=DEADLINE)
                if line is None:
                    break
                taken.append(line)
        except queue.Empty:
            pass
        if len(taken) < count:
            raise AssertionError(
                f"{what}: {count} lines expected, these came: {taken}; stderr: {self.errors}")
        return taken

    def rest(self):
        """Every line printed after those taken, once the program has ended."""
        self.reader.join(timeout=DEADLINE)
        rest = []
        while (line := self.queue.get_nowait()) is not None:
            rest.append(line)
        return rest


class Watch(unittest.TestCase):
    def test_a_save_a_broken_save_and_its_mend_then_an_interrupt(self):
        with Driver() as d:
            skin = e2e.TestSkin()
            folder = skin.write(d.folder / "watched" / "t")
            out = d.folder / "watched" / "t.png"

            def spelt(lines):
                return skin_lines.spelt(lines, d.shown_path(folder), Driver.SEP)

            process = d.skin_tool_start("watch", folder, out)
            lines = Lines(process)
            try:
                first = spelt([KEYED, *read(), RECTANGLE])
                self.assertEqual(lines.take(len(first), "the first check"), first)
                self.assertTrue(out.is_file(), "the preview written before the first lines")
                shown = out.read_bytes()

                # prev moved onto pause.
                skin.ini["pos"]["prevX"] = "30"
                e2e.write_ini(folder / "skin.ini", skin.ini)
                moved = spelt([
                    "gone: " + read()[1],
                    read(places={"prev": (30, 4)})[1],
                    "warning: {ini}, section [pos]: the prev button at (30, 4), 24 x 20 pixels, and the "
                    "pause button at (44, 4), 24 x 20 pixels, overlap: pause is drawn over prev"])
                self.assertEqual(lines.take(len(moved), "the save"), moved)
                self.assertNotEqual(out.read_bytes(), shown, "the preview drawn again")
                shown = out.read_bytes()

                good = (folder / "stop.bmp").read_bytes()
                (folder / "stop.bmp").write_bytes(b"just some text\n")
                self.assertEqual(lines.take(1, "the broken save"), spelt([NOT_A_BMP]))
                self.assertEqual(out.read_bytes(), shown, "the last good preview kept")

                (folder / "stop.bmp").write_bytes(good)
                self.assertEqual(lines.take(1, "the mend"), spelt(["fixed: " + NOT_A_BMP]))

                # A picture beside the six BMPs that the bar reads too: prev's @2x.
                e2e.write_bmp(folder / "prev@2x.bmp", 96, 40, lambda x, y: e2e.NORMAL["prev"])
                prev = read(places={"prev": (30, 4)})[1]
                twice = spelt(["gone: " + prev,
                               prev + "; its @2x, prev@2x.bmp: 96 x 40 pixels, two frames of 48 x 40"])
                self.assertEqual(lines.take(len(twice), "the @2x saved"), twice)
                shown = out.read_bytes()

                # The folder renamed away, and a copy renamed into its place, as an editor that
                # replaces the folder does: said to be gone, then fixed, and nothing else changed.
                gone = spelt(["error: {skin}: the folder is not there (deleted or renamed away): waiting for "
                              "it to come back"])
                folder.rename(folder.with_name("away"))
                self.assertEqual(lines.take(1, "the folder gone"), gone)
                shutil.copytree(folder.with_name("away"), folder.with_name("copy"))
                folder.with_name("copy").rename(folder)
                self.assertEqual(lines.take(1, "the folder back"), ["fixed: " + gone[0]])
            finally:
                d.interrupt(process)
                status = process.wait(timeout=DEADLINE)
            self.assertEqual(status, 0, f"stderr: {lines.errors}")
            self.assertEqual(lines.rest(), [], "nothing printed but what changed")
            self.assertEqual(out.read_bytes(), shown, "the preview left whole")

    def test_at_a_scale_it_says_what_check_says_and_draws_what_preview_draws(self):
        with Driver() as d:
            skin = skin_lines.shaped(e2e.TestSkin())  # the warnings are the scale's alone
            skin.ini["pos"]["nextX"] = "151"  # an edge that falls between screen pixels at 1.5
            folder = skin.write(d.folder / "t")
            status, said = d.skin_tool("check", folder, "--scale", "1.5")
            self.assertEqual(status, 0)
            self.assertTrue(any(line.startswith("warning:") for line in said), said)
            self.assertEqual(d.skin_tool("preview", folder, d.folder / "preview.png", "--scale", "1.5")[0], 0)
            process = d.skin_tool_start("watch", folder, d.folder / "watch.png", "--scale", "1.5")
            lines = Lines(process)
            try:
                self.assertEqual(lines.take(len(said), "the first check"), said)
            finally:
                d.interrupt(process)
                status = process.wait(timeout=DEADLINE)
            self.assertEqual((status, lines.rest()), (0, []))
            self.assertEqual((d.folder / "watch.png").read_bytes(), (d.folder / "preview.png").read_bytes())


class CommandLine(unittest.TestCase):
    def test_a_wrong_command_line_is_told_and_watches_nothing(self):
        with Driver() as d:
            folder = e2e.TestSkin().write(d.folder / "t")
            rows = [
                (["watch", folder], "watch takes a skin folder and a picture to write"),
                (["watch", folder, d.folder / "t.png", "more"],
                 "watch takes a skin folder and a picture to write"),
                (["watch", folder, d.folder / "t.gif"], "the picture's name must end in .png or .bmp"),
                (["watch", folder, d.folder / "t.png", "--scale", "9"],
                 "--scale takes a number from 1 to 8, such as 2 or 1.5"),
            ]
            for args, problem in rows:
                with self.subTest(args=args):
                    status, lines = d.skin_tool(*args)
                    self.assertEqual((status, lines[:3]), (2, ["brivel-skin: " + problem, "",
                                                               "usage: brivel-skin check DIR"]))
            self.assertEqual(sorted(p.name for p in d.folder.glob("t.*")), [])


if __name__ == "__main__":
    unittest.main()
