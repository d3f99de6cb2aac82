// The flags' text, in the order the command line lists them.
#include "grid/build_options.h"

#include <utility>

namespace vorkel::inspector {

std::string flag_text(const build_flags& flags)
{
    std::string t;
    for (const auto& [on, name] :
         {std::pair{flags.band_rows, "--band-rows"}, std::pair{flags.keep_empty_lines, "--keep-empty-lines"},
          std::pair{flags.merge_first_columns, "--merge-first-columns"}})
        if (on)
            t += (t.empty() ? "" : " ") + std::string(name);
    return t.empty() ? "none" : t;
}

} // namespace vorkel::inspector
