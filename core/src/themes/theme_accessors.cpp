// The accessor family of the theme record: single fields and their flag bits. Bin and
// expression accessors ignore an index outside the record (getters give zero).
#include <algorithm>
#include <cstring>

#include "windows/map/layer_styles.h"
#include "foundation/mbstring.h"
#include "themes/theme_record.h"
#include "foundation/units.h"

namespace cv {

namespace {

ThemeBin *BinAt(const ThemeRecord *theme, int i) {
  // The index rangeCount itself is accepted, so bins must hold rangeCount + 1 entries: with a
  // count of 5, indexes 0 to 5 pass and 6 gives null. The record comes in const but the bin goes
  // out writable, which lets getters and setters share this check.
  if (!theme || !theme->bins || i < 0 || i > theme->rangeCount) return nullptr;
  return &theme->bins[i];
}

ThemeExpr *ExprAt(const ThemeRecord *theme, int i) {
  // Unlike the bins, expressions end at exprCount - 1.
  if (!theme || !theme->exprs || i < 0 || i >= theme->exprCount) return nullptr;
  return &theme->exprs[i];
}

// Any nonzero value of on sets the bit, and the other bits of the word are kept, which matters
// because several accessors share one flag word.
void SetBit(std::uint32_t *word, std::uint32_t bit, int on) {
  if (on) *word |= bit;
  else *word &= ~bit;
}

int BinFlag(const ThemeRecord *theme, int i, std::uint32_t bit) {
  const ThemeBin *bin = BinAt(theme, i);
  return bin && (bin->binFlags & bit) ? 1 : 0;
}

}  // namespace

// A null theme gives -1 here rather than 0.
int GetThemeType(const ThemeRecord *theme) { return theme ? theme->themeType : -1; }

void SetLegendTitle(ThemeRecord *theme, const char *text, int explicitFlag) {
  if (!theme) return;
  // A null text is stored as an empty title. The explicit flag is set or cleared on each call,
  // independently of whether the text is empty.
  strcpyn(theme->legendTitle, text ? text : "", sizeof theme->legendTitle);
  SetBit(&theme->legendFlags, kLegendTitleExplicit, explicitFlag);
}

// The returned pointer leads into the record itself: the next SetLegendTitle changes the text
// under it, and it must not outlive the theme. A null theme gives an empty string and a flag of 0.
const char *GetLegendTitle(const ThemeRecord *theme, int *explicitFlag) {
  if (explicitFlag) *explicitFlag = theme && (theme->legendFlags & kLegendTitleExplicit) ? 1 : 0;
  return theme ? theme->legendTitle : "";
}

void SetLegendSubtitle(ThemeRecord *theme, const char *text, int explicitFlag) {
  if (!theme) return;
  strcpyn(theme->legendSubtitle, text ? text : "", sizeof theme->legendSubtitle);
  SetBit(&theme->legendFlags, kLegendSubtitleExplicit, explicitFlag);
}

const char *GetLegendSubtitle(const ThemeRecord *theme, int *explicitFlag) {
  if (explicitFlag) *explicitFlag = theme && (theme->legendFlags & kLegendSubtitleExplicit) ? 1 : 0;
  return theme ? theme->legendSubtitle : "";
}

// The font accessors copy whole structures. A null on either side makes the call do nothing, so a
// getter given a null theme leaves the caller's font as it was.
void SetLegendTitleFont(ThemeRecord *theme, const FontStyle *font) { if (theme && font) theme->legendTitleFont = *font; }
void SetLegendSubtitleFont(ThemeRecord *theme, const FontStyle *font) {
  if (theme && font) theme->legendSubtitleFont = *font;
}
void SetLegendRangeFont(ThemeRecord *theme, const FontStyle *font) { if (theme && font) theme->legendRangeFont = *font; }
void GetLegendTitleFont(const ThemeRecord *theme, FontStyle *font) { if (theme && font) *font = theme->legendTitleFont; }
void GetLegendSubtitleFont(const ThemeRecord *theme, FontStyle *font) {
  if (theme && font) *font = theme->legendSubtitleFont;
}
void GetLegendRangeFont(const ThemeRecord *theme, FontStyle *font) { if (theme && font) *font = theme->legendRangeFont; }

void SetLegendCount(ThemeRecord *theme, int on) { if (theme) SetBit(&theme->legendFlags, kLegendCounts, on); }
int GetLegendCount(const ThemeRecord *theme) { return theme && (theme->legendFlags & kLegendCounts) ? 1 : 0; }
// The counts flag can be set on a theme of any type, but it takes effect here only for ranges and
// values themes; GetLegendCount returns the bare flag.
int LegendShowsRowCounts(const ThemeRecord *theme) {
  return GetLegendCount(theme) && (theme->themeType == kThemeRanges || theme->themeType == kThemeValues) ? 1 : 0;
}
int GetLegendDisplay(const ThemeRecord *theme) { return theme && (theme->legendFlags & kLegendDisplayed) ? 1 : 0; }
void SetLegendStyleSize(ThemeRecord *theme, std::uint32_t size) { if (theme) theme->legendStyleSize = size; }
// A null theme reports style size 2, and the column getter below reports 1, so callers get usable
// numbers without a check of their own.
std::uint32_t GetLegendStyleSize(const ThemeRecord *theme) { return theme ? theme->legendStyleSize : 2; }
// A column count below 1 is dropped and the old one kept, whereas SetAlpha pulls its value into
// range: 300 becomes 255 and -5 becomes 0.
void SetLegendColumns(ThemeRecord *theme, int columns) { if (theme && columns >= 1) theme->legendColumns = columns; }
int GetLegendColumns(const ThemeRecord *theme) { return theme ? theme->legendColumns : 1; }
void SetAlpha(ThemeRecord *theme, int alpha) {
  if (theme) theme->alpha = static_cast<std::uint16_t>(std::clamp(alpha, 0, 255));
}
void ResetAlpha(ThemeRecord *theme) { if (theme) theme->alpha = 255; }

// ---- Bins -------------------------------------------------------------------------------

void SetThemeRangeLabel(ThemeRecord *theme, int i, const char *label, int userSet) {
  // Text and flag are written together: a call with userSet 0 replaces the label and also clears
  // the mark a previous call may have left.
  ThemeBin *bin = BinAt(theme, i);
  if (!bin) return;
  strcpyn(bin->label, label ? label : "", sizeof bin->label);
  SetBit(&bin->binFlags, kBinLabelSet, userSet);
}

// Points into the bin, so the text changes with the next SetThemeRangeLabel and is lost with the
// bins; GetBinLabelText gives a copy instead.
const char *GetThemeRangeLabel(const ThemeRecord *theme, int i, int *userSet) {
  const ThemeBin *bin = BinAt(theme, i);
  if (userSet) *userSet = bin && (bin->binFlags & kBinLabelSet) ? 1 : 0;
  return bin ? bin->label : "";
}

std::uint32_t SetBinShown(ThemeRecord *theme, int i, int shown) {
  ThemeBin *bin = BinAt(theme, i);
  if (!bin) return 0;
  SetBit(&bin->binFlags, kBinShown, shown);
  // Returns the bin's whole flag word after the change, not just the shown bit, so a hidden bin
  // can still give a nonzero result; compare against kBinShown or use GetBinShown.
  return bin->binFlags;
}

int GetBinShown(const ThemeRecord *theme, int i) { return BinFlag(theme, i, kBinShown); }
// The five getters from here on tell whether a style was given to the bin itself. SetBinStyles and
// SetRangeStyles turn these bits on as they store a style and have no path that turns them off.
int GetBinBrushSet(const ThemeRecord *theme, int i) { return BinFlag(theme, i, kBinBrushSet); }
int GetBinLinePenSet(const ThemeRecord *theme, int i) { return BinFlag(theme, i, kBinLinePenSet); }
int GetBinSymbolSet(const ThemeRecord *theme, int i) { return BinFlag(theme, i, kBinSymbolSet); }
int GetBinBorderPenSet(const ThemeRecord *theme, int i) { return BinFlag(theme, i, kBinBorderPenSet); }
int GetBinFontSet(const ThemeRecord *theme, int i) { return BinFlag(theme, i, kBinFontSet); }

int SetBinRangeNumber(ThemeRecord *theme, int i, double number) {
  ThemeBin *bin = BinAt(theme, i);
  if (!bin) return 0;
  // A bin with a single number keeps it in minValue and leaves maxValue zeroed. Both old values
  // are released first, since either may own memory, such as a text.
  FreeValue(&bin->minValue);
  FreeValue(&bin->maxValue);
  std::memset(&bin->maxValue, 0, sizeof bin->maxValue);
  return MakeValue(&bin->minValue, kTagFloat, number);
}

int GetBinRangeNumber(const ThemeRecord *theme, int i, double *number) {
  const ThemeBin *bin = BinAt(theme, i);
  // The output is zeroed before the bin is tested, so a bad index leaves 0 and not the caller's
  // old number. Only the lower value is read.
  if (number) *number = 0;
  return bin && number ? ValueToDouble(&bin->minValue, number) : 0;
}

int SetBinText(ThemeRecord *theme, int i, const char *text) {
  ThemeBin *bin = BinAt(theme, i);
  if (!bin) return 0;
  Value v{};
  // The new value is built before anything is released, so a failure here leaves the bin as it
  // was.
  if (!MakeValue(&v, kTagChar, text ? text : "")) return 0;
  FreeValue(&bin->minValue);
  FreeValue(&bin->maxValue);
  std::memset(&bin->maxValue, 0, sizeof bin->maxValue);
  // The plain assignment hands whatever v owns over to the bin, so v must not be freed afterwards.
  bin->minValue = v;
  return 1;
}

void GetBinText(const ThemeRecord *theme, int i, char *out, int size) {
  if (!out || size <= 0) return;
  // The buffer becomes an empty string first, which is what the caller sees for a bad index or a
  // bin without a value.
  out[0] = 0;
  const ThemeBin *bin = BinAt(theme, i);
  if (bin && bin->minValue.tag != kTagNone) ValueToText(&bin->minValue, out, size, -1);
}

int SetBinBounds(ThemeRecord *theme, int i, const Value *minValue, const Value *maxValue) {
  ThemeBin *bin = BinAt(theme, i);
  if (!bin || !minValue) return 0;
  Value low{}, high{};
  // Both bounds are duplicated before the old ones are released. The arguments may therefore point
  // at this bin's own values, and a failed copy changes nothing in the record.
  if (!DuplicateValue(&low, minValue)) return 0;
  // A missing or empty upper bound is allowed and leaves high zeroed. If copying it fails, the
  // finished copy of the lower bound has to be released, as nothing else owns it.
  if (maxValue && maxValue->tag != kTagNone && !DuplicateValue(&high, maxValue)) {
    FreeValue(&low);
    return 0;
  }
  FreeValue(&bin->minValue);
  FreeValue(&bin->maxValue);
  bin->minValue = low;
  bin->maxValue = high;
  return 1;
}

int GetBinBounds(const ThemeRecord *theme, int i, double *minValue, double *maxValue) {
  const ThemeBin *bin = BinAt(theme, i);
  if (minValue) *minValue = 0;
  if (maxValue) *maxValue = 0;
  if (!bin) return 0;
  int ok = 1;
  // An empty bound reads as 0 and still counts as success, so the result does not tell a bound of
  // 0 from no bound. A failed conversion of the lower bound does not stop the upper one from being
  // tried.
  if (minValue && bin->minValue.tag != kTagNone) ok &= ValueToDouble(&bin->minValue, minValue) ? 1 : 0;
  if (maxValue && bin->maxValue.tag != kTagNone) ok &= ValueToDouble(&bin->maxValue, maxValue) ? 1 : 0;
  return ok;
}

void GetBinLabelText(const ThemeRecord *theme, int i, char *out, int size) {
  if (!out || size <= 0) return;
  const ThemeBin *bin = BinAt(theme, i);
  // A copy that stays valid when the label changes later; a bad index gives an empty string.
  strcpyn(out, bin ? bin->label : "", static_cast<std::size_t>(size));
}

void SetBinStyles(ThemeRecord *theme, int i, const FontStyle *font, const BrushStyle *brush, const PenStyle *linePen,
                  const SymbolStyle *symbol, const PenStyle *borderPen) {
  ThemeBin *bin = BinAt(theme, i);
  if (!bin) return;
  // Only the font is handled here; the other four styles go through SetRangeStyles, which looks
  // the bin up again.
  if (font) {
    bin->styles.font = *font;
    bin->binFlags |= kBinFontSet;
  }
  SetRangeStyles(theme, i, brush, linePen, symbol, borderPen);
}

void GetBinStyles(const ThemeRecord *theme, int i, StyleSet *styles) {
  const ThemeBin *bin = BinAt(theme, i);
  if (!styles) return;
  // Unlike GetBaseStyles, a bad index gives a zeroed set, so the output is defined whenever styles
  // is not null.
  if (bin) *styles = bin->styles;
  else std::memset(styles, 0, sizeof *styles);
}

void SetRangeStyles(ThemeRecord *theme, int i, const BrushStyle *brush, const PenStyle *linePen,
                    const SymbolStyle *symbol, const PenStyle *borderPen) {
  ThemeBin *bin = BinAt(theme, i);
  if (!bin) return;
  // Each style and its bit change together, and a null pointer leaves both alone: passing only a
  // brush replaces the brush, sets kBinBrushSet and keeps the pens and the symbol.
  if (brush) {
    bin->styles.brush = *brush;
    bin->binFlags |= kBinBrushSet;
  }
  if (linePen) {
    bin->styles.linePen = *linePen;
    bin->binFlags |= kBinLinePenSet;
  }
  if (symbol) {
    bin->styles.symbol = *symbol;
    bin->binFlags |= kBinSymbolSet;
  }
  if (borderPen) {
    bin->styles.borderPen = *borderPen;
    bin->binFlags |= kBinBorderPenSet;
  }
}

void GetRangeStyles(const ThemeRecord *theme, int i, BrushStyle *brush, PenStyle *linePen, SymbolStyle *symbol,
                    PenStyle *borderPen) {
  // Reading through a local set gives the caller zeroed styles for a bad index, the same as
  // GetBinStyles.
  StyleSet s{};
  GetBinStyles(theme, i, &s);
  if (brush) *brush = s.brush;
  if (linePen) *linePen = s.linePen;
  if (symbol) *symbol = s.symbol;
  if (borderPen) *borderPen = s.borderPen;
}

void SetBaseStyles(ThemeRecord *theme, const BrushStyle *brush, const PenStyle *linePen, const SymbolStyle *symbol,
                   const PenStyle *borderPen, const FontStyle *font) {
  if (!theme) return;
  // Null arguments keep the present style. The base styles have no set bits of their own, in
  // contrast to those of the bins.
  if (brush) theme->baseStyles.brush = *brush;
  if (linePen) theme->baseStyles.linePen = *linePen;
  if (symbol) theme->baseStyles.symbol = *symbol;
  if (borderPen) theme->baseStyles.borderPen = *borderPen;
  if (font) theme->baseStyles.font = *font;
}

void GetBaseStyles(const ThemeRecord *theme, StyleSet *styles) {
  // With a null theme the output is not touched, so the caller must have filled it beforehand;
  // GetUseStyles below behaves the same way.
  if (theme && styles) *styles = theme->baseStyles;
}

void SetUseStyles(ThemeRecord *theme, const SymbolStyle *symbol, const PenStyle *pen, const BrushStyle *brush) {
  if (!theme) return;
  if (symbol) theme->useSymbol = *symbol;
  if (pen) theme->usePen = *pen;
  if (brush) theme->useBrush = *brush;
}

void GetUseStyles(const ThemeRecord *theme, SymbolStyle *symbol, PenStyle *pen, BrushStyle *brush) {
  if (!theme) return;
  if (symbol) *symbol = theme->useSymbol;
  if (pen) *pen = theme->usePen;
  if (brush) *brush = theme->useBrush;
}

// ---- Ignore value -----------------------------------------------------------------------

int SetIgnoreValue(ThemeRecord *theme, int set, const Value *value) {
  if (!theme) return 0;
  // Three cases clear the ignore value: set is 0, the pointer is null, or the value is empty.
  // Clearing counts as success, and it drops the flag with the value so the two stay in step.
  if (!set || !value || value->tag == kTagNone) {
    FreeValue(&theme->ignoreValue);
    std::memset(&theme->ignoreValue, 0, sizeof theme->ignoreValue);
    theme->rangeFlags &= ~kRangeIgnoreSet;
    return 1;
  }
  Value copy{};
  // Copying before releasing lets value point at the theme's own ignoreValue, and on failure the
  // old value and flag stay.
  if (!DuplicateValue(&copy, value)) return 0;
  FreeValue(&theme->ignoreValue);
  theme->ignoreValue = copy;
  theme->rangeFlags |= kRangeIgnoreSet;
  return 1;
}

int SetIgnoreNumber(ThemeRecord *theme, int set, double number) {
  // With set 0, v stays empty and SetIgnoreValue takes its clearing path. It stores a duplicate,
  // so v still belongs to this function and is freed on the way out.
  Value v{};
  if (set && !MakeValue(&v, kTagFloat, number)) return 0;
  const int ok = SetIgnoreValue(theme, set, &v);
  FreeValue(&v);
  return ok;
}

int SetIgnoreText(ThemeRecord *theme, int set, const char *text) {
  Value v{};
  // A null text with set on becomes an empty character value, which is a real value to ignore and
  // does not clear the setting.
  if (set && !MakeValue(&v, kTagChar, text ? text : "")) return 0;
  const int ok = SetIgnoreValue(theme, set, &v);
  FreeValue(&v);
  return ok;
}

int GetIgnoreSet(const ThemeRecord *theme) { return theme && (theme->rangeFlags & kRangeIgnoreSet) ? 1 : 0; }

int GetIgnoreNumber(const ThemeRecord *theme, double *number) {
  if (number) *number = 0;
  // 0 is returned when no value is set, when there is nowhere to put the number, and, through the
  // conversion below, when the value is no number.
  if (!GetIgnoreSet(theme) || !number) return 0;
  return ValueToDouble(&theme->ignoreValue, number);
}

void GetIgnoreText(const ThemeRecord *theme, char *out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (GetIgnoreSet(theme)) ValueToText(&theme->ignoreValue, out, size, -1);
}

// ---- Ranges and spread ------------------------------------------------------------------

void SetRangeMethod(ThemeRecord *theme, int method) { if (theme) theme->rangeMethod = static_cast<std::uint8_t>(method); }
// The method is kept in 8 bits, so only 0 to 255 come back as they were set.
int GetRangeMethod(const ThemeRecord *theme) { return theme ? theme->rangeMethod : 0; }
int GetRangeCount(const ThemeRecord *theme) { return theme ? theme->rangeCount : 0; }
void SetRoundTo(ThemeRecord *theme, double roundTo) { if (theme) theme->roundTo = roundTo; }
double GetRoundTo(const ThemeRecord *theme) { return theme ? theme->roundTo : 0; }

void SetSpread(ThemeRecord *theme, int useWhat, int spreadBy, int inflect, int spreadAt) {
  if (!theme) return;
  // useWhat and spreadBy are stored as bytes and must lie in 0 to 255. The inflection bit shares
  // spreadFlags with the values flag, which SetBit preserves, and spreadAt is stored even when
  // inflect is 0.
  theme->useWhat = static_cast<std::uint8_t>(useWhat);
  theme->spreadBy = static_cast<std::uint8_t>(spreadBy);
  SetBit(&theme->spreadFlags, kSpreadInflect, inflect);
  theme->spreadAt = spreadAt;
}

void GetSpread(const ThemeRecord *theme, int *useWhat, int *spreadBy, int *inflect, int *spreadAt) {
  // A null theme leaves all four outputs unwritten, so they should be initialised by the caller.
  if (!theme) return;
  if (useWhat) *useWhat = theme->useWhat;
  if (spreadBy) *spreadBy = theme->spreadBy;
  if (inflect) *inflect = (theme->spreadFlags & kSpreadInflect) ? 1 : 0;
  if (spreadAt) *spreadAt = theme->spreadAt;
}

void SetValuesFlag(ThemeRecord *theme, int on) { if (theme) SetBit(&theme->spreadFlags, kSpreadValuesFlag, on); }
int GetValuesFlag(const ThemeRecord *theme) { return theme && (theme->spreadFlags & kSpreadValuesFlag) ? 1 : 0; }

// ---- Charts, graduated symbols and dot density ------------------------------------------

void SetGraduatedSymbol(ThemeRecord *theme, const SymbolStyle *symbol) {
  if (theme && symbol) theme->graduatedSymbol = *symbol;
}
void GetGraduatedSymbol(const ThemeRecord *theme, SymbolStyle *symbol) {
  if (theme && symbol) *symbol = theme->graduatedSymbol;
}

void SetInflectSymbol(ThemeRecord *theme, const SymbolStyle *symbol, int on) {
  if (!theme) return;
  // A null symbol makes the call a pure switch that keeps the stored symbol. The switch sits in
  // rangeFlags next to the bit for the ignore value.
  if (symbol) theme->inflectSymbol = *symbol;
  SetBit(&theme->rangeFlags, kRangeInflectNegative, on);
}

int GetInflectSymbol(const ThemeRecord *theme, SymbolStyle *symbol) {
  if (!theme) return 0;
  if (symbol) *symbol = theme->inflectSymbol;
  return (theme->rangeFlags & kRangeInflectNegative) ? 1 : 0;
}

void SetGraduation(ThemeRecord *theme, int graduation, int method) {
  if (!theme) return;
  // The old field is masked out before the new one is put in, or bits of both would mix. Two bits
  // starting at bit 7 hold the graduation, so 0 to 3 fit and 2 is stored as 0x100.
  theme->chartFlags = (theme->chartFlags & ~kChartGraduationMask) | ((static_cast<std::uint32_t>(graduation) & 3u) << 7);
  theme->graduationMethod = static_cast<std::uint8_t>(method);
}

void GetGraduation(const ThemeRecord *theme, int *graduation, int *method) {
  if (!theme) return;
  if (graduation) *graduation = static_cast<int>((theme->chartFlags & kChartGraduationMask) >> 7);
  if (method) *method = theme->graduationMethod;
}

void SetGraduatedMaxValue(ThemeRecord *theme, double value) { if (theme) theme->graduatedMaxValue = value; }
double GetGraduatedMaxValue(const ThemeRecord *theme) { return theme ? theme->graduatedMaxValue : 0; }
void SetChartBorderPen(ThemeRecord *theme, const PenStyle *pen) { if (theme && pen) theme->chartBorderPen = *pen; }
void GetChartBorderPen(const ThemeRecord *theme, PenStyle *pen) { if (theme && pen) *pen = theme->chartBorderPen; }
void SetPieAngle(ThemeRecord *theme, int angle) { if (theme) theme->pieAngle = static_cast<std::uint16_t>(angle); }
int GetPieAngle(const ThemeRecord *theme) { return theme ? theme->pieAngle : 0; }

void SetChartPosition(ThemeRecord *theme, int horizontal, int vertical) {
  if (!theme) return;
  // Horizontal takes bits 0 and 1, vertical bits 2 and 3, each 0 to 3: horizontal 1 with vertical
  // 2 gives 1 + 8 = 9. The rest of chartFlags is kept.
  theme->chartFlags = (theme->chartFlags & ~(kChartHorizontalMask | kChartVerticalMask)) |
                      (static_cast<std::uint32_t>(horizontal) & 3u) | ((static_cast<std::uint32_t>(vertical) & 3u) << 2);
}

void GetChartPosition(const ThemeRecord *theme, int *horizontal, int *vertical) {
  if (!theme) return;
  if (horizontal) *horizontal = static_cast<int>(theme->chartFlags & 3u);
  if (vertical) *vertical = static_cast<int>((theme->chartFlags >> 2) & 3u);
}

void SetHalfPie(ThemeRecord *theme, int on) { if (theme) SetBit(&theme->chartFlags, kChartHalfPie, on); }
int GetHalfPie(const ThemeRecord *theme) { return theme && (theme->chartFlags & kChartHalfPie) ? 1 : 0; }
void SetStackedBars(ThemeRecord *theme, int on) { if (theme) SetBit(&theme->chartFlags, kChartStacked, on); }
int GetStackedBars(const ThemeRecord *theme) { return theme && (theme->chartFlags & kChartStacked) ? 1 : 0; }
void SetChartFlag9(ThemeRecord *theme, int on) { if (theme) SetBit(&theme->chartFlags, kChartClockwise, on); }
int GetChartFlag9(const ThemeRecord *theme) { return theme && (theme->chartFlags & kChartClockwise) ? 1 : 0; }
void SetSelectionOnly(ThemeRecord *theme, int on) { if (theme) SetBit(&theme->chartFlags, kChartSelectionOnly, on); }

void SetBarFrame(ThemeRecord *theme, const BrushStyle *brush, int on) {
  if (!theme) return;
  // The brush is stored even while the frame is off, and a null brush changes only the switch.
  if (brush) theme->barFrameBrush = *brush;
  SetBit(&theme->chartFlags, kChartBarFrame, on);
}

int GetBarFrame(const ThemeRecord *theme, BrushStyle *brush) {
  if (!theme) return 0;
  if (brush) *brush = theme->barFrameBrush;
  return (theme->chartFlags & kChartBarFrame) ? 1 : 0;
}

void SetExprStyle(ThemeRecord *theme, int i, const BrushStyle *brush) {
  ThemeExpr *e = ExprAt(theme, i);
  if (e && brush) e->brush = *brush;
}

void GetExprStyle(const ThemeRecord *theme, int i, BrushStyle *brush) {
  const ThemeExpr *e = ExprAt(theme, i);
  if (!brush) return;
  if (e) *brush = e->brush;
  else std::memset(brush, 0, sizeof *brush);
}

int GetExprCount(const ThemeRecord *theme) { return theme ? theme->exprCount : 0; }

// A new size unit carries the reference value of the unit context over into it.
static void ChangeSizeUnit(ThemeRecord *theme, int unit) {
  // The start value stands if the conversion writes nothing. sizeUnit is the unit converted from,
  // so it may only be replaced after the call.
  double converted = theme->unitRefValue;
  ConvertUnits(&converted, unit, theme->unitRefValue, theme->sizeUnit);
  theme->unitRefValue = converted;
  theme->sizeUnit = static_cast<std::uint16_t>(unit);
}

void SetBarWidth(ThemeRecord *theme, double width, int unit) {
  if (!theme) return;
  // One unit covers barWidth and chartMaxSize alike: both getters report sizeUnit, whichever
  // setter ran last.
  ChangeSizeUnit(theme, unit);
  theme->barWidth = width;
}

double GetBarWidth(const ThemeRecord *theme, int *unit) {
  if (unit) *unit = theme ? theme->sizeUnit : 0;
  return theme ? theme->barWidth : 0;
}

void SetChartMaxSize(ThemeRecord *theme, double size, int unit) {
  // The unit changes before the size is stored, and size is taken as already expressed in it.
  if (!theme) return;
  ChangeSizeUnit(theme, unit);
  theme->chartMaxSize = size;
}

double GetChartMaxSize(const ThemeRecord *theme, int *unit) {
  if (unit) *unit = theme ? theme->sizeUnit : 0;
  return theme ? theme->chartMaxSize : 0;
}

void SetDotValue(ThemeRecord *theme, double value) { if (theme) theme->dotValue = value; }
double GetDotValue(const ThemeRecord *theme) { return theme ? theme->dotValue : 0; }
void SetDotShape(ThemeRecord *theme, int shape) { if (theme) theme->dotShape = static_cast<std::uint16_t>(shape); }
int GetDotShape(const ThemeRecord *theme) { return theme ? theme->dotShape : 0; }
void SetDotSize(ThemeRecord *theme, std::uint32_t size) { if (theme) theme->dotSize = size; }
std::uint32_t GetDotSize(const ThemeRecord *theme) { return theme ? theme->dotSize : 0; }
void SetDotColor(ThemeRecord *theme, std::uint32_t color) { if (theme) theme->dotColor = color; }
std::uint32_t GetDotColor(const ThemeRecord *theme) { return theme ? theme->dotColor : 0; }

void SetUnitContext(ThemeRecord *theme, double refValue, int refUnit, int sizeUnit) {
  if (!theme) return;
  // Stores the three as given, without converting; refValue should already be in sizeUnit, because
  // ChangeSizeUnit later converts it from that unit.
  theme->unitRefValue = refValue;
  theme->refUnit = static_cast<std::uint16_t>(refUnit);
  theme->sizeUnit = static_cast<std::uint16_t>(sizeUnit);
}

void GetUnitContext(const ThemeRecord *theme, double *refValue, int *refUnit, int *sizeUnit) {
  if (!theme) return;
  if (refValue) *refValue = theme->unitRefValue;
  if (refUnit) *refUnit = theme->refUnit;
  if (sizeUnit) *sizeUnit = theme->sizeUnit;
}

// ---- Table, apply, templates ------------------------------------------------------------

int GetObjectKind(const ThemeRecord *theme) {
  if (!theme) return 0;
  // A stored kind wins. When it is 0 the table is asked on every call, and the answer is not kept
  // because the record is const here.
  if (theme->objectKind) return theme->objectKind;
  return theme->baseTable ? GetDominantObjectKind(theme->baseTable) : 0;
}

void SetBaseTable(ThemeRecord *theme, TableRecord *table) {
  if (!theme) return;
  theme->baseTable = table;
  // The kind is worked out anew with each table, so that of the former table cannot linger; a null
  // table resets it to 0. The former table is not released here, as the theme only points to it.
  theme->objectKind = static_cast<std::uint8_t>(table ? GetDominantObjectKind(table) : 0);
}

TableRecord *GetBaseTable(const ThemeRecord *theme) { return theme ? theme->baseTable : nullptr; }
void SetApplyWhat(ThemeRecord *theme, int applyWhat) { if (theme) theme->applyWhat = static_cast<std::uint8_t>(applyWhat); }
int GetApplyWhat(const ThemeRecord *theme) { return theme ? theme->applyWhat : 0; }
void SetTemplateFlags(ThemeRecord *theme, int useTemplateValues) {
  if (theme) theme->useTemplateValues = static_cast<std::uint16_t>(useTemplateValues ? 1 : 0);
}
int GetHasTemplateValues(const ThemeRecord *theme) { return theme ? theme->hasTemplateValues : 0; }
int GetUseTemplateValues(const ThemeRecord *theme) { return theme ? theme->useTemplateValues : 0; }
int GetTemplateValuesNumeric(const ThemeRecord *theme) { return theme ? theme->templateValuesNumeric : 0; }
void SetDefaultRequests(ThemeRecord *theme, int saveAsDefault, int clearDefault) {
  if (!theme) return;
  // Both requests are written on every call, so asking for one with the other at 0 withdraws an
  // earlier request for that other.
  theme->saveAsDefaultTheme = static_cast<std::uint16_t>(saveAsDefault ? 1 : 0);
  theme->clearDefaultThemeFlag = static_cast<std::uint16_t>(clearDefault ? 1 : 0);
}

int GetStyleReplace(const ThemeRecord *theme) {
  // Themes of other types report 0 whatever the field holds.
  if (!theme || (theme->themeType != kThemeRanges && theme->themeType != kThemeValues)) return 0;
  return theme->styleReplace;
}

bool IsApplyPlain(const ThemeRecord *theme) {
  if (!theme || (theme->themeType != kThemeRanges && theme->themeType != kThemeValues)) return false;
  return theme->applyWhat == 1 || theme->applyWhat == 4 || theme->applyWhat == 15;
}

// ---- Expressions ------------------------------------------------------------------------

int SetThemeExpr(ThemeRecord *theme, int i, MemHandle code, const char *sourceText) {
  ThemeExpr *e = ExprAt(theme, i);
  if (!e) {
    // This function takes over code in every outcome, including a bad index or a failed
    // allocation, so the caller must not free or reuse the handle after the call.
    ffree2(&code);
    return 0;
  }
  MemHandle text = nullptr;
  if (sourceText) {
    // One more byte for the terminating zero, which the copy below includes.
    const std::size_t n = std::strlen(sourceText) + 1;
    if (!AllocHandle(static_cast<std::uint32_t>(n), &text, nullptr)) {
      ffree2(&code);
      return 0;
    }
    std::memcpy(text, sourceText, n);
  }
  // The old handles go only once the new text exists, so a failed allocation keeps the old
  // expression. This also lets sourceText point at the slot's present text, but code must not be
  // the handle the slot already holds, since that one is freed here.
  ffree2(&e->code);
  ffree2(&e->sourceText);
  e->code = code;
  // Without a source text the slot's text becomes null; the old one is not kept beside the new
  // code.
  e->sourceText = text;
  return 1;
}

bool HasExpression(const ThemeRecord *theme, int i) {
  const ThemeExpr *e = ExprAt(theme, i);
  return e && e->code;
}

MemHandle GetExpressionHandle(const ThemeRecord *theme, int i) {
  const ThemeExpr *e = ExprAt(theme, i);
  // The handle still belongs to the theme: the caller must not free it, and the next successful
  // SetThemeExpr on this index does.
  return e ? e->code : nullptr;
}

const char *GetThemeExprSource(const ThemeRecord *theme, int i) {
  const ThemeExpr *e = ExprAt(theme, i);
  // An expression without a source text gives null, not an empty string as the label getters do,
  // so the result needs a test before use.
  return e && e->sourceText ? static_cast<const char *>(e->sourceText) : nullptr;
}

}  // namespace cv
