// Create Styles From style To style Vary {Color | Background | Size} By method
//   [Number n] [Inflect At n With style] Into Variable v
// fills an array variable of a program with a series of pens, brushes, symbols or fonts
// graded from one style to another, varying the colour, the background colour or the size,
// optionally bent through a third style. The grading itself is the style spread of the
// themes (style_spread.h).
#include <cstring>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "language/programs/programs.h"
#include "foundation/message_ids.h"
#include "statements/objects/object_statements_internal.h"
#include "themes/style_spread.h"
#include "language/lexer/token.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr int kMaxStyles = 256;

enum Vary { kVaryColor, kVaryBackground, kVarySize };

// One style of the statement: the part its clause filled and its kind as a value tag
// (11 pen, 12 brush, 14 symbol, 15 font).
struct StyleSlot {
  StyleSet styles{};
  std::uint32_t tag = 0;
};

// A Pen, Brush, Font or Symbol clause at the current token; the slot's tag, or 0 when the
// word is none of them (no message) or the clause failed.
std::uint32_t ParseAnyStyleClause(StyleSlot *slot) {
  int ok = 0;
  slot->tag = 0;
  if (IsKeyword(kKwPen)) {
    ok = ParsePenClause(&slot->styles.linePen);
    slot->tag = kTagPen;
  } else if (IsKeyword(kKwBrush)) {
    ok = ParseBrushClause(&slot->styles.brush);
    slot->tag = kTagBrush;
  } else if (IsKeyword(kKwSymbol)) {
    ok = ParseSymbolClause(&slot->styles.symbol);
    slot->tag = kTagSymbol;
  } else if (IsKeyword(kKwFont)) {
    ok = ParseFontClause(&slot->styles.font);
    slot->tag = kTagFont;
  }
  if (!ok) slot->tag = 0;
  return slot->tag;
}

// A style is required at the current token.
bool RequireStyle(StyleSlot *slot) {
  if (ParseAnyStyleClause(slot)) return true;
  if (GetErrorStack()->postCount == 0) ReportSyntaxError(kKwPen);
  return false;
}

int StoreStyle(Value *item, const StyleSet &s, std::uint32_t tag) {
  Value v{};
  int ok = 0;
  switch (tag) {
    case kTagPen:
      ok = MakeValue(&v, kTagPen, static_cast<int>(s.linePen.lineWidth), static_cast<int>(s.linePen.pattern),
                     static_cast<int>(s.linePen.color));
      break;
    case kTagBrush:
      ok = MakeValue(&v, kTagBrush, static_cast<int>(s.brush.pattern), static_cast<int>(s.brush.foreColor),
                     s.brush.transparent ? -1 : static_cast<int>(s.brush.backColor));
      break;
    case kTagSymbol: ok = MakeSymbolValue(&v, &s.symbol); break;
    case kTagFont: ok = MakeFontValue(&s.font, &v); break;
    default: break;
  }
  if (!ok) return 0;
  FreeValue(item);
  *item = v;
  return 1;
}

// The method's first three characters, in any letter case.
bool MethodIs(const char *method, const char *word) { return StringsEqualNoCaseN(method, word, 3); }

}  // namespace

int RunCreateStylesStatement(int) {
  NextToken();  // past Styles
  StyleSlot from, to, with;
  if (!ExpectKeyword(kKwFrom) || !RequireStyle(&from)) return 0;
  if (!ExpectKeyword(kKwTo) || !RequireStyle(&to)) return 0;
  if (!ExpectKeyword(kKwVary)) return 0;
  Vary vary;
  if (IsKeyword(kKwColor)) vary = kVaryColor;
  else if (IsKeyword(kKwBackground)) vary = kVaryBackground;
  else if (IsKeyword(kKwSize)) vary = kVarySize;
  else {
    ReportSyntaxError(kKwColor);
    return 0;
  }
  NextToken();
  if (!ExpectKeyword(kKwBy)) return 0;
  char *method = nullptr;
  if (!ParseTextHandle(&method)) return 0;
  std::int32_t count = 4, inflectAt = 0;
  bool inflected = false;
  int ok = 1;
  while (ok && (IsKeyword(kKwNumber) || IsKeyword(kKwInflect))) {
    if (IsKeyword(kKwNumber)) {
      NextToken();
      ok = ParseLongClause(&count);
    } else {
      NextToken();
      ok = ExpectKeyword(kKwAt) && ParseLongClause(&inflectAt) && ExpectKeyword(kKwWith) && RequireStyle(&with);
      inflected = ok;
    }
  }
  Value *array = nullptr, *slot = nullptr;
  std::uint16_t index = 0;
  if (ok) ok = ExpectKeyword(kKwInto) && IsKeyword(kKwVariable) && ParseVariableRef(&array, &slot, &index, 0);
  if (!ok || IsCompileMode()) {
    ffree2(&method);
    return ok;
  }
  Value *target = FollowVariableReference(array, index, nullptr, nullptr);
  std::uint8_t element = 0;
  if (!GetArrayVariableInfo(target, &element, nullptr) || element != from.tag || to.tag != from.tag ||
      (inflected && with.tag != from.tag)) {
    ffree2(&method);
    PostError(4, kMsgWrongValueType, nullptr, nullptr);
    return 0;
  }
  if (count < 2 || count > kMaxStyles) {
    ffree2(&method);
    PostError(4, kMsgBadStyleCount, nullptr, nullptr);
    return 0;
  }
  if (inflected && (inflectAt < 1 || inflectAt > count)) {
    ffree2(&method);
    PostError(4, kMsgBadInflection, nullptr, nullptr);
    return 0;
  }
  if (!RedimArrayVariable(target, static_cast<std::uint16_t>(count))) {
    ffree2(&method);
    return 0;
  }
  // The array keeps its new size from here on, as a failed run leaves it.
  int mode = -1;
  if (vary == kVarySize) {
    if (MethodIs(method, "log")) mode = kSpreadSizeLog;
    else if (MethodIs(method, "sqr")) mode = kSpreadSizeSqrt;
    else if (MethodIs(method, "con")) mode = kSpreadSizeEven;
    if (mode < 0) PostError(4, kMsgBadSizeMethod, method, nullptr);
  } else {
    if (MethodIs(method, "rgb")) mode = kSpreadRgb;
    else if (MethodIs(method, "hsv")) mode = kSpreadHsv;
    if (mode < 0) PostError(4, kMsgBadColorMethod, method, nullptr);
  }
  ffree2(&method);
  if (mode < 0) return 0;
  std::vector<StyleSet> out(static_cast<std::size_t>(count));
  // The background is varied as asked whichever way the colours run (fore colour for
  // Color, back colour for Background).
  const int which = vary == kVaryBackground ? 2 : 0;
  if (vary == kVarySize)
    ok = SpreadSizes(&from.styles, &to.styles, from.tag, count, mode, out.data());
  else
    ok = SpreadColors(&from.styles, &to.styles, &with.styles, from.tag, count, mode, which,
                      inflected ? inflectAt - 1 : 0, out.data());
  if (!ok) return 0;
  Value *items = ArrayVariableItems(target);
  for (std::int32_t i = 0; i < count; ++i)
    if (!StoreStyle(&items[i], out[static_cast<std::size_t>(i)], from.tag)) return 0;
  return 1;
}

}  // namespace cv
