#!/usr/bin/env python3
"""The Python package against its baselines, each pair measured in turns in
one run, medians compared:

  lookup  arch.lookup on 10^7 random coordinates of the tables' range, against
          what a numpy user writes without the library on the same arrays:
          np.where(in_box, x_to_tile[x], -1) and the same for y;
  build   arch.build() of a 2000 x 2000 fabric (scripts/make-fabric), against
          expandSiteLocs of the same fabric in a C++ host linked with
          libvorkel.so (bench/build_timer, run between the Python builds);
  outputs report(), svg() and html() of a built 1500 x 1500 fabric, against
          arch.build() of it, and build() of the same fabric with one
          location more, on a taken tile (it stops at the overlap at the very
          end), against the clean build.

    PYTHONPATH=build/linux/python /usr/bin/python3 bench/python_bench.py \
        --timer build/linux/bench/vorkel_build_timer [--rounds 9] [--side 2000]

Not a test: the figures go into bench/README.md ("The Python package").
"""
import argparse
import json
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import vorkel

HERE = os.path.dirname(os.path.abspath(__file__))


def numpy_lookup(arch, x_to_tile, y_to_tile, x, y):
    in_box = (x >= arch.min_x) & (x <= arch.max_x) & (y >= arch.min_y) & (y <= arch.max_y)
    return np.where(in_box, x_to_tile[x], -1), np.where(in_box, y_to_tile[y], -1)


def timed(f):
    t = time.perf_counter()
    result = f()
    return time.perf_counter() - t, result


def lookups(arch, rounds, n):
    rng = np.random.default_rng(7)
    x = rng.integers(0, arch.max_x + 1, n)
    y = rng.integers(0, arch.max_y + 1, n)
    x_to_tile, y_to_tile = arch.x_to_tile, arch.y_to_tile
    ours, theirs = [], []
    for _ in range(rounds):
        t, got = timed(lambda: arch.lookup(x, y))
        ours.append(t)
        t, expected = timed(lambda: numpy_lookup(arch, x_to_tile, y_to_tile, x, y))
        theirs.append(t)
    assert all((a == b).all() for a, b in zip(got, expected)), "the answers differ"
    return statistics.median(ours), statistics.median(theirs)


def builds(path, timer, rounds):
    arch = vorkel.load(path)
    ours, theirs = [], []
    for _ in range(rounds):
        arch.release()
        ours.append(timed(arch.build)[0])
        out = subprocess.run([timer, path, "3"], capture_output=True, text=True, check=True).stdout
        theirs.append(min(float(v) for v in out.split()))
    return statistics.median(ours), statistics.median(theirs), arch


def outputs(path, rounds):
    """The outputs read the grid held, so each should cost what writing it
    costs, not a build; an overlap is read off what the build left."""
    with open(path) as f:
        description = json.load(f)
    clashing = dict(description)
    clashing["sites"] = description["sites"] + [{"name": "extra", "locs": [description["sites"][-1]["locs"][-1]]}]
    overlap_path = path + ".overlap.json"
    with open(overlap_path, "w") as f:
        json.dump(clashing, f)
    arch, clash = vorkel.load(path), vorkel.load(overlap_path)
    times = {k: [] for k in ("build", "report", "svg", "html", "overlap")}
    for _ in range(rounds):
        arch.release()
        times["build"].append(timed(arch.build)[0])
        for name in ("report", "svg", "html"):
            times[name].append(timed(getattr(arch, name))[0])
        clash.release()
        t = time.perf_counter()
        try:
            clash.build()
        except vorkel.OverlapError:
            pass
        times["overlap"].append(time.perf_counter() - t)
    assert clash.report()["overlap"] is not None, "the clashing fabric stops at its overlap"
    return {k: statistics.median(v) for k, v in times.items()}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--timer", required=True, help="bench/vorkel_build_timer of the same build")
    p.add_argument("--rounds", type=int, default=9)
    p.add_argument("--side", type=int, default=2000)
    p.add_argument("--lookups", type=int, default=10**7)
    p.add_argument("--output-side", type=int, default=1500)
    p.add_argument("--json", help="also write the figures here")
    a = p.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, f"fabric-{a.side}.json")
        with open(path, "w") as f:
            subprocess.run([sys.executable, os.path.join(HERE, "..", "scripts", "make-fabric"), str(a.side),
                            str(a.side)], stdout=f, check=True)
        build_py, build_cpp, arch = builds(path, a.timer, a.rounds)
        out_path = os.path.join(tmp, f"fabric-{a.output_side}.json")
        with open(out_path, "w") as f:
            subprocess.run([sys.executable, os.path.join(HERE, "..", "scripts", "make-fabric"), str(a.output_side),
                            str(a.output_side)], stdout=f, check=True)
        out = outputs(out_path, a.rounds)
    look_py, look_np = lookups(arch, a.rounds, a.lookups)

    rows = [
        ("lookup", f"{a.lookups:.0e} random coordinates, {a.side} x {a.side} tiles", look_py, look_np,
         "numpy `np.where(in_box, x_to_tile[x], -1)` and the same for y", 1.0),
        ("build", f"{a.side} x {a.side} fabric from Python", build_py, build_cpp,
         "`expandSiteLocs` in a C++ host linked with libvorkel.so", 1.1),
    ]
    side = f"{a.output_side} x {a.output_side}"
    for name, goal in (("report", 0.1), ("svg", None), ("html", None)):
        rows.append((name, f"`{name}()` of the built {side} fabric", out[name], out["build"], "`build()` of it", goal))
    rows.append(("overlap", f"`build()` of the {side} fabric stopping at an overlap at its end", out["overlap"],
                 out["build"], "the clean `build()`", 1.2))
    print(f"{os.cpu_count()} cores, {platform.python_implementation()} {platform.python_version()}, "
          f"numpy {np.__version__}, {a.rounds} rounds in turns, medians")
    print("| Measured | Time | Baseline | Baseline time | Ratio | Goal |")
    print("|---|---|---|---|---|---|")
    for name, what, ours, theirs, baseline, goal in rows:
        print(f"| `{name}`: {what} | {ours * 1e3:.1f} ms | {baseline} | {theirs * 1e3:.1f} ms | "
              f"{ours / theirs:.2f} x | {'-' if goal is None else f'{goal} x'} |")
    if a.json:
        with open(a.json, "w") as f:
            json.dump({name: {"seconds": ours, "baseline_seconds": theirs, "ratio": ours / theirs, "goal": goal}
                       for name, _, ours, theirs, _, goal in rows}, f, indent=2)


if __name__ == "__main__":
    main()
