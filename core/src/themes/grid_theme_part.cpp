// The grid part of grid themes: its life with the theme record (made, copied and freed
// through the theme hooks), the spread of its colour inflections and the statements that
// give a grid layer its display.
#include "themes/grid_theme_part.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "themes/theme_labels.h"
#include "themes/theme_record.h"
#include "themes/theme_template_file.h"

namespace cv {

namespace {

// The record holds its grid part as a bare void pointer, so this deleter and CopyPart are the
// places that restore its type. Deleting null does nothing.
void FreePart(void *part) { delete static_cast<GridThemePart *>(part); }

// Gives the copied theme a part of its own, with its own stops, names and parameters, so that
// editing one theme leaves the other alone. The destination is written even when the allocation
// fails: it is then null and the result 0, and the copy does not share the source's part.
int CopyPart(void **destination, const void *source) {
  auto *copy = new (std::nothrow) GridThemePart(*static_cast<const GridThemePart *>(source));
  *destination = copy;
  return copy != nullptr;
}

// Reads through the pointer at once, so the part must not be null.
int CountInflections(const void *part) {
  return static_cast<int>(static_cast<const GridThemePart *>(part)->inflections.size());
}

// Blends each channel on its own: t 0 gives a, t 1 gives b. Halfway from 0xFFFFFF to 0xC0C0C0 each
// channel is 223.5, which becomes 224 (0xE0).
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // Halves go to the even neighbour (the default rounding mode).
    const double c = std::nearbyint(ca + (cb - ca) * t);
    // The clamp keeps a t outside 0..1 from spilling into the neighbouring channel.
    out |= static_cast<std::uint32_t>(std::clamp(c, 0.0, 255.0)) << shift;
  }
  return out;
}

// The colour at position x where position(i) gives each inflection's place (ascending).
template <class Position>
std::uint32_t ColorAt(const GridThemePart &part, double x, Position position) {
  const auto &in = part.inflections;
  if (in.empty()) return 0;
  // Positions at or before the first stop take its colour, and those past the last stop take the
  // last colour; nothing is extrapolated.
  if (x <= position(in.front())) return in.front().color;
  for (std::size_t i = 1; i < in.size(); ++i) {
    const double a = position(in[i - 1]), b = position(in[i]);
    // Two stops at one place make a sharp step: x exactly there takes the earlier stop's colour,
    // while x just above blends from the later one. Stops out of order would send x into the wrong
    // interval, which is why NormaliseGridInflections sorts.
    if (x <= b) return b > a ? Mix(in[i - 1].color, in[i].color, (x - a) / (b - a)) : in[i].color;
  }
  return in.back().color;
}

double Span(const GridThemePart &part) { return part.maxValue - part.minValue; }

// A grid whose values are all equal has no span, so every value counts as 0 percent instead of
// dividing by zero.
double PercentOf(const GridThemePart &part, double value) {
  return Span(part) != 0 ? (value - part.minValue) * 100.0 / Span(part) : 0;
}

// The inverse of PercentOf as long as the span is not 0; on a flat grid every percent gives
// minValue.
double ValueOf(const GridThemePart &part, double percent) { return part.minValue + Span(part) * percent / 100.0; }

// The trailing space separates the number from the next word of a statement, so callers add none.
// Twelve significant digits are kept.
std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g ", v);
  return text;
}

std::string Rgb(std::uint32_t c) {
  char text[48];
  std::snprintf(text, sizeof text, "RGB(%u, %u, %u) : ", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
  return text;
}

}  // namespace

// Makes the part on first use, so null means either a theme of another type or no memory.
GridThemePart *GetGridPart(ThemeRecord *theme) {
  if (!theme || theme->themeType != kThemeGrid) return nullptr;
  if (!theme->gridPart) theme->gridPart = new (std::nothrow) GridThemePart();
  return static_cast<GridThemePart *>(theme->gridPart);
}

// Unlike the overload above it never makes a part: a grid theme that has none yet gives null here.
const GridThemePart *GetGridPart(const ThemeRecord *theme) {
  if (!theme || theme->themeType != kThemeGrid) return nullptr;
  return static_cast<const GridThemePart *>(theme->gridPart);
}

