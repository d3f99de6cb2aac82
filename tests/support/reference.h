// A literal transcription of the grid's algorithms, kept apart from the
// library as the oracle of the randomized differential tests: the four cut
// indices by counting, the whole list rebuilt for every cut point, the build's
// steps one by one in 32-bit arithmetic. It holds its own copy of the site
// lists and its own tables; cells name their site type by its index in the list.
#pragma once

#include <vorkel/pl_arch.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace vorkel::reference {

struct ref_site {
    const char* name;
    std::vector<siteLoc> locs;
};

struct ref_cell {
    std::int32_t locX, locY;
    std::uint32_t placement;
    int site; // index into sites, -1 for none
};

// Which of the build's three requests (x table, y table, matrix) is refused.
enum class refuse { none, x_table, y_table, matrix };

class ref_arch {
public:
    std::vector<ref_site> sites;
    bool has_grid = false;
    bool has_x_table = false, has_y_table = false, has_matrix = false;
    std::vector<std::int32_t> xt, yt;
    std::vector<ref_cell> matrix;
    std::int32_t gridAux1 = 0, gridAux2 = 0, maxTileX = -1, maxTileY = -1;
    std::int32_t minX = 10000, minY = 10000, maxX = -1, maxY = -1;
    std::int32_t maxCoreTileY = 0, maxMemoryDmuxTileY = 0;
    // When set, a location list that must grow cannot: the cut then puts the
    // list back as it was before that point and throws std::bad_alloc.
    bool growth_refused = false;

    // Each writes its diagnostics to `out`; failures are thrown as the library throws them.
    void expand(bool bandRows, bool keepEmptyLines, bool mergeFirstColumns, std::ostream& out,
                refuse refused = refuse::none);
    void contract();
    void clear_placements();
    coord_t lookup(coord_t loc) const;
    std::int32_t row_of(std::int32_t y) const;
    void remove_site(std::vector<siteLoc>& list, std::int32_t x, std::int32_t y, std::ostream& out) const;
    bool remove_overlap_from_io_sites(int io, std::ostream& out); // io: index into sites, -1 for null
    void remove_overlap_from_sites(int source, int target, std::ostream& out);
    void remove_overlapping_sites(bool dropGlobalMux, std::ostream& out);

private:
    void set_site_for_tile(coord_t tile, int s, coord_t loc, std::ostream& out);

    mutable std::vector<siteLoc> appended_; // remove_site's result, kept from point to point
};

} // namespace vorkel::reference
