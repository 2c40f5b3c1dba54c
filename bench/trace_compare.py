#!/usr/bin/env python3
"""The wire timing of two builds of the window, compared from quorvel-board's frame traces.

Each trace is one run of bench_console (an opening, 50 console commands, an upload of 1000 words)
against quorvel-board --trace. A run is reduced to its requests other than the status poll, in order,
each with the time since the request before it and until the request after it (a poll included).
The builds must send the same requests in the same order in every run; for each kind of request the
median of those intervals over all runs is printed for both builds with their difference. A difference
over the tolerance, or runs that differ in their requests, make it exit with 1 (no figure is then
trusted).
  trace_compare.py TOLERANCE_MS OLD_TRACE... -- NEW_TRACE...
"""
import statistics
import sys

STATUS = 16
NAMES = {1: "стоп", 2: "старт", 3: "назад", 18: "запрос связи", 36: "загрузка", 37: "команда", 48: "ППЗУ"}


def requests(path):
    """The received requests of a trace: (ms, code), in order."""
    out = []
    with open(path, encoding="ascii") as f:
        for line in f:
            parts = line.split()
            if len(parts) < 3 or parts[1] != "RX":
                continue
            frame = bytes.fromhex("".join(parts[2:]))
            if len(frame) > 3:
                out.append((int(parts[0]), frame[3]))
    return out


def intervals(path):
    """The codes other than the poll, in order, and for each code its (before, after) intervals."""
    frames = requests(path)
    codes, spans = [], {}
    for i, (ms, code) in enumerate(frames):
        if code == STATUS:
            continue
        codes.append(code)
        before = ms - frames[i - 1][0] if i > 0 else None
        after = frames[i + 1][0] - ms if i + 1 < len(frames) else None
        spans.setdefault(code, ([], []))
        if before is not None:
            spans[code][0].append(before)
        if after is not None:
            spans[code][1].append(after)
    polls = [b[0] - a[0] for a, b in zip(frames, frames[1:]) if a[1] == STATUS and b[1] == STATUS]
    return codes, spans, polls


def build(paths):
    runs = [intervals(p) for p in paths]
    codes = runs[0][0]
    for path, run in zip(paths, runs):
        if run[0] != codes:
            sys.exit(f"trace_compare: {path} sends other requests than {paths[0]}")
    merged, polls = {}, []
    for _, spans, p in runs:
        polls += p
        for code, (before, after) in spans.items():
            merged.setdefault(code, ([], []))
            merged[code][0].extend(before)
            merged[code][1].extend(after)
    return codes, merged, polls


def main():
    tolerance = float(sys.argv[1])
    rest = sys.argv[2:]
    if "--" not in rest:
        sys.exit(__doc__)
    cut = rest.index("--")
    old, new = rest[:cut], rest[cut + 1 :]
    if not old or not new:
        sys.exit(__doc__)
    old_codes, old_spans, old_polls = build(old)
    new_codes, new_spans, new_polls = build(new)
    if old_codes != new_codes:
        sys.exit("trace_compare: the builds send other requests, or in another order")
    worst = 0.0
    print(f"{len(old_codes)} requests besides the polls, the same in {len(old)} + {len(new)} runs")
    rows = [("опрос → опрос", statistics.median(old_polls), statistics.median(new_polls))]
    for code in sorted(old_spans):
        name = NAMES.get(code, str(code))
        for side, label in ((0, "before"), (1, "after")):
            a, b = old_spans[code][side], new_spans[code][side]
            if a and b:
                rows.append((f"{name}, {label}", statistics.median(a), statistics.median(b)))
    for label, a, b in rows:
        worst = max(worst, abs(a - b))
        print(f"  {label:24} old {a:7.1f} ms  new {b:7.1f} ms  difference {b - a:+6.1f} ms")
    if worst > tolerance:
        sys.exit(f"trace_compare: an interval differs by {worst:.1f} ms, over {tolerance} ms")
    print(f"every median within {tolerance} ms (largest difference {worst:.1f} ms)")


if __name__ == "__main__":
    main()
