// The template folder and the twelve default templates written into it at start-up when
// their files are missing.
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/series_style.h"
#include "themes/theme_layers.h"
#include "themes/theme_record.h"
#include "themes/theme_template_file.h"
#include "themes/theme_templates.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

// The default templates name the default face as the resource texts do ("Arial"), not the
// face this machine substitutes: the files travel, and writing them at start-up must not
// load the font libraries.
void SetTemplateLegendFonts(ThemeRecord *theme) {
  const FontStyle base = GetDefaultFontAsNamed(0);
  SetDefaultLegendFonts(theme, &base);
}

constexpr unsigned kTextTemplateFolder = 3861;
constexpr std::uint32_t kWhite = 0xFFFFFF, kLightGrey = 0xC0C0C0, kRed = 0xFF0000, kBlue = 0x0000FF;

// Called by PrepareTemplateFolder with the folder it settled on. While it is null the folder is
// still made, but nobody is told of it.
TemplateFolderSetter g_setFolder = nullptr;

// A missing resource text gives an empty name. The writers below take that as nothing to write,
// and PrepareTemplateFolder puts a fixed name in its place.
std::string TemplateName(unsigned id) {
  const char *text = ResStringExists(id) ? LoadResString(id) : nullptr;
  return text ? text : "";
}

PenStyle Pen(std::uint32_t color) { return PenStyle{1, 2, 0, color}; }
BrushStyle Solid(std::uint32_t color) { return BrushStyle{2, color, kWhite, 0}; }

// What a ranges default styles: regions (brushes with a black border), lines or points.
enum class Kind { kRegions, kLines, kPoints };

// Sets only the styles that belong to the kind and passes null for the others. symbolSize matters
// for points alone; regions also get the black border.
void StyleRangesBin(ThemeRecord *t, int i, Kind kind, std::uint32_t color, int symbolSize) {
  const PenStyle border = Pen(0);
  switch (kind) {
    case Kind::kRegions: {
      BrushStyle brush = Solid(color);
      SetRangeStyles(t, i, &brush, nullptr, nullptr, &border);
      break;
    }
    case Kind::kLines: {
      const PenStyle pen = Pen(color);
      SetRangeStyles(t, i, nullptr, &pen, nullptr, nullptr);
      break;
    }
    case Kind::kPoints: {
      // Starting from the theme's base symbol keeps whatever fields are not set below, so the
      // theme must already have its base styles.
      SymbolStyle symbol = t->baseStyles.symbol;
      symbol.code = 35;
      symbol.color = color;
      symbol.pointSize = static_cast<std::int16_t>(symbolSize);
      SetRangeStyles(t, i, nullptr, nullptr, &symbol, nullptr);
      break;
    }
  }
}

// Builds a ranges theme with four ranges, which the caller must free; null when the theme or its
// bins cannot be made.
ThemeRecord *MakeRangesDefault(Kind kind) {
  ThemeRecord *t = NewRangesTheme();
  if (!t || !ResizeThemeBins(t, 4)) {
    FreeThemeHandle(&t);
    return nullptr;
  }
  SetRangeMethod(t, kRangeEqualCount);
  SetRoundTo(t, 1);
  SetTemplateLegendFonts(t);
  SetLegendCount(t, 1);
  // Range 1 is light grey at 9 points, ranges 2 to 4 are red at 24, and bin 0 is white at 4. The
  // sizes show only for points.
  StyleRangesBin(t, 1, kind, kLightGrey, 9);
  for (int i = 2; i <= 4; ++i) StyleRangesBin(t, i, kind, kRed, 24);
  StyleRangesBin(t, 0, kind, kWhite, 4);
  SetSpread(t, 1, 0, 0, 2);
  SetAscending(t, 0);
  // The base style repeats the white of bin 0 and the use style the red of the upper ranges, for
  // points with the sizes 4 and 24 as well. Change the colours or sizes here and above together.
  switch (kind) {
    case Kind::kRegions: {
      const BrushStyle white = Solid(kWhite), red = Solid(kRed);
      SetBaseStyles(t, &white, nullptr, nullptr, nullptr, nullptr);
      SetUseStyles(t, nullptr, nullptr, &red);
      break;
    }
    case Kind::kLines: {
      const PenStyle white = Pen(kWhite), red = Pen(kRed);
      SetBaseStyles(t, nullptr, &white, nullptr, nullptr, nullptr);
      SetUseStyles(t, nullptr, &red, nullptr);
      break;
    }
    case Kind::kPoints: {
      SymbolStyle white = t->baseStyles.symbol, red = t->baseStyles.symbol;
      white.code = red.code = 35;
      white.color = kWhite;
      white.pointSize = 4;
      red.color = kRed;
      red.pointSize = 24;
      SetBaseStyles(t, nullptr, nullptr, &white, nullptr, nullptr);
      SetUseStyles(t, &red, nullptr, nullptr);
      break;
    }
  }
  return t;
}

