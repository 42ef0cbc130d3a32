// Writing a theme back as Lexaform text: the Shade statement of every kind (ranges,
// individual values, graduated symbols, dot density, bar and pie charts) in command or
// workspace form, and the settings comment. The text is a std::string that grows with the
// theme, so a big individual-values theme is written whole rather than cut.
#include "themes/theme_statement_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "themes/default_theme.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"
#include "windows/map/map_window_writer.h"
#include "language/interpreter/statement_text.h"
#include "render/style_clause.h"
#include "themes/theme_record.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// A sink over a string it doesn't own. Word adds a trailing blank and Raw doesn't, so text passed
// to Raw must bring its own separator. Indent and Break write nothing in command form, which lets
// the same writers produce either one line or an indented layout.
struct Text {
  std::string *out;
  int form;
  void Word(const char *w) {
    *out += w;
    *out += ' ';
  }
  void Raw(const std::string &s) { *out += s; }
  void Indent(int n) {
    if (form == kThemeWorkspaceForm) out->append(static_cast<std::size_t>(n), ' ');
  }
  void Break() {
    if (form == kThemeWorkspaceForm) *out += '\n';
  }
  // For places where a separator is needed even on a single line; Break would leave nothing there
  // in command form.
  void BreakOrBlank() { *out += form == kThemeWorkspaceForm ? '\n' : ' '; }
};

std::string Number(double d) { return RoundTripDoubleText(d); }


// Whether the text binds to the table's columns again.
bool ReadsBackOnTable(const std::string &text, TableRecord *table, MemHandle expected) {
  // The text is parsed, bound to this one table and compared with the expected code, stopping at
  // the first failure. The error state is saved before and restored after, because a failed trial
  // is an ordinary answer here and must not reach the user as an error.
  SavedErrors saved;
  SaveErrors(&saved);
  MemHandle code = ParseExpressionText(text.c_str(), 0);
  void *tables[1] = {table};
  const bool ok = code && ResolveExpressionNames(1, tables, &code) && MatchBlocks(code, expected);
  // The trial code belongs to this function and is released whether or not it matched; expected
  // stays the caller's.
  if (code) ffree2(&code);
  RestoreErrors(&saved);
  return ok;
}

// The text of expression i: its stored source in command form, the compiled code written
// with the table's column names in workspace form (and when no source was kept).
int ExpressionText(const ThemeRecord *t, int i, int form, std::string *out) {
  const char *source = GetThemeExprSource(t, i);
  if (form == kThemeCommandForm && source && *source) {
    *out = source;
    return 1;
  }
  MemHandle code = GetExpressionHandle(t, i);
  if (!code) return 0;
  // The buffer starts filled with zero bytes and is taken over through c_str(), so the result ends
  // at the first zero rather than at the buffer's full size.
  std::string text(kExprTextArea, '\0');
  unsigned type = 0;
  int width = 0;
  if (!ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, text.data(),
                        static_cast<int>(text.size()), 0))
    return 0;
  *out = text.c_str();
  // A column alias of a query is written as the column of the query's source table, which
  // the query may not have, or may have as another of its columns (an alias of a joined
  // table's column of the same name): then the expression goes as it was typed.
  if (source && *source && t->baseTable && !ReadsBackOnTable(*out, t->baseTable, code)) *out = source;
  return 1;
}

// Layer indexes count from 0 and are written counting from 1: in command form, window 7 with
// layerIndex 1 gives "shade window 7 2 with ". A selection-only theme writes "selection" in place
// of the number, but Set Shade addresses the thematic layer and always needs its number.
int WriteHead(Text *w, const ThemeRecord *t, FwObject window, int layerIndex, int set) {
  if (set) w->Word("set");
  w->Word("shade");
  if (w->form == kThemeCommandForm) {
    if (window) w->Raw("window " + std::to_string(static_cast<long long>(window)) + " ");
    if ((t->chartFlags & kChartSelectionOnly) && !set) w->Word("selection");
    else w->Raw(std::to_string(layerIndex + 1) + " ");
  } else {
    w->Raw(std::to_string(layerIndex + 1) + " ");
  }
  // Set Shade changes an existing theme, so the head ends before the expression list.
  if (set) return 1;
  w->Word("with");
  for (int i = 0; i < t->exprCount; ++i) {
    std::string text;
    if (!ExpressionText(t, i, w->form, &text)) {
      PostError(4, kMsgThemeNotWritable, "with", nullptr);
      return 0;
    }
    w->Raw(text);
    w->Raw(i + 1 < t->exprCount ? ", " : " ");
  }
  return 1;
}

