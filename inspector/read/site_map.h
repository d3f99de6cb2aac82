// Renaming imported site types (--site-map FROM=TO,...), so that a file's
// tile names can take the names the library recognises. Several names may
// map onto one site type: their arrays are joined in the order of the file.
#pragma once

#include <map>
#include <string>

#include "read/imported_arch.h"
#include "read/read_messages.h"

namespace vorkel::inspector::import {

using site_map = std::map<std::string, std::string>;

// "io=RegularIO,clb=core"; throws input_error for a malformed list or a
// name given twice on the left.
site_map parse_site_map(const std::string& text);

// A FROM that names no site type is an input_error (a misspelt name would
// otherwise pass unnoticed), and so is a TO that breaks the name rule or
// misses a recognised name only by case or surrounding spaces ("Core",
// " RegularIO"). A joined site type stands where its first member stood and
// keeps that member's block size. The messages name the map as `words` do.
void apply_site_map(imported_arch& arch, const site_map& map, const spelling& words = command_line);

} // namespace vorkel::inspector::import
