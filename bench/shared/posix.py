"""What the Linux benches share, whatever the display: the programs measured and the places they
read, the session bus and the players on it, per-second samples of the kernel's counters, and a
program file's facts."""
import collections
import datetime
import os
import pathlib
import select
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

from bench.shared import procfs
from bench.shared.repo import ROOT
from bench.shared.skin import BAR_X, PADDING

# The variables of every place a bar looks for settings and skins, and the run's folder each gets.
PLACES = (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_CONFIG_DIRS", "xdg"),
          ("XDG_DATA_HOME", "data"), ("XDG_DATA_DIRS", "share"))


def isolated(work):
    """The places of a run in its folder `work`: the machine's installed brivel and the user's settings
    are never measured."""
    return {name: str(pathlib.Path(work) / "places" / folder) for name, folder in PLACES}


class Program:
    """A program measured: its command line and the environment it adds to the session's. `look`,
    for a bar whose skin is not the default one: the points of its background (bar coordinates) and
    their colours, which show that it is on the screen."""

    def __init__(self, name, argv, env=None, look=None):
        self.name, self.argv, self.env = name, [str(a) for a in argv], dict(env or {})
        self.path = pathlib.Path(self.argv[0])
        self.look = look


def bar_config(work, skins, scale=None):
    """The bar's own settings folder: $XDG_CONFIG_HOME/brivel with settings.ini and the skins; with
    `scale`, its [gen] scale (absent, the bar draws 1:1), and the skin without its @2x pictures: each
    pixel a block, the picture the floors draw."""
    folder = work / "config" / "brivel"
    folder.mkdir(parents=True)
    scale_line = f"scale={scale}\n" if scale else ""
    (folder / "settings.ini").write_text(
        f"[gen]\nskin=default\npadding={PADDING}\n{scale_line}\n[pos]\nx={BAR_X}\n")
    shutil.copytree(skins / "default", folder / "skins" / "default",
                    ignore=shutil.ignore_patterns("*@2x.bmp") if scale else None)
    return work / "config"


def bus_daemon_pid():
    """The dbus-daemon that dbus-run-session started beside this harness."""
    for pid in procfs.children_of(os.getppid()):
        try:
            if pathlib.Path(f"/proc/{pid}/comm").read_text().strip() == "dbus-daemon":
                return pid
        except OSError:
            pass
    return None


def bus_call(env, destination, path, method, *args, timeout_ms=1000):
    """One call on the session bus with dbus-send, which gives up on the answer after timeout_ms:
    (answered, the reply or the error)."""
    try:
        done = subprocess.run(["dbus-send", "--session", "--print-reply", f"--reply-timeout={timeout_ms}",
                               f"--dest={destination}", path, method] + list(args), env=env,
                              capture_output=True, text=True, timeout=timeout_ms / 1000 + 10)
    except subprocess.TimeoutExpired:
        return False, "dbus-send did not end"
    return done.returncode == 0, (done.stdout if done.returncode == 0 else done.stderr).strip()


BUS = ("org.freedesktop.DBus", "/org/freedesktop/DBus")
PLAYER_PATH = "/org/mpris/MediaPlayer2"
STATUS = ("org.freedesktop.DBus.Properties.Get", "string:org.mpris.MediaPlayer2.Player",
          "string:PlaybackStatus")


def check_hung(s, hung, playing, wait_ms=500):
    """That the bus is as the hung-player figure says: the hung player's name held, its
    PlaybackStatus unanswered for wait_ms, the other player's "Playing". What was seen, for the
    report; fails otherwise. `hung` and `playing` are well-known names."""
    held, owner = bus_call(s.env, *BUS, "org.freedesktop.DBus.GetNameOwner", f"string:{hung}")
    if not held:
        raise RuntimeError(f"nobody holds {hung}: {owner}")
    answered, text = bus_call(s.env, hung, PLAYER_PATH, *STATUS, timeout_ms=wait_ms)
    if answered or "NoReply" not in text:
        raise RuntimeError(f"{hung} is not hung: Get of PlaybackStatus gave {text!r}")
    answered, status = bus_call(s.env, playing, PLAYER_PATH, *STATUS)
    if not answered or '"Playing"' not in status:
        raise RuntimeError(f"{playing} is not playing: {status!r}")
    return (f"{hung} held by {owner.split()[-1].strip(chr(34))}, Get of its PlaybackStatus unanswered "
            f"after {wait_ms} ms; {playing} Playing")


