// Default themes in table metadata: storing a ranges or individual-values theme under
// "\DefaultTheme", clearing the whole key, and composing the Shade statement that makes
// the theme again. Every stored piece is checked to be what it should be (an expression of
// the table, a literal, a style clause, a small number) before it goes into the statement,
// so a crafted .TAB cannot make the statement do anything but shade.
#include "themes/default_theme.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "language/interpreter/statement_text.h"
#include "render/style_clause.h"
#include "tables/metadata/table_metadata.h"
#include "themes/theme_record.h"
#include "themes/theme_statement_writer.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Carries a theme between a ThemeRecord and text keys in its table's metadata. Saving goes through
// SaveTheme, which removes the old keys and writes the new ones through Store. The way back starts
// from the stored bin count: BuildDefaultThemeStatement reads key after key, passes each through a
// text check and lets Composer append what is accepted. Both directions must agree on key names
// and on numbering, with bins 1 to count for the ranges or values and bin 0 for the defaults.
// ApplyDefaultThemes runs the composed statements and keeps the layer numbers in step.
constexpr const char *kRoot = "\\DefaultTheme";
constexpr int kField = 256;

std::string Key(const char *suffix) { return std::string(kRoot) + suffix; }
// Bin keys count from 1: BinKey(3, "From") gives \DefaultTheme\Bins\Bin\3\From.
std::string BinKey(int i, const char *suffix) {
  return std::string(kRoot) + "\\Bins\\Bin\\" + std::to_string(i) + "\\" + suffix;
}

// One key of the theme's table; a failure is posted once, naming the table.
struct Store {
  TableRecord *table;
  bool failed = false;
  void Set(const std::string &key, const std::string &value) {
    // After the first failure later calls do nothing, so a caller can chain many Set calls and
    // test failed once at the end.
    if (failed) return;
    if (!SetTableMetadata(table, key.c_str(), value.c_str())) {
      failed = true;
      PostError(4, kMsgDefaultThemeNotStored, table && table->name[0] ? table->name : "", nullptr);
    }
  }
};


// Writes just the styles whose flag is set in the bin. A style left out has no key, and
// Composer::Style takes a missing key as "not set", so the flags survive the round trip without
// being stored themselves.
void StoreBinStyles(Store *s, const ThemeRecord *t, int i) {
  BrushStyle brush{};
  PenStyle line{}, border{};
  SymbolStyle symbol{};
  GetRangeStyles(t, i, &brush, &line, &symbol, &border);
  const std::uint32_t f = t->bins[i].binFlags;
  if (f & kBinBrushSet) s->Set(BinKey(i, "BinBrush"), BrushClauseText(brush));
  if (f & kBinBorderPenSet) s->Set(BinKey(i, "BinBorderPen"), PenClauseText(border));
  if (f & kBinLinePenSet) s->Set(BinKey(i, "BinLinePen"), LineClauseText(line));
  if (f & kBinSymbolSet) s->Set(BinKey(i, "BinSymbol"), SymbolClauseText(symbol));
}

