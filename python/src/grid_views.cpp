// The views' base is a capsule holding the grid's generation: the tables stay
// where the library put them while the architecture holds the grid, and move
// into the generation's keeper when it is released or rebuilt, so a view made
// before either still reads the memory it was made over.
#include "grid_views.h"

#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <array>
#include <vector>

#include "grid/block_cover.h"
#include <cstddef>
#include <cstdint>

namespace py = pybind11;

namespace vorkel::python {
namespace {

// The capsule owns a heap copy of the shared_ptr, which counts as one more owner of the
// generation. When the last array based on the capsule goes, its destructor deletes that copy and
// gives up the share.
py::capsule keep_alive(const std::shared_ptr<grid_generation>& g)
{
    return py::capsule(new std::shared_ptr<grid_generation>(g),
                       [](void* p) { delete static_cast<std::shared_ptr<grid_generation>*>(p); });
}

// The check each accessor makes before touching a table. It returns a reference to the
// architecture's own pointer, not a new share; a view gets its share by passing the result to
// keep_alive.
const std::shared_ptr<grid_generation>& held(const architecture& a, const void* table, const char* what)
{
    if (!a.generation() || table == nullptr)
        throw no_grid_error(std::string("no grid is held, so there is no ") + what +
                            ": build() first (after release() or a build that failed before obtaining it)");
    return a.generation();
}

// Clears the flag on the very array passed in, as the handle shares the object, so assigning
// through the view raises in numpy.
py::array read_only(py::array view)
{
    view.attr("setflags")(py::arg("write") = false);
    return view;
}

// Turns a highest index into a count: 7 gives 8, and -1, an empty axis, gives 0. Widening before
// the addition keeps the largest int32 from overflowing.
py::ssize_t lines(std::int32_t max_index) { return max_index < 0 ? 0 : py::ssize_t{max_index} + 1; }

constexpr auto cell_bytes = static_cast<py::ssize_t>(sizeof(plmtCell));

// The byte strides of the matrix along tile columns and rows, from the cell
// index rule itself.
std::array<py::ssize_t, 2> matrix_strides(const VorkelPl_arch& g)
{
    // Without a tile row the shape is empty and any stride serves.
    if (g.maxTileY < 0)
        return {cell_bytes, cell_bytes};
    // The index of a neighbouring tile serves as the distance to it, which holds because tile (0,
    // 0) is cell 0 and the index grows evenly along both axes.
    return {static_cast<py::ssize_t>(g.plmtCellIndex(1, 0)) * cell_bytes,
            static_cast<py::ssize_t>(g.plmtCellIndex(0, 1)) * cell_bytes};
}

} // namespace

py::array x_to_tile_view(const architecture& a)
{
    const VorkelPl_arch& g = a.arch();
    const auto& gen = held(a, g.xToTileX, "x_to_tile table");
    // Passing a base makes pybind11 wrap the table where it lies; without one it would copy the
    // data. The stride of 4 bytes is one int32.
    return read_only(py::array_t<std::int32_t>({lines(g.maxX)}, {py::ssize_t{4}}, g.xToTileX, keep_alive(gen)));
}

py::array y_to_tile_view(const architecture& a)
{
    const VorkelPl_arch& g = a.arch();
    const auto& gen = held(a, g.yToTileY, "y_to_tile table");
    return read_only(py::array_t<std::int32_t>({lines(g.maxY)}, {py::ssize_t{4}}, g.yToTileY, keep_alive(gen)));
}

py::array placement_view(const architecture& a)
{
    const VorkelPl_arch& g = a.arch();
    const auto& gen = held(a, g.plmtMatrix, "placement matrix");
    const auto [along_x, along_y] = matrix_strides(g);
    // Starts at the placement word of the first cell; stepping by whole cells from there lands on
    // the same field of every other cell. The view skips read_only, so writes from Python go
    // straight into the matrix.
    auto* words =
        reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(g.plmtMatrix) + offsetof(plmtCell, placement));
    return py::array_t<std::uint32_t>({lines(g.maxTileX), lines(g.maxTileY)}, {along_x, along_y}, words,
                                      keep_alive(gen));
}

py::array tile_location_view(const architecture& a)
{
    const VorkelPl_arch& g = a.arch();
    const auto& gen = held(a, g.plmtMatrix, "placement matrix");
    const auto [along_x, along_y] = matrix_strides(g);
    // The last axis steps 4 bytes from locX to locY, so a cell layout that parts the two must stop
    // the build rather than yield wrong coordinates.
    static_assert(offsetof(plmtCell, locY) == offsetof(plmtCell, locX) + sizeof(std::int32_t));
    auto* first = reinterpret_cast<std::int32_t*>(reinterpret_cast<char*>(g.plmtMatrix) + offsetof(plmtCell, locX));
    return read_only(py::array_t<std::int32_t>({lines(g.maxTileX), lines(g.maxTileY), py::ssize_t{2}},
                                               {along_x, along_y, py::ssize_t{4}}, first, keep_alive(gen)));
}