int WriteIgnore(Text *w, const ThemeRecord *t) {
  // The clause is optional: without the flag or a value nothing is written and the result is still
  // 1. A 0 means that the value has no literal, and the error has then been posted.
  if (!(t->rangeFlags & kRangeIgnoreSet) || t->ignoreValue.tag == kTagNone) return 1;
  std::string text;
  if (!ThemeValueLiteral(&t->ignoreValue, &text)) {
    PostError(4, kMsgThemeNotWritable, "ignore", nullptr);
    return 0;
  }
  w->Word("ignore");
  w->Raw(text + " ");
  return 1;
}

void WriteBinStyles(Text *w, const ThemeRecord *t, int i) {
  // The styles start zeroed and are filled by GetRangeStyles; the bin's flags then choose which
  // clauses appear. A redistricting theme writes all four whatever the flags say. Bin 0 may be
  // passed too, for the default clause.
  BrushStyle brush{};
  PenStyle line{}, border{};
  SymbolStyle symbol{};
  GetRangeStyles(t, i, &brush, &line, &symbol, &border);
  const std::uint32_t f = t->bins[i].binFlags;
  const bool all = (t->chartFlags & kChartRedistrictValues) != 0;
  if (all || (f & kBinBrushSet)) w->Raw(BrushClauseText(brush));
  if (all || (f & kBinBorderPenSet)) {
    if (w->form == kThemeWorkspaceForm) RequireWorkspaceVersionForStyle(border);
    w->Raw(PenClauseText(border));
  }
  if (all || (f & kBinLinePenSet)) {
    if (w->form == kThemeWorkspaceForm) RequireWorkspaceVersionForStyle(line);
    w->Raw(LineClauseText(line));
  }
  if (all || (f & kBinSymbolSet)) w->Raw(SymbolClauseText(symbol));
}

void WriteStyleReplace(Text *w, const ThemeRecord *t) {
  // Replacing styles is the silent case; just the off setting is spelled out, and in workspace
  // form it raises the required version to 800.
  if (t->styleReplace) return;
  w->Indent(2);
  w->Raw("style  replace  off ");
  w->Break();
  if (w->form == kThemeWorkspaceForm) RequireWorkspaceVersion(800);
}

void WriteVarySize(Text *w, int method) {
  w->Raw("vary size by ");
  if (method == 0) w->Raw("\"SQRT\" ");
  else if (method == 16) w->Raw("\"CONST\" ");
  else if (method == 32) w->Raw("\"LOG\" ");
}

void WriteModelStyle(Text *w, const ThemeRecord *t, const StyleSet *base) {
  // A null base selects the theme's use styles, as the ranges clause needs; the settings comment
  // passes the base styles instead. An objectKind outside 1 to 4 writes nothing here, and
  // AppendThemeSettingsComment makes up for that with a brush.
  switch (t->objectKind) {
    case 1: w->Raw(SymbolClauseText(base ? base->symbol : t->useSymbol)); break;
    case 2: case 4: {
      const PenStyle &p = base ? base->linePen : t->usePen;
      if (w->form == kThemeWorkspaceForm) RequireWorkspaceVersionForStyle(p);
      w->Raw(LineClauseText(p));
      break;
    }
    case 3: w->Raw(BrushClauseText(base ? base->brush : t->useBrush)); break;
    default: break;
  }
}

int WriteBins(Text *w, const ThemeRecord *t, bool ranges) {
  // Starts at 1 because bin 0 is written by the caller after the word "default". The last bin gets
  // no comma. Individual values use minValue alone, while a range from 0 to 10 reads "0 : 10 "
  // before its styles.
  for (int i = 1; i <= t->rangeCount; ++i) {
    std::string from, to;
    if (!ThemeValueLiteral(&t->bins[i].minValue, &from) ||
        (ranges && !ThemeValueLiteral(&t->bins[i].maxValue, &to))) {
      // The bin's number goes into the message, so the user can tell which value couldn't be
      // written.
      PostError(4, kMsgThemeNotWritable, std::to_string(i).c_str(), nullptr);
      return 0;
    }
    w->Indent(2);
    w->Raw(from + " ");
    if (ranges) w->Raw(": " + to + " ");
    WriteBinStyles(w, t, i);
    if (i < t->rangeCount) w->Raw(",");
    w->BreakOrBlank();
  }
  return 1;
}

