// A copy of an open table as a new table (Commit Table As): the columns of the table, its
// rows as a user reads them (pending edits included), and its objects, in the table's
// coordinate system or a new one.
//
// The copy is made with the engines a user's statements use: an empty table is created
// and opened hidden, given objects when the table has them, and filled with the rows (the
// objects travel with them, moved into the new coordinate system), saved part by part so
// that memory does not grow with the rows. Files that
// were at the target are put aside first and brought back when the copy fails, so a
// failed copy leaves the target as it was; they are deleted only once the copy is saved.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tables/access_tables.h"
#include "coordsys.h"
#include "error_stack.h"
#include "file_kinds.h"
#include "held_files.h"
#include "mbstring.h"
#include "memory_handle.h"
#include "message_box.h"
#include "progress_meter.h"
#include "res_string.h"
#include "object_record.h"
#include "object_store.h"
#include "open_tables.h"
#include "paths.h"
#include "row_edit.h"
#include "row_fetch.h"
#include "row_range_copy.h"
#include "table_copy_parts.h"
#include "table_source.h"
#include "table_structure.h"
#include "tables/structure/table_file_paths.h"
#include "table_versions.h"
#include "vfile.h"

namespace cv {

namespace {

constexpr unsigned kMsgFileOpen = 432;  // ^0 file
constexpr unsigned kMsgCopyNotWritten = 57307;  // ^0 the table copied
constexpr unsigned kMsgTargetOpenAsTable = 420;  // ^0 file
constexpr unsigned kMsgCopyVersionRaised = 52003;  // ^0 path, ^1 version, ^2 rows
constexpr unsigned kMsgCopyReplacedFiles = 52004;  // ^0 path, ^1 the files replaced
constexpr unsigned kMsgColumnsAsText = 8199;       // ^0 width, ^1 the list of columns
constexpr int kTextColumnWidth = 254;

ColumnTypesAsker g_asker = nullptr;
constexpr std::int32_t kDefaultCopyPartRows = 50000;
std::int32_t g_copyPartRows = kDefaultCopyPartRows;

bool IsStorableType(unsigned type) {
  switch (type) {
    case kTagChar: case kTagDecimal: case kTagInteger: case kTagSmallInt: case kTagDate: case kTagLogical:
    case kTagFloat: case kTagTime: case kTagDateTime: case kTagLargeInt:
      return true;
    default:
      return false;
  }
}

// The files a table of the kind at the path may have, in both letter cases of their
// extensions. A text file beside a native or dBASE target is not the table's, so it is
// left alone.
std::vector<std::string> TargetFiles(const std::string &tab, int kind) {
  std::vector<std::string> out;
  for (const char *ext : {".tab", ".dat", ".dbf", ".map", ".id", ".ind", ".TAB", ".DAT", ".DBF",
                          ".MAP", ".ID", ".IND"}) {
    const std::string p = WithExtension(tab, ext);
    if (TableFileExists(p)) out.push_back(p);
  }
  if (kind == kSourceKindDelimited)
    for (const char *ext : {".txt", ".TXT"}) {
      const std::string p = WithExtension(tab, ext);
      if (TableFileExists(p)) out.push_back(p);
    }
  return out;
}

// Whether the path ends in ".tab" in any letter case.
bool HasTabExtension(const std::string &path) {
  return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".tab") == 0;
}

// Files put aside under temporary names in their own folder.
struct Parked {
  std::vector<std::string> originals, temporaries;
};

bool ParkFiles(const std::vector<std::string> &files, Parked *parked) {
  for (const std::string &f : files) {
    char dir[kMaxPath];
    strcpyn(dir, f.c_str(), sizeof dir);
    char *slash = std::strrchr(dir, '/');
    if (slash) slash[1] = 0;
    else dir[0] = 0;
    char temp[kMaxPath];
    if (!MakeTempFileName(temp, dir[0] ? dir : nullptr) || RenameFile(f.c_str(), temp) != 0) {
      for (std::size_t i = parked->temporaries.size(); i-- > 0;)
        RenameFile(parked->temporaries[i].c_str(), parked->originals[i].c_str());
      parked->originals.clear();
      parked->temporaries.clear();
      return false;
    }
    parked->originals.push_back(f);
    parked->temporaries.push_back(temp);
  }
  return true;
}

void RestoreParked(const Parked &parked) {
  for (std::size_t i = parked.temporaries.size(); i-- > 0;)
    RenameFile(parked.temporaries[i].c_str(), parked.originals[i].c_str());
}

void DropParked(const Parked &parked) {
  for (const std::string &t : parked.temporaries) RemoveFile(t.c_str());
}

void FillArgument(std::string *text, const char *mark, const std::string &value) {
  for (std::size_t at = text->find(mark); at != std::string::npos; at = text->find(mark, at + value.size()))
    text->replace(at, std::strlen(mark), value);
}

// The rows whose object needs a newer table version than the one given; -1 on failure.
std::int32_t RowsNeedingNewerVersion(TableRecord *table, int version) {
  if (!table->objectMember) return 0;
  TableStorage *objects = GetTableSourceRecord(table);
  const TableVersions asked{version, version, version};
  SavedRow saved{};
  SaveCurrentRow(&saved, table);
  std::int32_t lost = 0;
  const std::int32_t rows = GetTableRowCount(table);
  for (std::int32_t r = 1; r <= rows; ++r) {
    if (!FetchRow(table, kFetchRow, r)) continue;
    ObjectHandle object = nullptr;
    char type[64];
    if (!GetRowObjectTypeName(table, type, sizeof type, &object) || !object) continue;
    TableVersions raised = asked;
    if (RaiseVersionsForObject(asked, &raised, object, objects)) ++lost;
    FreeObject(&object);
  }
  RestoreCurrentRow(&saved);
  return lost;
}

}  // namespace