py::array tile_site_array(const architecture& a)
{
    const VorkelPl_arch& g = a.arch();
    // Called only for its check: the result is a fresh array and needs no share in the generation.
    held(a, g.plmtMatrix, "placement matrix");
    const py::ssize_t columns = lines(g.maxTileX), rows = lines(g.maxTileY);
    py::array_t<std::int32_t> out({columns, rows});
    // The pointer is taken while the GIL is still held; the loop below then works on plain memory
    // alone.
    std::int32_t* to = out.mutable_data();
    {
        py::gil_scoped_release unlocked;
        const std::size_t n = static_cast<std::size_t>(columns * rows);
        // Copies in flat order, which relies on the matrix and the array both running column by
        // column: with 4 rows, tile (2, 1) is element 2 * 4 + 1 = 9 in each.
        for (std::size_t e = 0; e < n; ++e)
            to[e] = a.index_of(g.plmtMatrix[e].siteType);
    }
    return out;
}

namespace {

// Each occupied tile's site and the tiles of its block, in column-major order.
std::vector<std::array<std::int32_t, 5>> blocks_of(const architecture& a)
{
    const VorkelPl_arch& g = a.arch();
    std::vector<std::array<std::int32_t, 5>> out;
    if (g.plmtMatrix == nullptr)
        return out;
    const inspector::block_cover cover(g);
    for (std::int32_t tx = 0; tx <= g.maxTileX; ++tx)
        for (std::int32_t ty = 0; ty <= g.maxTileY; ++ty) {
            const plmtCell& c = g.plmtMatrix[g.plmtCellIndex(tx, ty)];
            const std::int32_t site = a.index_of(c.siteType);
            // An empty tile has a negative index, which must not reach the cast to size_t below,
            // where it would become a huge subscript.
            if (site < 0)
                continue;
            const inspector::tile_region r =
                cover.of({tx, ty}, {c.locX, c.locY}, a.blocks()[static_cast<std::size_t>(site)]);
            out.push_back({site, r.x0, r.y0, r.x1, r.y1});
        }
    return out;
}

} // namespace

py::array block_tiles_array(const architecture& a)
{
    held(a, a.arch().plmtMatrix, "placement matrix");
    std::vector<std::array<std::int32_t, 5>> blocks;
    {
        // The number of rows is known only after the walk, so the blocks are gathered in a vector
        // without the GIL, and the numpy array is allocated once it is held again.
        py::gil_scoped_release unlocked;
        blocks = blocks_of(a);
    }
    py::array_t<std::int32_t> out({static_cast<py::ssize_t>(blocks.size()), py::ssize_t{5}});
    std::int32_t* to = out.mutable_data();
    for (const auto& b : blocks)
        for (const std::int32_t v : b)
            *to++ = v;
    return std::move(out);
}

py::array tile_cover_array(const architecture& a)
{
    const VorkelPl_arch& g = a.arch();
    held(a, g.plmtMatrix, "placement matrix");
    const py::ssize_t columns = lines(g.maxTileX), rows = lines(g.maxTileY);
    py::array_t<std::int32_t> out({columns, rows});
    std::int32_t* to = out.mutable_data();
    {
        py::gil_scoped_release unlocked;
        // A new array's memory is not initialised, so tiles that no block covers get their -1
        // here.
        std::fill(to, to + columns * rows, -1);
        // Blocks come in column-major order and later ones overwrite earlier ones, which settles
        // the tiles where they meet.
        for (const auto& [site, x0, y0, x1, y1] : blocks_of(a))
            for (std::int32_t x = x0; x <= x1; ++x)
                for (std::int32_t y = y0; y <= y1; ++y)
                    to[x * rows + y] = site;
    }
    return std::move(out);
}

pybind11::array arrays_of(const std::vector<siteLoc>& locs)
{
    pybind11::array_t<std::int32_t> out({static_cast<pybind11::ssize_t>(locs.size()), pybind11::ssize_t{6}});
    std::int32_t* to = out.mutable_data();
    // The order of the braced list is the column order callers see, and its length must match the
    // 6 in the shape. No locations give an array of shape (0, 6).
    for (const siteLoc& l : locs)
        for (std::int32_t v : {l.xStart, l.yStart, l.xStep, l.yStep, l.xCount, l.yCount})
            *to++ = v;
    return std::move(out);
}

} // namespace vorkel::python