ThemeRecord *NewGridTheme() {
  // A ranges theme's block serves as the record; the kind and the part are the grid's.
  ThemeRecord *theme = NewRangesTheme();
  if (!theme) return nullptr;
  ResizeThemeBins(theme, 0);
  // The type has to be set before GetGridPart, which refuses any theme that is not a grid theme.
  theme->themeType = kThemeGrid;
  GridThemePart *part = GetGridPart(theme);
  if (!part) {
    FreeThemeHandle(&theme);
    return nullptr;
  }
  // With the range ending at 100, the five default stops carry the same number as percent and as
  // value: 0, 25, 50, 75 and 100, from white to black.
  part->maxValue = 100;
  const std::uint32_t greys[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
  for (int i = 0; i < 5; ++i) part->inflections.push_back({25.0 * i, 25.0 * i, greys[i]});
  return theme;
}

ThemeRecord *NewGridThemeFromTemplate(const GridTemplateSettings &g) {
  ThemeRecord *theme = NewGridTheme();
  GridThemePart *part = GetGridPart(theme);
  // Also covers a failed NewGridTheme: GetGridPart gives null for a null theme, and null is
  // returned.
  if (!part) return theme;
  part->interpolatorName = g.interpolatorName;
  part->interpolatorVersion = g.interpolatorVersion;
  // A template keeps the parameters, not the grid's size: Cell Min starts at the default's.
  part->cellMin = 100;
  for (const GridTemplateProperty &p : g.properties) {
    if (!p.present) continue;
    std::string key = p.name;
    // Parameters are looked up by upper-case names such as "CELL SIZE", so the keys are stored
    // that way. Of two names that differ only in case, the later one wins.
    for (char &c : key) c = static_cast<char>(CharToUpper(static_cast<unsigned char>(c)));
    part->interpolatorParameters[key] = p.value;
  }
  part->brightness = g.brightness;
  part->contrast = g.contrast;
  part->grayscale = g.grayscale;
  // Set before the stops are read, because NormaliseGridInflections below goes by it. An unknown
  // mode becomes 0.
  part->inflectionMethod = g.inflectionMode <= 3 ? g.inflectionMode : 0;
  part->reliefHorizontal = g.reliefHorizontal;
  part->reliefVertical = g.reliefVertical;
  part->reliefScale = g.reliefScale;
  // A template with too few stops keeps the five greys from NewGridTheme.
  if (g.inflections.size() >= static_cast<std::size_t>(kGridMinInflections)) {
    part->inflections.clear();
    for (const GridTemplateInflection &in : g.inflections) {
      GridInflection stop;
      stop.color = in.color;
      // A template stop gives one coordinate only. NormaliseGridInflections derives the other,
      // trusting the percent for methods 0 and 2 and the value for 1 and 3, so this flag has to
      // agree with the mode.
      if (in.percent) stop.percent = in.number;
      else stop.value = in.number;
      part->inflections.push_back(stop);
    }
    NormaliseGridInflections(part);
  }
  return theme;
}

void InstallGridThemePart() {
  // The hooks are set as a whole, so the present ones are fetched first to keep the entries that
  // are not the grid's. A second call finds its own hooks in place and changes nothing.
  ThemeHooks hooks = GetThemeHooks();
  if (hooks.freeGridPart || hooks.copyGridPart) return;   // another layer keeps grid parts
  hooks.freeGridPart = FreePart;
  hooks.copyGridPart = CopyPart;
  hooks.gridInflectionCount = CountInflections;
  SetThemeHooks(hooks);
}

// The methods as the code below treats them: 0 spreads the stops evenly by percent, 1 evenly by
// value, 2 keeps given percents and 3 keeps given values. For 0 and 2 the percent is the leading
// coordinate and the value follows from it.
bool IsPercentMethod(int method) { return method == 0 || method == 2; }

std::uint32_t GridColorAtPercent(const GridThemePart &part, double percent) {
  return ColorAt(part, percent, [](const GridInflection &i) { return i.percent; });
}

std::uint32_t GridColorAtValue(const GridThemePart &part, double value) {
  return ColorAt(part, value, [](const GridInflection &i) { return i.value; });
}

// Replaces all stops by count evenly spread ones, whatever places they had, and resamples the old
// colours over them.
void RefreshGridInflections(GridThemePart *part, int count, double roundTo) {
  if (!part) return;
  count = std::clamp(count, kGridMinInflections, kGridMaxInflections);
  // The old stops are copied first because assign wipes them, while the colours below are still
  // read from them.
  const GridThemePart old = *part;
  part->inflections.assign(static_cast<std::size_t>(count), GridInflection{});
  for (int i = 0; i < count; ++i) {
    GridInflection &in = part->inflections[static_cast<std::size_t>(i)];
    const double at = 100.0 * i / (count - 1);
    in.percent = at;
    in.value = ValueOf(*part, at);
    if (!IsPercentMethod(part->inflectionMethod) && roundTo > 0) {
      // Rounding moves the stop, so its percent is worked out again. Over 0..95 with roundTo 10,
      // the middle of three stops goes from 47.5 to 50 and its percent from 50 to about 52.6.
      in.value = std::round(in.value / roundTo) * roundTo;
      in.percent = PercentOf(*part, in.value);
    }
    // The old ramp, stretched over the new stops.
    const double first = old.inflections.empty() ? 0 : old.inflections.front().percent;
    const double last = old.inflections.empty() ? 100 : old.inflections.back().percent;
    // The colour goes by the stop's index, not by its rounded place. The five default greys cut to
    // three stops give white, 0x808080 and black.
    in.color = GridColorAtPercent(old, first + (last - first) * i / (count - 1));
  }
}

// Changes the number of stops in the way the method asks and keeps the colours of the stops that
// stay. Calling it with the present count respreads methods 0 and 1 without touching a colour,
// which CopyGridThemeSettings relies on. Returns 0 and changes nothing for a count outside
// 1..kGridMaxInflections.
int ChangeGridInflectionCount(GridThemePart *part, int n, double roundTo) {
  if (!part || n < 1 || n > kGridMaxInflections) return 0;
  auto &in = part->inflections;
  const int m = static_cast<int>(in.size());
  int method = part->inflectionMethod;
  // Two stops are needed to place the added ones between; fewer spread evenly.
  if (m < 2 && method >= 2) method -= 2;
  // The last two colours are saved now, since added stops will overwrite the place of the old last
  // one.
  const std::uint32_t oldLast = m > 0 ? in[static_cast<std::size_t>(m - 1)].color : 0xFF0000;
  // With a single stop both colours are the same, so every added stop takes that colour.
  const std::uint32_t beforeLast = m > 1 ? in[static_cast<std::size_t>(m - 2)].color : m > 0 ? oldLast : 0x0000FF;
  // Growing comes before the loops, which write up to stop n - 1; shrinking waits until the end.
  if (n > m) in.resize(static_cast<std::size_t>(n));
  // Keeps a single stop from dividing by zero; it lands at the start of the range.
  const int spreadOver = n > 1 ? n - 1 : 1;
  auto valueFromPercent = [&](GridInflection &i) { i.value = RoundToMultiple(ValueOf(*part, i.percent), roundTo); };
  switch (method) {
    case 0:
      for (int i = 0; i < n; ++i) {
        GridInflection &stop = in[static_cast<std::size_t>(i)];
        // The value is taken from the rounded percent, so both name the same place. Four stops
        // fall on 33.33 and 66.67 before rounding.
        stop.percent = RoundToMultiple(i * 100.0 / spreadOver, 1.0);
        valueFromPercent(stop);
      }
      break;
    case 1:
      for (int i = 0; i < n; ++i) {
        GridInflection &stop = in[static_cast<std::size_t>(i)];
        stop.value = RoundToMultiple(part->minValue + i * Span(*part) / spreadOver, roundTo);
        // Taken from the rounded value, so the percent may be uneven although the values were
        // spread evenly.
        stop.percent = PercentOf(*part, stop.value);
      }
      break;
    default:
      // Added stops go between the last two old ones, and all earlier stops stay put. With method
      // 3, values 0, 50, 100 and n 5, the step is 50 / 3, giving 0, 50, 66.67, 83.33, 100. When
      // stops are removed, they simply drop off the end.
      if (n > m) {
        const bool percent = method == 2;
        const GridInflection &a = in[static_cast<std::size_t>(m - 2)], &b = in[static_cast<std::size_t>(m - 1)];
        // Copied out as numbers because the loop rewrites a and b themselves.
        const double p0 = percent ? a.percent : a.value, p1 = percent ? b.percent : b.value;
        const double step = (p1 - p0) / (n - m + 1);
        for (int i = m - 2; i < n; ++i) {
          GridInflection &stop = in[static_cast<std::size_t>(i)];
          const double at = p0 + (i - (m - 2)) * step;
          if (percent) {
            stop.percent = RoundToMultiple(at, 1.0);
            valueFromPercent(stop);
          } else {
            stop.value = at;
            stop.percent = PercentOf(*part, at);
          }
        }
      }
      break;
  }
  if (n > m && m < 2) {
    // Nothing to blend between: the added stops run from the first colour (blue without
    // any) to the last (red without any).
    for (int i = m; i < n; ++i) in[static_cast<std::size_t>(i)].color = Mix(beforeLast, oldLast, static_cast<double>(i) / spreadOver);
  } else if (n > m) {
    // Blends the added stops between the two saved colours: going from three stops to five, stops
    // 2 and 3 get one and two thirds of the way, and stop 4 gets the old last colour.
    for (int k = 1; k <= n - m; ++k) {
      in[static_cast<std::size_t>(m - 2 + k)].color = Mix(beforeLast, oldLast, static_cast<double>(k) / (n - m + 1));
    }
    in[static_cast<std::size_t>(n - 1)].color = oldLast;
  } else {
    in.resize(static_cast<std::size_t>(n));
  }
  return 1;
}

// Call this after the range, the method or the leading coordinates change: it recalculates the
// other coordinate and restores the ascending order that the colour lookup needs. The sort is
// stable, so stops at one place keep their order and a sharp step keeps its sides.
void NormaliseGridInflections(GridThemePart *part) {
  if (!part) return;
  auto &in = part->inflections;
  if (IsPercentMethod(part->inflectionMethod)) {
    for (GridInflection &i : in) i.value = ValueOf(*part, i.percent);
    std::stable_sort(in.begin(), in.end(), [](const GridInflection &a, const GridInflection &b) { return a.percent < b.percent; });
  } else {
    for (GridInflection &i : in) i.percent = PercentOf(*part, i.value);
    std::stable_sort(in.begin(), in.end(), [](const GridInflection &a, const GridInflection &b) { return a.value < b.value; });
  }
}

void ReverseGridInflectionColors(GridThemePart *part) {
  if (!part) return;
  auto &in = part->inflections;
  // Only colours move; the places stay. Here j is one past the right-hand stop, so an empty list
  // ends at once without j - 1 wrapping round.
  for (std::size_t i = 0, j = in.size(); i + 1 < j; ++i, --j) std::swap(in[i].color, in[j - 1].color);
}

// Brings the record's bins, which the legend uses, in line with the stops: inflection i becomes
// bin i, counted from 0. Run it again after the stops, contrast, brightness or grayscale change,
// as the bins hold finished labels and colours.
int UpdateGridThemeBins(ThemeRecord *theme) {
  const GridThemePart *part = GetGridPart(theme);
  if (!part) return 0;
  const int count = static_cast<int>(part->inflections.size());
  if (!ResizeThemeBins(theme, count)) return 0;
  // Percents are shown only while the grid's real range is unknown; once it is known, even a
  // percent method is labelled with values.
  const bool percent = IsPercentMethod(part->inflectionMethod) && !part->valuesKnown;
  for (int i = 0; i < count; ++i) {
    const GridInflection &in = part->inflections[static_cast<std::size_t>(i)];
    char label[64] = "";
    FormatRangeBoundDouble(percent ? in.percent : in.value, theme->roundTo, 9, label, 22, 0);
    std::string text = label;
    if (percent) text += "%";
    // A label the user typed survives the refresh; the others are rewritten from the stop.
    int userSet = 0;
    GetThemeRangeLabel(theme, i, &userSet);
    if (!userSet) SetThemeRangeLabel(theme, i, text.c_str(), 0);
    SetBinShown(theme, i, 1);
    theme->bins[i].styles.brush.pattern = 2;
    theme->bins[i].styles.brush.foreColor = GridInflectionDisplayColor(theme, i);
  }
  // Bins run from 0 to rangeCount, so one can be left over after the last stop; it is hidden.
  if (count < theme->rangeCount + 1) SetBinShown(theme, count, 0);
  int explicitTitle = 0;
  GetLegendTitle(theme, &explicitTitle);
  if (!explicitTitle && theme->baseTable) {
    // The title the grid's table carries (Create Grid writes one), else the table's name.
    char title[256] = "";
    if (!GetTableMetadata(theme->baseTable, "\\Legend\\Title", sizeof title, title) || !title[0])
      std::snprintf(title, sizeof title, "%s", theme->baseTable->name);
    SetLegendTitle(theme, title, 0);
  }
  SetThemeLegendFlags(theme);
  return 1;
}

std::uint32_t GridInflectionDisplayColor(const ThemeRecord *theme, int i) {
  const GridThemePart *part = GetGridPart(theme);
  if (!part || i < 0 || i >= static_cast<int>(part->inflections.size())) return 0;
  // Looked up by value instead of read from the stop, so stops sharing a value all show the first
  // one's colour. On a flat grid that is every stop.
  std::uint32_t c = GridColorAtValue(*part, part->inflections[static_cast<std::size_t>(i)].value);
  int channel[3] = {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
  if (part->grayscale) {
    // A weighted sum of red, green and blue: pure red 0xFF0000 becomes grey 76.
    const double grey = std::nearbyint(channel[2] * 0.11 + channel[0] * 0.3 + channel[1] * 0.59);
    channel[0] = channel[1] = channel[2] = static_cast<int>(std::clamp(grey, 0.0, 255.0));
  }
  const int contrast = std::clamp<int>(part->contrast, 0, 100), brightness = std::clamp<int>(part->brightness, 0, 100);
  // Contrast 50 gives the tangent of 0.7854, just above 1, so cutting to a whole number leaves the
  // channel as it was. Contrast 0 gives slope 0, and the brightness alone decides.
  const double slope = std::tan(contrast * 0.015708);
  for (int &v : channel) {
    // Contrast 100 is taken apart because the tangent has no usable value there; every channel
    // becomes 255 at any brightness. Brightness 50 adds nothing, 60 adds 51 and 0 takes off 256.
    const int out = contrast >= 100 ? 255 : static_cast<int>(v * slope) + (brightness - 50) * 256 / 50;
    v = std::clamp(out, 0, 255);
  }
  return (static_cast<std::uint32_t>(channel[0]) << 16) | (static_cast<std::uint32_t>(channel[1]) << 8) |
         static_cast<std::uint32_t>(channel[2]);
}

// Carries the look of one grid theme to another while the target keeps its own value range, Cell
// Min, border and relief switch. The bins are not refreshed here; UpdateGridThemeBins does that.
int CopyGridThemeSettings(ThemeRecord *to, const ThemeRecord *from) {
  GridThemePart *part = GetGridPart(to);
  const GridThemePart *source = GetGridPart(from);
  if (!part || !source || source->inflections.size() < static_cast<std::size_t>(kGridMinInflections)) return 0;
  part->inflectionMethod = source->inflectionMethod <= 3 ? source->inflectionMethod : 0;
  // Method 3 keeps the source's values exactly, so the target's rounding is switched off.
  if (part->inflectionMethod == 3) to->roundTo = 0;
  const int count = static_cast<int>(source->inflections.size());
  part->inflections.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    GridInflection &in = part->inflections[static_cast<std::size_t>(i)];
    const GridInflection &from_ = source->inflections[static_cast<std::size_t>(i)];
    in.color = from_.color;
    in.percent = from_.percent;
    in.value = from_.value;
  }
  if (part->inflectionMethod == 0 || part->inflectionMethod == 1) {
    ChangeGridInflectionCount(part, count, to->roundTo);   // spread evenly over this grid
  } else {
    NormaliseGridInflections(part);   // by percent over this grid's range, or as values
  }
  // Interpolator settings pass only between themes that both have an interpolator. Parameters are
  // merged: a name found only in the target keeps its value.
  if (!part->interpolatorName.empty() && !source->interpolatorName.empty()) {
    part->interpolatorName = source->interpolatorName;
    part->interpolatorVersion = source->interpolatorVersion;
    for (const auto &[name, value] : source->interpolatorParameters) part->interpolatorParameters[name] = value;
  }
  part->contrast = source->contrast;
  part->brightness = source->brightness;
  to->alpha = from->alpha;
  part->grayscale = source->grayscale;
  part->reliefHorizontal = source->reliefHorizontal;
  part->reliefVertical = source->reliefVertical;
  part->reliefScale = source->reliefScale;
  return 1;
}

// Alpha 255 is 0 percent translucent and alpha 0 is 100 percent.
int GetGridTranslucency(const ThemeRecord *theme) {
  return theme ? static_cast<int>(std::lround((255 - theme->alpha) / 2.55)) : 0;
}

void SetGridTranslucency(ThemeRecord *theme, int percent) {
  if (!theme) return;
  percent = std::clamp(percent, 0, 100);
  // 50 percent is stored as alpha 128, which GetGridTranslucency reads back as 50. One percent is
  // 2.55 steps of alpha, so rounding never loses a whole percent.
  theme->alpha = static_cast<std::uint8_t>(std::lround(255 - percent * 2.55));
}

// Window 0 leaves the window words out. With prev the layer number and the stops are left out too,
// and only the display settings are written. Empty for a theme without a grid part.
std::string WriteGridDisplayClause(std::uintptr_t window, const ThemeRecord *theme, int layer, bool prev) {
  const GridThemePart *part = GetGridPart(theme);
  if (!part) return std::string();
  std::string s = "set map ";
  if (window) s += "window " + std::to_string(window) + " ";
  s += "layer ";
  s += prev ? std::string("prev ") : std::to_string(layer) + " ";
  if (!prev) {
    const bool percent = IsPercentMethod(part->inflectionMethod);
    s += "inflect " + std::to_string(part->inflections.size()) + " ";
    // These words tell how the numbers after each colour are to be read, so the same flag picks
    // the number below. Unlike the labels, it ignores whether the values are known.
    if (percent) s += "by percent ";
    s += "at ";
    for (const GridInflection &in : part->inflections) s += Rgb(in.color) + Number(percent ? in.percent : in.value);
    s += "round " + Number(theme->roundTo) + "# use " + std::to_string(part->inflectionMethod) + " # ";
  }
  s += "contrast " + std::to_string(part->contrast) + " brightness " + std::to_string(part->brightness) + " ";
  s += "alpha " + std::to_string(theme->alpha) + " ";
  s += std::string("grayscale ") + (part->grayscale ? "On" : "Off") + " relief " + (part->reliefOn ? "On" : "Off");
  return s;
}

// The angles are written as whole degrees, the scale with its fraction. Empty without a grid part
// or a table name.
std::string WriteReliefShadeStatement(const ThemeRecord *theme, const char *tableName) {
  const GridThemePart *part = GetGridPart(theme);
  if (!part || !tableName) return std::string();
  return std::string("relief shade grid ") + tableName + " horizontal " + std::to_string(std::lround(part->reliefHorizontal)) +
         " vertical " + std::to_string(std::lround(part->reliefVertical)) + " scale " + Number(part->reliefScale);
}

}  // namespace cv
