// The package's road into the inspector's readers: its request built from
// load()'s arguments, the site map applied as the tool applies --site-map.
#include "importers.h"

#include "grid/grid_build.h"
#include "read/read_architecture.h"
#include "read/site_map.h"

namespace vorkel::python {
namespace {

inspector::import::read_request request_of(const std::string& path, const std::string& format, std::int64_t max_bytes)
{
    inspector::import::read_request r;
    r.path = path;
    if (!format.empty())
        r.format = inspector::import::parse_format(format);
    r.max_bytes = max_bytes;
    // The tool's own bound on the cells of a layout grid.
    r.vpr.max_cells = inspector::size_limits{}.max_cells;
    return r;
}

// The readers' words for the tool's options that the shared messages do not
// spell by their caller (read_messages.h), and the package's for its
// parameters.
struct reworded {
    const char* option;
    const char* parameter;
};
constexpr reworded parameter_words[] = {
    {"more cells than --max-cells allows", "more cells than the reader allows"},
    {"more than --max-layout-work allows", "more than the reader allows"},
    {"the most vorkel-grid reads (--max-input-bytes raises it)", "the most load() reads (max_bytes= raises it)"},
    {"give the height too (--size WxH)", "give the height too (size=(W, H))"},
    {"--keep-repeated-blocks reads the layout", "keep_repeated_blocks=True reads the layout"},
    {"--format json|vpr|icebox|trellis|oxide forces one",
     "format=\"json\", \"vpr\", \"icebox\", \"trellis\" or \"oxide\" forces one"},
    {"a format vorkel-grid knows", "a format vorkel reads"},
    {"--layout, --size and --die choose the grid", "layout, size and die choose the grid"},
    {"--extra-cells reads the extra cells", "extra_cells=True reads the extra cells"},
    {"--list-layouts reads the layouts", "list_layouts() reads the layouts"},
    {"--site-map: ", "site_map: "},
};

// Where the number at `from` ends ("-" allowed first), or `from` for none.
std::size_t number_end(const std::string& s, std::size_t from)
{
    std::size_t at = from < s.size() && s[from] == '-' ? from + 1 : from;
    const std::size_t digits = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9')
        ++at;
    return at == digits ? from : at;
}

// ": --size WxH" as ": size=(W, H)", ": --size W" as ": size=W", ": --die N"
// as ": die=N".
std::string reworded_numbers(std::string m)
{
    for (const std::string option : {": --size ", ": --die "}) {
        const std::string parameter = option == ": --size " ? ": size=" : ": die=";
        for (std::size_t at = m.find(option); at != std::string::npos; at = m.find(option, at + 1)) {
            const std::size_t first = at + option.size(), w = number_end(m, first);
            if (w == first)
                continue;
            const std::size_t h = w < m.size() && m[w] == 'x' ? number_end(m, w + 1) : w + 1;
            if (option == ": --size " && h > w + 1)
                m.replace(at, h - at,
                          parameter + "(" + m.substr(first, w - first) + ", " + m.substr(w + 1, h - w - 1) + ")");
            else
                m.replace(at, w - at, parameter + m.substr(first, w - first));
        }
    }
    return m;
}

std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (const char c : s)
        out += c == '"' || c == '\\' ? std::string{'\\', c} : std::string{c};
    return out + "\"";
}

} // namespace

std::string in_python_words(std::string message)
{
    for (const reworded& w : parameter_words)
        for (std::size_t at = message.find(w.option); at != std::string::npos; at = message.find(w.option, at)) {
            message.replace(at, std::char_traits<char>::length(w.option), w.parameter);
            at += std::char_traits<char>::length(w.parameter);
        }
    return reworded_numbers(std::move(message));
}

loaded read_any(const load_request& q)
{
    inspector::import::read_request r = request_of(q.path, q.format, q.max_bytes);
    r.vpr.layout = q.layout;
    r.vpr.width = q.width;
    r.vpr.height = q.height;
    r.vpr.die = q.die;
    r.icebox.extra_cells = q.extra_cells;
    r.vpr.keep_repeated_blocks = q.keep_repeated_blocks;
    r.vpr.poll = q.poll;
    r.vpr.words = &inspector::import::python_call;
    // The map comes as pairs rather than as --site-map text, so that a name
    // holding "," or "=" is renamed too; the renaming itself is the tool's.
    inspector::import::imported_arch imported = inspector::import::read_architecture(r);
    // A name the file lacks, said with the pair as Python gave it.
    for (const auto& [from, to] : q.site_map) {
        bool present = false;
        for (const inspector::site_description& s : imported.arch.sites)
            present = present || s.name == from;
        std::vector<std::string> names; // the file's, for the shared words that follow
        for (const inspector::site_description& s : imported.arch.sites)
            if (names.empty() || names.back() != s.name)
                names.push_back(s.name);
        if (!present)
            throw inspector::input_error(imported.arch.path + ": site_map {" + quoted(from) + ": " + quoted(to) +
                                         "}: no site type named " + quoted(from) +
                                         inspector::import::message::site_types_after(from, names));
    }
    if (!q.site_map.empty())
        inspector::import::apply_site_map(imported, inspector::import::site_map(q.site_map.begin(), q.site_map.end()),
                                         inspector::import::python_call);
    return {std::move(imported.arch), std::move(imported.warnings)};
}

std::vector<inspector::import::layout_summary> layouts_of(const std::string& path, const std::string& format,
                                                          std::int64_t max_bytes)
{
    return inspector::import::layout_summaries(request_of(path, format, max_bytes));
}

} // namespace vorkel::python
