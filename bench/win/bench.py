"""brivel against the floors, under Wine on virtual displays of its own.

Every figure is measured on brivel and on its floor alike, in Wine sessions with a persistent
wineserver and a keeper program, so Wine's own start-up lands on neither side. Start-up, memory,
clicks, CPU and context switches are measured with the two running at the same time in twin
sessions, so that the machine's changing load falls on both; the relay traces one after the other
in one session. The table goes to stdout and to bench/results.md (or --out).

  session.py   a Wine session, and what every measurement does in it
  launch.py    start-up and memory         cpu.py     idle CPU and context switches
  ticks.py     poll rate, calls, slides    clicks.py  release to command
  relay.py     reading relay traces        exe.py     the exe's size and imports
  report.py    bench/results.md

What the Linux bench uses as well (stats, procfs, the X calls, the skin's place, the pointer mover,
the log watch, the report's table) is in bench.shared. Run from the repository's root as
`python3 -m bench.win.bench`.
"""
import argparse
import contextlib
import pathlib
import shutil
import time

from bench.shared import alpha_skin, png_skin
from bench.shared.repo import ROOT
from bench.shared.skin import BAR_H, BAR_W, BAR_X
from bench.win import clicks, cpu, launch, ticks
from bench.win.report import write_report
from bench.win.session import BAR_Y, Program, Session, windows_path
from tests.support import winenv


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="Rounds in multiples of 2 × twin pairs + 1 give every twin session every role "
               "equally often.")
    parser.add_argument("--build", default=str(ROOT / "build" / "win64"))
    parser.add_argument("--twin-pairs", type=int, default=4,
                        help="brivel/floor pairs of twin sessions in a round (of launches, clicks, CPU)")
    parser.add_argument("--shared", type=int, default=2, help="sessions running both programs together")
    parser.add_argument("--launch-rounds", type=int, default=18,
                        help="launch rounds, after 2 warm-up rounds")
    parser.add_argument("--cpu-rounds", type=int, default=18, help="CPU rounds for each pointer scenario")
    parser.add_argument("--cpu-window", type=float, default=4.0, help="seconds counted in each CPU round")
    parser.add_argument("--cpu-settle", type=float, default=1.0,
                        help="seconds the programs run before a CPU round's window")
    parser.add_argument("--trace-pairs", type=int, default=2)
    parser.add_argument("--click-rounds", type=int, default=9)
    parser.add_argument("--clicks", type=int, default=20, help="clicks per click round")
    parser.add_argument("--slides", type=int, default=3, help="slide runs")
    parser.add_argument("--steady-ticks", type=int, default=200)
    parser.add_argument("--scenario", choices=("all", "default", "alpha", "scale", "png"), default="all",
                        help="the default skin's figures, the alpha skin's extra rows, the rows at scale 2, "
                             "the default skin's pictures as PNG files, or all")
    parser.add_argument("--alpha-launch-rounds", type=int, default=9,
                        help="launch rounds with the alpha skin, after 2 warm-up rounds")
    parser.add_argument("--alpha-cpu-rounds", type=int, default=9,
                        help="CPU rounds with the alpha skin for each pointer scenario")
    parser.add_argument("--alpha-click-rounds", type=int, default=9)
    parser.add_argument("--alpha-clicks", type=int, default=10,
                        help="clicks per click round with the alpha skin")
    parser.add_argument("--png-launch-rounds", type=int, default=9,
                        help="launch rounds with the PNG skin, against the floor and against the BMP skin, "
                             "each after 2 warm-up rounds")
    parser.add_argument("--out", default=str(ROOT / "bench" / "results.md"))
    args = parser.parse_args()

    build = pathlib.Path(args.build).resolve()
    bg = windows_path(build / "skins" / "default" / "bg.bmp")
    at = [str(BAR_X), str(BAR_Y)]
    brivel = Program("brivel", build / "brivel.exe", [], "brivelForm")
    floor_a = Program("floor (a) window", build / "bench" / "floor_window.exe", [bg] + at, "brivelFloor")
    floor_b = Program("floor (b) poll", build / "bench" / "floor_poll.exe", [bg] + at, "brivelFloor")
    floor_c = Program("floor (c) click", build / "bench" / "floor_click.exe", [bg] + at, "brivelFloor")
    player = build / "tests" / "player" / "stand_in_player.exe"
    default_run = args.scenario in ("all", "default")
    alpha = alpha_program(build) if args.scenario in ("all", "alpha") else None
    # The default skin at scale 2 (fixed in settings.ini), against the poll floor drawing the same
    # doubled picture at the same place.
    scaled = scale_program(build) if args.scenario in ("all", "scale") else None
    png = png_program(build) if args.scenario in ("all", "png") else None
    floor_b2 = Program("floor (b) poll, doubled", floor_b.exe, [bg, str(2 * SCALED_X), str(BAR_Y), "2"],
                       "brivelFloor")

    def log(text):
        print(text, flush=True)

    started = time.monotonic()
    base = winenv.prepare_base(build / "wine" / "base")
    R = {}
    with contextlib.ExitStack() as stack:
        others = default_run or alpha or png
        twin_count, shared_count = (2 * args.twin_pairs + 1, args.shared) if others else (0, 0)
        log(f"{twin_count} twin sessions and {shared_count} shared")
        twins = [stack.enter_context(Session(base, build, log)) for _ in range(twin_count)]
        shared = [stack.enter_context(Session(base, build, log)) for _ in range(shared_count)]
        if default_run:
            log("launch and memory")
            R["launch"] = launch.measure(twins, brivel, floor_a, args.launch_rounds, 2, log)
            session = twins[0]
            log("relay traces: ticks and calls")
            R["traces"] = ticks.steady(session, brivel, floor_b, args.trace_pairs, args.steady_ticks,
                                       session.dir, log)
            log("slides")
            R["slides"] = ticks.slides(session, brivel, args.slides, session.dir, log)
            log("release to command")
            R["clicks"], R["commands"] = clicks.measure(twins, brivel, floor_c, player,
                                                        args.click_rounds, args.clicks, log)
            log("CPU")
            R["cpu"] = cpu.measure(twins, shared, brivel, floor_b, args.cpu_rounds, args.cpu_window,
                                   args.cpu_settle, log)
        if alpha:
            # The same floors: the alpha skin has the default skin's size, place and buttons.
            log("alpha skin: launch and memory")
            R["alpha_launch"] = launch.measure(twins, alpha, floor_a, args.alpha_launch_rounds, 2, log)
            log("alpha skin: release to command")
            R["alpha_clicks"], R["alpha_commands"] = clicks.measure(
                twins, alpha, floor_c, player, args.alpha_click_rounds, args.alpha_clicks, log)
            log("alpha skin: CPU")
            R["alpha_cpu"] = cpu.measure(twins, shared, alpha, floor_b, args.alpha_cpu_rounds,
                                         args.cpu_window, args.cpu_settle, log)
        if png:
            # The default skin with its pictures saved as PNG: against the same floor, and against the
            # same skin as BMP files (brivel itself as the other of each pair), which it may be at most
            # 10 % slower than.
            log("PNG skin: launch and memory")
            R["png_launch"] = launch.measure(twins, png, floor_a, args.png_launch_rounds, 2, log)
            log("PNG skin: launch against the same skin as BMP")
            R["png_vs_bmp"] = launch.measure(twins, png, brivel, args.png_launch_rounds, 2, log)
    if scaled:
        # Last, in a session of its own: no other session idles beside the figures above.
        log("scale 2: relay traces, ticks and calls")
        with Session(base, build, log, bar_size=(2 * BAR_W, 2 * BAR_H)) as session:
            R["scale2_traces"] = ticks.steady(session, scaled, floor_b2, args.trace_pairs, args.steady_ticks,
                                              session.dir, log)
    R["elapsed"] = time.monotonic() - started
    report = write_report(R, args, brivel, [floor_a, floor_b, floor_c], alpha, (scaled, floor_b2))
    print(report)
    pathlib.Path(args.out).write_text(report)
    log(f"written to {args.out}")


