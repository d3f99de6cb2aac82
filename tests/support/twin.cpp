// Comparing the library's state with the reference's, field by field.
#include "twin.h"

#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace vorkel::reference {
namespace {

// Compares the library's object with the reference and words the differences. difference goes from
// the site lists over the bounds to the tables and the matrix, and stops early where going on
// would read a table one side lacks or cells beyond the shorter matrix. The two helpers bridge the
// representations: raw pointer tables against vectors, where the size is settled before an entry
// is read, and site pointers against list indices.
bool same_table(const std::int32_t* table, std::int32_t highest, const std::vector<std::int32_t>& expected)
{
    if (static_cast<std::size_t>(highest + 1) != expected.size())
        return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (table[i] != expected[i])
            return false;
    return true;
}

// An unknown pointer gives -2, which equals no index the reference stores (-1 or higher), so a
// stray pointer shows up as a difference.
int site_index(const VorkelPl_arch& a, const site* s)
{
    if (s == nullptr)
        return -1;
    for (std::size_t i = 0; i < a.sites.size(); ++i)
        if (a.sites[i] == s)
            return static_cast<int>(i);
    return -2;
}

} // namespace

std::string difference(const twin& t)
{
    const VorkelPl_arch& a = t.lib;
    const ref_arch& r = t.ref;
    std::ostringstream d;
    // Compared in order, so the sequence of pieces left by the cuts must match too. Both lists are
    // indexed alike, which relies on twin adding the types in one order.
    for (std::size_t i = 0; i < r.sites.size(); ++i)
        if (!std::equal(a.sites[i]->locs.begin(), a.sites[i]->locs.end(), r.sites[i].locs.begin(), r.sites[i].locs.end(),
                        vorkel::detail::same_array))
            d << "list of site " << i << " (" << r.sites[i].name << ") differs; ";
    const char* const names[] = {"minX",     "minY",     "maxX",     "maxY",         "maxTileX",
                                 "maxTileY", "gridAux1", "gridAux2", "maxCoreTileY", "maxMemoryDmuxTileY"};
    const std::int32_t mine[] = {a.minX,     a.minY,     a.maxX,     a.maxY,         a.maxTileX,
                                 a.maxTileY, a.gridAux1, a.gridAux2, a.maxCoreTileY, a.maxMemoryDmuxTileY};
    const std::int32_t theirs[] = {r.minX,     r.minY,     r.maxX,     r.maxY,         r.maxTileX,
                                   r.maxTileY, r.gridAux1, r.gridAux2, r.maxCoreTileY, r.maxMemoryDmuxTileY};
    for (int i = 0; i < 10; ++i)
        if (mine[i] != theirs[i])
            d << names[i] << " " << mine[i] << " vs " << theirs[i] << "; ";
    // Returning here keeps the comparisons below from dereferencing a null table; the differences
    // found so far go along.
    if ((a.xToTileX != nullptr) != r.has_x_table || (a.yToTileY != nullptr) != r.has_y_table ||
        (a.plmtMatrix != nullptr) != r.has_matrix)
        return d.str() + "tables held differ; ";
    // An x table is filled only once the y table is obtained too.
    if (r.has_y_table) {
        if (!same_table(a.xToTileX, a.maxX, r.xt))
            d << "x table differs; ";
        if (!same_table(a.yToTileY, a.maxY, r.yt))
            d << "y table differs; ";
    }
    if (r.has_matrix) {
        const std::size_t cells = a.plmtCellCount();
        if (cells != r.matrix.size())
            return d.str() + "matrix size differs; ";
        for (std::size_t i = 0; i < cells; ++i) {
            const plmtCell& c = a.plmtMatrix[i];
            const ref_cell& e = r.matrix[i];
            if (c.locX != e.locX || c.locY != e.locY || c.placement != e.placement ||
                site_index(a, c.siteType) != e.site) {
                // Stops at the first differing cell, as one shift could make thousands differ.
                d << "cell " << i << " differs; ";
                break;
            }
        }
    }
    return d.str();
}

} // namespace vorkel::reference
