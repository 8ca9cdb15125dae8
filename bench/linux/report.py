"""bench/results-linux.md: the table of figures, the goals, and how each figure is measured."""
import statistics

from bench.shared.stats import median_min_max as _median_min_max
from bench.shared.posix import program_lines
from bench.shared.slides import slide_rows
from bench.shared.table import Table, triple

HUNG_GOAL_MS = 100.0  # the first call with a hung player on the bus, at most


def median_min_max(values):
    """Of the values that were measured: a run can miss one (a slide of a single step has no time a
    step)."""
    return _median_min_max([v for v in values if v is not None])


def alpha_runs(args):
    parts = []
    if args.scenario in ("all", "alpha"):
        parts.append(f"alpha skin: launch rounds {args.alpha_rounds}, "
                     f"CPU windows {args.alpha_cpu_seconds} s, click pairs {args.alpha_click_pairs} × {args.clicks} clicks")
    else:
        parts.append("no alpha skin rows")
    if args.scenario in ("all", "scale"):
        parts.append(f"scale 2: launch rounds {args.scale_rounds}, CPU windows {args.scale_cpu_seconds} s, "
                     f"click pairs {args.scale_click_pairs} × {args.clicks} clicks")
    if args.scenario in ("all", "png"):
        parts.append(f"PNG skin: launch rounds {args.png_rounds}")
    if args.scenario not in ("all", "default"):
        parts.append("the default skin's rows not measured")
    return "; ".join(parts)


