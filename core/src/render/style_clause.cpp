// The clause writers: a style as the statement text that the language's clause parsers
// read back (workspaces, clipboard, theme statements, metadata, dialog statements).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/mbstring.h"
#include "render/style_clause.h"

namespace cv {

namespace {

// Copies text into buffer (size bytes, NUL included), cutting at a character boundary.
// Returns the full length of text.
int Emit(const std::string &text, char *buffer, std::size_t size) {
  // With a null buffer or size 0 nothing is written and the call just measures the text.
  if (buffer && size > 0) {
    std::size_t n = 0;
    const char *s = text.c_str();
    while (s[n]) {
      // A double-byte character counts as one step of 2. The test of the second byte keeps a lone
      // lead byte at the end from stepping over the NUL.
      std::size_t step = (IsLeadByte(s + n) && s[n + 1]) ? 2 : 1;
      // Keeps one byte for the NUL. "Pen (1,2,0) " into a buffer of 8 leaves "Pen (1," and the
      // function still returns 12.
      if (n + step > size - 1) break;
      n += step;
    }
    std::memcpy(buffer, s, n);
    buffer[n] = 0;
  }
  return static_cast<int>(text.size());
}

std::string Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Formats the numeric parts of a clause, cut at 255 bytes; a formatting error gives an empty
// string. Names do not pass through here but are joined on by QuotedName.
std::string Printf(const char *format, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return std::string();
  return std::string(buf, static_cast<std::size_t>(n) < sizeof buf ? n : sizeof buf - 1);
}

// A name inside double quotes, at most 32 bytes of it, with a quote character doubled
// as the language's string literals want it (a file name may hold one).
std::string QuotedName(const char *name) {
  // The copy reads kFaceNameSize bytes whatever the name's length, so name must point to an array
  // at least that long. The extra byte ends a name that fills its array without a NUL.
  char bounded[kFaceNameSize + 1];
  std::memcpy(bounded, name, kFaceNameSize);
  bounded[kFaceNameSize] = 0;
  std::string out = "\"";
  for (const char *p = bounded; *p;) {
    // Both bytes of a double-byte character are copied together, so the second is not tested as a
    // quote.
    if (IsLeadByte(p) && p[1]) {
      out += p[0];
      out += p[1];
      p += 2;
      continue;
    }
    if (*p == '"') out += '"';
    out += *p++;
  }
  out += '"';
  return out;
}

// A negative value would print as a huge number, which the parsers refuse as out of range, so
// fields passed here need to be zero or more.
unsigned U(int v) { return static_cast<unsigned>(v); }
// Drops the top byte: 0xFF0000FF is written as 255.
unsigned long Rgb(std::uint32_t c) { return c & 0xFFFFFFul; }

}  // namespace

int FormatPenClause(const PenStyle &pen, char *buffer, std::size_t size) {
  return Emit(Printf("Pen (%u,%u,%lu) ", U(pen.lineWidth), U(pen.pattern), Rgb(pen.color)),
              buffer, size);
}

// The line style is written, as the third of four numbers, only when it is not 0. ParsePenClause
// accepts that form but does not keep the style.
int FormatLineClause(const PenStyle &pen, char *buffer, std::size_t size) {
  if (pen.lineStyle == 0)
    return Emit(Printf("Line (%u,%u,%lu) ", U(pen.lineWidth), U(pen.pattern), Rgb(pen.color)),
                buffer, size);
  return Emit(Printf("Line (%u,%u,%u,%lu) ", U(pen.lineWidth), U(pen.pattern),
                     static_cast<unsigned>(pen.lineStyle), Rgb(pen.color)),
              buffer, size);
}

int FormatBrushClause(const BrushStyle &brush, char *buffer, std::size_t size) {
  std::string s = Printf("Brush (%u,%lu", U(brush.pattern), Rgb(brush.foreColor));
  // The missing back colour is itself the mark of a transparent brush: "Brush (2,0) " reads back
  // transparent, "Brush (2,0,16777215) " opaque.
  if (!brush.transparent) s += Printf(",%lu", Rgb(brush.backColor));
  s += ") ";
  return Emit(s, buffer, size);
}

int FormatSymbolClause(const SymbolStyle &symbol, char *buffer, std::size_t size) {
  std::string s;
  // The three kinds are told apart on reading by their form: three numbers for a vector symbol, a
  // fourth and further arguments for a font symbol, a string in first place for a bitmap.
  switch (symbol.kind) {
    case kSymbolVector:
      s = Printf("Symbol (%u,%lu,%u) ", U(symbol.code), Rgb(symbol.color),
                 U(symbol.pointSize));
      break;
    case kSymbolFont:
      s = Printf("Symbol (%u,%lu,%u,", U(symbol.code), Rgb(symbol.color),
                 U(symbol.pointSize));
      s += QuotedName(symbol.font.faceName);
      // Rotation is held in tenths of a degree and written in degrees: 455 becomes 45.5.
      s += Printf(",%u,%g) ", U(PackSymbolFontStyle(symbol)), symbol.rotation / 10.0);
      break;
    case kSymbolBitmap:
      s = "Symbol (" + QuotedName(symbol.bitmapName);
      s += Printf(",%lu,%u,%u) ", Rgb(symbol.color), U(symbol.pointSize),
                  U(GetBitmapSymbolFlags(symbol)));
      break;
    default:
      break;  // nothing is written for an unknown kind
  }
  return Emit(s, buffer, size);
}

int FormatFontClause(const FontStyle &font, char *buffer, std::size_t size) {
  std::string s = "Font (" + QuotedName(font.faceName);
  s += Printf(",%u,%u,%lu", U(PackFontStyleBits(font)), U(font.pointSize), Rgb(font.foreColor));
  // A halo needs the back colour as much as an opaque box does. On reading, bit 0x100 of the style
  // number decides that the colour does not mean a box.
  if (font.opaque || font.halo) s += Printf(",%lu", Rgb(font.backColor));
  s += ")";
  return Emit(s, buffer, size);
}

// A position outside 0 to 8 yields " Position " with no name after it; 7 gives " Position Below".
int FormatLabelPosition(int position, char *buffer, std::size_t size) {
  static const char *const kNames[] = {"Center", "Above Left", "Above",
                                       "Above Right", "Left", "Right",
                                       "Below Left", "Below", "Below Right"};
  std::string s = " Position ";
  if (position >= 0 && position <= 8) s += kNames[position];
  return Emit(s, buffer, size);
}

int FormatAlphaClause(std::int16_t alpha, char *buffer, std::size_t size) {
  return Emit(Printf(" Alpha %hd", alpha), buffer, size);
}

int FormatLabelAlphaClause(std::int16_t alpha, char *buffer, std::size_t size) {
  return Emit(Printf(" LabelAlpha %hd", alpha), buffer, size);
}

int ButtonPadStripThickness(int buttonSize, int buttonGap) {
  int t = buttonSize + 2 * buttonGap + 2;
  // The floor takes over for small sizes: 8 with gap 0 comes to 10 and is raised to 14.
  return t < 14 ? 14 : t;
}

std::string PenClauseText(const PenStyle &pen) {
  char text[256] = "";
  FormatPenClause(pen, text, sizeof text);
  return text;
}
std::string LineClauseText(const PenStyle &pen) {
  char text[256] = "";
  FormatLineClause(pen, text, sizeof text);
  return text;
}
std::string BrushClauseText(const BrushStyle &brush) {
  char text[256] = "";
  FormatBrushClause(brush, text, sizeof text);
  return text;
}
std::string SymbolClauseText(const SymbolStyle &symbol) {
  // Larger than in the other wrappers because of the name: 32 quote characters, all doubled, plus
  // the enclosing pair take 66 bytes before any number is added.
  char text[512] = "";
  FormatSymbolClause(symbol, text, sizeof text);
  return text;
}

}  // namespace cv
