"""bench/results.md from the figures of one run: the table of figures against their goals, the
details behind them, and how each was measured."""
import collections
import datetime
import os
import platform
import statistics
import subprocess

from bench.shared import procfs, table as tables
from bench.shared.stats import BOOTSTRAP_RESAMPLES, bootstrap_median, median_min_max, quartiles, ratio
from bench.win import cpu
from bench.win.exe import imports, is_system_dll

GOAL_EXE_BYTES = 320 * 1024  # 256 KiB until monitors and scales, 288 KiB until PNG pictures
MISSING = "n/a"  # a figure that was not measured


def fmt(value, digits=1):
    return tables.fmt(value, digits, MISSING)


def triple(values, digits=1):
    return tables.triple(values, digits, MISSING)


def machine():
    model = procfs.cpu_model() or "unknown"
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True,
                          timeout=60).stdout.strip()
    return (f"{os.cpu_count()} CPUs (nproc {len(os.sched_getaffinity(0))}), {model}; "
            f"Linux {platform.release()}; {wine}")


SCENARIOS = (("still", "bar hidden, pointer still"), ("moving", "pointer moving near the bar"))


def paired_figures(records, suffix=""):
    """Per figure: brivel's and the floor's values and the ratios, by round: the twin pairs with the
    background removed, and the programs' own processes in the shared sessions. `suffix` marks the
    figures' names (", alpha skin")."""
    out = {}
    for scenario, label in SCENARIOS:
        label += suffix
        rounds = [cpu.pairs_of(r) for r in records[scenario]]
        shared = [r["shared"] for r in records[scenario]]
        for key, name, digits in (("cpu", "CPU", 2), ("switches", "context switches", 1)):
            unit = "ms/s" if key == "cpu" else "/s"
            out[f"{name}, {label} ({unit})"] = {
                "brivel": [b[key] - g[key] for rnd in rounds for b, _, g in rnd],
                "floor": [f[key] - g[key] for rnd in rounds for _, f, g in rnd],
                "ratios": [[(b[key] - g[key]) / (f[key] - g[key]) for b, f, g in rnd] for rnd in rounds],
                "digits": digits,
            }
            if any(shared):
                out[f"own process {name}, both in one session, {label} ({unit})"] = {
                    "brivel": [s["brivel"][key] for rnd in shared for s in rnd],
                    "floor": [s["floor"][key] for rnd in shared for s in rnd],
                    "ratios": [[s["brivel"][key] / s["floor"][key] for s in rnd] for rnd in shared],
                    "digits": digits,
                }
    return out