def write(R, args, bar, floors, alpha=None, scaled=None, scaled_floors=(), png=None):
    """The report of the figures in R; a run of one scenario alone (--scenario) leaves the others'
    rows out. `alpha` is the bar with the alpha skin, `scaled` the bar at scale 2 with its floors
    `scaled_floors` drawing the same doubled picture, `png` the bar with the default skin's pictures
    as PNG, when they ran."""
    floor_a, floor_b, floor_c = floors
    table = Table("–")

    row = table.against

    def launch_rows(L, program, suffix="", floor_a=floor_a):
        b, a = L[program.name], L[floor_a.name]
        row(f"launch → window mapped{suffix} (ms)", b["mapped"], a["mapped"], "(a)", "≤ 1.3", 1.3)
        row(f"launch → background on screen{suffix} (ms)", b["shown"], a["shown"], "(a)", "≤ 1.3", 1.3)
        row(f"private memory at 2 s, RssAnon{suffix} (KiB)", b["rss_anon"], a["rss_anon"], "(a)", "≤ 1.2",
            1.2, digits=0)
        row(f"private memory at 2 s, Private_Clean + Private_Dirty{suffix} (KiB)", b["private"],
            a["private"], "(a)", "≤ 1.2", 1.2, digits=0)
        row(f"resident memory at 2 s, VmRSS{suffix} (KiB)", b["rss"], a["rss"], "(a)", digits=0)

    def cpu_rows(C, bar, suffix="", floor_b=floor_b):
        for scenario, label, limit in (("still", "bar hidden, pointer still", 0.05),
                                       ("moving", "pointer moving near the bar", 1.1)):
            cpu_scenario(C[scenario], bar, label + suffix, limit, floor_b)

    def click_row(clicks, program, suffix="", floor_c=floor_c):
        row(f"release → call at the player{suffix} (ms)", clicks[program.name], clicks[floor_c.name], "(c)",
            "≤ 1.1", 1.1, digits=2)

    if "launch" in R:
        L = R["launch"]
        launch_rows(L, bar)
        # What the session bus alone costs a program: floor (c) is floor (a) with sd-bus.
        b, c = L[bar.name], L[floor_c.name]
        row("launch → window mapped, against floor (c) (ms)", b["mapped"], c["mapped"], "(c)")
        row("private memory at 2 s, RssAnon, against floor (c) (KiB)", b["rss_anon"], c["rss_anon"],
            "(c)", digits=0)
        row("private memory at 2 s, Private_Clean + Private_Dirty, against floor (c) (KiB)",
            b["private"], c["private"], "(c)", digits=0)

    def cpu_scenario(runs, bar, label, limit, floor_b=floor_b):
        goal = f"≤ {limit}"
        row(f"CPU, {label} (ms/s)", runs[bar.name]["program"][0], runs[floor_b.name]["program"][0], "(b)",
            goal, limit, digits=3)
        row(f"wake-ups (context switches), {label} (/s)", runs[bar.name]["program"][1],
            runs[floor_b.name]["program"][1], "(b)", goal, limit)
        bg = runs["background"]["system"]
        bg_cpu, bg_sw = statistics.mean(bg[0]), statistics.mean(bg[1])
        row(f"CPU with the X server and the bus, {label}, background removed (ms/s)",
            [v - bg_cpu for v in runs[bar.name]["system"][0]],
            [v - bg_cpu for v in runs[floor_b.name]["system"][0]], "(b)", digits=3)
        row(f"context switches with the X server and the bus, {label}, background removed (/s)",
            [v - bg_sw for v in runs[bar.name]["system"][1]],
            [v - bg_sw for v in runs[floor_b.name]["system"][1]], "(b)")

    if "cpu" in R:
        cpu_rows(R["cpu"], bar)
    if "clicks" in R:
        click_row(R["clicks"], bar)
    H = R.get("hung")
    if H:
        # Absolute, not against a floor: a hung player must not hold up the first command for long.
        times = [t for t in H["times"] if t is not None]
        m = median_min_max(times)
        ok = len(times) == len(H["times"]) and m is not None and m[0] <= HUNG_GOAL_MS
        figure = "first release → call with a hung player on the bus (ms)"
        verdict = table.verdict(figure, f"≤ {HUNG_GOAL_MS:.0f} ms", ok)
        table.line(f"| {figure} | {triple(times, 2)} | | | | ≤ {HUNG_GOAL_MS:.0f} ms | {verdict} |")
    M = R.get("clicked_memory")
    if M:
        # The bar loads sd-bus at its first press: what it costs from then on, against the floor with it.
        row("private memory after the clicks, RssAnon (KiB)", M[bar.name]["rss_anon"],
            M[floor_c.name]["rss_anon"], "(c)", digits=0)
        row("private memory after the clicks, Private_Clean + Private_Dirty (KiB)",
            M[bar.name]["private"], M[floor_c.name]["private"], "(c)", digits=0)

    slide_notes = slide_rows(table, R.get("slides"))

    program_lines(table, R, bar, floor_a, floor_c)

    # The alpha skin against the same floors, with the same goals as the default skin's rows.
    if "alpha_launch" in R:
        launch_rows(R["alpha_launch"], alpha, ", alpha skin")
    if "alpha_cpu" in R:
        cpu_rows(R["alpha_cpu"], alpha, ", alpha skin")
    if "alpha_clicks" in R:
        click_row(R["alpha_clicks"], alpha, ", alpha skin")
    # The default skin as PNG: against the same floors with the same goals, and against the same skin
    # as BMP, launched in the same rounds.
    if "png_launch" in R:
        L = R["png_launch"]
        launch_rows(L, png, ", PNG skin")
        p, b = L[png.name], L[bar.name]
        for figure, key in (("window mapped", "mapped"), ("background on screen", "shown")):
            row(f"launch → {figure}, PNG skin, against the same skin as BMP (ms)", p[key], b[key],
                "brivel, BMP", "≤ 1.1", 1.1)
    # At scale 2 against floors that draw the same doubled picture, with the same goals.
    if scaled_floors:
        big_a, big_b, big_c = scaled_floors
        if "scale_launch" in R:
            launch_rows(R["scale_launch"], scaled, ", scale 2", big_a)
        if "scale_cpu" in R:
            cpu_rows(R["scale_cpu"], scaled, ", scale 2", big_b)
        if "scale_clicks" in R:
            click_row(R["scale_clicks"], scaled, ", scale 2", big_c)

    out = ["# The Linux bar against its floors", ""]
    out.append(f"Measured {R['when']} on {R['machine']}, by `./bench.sh linux` "
               f"(launch rounds {args.rounds}, CPU windows {args.cpu_seconds} s, click pairs "
               f"{args.click_pairs} × {args.clicks} clicks, {args.slides} slide runs; {alpha_runs(args)}; "
               f"{R['elapsed'] / 60:.1f} min in all). The program measured: `{R['program']}`.")
    out.append("")
    out.append("Ratios are brivel's median over the floor's median, from the same run. The floors are "
               "ours (`bench/linux/floor.cpp`): (a) an override-redirect window of the default skin's "
               "background, see-through where it is magenta; (b) the same reading the pointer with "
               "`XQueryPointer` every 10 ms, the polling floor; (c) the same as (a), calling `Previous` "
               "on the player over the session bus (sd-bus) when button 1 is released.")
    out.append("")
    out.extend(table.lines())
    out += ["", "## CPU by process (ms of CPU per second, before the background is removed)", ""]
    runs = (("cpu", ""), ("alpha_cpu", "alpha skin run, "), ("scale_cpu", "scale 2 run, "))
    for tag, scenario, C in [(tag, s, R[key][s]) for key, tag in runs if key in R
                             for s in ("still", "moving")]:
        for name, run in C.items():
            split = ", ".join(f"{k} {v:.3f}" for k, v in run["split"].items()
                              if k != "program" or name != "background")
            extra = f"; {run['state']}" if run["state"] else ""
            moves = f"; {run['moves']:.0f} pointer moves/s" if run["moves"] else ""
            out.append(f"- {tag}{scenario}, {name}: {split}{extra}{moves}")
    out += ["", "## Slides", ""]
    out += slide_notes
    out += ["", "## Release → call", ""]
    for key, tag in (("calls", ""), ("alpha_calls", "alpha skin run, "), ("scale_calls", "scale 2 run, ")):
        for name, counter in R.get(key, {}).items():
            out.append(f"- {tag}{name}: the player logged {dict(counter)}")
    if H:
        missing = sum(1 for t in H["times"] if t is None)
        out.append(f"- brivel, first release with a hung player on the bus, {len(H['times'])} fresh bars: "
                   f"the playing player logged {dict(H['calls'])}"
                   + (f"; {missing} of them got no call within {H['timeout']:g} s" if missing else "")
                   + f". Before the bars: {H['before']}; after them: {H['after']}.")
    out += ["", METHOD]
    return "\n".join(out) + "\n"


