// Composing the shared reading messages. A suggestion is the name of fewest
// edits within a third of the name's length, case differences counting for
// nothing first; a list stops after a screenful of names.
#include "read/read_messages.h"

#include <vorkel/detail/domain_rules.h>

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace vorkel::inspector::import::message {
namespace {

// Builds the wording of reading errors about layouts and site maps, and finds the name a user
// probably meant. The message functions return plain strings, take option spellings from the
// caller and leave throwing to it. Those for unknown names ask closest(), which compares
// lowercased names through a bounded edit count; when it finds nothing, the message either goes
// without a hint or lists the names there are.
std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s)
{
    // A string of blanks only has no first letter and gives an empty result; past that check the
    // search from the end must succeed. For " ab " the first letter is at 1 and the last at 2, so
    // two characters are kept.
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Edits between a and b (a letter added, dropped, changed, or two neighbours
// swapped), or more than `most` as soon as that is certain.
std::size_t edits(const std::string& a, const std::string& b, std::size_t most)
{
    // Each edit changes the length by at most one, so the difference in length is a lower bound.
    // The larger size comes first because the sizes are unsigned.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most)
        return most + 1;
    // Only three rows of the edit table are kept: row for the first i letters of a, last for i - 1
    // and before for i - 2, which a swap needs.
    std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The swaps rotate the rows without allocating; what row then holds is stale and is
        // overwritten below.
        before.swap(last);
        last.swap(row);
        row[0] = i;
        std::size_t least = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two swapped neighbours count as one edit: "croe" is 1 from "core", where two changed
            // letters would make 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
            least = std::min(least, row[j]);
        }
        // Later rows build on this one, or for a swap on the row before plus one, and neither can
        // come back to `most` or less.
        if (least > most)
            return most + 1;
    }
    return row[b.size()];
}

constexpr std::size_t listed_most = 20;

std::string listed(const std::vector<std::string>& names)
{
    std::string s;
    for (std::size_t i = 0; i < names.size() && i < listed_most; ++i)
        s += (i ? ", " : "") + names[i];
    // With 25 names, 20 are written out and " and 5 more" follows.
    if (names.size() > listed_most)
        s += " and " + std::to_string(names.size() - listed_most) + " more";
    return s;
}

} // namespace

std::string layouts_follow(const std::vector<std::string>& described)
{
    std::string s = "; the file's layouts: ";
    for (std::size_t i = 0; i < described.size(); ++i)
        s += (i ? "; " : "") + described[i];
    return s;
}

std::string layout_and_size(const spelling& s)
{
    return std::string(s.layout) + " and " + s.size + " both given: " + s.layout + " builds a fixed layout, " + s.size +
           " the auto layout";
}

std::string no_layout_named(const spelling&, const std::string& name, const std::vector<std::string>& fixed)
{
    const std::string near = closest(name, fixed);
    return "no fixed layout named " + name + (near.empty() ? "" : " (did you mean " + near + "?)");
}

std::string size_without_auto(const spelling& s)
{
    return std::string(s.size) + " builds the auto layout, and the file has none: choose one with " + s.name;
}

std::string choose_layout(const spelling& s)
{
    return std::string("choose a layout: ") + s.name + " for a fixed layout, " + s.sizes + " for the auto layout";
}

std::string no_site_type_named(const spelling& s, const std::string& from, const std::string& to,
                               const std::vector<std::string>& names)
{
    return std::string(s.site_map) + " " + from + "=" + to + ": no site type named " + from +
           site_types_after(from, names);
}

// Gives either the one suggestion or the list of names, not both, and begins with its own
// separator so that it can be appended to a message.
std::string site_types_after(const std::string& from, const std::vector<std::string>& names)
{
    const std::string near = closest(from, names);
    if (!near.empty())
        return " (did you mean " + near + "?)";
    return "; the file's site types: " + listed(names);
}

std::string recognised_near(const std::string& target)
{
    const std::string key = lower(trimmed(target));
    // An exact match is passed over: such a target is already right and needs no message, so the
    // result is empty as it is for an unrelated name.
    for (const char* r : {detail::core, detail::memory_dmux, detail::regular_io, detail::global_io, detail::global_mux})
        if (target != r && key == lower(r))
            return r;
    return {};
}

std::string near_recognised(const spelling& s, const std::string& from, const std::string& to,
                            const std::string& recognised)
{
    return std::string(s.site_map) + " " + from + "=" + to + ": \"" + to + "\" differs from the recognised name " +
           recognised + " only in case or spaces; names are matched exactly";
}

std::string bad_target(const spelling& s, const std::string& from, const std::string& to, const std::string& fault)
{
    return std::string(s.site_map) + " " + from + "=" + to + ": the new name of " + from + ": " + fault;
}

std::string closest(const std::string& name, const std::vector<std::string>& names)
{
    const std::string key = lower(name);
    // Names equal but for case win outright, even ones too short for the edit search below.
    for (const std::string& n : names)
        if (lower(n) == key)
            return n;
    // Three letters allow one edit and eight allow two. With fewer than three nothing is
    // suggested, as a single edit would match almost any short name.
    const std::size_t most = name.size() / 3;
    if (most == 0)
        return {};
    std::string best;
    std::size_t fewest = most + 1;
    for (const std::string& n : names) {
        // Only a strictly better name is of interest, so the limit shrinks with each find and the
        // first of equally near names stays. fewest cannot reach 0, because equal names have
        // returned above, so the subtraction does not wrap.
        const std::size_t e = edits(key, lower(n), std::min(most, fewest - 1));
        if (e < fewest) {
            fewest = e;
            best = n;
        }
    }
    return best;
}

} // namespace vorkel::inspector::import::message
