// The new native table an import fills: made empty from table-storage records (never
// from statement text with a file's names pasted in), its rows appended straight to its
// data file and objects to its map file, made beside the table it replaces and moved in
// over it once whole. Shared by the importers of foreign files.
#include "interchange/new_table_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/file_replacement.h"
#include "interchange/interchange_import.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/formats/dbase/dbase_source.h"
#include "tables/edits/row_edit.h"
#include "tables/sources/table_source.h"
#include "tables/structure/table_structure.h"
#include "tables/table_versions.h"
#include "foundation/vfile.h"
#include "tables/definition/table_definition.h"
#include "foundation/message_ids.h"
#include "tables/structure/table_file_paths.h"

namespace cv::newtable {

namespace {
// Never the "make the object fit" mode: that drops what does not fit, and a new table
// may rise to any version.
constexpr int kNewTableRaiseMode = 300;
}  // namespace

// An open table by name, hidden ones included.
TableRecord *FindTableAny(const char *name) {
  if (TableRecord *t = FindTable(name)) return t;
  TableRecord *hidden = nullptr;
  return FindTableEntry(name, nullptr, &hidden, 1) ? hidden : nullptr;
}

std::string Folder(const char *path) {
  const std::string p = path;
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

const char *const kTableExtensions[] = {".tab", ".dat", ".map", ".id", ".ind"};

bool AnyFileOf(const std::string &tab) {
  for (const char *ext : kTableExtensions) {
    const std::string f = WithExtension(tab, ext);
    char found[kMaxPath];
    if (CheckFileAccess(f.c_str(), 0) == 0 || FindPathIgnoringCase(f.c_str(), found, sizeof found)) return true;
  }
  return false;
}

namespace {

std::string BaseName(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path up to its extension ("a/x" of "a/x.txt"); the path itself when it has none.
std::string StemOfPath(const std::string &path) {
  const std::size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

bool IsTabPath(const std::string &path) {
  return path.size() > 4 && StringsEqualNoCase(path.substr(path.size() - 4).c_str(), ".tab");
}

}  // namespace

ReplacingTable::~ReplacingTable() {
  if (!done_) Discard();
  EndShownName();
}

void ReplacingTable::EndShownName() {
  if (shown_) PopShownName();
  shown_ = false;
}

bool ReplacingTable::Begin(const std::string &target) {
  target_ = target;
  stem_ = StemOfPath(target);
  // A definition named otherwise than ".tab" ("x.txt") has its working names made as a
  // ".tab" beside it would have, with its own extension: "x.~cv12.new.txt" and
  // "x.~cv12.new.dat".
  tabLike_ = IsTabPath(target) ? target : stem_ + ".tab";
  const std::string extension = target.size() > stem_.size() ? target.substr(stem_.size()) : std::string(".tab");
  made_ = TableReplacementName(tabLike_.c_str(), extension.c_str());
  prefix_ = made_.size() > extension.size() ? made_.substr(0, made_.size() - extension.size()) : std::string();
  done_ = made_.empty();
  if (done_) {
    PostError(4, 923, target.c_str(), nullptr);
    return false;
  }
  // Working files of an earlier run of this process that failed to clear.
  for (const std::string &n : TableReplacementFiles(tabLike_.c_str())) RemoveFile(n.c_str());
  PushShownName(BaseName(prefix_).c_str(), BaseName(stem_).c_str());
  shown_ = true;
  return true;
}

void ReplacingTable::Discard() {
  if (done_ || target_.empty()) return;
  done_ = true;
  for (const std::string &n : TableReplacementFiles(tabLike_.c_str())) RemoveFile(n.c_str());
}

int ReplacingTable::MoveIn() {
  if (done_) return 0;
  if (!IsTabPath(target_)) return MoveInTogether({this});
  // The target's files put aside (an index of the old table among them, which the new
  // one may not have), the new ones moved in, the definition last.
  const std::vector<std::string> news = TableReplacementFiles(target_.c_str());
  bool newIndex = false;
  for (const std::string &n : news)
    newIndex = newIndex || (n.size() > 4 && StringsEqualNoCase(n.substr(n.size() - 4).c_str(), ".ind"));
  std::vector<std::string> goes;
  for (const char *ext : {".ind", ".IND"}) {
    if (newIndex) break;
    char found[kMaxPath];
    if (FindPathIgnoringCase(WithExtension(target_, ext).c_str(), found, sizeof found) &&
        std::find(goes.begin(), goes.end(), std::string(found)) == goes.end())
      goes.push_back(found);
  }
  const int ok = MoveInTableFiles(target_.c_str(), news, goes) && FinishTableFileMove(target_.c_str(), news, 1);
  if (!ok) {
    Discard();
    if (!GetLastErrorCode()) PostError(4, 923, target_.c_str(), nullptr);
    return 0;
  }
  done_ = true;
  return 1;
}

int ReplacingTable::MoveInTogether(const std::vector<ReplacingTable *> &tables) {
  for (const ReplacingTable *t : tables)
    if (t->done_) return 0;
  std::vector<std::pair<std::string, std::string>> moves;  // new file, target
  std::vector<std::string> goes;
  for (const ReplacingTable *t : tables) {
    // Each file made is "<stem>.~cv<process>.new" with what the target's file has after
    // its stem; the definition moves last.
    std::vector<std::string> news = TableReplacementFiles(t->tabLike_.c_str());
    std::stable_partition(news.begin(), news.end(), [&](const std::string &n) { return n != t->made_; });
    std::vector<std::string> suffixes;  // ".dat", ".IND" ...: what each new file replaces
    for (const std::string &n : news) {
      if (n.compare(0, t->prefix_.size(), t->prefix_) != 0) continue;
      suffixes.push_back(n.substr(t->prefix_.size()));
      std::string target = t->stem_ + suffixes.back();
      // An old file in another letter case is the one replaced, not left beside the new.
      char found[kMaxPath];
      if (CheckFileAccess(target.c_str(), 0) != 0 && FindPathIgnoringCase(target.c_str(), found, sizeof found))
        target = found;
      moves.emplace_back(n, target);
    }
    // The old table's other files (its objects, an index the new one has not) go with it.
    // A ".tab" beside a definition named otherwise is another table's, and stays.
    for (const char *ext : kTableExtensions) {
      if (!IsTabPath(t->target_) && StringsEqualNoCase(ext, ".tab")) continue;
      bool replaced = false;
      for (const std::string &x : suffixes) replaced = replaced || StringsEqualNoCase(x.c_str(), ext);
      if (replaced) continue;
      std::string old = t->stem_ + ext;
      char found[kMaxPath];
      if (CheckFileAccess(old.c_str(), 0) != 0) {
        if (!FindPathIgnoringCase(old.c_str(), found, sizeof found)) continue;
        old = found;
      }
      goes.push_back(old);
    }
  }
  const int ok = MoveFilesInTogether(moves, goes);
  for (ReplacingTable *t : tables) {
    if (!ok) t->Discard();
    t->done_ = true;
  }
  if (!ok && !GetLastErrorCode() && !tables.empty()) PostError(4, 923, tables[0]->target_.c_str(), nullptr);
  return ok;
}

// Column names made valid and unique (ignoring case) among the table's.
void AddField(std::vector<FieldDef> *fields, const char *name, unsigned type, int width, int decimals) {
  FieldDef f{};
  char n[40];
  strcpyn(n, name, 32);
  MakeValidName(n);
  if (!*n) strcpyn(n, "Column", sizeof n);
  std::string candidate = n;
  for (int k = 2;; ++k) {
    bool taken = false;
    for (const FieldDef &g : *fields)
      if (StringsEqualNoCase(g.name, candidate.c_str())) taken = true;
    if (!taken) break;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%d", k);
    candidate = std::string(n).substr(0, 31 - std::strlen(suffix)) + suffix;
  }
  strcpyn(f.name, candidate.c_str(), sizeof f.name);
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  if (type == kTagChar && (f.width < 1 || f.width > 254)) f.width = f.width < 1 ? 1 : 254;
  fields->push_back(f);
}

// Makes and opens an empty native table; the table record or null.
TableRecord *MakeTable(const char *name, const std::string &tab, const std::vector<FieldDef> &fields,
                       const std::string &description, int hide) {
  TableStorage *s = NewTableStorage();
  if (!s) return nullptr;
  strcpyn(s->name, name, sizeof s->name);
  s->source.kind = kSourceKindNative;
  InitSourceOpenOptions(kSourceKindNative, &s->source.options);
  unsigned needType = 0;
  int version = RequiredTableVersion(fields.data(), static_cast<int>(fields.size()), &needType);
  if (version < 300) version = 300;
  s->tableVersion = s->readEntireVersion = s->editVersion = version;
  if (!description.empty() &&
      falloc2(static_cast<std::uint32_t>(description.size() + 1), &s->description, nullptr))
    strcpyn(s->description, description.c_str(), description.size() + 1);
  if (!falloc2(static_cast<std::uint32_t>(sizeof(FieldDef) * fields.size()), &s->fields, nullptr)) {
    FreeTableStorage(s);
    return nullptr;
  }
  std::memcpy(s->fields, fields.data(), sizeof(FieldDef) * fields.size());
  s->fieldCount = static_cast<int>(fields.size());
  s->tabFile = NewVFileHandle(tab.c_str(), kKindTable);
  if (!s->tabFile) {
    FreeTableStorage(s);
    PostError(4, kMsgImportTargetOpen, tab.c_str(), nullptr);
    return nullptr;
  }
  if (!RecreateTableEmpty(s, hide)) return nullptr;
  return FindTableAny(name);
}


int BeginFill(TableFill *fill) {
  TableStorage *s = fill->table ? fill->table->members[0] : nullptr;
  if (!s || s->fieldCount < 1) return 0;
  fill->storage = s;
  fill->columns = new FieldDef[static_cast<std::size_t>(s->fieldCount)];
  for (int i = 0; i < s->fieldCount; ++i) {
    fill->columns[i] = FieldDef{};
    std::memcpy(fill->columns[i].name, s->fields[i].name, sizeof fill->columns[i].name);
    fill->columns[i].type = s->fields[i].type;
    fill->columns[i].width = s->fields[i].width;
    fill->columns[i].decimals = s->fields[i].decimals;
    fill->columns[i].value.tag = s->fields[i].type;
  }
  fill->count = s->fieldCount;
  if (!PrepareSourceColumns(fill->columns, fill->count)) return 0;
  // The source is opened for writing here, first (a use for reading, such as acquiring the
  // table, would make this one a nested read).
  fill->sourceOpen = OpenTableSource(s, &s->source, 2) != 0;
  if (!fill->sourceOpen) return 0;
  if (HasObjectStore(&s->objects)) {
    fill->storeOpen = BeginObjectStoreUse(&s->objects, 2) != 0;
    if (!fill->storeOpen) return 0;
    fill->writing = BeginObjectWrite(&fill->write, &s->objects) != 0;
    if (!fill->writing) return 0;
  }
  return 1;
}

int EndFill(TableFill *fill) {
  int ok = 1;
  TableStorage *s = fill->storage;
  if (fill->writing) EndObjectWrite(&fill->write);
  if (fill->storeOpen && !EndObjectStoreUse(&s->objects)) ok = 0;
  if (fill->sourceOpen && !ReleaseTableSource(&s->source)) ok = 0;
  if (fill->versionsRaised && s && !WriteTableDefinition(s)) ok = 0;
  fill->versionsRaised = false;
  if (fill->columns) {
    FreeDbfColumns(fill->columns, fill->count);
    delete[] fill->columns;
  }
  fill->columns = nullptr;
  fill->writing = fill->storeOpen = fill->sourceOpen = false;
  return ok;
}

// Column k of the next row: the value, or empty.
void SetColumn(TableFill *fill, int k, const Value *v) {
  FieldDef *c = &fill->columns[k];
  if (c->type == kTagChar) {
    char *text = GetValueString(&c->value);
    if (text) {
      const char *from = v ? GetValueString(v) : nullptr;
      strcpyn(text, from ? from : "", static_cast<std::size_t>(c->width + 1));
      return;
    }
  }
  FreeValue(&c->value);
  if (v && DuplicateValue(&c->value, v)) return;
  // An empty field: a zero-filled time would be midnight, so the time parts say "none".
  c->value = Value{};
  c->value.tag = c->type;
  if (c->type == kTagTime) c->value.u.time.hour = -1;
  if (c->type == kTagDateTime) c->value.u.dateTime.time.hour = -1;
}

// Appends the row held in the columns with its object; the columns are emptied. The
// table's versions are raised first to what the object needs (the new table starts at the
// lowest version its columns allow), and the definition is written again at the end.
int AppendRow(TableFill *fill, ObjectHandle object, std::int32_t *row) {
  *row = 0;
  int ok = AppendSourceRecord(&fill->storage->source, fill->columns, row);
  ObjectRecord *o = ok && object ? LockObject(object) : nullptr;
  // An object without nodes (what other programs write for an empty geometry) leaves its
  // row without an object, as a file's "none" does.
  if (o && o->type != kObjText && IsObjectEmpty(o)) {
    UnlockObject(object);
    o = nullptr;
  }
  if (o) {
    const TableVersions before = GetStorageVersions(fill->storage);
    // Never the "make the object fit" mode: that drops what does not fit, and a new
    // table may rise to any version.
    if (RaiseTableVersionsForObject(kNewTableRaiseMode, o, fill->storage)) {
      const TableVersions after = GetStorageVersions(fill->storage);
      if (after.table != before.table || after.readEntire != before.readEntire || after.edit != before.edit)
        fill->versionsRaised = true;
    }
    ok = WriteObject(&fill->write, o, static_cast<std::uint32_t>(*row));
    UnlockObject(object);
  }
  for (int k = 0; k < fill->count; ++k) SetColumn(fill, k, nullptr);
  return ok;
}

void CloseIfOpen(TableRecord *t) {
  if (!t) return;
  if (t->members[0] && t->members[0]->editStore) RollbackTable(t->members[0]);
  CloseTable(t);
}

}  // namespace cv::newtable
