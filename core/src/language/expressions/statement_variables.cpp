// Statement-level variables (Dim in typed statements and statement files), variable
// references, the emit of variable tokens and the assignment of variables.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "language/expressions/statement_variable_store.h"
#include "language/interpreter/interpreter_internal.h"
#include "language/lexer/token.h"

namespace cv {

StatementVariableStore g_statementVariables = {nullptr, 0, 0, nullptr};

namespace {

StatementVariableStore &g_store = g_statementVariables;
constexpr int kVariableGrowth = 32;
constexpr int kMaxVariables = 65535;

struct VariableName {
  char text[kVariableNameSize];
};

VariableName *g_names = nullptr;
ProgramVariableHooks g_programHooks;
std::uint32_t g_lastSerial = 0;  // serial numbers go on across the store's frees

// The names by their case-folded form (the form CompareNoCase folds before it looks
// closer), so that finding a name does not compare it with every other: thousands of
// Dim statements in a workspace would otherwise take quadratic time.
std::unordered_map<std::string, std::vector<std::uint16_t>> g_index;
int g_indexCharset = -1;  // the character set the keys were folded in

std::string FoldedName(const char *name) {
  std::string key = name;
  StringToLower(key.data());
  return key;
}

void RemoveFromIndex(const char *name, int slot) {
  auto it = g_index.find(FoldedName(name));
  if (it == g_index.end()) return;
  std::vector<std::uint16_t> &slots = it->second;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i] == slot) {
      slots.erase(slots.begin() + static_cast<long>(i));
      break;
    }
  }
  if (slots.empty()) g_index.erase(it);
}

void RenumberInIndex(const char *name, int from, int to) {
  auto it = g_index.find(FoldedName(name));
  if (it == g_index.end()) return;
  for (std::uint16_t &slot : it->second)
    if (slot == from) slot = static_cast<std::uint16_t>(to);
}

// The keys depend on the system character set's case tables.
void EnsureIndexCharset() {
  int charset = SystemCharset();
  if (g_indexCharset == charset) return;
  g_index.clear();
  for (int i = 0; i < g_store.count; ++i)
    g_index[FoldedName(g_names[i].text)].push_back(static_cast<std::uint16_t>(i));
  g_indexCharset = charset;
}

int GrowStore() {
  // Doubling keeps a long run of declarations from copying the store each time.
  int capacity = g_store.capacity < kVariableGrowth ? kVariableGrowth : g_store.capacity * 2;
  if (capacity > kMaxVariables) capacity = kMaxVariables;
  VariableName *names = nullptr;
  Value *values = nullptr;
  std::uint32_t *serials = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(sizeof(VariableName) * capacity), &names, nullptr)) {
    return 0;
  }
  if (!falloc2(static_cast<std::uint32_t>(sizeof(Value) * capacity), &values, nullptr)) {
    ffree2(&names);
    return 0;
  }
  if (!falloc2(static_cast<std::uint32_t>(sizeof(std::uint32_t) * capacity), &serials, nullptr)) {
    ffree2(&names);
    ffree2(&values);
    return 0;
  }
  if (g_store.count > 0) {
    std::memcpy(names, g_names, sizeof(VariableName) * g_store.count);
    // Ownership moves with the bits.
    std::memcpy(values, g_store.values, sizeof(Value) * g_store.count);
    std::memcpy(serials, g_store.serials, sizeof(std::uint32_t) * g_store.count);
  }
  if (g_names) ffree2(&g_names);
  if (g_store.values) ffree2(&g_store.values);
  if (g_store.serials) ffree2(&g_store.serials);
  g_names = names;
  g_store.values = values;
  g_store.serials = serials;
  g_store.capacity = capacity;
  return 1;
}

