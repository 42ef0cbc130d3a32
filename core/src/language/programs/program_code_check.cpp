// The check of a program's code at load, before any of it runs. Every procedure the
// program names, and every procedure its calls reach, is read from its first byte along
// every path its code can take: each control code and statement token must be one the
// runtime knows, with all its operands inside the procedure's code; jumps, error labels
// and Resume targets must land on the first byte of a code; variables, constants,
// built-in functions, outside functions and called procedures must exist; a variable is
// read as a value or a reference and nothing else, a reference goes only where a call takes
// it, constants do not overlap one another, and a parameter passed by reference is given by
// every call (the main procedure and the handlers are called with none). A program that
// fails any of this is damaged and nothing of it runs, rather than running up to the
// place where the damage is met (or looping on code that was never written).
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "byte_order.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/lexer/keywords.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "language/programs/programs.h"
#include "language/lexer/token.h"
#include "foundation/value.h"

namespace cv {

namespace {

// Nesting of expressions, subscripts and embedded statements no compiler writes.
constexpr int kMaxDepth = 64;
// The access byte of a variable passed by reference (a value is read with kAccessValue).
constexpr std::uint8_t kAccessReference = '&';

// The first byte of a code, a byte inside one, or a byte not read yet.
enum ByteRole : std::uint8_t { kUnread = 0, kCodeStart = 1, kInside = 2 };

class CodeCheck {
 public:
  explicit CodeCheck(ProgramContext *p) : p_(p) {}

  // Checks the procedure at the descriptor and every procedure its calls reach; the
  // entries are called by the system itself, without arguments.
  bool Run(const std::vector<std::uint32_t> &named, const std::vector<std::uint32_t> &entries) {
    std::vector<std::uint32_t> todo = named;
    for (std::uint32_t at : entries) arguments_.push_back({at, 0});
    while (!todo.empty()) {
      const std::uint32_t at = todo.back();
      todo.pop_back();
      if (!done_.insert(at).second) continue;
      if (!Procedure(at)) return false;
      for (std::uint32_t call : calls_) todo.push_back(call);
      calls_.clear();
    }
    // Every call gives at least the parameters its procedure takes by reference.
    for (const auto &[at, count] : arguments_) {
      auto needed = referenceParameters_.find(at);
      if (needed != referenceParameters_.end() && count < needed->second) return false;
    }
    return true;
  }

 private:
  ProgramContext *p_;
  std::set<std::uint32_t> done_;
  std::vector<std::uint32_t> calls_;
  // Per call, the procedure and the number of arguments it is given; per procedure, the
  // count of locals up to its last one passed by reference.
  std::vector<std::pair<std::uint32_t, unsigned>> arguments_;
  std::map<std::uint32_t, unsigned> referenceParameters_;
  // The constants the procedure's code reads: where each starts and whether it is a text.
  std::map<std::uint16_t, bool> constantUses_;
  bool constantsMixed_ = false;  // one place read as a number and as a text
  // The procedure being checked.
  std::uint8_t header_[kProcedureHeaderSize] = {};
  std::vector<std::uint8_t> code_;
  std::vector<std::uint8_t> roles_;
  std::vector<std::uint8_t> constants_;
  std::uint16_t locals_ = 0, shared_ = 0;
  std::size_t at_ = 0;  // the reading position in code_
  int depth_ = 0;

