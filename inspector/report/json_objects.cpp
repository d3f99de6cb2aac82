// The JSON pieces shared by the report and the page's data (json_objects.h).
#include "report/json_objects.h"

#include <nlohmann/json.hpp>

namespace vorkel::inspector::json {
namespace {

// "name": with the spacing's colon, after the spacing's comma unless first.
void member(std::ostream& out, const char* name, const spacing& s, bool first = false)
{
    out << (first ? "" : s.comma) << '"' << name << '"' << s.colon;
}

} // namespace

std::string quoted(const std::string& s)
{
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const char* boolean(bool b) { return b ? "true" : "false"; }

std::string location(coord_t c, const spacing& s)
{
    return "[" + std::to_string(c.x) + s.comma + std::to_string(c.y) + "]";
}

void write_flag_members(std::ostream& out, const build_flags& f, const spacing& s)
{
    member(out, "bandRows", s, true);
    out << boolean(f.band_rows);
    member(out, "keepEmptyLines", s);
    out << boolean(f.keep_empty_lines);
    member(out, "mergeFirstColumns", s);
    out << boolean(f.merge_first_columns);
}

void write_overlap(std::ostream& out, const std::optional<overlap>& o, const spacing& s)
{
    if (!o) {
        out << "null";
        return;
    }
    out << "{";
    member(out, "site", s, true);
    out << o->incoming;
    member(out, "holder", s);
    out << o->holder;
    member(out, "loc", s);
    out << location(o->loc, s);
    member(out, "tile", s);
    out << location(o->tile, s);
    member(out, "held", s);
    out << location(o->held_loc, s);
    member(out, "before", s);
    out << o->before << "}";
}

} // namespace vorkel::inspector::json
