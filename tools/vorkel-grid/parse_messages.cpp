// The parser's failures told again. The parser reports its findings as
// texts that start with the option's name; the option is found by that name
// among the tool's own, and the finding is put in the tool's words. What the
// parser could not match to an argument is taken from the parser itself, in
// the order the user gave it.
#include "parse_messages.h"

#include <string>
#include <vector>

namespace vorkel::inspector {
namespace {

bool starts_with(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// The option whose parser name begins `what`, the longest such name.
const CLI::Option* option_named_in(const CLI::App& app, const std::string& what)
{
    const CLI::Option* found = nullptr;
    std::size_t length = 0;
    for (const CLI::Option* opt : app.get_options()) {
        const std::string name = opt->get_name();
        if (!name.empty() && name.size() > length && starts_with(what, name) &&
            (what.size() == name.size() || what[name.size()] == ':' || what[name.size()] == ' ')) {
            found = opt;
            length = name.size();
        }
    }
    return found;
}

// The option of a flag name as the user wrote it, without its dashes.
const CLI::Option* option_of_flag(const CLI::App& app, const std::string& name)
{
    for (const CLI::Option* opt : app.get_options())
        for (const auto* list : {&opt->get_lnames(), &opt->get_snames()})
            for (const std::string& n : *list)
                if (n == name)
                    return opt;
    return nullptr;
}

// "-o/--output", as the help lists the names.
std::string names(const CLI::Option& opt)
{
    std::string all = opt.get_name(false, true);
    for (std::size_t comma = all.find(','); comma != std::string::npos; comma = all.find(',', comma + 1))
        all[comma] = '/';
    return all;
}

std::string listed(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : " ") + item;
    return out;
}

// The arguments the parser could not place: options it does not know first,
// then words beyond the one architecture description.
std::string unplaced(const std::vector<std::string>& rest)
{
    std::vector<std::string> unknown, extra;
    bool options_ended = false;
    for (const std::string& arg : rest)
        if (arg == "--" && !options_ended)
            options_ended = true; // what follows is no option, whatever it looks like
        else if (!options_ended && arg.size() > 1 && arg[0] == '-')
            unknown.push_back(arg);
        else
            extra.push_back(arg);
    if (!unknown.empty())
        return (unknown.size() > 1 ? "unknown options " : "unknown option ") + listed(unknown);
    if (!extra.empty())
        return (extra.size() > 1 ? "unexpected arguments " : "unexpected argument ") + listed(extra) +
               ": vorkel-grid reads one ARCH";
    return "";
}

} // namespace

std::string parse_message(const CLI::App& app, const CLI::Error& e)
{
    const std::string what = e.what();
    const std::string rest = unplaced(app.remaining());
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr && !rest.empty())
        return rest;
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
        // An option misspelt is the likelier mistake than a file forgotten.
        if (!rest.empty())
            return rest;
        return "no architecture given (ARCH, or - for standard input)";
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) {
        // "--quiet excludes --verbose"
        const CLI::Option* first = option_named_in(app, what);
        const CLI::Option* second = option_named_in(app, what.substr(what.rfind(' ') + 1));
        if (first != nullptr && second != nullptr)
            return names(*first) + " and " + names(*second) + " cannot be given together";
    }
    // "check was given a disallowed flag override", for --check=3
    constexpr const char* flag_with_value = " was given a disallowed flag override";
    if (const std::size_t at = what.find(flag_with_value);
        at != std::string::npos && at + std::char_traits<char>::length(flag_with_value) == what.size())
        if (const CLI::Option* opt = option_of_flag(app, what.substr(0, at)))
            return names(*opt) + " takes no value";
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr || dynamic_cast<const CLI::ConversionError*>(&e)) {
        if (const CLI::Option* opt = option_named_in(app, what)) {
            const std::string value = opt->get_type_name().empty() ? "a value" : opt->get_type_name();
            if (opt->get_type_size() == 0)
                return names(*opt) + " takes no value";
            if (what.find(" missing") != std::string::npos)
                return names(*opt) + " needs a value: " + value;
            if (what.find("At Most") != std::string::npos) {
                const std::string times = what.substr(what.rfind(' ') + 1);
                return names(*opt) + " is given " + times + " times; it takes one " + value;
            }
            return names(*opt) + ": expected one " + value;
        }
    }
    if (!rest.empty())
        return rest;
    // The tool's own checks of a value already speak its words ("--svg: an
    // empty name is no file").
    if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr)
        return what;
    return "cannot read the command line: " + what;
}

} // namespace vorkel::inspector