int SaveTheme(const ThemeRecord *t, bool ranges) {
  if (!t || !t->baseTable || !t->bins) return 0;
  // The old keys must go before the first Set: optional keys that the new theme does not write,
  // such as Ignore or a bin style, would otherwise stay and be read as part of it.
  if (!ClearDefaultTheme(t, nullptr)) return 0;
  Store s{t->baseTable, false};
  MemHandle code = GetExpressionHandle(t, 0);
  std::string expr(kExprTextArea, '\0');
  unsigned type = 0;
  int width = 0;
  if (!code || !ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, expr.data(),
                                 static_cast<int>(expr.size()), 0)) {
    PostError(4, kMsgDefaultThemeNotStored, t->baseTable->name, nullptr);
    return 0;
  }
  void *ref = nullptr;
  std::uint8_t column = 0;
  s.Set(Key("\\Expression"), expr.c_str());
  // BuildDefaultThemeStatement does not read this key; it compiles the expression text again
  // instead.
  s.Set(Key("\\Expression\\IsSimpleCol"),
        GetSingleColumnRef(static_cast<const ExpressionCode *>(code), &ref, &column) ? "1" : "0");
  // Every ignore value is kept, dates and times included.
  std::string text;
  // An ignore value with no literal form is left out and the save goes on, whereas a bound with no
  // literal form ends the save with an error.
  if ((t->rangeFlags & kRangeIgnoreSet) && ThemeValueLiteral(&t->ignoreValue, &text))
    s.Set(Key("\\Expression\\Ignore"), text);
  s.Set(Key("\\ThemeType"), std::to_string(t->themeType));
  s.Set(Key("\\Apply"), std::to_string(t->applyWhat));
  if (ranges) {
    s.Set(Key("\\AutoSpreadWhat"), std::to_string(t->useWhat));
    s.Set(Key("\\ObjectType"), std::to_string(t->objectKind));
    // At most one model style is written, the one that fits the object kind; kinds 2 and 4 share
    // the pen. The reader picks its key by the same number, so a change here needs the same change
    // there.
    switch (t->objectKind) {
      case 1: s.Set(Key("\\Ranges\\ModelRangeSymbol"), SymbolClauseText(t->useSymbol)); break;
      case 2: case 4: s.Set(Key("\\Ranges\\ModelRangePen"), LineClauseText(t->usePen)); break;
      case 3: s.Set(Key("\\Ranges\\ModelRangeBrush"), BrushClauseText(t->useBrush)); break;
      default: break;
    }
  }
  // The count is what the reader loops over, and each bin it covers must have its bounds: a count
  // of 5 with four stored bins makes the statement refused at bin 5's From.
  s.Set(Key("\\Bins\\Count"), std::to_string(t->rangeCount));
  for (int i = 1; i <= t->rangeCount && !s.failed; ++i) {
    if (!ThemeValueLiteral(&t->bins[i].minValue, &text)) {
      PostError(4, kMsgDefaultThemeNotStored, t->baseTable->name, nullptr);
      return 0;
    }
    s.Set(BinKey(i, "From"), text);
    // A values theme has one value for each bin, kept as From; To exists for ranges alone.
    if (ranges) {
      if (!ThemeValueLiteral(&t->bins[i].maxValue, &text)) {
        PostError(4, kMsgDefaultThemeNotStored, t->baseTable->name, nullptr);
        return 0;
      }
      s.Set(BinKey(i, "To"), text);
    }
    StoreBinStyles(&s, t, i);
  }
  BrushStyle brush{};
  PenStyle line{}, border{};
  SymbolStyle symbol{};
  // Bin 0 holds the default styles and has no bounds, so it is stored under the Default keys
  // outside the numbered bins.
  GetRangeStyles(t, 0, &brush, &line, &symbol, &border);
  const std::uint32_t f = t->bins[0].binFlags;
  if (f & kBinBrushSet) s.Set(Key("\\DefaultBrush"), BrushClauseText(brush));
  if (f & kBinBorderPenSet) s.Set(Key("\\DefaultBorderPen"), PenClauseText(border));
  if (f & kBinLinePenSet) s.Set(Key("\\DefaultLinePen"), LineClauseText(line));
  return s.failed ? 0 : 1;
}

// ---- Reading the stored pieces as data ---------------------------------------------------

std::string Read(TableRecord *table, const std::string &key) {
  const int size = GetMetadataValueSize(table, key.c_str());
  if (size <= 0) return std::string();
  std::vector<char> text(static_cast<std::size_t>(size) + 2, '\0');
  if (GetTableMetadata(table, key.c_str(), static_cast<int>(text.size()), text.data()) <= 0) return std::string();
  return text.data();
}

