// The language's built-in functions that build colours and style values and take them
// apart: RGB, MakePen, MakeBrush, MakeSymbol, MakeFont, MakeFontSymbol,
// MakeCustomSymbol, StyleAttr, and the pen pattern and width codes (PenPattern,
// PointsToPenWidth, PenWidthToPoints, IsPenWidthPixels). The range checks of the style
// records are those of MakeValue, which posts 465 with the offending number.
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstring>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The readers take k as the argument's number counted from 1. On failure the comma expression
// posts the error and yields false, so a caller has only to return 0.
bool ReadLong(Value *top, const BuiltinFunctionRow *row, int k, std::int32_t *out) {
  if (!ValueToLong(BuiltinArgument(top, row, k), out)) return PostBadArgument(row, k), false;
  return true;
}
bool ReadShort(Value *top, const BuiltinFunctionRow *row, int k, std::int16_t *out) {
  if (!ValueToShort(BuiltinArgument(top, row, k), out)) return PostBadArgument(row, k), false;
  return true;
}
bool ReadDouble(Value *top, const BuiltinFunctionRow *row, int k, double *out) {
  if (!ValueToDouble(BuiltinArgument(top, row, k), out)) return PostBadArgument(row, k), false;
  return true;
}
// A text argument copied into a bounded buffer (longer texts are cut whole characters).
bool ReadName(Value *top, const BuiltinFunctionRow *row, int k, int maxChars, char out[kFaceNameSize]) {
  const Value *v = BuiltinArgument(top, row, k);
  // A value that is not a string is refused here, not converted to text.
  const char *text = IsStringTag(v->tag) ? GetValueString(v) : nullptr;
  if (!text) return PostBadArgument(row, k), false;
  char copy[kFaceNameSize];
  CopyFontName(text, copy);
  if (maxChars < kFaceNameSize - 1) copy[maxChars] = '\0';
  std::memcpy(out, copy, kFaceNameSize);
  return true;
}

// Packs three components into one integer, red highest: 255, 128, 0 gives 255 * 65536 + 128 * 256
// + 0 = 16744448. The range check on each component keeps them from spilling into one another.
int EvalRGB(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  double c[3];
  for (int k = 1; k <= 3; ++k) {
    // Components are read as numbers first so that 2.5 is refused rather than cut.
    if (!ReadDouble(top, row, k, &c[k - 1])) return 0;
    if (!IsIntegerInRange(c[k - 1], 0, 255, nullptr)) {
      PostErrorWithNumber(kMsgArgumentRange, c[k - 1]);
      return 0;
    }
  }
  // The slot is freed only after all the arguments are read, so it does not matter here whether it
  // shares storage with one of them.
  Value *slot = BuiltinResultSlot(top, row);
  FreeValue(slot);
  const std::int32_t rgb = static_cast<std::int32_t>(c[0]) * 65536 + static_cast<std::int32_t>(c[1]) * 256 +
                           static_cast<std::int32_t>(c[2]);
  return SetValueFromLong(rgb, kTagInteger, slot);
}