def alpha_program(build):
    """brivel with the alpha skin: a program folder of its own (build/bench/alpha-skin), since the
    bar reads settings.ini beside its exe; a copy of the exe, the settings naming the skin, and the
    skin written by bench.shared.alpha_skin."""
    folder = build / "bench" / "alpha-skin"
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    shutil.copy2(build / "brivel.exe", folder / "brivel.exe")
    (folder / "settings.ini").write_text(alpha_skin.settings_ini())
    skin = alpha_skin.write(folder / "skins")
    look = (alpha_skin.ALPHA_SAMPLE_POINTS,
            alpha_skin.background_colours(skin / "bg.bmp", build / "skins" / "default" / "bg.bmp"))
    return Program("brivel, alpha skin", folder / "brivel.exe", [], "brivelForm", look)


def png_program(build):
    """brivel with the default skin's pictures (the @2x set too) saved as PNG files by
    bench.shared.png_skin, the BMPs left out: a program folder of its own (build/bench/png-skin), a
    copy of the exe and of settings.ini."""
    folder = build / "bench" / "png-skin"
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    shutil.copy2(build / "brivel.exe", folder / "brivel.exe")
    shutil.copy2(build / "settings.ini", folder / "settings.ini")
    png_skin.write(build / "skins" / "default", folder / "skins" / "default")
    return Program("brivel, PNG skin", folder / "brivel.exe", [], "brivelForm")


# settings.ini's x at scale 2: the doubled bar (400 × 56) covers the pointer's places on the bar
# (bench.shared.skin.ON_BAR) and leaves AWAY off it, as the default one does.
SCALED_X = BAR_X // 2


def scale_program(build):
    """brivel with the default skin at scale 2: a program folder of its own (build/bench/scale-2),
    a copy of the exe, the default skin, and settings.ini fixing the scale."""
    folder = build / "bench" / "scale-2"
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    shutil.copy2(build / "brivel.exe", folder / "brivel.exe")
    shutil.copytree(build / "skins" / "default", folder / "skins" / "default")
    (folder / "settings.ini").write_text(f"[gen]\nskin=default\npadding=8\nscale=2\n\n[pos]\nx={SCALED_X}\n")
    return Program("brivel, scale 2", folder / "brivel.exe", [], "brivelForm")


if __name__ == "__main__":
    main()
