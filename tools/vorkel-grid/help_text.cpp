// The layout of vorkel-grid --help and its exit status list. help2man reads
// the same text for the manual page, so an option's line holds its names and
// value alone, and every heading is one a manual page has a place for.
#include "help_text.h"

#include <sstream>

#include "io/errors.h"

namespace vorkel::inspector {
namespace {

constexpr std::size_t help_width = 79;

struct exit_status_entry {
    int status;
    const char* meaning;
};

// The one list of the exit statuses: the help prints it, the manual page
// takes it from there, and the README repeats it word for word.
constexpr exit_status_entry exit_statuses[] = {
    {exit_done, "done"},
    {exit_fault, "the architecture overlaps (after the library's message; --svg still draws it), or --check "
                 "found a mismatch, or with --diff the two grids differ (an overlap on a side is a difference)"},
    {exit_bad_input, "usage error or bad input (the file, its JSON with line and column, a duplicate key, a shape, "
                     "a value outside 32 bits, a name with a NUL or another control character), with nothing "
                     "written"},
    {exit_unfinished, "the tool could not finish: a size limit (--max-cells, --max-table, --max-layout-work, "
                      "--max-input-bytes raise "
                      "them), memory, or an output that could not be written"},
};

} // namespace

std::string wrapped(const std::string& text, std::size_t width, std::size_t first, std::size_t rest)
{
    std::string out, line(first, ' ');
    std::size_t indent = first;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (line.size() > indent && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            indent = rest;
            line.assign(rest, ' ');
        }
        if (line.size() > indent)
            line += ' ';
        line += word;
    }
    return out + line + "\n";
}

std::string amount_text(std::int64_t n)
{
    static constexpr char suffixes[] = "KMGT";
    int shift = 0;
    while (shift < 4 && n >= 1024 && n % 1024 == 0) {
        n /= 1024;
        ++shift;
    }
    return std::to_string(n) + (shift > 0 ? std::string(1, suffixes[shift - 1]) : "");
}

std::string exit_status_text()
{
    std::string out = "Exit status:\n";
    for (const exit_status_entry& e : exit_statuses)
        out += wrapped(e.meaning, help_width, 5, 5).replace(0, 5, "  " + std::to_string(e.status) + "  ");
    return out;
}

std::string help_formatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const
{
    std::string out = make_usage(app, std::move(name)) + "\n";
    std::istringstream paragraphs(app->get_description());
    // The description's paragraphs are separated by empty lines.
    std::string paragraph, line;
    auto flush = [&] {
        if (!paragraph.empty())
            out += wrapped(paragraph, help_width, 0, 0);
        paragraph.clear();
    };
    while (std::getline(paragraphs, line)) {
        if (line.empty()) {
            flush();
            out += "\n";
        } else {
            paragraph += (paragraph.empty() ? "" : " ") + line;
        }
    }
    flush();
    out += make_groups(app, mode);
    return out + "\n" + make_footer(app);
}

std::string help_formatter::make_option(const CLI::Option* opt, bool is_positional) const
{
    const std::string names = "  " + make_option_name(opt, is_positional) + make_option_opts(opt);
    const std::string text = make_option_desc(opt);
    if (names.size() + 2 > column_width_)
        return names + "\n" + wrapped(text, help_width, column_width_, column_width_);
    std::string out = wrapped(text, help_width, column_width_, column_width_);
    return out.replace(0, names.size(), names);
}

std::string help_formatter::make_option_name(const CLI::Option* opt, bool is_positional) const
{
    if (is_positional)
        return opt->get_name(true, false);
    std::string names = opt->get_name(false, true);
    for (std::size_t comma = names.find(','); comma != std::string::npos; comma = names.find(',', comma + 2))
        names.replace(comma, 1, ", ");
    return names;
}

std::string help_formatter::make_option_opts(const CLI::Option* opt) const
{
    return opt->get_type_size() != 0 && !opt->get_type_name().empty() ? " " + opt->get_type_name() : "";
}

} // namespace vorkel::inspector