int WriteRangesOrValues(Text *w, const ThemeRecord *t) {
  if (!WriteIgnore(w, t)) return 0;
  const bool ranges = t->themeType == kThemeRanges;
  if (ranges) {
    w->Word("ranges");
    w->Word("apply");
    // For both apply and use, 1 is colour, 2 is size and anything else is written as "all".
    w->Word(t->applyWhat == 1 ? "color" : t->applyWhat == 2 ? "size" : "all");
    w->Word("use");
    w->Word(t->useWhat == 1 ? "color" : t->useWhat == 2 ? "size" : "all");
    WriteModelStyle(w, t, nullptr);
  } else {
    w->Word("values");
    // Unlike ranges, individual values leave the apply clause out when it would say "all", so the
    // workspace version goes up to 450 just for themes that name colour or size.
    if (t->applyWhat == 1 || t->applyWhat == 2) {
      w->Word("apply");
      w->Word(t->applyWhat == 1 ? "color" : "size");
      if (w->form == kThemeWorkspaceForm) RequireWorkspaceVersion(450);
    }
    if (t->chartFlags & kChartRedistrictValues) w->Word("redistricter");
  }
  w->BreakOrBlank();
  if (!WriteBins(w, t, ranges)) return 0;
  w->Indent(2);
  w->Word("default");
  // The default bin closes the list and has to follow the numbered bins.
  WriteBinStyles(w, t, 0);
  if (ranges) w->Break();
  WriteStyleReplace(w, t);
  return 1;
}

void WriteGraduated(Text *w, const ThemeRecord *t) {
  w->Word("graduated");
  // Two value and size pairs: 0 with size 0, then the largest value with the symbol's point size.
  // A maximum of 1000 and a 24 point symbol tie 1000 to 24.
  w->Raw("0.0:0 " + Number(t->graduatedMaxValue) + ":" + std::to_string(t->graduatedSymbol.pointSize) + " ");
  w->Raw(SymbolClauseText(t->graduatedSymbol));
  if (t->rangeFlags & kRangeInflectNegative) {
    w->Word("inflect");
    w->Raw(SymbolClauseText(t->inflectSymbol));
  }
  WriteVarySize(w, t->graduationMethod);
}

void WriteDensity(Text *w, const ThemeRecord *t) {
  w->Word("density");
  w->Raw(Number(t->dotValue) + " ");
  w->Word(t->dotShape == 0 ? "circle" : "square");
  w->Word("width");
  w->Raw(std::to_string(t->dotSize) + " ");
  w->Word("color");
  // The colour is written in decimal from its low 24 bits, so a stored 0x010000FF comes out as
  // 255.
  w->Raw(std::to_string(t->dotColor & 0xFFFFFFu) + " ");
  if (w->form == kThemeWorkspaceForm) RequireWorkspaceVersion(780);
}

std::string UnitWord(int unit) {
  // The buffer starts empty, so a unit for which no keyword is filled in yields a pair of quotes
  // with nothing between them.
  char text[32] = "";
  UnitKeyword(unit, text, sizeof text);
  return std::string("\"") + text + "\"";
}

