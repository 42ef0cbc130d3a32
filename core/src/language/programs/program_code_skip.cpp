// Finding where a control code ends without carrying it out. When a control code fails
// half way (an argument of a call, a subscript inside a condition), the stream stands
// somewhere inside it; Resume Next must go on after the whole code, so the code is read
// again from its first byte by shape alone: argument lists, variable items, expressions
// with their nested items and embedded statements. Nothing is evaluated and nothing is
// posted; a code that cannot be followed (damaged, or nested absurdly deep) gives 0.
#include "language/expressions/expression.h"
#include "language/programs/program_internal.h"

namespace cv {

namespace {

// Deeper nesting than this is no program a compiler writes; it ends the walk before the
// machine stack could.
constexpr int kMaxSkipDepth = 64;

struct Skipper {
  ProgramContext *p;
  CallFrame *f;
  int depth = 0;

  bool Byte(std::uint8_t *b) { return ReadCodeByte(p, f, b) != 0; }
  bool Bytes(int n) {
    std::uint8_t b = 0;
    for (int k = 0; k < n; ++k)
      if (!Byte(&b)) return false;
    return true;
  }

  bool Enter() { return ++depth <= kMaxSkipDepth; }

  // A constant: type byte and offset; a column reference carries its column number as an
  // expression after them.
  bool Constant() {
    std::uint8_t type = 0;
    if (!Byte(&type) || !Bytes(2)) return false;
    return type != kCodeColumnReference || Expression();
  }

  // A variable item after its kind byte: access byte, index, selection count, selections
  // (a field number, or a subscript expression), with line markers between them.
  bool VariableItem() {
    std::uint8_t count = 0;
    if (!Bytes(3) || !Byte(&count)) return false;
    for (int k = 0; k < count; ++k) {
      std::uint8_t c = 0;
      for (;;) {
        if (!Byte(&c)) return false;
        if (c == kCodeLine) {
          if (!Bytes(2)) return false;
        } else if (c == kCodeFileNumber) {
          if (!Bytes(1)) return false;
        } else {
          break;
        }
      }
      if (c == kCodeField) {
        if (!Bytes(2)) return false;
      } else if (!ExpressionFrom(c)) {
        return false;
      }
    }
    return true;
  }

  bool Expression() {
    std::uint8_t c = 0;
    return Byte(&c) && ExpressionFrom(c);
  }

  // Expression items from c on, to the end code.
  bool ExpressionFrom(std::uint8_t c) {
    if (!Enter()) return false;
    for (;;) {
      if (c == kItemEnd) break;
      bool ok = true;
      if (c == kOpAny || c == kOpAll || c == kOpBuiltinCall) {
        // Stored as in a compiled block: the operation's bytes past its own.
        ok = Bytes(ExpressionOpBytes(c) - 1);
      } else if (c == kOpSharedVariable || c == kOpLocalVariable || c == kOpGlobalVariable) {
        ok = VariableItem();
      } else if (c == kOpOutsideCall || c == kOpProgramCall || c == kCodeNearFunction) {
        std::uint8_t n = 0;
        ok = Bytes(4) && Byte(&n) && Bytes(1) && Bytes(n);
      } else if (c == kCodeConstant) {
        ok = Constant();
      } else if (c == kCodeLine) {
        ok = Bytes(2);
      } else if (c == kCodeFileNumber) {
        ok = Bytes(1);
      } else if (c == kCodeStatement) {
        // An embedded Select: its statement, then the Any/All operator with two bytes.
        ok = StatementTokens() && Bytes(3);
      }
      if (!ok || !Byte(&c)) return false;
    }
    --depth;
    return true;
  }

  // The tokens of a statement up to and including its end code.
  bool StatementTokens() {
    if (!Enter()) return false;
    for (;;) {
      std::uint8_t b = 0;
      if (!Byte(&b)) return false;
      if (b == kCodeEndOfStatement) break;
      bool ok = true;
      if (b == kCodeConstant) ok = Constant();
      else if (b == kCodeLine) ok = Bytes(2);
      else if (b == kCodeFileNumber) ok = Bytes(1);
      else if (b == kCodeCondition) ok = Expression();
      else if (b < 128) ok = Bytes(1);
      if (!ok) return false;
    }
    --depth;
    return true;
  }

  // An argument list: count, then per argument its type byte and items up to a value.
  bool Arguments() {
    std::uint16_t count = 0;
    if (!ReadCodeWord(p, f, &count)) return false;
    for (std::uint16_t k = 0; k < count; ++k) {
      if (!Bytes(1)) return false;
      for (;;) {
        std::uint8_t c = 0;
        if (!Byte(&c)) return false;
        if (c == kCodeLine) {
          if (!Bytes(2)) return false;
          continue;
        }
        if (c == kCodeFileNumber) {
          if (!Bytes(1)) return false;
          continue;
        }
        if (c == kOpSharedVariable || c == kOpLocalVariable || c == kOpGlobalVariable) {
          if (!VariableItem()) return false;
          break;
        }
        if (c == kCodeCondition) {
          if (!Expression()) return false;
          break;
        }
        return false;
      }
    }
    return true;
  }
};

}  // namespace

int FindControlCodeEnd(ProgramContext *p, CallFrame *f, std::uint32_t start,
                       std::uint32_t *end) {
  if (!SetProgramPosition(p, f, start)) return 0;
  Skipper s{p, f};
  std::uint8_t code = 0;
  if (!s.Byte(&code)) return 0;
  bool ok = false;
  switch (code) {
    case 230:  // outside Sub: library, function, arguments
      ok = s.Bytes(4) && s.Arguments();
      break;
    case 237:  // procedure calls: descriptor offset, arguments
    case 238:
      ok = s.Bytes(4) && s.Arguments();
      break;
    case 231:  // function result
    case kCodeCondition:
      ok = s.Expression();
      break;
    case 235:  // assignments: kind byte, variable item, expression
    case 249: {
      std::uint8_t kind = 0;
      ok = s.Byte(&kind) &&
           (kind == kOpSharedVariable || kind == kOpLocalVariable || kind == kOpGlobalVariable) &&
           s.VariableItem() && s.Expression();
      break;
    }
    default:
      break;
  }
  if (!ok) return 0;
  *end = GetProgramPosition(p, f);
  return 1;
}

}  // namespace cv