METHOD = """## How each figure is measured

- **Session.** One Xvfb display (1024×768×24) for the whole run, and a private session bus: the
  harness runs under `dbus-run-session`, and its `dbus-daemon` is the only bus the programs see.
  There is no window manager. The bar reads its own `settings.ini` (skin `default`, padding 8,
  x 400) and the skin from a `$XDG_CONFIG_HOME/brivel/` made for the run; `HOME` and the other XDG
  folders are the run's own too, so an installed brivel or the user's settings are never read. The
  floors get the skin's `bg.bmp` and the same place on their command line. The programs run one after the other, A B A B.
- **Launch → window mapped.** From just before the program is started to the moment the harness
  reads the `MapNotify` of its 200×28 window (it follows the root window's substructure events).
  **→ background on screen**: to the moment four background pixels of `bg.bmp` (none under a
  button) read back from the screen with their exact colours, polled every 0.5 ms after the map.
  Two warm-up rounds are dropped. The pointer rests on the bar, so it stays shown. Floor (c) is
  started in the same rounds (bar, (a), (c)), for its memory: what linking sd-bus and holding a
  connection to the session bus cost a program. Nothing presses the bar in these rounds, so it has
  neither loaded sd-bus nor connected to the bus (see Release → call).
- **Memory.** 2 s after the start, from `/proc/PID/status` (`RssAnon`, `VmRSS`) and
  `/proc/PID/smaps_rollup` (`Private_Clean + Private_Dirty`: the pages no other process shares).
  A page of a library's code counts as private while no other process maps that library; in this
  session no other process maps libX11 or libsystemd, so the code read in of every library a
  program links counts there, and `RssAnon` (the program's own heap, stacks and relocated data) is
  the closer measure of what it allocates.
- **CPU and wake-ups.** Per-second samples over the whole window (5 s blocks, background, bar,
  floor (b), again and again, to the total given above): CPU time from
  `/proc/PID/task/TID/schedstat`, wake-ups as context switches, `voluntary_ctxt_switches +
  nonvoluntary_ctxt_switches` of every thread. The goal rows count the program alone (a program
  that sleeps in `poll()` until an event makes no switch at all). The rows with the X server and
  the bus add Xvfb and the bus daemon, less the mean of the same sum with no program running (the
  background, which has the same pointer moves). "Still": pointer at (700, 500), the bar hidden
  (its top at -24; the states seen are listed by process). "Moving": the pointer goes round a box
  x 350–650, y 30–70 (near the bar, outside its margin, off both windows) 100 times a second,
  injected with XTest from a harness thread; the bar stays hidden.
- **Release → call.** The stand-in MPRIS player runs throughout on the session bus and writes a
  line to its log for each call it gets. The pointer rests on the first button (436, 12); the
  harness presses button 1 with XTest, waits 80 ms, takes the time and releases; the figure runs
  to the moment inotify reports the write of the player's new line. The bar finds the player by
  itself (no `[mpris] player=` key); floor (c) is given its bus name. The bar loads sd-bus and
  connects to the bus at its first press of a button, not at start (floor (c) connects at start):
  the memory rows "after the clicks" are read once a program's clicks are done, before it is
  stopped, and the libraries it has mapped then are listed from `/proc/PID/maps`.
- **First release → call with a hung player on the bus.** Two players run on the session bus for
  this figure: a hung one (`bench/linux/hung_player`), which takes `org.mpris.MediaPlayer2.hung` and
  never reads the bus again, so no call to it is answered, Get of `PlaybackStatus` included; and the
  stand-in as `org.mpris.MediaPlayer2.stand_in_playing`, started playing. Before the bars and after
  them, `dbus-send` checks that the hung player's name is held, that its `PlaybackStatus` goes
  unanswered for 500 ms, and that the stand-in answers `Playing`. Each of the fresh bars is started
  with the pointer on the first button, and 0.5 s after its background is on screen it is clicked
  once, as above: the figure runs from that first release to the stand-in's new line, and a bar
  whose call has not come 5 s after the release counts as missed. The goal is absolute, the
  median at most 100 ms with every bar's call arrived: the bar connects to the bus at its first
  press, so that click is the one that meets a hung player.
- **Slides.** The pointer leaves the shown bar (to (700, 500)), then comes over its strip (to
  (590, 2)); the bar's moves are its window's `ConfigureNotify` events. The time a step is the time
  from the first move to the last over the steps between them.
- **Alpha skin.** The rows marked "alpha skin" run the same bar with a `$XDG_CONFIG_HOME/brivel/`
  of its own, whose `settings.ini` names the skin `bench/shared/alpha_skin.py` writes there: a
  200×28 `bg.bmp`, BITMAPV5 with an alpha mask, soft rounded corners whose alpha runs from 0 to 255
  over 2 px, and 48×20 32-bit strips of round soft buttons with alpha in the fourth byte, at the
  default skin's button positions. Same size and place as the default skin, so the floors, the
  pointer's paths and the goals are the same; "background on screen" reads four points of it where
  the alpha is 255 (their colours show exactly, blended or not) and whose colours differ from the
  default skin's there. There is no compositor on the bench's display. Fewer rounds and a shorter
  CPU window than the default skin's rows (see above); the table gives their min–max.
- **Scale 2.** The rows marked "scale 2" run the same bar with `scale=2` and `x=200` in a
  `settings.ini` of its own (the default skin without @2x pictures, so each pixel a block of 2 × 2),
  its left edge at 400 as the default bar's; the floors are the same programs with `FLOOR_SCALE=2`,
  which show the same doubled picture, see-through where it is magenta. The pointer's places are
  the default rows' on the doubled bar. Fewer rounds and a shorter CPU window, as for the alpha skin.
- **PNG skin.** The rows marked "PNG skin" run the same bar with a `$XDG_CONFIG_HOME/brivel/` of
  its own whose default skin has each picture saved as a PNG of the same pixels in place of its BMP
  (`bench/shared/png_skin.py`: 8-bit truecolour, deflated at level 9), so the bar reads the PNGs
  with libpng. Their launch rounds start the bar with the default skin as BMP, the bar with it as
  PNG and floor (a), one after the other; the rows against floor (a) have the default rows' goals,
  and the bar with the PNG skin must start at most 10 % slower than the same bar with the BMP skin
  in the same rounds. Fewer rounds than the default rows'.
- **Program.** The file's size, the size of a copy stripped with `strip --strip-all` (as the
  Debian package ships it), and its `DT_NEEDED` entries (`readelf -d`): the bar's lack
  `libsystemd.so.0`, which it loads itself when first pressed.
"""
