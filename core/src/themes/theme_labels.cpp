// Range labels and legend text of themes: automatic titles and labels, the printing of
// range bounds, and the texts of range keys.
#include "themes/theme_labels.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "themes/chart_objects.h"
#include "themes/theme_ranges.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Builds the legend of a theme from its type, bins and expressions, and carries a user's legend
// choices from one theme to another. RefreshThemeLegend runs the steps in a needed order: swatch
// flags, then the sample bins, then title and labels, which are written into those bins. The
// explicit flags of title and subtitle and kBinLabelSet on a bin mark texts a user gave; automatic
// writing mostly passes over them unless forced. Ranges and values count from bin 1, with bin 0
// for all other rows. The copying functions at the end move the marked texts over together with
// fonts and order.
constexpr int kLabelChars = kThemeLabelSize - 1;   // 80

bool IsNumberKind(unsigned tag) {
  return tag == kTagDecimal || tag == kTagFloat || tag == kTagSmallInt || tag == kTagInteger || tag == kTagLargeInt;
}

bool IsTextKind(unsigned tag) {
  return tag == kTagChar || tag == kTagBorrowedString || tag == kTagFixedChar || tag == kTagAlias ||
         tag == kTagBorrowedAlias;
}

// The text of expression i: its stored source, else the code written back as text.
std::string ExpressionText(const ThemeRecord *theme, int i, unsigned *type) {
  if (type) *type = 0;
  const void *code = GetExpressionHandle(theme, i);
  char buffer[kExprTextArea] = "";
  unsigned resultType = 0;
  int width = 0;
  // The code is converted even when a stored source will be returned, because the result type
  // comes from this conversion alone. A failed conversion empties the buffer, so that no partial
  // text is returned.
  if (code && !ExpressionToText(static_cast<const ExpressionCode *>(code), &resultType, &width, buffer, sizeof buffer, 0))
    buffer[0] = 0;
  if (type) *type = resultType;
  const char *source = GetThemeExprSource(theme, i);
  return source ? std::string(source) : std::string(buffer);
}

// Clearing the bit marks the label as automatic, so a later refresh may replace it. Text too long
// for the label is cut.
void SetLabel(ThemeBin *bin, const std::string &text) {
  strcpyn(bin->label, text.c_str(), sizeof bin->label);
  bin->binFlags &= ~kBinLabelSet;
}

bool MayWrite(const ThemeBin *bin, int force) { return force || !(bin->binFlags & kBinLabelSet); }

// The symbol size of a graduated legend's sample, a fraction of the At Value (negative for
// the inflected samples): the size the map gives a symbol of that value, clamped as the map
// clamps it, so that the legend and the map agree whatever the way of varying the size. A
// theme without an At Value yet (a template's) shows the fractions all the same.
std::int16_t GraduatedSampleSize(const ThemeRecord *theme, const SymbolStyle &symbol, double fraction) {
  const std::int32_t size = GraduatedSizeForRatio(theme, fraction);
  const std::int32_t most = std::max<std::int32_t>(48, symbol.pointSize);
  // The limit is 48, or the symbol's own size if that is larger. With a 24 point symbol a computed
  // 60 becomes 48; with a 72 point symbol it stays 60; a computed 1 becomes 2.
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(size, 2, most));
}

// Shares of the At Value, largest first: for 200 the samples are 200, 100 and 20.
constexpr double kSamples[3] = {1.0, 0.5, 0.1};

}  // namespace

// Finds the most significant digits that one of the theme's numbers needs, so that its labels
// share one precision: bounds of 7 and 12.5 give 3. The cap of 15 is what a double holds reliably
// in decimal.
int RangeLabelPrecision(const ThemeRecord *theme) {
  if (!theme) return 0;
  int p = 0;
  switch (theme->themeType) {
    case kThemeRanges:
    case kThemeValues:
      // The first bin's lower bound decides for the whole theme. When it is not a number the
      // precision stays 0.
      if (theme->bins && theme->rangeCount >= 1 && IsNumberKind(theme->bins[1].minValue.tag)) {
        for (int i = 1; i <= theme->rangeCount; ++i) {
          double d = 0;
          if (ValueToDouble(&theme->bins[i].minValue, &d)) p = std::max(p, CountSignificantDigits(d));
          if (theme->bins[i].maxValue.tag != kTagNone && ValueToDouble(&theme->bins[i].maxValue, &d))
            p = std::max(p, CountSignificantDigits(d));
        }
      }
      break;
    case kThemeBar:
    case kThemePie:
    case kThemeGraduated: p = CountSignificantDigits(theme->graduatedMaxValue); break;
    case kThemeDensity: p = CountSignificantDigits(theme->dotValue); break;
    default: break;
  }
  return std::min(p, 15);
}

