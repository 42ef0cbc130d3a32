// Themes that recolour or mark their base layer's objects (ranges, individual values, dot
// density), written inside the base layer's object, and the texts of their keys.
#include "cws/cws_writer.h"

#include <cstdio>

#include "foundation/date_time.h"
#include "language/expressions/expression.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "themes/theme_labels.h"
#include "themes/theme_record.h"
#include "foundation/value.h"

namespace cv {

namespace {

// Writes the range, individual value and dot density themes that wait in the window state into the
// document object of their base layer. WriteCwsLayerThemes picks the pending themes of one base
// layer and hands each to the writer for its type, which creates the theme object, fills it in a
// fixed order and ends it. Success is carried in a bool that skips the remaining steps after the
// first failure. The other functions turn theme expressions, value tags and range limits into the
// text and kind numbers these writers store.
constexpr unsigned kResValuesTheme = 3483;
constexpr unsigned kResDotTheme = 3485;
constexpr unsigned kResRangesTheme = 3486;
constexpr unsigned kResRangesKind = 3751;
constexpr unsigned kResDotKind = 3755;
constexpr unsigned kResValuesKind = 3756;

// The value kind of a theme's expression, from the values it was made with.
int ThemeValueKind(const ThemeRecord *theme) {
  // The theme's own minimum decides the kind; when it has no tag, the lower limit of range 1
  // stands in. With neither, the kind is 0.
  if (theme->dataMin.tag) return CwsValueKind(theme->dataMin.tag);
  const ThemeBin *bin = ThemeBinAt(theme, 1);
  return bin ? CwsValueKind(bin->minValue.tag) : 0;
}

bool IsDateOrTime(unsigned tag) { return tag == kTagDate || tag == kTagTime || tag == kTagDateTime; }

// Rounding is on when the theme rounds and its values are no dates or times.
void Rounding(const ThemeRecord *theme, int valueKind, bool *round, double *roundBy) {
  // A date or time tag in either place turns rounding off. With roundTo 0.5, a numeric theme gets
  // true and 0.5, a date theme false and 0. For value kind 0 the flag can be on while the amount
  // stays 0.
  const ThemeBin *bin = ThemeBinAt(theme, 1);
  const bool dates = IsDateOrTime(theme->dataMin.tag) || (bin && IsDateOrTime(bin->minValue.tag));
  *round = theme->roundTo != 0 && !dates;
  *roundBy = *round && valueKind != 0 ? theme->roundTo : 0.0;
}

// Range 0 is the one for all other values; real ranges start at 1. A symbol of an unknown kind is
// left out without failing the theme.
bool WriteRangeStyles(CwsTheme *object, const ThemeRecord *theme, int i) {
  BrushStyle brush{};
  PenStyle linePen{}, pen{};
  SymbolStyle symbol{};
  GetRangeStyles(theme, i, &brush, &linePen, &symbol, &pen);
  if (!object->SetRangeLinePen(MakeCwsPen(linePen)) || !object->SetRangePen(MakeCwsPen(pen)) ||
      !object->SetRangeBrush(MakeCwsBrush(brush)))
    return false;
  switch (symbol.kind) {
    case kSymbolVector: return object->SetRangeVectorSymbol(MakeCwsVectorSymbol(symbol));
    case kSymbolFont: return object->SetRangeFontSymbol(MakeCwsFontSymbol(symbol));
    case kSymbolBitmap: return object->SetRangeBitmapSymbol(MakeCwsBitmapSymbol(symbol));
    default: return true;
  }
}

// The label of range i (numbered from 0 in the document): its own, or hidden without one.
bool WriteRangeLabel(CwsTheme *object, const ThemeRecord *theme, int i) {
  // Theme range 1 is label 0 in the document, hence i - 1 below. An own label keeps its text even
  // when hidden; a range without one gets an entry only to hide it, so a shown default label
  // writes nothing.
  int own = 0;
  const char *label = GetThemeRangeLabel(theme, i, &own);
  const bool shown = GetBinShown(theme, i) != 0;
  if (own && label) return object->SetRangeLabel(i - 1, label, shown);
  if (!shown) return object->SetRangeLabel(i - 1, nullptr, false);
  return true;
}

bool CommonStart(CwsTheme *object, const CwsWindowState &state, const LayerRecord *thematic) {
  return object->SetThemeId(CwsThemeId(state.map, thematic).c_str()) && SetCwsZoomRange(object, thematic, nullptr);
}

bool WriteRangesOrValues(const CwsWindowState &state, CwsLayer *layer, const LayerRecord *thematic, bool values) {
  const ThemeRecord *theme = thematic->theme;
  std::unique_ptr<CwsTheme> object;
  const bool made = values ? layer->AddValuesTheme(&object, LoadResString(kResValuesTheme))
                           : layer->AddRangesTheme(&object, LoadResString(kResRangesTheme));
  // No theme object exists yet, so there is nothing to end. From here on failures must run through
  // ok, so that End is reached.
  if (!made) return false;
  std::string expression;
  bool single = false;
  bool ok = CommonStart(object.get(), state, thematic) && CwsThemeExpression(theme, 0, &expression, &single);
  const int valueKind = ThemeValueKind(theme);
  bool round = false;
  double roundBy = 0;
  Rounding(theme, valueKind, &round, &roundBy);
  ok = ok && object->SetThemeHeader(LoadResString(values ? kResValuesKind : kResRangesKind), expression.c_str(),
                                    valueKind, single, round, roundBy);
  ok = ok && object->SetStyleMask(theme->applyWhat);
  if (ok && !values) {
    switch (theme->objectKind) {
      case 1:
        // Any kind other than font or bitmap is written as a vector symbol here, while
        // WriteRangeStyles skips unknown kinds.
        if (theme->useSymbol.kind == kSymbolFont) ok = object->SetModelFontSymbol(MakeCwsFontSymbol(theme->useSymbol));
        else if (theme->useSymbol.kind == kSymbolBitmap)
          ok = object->SetModelBitmapSymbol(MakeCwsBitmapSymbol(theme->useSymbol));
        else ok = object->SetModelVectorSymbol(MakeCwsVectorSymbol(theme->useSymbol));
        break;
      case 2: case 4: ok = object->SetModelPen(MakeCwsPen(theme->usePen)); break;
      case 3: ok = object->SetModelBrush(MakeCwsBrush(theme->useBrush)); break;
      default: break;
    }
  }
  for (int i = 1; ok && i <= theme->rangeCount; ++i) {
    const ThemeBin *bin = ThemeBinAt(theme, i);
    // A range that cannot be found fails the whole theme; the loop is left with break, not return,
    // because End must still run.
    if (!bin) {
      ok = false;
      break;
    }
    if (values) ok = object->AddValue(FormatCwsValueText(&bin->minValue).c_str(), false);
    else
      ok = object->AddRange(FormatCwsValueText(&bin->minValue).c_str(), FormatCwsValueText(&bin->maxValue).c_str(),
                            false);
    ok = ok && WriteRangeStyles(object.get(), theme, i) && WriteRangeLabel(object.get(), theme, i);
  }
  // The entry for all other values comes after the numbered ones, flagged true and without limits.
  // It takes its styles from range 0 and gets no label, as WriteRangeLabel would number it -1.
  ok = ok && (values ? object->AddValue("", true) : object->AddRange("", "", true)) &&
       WriteRangeStyles(object.get(), theme, 0);
  if (ok && !values) {
    if (theme->rangeMethod != 0) {
      ok = object->SetRangeModeOn();
      if (ok && theme->rangeMethod == kRangeQuantile) {
        // A quantile theme without a second expression still records one, as empty text.
        const char *second = theme->quantileText ? static_cast<const char *>(theme->quantileText) : "";
        ok = object->SetSecondExpression(second, 1, false);
      }
    }
    const int choice = theme->useWhat, sub = theme->spreadBy;
    // One spread setting serves two attributes, and the choice decides which gets it: choice 1
    // with spreadBy 3 writes colour 3 and size 0, choice 2 writes colour 0 and size 3, and any
    // other choice writes 0 for both.
    ok = ok && object->SetSpreadChoice(choice) && object->SetColourSpread(choice == 1 ? sub : 0);
    if (ok && (theme->spreadFlags & kSpreadInflect)) {
      // The inflection colour is the brush foreground of the range at spreadAt, cut to 24 bits
      // like the other colours.
      StyleSet at{};
      GetBinStyles(theme, theme->spreadAt, &at);
      ok = object->SetInflection(theme->spreadAt, at.brush.foreColor & 0xFFFFFF);
    }
    ok = ok && object->SetSizeSpread(choice == 2 ? sub : 0);
  }
  // Reached after success and failure alike, so an object once made is ended in both cases.
  object->End();
  return ok;
}

bool WriteDotDensity(const CwsWindowState &state, CwsLayer *layer, const LayerRecord *thematic) {
  const ThemeRecord *theme = thematic->theme;
  std::unique_ptr<CwsTheme> object;
  if (!layer->AddDotDensityTheme(&object, LoadResString(kResDotTheme))) return false;
  std::string expression;
  bool single = false;
  bool ok = CommonStart(object.get(), state, thematic) && CwsThemeExpression(theme, 0, &expression, &single);
  bool round = false;
  double roundBy = 0;
  // Value kind 1 is passed outright, so the amount is kept whenever rounding is on; the date and
  // time test still applies.
  Rounding(theme, 1, &round, &roundBy);
  // The dot has just two sizes in the document: dotSize 2 becomes 1.0, dotSize 3 and above become
  // 4.0.
  ok = ok && object->SetDotHeader(LoadResString(kResDotKind), expression.c_str(), single, round, roundBy) &&
       object->SetDotValue(theme->dotValue) &&
       object->SetDotSymbol(CwsVectorSymbol{34, theme->dotColor & 0xFFFFFF, theme->dotSize < 3 ? 1.0 : 4.0});
  if (ok) {
    // The same rule as WriteRangeLabel, but a dot density theme has a single label, kept at range
    // 0, so no number is passed.
    int own = 0;
    const char *label = GetThemeRangeLabel(theme, 0, &own);
    const bool shown = GetBinShown(theme, 0) != 0;
    if (own && label) ok = object->SetDotLabel(label, shown);
    else if (!shown) ok = object->SetDotLabel(nullptr, false);
  }
  object->End();
  return ok;
}

}  // namespace

// The numeric tags share kind 1. A tag not listed gives 0, for which Rounding keeps the amount at
// 0.
int CwsValueKind(unsigned tag) {
  switch (tag) {
    case kTagDecimal: case kTagInteger: case kTagSmallInt: case kTagFloat: case kTagLargeInt: return 1;
    case kTagDate: return 2;
    case kTagLogical: return 3;
    case kTagDateTime: return 4;
    case kTagTime: return 5;
    default: return 0;
  }
}

std::string FormatCwsValueText(const Value *value) {
  // A missing value, or one whose date or time cannot be read, gives empty text. Dates and times
  // have a fixed form, such as 2024-03-05 07:08:09.050 for a date with time; other values go
  // through ValueToRangeText.
  if (!value || !value->tag) return "";
  char text[257] = "";
  auto time = [](const TimeRec &t, char *out, std::size_t size) {
    std::snprintf(out, size, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.milliseconds);
  };
  if (value->tag == kTagDate || value->tag == kTagDateTime) {
    DateTimeRec dt{};
    if (value->tag == kTagDate) {
      if (!ValueToDate(value, &dt.date)) return "";
    } else if (!ValueToDateTime(value, &dt)) {
      return "";
    }
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", dt.date.year, dt.date.month, dt.date.day);
    if (value->tag == kTagDateTime) {
      char t[32];
      time(dt.time, t, sizeof t);
      return std::string(text) + " " + t;
    }
    return text;
  }
  if (value->tag == kTagTime) {
    TimeRec t{};
    if (!ValueToTime(value, &t)) return "";
    time(t, text, sizeof text);
    return text;
  }
  ValueToRangeText(value, text, sizeof text);
  std::string s = text;
  // A text key is written without its enclosing quotes, doubled quotes made single.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    // The key "a ""b""" loses its outer quotes, then each doubled quote is copied once and its
    // twin skipped, leaving a "b". A lone quote character is too short to count as quoted and
    // stays.
    const std::string inner = s.substr(1, s.size() - 2);
    std::string plain;
    for (std::size_t i = 0; i < inner.size(); ++i) {
      plain += inner[i];
      if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    }
    s = plain;
  }
  return s;
}

