// Reading the literal form of a style clause back from plain text, with the ranges and
// defaults of the language's clause parsers, so that a clause written by the clause
// writers reads back to the same style.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "render/style_clause.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kSeverity = 4;

// Other stands for whatever cannot be used, including an unterminated string and a malformed
// number; no reader asks for it, so it ends in a syntax error.
enum class Tok { End, Word, Number, String, Open, Close, Comma, Other };

// Splits clause text into tokens, one for each call of Next. It holds just a position and the last
// token, so a copy can read ahead without moving the original. The text must stay alive while it
// is in use.
struct Scanner {
  const char *p = nullptr;
  Tok tok = Tok::End;
  // Where the last token began, after blanks; error messages quote from here.
  const char *start = nullptr;
  std::string text;   // word or string contents
  // Meaningful only while tok is Number; other tokens leave an older value in it.
  double number = 0;

  void SkipBlanks() {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  }

  // Leaves p just behind the token read. At the end of the text p stays on the NUL, so further
  // calls give End again.
  void Next() {
    SkipBlanks();
    start = p;
    text.clear();
    char c = *p;
    if (c == 0) {
      tok = Tok::End;
    } else if (c == '(' || c == ')' || c == ',') {
      tok = c == '(' ? Tok::Open : c == ')' ? Tok::Close : Tok::Comma;
      ++p;
    } else if (c == '"') {
      ++p;
      // Holds until a closing quote is found; without one the scan has run to the end of the text
      // and the token stays Other.
      tok = Tok::Other;   // unterminated string
      while (*p) {
        // Double-byte characters are taken whole, so their second byte cannot close the string.
        // QuotedName writes them the same way.
        if (IsLeadByte(p) && p[1]) {
          text += p[0];
          text += p[1];
          p += 2;
          continue;
        }
        if (*p == '"') {
          if (p[1] == '"') {   // a doubled quote is one quote
            text += '"';
            p += 2;
            continue;
          }
          ++p;
          tok = Tok::String;
          break;
        }
        text += *p++;
      }
    } else if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+') {
      // A number token, with the sign of a unary minus or plus.
      const char *q = p;
      // Blanks may stand between sign and digits, so "- 5" is -5. A plus sign is dropped.
      if (*q == '-' || *q == '+') ++q;
      while (*q == ' ' || *q == '\t') ++q;
      std::string digits = (c == '-') ? "-" : "";
      const char *d = q;
      while ((*d >= '0' && *d <= '9') || *d == '.') ++d;
      // An exponent is taken only when a digit follows it: "1.5e3" is one number, while "2e" gives
      // the number 2 and then the word e.
      if (d > q && (*d == 'e' || *d == 'E')) {
        const char *e = d + 1;
        if (*e == '-' || *e == '+') ++e;
        if (*e >= '0' && *e <= '9') {
          d = e;
          while (*d >= '0' && *d <= '9') ++d;
        }
      }
      digits.append(q, static_cast<std::size_t>(d - q));
      char *stop = nullptr;
      number = std::strtod(digits.c_str(), &stop);
      // strtod must use up the whole token, so "1.2.3" is refused at its second point. The test
      // for no digits is separate because after a lone "+" the string is empty, and strtod would
      // seem to have used all of it.
      if (d == q || !stop || *stop != 0) {
        tok = Tok::Other;
        // Steps past what was refused, but not past the NUL, so the scan always moves on.
        p = d > q ? d : q + (*q ? 1 : 0);
      } else {
        tok = Tok::Number;
        p = d;
      }
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
      while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || *p == '_' ||
             (*p >= '0' && *p <= '9'))
        text += *p++;
      tok = Tok::Word;
    } else {
      tok = Tok::Other;
      p = NextChar(p);
      // Makes sure of progress should NextChar return the same position.
      if (p == start) ++p;
    }
  }
};

