"""The slides' figures both Linux benches give: steps, the tops passed and the time a step, from
the moves of the bar as each display saw them."""
from bench.shared.table import triple

TICK_MS = 10.0  # the bar's slide tick


def slide_figures(run):
    """Steps, the tops passed, and the time per step of one slide (moves as the display saw them)."""
    moves = run["moves"]
    if not moves:
        return None
    out = {"steps": len(moves), "path": [top for _, top in moves],
           "react_ms": (moves[0][0] - run["start"]) * 1000}
    if len(moves) > 1:
        out["ratio"] = (moves[-1][0] - moves[0][0]) * 1000 / ((len(moves) - 1) * TICK_MS)
    return out


def slide_rows(table, runs):
    """The table's rows of the slide runs (none if they were not measured), and a note of each run."""
    slide_notes = []
    per_direction = {"up": [], "down": []}
    for i, run in enumerate(runs or []):
        parts = []
        for direction in ("up", "down"):
            f = slide_figures(run[direction])
            if f is None:
                parts.append(f"{direction}: the bar did not move")
                continue
            per_direction[direction].append(f)
            text = (f"{direction}: {f['steps']} steps {f['path']}, first step {f['react_ms']:.1f} ms "
                    "after the pointer moved")
            if "ratio" in f:
                text += f", {f['ratio']:.3f} × {TICK_MS:.0f} ms a step"
            parts.append(text)
        slide_notes.append(f"- run {i + 1}: " + "; ".join(parts))
    for direction in ("up", "down") if runs is not None else ():
        fs = per_direction[direction]
        table.line(f"| slide {direction}: steps | {triple([f['steps'] for f in fs], 0)} | | | | | |")
        table.line(f"| slide {direction}: time a step / {TICK_MS:.0f} ms | "
                    f"{triple([f.get('ratio') for f in fs], 3)} | | | | | |")
    return slide_notes