  bool Procedure(std::uint32_t descriptor) {
    if (!ReadProgramBytes(p_, descriptor, header_, kProcedureHeaderSize, "procedure"))
      return false;
    const std::uint32_t base = GetU32(header_);
    const std::uint32_t code = GetU32(header_ + 4);
    const std::uint32_t constantsAt = GetU32(header_ + 8);
    const std::uint32_t localsAt = GetU32(header_ + 12);
    const std::uint16_t constantSize = GetU16(header_ + 16);
    locals_ = GetU16(header_ + 20);
    shared_ = p_->version >= 300 ? GetU16(header_ + 32) : 0;
    if (base > p_->fileLength || code >= p_->fileLength - base) {
      PostDamaged(p_, "procedure");
      return false;
    }
    // The code runs up to the first of the procedure's other parts that follows it, or to
    // the end of the file.
    std::uint32_t end = p_->fileLength - base;
    for (std::uint32_t part : {constantsAt, localsAt})
      if (part > code && part < end) end = part;
    if (shared_ && GetU32(header_ + 28) > code && GetU32(header_ + 28) < end)
      end = GetU32(header_ + 28);
    // Jump targets are 16-bit offsets: code past them cannot be reached by a jump, but
    // straight-line code may run on, so the whole part is read.
    code_.assign(end - code, 0);
    if (!ReadProgramBytes(p_, base + code, code_.data(), static_cast<std::uint32_t>(code_.size()),
                          "code"))
      return false;
    constants_.assign(constantSize, 0);
    if (constantSize &&
        !ReadProgramBytes(p_, base + constantsAt, constants_.data(), constantSize, "constants"))
      return false;
    if (!ReferenceParameters(descriptor, base + localsAt)) return false;
    constantUses_.clear();
    constantsMixed_ = false;
    roles_.assign(code_.size(), kUnread);
    std::vector<std::uint32_t> starts{0};
    while (!starts.empty()) {
      std::uint32_t start = starts.back();
      starts.pop_back();
      // A path goes on until it meets code already read or a code that does not go on.
      for (;;) {
        if (start >= code_.size()) return false;
        if (roles_[start] == kCodeStart) break;
        if (roles_[start] == kInside) return false;
        at_ = start;
        bool goesOn = true;
        std::vector<std::uint32_t> targets;
        if (!ControlCode(&goesOn, &targets)) return false;
        // The bytes of the code are its own: none may be the start or part of another.
        for (std::size_t k = start; k < at_; ++k) {
          if (roles_[k] != kUnread) return false;
          roles_[k] = k == start ? kCodeStart : kInside;
        }
        for (std::uint32_t t : targets) starts.push_back(t);
        if (!goesOn) break;
        start = static_cast<std::uint32_t>(at_);
      }
    }
    return ConstantsApart();
  }

  // The locals are made as a call makes them (a table that could not be made would fail
  // only when the procedure is entered); those up to the last one passed by reference are
  // what a call must give.
  bool ReferenceParameters(std::uint32_t descriptor, std::uint32_t localsAt) {
    if (!locals_) return true;
    Value *made = nullptr;
    if (!ReadVariableTable(p_, localsAt, locals_, &made, true)) return false;
    FreeVariableArray(made, locals_);
    std::vector<std::uint8_t> locals(8u * locals_);
    if (!ReadProgramBytes(p_, localsAt, locals.data(), static_cast<std::uint32_t>(locals.size()),
                          "variable table"))
      return false;
    unsigned needed = 0;
    for (unsigned k = 0; k < locals_; ++k)
      if (locals[8u * k + 1]) needed = k + 1;
    if (needed) referenceParameters_[descriptor] = needed;
    return true;
  }

  // The compiler lays each constant down once: a number that shares bytes with another
  // constant was never written there (texts may share their ends).
  bool ConstantsApart() const {
    if (constantsMixed_) return false;
    struct Range {
      std::size_t start, end;
      bool text;
    };
    std::vector<Range> ranges;
    for (const auto &[offset, text] : constantUses_) {
      std::size_t end = offset + 8u;
      if (text) {
        const void *nul = std::memchr(constants_.data() + offset, 0, constants_.size() - offset);
        end = static_cast<std::size_t>(static_cast<const std::uint8_t *>(nul) - constants_.data()) + 1;
      }
      ranges.push_back({offset, end, text});
    }
    // In offset order: only the ranges that start before one ends can meet it.
    for (std::size_t a = 0; a < ranges.size(); ++a)
      for (std::size_t b = a + 1; b < ranges.size() && ranges[b].start < ranges[a].end; ++b)
        if (!ranges[a].text || !ranges[b].text) return false;
    return true;
  }


  bool Byte(std::uint8_t *b) {
    if (at_ >= code_.size()) return false;
    *b = code_[at_++];
    return true;
  }
  bool Word(std::uint16_t *w) {
    if (at_ + 2 > code_.size()) return false;
    *w = GetU16(code_.data() + at_);
    at_ += 2;
    return true;
  }
  bool Long(std::uint32_t *l) {
    if (at_ + 4 > code_.size()) return false;
    *l = GetU32(code_.data() + at_);
    at_ += 4;
    return true;
  }
  bool Skip(std::size_t n) {
    if (at_ + n > code_.size()) return false;
    at_ += n;
    return true;
  }
  bool Enter() { return ++depth_ <= kMaxDepth; }