void WriteChart(Text *w, const ThemeRecord *t) {
  const std::uint32_t f = t->chartFlags;
  const std::string units = UnitWord(t->sizeUnit);
  if (t->themeType == kThemePie) {
    if (f & kChartHalfPie) w->Word("half");
    w->Word("pie");
    // The cast reads the angle as a signed 16-bit number: a stored 65446 is written as -90.
    w->Raw("Angle " + std::to_string(static_cast<std::int16_t>(t->pieAngle)) + " ");
    // Clockwise is the unwritten case; just the opposite direction gets a word.
    if (!(f & kChartClockwise)) w->Word("counter");
  } else {
    if (f & kChartStacked) w->Word("stacked");
    w->Word("bar");
  }
  const std::string maxSize = "Max Size " + Number(t->chartMaxSize) + " Units " + units + " ";
  // Shifted down by 7, the graduation bits give 0 for a fixed size, 1 for a size graduated by
  // value and 2 for normalized. Only the graduated form also needs the value at which the maximum
  // size is reached.
  switch ((f & kChartGraduationMask) >> 7) {
    case 0:
      // A plain bar chart with fixed size goes without the word and writes its maximum size alone.
      if (t->themeType == kThemePie || (f & kChartStacked)) w->Word("fixed");
      w->Raw(maxSize);
      break;
    case 2:
      w->Word("normalized");
      w->Raw(maxSize);
      break;
    case 1:
      w->Break();
      w->Indent(2);
      w->Raw(maxSize);
      w->Raw("At Value " + Number(t->graduatedMaxValue) + " ");
      WriteVarySize(w, t->graduationMethod);
      break;
    default: break;
  }
  w->Break();
  w->Indent(2);
  w->Word("border");
  if (w->form == kThemeWorkspaceForm) RequireWorkspaceVersionForStyle(t->chartBorderPen);
  w->Raw(PenClauseText(t->chartBorderPen));
  if (t->themeType == kThemeBar) {
    if (f & kChartBarFrame) {
      w->Word("frame");
      w->Raw(BrushClauseText(t->barFrameBrush));
    }
    w->Raw("Width " + Number(t->barWidth) + " Units " + units + " ");
  }
  // Bits 0 and 1 of the flags index the first table, bits 2 and 3 the second; two bits cannot pass
  // the four entries. Entry 0 is null and writes no word. Low bits of 6 give 6 & 3 = 2 and 6 >> 2
  // = 1, hence "right above".
  static const char *const kHorizontal[] = {nullptr, "left", "right", "center"};
  static const char *const kVertical[] = {nullptr, "above", "below", "center"};
  w->Raw(" ");
  w->Word("position");
  if (kHorizontal[f & 3]) w->Word(kHorizontal[f & 3]);
  if (kVertical[(f >> 2) & 3]) w->Word(kVertical[(f >> 2) & 3]);
  w->Break();
  w->Indent(2);
  w->Word("style");
  w->Break();
  // One brush per expression, in the order in which WriteHead lists the expressions.
  for (int i = 0; i < t->exprCount; ++i) {
    w->Indent(4);
    w->Raw(BrushClauseText(t->exprs[i].brush));
    if (i + 1 < t->exprCount) w->Raw(",");
    w->BreakOrBlank();
  }
}

}  // namespace

int ThemeValueLiteral(const Value *v, std::string *out) {
  // Cleared first, so a value without a literal leaves the string empty.
  out->clear();
  char text[kMaxQuotedLiteral * 2 + 8] = "";
  switch (v->tag) {
    // Year, month and day are packed as decimal digits: 7 March 2024 becomes 20240307.
    case kTagDate:
      *out = std::to_string(v->u.date.year * 10000L + v->u.date.month * 100L + v->u.date.day);
      return 1;
    // Hours, minutes, seconds and milliseconds are packed the same way: 14:05:09.250 becomes
    // 140509250. Leading zeros are not written, so 09:00 is 90000000.
    case kTagTime: {
      const TimeRec &r = v->u.time;
      *out = std::to_string(r.hour * 10000000L + r.minute * 100000L + r.second * 1000L + r.milliseconds);
      return 1;
    }
    case kTagDateTime: {
      const DateTimeRec &r = v->u.dateTime;
      // The time takes up to nine digits, hence the date is multiplied by 1000000000 before the
      // time is added: the two examples above join to 20240307140509250. That is beyond 32 bits,
      // so the arithmetic is done in long long.
      const long long d = r.date.year * 10000LL + r.date.month * 100LL + r.date.day;
      const long long tm = r.time.hour * 10000000LL + r.time.minute * 100000LL + r.time.second * 1000LL +
                           r.time.milliseconds;
      *out = std::to_string(d * 1000000000LL + tm);
      return 1;
    }
    case kTagLogical: *out = v->u.logical ? "1" : "0"; return 1;
    case kTagInteger: *out = std::to_string(v->u.integer); return 1;
    case kTagSmallInt: *out = std::to_string(v->u.smallInt); return 1;
    case kTagLargeInt: *out = std::to_string(v->u.largeInt); return 1;
    case kTagDecimal: case kTagFloat:
      // Infinity and NaN have no literal, so the caller has to give up on the statement.
      if (!std::isfinite(v->u.number)) return 0;
      *out = Number(v->u.number);
      return 1;
    default:
      break;
  }
  if (IsStringTag(v->tag) || v->tag == kTagChar) {
    const char *s = GetValueString(v);
    std::string quoted = "\"";
    // A null string is written as an empty one. Each inner quote is doubled so that it doesn't end
    // the literal: 5" pipe becomes "5"" pipe". A line end inside the text makes the value
    // unwritable.
    for (const char *p = s ? s : ""; *p; ++p) {
      if (*p == '\n' || *p == '\r') return 0;
      quoted += *p;
      if (*p == '"') quoted += '"';
    }
    quoted += '"';
    (void)text;
    *out = quoted;
    return 1;
  }
  return 0;
}