bool CwsThemeExpression(const ThemeRecord *theme, int i, std::string *text, bool *singleColumn) {
  const char *source = GetThemeExprSource(theme, i);
  // Without source text the outputs are left untouched, so callers must test the answer before
  // using them.
  if (!source || !*source) return false;
  *text = source;
  *singleColumn = false;
  // The flag needs the expression's code: without a handle the text is still returned and the flag
  // stays false.
  if (MemHandle code = GetExpressionHandle(theme, i)) {
    void *reference = nullptr;
    std::uint8_t column = 0;
    *singleColumn = GetSingleColumnRef(static_cast<const ExpressionCode *>(code), &reference, &column) != 0;
  }
  return true;
}

bool WriteCwsLayerThemes(CwsWindowState *state, CwsLayer *object, const LayerRecord *base) {
  bool ok = true;
  std::vector<CwsPendingTheme> kept;
  for (const CwsPendingTheme &p : state->pending) {
    // Pairs of other base layers wait for theirs.
    if (p.base != base) {
      kept.push_back(p);
      continue;
    }
    // This test follows the base check on purpose: after a failure the remaining themes of this
    // base are dropped, while those of other bases are still kept.
    if (!ok) continue;
    switch (p.theme->theme->themeType) {
      case kThemeDensity: ok = WriteDotDensity(*state, object, p.theme); break;
      case kThemeValues: ok = WriteRangesOrValues(*state, object, p.theme, true); break;
      case kThemeRanges: ok = WriteRangesOrValues(*state, object, p.theme, false); break;
      default: break;
    }
  }
  // What remains are the themes of other bases, so a later call for this base does not write its
  // themes twice.
  state->pending = std::move(kept);
  return ok;
}

}  // namespace cv
