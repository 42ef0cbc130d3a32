// The Metadata statement: Metadata Table t SetKey / DropKey / SetTraverse, and Metadata
// Traverse id Next / Destroy.
//
// A traversal is named to the program by a small integer from a table of handles (never a
// memory address): ids count up from 1, are never given to two live traversals, and one
// is valid only for the program context that made it. A traversal keeps the entries it
// found when it began, so a key dropped or a table closed meanwhile cannot leave it
// pointing at nodes that are gone.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "tables/metadata/table_metadata.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

// The longest key path a tree keeps (a longer one could never be set or found).
constexpr std::size_t kMaxKey = kMetadataMaxPath;
constexpr std::size_t kMaxValue = 2147483646u;

struct Traversal {
  std::vector<std::pair<std::string, std::string>> entries;
  std::size_t next = 0;
  void *context = nullptr;  // the program context that owns it (null: typed statements)
};

std::map<std::int32_t, Traversal> &Traversals() {
  static std::map<std::int32_t, Traversal> traversals;
  return traversals;
}

std::int32_t g_nextId = 1;

void *CurrentContext() {
  const ProgramControlHooks &h = GetProgramControlHooks();
  return (GetRunMode() == kRunModeProgram && h.currentProgram) ? h.currentProgram() : nullptr;
}

std::int32_t NewTraversalId() {
  auto &all = Traversals();
  for (;;) {
    std::int32_t id = g_nextId;
    g_nextId = g_nextId >= 0x7FFFFFFF ? 1 : g_nextId + 1;
    if (!all.count(id)) return id;
  }
}

int ReadText(std::string *out, std::size_t limit, unsigned message) {
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  std::size_t n = std::strlen(text);
  if (n > limit) {
    ffree2(&text);
    char number[32];
    std::snprintf(number, sizeof number, "%zu", limit);
    PostError(4, message, number, nullptr);
    return 0;
  }
  out->assign(text, n);
  ffree2(&text);
  return 1;
}

int AssignText(const char *text) {
  Value *array = nullptr;
  Value *slot = nullptr;
  std::uint16_t index = 0;
  if (!ParseVariableRef(&array, &slot, &index, 0)) return 0;
  if (IsCompileMode()) return 1;
  Value v{};
  if (!MakeValue(&v, kTagChar, text)) return 0;
  int ok = AssignVariableValue(array, index, CurrentContext(), 235, kOpStatementVariable, &v);
  FreeValue(&v);
  return ok;
}

int AssignInteger(std::int32_t n) {
  Value *array = nullptr;
  Value *slot = nullptr;
  std::uint16_t index = 0;
  if (!ParseVariableRef(&array, &slot, &index, 0)) return 0;
  if (IsCompileMode()) return 1;
  Value v{};
  v.tag = kTagInteger;
  v.u.integer = n;
  return AssignVariableValue(array, index, CurrentContext(), 235, kOpStatementVariable, &v);
}