// Compares without regard to case for ASCII letters only, independent of the locale. Equal lengths
// are checked first, so the loop stays within both words.
bool WordIs(const std::string &word, const char *keyword) {
  if (word.size() != std::strlen(keyword)) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char a = word[i], b = keyword[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// Reads a clause argument by argument. A reader that fails has posted its error and returns false,
// so the parsers chain the calls with || in the order of the clause's arguments, and the first
// failure stops the chain with a single message.
struct ClauseReader {
  Scanner s;
  const char *word;   // the clause word, for messages

  ClauseReader(const char *text, const char *clauseWord) : word(clauseWord) { s.p = text; }

  // Posts the clause word with up to 32 bytes of text from the offending token. It always returns
  // false, which the parsers also use as their result 0.
  bool Syntax() {
    char near[40];
    std::snprintf(near, sizeof near, "%.32s", s.start ? s.start : "");
    PostError(kSeverity, kMsgStyleClauseSyntax, word, near);
    return false;
  }
  bool Expect(Tok t) {
    s.Next();
    return s.tok == t || Syntax();
  }
  bool Number(double *out) {
    s.Next();
    if (s.tok != Tok::Number) return Syntax();
    *out = s.number;
    return true;
  }
  // A whole number within lo..hi; anything else posts the out-of-range message.
  bool Whole(int lo, int hi, int *out) {
    double v;
    if (!Number(&v)) return false;
    // Written as a negated range test so that a NaN would fail too. A fraction is refused rather
    // than rounded: 2.5 is an error, 2.0 is accepted.
    if (!(v >= lo && v <= hi) || v != std::floor(v)) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%g", v == 0 ? 0.0 : v);
      PostError(kSeverity, kMsgArgumentRange, buf, nullptr);
      return false;
    }
    *out = static_cast<int>(v);
    return true;
  }
  // A colour or other value truncated to a 32-bit integer.
  bool Truncated(std::int32_t *out) {
    // Out-of-range values are clamped before the cast, because converting such a double to an
    // integer is undefined. So 4294967295 becomes 2147483647, while -1 stays -1 and as a colour
    // turns into 0xFFFFFFFF.
    double v;
    if (!Number(&v)) return false;
    if (std::isnan(v)) v = 0;
    if (v >= 2147483647.0) *out = 2147483647;
    else if (v <= -2147483648.0) *out = INT32_MIN;
    else *out = static_cast<std::int32_t>(v);
    return true;
  }
  bool String(std::string *out) {
    s.Next();
    if (s.tok != Tok::String) return Syntax();
    *out = s.text;
    return true;
  }
};

// Starts a clause: the text must begin with one of the words, then "(".
bool BeginClause(ClauseReader &r, const char *const *words, int count, int *which) {
  // A wrong or missing clause word posts the "expected" message; a right word without its "("
  // posts a syntax error that names the word found.
  r.s.Next();
  if (r.s.tok == Tok::Word) {
    for (int i = 0; i < count; ++i) {
      if (WordIs(r.s.text, words[i])) {
        *which = i;
        r.word = words[i];
        return r.Expect(Tok::Open);
      }
    }
  }
  char found[40];
  std::snprintf(found, sizeof found, "%.32s", r.s.start ? r.s.start : "");
  PostError(kSeverity, kMsgStyleClauseExpected, found, nullptr);
  return false;
}

// The last token read was ")", so the position is right behind it. Text that follows is neither
// read nor checked; that is left to the caller.
void Finish(const ClauseReader &r, const char **end) {
  if (end) *end = r.s.p;
}

}  // namespace

int ParsePenClause(const char *text, PenStyle *out, const char **end) {
  if (!text || !out) return 0;
  static const char *const kWords[] = {"Pen", "Line"};
  ClauseReader r(text, "Pen");
  int which = 0;
  if (!BeginClause(r, kWords, 2, &which)) return 0;
  // Built in a local and copied to out at the very end, so a failure part way leaves the caller's
  // pen as it was.
  PenStyle pen{};
  int width = 0, pattern = 0;
  std::int32_t color = 0;
  if (!r.Whole(0, 32767, &width) || !r.Expect(Tok::Comma) || !r.Whole(0, 255, &pattern) ||
      !r.Expect(Tok::Comma) || !r.Truncated(&color))
    return 0;
  r.s.Next();
  // The third number was read as the colour; a fourth replaces it. "Line (1,2,3,255)" therefore
  // gives colour 255 and the 3 is dropped.
  if (r.s.tok == Tok::Comma) {
    if (!r.Truncated(&color) || !r.Expect(Tok::Close)) return 0;
  } else if (r.s.tok != Tok::Close) {
    return r.Syntax();
  }
  // Widths 0 and 10 are kept only with pattern 1; with another pattern the pen becomes width 1,
  // solid. "Pen (0,5,0)" reads as width 1, pattern 2, but "Pen (10,1,0)" keeps its 10.
  if ((width == 0 || width == 10) && pattern != 1) {
    width = 1;
    pattern = 2;
  }
  pen.lineWidth = static_cast<std::int16_t>(width);
  pen.pattern = pattern;
  pen.lineStyle = 0;
  pen.color = static_cast<std::uint32_t>(color);
  *out = pen;
  Finish(r, end);
  return 1;
}

