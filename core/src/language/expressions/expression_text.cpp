// The expression writer: reads compiled code token by token, keeps a stack of written
// operands (type, precedence, width, text) and combines them as operators come, so that
// the text it gives compiles back to the same code. The same walk infers the result
// type: the types it reports are those the evaluator's arithmetic produces.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "language/expressions/constant_text.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/expressions/expression_text_internal.h"
#include "language/expressions/name_binding.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "language/lexer/keywords.h"
#include "language/lexer/token.h"
#include "foundation/locale_format.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kInitialEntries = 100;
constexpr int kEntryGrowth = 50;
// A higher number binds tighter, and an operand looser than its operator gets parentheses: a sum
// (5) under "*" (6) is wrapped, a product under "+" is not. kPrecOperand lies above every
// operator, so names, calls and non-negative constants stay bare.
constexpr std::uint8_t kPrecOr = 1, kPrecAnd = 2, kPrecNot = 3, kPrecCompare = 4,
                       kPrecAdditive = 5, kPrecMultiplicative = 6, kPrecNegate = 7,
                       kPrecPower = 8, kPrecOperand = 99;

// One written operand. The text is held as an offset into the writer's area, and length leaves out
// the terminator. textConstant points into the compiled code itself, so it is valid only as long
// as that code.
struct TextEntry {
  unsigned type;
  std::uint8_t precedence;
  int width;
  int offset;   // of the entry's text in the text area
  int length;
  const char *textConstant;  // a string constant's own text
  bool emptyConstant;        // the empty string constant
};

// Shared by all writings, and each one starts at entry 0. A writing must therefore not begin while
// another is under way, or it would overwrite the outer one's entries.
TextEntry *g_stack = nullptr;  // retained between writings
ExpressionTextHooks g_hooks;

// While set, a statement-level variable is written as the value it holds (see
// SetVariablesWrittenAsValues): each such token of the code being written, with the code
// of the constant that stands for its value, compiled before the writing begins.
int g_variablesAsValues = 0;
// The token's address is the key, so a variable read twice in the code has two of these. The
// handles are freed by ExpressionToText when it returns.
struct HeldValueCode {
  const ExpressionCode *token;
  MemHandle code;
};

// The state of one walk. room turns false at the first text that does not fit and stays so; from
// then on types and widths are still worked out, but no text is stored. lastReference is the table
// last written since the latest call, from which a SQL call picks its measuring method.
struct Writer {
  const ExpressionCode *code = nullptr;
  int capacity = 0;
  int depth = 0;
  char area[kExprTextArea];
  int used = 0;
  bool room = true;
  bool sql = false;
  int qualify = 0;
  bool outOfMemory = false;
  bool afterRowId = false;
  void *lastReference = nullptr;
  int baseDepth = 0;  // entries below the code being written (a held value's code)
  const std::vector<HeldValueCode> *held = nullptr;
};

bool IsText(unsigned t) { return IsStringTag(t); }
// An unbound name (an alias) may stand for anything once bound: the operator checks
// take it as a type decided later.
unsigned Checked(unsigned t) { return t == kTagBorrowedAlias ? 0 : t; }
bool IsNumber(unsigned t) { return IsNumberTag(t); }
bool IsObjectType(unsigned t) { return t == kTagRowObject || t == kTagObject; }
bool IsDateKind(unsigned t) { return t == kTagDate || t == kTagTime || t == kTagDateTime; }

// Texts answer 0 here because their width depends on the value; callers supply it themselves, from
// a constant, a column or the sum of two operands.
int WidthOfType(unsigned type) {
  Value v{};
  v.tag = type;
  if (IsText(type)) return 0;
  return ValueTextWidth(&v);
}

// Comparable pairs of the evaluator's comparison; an unknown type (0, decided at each
// call) is accepted.
bool Comparable(unsigned a, unsigned b) {
  a = Checked(a);
  b = Checked(b);
  if (a == 0 || b == 0) return true;
  // Each of the three kinds compares with itself or with a text. A date against a time, or against
  // a number, passes none of these tests.
  for (unsigned kind : {static_cast<unsigned>(kTagDate), static_cast<unsigned>(kTagTime),
                        static_cast<unsigned>(kTagDateTime)}) {
    if ((a == kind && (b == kind || IsText(b))) || (b == kind && IsText(a))) return true;
  }
  if (IsNumber(a) && IsNumber(b)) return true;
  if (IsText(a) && IsText(b)) return true;
  // What is left compares only when one side is Logical, which is accepted beside any other type.
  return a == kTagLogical || b == kTagLogical;
}

// A comparison of two types that do not compare (906, naming them).
int RefuseComparison(unsigned a, unsigned b) {
  PostNotComparable(a, b);
  return 0;
}

// An operand that an arithmetic, sign or geographic operator does not take.
int RefuseOperands() {
  PostError(4, kMsgBadOperands, nullptr, nullptr);
  return 0;
}

