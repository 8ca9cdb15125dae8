"""bench/results-wayland.md: the table of figures, the goals, and how each figure is measured."""
import statistics

from bench.shared.posix import program_lines
from bench.shared.slides import slide_rows
from bench.shared.table import Table


def write(R, args, bar, floors, floor_a_libs):
    """The report of the figures in R; `floor_a_libs` is floor (a) loading the bar's libraries."""
    floor_a, floor_b, floor_c = floors
    table = Table("–")
    row = table.against

    if "launch" in R:
        L = R["launch"]
        b, a, c = L[bar.name], L[floor_a.name], L[floor_c.name]
        row("launch → background on screen (ms)", b["shown"], a["shown"], "(a)", "≤ 1.3", 1.3)
        row("private memory at 2 s, RssAnon (KiB)", b["rss_anon"], a["rss_anon"], "(a)", "≤ 1.2", 1.2,
            digits=0)
        row("private memory at 2 s, Private_Clean + Private_Dirty (KiB)", b["private"], a["private"], "(a)",
            "≤ 1.2", 1.2, digits=0)
        row("resident memory at 2 s, VmRSS (KiB)", b["rss"], a["rss"], "(a)", digits=0)
        # What the session bus alone costs a program: floor (c) is floor (a) with sd-bus.
        row("launch → background on screen, against floor (c) (ms)", b["shown"], c["shown"], "(c)")
        row("private memory at 2 s, RssAnon, against floor (c) (KiB)", b["rss_anon"], c["rss_anon"], "(c)",
            digits=0)
        row("private memory at 2 s, Private_Clean + Private_Dirty, against floor (c) (KiB)", b["private"],
            c["private"], "(c)", digits=0)
        # What is left once floor (a) pays for the bar's libraries too.
        p = L[floor_a_libs.name]
        row("launch → background on screen, against floor (a+) (ms)", b["shown"], p["shown"], "(a+)")
        row("private memory at 2 s, RssAnon, against floor (a+) (KiB)", b["rss_anon"], p["rss_anon"], "(a+)",
            digits=0)
        row("private memory at 2 s, Private_Clean + Private_Dirty, against floor (a+) (KiB)", b["private"],
            p["private"], "(a+)", digits=0)
        row("floor (a+) against floor (a): launch → background on screen (ms)", p["shown"], a["shown"],
            "(a)")
        row("floor (a+) against floor (a): private memory at 2 s, RssAnon (KiB)", p["rss_anon"],
            a["rss_anon"], "(a)", digits=0)
        row("floor (a+) against floor (a): private memory at 2 s, Private_Clean + Private_Dirty (KiB)",
            p["private"], a["private"], "(a)", digits=0)

    if "scale2" in R:
        bar2, floor2 = R["scale2_names"]
        b, a = R["scale2"][bar2], R["scale2"][floor2]
        row("output at scale 2: launch → background on screen (ms)", b["shown"], a["shown"], "(a) ×2")
        row("output at scale 2: private memory at 2 s, RssAnon (KiB)", b["rss_anon"], a["rss_anon"],
            "(a) ×2", digits=0)
        row("output at scale 2: private memory at 2 s, Private_Clean + Private_Dirty (KiB)", b["private"],
            a["private"], "(a) ×2", digits=0)

    for scenario, label in (("hidden", "bar hidden, pointer still"), ("shown", "bar shown, pointer still")):
        runs = R.get("cpu", {}).get(scenario)
        if not runs:
            continue
        row(f"CPU, {label} (ms/s)", runs[bar.name]["program"][0], runs[floor_b.name]["program"][0], "(b)",
            "≤ 0.05", 0.05, digits=3)
        row(f"wake-ups (context switches), {label} (/s)", runs[bar.name]["program"][1],
            runs[floor_b.name]["program"][1], "(b)", "≤ 0.05", 0.05)
        bg = runs["background"]["system"]
        bg_cpu, bg_sw = statistics.mean(bg[0]), statistics.mean(bg[1])
        row(f"CPU with sway and the bus, {label}, background removed (ms/s)",
            [v - bg_cpu for v in runs[bar.name]["system"][0]],
            [v - bg_cpu for v in runs[floor_b.name]["system"][0]], "(b)", digits=3)
        row(f"context switches with sway and the bus, {label}, background removed (/s)",
            [v - bg_sw for v in runs[bar.name]["system"][1]],
            [v - bg_sw for v in runs[floor_b.name]["system"][1]], "(b)")

    if "clicks" in R:
        row("release → call at the player (ms)", R["clicks"][bar.name], R["clicks"][floor_c.name], "(c)",
            "≤ 1.1", 1.1, digits=2)
    M = R.get("clicked_memory")
    if M:
        row("private memory after the clicks, RssAnon (KiB)", M[bar.name]["rss_anon"],
            M[floor_c.name]["rss_anon"], "(c)", digits=0)
        row("private memory after the clicks, Private_Clean + Private_Dirty (KiB)",
            M[bar.name]["private"], M[floor_c.name]["private"], "(c)", digits=0)

    slide_notes = slide_rows(table, R.get("slides"))
    for i, run in enumerate(R.get("slides", [])):
        unknown = {d: run[d]["unknown"] for d in ("up", "down") if run[d]["unknown"]}
        if unknown:
            slide_notes[i] += f" (frames that showed no top of the bar: {unknown})"

    program_lines(table, R, bar, floor_a, floor_c)

    out = ["# The Wayland bar against its floors", ""]
    out.append(f"Measured {R['when']} on {R['machine']}, by `./bench.sh wayland` "
               f"(launch rounds {args.rounds}, CPU windows {args.cpu_seconds} s a case, click pairs "
               f"{args.click_pairs} × {args.clicks} clicks, {args.slides} slide runs; "
               f"{R['elapsed'] / 60:.1f} min in all). "
               f"The program measured: `{R['program']}`.")
    out.append("")
    out.append("Ratios are brivel's median over the floor's median, from the same run. The floors are "
               "ours (`bench/wayland/floor.cpp`): (a) a layer surface on the top layer of the default "
               "skin's background from an ARGB shm buffer, magenta at alpha 0 and outside the input "
               "region; (b) the same making a round trip to the compositor (`wl_display_roundtrip`) "
               "every 10 ms, the polling floor: Wayland has no pointer query, and that round trip is "
               "what X11's `XQueryPointer` costs; (c) the same as (a), calling `Previous` on the player "
               "over the session bus (sd-bus) when button 1 is released on it. And (a+), for the launch "
               "and memory rows that say so: floor (a) started with `LD_PRELOAD` of the libraries the bar "
               f"links and floor (a) does not ({', '.join(R.get('preloaded', []))}), which the dynamic "
               "loader then maps and relocates as it does the bar's: what they cost apart from the bar's "
               "own work.")
    out.append("")
    out.extend(table.lines())
    out += ["", "## CPU by process (ms of CPU per second, before the background is removed)", ""]
    for scenario, C in R.get("cpu", {}).items():
        for name, run in C.items():
            split = ", ".join(f"{k} {v:.3f}" for k, v in run["split"].items()
                              if k != "program" or name != "background")
            extra = f"; {run['state']}" if run["state"] else ""
            out.append(f"- {scenario}, {name}: {split}{extra}")
    out += ["", "## Slides", ""]
    out += slide_notes
    out += ["", "## Release → call", ""]
    for name, counter in R.get("calls", {}).items():
        out.append(f"- {name}: the player logged {dict(counter)}")
    out += ["", METHOD]
    return "\n".join(out) + "\n"


