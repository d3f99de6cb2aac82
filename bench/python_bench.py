#!/usr/bin/env python3
"""The Python package against its baselines, each pair measured in turns in
one run, medians compared:

  lookup  arch.lookup on 10^7 random coordinates of the tables' range, against
          what a numpy user writes without the library on the same arrays:
          np.where(in_box, x_to_tile[x], -1) and the same for y;
  build   arch.build() of a 2000 x 2000 fabric (scripts/make-fabric), against
          expandSiteLocs of the same fabric in a C++ host linked with
          libvorkel.so (bench/build_timer, run between the Python builds).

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


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--timer", required=True, help="bench/vorkel_build_timer of the same build")
    p.add_argument("--rounds", type=int, default=9)
    p.add_argument("--side", type=int, default=2000)
    p.add_argument("--lookups", type=int, default=10**7)
    p.add_argument("--json", help="also write the figures here")
    a = p.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, f"fabric-{a.side}.json")
        with open(path, "w") as f:
            subprocess.run([sys.executable, os.path.join(HERE, "..", "scripts", "make-fabric"), str(a.side),
                            str(a.side)], stdout=f, check=True)
        build_py, build_cpp, arch = builds(path, a.timer, a.rounds)
    look_py, look_np = lookups(arch, a.rounds, a.lookups)

    rows = [
        ("lookup", f"{a.lookups:.0e} random coordinates, {a.side} x {a.side} tiles", look_py, look_np,
         "numpy `np.where(in_box, x_to_tile[x], -1)` and the same for y", 1.0),
        ("build", f"{a.side} x {a.side} fabric from Python", build_py, build_cpp,
         "`expandSiteLocs` in a C++ host linked with libvorkel.so", 1.1),
    ]
    print(f"{os.cpu_count()} cores, {platform.python_implementation()} {platform.python_version()}, "
          f"numpy {np.__version__}, {a.rounds} rounds in turns, medians")
    print("| Measured | Time | Baseline | Baseline time | Ratio | Goal |")
    print("|---|---|---|---|---|---|")
    for name, what, ours, theirs, baseline, goal in rows:
        print(f"| `{name}`: {what} | {ours * 1e3:.1f} ms | {baseline} | {theirs * 1e3:.1f} ms | "
              f"{ours / theirs:.2f} x | {goal} x |")
    if a.json:
        with open(a.json, "w") as f:
            json.dump({name: {"seconds": ours, "baseline_seconds": theirs, "ratio": ours / theirs, "goal": goal}
                       for name, _, ours, theirs, _, goal in rows}, f, indent=2)


if __name__ == "__main__":
    main()
