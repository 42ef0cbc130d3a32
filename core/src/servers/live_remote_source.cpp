// Live server tables (source kind 10): opening from the .TAB's link metadata, the columns
// described by the server, the key scan in blocks, rows read in blocks by key, the
// originals kept for the save's collision check, the rows of a rectangle, and the remote
// part of the .TAB. See live_remote_source.h.
#include "servers/live_remote_source.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tables/formats/dbase/dbase_source.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "servers/server_entries.h"
#include "tables/sources/storage_source_opener.h"
#include "foundation/message_ids.h"
#include "servers/live_key_map.h"
#include "servers/live_table_sql.h"
#include "servers/versioning/versioned_tables.h"
#include "servers/versioning/versioning_messages.h"
#include "servers/versioning/workspace_operations.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "tables/metadata/table_metadata.h"
#include "tables/sources/table_source.h"
#include "foundation/value.h"

namespace cv {

namespace {

constexpr unsigned kResLinkQueryKey = 6093;
constexpr unsigned kResLinkConnectionKey = 6095;
constexpr unsigned kResLinkToolkitKey = 7127;
constexpr unsigned kResDefaultToolkitName = 6999;
constexpr unsigned kResTypeWord = 6609;

// Keys read when the table opens, and the least a continuation reads beyond the row asked.
constexpr std::int32_t kFirstKeyBlock = 50;
// A continuation reads the row asked plus as many keys as are known (so a scan of the
// whole table costs a number of statements that grows with the logarithm of its rows),
// at most this many more.
constexpr std::int32_t kLargestKeyBlock = 10000;
// Rows read by one statement: a block, twice as many each time the rows are read in
// order (a statement going through the table), up to the largest.
constexpr std::int32_t kRowBlock = 50;
constexpr std::int32_t kLargestRowBlock = 20000;
// Originals of rows without edits are dropped beyond this many.
constexpr std::size_t kOriginalsKept = 10000;

using RowValues = std::vector<Value>;

void FreeRow(RowValues *row) {
  for (Value &v : *row) FreeValue(&v);
  row->clear();
}

}  // namespace

struct LiveSource {
  TableStorage *storage = nullptr;
  std::string query, connection, toolkit;
  std::string storedQuery;  // as the .TAB keeps it; query: the one the table reads with
  // A live table of a versioned server table reads and writes the rows of its workspace.
  TableWorkspace workspace;
  DbmsConnection *c = nullptr;
  bool mine = false;
  std::string key;  // the key column, quoted for the server
  std::vector<std::string> serverNames;  // the columns' names on the server, by column
  int keyColumn = -1;
  bool limitClause = false;
  // Rows read by one row statement: a block, or one row when the table keeps no local
  // cache (Cache Off), so that every row read is the server's row of that moment.
  std::int32_t rowBlock = kRowBlock;
  std::int32_t nextBlock = kRowBlock;  // the size of the next block read
  LiveKeyMap map;
  // The rows read by the last row statement: row numbers from blockFirst; a row the
  // server no longer has is an empty entry.
  std::int32_t blockFirst = 0;
  std::vector<RowValues> block;
  std::vector<bool> blockHas;
  // The rows of the block whose values as read are their originals: they join the
  // originals when the block goes, without a copy.
  std::vector<bool> blockKept;
  // The row as it was first read since the last save (with the rows kept in the block).
  std::unordered_map<std::int32_t, RowValues> originals;
  // The size at which the originals of unedited rows are dropped next: twice what stayed
  // the last time, so that a table whose every row is edited is not scanned at each row.
  std::size_t pruneAt = kOriginalsKept;
  // The rows added to the originals since they were last pruned: those that stayed then
  // were edited, and only the others need looking at again.
  std::vector<std::int32_t> sincePrune;
  // The rectangle asked last and its rows.
  bool haveRectangle = false;
  double rect[4] = {0, 0, 0, 0};
  std::vector<std::int32_t> rectangleRows;
  LiveFetchCounts counts;
  std::uint32_t generation = 0;
  // An Update of every row that the next Commit sends.
  std::unique_ptr<LiveUpdate> pending;
  // The rows not counted yet (rowCount holds those known): the server counts them when
  // the count is first asked for, not at every Open Table or refresh.
  bool countPending = false;

