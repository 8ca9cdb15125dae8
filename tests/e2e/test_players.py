"""Players that misbehave, against the real bar and real clicks: none at all, two at once, one
restarted between clicks, one hung for a minute, one that destroys its window or dies while a
command waits for its answer.

Whatever the player does, after every click the bar slides up when the pointer leaves and down
when it comes back, within one bounded send and room for a loaded machine; the button shows its
normal frame and no message box shows; and a double-click on the background still ends the bar
with exit code 0.
"""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import e2e  # noqa: E402
from driver import IDS, Bar, Player  # noqa: E402

# The bar waits at most 3 s for a player's answer (cls_Winamp::kAnswerTimeoutMs); a slide takes
# a fraction of a second. The slack is for a machine busy with other tests, and keeps the bound
# far below the hung player's minute.
BOUND = 3 + 10
HANG_MS = 60000
HIDDEN_TOP = 4 - 28  # the test skin's handle minus its height
AWAY = (700, 500)


def line(name):
    """The player's log line for a button's command."""
    return f"{IDS[name]} 0"


# Each case: its steps, then what each player logged (after "ready"). ("start", p, options...)
# starts player p, ("click", button) clicks a button, ("end", p) kills player p's process. A key
# (p, q) means the lines went to p and q together, each line to exactly one of them.
CASES = {
    "no_player": ([("click", "play"), ("click", "stop")], {}),
    "two_players_at_once": (
        [("start", "a"), ("start", "b"), ("click", "prev"), ("click", "next"), ("click", "stop")],
        {("a", "b"): [line("prev"), line("next"), line("stop")]}),
    "a_player_restarted_between_clicks": (
        [("start", "a"), ("click", "pause"), ("end", "a"), ("click", "stop"), ("start", "b"),
         ("click", "next")],
        {"a": [line("pause")], "b": [line("next")]}),
    # The first sends wait out the bound; once the player has left its messages alone for 5 s the
    # system counts it as hung and sends give up at once. No "answering": it slept throughout.
    "a_player_hung_for_a_minute": (
        [("start", "a", "--hang-ms", str(HANG_MS)), ("click", "play"), ("click", "stop"),
         ("click", "next")],
        {"a": [line("play")]}),
    "a_player_that_destroys_its_window_while_the_bar_waits": (
        [("start", "a", "--destroy-window"), ("click", "play"), ("click", "stop")],
        {"a": [line("play"), "destroyed"]}),
    "a_player_that_dies_while_the_bar_waits": (
        [("start", "a", "--end-process"), ("click", "play"), ("click", "stop")],
        {"a": [line("play")]}),
}


class HostilePlayers(unittest.TestCase):
    def run_case(self, steps, logged):
        with e2e.Desktop() as desk:
            bar = Bar(desk)
            players = {}
            for step, *args in steps:
                if step == "start":
                    players[args[0]] = Player(desk, *args[1:])
                elif step == "end":
                    players[args[0]].end()
                else:
                    self.click_and_slide(desk, bar, *args)
            for who, lines in logged.items():
                if isinstance(who, tuple):
                    got = [line for p in who for line in players[p].lines()]
                    self.assertCountEqual(got, lines, f"between players {who}")
                else:
                    self.assertEqual(players[who].lines(), lines, f"player {who}")
            prev, pause = bar.skin.button_rect("prev", Bar.BAR_LEFT), bar.skin.button_rect("pause", Bar.BAR_LEFT)
            desk.double_click((prev[2] + pause[0]) // 2, (prev[1] + prev[3]) // 2)  # background
            self.assertEqual(desk.wait_exit(), 0)

    def click_and_slide(self, desk, bar, name):
        """Clicks a button, then sends the pointer away and back: the bar must follow both ways
        within the bound, and show the button's normal frame and no message box."""
        desk.click(*bar.centre(name))
        desk.move(*AWAY)
        wait_top(desk, HIDDEN_TOP, f"the bar to slide up after a click on {name}")
        desk.move(bar.centre(name)[0], 1)  # over the strip
        wait_top(desk, 0, f"the bar to slide down after a click on {name}")
        bar.wait_frame(name, e2e.NORMAL[name])
        self.assertEqual(desk.dialogs(), [], f"after a click on {name}")


def wait_top(desk, top, what):
    e2e.wait_for(lambda: (b := desk.bar()) and b["rect"][1] == top, BOUND, what, interval=0.01)


def _case(steps, logged):
    return lambda self: self.run_case(steps, logged)


for _name, (_steps, _logged) in CASES.items():
    setattr(HostilePlayers, "test_" + _name, _case(_steps, _logged))


if __name__ == "__main__":
    unittest.main()
