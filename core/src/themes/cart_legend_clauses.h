// Pieces of legend statement text shared by the cartographic legend dialogs and the
// legend wizard: a quoted text, a Font clause and a Pen clause, and the options of the
// text style dialog they open for a legend's fonts.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/mbstring.h"
#include "render/style_clause.h"

namespace cv::cart_legend_text {

// The text style dialog without the options a legend's text cannot carry.
inline constexpr std::uint32_t kFontOptions = 0x1FBE00;

inline std::string Quote(const std::string &text) {
  std::string buffer(2 * text.size() + 3, '\0');
  QuoteText(buffer.data(), text.c_str(), buffer.size());
  return buffer.c_str();
}

inline std::string FontClause(const FontStyle &font) {
  char buffer[160] = "";
  FormatFontClause(font, buffer, sizeof buffer);
  return buffer;
}

inline std::string PenClause(const PenStyle &pen) {
  char buffer[64] = "";
  FormatPenClause(pen, buffer, sizeof buffer);
  return buffer;
}

}  // namespace cv::cart_legend_text
