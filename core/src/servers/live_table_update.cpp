// An Update of every row of a live PostgreSQL table sent as one UPDATE at Commit (see
// live_table_update.h): the Set expressions taken apart into steps the server computes as
// the program does, the server's copy of the rows as the Update found them, and the new
// values of the rows read until Commit.
#include "servers/live_table_update.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/live_remote_source.h"
#include "tables/table_hooks.h"
#include "foundation/mbstring.h"
#include "language/interpreter/following_statement.h"

namespace cv {

bool LinkQueryServerTable(const std::string &query, std::string *owner, std::string *table);

namespace {

constexpr const char *kFloatType = "double precision";

// A number as a double precision literal of the same value.
std::string FloatLiteral(double d) {
  char text[40];
  const auto written = std::to_chars(text, text + sizeof text, d);
  return "CAST('" + std::string(text, written.ptr) + "' AS double precision)";
}

// The expression's steps, or false when it holds anything else than the table's float
// columns, numbers, + - *, the sign and division by a number other than 0.
bool TakeApart(const ExpressionCode *code, const TableStorage *s, const std::vector<bool> &floats,
               std::vector<LiveUpdate::Term> *terms) {
  terms->clear();
  if (!code) return false;
  const ExpressionCode *p = code;
  std::uint8_t byte = 0;
  std::uint16_t word = 0;
  int depth = 0;
  for (std::uint8_t op; (op = ReadExpressionCode(&p, &byte, &word)) != kOpEnd;) {
    LiveUpdate::Term t;
    if (op == kOpOperand) {
      const std::uint8_t *data = code + word;
      if (byte == kOperandColumn) {
        if (ReadCodeRef(data) != s) return false;
        t.kind = LiveUpdate::Term::kColumn;
        t.column = data[kExprRefSize];
        if (t.column >= s->fieldCount || !floats[static_cast<std::size_t>(t.column)]) return false;
      } else if (byte == kOperandDecimal) {
        t.kind = LiveUpdate::Term::kNumber;
        std::memcpy(&t.number, data, 8);
        if (!std::isfinite(t.number)) return false;
      } else if (byte == kOperandLargeInt) {
        t.kind = LiveUpdate::Term::kLargeInt;
        std::memcpy(&t.whole, data, 8);
        if (t.whole > (std::int64_t{1} << 53) || t.whole < -(std::int64_t{1} << 53)) return false;
      } else {
        return false;
      }
      ++depth;
    } else if (op == kOpAdd || op == kOpSubtract || op == kOpMultiply || op == kOpDivide) {
      if (depth < 2) return false;
      if (op == kOpDivide) {
        // Only by a number: a column could be 0 on a row, which fails here and on the
        // server at different times.
        const LiveUpdate::Term &divisor = terms->back();
        const bool number = (divisor.kind == LiveUpdate::Term::kNumber && divisor.number != 0) ||
                            (divisor.kind == LiveUpdate::Term::kLargeInt && divisor.whole != 0);
        if (!number) return false;
      }
      t.kind = LiveUpdate::Term::kOperator;
      t.op = op;
      --depth;
    } else if (op == kOpNegate) {
      if (depth < 1) return false;
      t.kind = LiveUpdate::Term::kOperator;
      t.op = op;
    } else {
      return false;
    }
    terms->push_back(t);
  }
  return depth == 1;
}

// The steps as SQL over the table's columns (a null computed as the 0 the program reads).
std::string SqlOf(const std::vector<LiveUpdate::Term> &terms, const std::vector<std::string> &names) {
  std::vector<std::string> stack;
  for (const LiveUpdate::Term &t : terms) {
    switch (t.kind) {
      case LiveUpdate::Term::kColumn:
        stack.push_back("COALESCE(" + names[static_cast<std::size_t>(t.column)] + ", 0)");
        break;
      case LiveUpdate::Term::kNumber:
        stack.push_back(FloatLiteral(t.number));
        break;
      case LiveUpdate::Term::kLargeInt:
        stack.push_back(FloatLiteral(static_cast<double>(t.whole)));
        break;
      case LiveUpdate::Term::kOperator: {
        if (t.op == kOpNegate) {
          stack.back() = "(-" + stack.back() + ")";
          break;
        }
        std::string right = std::move(stack.back());
        stack.pop_back();
        const char *sign = t.op == kOpAdd ? " + " : t.op == kOpSubtract ? " - " : t.op == kOpMultiply ? " * " : " / ";
        stack.back() = "(" + stack.back() + sign + right + ")";
        break;
      }
    }
  }
  return stack.empty() ? "" : stack.back();
}

// The statement that copies the rows of the table's query (`columns` of it, quoted) into
// the temporary table `copy` and keeps the snapshot it read them in, in the session's
// setting `setting` (an SQL text); its count of rows is the copy's.
std::string LiveUpdateCopySql(const std::string &copy, const std::string &columns, const std::string &query,
                              const std::string &setting) {
  // The setting is made by a second branch whose one-time condition is false once it ran:
  // its rows are never read, and the statement's snapshot is the one the rows were read
  // in. (A condition over the rows' own branch put a node between the table's scan and
  // the copy, which passed every row through it: a fifth of the copy's time.)
  return "CREATE TEMPORARY TABLE " + copy + " AS SELECT " + columns + " FROM (" + query +
         ") AS cv_query UNION ALL SELECT " + columns + " FROM (" + query + ") AS cv_none WHERE (SELECT set_config(" +
         setting + ", pg_current_snapshot()::text, false)) IS NULL";
}

int g_copies = 0;

// Whether a query is "SELECT ... FROM table" alone: it reads every row of its table.
bool ReadsWholeTable(const std::string &query) {
  std::string upper = query;
  for (char &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::size_t from = upper.rfind(" FROM ");
  if (from == std::string::npos) return false;
  bool quoted = false;
  std::size_t at = from + 6;
  while (at < query.size() && query[at] == ' ') ++at;
  for (; at < query.size(); ++at) {
    const char ch = query[at];
    if (ch == '"') quoted = !quoted;
    else if (!quoted && (std::isspace(static_cast<unsigned char>(ch)) || ch == ',' || ch == '(' || ch == ')')) break;
  }
  while (at < query.size() && (std::isspace(static_cast<unsigned char>(query[at])) || query[at] == ';')) ++at;
  return at == query.size() && !quoted;
}

// Runs one statement whose rows are not read (false, its failure posted, when it fails);
// its count of changed rows into *changed when asked for (-1 when the server tells none).
bool RunStatement(DbmsConnection *c, const std::string &sql, std::int64_t *changed = nullptr) {
  ServerStatement *st = ServerExecute(c, sql.c_str());
  if (!st) return false;
  if (changed) *changed = st->rowsChangedKnown ? st->rowsChanged : -1;
  ServerCloseStatement(c, st);
  return true;
}

// Whether the statement that follows is a plain Commit of the table (its collision mode
// aside: a fused Update leaves no row to settle), with nothing able to run between.
bool FollowedByItsCommit(const TableRecord *t) {
  const char *text = FollowingStatementText();
  if (!text) return false;
  std::vector<std::string> words;
  std::string word;
  for (const char *p = text;; ++p) {
    if (*p && !std::isspace(static_cast<unsigned char>(*p))) {
      word += *p;
      continue;
    }
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
    if (!*p) break;
  }
  const auto is = [&](std::size_t at, const char *w) {
    return at < words.size() && StringsEqualNoCase(words[at].c_str(), w);
  };
  if (words.size() < 3 || !is(0, "commit") || !is(1, "table") || !is(2, t->name)) return false;
  if (words.size() == 3) return true;
  return words.size() == 5 && is(3, "automatic") &&
         (is(4, "nocollision") || is(4, "applyupdates") || is(4, "discardupdates"));
}

// The live table whose fused Update waits for the statement that follows.
LiveSource *g_fusedLive = nullptr;
TableStorage *g_fusedStorage = nullptr;

// The statement that followed a fused Update has run: an Update it did not commit (the
// statement failed before it reached the server, or was not the Commit after all) is made
// an Update apart, its copy made from the rows as it found them.
void FollowingStatementEnded() {
  TableStorage *s = g_fusedLive ? g_fusedStorage : nullptr;
  g_fusedLive = nullptr;
  g_fusedStorage = nullptr;
  LiveUpdate *u = s ? ChangeLivePendingUpdate(GetLiveSource(s)) : nullptr;
  if (u && u->fused) UnfuseLiveUpdate(LiveConnection(s), u);
}

// The server's UPDATE of every row, run by the Update whose Commit follows at once: in a
// repeatable-read transaction left open, inside a savepoint; its count is the rows of the
// table's query (it reads the whole table). False (nothing posted, no transaction left)
// when any of it fails: the Update then goes apart, as it would have.
bool RunFusedUpdate(DbmsConnection *c, const std::string &server, const std::string &name, LiveUpdate *u) {
  SavedErrors saved;
  SaveErrors(&saved);
  std::int64_t changed = -1;
  bool ok = ServerBeginTransaction(c);
  u->savepoint = "cv_fused_" + name;
  ok = ok && RunStatement(c, "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ") &&
       RunStatement(c, "SAVEPOINT " + u->savepoint) &&
       RunStatement(c, "UPDATE " + server + " SET " + u->setSql, &changed) && changed >= 0;
  if (!ok && IsInServerTransaction(c)) ServerRollback(c);
  RestoreErrors(&saved);
  if (!ok) {
    u->savepoint.clear();
    return false;
  }
  // No copy is made, and none is dropped, unless the Update is made apart.
  u->fused = true;
  u->rows = changed;
  u->unmadeCopy = std::move(u->copy);
  u->copy.clear();
  return true;
}

// Update t Set ... of every row: 1 done, 0 failed (message posted), -1 not taken (the
// Update goes row by row).
int DeferAllRowsUpdate(TableRecord *t, TableStorage *s, const ColumnAssignment *a, int count) {
  LiveSource *live = GetLiveSource(s);
  if (!live || !t || t->storageClass != kClassBase || count < 1 || GetEditStore(s) || LivePendingUpdate(live) ||
      s->fastEdit || InTableOperation())
    return -1;
  // An Update whose undo is kept goes row by row, so that Undo can put it back. A table
  // whose rows are not counted yet has them counted by the copy below (one pass over them
  // instead of two).
  const bool counting = LiveRowCountPending(live);
  if (!counting && !s->undoOff && GetTableRowCount(t) <= UndoRowsKept()) return -1;
  DbmsConnection *c = LiveConnection(s);
  if (!c || !IsPostgresConnection(c) || IsInServerTransaction(c)) return -1;
  std::string query, key, owner, table, quoted, name;
  if (!LiveQueryAndKey(s, &query, &key) || !LinkQueryServerTable(query, &owner, &table)) return -1;
  std::string server;
  if (!owner.empty()) {
    if (!QuoteSqlIdentifier(c, owner, &quoted)) return -1;
    server = quoted + ".";
  }
  if (!QuoteSqlIdentifier(c, table, &quoted)) return -1;
  server += quoted;
  std::map<std::string, std::string> types;
  if (!ReadServerColumnTypes(c, server, &types)) return -1;
  // Every column of the table is a column of the server table (the copy is compared with
  // it column by column); the float ones may be computed.
  std::vector<std::string> names(static_cast<std::size_t>(s->fieldCount));
  std::vector<bool> floats(names.size(), false);
  for (int k = 0; k < s->fieldCount; ++k) {
    if (!LiveServerColumnName(live, k, &name)) return -1;
    auto it = types.find(name);
    if (it == types.end() || !QuoteSqlIdentifier(c, name, &names[static_cast<std::size_t>(k)])) return -1;
    floats[static_cast<std::size_t>(k)] = s->fields[k].type == kTagFloat && it->second == kFloatType;
  }
  auto update = std::make_unique<LiveUpdate>();
  std::set<int> targets, operands;
  for (int i = 0; i < count; ++i) {
    const int column = a[i].column;
    if (a[i].kind != kAssignExpression || column < 0 || column >= s->fieldCount || column == LiveKeyColumn(live) ||
        !floats[static_cast<std::size_t>(column)] || !targets.insert(column).second)
      return -1;
    LiveUpdate::Assignment set;
    set.column = column;
    if (!TakeApart(a[i].code, s, floats, &set.terms)) return -1;
    for (const LiveUpdate::Term &term : set.terms)
      if (term.kind == LiveUpdate::Term::kColumn && term.column != column) operands.insert(term.column);
    update->setSql += (i ? ", " : "") + names[static_cast<std::size_t>(column)] + " = " + SqlOf(set.terms, names);
    update->sets.push_back(std::move(set));
  }
  // A column set by one assignment and read by another would have to be read before or
  // after the change alike here and on the server: such an Update goes row by row.
  for (int column : targets)
    if (operands.count(column)) return -1;
  // The rows as they are now, kept on the server for the Commit, and the snapshot they
  // were read in (kept by the statement that reads them, in a setting of the session,
  // which the Commit's UPDATE reads there: nothing of it comes to the program).
  std::string columns;
  for (const std::string &n : names) columns += (columns.empty() ? "" : ", ") + n;
  const std::string copyName = "cv_update_" + std::to_string(::getpid()) + "_" + std::to_string(++g_copies);
  update->copy = "pg_temp." + copyName;
  update->whole = ReadsWholeTable(query);
  const std::string setting = QuoteSqlText(c, "cv." + copyName);
  update->snapshot = setting;
  update->copySql = LiveUpdateCopySql(update->copy, columns, query, setting);
  // When the table's Commit follows at once, the server's UPDATE runs now, as the Commit's
  // own would, and nothing needs the rows as they were: no copy is made.
  const bool fused = update->whole && FollowedByItsCommit(t) && RunFusedUpdate(c, server, copyName, update.get());
  // A server that cannot (an older one, without pg_current_snapshot) has the Update go row
  // by row.
  bool counted = fused;
  if (!fused) {
    SavedErrors saved;
    SaveErrors(&saved);
    ServerStatement *st = ServerExecute(c, update->copySql.c_str());
    RestoreErrors(&saved);
    if (!st) return -1;
    counted = st->rowsChangedKnown && st->rowsChanged >= 0;
    update->rows = st->rowsChanged;
    ServerCloseStatement(c, st);
  }
  if (!counted) {
    ServerStatement *st = ServerExecuteFew(c, "SELECT count(*) FROM " + update->copy);
    Value n{};
    double number = 0;
    const bool ok = st && ServerFetch(c, st, -1) && !IsStatementAtEnd(st) && GetFetchedColumnValue(c, st, &n, 1) &&
                    ValueToDouble(&n, &number);
    FreeValue(&n);
    if (st) ServerCloseStatement(c, st);
    if (!ok) {
      DropLiveUpdateCopy(c, *update);
      return 0;
    }
    update->rows = static_cast<std::int64_t>(number);
  }
  // (A fused Update taken back leaves the server as it was.)
  const auto takeBack = [&] {
    if (update->fused) ServerRollback(c);
    else DropLiveUpdateCopy(c, *update);
  };
  // The copy holds the rows of the table's query (the fused UPDATE changed them all):
  // their count is the table's.
  if (counting) {
    LiveRowsCounted(live, update->rows);
    if (!s->undoOff && GetTableRowCount(t) <= UndoRowsKept()) {
      takeBack();
      return -1;
    }
  }
  const std::int32_t rows = GetTableRowCount(t);
  // The table has pending edits now, and no undo: a change of more rows than the undo
  // keeps says so, as the Update row by row does.
  if (!MarkTableEdited(s, kOperationUpdate)) {
    takeBack();
    return 0;
  }
  // (A table whose undo is off leaves the undo of the operation before as it was.)
  if (!s->undoOff) EndTableOperationStatus(s);
  SetLivePendingUpdate(live, std::move(update));
  // The Commit that follows is run at once; should it not commit the Update, the Update
  // is made apart once it ran.
  if (fused) {
    g_fusedLive = live;
    g_fusedStorage = s;
    ClaimFollowingStatement(&FollowingStatementEnded);
  }
  if (t->currentRow >= 1 && t->currentRow <= GetTableRowCount(t)) FetchRow(t, kFetchRow, t->currentRow);
  TableEvents().storageRowsChanged.Notify(s);
  if (!s->undoOff) PostError(kSeverityWarning, kMsgUndoRowsNotKept, s->name, std::to_string(rows).c_str());
  return 1;
}

// The Update of every row of a linked copy that went row by row over a copy without edits:
// its Set, when the server computes it alike, and the count of changes recorded once it
// was done (any change after it makes it no longer the copy's only edit).
struct LinkedWholeUpdate {
  const TableStorage *storage = nullptr;
  std::uint64_t edits = 0;
  std::vector<LiveUpdate::Assignment> sets;
};
LinkedWholeUpdate g_linkedUpdate;

void LinkedRowsUpdated(TableRecord *t, TableStorage *s, const ColumnAssignment *a, int count) {
  g_linkedUpdate = LinkedWholeUpdate{};
  if (!t || !s || !s->dbmsLinked || GetLiveSource(s) || t->storageClass != kClassBase || count < 1) return;
  std::vector<bool> floats(static_cast<std::size_t>(s->fieldCount), false);
  for (int k = 0; k < s->fieldCount; ++k) floats[static_cast<std::size_t>(k)] = s->fields[k].type == kTagFloat;
  LinkedWholeUpdate update;
  std::set<int> targets, operands;
  for (int i = 0; i < count; ++i) {
    const int column = a[i].column;
    if (a[i].kind != kAssignExpression || column < 0 || column >= s->fieldCount ||
        !floats[static_cast<std::size_t>(column)] || !targets.insert(column).second)
      return;
    LiveUpdate::Assignment set;
    set.column = column;
    if (!TakeApart(a[i].code, s, floats, &set.terms)) return;
    for (const LiveUpdate::Term &term : set.terms)
      if (term.kind == LiveUpdate::Term::kColumn && term.column != column) operands.insert(term.column);
    update.sets.push_back(std::move(set));
  }
  for (int column : targets)
    if (operands.count(column)) return;
  update.storage = s;
  update.edits = RowEditsRecorded();
  g_linkedUpdate = std::move(update);
}

void LiveEditsDropped(TableStorage *s) {
  if (LiveSource *live = GetLiveSource(s)) EndLivePendingUpdate(live);
}

}  // namespace

bool ApplyLiveUpdate(const LiveUpdate &update, const FieldDef *fields, std::vector<Value> *row) {
  std::vector<std::pair<int, Value>> results;
  bool ok = true;
  for (const LiveUpdate::Assignment &set : update.sets) {
    std::vector<Value> stack;
    for (const LiveUpdate::Term &t : set.terms) {
      if (!ok) break;
      Value v{};
      switch (t.kind) {
        case LiveUpdate::Term::kColumn:
          ok = DuplicateValue(&v, &(*row)[static_cast<std::size_t>(t.column)]) != 0;
          stack.push_back(v);
          break;
        case LiveUpdate::Term::kNumber:
          v.tag = kTagDecimal;
          v.u.number = t.number;
          stack.push_back(v);
          break;
        case LiveUpdate::Term::kLargeInt:
          v.tag = kTagLargeInt;
          v.u.largeInt = t.whole;
          stack.push_back(v);
          break;
        case LiveUpdate::Term::kOperator:
          if (t.op == kOpNegate) {
            ok = NegateValue(&v, &stack.back()) != 0;
            FreeValue(&stack.back());
            stack.back() = v;
          } else {
            Value right = stack.back();
            stack.pop_back();
            ok = ApplyArithmetic(&v, t.op, &stack.back(), &right) != 0;
            FreeValue(&right);
            FreeValue(&stack.back());
            stack.back() = v;
          }
          break;
      }
    }
    Value converted{};
    if (ok && stack.size() == 1) {
      converted.tag = static_cast<std::uint8_t>(fields[set.column].type);
      ok = ConvertValue(&converted, &stack.back()) != 0;
    }
    for (Value &v : stack) FreeValue(&v);
    if (!ok) break;
    results.emplace_back(set.column, converted);
  }
  for (auto &entry : results) {
    if (ok) {
      FreeValue(&(*row)[static_cast<std::size_t>(entry.first)]);
      (*row)[static_cast<std::size_t>(entry.first)] = entry.second;
    } else {
      FreeValue(&entry.second);
    }
  }
  return ok;
}

bool ReadServerColumnTypes(DbmsConnection *c, const std::string &table, std::map<std::string, std::string> *byName) {
  SavedErrors saved;
  SaveErrors(&saved);
  const std::string sql = "SELECT attname::text, format_type(atttypid, atttypmod) FROM pg_catalog.pg_attribute "
                          "WHERE attrelid = " + QuoteSqlText(c, table) + "::regclass AND attnum > 0 AND NOT attisdropped";
  ServerStatement *st = ServerExecuteFew(c, sql);
  bool ok = st != nullptr;
  while (ok && ServerFetch(c, st, -1) && !IsStatementAtEnd(st)) {
    Value name{}, type{};
    ok = GetFetchedColumnValue(c, st, &name, 1) && GetFetchedColumnValue(c, st, &type, 2) && name.tag == kTagChar &&
         type.tag == kTagChar;
    if (ok) (*byName)[GetValueString(&name)] = GetValueString(&type);
    FreeValue(&name);
    FreeValue(&type);
  }
  if (st) ServerCloseStatement(c, st);
  RestoreErrors(&saved);
  return ok;
}

const std::vector<LiveUpdate::Assignment> *LinkedCopyWholeUpdate(const TableStorage *s) {
  if (!s || g_linkedUpdate.storage != s || g_linkedUpdate.edits != RowEditsRecorded() || g_linkedUpdate.sets.empty())
    return nullptr;
  return &g_linkedUpdate.sets;
}

std::string LiveUpdateSetSql(const std::vector<LiveUpdate::Assignment> &sets, const std::vector<std::string> &names) {
  std::string sql;
  for (const LiveUpdate::Assignment &set : sets)
    sql += (sql.empty() ? "" : ", ") + names[static_cast<std::size_t>(set.column)] + " = " + SqlOf(set.terms, names);
  return sql;
}

bool LinkQueryReadsWholeTable(const std::string &query) {
  std::string owner, table;
  return ReadsWholeTable(query) && LinkQueryServerTable(query, &owner, &table);
}

std::string SnapshotKeepingQuery(DbmsConnection *c, const std::string &query, const std::string &run,
                                 std::string *setting) {
  setting->clear();
  if (!c || !IsPostgresConnection(c) || !LinkQueryReadsWholeTable(query)) return "";
  // A name of its own for each read: a setting left by an earlier one is never taken.
  std::string rows = run;
  while (!rows.empty() && (rows.back() == ';' || std::isspace(static_cast<unsigned char>(rows.back())))) rows.pop_back();
  *setting = QuoteSqlText(c, "cv.link_" + std::to_string(::getpid()) + "_" + std::to_string(++g_copies));
  return "SELECT * FROM (" + rows + ") AS cv_query WHERE (SELECT set_config(" + *setting +
         ", pg_current_snapshot()::text, false)) IS NOT NULL";
}

bool IsSnapshotText(const std::string &text) {
  if (text.empty() || text.size() > 65536) return false;
  int colons = 0;
  for (char ch : text) {
    if (ch == ':') ++colons;
    else if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != ',') return false;
  }
  return colons == 2 && std::isdigit(static_cast<unsigned char>(text[0]));
}

bool KeptSnapshot(DbmsConnection *c, const std::string &setting, std::string *snapshot) {
  if (setting.empty()) return false;
  SavedErrors saved;
  SaveErrors(&saved);
  ServerStatement *st = ServerExecuteFew(c, "SELECT current_setting(" + setting + ", true)");
  Value v{};
  const bool ok = st && ServerFetch(c, st, -1) && !IsStatementAtEnd(st) && GetFetchedColumnValue(c, st, &v, 1) &&
                  v.tag == kTagChar && GetValueString(&v) && IsSnapshotText(GetValueString(&v));
  if (ok) *snapshot = GetValueString(&v);
  FreeValue(&v);
  if (st) ServerCloseStatement(c, st);
  RestoreErrors(&saved);
  return ok;
}

void DropLiveUpdateCopy(DbmsConnection *c, const LiveUpdate &update) {
  if (!c || update.copy.empty()) return;
  SavedErrors saved;
  SaveErrors(&saved);
  if (ServerStatement *st = ServerExecute(c, ("DROP TABLE IF EXISTS " + update.copy).c_str()))
    ServerCloseStatement(c, st);
  RestoreErrors(&saved);
}

bool FinishFusedLiveUpdate(DbmsConnection *c, LiveUpdate *update) {
  if (!update->fused) return false;
  SavedErrors saved;
  SaveErrors(&saved);
  // The deferred checks fail here, where the savepoint can still take the UPDATE back;
  // the savepoint's release fails when the transaction is not the Update's any more.
  const bool ok = !update->savepoint.empty() && RunStatement(c, "SET CONSTRAINTS ALL IMMEDIATE") &&
                  RunStatement(c, "RELEASE SAVEPOINT " + update->savepoint);
  RestoreErrors(&saved);
  if (ok) {
    update->savepoint.clear();
    return true;
  }
  UnfuseLiveUpdate(c, update);
  return false;
}

void UnfuseLiveUpdate(DbmsConnection *c, LiveUpdate *update) {
  if (!update->fused) return;
  update->fused = false;
  SavedErrors saved;
  SaveErrors(&saved);
  bool held = false;
  if (c && IsInServerTransaction(c)) {
    held = !update->savepoint.empty() && RunStatement(c, "ROLLBACK TO SAVEPOINT " + update->savepoint);
    if (!held) ServerRollback(c);
  }
  update->savepoint.clear();
  update->copy = std::move(update->unmadeCopy);
  update->unmadeCopy.clear();
  // Inside the transaction taken back the rows read are still those the UPDATE found.
  std::int64_t copied = -1;
  if (c && RunStatement(c, update->copySql, &copied) && held) ServerCommit(c);
  if (copied >= 0) update->rows = copied;
  if (c && IsInServerTransaction(c)) ServerRollback(c);
  RestoreErrors(&saved);
}

void LiveUpdateEnded(const LiveSource *live) {
  if (live != g_fusedLive) return;
  g_fusedLive = nullptr;
  g_fusedStorage = nullptr;
}

void InstallLiveTableUpdate() {
  RemoteSaverHooks h = GetRemoteSaverHooks();
  h.updateAllRows = DeferAllRowsUpdate;
  h.editsDropped = LiveEditsDropped;
  h.allRowsUpdated = LinkedRowsUpdated;
  SetRemoteSaverHooks(h);
}

}  // namespace cv
