// Before the VPR reader's XML parser sees a file: the parts of it that no
// reader looks at (models, switches, segments, the insides of blocks and
// tiles) turned into blanks, so that the parsed document holds only the
// tiles, the top-level blocks and the layouts, whatever the file's size.
#pragma once

#include <cstddef>

namespace vorkel::inspector::import {

// Blanks (spaces; newlines stay, so every line keeps its number and every
// byte its offset) each element under <architecture> other than <tiles>,
// <complexblocklist> and <layout>, everything inside a <tile>, and
// everything inside a top-level <pb_type> but its <gridlocations>. Only a
// part read whole in a strict form of XML that the parser accepts too is
// blanked: where the text leaves that form (a processing instruction, a
// doctype, anything unsure), the rest is left as it is, for the parser to
// read or refuse with its own message.
void blank_unread_parts(char* text, std::size_t size);

} // namespace vorkel::inspector::import