def write_report(R, args, brivel, floors, alpha=None, scaled=None):
    """The report of the figures in R; a run of one scenario alone (--scenario) leaves the other's
    rows out. `alpha` is brivel with the alpha skin, when it ran; `scaled` brivel at scale 2 and its
    floor."""
    floor_a, floor_b, floor_c = floors
    table = tables.Table(MISSING)
    spread = {}  # figure -> its pairs' ratios, by round

    def row(figure, values_b, values_f, floor_name, goal=None, check=None, digits=1, unit="", paired=None):
        mb = median_min_max(values_b)
        mf = median_min_max(values_f)
        if paired is None:
            r = ratio(mb[0] if mb else None, mf[0] if mf else None)
        else:
            spread[figure] = paired
            flat = [v for rnd in paired for v in rnd]
            r = statistics.median(flat) if flat else None
        ok = None if check is None else check(r, mb, mf)
        table.figures(figure, values_b, values_f, floor_name, r, goal, ok, digits, unit)
        return r

    def launch_row(records, figure, key, goal, limit, digits):
        pairs = [[(b[key], f[key]) for b, f in rnd if b[key] is not None and f[key] is not None]
                 for rnd in records]
        check = None if goal is None else (lambda r, b, f: r is not None and r <= limit)
        row(figure, [b for rnd in pairs for b, _ in rnd], [f for rnd in pairs for _, f in rnd], "(a)", goal,
            check, digits=digits,
            paired=[[b / f for b, f in rnd] for rnd in pairs])
        return [b - f for rnd in pairs for b, f in rnd]

    def launch_rows(records, suffix="", memory_goal=True):
        launch_row(records, f"launch → visible{suffix} (ms)", "start", "≤ 1.3", 1.3, 1)
        for key, name in (("rss", "RssAnon"), ("pagefile", "PagefileUsage")):
            figure = f"private memory at 2 s, {name}{suffix} (KiB)"
            if memory_goal:
                diff = launch_row(records, figure, key, "≤ 1.2", 1.2, 0)
            else:
                diff = launch_row(records, figure, key, None, None, 0)
            table.line(f"| private memory difference, {name}{suffix} (KiB) | {triple(diff, 0)} | (a) | 0 "
                       "| | | |")

    def cpu_rows(records, suffix=""):
        for figure, p in paired_figures(records, suffix).items():
            row(figure, p["brivel"], p["floor"], "(b)", "≤ 1.1", lambda r, b, f: r is not None and r <= 1.1,
                digits=p["digits"], paired=p["ratios"])

    def click_row(records, suffix=""):
        clicks = [[pair for click in rnd for pair in click] for rnd in records]
        row(f"release → command{suffix} (ms)", [b for rnd in clicks for b, _ in rnd],
            [f for rnd in clicks for _, f in rnd], "(c)", "≤ 1.1",
            lambda r, b, f: r is not None and r <= 1.1, digits=2,
            paired=[[b / f for b, f in rnd] for rnd in clicks])

    def poll_row(T, b_name, f_name, suffix=""):
        row(f"poll ticks per second{suffix}", T[b_name]["rate"], T[f_name]["rate"], "(b)", "≥ 0.95",
            lambda r, b, f: r is not None and r >= 0.95)

    def per_tick(s):
        return (sum(s["handler"].values()) + sum(s["others"].values())) / s["ticks"]

    call_notes = []

    def call_rows(T, b_name, f_name, suffix=""):
        for state, label in (("shown", "bar shown, pointer resting on it"),
                             ("hidden", "bar hidden, pointer away")):
            label += suffix
            b_runs = [s for s in T[b_name][state] if s]
            f_runs = [s for s in T[f_name][state] if s]
            per_tick_b = [per_tick(s) for s in b_runs]
            per_tick_f = [per_tick(s) for s in f_runs]
            ok = bool(b_runs) and all(
                set(s["signatures"]) == {("GetCursorPos",)} and not s["others"] and not s["gdi"]
                and not s["alloc"] for s in b_runs)
            verdict = table.verdict(f"API calls per steady tick, {label}", "exactly GetCursorPos", ok)
            median_b = median_min_max(per_tick_b)[0] if per_tick_b else None
            median_f = median_min_max(per_tick_f)[0] if per_tick_f else None
            table.line(f"| API calls per steady tick, {label} (besides the message loop) | "
                       f"{triple(per_tick_b, 2)} | (b) | {fmt(median_f, 2)} | "
                       f"{fmt(ratio(median_b, median_f), 2)} | 1 (GetCursorPos) | {verdict} |")
            for name, runs in ((b_name, b_runs), (f_name, f_runs)):
                if not runs:
                    call_notes.append(f"- {name}, {label}: no steady ticks found in the trace.")
                    continue
                s = runs[0]
                n = s["ticks"]
                handler = ", ".join(f"{k} ×{v / n:.2f}" for k, v in s["handler"].most_common()) or "nothing"
                others = ", ".join(f"{k} ×{v / n:.2f}" for k, v in s["others"].most_common()) or "nothing"
                loop = ", ".join(f"{k} ×{v / n:.2f}" for k, v in s["loop"].most_common()) or "nothing"
                tops = T[name]["tops"].get(state, [])
                call_notes.append(f"- {name}, {label} (over {n} poll ticks; window top as X saw it: {tops}): "
                                  f"in the tick: {handler}; outside the ticks, besides the message loop: "
                                  f"{others}; the message loop per tick: {loop}.")

    if "launch" in R:
        launch_rows(R["launch"])
    if "cpu" in R:
        cpu_rows(R["cpu"])

    T = R.get("traces")
    if T:
        poll_row(T, brivel.name, floor_b.name)

    slide_rows = collections.defaultdict(lambda: {"steps": [], "ratio": [], "duration": [], "ticks": []})
    for run in R.get("slides", []):
        for s in run.get("slides", []):
            d = slide_rows[s["direction"]]
            d["steps"].append(s["steps"])
            d["ticks"].append(s["timer_ticks"])
            if "ratio" in s:
                d["ratio"].append(s["ratio"])
                d["duration"].append(s["duration_ms"])
    for direction in ("up", "down") if "slides" in R else ():
        d = slide_rows.get(direction, {"steps": [], "ratio": [], "duration": [], "ticks": []})
        table.line(f"| slide {direction}: steps | {triple(d['steps'], 0)} | | | | | |")
        ok = bool(d["ratio"]) and all(abs(v - 1.0) <= 0.05 for v in d["ratio"])
        verdict = table.verdict(f"slide {direction}: duration / (steps × tick)", "1.0 ± 0.05", ok)
        table.line(f"| slide {direction}: duration / (steps × tick) | {triple(d['ratio'], 2)} | | | | "
                    f"1.0 ± 0.05 | {verdict} |")

    if "clicks" in R:
        click_row(R["clicks"])

    size_b = brivel.exe.stat().st_size
    size_f = floor_a.exe.stat().st_size
    dlls = imports(brivel.exe)
    non_system = [d for d in dlls if not is_system_dll(d)]
    ok = size_b <= GOAL_EXE_BYTES and not non_system
    verdict = table.verdict("exe size and imports", f"≤ {GOAL_EXE_BYTES // 1024} KiB, system DLLs only", ok)
    table.line(f"| exe size (bytes) | {size_b} | (a) | {size_f} | {size_b / size_f:.1f} | ≤ {GOAL_EXE_BYTES}, "
               f"system DLLs only | {verdict} |")
    table.line(f"| imported DLLs | {', '.join(dlls)} | (a) | {', '.join(imports(floor_a.exe))} | | | |")

    if T:
        call_rows(T, brivel.name, floor_b.name)
    # The alpha skin against the same floors, with the same goals as the default skin's rows.
    if "alpha_launch" in R:
        launch_rows(R["alpha_launch"], ", alpha skin")
    if "alpha_cpu" in R:
        cpu_rows(R["alpha_cpu"], ", alpha skin")
    if "alpha_clicks" in R:
        click_row(R["alpha_clicks"], ", alpha skin")
    # The default skin as PNG files: against the same floor with the same goals, and against itself
    # as BMP files, started at the same moments in twin sessions.
    # Its memory is held against the same skin as BMP: the imaging component and COM, which the bar
    # starts for a PNG and ends after the load, leave their mark in the process under Wine.
    if "png_launch" in R:
        launch_rows(R["png_launch"], ", PNG skin", memory_goal=False)
    if "png_vs_bmp" in R:
        for key, figure, digits in (("start", "launch → visible", 1), ("rss", "private memory at 2 s, RssAnon", 0),
                                    ("pagefile", "private memory at 2 s, PagefileUsage", 0)):
            pairs = [[(p[key], b[key]) for p, b in rnd if p[key] is not None and b[key] is not None]
                     for rnd in R["png_vs_bmp"]]
            unit = "ms" if key == "start" else "KiB"
            row(f"{figure}, PNG skin against the same skin as BMP ({unit})",
                [p for rnd in pairs for p, _ in rnd], [b for rnd in pairs for _, b in rnd], "BMP skin",
                "≤ 1.1", lambda r, b, f: r is not None and r <= 1.1, digits=digits,
                paired=[[p / b for p, b in rnd] for rnd in pairs])
    # The default skin at scale 2 against the poll floor drawing the same doubled picture.
    if "scale2_traces" in R:
        poll_row(R["scale2_traces"], scaled[0].name, scaled[1].name, ", scale 2")
        call_rows(R["scale2_traces"], scaled[0].name, scaled[1].name, ", scale 2")

    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    out = []
    out.append("# brivel against its floors")
    out.append("")
    out.append(f"Measured {now} on {machine()}, by `./bench.sh` ({2 * args.twin_pairs + 1} twin sessions, "
               f"{args.twin_pairs} pairs a round, and {args.shared} shared sessions; launch rounds "
               f"{args.launch_rounds}, click rounds {args.click_rounds} × {args.clicks} clicks, CPU rounds "
               f"{args.cpu_rounds} × {args.cpu_window:g} s for each pointer scenario, trace pairs "
               f"{args.trace_pairs}, {args.slides} slide runs; {alpha_rounds(args)}; "
               f"{R['elapsed'] / 60:.1f} min in all).")
    out.append("")
    out.append("A ratio is the median of the ratios of pairs measured at the same time (their spread is "
               "below), or, for the figures of the relay traces and the exe, brivel's median over the "
               "floor's.")
    out.append("")
    out.extend(table.lines())
    out.append("")
    out.extend(spread_section(spread))
    if "cpu" in R:
        out.extend(cpu_section(R["cpu"], {"brivel": brivel.name, "floor": floor_b.name}))
    if "alpha_cpu" in R:
        out.extend(cpu_section(R["alpha_cpu"], {"brivel": alpha.name, "floor": floor_b.name},
                               "CPU by process, alpha skin"))
    out.append("## Calls per steady tick")
    out.append("")
    out.extend(call_notes or ["- not measured in this run."])
    out.append("")
    out.append("## Ticks and slides")
    out.append("")
    periods = [run["period_ms"] for run in R.get("slides", []) if "period_ms" in run]
    rates = T[brivel.name]["rate"] + T[floor_b.name]["rate"] if T else []
    if periods and rates:
        out.append(f"Both programs ask for a 2 ms timer; under Wine they tick "
                   f"{min(rates):.1f}–{max(rates):.1f} times a second (a period of "
                   f"{statistics.median(periods):.2f} ms in the slide runs): Wine, like Windows, raises any "
                   "timer interval below 10 ms to 10 ms. The trace's times have 1 ms resolution, so a slide "
                   "ratio is good to about ±0.02.")
        out.append("")
    for i, run in enumerate(R.get("slides", [])):
        out.append(f"- run {i + 1}: {describe_slides(run)}")
    out.append("")
    out.append("## Release → command")
    out.append("")
    for key, tag in (("commands", ""), ("alpha_commands", "alpha skin run, ")):
        for name, counter in R.get(key, {}).items():
            out.append(f"- {tag}{name}: the player logged {dict(counter)}")
    out.append("")
    twins = 2 * args.twin_pairs + 1
    out.append(METHOD.format(pairs=args.twin_pairs, twins=twins, shared=args.shared,
                             window=args.cpu_window, settle=args.cpu_settle, rounds=args.cpu_rounds,
                             launch_rounds=args.launch_rounds, click_rounds=args.click_rounds,
                             clicks=args.clicks, trace_pairs=args.trace_pairs,
                             resamples=BOOTSTRAP_RESAMPLES, alpha_launch=args.alpha_launch_rounds,
                             alpha_cpu=args.alpha_cpu_rounds, alpha_click_rounds=args.alpha_click_rounds,
                             alpha_clicks=args.alpha_clicks))
    return "\n".join(out) + "\n"