  // The operands of an expression, each marked when it is a reference. Every item tells
  // how many it takes: one that takes more than there are, or an expression that ends
  // with more than its one value, was never written so.
  class Operands {
   public:
    void Push(bool reference) { stack_.push_back(reference); }
    // A call takes references and values alike.
    bool Call(unsigned n) {
      if (stack_.size() < n) return false;
      stack_.resize(stack_.size() - n);
      Push(false);
      return true;
    }
    // An operator takes values only: false when it would take a reference.
    bool Operator(unsigned n) {
      for (std::size_t k = stack_.size() - std::min<std::size_t>(n, stack_.size());
           k < stack_.size(); ++k)
        if (stack_[k]) return false;
      return Call(n);
    }
    bool Ended() const { return stack_.size() <= 1; }

   private:
    std::vector<bool> stack_;
  };

  // A called procedure: checked in its turn.
  bool Descriptor(std::uint32_t offset) {
    if (offset > p_->fileLength || kProcedureHeaderSize > p_->fileLength - offset) return false;
    calls_.push_back(offset);
    return true;
  }

  bool ControlCode(bool *goesOn, std::vector<std::uint32_t> *targets) {
    std::uint8_t b = 0;
    if (!Byte(&b)) return false;
    switch (b) {
      case kCodeEndProgram:
      case kCodeReturn:
        *goesOn = false;
        return true;
      case kCodeEndCorvane: {
        std::uint16_t word = 0;
        *goesOn = false;
        return Word(&word);
      }
      case kCodeOutsideSub: {
        std::uint16_t library = 0, function = 0;
        return Word(&library) && Word(&function) && OutsideFunction(library, function) &&
               Arguments();
      }
      case kCodeCall:
      case kCodeCallNear: {
        std::uint32_t offset = 0;
        if (!Long(&offset)) return false;
        if (b == kCodeCallNear) offset += GetU32(header_);
        std::uint16_t count = 0;
        if (!Descriptor(offset) || !Arguments(&count)) return false;
        arguments_.push_back({offset, count});
        return true;
      }
      case kCodeSetResult:
      case kCodeCondition:
        return Expression();
      case kCodeAssignConvert:
      case kCodeAssign: {
        std::uint8_t kind = 0;
        return Byte(&kind) && VariableKind(kind) && VariableItem(kind) && Expression();
      }
      case kCodeResume: {
        // The run goes on where the error was (or after it), never after the Resume.
        std::uint8_t mode = 0;
        *goesOn = false;
        if (!Byte(&mode) || mode < 1 || mode > 3) return false;
        if (mode != 3) return true;
        std::uint16_t target = 0;
        if (!Word(&target)) return false;
        targets->push_back(target);
        return true;
      }
      case kCodeOnError: {
        std::uint8_t how = 0;
        if (!Byte(&how)) return false;
        if (how == kCodeGoToZero) return true;
        std::uint16_t label = 0;
        if (how != kCodeJump || !Word(&label)) return false;
        targets->push_back(label);
        return true;
      }
      case kCodeJump:
      case kCodeJumpTrue:
      case kCodeJumpFalse: {
        std::uint16_t target = 0;
        if (!Word(&target)) return false;
        targets->push_back(target);
        if (b == kCodeJump) *goesOn = false;
        return true;
      }
      case kCodeLine:
        return Skip(2);
      case kCodeFileNumber:
        return Skip(1);
      case kCodeStatement:
        return StatementTokens();
      default:
        return false;
    }
  }

  bool OutsideFunction(std::uint16_t library, std::uint16_t function) {
    return library < p_->libraries.size() && function < p_->libraries[library].functions.size();
  }

  bool VariableKind(std::uint8_t kind) {
    return kind == kOpLocalVariable || kind == kOpGlobalVariable ||
           (kind == kOpSharedVariable && shared_ > 0);
  }

  // After its kind byte: access byte, index, selection count, the selections (a field
  // number, or a subscript expression), with line markers between them.
  bool VariableItem(std::uint8_t kind, std::uint8_t *accessOut = nullptr) {
    std::uint8_t access = 0, count = 0;
    std::uint16_t index = 0;
    if (!Byte(&access) || !Word(&index) || !Byte(&count)) return false;
    // Read as its value or passed as a reference: no other access is written.
    if (access != kAccessValue && access != kAccessReference) return false;
    if (accessOut) *accessOut = access;
    const std::uint16_t size = kind == kOpLocalVariable    ? locals_
                               : kind == kOpGlobalVariable ? p_->globalCount
                                                           : shared_;
    if (index >= size) return false;
    for (int k = 0; k < count; ++k) {
      std::uint8_t c = 0;
      for (;;) {
        if (!Byte(&c)) return false;
        if (c == kCodeLine) {
          if (!Skip(2)) return false;
        } else if (c == kCodeFileNumber) {
          if (!Skip(1)) return false;
        } else {
          break;
        }
      }
      if (c == kCodeField) {
        if (!Skip(2)) return false;
      } else if (!ExpressionFrom(c)) {
        return false;
      }
    }
    return true;
  }

