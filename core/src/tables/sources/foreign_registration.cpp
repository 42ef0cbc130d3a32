// Registration of foreign files: a .TAB is written that names a dBASE or delimited-text
// file, its format options and its columns (read from the file itself), so that later
// opens go through the ordinary open. A registered table whose data file changed after
// its .TAB was written is registered again when it is opened.
#include "tables/sources/foreign_registration.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "tables/index_file.h"
#include "tables/indexes/table_indexes.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"
#include "tables/table_versions.h"
#include "foundation/vfile.h"
#include "tables/formats/worksheet/worksheet_source.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

bool ModTime(const char *path, struct timespec *out) {
  struct stat st {};
  if (StatFile(path, &st) != 0) return false;
  *out = st.st_mtim;
  return true;
}

bool Later(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// The File line of a .TAB, resolved against the .TAB's folder ("" when it has none).
std::string DataPathOfTab(int tabFile) {
  char path[kMaxPath], dir[kMaxPath];
  if (VFileGetPath(tabFile, path) < 0 || VFileGetDirectory(tabFile, dir) < 0) return "";
  if (VFileOpenBinary(tabFile, kVFileRead, nullptr) < 0) return "";
  std::string text;
  char buffer[4096];
  int n;
  VFileSeek(tabFile, 0, SEEK_SET);
  while ((n = VFileRead(tabFile, buffer, sizeof buffer)) > 0 && text.size() < 1000000)
    text.append(buffer, static_cast<std::size_t>(n));
  VFileClose(tabFile);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.size() < i + 4) continue;
    if (!StringsEqualNoCaseN(line.c_str() + i, "File", 4)) continue;
    std::size_t q1 = line.find('"', i + 4);
    std::size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
    if (q2 == std::string::npos) continue;
    std::string file = line.substr(q1 + 1, q2 - q1 - 1);
    if (!file.empty() && file[0] != '/') {
      std::string d = dir;
      if (!d.empty() && d.back() != '/') d += '/';
      file = d + file;
    }
    return file;
  }
  return "";
}

// A file may name two fields alike (a header line, a dBASE file written elsewhere): a
// later column of a name taken takes a number at its end ("Amt_1"), cut to whole
// characters to fit, as no statement could reach it by its name otherwise.
void GiveColumnsNamesOfTheirOwn(FieldDef *fields, int count) {
  auto taken = [&](int i, const char *name) {
    for (int k = 0; k < count; ++k)
      if (k != i && StringsEqualNoCase(fields[k].name, name)) return true;
    return false;
  };
  for (int i = 1; i < count; ++i) {
    bool earlier = false;
    for (int k = 0; k < i && !earlier; ++k) earlier = StringsEqualNoCase(fields[k].name, fields[i].name);
    if (!earlier) continue;
    const std::string base(fields[i].name);
    for (int n = 1; n < 100000; ++n) {
      const std::string suffix = std::string("_").append(std::to_string(n));
      const std::size_t room = sizeof fields[i].name - 1 - suffix.size();
      const std::string name =
          base.substr(0, WholeCharsPrefix(SystemCharset(), base.data(), base.size(), room)) + suffix;
      if (taken(i, name.c_str())) continue;
      strcpyn(fields[i].name, name.c_str(), sizeof fields[i].name);
      break;
    }
  }
}

}  // namespace

int IsForeignFileNewer(const char *dataPath, const char *tabPath, int *newer) {
  if (newer) *newer = 0;
  struct timespec data {}, tab {};
  if (!ModTime(dataPath, &data)) {
    PostError(4, kMsgFileNotExamined, dataPath, nullptr);
    return 0;
  }
  if (!ModTime(tabPath, &tab)) return 1;
  if (newer) *newer = Later(data, tab) ? 1 : 0;
  return 1;
}

int WriteRegistrationTabFile(const char *tabPath, const char *dataPath, int kind,
                             const SourceOpenOptions *options, int tabFile,
                             const TabWriteOptions *write) {
  if (!tabPath || !dataPath) return 0;
  switch (kind) {
    case kSourceKindDbase:
    case kSourceKindDelimited:
    case kSourceKindCsv:
    case kSourceKindLotus:
    case kSourceKindExcel:
    case kSourceKindAccess:
      break;
    default:
      PostError(4, kMsgSourceKindNotAvailable, SourceKindName(kind), nullptr);
      return 0;
  }
  TableStorage *s = NewTableStorage();
  if (!s) return 0;
  s->source.kind = static_cast<std::uint8_t>(kind);
  if (options) s->source.options = *options;
  else InitSourceOpenOptions(kind, &s->source.options);
  MakeUniqueTableName(tabPath, s->name);
  SetTableVersions(s, 300);
  int ok = 0;
  const bool existed = FileExistsAsKind(tabPath, kKindTable) != 0;
  // The tables of one Access database are registered while others of it are open.
  s->source.file = kind == kSourceKindAccess ? NewVFileHandleUnchecked(dataPath, SourceKindToFileType(kind))
                                             : NewVFileHandle(dataPath, SourceKindToFileType(kind));
  if (tabFile) s->tabFile = tabFile;
  else s->tabFile = s->source.file ? NewVFileHandle(tabPath, kKindTable) : 0;
  if (s->source.file && s->tabFile) {
    ErrorStack *stack = GetErrorStack();
    const int before = stack ? stack->entryCount : 0;
    FieldDef *fields = nullptr;
    int count = 0;
    if (!ReadSourceColumns(&s->source, &fields, &count) || count < 1) {
      // A file that is not there is said so, by the name the statement gave it.
      if (!(stack && stack->entryCount > before)) {
        if (FileExistsAsKind(dataPath, 0)) PostError(4, kMsgColumnsNotRead, tabPath, nullptr);
        else PostError(4, kMsgFileNotFound, dataPath, nullptr);
      }
      if (fields) FreeFieldDefIndexes(&fields, count);
    } else {
      GiveColumnsNamesOfTheirOwn(fields, count);
      s->fields = fields;
      s->fieldCount = count;
      // A BIFF8 workbook's table carries the later version its columns need.
      if (kind == kSourceKindExcel) SetTableVersions(s, WorksheetTableVersion(&s->source));
      if (kind == kSourceKindAccess) SetTableVersions(s, 410);
      ok = WriteTabFile(s, write);  // a failure names the .TAB itself
    }
  }
  // A table registered anew numbers its rows anew: the old row key file goes.
  if (ok && kind == kSourceKindAccess) {
    const int keys = NewVFileFor(s->tabFile, nullptr, 62);
    char path[kMaxPath];
    if (keys && VFileGetPath(keys, path) >= 0 && CheckFileAccess(path, 0) == 0) VFileDeleteFile(keys);
    if (keys) VFileFree(keys);
  }
  if (!ok && s->tabFile && !existed) VFileDeleteFile(s->tabFile);
  if (tabFile) s->tabFile = 0;  // the caller's
  FreeTableStorage(s);  // frees the storage's block too
  return ok;
}

