// Compiled expressions written back as text: Lexaform text for workspaces, definitions,
// queries and dialogs, and SQL for tables of remote servers. While it writes, the
// writer infers the expression's result type and display width without evaluating it,
// and refuses operand types that do not fit their operators: two types that do not compare
// (906, naming them), an operand an arithmetic, sign or geographic operator does not take
// (306).
//
// Precedence of the written forms (an operand is put in parentheses when it binds less
// tightly than its operator needs): 1 Or; 2 And; 3 Not; 4 comparisons, Between, Like,
// Any, All and the geographic operators; 5 "+", "-", "&"; 6 "*", "/", "\", Mod;
// 7 prefix "-"; 8 "^"; 99 operands and calls.
#pragma once

#include <cstdint>
#include <string>

#include "language/expressions/expression.h"

namespace cv {

struct CoordSys;

constexpr int kExprTextArea = 2201;
constexpr int kMaxCallText = 2196;
constexpr int kTextVariableWidth = 100;

// ---- Writing -----------------------------------------------------------------------------
// Writes code as Lexaform text (or SQL in SQL text mode) into buffer (null: only the
// type is inferred). resultType receives 1 for every text result and the ValueTag
// otherwise; width the display width. qualify, in SQL text mode, writes columns and
// objects as alias.column. 1 on success; after a failure the buffer holds "".
int ExpressionToText(const ExpressionCode *code, unsigned *resultType, int *width, char *buffer,
                     int size, int qualify);
int WriteExpressionText(const ExpressionCode *code, unsigned *resultType, int *width,
                        char *buffer, int size);
void FreeTextWorkStack();
// While on (a workspace being written), a statement-level variable the code reads is
// written as the constant of the value it holds then (a style as the call of the function
// that makes it), so that the text means the same once the variable is gone; a variable
// whose value no constant stands for (an object) keeps "_var_". Answers the previous state.
int SetVariablesWrittenAsValues(int on);

// ---- SQL -------------------------------------------------------------------------------
int SetSqlTextMode(int mode);  // 1 on, anything else off; answers the previous mode
int IsSqlTextMode();
// Compiles the text with the interpreter state saved, binds it to the open table of that
// alias, writes it in SQL text mode (the previous mode restored). 1 on success.
int ExpressionTextToSql(const char *text, const char *alias, char *buffer, int size);
// An SQL string literal in single quotes; a text of several lines is cut at its line
// feeds into chunks of at most 255 characters joined by "+Char(10)+".
void QuoteSqlTextLines(const char *text, char *buffer, int size);
// False when the text contains "XXX", the mark of a built-in without SQL form.
int IsSqlNameAvailable(const char *text);

// ---- What the writer needs of the layers above ---------------------------------------------
// Each hook may be null: columns are then written "COLn" with an unknown type (0), every
// table counts as having objects, a reference's coordinate system is unknown (the current
// one decides), and the current coordinate system is the session's (Set CoordSys).
struct ExpressionTextHooks {
  // Name, type and display width of a column operand (kind 26 storage, 25 computed
  // source, 36 third kind). 1 when known.
  int (*columnInfo)(std::uint8_t kind, void *reference, std::uint8_t column, char *name,
                    int nameSize, unsigned *type, int *width) = nullptr;
  // The alias of the table behind an operand's reference (qualified SQL names).
  int (*tableAlias)(void *reference, char *alias, int size) = nullptr;
  // Whether the table of an object operand has objects.
  int (*tableHasObjects)(void *reference) = nullptr;
  // The coordinate system of the table behind a column, object or subquery reference.
  int (*tableCoordSys)(void *reference, CoordSys *out) = nullptr;
  // The type of a subquery's first column.
  unsigned (*subqueryColumnType)(void *query) = nullptr;
  // The current coordinate system (the running program's or the session's).
  int (*currentCoordSys)(CoordSys *out) = nullptr;
  // A style value as the call of the style function that makes it again (1 when written).
  int (*styleValueText)(const Value *value, std::string *out) = nullptr;
};
void SetExpressionTextHooks(const ExpressionTextHooks &hooks);
const ExpressionTextHooks &GetExpressionTextHooks();

// ---- Compact CoordSys code (filled by the workspace layer) ----------------------------------
// Writes a coordinate-system record as the compact comma-separated number list that
// follows the "corvane:coordsys " prefix. 1 when written.
using CoordSysCodeFormatter = int (*)(const CoordSys *cs, char *buffer, int size, int flag);
void SetCoordSysCodeFormatter(CoordSysCodeFormatter formatter);
int FormatCoordSysCode(const CoordSys *cs, char *buffer, int size, int flag);

}  // namespace cv
