// Text in the picture: XML escaping that keeps UTF-8 and replaces what is not,
// width estimates of the fonts the picture names, and numbers as SVG takes them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorkel::inspector::svg {

inline constexpr int label_font = 11;
inline constexpr int index_font = 9;
inline constexpr int title_font = 14;
inline constexpr int message_font = 12;
inline constexpr const char* sans = "DejaVu Sans, Arial, sans-serif";
inline constexpr const char* mono = "DejaVu Sans Mono, monospace";

// XML text: each byte that starts no character XML takes (a path may hold
// any: broken or overlong UTF-8, encoded surrogates, controls) becomes '?'.
std::string xml(const std::string& s);

// A text of more than `most` characters as its head, "\u2026" and its tail,
// `most` characters in all, cut where characters start.
std::string shortened(const std::string& s, std::size_t most);
// A width estimate of a text in pixels, on the generous side, and of a text
// of `chars` characters. Widths are capped at `widest_text` (2^24 pixels, a
// text of about 2.5 million characters at 11 pixels): the layout adds a few
// of them in int, which stays well within range however long the text.
inline constexpr int widest_text = 1 << 24;
int text_width(const std::string& s, int size, double em = 0.6);
int width_of(std::size_t chars, int size, double em = 0.6);
// The widest of some texts.
int widest(const std::vector<std::string>& texts, int size);
// A pixel position with one decimal, as SVG attributes take it.
std::string px(double v);

} // namespace vorkel::inspector::svg
