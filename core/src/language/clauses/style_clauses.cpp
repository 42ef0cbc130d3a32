// Style clauses: Pen, Line, Brush, Symbol and Font, either as a variable or expression
// of the style's type or as the literal form in parentheses.
#include <cmath>
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/clauses/clause_internal.h"
#include "foundation/mbstring.h"

namespace cv {

namespace {

// Turns style clauses into style records. Each style parser steps past its own keyword and looks
// at the next token: an opening parenthesis starts the literal form, and anything else is
// evaluated as an expression and converted. A literal is built in a local record and copied out
// only after the closing parenthesis, so a failed one leaves the caller's record alone.
// ParseStyleClauses runs these parsers in a loop and marks in a bit mask which styles it met. The
// limit here keeps sizes and style numbers within a signed 16-bit field.
constexpr double kMaxWhole = 32767;

// Gives the background for a brush or font that names none, falling back to white when no hook is
// installed.
std::uint32_t WindowBackColor() {
  const ClauseHooks &hooks = GetClauseHooks();
  return hooks.windowBackColor ? hooks.windowBackColor() : 0xFFFFFF;
}

// A colour number truncated to an integer (its 32-bit pattern).
int ReadColorToken(std::uint32_t *out) {
  double d = 0;
  if (!ReadNumberToken(&d)) return 0;
  // The range joins the signed and unsigned 32-bit ranges: -1 is accepted and stored as
  // 0xFFFFFFFF, while 4294967296 is refused. The test must precede the casts, because converting a
  // double that does not fit the integer type is undefined.
  if (!std::isfinite(d) || d < INT32_MIN || d > UINT32_MAX) {
    PostErrorWithNumber(kMsgArgumentRange, d);
    return 0;
  }
  *out = d < 0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(std::trunc(d)))
               : static_cast<std::uint32_t>(std::trunc(d));
  return 1;
}

// The expression form: a value of the style's tag, else the message.
int ReadStyleExpression(unsigned tag, unsigned message, Value *v) {
  if (!EvaluateClauseValue(v, 0)) return 0;
  // While compiling, a value of another tag passes, since its type may be known only at run time.
  // After a success the caller frees the value; on a mismatch it is freed here.
  if (v->tag != tag && !IsCompileMode()) {
    FreeValue(v);
    PostError(4, message, nullptr, nullptr);
    return 0;
  }
  return 1;
}

}  // namespace

int ParsePenClause(PenStyle *out) {
  NextToken();  // past Pen or Line
  if (!IsKeyword(kKwOpenParen)) {
    Value v;
    if (!ReadStyleExpression(kTagPen, kMsgPenRequired, &v)) return 0;
    // While compiling the value need not be a pen, so it is not converted and *out stays as it
    // was.
    int ok = IsCompileMode() ? 1 : ValueToPen(&v, out);
    FreeValue(&v);
    return ok;
  }
  NextToken();
  std::int32_t width = 0, pattern = 0;
  std::uint32_t color = 0;
  if (!ReadWholeNumberToken(0, kMaxWhole, &width) || !ExpectKeyword(kKwComma) ||
      !ReadWholeNumberToken(0, 255, &pattern) || !ExpectKeyword(kKwComma) ||
      !ReadColorToken(&color))
    return 0;
  // A second colour overwrites the first, so the pen keeps the last one read.
  if (IsKeyword(kKwComma)) {
    NextToken();
    if (!ReadColorToken(&color)) return 0;
  }
  if (!ExpectKeyword(kKwCloseParen)) return 0;
  // Widths 0 and 10 are kept only with pattern 1. Pen (0, 5, 255) becomes width 1 and pattern 2,
  // while Pen (0, 1, 255) stays as written.
  if ((width == 0 || width == 10) && pattern != 1) {
    width = 1;
    pattern = 2;
  }
  PenStyle pen{};
  pen.lineWidth = static_cast<std::int16_t>(width);
  pen.pattern = pattern;
  pen.lineStyle = 0;
  pen.color = color;
  *out = pen;
  return 1;
}

