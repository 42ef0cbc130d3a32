// The typed value of the language: literals, variables, table cells read into
// expressions, operands of the evaluator, arguments and results of built-in functions.
//
// A Value is a plain record copied by assignment: a tag and a 16-byte payload read per
// tag. Owned kinds (text blocks, style records, object records) are freed by whoever
// holds the Value, with FreeValue; borrowed kinds point at text that lives elsewhere.
// Every operation returns a success flag (non-zero on success) unless noted, and posts
// its failure on the error stack.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "foundation/date_time.h"
#include "object_handle.h"
#include "render/style_records.h"

namespace cv {

// One code space for values, variables and column types.
enum ValueTag : std::uint32_t {
  kTagNone = 0,
  kTagChar = 1,
  kTagDecimal = 2,
  kTagInteger = 3,
  kTagSmallInt = 4,
  kTagDate = 5,
  kTagLogical = 6,
  kTagRowObject = 7,      // the object of a table's current row
  kTagFloat = 8,
  kTagMemo = 9,
  kTagBorrowedString = 10,
  kTagPen = 11,
  kTagBrush = 12,
  kTagObject = 13,
  kTagSymbol = 14,
  kTagFont = 15,
  kTagFixedChar = 16,     // fixed-length character, padded with blanks to its width
  kTagAlias = 21,
  kTagBorrowedAlias = 24,
  kTagStringBlock = 27,
  kTagTime = 37,
  kTagDateTime = 38,
  kTagLargeInt = 39,
  kTagLast = 39,
};

// Tag 1: a block the Value owns (offset -1, text at the start), or a view at an offset
// into a string block someone else owns (offset 0 or more). The owner must keep the
// block in place while views of it exist.
struct ValueText {
  char *block;
  std::int32_t offset;
};

struct ValueFixedText {   // tag 16: block of width + 1 bytes
  char *block;
  std::uint16_t width;
};

struct ValueObject {      // tag 13
  ObjectRecord *object;
  std::uint8_t csIndex;   // coordinate system the coordinates are expressed in
};

union ValuePayload {
  ValueText text;            // 1
  double number;             // 2, 8
  std::int32_t integer;      // 3
  std::int16_t smallInt;     // 4
  DateRec date;              // 5
  std::uint8_t logical;      // 6
  void *rowSource;           // 7: a row source of the table engine
  char *block;               // 9, 21, 27: owned character block
  char *borrowed;            // 10, 24: text owned elsewhere
  PenStyle *pen;             // 11
  BrushStyle *brush;         // 12
  ValueObject object;        // 13
  SymbolStyle *symbol;       // 14
  FontStyle *font;           // 15
  ValueFixedText fixed;      // 16
  TimeRec time;              // 37
  DateTimeRec dateTime;      // 38
  std::int64_t largeInt;     // 39
  unsigned char raw[16];
};

struct Value {
  std::uint32_t tag;         // ValueTag; the upper bits are always zero
  ValuePayload u;
};

// Tag groups.
bool IsStringTag(unsigned tag);     // 1, 10, 16, 21, 24
bool IsIntegerTag(unsigned tag);    // 3, 4, 39
bool IsNumberTag(unsigned tag);     // 2, 8, 3, 4, 39
bool IsStyleTag(unsigned tag);      // 11, 12, 14, 15
bool IsOwnedBlockTag(unsigned tag); // 1, 9, 16, 21, 27

// What a Value needs of the layers above it (objects, tables, styles, the evaluator).
// Each hook may be null: objects then cannot be copied, row objects read as none, and
// font and symbol clauses are empty.
struct IntPoint;

struct ValueHooks {
  std::uint32_t objectRecordSize = 0;   // bytes of an ObjectRecord
  int (*copyObject)(const ObjectRecord *source, ObjectRecord *destination) = nullptr;
  void (*releaseObjectParts)(ObjectRecord *object) = nullptr;
  void (*objectTypeName)(const ObjectRecord *object, char *out, int size) = nullptr;
  std::uint32_t (*objectDataSize)(const ObjectRecord *object) = nullptr;  // beyond the record
  // The type name of a row source's current object; 0 when the row has none.
  int (*rowObjectTypeName)(void *rowSource, char *out, int size) = nullptr;
  // Turns a tag-13 value made from a row object into one holding a copy of the row's
  // object (the evaluator's GetRowObjectValue).
  int (*rowObjectValue)(void *rowSource, Value *destination) = nullptr;
  // The position of a row source's current object when it is a point, read without
  // making a copy of the object, with the index of its table's coordinate system; 0 when
  // the row holds another kind of object, none, or one that cannot be read.
  int (*rowObjectPoint)(void *rowSource, IntPoint *point, int *csIndex) = nullptr;
  // The name of a row source's table and the number of the row it stands on (0: none).
  void (*rowSourceName)(void *rowSource, char *table, int size, std::int32_t *row) = nullptr;
  void (*formatSymbolClause)(const SymbolStyle *symbol, char *out, int size) = nullptr;
  void (*formatFontClause)(const FontStyle *font, char *out, int size) = nullptr;
  void (*substituteFontName)(const char *name, char out[kFaceNameSize]) = nullptr;
};
void SetValueHooks(const ValueHooks &hooks);
const ValueHooks &GetValueHooks();

// ---- Construction ----

// MakeValue (v, tag, ...): arguments by tag (integers are `int`, colours `int` with -1
// where a Brush's background is transparent, 64-bit integers `std::int64_t`):
//   1, 16: const char *text     2, 8: double     3: int     4: int (low 16 bits)
//   5: const DateRec *          6: int           37: const TimeRec *   38: const DateTimeRec *
//   39: std::int64_t
//   11: width, pattern, colour                 12: pattern, fore colour, back colour
//   13: ObjectRecord * (taken over), int csIndex
//   14: kind, then kind 0: shape, colour, size; kind 1: shape, colour, size,
//       const char *face, style word, angle; kind 2: const char *file, colour, size, style
//   15: const char *face, style word, size, fore colour, back colour
int MakeValue(Value *v, unsigned tag, ...);
int MakeValueV(Value *v, unsigned tag, va_list args);
int MakeObjectValue(const ObjectRecord *object, int csIndex, Value *v);
int MakeFontValue(const FontStyle *font, Value *v);
int MakeSymbolValue(Value *v, const SymbolStyle *symbol);
int InitValue(Value *v, unsigned tag, const void *source);
int AllocValueText(std::uint32_t length, Value *v, char **text);
int AllocValueTextOfType(Value *v, unsigned tag, std::uint8_t length);
int ConvertValueToTag(Value *v, const Value *source, unsigned tag, std::uint8_t length);

// ---- Copies and release ----

int DuplicateValue(Value *destination, const Value *source);
int CopyValue(Value *destination, const Value *source);
int CopyValueEx(Value *destination, const Value *source, int localeFlag);
void FreeValue(Value *v);
void ClearValue(Value *v);

// ---- Text access ----

char *GetValueString(const Value *v);
void SetValueStringRef(Value *v, char *block, std::int32_t offset);
void CopyValueString(char *destination, const Value *v, int size);
int ValueStringLength(const Value *v);
void PadFixedCharValue(Value *v);

// ---- Sizes ----

int ValueDataSize(const Value *v);
std::uint32_t ValueAllocatedSize(const Value *v);
int ValueTextWidth(const Value *v);

// ---- Truth ----

int ValueIsNonZero(const Value *v);
int ValueToBool(const Value *v);

// ---- Accessors and setters ----

int ValueToPen(const Value *v, PenStyle *out);
int ValueToBrush(const Value *v, BrushStyle *out);
int ValueToSymbol(const Value *v, SymbolStyle *out);
int ValueToFont(const Value *v, FontStyle *out);
int SetValueFromDouble(double d, unsigned tag, Value *v);
int SetValueFromLong(std::int32_t n, unsigned tag, Value *v);
int SetValueFromInt64(std::int64_t n, unsigned tag, Value *v);
unsigned ValueTagForText(const char *text);
bool IsIntegerInRange(double d, double a, double b, double *bad);
// Posts a message whose argument is a number ("%g", negative zero as 0).
void PostErrorWithNumber(unsigned messageId, double number);

// ---- Conversions (locale flag: read text from the user's number format first) ----

int ValueToDouble(const Value *v, double *out);
int ValueToDoubleAlt(const Value *v, double *out);
int ValueToDoubleCore(const Value *v, double *out, int localeFlag);
int ValueToLong(const Value *v, std::int32_t *out);
int ValueToLongCore(const Value *v, std::int32_t *out, int localeFlag);
int ValueToInt64(const Value *v, std::int64_t *out);
int ValueToInt64Core(const Value *v, std::int64_t *out, int localeFlag);
int ValueToShort(const Value *v, std::int16_t *out);
int ValueToShortCore(const Value *v, std::int16_t *out, int localeFlag);
int ValueToDate(const Value *v, DateRec *out);
int ValueToTime(const Value *v, TimeRec *out);
int ValueToDateTime(const Value *v, DateTimeRec *out);
int ConvertValueInto(Value *destination, const Value *source, int localeFlag);
int ConvertValue(Value *destination, const Value *source);
int ValueFromText(const char *text, unsigned tag, int maxLength, int decimals, int make,
                  Value *destination);
int ValueFromTextCore(const char *text, unsigned tag, int maxLength, int decimals,
                      int make, Value *destination, int localeFlag);

// ---- Comparison ----

// Returns 1 and sets *order to -1/0/1 when the pair is comparable; else 0 with order -2
// (906 posted when report is set, naming the two types). order may be null.
int CompareValues(const Value *a, const Value *b, int *order, int report);
// The type of a value tag as the language names it (String, Integer, DateTime, Pen ...).
const char *ValueTypeName(unsigned tag);
// 906: values of these two types cannot be compared (nor matched with Like).
void PostNotComparable(unsigned tagA, unsigned tagB);
int ValuesEqual(const Value *a, const Value *b);
// Index and search keys carry one Value each; these compare the Values of two keys.
int CompareSortKeys(const Value *keyA, const Value *keyB, int *order, int report);
int CompareSortKeysNormalized(const Value *probe, const Value *key, int *order, int report,
                              int tableId);
int EvaluateBetween(Value *v, const Value *low, const Value *high, int report);
int CompareBetweenBounds(const Value *v, const Value *low, const Value *high, int *result,
                         int report);
int BetweenTimes(Value *v, const Value *low, const Value *high, int report);
bool IsTimeStringPair(const Value *a, const Value *b);

// ---- Text forms ----

// Writes the text form into destination (at most size - 1 characters); localise 0 gives
// the program form. decimals below 0: no fixed decimals.
void ValueToTextCore(const Value *v, char *destination, int size, int decimals,
                     int localise);
void ValueToText(const Value *v, char *destination, int size, int decimals);
void FormatValueForDisplay(const Value *v, char *destination, int size, int decimals,
                           int localise);

}  // namespace cv