class Player:
    """A player on the session bus: the stand-in (tests/linux/player), which writes a line to `log`
    for each call it gets, or the hung one (bench/linux/hung_player), which has no log. Either says
    "ready" on stdout once it owns its name."""

    def __init__(self, s, argv, log=None, timeout=30):
        self.argv, self.log = [str(a) for a in argv], log
        if log:
            log.write_text("")
        self.proc = subprocess.Popen(self.argv, env=s.env, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready or self.proc.stdout.readline().strip() != "ready":
            self.close()
            raise RuntimeError(f"{self.argv[0]} did not start")

    def close(self):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait()
        self.proc.stdout.close()


def sum_counters(pids):
    cpu = switches = 0
    for pid in pids:
        for c, sw in procfs.task_counters(pid).values():
            cpu += c
            switches += sw
    return cpu, switches


def cpu_run(**extra):
    """What the CPU blocks of one program (or of the background) add up to."""
    return {"program": ([], []), "system": ([], []), "split": collections.Counter(), "seconds": 0,
            "states": collections.Counter(), **extra}


def sample_block(run, parts, seconds):
    """`seconds` of per-second samples into `run`: CPU and context switches of the program and of
    the whole system (`parts`: name → pids, "program" among them), and each part's CPU time."""
    counted = sum(parts.values(), [])
    before = {key: sum_counters(pids) for key, pids in parts.items()}
    # The program's own figures and the system's are sampled in step, from one reading a second.
    samples = sample_split(parts["program"], counted, seconds)
    after = {key: sum_counters(pids) for key, pids in parts.items()}
    for kind in ("program", "system"):
        run[kind][0].extend(samples[kind][0])
        run[kind][1].extend(samples[kind][1])
    run["seconds"] += seconds
    for key in parts:
        run["split"][key] += (after[key][0] - before[key][0]) / 1e6


def cpu_summary(runs, scenario, system, log, digits):
    """Each run's CPU time per part turned into a share of a second, its states into a line, and
    its means logged (`system`: what else was counted, for the log)."""
    for name, run in runs.items():
        run["split"] = {key: v / run["seconds"] for key, v in run["split"].items()}
        run["state"] = ", ".join(f"{k} ×{v}" for k, v in run["states"].items())
        log(f"  cpu {scenario} {name}: program {statistics.mean(run['program'][0]):.{digits}f} ms/s "
            f"{statistics.mean(run['program'][1]):.1f} switches/s; with {system} "
            f"{statistics.mean(run['system'][0]):.2f} ms/s "
            f"{statistics.mean(run['system'][1]):.1f} switches/s {run['state']}")


def sample_split(program_pids, all_pids, seconds):
    """Per-second samples of the program alone and of all the counted processes together."""
    out = {"program": ([], []), "system": ([], [])}
    previous = {}
    for pid in all_pids:
        previous.update(procfs.task_counters(pid))
    next_at = time.monotonic()
    for _ in range(seconds):
        next_at += 1.0
        time.sleep(max(0.0, next_at - time.monotonic()))
        now = {}
        for pid in all_pids:
            now.update(procfs.task_counters(pid))
        for kind, pids in (("program", set(program_pids)), ("system", set(all_pids))):
            d_cpu = d_sw = 0
            for key, (c, sw) in now.items():
                if key[0] not in pids:
                    continue
                pc, ps = previous.get(key, (0, 0))
                d_cpu += c - pc
                d_sw += sw - ps
            out[kind][0].append(d_cpu / 1e6)
            out[kind][1].append(d_sw)
        previous = now
    return out


def needed(path):
    """The shared libraries a program names (DT_NEEDED)."""
    out = subprocess.run(["readelf", "-d", str(path)], capture_output=True, text=True, check=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line]


def shown_by(path, bar):
    """The program that shows the bar: `path`, or, for the launcher on PATH (static: it names no
    library, and only starts a bar beside it), the program `bar` beside it."""
    sibling = path.with_name(bar)
    return sibling if not needed(path) and sibling.is_file() else path


def run_facts(R, started, machine, bar, shown, floor_a, floor_c):
    """Into R, what the report says of the run (how long, where, when, the program measured) and of
    the programs: the libraries each names and the sizes of the bar's own program (`shown`, beside
    a launcher) and floor (a)'s, and the launcher's beside them."""
    R["elapsed"] = time.monotonic() - started
    R["machine"] = machine
    R["when"] = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    program = pathlib.Path(bar.argv[0]).resolve()
    R["program"] = program.relative_to(ROOT) if program.is_relative_to(ROOT) else program
    shows = shown_by(bar.path, shown)
    paths = {bar.name: shows, floor_a.name: floor_a.path, floor_c.name: floor_c.path}
    R["libraries"] = {name: needed(path) for name, path in paths.items()}
    R["sizes"] = {name: sizes(paths[name]) for name in (bar.name, floor_a.name)}
    R["shown_by"] = shows.name
    if shows != bar.path:
        R["launcher"] = (bar.path.name, sizes(bar.path))


def program_lines(table, R, bar, floor_a, floor_c):
    """The report's rows of the programs: sizes, the libraries they name and those mapped after the
    clicks."""
    for label, key in (("program size (bytes)", "file"),
                       ("program size, stripped as packaged (bytes)", "stripped")):
        size_b, size_a = R["sizes"][bar.name][key], R["sizes"][floor_a.name][key]
        table.line(f"| {label}, {R['shown_by']} | {size_b} | (a) | {size_a} | {size_b / size_a:.1f} | | |")
        if "launcher" in R:
            name, launcher = R["launcher"]
            table.line(f"| {label}, {name}, which starts it | {launcher[key]} | | | | | |")
    table.line(f"| shared libraries, {R['shown_by']} | {', '.join(R['libraries'][bar.name])} | (a), (c) | "
               f"{', '.join(R['libraries'][floor_a.name])}; "
               f"{', '.join(R['libraries'][floor_c.name])} | | | |")
    loaded = R.get("clicked_libraries")
    if loaded:
        table.line(f"| shared libraries mapped after the clicks | {len(loaded[bar.name])}: "
                   f"{', '.join(loaded[bar.name])} | (c) | {len(loaded[floor_c.name])}: "
                   f"{', '.join(loaded[floor_c.name])} | | | |")


def publish(text, out, log):
    """The report to stdout and to its file."""
    print(text)
    pathlib.Path(out).write_text(text)
    log(f"written to {out}")


def sizes(path):
    """The program file's size, and a stripped copy's."""
    with tempfile.TemporaryDirectory() as folder:
        copy = pathlib.Path(folder) / path.name
        subprocess.run(["strip", "--strip-all", "-o", str(copy), str(path)], check=True)
        return {"file": path.stat().st_size, "stripped": copy.stat().st_size}


