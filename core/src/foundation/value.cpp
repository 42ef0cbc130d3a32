// The typed value: construction, copies, release, text access, sizes, truth and the
// number setters. Conversions, comparisons and text forms live beside it.
#include "foundation/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/numbers.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Static storage, so the hook pointers start out null. The functions below test a hook before
// calling it, and without one they fall back, skip the step or fail with an error.
ValueHooks g_hooks;

// Zeroes the whole union whatever the tag, and leaves the tag alone. It frees nothing, so owned
// blocks must be released first, as FreeValue does.
void ClearPayload(Value *v) { std::memset(&v->u, 0, sizeof v->u); }

// Bytes of payload a tag reads from a caller's source record.
std::size_t PayloadBytes(unsigned tag) {
  switch (tag) {
    case kTagDecimal: case kTagFloat: case kTagLargeInt: return 8;
    case kTagInteger: return 4;
    case kTagSmallInt: return 2;
    case kTagDate: return sizeof(DateRec);
    case kTagLogical: return 1;
    case kTagTime: return sizeof(TimeRec);
    case kTagDateTime: return sizeof(DateTimeRec);
    // Any other tag reads a full payload, so the source handed to InitValue for such a tag must be
    // at least sizeof(ValuePayload) bytes long.
    default: return sizeof(ValuePayload);
  }
}

// A new owned block holding a copy of n bytes of text and a terminator.
char *NewTextBlock(const char *text, std::size_t n) {
  // The caller takes ownership and has to release the block with ffree2, normally by storing it in
  // a Value that FreeValue later handles. The terminator is written here, so the source needs
  // none: n bytes are taken as they are, and n of 0 gives a one-byte block holding an empty text.
  char *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(n + 1), &block, nullptr)) return nullptr;
  if (n) std::memcpy(block, text, n);
  block[n] = '\0';
  return block;
}

// Allocates one style record on the handle heap and copies the source into it by plain assignment.
// The Make functions build the record on the stack first, so a rejected argument costs no
// allocation and leaves the payload pointer null.
template <typename T>
T *NewRecord(const T *source) {
  T *record = nullptr;
  if (!falloc2(sizeof(T), &record, nullptr)) return nullptr;
  if (source) *record = *source;
  return record;
}

// Uses the installed hook when there is one and the stored substitution otherwise. A null face is
// passed on as an empty name, so neither route receives a null pointer. The out buffer must hold
// kFaceNameSize characters.
void SubstituteFace(const char *face, char out[kFaceNameSize]) {
  if (g_hooks.substituteFontName) {
    g_hooks.substituteFontName(face ? face : "", out);
  } else {
    SubstituteStoredFontName(face ? face : "", out);
  }
}

// Posts the offending number when the check fails. Callers chain several checks with ||, which
// stops at the first failure, so one bad call posts one error even if more arguments are out of
// range.
bool CheckRange(double d, double a, double b) {
  double bad = 0;
  if (IsIntegerInRange(d, a, b, &bad)) return true;
  PostErrorWithNumber(kMsgArgumentRange, bad);
  return false;
}

int MakePen(Value *v, int width, int pattern, int color) {
  // Only the low 16 bits count, and they are read as signed: a width of 65535 becomes -1 and is
  // rejected by the range check, while 65546 becomes 10 and is accepted.
  std::int16_t w = static_cast<std::int16_t>(width & 0xFFFF);
  if (!CheckRange(w, 0, kMaxPenWidthCode) || !CheckRange(pattern, 0, 255)) return 0;
  PenStyle pen{};
  pen.lineWidth = w;
  pen.pattern = pattern;
  pen.lineStyle = 0;
  pen.color = static_cast<std::uint32_t>(color);
  // Widths 0 and 10 are kept only together with pattern 1. With any other pattern the pen becomes
  // width 1, pattern 2, so width 10 with pattern 5 is stored as 1 and 2. The colour is not
  // affected.
  if ((w == 0 || w == 10) && pattern != 1) {
    pen.lineWidth = 1;
    pen.pattern = 2;
  }
  v->u.pen = NewRecord(&pen);
  return v->u.pen != nullptr;
}

int MakeBrush(Value *v, int pattern, int fore, int back) {
  if (!CheckRange(pattern, 1, 255)) return 0;
  BrushStyle brush{};
  brush.pattern = pattern;
  brush.foreColor = static_cast<std::uint32_t>(fore);
  // A background of -1 asks for no background. The flag carries that meaning, and the colour field
  // gets plain white rather than the -1 bits, so a reader must test transparent and not compare
  // the colour.
  if (back == -1) {
    brush.transparent = 1;
    brush.backColor = 0xFFFFFF;
  } else {
    brush.transparent = 0;
    brush.backColor = static_cast<std::uint32_t>(back);
  }
  v->u.brush = NewRecord(&brush);
  return v->u.brush != nullptr;
}

