// Statement-level variables: Dim, the assignment statement, Undim, and ReDim of program
// arrays.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter_internal.h"
#include "language/statements/statements_internal.h"
#include "language/statements/variable_access.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "language/statements/statement_files.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

constexpr int kMaxFixedString = 32767;

// The value tag of a Dim type word; 0 for another word.
unsigned TagOfTypeWord(unsigned keyword) {
  switch (keyword) {
    case kKwInteger: return kTagInteger;
    case kKwSmallint: return kTagSmallInt;
    case kKwLargeint: return kTagLargeInt;
    case kKwFloat: return kTagFloat;
    case kKwDecimal: return kTagDecimal;
    case kKwDate: return kTagDate;
    case kKwTime: return kTagTime;
    case kKwDatetime: return kTagDateTime;
    case kKwLogical: return kTagLogical;
    case kKwString: return kTagChar;
    case kKwAlias: return kTagAlias;
    case kKwObject: return kTagObject;
    case kKwPen: return kTagPen;
    case kKwBrush: return kTagBrush;
    case kKwSymbol: return kTagSymbol;
    case kKwFont: return kTagFont;
    default: return 0;
  }
}

// Whether a variable of that name exists: in compile mode, as the statements checked so far
// leave the store (an index of 0 for one they declare).
int VariableExists(const char *name, std::uint16_t *index) {
  *index = 0;
  if (IsCompileMode()) {
    int state = CompileVariableState(name);
    if (state >= 0) return state;
  }
  return FindVariable(name, index);
}

std::string CurrentTokenText() {
  char text[kMaxWordLength + 2];
  TokenText(CurrentToken(), text, sizeof text);
  return text;
}

// Gives a declared variable its initial value: an empty text block of 5 bytes for
// String and Alias, n blanks for String * n, zero for the rest.
int InitialiseVariable(Value *v, unsigned tag, int width) {
  FreeValue(v);
  *v = Value{};
  if (tag == kTagFixedChar) {
    std::string blanks(static_cast<std::size_t>(width), ' ');
    return MakeValue(v, kTagFixedChar, blanks.c_str());
  }
  if (tag == kTagChar || tag == kTagAlias) {
    char *block = nullptr;
    if (!falloc2(5, &block, nullptr) || !block) return 0;
    v->tag = tag;
    if (tag == kTagChar) {
      v->u.text.block = block;
      v->u.text.offset = -1;
    } else {
      v->u.block = block;
    }
    return 1;
  }
  v->tag = tag;
  return 1;
}

