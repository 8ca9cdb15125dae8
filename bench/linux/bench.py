"""The Linux bar against its floors, on a virtual display and a private session bus of its own.

Every figure is measured on the bar and on its floor in alternating runs in one session; the first
call with a hung player on the bus, on fresh bars alone. The table goes to stdout and to
bench/results-linux.md (or --out). Started outside a session bus of its own, it starts itself again
under dbus-run-session. Run from the repository's root as `python3 -m bench.linux.bench`.
"""
import argparse
import os
import pathlib
import platform
import shlex
import shutil
import subprocess
import sys
import time

from bench.linux import measure, report, session as sessions
from bench.shared import alpha_skin, png_skin, procfs, skin
from bench.shared.posix import Player, Program, bar_config, check_hung, publish, run_facts
from bench.shared.repo import ROOT

PLAYER = "stand_in"  # the stand-in owns org.mpris.MediaPlayer2.<this>
# The first call with a hung player: one that holds org.mpris.MediaPlayer2.<HUNG> and answers
# nothing, beside a stand-in that plays as org.mpris.MediaPlayer2.<PLAYING>.
HUNG, PLAYING = "hung", "stand_in_playing"
FIRST_CALL_TIMEOUT = 5.0  # s after the release; a bar whose call comes later has missed it


def alpha_config(work, default_bg):
    """A settings folder of its own for the bar with the alpha skin, which bench.shared.alpha_skin
    writes there; and the look that shows it on the screen."""
    folder = work / "alpha-config" / "brivel"
    folder.mkdir(parents=True)
    (folder / "settings.ini").write_text(alpha_skin.settings_ini())
    written = alpha_skin.write(folder / "skins")
    look = (alpha_skin.ALPHA_SAMPLE_POINTS, alpha_skin.background_colours(written / "bg.bmp", default_bg))
    return work / "alpha-config", look


SCALE = 2  # the scale rows' whole scale


def scaled_config(work, skins):
    """A settings folder of its own for the bar at SCALE: the default skin, without @2x pictures (so
    drawn in blocks, as the floors draw it), its left edge where the default bar's is."""
    folder = work / "scale-config" / "brivel"
    folder.mkdir(parents=True)
    (folder / "settings.ini").write_text(f"[gen]\nskin=default\npadding={skin.PADDING}\nscale={SCALE}\n\n"
                                         f"[pos]\nx={skin.BAR_X // SCALE}\n")
    shutil.copytree(skins / "default", folder / "skins" / "default",
                    ignore=shutil.ignore_patterns("*@2x.bmp"))
    return work / "scale-config"


