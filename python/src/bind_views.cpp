// The grid's attributes and its numpy views: what the last build measured and
// numbered, readable while its grid is held, NoGridError otherwise.
#include <pybind11/numpy.h>
#include <vorkel/detail/domain_rules.h>

#include <cstdint>
#include <optional>

#include "binding_call.h"
#include "bindings.h"
#include "grid/built_grid.h"

namespace py = pybind11;

namespace vorkel::python {
namespace {

using use = architecture::use;

// f(architecture) as a property, run under a reader's hold.
template <typename F>
auto reading(F f)
{
    // f is captured by value because the getter outlives this call: it stays with the class for as
    // long as the property does. The GIL is kept, as many of these functions create numpy arrays
    // or other Python objects.
    return [f](initialised self) { return call(self, use::reader, gil::kept, f); };
}

// The field is a template argument, so each property gets a plain function of its own with nothing
// to capture: member_of<&VorkelPl_arch::maxX> reads maxX. A new int32 field of the struct needs
// only one more line in bind_views.
template <std::int32_t VorkelPl_arch::*member>
std::int32_t member_of(const architecture& a)
{
    // Runs inside the reader's hold taken by reading(), so the check and the read below it see the
    // same state. Without it, a value would be answered with no grid held.
    need_grid(a, "grid to measure");
    // The value is returned as it stands, so -1 reaches Python as -1 and is not turned into None.
    return a.arch().*member;
}

// The top row the build noted for a kind of site type, None when the grid
// has none of them (0 is a row like any other) or when the build stopped
// before noting it, as the report says it.
py::object noted_row(const architecture& a, const char* kind)
{
    // The first of two tests: no generation at all is an error, while a generation without a
    // complete grid goes on to the test below.
    need_grid(a, "grid to measure");
    const std::optional<inspector::built_grid> grid = a.built();
    // A build that stopped early can leave a generation for which built() is empty. That is
    // answered with None, not an exception, so the property stays readable after such a build.
    if (!grid)
        return py::none();
    // The answer is an optional and not a number with a special value, so row 0 stays distinct
    // from no row.
    const std::optional<std::int32_t> row = inspector::noted_top_row(*grid, kind);
    // Testing the optional, not the number in it, is what returns 0 for row 0. Both branches are
    // made py::object because a conditional expression needs one common type.
    return row ? py::object(py::int_(*row)) : py::object(py::none());
}

} // namespace

// The plain numbers go through member_of and the two noted rows through noted_row, wrapped in
// lambdas because the kind is an ordinary argument there. The views and arrays come from functions
// passed to reading() directly.
void bind_views(architecture_class& c)
{
    // None of these properties has a setter. For placement this stops only the attribute from
    // being replaced; the words in the array it returns can still be written.
    c.def_property_readonly("min_x", reading(member_of<&VorkelPl_arch::minX>),
                            "Smallest xStart of the grid held (10000 at most).")
        .def_property_readonly("min_y", reading(member_of<&VorkelPl_arch::minY>),
                               "Smallest yStart of the grid held (10000 at most).")
        .def_property_readonly("max_x", reading(member_of<&VorkelPl_arch::maxX>),
                               "Largest last x of the grid held, or -1.")
        .def_property_readonly("max_y", reading(member_of<&VorkelPl_arch::maxY>),
                               "Largest last y of the grid held, or -1.")
        .def_property_readonly("max_tile_x", reading(member_of<&VorkelPl_arch::maxTileX>),
                               "Highest tile column (columns - 1; -1 for none).")
        .def_property_readonly("max_tile_y", reading(member_of<&VorkelPl_arch::maxTileY>),
                               "Highest tile row (rows - 1; -1 for none).")
        .def_property_readonly(
            "max_core_tile_y", reading([](const architecture& a) { return noted_row(a, detail::core); }),
            "Highest tile row of the top row of any \"core\" array, or None when there is no \"core\" location "
            "(or the build stopped at an overlap before noting it).")
        .def_property_readonly("max_memory_dmux_tile_y",
                               reading([](const architecture& a) { return noted_row(a, detail::memory_dmux); }),
                               "The same for the \"memoryDmux\" arrays.")
        .def_property_readonly("grid_aux1", reading(member_of<&VorkelPl_arch::gridAux1>),
                               "The placement tool's own word; each build sets it to 0.")
        .def_property_readonly("grid_aux2", reading(member_of<&VorkelPl_arch::gridAux2>),
                               "The placement tool's own word; each build sets it to 0.")
        .def_property_readonly("x_to_tile", reading(x_to_tile_view),
                               "Read-only int32 view of xToTileX: the tile column of each x from 0 to max_x, or -1.")
        .def_property_readonly("y_to_tile", reading(y_to_tile_view),
                               "Read-only int32 view of yToTileY: the tile row of each y from 0 to max_y, or -1.")
        .def_property_readonly("placement", reading(placement_view),
                               "Writable uint32 view of the placement words, indexed [column, row]: shape\n"
                               "(max_tile_x + 1, max_tile_y + 1), x first. To draw it as the grid stands, with\n"
                               "row 0 at the bottom: imshow(a.placement.T, origin=\"lower\").")
        .def_property_readonly("tile_location", reading(tile_location_view),
                               "Read-only int32 view of the location recorded on each tile, indexed [column, row]:\n"
                               "shape (tiles x, tiles y, 2), x first; -1 for none.")
        .def_property_readonly("tile_site", reading(tile_site_array),
                               "A new int32 array of the site index (into ``sites``) recorded on each tile, indexed\n"
                               "[column, row], x first; -1 for an empty tile and for the cells of a block other\n"
                               "than its root (tile_cover has the block over every cell). To draw it with row 0 at\n"
                               "the bottom: imshow(a.tile_site.T, origin=\"lower\").")
        .def_property_readonly("tile_cover", reading(tile_cover_array),
                               "A new int32 array like tile_site, indexed [column, row], with every tile a block\n"
                               "covers marked with the block's site index, so that a column of 1 x 2 memories\n"
                               "reads as one unbroken column; -1 for a tile no block covers.")
        .def_property_readonly("block_tiles", reading(block_tiles_array),
                               "A new int32 array (N, 5), one row per block (per occupied tile, column by column):\n"
                               "its site index and the tiles it covers, tx0, ty0, tx1, ty1, ends included.");
}

} // namespace vorkel::python