// The first argument picks the kind, and the kind decides how many arguments follow and in which
// order. The va_arg reads below must match the callers exactly, MakeSymbolValue among them,
// because a mismatch is undefined behaviour and not a reported error. All arguments of a kind are
// fetched before any is checked.
int MakeSymbol(Value *v, va_list args) {
  int kind = va_arg(args, int) & 0xFF;
  SymbolStyle symbol{};
  symbol.kind = static_cast<std::uint8_t>(kind);
  if (kind == kSymbolVector) {
    int shape = va_arg(args, int);
    int color = va_arg(args, int);
    int size = va_arg(args, int);
    if (!CheckRange(shape, 0, 32767) || !CheckRange(size, 1, 240)) return 0;
    symbol.code = static_cast<std::int16_t>(shape);
    symbol.color = static_cast<std::uint32_t>(color);
    symbol.pointSize = static_cast<std::int16_t>(size);
  } else if (kind == kSymbolFont) {
    int shape = va_arg(args, int);
    int color = va_arg(args, int);
    int size = va_arg(args, int);
    const char *face = va_arg(args, const char *);
    int style = va_arg(args, int);
    int angle = va_arg(args, int);
    if (!CheckRange(shape, 0, 32767) || !CheckRange(size, 1, 240) ||
        !CheckRange(style, 0, 32767) || !CheckRange(angle, -3600, 3600))
      return 0;
    symbol.code = static_cast<std::int16_t>(shape);
    symbol.color = static_cast<std::uint32_t>(color);
    symbol.pointSize = static_cast<std::int16_t>(size);
    SubstituteFace(face, symbol.font.faceName);
    UnpackSymbolFontStyle(&symbol.font, static_cast<std::uint16_t>(style));
    symbol.rotation = static_cast<std::int16_t>(angle);
  } else if (kind == kSymbolBitmap) {
    // Here the file name comes first and the shape number is absent, unlike the two other kinds,
    // where the shape leads.
    const char *file = va_arg(args, const char *);
    int color = va_arg(args, int);
    int size = va_arg(args, int);
    int style = va_arg(args, int);
    if (!CheckRange(size, 1, 240) || !CheckRange(style, 0, 32767)) return 0;
    SetBitmapSymbolName(&symbol, file ? file : "");
    symbol.code = 0;
    symbol.color = static_cast<std::uint32_t>(color);
    symbol.pointSize = static_cast<std::int16_t>(size);
    // The range check admits styles up to 32767, but only the low three bits are kept: a style of
    // 13 is stored as 5.
    SetBitmapSymbolFlags(&symbol, static_cast<std::uint16_t>(style & 7));
  } else {
    // An unknown kind is refused before any further argument is read, so a caller may pass the
    // kind alone, as the default case of MakeSymbolValue does.
    PostErrorWithNumber(kMsgArgumentRange, kind);
    return 0;
  }
  v->u.symbol = NewRecord(&symbol);
  return v->u.symbol != nullptr;
}

int MakeFont(Value *v, va_list args) {
  const char *face = va_arg(args, const char *);
  int style = va_arg(args, int);
  int size = va_arg(args, int);
  int fore = va_arg(args, int);
  int back = va_arg(args, int);
  if (!CheckRange(style, 0, 32767)) return 0;
  // Size 0 is let through on its own, outside the 1 to 999 range that applies to every other size.
  if (size != 0 && !CheckRange(size, 1, 999)) return 0;
  FontStyle font{};
  SubstituteFace(face, font.faceName);
  UnpackFontStyleBits(static_cast<std::uint16_t>(style), &font);
  font.pointSize = static_cast<std::int16_t>(size);
  font.foreColor = static_cast<std::uint32_t>(fore);
  font.backColor = back == -1 ? 0xFFFFFFu : static_cast<std::uint32_t>(back);
  // The font is opaque only when a background was given and bit 256 of the style is clear. With
  // back equal to -1 the colour field still holds white, so opaque is what tells a real white
  // background from none.
  font.opaque = ((style & 256) == 0 && back != -1) ? 1 : 0;
  v->u.font = NewRecord(&font);
  return v->u.font != nullptr;
}

// Lets the object layer release what the record points to before the record itself goes; in the
// reverse order the hook would read freed memory. A null object is a no-op.
void FreeObject(ObjectRecord **object) {
  if (!*object) return;
  if (g_hooks.releaseObjectParts) g_hooks.releaseObjectParts(*object);
  ffree2(object);
}

// The characters of a text Value and their length, for copies.
const char *TextOf(const Value *v, std::size_t *length) {
  switch (v->tag) {
    // The length is bounded by the block and not only by the terminator. For a view at offset 10
    // in a 16-byte block at most 6 characters are scanned, and an offset at or past the end of the
    // block gives length 0. The characters are not copied, so the pointer lasts only as long as
    // the block.
    case kTagChar:
      if (!v->u.text.block) return nullptr;
      if (v->u.text.offset >= 0) {
        const char *p = v->u.text.block + v->u.text.offset;
        std::size_t room = HandleBlockSize(&v->u.text.block);
        room = room > static_cast<std::size_t>(v->u.text.offset) ? room - v->u.text.offset : 0;
        *length = strnlen(p, room);
        return p;
      }
      *length = strnlen(v->u.text.block, HandleBlockSize(&v->u.text.block));
      return v->u.text.block;
    case kTagMemo:
    case kTagAlias:
    case kTagStringBlock:
      if (!v->u.block) return nullptr;
      *length = strnlen(v->u.block, HandleBlockSize(&v->u.block));
      return v->u.block;
    // A null borrowed pointer counts as an empty text, while an owned tag without a block answers
    // nullptr. DuplicateValue therefore turns the first into an owned empty text and treats the
    // second as having no text.
    case kTagBorrowedString:
    case kTagBorrowedAlias:
      *length = v->u.borrowed ? std::strlen(v->u.borrowed) : 0;
      return v->u.borrowed ? v->u.borrowed : "";
    case kTagFixedChar:
      if (!v->u.fixed.block) return nullptr;
      *length = strnlen(v->u.fixed.block, v->u.fixed.width + 1u);
      return v->u.fixed.block;
    default:
      return nullptr;
  }
}

}  // namespace

void SetValueHooks(const ValueHooks &hooks) { g_hooks = hooks; }
const ValueHooks &GetValueHooks() { return g_hooks; }