// Makes room for one more entry. On failure the stack is left as it was and outOfMemory is set,
// which ends the walk and makes ExpressionToText post the memory error.
bool EnsureCapacity(Writer *w) {
  if (w->depth < w->capacity) return true;
  const int wanted = w->capacity + kEntryGrowth;
  const std::uint32_t bytes = static_cast<std::uint32_t>(wanted) * sizeof(TextEntry);
  // A stack retained from an earlier writing may already be larger than capacity, which restarts
  // at 100. If it holds 150 entries, the step from 100 to 150 needs no reallocation.
  if (HandleSize(&g_stack) < bytes && !ReallocHandle(bytes, &g_stack, nullptr)) {
    w->outOfMemory = true;
    return false;
  }
  w->capacity = wanted;
  return true;
}

// Returns a copy, which Combine relies on: it writes the new text over the place where the
// operands' texts lie.
std::string EntryText(const Writer *w, const TextEntry &e) {
  if (e.length <= 0) return std::string();
  return std::string(w->area + e.offset, static_cast<std::size_t>(e.length));
}

// Adds an operand and stores its text at the end of the used area. It fails only for want of
// memory: a text that does not fit leaves an entry of length 0 and still returns 1, so that the
// result type can be found.
int Push(Writer *w, unsigned type, std::uint8_t precedence, int width, const std::string &text,
         const char *textConstant = nullptr, bool emptyConstant = false) {
  if (!EnsureCapacity(w)) return 0;
  TextEntry &e = g_stack[w->depth++];
  e.type = type;
  e.precedence = precedence;
  e.width = width;
  e.offset = w->used;
  e.length = 0;
  e.textConstant = textConstant;
  e.emptyConstant = emptyConstant;
  const int n = static_cast<int>(text.size());
  if (w->room && w->used + n + 1 <= kExprTextArea) {
    std::memcpy(w->area + w->used, text.data(), static_cast<std::size_t>(n));
    w->area[w->used + n] = '\0';
    e.length = n;
    w->used += n + 1;
  } else {
    w->room = false;
  }
  return 1;
}

// Replaces the entries from first to the top by one entry with the combined text; a text
// that does not fit keeps the first operand's text and closes the area for good.
void Combine(Writer *w, int first, unsigned type, std::uint8_t precedence, int width,
             const std::string &text) {
  // The combined text starts where the first operand's text did, and used drops to its end, so the
  // area holds just the texts of entries still on the stack. Since text is a separate string,
  // overwriting the operands is harmless to it.
  TextEntry &e = g_stack[first];
  const int n = static_cast<int>(text.size());
  if (w->room && e.offset + n + 1 <= kExprTextArea) {
    std::memcpy(w->area + e.offset, text.data(), static_cast<std::size_t>(n));
    w->area[e.offset + n] = '\0';
    e.length = n;
    w->used = e.offset + n + 1;
  } else {
    w->room = false;
    w->used = e.offset + e.length + 1;
  }
  e.type = type;
  e.precedence = precedence;
  e.width = width;
  // The result is no longer a constant, even when it was made from one, so the marks of the first
  // operand must not survive in the reused entry.
  e.textConstant = nullptr;
  e.emptyConstant = false;
  w->depth = first + 1;
}

std::string Wrapped(const Writer *w, const TextEntry &e, bool parenthesise) {
  std::string t = EntryText(w, e);
  return parenthesise ? "(" + t + ")" : t;
}

// Gives the level used when parenthesising. Everything not named falls to the comparison level, so
// a new operator with another level needs a case here.
std::uint8_t OperatorPrecedence(unsigned op) {
  switch (op) {
    case kOpOr: return kPrecOr;
    case kOpAnd: return kPrecAnd;
    case kOpNot: return kPrecNot;
    case kOpAdd: case kOpSubtract: case kOpConcat: return kPrecAdditive;
    case kOpMultiply: case kOpDivide: case kOpIntDivide: case kOpMod: return kPrecMultiplicative;
    case kOpNegate: return kPrecNegate;
    case kOpPower: return kPrecPower;
    default: return kPrecCompare;  // comparisons, Between, Like, Any, All, geographic
  }
}

bool IsGeographic(unsigned op) {
  const ExpressionOpInfo *info = FindExpressionOp(static_cast<std::uint8_t>(op));
  return info && info->family == kOpFamilyGeographic;
}

// The written operator of a binary operation in the Lexaform form.
std::string OperatorText(unsigned op) {
  // These two operators take their wording from the resources; the rest use the keyword whose code
  // equals the operation's byte.
  if (op == kOpContainsEntire) return LoadResString(kMsgContainsEntireText);
  if (op == kOpEntirelyWithin) return LoadResString(kMsgEntirelyWithinText);
  std::string t = KeywordText(op);
  // "&" may end a name ("a&b" reads as one word), so it keeps its blanks like a word.
  if (StartsWithLetter(t.c_str()) || op == kOpConcat) return " " + t + " ";
  return t;
}