bool NeedsExponentFormat(const ThemeRecord *theme) {
  if (!theme) return false;
  double v = 0;
  switch (theme->themeType) {
    case kThemeRanges:
      // For ranges only the upper bound of the last bin is looked at.
      if (!theme->bins || theme->rangeCount < 1) return false;
      if (!ValueToDouble(&theme->bins[theme->rangeCount].maxValue, &v)) return false;
      break;
    case kThemeBar:
    case kThemePie:
    case kThemeGraduated: v = theme->graduatedMaxValue; break;
    case kThemeDensity: v = theme->dotValue; break;
    default: return false;
  }
  // Zero has no logarithm and needs no exponent.
  if (v == 0) return false;
  // True for very large and very small sizes alike: 2500000000 has a logarithm of about 9.4 and
  // 0.0000000002 one of about -9.7, while 0.002 gives about -2.7 and is printed plainly.
  return std::fabs(std::log10(std::fabs(v))) >= 9;
}

TimeRec SecondsToTime(double seconds) {
  // An hour of -1 marks an empty time, which is the result for negative seconds.
  TimeRec t{0, 0, 0, -1};
  if (seconds < 0) return t;
  double whole = std::floor(seconds);
  long ms = std::lround((seconds - whole) * 1000.0);
  // Rounding the fraction can reach a full second: 59.9996 gives 1000 ms, which is carried over to
  // make 0:01:00.000 instead of an impossible millisecond count.
  if (ms >= 1000) {
    ms -= 1000;
    whole += 1;
  }
  // Whole days are dropped, so 86400 becomes 0:00:00 and 90000 becomes 1:00:00.
  const long s = static_cast<long>(std::fmod(whole, 86400.0));
  t.milliseconds = static_cast<std::uint16_t>(ms);
  t.hour = static_cast<std::int8_t>(s / 3600);
  t.minute = static_cast<std::uint8_t>((s / 60) % 60);
  t.second = static_cast<std::uint8_t>(s % 60);
  return t;
}

void AddMillisToPattern(const char *pattern, char *out, int size) {
  if (!out || size <= 0) return;
  const char *p = pattern ? pattern : "";
  // A pattern that already shows fractions, or has no seconds to attach them to, is copied as it
  // is.
  if (std::strchr(p, 'f') || !std::strchr(p, 's')) {
    strcpyn(out, p, static_cast<std::size_t>(size));
    return;
  }
  const char *s = std::strchr(p, 's');
  while (*s == 's') ++s;
  const int head = static_cast<int>(s - p);
  // The fraction goes right after the run of s, before what follows: "HH:mm:ss tt" becomes
  // "HH:mm:ss.fff tt" where the decimal symbol is a point.
  std::snprintf(out, static_cast<std::size_t>(size), "%.*s%cfff%s", head, p, GetDecimalSymbol(), s);
}

// Writes a bound as the user reads it, in local form. Precision matters only for the exponent
// form; plain decimals and floats get nine significant digits, and integer kinds go through the
// general conversion at the end.
void FormatRangeBound(const Value *value, double step, char *buffer, int size, int precision, int exponent) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  if (!value) return;
  if (value->tag == kTagDecimal || value->tag == kTagFloat) {
    double d = 0;
    ValueToDouble(value, &d);
    // The e format counts digits after the point, hence one less than the precision: 2510000000
    // with precision 3 prints as 2.51e+09 before localizing.
    if (exponent) std::snprintf(buffer, static_cast<std::size_t>(size), "%.*e", std::max(precision - 1, 0), d);
    else std::snprintf(buffer, static_cast<std::size_t>(size), "%.*g", 9, d);
    LocalizeNumberText(buffer, size);
    return;
  }
  if (value->tag == kTagTime && value->u.time.hour >= 0) {
    // Rounding is done on the total seconds, so it carries into minutes and hours. If it reaches
    // 86400, SecondsToTime wraps it to midnight.
    const TimeRec t = SecondsToTime(RoundToMultiple(TimeToSeconds(&value->u.time), step));
    char pattern[64] = "", withMillis[80] = "";
    GetTimeFormatPattern(1, pattern, sizeof pattern);
    // Milliseconds are shown only for unrounded times; with a step the plain pattern is used.
    if (step == 0) AddMillisToPattern(pattern, withMillis, sizeof withMillis);
    else strcpyn(withMillis, pattern, sizeof withMillis);
    FormatTimeMillis(buffer, size, &t, withMillis);
    return;
  }
  ValueToTextCore(value, buffer, size, -1, 1);
}

