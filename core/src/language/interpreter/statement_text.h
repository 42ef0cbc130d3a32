// Composing statement text: dialogs, menu commands and the workspace writer express what
// the user did as Lexaform statements, built item by item in a statement buffer and
// then run or written to a file.
//
// Every item appended is followed by one blank, so callers never add separators.
// Numbers are written in the form the lexer reads back, texts are quoted with their
// inner quotes doubled. A item that would not fit, or a value whose text would not read
// back as the same value (a text longer than a literal may be, a text with a line end,
// a number that is not finite), is not appended: the buffer keeps its earlier text, the
// buffer is marked as having lost a item and an error is posted, so that a caller never
// runs or saves a statement that silently lacks a part.
#pragma once

#include <cstdint>
#include <string>

#include "coordsys/coordsys.h"
#include "foundation/memory_handle.h"
#include "render/style_records.h"

namespace cv {

constexpr std::uint32_t kStatementBufferLimit = 64000;
constexpr std::uint32_t kLargeStatementBufferLimit = 320000;
constexpr int kMaxQuotedLiteral = 255;  // characters of a quoted text item

struct StatementBuffer {
  char *text;             // falloc2 block of limit + 1 bytes
  std::uint32_t length;   // bytes used
  std::uint32_t limit;    // append limit
  std::uint8_t dropped;   // a item was refused since the buffer was made
};

// Allocate 64001 (320001) zeroed bytes with a limit of 64000 (320000). 1 on success;
// 0 with 632 posted. The working pointer, when given, receives the text.
int NewStatementBuffer(StatementBuffer *buffer, char **workPtr = nullptr);
int NewLargeStatementBuffer(StatementBuffer *buffer, char **workPtr = nullptr);
void FreeStatementBuffer(StatementBuffer *buffer);
// Empties the text and forgets a lost item.
void ResetStatementBuffer(StatementBuffer *buffer);

// Appends the text unless the length would reach the limit. Answers the text's length
// plus one when appended, else the buffer's current length (with 9151 posted).
std::uint32_t AppendStatementText(StatementBuffer *buffer, const char *text);
int AppendStatementInt(StatementBuffer *buffer, std::int32_t n);        // "%d "
int AppendStatementLong(StatementBuffer *buffer, std::int32_t n);       // "%ld "
int AppendStatementLargeInt(StatementBuffer *buffer, std::int64_t n);   // 64-bit and " "
// The number in its short form, widened until it reads back as the same double, and a
// blank. Infinite and NaN values are refused (9152).
int AppendStatementDouble(StatementBuffer *buffer, double d);
int AppendStatementKeyword(StatementBuffer *buffer, unsigned keyword);  // its text and " "
int AppendStatementBlanks(StatementBuffer *buffer, int n, int flag);
// [n blanks] keyword on|off " " [line feed ", "]
int AppendOnOffClause(StatementBuffer *buffer, unsigned keyword, int on, int indent,
                      int lineFlag);
// The text of a value as a literal of its type, and one more blank: tag 1 quoted;
// 2 and 8 as AppendStatementDouble; 3 and 4 as a 32-bit integer; 39 as a 64-bit
// integer. A text that does not read as the type, or another tag, is refused (9152).
int AppendStatementValue(StatementBuffer *buffer, const char *valueText, unsigned tag);
// Cuts the text at its last comma: the position, or null when there is none.
char *TruncateAtComma(char *text);

// The quoted literal of a text: double quotes, inner double quotes doubled. 0 (nothing
// written, 9152 posted) for a text longer than kMaxQuotedLiteral characters or holding
// a line end, which the lexer would not read back as the same text.
int QuoteStatementLiteral(const char *text, char *out, int size);
// A string expression that reads back as the text whatever it holds: quoted literals of
// whole characters, each as long as a literal may be, and Chr$(13) and Chr$(10) for line
// ends, joined by "+" ("" for an empty text). For the clauses that take an expression.
std::string StatementTextExpression(const char *text);
// The shortest decimal text of d that reads back as d (at least the six-digit form);
// 0 for an infinite or NaN value.
int FormatRoundTripDouble(double d, char *out, int size);
// The same as a string for the statement writers; "0" for an infinite or NaN value, so
// that what they write always reads back as a statement.
std::string RoundTripDoubleText(double d);

// A layer-settings clause record as the WFS statement collects it: a coordinate
// system (when hasCoordSys) and four style parts marked by flag bits: 8 symbol, 4 line
// pen, 2 region border pen, 1 region brush.
enum LayerSettingsBits : std::uint32_t {
  kLayerSettingsBrush = 1,
  kLayerSettingsBorderPen = 2,
  kLayerSettingsLinePen = 4,
  kLayerSettingsSymbol = 8,
};
struct LayerSettings {
  std::uint8_t hasCoordSys;
  CoordSys coordSys;
  std::uint32_t flags;
  SymbolStyle symbol;
  PenStyle linePen;
  PenStyle borderPen;
  BrushStyle brush;
};
// Copies every part that source marks into target and marks it there; the target's
// other parts and marks are kept.
void MergeLayerSettings(LayerSettings *target, const LayerSettings *source);

}  // namespace cv