  // A constant: its type and its place in the constant area; a column reference carries
  // its column number as an expression after it.
  bool Constant() {
    std::uint8_t type = 0;
    std::uint16_t offset = 0;
    if (!Byte(&type) || !Word(&offset)) return false;
    switch (type) {
      case kTagDecimal:
      case kTagLargeInt:
        return offset <= constants_.size() && constants_.size() - offset >= 8 &&
               UseConstant(offset, false);
      case kTokenString:
      case kTokenIdentifier:
        return Text(offset) && UseConstant(offset, true);
      case kCodeColumnReference:
        return Text(offset) && UseConstant(offset, true) && Expression();
      default:
        return false;
    }
  }

  bool UseConstant(std::uint16_t offset, bool text) {
    auto [at, added] = constantUses_.emplace(offset, text);
    if (!added && at->second != text) constantsMixed_ = true;
    return true;
  }

  bool Text(std::uint16_t offset) {
    return offset < constants_.size() &&
           std::memchr(constants_.data() + offset, 0, constants_.size() - offset) != nullptr;
  }

  bool Expression() {
    std::uint8_t c = 0;
    return Byte(&c) && ExpressionFrom(c);
  }

  // Expression items from c on, to the end code. The operands are followed on a stack of
  // their own as far as the items tell how many each takes: a reference to a variable is
  // taken by a call, never by an operator.
  bool ExpressionFrom(std::uint8_t c) {
    if (!Enter()) return false;
    Operands operands;
    for (;;) {
      if (c == kItemEnd) break;
      bool ok = true;
      if (c == kOpAny || c == kOpAll) {
        // The compared value and the list's values. A subquery's list is the embedded
        // Select's own (below): a list of it here has no subquery to read.
        std::uint8_t count = 0, comparison = 0;
        ok = Byte(&count) && Byte(&comparison) && count != kSubqueryListCount &&
             IsListComparison(comparison) &&
             operands.Operator(static_cast<unsigned>(ExpressionOperandCount(c, comparison, count)));
      } else if (c == kOpSharedVariable || c == kOpLocalVariable || c == kOpGlobalVariable) {
        std::uint8_t access = 0;
        ok = VariableKind(c) && VariableItem(c, &access);
        operands.Push(access != kAccessValue);
      } else if (c == kOpOutsideCall) {
        std::uint16_t library = 0, function = 0;
        std::uint8_t n = 0;
        ok = Word(&library) && Word(&function) && OutsideFunction(library, function) &&
             Byte(&n) && Skip(1) && Skip(n) && operands.Call(n);
      } else if (c == kOpProgramCall || c == kCodeNearFunction) {
        std::uint32_t offset = 0;
        std::uint8_t n = 0;
        ok = Long(&offset) && Byte(&n) && Skip(1) && Skip(n);
        if (ok && c == kCodeNearFunction) offset += GetU32(header_);
        ok = ok && Descriptor(offset) && operands.Call(n);
        if (ok) arguments_.push_back({offset, n});
      } else if (c == kCodeConstant) {
        ok = Constant();
        operands.Push(false);
      } else if (c == kOpBuiltinCall) {
        std::uint16_t id = 0;
        std::uint8_t n = 0;
        // The runtime calls a built-in with its own count of arguments only.
        ok = Word(&id) && Byte(&n) && BuiltinTakes(id, n) && operands.Call(n);
      } else if (c == kCodeLine) {
        ok = Skip(2);
      } else if (c == kCodeFileNumber) {
        ok = Skip(1);
      } else if (c == kCodeStatement) {
        // An embedded Select: its statement, then the Any/All operator with two bytes,
        // which compares the value before it with the Select's rows.
        std::uint8_t op = 0, comparison = 0;
        // The Select itself stands on no stack here: the operator takes the value alone.
        ok = StatementTokens(kKwSelect) && Byte(&op) && (op == kOpAny || op == kOpAll) &&
             Skip(1) && Byte(&comparison) && IsListComparison(comparison) &&
             operands.Operator(static_cast<unsigned>(
                 ExpressionOperandCount(op, comparison, kSubqueryListCount) - 1));
      } else if (c == kCodeCondition) {
        // Nothing: a mark the runtime passes over.
      } else if (!IsExpressionOperator(c)) {
        // No operator or operand of an expression.
        ok = false;
      } else {
        // As many values as the table of the operations says (Like always has its
        // escape text, empty when none was written).
        ok = operands.Operator(static_cast<unsigned>(ExpressionOperandCount(c, 0, 0)));
      }
      if (!ok || !Byte(&c)) return false;
    }
    --depth_;
    return operands.Ended();
  }

