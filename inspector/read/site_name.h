// What a site type's name may hold: the rule the reader applies to every
// name before the library or the picture sees it.
#pragma once

#include <string>

namespace vorkel::inspector {

// What is wrong with a site type's name, or "" for a good one: text that is
// not UTF-8 (an overlong form, a surrogate), a NUL, a control character (C0,
// DEL, C1) or a noncharacter (U+FDD0..U+FDEF, U+FFFE and U+FFFF in every
// plane). Names reach the library as C texts, where a NUL would cut them
// short, and the picture as XML text, where the others cannot stand.
std::string name_fault(const std::string& name);

} // namespace vorkel::inspector
