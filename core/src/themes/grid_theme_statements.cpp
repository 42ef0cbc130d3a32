// The statements a new grid theme runs: Create Grid, which makes the grid from the theme's
// table with the theme's interpolator, inflections and cell counts, and Add Map, which
// shows the grid's table on the map.
#include <cstdio>
#include <string>

#include "themes/grid_theme_part.h"
#include "foundation/paths.h"
#include "tables/table_record.h"
#include "themes/theme_record.h"

namespace cv {

namespace {

std::string StatementNumber(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g ", v);
  return text;
}

// A text in double quotes, its own quotes doubled.
std::string Quoted(const std::string &text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\" ";
}

std::string Rgb(std::uint32_t c) {
  char text[48];
  std::snprintf(text, sizeof text, "RGB(%u, %u, %u) : ", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
  return text;
}

std::string WindowClause(std::uintptr_t window) {
  return window ? "window " + std::to_string(window) + " " : std::string();
}

}  // namespace

std::string WriteGridInterpolationStatement(std::uintptr_t window, const ThemeRecord *theme,
                                            const std::string &coordSysClause) {
  (void)window;   // the map's system comes as its clause
  const GridThemePart *part = GetGridPart(theme);
  if (!part || !theme->baseTable || !theme->exprs || theme->exprCount < 1 || !theme->exprs[0].sourceText ||
      part->outputFile.empty() || part->interpolatorName.empty() || part->inflections.size() < 2)
    return std::string();
  const char *expression = static_cast<const char *>(theme->exprs[0].sourceText);
  std::string s = "create grid from ";
  s += theme->baseTable->name;
  s += " with ";
  s += expression;
  s += " ";
  double ignore = 0;
  if (GetIgnoreSet(theme) && GetIgnoreNumber(theme, &ignore)) s += "ignore " + StatementNumber(ignore);
  s += "into " + Quoted(part->outputFile);
  if (!coordSysClause.empty()) s += coordSysClause + " ";
  if (!part->clipLayer.empty()) s += "clipping table " + part->clipLayer + " ";
  // The inflections as the grid is to show them (statement form).
  const bool percent = IsPercentMethod(part->inflectionMethod);
  s += "inflect " + std::to_string(part->inflections.size()) + " ";
  if (percent) s += "by percent ";
  s += "at ";
  for (const GridInflection &in : part->inflections) s += Rgb(in.color) + StatementNumber(percent ? in.percent : in.value);
  s += "round " + StatementNumber(theme->roundTo) + "# use " + std::to_string(part->inflectionMethod) + " # ";
  s += "cell min " + std::to_string(part->cellMin) + " ";
  if (part->border != 0) s += "border " + std::to_string(part->border) + " ";
  s += "interpolate with " + Quoted(part->interpolatorName);
  if (!part->interpolatorVersion.empty()) s += "version " + Quoted(part->interpolatorVersion);
  s += "using " + std::to_string(part->interpolatorParameters.size()) + " ";
  for (const auto &[name, number] : part->interpolatorParameters) {
    char value[40];
    std::snprintf(value, sizeof value, "%.12g", number);
    s += Quoted(name) + ": " + Quoted(value);
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string WriteGridThemeSource(std::uintptr_t window, const ThemeRecord *theme) {
  const GridThemePart *part = GetGridPart(theme);
  if (!part || part->outputFile.empty()) return std::string();
  char name[kTableNameSize * 2] = "";
  TableNameFromPath(part->outputFile.c_str(), name);
  if (!name[0]) return std::string();
  return "add map " + WindowClause(window) + "auto layer " + name;
}

}  // namespace cv