int ParseBrushClause(const char *text, BrushStyle *out, const char **end,
                     std::uint32_t backDefault) {
  if (!text || !out) return 0;
  static const char *const kWords[] = {"Brush"};
  ClauseReader r(text, "Brush");
  int which = 0;
  if (!BeginClause(r, kWords, 1, &which)) return 0;
  BrushStyle brush{};
  int pattern = 0;
  std::int32_t fore = 0, back = 0;
  if (!r.Whole(0, 255, &pattern) || !r.Expect(Tok::Comma) || !r.Truncated(&fore)) return 0;
  r.s.Next();
  // The presence of a third number, not its value, makes the brush opaque. Without it the brush is
  // transparent and takes backDefault.
  if (r.s.tok == Tok::Comma) {
    if (!r.Truncated(&back) || !r.Expect(Tok::Close)) return 0;
    brush.backColor = static_cast<std::uint32_t>(back);
    brush.transparent = 0;
  } else if (r.s.tok == Tok::Close) {
    brush.backColor = backDefault;
    brush.transparent = 1;
  } else {
    return r.Syntax();
  }
  brush.pattern = pattern;
  brush.foreColor = static_cast<std::uint32_t>(fore);
  *out = brush;
  Finish(r, end);
  return 1;
}

int ParseSymbolClause(const char *text, SymbolStyle *out, const char **end) {
  if (!text || !out) return 0;
  static const char *const kWords[] = {"Symbol"};
  ClauseReader r(text, "Symbol");
  int which = 0;
  if (!BeginClause(r, kWords, 1, &which)) return 0;
  SymbolStyle sym{};
  // Peek: a string first makes a bitmap symbol.
  Scanner peek = r.s;
  // Reads ahead on the copy, so r.s still stands before the first argument and either branch below
  // can read it from the start.
  peek.Next();
  if (peek.tok == Tok::String) {
    std::string name;
    std::int32_t color = 0, style = 0;
    int size = 0;
    if (!r.String(&name) || !r.Expect(Tok::Comma) || !r.Truncated(&color) ||
        !r.Expect(Tok::Comma) || !r.Whole(0, 32767, &size) || !r.Expect(Tok::Comma) ||
        !r.Truncated(&style))
      return 0;
    // The flags were read with truncation, so 1.7 passes as 1 where Whole would refuse it. The
    // range is checked here, before the value is narrowed to 16 bits.
    if (style < 0 || style > 32767) {
      char buf[24];
      std::snprintf(buf, sizeof buf, "%d", static_cast<int>(style));
      PostError(kSeverity, kMsgArgumentRange, buf, nullptr);
      return 0;
    }
    if (!r.Expect(Tok::Close)) return 0;
    sym.kind = kSymbolBitmap;
    sym.color = static_cast<std::uint32_t>(color);
    sym.pointSize = static_cast<std::int16_t>(size);
    SetBitmapSymbolName(&sym, name.c_str());
    SetBitmapSymbolFlags(&sym, static_cast<std::uint16_t>(style));
    *out = sym;
    Finish(r, end);
    return 1;
  }
  int code = 0, size = 0;
  std::int32_t color = 0;
  if (!r.Whole(0, 32767, &code) || !r.Expect(Tok::Comma) || !r.Truncated(&color) ||
      !r.Expect(Tok::Comma) || !r.Whole(0, 32767, &size))
    return 0;
  sym.code = static_cast<std::int16_t>(code);
  sym.color = static_cast<std::uint32_t>(color);
  sym.pointSize = static_cast<std::int16_t>(size);
  // Stands for the three-number form; a comma after the size turns the symbol into a font symbol
  // below.
  sym.kind = kSymbolVector;
  r.s.Next();
  if (r.s.tok == Tok::Comma) {
    std::string face;
    int style = 0;
    double angle = 0;
    if (!r.String(&face) || !r.Expect(Tok::Comma) || !r.Whole(0, 32767, &style) ||
        !r.Expect(Tok::Comma) || !r.Number(&angle) || !r.Expect(Tok::Close))
      return 0;
    char name[kFaceNameSize];
    CopyFontName(face.c_str(), name);
    // A face that is not installed is substituted here at once, unlike the stored faces of the
    // current styles, which wait for their first use.
    SubstituteStoredFontName(name, sym.font.faceName);
    UnpackSymbolFontStyle(&sym.font, static_cast<std::uint16_t>(style));
    // Degrees become tenths within one turn, so 45 gives 450 and 405 gives 450 too. An infinite
    // angle makes fmod return NaN, which the next step takes as 0, since lround has no defined
    // result for it.
    double tenths = std::fmod(angle, 360.0) * 10.0;
    long rounded = std::isfinite(tenths) ? std::lround(tenths) : 0;
    // fmod keeps the sign of the angle, so one added turn is enough: -90 gives -900 and then 2700.
    if (rounded < 0) rounded += 3600;
    // 359.97 gives 3599.7, which rounds to 3600 and ends as 0, keeping the rotation within 0 to
    // 3599.
    if (rounded >= 3600) rounded -= 3600;  // rounded up to a whole turn: no turn
    sym.rotation = static_cast<std::int16_t>(rounded);
    sym.kind = kSymbolFont;
  } else if (r.s.tok != Tok::Close) {
    return r.Syntax();
  }
  *out = sym;
  Finish(r, end);
  return 1;
}