def alpha_rounds(args):
    parts = []
    if args.scenario in ("all", "alpha"):
        parts.append(f"alpha skin: launch rounds {args.alpha_launch_rounds}, click rounds "
                     f"{args.alpha_click_rounds} × {args.alpha_clicks} clicks, CPU rounds "
                     f"{args.alpha_cpu_rounds}")
    else:
        parts.append("no alpha skin rows")
    if args.scenario in ("all", "png"):
        parts.append(f"PNG skin: launch rounds {args.png_launch_rounds} against the floor and as many "
                     "against the BMP skin")
    if args.scenario != "all":
        parts.append(f"only the rows of --scenario {args.scenario}")
    return "; ".join(parts)


def spread_section(spread):
    out = ["## Figures measured in pairs", ""]
    out.append("Each ratio is one pair measured at the same time: brivel in one twin session against its "
               "floor in another (for CPU and context switches, each less the background session), or the "
               "two programs' own processes in one shared session. The interval is a bootstrap interval of "
               "the median over whole rounds.")
    out.append("")
    out.append("| Figure | pairs (rounds) | median ratio | interquartile range "
               "| 95 % interval of the median | min–max |")
    out.append("|---|---|---|---|---|---|")
    for figure, by_round in spread.items():
        flat = [v for rnd in by_round for v in rnd]
        if not flat:
            continue
        q1, q2, q3 = quartiles(flat)
        low, high = bootstrap_median(by_round)
        out.append(f"| {figure} | {len(flat)} ({len(by_round)}) | {q2:.3f} | {q1:.3f}–{q3:.3f} | "
                   f"{low:.3f}–{high:.3f} | {min(flat):.3f}–{max(flat):.3f} |")
    out.append("")
    return out