namespace {

// The columns a refresh found indexed, by storage, until the open builds them again.
struct PendingIndexes {
  const TableStorage *storage;
  std::vector<std::pair<std::string, int>> columns;  // name, unique
};
std::vector<PendingIndexes> g_pendingIndexes;

}  // namespace

void ForgetIndexesAfterRefresh(TableStorage *storage) {
  for (std::size_t i = g_pendingIndexes.size(); i-- > 0;)
    if (g_pendingIndexes[i].storage == storage)
      g_pendingIndexes.erase(g_pendingIndexes.begin() + static_cast<long>(i));
}

void RebuildIndexesAfterRefresh(TableStorage *storage) {
  std::vector<std::pair<std::string, int>> columns;
  for (std::size_t i = 0; i < g_pendingIndexes.size(); ++i) {
    if (g_pendingIndexes[i].storage != storage) continue;
    columns.swap(g_pendingIndexes[i].columns);
    g_pendingIndexes.erase(g_pendingIndexes.begin() + static_cast<long>(i));
    break;
  }
  if (!storage || columns.empty()) return;
  // Each build writes the definition with its index; a column gone from the file has
  // none in the definition the registration wrote.
  for (const auto &c : columns) {
    for (int k = 0; k < storage->fieldCount; ++k) {
      if (!StringsEqualNoCase(storage->fields[k].name, c.first.c_str())) continue;
      EnsureColumnIndex(storage, k, c.second, nullptr, nullptr);
      break;
    }
  }
}

int RefreshForeignRegistration(TableStorage *s) {
  if (!s || !s->tabFile) return 1;
  const int kind = s->source.kind;
  if (kind != kSourceKindDbase && kind != kSourceKindDelimited && kind != kSourceKindCsv &&
      kind != kSourceKindLotus && kind != kSourceKindExcel)
    return 1;
  // A shapefile's definition carries its coordinate system and styles, which a fresh
  // registration would lose.
  if (kind == kSourceKindDbase && s->source.options.alternateFormat) return 1;
  const std::string data = DataPathOfTab(s->tabFile);
  char tab[kMaxPath];
  if (data.empty() || VFileGetPath(s->tabFile, tab) < 0) return 1;
  int newer = 0;
  if (!IsForeignFileNewer(data.c_str(), tab, &newer)) return 0;
  if (!newer) return 1;
  // A table that may not be written keeps its definition.
  if (s->access == kAccessReadOnly || CheckFileAccess(tab, 2) != 0) return 1;
  // A range the changed file no longer has may be chosen anew (and is then registered).
  if (!KeepRegisteredWorksheetRange(data.c_str(), kind, &s->source.options)) return 0;
  VFileCloseOs(s->tabFile);
  if (!WriteRegistrationTabFile(tab, data.c_str(), kind, &s->source.options, s->tabFile)) return 0;
  int count = 0;
  FieldDef *fresh = ReadFieldDefsFromTab(s->tabFile, nullptr, &count);
  if (!fresh) return 0;
  // The old indexes describe the old file: they are dropped with the index file, and
  // the columns that had them are remembered to be built again once the table is open.
  PendingIndexes pending{s, {}};
  for (int i = 0; i < s->fieldCount; ++i)
    if (s->fields[i].index)
      pending.columns.emplace_back(s->fields[i].name, s->fields[i].index->unique ? 1 : 0);
  FreeFieldDefIndexes(&s->fields, s->fieldCount);
  s->fields = fresh;
  s->fieldCount = count;
  if (s->indexFile) {
    while (s->indexFile->uses > 0) EndIndexFileUse(s->indexFile);
    s->indexFile->temporary = 1;  // closing deletes it
    CloseIndexFile(s->indexFile);
    s->indexFile = nullptr;
  }
  ForgetIndexesAfterRefresh(s);
  if (!pending.columns.empty()) g_pendingIndexes.push_back(std::move(pending));
  return 1;
}

namespace {
StoragePreparer g_preparers[kSourceKindCount] = {};
}  // namespace

void SetStoragePreparer(int sourceKind, StoragePreparer preparer) {
  if (sourceKind >= 0 && sourceKind < kSourceKindCount) g_preparers[sourceKind] = preparer;
}

int PrepareStorageForOpen(TableStorage *s) {
  if (!s) return 1;
  const int kind = s->source.kind;
  if (kind < kSourceKindCount && g_preparers[kind]) return g_preparers[kind](s);
  return RefreshForeignRegistration(s);
}

}  // namespace cv