bool IsStringTag(unsigned tag) {
  return tag == kTagChar || tag == kTagBorrowedString || tag == kTagFixedChar ||
         tag == kTagAlias || tag == kTagBorrowedAlias;
}
// Logical and date values are not integers here, although they are stored as small numbers or
// records.
bool IsIntegerTag(unsigned tag) {
  return tag == kTagInteger || tag == kTagSmallInt || tag == kTagLargeInt;
}
bool IsNumberTag(unsigned tag) {
  return tag == kTagDecimal || tag == kTagFloat || IsIntegerTag(tag);
}
bool IsStyleTag(unsigned tag) {
  return tag == kTagPen || tag == kTagBrush || tag == kTagSymbol || tag == kTagFont;
}
// Lists the tags whose payload may hold a character block. For kTagChar the tag alone does not
// prove ownership: with an offset of 0 or more the Value is a view into a block owned elsewhere.
bool IsOwnedBlockTag(unsigned tag) {
  return tag == kTagChar || tag == kTagMemo || tag == kTagFixedChar || tag == kTagAlias ||
         tag == kTagStringBlock;
}

void PostErrorWithNumber(unsigned messageId, double number) {
  char text[64];
  // The comparison also catches negative zero, which %g would print as "-0". The format keeps six
  // significant digits, so 1234567 appears in the message as 1.23457e+06.
  std::snprintf(text, sizeof text, "%g", number == 0 ? 0.0 : number);
  PostError(4, messageId, text, nullptr);
}

bool IsIntegerInRange(double d, double a, double b, double *bad) {
  // The two bounds may come in either order, and both are included. NaN fails the comparisons and
  // is reported as out of range, as is a fraction such as 2.5 between 1 and 5. The bad output is
  // written only on failure.
  double lo = a < b ? a : b, hi = a < b ? b : a;
  if (d >= lo && d <= hi && std::floor(d) == d) return true;
  if (bad) *bad = d;
  return false;
}

// ---- Construction ----

int MakeValue(Value *v, unsigned tag, ...) {
  va_list args;
  va_start(args, tag);
  int ok = MakeValueV(v, tag, args);
  va_end(args);
  return ok;
}

// Starts from raw storage: whatever v held is overwritten and not freed, so a used Value must go
// through FreeValue first. The variable arguments have to have the exact promoted type the tag
// reads, for example a double for kTagFloat and a std::int64_t for kTagLargeInt; an int literal in
// those places is undefined behaviour. On failure the tag stays set while the payload holds no
// allocation.
int MakeValueV(Value *v, unsigned tag, va_list args) {
  std::memset(v, 0, sizeof *v);
  v->tag = tag;
  switch (tag) {
    case kTagNone:
      return 1;
    case kTagChar:
    case kTagFixedChar: {
      const char *text = va_arg(args, const char *);
      if (!text) text = "";
      std::size_t n = std::strlen(text);
      // The width field of a fixed text has 16 bits, so a longer text is refused rather than
      // stored with a truncated width.
      if (tag == kTagFixedChar && n > 65535) {
        PostErrorWithNumber(kMsgArgumentRange, static_cast<double>(n));
        return 0;
      }
      char *block = NewTextBlock(text, n);
      if (!block) return 0;
      if (tag == kTagChar) {
        v->u.text.block = block;
        // An offset of -1 marks the block as owned. The zero left by memset would mean a view at
        // offset 0, and FreeValue would then never release the block.
        v->u.text.offset = -1;
      } else {
        v->u.fixed.block = block;
        v->u.fixed.width = static_cast<std::uint16_t>(n);
      }
      return 1;
    }
    case kTagDecimal:
    case kTagFloat:
      v->u.number = va_arg(args, double);
      return 1;
    case kTagInteger:
      v->u.integer = va_arg(args, int);
      return 1;
    case kTagSmallInt:
      v->u.smallInt = static_cast<std::int16_t>(va_arg(args, int) & 0xFFFF);
      return 1;
    case kTagDate: {
      const DateRec *date = va_arg(args, const DateRec *);
      if (date) v->u.date = *date;
      return 1;
    }
    case kTagLogical:
      v->u.logical = va_arg(args, int) != 0 ? 1 : 0;
      return 1;
    case kTagPen: {
      int width = va_arg(args, int);
      int pattern = va_arg(args, int);
      int color = va_arg(args, int);
      return MakePen(v, width, pattern, color);
    }
    case kTagBrush: {
      int pattern = va_arg(args, int);
      int fore = va_arg(args, int);
      int back = va_arg(args, int);
      return MakeBrush(v, pattern, fore, back);
    }
    case kTagObject:
      // Takes the pointer itself without copying, so the Value becomes the owner and FreeValue
      // will release the object. Use MakeObjectValue when the caller keeps its own object.
      v->u.object.object = va_arg(args, ObjectRecord *);
      v->u.object.csIndex = static_cast<std::uint8_t>(va_arg(args, int) & 0xFF);
      return 1;
    case kTagSymbol:
      return MakeSymbol(v, args);
    case kTagFont:
      return MakeFont(v, args);
    case kTagTime: {
      const TimeRec *time = va_arg(args, const TimeRec *);
      if (time) v->u.time = *time;
      else ClearTime(&v->u.time);
      return 1;
    }
    case kTagDateTime: {
      const DateTimeRec *dt = va_arg(args, const DateTimeRec *);
      if (dt) v->u.dateTime = *dt;
      else ClearDateTime(&v->u.dateTime);
      return 1;
    }
    case kTagLargeInt:
      v->u.largeInt = va_arg(args, std::int64_t);
      return 1;
    default:
      return 0;
  }
}

// Makes a deep copy through the copyObject hook, so the caller keeps its object. The copy is
// stored in v only after it has succeeded; on any failure v is an object Value with a null
// pointer, which FreeValue accepts. A null object is a valid input and gives the same empty Value
// with result 1.
int MakeObjectValue(const ObjectRecord *object, int csIndex, Value *v) {
  std::memset(v, 0, sizeof *v);
  v->tag = kTagObject;
  v->u.object.csIndex = static_cast<std::uint8_t>(csIndex & 0xFF);
  if (!object) return 1;
  if (!g_hooks.copyObject || g_hooks.objectRecordSize == 0) {
    PostError(4, kMsgBadConversion, nullptr, nullptr);
    return 0;
  }
  ObjectRecord *copy = nullptr;
  if (!falloc2(g_hooks.objectRecordSize, &copy, nullptr)) return 0;
  if (!g_hooks.copyObject(object, copy)) {
    FreeObject(&copy);
    return 0;
  }
  v->u.object.object = copy;
  return 1;
}