def cpu_section(records, names, title="CPU by process"):
    """The CPU of every process counted, and the cross-check of the shared sessions' CPU. `names`
    maps the roles to the programs' names."""
    out = [f"## {title}", ""]
    out.append("Milliseconds of CPU per second, before the background is removed; means over the windows.")
    out.append("")
    for scenario, _ in SCENARIOS:
        by_role = collections.defaultdict(list)
        for r in records[scenario]:
            for s in r["twins"]:
                by_role[s["role"]].append(s["split"])
        states = collections.Counter(x for r in records[scenario] for x in r["states"])
        moves = min((r["moves"] for r in records[scenario]), default=0.0)
        extra = f"; at least {moves:.0f} pointer moves/s in every session" if moves else ""
        for role in ("background", "brivel", "floor"):
            splits = by_role.get(role, [])
            if not splits:
                continue
            mean = {k: statistics.mean(s[k] for s in splits) for k in splits[0]}
            text = ", ".join(f"{k} {v:.2f}" for k, v in mean.items()
                             if k != "program" or role != "background")
            name = names.get(role, role)
            out.append(f"- {scenario}, twin sessions with {name} ({len(splits)} windows): {text}{extra}")
        shared = [s for r in records[scenario] for s in r["shared"]]
        if shared:
            keys = [k for k in shared[0] if k != "first"]
            text = ", ".join(f"{names.get(k, k)} {statistics.mean(s[k]['cpu'] for s in shared):.2f}"
                             for k in keys)
            out.append(f"- {scenario}, shared sessions ({len(shared)} windows): {text}{extra}")
        out.append(f"- {scenario}: brivel's bar at every window's start: "
                   f"{', '.join(f'{k} ×{v}' for k, v in states.items())}")
    out.append("")
    out.append("The shared sessions' own-process CPU again, as utime + stime in `/proc/PID/stat`:")
    out.append("")
    for scenario, label in SCENARIOS:
        shared = [s for r in records[scenario] for s in r["shared"]]
        stat = {role: [s[role]["stat_ms"] for s in shared] for role in ("brivel", "floor")}
        if shared and all(v is not None for values in stat.values() for v in values):
            seconds = sum(s["brivel"]["seconds"] for s in shared)
            b, f = sum(stat["brivel"]), sum(stat["floor"])
            out.append(f"- {label}: over all {len(shared)} windows ({seconds:.0f} s, in 10 ms ticks): "
                       f"brivel {b:.0f} ms, floor {f:.0f} ms, ratio {fmt(ratio(b, f), 3)}")
    out.append("")
    return out


