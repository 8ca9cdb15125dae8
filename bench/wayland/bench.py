"""The Wayland bar against its floors, on a headless sway and a private session bus of its own.

Every figure is measured on the bar and on its floor in alternating runs in one session, seen from
outside (a screencopy probe, the player's log, /proc). The table goes to stdout and to
bench/results-wayland.md (or --out). Started outside a session bus of its own, it starts itself
again under dbus-run-session. Run from the repository's root as `python3 -m bench.wayland.bench`.
"""
import argparse
import os
import pathlib
import platform
import shlex
import subprocess
import sys
import time

from bench.shared import procfs, skin
from bench.shared.bmp import read_bmp
from bench.shared.posix import Player, Program, bar_config, needed, publish, run_facts, shown_by
from bench.shared.repo import ROOT
from bench.wayland import measure, report, session as sessions

PLAYER = "stand_in"  # the stand-in owns org.mpris.MediaPlayer2.<this>


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bar", default=str(ROOT / "build" / "linux" / "brivel"),
                        help="the program measured, with any arguments (default build/linux/brivel)")
    parser.add_argument("--floors", default=str(ROOT / "build" / "bench-wayland"),
                        help="the folder of floor_window, floor_poll, floor_click and probe")
    parser.add_argument("--pointer", default=str(ROOT / "build" / "linux" / "tests" / "wayland" /
                                                 "wl_virtual_pointer"), help="the tests' virtual pointer")
    parser.add_argument("--player", default=str(ROOT / "build" / "linux" / "tests" / "linux" / "player" /
                                                "mpris_player"), help="the stand-in MPRIS player")
    parser.add_argument("--skins", default=str(ROOT / "skins"))
    parser.add_argument("--rounds", type=int, default=20,
                        help="launch rounds of the bar and floors (a), (a+) and (c), after 2 warm-up rounds")
    parser.add_argument("--cpu-seconds", type=int, default=40,
                        help="seconds of CPU samples per program and case (bar hidden, bar shown)")
    parser.add_argument("--click-pairs", type=int, default=5)
    parser.add_argument("--clicks", type=int, default=10, help="clicks per click run")
    parser.add_argument("--slides", type=int, default=3, help="slide runs of the bar")
    parser.add_argument("--scenario", choices=("all", "default", "scale"), default="all",
                        help="the rows at scale 1, the rows at scale 2 (launch and memory on an output "
                             "of scale 2), or both")
    parser.add_argument("--out", default=None,
                        help="the report's file (default bench/results-wayland.md for all rows, else none)")
    args = parser.parse_args()
    if args.out is None and args.scenario == "all":
        args.out = str(ROOT / "bench" / "results-wayland.md")

    if os.environ.get("BRIVEL_BENCH_BUS") != "1":
        # A private session bus for the run, which ends with it.
        os.environ["BRIVEL_BENCH_BUS"] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, "-m",
                                       f"{__package__}.bench"] + sys.argv[1:])

    def log(text):
        print(text, file=sys.stderr, flush=True)

    started = time.monotonic()
    skins = pathlib.Path(args.skins)
    bg = skins / "default" / "bg.bmp"
    try:
        skin.background_colours(bg)  # the size the bench expects
    except RuntimeError as e:
        raise SystemExit(e)
    _, _, bg_rows = read_bmp(bg)
    floors = pathlib.Path(args.floors)
    place = [bg, skin.BAR_X, 0]
    for path in (floors / "probe", pathlib.Path(args.pointer)):
        if not path.is_file():
            raise SystemExit(f"{path} is missing: build it first (./bench.sh wayland does)")

    R = {}
    bar = floor_a = floor_b = floor_c = floor_a_libs = None
    s = sessions.Session(floors / "probe", args.pointer) if args.scenario != "scale" else None
    try:
        config = bar_config(s.work, skins) if s else None
        bar = Program("brivel", shlex.split(args.bar), {"XDG_CONFIG_HOME": str(config),
                                                        "BRIVEL_BACKEND": "wayland"})
        floor_a = Program("floor (a) surface", [floors / "floor_window"] + place)
        floor_b = Program("floor (b) poll", [floors / "floor_poll"] + place)
        floor_c = Program("floor (c) click",
                          [floors / "floor_click"] + place + ["org.mpris.MediaPlayer2." + PLAYER])
        if not s:
            raise Skip
        for program in (bar, floor_a, floor_b, floor_c, Program("player", [args.player])):
            if not program.path.is_file():
                raise SystemExit(f"{program.path} is missing: build it first (./bench.sh wayland does)")
        # Floor (a) made to load the libraries the bar links and it does not (the X11 shell's among
        # them, which the Wayland bar never calls): what linking them costs, apart from the bar's
        # own work.
        extra = [name for name in needed(shown_by(bar.path, "brivel-wayland")) if name not in needed(floor_a.path)]
        floor_a_libs = Program("floor (a+) with the bar's libraries", floor_a.argv,
                               {"LD_PRELOAD": " ".join(extra)})
        log(f"sway {s.sway_pid} on {s.env['WAYLAND_DISPLAY']}, bus daemon {s.bus_pid}, work folder {s.work}")
        bench = measure.Bench(s, measure.Looks(s, bg_rows), log)
        log("launch and memory")
        R["launch"] = bench.launch([bar, floor_a, floor_a_libs, floor_c], args.rounds, warmup=2)
        R["preloaded"] = extra
        log("slides")
        R["slides"] = bench.slides(bar, args.slides)
        log("release → call")
        log_path = s.work / "player.log"
        player = Player(s, [args.player, PLAYER, log_path], log_path)
        try:
            R["clicks"], R["calls"], R["clicked_memory"], R["clicked_libraries"] = bench.clicks(
                bar, floor_c, player, args.click_pairs, args.clicks)
        finally:
            player.close()
        log("CPU")
        s.set_refresh(sessions.IDLE_REFRESH_HZ)
        s.idle(2.0)  # the mode set's own work over before the first background block
        R["cpu"] = bench.cpu(bar, floor_b, args.cpu_seconds)
    except Skip:
        pass
    finally:
        if s:
            s.close()
    # The doubled picture, in a session of its own whose output is at scale 2: the bar at
    # scale=auto against floor (a) drawing the same blocks at buffer scale 2.
    s = sessions.Session(floors / "probe", args.pointer, scale=2) if args.scenario != "default" else None
    try:
        if not s:
            raise Skip
        config = bar_config(s.work / "scale2", skins, scale="auto")
        bar2 = Program("brivel at scale 2", shlex.split(args.bar), {"XDG_CONFIG_HOME": str(config),
                                                                    "BRIVEL_BACKEND": "wayland"})
        floor2 = Program("floor (a) surface at scale 2", [floors / "floor_window"] + place,
                         {"FLOOR_SCALE": "2"})
        log(f"scale 2: sway {s.sway_pid} on {s.env['WAYLAND_DISPLAY']}")
        bench = measure.Bench(s, measure.Looks(s, bg_rows), log)
        R["scale2"] = bench.launch([bar2, floor2], args.rounds, warmup=2)
        R["scale2_names"] = (bar2.name, floor2.name)
        if args.scenario == "scale":
            bar, floor_a = bar2, floor2
            floor_b = floor_c = floor_a_libs = floor2
    except Skip:
        pass
    finally:
        if s:
            s.close()
    run_facts(R, started, machine(), bar, "brivel-wayland", floor_a, floor_c)
    text = report.write(R, args, bar, (floor_a, floor_b, floor_c), floor_a_libs)
    if args.out:
        publish(text, args.out, log)
    else:
        print(text)


class Skip(Exception):
    """The rows of a session not asked for (--scenario)."""


def machine():
    cpu = procfs.cpu_model() or ""
    versions = [subprocess.run(["dpkg-query", "-W", "-f=${Version}", p], capture_output=True,
                               text=True).stdout or "?" for p in ("sway", "libwlroots10")]
    return (f"{os.cpu_count()} CPUs, {cpu}; Linux {platform.release()}; sway {versions[0]}, "
            f"wlroots {versions[1]}")


if __name__ == "__main__":
    main()