void FormatRangeBoundDouble(double number, double step, int precision, char *buffer, int size, int exponent) {
  Value v{};
  MakeValue(&v, kTagFloat, number);
  FormatRangeBound(&v, step, buffer, size, precision, exponent);
}

// Writes a value in a form independent of locale, unlike FormatRangeBound: text in quotes, dates
// and times as plain numbers, logicals as 1 or 0.
void ValueToRangeText(const Value *value, char *buffer, int size) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  if (!value) return;
  const unsigned tag = value->tag;
  if (IsTextKind(tag)) {
    char text[1024] = "";
    ValueToText(value, text, sizeof text, -1);
    std::string quoted = "\"";
    for (const char *p = text; *p; ++p) {
      // A quote inside the text is doubled so that it does not end the string: 5" pipe becomes
      // "5"" pipe".
      if (*p == '"') quoted += '"';
      quoted += *p;
    }
    quoted += '"';
    strcpyn(buffer, quoted.c_str(), static_cast<std::size_t>(size));
    return;
  }
  switch (tag) {
    case kTagDate: {
      const DateRec &d = value->u.date;
      // Year, month and day become the digits of one number: 9 March 2024 gives 20240309.
      std::snprintf(buffer, static_cast<std::size_t>(size), "%ld", static_cast<long>(d.year) * 10000L + d.month * 100L + d.day);
      return;
    }
    case kTagTime:
      std::snprintf(buffer, static_cast<std::size_t>(size), "%ld", static_cast<long>(TimeToNumber(&value->u.time)));
      return;
    case kTagDateTime: {
      const DateRec &d = value->u.dateTime.date;
      const std::int64_t date = static_cast<std::int64_t>(d.year) * 10000 + d.month * 100 + d.day;
      // The date is moved up by nine decimal digits to leave room for the time's number, so 9
      // March 2024 starts from 20240309000000000. This needs 64 bits.
      const std::int64_t n = date * 1000000000LL + TimeToNumber(&value->u.dateTime.time);
      std::snprintf(buffer, static_cast<std::size_t>(size), "%" PRId64, n);
      return;
    }
    case kTagLogical: strcpyn(buffer, value->u.logical ? "1" : "0", static_cast<std::size_t>(size)); return;
    case kTagDecimal:
    case kTagFloat: {
      double d = 0;
      ValueToRangeNumber(value, &d);
      // Fifteen digits and no localizing, so the number keeps more detail than its label shows.
      std::snprintf(buffer, static_cast<std::size_t>(size), "%.*g", 15, d);
      return;
    }
    default: ValueToText(value, buffer, size, -1); return;
  }
}

void SetAutoLegendTitle(ThemeRecord *theme) {
  if (!theme) return;
  const std::string table = theme->baseTable ? std::string(theme->baseTable->name) : std::string();
  std::string title;
  switch (theme->themeType) {
    case kThemeBar: title = ExpandResText(kMsgBarTitle, {table}); break;
    case kThemePie: title = ExpandResText(kMsgPieTitle, {table}); break;
    // Titles other than bar and pie also name the first expression. Without a base table the
    // table's name is simply empty.
    default: title = ExpandResText(kMsgAutoTitle, {table, ExpressionText(theme, 0, nullptr)}); break;
  }
  strcpyn(theme->legendTitle, title.c_str(), sizeof theme->legendTitle);
  theme->legendFlags &= ~kLegendTitleExplicit;
}

