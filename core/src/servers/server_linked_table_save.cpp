// Saving the edits of a linked table to its server. Every edited row goes to the server
// table the link's query reads, inside one server transaction, addressed by the server
// table's own key; only when that transaction commits does the table engine write the
// edits into the local files, so that the copy then holds what the server holds.
//
// Before an updated or deleted row is sent, the server's row is read again and compared
// with the row as it was read (optimistic concurrency): when another client changed it
// in between, the collision mode of Commit Table decides. Automatic NoCollision (and no
// clause) stops the save and rolls back; ApplyUpdates sends the values edited here over
// the other client's; and DiscardUpdates keeps the server's values where it changed them.
// Either way a column only the other client changed keeps its value, which the local copy
// takes over. A new row gets
// the key the server generates (RETURNING, the last insert id) when it brings none of its
// own: keys are never guessed.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "coordsys/coordsys.h"
#include "tables/edits/edit_store.h"
#include "objects/object_operations.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "servers/server_commit_note.h"
#include "servers/server_entries.h"
#include "servers/server_parameters.h"
#include "servers/oracle/sdo_relational_save.h"
#include "servers/versioning/versioned_tables.h"
#include "servers/live_remote_source.h"
#include "servers/live_table_update.h"
#include "tables/rows/object_session.h"
#include "dialogs/progress_meter.h"
#include "tables/rows/object_store.h"
#include "servers/spatial/linked_objects.h"
#include "servers/spatial/live_objects.h"
#include "servers/spatial/server_geometry.h"
#include "servers/server_row_values.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "tables/sources/table_source.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr unsigned kResLinkQueryKey = 6093;
constexpr unsigned kResLinkSnapshotKey = 46773;

enum CollisionMode { kCollisionAsk = 1, kCollisionStop = 2, kCollisionMine = 3, kCollisionTheirs = 4 };

struct Edit {
  std::uint32_t row;
  std::uint8_t state;
  std::int32_t location;
};

int CollectEdit(std::uint32_t row, std::uint8_t state, std::int32_t location, void *context) {
  if (state == kEntryRowWritten || state == kEntryRowDeleted || state == kEntryRowAppended)
    static_cast<std::vector<Edit> *>(context)->push_back(Edit{row, state, location});
  return 1;
}

// Each edit of a row handed to the function the context is, until it answers false.
int QueueEdit(std::uint32_t row, std::uint8_t state, std::int32_t location, void *context) {
  if (state != kEntryRowWritten && state != kEntryRowDeleted && state != kEntryRowAppended) return 1;
  return (*static_cast<std::function<bool(const Edit &)> *>(context))(Edit{row, state, location}) ? 1 : 0;
}

// The rows whose objects were written or deleted, with that state.
int CollectObjectEdit(std::uint32_t row, std::uint8_t state, std::int32_t, void *context) {
  if (state == kEntryObjectWritten || state == kEntryObjectDeleted)
    (*static_cast<std::map<std::uint32_t, std::uint8_t> *>(context))[row] = state;
  return 1;
}

