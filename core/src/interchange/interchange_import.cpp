// Import of an interchange pair into native tables. The whole pair is read first, so a
// damaged header or file changes nothing on disk; only then are the target's files made.
// Tables are made from table-storage records directly (never from statement text with
// the file's names pasted in), rows go in through the edit store as inserts do, and one
// save writes them. A split table (unique clause) becomes a main and a lookup table with
// an integer key column each, and a view definition under the target's name.
#include "interchange_import.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "charset.h"
#include "coordsys.h"
#include "error_stack.h"
#include "file_kinds.h"
#include "interchange_file.h"
#include "mbstring.h"
#include "memory_handle.h"
#include "object_record.h"
#include "open_tables.h"
#include "paths.h"
#include "row_edit.h"
#include "row_fetch.h"
#include "table_indexes.h"
#include "table_source.h"
#include "table_structure.h"
#include "table_versions.h"
#include "token.h"
#include "value.h"
#include "vfile.h"

namespace cv {

namespace {

constexpr const char *kKeyColumn = "JoinKey";

std::string Folder(const char *path) {
  const std::string p = path;
  const std::size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

const char *const kTableExtensions[] = {".tab", ".dat", ".map", ".id", ".ind"};

std::string WithExtension(const std::string &tab, const char *ext) {
  char p[kMaxPath];
  strcpyn(p, tab.c_str(), sizeof p);
  ReplaceExtension(p, ext);
  return p;
}

bool AnyFileOf(const std::string &tab) {
  for (const char *ext : kTableExtensions) {
    const std::string f = WithExtension(tab, ext);
    char found[kMaxPath];
    if (CheckFileAccess(f.c_str(), 0) == 0 || FindPathIgnoringCase(f.c_str(), found, sizeof found)) return true;
  }
  return false;
}

void RemoveTableFiles(const std::string &tab) {
  for (const char *ext : kTableExtensions) {
    const std::string f = WithExtension(tab, ext);
    char found[kMaxPath];
    if (CheckFileAccess(f.c_str(), 0) == 0) RemoveFile(f.c_str());
    else if (FindPathIgnoringCase(f.c_str(), found, sizeof found)) RemoveFile(found);
  }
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
  TableRecord *t = FindTable(name);
  if (!t) {
    TableRecord *hidden = nullptr;
    if (FindTableEntry(name, nullptr, &hidden, 1)) t = hidden;
  }
  return t;
}

// The key bytes a column adds to the unique-value key (a key of 256 bytes or more is
// refused, as the index of the keys could not hold it).
int KeySize(const InterchangeColumn &c) {
  switch (c.type) {
    case kTagChar: return c.width;
    case kTagDecimal: case kTagFloat: case kTagLargeInt: case kTagDateTime: return 8;
    case kTagInteger: case kTagDate: case kTagTime: return 4;
    case kTagSmallInt: return 2;
    default: return 1;
  }
}

// A field's value as the column holds it; false (value cleared) for an empty field.
bool FieldValue(const std::string &text, const FieldDef &f, Value *v) {
  *v = Value{};
  if (text.empty()) return false;
  if (!ValueFromText(text.c_str(), f.type, f.type == kTagChar ? f.width : 254, f.decimals, 1, v)) {
    FreeValue(v);
    *v = Value{};
    ClearErrors();
    return false;
  }
  return true;
}

// The text by which equal lookup values are found equal: the value as the column keeps
// it, written back as text (so "1.0" and "1" of a number column are one key).
std::string KeyText(const Value &v, bool present, const FieldDef &f) {
  if (!present) return std::string(1, '\0');
  char buffer[300];
  Value copy{};
  if (!DuplicateValue(&copy, &v)) return std::string();
  ValueToText(&copy, buffer, sizeof buffer, f.decimals);
  FreeValue(&copy);
  std::string s = buffer;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s + '\x01';
}

struct TableFill {
  TableRecord *table = nullptr;
  std::vector<ColumnAssignment> assignments;
};

// Appends one row (values owned by the assignments, freed here) with its object.
int AppendRow(TableFill *fill, ObjectHandle object) {
  std::int32_t rowId = 0;
  int ok = CopyRows(fill->table, fill->assignments.data(), static_cast<int>(fill->assignments.size()),
                    nullptr, 0, &rowId);
  for (ColumnAssignment &a : fill->assignments) FreeValue(&a.value);
  fill->assignments.clear();
  if (ok && object) {
    ObjectRecord *o = LockObject(object);
    ok = StoreRowObjectEx(fill->table, rowId, o, 0, nullptr, -1, 0);
    UnlockObject(object);
  }
  return ok;
}

void CloseIfOpen(TableRecord *t) {
  if (!t) return;
  if (t->members[0] && t->members[0]->editStore) RollbackTable(t->members[0]);
  CloseTable(t);
}

bool WriteText(const std::string &path, const std::string &text) {
  const int file = NewVFileHandleUnchecked(path.c_str(), 0);
  if (!file) return false;
  bool ok = false;
  if (VFileOpenBinary(file, kVFileCreate, nullptr) >= 0) {
    ok = VFileWrite(file, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
    if (VFileClose(file) != 0) ok = false;
  }
  VFileFree(file);
  return ok;
}

std::string FileName(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void InterchangeSplitNames(const char *base, int rename, char *mainName, char *lookupName,
                           std::size_t size) {
  std::string a = base, b = base;
  if (a.size() < 8) {
    a += '1';
    b += '2';
  } else {
    const char last = a.back();
    a.back() = (last == '1' || last == '2') ? 'a' : '1';
    b.back() = (last == '1' || last == '2') ? 'b' : '2';
  }
  if (rename) {
    for (std::string *s : {&a, &b})
      for (std::size_t i = 0; i < s->size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>((*s)[i]);
        (*s)[i] = static_cast<char>(i < 3 ? std::toupper(ch) : std::tolower(ch));
      }
  }
  strcpyn(mainName, a.c_str(), size);
  strcpyn(lookupName, b.c_str(), size);
}

int ImportInterchangeFile(const char *source, const char *targetTab, int overwrite,
                          std::int32_t *rowsIn) {
  if (rowsIn) *rowsIn = 0;
  if (!source || !targetTab || !*targetTab) return 0;
  InterchangeFile f;
  // The whole pair first: a damaged file is refused before anything is written. A
  // damaged object clause part way keeps the rows before it for the row phase.
  if (!ReadInterchangeFile(source, &f, 1) && !f.brokenAt) return 0;
  const std::int32_t brokenAt = f.brokenAt;
  std::unique_ptr<SavedErrors> readerErrors;
  if (brokenAt) {
    // The reader's message is told again, with the count, once the rows are in.
    readerErrors = std::make_unique<SavedErrors>();
    SaveErrors(readerErrors.get());
    ClearErrors();
  }
  const std::vector<int> indexList = f.index;
  const std::string description = f.description;

  char base[kMaxPath];
  TableNameFromPath(targetTab, base);
  base[kTableNameSize - 1] = '\0';
  const bool split = !f.unique.empty();
  char mainName[kTableNameSize], lookupName[kTableNameSize];
  std::string mainTab = targetTab, lookupTab;
  if (split) {
    InterchangeSplitNames(base, f.rename, mainName, lookupName, sizeof mainName);
    mainTab = Folder(targetTab) + mainName + ".tab";
    lookupTab = Folder(targetTab) + lookupName + ".tab";
  } else {
    strcpyn(mainName, base, sizeof mainName);
  }

  // The columns of each table; where each file column goes.
  std::vector<FieldDef> mainFields, lookupFields;
  std::vector<int> inLookup(f.columns.size(), 0), position(f.columns.size(), 0);
  int keyLength = 0;
  for (std::size_t k = 0; k < f.columns.size(); ++k) {
    const InterchangeColumn &c = f.columns[k];
    bool unique = false;
    for (int u : f.unique) unique = unique || u == static_cast<int>(k) + 1;
    std::vector<FieldDef> &fields = unique ? lookupFields : mainFields;
    inLookup[k] = unique;
    position[k] = static_cast<int>(fields.size());
    AddField(&fields, c.name, c.type, c.width, c.decimals);
    if (unique) keyLength += KeySize(c);
  }
  if (split) {
    if (keyLength >= 256) {
      PostError(4, kMsgImportKeyTooLong, nullptr, nullptr);
      FreeInterchangeFile(&f);
      return 0;
    }
    AddField(&mainFields, kKeyColumn, kTagInteger, 4, 0);
    AddField(&lookupFields, kKeyColumn, kTagInteger, 4, 0);
  }
  if (mainFields.empty()) AddField(&mainFields, "Id", kTagInteger, 4, 0);

  // The target: refused while open, replaced only with Overwrite.
  std::vector<std::string> targets = {targetTab};
  if (split) targets = {targetTab, mainTab, lookupTab};
  for (const std::string &t : targets) {
    char other[kTableNameSize];
    if (FindVFileByPath(t.c_str(), kKindTable) || FindJoinTableOfFile(t.c_str(), other)) {
      PostError(4, kMsgImportTargetOpen, t.c_str(), nullptr);
      FreeInterchangeFile(&f);
      return 0;
    }
  }
  if (IsTableNameInUse(mainName, 1) || (split && (IsTableNameInUse(lookupName, 1) ||
                                                  IsTableNameInUse(base, 1)))) {
    FreeInterchangeFile(&f);
    return 0;
  }
  for (const std::string &t : targets) {
    if (!AnyFileOf(t)) continue;
    if (!overwrite) {
      PostError(4, 1312, t.c_str(), nullptr);
      FreeInterchangeFile(&f);
      return 0;
    }
    RemoveTableFiles(t);
  }

  TableFill mainFill, lookupFill;
  mainFill.table = MakeTable(mainName, mainTab, mainFields, description, split ? 1 : 0);
  int ok = mainFill.table != nullptr;
  if (ok && split) {
    lookupFill.table = MakeTable(lookupName, lookupTab, lookupFields, std::string(), 1);
    ok = lookupFill.table != nullptr;
  }
  // Every table of the file is mappable, in the file's system.
  if (ok) ok = CreateMapForTable(mainName, &f.cs);
  if (!ok) {
    CloseIfOpen(lookupFill.table);
    CloseIfOpen(mainFill.table);
    for (const std::string &t : targets) RemoveTableFiles(t);
    FreeInterchangeFile(&f);
    return 0;
  }
  mainFill.table = FindTable(mainName) ? FindTable(mainName) : mainFill.table;
  if (split && FindTable(lookupName)) lookupFill.table = FindTable(lookupName);

  // The rows.
  std::map<std::string, std::int32_t> keys;
  std::int32_t taken = 0;
  int rowsOk = 1;
  for (std::size_t r = 0; r < f.rows.size() && rowsOk; ++r) {
    std::string key;
    for (std::size_t k = 0; k < f.columns.size(); ++k) {
      std::vector<FieldDef> &fields = inLookup[k] ? lookupFields : mainFields;
      const FieldDef &fd = fields[static_cast<std::size_t>(position[k])];
      ColumnAssignment a{};
      a.column = position[k];
      a.kind = kAssignConstant;
      const bool present = FieldValue(f.rows[r][k], fd, &a.value);
      if (inLookup[k]) key += KeyText(a.value, present, fd);
      if (present) (inLookup[k] ? lookupFill : mainFill).assignments.push_back(a);
    }
    if (split) {
      std::int32_t number = 0;
      const auto found = keys.find(key);
      if (found == keys.end()) {
        number = static_cast<std::int32_t>(keys.size()) + 1;
        ColumnAssignment a{};
        a.column = static_cast<int>(lookupFields.size()) - 1;
        a.kind = kAssignConstant;
        a.value.tag = kTagInteger;
        a.value.u.integer = number;
        lookupFill.assignments.push_back(a);
        if (!AppendRow(&lookupFill, nullptr)) {
          rowsOk = 0;
          break;
        }
        keys.emplace(key, number);
      } else {
        number = found->second;
        for (ColumnAssignment &a : lookupFill.assignments) FreeValue(&a.value);
        lookupFill.assignments.clear();
      }
      ColumnAssignment a{};
      a.column = static_cast<int>(mainFields.size()) - 1;
      a.kind = kAssignConstant;
      a.value.tag = kTagInteger;
      a.value.u.integer = number;
      mainFill.assignments.push_back(a);
    }
    if (!AppendRow(&mainFill, f.objects[r])) {
      rowsOk = 0;
      break;
    }
    ++taken;
  }
  for (ColumnAssignment &a : mainFill.assignments) FreeValue(&a.value);
  for (ColumnAssignment &a : lookupFill.assignments) FreeValue(&a.value);
  FreeInterchangeFile(&f);
  if (rowsIn) *rowsIn = taken;

  // What came in is saved, also after a failure part way.
  int saved = 1;
  for (TableRecord *t : {mainFill.table, lookupFill.table})
    if (t && t->members[0]->editStore && !SaveTableEdits(t->members[0], 0)) saved = 0;
  ok = saved;
  // The columns the file asks to index, then the key columns of a split table.
  for (int number : indexList) {
    if (!ok) break;
    if (number < 1 || number > static_cast<int>(inLookup.size())) continue;
    const std::size_t k = static_cast<std::size_t>(number - 1);
    TableRecord *t = inLookup[k] ? lookupFill.table : mainFill.table;
    ok = EnsureColumnIndex(t->members[0], position[k], 0, nullptr, nullptr);
  }
  if (ok && split)
    ok = EnsureColumnIndex(mainFill.table->members[0], static_cast<int>(mainFields.size()) - 1, 0, nullptr, nullptr) &&
         EnsureColumnIndex(lookupFill.table->members[0], static_cast<int>(lookupFields.size()) - 1, 0, nullptr,
                           nullptr);
  if (ok && split) {
    // The view under the target's name: the file's columns in the file's order, the two
    // tables joined on their keys. It opens them itself, so they are closed here.
    std::string columns;
    for (std::size_t k = 0; k < inLookup.size(); ++k) {
      const FieldDef &fd = (inLookup[k] ? lookupFields : mainFields)[static_cast<std::size_t>(position[k])];
      if (!columns.empty()) columns += ", ";
      columns += std::string(inLookup[k] ? lookupName : mainName) + "." + fd.name;
    }
    char tableName[kTableNameSize];
    strcpyn(tableName, base, sizeof tableName);
    const std::string text = std::string("!table\n!version 300\n!charset ") + CharsetName(SystemCharset()) +
                             "\n\nOpen Table \"" + FileName(mainTab) + "\" Hide\nOpen Table \"" +
                             FileName(lookupTab) + "\" Hide\nCreate View " + tableName + " As Select " + columns +
                             " From " + mainName + ", " + lookupName + " Where " + mainName + "." + kKeyColumn +
                             " = " + lookupName + "." + kKeyColumn + "\n";
    CloseTable(lookupFill.table);
    CloseTable(mainFill.table);
    mainFill.table = lookupFill.table = nullptr;
    ok = WriteText(targetTab, text);
    if (!ok) PostError(4, 923, targetTab, nullptr);
    if (ok) ok = OpenTableByFile(targetTab, nullptr, 0, 0, 0, 0);
  }
  if (!rowsOk || brokenAt) {
    char count[24];
    std::snprintf(count, sizeof count, "%ld", static_cast<long>(taken));
    if (readerErrors) RestoreErrors(readerErrors.get());
    PostError(4, kMsgImportRowsFailed, count, split ? base : mainName);
    ok = 0;
  }
  return ok;
}

}  // namespace cv