  ~LiveSource() {
    DropBlock(false);
    for (auto &entry : originals) FreeRow(&entry.second);
  }
  // Ends the block; with `keep`, the rows kept from it become originals.
  void DropBlock(bool keep = true) {
    for (std::size_t at = 0; at < block.size(); ++at) {
      if (keep && at < blockKept.size() && blockKept[at]) {
        const std::int32_t row = blockFirst + static_cast<std::int32_t>(at);
        RowValues &slot = originals[row];
        FreeRow(&slot);
        slot = std::move(block[at]);
        sincePrune.push_back(row);
      } else {
        FreeRow(&block[at]);
      }
    }
    block.clear();
    blockHas.clear();
    blockKept.clear();
    blockFirst = 0;
    if (keep) PruneOriginals();
  }
  // Rows nobody edited are read afresh when they are edited later.
  void PruneOriginals() {
    if (originals.size() < pruneAt) {
      // The same rows read again and again are listed once (those still kept).
      if (sincePrune.size() > 2 * pruneAt) {
        std::sort(sincePrune.begin(), sincePrune.end());
        sincePrune.erase(std::unique(sincePrune.begin(), sincePrune.end()), sincePrune.end());
        std::erase_if(sincePrune, [&](std::int32_t row) { return originals.find(row) == originals.end(); });
      }
      return;
    }
    const EditStore *store = GetEditStore(storage);
    for (std::int32_t row : sincePrune) {
      auto k = originals.find(row);
      if (k != originals.end() && (!store || !GetRowEntryState(store, static_cast<std::uint32_t>(row)))) {
        FreeRow(&k->second);
        originals.erase(k);
      }
    }
    sincePrune.clear();
    pruneAt = std::max(kOriginalsKept, originals.size() * 2);
  }
  // The values the row was read with, from the originals or the block.
  const RowValues *Original(std::int32_t row) const {
    if (blockFirst > 0 && row >= blockFirst && row < blockFirst + static_cast<std::int32_t>(block.size()) &&
        blockKept[static_cast<std::size_t>(row - blockFirst)])
      return &block[static_cast<std::size_t>(row - blockFirst)];
    auto it = originals.find(row);
    return it == originals.end() ? nullptr : &it->second;
  }
};

namespace {

LiveObjectHooks g_objectHooks;

LiveSource *State(TableSource *source) {
  return source && source->kind == kSourceKindRemote ? static_cast<LiveSource *>(source->kindState) : nullptr;
}

std::string MetadataText(const MetadataNode *tree, unsigned keyId) {
  const char *key = LoadResString(keyId);
  const int size = FindMetadataValueSize(tree, key);
  if (size <= 0) return "";
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  if (GetMetadataValue(tree, key, text.data(), size + 1) <= 0) return "";
  text.resize(std::strlen(text.c_str()));
  return text;
}

bool ConnectionAlive(const DbmsConnection *c) {
  if (DbmsLayer *layer = GetDbmsLayer())
    for (DbmsConnection *k = layer->connections; k; k = k->next)
      if (k == c && k->connected) return true;
  return false;
}

}  // namespace

bool IsConnectionInUse(const DbmsConnection *c) {
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    for (std::int32_t k = 0; k < t->memberCount && k < kMaxTableMembers; ++k)
      if (const LiveSource *live = GetLiveSource(t->members[k]); live && live->c == c) return true;
  return false;
}

namespace {

// The table's connection; one closed meanwhile (a program's Disconnect) is opened again.
bool EnsureConnection(LiveSource *live) {
  if (live->c && ConnectionAlive(live->c)) return true;
  live->c = ConnectLinkedTable(live->connection, live->toolkit, &live->mine);
  if (!live->c) return false;
  live->limitClause = IsPostgresConnection(live->c) || IsSqliteConnection(live->c);
  return true;
}

bool IsKeyType(unsigned tag) {
  return tag == kTagDecimal || tag == kTagInteger || tag == kTagSmallInt || tag == kTagFloat;
}

// A result column as a column of the table (false for a type the table cannot hold).
bool DescribeColumn(DbmsConnection *c, ServerStatement *st, int column, FieldDef *f, MemHandle *names) {
  std::string name = ServerColumnAlias(c, st, column);
  if (name.empty()) name = ServerColumnName(c, st, column);
  char valid[kTableNameSize];
  if (name.empty()) std::snprintf(valid, sizeof valid, "_COL%d", column);
  else strcpyn(valid, name.c_str(), sizeof valid);
  MakeValidColumnName(valid, names);
  strcpyn(f->name, valid, sizeof f->name);
  f->decimals = 0;
  switch (ServerColumnType(c, st, column)) {
    case kServerTypeChar:
    case kServerTypeFixedChar: {
      const std::int32_t w = ServerColumnWidth(c, st, column);
      f->type = kTagChar;
      f->width = w < 1 ? 1 : (w > 254 ? 254 : w);
      return true;
    }
    case kServerTypeBinary:
      f->type = kTagChar;
      f->width = 254;
      return true;
    case kServerTypeDecimal:
      f->type = kTagDecimal;
      f->width = ServerColumnPrecision(c, st, column) + 2;
      f->decimals = ServerColumnScale(c, st, column);
      return true;
    case kServerTypeInteger: f->type = kTagInteger; f->width = 4; return true;
    case kServerTypeSmallInt: f->type = kTagSmallInt; f->width = 2; return true;
    case kServerTypeDate: f->type = kTagDate; f->width = 4; return true;
    case kServerTypeLogical: f->type = kTagLogical; f->width = 1; return true;
    case kServerTypeFloat: f->type = kTagFloat; f->width = 8; return true;
    case kServerTypeTime: f->type = kTagTime; f->width = 4; return true;
    case kServerTypeDateTime: f->type = kTagDateTime; f->width = 8; return true;
    default:
      PostColumnTypeRefused(c, st, column);  // told once, for an unknown type too
      return false;
  }
}

// A fetched column as the value of the table's column.
bool ColumnValue(DbmsConnection *c, ServerStatement *st, int column, const FieldDef &f, Value *out) {
  ResultColumn &r = st->columns[column - 1];
  Value v{};
  bool ok = true;
  if (r.type == kServerTypeBinary) {
    std::int32_t n = r.length < 0 ? 0 : std::min<std::int32_t>(r.length, 127);
    std::string hex(static_cast<std::size_t>(n) * 2 + 1, '\0');
    FormatBinaryAsHex(hex.data(), r.data, n);
    ok = MakeValue(&v, kTagChar, hex.c_str()) != 0;
  } else if ((r.type == kServerTypeChar || r.type == kServerTypeFixedChar) && r.length == -1) {
    ok = MakeValue(&v, kTagChar, "") != 0;
  } else {
    ok = GetFetchedColumnValue(c, st, &v, column);
  }
  if (!ok) return false;
  FreeValue(out);
  *out = Value{};
  // A value already of the column's type (a text within its width) is the column's value
  // as it came.
  const char *fetched = v.tag == kTagChar ? GetValueString(&v) : nullptr;
  if (f.type == v.tag && (f.type != kTagChar || (fetched && std::strlen(fetched) <= static_cast<std::size_t>(f.width)))) {
    *out = v;
    return true;
  }
  if (f.type == kTagChar) {
    const char *text = GetValueString(&v);
    std::string cut = text ? text : "";
    if (cut.size() > static_cast<std::size_t>(f.width)) cut.resize(static_cast<std::size_t>(f.width));
    ok = MakeValue(out, kTagChar, cut.c_str()) != 0;
  } else if (v.tag == f.type) {
    ok = DuplicateValue(out, &v) != 0;
  } else {
    out->tag = static_cast<std::uint8_t>(f.type);
    ok = ConvertValue(out, &v) != 0;
  }
  FreeValue(&v);
  return ok;
}

// A value into a column buffer: a Char column with its text block keeps the block (whose
// width the table's readers rely on), any other takes a copy.
bool StoreColumnValue(FieldDef *c, const Value &v) {
  if (c->type == kTagChar && c->value.tag == kTagChar) {
    if (char *text = GetValueString(&c->value)) {
      const char *from = GetValueString(&v);
      strcpyn(text, from ? from : "", static_cast<std::size_t>(c->width + 1));
      return true;
    }
  }
  Value copy{};
  if (!DuplicateValue(&copy, &v)) return false;
  FreeValue(&c->value);
  c->value = copy;
  return true;
}

bool KeyOfFetchedRow(LiveSource *live, ServerStatement *st, int column, double *key) {
  Value v{};
  bool ok = GetFetchedColumnValue(live->c, st, &v, column) && ValueToDouble(&v, key);
  FreeValue(&v);
  return ok;
}

// The next row of a statement: *row false at the end; false on a server error (posted).
bool NextRow(DbmsConnection *c, ServerStatement *st, bool *row) {
  *row = false;
  if (!ServerFetch(c, st, -1)) return false;
  *row = !IsStatementAtEnd(st);
  return true;
}

// Numbers keys in key order until row `target` is numbered or the keys end.
bool ContinueScan(LiveSource *live, std::int32_t target) {
  TableSource &src = live->storage->source;
  while (live->map.Known() < target && !live->map.AllRead()) {
    double last = 0;
    const std::string after = live->map.LastScannedKey(&last) ? SqlNumber(last) : "";
    const long wanted = target - live->map.Known();
    const std::string sql = KeyScanSql(live->query, live->key, after, wanted, live->limitClause);
    // (A query that takes no LIMIT gives every key.)
    const bool few = live->limitClause && wanted <= kServerFewRows;
    ServerStatement *st = few ? ServerExecuteFew(live->c, sql) : ServerExecute(live->c, sql.c_str());
    if (!st) return false;
    ++live->counts.keyStatements;
    long fetched = 0;
    bool ok = true, more = false;
    while (live->map.Known() < target || !live->limitClause) {
      bool got = false;
      if (!(ok = NextRow(live->c, st, &got)) || !got) break;
      double key = 0;
      if (!KeyOfFetchedRow(live, st, 1, &key)) {
        ok = false;
        break;
      }
      ++fetched;
      ++live->counts.keysRead;
      live->map.AddScannedKey(key);
      if (!live->limitClause && live->map.Known() >= target) {
        more = true;  // stopped by the count, not by the end
        break;
      }
    }
    ServerCloseStatement(live->c, st);
    if (!ok) return false;
    // Without LIMIT the statement ends either by the count or at the last key; with it,
    // a block shorter than asked was the last.
    if (live->limitClause ? fetched < wanted : !more) live->map.SetAllRead(true);
    if (live->limitClause && fetched == 0) live->map.SetAllRead(true);
  }
  if (live->map.AllRead()) src.rowCount = live->map.Known();
  else if (live->map.Known() > src.rowCount) src.rowCount = live->map.Known();
  return true;
}

bool CountRows(LiveSource *live, std::int32_t *count) {
  ServerStatement *st = ServerExecute(live->c, RowCountSql(live->query).c_str());
  if (!st) return false;
  bool row = false;
  bool ok = NextRow(live->c, st, &row) && row;
  double n = 0;
  if (ok) {
    Value v{};
    ok = GetFetchedColumnValue(live->c, st, &v, 1) && ValueToDouble(&v, &n);
    FreeValue(&v);
  }
  ServerCloseStatement(live->c, st);
  *count = static_cast<std::int32_t>(n);
  return ok;
}

// The row's values from a fetched row of the query, into the block's entry `at`.
bool StoreFetchedRow(LiveSource *live, ServerStatement *st, std::size_t at) {
  TableStorage *s = live->storage;
  RowValues values(static_cast<std::size_t>(s->fieldCount));
  bool ok = true;
  for (int k = 0; ok && k < s->fieldCount; ++k)
    ok = ColumnValue(live->c, st, k + 1, s->fields[k], &values[static_cast<std::size_t>(k)]);
  // The Update waiting for Commit is seen in every row read.
  // (A fused Update's rows are read from its open transaction, updated already.)
  if (ok && live->pending && !live->pending->fused) ok = ApplyLiveUpdate(*live->pending, s->fields, &values);
  FreeRow(&live->block[at]);
  live->block[at] = std::move(values);
  live->blockHas[at] = ok;
  return ok;
}

// Reads the rows from `first` (those numbered, up to a block) in one statement.
bool ReadBlock(LiveSource *live, std::int32_t first) {
  // The block after the one read last: the rows are being read in order.
  const bool following = live->blockFirst > 0 && first == live->blockFirst + static_cast<std::int32_t>(live->block.size());
  if (live->rowBlock == 1) live->nextBlock = 1;
  else live->nextBlock = following ? std::min(live->nextBlock * 2, kLargestRowBlock) : live->rowBlock;
  live->DropBlock();
  std::string keys;
  std::int32_t last = std::min(first + live->nextBlock - 1, live->map.Known());
  // Keys that ascend with the rows (the scan's, none deleted) are read as their range:
  // a row of the range numbered outside the block is passed by.
  bool ascending = true, any = false;
  double lowest = 0, highest = 0;
  for (std::int32_t row = first; row <= last; ++row) {
    double key = 0;
    if (!live->map.KeyOfRow(row, &key)) {
      ascending = false;
      continue;
    }
    if (any && key <= highest) ascending = false;
    if (!any) lowest = key;
    highest = key;
    any = true;
    keys += (keys.empty() ? "" : ", ") + SqlNumber(key);
  }
  live->blockFirst = first;
  live->block.resize(static_cast<std::size_t>(last - first + 1));
  live->blockHas.assign(live->block.size(), false);
  live->blockKept.assign(live->block.size(), false);
  if (keys.empty()) return true;
  const bool range = ascending && last > first;
  const std::string sql = range ? RowsByKeyRangeSql(live->query, live->key, SqlNumber(lowest), SqlNumber(highest))
                                : AddWhereCondition(live->query, live->key + " IN (" + keys + ")");
  // The rows are few when they are those of the block's keys, or of a range of whole
  // numbers no wider than the few (another client may have added keys in between).
  const std::uint8_t keyType = live->storage->fields[live->keyColumn].type;
  const bool whole = keyType == kTagInteger || keyType == kTagSmallInt;
  const bool few = live->block.size() <= static_cast<std::size_t>(kServerFewRows) &&
                   (!range || (whole && highest - lowest < kServerFewRows));
  ServerStatement *st = few ? ServerExecuteFew(live->c, sql) : ServerExecute(live->c, sql.c_str());
  if (!st) {
    live->DropBlock();
    return false;
  }
  ++live->counts.rowStatements;
  bool ok = true;
  for (;;) {
    bool fetched = false;
    if (!(ok = NextRow(live->c, st, &fetched)) || !fetched) break;
    double key = 0;
    if (!(ok = KeyOfFetchedRow(live, st, live->keyColumn + 1, &key))) break;
    const std::int32_t row = live->map.RowOfKey(key);
    if (row < first || row > last) continue;
    ++live->counts.rowsRead;
    if (!(ok = StoreFetchedRow(live, st, static_cast<std::size_t>(row - first)))) break;
  }
  ServerCloseStatement(live->c, st);
  if (!ok) live->DropBlock();
  return ok;
}

// Reads the rows after the last key scanned, from row `first` (the next to be numbered),
// numbering their keys as they come: going through the table in order costs one
// statement per block, not a key scan and a row read. The blocks grow as ReadBlock's do.
bool ReadBeyondScan(LiveSource *live, std::int32_t first) {
  const bool following = live->blockFirst > 0 && first == live->blockFirst + static_cast<std::int32_t>(live->block.size());
  live->nextBlock = following ? std::min(live->nextBlock * 2, kLargestRowBlock) : live->rowBlock;
  live->DropBlock();
  double last = 0;
  const std::string after = live->map.LastScannedKey(&last) ? SqlNumber(last) : "";
  const long wanted = live->nextBlock;
  // Its LIMIT bounds the rows: a block of no more than the few goes in one exchange.
  const std::string sql = RowsAfterKeySql(live->query, live->key, after, wanted);
  ServerStatement *st = wanted <= kServerFewRows ? ServerExecuteFew(live->c, sql) : ServerExecute(live->c, sql.c_str());
  if (!st) return false;
  ++live->counts.rowStatements;  // one statement, though it numbers keys too
  live->blockFirst = first;
  live->block.reserve(static_cast<std::size_t>(wanted));
  long fetched = 0;
  bool ok = true;
  for (;;) {
    bool got = false;
    if (!(ok = NextRow(live->c, st, &got)) || !got) break;
    double key = 0;
    if (!(ok = KeyOfFetchedRow(live, st, live->keyColumn + 1, &key))) break;
    ++fetched;
    ++live->counts.keysRead;
    // A key numbered before (a row saved or met outside the scan) keeps its number.
    const std::int32_t row = live->map.AddScannedKey(key);
    if (row < first) continue;
    ++live->counts.rowsRead;
    const std::size_t at = static_cast<std::size_t>(row - first);
    if (live->block.size() == at) {
      // The next row of the block (the common case): appended, not resized to.
      live->block.emplace_back();
      live->blockHas.push_back(false);
      live->blockKept.push_back(false);
    } else if (live->block.size() < at) {
      live->block.resize(at + 1);
      live->blockHas.resize(at + 1, false);
      live->blockKept.resize(at + 1, false);
    }
    if (!(ok = StoreFetchedRow(live, st, at))) break;
  }
  ServerCloseStatement(live->c, st);
  if (!ok) {
    live->DropBlock();
    return false;
  }
  if (fetched < wanted) live->map.SetAllRead(true);
  TableSource &src = live->storage->source;
  if (live->map.AllRead()) src.rowCount = live->map.Known();
  else if (live->map.Known() > src.rowCount) src.rowCount = live->map.Known();
  return true;
}

// Keeps the row as read from the block, unless an edit started from an earlier reading
// of it.
void KeepOriginal(LiveSource *live, std::int32_t row) {
  const std::size_t at = static_cast<std::size_t>(row - live->blockFirst);
  if (live->blockKept[at]) return;  // kept from this reading already
  auto it = live->originals.find(row);
  if (it != live->originals.end()) {
    const EditStore *store = GetEditStore(live->storage);
    if (store && GetRowEntryState(store, static_cast<std::uint32_t>(row))) return;
    FreeRow(&it->second);
    live->originals.erase(it);
  }
  live->blockKept[at] = true;
}

// ---- The members of source kind 10 ------------------------------------------------------------

void FreeLive(TableSource *source) {
  LiveSource *live = State(source);
  if (!live) return;
  source->kindState = nullptr;
  if (live->pending) {
    LiveUpdateEnded(live);
    if (live->pending->fused && live->c && IsInServerTransaction(live->c)) ServerRollback(live->c);
  }
  if (live->pending && live->c && ConnectionAlive(live->c)) DropLiveUpdateCopy(live->c, *live->pending);
  if (live->c && live->mine && ConnectionAlive(live->c)) DisconnectServer(live->c, false);
  delete live;
}

bool OpenLive(LiveSource *live) {
  TableStorage *s = live->storage;
  live->query = MetadataText(s->metadata, kResLinkQueryKey);
  live->connection = MetadataText(s->metadata, kResLinkConnectionKey);
  live->toolkit = MetadataText(s->metadata, kResLinkToolkitKey);
  if (live->toolkit.empty()) live->toolkit = LoadResString(kResDefaultToolkitName);
  char cache[8] = "";
  if (s->metadata && GetMetadataValue(s->metadata, "\\CACHE", cache, sizeof cache) > 0 &&
      StringsEqualNoCase(cache, "OFF"))
    live->rowBlock = 1;
  if (live->query.empty()) {
    PostError(4, kMsgServerNoQuery, nullptr, nullptr);
    return false;
  }
  // The query comes from the table's file, which may come from anyone.
  if (!IsOneReadingQuery(live->query)) {
    PostError(4, kMsgLinkQueryNotReading, s->name, nullptr);
    return false;
  }
  live->workspace = ReadMetadataWorkspace(s->metadata);
  if (!EnsureConnection(live)) return false;
  if (live->workspace.versioned && !IsVersioningConnection(live->c)) {
    PostError(4, kMsgNotVersioningConnection, s->name, nullptr);
    return false;
  }
  TableWorkspaceScope scope(live->c, live->workspace);
  if (!scope.Entered()) return false;
  std::string owner, table;
  std::vector<std::string> keys;
  const bool named = QueryServerTable(live->query, &owner, &table);
  if (named && !ReadServerTableKey(live->c, owner, table, &keys)) return false;
  // The view of a versioned table has no key of its own: the versioning knows it.
  if (std::string key; named && keys.empty() && owner.empty() && VersionedTableKeyColumn(live->c, table, &key))
    keys.push_back(key);
  if (!named || keys.size() != 1) {
    if (!GetErrorCode()) PostError(4, kMsgNoUsableKey, s->name, nullptr);
    return false;
  }
  live->storedQuery = live->query;
  // What the column query reads of the table's objects serves their opening below.
  std::shared_ptr<LinkedObjects> described;
  if (g_objectHooks.columnsQuery &&
      !g_objectHooks.columnsQuery(live->c, live->storedQuery, &live->query, &described))
    return false;
  ServerStatement *st = ServerExecuteFew(live->c, NoRowsSql(live->query));
  if (!st) return false;
  const int count = ServerNumColumns(live->c, st);
  FieldDef *fields = nullptr;
  bool ok = count > 0 && falloc2(static_cast<std::uint32_t>(sizeof(FieldDef) * static_cast<std::size_t>(count)),
                                 &fields, nullptr);
  MemHandle names = nullptr;
  std::vector<std::string> serverNames;
  for (int k = 0; ok && k < count; ++k) {
    ok = DescribeColumn(live->c, st, k + 1, &fields[k], &names);
    const std::string name = ServerColumnName(live->c, st, k + 1);
    serverNames.push_back(name);
    if (ok && StringsEqualNoCase(name.c_str(), keys[0].c_str())) live->keyColumn = k;
  }
  ffree2(&names);
  ServerCloseStatement(live->c, st);
  if (ok && (live->keyColumn < 0 || !IsKeyType(fields[live->keyColumn].type))) {
    PostError(4, kMsgNoUsableKey, s->name, nullptr);
    ok = false;
  }
  if (ok) ok = QuoteSqlIdentifier(live->c, keys[0], &live->key);
  if (!ok) {
    ffree2(&fields);
    return false;
  }
  live->serverNames = std::move(serverNames);
  FreeFieldDefIndexes(&s->fields, s->fieldCount);
  s->fields = fields;
  s->fieldCount = count;
  s->source.columnCount = count;
  if (!PrepareSourceColumns(s->fields, s->fieldCount)) return false;
  if (s->tableVersion < 500) s->tableVersion = s->readEntireVersion = s->editVersion = 500;
  // The first block: of rows with their keys when the query takes a LIMIT (the first
  // read of a row, which follows the open, finds them there: one statement instead of the
  // keys' and then the rows'), of keys otherwise; the rest are read as rows beyond them
  // are asked for.
  const bool rowsFirst = live->limitClause && live->rowBlock > 1;
  if (!(rowsFirst ? ReadBeyondScan(live, 1) : ContinueScan(live, kFirstKeyBlock))) return false;
  live->countPending = !live->map.AllRead();
  if (g_objectHooks.openObjects && !g_objectHooks.openObjects(s, live->c, live->query, described.get()))
    return false;
  return true;
}

int LiveOpenFile(TableStorage *storage, TableSource *source, FieldDef *, int) {
  auto *live = new (std::nothrow) LiveSource;
  if (!live) {
    PostError(4, kMsgServerNoMemory, nullptr, nullptr);
    return 0;
  }
  live->storage = storage;
  source->kindState = live;
  source->kind = kSourceKindRemote;
  if (!OpenLive(live)) {
    FreeLive(source);
    return 0;
  }
  return 1;
}

// The block of rows read last serves every read of its rows (a statement reads a row
// several times: the fetch, then each expression naming a column) until another block is
// read, the table is saved or refreshed: then the rows are read afresh.
int LiveUse(TableSource *, int) { return 1; }

int LiveRelease(TableSource *) { return 1; }

int LiveReadRecord(TableSource *source, std::int32_t row, FieldDef *columns) {
  LiveSource *live = State(source);
  if (!live || row < 1) return 0;
  if (!EnsureConnection(live)) return 0;
  const bool inBlockAlready = live->blockFirst > 0 && row >= live->blockFirst &&
                              row < live->blockFirst + static_cast<std::int32_t>(live->block.size());
  // Only a read that asks the server needs the table's workspace.
  std::optional<TableWorkspaceScope> scope;
  if (!inBlockAlready || row > live->map.Known()) {
    scope.emplace(live->c, live->workspace);
    if (!scope->Entered()) return 0;
  }
  if (row > live->map.Known()) {
    if (live->map.AllRead()) return 0;  // no statement for a row that is not there
    if (row == live->map.Known() + 1 && live->limitClause && live->rowBlock > 1) {
      // The next row of the scan: its keys and rows come together (a block whose keys were
      // all numbered already, by a rectangle's rows, numbers nothing: the next one is read).
      while (row > live->map.Known() && !live->map.AllRead())
        if (!ReadBeyondScan(live, row)) return 0;
    } else {
      const std::int32_t beyond = std::max(kFirstKeyBlock, std::min(live->map.Known(), kLargestKeyBlock));
      if (!ContinueScan(live, row + beyond)) return 0;
    }
    if (row > live->map.Known()) return 0;
  }
  double key = 0;
  if (!live->map.KeyOfRow(row, &key)) return 0;  // deleted through this table
  const bool inBlock = live->blockFirst > 0 && row >= live->blockFirst &&
                       row < live->blockFirst + static_cast<std::int32_t>(live->block.size());
  if (!inBlock && !ReadBlock(live, row)) return 0;
  const std::size_t at = static_cast<std::size_t>(row - live->blockFirst);
  if (!live->blockHas[at]) return 0;  // the server no longer has the row
  const RowValues &values = live->block[at];
  TableStorage *s = live->storage;
  for (int k = 0; k < s->fieldCount && k < static_cast<int>(values.size()); ++k)
    if (!StoreColumnValue(&columns[k], values[static_cast<std::size_t>(k)])) return 0;
  KeepOriginal(live, row);
  source->currentRecord = row;
  return 1;
}

// The row as it was read last since the save (the block's, or one kept), without asking the
// server; 0 when it is not kept, or when it was deleted through this table.
int LiveReadHeldRecord(TableSource *source, std::int32_t row, FieldDef *columns) {
  LiveSource *live = State(source);
  double key = 0;
  if (!live || row < 1 || !live->map.KeyOfRow(row, &key)) return 0;
  const RowValues *values = live->Original(row);
  TableStorage *s = live->storage;
  if (!values || static_cast<int>(values->size()) != s->fieldCount) return 0;
  for (int k = 0; k < s->fieldCount; ++k)
    if (!StoreColumnValue(&columns[k], (*values)[static_cast<std::size_t>(k)])) return 0;
  return 1;
}

void LiveFreeHeader(TableSource *source) { FreeLive(source); }

// The remote part of the .TAB: the type line and the link metadata (never a password).
void WriteLiveDefinition(TableStorage *s, std::string *out) {
  *out += std::string("  Type ") + LoadResString(kResTypeWord) + "\n";
  LiveSource *live = State(&s->source);
  if (!s->metadata) s->metadata = NewMetadataNode();
  if (!s->metadata) return;
  if (live) {
    SetMetadataValueChecked(s->metadata, LoadResString(kResLinkQueryKey),
                            (live->storedQuery.empty() ? live->query : live->storedQuery).c_str());
    SetMetadataValueChecked(s->metadata, LoadResString(kResLinkConnectionKey),
                            ConnectionStringWithoutPasswords(live->connection).c_str());
    SetMetadataValueChecked(s->metadata, LoadResString(kResLinkToolkitKey), live->toolkit.c_str());
  }
  *out += MetadataSectionText(s->metadata, "");
}

}  // namespace

LiveSource *GetLiveSource(TableStorage *storage) { return storage ? State(&storage->source) : nullptr; }

bool LiveOriginalRow(LiveSource *live, std::int32_t row, FieldDef *columns) {
  const RowValues *values = live ? live->Original(row) : nullptr;
  if (!values) return false;
  for (std::size_t k = 0; k < values->size(); ++k)
    if (!StoreColumnValue(&columns[k], (*values)[k])) return false;
  return true;
}

const Value *LiveOriginalValues(LiveSource *live, std::int32_t row) {
  const RowValues *values = live ? live->Original(row) : nullptr;
  if (!values || static_cast<int>(values->size()) != live->storage->fieldCount) return nullptr;
  return values->data();
}

bool LiveRowKey(LiveSource *live, std::int32_t row, Value *key) {
  double k = 0;
  if (!live || !live->map.KeyOfRow(row, &k)) return false;
  FreeValue(key);
  *key = Value{};
  return MakeValue(key, kTagFloat, k) != 0;
}

bool LiveServerColumnName(const LiveSource *live, int column, std::string *name) {
  if (!live || column < 0 || column >= static_cast<int>(live->serverNames.size())) return false;
  *name = live->serverNames[static_cast<std::size_t>(column)];
  return !name->empty();
}

int LiveKeyColumn(const LiveSource *live) { return live ? live->keyColumn : -1; }

void LiveRowDeleted(LiveSource *live, std::int32_t row) {
  if (live) live->map.MarkDeleted(row);
}

void LiveRowInserted(LiveSource *live, std::int32_t row, const Value &key) {
  double k = 0;
  if (live && ValueToDouble(&key, &k)) live->map.AddSavedKey(row, k);
}

void LiveSaveDone(LiveSource *live) {
  if (!live) return;
  live->DropBlock(false);
  for (auto &entry : live->originals) FreeRow(&entry.second);
  live->originals.clear();
  live->sincePrune.clear();
  live->pruneAt = kOriginalsKept;
  live->haveRectangle = false;
  ++live->generation;
}

void SetLivePendingUpdate(LiveSource *live, std::unique_ptr<LiveUpdate> update) {
  if (!live) return;
  // The rows of the block read last take the Update's values here, computed from them as
  // they were read, so that the current row shown again asks the server nothing. (A table
  // without a local cache reads its rows afresh; a row the Set fails on has the block read
  // again, where the failure is told as before.)
  std::vector<RowValues> block;
  std::vector<bool> has;
  const std::int32_t first = live->blockFirst;
  if (update && !live->pending && live->rowBlock > 1 && first > 0) {
    block = std::move(live->block);
    has = std::move(live->blockHas);
    live->block.clear();
    live->blockHas.clear();
  }
  LiveSaveDone(live);
  bool ok = !block.empty() && has.size() == block.size();
  SavedErrors saved;
  SaveErrors(&saved);
  for (std::size_t at = 0; ok && at < block.size(); ++at)
    if (has[at]) ok = ApplyLiveUpdate(*update, live->storage->fields, &block[at]);
  RestoreErrors(&saved);
  if (ok) {
    live->blockFirst = first;
    live->blockKept.assign(block.size(), false);
    live->block = std::move(block);
    live->blockHas = std::move(has);
  } else {
    for (RowValues &row : block) FreeRow(&row);
  }
  live->pending = std::move(update);
}

const LiveUpdate *LivePendingUpdate(const LiveSource *live) { return live ? live->pending.get() : nullptr; }
LiveUpdate *ChangeLivePendingUpdate(LiveSource *live) { return live ? live->pending.get() : nullptr; }

void EndLivePendingUpdate(LiveSource *live) {
  if (!live || !live->pending) return;
  LiveUpdateEnded(live);
  // A fused Update not committed goes with its transaction.
  if (live->pending->fused && live->c && IsInServerTransaction(live->c)) ServerRollback(live->c);
  if (live->c && ConnectionAlive(live->c)) DropLiveUpdateCopy(live->c, *live->pending);
  live->pending.reset();
  LiveSaveDone(live);
}

std::int32_t LiveRowOfKey(LiveSource *live, double key) {
  if (!live) return 0;
  std::int32_t row = live->map.RowOfKey(key);
  if (!row) row = live->map.AddMetKey(key);
  if (row && live->map.Known() > live->storage->source.rowCount) live->storage->source.rowCount = live->map.Known();
  return row;
}

void LiveKeepOriginalRow(LiveSource *live, std::int32_t row, std::vector<Value> values) {
  if (!live) {
    for (Value &v : values) FreeValue(&v);
    return;
  }
  // The block's reading of the row, when it has one, gives way.
  if (live->blockFirst > 0 && row >= live->blockFirst &&
      row < live->blockFirst + static_cast<std::int32_t>(live->block.size()))
    live->blockKept[static_cast<std::size_t>(row - live->blockFirst)] = false;
  RowValues &slot = live->originals[row];
  FreeRow(&slot);
  slot = std::move(values);
  live->sincePrune.push_back(row);
}

bool RefreshLiveTable(TableStorage *storage) {
  LiveSource *live = GetLiveSource(storage);
  if (!live || !EnsureConnection(live)) return false;
  TableWorkspaceScope scope(live->c, live->workspace);
  if (!scope.Entered()) return false;
  LiveSaveDone(live);
  // A scan the server refuses leaves the rows numbered as they were.
  LiveKeyMap before = live->map;
  const std::int32_t rowsBefore = storage->source.rowCount;
  live->map.Clear();
  storage->source.rowCount = 0;
  if (!ContinueScan(live, kFirstKeyBlock)) {
    live->map = std::move(before);
    storage->source.rowCount = rowsBefore;
    return false;
  }
  live->countPending = !live->map.AllRead();
  return true;
}

bool LiveRowCountPending(const LiveSource *live) { return live && live->countPending; }

void LiveRowsCounted(LiveSource *live, std::int64_t rows) {
  if (!live || !live->countPending) return;
  live->countPending = false;
  const std::int64_t known = std::max<std::int64_t>(rows, live->map.Known());
  live->storage->source.rowCount = static_cast<std::int32_t>(std::min<std::int64_t>(known, INT32_MAX));
}

LiveFetchCounts GetLiveFetchCounts(TableStorage *storage) {
  LiveSource *live = GetLiveSource(storage);
  return live ? live->counts : LiveFetchCounts{};
}

void SetLiveObjectHooks(const LiveObjectHooks &hooks) { g_objectHooks = hooks; }
const LiveObjectHooks &GetLiveObjectHooks() { return g_objectHooks; }

bool ForEachLiveRowInRectangle(TableStorage *storage, double x1, double y1, double x2, double y2,
                               bool (*visit)(std::int32_t row, void *context), void *context) {
  LiveSource *live = GetLiveSource(storage);
  if (!live) return false;
  const double rect[4] = {x1, y1, x2, y2};
  if (!live->haveRectangle || !std::equal(rect, rect + 4, live->rect)) {
    if (!g_objectHooks.rectangleCondition) {
      PostError(4, kMsgLiveNotAvailable, "The objects of live server tables", nullptr);
      return false;
    }
    if (!EnsureConnection(live)) return false;
    TableWorkspaceScope scope(live->c, live->workspace);
    if (!scope.Entered()) return false;
    std::string condition;
    if (!g_objectHooks.rectangleCondition(storage, live->c, x1, y1, x2, y2, &condition)) return false;
    const std::string sql = "SELECT " + live->key + " " +
                            AddWhereCondition(QueryFromPart(live->query), condition) + " ORDER BY " + live->key;
    ServerStatement *st = ServerExecute(live->c, sql.c_str());
    if (!st) return false;
    ++live->counts.keyStatements;
    live->haveRectangle = false;
    live->rectangleRows.clear();
    bool ok = true;
    for (;;) {
      bool fetched = false;
      if (!(ok = NextRow(live->c, st, &fetched)) || !fetched) break;
      double key = 0;
      if (!(ok = KeyOfFetchedRow(live, st, 1, &key))) break;
      ++live->counts.keysRead;
      std::int32_t row = live->map.RowOfKey(key);
      // A key the scan has not met yet takes the next number now; the scan passes it by.
      if (!row) row = live->map.AddMetKey(key);
      if (row) live->rectangleRows.push_back(row);
    }
    ServerCloseStatement(live->c, st);
    if (!ok) return false;
    if (live->map.Known() > storage->source.rowCount) storage->source.rowCount = live->map.Known();
    std::copy(rect, rect + 4, live->rect);
    live->haveRectangle = true;
  }
  for (std::int32_t row : live->rectangleRows)
    if (!visit(row, context)) break;
  return true;
}

bool ForEachLiveRowWhere(TableStorage *storage, const std::string &condition, const std::vector<std::string> &items,
                         LiveFetchedRowVisitor visit, void *context) {
  LiveSource *live = GetLiveSource(storage);
  if (!live || !EnsureConnection(live)) return false;
  TableWorkspaceScope scope(live->c, live->workspace);
  if (!scope.Entered()) return false;
  std::string select = "SELECT " + live->key;
  for (const std::string &item : items) select += ", " + item;
  const std::string from = QueryFromPart(live->query);
  const std::string sql =
      select + " " + (condition.empty() ? from : AddWhereCondition(from, condition)) + " ORDER BY " + live->key;
  return ForEachLiveRowOfSql(storage, sql, visit, context);
}

bool LiveQueryAndKey(TableStorage *storage, std::string *query, std::string *key) {
  LiveSource *live = GetLiveSource(storage);
  if (!live) return false;
  *query = live->query;
  *key = live->key;
  return true;
}

bool ForEachLiveRowOfSql(TableStorage *storage, const std::string &sql, LiveFetchedRowVisitor visit, void *context) {
  LiveSource *live = GetLiveSource(storage);
  if (!live || !EnsureConnection(live)) return false;
  ServerStatement *st = ServerExecute(live->c, sql.c_str());
  if (!st) return false;
  ++live->counts.rowStatements;
  bool ok = true;
  for (;;) {
    bool fetched = false;
    if (!(ok = NextRow(live->c, st, &fetched)) || !fetched) break;
    double key = 0;
    if (!(ok = KeyOfFetchedRow(live, st, 1, &key))) break;
    ++live->counts.rowsRead;
    std::int32_t row = live->map.RowOfKey(key);
    if (!row) row = live->map.AddMetKey(key);
    if (row && !(ok = visit(row, live->c, st, context))) break;
  }
  ServerCloseStatement(live->c, st);
  if (live->map.Known() > storage->source.rowCount) storage->source.rowCount = live->map.Known();
  return ok;
}

std::string LiveRowsCondition(TableStorage *storage, std::int32_t first, std::int32_t count, std::int32_t *last) {
  LiveSource *live = GetLiveSource(storage);
  *last = first - 1;
  if (!live || first < 1) return "";
  if (first > live->map.Known() && !live->map.AllRead()) {
    if (!EnsureConnection(live)) return "";
    TableWorkspaceScope scope(live->c, live->workspace);
    if (!scope.Entered() || !ContinueScan(live, first + kFirstKeyBlock)) return "";
  }
  const std::int32_t end = std::min(first + count - 1, live->map.Known());
  std::string keys;
  for (std::int32_t row = first; row <= end; ++row) {
    double key = 0;
    if (live->map.KeyOfRow(row, &key)) keys += (keys.empty() ? "" : ", ") + SqlNumber(key);
  }
  *last = end;
  return keys.empty() ? "" : live->key + " IN (" + keys + ")";
}

std::uint32_t LiveGeneration(TableStorage *storage) {
  LiveSource *live = GetLiveSource(storage);
  return live ? live->generation : 0;
}

DbmsConnection *LiveConnection(TableStorage *storage) {
  LiveSource *live = GetLiveSource(storage);
  return live && EnsureConnection(live) ? live->c : nullptr;
}

namespace {

// The count put off at Open Table (or a refresh), made when first asked for. A scan that
// reached the last key knows it already; a count that fails leaves the rows known (its
// message posted) and is not tried again until the next refresh.
void SettleLiveRowCount(TableSource *source) {
  LiveSource *live = State(source);
  if (!live || !live->countPending) return;
  std::int32_t rows = live->map.Known();
  if (!live->map.AllRead() && EnsureConnection(live)) {
    TableWorkspaceScope scope(live->c, live->workspace);
    if (scope.Entered()) CountRows(live, &rows);
  }
  LiveRowsCounted(live, rows);
}

}  // namespace

void InstallLiveRemoteSource() {
  SourceKindOps ops;
  ops.use = LiveUse;
  ops.release = LiveRelease;
  ops.readRecord = LiveReadRecord;
  ops.readHeldRecord = LiveReadHeldRecord;
  ops.freeHeader = LiveFreeHeader;
  ops.settleRowCount = SettleLiveRowCount;
  SetSourceKindOps(kSourceKindRemote, ops);
  SetStorageSourceOpener(kSourceKindRemote, LiveOpenFile);
  TabMetadataWriters writers = GetTabMetadataWriters();
  writers.remoteDefinition = WriteLiveDefinition;
  SetTabMetadataWriters(writers);
}

}  // namespace cv