METHOD = """## How each figure is measured

- **Session.** One headless sway (`WLR_BACKENDS=headless WLR_RENDERER=pixman
  WLR_LIBINPUT_NO_DEVICES=1`, the tests' own `tests/wayland/wayland_desk.py`, run as `nobody` when
  the bench runs as root) for the whole run, its one output 1024×768 at a refresh of 1000 Hz for the
  timed figures (set over sway's IPC: at the default 60 Hz a surface waits up to 17 ms for its
  frame, and the launch figure would be the frame clock's) and at 60 Hz for the CPU figures (the
  headless output's frame timer ticks at its refresh even when nothing changes, so at 1000 Hz sway
  alone makes about a thousand context switches a second), and a private session bus: the harness
  runs under `dbus-run-session`. The bar (`BRIVEL_BACKEND=wayland`) reads its own `settings.ini`
  (skin `default`, padding 8, x 400) and the skin from a `$XDG_CONFIG_HOME/brivel/` made for the
  run; `HOME` and the other XDG folders are the run's own. The floors get the skin's `bg.bmp` and
  the same place on their command line. The programs run one after the other, A B A B.
- **Seeing the screen.** Our probe (`bench/wayland/probe.cpp`) holds one connection to sway for the
  run and captures the few pixels it is asked about with `zwlr_screencopy_manager_v1`
  (`capture_output_region` into shm), frame after frame, until they show the colours it waits for.
  A figure's end is the time sway gives for the frame that showed them (its `ready` event, on
  CLOCK_MONOTONIC as the harness's clock). grim takes a whole output and a process start a picture,
  too slow for this. After each run the program is killed and the probe waits for the desktop's
  colours to come back.
- **Launch → background on screen.** From just before the program is started to the frame in which
  four background pixels of `bg.bmp` (none under a button) show with their exact colours. Two
  warm-up rounds are dropped. The pointer rests on the bar (590, 14), so it stays shown. Floors
  (a+) and (c) are started in the same rounds (bar, (a), (a+), (c)), for their memory.
- **At scale 2.** A second session whose output is 2048×1536 at scale 2 (logical 1024×768, so
  every place above holds): the bar with `scale=auto` and floor (a) with `FLOOR_SCALE=2`, which
  draws each pixel of `bg.bmp` as a 2×2 block at buffer scale 2, started in turn as for the launch
  figure; the probe reads the first of the output's pixels in each point's 2×2 block.
- **Memory.** 2 s after the start, from `/proc/PID/status` (`RssAnon`, `VmRSS`) and
  `/proc/PID/smaps_rollup` (`Private_Clean + Private_Dirty`). A page of a library's code counts as
  private while no other process maps that library, so what a program links and touches counts
  there; `RssAnon` is what it allocates.
- **CPU and wake-ups.** Per-second samples over the whole window (5 s blocks, background, bar,
  floor (b), again and again, to the total given above, for each case): CPU time from
  `/proc/PID/task/TID/schedstat`, wake-ups as context switches, `voluntary_ctxt_switches +
  nonvoluntary_ctxt_switches` of every thread. The goal rows count the program alone. The rows with
  sway and the bus add sway's process and the bus daemon, less the mean of the same sum with no
  program running (the background). "Bar hidden": the pointer at (700, 500); the bar's start is
  waited for until the screen shows its strip (the last 4 rows of `bg.bmp` in rows 0–3), and a
  capture after the samples checks that it still does. "Bar shown": the pointer still on the bar
  (590, 14), the bar shown throughout, checked the same way. The probe and the virtual pointer sit
  idle during the samples. Floor (b) is shown in both cases.
- **Release → call.** The stand-in MPRIS player runs throughout on the session bus and writes a
  line to its log for each call it gets. The pointer (the tests' virtual pointer on
  `zwlr_virtual_pointer_v1`, one process for the run) rests on the first button (436, 12); the
  harness presses button 1, waits 80 ms, takes the time and writes the release to the virtual
  pointer; the figure runs to the moment inotify reports the write of the player's new line. So it
  holds the virtual pointer's own handling of the release, the same for both. The bar finds the
  player by itself; floor (c) is given its bus name.
- **Slides.** The pointer leaves the shown bar (to (700, 500)), then comes over its strip (to
  (590, 2)); the probe captures the screen's column x 590, rows 0–27, frame after frame for 1.5 s
  from each move, and the bar's top in each frame is the one whose picture of that column (the
  background's column 190 shifted by the top, the desktop below it) it shows. A move is a frame
  whose top differs from the frame before; the time a step is the time from the first move to the
  last over the steps between them, on the frames' times (1 ms apart at 1000 Hz).
- **Program.** The file's size, the size of a copy stripped with `strip --strip-all` (as the
  Debian package ships it), and its `DT_NEEDED` entries (`readelf -d`).
"""