// One handler for three functions, told apart by the row's id. The variables change meaning with
// the branch: a is a width, a pattern or a shape, and c16 a pen pattern or a symbol size.
int EvalMakeStyle(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  const std::uint16_t id = BuiltinId(row);
  std::int16_t a = 0, c16 = 0;
  std::int32_t b = 0, c = 0;
  Value *slot = BuiltinResultSlot(top, row);
  // The value is built aside, so a refused one leaves the result slot as it was.
  Value made;
  int ok = 0;
  if (id == 2049) {  // MakePen: width, pattern, colour
    if (!ReadShort(top, row, 1, &a) || !ReadShort(top, row, 2, &c16) || !ReadLong(top, row, 3, &c)) return 0;
    ok = MakeValue(&made, kTagPen, static_cast<int>(a), static_cast<int>(c16), static_cast<int>(c));
  } else if (id == 2050) {  // MakeBrush: pattern, fore, back
    if (!ReadShort(top, row, 1, &a) || !ReadLong(top, row, 2, &b) || !ReadLong(top, row, 3, &c)) return 0;
    // MakeValue takes its arguments by position with no types to check them against, so the casts
    // to int fix what is passed.
    ok = MakeValue(&made, kTagBrush, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
  } else {  // MakeSymbol: shape, colour, size
    // Any id other than the two above lands here; another function given this handler needs its
    // own branch, or it would build a symbol.
    if (!ReadShort(top, row, 1, &a) || !ReadLong(top, row, 2, &b) || !ReadShort(top, row, 3, &c16)) return 0;
    ok = MakeValue(&made, kTagSymbol, static_cast<int>(kSymbolVector), static_cast<int>(a), static_cast<int>(b),
                   static_cast<int>(c16));
  }
  if (!ok) {
    FreeValue(&made);
    return 0;
  }
  FreeValue(slot);
  *slot = made;
  return 1;
}

// Arguments are read in two groups around the size check, so a bad size is reported before a bad
// colour.
int EvalMakeFont(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  char face[kFaceNameSize];
  std::int16_t style = 0, size = 0;
  std::int32_t fore = 0, back = 0;
  if (!ReadName(top, row, 1, kFaceNameSize - 1, face) || !ReadShort(top, row, 2, &style) ||
      !ReadShort(top, row, 3, &size))
    return 0;
  if (size < 1 || size > 999) {
    PostErrorWithNumber(kMsgArgumentRange, size);
    return 0;
  }
  if (!ReadLong(top, row, 4, &fore) || !ReadLong(top, row, 5, &back)) return 0;
  Value made;
  if (!MakeValue(&made, kTagFont, face, static_cast<int>(style), static_cast<int>(size), static_cast<int>(fore),
                 static_cast<int>(back))) {
    FreeValue(&made);
    return 0;
  }
  Value *slot = BuiltinResultSlot(top, row);
  FreeValue(slot);
  *slot = made;
  return 1;
}

// Degrees to tenths in 0..3599: the remainder keeps the sign, halves round away from 0.
int RotationTenths(double degrees) {
  // The degrees must be finite, since fmod of an infinity gives NaN, which has no int value;
  // EvalMakeFontSymbol checks that first. Examples: -45 gives -450 and then 3150; 725.5 leaves 5.5
  // and gives 55; 359.97 rounds to 3600 and ends as 0.
  double tenths = std::round(std::fmod(degrees, 360.0) * 10.0);
  if (tenths < 0) tenths += 3600.0;
  // A remainder that rounds up to a whole turn is no turn: the tenths stay within 0..3599.
  if (tenths >= 3600.0) tenths -= 3600.0;
  return static_cast<int>(tenths);
}

int EvalMakeFontSymbol(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  std::int16_t shape = 0, size = 0, style = 0;
  std::int32_t colour = 0;
  char face[kFaceNameSize];
  double rotation = 0;
  if (!ReadShort(top, row, 1, &shape) || !ReadLong(top, row, 2, &colour) || !ReadShort(top, row, 3, &size) ||
      !ReadName(top, row, 4, kFaceNameSize - 1, face) || !ReadShort(top, row, 5, &style) ||
      !ReadDouble(top, row, 6, &rotation))
    return 0;
  // Must come before RotationTenths, which cannot turn an infinity or NaN into tenths.
  if (!std::isfinite(rotation)) return PostBadArgument(row, 6);
  Value made;
  if (!MakeValue(&made, kTagSymbol, static_cast<int>(kSymbolFont), static_cast<int>(shape), static_cast<int>(colour),
                 static_cast<int>(size), face, static_cast<int>(style), RotationTenths(rotation))) {
    FreeValue(&made);
    return 0;
  }
  Value *slot = BuiltinResultSlot(top, row);
  FreeValue(slot);
  *slot = made;
  return 1;
}

// The file name goes through ReadName like a font face, so it is bounded by kFaceNameSize too.
// Colour, size and style are only read here; whether they are accepted is left to MakeValue.
int EvalMakeCustomSymbol(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  char file[kFaceNameSize];
  std::int32_t colour = 0;
  std::int16_t size = 0, style = 0;
  if (!ReadName(top, row, 1, kFaceNameSize - 1, file) || !ReadLong(top, row, 2, &colour) ||
      !ReadShort(top, row, 3, &size) || !ReadShort(top, row, 4, &style))
    return 0;
  Value made;
  if (!MakeValue(&made, kTagSymbol, static_cast<int>(kSymbolBitmap), file, static_cast<int>(colour),
                 static_cast<int>(size), static_cast<int>(style))) {
    FreeValue(&made);
    return 0;
  }
  Value *slot = BuiltinResultSlot(top, row);
  FreeValue(slot);
  *slot = made;
  return 1;
}

// The slot is freed before it is set, so callers pass a number already taken out of any record the
// slot may own.
int StoreNumber(Value *slot, std::int32_t n, unsigned tag) {
  FreeValue(slot);
  return SetValueFromLong(n, tag, slot);
}
// The text must not point into the slot's old value, which is gone before MakeValue reads it;
// callers pass a local buffer.
int StoreText(Value *slot, const char *text) {
  FreeValue(slot);
  return MakeValue(slot, kTagChar, text);
}

// Chooses the attribute by the style's tag and then by code. A code with no case breaks out of
// both switches to the range error at the end, so a new attribute needs only a case that returns.
int EvalStyleAttr(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  Value *slot = BuiltinResultSlot(top, row);
  const Value *style = BuiltinArgument(top, row, 1);
  std::int32_t code = 0;
  // The null test through u.pen serves all the style tags, which relies on the record pointers
  // sharing their place in the value.
  if (!IsStyleTag(style->tag) || !style->u.pen) return PostBadArgument(row, 1);
  if (!ReadLong(top, row, 2, &code)) return 0;
  switch (style->tag) {
    case kTagPen: {
      // The record is copied before anything is stored: storing frees the slot, and if the slot is
      // the argument itself, the pointer would no longer be valid. The other styles do the same.
      const PenStyle pen = *style->u.pen;
      switch (code) {
        case 1: return StoreNumber(slot, pen.lineWidth, kTagSmallInt);
        case 2: return StoreNumber(slot, pen.pattern, kTagSmallInt);
        case 4: return StoreNumber(slot, static_cast<std::int32_t>(pen.color), kTagInteger);
        // Codes 5 and 6 split what code 2 gives whole: a pattern of 130 is 2 with the 128 flag
        // set. A pen has no code 3.
        case 5: return StoreNumber(slot, pen.pattern & 127, kTagSmallInt);
        case 6: FreeValue(slot); return MakeValue(slot, kTagLogical, (pen.pattern & 128) != 0 ? 1 : 0);
        default: break;
      }
      break;
    }
    case kTagBrush: {
      const BrushStyle brush = *style->u.brush;
      switch (code) {
        case 1: return StoreNumber(slot, brush.pattern, kTagSmallInt);
        case 2: return StoreNumber(slot, static_cast<std::int32_t>(brush.foreColor), kTagInteger);
        // -1 stands for a transparent background, whatever backColor holds.
        case 3: return StoreNumber(slot, brush.transparent ? -1 : static_cast<std::int32_t>(brush.backColor), kTagInteger);
        default: break;
      }
      break;
    }
    case kTagSymbol: {
      const SymbolStyle symbol = *style->u.symbol;
      // An attribute that does not belong to the symbol's kind gives 0 or an empty text, not an
      // error; only codes outside 1 to 9 are refused.
      const bool font = symbol.kind == kSymbolFont, bitmap = symbol.kind == kSymbolBitmap;
      switch (code) {
        case 1: return StoreNumber(slot, bitmap ? 0 : symbol.code, kTagSmallInt);
        case 2: return StoreNumber(slot, static_cast<std::int32_t>(symbol.color), kTagInteger);
        case 3: return StoreNumber(slot, symbol.pointSize, kTagSmallInt);
        // Undoes the tenths made by RotationTenths: 3150 comes back as 315.0.
        case 4: FreeValue(slot); return SetValueFromDouble(font ? symbol.rotation / 10.0 : 0.0, kTagFloat, slot);
        case 5: {
          // One byte longer than the stored name and filled with zeros, so a name that takes up
          // the whole field still ends.
          char face[kFaceNameSize + 1] = "";
          if (font) std::memcpy(face, symbol.font.faceName, kFaceNameSize);
          return StoreText(slot, face);
        }
        case 6: return StoreNumber(slot, font ? PackSymbolFontStyle(symbol) : 0, kTagSmallInt);
        // Anything neither font nor bitmap counts as a vector symbol and gives 1.
        case 7: return StoreNumber(slot, font ? 2 : bitmap ? 3 : 1, kTagSmallInt);
        case 8: {
          char name[kFaceNameSize + 1] = "";
          if (bitmap) GetBitmapSymbolName(symbol, name, sizeof name);
          return StoreText(slot, name);
        }
        case 9: return StoreNumber(slot, bitmap ? GetBitmapSymbolFlags(symbol) : 0, kTagSmallInt);
        default: break;
      }
      break;
    }
    // Takes every style tag not handled above as a font; a further tag accepted by IsStyleTag
    // would need its own case.
    default: {
      const FontStyle font = *style->u.font;
      const std::uint16_t word = PackFontStyleBits(font);
      switch (code) {
        case 1: {
          char face[kFaceNameSize + 1] = "";
          std::memcpy(face, font.faceName, kFaceNameSize);
          return StoreText(slot, face);
        }
        case 2: return StoreNumber(slot, word, kTagSmallInt);
        case 3: return StoreNumber(slot, font.pointSize, kTagSmallInt);
        case 4: return StoreNumber(slot, static_cast<std::int32_t>(font.foreColor), kTagInteger);
        case 5:
          // A font gives -1 only when it is not opaque and has no style bits. With any bit set,
          // the stored backColor is returned even if the font is not opaque.
          return StoreNumber(slot, (!font.opaque && word == 0) ? -1 : static_cast<std::int32_t>(font.backColor),
                             kTagInteger);
        default: break;
      }
      break;
    }
  }
  // Reached only when no case matched the code; the slot has not been touched by then.
  return PostArgumentOutOfRange(row, 2);
}

// Sets or clears the 128 flag that StyleAttr reads back: 2 with true gives 130, and 130 with false
// gives 2. Patterns up to 255 are accepted, so one already flagged may be passed in.
int EvalPenPattern(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  std::int16_t pattern = 0;
  if (!ReadShort(top, row, 1, &pattern)) return 0;
  if (pattern < 0 || pattern > 255) {
    PostErrorWithNumber(kMsgArgumentRange, pattern);
    return 0;
  }
  const bool interleaved = ValueToBool(BuiltinArgument(top, row, 2)) != 0;
  return StoreNumber(BuiltinResultSlot(top, row), interleaved ? (pattern | 128) : (pattern & 127), kTagSmallInt);
}

int EvalPointsToPenWidth(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  double points = 0;
  if (!ReadDouble(top, row, 1, &points)) return 0;
  // The upper limit is derived from the largest code, so it follows kMaxPenWidthCode if that
  // changes.
  const double most = PenWidthToPoints(kMaxPenWidthCode);
  // Written as a negated range so that NaN, which fails both comparisons, is refused. The 1e-9
  // lets the exact limit through despite rounding.
  if (!(points >= 0 && points <= most + 1e-9)) {
    PostErrorWithNumber(kMsgArgumentRange, points);
    return 0;
  }
  // This figure serves only the overflow check; the stored code comes from PointsToPenWidth. For
  // 1.5 points it is 25.
  const double code = points * 10.0 + 10.0;
  if (!CheckMathResult(code, row->name)) return 0;
  return StoreNumber(BuiltinResultSlot(top, row), PointsToPenWidth(points), kTagSmallInt);
}

// Shared by the two functions that take a width code, so they accept the same range, 0 to
// kMaxPenWidthCode inclusive. Pixel and point codes both pass.
bool ReadWidthCode(Value *top, const BuiltinFunctionRow *row, std::int16_t *code) {
  if (!ReadShort(top, row, 1, code)) return false;
  if (*code < 0 || *code > kMaxPenWidthCode) {
    PostErrorWithNumber(kMsgArgumentRange, *code);
    return false;
  }
  return true;
}

int EvalPenWidthToPoints(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  std::int16_t code = 0;
  if (!ReadWidthCode(top, row, &code)) return 0;
  // A pixel width has no size in points, so it is refused with the range error; IsPenWidthPixels
  // lets a caller test the code beforehand.
  if (IsPixelPenWidth(code)) {
    PostErrorWithNumber(kMsgArgumentRange, code);
    return 0;
  }
  Value *slot = BuiltinResultSlot(top, row);
  FreeValue(slot);
  return SetValueFromDouble(PenWidthToPoints(code), kTagFloat, slot);
}

int EvalIsPenWidthPixels(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  std::int16_t code = 0;
  if (!ReadWidthCode(top, row, &code)) return 0;
  Value *slot = BuiltinResultSlot(top, row);
  FreeValue(slot);
  return MakeValue(slot, kTagLogical, IsPixelPenWidth(code) ? 1 : 0);
}

// The current styles new objects take.
int EvalCurrentStyle(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*topAddress, row);
  const ObjectStyleBlock *styles = GetCurrentStyles();
  // Nothing is read from the old value, so the slot can be freed at once; if making the new one
  // fails, the old result is already gone.
  FreeValue(slot);
  switch (BuiltinId(row)) {
    case 2058:
      // The numbers only get a brush record made; the next line overwrites the whole record with
      // the current brush. The pen below is made the same way.
      if (!MakeValue(slot, kTagBrush, 2, 0, 0)) return 0;
      *slot->u.brush = styles->brush;
      return 1;
    case 2059: return MakeSymbolValue(slot, &styles->symbol);
    case 2060: return MakeFontValue(&styles->font, slot);
    // Every remaining id ends here as a pen, and only 3121 selects the border pen.
    default: {
      if (!MakeValue(slot, kTagPen, 1, 2, 0)) return 0;
      // CurrentPen and CurrentLinePen give the line pen, CurrentBorderPen the border pen.
      *slot->u.pen = BuiltinId(row) == 3121 ? styles->borderPen : styles->linePen;
      return 1;
    }
  }
}

}  // namespace

