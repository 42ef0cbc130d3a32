// The Set Legend statement that gives a theme's legend settings back: its display and
// swatch flags, titles and fonts, columns, swatch size, order and the label and display of
// each range (by position, or by value in a custom order). Workspaces write it after each
// thematic layer; the theme dialogs run it after a theme changed.
#include <cstdint>
#include <cstring>
#include <string>

#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "language/interpreter/statement_text.h"
#include "render/style_clause.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_record.h"
#include "themes/theme_statement_writer.h"
#include "foundation/value.h"

namespace cv {

namespace {

std::string Quote(const char *text) {
  std::string buffer(2 * std::strlen(text) + 3, '\0');
  QuoteText(buffer.data(), text, buffer.size());
  return buffer.c_str();
}

std::string Font(const FontStyle &font) {
  char buffer[160] = "";
  FormatFontClause(font, buffer, sizeof buffer);
  return std::string(" ") + buffer;   // "Font (...)"
}

const char *OnOff(std::uint32_t flags, std::uint32_t bit) { return (flags & bit) ? "On" : "Off"; }

// The legend settings of a theme layer (1-based number), as Set Legend gives them back.
std::string LegendText(const std::string &windowWord, const ThemeRecord *t, int layerNumber, bool prev) {
  std::string s = "Set Legend Window " + windowWord;
  s += " Layer " + (prev ? std::string("Prev") : std::to_string(layerNumber)) + "\n";
  s += std::string("  Display ") + OnOff(t->legendFlags, kLegendDisplayed) + " Shades " +
       OnOff(t->legendFlags, kLegendRegionSwatches) + " Lines " + OnOff(t->legendFlags, kLegendLineSwatches) +
       " Symbols " + OnOff(t->legendFlags, kLegendSymbolSwatches) + " Count " + OnOff(t->legendFlags, kLegendCounts) +
       "\n";
  s += "  Title " + ((t->legendFlags & kLegendTitleExplicit) ? Quote(t->legendTitle) : std::string("Auto")) +
       Font(t->legendTitleFont) + "\n";
  s += "  Subtitle " + ((t->legendFlags & kLegendSubtitleExplicit) ? Quote(t->legendSubtitle) : std::string("Auto")) +
       Font(t->legendSubtitleFont) + "\n";
  s += "  Columns " + std::to_string(t->legendColumns < 1 ? 1 : t->legendColumns) + "\n";
  if (t->legendStyleSize == 0 || t->legendStyleSize == 1)
    s += std::string("  Style Size ") + (t->legendStyleSize ? "Large" : "Small") + "\n";
  const int order = GetLegendOrder(t);
  s += std::string("  Order ") + (order == 0 ? "Custom" : order == 1 ? "Ascending" : "Descending") + "\n";
  const bool chart = t->themeType == kThemeBar || t->themeType == kThemePie;
  const int last = chart && t->exprCount < t->rangeCount ? t->exprCount : t->rangeCount;
  if (t->bins && last >= 0 && order != 0) {
    s += "  Ranges" + Font(t->legendRangeFont);
    for (int i = 0; i <= last; ++i) {
      const ThemeBin &b = t->bins[i];
      s += i ? ",\n    " : "\n    ";
      s += (b.binFlags & kBinLabelSet) ? Quote(b.label) : std::string("Auto");
      s += (b.binFlags & kBinShown) ? " Display On" : " Display Off";
    }
    s += "\n";
  } else if (t->bins && order == 0) {
    // A custom order names each bin by the value it holds.
    s += "  Ranges" + Font(t->legendRangeFont);
    int written = 0;
    for (ThemeOrderNode *n = static_cast<ThemeOrderNode *>(static_cast<void *>(t->orderList.first)); n; n = n->next) {
      if (n->bin < 0 || n->bin > last) return std::string();
      const ThemeBin &b = t->bins[n->bin];
      std::string value;
      if (n->bin == 0) {
        value = "Default";
      } else {
        if (!ThemeValueLiteral(&b.minValue, &value)) return std::string();
      }
      s += written++ ? ",\n    Range " : "\n    Range ";
      s += value + " " + ((b.binFlags & kBinLabelSet) ? Quote(b.label) : std::string("Auto"));
      s += (b.binFlags & kBinShown) ? " Display On" : " Display Off";
    }
    s += "\n";
  }
  return s;
}

}  // namespace

std::string ThemeSetLegendText(FwObject window, const ThemeRecord *theme, int layerNumber, bool prev) {
  const std::string word = window ? std::to_string(static_cast<long long>(window)) : std::string("FrontWindow()");
  return theme ? LegendText(word, theme, layerNumber, prev) : std::string();
}

std::string ThemeSetLegendTextOf(const std::string &windowWord, const ThemeRecord *theme, int layerNumber) {
  return theme ? LegendText(windowWord, theme, layerNumber, false) : std::string();
}

}  // namespace cv
