// Fetch Into: a whole server result copied into a new local table. The table is made
// and filled by statements of our own language (Create Table, Insert, Commit Table), run
// as a program runs them, with undo off while the rows go in and one commit at the end.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "error_stack.h"
#include "interpreter.h"
#include "mbstring.h"
#include "memory_handle.h"
#include "open_tables.h"
#include "server_entries.h"
#include "server_layer.h"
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

// One column of the fetched row as the text of an Insert value.
std::string ColumnText(DbmsConnection *c, ServerStatement *s, int column) {
  ResultColumn &r = s->columns[column - 1];
  double number = 0;
  if (r.type != kServerTypeChar && r.type != kServerTypeFixedChar && r.type != kServerTypeBinary)
    std::memcpy(&number, r.data, sizeof number < static_cast<std::size_t>(r.width) ? sizeof number : r.width);
  char buffer[128];
  switch (r.type) {
    case kServerTypeChar:
    case kServerTypeFixedChar:
      return Quoted(r.length == -1 ? "" : r.data, 254);
    case kServerTypeDecimal:
      std::snprintf(buffer, sizeof buffer, "%.*f", ServerColumnScale(c, s, column), number);
      return buffer;
    case kServerTypeInteger:
    case kServerTypeSmallInt:
    case kServerTypeLogical:
      std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(number));
      return buffer;
    case kServerTypeFloat:
      std::snprintf(buffer, sizeof buffer, "%.16g", number);
      return buffer;
    case kServerTypeDate:
    case kServerTypeTime:
    case kServerTypeDateTime: {
      if (r.length == -1) return "\"\"";
      Value v{};
      GetFetchedColumnValue(c, s, &v, column);
      char text[100] = "";
      ValueToText(&v, text, sizeof text, -1);
      FreeValue(&v);
      return std::string("\"") + text + "\"";
    }
    case kServerTypeBinary: {
      if (r.length == -1) return "\"\"";
      std::int32_t n = r.length;
      if (n == -2 || n > 127) {
        n = 127;
        r.length = -2;
      }
      std::string hex(static_cast<std::size_t>(n) * 2 + 1, '\0');
      FormatBinaryAsHex(hex.data(), r.data, n);
      return std::string("\"") + hex.c_str() + "\"";
    }
    default: return "\"\"";
  }
}

}  // namespace

bool BuildCreateTableForResult(DbmsConnection *c, ServerStatement *s) {
  if (!s->fetchTable) return false;
  std::string text = std::string("Create Table \"") + s->fetchTable + "\" (";
  MemHandle names = nullptr;
  for (int column = 1; column <= ServerNumColumns(c, s); ++column) {
    if (column > 1) text += ",";
    std::string name = ServerColumnAlias(c, s, column);
    if (name.empty()) name = ServerColumnName(c, s, column);
    char valid[kTableNameSize];
    if (name.empty()) std::snprintf(valid, sizeof valid, "_COL%d", column);
    else strcpyn(valid, name.c_str(), sizeof valid);
    MakeValidColumnName(valid, &names);
    text += valid;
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
        ffree2(&names);
        return false;  // ServerColumnType posted 960 with the column's name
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
  std::string undo = std::string("Set Table ") + s->fetchTable + " Undo Off";
  return RunStatementQuiet(undo.c_str(), 0) != 0;
}

bool FetchIntoTable(DbmsConnection *c, ServerStatement *s) {
  s->atEnd = 0;
  if (!BuildCreateTableForResult(c, s)) return false;
  std::string table = s->fetchTable;
  std::string text;
  text.reserve(16384);
  bool ok = true;
  while (CV_SERVER_CALL(c, SrvFetch, c, s, s->columns, -1)) {
    text = "Insert Into ";
    text += table;
    text += " Values(";
    for (int column = 1; column <= s->columnCount; ++column) {
      if (column > 1) text += ",";
      text += ColumnText(c, s, column);
    }
    text += ")";
    if (!RunStatementQuiet(text.c_str(), 0)) {
      ok = false;
      break;
    }
  }
  if (ok) {
    if (c->messageId == kServerNoMoreRows) {
      s->atEnd = 1;
    } else {
      PostServerError(c);
      ok = false;
    }
  }
  // The rows copied so far stay, whatever stopped the copy.
  RunStatementQuiet(("Commit Table " + table).c_str(), 0);
  RunStatementQuiet(("Set Table " + table + " Undo On").c_str(), 0);
  return ok;
}

}  // namespace cv