void PutRef(std::uint8_t *p, const void *ref) {
  auto v = reinterpret_cast<std::uintptr_t>(ref);
  for (int i = 0; i < kExprRefSize; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// ---- References ------------------------------------------------------------------------------

void MakeReferenceValue(Value *v, Value *array, std::uint16_t index) {
  v->tag = kStackTagReference;
  v->u = ValuePayload{};
  ValueReference ref{array, index};
  static_assert(sizeof(ValueReference) <= sizeof(ValuePayload));
  std::memcpy(v->u.raw, &ref, sizeof ref);
}

int ReadReferenceValue(const Value *v, ValueReference *out) {
  if (v->tag != kStackTagReference) return 0;
  std::memcpy(out, v->u.raw, sizeof *out);
  return 1;
}

Value *FollowVariableReference(Value *array, std::uint16_t index, Value **arrayOut,
                               std::uint16_t *indexOut) {
  // A chain of references cannot be longer than the number of slots it passes through;
  // the bound keeps a corrupted cycle from hanging the caller.
  for (int hops = 0; array && hops < 65536; ++hops) {
    ValueReference ref{};
    if (!ReadReferenceValue(&array[index], &ref)) {
      if (arrayOut) *arrayOut = array;
      if (indexOut) *indexOut = index;
      return &array[index];
    }
    array = ref.array;
    index = ref.index;
  }
  return nullptr;
}

// ---- Statement-level variables -------------------------------------------------------------------

int DeclareStatementVariable(const char *name, unsigned tag, std::uint16_t *index) {
  if (!name || !*name) return 0;
  std::uint16_t existing = 0;
  if (LookupVariable(name, &existing)) {
    if (index) *index = existing;
    return 1;
  }
  if (g_store.count >= kMaxVariables) {
    PostError(4, kMsgOutOfMemory, nullptr, nullptr);
    return 0;
  }
  if (g_store.count == g_store.capacity && !GrowStore()) return 0;
  strcpyn(g_names[g_store.count].text, name, kVariableNameSize);
  EnsureIndexCharset();
  g_index[FoldedName(g_names[g_store.count].text)].push_back(
      static_cast<std::uint16_t>(g_store.count));
  Value *v = &g_store.values[g_store.count];
  *v = Value{};
  if (IsStringTag(tag) || tag == kTagChar) {
    if (!MakeValue(v, kTagChar, "")) return 0;
  } else {
    v->tag = tag;
  }
  g_store.serials[g_store.count] = ++g_lastSerial;
  if (index) *index = static_cast<std::uint16_t>(g_store.count);
  ++g_store.count;
  return 1;
}

int StatementVariableCount() { return g_store.count; }

int FindStatementVariableSlot(std::uint16_t index, std::uint32_t serial) {
  // Tokens made without a serial name their slot alone.
  if (serial == 0) return index < g_store.count ? index : -1;
  if (index < g_store.count && g_store.serials[index] == serial) return index;
  // Removing a variable moves the last one into its slot: follow it there.
  for (int i = 0; i < g_store.count; ++i)
    if (g_store.serials[i] == serial) return i;
  return -1;
}
Value *StatementVariableValues() { return g_store.values; }

const char *StatementVariableName(int index) {
  return index >= 0 && index < g_store.count ? g_names[index].text : nullptr;
}

void FreeStatementVariables() {
  for (int i = 0; i < g_store.count; ++i) FreeValue(&g_store.values[i]);
  if (g_names) ffree2(&g_names);
  if (g_store.values) ffree2(&g_store.values);
  if (g_store.serials) ffree2(&g_store.serials);
  g_store.count = 0;
  g_store.capacity = 0;
  g_index.clear();
  g_indexCharset = -1;
}

int RemoveStatementVariable(std::uint16_t index) {
  if (index >= g_store.count) return 0;
  FreeValue(&g_store.values[index]);
  const int last = g_store.count - 1;
  EnsureIndexCharset();
  RemoveFromIndex(g_names[index].text, index);
  if (index != last) RenumberInIndex(g_names[last].text, last, index);
  if (index != last) {
    // The value's blocks move with its bits; the vacated slot is left empty.
    g_names[index] = g_names[last];
    g_store.serials[index] = g_store.serials[last];
    g_store.values[index] = g_store.values[last];
    g_store.values[last] = Value{};
  }
  g_store.count = last;
  if (g_store.count == 0) FreeStatementVariables();
  return 1;
}

int LookupVariable(const char *name, std::uint16_t *index) {
  if (!name || g_store.count == 0) return 0;
  EnsureIndexCharset();
  auto it = g_index.find(FoldedName(name));
  if (it == g_index.end()) return 0;
  // Equal folded forms are candidates; the first declared that compares equal wins.
  int found = -1;
  for (std::uint16_t slot : it->second)
    if ((found < 0 || slot < found) && CompareNoCase(g_names[slot].text, name) == 0) found = slot;
  if (found < 0) return 0;
  if (index) *index = static_cast<std::uint16_t>(found);
  return kOpStatementVariable;
}

// ---- Variable tokens -----------------------------------------------------------------------------

void SetProgramVariableHooks(const ProgramVariableHooks &hooks) { g_programHooks = hooks; }
const ProgramVariableHooks &GetProgramVariableHooks() { return g_programHooks; }

int EmitVariableReference(ExpressionBuffer *b, std::uint8_t kind, std::uint16_t index,
                          Value *array, std::uint8_t access) {
  if (array) {
    const Value *slot = FollowVariableReference(array, index, nullptr, nullptr);
    if (slot && slot->tag == kTagAlias) {
      return EmitExpressionName(b, slot->u.block ? slot->u.block : "");
    }
  }
  if (b->codeLength + kVariableTokenSize > kExprCodeLimit) {
    PostError(4, kMsgExpressionTooLong, nullptr, nullptr);
    return 0;
  }
  std::uint8_t *c = b->code + b->codeLength;
  c[0] = kind;
  c[1] = access;
  void *program = g_programHooks.currentProgram ? g_programHooks.currentProgram() : nullptr;
  // A statement-level variable belongs to no program: its token keeps the variable's serial
  // number in the program's place.
  if (kind == kOpStatementVariable) {
    const std::uint32_t serial =
        index < g_store.count && array == g_store.values ? g_store.serials[index] : 0;
    program = reinterpret_cast<void *>(static_cast<std::uintptr_t>(serial));
  }
  PutRef(c + 2, program);
  PutRef(c + 2 + kExprRefSize, array);
  c[2 + 2 * kExprRefSize] = static_cast<std::uint8_t>(index & 0xFF);
  c[3 + 2 * kExprRefSize] = static_cast<std::uint8_t>(index >> 8);
  b->codeLength += kVariableTokenSize;
  if (b->code[0] < kClassVariable) b->code[0] = kClassVariable;
  return 1;
}

// ---- Variable targets of statements ---------------------------------------------------------------

bool NamesStatementVariable(const char *name) {
  if (!name) return false;
  std::uint16_t i = 0;
  const int state = IsCompileMode() ? CompileVariableState(name) : -1;
  if (state >= 0) return state == 1;
  return LookupVariable(name, &i) != 0;
}

int ParseVariableRef(Value **array, Value **slot, std::uint16_t *index, int lastSubscriptOpen) {
  if (GetRunMode() == kRunModeProgram) {
    if (!g_programHooks.parseVariableItem ||
        !g_programHooks.parseVariableItem(array, slot, index, lastSubscriptOpen)) {
      PostError(4, kMsgProgramVariableUnresolved, nullptr, nullptr);
      return 0;
    }
    NextToken();
    return 1;
  }
  NextToken();
  if (!CheckKeyword(kKwAnyName)) return 0;
  char name[kVariableNameSize];
  Token *t = CurrentToken();
  strcpyn(name, t && t->u.borrowed ? t->u.borrowed : "", sizeof name);
  std::uint16_t i = 0;
  if (IsCompileMode()) {
    // The variable may be declared by an earlier Dim of the text: it is as the statements
    // checked so far leave it. The target stands for the variable, holding nothing.
    const int state = CompileVariableState(name);
    if (state == 0 || (state < 0 && !LookupVariable(name, &i))) {
      PostError(4, kMsgUnknownVariable, name, nullptr);
      return 0;
    }
    static Value placeholder;
    placeholder = Value{};
    if (array) *array = nullptr;
    if (slot) *slot = &placeholder;
    if (index) *index = 0;
    NextToken();
    return 1;
  }
  if (!LookupVariable(name, &i)) {
    PostError(4, kMsgUnknownVariable, name, nullptr);
    return 0;
  }
  if (array) *array = g_store.values;
  if (slot) *slot = &g_store.values[i];
  if (index) *index = i;
  NextToken();
  return 1;
}

int AssignVariableValue(Value *array, std::uint16_t index, void *programContext, int mode,
                        int kind, const Value *value) {
  if (!array || !value) return 0;
  Value *target = FollowVariableReference(array, index, nullptr, nullptr);
  if (!target) return 0;
  int ok;
  if (mode == 235) {
    // A conversion that fails clears what it converts into: it is tried on a copy first,
    // so that a value the type cannot hold leaves the variable as it was.
    if (target->tag != value->tag && target->tag != kTagChar && target->tag != kTagAlias) {
      Value trial{};
      if (!DuplicateValue(&trial, target)) return 0;
      ok = CopyValue(&trial, value);
      FreeValue(&trial);
      if (!ok) return 0;
    }
    ok = CopyValue(target, value);
  } else {
    Value copy{};
    ok = DuplicateValue(&copy, value);
    if (ok) {
      FreeValue(target);
      *target = copy;
    }
  }
  if (ok && kind == kOpGlobalVariable && g_programHooks.globalChanged) {
    g_programHooks.globalChanged(programContext, index);
  }
  return ok;
}

}  // namespace cv