ThemeRecord *MakeValuesDefault(Kind kind) {
  ThemeRecord *t = NewValuesTheme();
  if (!t || !ResizeThemeBins(t, kThemeMaxValues)) {
    FreeThemeHandle(&t);
    return nullptr;
  }
  // The loop includes both ends: bin 0 gets a style besides the kThemeMaxValues numbered bins, so
  // the array must hold one more than that count.
  for (int i = 0; i <= kThemeMaxValues; ++i) {
    // A fresh zeroed set for each bin, so nothing carries over from the bin before.
    StyleSet s{};
    DefaultStyleForIndex(i, &s, 1);
    switch (kind) {
      case Kind::kRegions: SetRangeStyles(t, i, &s.brush, nullptr, nullptr, &s.borderPen); break;
      case Kind::kLines: SetRangeStyles(t, i, nullptr, &s.linePen, nullptr, nullptr); break;
      case Kind::kPoints: SetRangeStyles(t, i, nullptr, nullptr, &s.symbol, nullptr); break;
    }
  }
  SetTemplateLegendFonts(t);
  SetAscending(t, 1);
  SetLegendCount(t, 1);
  return t;
}

ThemeRecord *MakeDensityDefault() {
  ThemeRecord *t = NewDensityTheme();
  if (!t) return nullptr;
  SetDotValue(t, 1);
  SetDotShape(t, 1);
  SetDotSize(t, 1);
  SetDotColor(t, 0);
  SetTemplateLegendFonts(t);
  SetLegendCount(t, 0);
  return t;
}

ThemeRecord *MakeGraduatedDefault() {
  ThemeRecord *t = NewGraduatedTheme();
  if (!t) return nullptr;
  // Starts from the theme's own symbol, so fields not named here keep their values.
  SymbolStyle red = t->graduatedSymbol;
  red.code = 34;
  red.color = kRed;
  red.pointSize = 36;
  // Copied after red is complete, so both symbols share code and size and differ in colour alone.
  SymbolStyle blue = red;
  blue.color = kBlue;
  SetGraduatedSymbol(t, &red);
  SetInflectSymbol(t, &blue, 0);
  SetGraduation(t, 1, 0);
  SetTemplateLegendFonts(t);
  SetAscending(t, 0);
  return t;
}

// Pie and bar themes share the eight expressions, border, legend fonts and order; the position and
// size settings differ. Returns null when the theme or its expressions cannot be made, otherwise a
// theme the caller frees.
ThemeRecord *MakeChartDefault(bool pie) {
  ThemeRecord *t = pie ? NewPieTheme() : NewBarTheme();
  if (!t || !SetChartExprCount(t, 8)) {
    FreeThemeHandle(&t);
    return nullptr;
  }
  for (int i = 0; i < 8; ++i) {
    StyleSet s{};
    // Expressions count from 0 but take style indexes from 1: expression 0 gets style 1 and
    // expression 7 gets style 8. Index 0 is the one MakeValuesDefault gives to bin 0.
    DefaultStyleForIndex(i + 1, &s, t->colorOutput);
    SetExprStyle(t, i, &s.brush);
  }
  const PenStyle border = Pen(0);
  SetChartBorderPen(t, &border);
  // These starting values stand if DefaultChartSize writes nothing.
  double size = 1;
  int unit = 0;
  DefaultChartSize(&size, &unit);
  if (pie) {
    SetChartPosition(t, 3, 3);
    SetHalfPie(t, 0);
    SetGraduation(t, 1, 0);
    SetChartFlag9(t, 1);
    SetPieAngle(t, 180);
    SetChartMaxSize(t, size, unit);
  } else {
    SetChartPosition(t, 3, 1);
    SetStackedBars(t, 0);
    const BrushStyle frame{1, kWhite, kWhite, 0};
    SetBarFrame(t, &frame, 0);
    SetGraduation(t, 1, 16);
    SetChartMaxSize(t, size, unit);
    // Bars use the one default size both as the maximum size and as the width.
    SetBarWidth(t, size, unit);
  }
  SetTemplateLegendFonts(t);
  SetAscending(t, 1);
  return t;
}