// A number constant in the shortest text that reads back as the same number.
std::string NumberText(double d) {
  char text[40];
  FormatDoubleG(d, text, 21, 0);
  // The first form is kept if it reads back as the same number. Otherwise 15, 16 and 17 digits are
  // tried in turn, and 17 are enough for any finite double: the sum 0.1 + 0.2 needs them all,
  // 0.30000000000000004. Infinities and NaN skip the search, as more digits would not help.
  if (std::strtod(text, nullptr) != d && std::isfinite(d)) {
    for (int digits = 15; digits <= 17; ++digits) {
      std::snprintf(text, sizeof text, "%.*g", digits, d);
      if (std::strtod(text, nullptr) == d) break;
    }
  }
  return text;
}

std::string SqlLiteral(const char *text) {
  std::string out(2 * std::strlen(text) + 3, '\0');
  QuoteTextWith(out.data(), text, "'", out.size());
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string LexaformLiteral(const char *text) {
  std::string out(2 * std::strlen(text) + 3, '\0');
  QuoteText(out.data(), text, out.size());
  out.resize(std::strlen(out.c_str()));
  return out;
}

// ---- Operands --------------------------------------------------------------------------------

int PushColumn(Writer *w, std::uint8_t kind, const std::uint8_t *data) {
  // The operand's data is the table reference followed at once by the column number, counted from
  // 0.
  void *reference = ReadCodeRef(data);
  const std::uint8_t column = data[kExprRefSize];
  if (w->sql && kind == kOperandSourceColumn) return PostNoSqlForm();
  char name[128];
  unsigned type = 0;
  int width = 0;
  // A column that cannot be looked up is still written: number 0 becomes "COL1". Its type 0 means
  // unknown, which the operator checks accept.
  if (!g_hooks.columnInfo ||
      !g_hooks.columnInfo(kind, reference, column, name, sizeof name, &type, &width)) {
    std::snprintf(name, sizeof name, "COL%d", column + 1);
    type = 0;
    width = 0;
  }
  // The width from the hook is kept for text columns only; other types use the width of their
  // type.
  if (!IsText(type)) width = WidthOfType(type);
  std::string text = name;
  // The alias is added only for the plain column kind. If no alias is found, the bare name stands.
  if (w->sql && w->qualify && kind == kOperandColumn) {
    char alias[128] = "";
    if (g_hooks.tableAlias && g_hooks.tableAlias(reference, alias, sizeof alias)) {
      text = std::string(alias) + "." + name;
    }
  }
  // Kept for a call that follows, since a SQL measuring function needs the table to choose between
  // Cartesian and Spherical.
  w->lastReference = reference;
  return Push(w, type, kPrecOperand, width, text);
}

// Writes the operand whose data lies at offset in the code being written. An unknown kind fails
// the whole writing.
int PushOperand(Writer *w, std::uint8_t kind, std::uint16_t offset) {
  const std::uint8_t *data = w->code + offset;
  // The mark is taken and cleared on entry, so it reaches no further than the operand directly
  // after the row id.
  const bool afterRowId = w->afterRowId;
  w->afterRowId = false;
  switch (kind) {
    case kOperandDecimal:
    case kOperandLargeInt: {
      std::string text;
      bool negative;
      if (kind == kOperandDecimal) {
        double d;
        // Copied byte by byte, because nothing guarantees that the number is aligned within the
        // code.
        std::memcpy(&d, data, sizeof d);
        text = NumberText(d);
        // Marking the constant as a prefix minus is what keeps its parentheses under "^": -2 has
        // level 7, not above 8, so its square is written (-2)^2 and not -2^2.
        negative = std::signbit(d) && d != 0;
      } else {
        std::int64_t n;
        std::memcpy(&n, data, sizeof n);
        text = std::to_string(n);
        negative = n < 0;
      }
      const unsigned type = kind == kOperandDecimal ? kTagDecimal : kTagLargeInt;
      // In SQL the row id is the text column CV_Key, so the number after it is written as a text
      // too: RowID = 5 becomes CV_Key='5', with whatever blanks the operator brings.
      if (w->sql && afterRowId) {
        return Push(w, kTagChar, kPrecOperand, static_cast<int>(text.size()), SqlLiteral(text.c_str()));
      }
      // A negative constant reads back as a prefix minus over its magnitude.
      return Push(w, type, negative ? kPrecNegate : kPrecOperand, WidthOfType(type), text);
    }
    case kOperandText: {
      const char *text = reinterpret_cast<const char *>(data);
      const int width = static_cast<int>(std::strlen(text));
      // The constant's own characters go along for SQL calls that need the value and not its
      // quoted form. The empty mark lets Like leave out its Escape part.
      return Push(w, kTagChar, kPrecOperand, width, w->sql ? SqlLiteral(text) : LexaformLiteral(text),
                  text, width == 0);
    }
    case kOperandName: {
      const char *name = reinterpret_cast<const char *>(data);
      return Push(w, kTagBorrowedAlias, kPrecOperand, static_cast<int>(std::strlen(name)), name);
    }
    case kOperandColumn:
    case kOperandSourceColumn:
    case kOperandThirdColumn:
    case kOperandOwnRowColumn:
      return PushColumn(w, kind, data);
    case kOperandRowObject: {
      void *table = ReadCodeRef(data);
      unsigned type = kTagRowObject;
      // A table known to have no objects gives type 0, unknown, in place of an object type.
      // Without the hook the table is taken to have them.
      if (g_hooks.tableHasObjects && !g_hooks.tableHasObjects(table)) type = 0;
      std::string text = "Object";
      if (w->sql) {
        text = "Obj";
        char alias[128] = "";
        if (w->qualify && g_hooks.tableAlias && g_hooks.tableAlias(table, alias, sizeof alias)) {
          text = std::string(alias) + ".Obj";
        }
      }
      w->lastReference = table;
      return Push(w, type, kPrecOperand, WidthOfType(type), text);
    }
    case kOperandRowId:
      if (w->sql) {
        w->afterRowId = true;
        return Push(w, kTagChar, kPrecOperand, 6, "CV_Key");
      }
      return Push(w, kTagInteger, kPrecOperand, WidthOfType(kTagInteger), "RowID");
    case kOperandSubquery:
    case kOperandCorrelatedSubquery: {
      // A subquery is written as a fixed placeholder from the resources, not as its own text,
      // which would be of no use in SQL.
      if (w->sql) return PostNoSqlForm();
      void *query = ReadCodeRef(data);
      unsigned type = g_hooks.subqueryColumnType ? g_hooks.subqueryColumnType(query) : 0;
      w->lastReference = query;
      return Push(w, type, kPrecOperand, IsText(type) ? kTextVariableWidth : WidthOfType(type),
                  LoadResString(kMsgSubqueryText));
    }
    default:
      return 0;
  }
}

int WriteCode(Writer *w);

// A variable whose value a constant stands for is written as that constant's code would
// be, so that the text read back and written again is the same.
int PushHeldValue(Writer *w, const ExpressionCode *code) {
  // Runs the same walk over the constant's code on the same stack. baseDepth is raised to the
  // present depth, so the nested end token checks only for the one entry this code must add. The
  // outer values are restored on failure as well.
  const ExpressionCode *outer = w->code;
  const int base = w->baseDepth;
  const std::vector<HeldValueCode> *held = w->held;
  w->code = code;
  w->baseDepth = w->depth;
  // The list is keyed by tokens of the outer code, so it is put aside while the constant's code is
  // walked.
  w->held = nullptr;
  const int ok = WriteCode(w);
  w->code = outer;
  w->baseDepth = base;
  w->held = held;
  return ok;
}

// A held constant is looked up by the address of the token. A variable without one is written as
// "_var_", with the type carried in the token.
int PushVariable(Writer *w, std::uint8_t tag, const ExpressionCode *token) {
  w->afterRowId = false;
  if (w->sql) return PostNoSqlForm();
  if (w->held)
    for (const HeldValueCode &h : *w->held)
      if (h.token == token) return PushHeldValue(w, static_cast<const ExpressionCode *>(h.code));
  const unsigned type = tag;
  return Push(w, type, kPrecOperand, IsText(type) ? kTextVariableWidth : WidthOfType(type), "_var_");
}

// ---- Operators -------------------------------------------------------------------------------

// The result type of an arithmetic operator, as the evaluator's arithmetic gives it; 0
// when the operand types are refused.
int InferArithmetic(unsigned op, const TextEntry &l, const TextEntry &r, unsigned *type,
                    int *width) {
  // Unbound names count as type 0 from here on, so a name does not cause a refusal that its later
  // binding could make wrong.
  const unsigned lt = Checked(l.type), rt = Checked(r.type);
  const bool unknown = lt == 0 || rt == 0;
  const bool bothIntegers = IsIntegerTag(lt) && IsIntegerTag(rt);
  auto numbersOrUnknown = [&]() { return (lt == 0 || IsNumber(lt)) && (rt == 0 || IsNumber(rt)); };
  *type = 0;
  switch (op) {
    case kOpIntDivide:
    case kOpMod:
      // LargeInt is the result even for Float operands or unknown ones; only a type known not to
      // be a number is refused.
      if (!numbersOrUnknown()) return 0;
      *type = kTagLargeInt;
      break;
    case kOpMultiply:
      if (!numbersOrUnknown()) return 0;
      *type = unknown ? 0u : bothIntegers ? 39u : 8u;  // LargeInt or Float
      break;
    case kOpDivide:
    case kOpPower:
      // Two integers give Float here as well, unlike in multiplication.
      if (!numbersOrUnknown()) return 0;
      *type = kTagFloat;
      break;
    case kOpAdd:
      if (IsDateKind(lt) && IsNumber(rt)) *type = lt;
      else if (IsNumber(lt) && IsDateKind(rt)) *type = rt;
      else if (bothIntegers) *type = kTagLargeInt;
      else if (IsNumber(lt) && IsNumber(rt)) *type = kTagFloat;
      else if (IsText(lt) || IsText(rt) || !unknown) *type = kTagChar;
      // Addition falls back to joining texts: a text on either side, or two known types with no
      // sum, such as two dates, give Char. The width is then the sum of both and is returned here,
      // since WidthOfType would make it 0. An unknown beside a number stays 0, because either
      // reading is still possible.
      if (*type == kTagChar) {
        *width = l.width + r.width;
        return 1;
      }
      break;
    case kOpSubtract:
      // Subtraction has no text fallback. A date less a number keeps its kind and two dates give
      // Integer, but a number less a date is refused.
      if (IsDateKind(lt) && IsNumber(rt)) *type = lt;
      else if (lt == kTagDate && rt == kTagDate) *type = kTagInteger;
      else if ((lt == kTagTime && rt == kTagTime) || (lt == kTagDateTime && rt == kTagDateTime))
        *type = kTagFloat;  // seconds between times, days between datetimes
      else if (bothIntegers) *type = kTagLargeInt;
      else if (IsNumber(lt) && IsNumber(rt)) *type = kTagFloat;
      else if (!unknown) return 0;
      else if (IsText(lt) || IsText(rt) || (IsDateKind(rt) && lt != 0)) return 0;
      break;
    default:
      return 0;
  }
  *width = WidthOfType(*type);
  return 1;
}

int ApplyBinary(Writer *w, unsigned op) {
  if (w->depth < 2) return 0;
  const int first = w->depth - 2;
  // Taken as copies, because Combine overwrites the first entry with the result.
  const TextEntry l = g_stack[first], r = g_stack[first + 1];
  const std::uint8_t prec = OperatorPrecedence(op);
  unsigned type = kTagLogical;
  int width = WidthOfType(kTagLogical);
  switch (op) {
    case kOpIntDivide: case kOpMod: case kOpAdd: case kOpSubtract: case kOpMultiply:
    case kOpDivide: case kOpPower:
      if (!InferArithmetic(op, l, r, &type, &width)) return RefuseOperands();
      break;
    // Joining takes operands of any type, so there is nothing to check; the widths add up.
    case kOpConcat:
      type = kTagChar;
      width = l.width + r.width;
      break;
    case kOpAnd: case kOpOr:
      break;
    case kOpWithin: case kOpContains: case kOpIntersects: case kOpContainsEntire:
    case kOpEntirelyWithin:
      // An unknown type passes on either side, since an unbound name may turn out to be an object.
      if ((Checked(l.type) && !IsObjectType(l.type)) || (Checked(r.type) && !IsObjectType(r.type))) {
        return RefuseOperands();
      }
      break;
    default:  // comparisons
      if (!Comparable(l.type, r.type)) return RefuseComparison(l.type, r.type);
      break;
  }
  std::string text;
  // Placed after the type checks, so that operands of a wrong type are reported as such in SQL
  // mode too.
  if (w->sql && op == kOpIntDivide) return PostNoSqlForm();
  if (w->sql && op == kOpMod) {
    // The SQL-only row of the table writes Mod as a function call.
    std::string a = EntryText(w, l), b = EntryText(w, r);
    text = std::string(BuiltinRow(kSqlOnlyModRow)->sqlAlias) + "(" + a + ", " + b + ")";
    // As a call, the result has operand level and is not parenthesised later. Its arguments need
    // no parentheses either, as the comma separates them.
    Combine(w, first, type, kPrecOperand, width, text);
    return 1;
  }
  const std::string opText =
      w->sql && IsGeographic(op) ? SqlGeographicOperatorText(op) : OperatorText(op);
  // "^" groups from the right when read: its left operand needs parentheses at its own
  // precedence, its right operand only below it. Every other operator groups from the left.
  const bool power = op == kOpPower;
  // For "-" (5), a-b on the left is written bare and on the right wrapped: a-b-c against a-(b-c).
  // For "^" (8) it is the reverse: (a^b)^c keeps its parentheses and a^(b^c) becomes a^b^c.
  text = Wrapped(w, l, power ? l.precedence <= prec : l.precedence < prec) + opText +
         Wrapped(w, r, power ? r.precedence < prec : r.precedence <= prec);
  Combine(w, first, type, prec, width, text);
  return 1;
}

// Handles the sign and Not, replacing the top entry in place. Not takes an operand of any type and
// gives Logical.
int ApplyPrefix(Writer *w, unsigned op) {
  if (w->depth < 1) return 0;
  const int first = w->depth - 1;
  const TextEntry e = g_stack[first];
  const std::uint8_t prec = OperatorPrecedence(op);
  unsigned type = kTagLogical;
  std::string opText;
  if (op == kOpNegate) {
    if (Checked(e.type) && !IsNumber(e.type)) return RefuseOperands();
    type = Checked(e.type) == 0 ? 0u : IsIntegerTag(e.type) ? 39u : 8u;  // LargeInt or Float
    opText.assign(1, '-');
  } else {
    opText = std::string(KeywordText(op)) + " ";
  }
  // Under a minus (7) a sum (5) is wrapped, giving -(a+b), while a power (8) is not: -a^b reads
  // back as the minus of the power.
  Combine(w, first, type, prec, WidthOfType(type), opText + Wrapped(w, e, e.precedence < prec));
  return 1;
}

// Takes three operands: the value and two bounds for Between, or the text, the pattern and the
// escape text for Like. Both give a Logical at comparison level.
int ApplyBetweenLike(Writer *w, unsigned op) {
  if (w->depth < 3) return 0;
  const int first = w->depth - 3;
  const TextEntry a = g_stack[first], b = g_stack[first + 1], c = g_stack[first + 2];
  if (op == kOpBetween) {
    if (!Comparable(a.type, b.type)) return RefuseComparison(a.type, b.type);
    if (!Comparable(a.type, c.type)) return RefuseComparison(a.type, c.type);
  } else {
    for (const TextEntry *e : {&a, &b, &c}) {
      // Like matches texts: the type that is none is named beside the text it needs.
      if (Checked(e->type) && !IsText(e->type)) return RefuseComparison(e->type, kTagChar);
    }
  }
  // The bounds and the pattern are read at the additive level: anything looser is
  // parenthesised so that the text reads back the same.
  std::string text = Wrapped(w, a, a.precedence < kPrecCompare) + " " + KeywordText(op) + " " +
                     Wrapped(w, b, b.precedence <= kPrecCompare);
  // The And here is part of the operator, not a logical And. A bound that itself contains one has
  // level 2 and is wrapped, or the reader would take its And for the one between the bounds.
  if (op == kOpBetween) {
    text += ' ';
    text += KeywordText(kOpAnd);
    text += ' ';
    text += Wrapped(w, c, c.precedence <= kPrecCompare);
  } else if (w->sql || !c.emptyConstant) {
    text += ' ';
    text += KeywordText(kKwEscape);
    text += ' ';
    text += Wrapped(w, c, c.precedence <= kPrecCompare);
  }
  Combine(w, first, kTagLogical, kPrecCompare, WidthOfType(kTagLogical), text);
  return 1;
}

// Writes a comparison against a list: the compared operand, the comparison, the operator's word
// and the items in parentheses.
int ApplyList(Writer *w, unsigned op, int count, unsigned comparison) {
  if (w->sql) return PostNoSqlForm();
  // The subquery marker is not a number of items: the subquery stands on the stack as a single
  // entry.
  const int items = count == kSubqueryListCount ? 1 : count;
  if (w->depth < items + 1) return 0;
  const int first = w->depth - items - 1;
  const TextEntry compared = g_stack[first];
  std::string list;
  for (int i = 1; i <= items; ++i) {
    const TextEntry &item = g_stack[first + i];
    // Two object types are let through before Comparable is asked, since it has no rule that
    // accepts them.
    if (!(IsObjectType(compared.type) && IsObjectType(item.type)) &&
        !Comparable(compared.type, item.type)) {
      return RefuseComparison(compared.type, item.type);
    }
    if (i > 1) list += ", ";
    // Items are separated by commas and so go in without parentheses.
    list += EntryText(w, item);
  }
  std::string text = Wrapped(w, compared, compared.precedence < kPrecCompare) + " " +
                     KeywordText(comparison) + " " + KeywordText(op) + "(" + list + ")";
  Combine(w, first, kTagLogical, kPrecCompare, WidthOfType(kTagLogical), text);
  return 1;
}

// Writes a call from the count entries on top of the stack. A built-in takes its name and result
// type from its table row; another call is written as "_fcn_", with the type read from the data
// that word points to.
int ApplyCall(Writer *w, std::uint8_t op, std::uint16_t word, int count) {
  if (w->depth < count) return 0;
  const int first = w->depth - count;
  unsigned type = 0;
  std::string name = "_fcn_";
  const BuiltinFunctionRow *row = nullptr;
  if (op == kOpBuiltinCall) {
    row = BuiltinRow(word);
    if (!row) return 0;
    type = BuiltinResultTag(row);
    name = row->name;
  } else {
    type = w->code[word + kExprRefSize + 4];
  }
  const int width = IsText(type) ? kTextVariableWidth : WidthOfType(type);
  std::string text;
  if (w->sql && row) {
    std::string texts[8];
    WrittenArgument arguments[8];
    // texts and arguments have eight places each, so a longer call has to be turned away before
    // the loop.
    if (count > 8) return PostNoSqlForm();
    for (int i = 0; i < count; ++i) {
      texts[i] = EntryText(w, g_stack[first + i]);
      // The argument refers to the string in texts, so both arrays have to live until
      // WriteSqlFunctionCall returns.
      arguments[i].text = &texts[i];
      arguments[i].textConstant = g_stack[first + i].textConstant;
    }
    if (!WriteSqlFunctionCall(row, arguments, count, w->lastReference, &text)) return 0;
  } else {
    text = name + "(";
    for (int i = 0; i < count; ++i) {
      std::string argument = EntryText(w, g_stack[first + i]);
      // Writing stops at the first argument that would take the text past kMaxCallText, with 2
      // kept for the separator; the closing parenthesis is added in either case.
      if (static_cast<int>(text.size() + argument.size()) + 2 > kMaxCallText) break;
      if (i > 0) text += ", ";
      text += argument;
    }
    text += ")";
  }
  // Cleared once the call has used it, so that a later call does not measure by a table that
  // belonged to this one.
  w->lastReference = nullptr;
  // A call without arguments has no entry to replace, so it needs a new one; Combine would
  // otherwise write at a place not yet on the stack.
  if (count == 0) {
    if (!Push(w, type, kPrecOperand, width, text)) return 0;
  } else {
    Combine(w, first, type, kPrecOperand, width, text);
  }
  return 1;
}

// Walks the code to its end token and hands each operation to the routine of its family. Operands
// push an entry and operators replace theirs by one, so a well-formed code ends with a single
// entry above baseDepth.
int WriteCode(Writer *w) {
  const ExpressionCode *p = w->code;
  for (;;) {
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    // Moved past the no-operations in the same way as in CompileHeldValues. Both must arrive at
    // the same address, or a held constant would not be found.
    const ExpressionCode *token = p;
    while (*token == kOpNop) ++token;
    const std::uint8_t op = ReadExpressionCode(&p, &byte, &word);
    const ExpressionOpInfo *info = FindExpressionOp(op);
    if (!info) return 0;
    int ok;
    switch (info->family) {
      case kOpFamilyEnd:
        // Success only if exactly one entry was added; operands left over or none at all mean that
        // the code does not form one expression.
        return w->depth == w->baseDepth + 1;
      case kOpFamilyOperand:
        ok = PushOperand(w, byte, word);
        break;
      case kOpFamilyVariable:
        ok = PushVariable(w, byte, token);
        break;
      case kOpFamilyCall:
        ok = ApplyCall(w, op, word, ExpressionOperandCount(op, byte, word));
        break;
      case kOpFamilyList:
        // word is the number of items, or the subquery marker, and byte is the comparison that the
        // list is used with.
        ok = ApplyList(w, op, word, byte);
        break;
      case kOpFamilyNegate:
      case kOpFamilyNot:
        ok = ApplyPrefix(w, op);
        break;
      case kOpFamilyBetween:
      case kOpFamilyLike:
        ok = ApplyBetweenLike(w, op);
        break;
      case kOpFamilyArithmetic:
      case kOpFamilyLogical:
      case kOpFamilyComparison:
      case kOpFamilyGeographic:
        ok = ApplyBinary(w, op);
        break;
      default:
        ok = 0;
        break;
    }
    if (w->outOfMemory) return 0;
    if (!ok) return 0;
  }
}

}  // namespace