// Writes labels by theme type, skipping those a user gave unless force is set. A few branches
// write regardless of that mark, as noted there.
void SetAutoRangeLabels(ThemeRecord *theme, int force) {
  if (!theme || !theme->bins) return;
  const int p = RangeLabelPrecision(theme);
  const int e = NeedsExponentFormat(theme) ? 1 : 0;
  ThemeBin *bins = theme->bins;
  switch (theme->themeType) {
    case kThemeRanges: {
      if (MayWrite(&bins[0], force)) SetLabel(&bins[0], LoadResString(kMsgAllOthers));
      for (int i = 1; i <= theme->rangeCount; ++i) {
        if (!MayWrite(&bins[i], force)) continue;
        char low[37] = "", high[37] = "";
        FormatRangeBound(&bins[i].minValue, theme->roundTo, low, sizeof low, p, e);
        FormatRangeBound(&bins[i].maxValue, theme->roundTo, high, sizeof high, p, e);
        SetLabel(&bins[i], (std::string(low) + " " + LoadResString(kMsgRangeTo) + " " + high).substr(0, kLabelChars));
      }
      break;
    }
    case kThemeBar:
    case kThemePie:
      for (int i = 0; i < theme->exprCount && i + 1 <= theme->rangeCount; ++i) {
        // Expression i belongs to bin i + 1. One with neither code nor source is passed over, and
        // its bin is not marked as shown.
        if (!HasExpression(theme, i) && !GetThemeExprSource(theme, i)) continue;
        if (MayWrite(&bins[i + 1], force)) SetLabel(&bins[i + 1], ExpressionText(theme, i, nullptr));
        bins[i + 1].binFlags |= kBinShown;
      }
      break;
    case kThemeGraduated: {
      int graduation = 0;
      GetGraduation(theme, &graduation, nullptr);
      if (!graduation) {
        // A single symbol has no value to name, so its label is emptied even if a user had set it.
        if (theme->rangeCount >= 1) SetLabel(&bins[1], "");
        break;
      }
      // With too few bins the layout below would index past the end; SetGraduatedLegendBins sizes
      // them first during a refresh.
      if (theme->rangeCount < kThemeGraduatedBins) break;
      // Negatives fill bins 1 to 3 and positives run back from the last bin, so values rise
      // through the bins: for an At Value of 200, -200, -100, -20, then 20, 100, 200.
      for (int k = 0; k < 3; ++k) {
        const double sample = kSamples[k] * theme->graduatedMaxValue;
        ThemeBin &negative = bins[1 + k];
        ThemeBin &positive = bins[kThemeGraduatedBins - k];
        char text[20] = "";
        // The old value is released before it is overwritten. The sample value is replaced even
        // when the user's label stays.
        FreeValue(&negative.minValue);
        MakeValue(&negative.minValue, kTagFloat, -sample);
        if (MayWrite(&negative, force)) {
          FormatRangeBoundDouble(-sample, theme->roundTo, p, text, sizeof text, e);
          SetLabel(&negative, text);
        }
        FreeValue(&positive.minValue);
        MakeValue(&positive.minValue, kTagFloat, sample);
        if (MayWrite(&positive, force)) {
          FormatRangeBoundDouble(sample, theme->roundTo, p, text, sizeof text, e);
          SetLabel(&positive, text);
        }
      }
      break;
    }
    case kThemeDensity:
      if (MayWrite(&bins[0], force)) {
        char text[20] = "";
        FormatRangeBoundDouble(theme->dotValue, theme->roundTo, 9, text, sizeof text, e);
        SetLabel(&bins[0], std::string(LoadResString(kMsgDotValue)) + " " + text);
      }
      bins[0].binFlags |= kBinShown;
      break;
    case kThemeValues: {
      if (MayWrite(&bins[0], force)) SetLabel(&bins[0], LoadResString(kMsgAllOthers));
      unsigned type = 0;
      const std::string expression = ExpressionText(theme, 0, &type);
      for (int i = 1; i <= theme->rangeCount; ++i) {
        // The type of the expression counts as well as that of the value, so a truth value stored
        // as a number is also labelled by the expression. For Sales > 100 the true bin reads
        // "(Sales > 100)", and the false bin has the prefix before it.
        if (bins[i].minValue.tag == kTagLogical || type == kTagLogical) {
          // A logical value names the expression, whatever the custom bit says.
          const bool truth = bins[i].minValue.tag == kTagLogical ? bins[i].minValue.u.logical != 0
                                                                 : ValueIsNonZero(&bins[i].minValue) != 0;
          const std::string text = truth ? "(" + expression + ")"
                                         : std::string(LoadResString(kMsgFalsePrefix)) + " (" + expression + ")";
          SetLabel(&bins[i], text.substr(0, kLabelChars));
          continue;
        }
        if (!MayWrite(&bins[i], force)) continue;
        char text[kThemeLabelSize] = "";
        FormatRangeBound(&bins[i].minValue, theme->roundTo, text, sizeof text, p, e);
        SetLabel(&bins[i], text);
      }
      break;
    }
    default: break;
  }
}

