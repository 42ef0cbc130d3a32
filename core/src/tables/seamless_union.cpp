// The rows of every member of a seamless table as one table, for queries: a hidden,
// read-only native table in the temporary folder holding the members' rows (with their
// objects) one member after the other, in catalogue order. A Select, a join or a Browse
// over a seamless table reads it; Where, Group By, Order By and the aggregates then see
// exactly the rows the unsplit table would have. It is made again when a member's rows
// changed since it was made, and goes with the seamless table (or when Set Table turns the
// property off).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/seamless_tables.h"
#include "tables/structure/table_structure.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// What the rows of a union were made from: each member and how its rows stood.
struct MemberStamp {
  const TableRecord *table;
  std::uint32_t changeStamp;
  std::int32_t rows;
  bool operator==(const MemberStamp &o) const {
    return table == o.table && changeStamp == o.changeStamp && rows == o.rows;
  }
};

// The union's rows that came from one member: the member's rows (ids, in the order they
// were copied) are the union's rows from first on.
struct MemberRows {
  const TableRecord *member = nullptr;
  std::int32_t first = 0;
  std::vector<std::int32_t> ids;
};

struct UnionTable {
  TableRecord *seamless = nullptr;
  TableRecord *table = nullptr;
  std::string tabPath;
  std::vector<MemberStamp> made;
  std::vector<MemberRows> rows;
};

std::vector<UnionTable> g_unions;

bool IsRegistered(const TableRecord *t) {
  for (TableRecord *r = FirstOpenTable(0); r; r = r->next)
    if (r == t) return true;
  return false;
}

// Whether an open table (a query's result) still reads the table.
bool IsReadByAnother(const TableRecord *t) {
  for (TableRecord *r = FirstOpenTable(0); r; r = r->next)
    for (int i = 0; i < r->sourceTableCount && i < kMaxSourceTables; ++i)
      if (r->sourceTables[i] == t) return true;
  return false;
}

std::vector<MemberStamp> StampsOf(const std::vector<TableRecord *> &members) {
  std::vector<MemberStamp> out;
  for (const TableRecord *m : members) {
    const TableStorage *s = m->memberCount > 0 ? m->members[0] : nullptr;
    out.push_back({m, s ? s->changeStamp : 0u, GetTableRowCount(m)});
  }
  return out;
}

// Closes the union's table (when still open) and removes its files.
void DropUnion(UnionTable *u) {
  if (u->table && IsRegistered(u->table)) CloseTableByName(u->table->name, 1);
  u->table = nullptr;
  if (u->tabPath.empty()) return;
  std::string base = u->tabPath.substr(0, u->tabPath.size() - 4);
  for (const char *ext : {".tab", ".dat", ".map", ".id", ".ind", ".TAB", ".DAT", ".MAP", ".ID", ".IND"})
    RemoveFile((base + ext).c_str());
  u->tabPath.clear();
}

// Appends every row of the member to the union (values by column position, objects with
// them). 1 on success.
int AppendMemberRows(TableRecord *target, TableRecord *member) {
  if (member->columnCount != target->columnCount) return 0;
  std::vector<ColumnAssignment> list;
  std::vector<MemHandle> codes;
  int ok = 1;
  void *tables[1] = {member};
  for (int i = 0; i < member->columnCount && ok; ++i) {
    char column[kTableNameSize];
    MakeColumnName(member, i, column, sizeof column);
    MemHandle code = TryParseExpressionText(column);
    if (!code || !ResolveExpressionNames(1, tables, &code)) {
      if (code) ffree2(&code);
      ok = 0;
      break;
    }
    codes.push_back(code);
    ColumnAssignment a{};
    a.column = i;
    a.kind = kAssignExpression;
    a.code = static_cast<const ExpressionCode *>(code);
    list.push_back(a);
  }
  std::int32_t last = 0;
  if (ok && GetTableRowCount(member) > 0)
    ok = CopyRows(target, list.data(), static_cast<int>(list.size()), member, 0, &last);
  for (MemHandle &h : codes) ffree2(&h);
  return ok;
}

// Notes which union rows the member's rows became: those from first up to last, when
// they are as many as the member's rows (else the member's rows are left unmapped).
void NoteMemberRows(TableRecord *member, std::int32_t first, std::int32_t last, std::vector<MemberRows> *out) {
  MemberRows m;
  m.member = member;
  m.first = first;
  // Deleted rows are passed over, as the copy passed them.
  FetchRow(member, kFetchFirst, 0);
  const std::int32_t rows = GetTableRowCount(member);
  for (std::int32_t step = 0; step <= rows; ++step) {
    std::int32_t id = 0;
    int pastEnd = 0;
    const int loaded = FetchRow(member, kFetchNext, 0, &id, nullptr, &pastEnd);
    if (pastEnd) break;
    if (loaded) m.ids.push_back(id);
  }
  if (static_cast<std::int64_t>(m.ids.size()) != static_cast<std::int64_t>(last) - first + 1) return;
  out->push_back(std::move(m));
}