// The hooks are copied, so the caller's structure need not be kept. Those used here are tested
// before each call and may be left null.
void SetExpressionTextHooks(const ExpressionTextHooks &hooks) { g_hooks = hooks; }
const ExpressionTextHooks &GetExpressionTextHooks() { return g_hooks; }

// Gives back the stack kept between writings. It may be called at any time outside a writing, as
// the next one allocates the stack again.
void FreeTextWorkStack() {
  if (g_stack) ffree2(&g_stack);
  g_stack = nullptr;
}

namespace {

// The constant's code of each statement-level variable the code reads whose value a
// constant (or, for a style, the call that makes it) stands for; a variable that is gone,
// or whose value nothing stands for, is left out and written as before.
void CompileHeldValues(const ExpressionCode *code, std::vector<HeldValueCode> *held) {
  // A first pass over the same tokens that WriteCode will read. It stops quietly at an unknown
  // operation and leaves the failure to the writing itself.
  const ExpressionCode *p = code;
  for (;;) {
    const ExpressionCode *token = p;
    while (*token == kOpNop) ++token;
    const std::uint8_t op = ReadExpressionCode(&p, nullptr, nullptr);
    const ExpressionOpInfo *info = FindExpressionOp(op);
    if (!info || info->family == kOpFamilyEnd) return;
    if (info->family != kOpFamilyVariable || op != kOpStatementVariable) continue;
    // The token holds the operation byte, one more byte, two references and then the index of the
    // variable; the first reference carries the serial number.
    const std::uint16_t index = ReadCodeU16(token + 2 + 2 * kExprRefSize);
    const auto serial = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(ReadCodeRef(token + 2)));
    // Index and serial together identify the variable; a negative answer means that it is gone,
    // and it is then written as "_var_".
    const int at = FindStatementVariableSlot(index, serial);
    if (at < 0) continue;
    const Value *slot = &StatementVariableValues()[at];
    std::string text;
    if (!ValueAsConstantText(slot, &text) &&
        !(IsStyleTag(slot->tag) && g_hooks.styleValueText && g_hooks.styleValueText(slot, &text)))
      continue;
    // Parsing is only an attempt here, so the error state is saved before it and restored after: a
    // value that does not parse leaves no error behind.
    SavedErrors saved;
    SaveErrors(&saved);
    MemHandle compiled = ParseExpressionText(text.c_str(), 0);
    RestoreErrors(&saved);
    // The handle passes to the list, whose owner frees it.
    if (compiled) held->push_back({token, compiled});
  }
}

}  // namespace