int ParseFontClause(const char *text, FontStyle *out, const char **end,
                    std::uint32_t backDefault) {
  if (!text || !out) return 0;
  static const char *const kWords[] = {"Font"};
  ClauseReader r(text, "Font");
  int which = 0;
  if (!BeginClause(r, kWords, 1, &which)) return 0;
  FontStyle font{};
  std::string face;
  int style = 0, size = 0;
  std::int32_t fore = 0;
  // The order is face, style bits, size, fore colour, the one FormatFontClause writes.
  if (!r.String(&face) || !r.Expect(Tok::Comma) || !r.Whole(0, 32767, &style) ||
      !r.Expect(Tok::Comma) || !r.Whole(0, 32767, &size) || !r.Expect(Tok::Comma) ||
      !r.Truncated(&fore))
    return 0;
  r.s.Next();
  if (r.s.tok == Tok::Comma) {
    std::int32_t back = 0;
    if (!r.Truncated(&back) || !r.Expect(Tok::Close)) return 0;
    font.backColor = static_cast<std::uint32_t>(back);
    // A back colour alone does not make the box opaque. Style bit 0x100 turns the box off while
    // the colour is still kept, and so does a back colour of -1.
    font.opaque = ((style & 0x100) == 0 && back != -1) ? 1 : 0;
  } else if (r.s.tok == Tok::Close) {
    // With no back colour given there is no box, whatever the style bits say.
    font.backColor = backDefault;
    font.opaque = 0;
  } else {
    return r.Syntax();
  }
  char name[kFaceNameSize];
  CopyFontName(face.c_str(), name);
  SubstituteStoredFontName(name, font.faceName);
  UnpackFontStyleBits(static_cast<std::uint16_t>(style), &font);
  font.pointSize = static_cast<std::int16_t>(size);
  font.foreColor = static_cast<std::uint32_t>(fore);
  *out = font;
  // The end position is reported only on success; after a failure the caller's end pointer is
  // unchanged.
  Finish(r, end);
  return 1;
}

}  // namespace cv