int MakeFontValue(const FontStyle *font, Value *v) {
  std::memset(v, 0, sizeof *v);
  v->tag = kTagFont;
  if (!font) return 1;
  v->u.font = NewRecord(font);
  return v->u.font != nullptr;
}

// Takes a record apart and sends it through MakeValue, so a copied symbol passes the same range
// checks and font substitution as one built from arguments. The literal kinds 0, 1 and 2 have to
// agree with the constants that MakeSymbol compares against.
int MakeSymbolValue(Value *v, const SymbolStyle *symbol) {
  switch (symbol->kind) {
    case kSymbolVector:
      return MakeValue(v, kTagSymbol, 0, static_cast<int>(symbol->code),
                       static_cast<int>(symbol->color), static_cast<int>(symbol->pointSize));
    case kSymbolFont: {
      char face[kFaceNameSize];
      CopyFontName(symbol->font.faceName, face);
      return MakeValue(v, kTagSymbol, 1, static_cast<int>(symbol->code),
                       static_cast<int>(symbol->color), static_cast<int>(symbol->pointSize),
                       static_cast<const char *>(face),
                       static_cast<int>(PackSymbolFontStyle(*symbol)),
                       static_cast<int>(symbol->rotation));
    }
    case kSymbolBitmap: {
      char file[kFaceNameSize];
      GetBitmapSymbolName(*symbol, file, sizeof file);
      return MakeValue(v, kTagSymbol, 2, static_cast<const char *>(file),
                       static_cast<int>(symbol->color), static_cast<int>(symbol->pointSize),
                       static_cast<int>(GetBitmapSymbolFlags(*symbol)));
    }
    default:
      return MakeValue(v, kTagSymbol, static_cast<int>(symbol->kind));
  }
}

// Copies the payload bytes shallowly. For a tag whose payload is a pointer, the Value then shares
// the source's block or record, and only one of the two may free it. Text tags that own blocks
// ignore the source and start empty.
int InitValue(Value *v, unsigned tag, const void *source) {
  std::memset(v, 0, sizeof *v);
  v->tag = tag;
  switch (tag) {
    case kTagChar:
      v->u.text.offset = -1;
      break;
    case kTagAlias:
    case kTagFixedChar:
      break;
    case kTagBorrowedString:
    case kTagBorrowedAlias:
      v->u.borrowed = static_cast<char *>(const_cast<void *>(source));
      break;
    default:
      // Only the bytes the tag reads are taken, so a source of the tag's own type is
      // never read past its end.
      if (source) std::memcpy(&v->u, source, PayloadBytes(tag));
      break;
  }
  return 1;
}

// Gives a Value whose tag is already set a new block for length characters plus a terminator, and
// releases the old block if it was owned. The new block is obtained first, so a failed allocation
// leaves the old text in place. For tags without text the answer is 1 with *text null, so success
// alone does not mean there is a buffer.
int AllocValueText(std::uint32_t length, Value *v, char **text) {
  if (text) *text = nullptr;
  switch (v->tag) {
    case kTagChar:
    case kTagMemo:
    case kTagAlias:
    case kTagStringBlock: {
      char *block = nullptr;
      if (!falloc2(length + 1, &block, nullptr)) return 0;
      if (v->tag == kTagChar) {
        // A view's block belongs to someone else and must not be freed here; only the reference to
        // it is dropped.
        if (v->u.text.block && v->u.text.offset < 0) ffree2(&v->u.text.block);
        v->u.text.block = block;
        v->u.text.offset = -1;
      } else {
        if (v->u.block) ffree2(&v->u.block);
        v->u.block = block;
      }
      if (text) *text = block;
      return 1;
    }
    case kTagFixedChar: {
      if (length > 65535) {
        PostError(4, kMsgNumericOverflow, nullptr, nullptr);
        return 0;
      }
      char *block = nullptr;
      if (!falloc2(length + 1, &block, nullptr)) return 0;
      // A fixed text always fills its width, so the new block is blanks and not an empty string.
      // The other text tags get no initial content here.
      std::memset(block, ' ', length);
      block[length] = '\0';
      if (v->u.fixed.block) ffree2(&v->u.fixed.block);
      v->u.fixed.block = block;
      v->u.fixed.width = static_cast<std::uint16_t>(length);
      if (text) *text = block;
      return 1;
    }
    default:
      return 1;
  }
}

// Treats v as raw storage, like MakeValueV, and sets the unset marks for texts, times and
// date-times before allocating. The length is a byte, so at most 255 characters can be asked for
// this way.
int AllocValueTextOfType(Value *v, unsigned tag, std::uint8_t length) {
  std::memset(v, 0, sizeof *v);
  v->tag = tag;
  if (tag == kTagChar) v->u.text.offset = -1;
  if (tag == kTagTime) ClearTime(&v->u.time);
  if (tag == kTagDateTime) ClearDateTime(&v->u.dateTime);
  return AllocValueText(length, v, nullptr);
}

// Prepares a target of the wanted tag and lets ConvertValueInto fill it. If the conversion fails,
// the target's block is freed again, so the caller has nothing to clean up; v keeps the tag with
// an empty payload.
int ConvertValueToTag(Value *v, const Value *source, unsigned tag, std::uint8_t length) {
  if (!AllocValueTextOfType(v, tag, length)) return 0;
  if (!ConvertValueInto(v, source, 0)) {
    FreeValue(v);
    return 0;
  }
  return 1;
}

