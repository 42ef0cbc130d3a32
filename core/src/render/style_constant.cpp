// Style values written back as the style functions' calls (see style_constant.h).
#include "render/style_constant.h"

#include <cstdint>
#include <cstring>

#include "foundation/mbstring.h"
#include "language/expressions/constant_text.h"
#include "render/style_records.h"

namespace cv {

namespace {

// A style record becomes the text of a call once its numbers have been checked against fixed
// ranges. StyleValueAsConstantText picks the writer by the value's tag, and each writer sets out
// only after its last check has passed. Numbers and colours go through one formatter that puts a
// negative in parentheses, so -5 becomes ( - 5 ). It widens to 64 bits before negating, because
// the smallest 32-bit integer has no positive counterpart.
std::string Number(std::int32_t n) { return n < 0 ? "( - " + std::to_string(-static_cast<std::int64_t>(n)) + " )" : std::to_string(n); }

// A colour with its top bit set comes out negative: 0xFFFFFFFF is written as ( - 1 ).
std::string Colour(std::uint32_t c) { return Number(static_cast<std::int32_t>(c)); }

// A face or file name, bounded by its record's size.
bool Name(const char name[kFaceNameSize], std::string *out) {
  // A name that fills the record has no terminator of its own, so the copy is one byte longer and
  // ends in a zero.
  char text[kFaceNameSize + 1];
  std::memcpy(text, name, kFaceNameSize);
  text[kFaceNameSize] = '\0';
  Value v{};
  if (!MakeValue(&v, kTagChar, text)) return false;
  const int ok = ValueAsConstantText(&v, out);
  // The value is released whether or not its text could be written, so ok is kept until after the
  // call.
  FreeValue(&v);
  return ok != 0;
}

bool Within(int n, int low, int high) { return n >= low && n <= high; }

std::string Call(const char *function, const std::string &arguments) {
  return std::string(function) + " ( " + arguments + " )";
}

int PenText(const PenStyle &pen, std::string *out) {
  if (!Within(pen.lineWidth, 0, kMaxPenWidthCode) || !Within(pen.pattern, 0, 255)) return 0;
  *out = Call("MakePen", Number(pen.lineWidth) + " , " + Number(pen.pattern) + " , " + Colour(pen.color));
  return 1;
}

int BrushText(const BrushStyle &brush, std::string *out) {
  if (!Within(brush.pattern, 1, 255)) return 0;
  // A brush without a background is made with -1 for its back colour.
  const std::string back = brush.transparent ? Number(-1) : Colour(brush.backColor);
  *out = Call("MakeBrush", Number(brush.pattern) + " , " + Colour(brush.foreColor) + " , " + back);
  return 1;
}

int SymbolText(const SymbolStyle &symbol, std::string *out) {
  // These ranges are checked before the kind, so they bind bitmap symbols too.
  if (!Within(symbol.code, 0, 32767) || !Within(symbol.pointSize, 1, 240)) return 0;
  std::string name;
  switch (symbol.kind) {
    case kSymbolVector:
      *out = Call("MakeSymbol", Number(symbol.code) + " , " + Colour(symbol.color) + " , " + Number(symbol.pointSize));
      return 1;
    case kSymbolFont: {
      if (!Name(symbol.font.faceName, &name)) return 0;
      // The rotation is kept in tenths of a degree; the function takes degrees.
      Value degrees{};
      // Dividing by 10.0 and not by 10 keeps the tenth: a rotation of 455 gives 45.5.
      MakeValue(&degrees, kTagFloat, symbol.rotation / 10.0);
      std::string rotation;
      if (!ValueAsConstantText(&degrees, &rotation)) return 0;
      *out = Call("MakeFontSymbol", Number(symbol.code) + " , " + Colour(symbol.color) + " , " +
                                        Number(symbol.pointSize) + " , " + name + " , " +
                                        Number(PackSymbolFontStyle(symbol)) + " , " + rotation);
      return 1;
    }
    case kSymbolBitmap: {
      char file[kFaceNameSize + 1] = "";
      GetBitmapSymbolName(symbol, file, sizeof file);
      // Name reads exactly kFaceNameSize bytes, so the file name is first moved into a zero-filled
      // array of that size.
      char bounded[kFaceNameSize] = {};
      strcpyn(bounded, file, sizeof bounded);
      if (!Name(bounded, &name)) return 0;
      *out = Call("MakeCustomSymbol", name + " , " + Colour(symbol.color) + " , " + Number(symbol.pointSize) + " , " +
                                          Number(GetBitmapSymbolFlags(symbol)));
      return 1;
    }
    default:
      return 0;
  }
}

int FontText(const FontStyle &font, std::string *out) {
  if (font.pointSize < 1 || font.pointSize > 999) return 0;
  std::string name;
  if (!Name(font.faceName, &name)) return 0;
  // MakeFont gives a box (opaque) for a back colour without the halo bit, a halo with it,
  // and neither for -1.
  const std::uint16_t word = PackFontStyleBits(font);
  // The back colour is written under the same condition under which FontStylesEqual compares it.
  const bool back = font.opaque || font.halo;
  *out = Call("MakeFont", name + " , " + Number(word) + " , " + Number(font.pointSize) + " , " +
                              Colour(font.foreColor) + " , " + (back ? Colour(font.backColor) : Number(-1)));
  return 1;
}

}  // namespace

int StyleValueAsConstantText(const Value *v, std::string *out) {
  out->clear();
  // The test of u.pen stands for the record pointer of whichever style the tag names. A null value
  // is accepted, but out must not be null.
  if (!v || !IsStyleTag(v->tag) || !v->u.pen) return 0;
  int ok = 0;
  switch (v->tag) {
    case kTagPen: ok = PenText(*v->u.pen, out); break;
    case kTagBrush: ok = BrushText(*v->u.brush, out); break;
    case kTagSymbol: ok = SymbolText(*v->u.symbol, out); break;
    // IsStyleTag has already passed, so what remains here is taken to be a font.
    default: ok = FontText(*v->u.font, out); break;
  }
  if (!ok) out->clear();
  return ok;
}

}  // namespace cv