  // What a value is compared with a list's values by: a comparison or a geographic test.
  static bool IsListComparison(std::uint8_t c) {
    const ExpressionOpInfo *info = FindExpressionOp(c);
    return info && (info->family == kOpFamilyComparison || info->family == kOpFamilyGeographic);
  }

  // As the runtime finds the built-in (the first row with the id): it must take n.
  static bool BuiltinTakes(std::uint16_t id, std::uint8_t n) {
    for (int i = 0; i < kBuiltinRowCount; ++i) {
      const BuiltinFunctionRow *r = BuiltinRow(i);
      if (r && r->handler && BuiltinId(r) == id) return BuiltinArgumentCount(r) == n;
    }
    return false;
  }

  // The tokens of a statement up to and including its end code; the first of them the
  // keyword given, when one is.
  bool StatementTokens(unsigned first = 0) {
    if (!Enter()) return false;
    for (;;) {
      std::uint8_t b = 0;
      if (!Byte(&b)) return false;
      if (first && b != kCodeLine && b != kCodeFileNumber) {
        std::uint8_t high = 0;
        const std::size_t at = at_;
        const bool keyword = b < 128 ? Byte(&high) && b + 256u * high == first : b == first;
        at_ = at;
        if (!keyword) return false;
        first = 0;
      }
      if (b == kCodeEndOfStatement) break;
      bool ok = true;
      if (b == kCodeConstant) {
        ok = Constant();
      } else if (b == kCodeLine) {
        ok = Skip(2);
      } else if (b == kCodeFileNumber) {
        ok = Skip(1);
      } else if (b == kCodeCondition) {
        ok = Expression();
      } else if (b == kCodeEndProgram || b == kCodeEndCorvane) {
        // The program ends inside the statement.
        ok = b == kCodeEndProgram || Skip(2);
      } else if (b == kOpSharedVariable || b == kOpLocalVariable || b == kOpGlobalVariable) {
        // A variable the statement names (Into, ReDim, Variable ...).
        ok = VariableKind(b) && VariableItem(b);
      } else if (b < 128) {
        std::uint8_t high = 0;
        ok = Byte(&high) && *KeywordText(static_cast<unsigned>(b + 256 * high)) != 0;
      } else {
        ok = *KeywordText(b) != 0;
      }
      if (!ok) return false;
    }
    --depth_;
    return true;
  }

  // An argument list: count, then per argument its type byte and items up to a value.
  bool Arguments(std::uint16_t *given = nullptr) {
    std::uint16_t count = 0;
    if (!Word(&count)) return false;
    if (given) *given = count;
    for (std::uint16_t k = 0; k < count; ++k) {
      if (!Skip(1)) return false;
      for (;;) {
        std::uint8_t c = 0;
        if (!Byte(&c)) return false;
        if (c == kCodeLine) {
          if (!Skip(2)) return false;
          continue;
        }
        if (c == kCodeFileNumber) {
          if (!Skip(1)) return false;
          continue;
        }
        if (c == kOpSharedVariable || c == kOpLocalVariable || c == kOpGlobalVariable) {
          if (!VariableKind(c) || !VariableItem(c)) return false;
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

int CheckProgramCode(ProgramContext *p, const std::vector<std::uint32_t> &procedures,
                     const std::vector<std::uint32_t> &entries) {
  CodeCheck check(p);
  if (check.Run(procedures, entries)) return 1;
  // A part that could not be read has said so already.
  if (!GetLastErrorCode()) PostError(4, kMsgBadProgramCode, nullptr, nullptr);
  return 0;
}

}  // namespace cv
