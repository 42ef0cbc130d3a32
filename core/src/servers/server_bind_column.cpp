// Result columns bound to variables of the language (Server n Bind Column c To v, s):
// every later fetch of the statement into variables stores the column's value in v,
// converted to v's type, and its fetched length (-1 for a null, -2 for a cut value) in s.
// A variable typed at the prompt or in a statement file is found again by its name at
// each fetch, since the store of those variables moves as variables come and go; a
// program's variable is its program's slot, kept by address: a binding goes (the column
// is unbound again) as soon as that slot goes, whether with the locals of a procedure
// that returned, with the elements of an array resized by ReDim, or with its program.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"
#include "language/programs/programs.h"
#include "servers/server_entries.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct VariableTarget {
  std::string name;          // a statement-level variable, by name
  Value *array = nullptr;    // else the program's array and index
  std::uint16_t index = 0;
  void *program = nullptr;   // the program the slot belongs to
};

struct Binding {
  int column = 0;
  VariableTarget value, indicator;
};

std::map<const ServerStatement *, std::vector<Binding>> &Bindings() {
  static std::map<const ServerStatement *, std::vector<Binding>> bindings;
  return bindings;
}

Value *TargetSlot(const VariableTarget &t, Value **array, std::uint16_t *index) {
  if (!t.name.empty()) {
    if (!LookupVariable(t.name.c_str(), index)) return nullptr;
    *array = StatementVariableValues();
  } else {
    *array = t.array;
    *index = t.index;
  }
  return *array ? FollowVariableReference(*array, *index, nullptr, nullptr) : nullptr;
}

bool Assign(const VariableTarget &t, const Value &v) {
  Value *array = nullptr;
  std::uint16_t index = 0;
  if (!TargetSlot(t, &array, &index)) {
    PostError(4, kMsgServerBoundVariableGone, t.name.c_str(), nullptr);
    return false;
  }
  return AssignVariableValue(array, index, t.program, 235, kOpStatementVariable, &v) != 0;
}

}  // namespace

bool ServerBindColumn(DbmsConnection *c, ServerStatement *s, int column, const BoundVariable &value,
                      const BoundVariable &indicator) {
  if (!s->columns || column < 1 || column > s->columnCount) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", column);
    PostError(4, kMsgServerBindColumnRange, text, nullptr);
    return false;
  }
  ResultColumn &r = s->columns[column - 1];
  auto target = [](const BoundVariable &b) {
    VariableTarget t;
    if (b.name) t.name = b.name;
    else {
      t.array = b.array;
      t.index = b.index;
    }
    t.program = b.program;
    return t;
  };
  Binding binding{column, target(value), target(indicator)};
  Value *array = nullptr;
  std::uint16_t index = 0;
  Value *slot = TargetSlot(binding.value, &array, &index);
  r.valueTable = array;
  r.valueIndex = index;
  r.bindTag = slot ? slot->tag : 0;
  TargetSlot(binding.indicator, &array, &index);
  r.indicatorTable = array;
  r.indicatorIndex = index;
  if (!CV_SERVER_CALL(c, SrvBindColumn, c, s, &r)) {
    r.valueTable = r.indicatorTable = nullptr;
    PostServerError(c);
    return false;
  }
  r.bound = 1;
  std::vector<Binding> &list = Bindings()[s];
  for (Binding &b : list) {
    if (b.column == column) {
      b = binding;  // bound again: the new variables replace the old
      return true;
    }
  }
  list.push_back(binding);
  return true;
}

bool StoreBoundColumns(DbmsConnection *c, ServerStatement *s) {
  auto it = Bindings().find(s);
  if (it == Bindings().end()) return true;
  bool ok = true;
  for (const Binding &b : it->second) {
    if (b.column > s->columnCount) continue;
    Value v{};
    if (!GetFetchedColumnValue(c, s, &v, b.column)) {
      ok = false;  // 960 posted: the other columns are stored all the same
    } else if (!Assign(b.value, v)) {
      ok = false;
    }
    FreeValue(&v);
    Value length{};
    length.tag = kTagInteger;
    length.u.integer = s->columns[b.column - 1].length;
    if (!Assign(b.indicator, length)) ok = false;
  }
  return ok;
}

void ForgetBoundColumns(const ServerStatement *s) { Bindings().erase(s); }

namespace {

// A slot of a program variable the binding keeps by address.
const Value *KeptSlot(const VariableTarget &t) {
  return t.name.empty() && t.array ? t.array + t.index : nullptr;
}

// Drops the bindings `gone` answers for; their columns are unbound again, so a later fetch
// stores nothing for them.
template <typename Gone>
void DropBindings(Gone gone) {
  for (auto it = Bindings().begin(); it != Bindings().end();) {
    const ServerStatement *s = it->first;
    std::vector<Binding> &list = it->second;
    for (auto b = list.begin(); b != list.end();) {
      if (!gone(*b)) {
        ++b;
        continue;
      }
      if (s->columns && b->column >= 1 && b->column <= s->columnCount) {
        ResultColumn &r = s->columns[b->column - 1];
        r.bound = 0;
        r.valueTable = r.indicatorTable = nullptr;
      }
      b = list.erase(b);
    }
    it = list.empty() ? Bindings().erase(it) : std::next(it);
  }
}


void VariablesGone(const Value *items, int count) {
  if (!Bindings().empty()) {
    DropBindings([&](const Binding &b) {
      return VariableLiesWithin(items, count, KeptSlot(b.value)) ||
             VariableLiesWithin(items, count, KeptSlot(b.indicator));
    });
  }
}

void ProgramGone(void *program) {
  if (!Bindings().empty()) {
    DropBindings([&](const Binding &b) {
      return (KeptSlot(b.value) && b.value.program == program) ||
             (KeptSlot(b.indicator) && b.indicator.program == program);
    });
  }
}

}  // namespace

void InstallBoundColumnWatch() {
  VariablesGoneListeners().Add(VariablesGone);
  ProgramGoneListeners().Add(ProgramGone);
}

}  // namespace cv
