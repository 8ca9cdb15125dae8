"""brivel-skin watch under Wine costs nothing while nothing it reads changes: between saves it makes
no call at all, as Wine's trace of every call into a system DLL shows (the bar's own watch, the same
code, waits on the system's change notifications); a file it does not read wakes it to look at the
name, and it goes back to sleep without checking. (What it prints, on every shell, is
tests/scenarios/test_skin_watch.py.)"""
import os
import pathlib
import queue
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402
import skin_lines  # noqa: E402
import winenv  # noqa: E402

STILL = 1.0  # five quiet times
DEADLINE = 60  # the trace slows every call down: a deadline, not a time


class Idle(unittest.TestCase):
    def test_between_saves_it_makes_no_call(self):
        session = self.enterContext(e2e.Desktop()).session
        folder = skin_lines.shaped(e2e.TestSkin()).write(session.dir / "t")
        trace = session.dir / "trace.txt"
        env = dict(session.env, WINEDEBUG="+relay")
        with open(trace, "wb") as out:
            watch = subprocess.Popen(
                winenv.command([os.environ["BRIVEL_SKIN"], "watch", e2e.windows_path(folder),
                                e2e.windows_path(session.dir / "t.png")]),
                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=out, text=True)
        lines = queue.Queue()
        threading.Thread(target=lambda: [lines.put(line) for line in watch.stdout], daemon=True).start()
        try:
            for _ in range(7):  # the kind and what was read from the six pictures
                lines.get(timeout=DEADLINE)

            def traced(then=None):
                """The bytes of trace written while `then` runs and for STILL after."""
                mark = trace.stat().st_size
                if then:
                    then()
                time.sleep(STILL)
                return trace.stat().st_size - mark

            time.sleep(STILL)  # the preview's last calls traced
            self.assertEqual(traced(), 0, "it made calls at rest")
            notes = folder / "notes.txt"
            self.assertGreater(traced(lambda: notes.write_text("a skin of flat colours\n")), 0,
                               "the change notification woke it")
            self.assertEqual(traced(), 0, "it made calls after a file it does not read changed")
            if not lines.empty():
                self.fail(f"it checked again: {lines.get()!r}")
            # It was listening: a file it reads is checked.
            (folder / "skin.ini").write_bytes((folder / "skin.ini").read_bytes())
            self.assertEqual(lines.get(timeout=DEADLINE).rstrip("\r\n"), "no change")
        finally:
            watch.send_signal(signal.SIGINT)
            self.assertEqual(watch.wait(timeout=DEADLINE), 0)


if __name__ == "__main__":
    unittest.main()
