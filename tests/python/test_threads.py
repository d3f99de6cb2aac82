"""Threads: distinct architectures build side by side with the GIL
released; one architecture used from a second thread while the first has it
raises BusyError rather than sharing it."""
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import vorkel
from conftest import SOURCE


def fabric(side):
    text = subprocess.run([sys.executable, str(SOURCE / "scripts/make-fabric"), str(side), str(side)],
                          capture_output=True, text=True, check=True).stdout
    return vorkel.loads(text, name=f"fabric {side}")


@pytest.fixture(scope="module")
def big():
    return fabric(2000)


def test_distinct_objects_build_side_by_side_and_agree_with_one_by_one():
    sides = [300, 400, 500, 600, 700, 800]
    alone = {}
    for side in sides:
        a = fabric(side)
        a.build(keep_empty_lines=side % 200 == 0)
        alone[side] = (a.tile_site, a.tile_location.copy(), a.x_to_tile.copy(), a.y_to_tile.copy())
    archs = {side: fabric(side) for side in sides}
    failures = []
    start = threading.Barrier(len(sides))

    def work(side):
        try:
            start.wait()
            for _ in range(3):
                archs[side].build(keep_empty_lines=side % 200 == 0)
        except Exception as e:  # reported below, with the side
            failures.append((side, e))

    threads = [threading.Thread(target=work, args=(s,)) for s in sides]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []
    for side, (site, location, x, y) in alone.items():
        a = archs[side]
        np.testing.assert_array_equal(a.tile_site, site)
        np.testing.assert_array_equal(a.tile_location, location)
        np.testing.assert_array_equal(a.x_to_tile, x)
        np.testing.assert_array_equal(a.y_to_tile, y)


def longest_pause_of_this_thread_while(work):
    """Runs work() on a second thread and keeps this one busy meanwhile: the
    longest time this thread went without running, and how long work took."""
    done = threading.Event()
    took = []

    def run():
        t = time.perf_counter()
        work()
        took.append(time.perf_counter() - t)
        done.set()

    thread = threading.Thread(target=run)
    longest, last = 0.0, time.perf_counter()
    thread.start()
    while not done.is_set():
        now = time.perf_counter()
        longest, last = max(longest, now - last), now
    thread.join()
    return longest, took[0]


@pytest.mark.parametrize("what", ["build", "lookup"])
def test_the_gil_is_released_while_the_library_works(big, what):
    big.build()
    rng = np.random.default_rng(1)
    x, y = rng.integers(0, 2000, 2 * 10**7), rng.integers(0, 2000, 2 * 10**7)
    work = {"build": lambda: [big.build() for _ in range(3)], "lookup": lambda: big.lookup(x, y)}[what]
    longest, took = longest_pause_of_this_thread_while(work)
    # Held for the whole call, the GIL would stop this thread for all of it.
    assert longest < took / 2, (longest, took)


def test_a_second_thread_on_one_object_raises_busy_and_leaves_the_build_whole(big):
    big.build()
    expected = big.tile_site
    seen, other = [], []

    def build():
        for _ in range(3):
            big.build()

    thread = threading.Thread(target=build)
    thread.start()
    while thread.is_alive():
        for attempt in (lambda: big.max_tile_x, lambda: big.lookup(5, 5), lambda: big.placement,
                        big.clear_placements, lambda: big.remove_site(0, 1, 1)):
            try:
                attempt()
            except vorkel.BusyError as e:
                seen.append(str(e))
            except Exception as e:
                other.append(e)
    thread.join()
    assert other == []
    assert seen and "another thread" in seen[0]
    np.testing.assert_array_equal(big.tile_site, expected)


def test_readers_share_one_object():
    a = fabric(500)
    a.build()
    rng = np.random.default_rng(2)
    x, y = rng.integers(-5, 505, 10**6), rng.integers(-5, 505, 10**6)
    expected = a.lookup(x, y)
    answers, errors = [], []

    def read():
        try:
            for _ in range(5):
                answers.append(a.lookup(x, y))
        except Exception as e:
            errors.append(e)

    threads = [threading.Thread(target=read) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert errors == [] and len(answers) == 20
    for tx, ty in answers:
        np.testing.assert_array_equal(tx, expected[0])
        np.testing.assert_array_equal(ty, expected[1])