// The array parameter is really a pointer, so the compiler does not check the length; callers must
// pass five colours.
GridTemplateSettings GridDefault(const std::uint32_t colors[5]) {
  GridTemplateSettings g;
  g.interpolatorName = "IDW";
  g.interpolatorVersion = "100";
  g.properties = {{"EXPONENT", 2, true}, {"SEARCH RADIUS", 50, true}};
  g.brightness = 50;
  g.contrast = 50;
  g.grayscale = false;
  g.inflectionMode = 0;
  g.reliefHorizontal = 135;
  g.reliefVertical = 45;
  g.reliefScale = 50;
  // The steps are 25 apart, giving 0, 25, 50, 75 and 100, each with the colour of the same index.
  for (int i = 0; i < 5; ++i) g.inflections.push_back({25.0 * i, true, colors[i]});
  // Must equal the number of inflections pushed above.
  g.inflectionCount = 5;
  return g;
}

// Writes one default theme under the text of id when its file is missing.
// The theme is made only when its template is missing.
template <typename MakeTheme>
void WriteDefault(unsigned id, MakeTheme make, bool styles) {
  const std::string name = TemplateName(id);
  // A file already there is left alone, so a default the user has saved over survives the next
  // start.
  if (name.empty() || TemplateFileExists(name.c_str())) return;
  ThemeRecord *theme = make();
  // A theme that cannot be made is skipped without a message, and the remaining defaults still get
  // their turn.
  if (theme) {
    TemplateSaveOptions o;
    o.saveLegend = 1;
    o.saveStyles = styles ? 1 : 0;
    WriteThemeTemplate(name.c_str(), o, theme);
  }
  FreeThemeHandle(&theme);
}

void WriteGridDefault(unsigned id, const std::uint32_t colors[5]) {
  const std::string name = TemplateName(id);
  if (name.empty() || TemplateFileExists(name.c_str())) return;
  TemplateSaveOptions o;
  o.saveLegend = 1;
  // The ranges theme only carries the legend fonts for the grid template. If it cannot be made,
  // the template is written with a null legend.
  ThemeRecord *legend = NewRangesTheme();
  if (legend) SetTemplateLegendFonts(legend);
  WriteGridTemplate(name.c_str(), o, GridDefault(colors), legend);
  FreeThemeHandle(&legend);
}

// A folder for the templates: made when missing; false when it cannot be (no such
// parent, or no right to make it).
bool KeepFolder(const std::string &path) {
  if (IsDirectory(path.c_str())) return true;
  // The result is not looked at: the second directory test decides, which also accepts a folder
  // that appeared in the meantime.
  CreateDirectoryTree(path.c_str());
  return IsDirectory(path.c_str()) != 0;
}

// An empty path stays empty rather than becoming the root; "a" becomes "a/" and "a/" is unchanged.
std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

// Has to be called before InstallTemplateFolder or InstallDefaultTemplates, since those pass the
// folder on while they run.
void SetTemplateFolderSetter(TemplateFolderSetter setter) { g_setFolder = setter; }

