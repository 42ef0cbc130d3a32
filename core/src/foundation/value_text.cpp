// The text forms of a Value: the program form (independent of the user's settings) and
// the localised form for display.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "foundation/number_literal.h"
#include "foundation/value.h"

namespace cv {

namespace {

// Whole Decimal values below this magnitude are written digit for digit (a Decimal
// column is at most 20 characters wide).
constexpr double kWholeDecimalLimit = 1e20;

// The size is cast to an unsigned type, so a negative one would turn huge; callers must pass a
// positive size, which ValueToTextCore checks before anything is written.
void Write(char *destination, int size, const char *text) {
  strcpyn(destination, text, static_cast<std::size_t>(size));
}

// "-0.00" and the like are written without their sign.
void DropNegativeZero(char *text) {
  if (text[0] != '-') return;
  // One character other than a zero or the point keeps the sign: "-0.05" stops at its 5, "-inf" at
  // its i.
  for (const char *p = text + 1; *p; ++p)
    if (*p != '0' && *p != '.') return;
  // The length is counted with the sign still there, so it covers the rest and its terminator: for
  // "-0.00" five bytes move, "0.00" and the null. The ranges overlap, which memcpy would not
  // allow.
  std::memmove(text, text + 1, std::strlen(text));
}

// Localising works in place on the caller's buffer after the copy, so it is bounded by that
// buffer's size and not by the size of the source text.
void WriteNumberText(char *destination, int size, const char *text, int localise) {
  Write(destination, size, text);
  if (localise) LocalizeNumberText(destination, size);
}

}  // namespace

// The value is read without a null check, so it must exist. The destination is emptied first: a
// type with nothing to say, a null pointer inside the value or an unset hook leaves an empty
// string. Only Decimal looks at decimals, where a negative count asks for the general form.
void ValueToTextCore(const Value *v, char *destination, int size, int decimals, int localise) {
  if (!destination || size <= 0) return;
  destination[0] = '\0';
  char text[512];
  const ValueHooks &hooks = GetValueHooks();
  switch (v->tag) {
    case kTagChar: case kTagBorrowedString: case kTagFixedChar: case kTagAlias:
    case kTagBorrowedAlias: {
      const char *chars = GetValueString(v);
      if (chars) Write(destination, size, chars);
      return;
    }
    case kTagDecimal:
      if (decimals < 0) {
        // A whole number of a column keeps all its digits: a Decimal(18, 0) key of 14
        // digits must not come out as 1.23457e+13. A number written in the statement
        // and other numbers take the general form (1e15 is 1e+15).
        const double d = v->u.number;
        // 12345678901234 passes and keeps its 14 digits; 2.5 fails the floor test and 1e20 the
        // strict limit, so both go on to FormatDoubleG.
        if (!IsNumberLiteral(v) && std::isfinite(d) && std::fabs(d) < kWholeDecimalLimit &&
            std::floor(d) == d) {
          std::snprintf(text, sizeof text, "%.0f", d);
          // Negative zero equals its own floor and gets here, printed as "-0".
          DropNegativeZero(text);
          WriteNumberText(destination, size, text, localise);
          return;
        }
        FormatDoubleG(d, destination, size, localise);
        return;
      }
      // The cap keeps the text inside its buffer: the largest double has 309 digits, which with
      // sign, point and 100 decimals makes 411 characters of the 511 available.
      std::snprintf(text, sizeof text, "%.*f", decimals > 100 ? 100 : decimals, v->u.number);
      // Rounding can leave a bare sign: -0.004 with two decimals prints as "-0.00" and becomes
      // "0.00".
      DropNegativeZero(text);
      WriteNumberText(destination, size, text, localise);
      return;
    case kTagInteger:
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(v->u.integer));
      WriteNumberText(destination, size, text, localise);
      return;
    case kTagSmallInt:
      std::snprintf(text, sizeof text, "%hd", v->u.smallInt);
      WriteNumberText(destination, size, text, localise);
      return;
    case kTagDate:
      FormatDateValue(destination, size, localise, &v->u.date);
      return;
    case kTagLogical:
      Write(destination, size, v->u.logical ? "T" : "F");
      return;
    case kTagRowObject:
      // The buffer is not emptied beforehand here, so it is used only when the hook reports
      // success.
      if (hooks.rowObjectTypeName && v->u.rowSource &&
          hooks.rowObjectTypeName(v->u.rowSource, text, sizeof text))
        Write(destination, size, text);
      return;
    case kTagFloat:
      FormatDoubleG(v->u.number, destination, size, localise);
      return;
    case kTagMemo:
      Write(destination, size, "memo");
      return;
    case kTagPen:
      if (!v->u.pen) return;
      // Going through a signed 32-bit type makes a colour with its top bit set print as negative:
      // 0xFFFFFFFF gives -1, even where long has 64 bits.
      std::snprintf(text, sizeof text, "Pen (%d, %d, %ld)", v->u.pen->lineWidth,
                    static_cast<int>(v->u.pen->pattern), static_cast<long>(static_cast<std::int32_t>(v->u.pen->color)));
      Write(destination, size, text);
      return;
    case kTagBrush:
      if (!v->u.brush) return;
      if (v->u.brush->transparent)
        std::snprintf(text, sizeof text, "Brush (%d, %ld)", static_cast<int>(v->u.brush->pattern),
                      static_cast<long>(static_cast<std::int32_t>(v->u.brush->foreColor)));
      else
        std::snprintf(text, sizeof text, "Brush (%d, %ld, %ld)", static_cast<int>(v->u.brush->pattern),
                      static_cast<long>(static_cast<std::int32_t>(v->u.brush->foreColor)),
                      static_cast<long>(static_cast<std::int32_t>(v->u.brush->backColor)));
      Write(destination, size, text);
      return;
    case kTagObject:
      if (v->u.object.object && hooks.objectTypeName) {
        // This hook's result is not looked at, so the buffer starts empty in case it writes
        // nothing.
        text[0] = '\0';
        hooks.objectTypeName(v->u.object.object, text, sizeof text);
        Write(destination, size, text);
      }
      return;
    case kTagSymbol:
      if (!v->u.symbol) return;
      if (v->u.symbol->kind == kSymbolVector) {
        std::snprintf(text, sizeof text, "Symbol (%d, %ld, %d)", v->u.symbol->code,
                      static_cast<long>(static_cast<std::int32_t>(v->u.symbol->color)),
                      v->u.symbol->pointSize);
        Write(destination, size, text);
      } else if (hooks.formatSymbolClause) {
        text[0] = '\0';
        hooks.formatSymbolClause(v->u.symbol, text, sizeof text);
        Write(destination, size, text);
      }
      return;
    case kTagFont:
      if (v->u.font && hooks.formatFontClause) {
        text[0] = '\0';
        hooks.formatFontClause(v->u.font, text, sizeof text);
        Write(destination, size, text);
      }
      return;
    case kTagTime:
      FormatTimeValue(destination, size, localise, &v->u.time);
      return;
    case kTagDateTime:
      FormatDateTimeValue(destination, size, &v->u.dateTime, localise);
      return;
    case kTagLargeInt:
      // Printed as an integer, never through a double, so digits beyond 2^53 survive.
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v->u.largeInt));
      WriteNumberText(destination, size, text, localise);
      return;
    default:
      return;
  }
}

void ValueToText(const Value *v, char *destination, int size, int decimals) {
  ValueToTextCore(v, destination, size, decimals, 0);
}

void FormatValueForDisplay(const Value *v, char *destination, int size, int decimals,
                           int localise) {
  // Repeated from ValueToTextCore because the three cases below never reach it.
  if (!destination || size <= 0) return;
  switch (v->tag) {
    case kTagFloat:
      destination[0] = '\0';
      FormatDecimalText(v->u.number, destination, size, localise);
      return;
    case kTagTime:
      FormatTimeText(&v->u.time, destination, size, localise);
      return;
    case kTagDateTime:
      FormatDateTimeLocale(destination, size, &v->u.dateTime, localise);
      return;
    default:
      // Decimal values come this way too, so the number of decimals still counts for them; the
      // cases above ignore it.
      ValueToTextCore(v, destination, size, decimals, localise);
      return;
  }
}

}  // namespace cv