// ---- Copies and release ----

int DuplicateValue(Value *destination, const Value *source) {
  Value src = *source;   // the destination may be the source itself
  // The old payload is dropped, not freed. After a plain struct assignment this function can be
  // called with the same Value twice to give it blocks of its own; any other destination must be
  // released beforehand.
  std::memset(destination, 0, sizeof *destination);
  switch (src.tag) {
    case kTagChar:
    case kTagBorrowedString:
    case kTagAlias:
    case kTagBorrowedAlias: {
      bool alias = src.tag == kTagAlias || src.tag == kTagBorrowedAlias;
      // Borrowed texts become owned ones and a view becomes a whole block, so the copy no longer
      // depends on the lifetime of the source's characters. The tag changes accordingly, from
      // kTagBorrowedString to kTagChar for instance.
      destination->tag = alias ? kTagAlias : kTagChar;
      if (!alias) destination->u.text.offset = -1;
      std::size_t n = 0;
      const char *text = TextOf(&src, &n);
      if (!text) {
        if (src.tag == kTagChar) return 0;   // no text to copy
        return 1;                             // an alias without block stays without
      }
      char *block = NewTextBlock(text, n);
      if (!block) return 0;
      if (alias) destination->u.block = block;
      else destination->u.text.block = block;
      return 1;
    }
    case kTagFixedChar: {
      destination->tag = kTagFixedChar;
      destination->u.fixed.width = src.u.fixed.width;
      if (!src.u.fixed.block) return 1;
      std::size_t n = 0;
      const char *text = TextOf(&src, &n);
      char *block = nullptr;
      // The block is sized by the width and not by the text, since ClearValue and
      // PadFixedCharValue write blanks over the full width and a terminator at the width.
      if (!falloc2(src.u.fixed.width + 1u, &block, nullptr)) return 0;
      std::memcpy(block, text, n);
      block[n] = '\0';
      destination->u.fixed.block = block;
      return 1;
    }
    case kTagMemo:
    case kTagStringBlock: {
      // A memo or string block gets its own copy: two Values sharing one block would
      // free it twice.
      destination->tag = src.tag;
      if (!src.u.block) return 1;
      std::size_t n = 0;
      const char *text = TextOf(&src, &n);
      char *block = NewTextBlock(text, n);
      if (!block) return 0;
      destination->u.block = block;
      return 1;
    }
    case kTagPen:
      destination->tag = kTagPen;
      if (!src.u.pen) return 1;
      destination->u.pen = NewRecord(src.u.pen);
      return destination->u.pen != nullptr;
    case kTagBrush: {
      destination->tag = kTagBrush;
      if (!src.u.brush) return 1;
      BrushStyle brush = *src.u.brush;
      // A background stored as all one bits is normalised to 0 in the copy; the source record is
      // left as it is. The transparent flag is carried over unchanged.
      if (brush.backColor == 0xFFFFFFFFu) {
        brush.backColor = 0;
      }
      destination->u.brush = NewRecord(&brush);
      return destination->u.brush != nullptr;
    }
    case kTagSymbol:
      destination->tag = kTagSymbol;
      if (!src.u.symbol) return 1;
      destination->u.symbol = NewRecord(src.u.symbol);
      return destination->u.symbol != nullptr;
    case kTagFont:
      destination->tag = kTagFont;
      if (!src.u.font) return 1;
      destination->u.font = NewRecord(src.u.font);
      return destination->u.font != nullptr;
    case kTagObject:
      return MakeObjectValue(src.u.object.object, src.u.object.csIndex, destination);
    // The remaining tags are copied bit by bit. A pointer among them, such as rowSource, is shared
    // with the source, and FreeValue does not release it.
    default:
      *destination = src;
      return 1;
  }
}

int CopyValue(Value *destination, const Value *source) {
  return CopyValueEx(destination, source, 0);
}

// Unlike DuplicateValue, this needs an initialised destination: its tag decides the target type,
// and its block is reused when the text fits. Destinations other than plain text or alias are
// handled by ConvertValueInto.
int CopyValueEx(Value *destination, const Value *source, int localeFlag) {
  if (destination->tag != kTagChar && destination->tag != kTagAlias)
    return ConvertValueInto(destination, source, localeFlag);
  // The characters are held in a string of their own before the destination is touched, so source
  // and destination may be the same Value or share a block.
  std::string text;
  std::size_t n = 0;
  const char *chars = TextOf(source, &n);
  if (chars) {
    text.assign(chars, n);
  } else {
    char buffer[80];
    ValueToTextCore(source, buffer, sizeof buffer, -1, 0);
    text = buffer;
  }
  char *block;
  std::size_t room;
  if (destination->tag == kTagChar) {
    block = destination->u.text.block;
    room = block ? HandleBlockSize(&destination->u.text.block) : 0;
    // For a view the room runs from the offset to the end of the whole block, not to the end of
    // the old text. At offset 10 in a 16-byte block there are 6 bytes, so "hello" with its
    // terminator fits and is written straight into the owner's block.
    if (block && destination->u.text.offset >= 0) {
      std::size_t offset = static_cast<std::size_t>(destination->u.text.offset);
      room = room > offset ? room - offset : 0;
      block += offset;
    }
  } else {
    block = destination->u.block;
    room = block ? HandleBlockSize(&destination->u.block) : 0;
  }
  if (block && room >= text.size() + 1) {
    std::memmove(block, text.data(), text.size());
    block[text.size()] = '\0';
    return 1;
  }
  // Too little room: the destination gets a block of its own (a view's owner is left
  // as it is).
  char *fresh = NewTextBlock(text.data(), text.size());
  // The new block must exist before the old one is freed, so a failed allocation leaves the
  // destination unchanged. FreeValue keeps the tag, which the branch after it relies on.
  if (!fresh) return 0;
  FreeValue(destination);
  if (destination->tag == kTagChar) {
    destination->u.text.block = fresh;
    destination->u.text.offset = -1;
  } else {
    destination->u.block = fresh;
  }
  return 1;
}

