// Fetch Into: a whole server result copied into a new local table. The table is made by
// a Create Table of our own language; the rows go straight into its edit store (no
// statement parsed for each), with undo off, and are saved in parts of 50,000 rows.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "edit_store.h"
#include "error_stack.h"
#include "interpreter.h"
#include "mbstring.h"
#include "memory_handle.h"
#include "object_record.h"
#include "open_tables.h"
#include "row_appender.h"
#include "server_entries.h"
#include "server_layer.h"
#include "server_text_charset.h"
#include "value.h"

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

}  // namespace

bool FetchIntoTable(DbmsConnection *c, ServerStatement *s) {
  s->atEnd = 0;
  if (!BuildCreateTableForResult(c, s)) return false;
  return AppendServerRows(c, s, s->fetchTable);
}

bool AppendServerRows(DbmsConnection *c, ServerStatement *s, const std::string &table,
                      const ServerRowObjects *objects) {
  const std::string commit = "Commit Table " + table;
  const int objectColumns = objects ? objects->columns : 0;
  const int columns = s->columnCount - objectColumns;
  std::vector<Value> values(static_cast<std::size_t>(std::max(columns, 0)));
  RowAppender appender;
  bool ok = BeginRowAppend(&appender, FindTable(table.c_str())) != 0;
  bool fetched = false;
  while (ok && (fetched = CV_SERVER_CALL(c, SrvFetch, c, s, s->columns, -1) != 0)) {
    ConvertFetchedRowText(s);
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
  // The rows copied so far stay, whatever stopped the copy.
  RunStatementQuiet(commit.c_str(), 0);
  RunStatementQuiet(("Set Table " + table + " Undo On").c_str(), 0);
  return ok;
}

}  // namespace cv
