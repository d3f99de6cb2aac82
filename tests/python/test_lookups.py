"""Lookups from Python, scalar and vectorised, against the inspector's
answers on the same architecture: bands, merged columns, empty lines and
coordinates far outside the grid."""
import numpy as np
import pytest

import vorkel
from conftest import SOURCE, tables_from_runs, tool_report, write_arch

# Far coordinates: beyond the tables, beyond 32 bits, negative.
FAR = [(-1, 0), (0, -1), (2**31 - 1, 56), (56, 2**31 - 1), (2**31, 56), (2**32 + 2, 56), (-(2**31), 56), (2**40, 2**40)]

FABRICS = [
    ("bands", [("core", [(0, 0, 1, 50, 3, 3)]), ("memoryDmux", [(3, 10, 1, 50, 1, 3)]), ("P", [(4, 45, 1, 1, 1, 1)])],
     ("band_rows",)),
    ("merged columns", [("core", [(0, 0, 1, 1, 1, 2), (1, 2, 1, 1, 3, 1)]), ("P", [(8, 8, 0, 0, 1, 1)])],
     ("merge_first_columns",)),
    ("empty lines", [("core", [(3, 5, 4, 3, 3, 3)]), ("P", [(20, 1, 1, 1, 1, 1)])], ("keep_empty_lines",)),
    ("above 10000", [("core", [(10003, 10005, 2, 7, 3, 3)])], ()),
    ("everything", [("RegularIO", [(2, 0, 1, 70, 4, 2)]), ("GlobalIO", [(3, 0, 1, 1, 2, 1)]),
                    ("core", [(0, 1, 1, 50, 1, 3)]), ("P", [(1, 150, 1, 1, 1, 1)]), ("GlobalMUX", [(5, 5, 1, 1, 1, 1)])],
     ("band_rows", "keep_empty_lines", "merge_first_columns")),
]


def grid_points(arch):
    """Every coordinate pair of the box and a margin around it, plus the far ones."""
    xs = np.arange(-2, max(arch.max_x, 0) + 3)
    ys = np.arange(-2, max(arch.max_y, 0) + 3)
    if arch.max_x > 1000:
        xs = np.concatenate([xs[:5], np.arange(arch.min_x - 2, arch.max_x + 3)])
    gx, gy = np.meshgrid(xs, ys, indexing="ij")
    far = np.array(FAR)
    return np.concatenate([gx.ravel(), far[:, 0]]), np.concatenate([gy.ravel(), far[:, 1]])


@pytest.mark.parametrize("what, sites, flags", FABRICS, ids=[f[0] for f in FABRICS])
def test_lookups_answer_as_the_library_does_in_the_inspector(tmp_path, what, sites, flags):
    path = write_arch(tmp_path, sites)
    arch = vorkel.load(path)
    arch.build(**{f: True for f in flags})
    x, y = grid_points(arch)
    # The inspector answers a sample through --lookup; only 32-bit values reach it.
    sample = [(int(a), int(b)) for a, b in zip(x, y) if -(2**31) <= a < 2**31 and -(2**31) <= b < 2**31]
    sample = sample[:: max(1, len(sample) // 300)] + [p for p in FAR if max(map(abs, p)) < 2**31]
    expected = tool_report(path, flags, sample)
    answers = {tuple(a["loc"]): (tuple(a["tile"]), a["row"]) for a in expected["lookups"]}
    for (a, b) in sample:
        assert arch.lookup(a, b) == answers[(a, b)][0], (what, a, b)
        assert arch.row_of(b) == answers[(a, b)][1], (what, b)

    tx, ty = arch.lookup(x, y)
    assert tx.dtype == ty.dtype == np.int32
    for (a, b), c, r in zip(zip(x, y), tx, ty):
        assert (c, r) == arch.lookup(int(a), int(b))
    np.testing.assert_array_equal(arch.row_of(y), [arch.row_of(int(b)) for b in y])

    # The tables themselves, against the report's runs.
    x_table, y_table = tables_from_runs(expected)
    np.testing.assert_array_equal(arch.x_to_tile, x_table)
    np.testing.assert_array_equal(arch.y_to_tile, y_table)


def test_coordinates_outside_32_bits_are_never_wrapped_onto_the_table():
    arch = vorkel.Architecture([("core", [(0, 0, 1, 1, 4, 4)])])
    arch.build()
    wrapped_onto_a_tile = np.array([2**32 + 1, 2**32 + 2, -(2**32) + 3], dtype=np.int64)
    tx, ty = arch.lookup(wrapped_onto_a_tile, np.int64(1))
    assert (tx == -1).all() and (ty == -1).all()
    assert (arch.row_of(wrapped_onto_a_tile) == -1).all()
    assert arch.lookup(2**32 + 1, 1) == (-1, -1) and arch.lookup(2**100, 1) == (-1, -1)
    big = np.array([2**64 - 1, 2**63 + 1], dtype=np.uint64)
    assert (arch.lookup(big, big)[0] == -1).all()


@pytest.mark.parametrize("x, y, shape", [
    (np.arange(4), np.arange(4), (4,)),
    (np.arange(4)[:, None], np.arange(3)[None, :], (4, 3)),
    (np.arange(4, dtype=np.int32), 2, (4,)),
    (np.arange(24).reshape(2, 3, 4)[:, ::2, ::-1] % 5, np.int16(1), (2, 2, 4)),
    (np.arange(8, dtype=np.uint8)[::3], [1, 2, 3], (3,)),
    (np.zeros((0, 2), dtype=np.int64), 0, (0, 2)),
    (np.asfortranarray(np.arange(12).reshape(3, 4) % 5), np.arange(4, dtype=np.int32), (3, 4)),
])
def test_vectorised_lookups_broadcast_any_integer_shapes_and_strides(x, y, shape):
    arch = vorkel.Architecture([("core", [(0, 0, 1, 1, 4, 4)])])
    arch.build()
    tx, ty = arch.lookup(x, y)
    assert tx.shape == ty.shape == shape
    bx, by = np.broadcast_arrays(np.asarray(x), np.asarray(y))
    expected = [arch.lookup(int(a), int(b)) for a, b in zip(bx.ravel(), by.ravel())]
    np.testing.assert_array_equal(np.stack([tx.ravel(), ty.ravel()], axis=1), np.array(expected).reshape(-1, 2))


def test_numpy_integer_scalars_answer_as_ints_do():
    arch = vorkel.Architecture([("core", [(0, 0, 1, 1, 4, 4)])])
    arch.build()
    assert arch.lookup(np.int64(2), np.uint8(3)) == (2, 3) and arch.row_of(np.int32(3)) == 3
    assert type(arch.lookup(np.int16(1), 1)[0]) is int


@pytest.mark.parametrize("bad", [np.array([1.5]), np.array([True]), "12"])
def test_lookups_refuse_what_is_not_integers(bad):
    arch = vorkel.Architecture([("core", [(0, 0, 1, 1, 2, 2)])])
    arch.build()
    with pytest.raises(TypeError, match="integers"):
        arch.lookup(bad, 0)
    with pytest.raises(TypeError, match="integers"):
        arch.row_of(bad)


def test_row_of_answers_below_min_y_from_the_table_where_lookup_answers_none():
    arch = vorkel.Architecture([("core", [(0, 3, 1, 1, 1, 2)])])
    arch.build(keep_empty_lines=True)
    assert arch.min_y == 3
    assert arch.row_of(1) == 1 and arch.lookup(0, 1) == (-1, -1)
    np.testing.assert_array_equal(arch.row_of(np.array([-1, 1, 4, 5])), [-1, 1, 4, -1])