// Any nonzero value turns the setting on; the previous one is returned for the caller to restore.
// It has no effect in SQL mode.
int SetVariablesWrittenAsValues(int on) {
  const int previous = g_variablesAsValues;
  g_variablesAsValues = on ? 1 : 0;
  return previous;
}

// Sets up a writer, walks the code and returns the result type, the width and the text, where any
// of the three may be left null. On failure it returns 0, with an empty buffer if there is one and
// the type and width untouched.
int ExpressionToText(const ExpressionCode *code, unsigned *resultType, int *width, char *buffer,
                     int size, int qualify) {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!code) return 0;
  std::vector<HeldValueCode> held;
  if (g_variablesAsValues && !IsSqlTextMode()) {
    // The constants' own writing reads no variable.
    g_variablesAsValues = 0;
    CompileHeldValues(code, &held);
    g_variablesAsValues = 1;
  }
  // Frees the held constants on every way out, including the early returns below.
  struct Release {
    std::vector<HeldValueCode> *held;
    ~Release() {
      for (HeldValueCode &h : *held) ffree2(&h.code);
    }
  } release{&held};
  if (!g_stack &&
      !falloc2(static_cast<std::uint32_t>(kInitialEntries * sizeof(TextEntry)), &g_stack, nullptr)) {
    PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
    return 0;
  }
  Writer writer;
  Writer *w = &writer;
  w->code = code;
  // Counted from the initial size even when a retained stack is larger; EnsureCapacity takes the
  // extra room into use when needed.
  w->capacity = kInitialEntries;
  w->sql = IsSqlTextMode() != 0;
  w->qualify = qualify;
  // A null pointer spares the search at each variable when nothing was compiled.
  w->held = held.empty() ? nullptr : &held;
  int ok = WriteCode(w);
  if (w->outOfMemory) PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
  std::string text;
  if (ok) {
    text = EntryText(w, g_stack[0]);
    // Checked on the finished text, so a function whose alias carries the marker is refused
    // wherever it stands in the expression.
    if (w->sql && !IsSqlNameAvailable(text.c_str())) ok = PostNoSqlForm();
  }
  if (!ok) {
    // The stack is kept only after a success; a failed writing gives its memory back.
    FreeTextWorkStack();
    return 0;
  }
  const TextEntry last = g_stack[0];
  // The kinds of text tag are reported as one, kTagChar, so callers need not tell a borrowed
  // string or an alias from other texts.
  if (resultType) *resultType = IsText(last.type) ? kTagChar : last.type;
  if (width) *width = last.width;
  if (buffer && size > 0) {
    // The text must be shorter than size, to leave room for the terminator: 19 characters fit in
    // 20, and 20 do not.
    if (static_cast<int>(text.size()) < size) {
      strcpyn(buffer, text.c_str(), static_cast<std::size_t>(size));
    } else if (size <= 3) {
      strcpyn(buffer, "...", static_cast<std::size_t>(size));
    } else {
      // Three bytes are held back for the dots. With a size of 20, the start of the text and its
      // terminator share 17 bytes, and the dots then fill up the rest.
      strcpyn(buffer, text.c_str(), static_cast<std::size_t>(size - 3));
      std::strcat(buffer, "...");
    }
  }
  return 1;
}

// The plain form: column names are written without the table's alias in SQL mode.
int WriteExpressionText(const ExpressionCode *code, unsigned *resultType, int *width,
                        char *buffer, int size) {
  return ExpressionToText(code, resultType, width, buffer, size, 0);
}

}  // namespace cv