// Binds handlers to table rows by name. Functions that share a handler are told apart by their
// row's id, so adding a name to EvalMakeStyle or EvalCurrentStyle also means checking the branches
// there.
void InstallStyleValueFunctions() {
  struct Entry {
    const char *name;
    BuiltinHandler handler;
  } entries[] = {
      {"RGB", EvalRGB},
      {"MakePen", EvalMakeStyle},
      {"MakeBrush", EvalMakeStyle},
      {"MakeSymbol", EvalMakeStyle},
      {"MakeFont", EvalMakeFont},
      {"MakeFontSymbol", EvalMakeFontSymbol},
      {"MakeCustomSymbol", EvalMakeCustomSymbol},
      {"StyleAttr", EvalStyleAttr},
      {"PenPattern", EvalPenPattern},
      {"PointsToPenWidth", EvalPointsToPenWidth},
      {"PenWidthToPoints", EvalPenWidthToPoints},
      {"IsPenWidthPixels", EvalIsPenWidthPixels},
      {"CurrentPen", EvalCurrentStyle},
      {"CurrentBrush", EvalCurrentStyle},
      {"CurrentSymbol", EvalCurrentStyle},
      {"CurrentFont", EvalCurrentStyle},
      {"CurrentBorderPen", EvalCurrentStyle},
      {"CurrentLinePen", EvalCurrentStyle},
  };
  for (const Entry &e : entries) {
    const int row = FindBuiltinRow(e.name);
    // A name without a row in the table is skipped silently, so a misspelt entry shows up only as
    // a function with no handler from here.
    if (row >= 0) RegisterBuiltinHandler(row, e.handler);
  }
}

}  // namespace cv
