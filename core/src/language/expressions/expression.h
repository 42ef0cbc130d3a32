// Compiled expressions of Lexaform: the compiler, the helpers that read compiled code, the
// evaluator and the arithmetic of values.
//
// ExpressionCode is one allocated block: a postfix byte code ended by 0, followed by a
// data area. Multi-byte numbers are little-endian and unaligned; data offsets (16 bits)
// count from the start of the block. Tokens (each operation's operand count and bytes
// are in its row of expression_opcodes.def, which every reader of the code goes by):
//   0                    end
//   10..26, 30..37       operators (the keyword id of the operator)
//   27, 28  count, op    Any / All over count values (255: one subquery value)
//   240, 225, 242, 243   variable: access, program identity (ref), array (ref), index u16
//   229, 232  off u16, n call of a declared outside function / a Function procedure
//   241  kind, off u16   push an operand
//   245  row u16, n      call of a built-in function (builtin_table.h)
//   255                  no operation
// A "ref" is a full native pointer (kExprRefSize bytes) in this 64-bit build.
#pragma once

#include <cstdint>

#include "foundation/memory_handle.h"
#include "foundation/value.h"

namespace cv {

using ExpressionCode = std::uint8_t;

// The operations, from the one table of them (expression_opcodes.def).
enum ExpressionOp : std::uint8_t {
#define CV_EXPRESSION_OP(name, byte, family, operands, bytes) kOp##name = byte,
#include "language/expressions/expression_opcodes.def"
#undef CV_EXPRESSION_OP
};

// What an operation does, as its row in the table says.
enum ExpressionOpFamily : std::uint8_t {
  kOpFamilyEnd,
  kOpFamilyNop,
  kOpFamilyOperand,     // pushes an operand (token 241)
  kOpFamilyVariable,    // pushes a variable
  kOpFamilyCall,        // a call of a function: takes its arguments
  kOpFamilyList,        // Any / All over a list or a subquery
  kOpFamilyArithmetic,  // a two-value operator giving a value (numbers, dates, texts)
  kOpFamilyNegate,      // unary minus
  kOpFamilyLogical,     // And, Or
  kOpFamilyNot,
  kOpFamilyComparison,  // = <> <= >= < >
  kOpFamilyBetween,     // value, low, high
  kOpFamilyGeographic,  // Within, Contains, Intersects, Contains Entire, Entirely Within
  kOpFamilyLike,        // text, pattern, escape text (empty when none was written)
};

// Operand counts that a token carries rather than the table.
constexpr int kOperandsCounted = -1;  // the call's argument count
constexpr int kOperandsListed = -2;   // the compared value and the list's values

struct ExpressionOpInfo {
  const char *name;  // "Add"
  std::uint8_t op;
  ExpressionOpFamily family;
  int operands;  // a count, kOperandsCounted or kOperandsListed
  int bytes;     // the token's bytes in a compiled block
};


// Operand kinds of token 241.
enum OperandKind : std::uint8_t {
  kOperandDecimal = 2,
  kOperandRowObject = 7,
  kOperandText = 10,
  kOperandName = 24,
  kOperandSourceColumn = 25,
  kOperandColumn = 26,
  kOperandSubquery = 31,
  kOperandCorrelatedSubquery = 32,
  kOperandRowId = 35,
  kOperandThirdColumn = 36,
  // A column (RowID, Obj) of a table that keeps a current row of its own, bound where no
  // table is being gone through: {table, column}. Read at the table's own current row.
  kOperandOwnRowColumn = 38,
  kOperandLargeInt = 39,
};

// The class reported with compiled code: the largest of these that occurs.
enum ExpressionClass : std::uint16_t {
  kClassConstant = 0,
  kClassBuiltin = 1,
  kClassOperator = 2,
  kClassVariable = 3,
  kClassProgramCall = 4,
  kClassName = 5,
  kClassSubquery = 6,
};

// Value tags that exist only on the value stack and in variables.
constexpr unsigned kStackTagArray = 28;       // an array variable
constexpr unsigned kStackTagRecord = 29;      // a record variable
constexpr unsigned kStackTagReference = 30;   // a variable passed by reference
constexpr unsigned kStackTagSubquery = 31;
constexpr unsigned kStackTagCorrelated = 32;

constexpr int kExprRefSize = static_cast<int>(sizeof(void *));
constexpr int kExprNameReserve = kExprRefSize + 1;     // a name can become ref + column
constexpr int kVariableTokenSize = 2 + 2 * kExprRefSize + 2;
constexpr int kExprCodeLimit = 1500;
constexpr int kExprDataLimit = 2200;
constexpr int kMinExpressionBlock = 10;
constexpr int kMaxListValues = 254;
constexpr int kValueStackSlots = 2200;
constexpr std::uint8_t kAccessValue = '!';
constexpr std::uint8_t kSubqueryListCount = 255;

// The table of the operations, in the order of the bytes.
inline constexpr ExpressionOpInfo kExpressionOpRows[] = {
#define CV_EXPRESSION_OP(name, byte, family, operands, bytes) {#name, byte, family, operands, bytes},
#include "language/expressions/expression_opcodes.def"
#undef CV_EXPRESSION_OP
};

// The bytes of an operation's token, for readers that step over tokens they know (0 for
// a byte that is no operation).
constexpr int ExpressionOpBytes(std::uint8_t op) {
  for (const ExpressionOpInfo &row : kExpressionOpRows)
    if (row.op == op) return row.bytes;
  return 0;
}

// The table's row of an operation byte; null for a byte that is no operation.
const ExpressionOpInfo *FindExpressionOp(std::uint8_t op);
// The table's rows, in the order of the bytes.
const ExpressionOpInfo *ExpressionOpRows(int *count);
// The values a token takes off the value stack, given the byte and word ReadExpressionCode
// gave for it; -1 for a byte that is no operation.
int ExpressionOperandCount(std::uint8_t op, std::uint8_t byte, std::uint16_t word);
// A one-byte operator (arithmetic, logical, comparison, geographic, Between, Like).
bool IsExpressionOperator(std::uint8_t op);

// ---- Compile buffer --------------------------------------------------------------------------
// code[0] holds the class; the code proper starts at position 1.
struct ExpressionBuffer {
  std::uint8_t code[kExprCodeLimit];
  std::uint8_t data[kExprDataLimit];
  int codeLength;  // starts at 1
  int dataLength;  // starts at 0
};

// ---- Compiler ----------------------------------------------------------------------------------
// Parses one expression at the current token (run mode 0) or lets the program runtime
// rebuild it from the code stream (run mode 2) into a new block; reports the class when
// asked. 1 when no error was posted during the work. Installed as the interpreter's
// expression compiler.
int ParseExpressionCode(MemHandle *code, std::uint16_t *expressionClass);
// Additive-only mode (name and layer clauses): the Or level parses an additive
// expression only. Answers the previous setting.
int SetAdditiveOnlyMode(int on);
void FreeExpressionWorkBuffer();
int IsParsingSubquery();

// The program runtime's rebuild of an expression from its code stream (run mode 2).
using ExpressionRebuilder = int (*)(ExpressionBuffer *buffer);
void SetExpressionRebuilder(ExpressionRebuilder rebuilder);

// What subqueries need of the Select statement. runSelect handles the Select statement
// at the current token as a subquery and gives its result table (null when none);
// shape gives the result's column and row counts; rowValue reads the first column at a
// 1-based row (1 value, 0 failed with a message, 2 row unreadable, 3 past the end),
// saving and restoring the member tables' rows when correlated. release ends a use.
// selectActive tells whether a Select statement is being handled. isSourceOf tells
// whether a table or source reference is one of the query's source tables.
struct SubqueryHooks {
  int (*selectActive)() = nullptr;
  void *(*runSelect)() = nullptr;
  int (*shape)(void *query, int *columns, long *rows) = nullptr;
  int (*rowValue)(void *query, long row, int correlated, Value *out) = nullptr;
  int (*isSourceOf)(void *query, void *reference) = nullptr;
  // A Select embedded in a compiled program's expression runs outside any Select
  // statement: these open and close the scope that keeps its result until then.
  void (*enterSelect)() = nullptr;
  void (*leaveSelect)() = nullptr;
};
void SetSubqueryHooks(const SubqueryHooks &hooks);
const SubqueryHooks &GetSubqueryHooks();

// Emit operations (parser and program runtime). Each answers 1, or 0 with 965 posted.
int EmitExpressionOperand(ExpressionBuffer *buffer, std::uint8_t kindOrOp, const void *data);
int EmitExpressionByte(ExpressionBuffer *buffer, std::uint8_t byte);
int EmitExpressionCall(ExpressionBuffer *buffer, std::uint8_t kind, std::uint16_t row,
                       void *programContext, std::uint32_t procedureNumber,
                       std::uint16_t libraryNumber, std::uint16_t functionNumber,
                       std::uint8_t argumentCount, std::uint8_t resultTag,
                       const std::uint8_t *parameterTags);
// Emits a text as a kind-24 name (at least kExprNameReserve data bytes).
int EmitExpressionName(ExpressionBuffer *buffer, const char *name);

// ---- Reading compiled code ------------------------------------------------------------------------------
// Length in bytes of the token starting with op (0 for an unknown byte).
int ExpressionTokenLength(std::uint8_t op);
// The next operation byte; advances *position past the token (255 bytes are skipped).
// byteOut / wordOut as documented above: Any/All count and comparison, a variable's
// current tag, a call's row or data offset and its argument count, an operand's kind
// and data offset. 0 at the end.
std::uint8_t ReadExpressionCode(const ExpressionCode **position, std::uint8_t *byteOut,
                                std::uint16_t *wordOut);
int IsEmptyExpression(const ExpressionCode *code);
// Whether the code gives the same value wherever and whenever it is evaluated: numbers and
// texts written in it, and the operators over them (no column, variable, call or list).
// An empty code is not counted as one.
int IsConstantExpression(const ExpressionCode *code);
int GetSingleColumnRef(const ExpressionCode *code, void **reference, std::uint8_t *column);
int FindDerivedColumnRef(const ExpressionCode *code, void **reference, std::uint8_t *column,
                         int mode);
int FindThirdKindColumnRef(const ExpressionCode *code, void **reference,
                           std::uint8_t *column, int mode);
int RefersToStorageColumn(const ExpressionCode *code, const void *storage,
                          std::uint8_t column);
int RefersToStorage(const ExpressionCode *code, const void *storage);
int RefersToMarkedSourceColumn(const ExpressionCode *code);
int MakeColumnExpression(MemHandle *code, void *source, std::uint8_t column);
int MatchBlocks(const void *a, const void *b);
// Unaligned little-endian reads of the code.
std::uint16_t ReadCodeU16(const std::uint8_t *p);
void *ReadCodeRef(const std::uint8_t *p);

// ---- Evaluator -----------------------------------------------------------------------------
// Runs the code into result (owned by the caller). An empty code gives the Logical
// true. On failure the result is the Logical false.
int EvaluateExpression(const ExpressionCode *code, Value *result);
// Compiles, binds (class 5 and above unless noBinding), evaluates and frees.
int ParseExpressionValue(Value *result, int noBinding);
int EvaluateToText(const ExpressionCode *code, char *buffer, int size, int localise);
int EvaluateToTextFlagged(const ExpressionCode *code, char *buffer, int size);
// A tag-7 row object becomes a tag-13 object value.
int GetRowObjectValue(Value *v);
// Truth of a geographic operator 31..35 through the installed spatial hook; objects of
// type 0 give false.
int EvalSpatialOperator(const Value *first, Value *second, unsigned op);
void FreeValueStackDepths();
// Evaluations in progress (0 between top-level evaluations).
int ExpressionNestingLevel();

// What the geographic operators need of objects and coordinate systems: the test of
// one operator on two object values of the same coordinate system, and the conversion
// of an object value into another coordinate system.
struct SpatialHooks {
  int (*test)(const ObjectRecord *first, const ObjectRecord *second, unsigned op) = nullptr;
  int (*convert)(Value *object, std::uint8_t toCoordSys) = nullptr;
  int (*objectType)(const ObjectRecord *object) = nullptr;  // 0: no object
  // Whether two objects of these systems are compared in the second's system (the first
  // moved into it) rather than in the first's: as a join decides a pair, so that an
  // expression and a join give one answer.
  int (*comparedInSecond)(std::uint8_t firstCoordSys, std::uint8_t secondCoordSys) = nullptr;
};
void SetSpatialHooks(const SpatialHooks &hooks);

// What calls into compiled programs need of the program runtime: whether a context is
// still loaded, and the call itself with the converted arguments (kind 229 or 232, the
// call's data as stored in the code). The result is moved into *result.
struct ProgramCallHooks {
  int (*isLoaded)(void *programContext) = nullptr;
  int (*call)(std::uint8_t kind, const std::uint8_t *data, Value *arguments, int count,
              Value *result) = nullptr;
};
void SetProgramCallHooks(const ProgramCallHooks &hooks);

// ---- Arithmetic -------------------------------------------------------------------------------
int ApplyArithmetic(Value *result, unsigned op, const Value *left, const Value *right);
int NegateValue(Value *result, const Value *operand);

}  // namespace cv