// Line ends are not trimmed, so a value that ends in one fails the checks below.
std::string Trim(const std::string &s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// A decimal number: optional sign, digits with an optional fraction and exponent.
bool IsNumberText(const std::string &s) {
  if (s.empty() || s.size() > 64) return false;
  const char *p = s.c_str();
  if (*p == '-' || *p == '+') ++p;
  bool digits = false;
  while (std::isdigit(static_cast<unsigned char>(*p))) { ++p; digits = true; }
  if (*p == '.') {
    ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) { ++p; digits = true; }
  }
  if (!digits) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '-' || *p == '+') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  }
  return *p == 0;
}

// A quoted text with inner quotes doubled and no line end; *end is past the closing quote.
bool ScanQuoted(const std::string &s, std::size_t at, std::size_t *end) {
  if (at >= s.size() || s[at] != '"') return false;
  for (std::size_t i = at + 1; i < s.size(); ++i) {
    if (s[i] == '\n' || s[i] == '\r') return false;
    if (s[i] == '"') {
      if (i + 1 < s.size() && s[i + 1] == '"') {
        ++i;
        continue;
      }
      *end = i + 1;
      // i - at is the number of characters between the outer quotes plus one, hence the + 1 on the
      // limit. A doubled quote counts as two characters.
      return i - at <= static_cast<std::size_t>(kMaxQuotedLiteral) + 1;
    }
  }
  return false;
}

// A bound or ignore value: one number or one quoted text, and nothing else.
bool IsLiteralText(const std::string &s) {
  if (IsNumberText(s)) return true;
  std::size_t end = 0;
  return ScanQuoted(s, 0, &end) && end == s.size();
}

// One style clause of the kinds given: the word, "(", numbers or quoted texts separated
// by commas, ")", and nothing after it.
bool IsStyleClauseText(const std::string &s, std::initializer_list<const char *> words) {
  std::size_t i = 0;
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
  const std::string word = s.substr(0, i);
  bool known = false;
  for (const char *w : words) known = known || StringsEqualNoCase(word.c_str(), w);
  if (!known) return false;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i >= s.size() || s[i] != '(') return false;
  ++i;
  for (int items = 0;; ++items) {
    while (i < s.size() && s[i] == ' ') ++i;
    // items counts from 0, so thirteen items pass and a fourteenth is refused.
    if (items > 12 || i >= s.size()) return false;
    if (s[i] == '"') {
      std::size_t end = 0;
      if (!ScanQuoted(s, i, &end)) return false;
      i = end;
    } else {
      std::size_t start = i;
      // Gathers every character that could belong to a number and leaves the verdict to
      // IsNumberText: "1-2" is gathered whole and then refused.
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' || s[i] == '.' ||
                              s[i] == '+' || s[i] == 'e' || s[i] == 'E'))
        ++i;
      if (!IsNumberText(s.substr(start, i - start))) return false;
    }
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && s[i] == ',') {
      ++i;
      continue;
    }
    if (i < s.size() && s[i] == ')') {
      ++i;
      break;
    }
    return false;
  }
  while (i < s.size() && s[i] == ' ') ++i;
  return i == s.size();
}

// Builds the statement piece by piece, each accepted piece followed by a space. Once bad is set it
// stays set and no further error is posted, so the user sees the first wrong key. The text may be
// used only while bad is false.
struct Composer {
  TableRecord *table;
  std::string text;
  bool bad = false;
  void Refuse(const std::string &key) {
    if (!bad) PostError(4, kMsgNotComposed, key.c_str(), nullptr);
    bad = true;
  }
  // A literal key; an absent key is refused too (the statement would not parse).
  void Literal(const std::string &key) {
    const std::string v = Trim(Read(table, key));
    if (!IsLiteralText(v)) {
      if (!bad) PostError(4, kMsgNotLiteral, table->name, key.c_str());
      bad = true;
      return;
    }
    text += v + " ";
  }
  void Style(const std::string &key, std::initializer_list<const char *> words) {
    const std::string v = Trim(Read(table, key));
    // Styles are optional: an absent one adds nothing and is no error.
    if (v.empty()) return;
    if (!IsStyleClauseText(v, words)) return Refuse(key);
    text += v + " ";
  }
  // An absent key reads as 0, which the statement builder takes as a ranges theme for ThemeType
  // and as "all" for Apply and AutoSpreadWhat. A refused key also gives 0, so callers must still
  // test bad before using the text.
  int Number(const std::string &key) {
    const std::string v = Trim(Read(table, key));
    if (v.empty()) return 0;
    if (!IsNumberText(v) || v.find('.') != std::string::npos || v.size() > 6) {
      Refuse(key);
      return 0;
    }
    return std::atoi(v.c_str());
  }
};

}  // namespace