// Title, subtitle and labels are judged separately, so a user's title can stay while the labels
// are renewed. The automatic subtitle is empty.
void UpdateAutoLegendText(ThemeRecord *theme, int force) {
  if (!theme) return;
  if (force || !(theme->legendFlags & kLegendTitleExplicit)) SetAutoLegendTitle(theme);
  if (force || !(theme->legendFlags & kLegendSubtitleExplicit)) {
    theme->legendSubtitle[0] = 0;
    theme->legendFlags &= ~kLegendSubtitleExplicit;
  }
  SetAutoRangeLabels(theme, force);
}

void SetGraduatedLegendBins(ThemeRecord *theme) {
  if (!theme) return;
  if (theme->themeType == kThemeDensity) {
    // Density uses bin 0 alone. A failed resize returns here before the bins are touched.
    if (theme->rangeCount != 0 && !ResizeThemeBins(theme, 0)) return;
    theme->bins[0].binFlags |= kBinShown;
    return;
  }
  if (theme->themeType != kThemeGraduated) return;
  int graduation = 0;
  GetGraduation(theme, &graduation, nullptr);
  // Without graduation one bin shows the symbol as it is; with it there is room for samples of
  // both signs.
  const int want = graduation ? kThemeGraduatedBins : 1;
  if (theme->rangeCount != want && !ResizeThemeBins(theme, want)) return;
  ThemeBin *bins = theme->bins;
  bins[0].binFlags &= ~kBinShown;
  if (!graduation) {
    bins[1].styles.symbol = theme->graduatedSymbol;
    bins[1].binFlags |= kBinShown | kBinSymbolSet;
    return;
  }
  const bool negatives = (theme->rangeFlags & kRangeInflectNegative) != 0;
  for (int k = 0; k < 3; ++k) {
    ThemeBin &negative = bins[1 + k];
    negative.styles.symbol = theme->inflectSymbol;
    negative.styles.symbol.pointSize = GraduatedSampleSize(theme, theme->inflectSymbol, -kSamples[k]);
    negative.binFlags |= kBinSymbolSet;
    // The negative samples are prepared either way but shown only when negative values have a
    // symbol of their own, so the bin layout stays the same.
    if (negatives) negative.binFlags |= kBinShown;
    else negative.binFlags &= ~kBinShown;
    ThemeBin &positive = bins[kThemeGraduatedBins - k];
    positive.styles.symbol = theme->graduatedSymbol;
    positive.styles.symbol.pointSize = GraduatedSampleSize(theme, theme->graduatedSymbol, kSamples[k]);
    positive.binFlags |= kBinShown | kBinSymbolSet;
  }
}

void RefreshThemeLegend(ThemeRecord *theme, int force) {
  if (!theme) return;
  // The swatch flags are cleared first, so a theme whose objects changed kind does not keep the
  // old swatch beside the new one.
  theme->legendFlags &= ~(kLegendRegionSwatches | kLegendLineSwatches | kLegendSymbolSwatches);
  switch (theme->themeType) {
    case kThemeRanges:
    case kThemeValues: {
      const int kind = GetObjectKind(theme);
      if (kind == 1) theme->legendFlags |= kLegendSymbolSwatches;
      else if (kind == 2) theme->legendFlags |= kLegendLineSwatches;
      else if (kind == 3 || kind == 4) theme->legendFlags |= kLegendRegionSwatches;
      CheckCustomOrder(theme);
      break;
    }
    // Counts are turned off here because these bins hold sample sizes, not groups of rows.
    case kThemeGraduated: theme->legendFlags = (theme->legendFlags | kLegendSymbolSwatches) & ~kLegendCounts; break;
    case kThemeDensity: theme->legendFlags &= ~kLegendCounts; break;
    default: break;
  }
  SetThemeLegendFlags(theme);
  // Sizing the bins must come before the texts, since SetAutoRangeLabels writes no graduated
  // samples into a theme with too few bins.
  SetGraduatedLegendBins(theme);
  UpdateAutoLegendText(theme, force);
}