int ParseBrushClause(BrushStyle *out) {
  NextToken();  // past Brush
  if (!IsKeyword(kKwOpenParen)) {
    Value v;
    if (!ReadStyleExpression(kTagBrush, kMsgBrushRequired, &v)) return 0;
    int ok = IsCompileMode() ? 1 : ValueToBrush(&v, out);
    FreeValue(&v);
    return ok;
  }
  NextToken();
  std::int32_t pattern = 0;
  std::uint32_t fore = 0, back = 0;
  if (!ReadWholeNumberToken(0, 255, &pattern) || !ExpectKeyword(kKwComma) ||
      !ReadColorToken(&fore))
    return 0;
  BrushStyle brush{};
  brush.pattern = pattern;
  brush.foreColor = fore;
  // The second colour decides whether the brush is opaque. Brush (2, 255, 0) stores background 0
  // and transparent 0; Brush (2, 255) takes the window's background and transparent 1, so
  // backColor is set in both cases.
  if (IsKeyword(kKwComma)) {
    NextToken();
    if (!ReadColorToken(&back)) return 0;
    brush.backColor = back;
    brush.transparent = 0;
  } else {
    brush.backColor = WindowBackColor();
    brush.transparent = 1;
  }
  if (!ExpectKeyword(kKwCloseParen)) return 0;
  *out = brush;
  return 1;
}

// The literal has three forms. A text as first token means a bitmap symbol. Otherwise shape,
// colour and size are read, and the next token decides: a closing parenthesis ends a vector
// symbol, and a comma leads on to a font symbol.
int ParseSymbolClause(SymbolStyle *out) {
  NextToken();  // past Symbol
  if (!IsKeyword(kKwOpenParen)) {
    Value v;
    if (!ReadStyleExpression(kTagSymbol, kMsgSymbolRequired, &v)) return 0;
    int ok = IsCompileMode() ? 1 : ValueToSymbol(&v, out);
    FreeValue(&v);
    return ok;
  }
  NextToken();
  SymbolStyle symbol{};
  std::int32_t size = 0;
  std::uint32_t color = 0;
  const Token *t = CurrentToken();
  if (t && (t->tag == kTokenString || t->tag == kTagChar)) {
    // A bitmap symbol: file, colour, size, style.
    char file[kFaceNameSize];
    strcpyn(file, CurrentStringToken(), sizeof file);
    NextToken();
    double style = 0;
    if (!ExpectKeyword(kKwComma) || !ReadColorToken(&color) || !ExpectKeyword(kKwComma) ||
        !ReadWholeNumberToken(0, kMaxWhole, &size) || !ExpectKeyword(kKwComma) ||
        !ReadNumberToken(&style) || !ExpectKeyword(kKwCloseParen))
      return 0;
    // The fraction is dropped before the range test, so 32767.9 counts as 32767 and -0.5 as 0, and
    // both pass.
    style = std::trunc(style);
    if (style < 0 || style > kMaxWhole) {
      PostErrorWithNumber(kMsgArgumentRange, style);
      return 0;
    }
    symbol.kind = kSymbolBitmap;
    symbol.color = color;
    symbol.pointSize = static_cast<std::int16_t>(size);
    SetBitmapSymbolName(&symbol, file);
    SetBitmapSymbolFlags(&symbol, static_cast<std::uint16_t>(style));
    *out = symbol;
    return 1;
  }
  std::int32_t shape = 0;
  if (!ReadWholeNumberToken(0, kMaxWhole, &shape) || !ExpectKeyword(kKwComma) ||
      !ReadColorToken(&color) || !ExpectKeyword(kKwComma) ||
      !ReadWholeNumberToken(0, kMaxWhole, &size))
    return 0;
  symbol.code = static_cast<std::int16_t>(shape);
  symbol.color = color;
  symbol.pointSize = static_cast<std::int16_t>(size);
  // Holds for the short form; the font form below replaces the kind but keeps the code, colour and
  // size set here.
  symbol.kind = kSymbolVector;
  if (IsKeyword(kKwCloseParen)) {
    NextToken();
    *out = symbol;
    return 1;
  }
  // A TrueType font symbol: font name, style, angle.
  if (!ExpectKeyword(kKwComma)) return 0;
  const char *face = CurrentStringToken();
  if (!face) {
    ReportSyntaxError(kKwAnyString);
    return 0;
  }
  char faceName[kFaceNameSize];
  // The face name is taken into a local buffer before NextToken moves off the token that supplied
  // it.
  SubstituteStoredFontName(face, faceName);
  NextToken();
  std::int32_t style = 0;
  if (!ExpectKeyword(kKwComma) || !ReadWholeNumberToken(0, kMaxWhole, &style) ||
      !ExpectKeyword(kKwComma))
    return 0;
  double angle = 0;
  if (!ParseDoubleClause(&angle) || !ExpectKeyword(kKwCloseParen)) return 0;
  // The rotation is kept in tenths of a degree, with full turns removed first: 405.5 leaves 45.5
  // and gives 455.
  double tenths = std::round(std::fmod(angle, 360.0) * 10.0);
  // fmod keeps the sign of the angle, so -90 arrives as -900 and is turned into 2700.
  if (tenths < 0) tenths += 3600;
  symbol.kind = kSymbolFont;
  CopyFontName(faceName, symbol.font.faceName);
  UnpackSymbolFontStyle(&symbol.font, static_cast<std::uint16_t>(style));
  symbol.rotation = static_cast<std::int16_t>(tenths);
  *out = symbol;
  return 1;
}