// Neither entry point checks themeType. The stored ThemeType comes from the record, so a direct
// caller must pick the one that matches it; SaveDefaultTheme does that choice.
int SaveRangesDefaultTheme(const ThemeRecord *theme) { return SaveTheme(theme, true); }
int SaveValuesDefaultTheme(const ThemeRecord *theme) { return SaveTheme(theme, false); }

int SaveDefaultTheme(const ThemeRecord *theme) {
  if (!theme) return 0;
  if (theme->themeType == kThemeValues) return SaveValuesDefaultTheme(theme);
  if (theme->themeType == kThemeRanges) return SaveRangesDefaultTheme(theme);
  return 0;
}

int ClearDefaultTheme(const ThemeRecord *theme, TableRecord *table) {
  // A theme takes precedence: if it has no base table the answer is 0, even when table is given.
  TableRecord *t = theme ? theme->baseTable : table;
  if (!t) return 0;
  // The whole key goes, whatever the stored count says: no key of an earlier theme stays.
  if (!GetTableMetadataTree(t, 0) || !FindMetadataNode(GetTableMetadataTree(t, 0), kRoot)) return 1;
  if (!DeleteTableMetadata(t, kRoot)) {
    // Posts its own message only when no error code is set yet, so a more exact error is not
    // covered.
    if (!GetLastErrorCode()) PostError(4, kMsgDefaultThemeNotStored, t->name, nullptr);
    return 0;
  }
  return 1;
}

// Text that is no proper count gives 0 without an error, so such a table is treated as having no
// default theme: "12" gives 12, "-3" and "12.0" give 0. The six-character limit keeps the result
// within 999999.
std::int32_t GetDefaultThemeBinCount(TableRecord *table) {
  if (!table) return 0;
  const std::string v = Trim(Read(table, Key("\\Bins\\Count")));
  if (!IsNumberText(v) || v.find('.') != std::string::npos || v.size() > 6) return 0;
  const long n = std::strtol(v.c_str(), nullptr, 10);
  return n > 0 ? static_cast<std::int32_t>(n) : 0;
}