// Releases what the Value owns and keeps its tag, leaving an empty Value of the same type that can
// be filled or freed again. Borrowed strings and views are only forgotten, not freed.
void FreeValue(Value *v) {
  switch (v->tag) {
    case kTagChar:
      if (v->u.text.block && v->u.text.offset < 0) ffree2(&v->u.text.block);
      break;
    case kTagMemo:
    case kTagAlias:
    case kTagStringBlock:
      if (v->u.block) ffree2(&v->u.block);
      break;
    case kTagFixedChar: {
      // The block is owned whatever the width (a zero-width block is still a block).
      std::uint16_t width = v->u.fixed.width;
      if (v->u.fixed.block) ffree2(&v->u.fixed.block);
      // The width survives the release, unlike everything else in the payload, so the declared
      // size of a fixed text is still known when it has no block.
      ClearPayload(v);
      v->u.fixed.width = width;
      return;
    }
    case kTagPen:
      if (v->u.pen) ffree2(&v->u.pen);
      break;
    case kTagBrush:
      if (v->u.brush) ffree2(&v->u.brush);
      break;
    case kTagSymbol:
      if (v->u.symbol) ffree2(&v->u.symbol);
      break;
    case kTagFont:
      if (v->u.font) ffree2(&v->u.font);
      break;
    case kTagObject:
      FreeObject(&v->u.object.object);
      break;
    default:
      break;
  }
  // Zero bytes are not the empty state for every tag: a text needs offset -1 to count as owned,
  // and times need their unset marks, so these are restored after the payload is wiped.
  ClearPayload(v);
  if (v->tag == kTagChar) v->u.text.offset = -1;
  if (v->tag == kTagTime) ClearTime(&v->u.time);
  if (v->tag == kTagDateTime) ClearDateTime(&v->u.dateTime);
}

// Empties a Value but keeps the text storage for reuse: plain texts are cut at the first character
// and fixed texts are blanked to their width. For a borrowed string or a view this writes into
// memory owned elsewhere, so that memory must be writable. All other tags are released through
// FreeValue.
void ClearValue(Value *v) {
  switch (v->tag) {
    case kTagChar:
    case kTagBorrowedString:
    case kTagAlias:
    case kTagBorrowedAlias: {
      char *text = GetValueString(v);
      if (text) text[0] = '\0';
      return;
    }
    case kTagFixedChar:
      if (v->u.fixed.block) {
        std::memset(v->u.fixed.block, ' ', v->u.fixed.width);
        v->u.fixed.block[v->u.fixed.width] = '\0';
      }
      return;
    default:
      FreeValue(v);
      return;
  }
}

// ---- Text access ----

char *GetValueString(const Value *v) {
  // Returns a pointer into the Value's own storage, writable although the Value is const, with no
  // transfer of ownership. It ends at the next FreeValue or reallocation. Unlike TextOf it gives
  // no length, so users depend on the terminator.
  switch (v->tag) {
    case kTagChar:
      if (!v->u.text.block) return nullptr;
      return v->u.text.offset >= 0 ? v->u.text.block + v->u.text.offset : v->u.text.block;
    case kTagMemo:
    case kTagAlias:
    case kTagStringBlock:
      return v->u.block;
    case kTagBorrowedString:
    case kTagBorrowedAlias:
      return v->u.borrowed;
    case kTagFixedChar:
      return v->u.fixed.block;
    default:
      return nullptr;
  }
}

void SetValueStringRef(Value *v, char *block, std::int32_t offset) {
  if (v->tag != kTagChar) return;
  // An old block is freed only if it was owned and is not the one being set again; without the
  // second test, turning an owned block into a view of itself would leave a dangling pointer. A
  // negative offset hands the block over to the Value, while 0 or more makes it a view.
  if (v->u.text.block && v->u.text.offset < 0 && v->u.text.block != block)
    ffree2(&v->u.text.block);
  v->u.text.block = block;
  v->u.text.offset = offset;
}

void CopyValueString(char *destination, const Value *v, int size) {
  if (!destination || size <= 0) return;
  const char *text = GetValueString(v);
  strcpyn(destination, text ? text : "", static_cast<std::size_t>(size));
}

int ValueStringLength(const Value *v) {
  const char *text = GetValueString(v);
  return text ? static_cast<int>(std::strlen(text)) : 0;
}

void PadFixedCharValue(Value *v) {
  if (v->tag != kTagFixedChar || !v->u.fixed.block) return;
  // Blanks everything from the first terminator to the width: "ab" in a width of 5 becomes "ab"
  // and three blanks. The block must have width + 1 bytes.
  std::size_t n = strnlen(v->u.fixed.block, v->u.fixed.width);
  std::memset(v->u.fixed.block + n, ' ', v->u.fixed.width - n);
  v->u.fixed.block[v->u.fixed.width] = '\0';
}

// ---- Sizes ----

int ValueDataSize(const Value *v) {
  switch (v->tag) {
    case kTagChar: case kTagBorrowedString: case kTagAlias: case kTagBorrowedAlias:
      // Plain texts count their terminator and a fixed text does not, so "abc" gives 4 as kTagChar
      // and 3 as a fixed text of width 3.
      return ValueStringLength(v) + 1;
    case kTagDecimal: case kTagFloat: case kTagLargeInt: return 8;
    case kTagInteger: case kTagDate: return 4;
    case kTagSmallInt: return 2;
    case kTagLogical: return 1;
    case kTagRowObject: case kTagObject: return 25;
    case kTagFixedChar: return v->u.fixed.width;
    case kTagTime: return 6;
    case kTagDateTime: return 10;
    default: return 0;
  }
}

