"""A still pointer costs the bar nothing: no timer runs while it neither slides nor waits on the
player, so the system never schedules its process; nor does its watch on the skin's files, while
they do not change or a file it does not read changes. Nor does brivel-skin watch's, on the same
watch."""
import os
import pathlib
import queue
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import desktop  # noqa: E402
from desktop import e2e  # noqa: E402
import skin_lines  # noqa: E402  tests/support, as e2e is

BAR_LEFT = 80
STILL = 1.0  # a hundred slide ticks' worth


def switches(pid):
    """How often the process has been scheduled off its CPU, by its own wait or not."""
    status = pathlib.Path(f"/proc/{pid}/status").read_text()
    fields = dict(line.split(":", 1) for line in status.splitlines())
    return int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])


class Idle(unittest.TestCase):
    def test_the_bar_sleeps_while_the_pointer_is_still_shown_and_hidden(self):
        with desktop.Desktop() as desk:
            desk.own(desktop.Player(desk))  # a player on the bus, as on a desktop
            e2e.TestSkin().write(desk.config / "skins" / "t")
            e2e.write_ini(desk.config / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": BAR_LEFT}})
            desk.move(BAR_LEFT + 40, 10)
            desk.start()
            bar = desk.wait_bar()
            for where, top in (((BAR_LEFT + 40, 10), 0), ((600, 500), 4 - 28)):
                desk.move(*where)
                desktop.wait_for(lambda: desktop.rect(bar)[1] == top, 30, f"the bar's top at {top}")
                time.sleep(0.2)  # the slide's last tick
                before = switches(desk.process.pid)
                time.sleep(STILL)
                self.assertEqual(switches(desk.process.pid), before, f"it woke up with its top at {top}")
            # It is still awake to motion.
            desk.move(BAR_LEFT + 40, 1)
            desktop.wait_for(lambda: desktop.rect(bar)[1] == 0, 30, "the bar to come down")

    def test_a_file_the_bar_does_not_read_changing_loads_nothing_and_arms_nothing(self):
        with desktop.Desktop() as desk:
            folder = e2e.TestSkin().write(desk.config / "skins" / "t")
            e2e.write_ini(desk.config / "settings.ini", {"gen": {"skin": "t"}, "pos": {"x": BAR_LEFT}})
            desk.move(600, 500)
            desk.start()
            bar = desk.wait_bar()
            desktop.wait_for(lambda: desktop.rect(bar)[1] == 4 - 28, 30, "the bar to hide")

            def one_bar():
                shown = desk.windows(override_redirect=True)
                return shown[0] if len(shown) == 1 else None

            # Beside the files the bar reads: notes, an editor's backup and swap file, a settings.ini
            # in the skin (only the one in the settings' folder counts), notes beside the settings.
            for path in (folder / "notes.txt", folder / "bg.bmp~", folder / ".skin.ini.swp",
                         folder / "settings.ini", desk.config / "notes.txt"):
                path.write_text("changed")
            time.sleep(STILL)  # longer than a load waits for changes to settle
            self.assertEqual(one_bar().id, bar.id, "it loaded again")
            before = switches(desk.process.pid)
            time.sleep(STILL)
            self.assertEqual(switches(desk.process.pid), before, "it woke up after the changes")
            # The watch was listening: a file it reads does load.
            (folder / "skin.ini").write_bytes((folder / "skin.ini").read_bytes())
            desktop.wait_for(lambda: (w := one_bar()) and w.id != bar.id, 30, "the bar to load skin.ini")


class ToolIdle(unittest.TestCase):
    def test_the_skin_tool_watching_a_skin_sleeps_until_a_file_it_reads_is_saved(self):
        with tempfile.TemporaryDirectory() as scratch:
            folder = skin_lines.shaped(e2e.TestSkin()).write(pathlib.Path(scratch) / "t")
            tool = os.environ["BRIVEL_LINUX_SKIN"]
            watch = subprocess.Popen([tool, "watch", folder, folder.with_suffix(".png")], stdout=subprocess.PIPE,
                                     stdin=subprocess.DEVNULL, text=True)
            lines = queue.Queue()
            threading.Thread(target=lambda: [lines.put(line) for line in watch.stdout], daemon=True).start()
            try:
                for _ in range(7):  # the kind and what was read from the six pictures
                    lines.get(timeout=30)
                for what, change in (("at rest", None),
                                     ("after a file it does not read changed", folder / "notes.txt")):
                    if change:
                        change.write_text("changed")
                        time.sleep(STILL)  # longer than a check waits for changes to settle
                    before = switches(watch.pid)
                    time.sleep(STILL)
                    self.assertEqual(switches(watch.pid), before, f"it woke up {what}")
                if not lines.empty():
                    self.fail(f"it checked again: {lines.get()!r}")
                # It was listening: a file it reads is checked.
                (folder / "skin.ini").write_bytes((folder / "skin.ini").read_bytes())
                self.assertEqual(lines.get(timeout=30), "no change\n")
            finally:
                watch.send_signal(signal.SIGINT)
                self.assertEqual(watch.wait(timeout=30), 0)


if __name__ == "__main__":
    unittest.main()