def png_config(work, skins):
    """A settings folder of its own for the bar with the default skin's pictures saved as PNG: the
    same settings, pixels, size and place as the default rows' bar."""
    home = bar_config(work / "png", skins)
    folder = home / "brivel" / "skins" / "default"
    shutil.rmtree(folder)
    png_skin.write(skins / "default", folder)
    return home


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bar", default=str(ROOT / "build" / "linux" / "brivel"),
                        help="the program measured, with any arguments (default build/linux/brivel)")
    parser.add_argument("--floors", default=str(ROOT / "build" / "bench-linux"),
                        help="the folder of floor_window, floor_poll, floor_click and hung_player")
    parser.add_argument("--player", default=str(ROOT / "build" / "linux" / "tests" / "linux" / "player" /
                                                "mpris_player"), help="the stand-in MPRIS player")
    parser.add_argument("--skins", default=str(ROOT / "skins"))
    parser.add_argument("--rounds", type=int, default=20,
                        help="launch rounds of the bar, floor (a) and floor (c), after 2 warm-up rounds")
    parser.add_argument("--cpu-seconds", type=int, default=60,
                        help="seconds of CPU samples per program and case")
    parser.add_argument("--click-pairs", type=int, default=5)
    parser.add_argument("--clicks", type=int, default=10, help="clicks per click run")
    parser.add_argument("--hung-bars", type=int, default=10,
                        help="fresh bars clicked once each with a hung player on the bus")
    parser.add_argument("--slides", type=int, default=3, help="slide runs of the bar")
    parser.add_argument("--scenario", choices=("all", "default", "alpha", "scale", "png"), default="all",
                        help="the default skin's figures, the alpha skin's extra rows, the rows at scale "
                             f"{SCALE}, the default skin's launch with its pictures as PNG, or all of them")
    parser.add_argument("--alpha-rounds", type=int, default=10,
                        help="launch rounds with the alpha skin, after 2 warm-up rounds")
    parser.add_argument("--alpha-cpu-seconds", type=int, default=20,
                        help="seconds of CPU samples per program and case with the alpha skin")
    parser.add_argument("--alpha-click-pairs", type=int, default=3)
    parser.add_argument("--scale-rounds", type=int, default=10,
                        help=f"launch rounds at scale {SCALE}, after 2 warm-up rounds")
    parser.add_argument("--scale-cpu-seconds", type=int, default=20,
                        help=f"seconds of CPU samples per program and case at scale {SCALE}")
    parser.add_argument("--scale-click-pairs", type=int, default=3)
    parser.add_argument("--png-rounds", type=int, default=10,
                        help="launch rounds of the bar with the PNG skin beside the same skin as BMP, "
                             "after 2 warm-up rounds")
    parser.add_argument("--out", default=str(ROOT / "bench" / "results-linux.md"))
    args = parser.parse_args()

    if os.environ.get("BRIVEL_BENCH_BUS") != "1":
        # A private session bus for the run, which ends with it.
        os.environ["BRIVEL_BENCH_BUS"] = "1"
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, "-m", f"{__package__}.bench"]
                  + sys.argv[1:])

    def log(text):
        print(text, file=sys.stderr, flush=True)

    started = time.monotonic()
    skins = pathlib.Path(args.skins)
    bg = skins / "default" / "bg.bmp"
    try:
        expected = skin.background_colours(bg)
    except RuntimeError as e:
        raise SystemExit(e)
    floors = pathlib.Path(args.floors)
    place = [bg, skin.BAR_X, 0]

    s = sessions.Session()
    try:
        config = bar_config(s.work, skins)
        bar = Program("brivel", shlex.split(args.bar), {"XDG_CONFIG_HOME": str(config)})
        floor_a = Program("floor (a) window", [floors / "floor_window"] + place)
        floor_b = Program("floor (b) poll", [floors / "floor_poll"] + place)
        floor_c = Program("floor (c) click", [floors / "floor_click"] + place
                                   + ["org.mpris.MediaPlayer2." + PLAYER])
        hung = Program("hung player", [floors / "hung_player", HUNG])
        alpha = scaled = png = None
        if args.scenario in ("all", "png"):
            png = Program("brivel, PNG skin", shlex.split(args.bar),
                          {"XDG_CONFIG_HOME": str(png_config(s.work, skins))})
        scaled_floors = ()
        if args.scenario in ("all", "scale"):
            scaled = Program(f"brivel, scale {SCALE}", shlex.split(args.bar),
                             {"XDG_CONFIG_HOME": str(scaled_config(s.work, skins))})
            big = {"FLOOR_SCALE": str(SCALE)}
            scaled_floors = tuple(Program(f"{p.name}, scale {SCALE}", p.argv, big)
                                  for p in (floor_a, floor_b, floor_c))
        if args.scenario in ("all", "alpha"):
            alpha_home, look = alpha_config(s.work, bg)
            alpha = Program("brivel, alpha skin", shlex.split(args.bar),
                                     {"XDG_CONFIG_HOME": str(alpha_home)}, look)
        for program in (bar, floor_a, floor_b, floor_c, hung, Program("player", [args.player])):
            if not program.path.is_file():
                raise SystemExit(f"{program.path} is missing: build it first (./bench.sh linux does)")
        log(f"display {s.display}, bus daemon {s.bus_pid}, work folder {s.work}")
        bench = measure.Bench(s, expected, log)
        R = {}
        log_path = s.work / "player.log"
        if args.scenario in ("all", "default"):
            log("launch and memory")
            R["launch"] = bench.launch([bar, floor_a, floor_c], args.rounds, warmup=2)
            log("slides")
            R["slides"] = bench.slides(bar, args.slides)
            log("release → call")
            player = Player(s, [args.player, PLAYER, log_path], log_path)
            try:
                R["clicks"], R["calls"], R["clicked_memory"], R["clicked_libraries"] = bench.clicks(
                    bar, floor_c, player, args.click_pairs, args.clicks)
            finally:
                player.close()
            log("first release → call with a hung player on the bus")
            R["hung"] = first_calls_with_hung_player(s, bench, bar, hung, args)
            log("CPU")
            R["cpu"] = bench.cpu(bar, floor_b, args.cpu_seconds)
        if alpha:
            # The same floors: the alpha skin has the default skin's size, place and buttons.
            log("alpha skin: launch and memory")
            R["alpha_launch"] = bench.launch([alpha, floor_a], args.alpha_rounds, warmup=2)
            log("alpha skin: release → call")
            player = Player(s, [args.player, PLAYER, log_path], log_path)
            try:
                R["alpha_clicks"], R["alpha_calls"], _, _ = bench.clicks(
                    alpha, floor_c, player, args.alpha_click_pairs, args.clicks)
            finally:
                player.close()
            log("alpha skin: CPU")
            R["alpha_cpu"] = bench.cpu(alpha, floor_b, args.alpha_cpu_seconds)
        if scaled:
            # The same bar and floors, each skin pixel a block of SCALE x SCALE.
            big_a, big_b, big_c = scaled_floors
            big_bench = measure.Bench(s, expected, log, scale=SCALE)
            log(f"scale {SCALE}: launch and memory")
            R["scale_launch"] = big_bench.launch([scaled, big_a], args.scale_rounds, warmup=2)
            log(f"scale {SCALE}: release → call")
            player = Player(s, [args.player, PLAYER, log_path], log_path)
            try:
                R["scale_clicks"], R["scale_calls"], _, _ = big_bench.clicks(
                    scaled, big_c, player, args.scale_click_pairs, args.clicks)
            finally:
                player.close()
            log(f"scale {SCALE}: CPU")
            R["scale_cpu"] = big_bench.cpu(scaled, big_b, args.scale_cpu_seconds)
        if png:
            # The same skin as BMP in the same rounds: the PNG skin's goal is against it.
            log("PNG skin: launch and memory")
            R["png_launch"] = bench.launch([bar, png, floor_a], args.png_rounds, warmup=2)
    finally:
        s.close()
    run_facts(R, started, machine(), bar, "brivel-x11", floor_a, floor_c)
    publish(report.write(R, args, bar, (floor_a, floor_b, floor_c), alpha, scaled, scaled_floors, png),
            args.out, log)


def first_calls_with_hung_player(s, bench, bar, hung, args):
    """The hung player and a playing stand-in on the bus for the run of fresh bars, checked before
    and after it; both gone again at the end, whatever happened."""
    players = []
    try:
        players.append(Player(s, hung.argv))
        log_path = s.work / "playing.log"
        players.append(Player(s, [args.player, PLAYING, log_path, "--status", "Playing"],
                                      log_path))
        names = ["org.mpris.MediaPlayer2." + n for n in (HUNG, PLAYING)]
        before = check_hung(s, *names)
        times, calls = bench.first_calls(bar, players[1], players[0], args.hung_bars,
                                         FIRST_CALL_TIMEOUT)
        after = check_hung(s, *names)
    finally:
        for player in players:
            player.close()
    return {"times": times, "calls": calls, "before": before, "after": after,
            "timeout": FIRST_CALL_TIMEOUT}


def machine():
    cpu = procfs.cpu_model() or ""
    xvfb = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "xvfb"], capture_output=True,
                          text=True).stdout
    return f"{os.cpu_count()} CPUs, {cpu}; Linux {platform.release()}; Xvfb {xvfb or '?'}"


if __name__ == "__main__":
    main()
