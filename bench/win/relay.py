"""Relay traces (WINEDEBUG=+relay) of one program: its calls into system DLLs, the window messages
it handled, and what they show of its ticks and slides."""
import collections
import re

SWP_NOMOVE = 0x2
ALLOCATION = re.compile(r"alloc|free|^new|^delete|^_?Znw|^_?Zdl", re.I)
# The message loop's own calls; brivel's waits on its file watches with MsgWaitForMultipleObjectsEx
# before each GetMessageA (the floors have no such waits).
LOOP_CALLS = {"GetMessageA", "GetMessageW", "TranslateMessage", "DispatchMessageA", "DispatchMessageW",
              "MsgWaitForMultipleObjectsEx"}

TRACE_LINE = re.compile(r"^(\d+\.\d+):([0-9a-f]+):(Call|Ret ) (.*)$")
WINDOW_PROC = re.compile(r"window proc ([0-9A-Fa-f]+) \(hwnd=([0-9A-Fa-f]+),msg=([^,]+),wp=([0-9a-fA-F]+),")
API_CALL = re.compile(r"^([\w.\-]+)\.(\w+)\((.*)\) ret=([0-9a-fA-F]+)$")
LOADED = re.compile(r'Loaded L"(.*?)" at ([0-9A-Fa-f]+): native')


def int32(text):
    value = int(text, 16) & 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


class Trace:
    """A relay trace of one program: its calls into system DLLs (return address inside the exe)
    and the window messages it handled, with their times (ms resolution)."""

    def __init__(self, path, exe_name, image_size):
        self.ticks = []     # completed WM_TIMER frames at the top level: dict t, wp, hwnd, calls, nested
        # Everything else at the top level, in order: ("call", t, fn, args) / ("msg", t, msg).
        self.top = []
        base = None
        stack = []
        with open(path, errors="replace") as f:
            for line in f:
                if base is None:
                    m = LOADED.search(line)
                    if m and m.group(1).lower().endswith(exe_name.lower()):
                        base = int(m.group(2), 16)
                    continue
                m = TRACE_LINE.match(line)
                if not m:
                    continue
                t, _, kind, rest = float(m.group(1)), m.group(2), m.group(3), m.group(4)
                if rest.startswith("window proc") or rest.startswith(" window proc"):
                    w = WINDOW_PROC.search(rest)
                    if not w:
                        continue
                    if kind == "Call":
                        stack.append({"t": t, "msg": w.group(3), "wp": int(w.group(4), 16),
                                      "hwnd": int(w.group(2), 16), "calls": [], "nested": []})
                    elif stack:
                        frame = stack.pop()
                        frame["end"] = t
                        if stack:
                            stack[0]["nested"].append(frame["msg"])
                            stack[0]["calls"].extend(frame["calls"])
                        elif frame["msg"] == "WM_TIMER":
                            self.ticks.append(frame)
                        else:
                            self.top.append(("msg", frame["t"], frame["msg"], frame))
                    continue
                if kind != "Call":
                    continue
                a = API_CALL.match(rest)
                if not a:
                    continue
                ret = int(a.group(4), 16)
                if not (base <= ret < base + image_size):
                    continue
                call = (t, a.group(1).split(".")[-1].lower(), a.group(2), a.group(3))
                if stack:
                    stack[-1]["calls"].append(call)
                else:
                    self.top.append(("call",) + call)
        self.loaded = base is not None

    def poll_ticks(self):
        """The ticks that read the pointer: the poll timer's."""
        ids = collections.Counter(k["wp"] for k in self.ticks
                                  if any(c[2] == "GetCursorPos" for c in k["calls"]))
        if not ids:
            return []
        poll_id = ids.most_common(1)[0][0]
        return [k for k in self.ticks if k["wp"] == poll_id]

    def rate(self, window_s):
        """Poll ticks per second: GetCursorPos calls in the last window_s seconds of the trace."""
        ticks = self.poll_ticks()
        if not ticks:
            return 0.0
        end = ticks[-1]["t"]
        count = sum(1 for k in ticks if k["t"] > end - window_s + 1e-9)
        return count / window_s

    def period(self, skip_s=1.0):
        ticks = self.poll_ticks()
        ticks = [k for k in ticks if k["t"] >= ticks[0]["t"] + skip_s] if ticks else []
        if len(ticks) < 10:
            return None
        return (ticks[-1]["t"] - ticks[0]["t"]) / (len(ticks) - 1)

    def steady(self, count):
        """What the program did over its last `count` poll ticks (before the trace was cut)."""
        ticks = self.poll_ticks()[:-1][-count:]  # the very last may have been cut short
        if len(ticks) < count:
            return None
        start, end = ticks[0]["t"], ticks[-1]["end"]
        handler = collections.Counter()
        signatures = collections.Counter()
        for k in ticks:
            names = tuple(c[2] for c in k["calls"])
            signatures[names] += 1
            handler.update(names)
            for nested in k["nested"]:
                handler["(message " + nested + ")"] += 1
        others = collections.Counter()
        loop = collections.Counter()
        for item in self.top:
            if not (start <= item[1] <= end):
                continue
            if item[0] == "msg":
                others["(message " + item[2] + ")"] += 1
                others.update(c[2] for c in item[3]["calls"])
            elif item[3] in LOOP_CALLS:
                loop[item[3]] += 1
            else:
                others[item[3]] += 1
        for k in self.ticks:  # other timers firing in the window
            if start <= k["t"] <= end and k not in ticks:
                others[f"(WM_TIMER {k['wp']})"] += 1
                others.update(c[2] for c in k["calls"])
        all_calls = list(handler) + list(others)
        return {
            "ticks": len(ticks),
            "handler": handler,
            "signatures": signatures,
            "others": others,
            "loop": loop,
            "gdi": sorted({c[2] for k in ticks for c in k["calls"] if c[1].startswith("gdi32")}),
            "alloc": sorted({n for n in all_calls if ALLOCATION.search(n)}),
        }

    def moves(self, hwnd=None):
        """SetWindowPos calls that move the bar: (time, y, the timer id of the tick)."""
        out = []
        for k in self.ticks:
            for c in k["calls"]:
                if c[2] != "SetWindowPos":
                    continue
                args = c[3].split(",")
                if len(args) < 7 or int(args[6], 16) & SWP_NOMOVE:
                    continue
                if hwnd is not None and int(args[0], 16) != hwnd:
                    continue
                out.append((c[0], int32(args[3]), k["wp"]))
        return out

    def timer_starts(self):
        """SetTimer calls made in ticks: (time, timer id)."""
        out = []
        for k in self.ticks:
            for c in k["calls"]:
                if c[2] == "SetTimer":
                    args = c[3].split(",")
                    out.append((c[0], int(args[1], 16) if len(args) > 1 else None))
        return out