int RunMetadataTable() {
  NextToken();  // past "table"
  char alias[kTableNameSize];
  if (!ParseTableName(alias)) return 0;
  // In compile mode the clauses are only read: the table may be opened by an earlier
  // statement of the text.
  const bool check = IsCompileMode();
  TableRecord *table = check ? nullptr : FindTable(alias);
  if (!table && !check) {
    PostTableNotOpen(kMsgTableNotOpen, alias);
    return 0;
  }
  for (;;) {
    if (IsKeyword(kKwSetkey)) {
      NextToken();
      std::string key, value;
      if (!ReadText(&key, kMaxKey, kMsgMetadataKeyTooLong)) return 0;
      if (!ExpectKeyword(kKwTo)) return 0;
      if (!ReadText(&value, kMaxValue, kMsgValueTooLong)) return 0;
      if (!check && !SetTableMetadata(table, key.c_str(), value.c_str())) return 0;
    } else if (IsKeyword(kKwDropkey)) {
      NextToken();
      std::string key;
      if (!ReadText(&key, kMaxKey, kMsgMetadataKeyTooLong)) return 0;
      int ok = 1;
      if (IsKeyword(kKwHierarchical)) {
        NextToken();
        if (!check) ok = DeleteTableMetadata(table, key.c_str());
      } else if (!check) {
        ok = ClearTableMetadataValue(table, key.c_str(), nullptr);
      }
      if (!ok) return 0;
    } else if (IsKeyword(kKwSettraverse)) {
      NextToken();
      std::string key;
      if (!ReadText(&key, kMaxKey, kMsgMetadataKeyTooLong)) return 0;
      bool hierarchical = false;
      if (IsKeyword(kKwHierarchical)) {
        NextToken();
        hierarchical = true;
      }
      if (!CheckKeyword(kKwInto)) return 0;
      NextToken();
      if (!CheckKeyword(kKwId)) return 0;
      if (check) {
        if (!AssignInteger(0)) return 0;
        continue;
      }
      Traversal t;
      t.context = CurrentContext();
      MetadataEnum e{};
      if (hierarchical) BeginMetadataEnum(table, key.c_str(), &e);
      else BeginMetadataChildEnum(table, key.c_str(), &e);
      while (NextMetadataEntry(&e)) {
        char k[kMetadataNameSize];
        GetEnumMetadataKey(&e, sizeof k, k);
        int size = GetEnumMetadataValueSize(&e);
        std::string buffer(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
        GetEnumMetadataValue(&e, static_cast<int>(buffer.size()), &buffer[0]);
        t.entries.emplace_back(k, buffer.c_str());
      }
      std::int32_t id = NewTraversalId();
      Traversals()[id] = t;
      if (!AssignInteger(id)) {
        Traversals().erase(id);
        return 0;
      }
    } else {
      return 1;
    }
  }
}

// The clauses after Metadata Traverse id, only read (compile mode).
int ParseTraverseClauses() {
  if (IsKeyword(kKwNext)) {
    NextToken();
    if (!CheckKeyword(kKwInto)) return 0;
    NextToken();
    if (!CheckKeyword(kKwKey) || !AssignText("")) return 0;
    if (!CheckKeyword(kKwInto)) return 0;
    NextToken();
    return CheckKeyword(kKwValue) && AssignText("");
  }
  if (IsKeyword(kKwDestroy)) {
    NextToken();
    return 1;
  }
  PostError(4, kMsgTraverseWord, nullptr, nullptr);
  return 0;
}

int RunMetadataTraverse() {
  NextToken();  // past "traverse"
  Value v{};
  std::int32_t id = 0;
  if (!ParseExpressionValue(&v, 0)) return 0;
  if (IsCompileMode()) {
    FreeValue(&v);
    return ParseTraverseClauses();
  }
  int ok = ValueToLong(&v, &id);
  FreeValue(&v);
  if (!ok) return 0;
  auto &all = Traversals();
  auto it = all.find(id);
  if (it == all.end() || it->second.context != CurrentContext()) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(id));
    PostError(4, kMsgNoSuchTraversal, text, nullptr);
    return 0;
  }
  if (IsKeyword(kKwNext)) {
    NextToken();
    Traversal &t = it->second;
    std::string key, value;
    if (t.next < t.entries.size()) {
      key = t.entries[t.next].first;
      value = t.entries[t.next].second;
      ++t.next;
    }
    if (!CheckKeyword(kKwInto)) return 0;
    NextToken();
    if (!CheckKeyword(kKwKey) || !AssignText(key.c_str())) return 0;
    if (!CheckKeyword(kKwInto)) return 0;
    NextToken();
    if (!CheckKeyword(kKwValue) || !AssignText(value.c_str())) return 0;
    return 1;
  }
  if (IsKeyword(kKwDestroy)) {
    NextToken();
    all.erase(it);
    return 1;
  }
  PostError(4, kMsgTraverseWord, nullptr, nullptr);
  return 0;
}

}  // namespace

void FreeMetadataTraversals(void *context) {
  auto &all = Traversals();
  for (auto it = all.begin(); it != all.end();) {
    if (it->second.context == context) it = all.erase(it);
    else ++it;
  }
}

int RunMetadataStatement(int) {
  NextToken();  // past "metadata"
  if (IsKeyword(kKwTable)) return RunMetadataTable();
  if (IsKeyword(kKwTraverse)) return RunMetadataTraverse();
  PostError(4, kMsgMetadataWord, nullptr, nullptr);
  return 0;
}

}  // namespace cv