// Two bins 0 to 10 and 10 to 20 on column Pop, with Apply and AutoSpreadWhat 0 and no styles,
// give: shade 1 with Pop ranges apply all use all 0 : 10 , 10 : 20 default. The order of the
// pieces is the statement's grammar, so keep it when adding one.
int BuildDefaultThemeStatement(TableRecord *table, std::string *out, int layerNumber) {
  const std::int32_t n = GetDefaultThemeBinCount(table);
  if (n <= 0 || !out) return 0;
  Composer c{table, std::string(), false};
  c.text = "shade " + std::to_string(layerNumber) + " with ";
  // The expression is compiled against the table and written back from its code: only an
  // expression of the table's columns comes out.
  const std::string exprText = Read(table, Key("\\Expression"));
  MemHandle code = exprText.empty() ? nullptr : TryParseExpressionText(exprText.c_str());
  void *tables[1] = {table};
  if (!code || !ResolveExpressionNames(1, tables, &code)) {
    if (code) ffree2(&code);
    // Errors left by parsing or name lookup are dropped, so that the one posted next names the
    // stored key.
    ClearErrors();
    PostError(4, kMsgNotComposed, Key("\\Expression").c_str(), nullptr);
    return 0;
  }
  std::string expr(kExprTextArea, '\0');
  unsigned type = 0;
  int width = 0;
  const int ok = ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, expr.data(),
                                  static_cast<int>(expr.size()), 0);
  // The text is already in expr, so the code is released here, before ok is tested, and both
  // outcomes free it once.
  ffree2(&code);
  if (!ok) {
    PostError(4, kMsgNotComposed, Key("\\Expression").c_str(), nullptr);
    return 0;
  }
  // expr is a fixed-size buffer padded with zeros. Going through c_str() cuts it at the first
  // zero; appending expr itself would put zeros in the statement, and whoever reads it as a C
  // string would stop after the expression.
  c.text += std::string(expr.c_str()) + " ";
  const int kind = c.Number(Key("\\ThemeType"));
  const int apply = c.Number(Key("\\Apply"));
  if (kind != 0 && kind != 5) {
    c.Refuse(Key("\\ThemeType"));
    return 0;
  }
  // Tested for empty first because Literal refuses an absent key, while an ignore value is
  // optional.
  if (!Trim(Read(table, Key("\\Expression\\Ignore"))).empty()) {
    c.text += "ignore ";
    c.Literal(Key("\\Expression\\Ignore"));
  }
  if (kind == 0) {
    const int use = c.Number(Key("\\AutoSpreadWhat"));
    const int objectKind = c.Number(Key("\\ObjectType"));
    c.text += "ranges apply ";
    c.text += apply == 1 ? "color " : apply == 2 ? "size " : "all ";
    c.text += "use ";
    c.text += use == 1 ? "color " : use == 2 ? "size " : "all ";
    if (objectKind == 1) c.Style(Key("\\Ranges\\ModelRangeSymbol"), {"Symbol"});
    else if (objectKind == 2 || objectKind == 4) c.Style(Key("\\Ranges\\ModelRangePen"), {"Line"});
    else if (objectKind == 3) c.Style(Key("\\Ranges\\ModelRangeBrush"), {"Brush"});
  } else {
    c.text += "values ";
    // For values the apply clause is left out unless it is color or size; ranges spell out "all"
    // instead.
    if (apply == 1) c.text += "apply color ";
    else if (apply == 2) c.text += "apply size ";
  }
  for (std::int32_t i = 1; i <= n && !c.bad; ++i) {
    c.Literal(BinKey(i, "From"));
    if (kind == 0) {
      c.text += ": ";
      c.Literal(BinKey(i, "To"));
    }
    c.Style(BinKey(i, "BinBrush"), {"Brush"});
    c.Style(BinKey(i, "BinBorderPen"), {"Pen"});
    c.Style(BinKey(i, "BinLinePen"), {"Line"});
    c.Style(BinKey(i, "BinSymbol"), {"Symbol"});
    if (i < n) c.text += ", ";
  }
  c.text += "default ";
  c.Style(Key("\\DefaultBrush"), {"Brush"});
  c.Style(Key("\\DefaultBorderPen"), {"Pen"});
  c.Style(Key("\\DefaultLinePen"), {"Line"});
  // *out is written only past this test, so a refused theme leaves the caller's string as it was.
  if (c.bad) return 0;
  *out = c.text;
  return 1;
}

// Layer numbers must allow for the thematic layers added on the way. For "A,B,C" where only A has
// a default theme, A is shaded as layer 1, B counts as 3 and C as 4.
void ApplyDefaultThemes(const char *tableNames) {
  if (!tableNames) return;
  int layer = 0;
  const char *p = tableNames;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f') ++p;
    const char *end = std::strchr(p, ',');
    std::string name = end ? std::string(p, static_cast<std::size_t>(end - p)) : std::string(p);
    p = end ? end + 1 : p + std::strlen(p);
    name = Trim(name);
    // An empty name between commas takes no layer number, but a name that FindTable does not find
    // still does.
    if (name.empty()) continue;
    ++layer;
    TableRecord *table = FindTable(name.c_str());
    std::string text;
    if (table && BuildDefaultThemeStatement(table, &text, layer)) {
      RunStatementText(text.c_str(), 1);
      ++layer;  // the thematic layer now stands above the table's layer
    }
  }
}

}  // namespace cv