std::uint32_t ValueAllocatedSize(const Value *v) {
  switch (v->tag) {
    case kTagChar:
      // A view reports 0 because the block is not its own; counting it here as well as at its
      // owner would count the same memory twice.
      return v->u.text.offset < 0 ? static_cast<std::uint32_t>(HandleBlockSize(&v->u.text.block)) : 0;
    case kTagMemo: case kTagAlias: case kTagStringBlock:
      return static_cast<std::uint32_t>(HandleBlockSize(&v->u.block));
    case kTagFixedChar:
      return static_cast<std::uint32_t>(HandleBlockSize(&v->u.fixed.block));
    case kTagPen: return v->u.pen ? sizeof(PenStyle) : 0;
    case kTagBrush: return v->u.brush ? sizeof(BrushStyle) : 0;
    case kTagSymbol: return v->u.symbol ? sizeof(SymbolStyle) : 0;
    case kTagFont: return v->u.font ? sizeof(FontStyle) : 0;
    case kTagObject: {
      if (!v->u.object.object) return 0;
      std::uint32_t size = g_hooks.objectRecordSize;
      if (g_hooks.objectDataSize) size += g_hooks.objectDataSize(v->u.object.object);
      return size;
    }
    default:
      return 0;
  }
}

// Text tags answer with their present length, without terminator, and a fixed text with its width.
// The other tags have a constant that does not depend on the value held.
int ValueTextWidth(const Value *v) {
  switch (v->tag) {
    case kTagChar: case kTagBorrowedString: case kTagAlias: case kTagBorrowedAlias:
      return ValueStringLength(v);
    case kTagDecimal: return 20;
    case kTagInteger: case kTagDate: return 14;
    case kTagSmallInt: return 7;
    case kTagLogical: return 1;
    case kTagRowObject: case kTagObject: return 25;
    case kTagFloat: return 27;
    case kTagMemo: return 4;
    case kTagPen: case kTagBrush: case kTagSymbol: case kTagFont: return 255;
    case kTagFixedChar: return v->u.fixed.width;
    case kTagTime: return 31;
    case kTagDateTime: return 46;
    case kTagLargeInt: return 26;
    default: return 0;
  }
}

// ---- Truth ----

int ValueIsNonZero(const Value *v) {
  switch (v->tag) {
    case kTagNone: return 0;
    case kTagChar: case kTagBorrowedString: case kTagFixedChar: case kTagAlias:
    case kTagBorrowedAlias: {
      const char *text = GetValueString(v);
      // Any character makes a text true here, so "0" and a blank count as non-zero. A fixed text
      // cleared to blanks is therefore still true unless its width is 0.
      return text && text[0] ? 1 : 0;
    }
    case kTagDecimal: case kTagFloat: return v->u.number != 0 ? 1 : 0;
    case kTagInteger: return v->u.integer != 0;
    case kTagObject: return v->u.object.object != nullptr;
    case kTagSmallInt: return v->u.smallInt != 0;
    case kTagLogical: return v->u.logical != 0;
    case kTagDate: return IsDateSet(v->u.date) ? 1 : 0;
    case kTagRowObject: {
      if (!g_hooks.rowObjectTypeName || !v->u.rowSource) return 0;
      char name[64];
      return g_hooks.rowObjectTypeName(v->u.rowSource, name, sizeof name) ? 1 : 0;
    }
    case kTagTime: return v->u.time.hour >= 0 ? 1 : 0;
    case kTagDateTime: return IsDateTimeSet(v->u.dateTime) ? 1 : 0;
    case kTagLargeInt: return v->u.largeInt != 0;
    default:
      PostError(4, kMsgBadConversion, nullptr, nullptr);
      return 0;
  }
}

int ValueToBool(const Value *v) {
  // Texts are judged by their first character alone, in either case: "yes", "True" and "10" are
  // true, while "5" and " yes" are false although ValueIsNonZero answers 1 for both. Other tags go
  // straight to ValueIsNonZero.
  if (IsStringTag(v->tag)) {
    const char *text = GetValueString(v);
    if (!text) return 0;
    int c = CharToUpper(static_cast<unsigned char>(text[0]));
    return c == 'T' || c == 'Y' || c == '1';
  }
  return ValueIsNonZero(v);
}

// ---- Accessors and setters ----

namespace {
template <typename T>
int CopyStyle(const Value *v, unsigned tag, T *record, T *out) {
  // The callers read the record pointer out of the union before the tag is known to match. That is
  // only harmless bits until this test has passed, so the tag must be checked before the pointer
  // is followed. On failure out is left untouched.
  if (v->tag != tag || !record) {
    PostError(4, kMsgBadConversion, nullptr, nullptr);
    return 0;
  }
  *out = *record;
  return 1;
}
}  // namespace

int ValueToPen(const Value *v, PenStyle *out) { return CopyStyle(v, kTagPen, v->u.pen, out); }
int ValueToBrush(const Value *v, BrushStyle *out) {
  return CopyStyle(v, kTagBrush, v->u.brush, out);
}
int ValueToSymbol(const Value *v, SymbolStyle *out) {
  return CopyStyle(v, kTagSymbol, v->u.symbol, out);
}
int ValueToFont(const Value *v, FontStyle *out) { return CopyStyle(v, kTagFont, v->u.font, out); }

namespace {
// The old payload is overwritten without being freed, so the number setters suit new Values or
// those already released. A setter that then rejects the tag leaves it set over a zero payload.
void StartNumber(unsigned tag, Value *v) {
  std::memset(v, 0, sizeof *v);
  v->tag = tag;
}
std::int32_t Clamp32(std::int64_t n) {
  return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(n);
}
std::int16_t Clamp16(std::int64_t n) {
  return n > 32767 ? 32767 : n < -32768 ? -32768 : static_cast<std::int16_t>(n);
}
}  // namespace

