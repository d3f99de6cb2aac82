"""The tables and the matrix as numpy views: no copies, the right
writability, and no view that ever outlives the memory it shows."""
import gc
import weakref

import numpy as np
import pytest

import vorkel
from conftest import SOURCE


@pytest.fixture
def arch():
    a = vorkel.load(SOURCE / "examples/fabric.json")
    a.build(band_rows=True)
    return a


def test_views_share_the_grid_memory_and_only_placement_is_writable(arch):
    views = {name: getattr(arch, name) for name in ("x_to_tile", "y_to_tile", "placement", "tile_location")}
    for name, view in views.items():
        assert not view.flags.owndata, name
        # A second reading is a second view of the same memory, not a copy.
        assert np.shares_memory(view, getattr(arch, name)), name
    assert views["x_to_tile"].dtype == np.int32 and views["x_to_tile"].shape == (arch.max_x + 1,)
    assert views["y_to_tile"].shape == (arch.max_y + 1,)
    shape = (arch.max_tile_x + 1, arch.max_tile_y + 1)
    assert views["placement"].dtype == np.uint32 and views["placement"].shape == shape
    assert views["tile_location"].shape == shape + (2,)
    assert views["placement"].flags.writeable
    for name in ("x_to_tile", "y_to_tile", "tile_location"):
        with pytest.raises(ValueError):
            views[name][0] = 5
    # The placement words and the records interleave in one matrix: writing
    # the words leaves the records as they are.
    before = arch.tile_location.copy()
    views["placement"][3, :] = 9
    assert (arch.placement[3] == 9).all() and (arch.placement[2] == 0).all()
    np.testing.assert_array_equal(arch.tile_location, before)
    assert arch.tile_site.flags.owndata  # computed, not a view


@pytest.mark.parametrize("end", ["release", "rebuild", "delete"])
def test_a_view_keeps_its_build_alive_after_release_rebuild_or_the_object_going(end):
    a = vorkel.load(SOURCE / "examples/fabric.json")
    a.build()
    x, placement, locations = a.x_to_tile, a.placement, a.tile_location
    expected = (x.copy(), locations.copy())
    placement[:] = 5
    if end == "release":
        a.release()
    elif end == "rebuild":
        a.build(keep_empty_lines=True)
        assert a.x_to_tile.shape != x.shape or not np.shares_memory(a.x_to_tile, x)
        assert (a.placement == 0).all()
    else:
        watch = weakref.ref(a)
        del a
        gc.collect()
        assert watch() is None
    # Still the old build's memory, whole and writable.
    np.testing.assert_array_equal(x, expected[0])
    np.testing.assert_array_equal(locations, expected[1])
    assert (placement == 5).all()
    placement[:] = 6
    assert (placement == 6).all()


def test_views_released_first_then_the_object_and_the_other_way_round():
    for views_first in (True, False):
        a = vorkel.Architecture([("core", [(0, 0, 1, 1, 4, 4)])])
        a.build()
        views = [a.x_to_tile, a.placement, a.tile_location[1:, ::2]]
        if views_first:
            del views
            gc.collect()
            a.release()
            del a
        else:
            a.release()
            del a
            gc.collect()
            assert views[2].shape == (3, 2, 2) and views[1].sum() == 0
            del views
        gc.collect()


def test_a_view_taken_after_a_failed_build_shows_what_it_recorded():
    a = vorkel.Architecture([("a", [(0, 0, 1, 1, 1, 3)]), ("b", [(0, 1, 1, 1, 1, 1)])])
    with pytest.raises(vorkel.OverlapError):
        a.build()
    np.testing.assert_array_equal(a.tile_location[0], [[0, 0], [0, 1], [0, 2]])
    np.testing.assert_array_equal(a.tile_site[0], [0, 0, 0])