void SetColumnTypesAsker(ColumnTypesAsker asker) { g_asker = asker; }

std::int32_t SetTableCopyPartRows(std::int32_t rows) {
  const std::int32_t old = g_copyPartRows;
  g_copyPartRows = rows > 0 ? rows : kDefaultCopyPartRows;
  return old;
}

int CreateTableCopy(TableRecord *table, const char *pathIn, int kind, const SourceOpenOptions *options,
                    const CoordSys *cs, int version, int askTypes) {
  if (!table || !pathIn || !*pathIn) return 0;
  if (kind != kSourceKindNative && kind != kSourceKindDbase && kind != kSourceKindDelimited) {
    // Access databases are read here, never written (no Jet writer on this system).
    if (kind == kSourceKindAccess) PostError(4, kMsgAccessNotWritten, nullptr, nullptr);
    else PostError(4, kMsgSourceKindNotAvailable, SourceKindName(kind), nullptr);
    return 0;
  }
  // The definition always goes to a .tab file: a target named by its data file ("x.txt",
  // "x.dbf") or without an extension gets one, so the definition never lands on the data.
  const std::string tab = HasTabExtension(pathIn) ? std::string(pathIn) : WithExtension(pathIn, ".tab");
  char openName[kTableNameSize];
  if (FindVFileByPath(tab.c_str(), kKindTable) || FindJoinTableOfFile(tab.c_str(), openName)) {
    PostError(4, kMsgTargetOpenAsTable, tab.c_str(), nullptr);
    return 0;
  }
  // The files of a table at the target are replaced, but never those of an open table
  // (in either letter case of their extensions): that table would lose them.
  for (const std::string &f : TargetFiles(tab, kind)) {
    if (FindVFileOfFile(f.c_str())) {
      PostError(4, kMsgTargetOpenAsTable, f.c_str(), nullptr);
      return 0;
    }
  }
  // A folder that cannot be written takes no table (the copy made there would open
  // read-only, and its rows be refused as changes to a table that cannot be changed).
  {
    std::string folder = tab;
    const std::size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
    if (!IsWritableByMode(folder.c_str())) {
      PostError(4, kMsgFolderNotWritable, folder.c_str(), nullptr);
      return 0;
    }
  }
  if (!AcquireTable(table)) return 0;
  ReleaseTable(table);
  // Objects that need a newer version than 100 would be cut down or left out of a
  // version 100 copy: such a copy is written as version 300 instead, and the user told
  // how many rows would have lost their object.
  const bool olderThan300 = version >= 0 && version < 300;
  if (olderThan300) {
    const std::int32_t lost = RowsNeedingNewerVersion(table, version);
    if (lost < 0) return 0;
    if (lost > 0) {
      std::string text = LoadResString(kMsgCopyVersionRaised);
      FillArgument(&text, "^0", pathIn);
      FillArgument(&text, "^1", std::to_string(version));
      FillArgument(&text, "^2", std::to_string(lost));
      ShowMessage("%s", text.c_str());
      version = 300;
    }
  }
  const int count = table->columnCount > 0 ? table->columnCount : 1;
  TableStorage *s = NewTableStorage();
  if (!s) return 0;
  if (!falloc2(sizeof(FieldDef) * count, &s->fields, nullptr)) {
    FreeTableStorage(s);
    return 0;
  }
  if (table->columnCount == 0) {
    // A table without columns still gets one.
    strcpyn(s->fields[0].name, "Id", sizeof s->fields[0].name);
    s->fields[0].type = kTagInteger;
    s->fields[0].width = 4;
  }
  std::vector<int> renamed;
  for (int i = 0; i < table->columnCount; ++i) {
    FieldDef &f = s->fields[i];
    const ColumnInfo &c = table->columns[i];
    MakeColumnName(table, i, f.name, sizeof f.name);
    // The statement form of a column named by a reserved word (count, sum ...) or by no
    // identifier is "COLn", which no new column may be called: such a column keeps its own
    // name, made valid and unique below, so that the copy can be written at all.
    if (!StringsEqual(f.name, c.name)) renamed.push_back(i);
    f.type = c.type;
    f.width = c.width;
    f.decimals = c.decimals;
    const TableStorage *base = table->memberCount > 0 ? table->members[0] : nullptr;
    // Columns of a base table keep their field's own width (Char and Decimal widths).
    if (base && table->storageClass == kClassBase && i < base->fieldCount) {
      f.width = base->fields[i].width;
      f.decimals = base->fields[i].decimals;
    }
  }
  if (!renamed.empty()) {
    MemHandle names = nullptr;
    for (int i = 0; i < table->columnCount; ++i)
      if (std::find(renamed.begin(), renamed.end(), i) == renamed.end())
        NameListAdd(&names, s->fields[i].name, nullptr, 0, 0);
    for (int i : renamed) {
      strcpyn(s->fields[i].name, table->columns[i].name, sizeof s->fields[i].name);
      MakeValidColumnName(s->fields[i].name, &names);
    }
    ffree2(&names);
  }
  s->fieldCount = count;
  // Columns no table can store are copied as text, and the user is told which.
  std::string converted;
  std::vector<int> convertedAt;
  for (int i = 0; i < table->columnCount; ++i) {
    FieldDef &f = s->fields[i];
    if (IsStorableType(f.type)) continue;
    f.type = kTagChar;
    f.width = kTextColumnWidth;
    f.decimals = 0;
    MakeValidColumnName(f.name, nullptr);
    converted += "\n\t" + std::string(f.name);
    convertedAt.push_back(i);
  }
  if (!convertedAt.empty()) {
    std::string text = LoadResString(kMsgColumnsAsText);
    FillArgument(&text, "^0", std::to_string(kTextColumnWidth));
    FillArgument(&text, "^1", converted);
    ShowMessage("%s", text.c_str());
    if (askTypes && g_asker) {
      std::vector<FieldEditEntry> list;
      for (int i = 0; i < count; ++i) {
        FieldEditEntry e{};
        strcpyn(e.name, s->fields[i].name, sizeof e.name);
        e.width = s->fields[i].width;
        e.decimals = s->fields[i].decimals;
        e.sourcePosition = i;
        e.type = s->fields[i].type;
        list.push_back(e);
      }
      std::vector<int> editable(static_cast<std::size_t>(count), 1);
      if (!g_asker(&list, editable) || static_cast<int>(list.size()) != count) {
        FreeTableStorage(s);
        PostError(4, kMsgOperationCancelled, nullptr, nullptr);
        return 0;
      }
      for (int i = 0; i < count; ++i) {
        const FieldEditEntry &e = list[static_cast<std::size_t>(i)];
        strcpyn(s->fields[i].name, e.name, sizeof s->fields[i].name);
        s->fields[i].type = e.type;
        s->fields[i].width = e.width;
        s->fields[i].decimals = e.decimals;
      }
    }
  }
  unsigned needType = 0;
  int needed = RequiredTableVersion(s->fields, count, &needType);
  if (version < 0) {
    version = table->memberCount > 0 && table->members[0] ? table->members[0]->tableVersion : 300;
    if (version < needed) version = needed;
    if (version < 300) version = 300;
  }
  s->tableVersion = s->readEntireVersion = s->editVersion = version;
  s->source.kind = static_cast<std::uint8_t>(kind);
  if (options) s->source.options = *options;
  else InitSourceOpenOptions(kind, &s->source.options);
  char alias[kTableNameSize];
  unsigned counter = 0;
  MakeNumberedTableName(alias, "Copy", &counter);
  strcpyn(s->name, alias, sizeof s->name);

  Parked parked;
  if (!ParkFiles(TargetFiles(tab, kind), &parked)) {
    FreeTableStorage(s);
    PostError(4, kMsgFileOpen, tab.c_str(), nullptr);
    return 0;
  }
  s->tabFile = NewVFileHandle(tab.c_str(), kKindTable);
  if (!s->tabFile) {
    FreeTableStorage(s);
    RestoreParked(parked);
    return 0;
  }
  int ok = RecreateTableEmpty(s, 1);
  TableRecord *copy = ok ? FindTable(alias) : nullptr;
  if (!copy) {
    TableRecord *hidden = nullptr;
    if (ok && FindTableEntry(alias, nullptr, &hidden, 1)) copy = hidden;
  }
  ok = ok && copy;
  // The copy's rows are no operation of the user's: they keep the user's undo as it was.
  if (ok) copy->members[0]->undoOff = 1;
  CoordSys from{}, to{};
  // A delimited text file has no place for objects: its copy holds the rows only.
  const bool objects = kind != kSourceKindDelimited && table->objectMember != 0 &&
                       GetTableCoordSys(table, &from);
  if (ok && objects) {
    to = cs ? *cs : from;
    ok = CreateMapForTable(alias, &to);
  }
  if (ok) {
    std::vector<ColumnAssignment> assignments;
    for (int i = 0; i < table->columnCount; ++i) {
      ColumnAssignment a{};
      a.column = i;
      a.kind = kAssignExpression;
      a.code = static_cast<const ExpressionCode *>(table->columns[i].code);
      assignments.push_back(a);
    }
    // The rows go in parts, each saved before the next is read: the copy's pending rows
    // (and their objects) never hold more than one part in memory, whatever the table's
    // size. A part that fails leaves the whole copy to be removed below.
    const std::int32_t rows = GetTableRowCount(table);
    for (std::int32_t first = 1; ok && first <= rows; first += g_copyPartRows) {
      std::int32_t last = 0;
      const std::int32_t end = rows - first < g_copyPartRows ? rows : first + g_copyPartRows - 1;
      ok = CopyRowRange(copy, assignments.data(), static_cast<int>(assignments.size()), table, first, end, &last, 1);
      // The row copy converts each object from the table's system into the copy's.
      if (ok && copy->members[0]->editStore && !SaveNewTableRows(copy->members[0])) {
        PostError(4, kMsgCopyNotWritten, table->name, nullptr);
        ok = 0;
      }
    }
  }
  if (copy) {
    if (!ok) RollbackTable(copy->members[0]);
    CloseTable(copy);
  }
  if (!ok) {
    for (const std::string &f : TargetFiles(tab, kind)) RemoveFile(f.c_str());
    RestoreParked(parked);
    return 0;
  }
  DropParked(parked);
  if (!parked.originals.empty()) {
    // Replacing files is what the statement does; the user is told which they were.
    std::string list;
    for (const std::string &f : parked.originals) list += "\n\t" + f;
    std::string text = LoadResString(kMsgCopyReplacedFiles);
    FillArgument(&text, "^0", tab);
    FillArgument(&text, "^1", list);
    ShowMessage("%s", text.c_str());
  }
  return 1;
}

}  // namespace cv
