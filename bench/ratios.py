"""Prints the table of ratios from bench_raster JSON reports, one pair of columns per report.

Each pair is "<name>/ours" beside "<name>/ref"; where "<name>/reset" exists, its time (the
restore of the destination that both sides do every iteration) is taken out of both first.
Usage: ratios.py LABEL=REPORT.json [LABEL=REPORT.json ...]
"""
import json
import sys


def medians(path):
    with open(path) as f:
        report = json.load(f)
    times = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name", "median") != "median":
            continue
        name = b.get("run_name", b["name"]).split("_median")[0]
        times[name] = b["real_time"] * {"ns": 1.0, "us": 1e3, "ms": 1e6}[b["time_unit"]]
    return times, report["context"]


# The ratio each pair is meant to stay within; pairs not listed have no target. The first
# matching entry counts.
TARGETS = [
    ("copy_frame", 1.10),
    ("blend_frame_over_random_partial", 1.5),
    ("_over_partial", 1.5),
    ("_over_opaque", 1.0),
    ("_over_transparent", 1.0),
    ("stretch_bilinear", 1.0),
    ("shrink_", 0.5),
    ("redraw_all", 2.0),
    ("typical_update_vs_redraw", 0.5),
]


def target(name):
    for part, limit in TARGETS:
        if part in name:
            return limit
    return None


def ratio_of(times, name):
    """Our time (restore taken out) and the ratio, or only the time for pairs without a ref."""
    ours = times.get(name + "/ours")
    if ours is None:
        return None, None
    ref = times.get(name + "/ref")
    reset = times.get(name + "/reset", 0.0)
    if ref is None:
        return ours, None
    ratio = (ours - reset) / (ref - reset) if ref > reset else float("nan")
    return ours - reset, ratio


def main(args):
    runs = []
    for arg in args:
        label, path = arg.split("=", 1)
        times, context = medians(path)
        runs.append((label, times))
    print(f"{context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz")
    header = "| pair | target |" + "".join(f" {label} (ns) | {label} ratio |" for label, _ in runs)
    print(header)
    print("|---|---|" + "---:|---:|" * len(runs))
    names = sorted({n.rsplit("/", 1)[0] for _, times in runs for n in times})
    for name in names:
        limit = target(name)
        cells = []
        for _, times in runs:
            ours, ratio = ratio_of(times, name)
            if ours is None:
                cells.append(" | |")
                continue
            if ratio is None:
                cells.append(f" {ours:.0f} | |")
                continue
            verdict = "" if limit is None else (" met" if ratio <= limit else " MISSED")
            cells.append(f" {ours:.0f} | {ratio:.2f}{verdict} |")
        limit_text = "" if limit is None else f"≤ {limit:.2f}"
        print(f"| {name} | {limit_text} |" + "".join(cells))


if __name__ == "__main__":
    main(sys.argv[1:])