void AppendThemeSettingsComment(const ThemeRecord *t, int form, std::string *out) {
  // The settings stand between two # marks on the statement's last line. They hold what the
  // clauses before them don't say, such as the range method, the rounding and the base styles.
  Text w{out, form};
  if (form == kThemeWorkspaceForm) w.Indent(2);
  else *out += ' ';
  w.Word("#");
  if (t->themeType == kThemeRanges) {
    w.Raw("use " + std::to_string(t->rangeMethod) + " ");
    // The quantile expression matters to that one method. If it can't be turned into text, the
    // clause is left out and the rest of the comment is still written.
    if (t->rangeMethod == kRangeQuantile && t->quantileExpr) {
      char text[kExprTextArea] = "";
      unsigned type = 0;
      int width = 0;
      if (ExpressionToText(static_cast<const ExpressionCode *>(t->quantileExpr), &type, &width, text, sizeof text, 0)) {
        w.Word("quantile");
        w.Raw(std::string(text) + " ");
      }
    }
    w.Word("round");
    w.Raw(Number(t->roundTo) + " ");
    w.Word("inflect");
    w.Word((t->spreadFlags & kSpreadInflect) ? "on" : "off");
    // The base styles go in here because the ranges clause has already written the use styles.
    WriteModelStyle(&w, t, &t->baseStyles);
    if (t->objectKind < 1 || t->objectKind > 4) w.Raw(BrushClauseText(t->baseStyles.brush));
    w.Raw("at " + std::to_string(t->spreadAt) + " ");
    w.Raw("by " + std::to_string(t->spreadBy) + " ");
  } else if (t->themeType == kThemeBar || t->themeType == kThemePie) {
    w.Word("max");
    w.Raw(Number(t->graduatedMaxValue) + " ");
  }
  w.Raw("color " + std::to_string(t->colorOutput ? 1 : 0) + " ");
  w.Word("#");
  w.Break();
}

int WriteShadeStatement(FwObject window, const ThemeRecord *t, int layerIndex, int form, int set, std::string *out) {
  if (!t || !out) return 0;
  // The statement is built in a local string and joined to out after every part has succeeded, so
  // a theme that can't be written leaves the caller's text untouched.
  std::string text;
  Text w{&text, form};
  if (!WriteHead(&w, t, window, layerIndex, set)) return 0;
  int ok = 1;
  switch (t->themeType) {
    case kThemeRanges: case kThemeValues: ok = WriteRangesOrValues(&w, t); break;
    // The ignore clause comes before the word "graduated", and the symbol part is skipped when
    // that clause fails.
    case kThemeGraduated: if ((ok = WriteIgnore(&w, t))) WriteGraduated(&w, t); break;
    case kThemeDensity: WriteDensity(&w, t); break;
    case kThemeBar: case kThemePie: WriteChart(&w, t); break;
    default: break;
  }
  if (!ok) return 0;
  AppendThemeSettingsComment(t, form, &text);
  *out += text;
  // The wizard's request to keep the theme as the table's default theme (command form).
  if (form == kThemeCommandForm && (t->themeType == kThemeRanges || t->themeType == kThemeValues)) {
    // Storing takes precedence over clearing when both are asked for, and the outcome of that step
    // becomes this function's result. The statement text is already in out by then.
    if (t->saveAsDefaultTheme) return SaveDefaultTheme(t);
    if (t->clearDefaultThemeFlag) return ClearDefaultTheme(t, nullptr);
  }
  return 1;
}

}  // namespace cv