// The literal holds the font name, style, size, text colour and an optional background colour, in
// that order.
int ParseFontClause(FontStyle *out) {
  NextToken();  // past Font
  if (!IsKeyword(kKwOpenParen)) {
    Value v;
    if (!ReadStyleExpression(kTagFont, kMsgFontRequired, &v)) return 0;
    int ok = IsCompileMode() ? 1 : ValueToFont(&v, out);
    FreeValue(&v);
    return ok;
  }
  NextToken();
  FontStyle font{};
  const char *face = CurrentStringToken();
  if (!face) {
    ReportSyntaxError(kKwAnyString);
    return 0;
  }
  char faceName[kFaceNameSize];
  SubstituteStoredFontName(face, faceName);
  CopyFontName(faceName, font.faceName);
  NextToken();
  std::int32_t style = 0, size = 0;
  std::uint32_t fore = 0;
  if (!ExpectKeyword(kKwComma) || !ReadWholeNumberToken(0, kMaxWhole, &style) ||
      !ExpectKeyword(kKwComma) || !ReadWholeNumberToken(0, kMaxWhole, &size) ||
      !ExpectKeyword(kKwComma) || !ReadColorToken(&fore))
    return 0;
  UnpackFontStyleBits(static_cast<std::uint16_t>(style), &font);
  font.pointSize = static_cast<std::int16_t>(size);
  font.foreColor = fore;
  if (IsKeyword(kKwComma)) {
    NextToken();
    std::uint32_t back = 0;
    if (!ReadColorToken(&back)) return 0;
    font.backColor = back;
    // A background makes the font opaque unless bit 256 is set in the style or the colour is
    // 0xFFFFFFFF, which is how -1 is read. Style 0 with background 255 gives 1; style 256 with the
    // same colour gives 0.
    font.opaque = !(style & 256) && back != 0xFFFFFFFFu ? 1 : 0;
  } else {
    font.backColor = WindowBackColor();
    font.opaque = 0;
  }
  if (!ExpectKeyword(kKwCloseParen)) return 0;
  *out = font;
  return 1;
}

// Accepts the clauses in any order and stops at the first token that starts none of them, leaving
// it unread. A repeated clause writes over the earlier one. The result 0 covers both no clause
// found and a clause that failed.
int ParseStyleClauses(ClauseStyleSet *styles) {
  int read = 0;
  for (;;) {
    const Token *t = CurrentToken();
    unsigned id = t && t->tag == kTokenKeyword ? static_cast<std::uint16_t>(t->u.integer) : 0;
    int ok = 1;
    switch (id) {
      // Line and Pen share a parser but fill separate pens with separate bits. The bits are added
      // to what given already holds, so the caller clears it first; Line followed by Brush then
      // gives 1 + 4 = 5.
      case kKwLine: ok = ParsePenClause(&styles->linePen); styles->given |= 1; break;
      case kKwPen: ok = ParsePenClause(&styles->pen); styles->given |= 2; break;
      case kKwBrush: ok = ParseBrushClause(&styles->brush); styles->given |= 4; break;
      case kKwFont: ok = ParseFontClause(&styles->font); styles->given |= 8; break;
      case kKwSymbol: ok = ParseSymbolClause(&styles->symbol); styles->given |= 16; break;
      default: return read ? 1 : 0;
    }
    if (!ok) return 0;
    read = 1;
  }
}

}  // namespace cv
