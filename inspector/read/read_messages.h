// The messages of reading that the command line and the Python package share,
// composed in this one place; each caller fills in its own spelling of the
// choices (the tool's "--layout NAME", the package's "layout=").
#pragma once

#include <string>
#include <vector>

namespace vorkel::inspector::import {

// How a caller spells the choices a reading message names.
struct spelling {
    const char* layout;   // "--layout"
    const char* name;     // "--layout NAME"
    const char* size;     // "--size"
    const char* sizes;    // "--size W or WxH"
    const char* site_map; // "--site-map"
};
inline constexpr spelling command_line{"--layout", "--layout NAME", "--size", "--size W or WxH", "--site-map"};
inline constexpr spelling python_call{"layout=", "layout=NAME", "size=", "size=W or size=(W, H)", "site_map"};

namespace message {

// The file's layouts on one line, as they follow a message: "; the file's
// layouts: auto, aspect ratio 1; fixed "small" 6 x 4".
std::string layouts_follow(const std::vector<std::string>& described);
std::string layout_and_size(const spelling& s);
// `fixed` holds the names of the file's fixed layouts, the closest of which is suggested.
std::string no_layout_named(const spelling& s, const std::string& name, const std::vector<std::string>& fixed);
std::string size_without_auto(const spelling& s);
std::string choose_layout(const spelling& s);

// A site map's source that names no site type of the file: the closest name
// suggested, else the file's site types listed (at most a screenful).
std::string no_site_type_named(const spelling& s, const std::string& from, const std::string& to,
                               const std::vector<std::string>& names);
// What follows such a message: " (did you mean clb?)" or "; the file's site
// types: io, clb, memory", for a caller that words the rest its own way.
std::string site_types_after(const std::string& from, const std::vector<std::string>& names);
// The recognised name that `target` misses only by case or surrounding
// spaces, or "" when it is one exactly or misses none.
std::string recognised_near(const std::string& target);
std::string near_recognised(const spelling& s, const std::string& from, const std::string& to,
                            const std::string& recognised);
// A site map's target that breaks the name rule (site_name.h), with its place.
std::string bad_target(const spelling& s, const std::string& from, const std::string& to, const std::string& fault);

// The name of `names` closest to `name` (a difference of case, or a few
// letters' edit), or "" when none is close.
std::string closest(const std::string& name, const std::vector<std::string>& names);

} // namespace message
} // namespace vorkel::inspector::import