namespace {

// The titles a user gave, the three fonts and the order's direction.
void CopyLegendTitlesAndFonts(ThemeRecord *to, const ThemeRecord *from) {
  // A title that was not explicit is not copied, so the target keeps its own automatic one.
  if (from->legendFlags & kLegendTitleExplicit) SetLegendTitle(to, from->legendTitle, 1);
  if (from->legendFlags & kLegendSubtitleExplicit) SetLegendSubtitle(to, from->legendSubtitle, 1);
  to->legendTitleFont = from->legendTitleFont;
  to->legendSubtitleFont = from->legendSubtitleFont;
  to->legendRangeFont = from->legendRangeFont;
  SetAscending(to, (from->rangeFlags & kRangeAscending) ? 1 : 0);
}

}  // namespace

void CopyLegendSettings(ThemeRecord *to, const ThemeRecord *from) {
  if (!to || !from) return;
  CopyLegendTitlesAndFonts(to, from);
  to->legendFlags = (to->legendFlags & ~kLegendCounts) | (from->legendFlags & kLegendCounts);
  // The smallest of the four counts bounds the loop on both sides. The + 1 is for bin 0, and
  // missing bins give 0, so nothing is read through a null pointer.
  const int n = std::min({GetThemeBinCount(to), GetThemeBinCount(from), to->bins ? to->rangeCount + 1 : 0,
                          from->bins ? from->rangeCount + 1 : 0});
  for (int i = 0; i < n; ++i) {
    if (!(from->bins[i].binFlags & kBinLabelSet)) continue;
    strcpyn(to->bins[i].label, from->bins[i].label, sizeof to->bins[i].label);
    // The label is copied directly because SetLabel would clear this mark, and the next refresh
    // would then overwrite the user's text.
    to->bins[i].binFlags |= kBinLabelSet;
  }
}

namespace {

bool SameBinValue(const Value &a, const Value &b) {
  // Two absent bounds match, and an absent one differs from a present one; only real values reach
  // ValuesEqual.
  if (a.tag == kTagNone || b.tag == kTagNone) return a.tag == b.tag;
  return ValuesEqual(&a, &b) != 0;
}

// Compares bounds from bin 1 on. Bin 0 is left out, and a theme without bins matches nothing.
bool SameBins(const ThemeRecord *a, const ThemeRecord *b) {
  if (!a->bins || !b->bins || a->rangeCount != b->rangeCount) return false;
  for (int i = 1; i <= a->rangeCount; ++i)
    if (!SameBinValue(a->bins[i].minValue, b->bins[i].minValue) ||
        !SameBinValue(a->bins[i].maxValue, b->bins[i].maxValue))
      return false;
  return true;
}

}  // namespace

void KeepLegendSettings(ThemeRecord *to, const ThemeRecord *from) {
  // Nothing is done when both are the same theme; otherwise the order would be reset while its own
  // list is being read.
  if (!to || !from || to == from) return;
  CopyLegendTitlesAndFonts(to, from);
  to->legendColumns = from->legendColumns;
  to->legendStyleSize = from->legendStyleSize;
  // Only the displayed flag is taken over; the target's other flags stay as they are.
  to->legendFlags = (to->legendFlags & ~kLegendDisplayed) | (from->legendFlags & kLegendDisplayed);
  // A custom order names bins by their place: it holds while each place holds what it held.
  if (from->customOrder && from->themeType == to->themeType && SameBins(to, from)) {
    // The order is reset before the places are added one by one, so old entries do not mix with
    // the copied ones. Copying stops at the first place that cannot be added. The cast relies on
    // the list link lying at the start of ThemeOrderNode.
    SetLegendOrder(to, 0);
    for (const ListNode *n = from->orderList.first; n; n = n->next)
      if (!AppendCustomOrder(to, reinterpret_cast<const ThemeOrderNode *>(n)->bin)) break;
  }
}

}  // namespace cv