// The one server table of the link's query: the name after FROM, when nothing joins it.
bool QueryTable(const std::string &query, std::string *owner, std::string *table) {
  std::string upper = query;
  for (char &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::size_t from = std::string::npos;
  for (std::size_t at = upper.find("FROM"); at != std::string::npos; at = upper.find("FROM", at + 4)) {
    bool before = at == 0 || std::isspace(static_cast<unsigned char>(upper[at - 1]));
    bool after = at + 4 < upper.size() && std::isspace(static_cast<unsigned char>(upper[at + 4]));
    if (before && after) {
      if (from != std::string::npos) return false;  // a second FROM: a subquery
      from = at + 4;
    }
  }
  if (from == std::string::npos) return false;
  while (from < query.size() && std::isspace(static_cast<unsigned char>(query[from]))) ++from;
  // Parts separated by points, each a plain word or between double quotes (a quote in
  // it doubled).
  std::vector<std::string> parts(1);
  std::size_t at = from;
  while (at < query.size()) {
    const char ch = query[at];
    if (ch == '"') {
      for (++at; at < query.size(); ++at) {
        if (query[at] == '"') {
          if (at + 1 < query.size() && query[at + 1] == '"') ++at;
          else break;
        }
        parts.back() += query[at];
      }
      if (at >= query.size()) return false;
      ++at;
    } else if (ch == '.') {
      parts.emplace_back();
      ++at;
    } else if (std::isspace(static_cast<unsigned char>(ch)) || ch == ',' || ch == ';' || ch == '(' || ch == ')') {
      break;
    } else {
      parts.back() += query[at++];
    }
  }
  while (at < query.size() && std::isspace(static_cast<unsigned char>(query[at]))) ++at;
  const std::string rest = upper.substr(at);
  if (parts.size() > 2 || parts.back().empty() || (at < query.size() && query[at] == ',') ||
      rest.find("JOIN ") != std::string::npos)
    return false;
  *owner = parts.size() == 2 ? parts[0] : "";
  *table = parts.back();
  return true;
}

// An array's elements as PostgreSQL's array text ("{...}"), made in one piece: the
// texts of a large save are megabytes.
std::string Braced(const std::string &elements) {
  std::string text;
  text.reserve(elements.size() + 2);
  text += '{';
  text += elements;
  text += '}';
  return text;
}

// A server value in a column's type.
bool ToColumnTag(const Value &v, std::uint8_t tag, Value *out) {
  *out = Value{};
  if (v.tag == tag || tag == kTagChar || tag == kTagFixedChar || tag == kTagMemo)
    return DuplicateValue(out, &v) != 0;
  out->tag = tag;
  return ConvertValue(out, &v) != 0;
}

class LinkSaver {
 public:
  LinkSaver(TableStorage *s, TableRecord *t, int mode) : s_(s), t_(t), mode_(mode), live_(GetLiveSource(s)) {}
  ~LinkSaver() {
    if (held_) EndHeldLocalSave(held_, 0);
    if (localOpen_) ReleaseTableSource(&s_->source);
    DropPrefetched();
    for (auto &entry : insertedKeys_) FreeValue(&entry.second);
    if (statement_) ServerCloseStatement(c_, statement_);
    if (c_ && !mine_) LeaveTableWorkspace(c_);
    if (c_ && mine_) DisconnectServer(c_, false);
  }

  bool Run() {
    std::string query;
    const int size = GetMetadataValueSize(t_, LoadResString(kResLinkQueryKey));
    if (size > 0) {
      query.assign(static_cast<std::size_t>(size) + 1, '\0');
      GetTableMetadata(t_, LoadResString(kResLinkQueryKey), size + 1, query.data());
      query.resize(std::strlen(query.c_str()));
    }
    std::string owner, table;
    if (!QueryTable(query, &owner, &table)) return Refuse("its query does not read one server table");
    c_ = OpenLinkedTableConnection(t_, &mine_);
    if (!c_) return false;
    // A versioned table's edits go to its workspace.
    if (!EnterLinkedTableWorkspace(c_, t_)) return false;
    std::vector<std::string> keys;
    // A live table's rows are known by the key its server table had when it opened: its
    // rows go back by that key.
    if (std::string key; live_ && LiveServerColumnName(live_, LiveKeyColumn(live_), &key)) {
      keys.push_back(key);
    } else {
      if (!ReadServerTableKey(c_, owner, table, &keys)) return false;
      // The view of a versioned table has no key of its own: the versioning knows it.
      if (keys.empty() && owner.empty() && VersionedTableKeyColumn(c_, table, &key)) keys.push_back(key);
    }
    if (keys.size() != 1) return Refuse("its server table has no key of one column");
    // The columns go back under the names the server gave them (the local names are made
    // valid names: "na\"me" reads as na_me): a live table knows them from its opening, a
    // linked table from its link (one linked before the link kept them has its own names).
    serverNames_.assign(static_cast<std::size_t>(s_->fieldCount), std::string());
    for (int k = 0; k < s_->fieldCount; ++k) {
      std::string &n = serverNames_[static_cast<std::size_t>(k)];
      const bool known = live_ ? LiveServerColumnName(live_, k, &n) : LinkedServerColumnName(t_, s_->fields[k].name, &n);
      if (!known) n = s_->fields[k].name;
      if (StringsEqualNoCase(n.c_str(), keys[0].c_str())) key_ = k;
    }
    if (key_ < 0) return Refuse("the key column of its server table is not among its columns");
    std::string quoted;
    if (!owner.empty()) {
      if (!QuoteSqlIdentifier(c_, owner, &quoted)) return false;
      table_ = quoted + ".";
    }
    if (!QuoteSqlIdentifier(c_, table, &quoted)) return false;
    table_ += quoted;
    names_.resize(static_cast<std::size_t>(s_->fieldCount));
    for (int k = 0; k < s_->fieldCount; ++k)
      if (!QuoteSqlIdentifier(c_, serverNames_[static_cast<std::size_t>(k)], &names_[static_cast<std::size_t>(k)]))
        return false;

    std::vector<Edit> edits;
    // The objects of a table whose rows carry them go with the rows; a row whose object
    // alone changed is an update of its geometry. A linked copy's objects are those of
    // its server table, as the map catalog describes them.
    if (live_) {
      description_ = LiveServerObjects(s_);
    } else if (HasObjectStore(&s_->objects) && s_->objects.kind != kStoreBoundsOnly) {
      std::string run, stored;
      if (!PrepareLinkedQuery(c_, query, &linked_, &run, &stored)) return false;
      if (linked_.mappable) description_ = &linked_.objects;
      // The objects as read are compared with the server's, as the columns are.
      objectSlot_ = linked_.mappable;
    }
    objects_ = description_ != nullptr;
    if (HasObjectStore(&s_->objects)) ForEachEditEntry(GetEditStore(s_), CollectObjectEdit, &objectEdits_);
    if (!objects_ && !objectEdits_.empty()) {
      // Edited objects the server table cannot take would be lost by the save.
      PostError(4, kMsgObjectsNotKept, t_->name, nullptr);
      return false;
    }
    // A linked copy's edited rows, when no object changed alone, are taken from the edit
    // store as they are sent, in its order (that of the rows): a list of them all (12
    // bytes a row) is made only where the rows go one by one. Otherwise listed here.
    EditStore *store = GetEditStore(s_);
    const bool streamed = !live_ && objectEdits_.empty();
    if (!streamed) {
      edits.reserve(static_cast<std::size_t>(EditStoreEntryCount(store)));
      ForEachEditEntry(store, CollectEdit, &edits);
    }
    if (!objectEdits_.empty()) {
      std::set<std::uint32_t> listed;
      for (const Edit &e : edits) listed.insert(e.row);
      for (const auto &entry : objectEdits_)
        if (!listed.count(entry.first)) edits.push_back(Edit{entry.first, kEntryObjectWritten, -1});
    }
    if (live_ && description_ && description_->geometry.storage == kLiveGeometrySdoRelational &&
        !PrepareSdoSave())
      return false;
    // Row by row in the order of the table (a row's conflict is asked in that order).
    // (The edit store lists them in that order but for rows whose object alone changed.)
    const auto byRow = [](const Edit &a, const Edit &b) { return a.row < b.row; };
    if (!std::is_sorted(edits.begin(), edits.end(), byRow)) std::stable_sort(edits.begin(), edits.end(), byRow);
    // The save's own transaction would end the one a program began on the connection:
    // its work would be committed (or rolled back) with the table's rows.
    // (An Update of every row that this Commit followed at once ran the server's UPDATE
    // in a transaction left open for it: that transaction is the save's, and only its
    // COMMIT is left. A stop now, or a check of it that fails, makes it an Update apart.)
    LiveUpdate *pending = live_ ? ChangeLivePendingUpdate(live_) : nullptr;
    bool fused = pending && pending->fused && IsInServerTransaction(c_);
    if (pending && pending->fused && !fused) UnfuseLiveUpdate(c_, pending);
    if (fused && StopAsked()) return false;
    if (fused && !FinishFusedLiveUpdate(c_, pending)) fused = false;
    if (!fused && IsInServerTransaction(c_))
      return Refuse("its connection has a transaction open: commit or roll it back first");
    if (!fused && !ServerBeginTransaction(c_)) return false;
    bool ok = true;
    // An Update of every row goes first, as one statement: the rows it leaves to the
    // single rows' way join the edits.
    if (live_ && LivePendingUpdate(live_) && !fused) {
      ok = SendPendingUpdate(*LivePendingUpdate(live_), &edits);
      if (!std::is_sorted(edits.begin(), edits.end(), byRow)) std::stable_sort(edits.begin(), edits.end(), byRow);
    }
    // A linked copy whose only edit is an Update of every row the server computes alike:
    // one UPDATE of the rows no client changed since the copy read them, which stands for
    // every edit when it updates every row of the copy.
    bool failed = false;
    const bool whole = ok && !live_ && streamed && SendWholeUpdate(query, store, &failed);
    if (failed) ok = false;
    // On PostgreSQL the rows go in blocks: updated rows as one UPDATE per set of columns
    // that also checks each row is still as it was read (the rows it did not update, and
    // every other edit, go one by one below); the server's rows of a block of those read
    // by one statement, and their updates sent together. A linked copy's rows as read are
    // those of its files, read through one use of them for the whole save.
    // (An Update of every row that left no edits needs none of it: no catalog read.)
    const bool anyEdit = ok && !whole && (streamed ? EditStoreEntryCount(store) > 0 : !edits.empty());
    batched_ = anyEdit && IsPostgresConnection(c_) && !sdo_ && ReadColumnTypes();
    if (batched_ && !live_) {
      localRow_ = std::make_unique<RowBuffers>(s_);
      batched_ = ok = localOpen_ = OpenTableSource(s_, &s_->source, 1) != 0;
    }
    if (batched_) {
      std::vector<Edit> rest;
      std::size_t queued = 0;
      // Each edit queued for its batch (false: the save ends).
      std::function<bool(const Edit &)> queue = [&](const Edit &e) {
        // Reading the rows as they were takes a while for many edits: a stop is looked
        // for as they are read, not only once the block is sent.
        if (++queued % kStopLookRows == 0 && StopAsked()) {
          ok = false;
          return false;
        }
        if (!QueueChecked(e)) rest.push_back(e);
        return !(queuedRows_ >= kCheckedBlock && (!(ok = !StopAsked()) || !(ok = FlushChecked(&rest))));
      };
      if (streamed) {
        ForEachEditEntry(store, QueueEdit, &queue);
      } else {
        for (const Edit &e : edits)
          if (!queue(e)) break;
      }
      if (ok && StopAsked()) ok = false;
      if (ok) ok = FlushChecked(&rest);
      if (!std::is_sorted(rest.begin(), rest.end(), byRow)) std::stable_sort(rest.begin(), rest.end(), byRow);
      edits = std::move(rest);
    } else if (ok && streamed && !whole) {
      edits.reserve(static_cast<std::size_t>(EditStoreEntryCount(store)));
      ForEachEditEntry(store, CollectEdit, &edits);
    }
    for (std::size_t at = 0; ok && at < edits.size(); at += kSaveBlock) {
      if (StopAsked()) {
        ok = false;
        break;
      }
      const std::size_t end = std::min(edits.size(), at + kSaveBlock);
      if (batched_ && !(ok = PrefetchServerRows(edits, at, end))) break;
      for (std::size_t k = at; ok && k < end; ++k) ok = SaveRow(edits[k]);
      if (ok && pendingRows_ >= kUpdateBlock) ok = FlushUpdates();
    }
    if (ok) ok = FlushUpdates();
    DropPrefetched();
    // The last moment a stop takes the save back: once the server commits, the edits are
    // saved and the save goes to its end (the local copy takes them too).
    if (ok && !fused && StopAsked()) ok = false;
    // A linked copy's files take the edits before the COMMIT, through the save's journal,
    // and keep them once it is sent (the server's keys of new rows, and rows it settled,
    // are in the edits by now).
    if (ok && !held_ && !live_ && s_->dbmsLinked &&
        (s_->source.kind == kSourceKindNative || s_->source.kind == kSourceKindDbase) && GetEditStore(s_)) {
      // (The rows as read are all compared by now: the files' read use goes first.)
      if (localOpen_) ReleaseTableSource(&s_->source);
      localOpen_ = false;
      held_ = BeginHeldLocalSave(s_);
      if (!held_) ok = false;
    }
    // The copy's files hold the edits, to take effect once the server commits: a process
    // killed between that COMMIT and then leaves them with a note naming the server's
    // transaction, by which the next open learns whether the server kept the edits.
    if (ok && held_) {
      std::string note;
      const int made = MakeServerCommitNote(c_, &note);
      if (made == 0 || (made > 0 && !NoteHeldSaveServerCommit(held_, note.c_str()))) ok = false;
    }
    if (ok && (ok = ServerCommit(c_)) && live_) {
      EndLivePendingUpdate(live_);
      // The server holds the rows now: the live table numbers the new ones and reads
      // every row afresh.
      for (const auto &entry : deletedRows_) LiveRowDeleted(live_, entry);
      for (auto &entry : insertedKeys_) LiveRowInserted(live_, entry.first, entry.second);
      s_->source.rowCount += static_cast<std::int32_t>(insertedKeys_.size());
      LiveSaveDone(live_);
    }
    if (!ok) {
      // A stop says so, whatever statement it cut short.
      StopAsked();
      // A fused Update whose COMMIT failed stays the table's pending Update, made apart.
      if (fused && LivePendingUpdate(live_) == pending) UnfuseLiveUpdate(c_, pending);
      else ServerRollback(c_);
    }
    if (held_) {
      // The copy's files written while the server updated take effect once it committed.
      const bool kept = EndHeldLocalSave(held_, ok ? 1 : 0) != 0;
      held_ = nullptr;
      if (ok) result_ = kept ? kRemoteSavedWithLocalCopy : kRemoteSavedLocalBehind;
    }
    for (auto &entry : insertedKeys_) FreeValue(&entry.second);
    insertedKeys_.clear();
    return ok;
  }

  int Result() const { return result_; }

 private:
  // The user's break or a request to end the run (a server statement running then is
  // cancelled: its failure comes here too), before anything is committed.
  bool StopAsked() {
    if (!PollUserBreak()) return false;
    ClearErrors();
    PostError(4, kMsgOperationCancelled, nullptr, nullptr);
    return true;
  }

  bool Refuse(const char *why) {
    PostError(4, kMsgLinkNotSaveable, t_->name, why);
    return false;
  }

  std::string KeyCondition(const Value &key) {
    std::string literal;
    if (!SqlValueText(c_, key, &literal)) return "";
    return names_[static_cast<std::size_t>(key_)] + " = " + literal;
  }

  // The Update of every row of a live table: one UPDATE of the rows no other client changed
  // since the Update copied them. The others (changed or deleted meanwhile, or whose
  // version is not older than every transaction the snapshot saw running) become edits of
  // their own, from their copied values to those values updated, unless the row was edited
  // here since: that edit stands for it, from the copied values. Their values are compared
  // with the server's as any edit's are.
  bool SendPendingUpdate(const LiveUpdate &u, std::vector<Edit> *edits) {
    const std::string &keyName = names_[static_cast<std::size_t>(key_)];
    // A row version no transaction changed since the snapshot: one older than the first
    // transaction the snapshot saw running. (A version between that one and the last the
    // snapshot knew may be a subtransaction's, a savepoint of a transaction then running:
    // the snapshot lists running transactions, not their subtransactions, so such a
    // version tells nothing and its row goes the careful way below.) (The snapshot is the
    // session's setting that the copy's statement made. One the session lost meanwhile,
    // to a RESET ALL say, tells no row version: every row of the copy then goes the way of
    // single edits below, compared with the server's.) (Versions are told apart by 32-bit
    // transaction ids: a snapshot a billion transactions old or more takes none.)
    const std::string snapshot =
        "CAST(NULLIF(current_setting(" + u.snapshot + ", true), '') AS pg_snapshot)";
    const auto xid = [](const std::string &xid8) { return "((" + xid8 + "::text::bigint % 4294967296)::text)::xid"; };
    std::string sql = "UPDATE " + table_ + " SET " + u.setSql + " WHERE age(xmin) > (SELECT age(" +
                      xid("pg_snapshot_xmin(" + snapshot + ")") + ")) AND (SELECT pg_snapshot_xmax(" +
                      "pg_current_snapshot())::text::bigint - pg_snapshot_xmin(" + snapshot +
                      ")::text::bigint) < 1000000000";
    // Of the rows of the table's query then.
    if (!u.whole) sql += " AND " + keyName + " IN (SELECT " + keyName + " FROM " + u.copy + ")";
    ServerStatement *st = ServerExecute(c_, sql.c_str());
    if (!st) return false;
    const bool all = st->rowsChangedKnown && st->rowsChanged == u.rows;
    ServerCloseStatement(c_, st);
    if (all) return true;
    // The copy's rows that this transaction did not update.
    const std::string missed = "SELECT cv_rows.* FROM " + u.copy + " AS cv_rows WHERE NOT EXISTS (SELECT 1 FROM " +
                               table_ + " WHERE " + table_ + "." + keyName + " = cv_rows." + keyName + " AND " + table_ +
                               ".xmin::text::bigint = txid_current() % 4294967296)";
    st = ServerExecute(c_, missed.c_str());
    if (!st) return false;
    bool ok = true;
    std::vector<std::vector<Value>> rows;
    while (ok && ServerFetch(c_, st, -1) && !IsStatementAtEnd(st)) {
      std::vector<Value> row;
      ok = FetchedRowValues(st, &row);
      rows.push_back(std::move(row));
    }
    // (A fetch that fails posts an error; a warning posted before, by an edit of the
    // save that outgrew the undo, is no failure.)
    if (ok && GetErrorCode() && !OnlyWarningsPosted()) ok = false;
    ServerCloseStatement(c_, st);
    for (std::vector<Value> &row : rows) {
      double key = 0;
      const std::int32_t number =
          ok && ValueToDouble(&row[static_cast<std::size_t>(key_)], &key) ? LiveRowOfKey(live_, key) : 0;
      if (ok && number > 0 && GetRowEntryState(GetEditStore(s_), static_cast<std::uint32_t>(number))) {
        // A row edited here since was read with the Update's values, which the server does
        // not hold: its edit starts from the row as the Update found it, and is compared
        // with the server's from there.
        LiveKeepOriginalRow(live_, number, std::move(row));
      } else if (ok && number > 0) {
        RowBuffers now(s_);
        std::vector<Value> updated(row.size());
        for (std::size_t k = 0; ok && k < row.size(); ++k) ok = DuplicateValue(&updated[k], &row[k]) != 0;
        ok = ok && ApplyLiveUpdate(u, s_->fields, &updated);
        for (std::size_t k = 0; k < updated.size(); ++k) {
          if (ok) {
            FreeValue(&now.columns[k].value);
            now.columns[k].value = updated[k];
          } else {
            FreeValue(&updated[k]);
          }
        }
        ok = ok && ApplyRowEdit(s_, number, kEditWriteRow, now.columns.data(), nullptr);
        if (ok) {
          LiveKeepOriginalRow(live_, number, std::move(row));
          edits->push_back(Edit{static_cast<std::uint32_t>(number), kEntryRowWritten,
                                EditStoreRowLocation(GetEditStore(s_), static_cast<std::uint32_t>(number))});
        }
      }
      for (Value &v : row) FreeValue(&v);
    }
    return ok;
  }

  // Counts the rows an Update of every row wrote (any other edit: `other`).
  struct WrittenRows {
    std::int64_t written = 0;
    bool other = false;
  };
  static int CountWritten(std::uint32_t, std::uint8_t state, std::int32_t, void *context) {
    auto *n = static_cast<WrittenRows *>(context);
    if (state == kEntryRowWritten) ++n->written;
    else n->other = true;
    return n->other ? 0 : 1;
  }

  // The Update of every row of a linked copy of a whole table, the copy's only edit since
  // it was linked or refreshed, as one UPDATE of the server's rows whose versions are older
  // than the first transaction the copy's snapshot saw running: no client changed those
  // since the copy read them, and the Set computes from them what the copy computed. It
  // stands for the copy's edits only when it updated every row of the copy (every row
  // older than that snapshot is a row of the copy); otherwise it is taken back (true is
  // not answered) and the edits go as checked batches, each row compared with the
  // server's (*failed when the transaction could not begin again). The snapshot comes
  // from the copy's file: it is checked and bound, never part of the statement's text.
  bool SendWholeUpdate(const std::string &query, EditStore *store, bool *failed) {
    *failed = false;
    const std::vector<LiveUpdate::Assignment> *sets = LinkedCopyWholeUpdate(s_);
    if (!sets || !store || !IsPostgresConnection(c_) || objectSlot_ || !objectEdits_.empty() ||
        !LinkQueryReadsWholeTable(query))
      return false;
    const int size = GetMetadataValueSize(t_, LoadResString(kResLinkSnapshotKey));
    if (size <= 0) return false;
    std::string snapshot(static_cast<std::size_t>(size) + 1, '\0');
    if (GetTableMetadata(t_, LoadResString(kResLinkSnapshotKey), size + 1, snapshot.data()) <= 0) return false;
    snapshot.resize(std::strlen(snapshot.c_str()));
    if (!IsSnapshotText(snapshot)) return false;
    if (EditStoreEntryCount(store) <= 0) return false;
    // The columns set and read are the server's double precision columns, the key none.
    if (!ReadColumnTypes()) return false;
    for (const LiveUpdate::Assignment &set : *sets) {
      if (set.column == key_ || types_[static_cast<std::size_t>(set.column)] != "double precision") return false;
      for (const LiveUpdate::Term &term : set.terms)
        if (term.kind == LiveUpdate::Term::kColumn &&
            (term.column == key_ || types_[static_cast<std::size_t>(term.column)] != "double precision"))
          return false;
    }
    const auto xid = [](const std::string &xid8) { return "((" + xid8 + "::text::bigint % 4294967296)::text)::xid"; };
    // (Versions are told apart by 32-bit transaction ids: a snapshot a billion
    // transactions old or more takes none.)
    const std::string sql =
        "WITH cv_snapshot AS (SELECT CAST(CAST(? AS text) AS pg_snapshot) AS s) UPDATE " + table_ + " SET " +
        LiveUpdateSetSql(*sets, names_) + " WHERE age(xmin) > (SELECT age(" + xid("pg_snapshot_xmin(s)") +
        ") FROM cv_snapshot) AND (SELECT pg_snapshot_xmax(pg_current_snapshot())::text::bigint - "
        "pg_snapshot_xmin(s)::text::bigint FROM cv_snapshot) < 1000000000";
    // The save's first statement: taken back, the transaction begins again (nothing else
    // was sent in it).
    SavedErrors saved;
    SaveErrors(&saved);
    PreparedServerStatement update;
    const bool prepared = update.Prepare(c_, sql, {ServerParameter::Text(snapshot)});
    RestoreErrors(&saved);
    bool all = false, localFailed = false;
    if (prepared) {
      // The server's pass over the table takes as long as psql's UPDATE: a linked copy's
      // files take the edits meanwhile, on this thread, through the save's journal, which
      // holds them until the server commits (a stop or a failure on either side puts them
      // back). The statement runs on a thread of its own, which uses nothing but the
      // connection (this thread leaves it alone until the statement is over) and gives
      // back only whether it ran: what failed is posted here, afterwards.
      std::atomic<bool> over{false};
      bool ran = false;
      const auto runOnServer = [&update, &ran, &over] {
        ran = update.Run();
        over.store(true, std::memory_order_release);
      };
      std::thread server;
      try {
        server = std::thread(runOnServer);
      } catch (const std::system_error &) {
        runOnServer();  // no thread to be had: the two parts one after the other
      }
      // The rows the Update wrote, counted while the server works: the statement stands
      // for them only when it updated as many, and only when the store holds nothing else.
      WrittenRows rows;
      ForEachEditEntry(store, CountWritten, &rows);
      if (!rows.other && s_->dbmsLinked && (s_->source.kind == kSourceKindNative || s_->source.kind == kSourceKindDbase)) {
        held_ = BeginHeldLocalSave(s_);
        localFailed = !held_;
      }
      // The copy's files refusing the edits end the save: the server's work is not waited
      // for (a cancel asked before the statement reached the server is asked again).
      while (localFailed && !over.load(std::memory_order_acquire)) {
        CancelRunningServerCalls();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (server.joinable()) server.join();
      const ServerStatement *st = update.Statement();
      all = !localFailed && ran && !rows.other && rows.written > 0 && st->rowsChangedKnown &&
            st->rowsChanged == rows.written;
    }
    update.Close();
    if (held_ && !all) {
      // The copy's files go back as they were; the rows go the careful way below, and the
      // files take the edits once the server committed them.
      const bool back = EndHeldLocalSave(held_, 0) != 0;
      held_ = nullptr;
      if (!back) localFailed = true;
    }
    if (localFailed) {
      // What the copy's files said stands: the save ends here, nothing kept anywhere.
      *failed = true;
      return false;
    }
    if (!all) {
      ServerRollback(c_);
      *failed = !ServerBeginTransaction(c_);
    }
    return all;
  }

  // Runs a statement that returns no rows (prepared, with its values bound, when it has
  // parameters).
  bool Execute(const std::string &sql, const std::vector<ServerParameter> &parameters = {}) {
    ServerStatement *st = parameters.empty() ? ServerExecute(c_, sql.c_str()) : ServerExecuteBound(c_, sql, parameters);
    if (!st) return false;
    ServerCloseStatement(c_, st);
    return true;
  }

  // The server's row of that key into `server` (false: no such row any more).
  bool ReadServerRow(const Value &key, RowBuffers *server, bool *found) {
    if (prefetching_) {
      // The block's rows were read: a key without one has no row on the server.
      std::string literal;
      if (!SqlValueText(c_, key, &literal)) return false;
      auto it = prefetched_.find(literal);
      *found = it != prefetched_.end();
      for (int k = 0; *found && k < s_->fieldCount; ++k) {
        FieldDef &column = server->columns[static_cast<std::size_t>(k)];
        FreeValue(&column.value);
        if (!DuplicateValue(&column.value, &it->second[static_cast<std::size_t>(k)])) return false;
      }
      return true;
    }
    std::string sql = "SELECT ";
    for (std::size_t k = 0; k < names_.size(); ++k) sql += (k ? ", " : "") + names_[k];
    sql += " FROM " + table_ + " WHERE " + KeyCondition(key);
    statement_ = ServerExecute(c_, sql.c_str());
    if (!statement_) return false;
    // A fetch past the last row succeeds too: the row is there only when the statement
    // did not end.
    bool ok = ServerFetch(c_, statement_, -1);
    *found = ok && !IsStatementAtEnd(statement_);
    if (*found) {
      for (int k = 0; ok && k < s_->fieldCount; ++k) {
        Value v{};
        ok = GetFetchedColumnValue(c_, statement_, &v, k + 1);
        FieldDef &column = server->columns[static_cast<std::size_t>(k)];
        Value converted{};
        if (ok) ok = ToColumnTag(v, column.value.tag, &converted);
        FreeValue(&v);
        if (ok) {
          FreeValue(&column.value);
          column.value = converted;
        }
      }
    }
    ServerCloseStatement(c_, statement_);
    statement_ = nullptr;
    return ok;
  }

  // "column = value" of the row's edited object ("" when its object was not edited).
  bool ObjectSet(std::uint32_t row, std::string *set, std::vector<ServerParameter> *parameters) {
    set->clear();
    auto it = objectEdits_.find(row);
    if (it == objectEdits_.end()) return true;
    return ServerObjectSqlSet(*description_, s_, row, it->second == kEntryObjectWritten, set, parameters);
  }

  // A relational SDO layer keeps its objects in rows of its geometry table, written in the
  // save's transaction beside the table's rows. Every edited object is checked before
  // anything is written.
  bool PrepareSdoSave() {
    sdo_ = std::make_unique<SdoRelationalSave>(c_, description_->sdo, description_->cs, t_->name);
    for (const auto &entry : objectEdits_) {
      if (entry.second != kEntryObjectWritten) continue;
      ObjectHandle h = nullptr;
      const bool ok = EditedRowObject(s_, entry.first, true, &h) && sdo_->CheckObject(h);
      FreeObject(&h);
      if (!ok) return false;
    }
    return true;
  }

  // The row's edited object (if it was edited) into the layer's geometry rows; `fresh` for
  // a row just inserted.
  bool SaveSdoObject(std::uint32_t row, const Value &key, bool fresh) {
    auto it = objectEdits_.find(row);
    if (it == objectEdits_.end()) return true;
    ObjectHandle h = nullptr;
    const bool ok = EditedRowObject(s_, row, it->second == kEntryObjectWritten, &h) &&
                    sdo_->WriteRow(KeyCondition(key), h, fresh);
    FreeObject(&h);
    return ok;
  }

  bool SaveObjectOnly(const Edit &e) {
    if (sdo_) {
      Value key{};
      const bool ok = LiveRowKey(live_, static_cast<std::int32_t>(e.row), &key) && SaveSdoObject(e.row, key, false);
      FreeValue(&key);
      return ok;
    }
    std::string set;
    std::vector<ServerParameter> parameters;
    Value key{};
    bool ok = ObjectSet(e.row, &set, &parameters) && LiveRowKey(live_, static_cast<std::int32_t>(e.row), &key);
    if (ok && !set.empty())
      ok = Execute("UPDATE " + table_ + " SET " + set + " WHERE " + KeyCondition(key), parameters);
    FreeValue(&key);
    return ok;
  }

  // The three objects of a row of a linked copy: as read (the copy's saved object), as
  // edited here, and as the server holds it now; each also as text, to compare them.
  struct RowObjects {
    ObjectHandle before = nullptr, now = nullptr, server = nullptr;
    std::string beforeText, nowText, serverText;
    ~RowObjects() {
      FreeObject(&before);
      FreeObject(&now);
      FreeObject(&server);
    }
  };

  std::string ObjectText(const ObjectRecord *o) {
    if (!o || o->type == kObjNone) return "NULL";
    std::string wkt;
    ObjectToWkt(o, &description_->cs, &wkt);
    return wkt;
  }

  // The object of the row as the copy's files hold it (null when it has none).
  // The store's files are opened for the read (no row of the table may have been read yet
  // in this session: a copy just made, or a file just opened).
  bool SavedObject(std::uint32_t row, ObjectHandle *out) {
    *out = nullptr;
    if (!BeginObjectStoreUse(&s_->objects, 1)) return false;
    ObjectReadSession session;
    if (!BeginObjectRead(&session, &s_->objects)) {
      EndObjectStoreUse(&s_->objects);
      return false;
    }
    ObjectRecord *o = nullptr;
    bool ok = NewObject(out, &o, kObjPoint, 0) != 0;
    if (ok && ReadObjectOfRow(&session, row, 1, o) != 1) FreeObject(out);
    EndObjectRead(&session);
    EndObjectStoreUse(&s_->objects);
    return ok;
  }

  bool ReadRowObjects(const Edit &e, bool deleted, const Value &key, bool found, RowObjects *o) {
    if (!SavedObject(e.row, &o->before)) return false;
    auto edit = objectEdits_.find(e.row);
    if (!deleted) {
      if (edit != objectEdits_.end()) {
        if (!EditedRowObject(s_, e.row, edit->second == kEntryObjectWritten, &o->now)) return false;
      } else if (o->before) {
        o->now = DuplicateObject(o->before);
        if (!o->now) return false;
      }
    }
    bool serverFound = false;
    if (found && !ReadServerRowObject(c_, linked_, table_, KeyCondition(key), &o->server, &serverFound)) return false;
    o->beforeText = ObjectText(o->before);
    o->nowText = ObjectText(o->now);
    o->serverText = ObjectText(o->server);
    return true;
  }

  // The object's state: whether it changed here, on the server, or on both sides.
  int CompareObjects(const RowObjects &o, bool deleted, bool found, int *state) {
    *state = kConflictUnchanged;
    if (deleted || o.nowText != o.beforeText) *state = kConflictLocal;
    if (found && o.serverText == o.beforeText) return 0;
    *state = *state == kConflictLocal ? kConflictBoth : kConflictServer;
    return 1;
  }

  // What the conflict dialog shows of an object: its kind, and a point's position.
  ConflictObject DescribeObjects(const RowObjects &o, bool deleted, bool found) {
    auto describe = [&](const ObjectRecord *object) -> std::string {
      if (!object || object->type == kObjNone) return "NULL";
      char name[64] = "";
      GetObjectTypeName(object, name, 51);
      std::string text = name;
      if (object->type == kObjPoint) {
        const IntPoint at{object->u.point.x, object->u.point.y};
        DblPoint p{0, 0};
        IntPointsToCoords(&at, &p, &description_->cs, 1);
        char position[80];
        std::snprintf(position, sizeof position, ": (%.8f, %.8f)", p.x, p.y);
        text += position;
      }
      return text;
    };
    ConflictObject c;
    c.oldText = describe(o.before);
    c.hasNew = !deleted;
    c.hasServer = found;
    if (c.hasNew) c.newText = describe(o.now);
    if (c.hasServer) c.serverText = describe(o.server);
    return c;
  }

  // The local row takes the server's object (or loses its own).
  bool TakeServerObject(const Edit &e, const RowObjects &o) {
    if (o.server && o.server->type != kObjNone) {
      o.server->rowId = e.row;
      return ApplyRowEdit(s_, static_cast<std::int32_t>(e.row), kEditStoreObject, nullptr, o.server) != 0;
    }
    return !o.before || ApplyRowEdit(s_, static_cast<std::int32_t>(e.row), kEditDeleteObject, nullptr, nullptr) != 0;
  }

  bool SaveRow(const Edit &e) {
    const bool objectOnly = e.state == kEntryObjectWritten && e.location < 0;
    if (objectOnly && !objectSlot_) return SaveObjectOnly(e);
    RowBuffers now(s_), before(s_), server(s_);
    const bool deleted = e.state == kEntryRowDeleted;
    if (!deleted && !objectOnly && !LoadEditStoreValues(GetEditStore(s_), e.location, now.columns.data())) return false;
    if (e.state == kEntryRowAppended)
      return Insert(e, &now) && (!sdo_ || SaveSdoObject(e.row, now.columns[static_cast<std::size_t>(key_)].value, true));
    bool found = false;
    if (live_) {
      // The row as it was read from the server before the edit; a row this program never
      // read was changed without being seen: the server's row is where it starts from.
      if (!LiveOriginalRow(live_, static_cast<std::int32_t>(e.row), before.columns.data())) {
        Value key{};
        bool ok = LiveRowKey(live_, static_cast<std::int32_t>(e.row), &key) && ReadServerRow(key, &before, &found);
        FreeValue(&key);
        if (!ok) return false;
        if (!found) return deleted;  // gone on both sides
      }
    } else {
      // The row as it was read: the local file's row (and, for an edit of its object
      // alone, the row as it stays).
      if (!OpenTableSource(s_, &s_->source, 1)) return false;
      bool read = ReadSourceRecord(&s_->source, before.columns.data(), static_cast<std::int32_t>(e.row)) != 0;
      if (read && objectOnly) read = ReadSourceRecord(&s_->source, now.columns.data(), static_cast<std::int32_t>(e.row)) != 0;
      ReleaseTableSource(&s_->source);
      if (!read) return false;
    }
    const Value &key = before.columns[static_cast<std::size_t>(key_)].value;
    if (!ReadServerRow(key, &server, &found)) return false;
    const int count = s_->fieldCount;
    const int slots = count + (objectSlot_ ? 1 : 0);
    std::vector<int> decisions(static_cast<std::size_t>(slots));
    int changed = CompareServerRow(before.columns.data(), deleted ? nullptr : now.columns.data(),
                                   found ? server.columns.data() : nullptr, decisions.data(), count);
    RowObjects objects;
    if (objectSlot_) {
      if (!ReadRowObjects(e, deleted, key, found, &objects)) return false;
      changed += CompareObjects(objects, deleted, found, &decisions[static_cast<std::size_t>(count)]);
    }
    // A row deleted here that the server no longer has leaves nothing to settle: the delete
    // goes as any other (it finds no row), whatever the mode.
    if (deleted && !found) changed = 0;
    // What the server changed, before the states become decisions: a row deleted here
    // keeps the server's state when every such thing is decided for the server.
    std::vector<bool> serverChanged(static_cast<std::size_t>(slots));
    for (int k = 0; k < slots; ++k) {
      const int state = decisions[static_cast<std::size_t>(k)];
      serverChanged[static_cast<std::size_t>(k)] = state == kConflictServer || state == kConflictBoth;
    }
    if (changed == 0) {
      MapColumnStatesByMode(kCollisionMine, decisions.data(), slots);
    } else if (mode_ == kCollisionMine || mode_ == kCollisionTheirs) {
      MapColumnStatesByMode(mode_, decisions.data(), slots);
      // A row the server lost goes back whole when the local values win.
      if (mode_ == kCollisionMine && !found)
        for (int &decision : decisions)
          if (decision == kDecisionServer) decision = kDecisionLocal;
    } else if (mode_ == kCollisionAsk) {
      // Another client changed or deleted the row since it was read: the user settles it.
      const ConflictObject shown = objectSlot_ ? DescribeObjects(objects, deleted, found) : ConflictObject{};
      const int answer = RunConflictDialog(before.columns.data(), deleted ? nullptr : now.columns.data(),
                                           found ? server.columns.data() : nullptr, decisions.data(), count, key_,
                                           objectSlot_ ? &shown : nullptr);
      if (answer == 3 || answer == 4) mode_ = answer;  // for the remaining rows too
      if (answer != 1 && answer != 3 && answer != 4) {
        PostError(4, kMsgCollision, t_->name, nullptr);
        return false;
      }
    } else {
      ClearErrors();
      PostError(4, kMsgCollision, t_->name, nullptr);
      return false;
    }
    bool keepsServer = false, sendsLocal = false, serversStand = changed > 0;
    for (int k = 0; k < slots; ++k) {
      keepsServer |= decisions[static_cast<std::size_t>(k)] == kDecisionServer;
      sendsLocal |= decisions[static_cast<std::size_t>(k)] == kDecisionLocal;
      if (serverChanged[static_cast<std::size_t>(k)]) serversStand &= decisions[static_cast<std::size_t>(k)] == kDecisionServer;
    }
    // A delete has no values of its own: the columns the server left as read say nothing
    // for it, and the other client's change is not deleted unless the local side was chosen.
    if (deleted && found && serversStand) return TakeTheirs(e, found, &server);
    if (deleted || !found) {
      // One side has no row: either the local change stands or the server's state does.
      if (keepsServer && !sendsLocal) return TakeTheirs(e, found, &server);
      if (deleted)
        return (!sdo_ || sdo_->RemoveRow(KeyCondition(key))) &&
               Execute("DELETE FROM " + table_ + " WHERE " + KeyCondition(key)) && Deleted(e);
      // A row the server lost comes back; its object replaces whatever rows its id kept.
      return Insert(e, &now, objectSlot_ ? &objects : nullptr) &&
             (!sdo_ || SaveSdoObject(e.row, now.columns[static_cast<std::size_t>(key_)].value, false));
    }
    std::string set;
    std::vector<int> setColumns;
    std::vector<std::string> setValues;
    for (int k = 0; k < count; ++k) {
      FieldDef &column = now.columns[static_cast<std::size_t>(k)];
      const int decision = decisions[static_cast<std::size_t>(k)];
      if (decision == kDecisionServer) {
        // The copy takes the server's value.
        FreeValue(&column.value);
        if (!DuplicateValue(&column.value, &server.columns[static_cast<std::size_t>(k)].value)) return false;
        continue;
      }
      if (decision != kDecisionLocal) continue;
      std::string literal;
      if (!SqlValueText(c_, column.value, &literal)) return Refuse("a column's type cannot be sent");
      set += (set.empty() ? "" : ", ") + names_[static_cast<std::size_t>(k)] + " = " + literal;
      setColumns.push_back(k);
      setValues.push_back(literal);
    }
    const bool columnsOnly = !set.empty();
    std::vector<ServerParameter> parameters;
    bool takeServerObject = false;
    if (objectSlot_) {
      // The object as decided: the local one sent, or the server's kept by the copy.
      const int decision = decisions[static_cast<std::size_t>(count)];
      takeServerObject = decision == kDecisionServer;
      if (decision == kDecisionLocal) {
        std::vector<std::string> columns, values;
        if (!ServerObjectSqlParts(*description_, objects.now, &columns, &values, &parameters)) return false;
        for (std::size_t k = 0; k < columns.size(); ++k)
          set += (set.empty() ? "" : ", ") + columns[k] + " = " + values[k];
      }
    } else if (objects_ && !sdo_) {
      std::string objectSet;
      if (!ObjectSet(e.row, &objectSet, &parameters)) return false;
      if (!objectSet.empty()) set += (set.empty() ? "" : ", ") + objectSet;
    }
    const bool queued = batched_ && columnsOnly && parameters.empty() &&
                        set.size() == SetLength(setColumns, setValues) && QueueUpdate(key, setColumns, now);
    if (!queued && !set.empty() &&
        !Execute("UPDATE " + table_ + " SET " + set + " WHERE " + KeyCondition(key), parameters))
      return false;
    if (sdo_ && !SaveSdoObject(e.row, now.columns[static_cast<std::size_t>(key_)].value, false)) return false;
    bool columnFromServer = false;
    for (int k = 0; k < count; ++k) columnFromServer |= decisions[static_cast<std::size_t>(k)] == kDecisionServer;
    if (columnFromServer &&
        !ApplyRowEdit(s_, static_cast<std::int32_t>(e.row), kEditWriteRow, now.columns.data(), nullptr))
      return false;
    if (takeServerObject && !TakeServerObject(e, objects)) return false;
    return true;
  }

  // The server's state of the row stands. A row the server deleted goes from the copy too;
  // a row deleted here that the server still has cannot come back into the copy.
  bool TakeTheirs(const Edit &e, bool found, RowBuffers *) {
    if (!found) {
      if (live_) return Deleted(e);
      return ApplyRowEdit(s_, static_cast<std::int32_t>(e.row), kEditDeleteRow, nullptr, nullptr) != 0;
    }
    PostError(4, kMsgLinkNotSaveable, t_->name, "a row deleted here cannot take the server's values back");
    return false;
  }

  // A new row, or one the server lost that the copy still has (its object given then:
  // the row goes back with the object it has here).
  bool Insert(const Edit &e, RowBuffers *now, const RowObjects *rowObjects = nullptr) {
    Value &key = now->columns[static_cast<std::size_t>(key_)].value;
    // A row brings its own key when it has one: a number other than 0, or a text that is
    // not blank (a text key given is never dropped for one the server would make).
    bool ownKey = false;
    if (IsStringTag(key.tag)) {
      const char *text = GetValueString(&key);
      const int length = text ? ValueStringLength(&key) : 0;
      for (int k = 0; k < length && !ownKey; ++k) ownKey = text[k] != ' ' && text[k] != '\0';
    } else {
      double given = 0;
      ownKey = ValueToDouble(&key, &given) && given != 0;
    }
    std::string names, values;
    for (int k = 0; k < s_->fieldCount; ++k) {
      if (k == key_ && !ownKey) continue;  // the server generates it
      std::string literal;
      if (!SqlValueText(c_, now->columns[static_cast<std::size_t>(k)].value, &literal))
        return Refuse("a column's type cannot be sent");
      names += (names.empty() ? "" : ", ") + names_[static_cast<std::size_t>(k)];
      values += (values.empty() ? "" : ", ") + literal;
    }
    std::vector<ServerParameter> parameters;
    if (rowObjects) {
      std::vector<std::string> objectNames, objectValues;
      if (!ServerObjectSqlParts(*description_, rowObjects->now, &objectNames, &objectValues, &parameters)) return false;
      for (std::size_t k = 0; k < objectNames.size(); ++k) {
        names += (names.empty() ? "" : ", ") + objectNames[k];
        values += (values.empty() ? "" : ", ") + objectValues[k];
      }
    } else if (objects_ && !sdo_ && objectEdits_.count(e.row)) {
      std::string objectNames, objectValues;
      if (!ServerObjectSqlValues(*description_, s_, e.row, objectEdits_[e.row] == kEntryObjectWritten, &objectNames,
                                 &objectValues, &parameters))
        return false;
      if (!objectNames.empty()) {
        names += (names.empty() ? "" : ", ") + objectNames;
        values += (values.empty() ? "" : ", ") + objectValues;
      }
    }
    std::string sql = "INSERT INTO " + table_ + " (" + names + ") VALUES (" + values + ")";
    if (ownKey) return Execute(sql, parameters) && Inserted(e, key);
    // The key the server gave the row, read back in the same statement where the server
    // can, else by the connection's last insert id: never guessed from the keys the table
    // holds, which other clients' rows and descending sequences make wrong.
    Value generated{};
    bool ok = false;
    if (StringsEqualNoCaseN(c_->dbmsName, "Oracle", 6)) {
      // Oracle returns the key its trigger or sequence gave into a bound output.
      ok = InsertReturningInto(sql, &parameters, key.tag, &generated);
    } else {
      if (IsSqliteConnection(c_)) {
        if (!Execute(sql, parameters)) return false;
        sql = "SELECT last_insert_rowid()";
        parameters.clear();
      } else {
        sql += " RETURNING " + names_[static_cast<std::size_t>(key_)];
      }
      statement_ = parameters.empty() ? ServerExecute(c_, sql.c_str()) : ServerExecuteBound(c_, sql, parameters);
      if (!statement_) return false;
      ok = ServerFetch(c_, statement_, -1) && !IsStatementAtEnd(statement_) &&
           GetFetchedColumnValue(c_, statement_, &generated, 1);
      if (!ok && !GetErrorCode()) PostServerError(c_);
      ServerCloseStatement(c_, statement_);
      statement_ = nullptr;
    }
    if (ok) {
      Value converted{};
      ok = ToColumnTag(generated, key.tag, &converted);
      if (ok) {
        FreeValue(&key);
        key = converted;
        ok = Inserted(e, key) &&
             ApplyRowEdit(s_, static_cast<std::int32_t>(e.row), kEditWriteRow, now->columns.data(), nullptr) != 0;
      }
    }
    FreeValue(&generated);
    return ok;
  }

  // INSERT ... RETURNING key INTO ?: the key comes back in an output parameter of the key's
  // kind (a text for text keys, and for 64-bit keys, which a double would round).
  bool InsertReturningInto(std::string sql, std::vector<ServerParameter> *parameters, std::uint8_t tag,
                           Value *generated) {
    const bool asText = !IsNumberTag(tag) || tag == kTagLargeInt;
    const int width = s_->fields[key_].width;
    parameters->push_back(asText ? ServerParameter::TextOut(tag == kTagLargeInt ? 40 : std::max(width, 1))
                                 : ServerParameter::NumberOut());
    sql += " RETURNING " + names_[static_cast<std::size_t>(key_)] + " INTO ?";
    ServerStatement *st = ServerExecuteBound(c_, sql, parameters);
    if (!st) return false;
    ServerCloseStatement(c_, st);
    const ServerParameter &out = parameters->back();
    if (out.isNull) {
      PostError(4, kMsgNoGeneratedKey, t_->name, nullptr);
      return false;
    }
    if (asText) return MakeValue(generated, kTagChar, out.text.c_str()) != 0;
    return MakeValue(generated, kTagFloat, out.number) != 0;
  }

  // The length of the SET list of those columns alone (to tell that nothing else, such as
  // an object, was added to it).
  std::size_t SetLength(const std::vector<int> &columns, const std::vector<std::string> &values) const {
    std::size_t n = 0;
    for (std::size_t k = 0; k < columns.size(); ++k)
      n += (k ? 2 : 0) + names_[static_cast<std::size_t>(columns[k])].size() + 3 + values[k].size();
    return n;
  }

  // The server's types of the table's columns (for the values of a batch of updates),
  // false when one is not known: the updates then go one by one. (The names as text: a
  // column of a catalog table would have the driver read that table's description.)
  bool ReadColumnTypes() {
    types_.clear();
    std::map<std::string, std::string> byName;
    if (!ReadServerColumnTypes(c_, table_, &byName)) return false;
    for (const std::string &n : serverNames_) {
      auto it = byName.find(n);
      if (it == byName.end()) return false;
      types_.push_back(it->second);
    }
    return true;
  }

  // The fetched row of a statement reading the table's columns in order, each value in its
  // column's type (one per column, those not read empty).
  bool FetchedRowValues(ServerStatement *st, std::vector<Value> *row) {
    row->assign(static_cast<std::size_t>(s_->fieldCount), Value{});
    bool ok = true;
    for (int k = 0; ok && k < s_->fieldCount; ++k) {
      Value v{};
      ok = GetFetchedColumnValue(c_, st, &v, k + 1) &&
           ToColumnTag(v, static_cast<std::uint8_t>(s_->fields[k].type), &(*row)[static_cast<std::size_t>(k)]);
      FreeValue(&v);
    }
    return ok;
  }

  // The server's rows of the block's updated and deleted rows, by the literal of their key.
  bool PrefetchServerRows(const std::vector<Edit> &edits, std::size_t from, std::size_t to) {
    DropPrefetched();
    std::string keys;
    for (std::size_t k = from; k < to; ++k) {
      if (edits[k].state == kEntryRowAppended) continue;
      const Value *read = OriginalValues(edits[k].row);
      std::string literal;
      if (read && SqlValueText(c_, read[key_], &literal)) keys += (keys.empty() ? "" : ", ") + literal;
    }
    if (keys.empty()) return true;
    std::string sql = "SELECT ";
    for (std::size_t k = 0; k < names_.size(); ++k) sql += (k ? ", " : "") + names_[k];
    sql += " FROM " + table_ + " WHERE " + names_[static_cast<std::size_t>(key_)];
    // PostgreSQL reads a long list of keys faster as one array of the key's type.
    if (batched_ && keys.find_first_not_of("0123456789.-+e, ") == std::string::npos)
      sql += " = ANY (CAST('{" + keys + "}' AS " + types_[static_cast<std::size_t>(key_)] + "[]))";
    else
      sql += " IN (" + keys + ")";
    ServerStatement *st = ServerExecute(c_, sql.c_str());
    if (!st) return false;
    bool ok = true;
    while (ok && ServerFetch(c_, st, -1) && !IsStatementAtEnd(st)) {
      std::vector<Value> row;
      ok = FetchedRowValues(st, &row);
      std::string literal;
      if (ok) ok = SqlValueText(c_, row[static_cast<std::size_t>(key_)], &literal);
      if (ok) {
        auto &slot = prefetched_[literal];
        for (Value &v : slot) FreeValue(&v);
        slot = std::move(row);
      } else {
        for (Value &v : row) FreeValue(&v);
      }
    }
    ServerCloseStatement(c_, st);
    prefetching_ = ok;
    return ok;
  }

  void DropPrefetched() {
    for (auto &entry : prefetched_)
      for (Value &v : entry.second) FreeValue(&v);
    prefetched_.clear();
    prefetching_ = false;
  }

  // An updated row whose original is known, kept for the checked batch of the columns it
  // changed: false when it goes the way of single rows.
  bool QueueChecked(const Edit &e) {
    if (e.state != kEntryRowWritten || e.location < 0 || objectSlot_ || objectEdits_.count(e.row)) return false;
    // The row as read and as edited, where the live table (or the copy's files) and the
    // edits keep them.
    const Value *before = OriginalValues(e.row);
    const Value *now = EditStoreValues(GetEditStore(s_), e.location);
    if (!before || !now) return false;
    // The columns changed here: the server's side is checked by the batch's statement.
    const int count = s_->fieldCount;
    queuedStates_.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
      queuedStates_[static_cast<std::size_t>(k)] = SameColumnValue(before[k], now[k]) ? kConflictUnchanged : kConflictLocal;
    std::string &signature = queuedSignature_;
    signature.clear();
    for (int k = 0; k < count; ++k)
      if (queuedStates_[static_cast<std::size_t>(k)] == kConflictLocal) (signature += std::to_string(k)) += ',';
    // Nothing of the row changed. A linked copy's row still meets a change another client
    // made meanwhile, as a row saved alone does: its batch only checks its rows.
    if (signature.empty() && live_) return true;
    const Value &keyValue = before[key_];
    auto found = checked_.find(signature);
    const bool made = found == checked_.end();
    CheckedBatch &b = made ? checked_[signature] : found->second;
    if (made) {
      for (int k = 0; k < count; ++k)
        if (queuedStates_[static_cast<std::size_t>(k)] == kConflictLocal) b.columns.push_back(k);
      b.arrays.resize(b.columns.size() + static_cast<std::size_t>(count));
    }
    // The key, the new values, then every column as read but the key (whose value is the
    // row's key itself), each appended to its array; a value an array cannot carry takes
    // the row's values out again, and the row goes the way of single rows.
    std::string &element = queuedElement_;
    element.clear();
    if (!AppendArrayElement(keyValue, &element) || element == "NULL") {
      if (b.edits.empty()) checked_.erase(signature);
      return false;
    }
    std::vector<std::size_t> &sizes = queuedSizes_;
    sizes.clear();
    auto append = [&](std::size_t at, const Value &v) {
      std::string &array = b.arrays[at];
      sizes.push_back(array.size());
      if (!array.empty()) array += ',';
      return AppendArrayElement(v, &array);
    };
    sizes.push_back(b.arrays[0].size());
    if (!b.arrays[0].empty()) b.arrays[0] += ',';
    b.arrays[0] += element;
    bool ok = true;
    std::size_t at = 1;
    for (std::size_t k = 0; ok && k < b.columns.size(); ++k)
      ok = append(at++, now[b.columns[k]]);
    for (int k = 0; ok && k < count; ++k)
      if (k != key_) ok = append(at++, before[k]);
    if (!ok) {
      for (std::size_t k = 0; k < sizes.size(); ++k) b.arrays[k].resize(sizes[k]);
      if (b.edits.empty()) checked_.erase(signature);
      return false;
    }
    b.edits.push_back(e);
    ++queuedRows_;
    return true;
  }

  // The row's values as read: those the live table kept, or the row of the copy's files
  // (valid until the next call). Null when they are not known.
  const Value *OriginalValues(std::uint32_t row) {
    if (live_) return LiveOriginalValues(live_, static_cast<std::int32_t>(row));
    if (!localOpen_) return nullptr;
    localRow_->Clear();
    if (!ReadSourceRecord(&s_->source, localRow_->columns.data(), static_cast<std::int32_t>(row))) return nullptr;
    localValues_.resize(localRow_->columns.size());
    for (std::size_t k = 0; k < localValues_.size(); ++k) localValues_[k] = localRow_->columns[k].value;
    return localValues_.data();
  }

  // Each checked batch as one UPDATE of the rows the server still holds as they were
  // read; the rows it did not update (changed or deleted on the server meanwhile) are
  // added to `rest`.
  bool FlushChecked(std::vector<Edit> *rest) {
    const int count = s_->fieldCount;
    if (!checked_.empty() && !keyLookups_) LookUpRowsByKey();
    for (auto &entry : checked_) {
      // Each batch's statement is long to build and to run: a stop asked meanwhile ends
      // the save before the next one.
      if (StopAsked()) return false;
      CheckedBatch &b = entry.second;
      const std::string key = table_ + "." + names_[static_cast<std::size_t>(key_)];
      // The arrays in order (the key's, the new values', every other column's as read),
      // each with the column whose type its elements have and the name of its elements.
      std::vector<std::pair<int, std::string>> arrayColumns = {{key_, "cv_key"}};
      std::string set, same;
      for (std::size_t k = 0; k < b.columns.size(); ++k) {
        const std::string value = "cv_v" + std::to_string(k);
        set += (k ? ", " : "") + names_[static_cast<std::size_t>(b.columns[k])] + " = cv_rows." + value;
        arrayColumns.emplace_back(b.columns[k], value);
      }
      for (int k = 0; k < count; ++k) {
        if (k == key_) continue;  // the key's own array stands for it
        const std::string old = "cv_o" + std::to_string(k);
        arrayColumns.emplace_back(k, old);
        same += " AND " + table_ + "." + names_[static_cast<std::size_t>(k)] + " IS NOT DISTINCT FROM cv_rows." + old;
      }
      auto typed = [&](const std::string &text, std::size_t at) {
        return "CAST(" + text + " AS " + types_[static_cast<std::size_t>(arrayColumns[at].first)] + "[])";
      };
      auto updateFrom = [&](const std::string &rows) {
        return "UPDATE " + table_ + " SET " + set + " FROM" + rows + " WHERE " + key + " = cv_rows.cv_key" + same;
      };
      // The batch's rows from its arrays, and the values bound to them (none when the
      // texts name settings or carry the arrays).
      std::string rows;
      std::vector<ServerParameter> values;
      std::size_t updated = 0;
      bool counted = false;
      if (counted_) {
        // One statement takes the arrays as bound values, updates the rows and answers how
        // many it updated: the arrays go once, in one exchange with the server.
        // Each array's text is let go once its braced copy is made: a batch's arrays are
        // copied again by the driver and by libpq, and were held four times over.
        for (std::string &array : b.arrays) {
          values.push_back(ServerParameter::Text(Braced(array)));
          std::string().swap(array);
        }
        std::string items;
        for (std::size_t at = 0; at < arrayColumns.size(); ++at)
          items += (at ? ", unnest(" : "unnest(") + typed("?", at) + ") AS " + arrayColumns[at].second;
        rows = " (SELECT " + items + ") AS cv_rows";
        // Rows edited without a change are not updated: the check below finds those the
        // server changed meanwhile.
        counted = b.columns.empty() ||
                  (rowCounts_ ? BoundUpdate(updateFrom(rows), values, &updated)
                              : CountedWithUpdate("WITH cv_updated AS (" + updateFrom(rows) +
                                                      " RETURNING 1) SELECT count(*) FROM cv_updated",
                                                  values, &updated));
        if (!counted) {
          // The arrays again, for the statements that name or carry them.
          for (std::size_t at = 0; at < b.arrays.size() && at < values.size(); ++at)
            b.arrays[at] = values[at].text.substr(1, values[at].text.size() - 2);
          values.clear();
        }
      }
      if (!counted) {
        // The arrays' texts go to the server as values of settings of the transaction,
        // bound as they are: the statements then name them instead of carrying them, and
        // neither the driver nor the server reads them as statement text.
        const bool bound = SetArrays(b.arrays);
        std::string arrays, names;
        for (std::size_t at = 0; at < arrayColumns.size(); ++at) {
          const std::string text = bound ? "current_setting('cv.array" + std::to_string(at) + "')"
                                         : QuoteSqlText(c_, "{" + b.arrays[at] + "}");
          arrays += (at ? ", " : "") + typed(text, at);
          names += (at ? ", " : "") + arrayColumns[at].second;
        }
        rows = " unnest(" + arrays + ") AS cv_rows (" + names + ")";
        if (!b.columns.empty() && !CountedUpdate(updateFrom(rows), &updated)) return false;
      }
      // Each key is the key of one row: when the server updated as many rows as the batch
      // holds, it updated every one of them and none needs looking at again.
      if (updated == b.edits.size()) {
        b.arrays.clear();
        continue;
      }
      // The rows the server does not hold as this save left them were not updated (they
      // changed or went on the server meanwhile): they go one by one.
      std::string expected;
      std::vector<bool> isSet(static_cast<std::size_t>(count), false);
      for (std::size_t k = 0; k < b.columns.size(); ++k) {
        isSet[static_cast<std::size_t>(b.columns[k])] = true;
        expected += " AND " + table_ + "." + names_[static_cast<std::size_t>(b.columns[k])] +
                    " IS NOT DISTINCT FROM cv_rows.cv_v" + std::to_string(k);
      }
      for (int k = 0; k < count; ++k)
        if (!isSet[static_cast<std::size_t>(k)] && k != key_)
          expected += " AND " + table_ + "." + names_[static_cast<std::size_t>(k)] + " IS NOT DISTINCT FROM cv_rows.cv_o" +
                      std::to_string(k);
      b.arrays.clear();
      const std::string check = "SELECT cv_rows.cv_key FROM" + rows + " WHERE NOT EXISTS (SELECT 1 FROM " + table_ +
                                " WHERE " + key + " = cv_rows.cv_key" + expected + ")";
      ServerStatement *st = values.empty() ? ServerExecute(c_, check.c_str()) : ServerExecuteBound(c_, check, values);
      if (!st) return false;
      std::set<std::string> missed;
      bool ok = true;
      while (ok && ServerFetch(c_, st, -1) && !IsStatementAtEnd(st)) {
        Value v{}, converted{};
        std::string literal;
        ok = GetFetchedColumnValue(c_, st, &v, 1) &&
             ToColumnTag(v, static_cast<std::uint8_t>(s_->fields[key_].type), &converted) &&
             SqlValueText(c_, converted, &literal);
        FreeValue(&v);
        FreeValue(&converted);
        if (ok) missed.insert(literal);
      }
      // (A fetch that fails posts an error; a warning posted before, by an edit of the
      // save that outgrew the undo, is no failure.)
      if (ok && GetErrorCode() && !OnlyWarningsPosted()) ok = false;
      ServerCloseStatement(c_, st);
      if (!ok) return false;
      for (const Edit &edit : b.edits) {
        // The row's key as read, written as the keys the server answered with are.
        const Value *read = OriginalValues(edit.row);
        std::string literal;
        if (!read || !SqlValueText(c_, read[key_], &literal)) return false;
        if (missed.count(literal)) rest->push_back(edit);
      }
    }
    checked_.clear();
    queuedRows_ = 0;
    return true;
  }

  // The server knows nothing of a batch's rows (its arrays have no statistics) and joins
  // them to the table by hashing the whole table, a pass over every row of it for each
  // batch (on 1M rows in batches of 50,000: 20 passes, each spilling its hash to disk,
  // most of the save's time). Where an index leads with the key column, each row of a
  // batch is found through it instead: the save's transaction has the server join that
  // way (hash and merge joins off for it alone; they come back when it ends). Where none
  // does, the server plans as before. Nothing is told when this fails: the batches then
  // run as planned.
  void LookUpRowsByKey() {
    keyLookups_ = true;
    const std::string sql =
        "SELECT set_config('enable_hashjoin', 'off', true), set_config('enable_mergejoin', 'off', true) WHERE "
        "EXISTS (SELECT 1 FROM pg_catalog.pg_index i JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND "
        "a.attnum = i.indkey[0] WHERE i.indrelid = CAST(" + QuoteSqlText(c_, table_) + " AS regclass) AND a.attname = " +
        QuoteSqlText(c_, serverNames_[static_cast<std::size_t>(key_)]) + " AND i.indisvalid AND i.indpred IS NULL)";
    SavedErrors saved;
    SaveErrors(&saved);
    ServerStatement *st = ServerExecute(c_, sql.c_str());
    if (st) {
      ServerFetch(c_, st, -1);
      ServerCloseStatement(c_, st);
    }
    RestoreErrors(&saved);
  }

  // Runs an UPDATE with its values bound, the number of rows it changed into *updated as
  // the driver tells it. False (no message, nothing changed) when it did not run, as for
  // CountedWithUpdate. A driver that does not tell the count leaves *updated 0 (the rows
  // are looked at again) and has the next batches counted by a WITH.
  bool BoundUpdate(const std::string &sql, const std::vector<ServerParameter> &values, std::size_t *updated) {
    *updated = 0;
    SavedErrors saved;
    SaveErrors(&saved);
    ServerStatement *st = ServerExecuteBound(c_, sql, values);
    RestoreErrors(&saved);
    if (!st) {
      counted_ = false;
      return false;
    }
    if (st->rowsChangedKnown && st->rowsChanged >= 0) *updated = static_cast<std::size_t>(st->rowsChanged);
    else rowCounts_ = false;
    ServerCloseStatement(c_, st);
    return true;
  }

  // Runs a WITH that updates rows and counts them (its values bound), the count into
  // *updated. False (no message, nothing changed) when it did not run: the server or the
  // driver does not take it, or the server refused the update, which the other forms
  // then meet again with the server's message. The other forms are used from then on.
  bool CountedWithUpdate(const std::string &sql, const std::vector<ServerParameter> &values, std::size_t *updated) {
    *updated = 0;
    SavedErrors saved;
    SaveErrors(&saved);
    ServerStatement *st = ServerExecuteBound(c_, sql, values);
    Value v{};
    double n = 0;
    const bool ok = st && ServerFetch(c_, st, -1) && !IsStatementAtEnd(st) && GetFetchedColumnValue(c_, st, &v, 1) &&
                    ValueToDouble(&v, &n) && n >= 0;
    FreeValue(&v);
    if (st) ServerCloseStatement(c_, st);
    RestoreErrors(&saved);
    if (ok) *updated = static_cast<std::size_t>(n);
    else counted_ = false;
    return ok;
  }

  // Each array's text, in braces, as the setting cv.array<n> of the transaction; false
  // (nothing set, no message) when the server or the driver does not take them.
  bool SetArrays(const std::vector<std::string> &arrays) {
    if (!settings_) return false;
    std::string sql = "SELECT ";
    std::vector<ServerParameter> values;
    for (std::size_t k = 0; k < arrays.size(); ++k) {
      // Each setting's length comes back, not its text: the arrays are not sent twice.
      sql += (k ? ", " : "") + std::string("length(set_config('cv.array") + std::to_string(k) + "', ?, true))";
      values.push_back(ServerParameter::Text(Braced(arrays[k])));
    }
    SavedErrors saved;
    SaveErrors(&saved);
    ServerStatement *st = ServerExecuteBound(c_, sql, values);
    bool ok = st && ServerFetch(c_, st, -1) && !IsStatementAtEnd(st);
    if (st) ServerCloseStatement(c_, st);
    RestoreErrors(&saved);
    settings_ = ok;
    return ok;
  }

  // Runs an UPDATE and gives the number of rows it changed. PostgreSQL counts them in a
  // block of its own language and leaves the count in a setting of the transaction that a
  // short query reads: an UPDATE's count is not handed on by the driver, and its keys sent
  // back would be read row by row. A server that cannot run the block (its language not
  // installed or not allowed) runs the UPDATE alone, and every row counts as not updated:
  // the rows are then looked at again.
  bool CountedUpdate(const std::string &update, std::size_t *updated) {
    *updated = 0;
    if (blocks_) {
      std::string tag = "$cv$";
      for (int n = 0; update.find(tag) != std::string::npos; ++n) tag = "$cv" + std::to_string(n) + "$";
      const std::string block = "DO " + tag + " DECLARE cv_n bigint; BEGIN " + update +
                                "; GET DIAGNOSTICS cv_n = ROW_COUNT; PERFORM set_config('cv.updated_rows', "
                                "cv_n::text, true); END " + tag;
      SavedErrors saved;
      SaveErrors(&saved);
      const bool ran = Execute(block);
      RestoreErrors(&saved);
      if (ran) {
        ServerStatement *st = ServerExecute(c_, "SELECT current_setting('cv.updated_rows')");
        if (!st) return false;
        Value v{};
        bool ok = ServerFetch(c_, st, -1) && !IsStatementAtEnd(st) && GetFetchedColumnValue(c_, st, &v, 1);
        if (ok && v.tag == kTagChar) *updated = static_cast<std::size_t>(std::strtoull(GetValueString(&v), nullptr, 10));
        FreeValue(&v);
        ServerCloseStatement(c_, st);
        return ok;
      }
      // Not run at all (the statement-level rollback undid it): the plain form from now on.
      blocks_ = false;
    }
    return Execute(update);
  }

  // A value as an element of a PostgreSQL array's text; false for one it cannot carry.
  static bool ArrayElement(const Value &v, std::string *out) {
    out->clear();
    return AppendArrayElement(v, out);
  }

  // The same, appended to *out.
  static bool AppendArrayElement(const Value &v, std::string *out) {
    char text[64];
    switch (v.tag) {
      case kTagChar:
      case kTagFixedChar:
      case kTagMemo: {
        // An empty text goes as a null, as a single value does.
        const char *t = GetValueString(&v);
        if (!t || !*t) {
          *out += "NULL";
          return true;
        }
        *out += '"';
        for (const char *run = t;; ++t) {
          if (*t && *t != '"' && *t != '\\') continue;
          out->append(run, static_cast<std::size_t>(t - run));
          if (!*t) break;
          *out += '\\';
          run = t;
        }
        *out += '"';
        return true;
      }
      case kTagInteger:
      case kTagSmallInt:
      case kTagLargeInt: {
        // Whole numbers as their digits (a 64-bit one whole, where a double would round it).
        std::int64_t n = 0;
        if (!ValueToInt64(&v, &n)) return false;
        const std::to_chars_result written = std::to_chars(text, text + sizeof text, n);
        out->append(text, written.ptr);
        return true;
      }
      case kTagFloat:
      case kTagDecimal: {
        double d = 0;
        if (!ValueToDouble(&v, &d)) return false;
        // The server's own spellings of the values no digits write (a null would be
        // another value).
        if (std::isnan(d)) *out += "NaN";
        else if (std::isinf(d)) *out += d > 0 ? "Infinity" : "-Infinity";
        else AppendSqlNumber(d, out);
        return true;
      }
      case kTagLogical: {
        std::int32_t b = 0;
        if (!ValueToLong(&v, &b)) return false;
        // Quoted: the driver would read "{t" opening the array as an escape of its own.
        *out += b ? "\"t\"" : "\"f\"";
        return true;
      }
      case kTagDate: {
        DateRec d{};
        if (!ValueToDate(&v, &d)) return false;
        if (d.month == 0 || d.day == 0) *out += "NULL";
        else std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day), *out += text;
        return true;
      }
      case kTagDateTime: {
        DateTimeRec d{};
        if (!ValueToDateTime(&v, &d)) return false;
        if (d.date.month == 0 || d.date.day == 0) {
          *out += "NULL";
          return true;
        }
        std::snprintf(text, sizeof text, "\"%04d-%02d-%02d %02d:%02d:%02d.%03d\"", d.date.year, d.date.month, d.date.day,
                      d.time.hour < 0 ? 0 : d.time.hour, d.time.minute, d.time.second, d.time.milliseconds);
        *out += text;
        return true;
      }
      case kTagTime: {
        TimeRec t{};
        if (!ValueToTime(&v, &t)) return false;
        if (t.hour < 0) *out += "NULL";
        else std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.milliseconds), *out += text;
        return true;
      }
      default:
        return false;
    }
  }

  // An update kept for the batch of its set of columns: the key and each value appended
  // to the array of its column.
  bool QueueUpdate(const Value &key, const std::vector<int> &columns, const RowBuffers &now) {
    std::vector<std::string> elements(columns.size() + 1);
    if (!ArrayElement(key, &elements[0]) || elements[0] == "NULL") return false;
    for (std::size_t k = 0; k < columns.size(); ++k)
      if (!ArrayElement(now.columns[static_cast<std::size_t>(columns[k])].value, &elements[k + 1])) return false;
    std::string signature;
    for (int k : columns) signature += std::to_string(k) + ",";
    Batch &b = batches_[signature];
    b.columns = columns;
    b.arrays.resize(columns.size() + 1);
    for (std::size_t k = 0; k < elements.size(); ++k)
      b.arrays[k] += (b.arrays[k].empty() ? "" : ",") + elements[k];
    ++b.rows;
    ++pendingRows_;
    return true;
  }

  // Each batch as one UPDATE joining the rows' keys and values, an array per column.
  bool FlushUpdates() {
    for (auto &entry : batches_) {
      Batch &b = entry.second;
      if (b.rows == 0) continue;
      auto array = [&](std::size_t at, int column) {
        return "CAST(" + QuoteSqlText(c_, "{" + b.arrays[at] + "}") + " AS " + types_[static_cast<std::size_t>(column)] +
               "[])";
      };
      std::string set, names = "cv_key", arrays = array(0, key_);
      for (std::size_t k = 0; k < b.columns.size(); ++k) {
        const std::string value = "cv_v" + std::to_string(k);
        set += (k ? ", " : "") + names_[static_cast<std::size_t>(b.columns[k])] + " = cv_rows." + value;
        names += ", " + value;
        arrays += ", " + array(k + 1, b.columns[k]);
      }
      const std::string sql = "UPDATE " + table_ + " SET " + set + " FROM unnest(" + arrays + ") AS cv_rows (" +
                              names + ") WHERE " + table_ + "." + names_[static_cast<std::size_t>(key_)] +
                              " = cv_rows.cv_key";
      b.arrays.clear();
      b.rows = 0;
      if (!Execute(sql)) return false;
    }
    batches_.clear();
    pendingRows_ = 0;
    return true;
  }

  // A live table learns of its deleted and new rows once the transaction commits.
  bool Deleted(const Edit &e) {
    if (live_) deletedRows_.push_back(static_cast<std::int32_t>(e.row));
    return true;
  }
  bool Inserted(const Edit &e, const Value &key) {
    if (!live_ || e.state != kEntryRowAppended) return true;
    Value copy{};
    if (!DuplicateValue(&copy, &key)) return false;
    insertedKeys_.emplace_back(static_cast<std::int32_t>(e.row), copy);
    return true;
  }
  static constexpr std::size_t kSaveBlock = 10000;    // rows whose server rows one statement reads
  static constexpr std::size_t kUpdateBlock = 100000;  // updates held before they are sent
  // Checked updates held before they are sent: a larger statement is read faster by the
  // server (one pass over the table for the whole batch) but holds its arrays longer, and
  // the driver reads its text through before the server has it, which no cancel stops (a
  // million rows' statement kept a stopped save going for seconds): a stop is looked for
  // between batches.
  static constexpr std::size_t kCheckedBlock = 50000;
  // Edits read between two looks for a stop.
  static constexpr std::size_t kStopLookRows = 2048;
  struct Batch {
    std::vector<int> columns;
    std::vector<std::string> arrays;  // the key's, then each column's elements
    std::size_t rows = 0;
  };
  struct CheckedBatch {
    std::vector<int> columns;
    std::vector<std::string> arrays;  // the key's, the new values', then every column's as read
    std::vector<Edit> edits;
  };
  std::map<std::string, CheckedBatch> checked_;
  std::size_t queuedRows_ = 0;  // the rows of checked_
  // A linked copy's row as its files hold it (OriginalValues), while the save uses them.
  std::unique_ptr<RowBuffers> localRow_;
  std::vector<Value> localValues_;
  bool localOpen_ = false;
  // QueueChecked's buffers, kept from row to row.
  std::vector<int> queuedStates_;
  std::vector<std::size_t> queuedSizes_;
  std::string queuedSignature_, queuedElement_;
  TableStorage *s_;
  TableRecord *t_;
  int mode_;
  std::vector<std::string> serverNames_, types_;
  bool batched_ = false, prefetching_ = false;
  bool counted_ = true;  // a batch's UPDATE runs with its values bound
  bool rowCounts_ = true;  // the driver tells how many rows an UPDATE changed
  bool blocks_ = true;  // an UPDATE's rows are counted in a block of the server's language
  bool settings_ = true;  // a batch's arrays go as settings of the transaction
  bool keyLookups_ = false;  // the server was asked to find a batch's rows by the key's index
  std::map<std::string, std::vector<Value>> prefetched_;
  std::map<std::string, Batch> batches_;
  std::size_t pendingRows_ = 0;
  bool objects_ = false;
  const ServerObjects *description_ = nullptr;
  LinkedObjects linked_;
  bool objectSlot_ = false;
  std::map<std::uint32_t, std::uint8_t> objectEdits_;
  LiveSource *live_ = nullptr;
  std::unique_ptr<SdoRelationalSave> sdo_;  // a relational SDO layer's object saves
  std::vector<std::int32_t> deletedRows_;
  std::vector<std::pair<std::int32_t, Value>> insertedKeys_;
  // A linked copy's files written while the server ran its Update of every row.
  HeldLocalSave *held_ = nullptr;
  int result_ = kRemoteSaved;
  DbmsConnection *c_ = nullptr;
  bool mine_ = false;
  ServerStatement *statement_ = nullptr;
  int key_ = -1;
  std::string table_;
  std::vector<std::string> names_;
};

int SaveServerTableEdits(TableStorage *s, int mode) {
  TableRecord *t = GetOwnerTable(s);
  if (!t) return 0;
  LinkSaver saver(s, t, mode);
  return saver.Run() ? saver.Result() : kRemoteSaveFailed;
}

}  // namespace

// The one server table of a link's query (for the versioning of linked tables).
bool LinkQueryServerTable(const std::string &query, std::string *owner, std::string *table) {
  return QueryTable(query, owner, table);
}

void InstallLinkedTableSaver() {
  RemoteSaverHooks h = GetRemoteSaverHooks();
  h.saveRemote = SaveServerTableEdits;
  h.serverCommitOutcome = ServerCommitOutcome;
  SetRemoteSaverHooks(h);
  InstallLiveTableUpdate();
}

}  // namespace cv
