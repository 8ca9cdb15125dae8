"""The report's table of figures and its list of goals, as both results files give them."""
from bench.shared.stats import median_min_max, ratio


def fmt(value, digits=1, missing="–"):
    if value is None:
        return missing
    return f"{value:.{digits}f}"


def triple(values, digits=1, missing="–"):
    """median (min–max) of the values that were measured."""
    m = median_min_max([v for v in values if v is not None])
    if m is None:
        return missing
    return f"{fmt(m[0], digits)} ({fmt(m[1], digits)}–{fmt(m[2], digits)})"


HEADER = ["| Figure | brivel median (min–max) | floor | floor median | ratio | goal | result |",
          "|---|---|---|---|---|---|---|"]


class Table:
    """Rows of the table, and the goals met or missed, in the order they were added. `missing` is
    what a figure that was not measured reads as."""

    def __init__(self, missing):
        self.missing = missing
        self.rows = []
        self.goals = []

    def fmt(self, value, digits=1):
        return fmt(value, digits, self.missing)

    def triple(self, values, digits=1):
        return triple(values, digits, self.missing)

    def verdict(self, figure, goal, ok):
        """PASS or MISS, and the goal in the list."""
        verdict = "PASS" if ok else "MISS"
        self.goals.append((figure, goal, verdict))
        return verdict

    def line(self, text):
        self.rows.append(text)

    def figures(self, figure, values_b, values_f, floor_name, r, goal=None, ok=None, digits=1, unit=""):
        """A row of brivel's median (min–max), the floor's median and their ratio `r`; with a verdict
        when `ok` is given."""
        mf = median_min_max([v for v in values_f if v is not None])
        verdict = "" if ok is None else self.verdict(figure, goal, ok)
        self.line(f"| {figure} | {self.triple(values_b, digits)}{unit} | {floor_name} | "
                  f"{self.fmt(mf[0] if mf else None, digits)}{unit} | {self.fmt(r, 2)} | {goal or ''} | "
                  f"{verdict} |")

    def against(self, figure, values_b, values_f, floor_name, goal=None, limit=None, digits=1):
        """A row of brivel's figures against a floor's, of the values that were measured; with a goal,
        met when brivel's median over the floor's is at most `limit`."""
        mb = median_min_max([v for v in values_b if v is not None])
        mf = median_min_max([v for v in values_f if v is not None])
        r = ratio(mb[0] if mb else None, mf[0] if mf else None)
        ok = None if limit is None else (r is not None and r <= limit)
        self.figures(figure, values_b, values_f, floor_name, r, goal, ok, digits)

    def lines(self):
        """The table, then the goals' section."""
        out = HEADER + self.rows
        out += ["", "## Goals", ""]
        out += [f"- {verdict} — {figure} ({goal})" for figure, goal, verdict in self.goals]
        return out