// One declaration: "name [, name ...] As type"; the first name is current. Several
// names may share one type, as in program code.
int DeclareOne() {
  std::vector<std::string> names;
  for (;;) {
    if (!IsKeyword(kKwAnyName)) {
      ReportSyntaxError(kKwAnyName);
      return 0;
    }
    char name[33];
    TokenText(CurrentToken(), name, sizeof name);
    names.emplace_back(name);
    NextToken();
    if (IsKeyword(kKwOpenParen)) {
      // Arrays belong to programs.
      PostError(4, kMsgUnexpectedWord, CurrentTokenText().c_str(), nullptr);
      return 0;
    }
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  if (!ExpectKeyword(kKwAs)) return 0;
  const Token *t = CurrentToken();
  unsigned tag = t && t->tag == kTokenKeyword
                     ? TagOfTypeWord(static_cast<std::uint16_t>(t->u.integer))
                     : 0;
  if (!tag) {
    PostError(4, kMsgWrongValueType, nullptr, nullptr);
    return 0;
  }
  NextToken();
  int width = 0;
  if (tag == kTagChar && IsKeyword(kKwTimes)) {
    NextToken();
    const Token *n = CurrentToken();
    if (!n || !IsKeyword(kKwAnyNumber)) {
      ReportSyntaxError(kKwAnyNumber);
      return 0;
    }
    double d = n->tag == kTokenLargeInt ? static_cast<double>(n->u.largeInt) : n->u.number;
    if (n->tag == kTagInteger) d = n->u.integer;
    if (n->tag == kTagSmallInt) d = n->u.smallInt;
    if (d > kMaxFixedString) {
      PostError(4, kMsgNumericOverflow, nullptr, nullptr);
      return 0;
    }
    if (d < 1) {
      PostErrorWithNumber(kMsgArgumentRange, d);
      return 0;
    }
    width = static_cast<int>(d);
    tag = kTagFixedChar;
    NextToken();
  }
  // Every name is checked before any is made, so a failing list declares nothing. Names
  // are compared only with earlier ones of the same lower-case form (names equal but
  // for case share it), so a list of thousands of names is not quadratic.
  std::unordered_map<std::string, std::vector<std::size_t>> earlier;
  for (size_t i = 0; i < names.size(); ++i) {
    std::uint16_t index = 0;
    std::string folded = names[i];
    StringToLower(folded.data());
    std::vector<std::size_t> &same = earlier[folded];
    bool repeated = false;
    for (std::size_t j : same) repeated = repeated || StringsEqualNoCase(names[j].c_str(), names[i].c_str());
    if (repeated || VariableExists(names[i].c_str(), &index)) {
      PostError(4, kMsgVariableTwice, names[i].c_str(), nullptr);
      return 0;
    }
    same.push_back(i);
  }
  if (IsCompileMode()) {
    // Declared for the statements after this one in the text being checked.
    for (const std::string &name : names) DeclareCompileVariable(name.c_str());
    return 1;
  }
  for (const std::string &name : names) {
    std::uint16_t index = 0;
    if (!DeclareVariable(name.c_str(), tag == kTagFixedChar ? kTagChar : tag, &index)) return 0;
    Value *values = VariableValues();
    if (!values || !InitialiseVariable(&values[index], tag, width)) {
      // Keep the store consistent: a variable that could not be made is removed again.
      RemoveStatementVariable(index);
      return 0;
    }
  }
  return 1;
}

int RunDimStatement(int) {
  int previous = SetReservedWords(1);
  int ok = 1;
  for (;;) {
    NextToken();  // past Dim or ","
    if (!DeclareOne()) {
      ok = 0;
      break;
    }
    if (!IsKeyword(kKwComma)) break;
  }
  SetReservedWords(previous);
  return ok;
}

int RunUndimStatement(int) {
  if (GetRunMode() == kRunModeProgram) {
    PostError(4, kMsgProgramOnly, "undim", nullptr);
    return 0;
  }
  NextToken();
  int previous = SetReservedWords(1);
  int named = IsKeyword(kKwAnyName);
  SetReservedWords(previous);
  if (!named) {
    ReportSyntaxError(kKwAnyName);
    return 0;
  }
  char name[33];
  TokenText(CurrentToken(), name, sizeof name);
  NextToken();
  std::uint16_t index = 0;
  if (!VariableExists(name, &index)) {
    PostError(4, kMsgUnknownVariable, name, nullptr);
    return 0;
  }
  if (IsCompileMode()) {
    RemoveCompileVariable(name);
    return 1;
  }
  return RemoveStatementVariable(index);
}

int RunReDimStatement(int) {
  if (GetRunMode() != kRunModeProgram) {
    PostError(4, kMsgProgramOnly, CurrentTokenText().c_str(), nullptr);
    return 0;
  }
  const ProgramControlHooks &hooks = GetProgramControlHooks();
  if (!hooks.redimArray) {
    PostError(4, kMsgNotAnArray, nullptr, nullptr);
    return 0;
  }
  return hooks.redimArray();
}

// The dispatcher's variable finder.
int FindStatementVariable(const char *name) {
  std::uint16_t index = 0;
  return VariableExists(name, &index) ? index : -1;
}

}  // namespace

int RunAssignmentStatement(int index) {
  int previous = SetReservedWords(1);
  int named = IsKeyword(kKwAnyName);
  SetReservedWords(previous);
  if (!named) {
    PostError(4, kMsgNameRequired, nullptr, nullptr);
    return 0;
  }
  char name[33];
  TokenText(CurrentToken(), name, sizeof name);
  NextToken();
  if (!IsKeyword(kKwEqualSign)) {
    PostError(4, kMsgEqualsRequired, name, nullptr);
    return 0;
  }
  NextToken();
  if (IsCompileMode()) {
    Value unused{};
    const int ok = EvaluateClauseExpression(&unused, 1);
    FreeValue(&unused);
    return ok;
  }
  Value *values = VariableValues();
  if (!values || index < 0 || index >= VariableCount()) {
    PostError(4, kMsgUnknownVariable, name, nullptr);
    return 0;
  }
  // An Alias variable takes the expression as the text of a column name.
  int aliasTarget = values[index].tag == kTagAlias;
  Value result{};
  if (!EvaluateClauseExpression(&result, aliasTarget)) {
    FreeValue(&result);
    return 0;
  }
  if (result.tag == 28 || result.tag == 29) {
    FreeValue(&result);
    PostError(4, kMsgWrongValueType, nullptr, nullptr);
    return 0;
  }
  int ok = AssignVariable(static_cast<std::uint16_t>(index), &result);
  FreeValue(&result);
  return ok;
}

void InstallVariableStatements() {
  RegisterStatementHandler(kDispatchMain, kKwDim, RunDimStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchMain, kKwUndim, RunUndimStatement,
                           kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchMain, kKwRedim, RunReDimStatement,
                           kHandlerParsesInCompileMode);
  MarkCheckedHandler(RunAssignmentStatement);
  SetStatementVariableHooks(FindStatementVariable, RunAssignmentStatement);
}

}  // namespace cv
