"""Prints the table of ratios from a bench_raster JSON report.

Each pair is "<name>/ours" beside "<name>/ref"; where "<name>/reset" exists, its time (the
restore of the destination that both sides do every iteration) is taken out of both first.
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


# The ratio each pair is meant to stay within; pairs not listed have no target.
TARGETS = [
    ("copy_frame", 1.10),
    ("_over_partial", 1.5),
    ("_over_opaque", 1.0),
    ("_over_transparent", 1.0),
    ("stretch_bilinear", 1.0),
    ("shrink_", 0.5),
    ("redraw_all", 4.0),
]


def target(name):
    for part, limit in TARGETS:
        if part in name:
            return limit
    return None


def main(path):
    times, context = medians(path)
    print(f"{context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz")
    print("| benchmark | ours (ns) | reference (ns) | ratio | target |")
    print("|---|---:|---:|---:|---|")
    for name in sorted({n.rsplit('/', 1)[0] for n in times}):
        ours = times.get(name + "/ours")
        ref = times.get(name + "/ref")
        reset = times.get(name + "/reset", 0.0)
        if ours is None:
            continue
        if ref is None:
            print(f"| {name} | {ours:.0f} | | | |")
            continue
        ratio = (ours - reset) / (ref - reset) if ref > reset else float("nan")
        note = " (restore taken out)" if reset else ""
        limit = target(name)
        verdict = "" if limit is None else f"≤ {limit:.2f} {'met' if ratio <= limit else 'missed'}"
        print(f"| {name}{note} | {ours - reset:.0f} | {ref - reset:.0f} | {ratio:.2f} | {verdict} |")


if __name__ == "__main__":
    main(sys.argv[1])