namespace {

// The defaults are still to be written: the start made the folder and left them for the
// first use of the folder.
bool g_defaultsPending = false;

// The template folder, made when missing: false when there is none.
bool PrepareTemplateFolder() {
  char dir[kMaxPath];
  GetTemplateDirectory(dir, sizeof dir);
  // A template directory that already exists is used as it is, and neither the setter nor the
  // search below runs.
  if (dir[0] && IsDirectory(dir)) return true;
  std::string name = TemplateName(kTextTemplateFolder);
  if (name.empty()) name = "ThemeTemplates/";
  std::string kept;
  // The user's own folder first: the list file and the templates a user saves must be
  // writable, which the program's folder seldom is.
  char base[kMaxPath] = {};
  if (GetFolderPath(kFolderProductData, base, sizeof base) && base[0]) {
    const std::string candidate = WithSlash(WithSlash(base) + name);
    if (KeepFolder(candidate)) kept = candidate;
  }
  // Reached with an empty kept when the user's folder is unknown or cannot be made; the same
  // subfolder name is then tried under the program's folder.
  if (kept.empty() && GetFolderPath(kFolderProgram, base, sizeof base) && base[0]) {
    const std::string candidate = WithSlash(WithSlash(base) + name);
    if (KeepFolder(candidate)) kept = candidate;
  }
  if (kept.empty()) return false;
  if (g_setFolder) g_setFolder(kTemplateFileKind, kept.c_str());
  // Asked again because the setter may have changed the answer. What counts is the directory
  // GetTemplateDirectory now names, not the one just made.
  GetTemplateDirectory(dir, sizeof dir);
  return IsDirectory(dir) != 0;  // nobody keeps the folder: no templates can be kept either
}

// The calls do not depend on each other, so a failed one does not stop the rest. The last argument
// of WriteDefault turns on saveStyles, here for the ranges and values themes only.
void WriteDefaultTemplates() {
  WriteDefault(3850, [] { return MakeDensityDefault(); }, false);
  WriteDefault(3851, [] { return MakeRangesDefault(Kind::kRegions); }, true);
  WriteDefault(3852, [] { return MakeRangesDefault(Kind::kLines); }, true);
  WriteDefault(3853, [] { return MakeRangesDefault(Kind::kPoints); }, true);
  WriteDefault(3854, [] { return MakeGraduatedDefault(); }, false);
  WriteDefault(3855, [] { return MakeChartDefault(true); }, false);
  WriteDefault(3856, [] { return MakeChartDefault(false); }, false);
  WriteDefault(3857, [] { return MakeValuesDefault(Kind::kRegions); }, true);
  WriteDefault(3858, [] { return MakeValuesDefault(Kind::kLines); }, true);
  WriteDefault(3859, [] { return MakeValuesDefault(Kind::kPoints); }, true);
  const std::uint32_t grey[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
  const std::uint32_t rainbow[5] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000};
  WriteGridDefault(3873, grey);
  WriteGridDefault(3872, rainbow);
}

}  // namespace

void InstallDefaultTemplates() {
  // Cleared first, so a later WritePendingDefaultTemplates does not go through the defaults again.
  g_defaultsPending = false;
  // An error standing at entry belongs to the caller and is kept. Only when there was none are the
  // errors raised in here dropped, because missing defaults must not disturb the start.
  const int pending = GetLastErrorCode();
  if (PrepareTemplateFolder()) WriteDefaultTemplates();
  if (!pending && GetLastErrorCode()) ClearErrors();
}

void InstallTemplateFolder() {
  const int pending = GetLastErrorCode();
  // Only the folder is made here. Without a folder the flag stays false and
  // WritePendingDefaultTemplates does nothing.
  g_defaultsPending = PrepareTemplateFolder();
  if (!pending && GetLastErrorCode()) ClearErrors();
}

void WritePendingDefaultTemplates() {
  if (!g_defaultsPending) return;
  // Cleared before writing, so there is one attempt even if files fail; InstallDefaultTemplates
  // can be called to try again.
  g_defaultsPending = false;
  const int pending = GetLastErrorCode();
  WriteDefaultTemplates();
  if (!pending && GetLastErrorCode()) ClearErrors();
}

}  // namespace cv