def analyse_slides(trace, x_moves):
    """Splits the bar's moves into slides. A slide's duration runs from the tick that started it
    (the one that enabled its timer) to the tick that put the bar in its final place."""
    period = trace.period()
    ticks = trace.poll_ticks()
    if not ticks or period is None:
        return {"error": "no poll ticks in the trace"}
    hwnd = ticks[0]["hwnd"]
    moves = trace.moves(hwnd)
    starts = trace.timer_starts()
    slides = []
    top = 0  # the bar starts shown
    for t, y, wp in moves:
        direction = "up" if y < top else "down"
        last = slides[-1] if slides else None
        if last is None or last["direction"] != direction or t - last["moves"][-1][0] > 3 * period:
            slides.append({"moves": [], "direction": direction, "wp": wp})
        slides[-1]["moves"].append((t, y))
        top = y
    out = {"period_ms": period * 1000, "slides": []}
    for s in slides:
        first, last = s["moves"][0][0], s["moves"][-1][0]
        enabled = [t for t, wp in starts if wp == s["wp"] and first - 3 * period <= t <= first]
        start = enabled[-1] if enabled else None
        # The slide timer's ticks, the closing one that finds the bar in place included.
        slide_ticks = [k for k in trace.ticks
                       if k["wp"] == s["wp"] and (start or first - period / 2) < k["t"] <= last + 3 * period]
        steps = len(s["moves"])
        entry = {"direction": s["direction"], "steps": steps, "path": [y for _, y in s["moves"]],
                 "timer_ticks": len(slide_ticks)}
        if start is not None:
            entry["duration_ms"] = (last - start) * 1000
            entry["ratio"] = (last - start) / (steps * period)
        out["slides"].append(entry)
    # The X server's view of the same run: the tops the window took, in order.
    out["x_path"] = [y for _, y in x_moves]
    return out