int SetValueFromDouble(double d, unsigned tag, Value *v) {
  StartNumber(tag, v);
  switch (tag) {
    case kTagDecimal: case kTagFloat: v->u.number = d; return 1;
    case kTagInteger: v->u.integer = RoundToInt(d); return 1;
    case kTagSmallInt:
      // Keeps the low 16 bits of the rounded number, so 40000 is stored as -25536. The two integer
      // setters below clamp instead and store 32767 for the same input.
      v->u.smallInt = static_cast<std::int16_t>(static_cast<std::uint32_t>(RoundToInt(d)) & 0xFFFF);
      return 1;
    case kTagDate: return DateFromNumber(RoundToInt(d), &v->u.date);
    case kTagTime: return TimeFromNumber(RoundToInt(d), &v->u.time);
    case kTagDateTime: return DateTimeFromNumber(RoundToInt64(d), &v->u.dateTime);
    case kTagLargeInt: v->u.largeInt = RoundToInt64(d); return 1;
    default: return 0;
  }
}

int SetValueFromLong(std::int32_t n, unsigned tag, Value *v) {
  StartNumber(tag, v);
  switch (tag) {
    case kTagDecimal: case kTagFloat: v->u.number = n; return 1;
    case kTagInteger: v->u.integer = n; return 1;
    case kTagSmallInt: v->u.smallInt = Clamp16(n); return 1;
    case kTagDate: return DateFromNumber(n, &v->u.date);
    case kTagTime: return TimeFromNumber(n, &v->u.time);
    case kTagDateTime: return DateTimeFromNumber(n, &v->u.dateTime);
    case kTagLargeInt: v->u.largeInt = n; return 1;
    default: return 0;
  }
}

int SetValueFromInt64(std::int64_t n, unsigned tag, Value *v) {
  StartNumber(tag, v);
  switch (tag) {
    // A double holds integers exactly only up to 2 to the power 53; larger values are rounded to
    // the nearest one it can represent.
    case kTagDecimal: case kTagFloat: v->u.number = static_cast<double>(n); return 1;
    case kTagInteger: v->u.integer = Clamp32(n); return 1;
    case kTagSmallInt: v->u.smallInt = Clamp16(n); return 1;
    // Dates and times are built from 32-bit numbers, so a larger input is held at the limit first
    // and not wrapped to an unrelated number that might look like a date.
    case kTagDate: return DateFromNumber(Clamp32(n), &v->u.date);
    case kTagTime: return TimeFromNumber(Clamp32(n), &v->u.time);
    case kTagDateTime: return DateTimeFromNumber(n, &v->u.dateTime);
    case kTagLargeInt: v->u.largeInt = n; return 1;
    default: return 0;
  }
}

// Guesses the narrowest tag that can hold a text, trying a whole integer first, then a decimal
// number, and settling for kTagChar. Null and blank texts give kTagNone. The work is done on a
// bounded local copy, so the caller's text is not trimmed.
unsigned ValueTagForText(const char *text) {
  if (!text) return kTagNone;
  char work[256];
  strcpyn(work, text, sizeof work);
  TrimTrailingSpace(work);
  TrimLeadingBlanks(work);
  const char *p = work;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return kTagNone;
  // A whole base-10 integer, read with saturation at the 32-bit limits.
  {
    const char *q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (*q >= '0' && *q <= '9') {
      long long n = 0;
      const char *digits = q;
      while (*q >= '0' && *q <= '9') {
        // Digits stop being added once n passes 2147483648, which keeps n far inside 64 bits
        // however long the text is, while the scan still runs on to find out whether only digits
        // follow.
        if (n <= 2147483648LL) n = n * 10 + (*q - '0');
        ++q;
      }
      if (*q == '\0') {
        long long value = negative ? -n : n;
        if (value > 2147483647LL) value = 2147483647LL;
        if (value < -2147483648LL) value = -2147483648LL;
        // "007" stays text so that its zeros are not lost, whereas "0" and "000" have the value 0
        // and are small integers.
        if (value != 0 && p[0] == '0') return kTagChar;   // a code with leading zeros
        (void)digits;
        long long magnitude = value < 0 ? -value : value;
        // Magnitudes from 2147483647 up include the saturated ones, so they go to kTagFloat. By
        // magnitude, 32767 is a small integer, and both 32768 and -32768 are kTagInteger.
        if (magnitude >= 2147483647LL) return kTagFloat;
        if (magnitude >= 32768) return kTagInteger;
        return kTagSmallInt;
      }
    }
  }
  // A whole decimal number: digits with an optional point and exponent (no infinities,
  // NaN or hexadecimal forms, which are words here).
  const char *q = p;
  if (*q == '+' || *q == '-') ++q;
  int mantissa = 0;
  while (*q >= '0' && *q <= '9') ++q, ++mantissa;
  if (*q == '.') {
    ++q;
    while (*q >= '0' && *q <= '9') ++q, ++mantissa;
  }
  // At least one digit is needed on either side of the point: "5." and ".5" are numbers, "." and
  // "-" are text.
  if (mantissa == 0) return kTagChar;
  if (*q == 'e' || *q == 'E') {
    ++q;
    if (*q == '+' || *q == '-') ++q;
    int exponent = 0;
    while (*q >= '0' && *q <= '9') ++q, ++exponent;
    // An exponent letter without digits makes the whole text a word, so "1e" is kTagChar and "1e5"
    // is kTagFloat.
    if (exponent == 0) return kTagChar;
  }
  // Anything left over after the number, as in "12 km" or "1.2.3", makes it text.
  return *q == '\0' ? kTagFloat : kTagChar;
}

}  // namespace cv
