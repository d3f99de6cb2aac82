// The extension module vorkel._vorkel: the architecture class with the
// library's members, its attributes, the numpy views and lookups, the
// inspector's outputs and readers, and the translation of every failure into
// the package's exceptions (vorkel.errors).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "architecture.h"
#include "diff_binding.h"
#include "grid_outputs.h"
#include "grid_views.h"
#include "importers.h"
#include "lookups.h"
#include "read/json_reader.h"

namespace py = pybind11;
using vorkel::python::architecture;

namespace {

using use = architecture::use;

// The library's text reaches Python's sys.stdout, where a notebook shows it.
void emit(const std::string& text)
{
    if (text.empty())
        return;
    py::object out = py::module_::import("sys").attr("stdout");
    if (out.is_none())
        return;
    out.attr("write")(text);
    if (py::hasattr(out, "flush"))
        out.attr("flush")();
}

py::object error_class(const char* name) { return py::module_::import("vorkel.errors").attr(name); }

[[noreturn]] void raise(py::object error)
{
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

std::string stripped(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

py::tuple pair(const coord_t& c) { return py::make_tuple(c.x, c.y); }

// A failure of a build (or of the build behind an output) as the package's
// exception: 0 is an overlap when the matrix was obtained, else the range
// check, which runs before any table is requested; -1 and std::bad_alloc are
// memory.
[[noreturn]] void raise_failure(const architecture& a, const vorkel::python::library_failure& f)
{
    if (f.code == 0 && f.matrix_held) {
        py::dict at;
        if (const auto& o = f.overlap) {
            at["site"] = a.site_at(o->incoming).name;
            at["holder"] = a.site_at(o->holder).name;
            at["site_index"] = o->incoming;
            at["holder_index"] = o->holder;
            at["location"] = pair(o->loc);
            at["held_location"] = pair(o->held_loc);
            at["tile"] = pair(o->tile);
        }
        raise(error_class("OverlapError")(stripped(f.output), f.output, **at));
    }
    if (f.code == 0)
        raise(error_class("RangeError")(stripped(f.output), f.output));
    py::object e =
        py::module_::import("builtins")
            .attr("MemoryError")(f.code == -1 ? "memory for the grid tables or the placement matrix was not obtained"
                                              : "out of memory while a location list grew");
    e.attr("output") = f.output;
    raise(e);
}

template <typename F>
auto guarded(const architecture& a, F&& f)
{
    try {
        return f();
    } catch (const vorkel::python::library_failure& failure) {
        raise_failure(a, failure);
    } catch (const vorkel::python::busy_error& e) {
        raise(error_class("BusyError")(e.what()));
    } catch (const vorkel::python::no_grid_error& e) {
        raise(error_class("NoGridError")(e.what()));
    }
}

std::size_t site_index(const architecture& a, const py::object& which, const char* what)
{
    if (py::isinstance<py::str>(which)) {
        const std::string name = which.cast<std::string>();
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < a.site_count(); ++i)
            if (name == a.site_at(i).name) {
                if (found)
                    throw py::value_error(std::string(what) + ": several site types are named \"" + name +
                                          "\"; give the index instead");
                found = i;
            }
        if (!found)
            throw py::value_error(std::string(what) + ": no site type is named \"" + name + "\"");
        return *found;
    }
    const auto i = which.cast<std::int64_t>();
    if (i < -static_cast<std::int64_t>(a.site_count()) || i >= static_cast<std::int64_t>(a.site_count()))
        throw py::index_error(std::string(what) + ": site index " + std::to_string(i) + " out of range for " +
                              std::to_string(a.site_count()) + " site types");
    return static_cast<std::size_t>(i < 0 ? i + static_cast<std::int64_t>(a.site_count()) : i);
}

std::vector<vorkel::python::site_input> sites_from(const py::list& given)
{
    std::vector<vorkel::python::site_input> sites;
    for (const py::handle item : given) {
        // (name, arrays, (width, height)), the package having checked each part.
        auto entry =
            item.cast<std::tuple<std::string, py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>,
                                 std::pair<std::int32_t, std::int32_t>>>();
        const std::string& name = std::get<0>(entry);
        const auto& arrays = std::get<1>(entry);
        const auto [width, height] = std::get<2>(entry);
        if (arrays.ndim() != 2 || arrays.shape(1) != 6)
            throw py::value_error("the arrays of site type \"" + name + "\" must be N x 6");
        if (width < 1 || height < 1)
            throw py::value_error("the block of site type \"" + name + "\" must be at least 1 x 1");
        std::vector<siteLoc> locs(static_cast<std::size_t>(arrays.shape(0)));
        const std::int32_t* v = arrays.data();
        for (siteLoc& l : locs) {
            l = siteLoc{v[0], v[1], v[2], v[3], v[4], v[5]};
            v += 6;
        }
        sites.push_back({name, std::move(locs), {width, height}});
    }
    return sites;
}

py::array arrays_of(const std::vector<siteLoc>& locs)
{
    py::array_t<std::int32_t> out({static_cast<py::ssize_t>(locs.size()), py::ssize_t{6}});
    std::int32_t* to = out.mutable_data();
    for (const siteLoc& l : locs)
        for (std::int32_t v : {l.xStart, l.yStart, l.xStep, l.yStep, l.xCount, l.yCount})
            *to++ = v;
    return std::move(out);
}

py::list description_sites(const vorkel::inspector::arch_description& d)
{
    py::list sites;
    for (const auto& s : d.sites)
        sites.append(py::make_tuple(s.name, arrays_of(s.locs)));
    return sites;
}

// As read from a file: (name, arrays, (width, height)) each.
py::list read_sites(const vorkel::inspector::arch_description& d)
{
    py::list sites;
    for (const auto& s : d.sites)
        sites.append(py::make_tuple(s.name, arrays_of(s.locs), py::make_tuple(s.block.width, s.block.height)));
    return sites;
}

vorkel::python::output_request request(const py::object& lookups)
{
    vorkel::python::output_request how;
    for (const py::handle l : lookups) {
        auto xy = l.cast<std::pair<std::int32_t, std::int32_t>>();
        how.lookups.push_back({xy.first, xy.second});
    }
    return how;
}

template <typename Write>
std::string output(const architecture& a, const vorkel::python::output_request& how, Write&& write)
{
    return guarded(a, [&] {
        const use held(a, use::reader);
        py::gil_scoped_release unlocked;
        return write(a, how);
    });
}

// read() run without the GIL, the reader's refusals as the package's (the
// GIL is taken back as the exception leaves the try block).
template <typename Read>
auto reading_input(Read&& read)
{
    try {
        py::gil_scoped_release unlocked;
        return read();
    } catch (const vorkel::inspector::input_error& e) {
        raise(error_class("InputError")(e.what()));
    } catch (const vorkel::inspector::limit_error& e) {
        raise(error_class("LimitError")(e.what()));
    }
}

template <typename Read>
py::list read_description(Read&& read)
{
    return read_sites(reading_input(read));
}

// f(architecture) as a method or property, run under the reader's hold.
template <typename F>
auto reading(F f)
{
    return [f](const architecture& a) {
        return guarded(a, [&] {
            const use held(a, use::reader);
            return f(a);
        });
    };
}

template <std::int32_t VorkelPl_arch::*member>
std::int32_t member_of(const architecture& a)
{
    return a.arch().*member;
}

} // namespace

PYBIND11_MODULE(_vorkel, m)
{
    m.doc() = "The tile grid of a placement architecture (the compiled part of the vorkel package).";

    py::class_<architecture>(m, "_Architecture")
        .def(py::init([](std::string label, const py::list& sites) {
                 return std::make_unique<architecture>(std::move(label), sites_from(sites));
             }),
             py::arg("label"), py::arg("sites"))
        .def(
            "build",
            [](architecture& a, bool band_rows, bool keep_empty_lines, bool merge_first_columns) {
                const std::string text = guarded(a, [&] {
                    const use held(a, use::writer);
                    py::gil_scoped_release unlocked;
                    return a.build({band_rows, keep_empty_lines, merge_first_columns});
                });
                emit(text);
            },
            py::arg("band_rows") = false, py::arg("keep_empty_lines") = false, py::arg("merge_first_columns") = false,
            R"(Build the tile grid (expandSiteLocs), releasing a grid still held first.

Cuts the "GlobalIO" locations out of the "RegularIO" arrays, numbers the tile
columns and rows and records every location on its tile. band_rows merges rows
within 42 of a band's first row (and empties "GlobalMUX" first, for good);
keep_empty_lines gives every coordinate a line of its own; merge_first_columns
lets x 1 share x 0's column. The GIL is released while the library builds.

Raises OverlapError (the grid stays held with what was recorded), RangeError
(an array the tables cannot hold) or MemoryError (a table or the matrix not
obtained; what was obtained stays held). What the library writes to standard
output goes to sys.stdout, or onto the exception's ``output``.)")
        .def(
            "release",
            [](architecture& a) {
                guarded(a, [&] {
                    const use held(a, use::writer);
                    a.release();
                });
            },
            "Release the grid (contractSiteLocs); bounds, tile maxima and the site lists stay.\n\n"
            "Views made before keep the memory they show alive until they are gone.")
        .def(
            "clear_placements",
            [](architecture& a) {
                guarded(a, [&] {
                    const use held(a, use::writer);
                    if (!a.generation() || a.arch().plmtMatrix == nullptr)
                        throw vorkel::python::no_grid_error("no grid is held, so there are no placement words "
                                                            "to clear: build() first");
                    a.clear_placements();
                });
            },
            "Set every placement word of the matrix back to 0 (clrPlmtMatrix).")
        .def(
            "remove_site",
            [](architecture& a, const py::object& which, std::int32_t x, std::int32_t y) {
                const std::size_t i = site_index(a, which, "remove_site");
                const std::string text = guarded(a, [&] {
                    const use held(a, use::writer);
                    py::gil_scoped_release unlocked;
                    return a.remove_site(i, x, y);
                });
                emit(text);
            },
            py::arg("site"), py::arg("x"), py::arg("y"),
            R"(Cut the point (x, y) out of every array of one site type (removeSite).

site is an index into ``sites`` or a name that exactly one site type bears.
Arrays keep their order; a zero step reads as 5 in x and 32 in y and is written
back. The "Error"/" Error" diagnostics go to sys.stdout.)")
        .def(
            "cut_io",
            [](architecture& a, const py::object& io_site) {
                std::optional<std::size_t> i;
                if (!io_site.is_none())
                    i = site_index(a, io_site, "cut_io");
                std::string text;
                const bool done = guarded(a, [&] {
                    const use held(a, use::writer);
                    py::gil_scoped_release unlocked;
                    return a.cut_io(i, text);
                });
                emit(text);
                return done;
            },
            py::arg("io_site"),
            R"(Cut the locations of io_site out of the last "RegularIO" site type (removeOverlapFromIOSites).

io_site is an index, a unique name, or None. Returns False, changing nothing,
for None or when there is no "RegularIO".)")
        .def_property_readonly("min_x", reading(member_of<&VorkelPl_arch::minX>),
                               "Smallest xStart of the last build (10000 at most).")
        .def_property_readonly("min_y", reading(member_of<&VorkelPl_arch::minY>),
                               "Smallest yStart of the last build (10000 at most).")
        .def_property_readonly("max_x", reading(member_of<&VorkelPl_arch::maxX>),
                               "Largest last x of the last build, or -1.")
        .def_property_readonly("max_y", reading(member_of<&VorkelPl_arch::maxY>),
                               "Largest last y of the last build, or -1.")
        .def_property_readonly("max_tile_x", reading(member_of<&VorkelPl_arch::maxTileX>),
                               "Highest tile column (columns - 1; -1 for none).")
        .def_property_readonly("max_tile_y", reading(member_of<&VorkelPl_arch::maxTileY>),
                               "Highest tile row (rows - 1; -1 for none).")
        .def_property_readonly("max_core_tile_y", reading(member_of<&VorkelPl_arch::maxCoreTileY>),
                               "Highest tile row of the top row of any \"core\" array (0 when none is higher).")
        .def_property_readonly("max_memory_dmux_tile_y", reading(member_of<&VorkelPl_arch::maxMemoryDmuxTileY>),
                               "The same for the \"memoryDmux\" arrays.")
        .def_property_readonly("grid_aux1", reading(member_of<&VorkelPl_arch::gridAux1>),
                               "The placement tool's own word; each build sets it to 0.")
        .def_property_readonly("grid_aux2", reading(member_of<&VorkelPl_arch::gridAux2>),
                               "The placement tool's own word; each build sets it to 0.")
        .def_property_readonly("has_grid",
                               reading([](const architecture& a) { return static_cast<bool>(a.generation()); }),
                               "Whether a grid (or what a failed build obtained of one) is held.")
        .def_property_readonly(
            "label", [](const architecture& a) { return a.label(); },
            "The name used in messages (the file for load()).")
        .def_property_readonly(
            "sites", reading([](const architecture& a) { return description_sites(a.current()); }),
            "The site types as they stand (after any cut): a list of (name, N x 6 int32 array), copies.")
        .def_property_readonly(
            "blocks", reading([](const architecture& a) {
                py::list out;
                for (const vorkel::inspector::block_size& b : a.blocks())
                    out.append(py::make_tuple(b.width, b.height));
                return out;
            }),
            "The cells a block of each site type covers, from its location (the root, its lower-left cell): a list "
            "of (width, height), (1, 1) unless given.")
        .def_property_readonly("x_to_tile", reading(vorkel::python::x_to_tile_view),
                               "Read-only int32 view of xToTileX: the tile column of each x from 0 to max_x, or -1.")
        .def_property_readonly("y_to_tile", reading(vorkel::python::y_to_tile_view),
                               "Read-only int32 view of yToTileY: the tile row of each y from 0 to max_y, or -1.")
        .def_property_readonly("placement", reading(vorkel::python::placement_view),
                               "Writable uint32 view of the placement words, shape (max_tile_x + 1, max_tile_y + 1).")
        .def_property_readonly(
            "tile_location", reading(vorkel::python::tile_location_view),
            "Read-only int32 view of the location recorded on each tile, shape (tiles x, tiles y, 2); -1 for none.")
        .def_property_readonly("tile_site", reading(vorkel::python::tile_site_array),
                               "A new int32 array of each tile's site index into ``sites``, or -1 for an empty tile.")
        .def(
            "lookup",
            [](const architecture& a, const py::object& x, const py::object& y) {
                return guarded(a, [&] {
                    const use held(a, use::reader);
                    return vorkel::python::lookup(a, x, y);
                });
            },
            py::arg("x"), py::arg("y"),
            R"(The tile of architecture locations (getXY2TileXY).

For two ints, a tuple (column, row). For arrays (any integer dtype and any
shapes that broadcast), a tuple of two int32 arrays of the broadcast shape.
(-1, -1) outside the box min_x..max_x by min_y..max_y (or without a grid);
-1 in one component whose line has no tile. The GIL is released while arrays
are looked up.)")
        .def(
            "row_of",
            [](const architecture& a, const py::object& y) {
                return guarded(a, [&] {
                    const use held(a, use::reader);
                    return vorkel::python::row_of(a, y);
                });
            },
            py::arg("y"),
            R"(The tile row of architecture y values (getY2TileY): -1 above max_y, for a
negative y or where the y has no row. Only the upper bound is tested, so a y
below min_y answers from the table.)")
        .def(
            "_report_text",
            [](const architecture& a, bool tiles, bool check, const py::object& lookups) {
                auto how = request(lookups);
                how.tiles = tiles;
                how.check = check;
                return output(a, how, vorkel::python::report_json);
            },
            py::arg("tiles"), py::arg("check"), py::arg("lookups"))
        .def(
            "svg",
            [](const architecture& a, const py::object& lookups,
               std::optional<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>> region) {
                auto how = request(lookups);
                if (region)
                    how.region = vorkel::inspector::tile_region{std::get<0>(*region), std::get<1>(*region),
                                                                std::get<2>(*region), std::get<3>(*region)};
                return output(a, how, vorkel::python::svg_picture);
            },
            py::arg("lookups") = py::tuple(), py::arg("region") = py::none(),
            R"(The inspector's SVG picture of the grid, as a string.

Drawn from the grid held, as it was built. lookups
is a sequence of (x, y) locations to mark; region (tx0, ty0, tx1, ty1) draws
only those tile columns and rows.)")
        .def(
            "html",
            [](const architecture& a, const py::object& lookups) {
                return output(a, request(lookups), vorkel::python::html_page);
            },
            py::arg("lookups") = py::tuple(),
            R"(The inspector's interactive page of the grid: one self-contained HTML document.)");

    m.def(
        "_read_text",
        [](const std::string& name, const std::string& text) {
            return read_description([&] { return vorkel::inspector::read_arch_text(name, text); });
        },
        py::arg("name"), py::arg("text"));
    m.def(
        "_read_architecture",
        [](std::string path, std::string format, std::string layout, std::optional<std::int32_t> width,
           std::optional<std::int32_t> height, std::int32_t die,
           std::vector<std::pair<std::string, std::string>> site_map, bool extra_cells, std::int64_t max_bytes,
           bool keep_repeated_blocks) {
            // Ctrl-C during a long layout: the signal's exception (KeyboardInterrupt)
            // is raised from the reader's next poll, with the lock held for it.
            const auto poll = [] {
                const py::gil_scoped_acquire held;
                if (PyErr_CheckSignals() != 0)
                    throw py::error_already_set();
            };
            const vorkel::python::load_request q{
                std::move(path), std::move(format), std::move(layout),    width, height, die, std::move(site_map),
                extra_cells,     max_bytes,         keep_repeated_blocks, poll};
            vorkel::python::loaded got = reading_input([&] { return vorkel::python::read_any(q); });
            return py::make_tuple(read_sites(got.arch), got.warnings);
        },
        py::arg("path"), py::arg("format"), py::arg("layout"), py::arg("width"), py::arg("height"), py::arg("die"),
        py::arg("site_map"), py::arg("extra_cells"), py::arg("max_bytes"), py::arg("keep_repeated_blocks") = false);
    m.def(
        "_list_layouts",
        [](const std::string& path, const std::string& format, std::int64_t max_bytes) {
            return reading_input([&] { return vorkel::python::layouts_of(path, format, max_bytes); });
        },
        py::arg("path"), py::arg("format"), py::arg("max_bytes"));
    m.attr("_default_max_input_bytes") = vorkel::inspector::default_max_input_bytes;
    vorkel::python::bind_diff(m);
}
