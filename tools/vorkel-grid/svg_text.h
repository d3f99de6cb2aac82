// Text in the picture: XML escaping that keeps UTF-8 and replaces what is not,
// width estimates of the fonts the picture names, and numbers as SVG takes them.
#pragma once

#include <vorkel/pl_arch.h>

#include <string>

namespace vorkel::inspector::svg {

inline constexpr int label_font = 11;
inline constexpr int index_font = 9;
inline constexpr int title_font = 14;
inline constexpr int message_font = 12;
inline constexpr const char* sans = "DejaVu Sans, Arial, sans-serif";
inline constexpr const char* mono = "DejaVu Sans Mono, monospace";

// XML text; bytes that do not form UTF-8 (a path may hold any) become '?'.
std::string xml(const std::string& s);
// A location or tile as "(x, y)".
std::string pos(coord_t c);
// A width estimate of a text in pixels, on the generous side.
int text_width(const std::string& s, int size, double em = 0.6);
// The widest of some texts.
int widest(const std::vector<std::string>& texts, int size);
// A pixel position with one decimal, as SVG attributes take it.
std::string px(double v);

} // namespace vorkel::inspector::svg