def describe_slides(run):
    if "error" in run:
        return run["error"]
    parts = [f"tick {run['period_ms']:.2f} ms"]
    for s in run["slides"]:
        text = f"{s['direction']}: {s['steps']} steps {s['path']}, {s['timer_ticks']} slide-timer ticks"
        if "duration_ms" in s:
            text += f", {s['duration_ms']:.0f} ms from the tick that started it, ratio {s['ratio']:.3f}"
        else:
            text += ", no timer start seen"
        parts.append(text)
    if not run["slides"]:
        parts.append("the bar did not move")
    parts.append(f"tops the X server saw: {run['x_path']}")
    return "; ".join(parts)


METHOD = """## How each figure is measured

- **Sessions.** A session is one Xvfb display (1024×768×24) and one copy of the prepared Wine
  prefix; `wineserver -f -p` stays up in it, and the probe (`bench/probe.exe`, a small Windows
  program) runs from first to last as the keeper, so Wine's services are up before any measured
  start. The programs run under the 64-bit loader itself (`/usr/lib/wine/wine64`), so the process
  started is the program's (with wine32 installed too, the `wine` wrapper would start it in a
  second process); the bench checks this before it reads a process's figures.
- **Pairs at the same time.** On this shared machine what a program costs moves by a tenth or
  more from one window of a few seconds to the next (other programs' load, where the scheduler
  puts the processes), and the program, its wineserver and its X server all move together; two
  programs measured one after the other differ by that much whatever they do. So brivel and its
  floor are measured at the same time, never one after the other. The run has {twins} identical
  *twin* sessions and {shared} *shared* ones. A *round* runs brivel in {pairs} twin sessions and the
  floor in {pairs} others, all started at the same moment, and leaves the last one without a
  program (the background); each brivel session is paired with a floor session of its round.
  Round by round the twin sessions take the roles in turn, so that over {twins} rounds each runs
  brivel and the floor {pairs} times each and nothing once. A figure's ratio is the median of its
  pairs' ratios; the table's brivel and floor columns are the pairs' own figures. *Spread*: the
  interquartile range of the pairs' ratios, and a 95 % percentile bootstrap interval of their
  median ({resamples} resamples of whole rounds, as the pairs of one round share their moment
  and their background; seeded, so a report can be recomputed).
- **Launch → visible.** {launch_rounds} rounds after 2 warm-up rounds, the pointer resting on the
  bar, so brivel stays shown. From just before `wine64 program.exe` is started to the moment its
  200×28 window is mapped and four background pixels of `bg.bmp` (none under a button) read back
  from the screen with their exact colours (polled every 0.5 ms, each session in turn).
- **Private memory.** 2 s after the start, in the same rounds: `RssAnon` from `/proc/PID/status`,
  and `PagefileUsage` as `K32GetProcessMemoryInfo` reports it inside Wine (the probe). Wine
  computes `PagefileUsage` from the same `RssAnon` (plus swap), so the two agree; `PrivateUsage`
  reads 0 under Wine and is not shown. brivel trims its working set at start-up
  (`SetProcessWorkingSetSize(-1, -1)`); Wine does nothing for that call, so its effect cannot be
  measured here and no figure is given for it.
- **CPU and context switches.** {rounds} rounds with the pointer still, then {rounds} with it
  moving. A round also starts both programs in each shared session (the floor's window at
  (100, 0), beside brivel's; which of the two starts first alternates), waits until every
  window is mapped and every brivel hidden, lets them run {settle:g} s, and counts every session
  over the same window of {window:g} s.
  - *Twin pairs* (the rows "CPU, …" and "context switches, …"): the sum over the program, its
    session's wineserver and its X server, less the background session's sum over the same
    window; a pair's ratio is (brivel − background) / (floor − background).
  - *Shared sessions* (the rows "own process …"): the two programs' own processes, side by side
    in one session over the same window; one pair per shared session and round.
  - *CPU time* is a process's utime + stime, all its threads, read from its CPU clock
    (`clock_getcpuclockid`) at nanosecond resolution: `/proc/PID/stat` rounds utime and stime to
    10 ms ticks, too coarse for a window of a few seconds; its utime + stime summed over all the
    windows is shown as a cross-check. *Context switches* are `voluntary_ctxt_switches +
    nonvoluntary_ctxt_switches` of every thread in `/proc/PID/task/TID/status`.
  - Wine's other processes of a session (services, explorer, the device drivers' host, the
    keeper) are listed but not counted: none of them does work for the bar. "Still": the pointer
    at (700, 500), brivel hidden. "Moving": in every session, the background's too, the pointer
    goes round a box x 350–650, y 30–70 (near the bar, outside its margin and off every window)
    100 times a second, injected with XTest from a harness thread.
- **Poll ticks per second.** In one twin session, the others idle, brivel and its floor one after
  the other (A B A B, {trace_pairs} pairs): a relay trace (`WINEDEBUG=+timestamp,+loaddll,+relay`)
  of the program, 1.5 s after its window shows, in two states (pointer resting on the bar;
  pointer away). The ticks are the WM_TIMER dispatches whose handler calls `GetCursorPos`; the
  figure is their number over the last 3.000 s of the trace divided by 3 (trace times have 1 ms
  resolution). The trace adds a few microseconds per call, against a tick period of
  milliseconds; both programs are traced alike.
- **API calls per steady tick.** From the same traces: every call the program makes into a system
  DLL (a relay line whose return address is inside the exe's image) over its last 200 complete
  poll ticks, split into calls made inside the tick's handler, calls of the message loop
  (`GetMessageA`, `TranslateMessage`, `DispatchMessageA`, and brivel's wait on its file watches,
  `MsgWaitForMultipleObjectsEx`), and anything else (other messages dispatched, other timers). The
  goal counts the handler's calls and anything else; the loop's calls are listed separately (the
  floor's loop makes the same ones but the wait).
- **Slide.** A relay trace of brivel while the pointer leaves the bar (to (700, 500)) and then
  comes over its strip (to (590, 2)). The bar's moves are its `SetWindowPos` calls that move it; a
  slide's duration runs from the `SetTimer` call of the tick that started the slide to the call
  that puts the bar in its final place, and is divided by (steps × the poll tick period measured in
  the same trace). The window's tops as the X server reported them are listed as a cross-check.
- **Release → command.** {click_rounds} rounds of {clicks} clicks; a stand-in player
  (`tests/player/stand_in_player.exe`) runs in every twin session throughout. The harness presses
  button 1 with XTest over the first button (436, 12) in every session of the round, waits 80 ms,
  and releases it in each in turn, taking the time just before each release; a session's figure
  runs to the moment inotify reports the write of its player's new log line. A pair is one click
  of a brivel session and the same click of its floor session. With every session's program
  taking its click at the same moment, the times are longer than one program's clicked alone;
  the ratio is what is compared.
- **Alpha skin.** The rows marked "alpha skin" run brivel from a program folder the bench writes
  (`build/win64/bench/alpha-skin/`: a copy of `brivel.exe`, a `settings.ini` naming the skin, and
  the skin `bench/shared/alpha_skin.py` draws: a 200×28 `bg.bmp`, BITMAPV5 with an alpha mask, soft
  rounded corners whose alpha runs from 0 to 255 over 2 px, and 48×20 32-bit strips of round soft
  buttons with alpha in the fourth byte; the default skin's button positions). Same size and place
  as the default skin, so the floors, pointer paths and goals are the same; launch → visible reads
  four of its background's points where the alpha is 255 (so their colours show exactly, blended
  or not) and whose colours differ from the default skin's there. Fewer rounds: launch
  {alpha_launch}, CPU {alpha_cpu} for each pointer scenario, clicks {alpha_click_rounds} ×
  {alpha_clicks}; their spread is in the pairs' table like the others'.
- **Scale 2.** The rows marked "scale 2" (`--scenario scale` runs them alone) trace brivel with
  the default skin at `scale=2` in settings.ini (`build/win64/bench/scale-2/`), its 400×56 window
  at the same place as the poll floor given the scale 2, which doubles the background once into
  blocks of 2 × 2 pixels and paints that; the same traces and goals as the poll rows.
- **PNG skin.** The rows marked "PNG skin" (`--scenario png` runs them alone) start brivel with
  the default skin's pictures saved as PNG files (`bench/shared/png_skin.py`, in
  `build/win64/bench/png-skin/`), which the bar decodes with the system's imaging component: against
  floor (a) with the launch rows' goal for its start, and against brivel with the same skin as BMP
  files started at the same moments in twin sessions, which it may start at most 10 % slower than
  and take at most 10 % more private memory than. Its memory against floor (a) is shown without a
  goal: COM and the imaging component, started for the load and ended after it, leave about
  200 KiB in the process under Wine, which a skin of BMPs never pays.
- **Exe.** The file's size, and the DLLs `x86_64-w64-mingw32-objdump -p` lists; a DLL counts as a
  system DLL when Wine's system32 has it.
"""