// Makes the union of the members (in catalogue order) as a hidden table, noting which of
// its rows each member's rows became; null on failure.
TableRecord *MakeUnion(const std::vector<TableRecord *> &members, std::string *tabPath, std::vector<MemberRows> *rows) {
  char path[kMaxPath];
  if (!MakeTempFileNameExt(path, nullptr, ".tab")) return nullptr;
  *tabPath = path;
  // The name is ours (made in the user's private temporary folder); the empty file that
  // reserved it gives way to the copy, which would otherwise say it replaced a table.
  RemoveFile(path);
  if (!CreateTableCopy(members.front(), path, kSourceKindNative, nullptr, nullptr, -1, 0)) return nullptr;
  SetLastOpenedTable(nullptr);
  if (!OpenTableByFile(path, nullptr, 1, 0, 0, 1)) return nullptr;
  TableRecord *u = GetLastOpenedTable();
  if (!u) return nullptr;
  // The union is a hidden copy filled here: no user's change to undo, nor to warn of.
  if (u->memberCount > 0 && u->members[0]) u->members[0]->undoOff = 1;
  int ok = 1;
  NoteMemberRows(members.front(), 1, GetTableRowCount(u), rows);
  for (std::size_t i = 1; i < members.size() && ok; ++i) {
    const std::int32_t before = GetTableRowCount(u);
    ok = AppendMemberRows(u, members[i]);
    if (ok) NoteMemberRows(members[i], before + 1, GetTableRowCount(u), rows);
  }
  TableStorage *s = u->memberCount > 0 ? u->members[0] : nullptr;
  if (ok && s) ok = SaveTableEdits(s, 0);
  if (!ok || !s) {
    if (s) RollbackTable(s);
    CloseTableByName(u->name, 1);
    return nullptr;
  }
  // The rows are a copy: a change made through a query over them would reach no member.
  u->access = kAccessReadOnly;
  s->access = kAccessReadOnly;
  return u;
}

}  // namespace

TableRecord *GetSeamlessUnionTable(TableRecord *seamless) {
  if (!seamless || !seamless->seamlessState) return nullptr;
  std::vector<TableRecord *> members;
  if (!CollectSeamlessMembersInRect(seamless, nullptr, &members) || members.empty()) {
    PostError(4, kMsgSeamlessQueryFailed, seamless->name, nullptr);
    return nullptr;
  }
  // The members come later row first; the union holds them in catalogue order.
  std::reverse(members.begin(), members.end());
  const std::vector<MemberStamp> stamps = StampsOf(members);
  for (UnionTable &u : g_unions)
    if (u.seamless == seamless && u.table && IsRegistered(u.table) && u.made == stamps) return u.table;
  UnionTable made;
  made.seamless = seamless;
  made.made = stamps;
  // What the members' reading told (a member left out) stays for the user; the copy's own
  // opening and saving, once it worked, has nothing to say.
  SavedErrors told{};
  SaveErrors(&told);
  made.table = MakeUnion(members, &made.tabPath, &made.rows);
  if (made.table) RestoreErrors(&told);
  if (!made.table) {
    DropUnion(&made);
    if (!GetLastErrorCode()) PostError(4, kMsgSeamlessQueryFailed, seamless->name, nullptr);
    return nullptr;
  }
  // An older union that nothing uses any more goes now; one still read by a query's
  // result stays until the seamless table closes.
  for (auto it = g_unions.begin(); it != g_unions.end();) {
    if (it->seamless == seamless && (!it->table || !IsRegistered(it->table) ||
                                    (it->table->useCount == 0 && !IsReadByAnother(it->table)))) {
      DropUnion(&*it);
      it = g_unions.erase(it);
    } else {
      ++it;
    }
  }
  g_unions.push_back(made);
  return made.table;
}

TableRecord *SeamlessTableOfUnion(const TableRecord *table) {
  if (!table) return nullptr;
  for (const UnionTable &u : g_unions)
    if (u.table == table) return u.seamless;
  return nullptr;
}

std::int32_t SeamlessUnionRowOf(const TableRecord *unionTable, const TableRecord *member, std::int32_t row) {
  if (!unionTable || !member || row <= 0) return 0;
  for (const UnionTable &u : g_unions) {
    if (u.table != unionTable) continue;
    for (const MemberRows &m : u.rows) {
      if (m.member != member) continue;
      auto at = std::lower_bound(m.ids.begin(), m.ids.end(), row);
      if (at == m.ids.end() || *at != row) at = std::find(m.ids.begin(), m.ids.end(), row);
      if (at == m.ids.end()) return 0;
      return m.first + static_cast<std::int32_t>(at - m.ids.begin());
    }
  }
  return 0;
}

void CloseSeamlessUnionTables(const TableRecord *seamless) {
  // Closing one union may close the queries over it, which never reaches back here; the
  // list is taken out first all the same.
  std::vector<UnionTable> mine;
  for (auto it = g_unions.begin(); it != g_unions.end();) {
    if (it->seamless == seamless) {
      mine.push_back(*it);
      it = g_unions.erase(it);
    } else {
      ++it;
    }
  }
  for (UnionTable &u : mine) DropUnion(&u);
}

}  // namespace cv
