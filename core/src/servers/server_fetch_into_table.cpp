// Fetch Into: a whole server result copied into a new local table. The table is made by
// a Create Table of our own language under a name of its own beside its file, and takes
// the file's name once whole; the rows go straight into its edit store (no statement
// parsed for each), with undo off, and are saved in parts of 50,000 rows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_interrupt.h"
#include "tables/table_record.h"
#include "tables/sources/table_source.h"
#include "tables/structure/table_structure.h"
#include "foundation/vfile.h"
#include "tables/edits/row_appender.h"
#include "servers/server_entries.h"
#include "servers/server_layer.h"
#include "servers/server_text_charset.h"
#include "foundation/value.h"

namespace cv {

namespace {

std::string Quoted(const std::string &text, std::size_t limit) {
  std::string t = text;
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
  std::vector<char> out(limit + 3);
  QuoteTextWith(out.data(), t.c_str(), "\"", out.size());
  return out.data();
}

}  // namespace

bool BuildCreateTableForResult(DbmsConnection *c, ServerStatement *s, int objectColumns) {
  if (!s->fetchTable) return false;
  std::string text = std::string("Create Table \"") + s->fetchTable + "\" (";
  MemHandle names = nullptr;
  const int columns = ServerNumColumns(c, s) - objectColumns;
  for (int column = 1; column <= columns; ++column) {
    if (column > 1) text += ",";
    std::string name = ServerColumnAlias(c, s, column);
    if (name.empty()) name = ServerColumnName(c, s, column);
    char valid[kTableNameSize];
    if (name.empty()) std::snprintf(valid, sizeof valid, "_COL%d", column);
    else strcpyn(valid, name.c_str(), sizeof valid);
    MakeValidColumnName(valid, &names);
    // In quotes: a bare word would be read as the value of a program variable of its name.
    text += Quoted(valid, sizeof valid);
    text += ' ';
    char type[40];
    std::uint8_t code = ServerColumnType(c, s, column);
    switch (code) {
      case kServerTypeChar:
      case kServerTypeFixedChar: {
        std::int32_t w = ServerColumnWidth(c, s, column);
        std::snprintf(type, sizeof type, "Char(%d)", w < 1 ? 1 : (w > 254 ? 254 : w));
        break;
      }
      case kServerTypeDecimal:
        std::snprintf(type, sizeof type, "Decimal(%d,%d)", ServerColumnPrecision(c, s, column) + 2,
                      ServerColumnScale(c, s, column));
        break;
      case kServerTypeInteger: std::strcpy(type, "Integer"); break;
      case kServerTypeSmallInt: std::strcpy(type, "SmallInt"); break;
      case kServerTypeDate: std::strcpy(type, "Date"); break;
      case kServerTypeLogical: std::strcpy(type, "Logical"); break;
      case kServerTypeFloat: std::strcpy(type, "Float"); break;
      case kServerTypeTime: std::strcpy(type, "Time"); break;
      case kServerTypeDateTime: std::strcpy(type, "DateTime"); break;
      case kServerTypeBinary: {
        std::int32_t w = ServerColumnWidth(c, s, column);
        std::snprintf(type, sizeof type, "Char(%d)", w < 1 ? 1 : (w > 127 ? 254 : 2 * w));
        break;
      }
      default:
        // A type of the server's own (a geometry object, an annotation) that no column of
        // the table can take; an unknown type was told already (the same message).
        PostColumnTypeRefused(c, s, column);
        ffree2(&names);
        return false;
    }
    text += type;
  }
  ffree2(&names);
  text += ")";
  if (s->fetchFile) text += std::string(" File ") + Quoted(s->fetchFile, 300);
  if (!RunStatementQuiet(text.c_str(), 0)) return false;
  // Undo off: the copy is never an edit to take back. Fast editing stays off: it writes
  // every row through to the files as it comes, where the edit store keeps the rows until
  // the one Commit at the end (forty times faster over a thousand rows).
  std::string undo = std::string("Set Table ") + Quoted(s->fetchTable, kTableNameSize) + " Undo Off";
  return RunStatementQuiet(undo.c_str(), 0) != 0;
}

namespace {

// One column of the fetched row as the value the table's column takes.
bool ColumnValue(DbmsConnection *c, ServerStatement *s, int column, Value *v) {
  ResultColumn &r = s->columns[column - 1];
  FreeValue(v);
  *v = Value{};
  if (r.type == kServerTypeBinary) {
    // The copy keeps the hexadecimal text of at most 127 bytes.
    if (r.length == -1) return MakeValue(v, kTagChar, "") != 0;
    std::int32_t n = r.length;
    if (n == -2 || n > 127) {
      n = 127;
      r.length = -2;
    }
    std::string hex(static_cast<std::size_t>(n) * 2 + 1, '\0');
    FormatBinaryAsHex(hex.data(), r.data, n);
    return MakeValue(v, kTagChar, hex.c_str()) != 0;
  }
  if ((r.type == kServerTypeChar || r.type == kServerTypeFixedChar) && r.length == -1)
    return MakeValue(v, kTagChar, "") != 0;
  return GetFetchedColumnValue(c, s, v, column);
}

// Rows are saved to the table's files in parts, so that the edit store never holds more
// than a part of a large result.
constexpr std::int32_t kRowsPerPart = 50000;

// A native table's data file holds at most this many bytes (its offsets are 31 bits). The
// tests lower the limit (CV_NATIVE_DATA_FILE_LIMIT, bytes) to reach it with a small result
// through the same checks; it is never raised.
std::int64_t NativeDataFileLimit() {
  constexpr std::int64_t kLimit = 0x7FFFFFFF;
  static const std::int64_t limit = [] {
    const char *given = std::getenv("CV_NATIVE_DATA_FILE_LIMIT");
    const long long n = given ? std::atoll(given) : 0;
    return n > 0 && n < kLimit ? static_cast<std::int64_t>(n) : kLimit;
  }();
  return limit;
}

// The bytes of the data file of the open table with `rows` rows, from its record length
// and its header (the header's 32 bytes, 32 a column, and its end mark).
std::int64_t NativeDataFileBytes(const TableStorage *storage, std::int64_t rows) {
  const std::int64_t record = storage->source.dbf.recordLength + 1;
  const std::int64_t header = 32 + 32 * static_cast<std::int64_t>(storage->source.dbf.columnCount) + 1;
  return header + rows * record;
}

bool IsNativeStorage(const TableStorage *storage) {
  return storage && storage->source.kind == kSourceKindNative && storage->source.dbf.recordLength > 0;
}

// A warning: how many texts of the copy hold "_" for characters the system set has no
// room for, and the first of them with its column.
void PostUnheldTexts(DbmsConnection *c, ServerStatement *s, const std::string &table,
                     const UnheldServerTexts &unheld) {
  const std::string count = std::to_string(unheld.count);
  PostError(kSeverityWarning, kMsgServerTextsUnheld, count.c_str(), table.c_str());
  std::string column = ServerColumnAlias(c, s, unheld.column);
  if (column.empty()) column = ServerColumnName(c, s, unheld.column);
  // The character itself has no form in the system set: it is named by its code point.
  char shown[32];
  std::snprintf(shown, sizeof shown, "U+%04X", static_cast<unsigned>(unheld.codePoint));
  PostError(kSeverityWarning, kMsgServerTextFirstUnheld, shown, column.c_str());
}

}  // namespace

bool FetchIntoTable(DbmsConnection *c, ServerStatement *s) {
  s->atEnd = 0;
  if (!s->fetchTable) return false;
  const std::string alias = s->fetchTable;
  if (IsTableNameInUse(alias.c_str(), 1)) return false;
  // Where the table goes: its file, or alias.tab in the working folder (as Create Table
  // puts a table it names no file for). A table there already is not replaced.
  std::string file = s->fetchFile ? s->fetchFile : "";
  if (file.empty()) {
    char folder[kMaxPath];
    if (GetCurrentDirectorySlash(folder)) file = std::string(folder) + alias + ".tab";
  }
  if (!LinkedTableFileFree(alias.c_str(), &file)) return false;
  // The rows are written under names of the table's own beside its file, which take the
  // file's name once every row is in: a fetch stopped or killed on the way leaves no
  // table there, never one of some of the rows.
  const std::string work = LinkedCopyWorkName(file);
  if (work.empty()) return false;
  char *given = s->fetchFile;
  s->fetchFile = new char[work.size() + 1];
  std::memcpy(s->fetchFile, work.c_str(), work.size() + 1);
  const bool created = BuildCreateTableForResult(c, s);
  delete[] s->fetchFile;
  s->fetchFile = given;
  bool ok = created && AppendServerRows(c, s, alias, nullptr, false) && MoveLinkedCopyIn(alias.c_str(), file);
  if (!ok && created && FindTable(alias.c_str())) {
    // The rows copied so far go with the table that could not be made whole. The drop
    // runs with the failure set aside, so that the report is of the user's statement and
    // never of this one.
    SavedErrors saved;
    SaveErrors(&saved);
    ClearErrors();
    RunStatementQuiet(("Drop Table " + alias).c_str(), 0);
    RestoreErrors(&saved);
  }
  if (!ok) {
    for (const std::string &f : TableReplacementFiles(file.c_str())) RemoveFile(f.c_str());
    // The end of the run asked for says only that: the saves of the table it cut short
    // are gone with the table.
    if (IsFwTerminationRaised()) {
      ClearErrors();
      PostError(4, kMsgOperationCancelled, nullptr, nullptr);
    }
  }
  return ok;
}

bool AppendServerRows(DbmsConnection *c, ServerStatement *s, const std::string &table,
                      const ServerRowObjects *objects, bool keepOnFailure) {
  const std::string commit = "Commit Table " + table;
  const int objectColumns = objects ? objects->columns : 0;
  const int columns = s->columnCount - objectColumns;
  std::vector<Value> values(static_cast<std::size_t>(std::max(columns, 0)));
  RowAppender appender;
  TableRecord *target = FindTable(table.c_str());
  bool ok = BeginRowAppend(&appender, target) != 0;
  const TableStorage *storage = target && target->memberCount > 0 ? target->members[0] : nullptr;
  const bool limited = IsNativeStorage(storage);
  std::int64_t rows = limited ? storage->source.rowCount : 0;
  // A result whose rows the server counted that the data file cannot hold is refused
  // before any row is read.
  if (ok && limited && s->rowsChangedKnown && s->rowsChanged > 0 &&
      NativeDataFileBytes(storage, rows + s->rowsChanged) > NativeDataFileLimit()) {
    PostError(4, kMsgResultTooLargeForTable, table.c_str(), std::to_string(s->rowsChanged).c_str());
    ok = false;
  }
  UnheldServerTexts unheld;
  bool fetched = false;
  while (ok && (fetched = CV_SERVER_CALL(c, SrvFetch, c, s, s->columns, -1) != 0)) {
    if (limited && NativeDataFileBytes(storage, rows + 1) > NativeDataFileLimit()) {
      PostError(4, kMsgTableReachedDataLimit, table.c_str(), std::to_string(rows).c_str());
      ok = false;
      break;
    }
    ++rows;
    ConvertFetchedRowText(s, &unheld);
    for (int column = 1; ok && column <= columns; ++column)
      ok = ColumnValue(c, s, column, &values[column - 1]);
    if (ok) ok = AppendRowValues(&appender, values.data(), columns) != 0;
    if (ok && objectColumns > 0) {
      // The row's object goes into the store with the row (a row without one has none).
      ObjectHandle object = nullptr;
      ok = objects->make(objects->context, c, s, columns + 1, &object);
      if (ok && object && object->type != kObjNone) {
        const std::int32_t row = NextNewRowId(appender.storage) - 1;
        object->rowId = static_cast<std::uint32_t>(row);
        ok = ApplyRowEdit(appender.storage, row, kEditStoreObject, nullptr, object) != 0;
      }
      FreeObject(&object);
    }
    if (ok && appender.appended == kRowsPerPart) {
      TableRecord *t = appender.table;
      EndRowAppend(&appender);
      ok = RunStatementQuiet(commit.c_str(), 0) && BeginRowAppend(&appender, t);
    }
  }
  EndRowAppend(&appender);
  for (Value &v : values) FreeValue(&v);
  if (ok && !fetched) {
    if (c->messageId == kServerNoMoreRows) {
      s->atEnd = 1;
    } else {
      PostServerError(c);
      ok = false;
    }
  }
  // Texts that lost characters on the way in are told, never only written with "_".
  if (unheld.count > 0) PostUnheldTexts(c, s, table, unheld);
  // The rows copied so far stay, whatever stopped the copy, unless its maker drops the
  // table that failed.
  if (ok || keepOnFailure) {
    RunStatementQuiet(commit.c_str(), 0);
    RunStatementQuiet(("Set Table " + table + " Undo On").c_str(), 0);
  }
  return ok;
}

}  // namespace cv
