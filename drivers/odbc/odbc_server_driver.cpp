// The ODBC server driver: the library the program loads to reach database servers, built
// over the unixODBC driver manager. It exports the entry points of server_driver_abi.h
// and fills the records it is handed; it never posts messages itself, it leaves a message
// id and two texts (the server's message and its SQLSTATE) in the connection record, and
// clears them at the start of every call, so a message never outlives the call that
// produced it.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "data_modifying_with.h"
#include "foundation/date_time.h"
#include "drivers/server_driver_abi.h"

using cv::DbmsConnection;
using cv::ResultColumn;
using cv::ServerDriver;
using cv::ServerStatement;

namespace {

constexpr std::uint16_t kMsgServerError = 956;   // ^0 the server's text, ^1 its SQLSTATE
constexpr std::uint16_t kMsgDriverText = 959;    // ^0 a text of the driver's own
constexpr std::int32_t kTextLimit = 32767;       // longest text a column hands on

SQLHENV g_env = SQL_NULL_HENV;

struct ColumnInfo {
  std::string name;
  SQLSMALLINT sqlType = 0;
  SQLULEN size = 0;
  SQLSMALLINT digits = 0;
  std::uint8_t code = 0;
};

// A bound parameter's own copy of its value, which ODBC reads when the statement runs (and
// writes, for an output). Each lives at one address from its bind until the statement is
// prepared again or released: ODBC keeps the addresses.
struct Parameter {
  std::uint8_t type = 0;
  std::uint8_t direction = cv::kParameterIn;
  std::vector<char> text;
  double number = 0;
  SQLLEN indicator = 0;
  ResultColumn *target = nullptr;   // an output's descriptor, written when the statement has run
};

struct StatementState {
  SQLHSTMT handle = SQL_NULL_HSTMT;
  std::vector<ColumnInfo> columns;
  std::vector<ResultColumn> results;
  std::vector<std::vector<char>> buffers;
  std::vector<std::unique_ptr<Parameter>> parameters;
  std::string lastName;   // the text handed out by SrvColumnName / SrvColumnAlias
  // Rows fetched forward are read in blocks: every column bound to an array of a block's
  // rows, one driver call a block instead of one a column of every row.
  struct Block {
    bool active = false;     // the columns are bound to the arrays
    bool used = false;       // the statement fetched in blocks: the cursor is at a block
    bool ended = false;      // the last block has been read
    SQLULEN rows = 0;        // rows a block holds
    SQLULEN fetched = 0;     // rows of the current block
    SQLULEN next = 0;        // the next of them to hand out
    SQLLEN position = 0;     // the row handed out last, counted from 1 (0: none yet)
    std::vector<std::vector<char>> data;   // a column's values of the block's rows
    std::vector<std::vector<SQLLEN>> indicators;
    std::vector<SQLLEN> size;               // bytes of one value of the column
  } block;
};

// The statements whose execute or fetch runs now, which SrvCancel asks the server to stop
// (from another thread: the one running the call waits in it).
std::mutex g_runningLock;
std::vector<SQLHSTMT> g_running;

struct Running {
  explicit Running(SQLHSTMT h) : handle(h) {
    std::lock_guard<std::mutex> held(g_runningLock);
    g_running.push_back(handle);
  }
  ~Running() {
    std::lock_guard<std::mutex> held(g_runningLock);
    g_running.erase(std::find(g_running.begin(), g_running.end(), handle));
  }
  Running(const Running &) = delete;
  Running &operator=(const Running &) = delete;
  SQLHSTMT handle;
};

SQLRETURN Fetched(SQLHSTMT h) {
  Running running(h);
  return SQLFetch(h);
}

SQLHDBC &Dbc(DbmsConnection *c) { return *reinterpret_cast<SQLHDBC *>(&c->driverOwn[0]); }
StatementState *State(ServerStatement *s) { return static_cast<StatementState *>(s->driverOwn[0]); }

void Copy(char *out, std::size_t size, const std::string &text) {
  std::size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

void Clear(DbmsConnection *c) {
  c->messageId = 0;
  c->errorText1[0] = '\0';
  c->errorText2[0] = '\0';
}

void SetText(DbmsConnection *c, std::uint16_t id, const std::string &text) {
  c->messageId = id;
  Copy(c->errorText1, sizeof c->errorText1, text);
  c->errorText2[0] = '\0';
}

// The first diagnostic record of the handle: the server's message and its SQLSTATE.
void SetDiagnostic(DbmsConnection *c, SQLSMALLINT kind, SQLHANDLE handle, const char *what) {
  SQLCHAR state[6] = "";
  SQLCHAR text[1024] = "";
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  c->messageId = kMsgServerError;
  if (SQL_SUCCEEDED(SQLGetDiagRec(kind, handle, 1, state, &native, text, sizeof text, &length))) {
    Copy(c->errorText1, sizeof c->errorText1, reinterpret_cast<char *>(text));
    Copy(c->errorText2, sizeof c->errorText2, reinterpret_cast<char *>(state));
  } else {
    Copy(c->errorText1, sizeof c->errorText1, what);
    c->errorText2[0] = '\0';
  }
}

// A key as the drivers compare it: blanks dropped, letters in upper case.
std::string KeyWord(const std::string &key) {
  std::string k;
  for (char ch : key)
    if (ch != ' ') k += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return k;
}

bool IsPasswordKey(const std::string &key) {
  std::string k = KeyWord(key);
  return k == "PWD" || k == "UPWD" || k == "PASSWORD" || k == "PASSWD";
}

// Calls visit(key, item) for each "key=value" item of a connection string, in order.
template <typename Visit>
void ForEachItem(const std::string &text, Visit visit) {
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t end = i;
    // A value in braces may hold ";".
    std::size_t eq = text.find('=', i);
    std::size_t semi = text.find(';', i);
    if (eq != std::string::npos && (semi == std::string::npos || eq < semi)) {
      std::size_t v = eq + 1;
      while (v < text.size() && text[v] == ' ') ++v;
      if (v < text.size() && text[v] == '{') {
        // "}}" inside the braces is a brace of the value.
        std::size_t close = v + 1;
        for (;; ++close) {
          close = text.find('}', close);
          if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != '}') break;
          ++close;
        }
        semi = close == std::string::npos ? std::string::npos : text.find(';', close);
      }
    }
    end = semi == std::string::npos ? text.size() : semi;
    std::string item = text.substr(i, end - i);
    std::size_t itemEq = item.find('=');
    visit(itemEq == std::string::npos ? item : item.substr(0, itemEq), item);
    if (end >= text.size()) break;
    i = end + 1;
  }
}

// The connection string without its password items: what the connection may show.
std::string WithoutPasswords(const std::string &text) {
  std::string out;
  ForEachItem(text, [&out](const std::string &key, const std::string &item) {
    if (!item.empty() && !IsPasswordKey(key)) {
      if (!out.empty()) out += ';';
      out += item;
    }
  });
  return out;
}

// Whether the connection string gives one of the keys (each in upper case, without blanks).
bool HasKey(const std::string &text, std::initializer_list<const char *> keys) {
  bool found = false;
  ForEachItem(text, [&](const std::string &key, const std::string &) {
    const std::string k = KeyWord(key);
    for (const char *want : keys)
      if (k == want) found = true;
  });
  return found;
}

std::string InfoText(SQLHDBC dbc, SQLUSMALLINT what) {
  char buffer[1024] = "";
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, what, buffer, sizeof buffer, &length))) return "";
  return buffer;
}

std::uint8_t TypeCode(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_WCHAR: return cv::kServerTypeFixedChar;
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_GUID: return cv::kServerTypeChar;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_BIGINT: return cv::kServerTypeDecimal;
    case SQL_INTEGER: return cv::kServerTypeInteger;
    case SQL_SMALLINT:
    case SQL_TINYINT: return cv::kServerTypeSmallInt;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return cv::kServerTypeFloat;
    case SQL_BIT: return cv::kServerTypeLogical;
    case SQL_TYPE_DATE:
    case SQL_DATE: return cv::kServerTypeDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return cv::kServerTypeTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return cv::kServerTypeDateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return cv::kServerTypeBinary;
    default: return cv::kServerTypeUnknown;
  }
}

// The width the program sees and the data buffer the fetch fills, by type code.
std::int32_t ColumnWidth(const ColumnInfo &c) {
  switch (c.code) {
    case cv::kServerTypeChar:
    case cv::kServerTypeFixedChar:
    case cv::kServerTypeBinary:
      return static_cast<std::int32_t>(std::min<SQLULEN>(c.size ? c.size : kTextLimit, kTextLimit));
    case cv::kServerTypeDecimal: return static_cast<std::int32_t>(c.size + 2);
    case cv::kServerTypeInteger: return 4;
    case cv::kServerTypeSmallInt: return 2;
    case cv::kServerTypeLogical: return 1;
    case cv::kServerTypeDate: return 4;
    case cv::kServerTypeTime: return 5;
    case cv::kServerTypeDateTime: return 9;
    default: return 8;
  }
}

std::int32_t BufferSize(const ColumnInfo &c) {
  switch (c.code) {
    case cv::kServerTypeChar:
    case cv::kServerTypeFixedChar: {
      // Up to four bytes a character in UTF-8, the terminator, and never above the limit.
      SQLULEN chars = c.size ? c.size : kTextLimit;
      return static_cast<std::int32_t>(std::min<SQLULEN>(chars * 4, kTextLimit) + 1);
    }
    case cv::kServerTypeBinary: return cv::kServerBinaryBufferSize;
    case cv::kServerTypeDate: return sizeof(cv::DateRec);
    case cv::kServerTypeTime: return sizeof(cv::TimeRec);
    case cv::kServerTypeDateTime: return sizeof(cv::DateTimeRec);
    default: return sizeof(double);
  }
}

void StopBlocks(StatementState *st);

void ReleaseResult(StatementState *st, ServerStatement *s) {
  StopBlocks(st);
  st->block = StatementState::Block{};
  st->columns.clear();
  st->results.clear();
  st->buffers.clear();
  s->columnCount = 0;
  s->columns = nullptr;
}

// After a statement ran: its result columns, their buffers and the array the program reads.
bool Describe(DbmsConnection *c, ServerStatement *s, StatementState *st) {
  ReleaseResult(st, s);
  SQLSMALLINT count = 0;
  if (!SQL_SUCCEEDED(SQLNumResultCols(st->handle, &count))) {
    SetDiagnostic(c, SQL_HANDLE_STMT, st->handle, "The result cannot be described.");
    return false;
  }
  if (count <= 0) return true;
  st->columns.resize(count);
  st->results.resize(count);
  st->buffers.resize(count);
  for (SQLSMALLINT i = 0; i < count; ++i) {
    SQLCHAR name[512] = "";
    SQLSMALLINT nameLength = 0, nullable = 0;
    ColumnInfo &info = st->columns[i];
    if (!SQL_SUCCEEDED(SQLDescribeCol(st->handle, i + 1, name, sizeof name, &nameLength,
                                      &info.sqlType, &info.size, &info.digits, &nullable))) {
      SetDiagnostic(c, SQL_HANDLE_STMT, st->handle, "The result cannot be described.");
      ReleaseResult(st, s);
      return false;
    }
    info.name = reinterpret_cast<char *>(name);
    info.code = TypeCode(info.sqlType);
    if (info.sqlType == SQL_BIGINT) info.size = 19;
    ResultColumn &r = st->results[i];
    r = ResultColumn{};
    r.type = info.code;
    st->buffers[i].assign(static_cast<std::size_t>(BufferSize(info)), '\0');
    r.width = static_cast<std::int32_t>(st->buffers[i].size());
    r.data = st->buffers[i].data();
    r.length = -1;
  }
  s->columnCount = count;
  s->columns = st->results.data();
  return true;
}

StatementState *NewStatement(DbmsConnection *c, ServerStatement *s) {
  StatementState *st = State(s);
  if (st) {
    SQLFreeStmt(st->handle, SQL_CLOSE);
    ReleaseResult(st, s);
    return st;
  }
  st = new (std::nothrow) StatementState;
  if (!st) {
    SetText(c, kMsgDriverText, "Not enough memory for the statement.");
    return nullptr;
  }
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, Dbc(c), &st->handle))) {
    SetDiagnostic(c, SQL_HANDLE_DBC, Dbc(c), "No statement can be made on the connection.");
    delete st;
    return nullptr;
  }
  // A static cursor lets the program fetch backwards and by row number; a driver that
  // cannot give one keeps its own, and only the forward fetch then works.
  SQLSetStmtAttr(st->handle, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
  s->driverOwn[0] = st;
  return st;
}

bool Ran(DbmsConnection *c, ServerStatement *s, StatementState *st, SQLRETURN rc) {
  s->rowsChanged = 0;
  s->rowsChangedKnown = 0;
  if (rc == SQL_NO_DATA) {  // an update or delete that met no row
    s->rowsChangedKnown = 1;
    return Describe(c, s, st);
  }
  if (!SQL_SUCCEEDED(rc)) {
    SetDiagnostic(c, SQL_HANDLE_STMT, st->handle, "The statement failed.");
    return false;
  }
  SQLLEN changed = -1;
  if (SQL_SUCCEEDED(SQLRowCount(st->handle, &changed)) && changed >= 0) {
    s->rowsChanged = static_cast<std::int64_t>(changed);
    s->rowsChangedKnown = 1;
  }
  return Describe(c, s, st);
}

// Columns of unbounded length (a geometry's text, a large object): read whole, however
// long, instead of cut at the buffer's size. They are read row by row, never in blocks.
bool IsLongType(SQLSMALLINT sqlType) {
  return sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR || sqlType == SQL_LONGVARBINARY ||
         sqlType == SQL_VARBINARY || sqlType == SQL_BINARY;
}
constexpr std::size_t kLongValueLimit = std::size_t{1} << 28;

// After a first read that filled the column's buffer: grows the buffer and reads the rest
// of the value. *indicator becomes the whole length, or -2 when it exceeds the limit.
SQLRETURN ReadRestOfColumn(StatementState *st, int i, SQLSMALLINT cType, SQLLEN *indicator) {
  ResultColumn &r = st->results[i];
  std::vector<char> &buffer = st->buffers[i];
  const std::size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
  std::size_t have = cType == SQL_C_CHAR ? static_cast<std::size_t>(r.width) - 1
                                         : static_cast<std::size_t>(cv::kServerBinaryLimit);
  SQLRETURN rc = SQL_SUCCESS_WITH_INFO;
  while (rc == SQL_SUCCESS_WITH_INFO) {
    std::size_t want = *indicator > 0 && *indicator != SQL_NO_TOTAL ? static_cast<std::size_t>(*indicator) + terminator
                                                                     : buffer.size() * 2;
    if (want <= have + terminator) want = buffer.size() * 2;
    if (want > kLongValueLimit) {
      *indicator = -2;
      return SQL_SUCCESS;
    }
    if (buffer.size() < want) buffer.resize(want);
    r.data = buffer.data();
    r.width = static_cast<std::int32_t>(std::min<std::size_t>(buffer.size(), INT32_MAX));
    SQLLEN part = 0;
    rc = SQLGetData(st->handle, static_cast<SQLUSMALLINT>(i + 1), cType, buffer.data() + have,
                    static_cast<SQLLEN>(buffer.size() - have), &part);
    if (rc == SQL_SUCCESS) {
      have += static_cast<std::size_t>(part);
    } else if (rc == SQL_SUCCESS_WITH_INFO) {
      have = buffer.size() - terminator;
      *indicator = part == SQL_NO_TOTAL ? SQL_NO_TOTAL : static_cast<SQLLEN>(have) + part;
    }
  }
  if (SQL_SUCCEEDED(rc)) *indicator = static_cast<SQLLEN>(have);
  return rc;
}

// A time of day is read as the server writes it ("23:59:59.999", a fraction of any length):
// the time structure of ODBC has no place for its milliseconds.
constexpr SQLLEN kTimeTextSize = 40;

cv::TimeRec TimeFromText(const char *text) {
  int hour = 0, minute = 0, second = 0, used = 0;
  if (std::sscanf(text, "%d:%d:%d%n", &hour, &minute, &second, &used) != 3) return cv::TimeRec{};
  int ms = 0, digits = 0;
  if (text[used] == '.')
    for (const char *p = text + used + 1; *p >= '0' && *p <= '9'; ++p)
      if (digits < 3) ms = ms * 10 + (*p - '0'), ++digits;
  while (digits++ < 3) ms *= 10;
  return cv::TimeRec{static_cast<std::uint16_t>(ms), static_cast<std::uint8_t>(second),
                     static_cast<std::uint8_t>(minute), static_cast<std::int8_t>(hour)};
}

// Reads one column of the fetched row into its buffer as the program expects it.
bool ReadColumn(DbmsConnection *c, StatementState *st, int i) {
  ColumnInfo &info = st->columns[i];
  ResultColumn &r = st->results[i];
  char *data = r.data;
  SQLLEN indicator = 0;
  SQLRETURN rc = SQL_SUCCESS;
  switch (info.code) {
    case cv::kServerTypeChar:
    case cv::kServerTypeFixedChar:
    case cv::kServerTypeUnknown:
      rc = SQLGetData(st->handle, i + 1, SQL_C_CHAR, data, r.width, &indicator);
      if (rc == SQL_SUCCESS_WITH_INFO && IsLongType(info.sqlType)) rc = ReadRestOfColumn(st, i, SQL_C_CHAR, &indicator);
      else if (rc == SQL_SUCCESS_WITH_INFO) indicator = -2;  // longer than the buffer: cut
      data = r.data;
      break;
    case cv::kServerTypeBinary: {
      rc = SQLGetData(st->handle, i + 1, SQL_C_BINARY, data, cv::kServerBinaryLimit, &indicator);
      if (rc == SQL_SUCCESS_WITH_INFO && IsLongType(info.sqlType)) rc = ReadRestOfColumn(st, i, SQL_C_BINARY, &indicator);
      // A value cut at the buffer is marked cut, never given the whole length the buffer
      // does not hold.
      else if (rc == SQL_SUCCESS_WITH_INFO) indicator = -2;
      data = r.data;
      break;
    }
    case cv::kServerTypeDate: {
      SQL_DATE_STRUCT d{};
      rc = SQLGetData(st->handle, i + 1, SQL_C_TYPE_DATE, &d, sizeof d, &indicator);
      cv::DateRec out{static_cast<std::int16_t>(d.year), static_cast<std::uint8_t>(d.month),
                      static_cast<std::uint8_t>(d.day)};
      std::memcpy(data, &out, sizeof out);
      break;
    }
    case cv::kServerTypeTime: {
      char text[kTimeTextSize] = "";
      rc = SQLGetData(st->handle, i + 1, SQL_C_CHAR, text, sizeof text, &indicator);
      const cv::TimeRec out = indicator == SQL_NULL_DATA ? cv::TimeRec{} : TimeFromText(text);
      std::memcpy(data, &out, sizeof out);
      break;
    }
    case cv::kServerTypeDateTime: {
      SQL_TIMESTAMP_STRUCT t{};
      rc = SQLGetData(st->handle, i + 1, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator);
      cv::DateTimeRec out{};
      out.date = {static_cast<std::int16_t>(t.year), static_cast<std::uint8_t>(t.month),
                  static_cast<std::uint8_t>(t.day)};
      out.time = {static_cast<std::uint16_t>(t.fraction / 1000000), static_cast<std::uint8_t>(t.second),
                  static_cast<std::uint8_t>(t.minute), static_cast<std::int8_t>(t.hour)};
      std::memcpy(data, &out, sizeof out);
      break;
    }
    default: {
      double v = 0;
      rc = SQLGetData(st->handle, i + 1, SQL_C_DOUBLE, &v, sizeof v, &indicator);
      if (indicator == SQL_NULL_DATA) v = 0;
      std::memcpy(data, &v, sizeof v);
      break;
    }
  }
  if (!SQL_SUCCEEDED(rc)) {
    SetDiagnostic(c, SQL_HANDLE_STMT, st->handle, "A column of the row cannot be read.");
    return false;
  }
  if (indicator == SQL_NULL_DATA) {
    r.length = -1;
    if (info.code == cv::kServerTypeChar || info.code == cv::kServerTypeFixedChar ||
        info.code == cv::kServerTypeUnknown || info.code == cv::kServerTypeBinary)
      data[0] = '\0';
  } else {
    r.length = static_cast<std::int32_t>(std::min<SQLLEN>(indicator, INT32_MAX));
  }
  return true;
}

// ---- Block fetching ----------------------------------------------------------------------
constexpr std::size_t kBlockBytes = 1 << 20;   // what one block's arrays may take
constexpr SQLULEN kBlockRowsMost = 512;

SQLSMALLINT BlockCType(std::uint8_t code) {
  switch (code) {
    case cv::kServerTypeChar:
    case cv::kServerTypeFixedChar:
    case cv::kServerTypeUnknown: return SQL_C_CHAR;
    case cv::kServerTypeBinary: return SQL_C_BINARY;
    case cv::kServerTypeDate: return SQL_C_TYPE_DATE;
    case cv::kServerTypeTime: return SQL_C_CHAR;
    case cv::kServerTypeDateTime: return SQL_C_TYPE_TIMESTAMP;
    default: return SQL_C_DOUBLE;
  }
}

SQLLEN BlockValueSize(const ColumnInfo &info, const ResultColumn &r) {
  switch (info.code) {
    case cv::kServerTypeChar:
    case cv::kServerTypeFixedChar:
    case cv::kServerTypeUnknown: return r.width;
    case cv::kServerTypeBinary: return cv::kServerBinaryLimit;
    case cv::kServerTypeDate: return sizeof(SQL_DATE_STRUCT);
    case cv::kServerTypeTime: return kTimeTextSize;
    case cv::kServerTypeDateTime: return sizeof(SQL_TIMESTAMP_STRUCT);
    default: return sizeof(double);
  }
}

// Unbinds the arrays; the cursor stays where the last block left it.
void StopBlocks(StatementState *st) {
  if (!st->block.active) return;
  SQLFreeStmt(st->handle, SQL_UNBIND);
  SQLSetStmtAttr(st->handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
  SQLSetStmtAttr(st->handle, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  st->block.active = false;
  st->block.data.clear();
  st->block.indicators.clear();
}

// Binds every column to an array of a block's rows; false when the driver refuses (the
// rows are then read one by one, as before).
bool StartBlocks(StatementState *st) {
  StatementState::Block &b = st->block;
  for (const ColumnInfo &info : st->columns)
    if (IsLongType(info.sqlType)) return false;
  std::size_t rowBytes = 0;
  b.size.assign(st->columns.size(), 0);
  for (std::size_t i = 0; i < st->columns.size(); ++i) {
    b.size[i] = BlockValueSize(st->columns[i], st->results[i]);
    rowBytes += static_cast<std::size_t>(b.size[i]) + sizeof(SQLLEN);
  }
  b.rows = std::max<SQLULEN>(1, std::min<SQLULEN>(kBlockRowsMost, kBlockBytes / std::max<std::size_t>(rowBytes, 1)));
  if (b.rows < 2) return false;
  b.data.resize(st->columns.size());
  b.indicators.resize(st->columns.size());
  if (!SQL_SUCCEEDED(SQLSetStmtAttr(st->handle, SQL_ATTR_ROW_BIND_TYPE,
                                    reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
      !SQL_SUCCEEDED(SQLSetStmtAttr(st->handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(b.rows), 0)) ||
      !SQL_SUCCEEDED(SQLSetStmtAttr(st->handle, SQL_ATTR_ROWS_FETCHED_PTR, &b.fetched, 0))) {
    SQLSetStmtAttr(st->handle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSetStmtAttr(st->handle, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    return false;
  }
  b.active = true;
  for (std::size_t i = 0; i < st->columns.size(); ++i) {
    b.data[i].assign(static_cast<std::size_t>(b.size[i]) * b.rows, '\0');
    b.indicators[i].assign(b.rows, 0);
    if (!SQL_SUCCEEDED(SQLBindCol(st->handle, static_cast<SQLUSMALLINT>(i + 1), BlockCType(st->columns[i].code),
                                  b.data[i].data(), b.size[i], b.indicators[i].data()))) {
      StopBlocks(st);
      return false;
    }
  }
  b.fetched = b.next = 0;
  b.used = true;
  return true;
}

// Row k of the current block into the columns' buffers, as ReadColumn leaves them.
void TakeBlockRow(StatementState *st, SQLULEN k) {
  StatementState::Block &b = st->block;
  for (std::size_t i = 0; i < st->columns.size(); ++i) {
    ResultColumn &r = st->results[i];
    const char *value = b.data[i].data() + static_cast<std::size_t>(b.size[i]) * k;
    SQLLEN indicator = b.indicators[i][k];
    const std::uint8_t code = st->columns[i].code;
    if (indicator == SQL_NULL_DATA) {
      r.length = -1;
      if (code == cv::kServerTypeDate || code == cv::kServerTypeTime || code == cv::kServerTypeDateTime ||
          code == cv::kServerTypeChar || code == cv::kServerTypeFixedChar || code == cv::kServerTypeUnknown ||
          code == cv::kServerTypeBinary)
        std::memset(r.data, 0, std::min<std::size_t>(static_cast<std::size_t>(r.width), 16));
      else
        std::memset(r.data, 0, sizeof(double));
      continue;
    }
    switch (code) {
      case cv::kServerTypeChar:
      case cv::kServerTypeFixedChar:
      case cv::kServerTypeUnknown: {
        // The driver cut a longer text to the buffer, terminator included.
        std::size_t room = static_cast<std::size_t>(b.size[i]) - 1;
        bool cut = indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(room);
        std::size_t n = cut ? room : static_cast<std::size_t>(indicator);
        std::memcpy(r.data, value, n);
        r.data[n] = '\0';
        r.length = cut ? -2 : static_cast<std::int32_t>(indicator);
        break;
      }
      case cv::kServerTypeBinary: {
        std::size_t n = indicator == SQL_NO_TOTAL ? static_cast<std::size_t>(cv::kServerBinaryLimit)
                                                  : std::min<std::size_t>(indicator, cv::kServerBinaryLimit);
        std::memcpy(r.data, value, n);
        r.length = indicator == SQL_NO_TOTAL ? -2 : static_cast<std::int32_t>(std::min<SQLLEN>(indicator, INT32_MAX));
        break;
      }
      case cv::kServerTypeDate: {
        SQL_DATE_STRUCT d;
        std::memcpy(&d, value, sizeof d);
        cv::DateRec out{static_cast<std::int16_t>(d.year), static_cast<std::uint8_t>(d.month),
                        static_cast<std::uint8_t>(d.day)};
        std::memcpy(r.data, &out, sizeof out);
        r.length = static_cast<std::int32_t>(indicator);
        break;
      }
      case cv::kServerTypeTime: {
        const cv::TimeRec out = TimeFromText(value);
        std::memcpy(r.data, &out, sizeof out);
        r.length = static_cast<std::int32_t>(indicator);
        break;
      }
      case cv::kServerTypeDateTime: {
        SQL_TIMESTAMP_STRUCT t;
        std::memcpy(&t, value, sizeof t);
        cv::DateTimeRec out{};
        out.date = {static_cast<std::int16_t>(t.year), static_cast<std::uint8_t>(t.month),
                    static_cast<std::uint8_t>(t.day)};
        out.time = {static_cast<std::uint16_t>(t.fraction / 1000000), static_cast<std::uint8_t>(t.second),
                    static_cast<std::uint8_t>(t.minute), static_cast<std::int8_t>(t.hour)};
        std::memcpy(r.data, &out, sizeof out);
        r.length = static_cast<std::int32_t>(indicator);
        break;
      }
      default:
        std::memcpy(r.data, value, sizeof(double));
        r.length = static_cast<std::int32_t>(indicator);
        break;
    }
  }
}

// The next row forward through the blocks: 1 a row, 0 the end or a failure (message set).
int NextBlockRow(DbmsConnection *c, StatementState *st) {
  StatementState::Block &b = st->block;
  if (b.next >= b.fetched) {
    if (b.ended) {
      c->messageId = cv::kServerNoMoreRows;
      return 0;
    }
    b.fetched = b.next = 0;
    SQLRETURN rc = Fetched(st->handle);
    if (rc == SQL_NO_DATA || (SQL_SUCCEEDED(rc) && b.fetched == 0)) {
      b.ended = true;
      b.position += 1;  // past the last row
      c->messageId = cv::kServerNoMoreRows;
      return 0;
    }
    if (!SQL_SUCCEEDED(rc)) {
      SetDiagnostic(c, SQL_HANDLE_STMT, st->handle, "The row cannot be fetched.");
      return 0;
    }
  }
  TakeBlockRow(st, b.next++);
  b.position += 1;
  return 1;
}

bool EndTransaction(DbmsConnection *c, SQLSMALLINT how) {
  Clear(c);
  if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, Dbc(c), how))) {
    SetDiagnostic(c, SQL_HANDLE_DBC, Dbc(c), "The transaction cannot be ended.");
    return false;
  }
  SQLSetConnectAttr(Dbc(c), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  return true;
}

int NotAvailable(DbmsConnection *c, const char *what) {
  Clear(c);
  SetText(c, kMsgDriverText, std::string(what) + " is not available yet.");
  return 0;
}

const ColumnInfo *Column(DbmsConnection *c, ServerStatement *s, int column) {
  Clear(c);
  StatementState *st = s ? State(s) : nullptr;
  if (!st || column < 1 || column > static_cast<int>(st->columns.size())) {
    SetText(c, kMsgDriverText, "There is no such result column.");
    return nullptr;
  }
  return &st->columns[column - 1];
}


// ---- Catalog walks ------------------------------------------------------------------------
enum CatalogKind { kCatalogOwners = 0, kCatalogTables = 1, kCatalogColumns = 2 };
constexpr int kKeyEntrySize = 132;
constexpr int kKeyEntries = 10;

struct CatalogState {
  SQLHSTMT handle[3] = {SQL_NULL_HSTMT, SQL_NULL_HSTMT, SQL_NULL_HSTMT};
};

CatalogState *&CatalogOf(DbmsConnection *c) { return *reinterpret_cast<CatalogState **>(&c->driverOwn[1]); }

SQLCHAR *Text(std::string &s) { return reinterpret_cast<SQLCHAR *>(s.data()); }

SQLHSTMT CatalogHandle(DbmsConnection *c, int kind) {
  CatalogState *cs = CatalogOf(c);
  return cs ? cs->handle[kind] : SQL_NULL_HSTMT;
}

void EndCatalog(DbmsConnection *c, int kind) {
  CatalogState *cs = CatalogOf(c);
  if (!cs || cs->handle[kind] == SQL_NULL_HSTMT) return;
  SQLFreeHandle(SQL_HANDLE_STMT, cs->handle[kind]);
  cs->handle[kind] = SQL_NULL_HSTMT;
}

void FreeCatalog(DbmsConnection *c) {
  if (!CatalogOf(c)) return;
  for (int k = 0; k < 3; ++k) EndCatalog(c, k);
  delete CatalogOf(c);
  CatalogOf(c) = nullptr;
}

// A fresh handle for a walk of the kind (a walk left open is ended first).
SQLHSTMT BeginCatalog(DbmsConnection *c, int kind) {
  if (!CatalogOf(c)) CatalogOf(c) = new (std::nothrow) CatalogState;
  CatalogState *cs = CatalogOf(c);
  if (!cs) {
    SetText(c, kMsgDriverText, "Not enough memory for the catalog.");
    return SQL_NULL_HSTMT;
  }
  EndCatalog(c, kind);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, Dbc(c), &cs->handle[kind]))) {
    cs->handle[kind] = SQL_NULL_HSTMT;
    SetDiagnostic(c, SQL_HANDLE_DBC, Dbc(c), "No statement can be made on the connection.");
    return SQL_NULL_HSTMT;
  }
  return cs->handle[kind];
}

bool CatalogRan(DbmsConnection *c, int kind, SQLRETURN rc) {
  if (SQL_SUCCEEDED(rc)) return true;
  SetDiagnostic(c, SQL_HANDLE_STMT, CatalogHandle(c, kind), "The server's catalog cannot be read.");
  EndCatalog(c, kind);
  return false;
}

// The next row of the walk: its text column into out. The walk ends itself at the end.
int NextCatalogName(DbmsConnection *c, int kind, SQLUSMALLINT column, char *out, int size) {
  SQLHSTMT h = CatalogHandle(c, kind);
  if (h == SQL_NULL_HSTMT || !out || size < 1) return 0;  // no walk begun: nothing more
  SQLRETURN rc = SQLFetch(h);
  if (rc == SQL_NO_DATA) {
    EndCatalog(c, kind);
    return 0;
  }
  if (!SQL_SUCCEEDED(rc)) {
    SetDiagnostic(c, SQL_HANDLE_STMT, h, "The server's catalog cannot be read.");
    EndCatalog(c, kind);
    return 0;
  }
  SQLLEN indicator = 0;
  out[0] = '\0';
  if (!SQL_SUCCEEDED(SQLGetData(h, column, SQL_C_CHAR, out, size, &indicator)) || indicator == SQL_NULL_DATA)
    out[0] = '\0';
  return 1;
}

// A name as a catalog search pattern: the pattern characters "_" and "%" escaped, so a
// name matches itself only.
std::string SearchPattern(DbmsConnection *c, const std::string &name) {
  std::string escape = InfoText(Dbc(c), SQL_SEARCH_PATTERN_ESCAPE);
  std::string out;
  for (char ch : name) {
    if (!escape.empty() && (ch == '_' || ch == '%' || escape.find(ch) == 0)) out += escape;
    out += ch;
  }
  return out;
}

// The server's quotes taken off a name (a doubled quote inside becomes one).
std::string Unquoted(const DbmsConnection *c, const std::string &name) {
  char q = c->quote[0];
  if (!q || name.size() < 2 || name.front() != q || name.back() != q) return name;
  std::string out;
  for (std::size_t i = 1; i + 1 < name.size(); ++i) {
    out += name[i];
    if (name[i] == q && i + 2 < name.size() && name[i + 1] == q) ++i;
  }
  return out;
}

// owner.table: split at the last dot outside the server's quotes.
void SplitTableName(const DbmsConnection *c, const std::string &text, std::string *owner, std::string *table) {
  char q = c->quote[0];
  bool quoted = false;
  std::size_t dot = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (q && text[i] == q) quoted = !quoted;
    else if (!quoted && text[i] == '.') dot = i;
  }
  if (dot == std::string::npos) {
    owner->clear();
    *table = Unquoted(c, text);
  } else {
    *owner = Unquoted(c, text.substr(0, dot));
    *table = Unquoted(c, text.substr(dot + 1));
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int SrvInit(ServerDriver *driver) {
  driver->messageId = 0;
  if (g_env == SQL_NULL_HENV) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &g_env))) {
      g_env = SQL_NULL_HENV;
      driver->messageId = kMsgDriverText;
      Copy(driver->errorText1, sizeof driver->errorText1, "The ODBC driver manager cannot be used.");
      return 0;
    }
    SQLSetEnvAttr(g_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  Copy(driver->toolkit, sizeof driver->toolkit, "ODBC");
  return 1;
}

__attribute__((visibility("default"))) void SrvUnloadDriver(void) {
  if (g_env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, g_env);
  g_env = SQL_NULL_HENV;
}

namespace {

bool ContainsNoCase(const std::string &text, const char *word) {
  std::string a = text, b = word;
  for (char &ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (char &ch : b) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return a.find(b) != std::string::npos;
}

// The value of the first item of the key (in upper case) in a connection string, "" when
// it has none.
std::string ItemValue(const std::string &text, const char *key) {
  std::string value;
  bool found = false;
  ForEachItem(text, [&](const std::string &k, const std::string &item) {
    if (found || KeyWord(k) != key) return;
    found = true;
    const std::size_t eq = item.find('=');
    value = eq == std::string::npos ? "" : item.substr(eq + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
  });
  return value;
}

// The driver the driver manager names for a data source ("" when there is none).
std::string DataSourceDriver(const std::string &dsn) {
  if (g_env == SQL_NULL_HENV || dsn.empty()) return "";
  SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
  SQLCHAR driver[256];
  SQLSMALLINT nameLength = 0, driverLength = 0;
  std::string found;
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
       SQL_SUCCEEDED(SQLDataSources(g_env, direction, name, sizeof name, &nameLength, driver, sizeof driver,
                                    &driverLength));
       direction = SQL_FETCH_NEXT) {
    if (found.empty() && KeyWord(reinterpret_cast<const char *>(name)) == KeyWord(dsn))
      found = reinterpret_cast<const char *>(driver);
  }
  return found;
}

// What the connection gives PostgreSQL's driver beyond the user's string (which is kept as
// given for every answer and every linked table): the driver keeps a whole result in memory
// unless it reads it through a cursor in parts, so a connection that does not say otherwise
// reads its results in parts; and the driver describes boolean columns as texts of five
// characters holding "1" or "0" unless told not to (BoolsAsChar, B9 for short), which would
// turn a Logical column sent to the server into a Char column when it is read back, so a
// connection that does not say otherwise reads them as Logical. The driver also writes a
// log of every connection into /tmp (psqlodbc_<program>_<user><pid>.log, readable by all)
// when the system's driver entry turns its communication or debug log on, as Debian's
// odbcinst.ini does: both are off unless the user's own string turns them on (CommLog or
// B3, Debug or B2).
// A data source of odbc.ini (its settings may turn the logs on too) counts by the driver
// the driver manager names for it.
std::string ConnectionText(const char *text) {
  std::string t = text ? text : "";
  const bool named = ContainsNoCase(t, "postgresql");
  if (!named && !ContainsNoCase(DataSourceDriver(ItemValue(t, "DSN")), "postgres")) return t;
  std::string added;
  auto add = [&](const char *item) { added += added.empty() ? item : std::string(";") + item; };
  if (named && !ContainsNoCase(t, "usedeclarefetch")) add("UseDeclareFetch=1;Fetch=10000");
  if (named && !HasKey(t, {"BOOLSASCHAR", "B9"})) add("BoolsAsChar=0");
  if (!HasKey(t, {"COMMLOG", "B3"})) add("CommLog=0");
  if (!HasKey(t, {"DEBUG", "B2"})) add("Debug=0");
  if (!added.empty() && !t.empty() && t.back() != ';') t += ';';
  return t + added;
}

}  // namespace

__attribute__((visibility("default"))) int SrvConnect(DbmsConnection *c, const char *given) {
  Clear(c);
  std::string completed = ConnectionText(given);
  const char *text = completed.c_str();
  SQLHDBC dbc = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, g_env, &dbc))) {
    SetText(c, kMsgDriverText, "No connection can be made.");
    return 0;
  }
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(const_cast<char *>(text)),
                                  SQL_NTS, out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
  // The completed string may hold the password: it is wiped at once.
  std::memset(out, 0, sizeof out);
  if (!SQL_SUCCEEDED(rc)) {
    SetDiagnostic(c, SQL_HANDLE_DBC, dbc, "The connection failed.");
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    return 0;
  }
  Dbc(c) = dbc;
  Copy(c->dbmsName, sizeof c->dbmsName, InfoText(dbc, SQL_DBMS_NAME));
  std::string version = InfoText(dbc, SQL_DBMS_VER);
  Copy(c->dbmsVersionText, sizeof c->dbmsVersionText, version);
  c->dbmsVersion = std::atof(version.c_str());
  std::string quote = InfoText(dbc, SQL_IDENTIFIER_QUOTE_CHAR);
  Copy(c->quote, sizeof c->quote, quote == " " ? "" : quote.substr(0, 1));
  Copy(c->userName, sizeof c->userName, InfoText(dbc, SQL_USER_NAME));
  Copy(c->catalog, sizeof c->catalog, InfoText(dbc, SQL_DATABASE_NAME));
  Copy(c->qualifierSeparator, sizeof c->qualifierSeparator, InfoText(dbc, SQL_CATALOG_NAME_SEPARATOR));
  Copy(c->infoText, sizeof c->infoText, WithoutPasswords(given ? given : ""));
  SQLUSMALLINT behaviour = 0;
  if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_CURSOR_COMMIT_BEHAVIOR, &behaviour, sizeof behaviour, nullptr)))
    c->closesCursorsAtCommit = behaviour != SQL_CB_PRESERVE;
  if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_CURSOR_ROLLBACK_BEHAVIOR, &behaviour, sizeof behaviour, nullptr)))
    c->closesCursorsAtRollback = behaviour != SQL_CB_PRESERVE;
  // Owners (schemas) qualify table names where the server has them (PostgreSQL, not SQLite).
  SQLUINTEGER schemaUsage = 0;
  c->ownerUsage = SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_SCHEMA_USAGE, &schemaUsage, sizeof schemaUsage, nullptr)) &&
                  schemaUsage != 0;
  c->connected = 1;
  return 1;
}

__attribute__((visibility("default"))) int SrvDisconnect(DbmsConnection *c) {
  Clear(c);
  SQLHDBC dbc = Dbc(c);
  if (dbc == SQL_NULL_HDBC) return 1;
  FreeCatalog(c);
  // An open transaction is rolled back: a disconnect never commits for the user.
  SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
  if (!SQL_SUCCEEDED(SQLDisconnect(dbc))) {
    SetDiagnostic(c, SQL_HANDLE_DBC, dbc, "The connection cannot be closed.");
    return 0;
  }
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  Dbc(c) = SQL_NULL_HDBC;
  c->connected = 0;
  return 1;
}

// Asks the server to stop the statements running now (SQLCancel, which the driver manager
// takes from another thread while the statement's own call waits).
__attribute__((visibility("default"))) int SrvCancel() {
  std::lock_guard<std::mutex> held(g_runningLock);
  for (SQLHSTMT h : g_running) SQLCancel(h);
  return g_running.empty() ? 0 : 1;
}

__attribute__((visibility("default"))) int SrvBeginTransaction(DbmsConnection *c) {
  Clear(c);
  if (!SQL_SUCCEEDED(SQLSetConnectAttr(Dbc(c), SQL_ATTR_AUTOCOMMIT,
                                       reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
    SetDiagnostic(c, SQL_HANDLE_DBC, Dbc(c), "A transaction cannot be begun.");
    return 0;
  }
  return 1;
}

__attribute__((visibility("default"))) int SrvCommit(DbmsConnection *c) { return EndTransaction(c, SQL_COMMIT); }
__attribute__((visibility("default"))) int SrvRollback(DbmsConnection *c) { return EndTransaction(c, SQL_ROLLBACK); }

namespace {

// PostgreSQL's driver reads a query's result through a cursor (DECLARE ... CURSOR FOR),
// which the server refuses for a WITH that changes rows. The driver takes a text that
// begins with a comment for a statement that is not a query and runs it as it is, on the
// same connection and in its transaction, reading its rows whole.
std::string StatementText(const DbmsConnection *c, const char *sql) {
  std::string text = sql ? sql : "";
  if (ContainsNoCase(c->dbmsName, "postgresql") && cv::IsDataModifyingWith(sql)) text.insert(0, "/* changes rows */ ");
  return text;
}

}  // namespace

__attribute__((visibility("default"))) int SrvExecute(DbmsConnection *c, ServerStatement *s, const char *sql) {
  Clear(c);
  StatementState *st = NewStatement(c, s);
  if (!st) return 0;
  std::string text = StatementText(c, sql);
  SQLRETURN rc;
  {
    Running running(st->handle);
    rc = SQLExecDirect(st->handle, reinterpret_cast<SQLCHAR *>(text.data()), SQL_NTS);
  }
  return Ran(c, s, st, rc) ? 1 : 0;
}

__attribute__((visibility("default"))) int SrvPrepare(DbmsConnection *c, ServerStatement *s, const char *sql) {
  Clear(c);
  StatementState *st = NewStatement(c, s);
  if (!st) return 0;
  // The values bound to the text prepared before are not this text's.
  SQLFreeStmt(st->handle, SQL_RESET_PARAMS);
  st->parameters.clear();
  std::string text = StatementText(c, sql);
  if (!SQL_SUCCEEDED(SQLPrepare(st->handle, reinterpret_cast<SQLCHAR *>(text.data()), SQL_NTS))) {
    SetDiagnostic(c, SQL_HANDLE_STMT, st->handle, "The statement cannot be prepared.");
    return 0;
  }
  SQLSMALLINT count = 0;
  if (SQL_SUCCEEDED(SQLNumParams(st->handle, &count))) s->parameterCount = static_cast<std::uint16_t>(count);
  return 1;
}

bool IsNumberCode(std::uint8_t code) {
  return code == cv::kServerTypeDecimal || code == cv::kServerTypeInteger || code == cv::kServerTypeSmallInt ||
         code == cv::kServerTypeFloat;
}

// A parameter: its type code (a text, or a number whose data is a double), its direction,
// and its data (null data: NULL). An input value is copied, so the caller's buffer may
// change before the execute; an output's descriptor is written when the statement has run
// (an in-and-out value is read from it now, length -1 sending NULL).
__attribute__((visibility("default"))) int SrvBindParm(DbmsConnection *c, ServerStatement *s,
                                                       ResultColumn *p, std::uint16_t number) {
  Clear(c);
  StatementState *st = State(s);
  if (!st || number < 1 || !p) return NotAvailable(c, "A parameter without a prepared statement");
  const bool text = p->type == cv::kServerTypeChar || p->type == cv::kServerTypeFixedChar;
  // Other values (geometry records, dates) have no form here: they are never sent as
  // the bits of a number.
  if (!text && !IsNumberCode(p->type)) return NotAvailable(c, "A parameter of this type");
  if (p->direction != cv::kParameterIn && p->direction != cv::kParameterOut && p->direction != cv::kParameterInOut)
    return NotAvailable(c, "A parameter of this direction");
  const bool out = p->direction != cv::kParameterIn;
  if (out && (!p->data || p->width < (text ? 1 : static_cast<std::int32_t>(sizeof(double)))))
    return NotAvailable(c, "An output parameter without room for its value");
  const bool sendsNull = !p->data || (p->direction == cv::kParameterInOut && p->length == -1);
  auto q = std::unique_ptr<Parameter>(new (std::nothrow) Parameter);
  if (!q) return SetText(c, kMsgDriverText, "Not enough memory for the parameter."), 0;
  q->type = p->type;
  q->direction = p->direction;
  q->target = out ? p : nullptr;
  const SQLSMALLINT io = p->direction == cv::kParameterOut     ? SQL_PARAM_OUTPUT
                         : p->direction == cv::kParameterInOut ? SQL_PARAM_INPUT_OUTPUT
                                                               : SQL_PARAM_INPUT;
  SQLRETURN rc;
  if (text) {
    // The buffer holds the text sent and, for an output, the text read back in the
    // caller's width.
    std::size_t sent = 0;
    if (p->data && p->direction != cv::kParameterOut && !sendsNull)
      sent = out ? strnlen(p->data, static_cast<std::size_t>(p->width)) : std::strlen(p->data);
    const std::size_t room = out ? static_cast<std::size_t>(p->width) : sent + 1;
    q->text.assign(std::max(room, sent + 1), '\0');
    if (sent) std::memcpy(q->text.data(), p->data, sent);
    q->indicator = sendsNull ? SQL_NULL_DATA : static_cast<SQLLEN>(sent);
    const SQLULEN size = std::max<SQLULEN>(out ? room - 1 : sent, 1);
    rc = SQLBindParameter(st->handle, number, io, SQL_C_CHAR, SQL_VARCHAR, size, 0, q->text.data(),
                          static_cast<SQLLEN>(q->text.size()), &q->indicator);
  } else {
    if (!sendsNull && p->direction != cv::kParameterOut) std::memcpy(&q->number, p->data, sizeof q->number);
    q->indicator = sendsNull ? SQL_NULL_DATA : 0;
    rc = SQLBindParameter(st->handle, number, io, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &q->number, 0, &q->indicator);
  }
  if (!SQL_SUCCEEDED(rc)) {
    SetDiagnostic(c, SQL_HANDLE_STMT, st->handle, "The parameter cannot be bound.");
    return 0;
  }
  if (st->parameters.size() < number) st->parameters.resize(number);
  st->parameters[number - 1] = std::move(q);
  return 1;
}

// The values the statement gave its output parameters, into their descriptors.
void WriteOutputs(StatementState *st) {
  for (const auto &q : st->parameters) {
    if (!q || !q->target) continue;
    ResultColumn *p = q->target;
    if (q->indicator == SQL_NULL_DATA) {
      p->length = -1;
    } else if (q->type == cv::kServerTypeChar || q->type == cv::kServerTypeFixedChar) {
      const std::size_t room = static_cast<std::size_t>(p->width) - 1;
      // The whole length when the server's text did not fit (or no length at all).
      const bool cut = q->indicator == SQL_NO_TOTAL || q->indicator < 0 || static_cast<std::size_t>(q->indicator) > room;
      const std::size_t n = cut ? room : static_cast<std::size_t>(q->indicator);
      std::memcpy(p->data, q->text.data(), n);
      p->data[n] = '\0';
      p->length = cut ? -2 : static_cast<std::int32_t>(n);
    } else {
      std::memcpy(p->data, &q->number, sizeof q->number);
      p->length = static_cast<std::int32_t>(sizeof q->number);
    }
  }
}

__attribute__((visibility("default"))) int SrvExecutePrep(DbmsConnection *c, ServerStatement *s) {
  Clear(c);
  StatementState *st = State(s);
  if (!st) return NotAvailable(c, "Running a statement that was not prepared");
  SQLFreeStmt(st->handle, SQL_CLOSE);
  SQLRETURN rc;
  {
    Running running(st->handle);
    rc = SQLExecute(st->handle);
  }
  if (!Ran(c, s, st, rc)) return 0;
  WriteOutputs(st);
  return 1;
}

__attribute__((visibility("default"))) int SrvFetch(DbmsConnection *c, ServerStatement *s, ResultColumn *,
                                                    std::int32_t direction) {
  Clear(c);
  StatementState *st = State(s);
  if (!st || st->columns.empty()) {
    c->messageId = cv::kServerNoMoreRows;
    return 0;
  }
  SQLSMALLINT orientation = SQL_FETCH_NEXT;
  SQLLEN offset = 0;
  switch (direction) {
    case -1: orientation = SQL_FETCH_NEXT; break;
    case -2: orientation = SQL_FETCH_PRIOR; break;
    case -3: orientation = SQL_FETCH_FIRST; break;
    case -4: orientation = SQL_FETCH_LAST; break;
    default:
      if (direction < 1) {
        SetText(c, kMsgDriverText, "There is no such fetch direction.");
        return 0;
      }
      orientation = SQL_FETCH_ABSOLUTE;
      offset = direction;
  }
  StatementState::Block &b = st->block;
  if (orientation == SQL_FETCH_NEXT && (b.active || (!b.used && b.position == 0 && StartBlocks(st))))
    return NextBlockRow(c, st);
  if (b.active) {
    // Another direction after blocks: rows one at a time from here, the cursor placed by
    // the row last handed out (it stands at a block, not at that row).
    StopBlocks(st);
    if (orientation == SQL_FETCH_NEXT || orientation == SQL_FETCH_PRIOR) {
      offset = b.position + (orientation == SQL_FETCH_NEXT ? 1 : -1);
      orientation = SQL_FETCH_ABSOLUTE;
      if (offset < 1) {
        // Before the first row: the cursor goes there, and there is no row.
        SQLFetchScroll(st->handle, SQL_FETCH_FIRST, 0);
        SQLFetchScroll(st->handle, SQL_FETCH_PRIOR, 0);
        c->messageId = cv::kServerNoMoreRows;
        return 0;
      }
    }
  }
  if (!b.active) b.position = -1;  // no longer counted
  SQLRETURN rc;
  {
    Running running(st->handle);
    rc = orientation == SQL_FETCH_NEXT ? SQLFetch(st->handle) : SQLFetchScroll(st->handle, orientation, offset);
  }
  if (rc == SQL_NO_DATA) {
    c->messageId = cv::kServerNoMoreRows;
    return 0;
  }
  if (!SQL_SUCCEEDED(rc)) {
    SetDiagnostic(c, SQL_HANDLE_STMT, st->handle, "The row cannot be fetched.");
    return 0;
  }
  for (int i = 0; i < static_cast<int>(st->columns.size()); ++i)
    if (!ReadColumn(c, st, i)) return 0;
  return 1;
}

__attribute__((visibility("default"))) int SrvClose(DbmsConnection *c, ServerStatement *s, int release) {
  Clear(c);
  StatementState *st = State(s);
  if (!st) return 1;
  SQLFreeStmt(st->handle, SQL_CLOSE);
  if (!release) {
    // A reset statement fetches from its first row again, in blocks again.
    StopBlocks(st);
    st->block = StatementState::Block{};
    return 1;
  }
  ReleaseResult(st, s);
  SQLFreeHandle(SQL_HANDLE_STMT, st->handle);
  delete st;
  s->driverOwn[0] = nullptr;
  return 1;
}

__attribute__((visibility("default"))) int SrvBindColumn(DbmsConnection *c, ServerStatement *s, ResultColumn *) {
  Clear(c);
  return State(s) ? 1 : NotAvailable(c, "Binding a column without a result");
}

__attribute__((visibility("default"))) std::int32_t SrvNumColumns(DbmsConnection *c, ServerStatement *s) {
  Clear(c);
  StatementState *st = s ? State(s) : nullptr;
  return st ? static_cast<std::int32_t>(st->columns.size()) : 0;
}

__attribute__((visibility("default"))) const char *SrvColumnName(DbmsConnection *c, ServerStatement *s, int column) {
  const ColumnInfo *info = Column(c, s, column);
  if (!info) return "";
  State(s)->lastName = info->name;
  return State(s)->lastName.c_str();
}

__attribute__((visibility("default"))) const char *SrvColumnAlias(DbmsConnection *c, ServerStatement *s, int column) {
  const ColumnInfo *info = Column(c, s, column);
  if (!info) return "";
  // ODBC reports the label (the alias when the query gives one) as the column's name.
  State(s)->lastName = info->name;
  return State(s)->lastName.c_str();
}

__attribute__((visibility("default"))) int SrvColumnEditable(DbmsConnection *c, ServerStatement *s, int column) {
  const ColumnInfo *info = Column(c, s, column);
  if (!info) return 0;
  SQLLEN updatable = SQL_ATTR_READONLY;
  SQLColAttribute(State(s)->handle, column, SQL_DESC_UPDATABLE, nullptr, 0, nullptr, &updatable);
  return updatable != SQL_ATTR_READONLY ? 1 : 0;
}

__attribute__((visibility("default"))) std::int32_t SrvColumnPrecision(DbmsConnection *c, ServerStatement *s, int column) {
  const ColumnInfo *info = Column(c, s, column);
  if (!info) return 0;
  switch (info->code) {
    case cv::kServerTypeDecimal: return static_cast<std::int32_t>(info->size);
    case cv::kServerTypeInteger: return 10;
    case cv::kServerTypeSmallInt: return 5;
    case cv::kServerTypeFloat: return 15;
    default: return static_cast<std::int32_t>(std::min<SQLULEN>(info->size, INT32_MAX));
  }
}

__attribute__((visibility("default"))) std::int32_t SrvColumnScale(DbmsConnection *c, ServerStatement *s, int column) {
  const ColumnInfo *info = Column(c, s, column);
  if (!info) return 0;
  return info->code == cv::kServerTypeDecimal ? info->digits : 0;
}

__attribute__((visibility("default"))) std::uint8_t SrvColumnType(DbmsConnection *c, ServerStatement *s, int column) {
  const ColumnInfo *info = Column(c, s, column);
  return info ? info->code : 0;
}

__attribute__((visibility("default"))) std::int32_t SrvColumnWidth(DbmsConnection *c, ServerStatement *s, int column) {
  const ColumnInfo *info = Column(c, s, column);
  return info ? ColumnWidth(*info) : -1;
}

// The data sources the driver manager knows, separated by ";".
__attribute__((visibility("default"))) int SrvSources(char *buffer, int size) {
  if (!buffer || size < 1 || g_env == SQL_NULL_HENV) return 0;
  std::string list;
  SQLCHAR name[256], description[256];
  SQLSMALLINT nameLength = 0, descriptionLength = 0;
  SQLUSMALLINT how = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDataSources(g_env, how, name, sizeof name, &nameLength, description,
                                      sizeof description, &descriptionLength))) {
    if (!list.empty()) list += ';';
    list += reinterpret_cast<char *>(name);
    how = SQL_FETCH_NEXT;
  }
  Copy(buffer, static_cast<std::size_t>(size), list);
  return list.empty() ? 0 : 1;
}

__attribute__((visibility("default"))) int SrvColumnValue(void) { return 0; }
__attribute__((visibility("default"))) int SrvGetConnectOption(void) { return 0; }
__attribute__((visibility("default"))) int SrvSetConnectOption(void) { return 0; }
__attribute__((visibility("default"))) int SrvDBError(void) { return 0; }
__attribute__((visibility("default"))) int SrvIterateQualifiers(void) { return 0; }

// The catalog walks: phase 1 runs the catalog call and gives the first name, 2 the next,
// 3 ends the walk. 1 while a name is given; 0 at the end (no message) or on a failure
// (the server's message). One walk of each kind at a time per connection.
__attribute__((visibility("default"))) int SrvIterateOwners(DbmsConnection *c, int phase, char *owner, int size) {
  Clear(c);
  if (phase == 3) return EndCatalog(c, kCatalogOwners), 1;
  if (phase == 1) {
    SQLHSTMT h = BeginCatalog(c, kCatalogOwners);
    if (!h) return 0;
    SQLCHAR all[] = SQL_ALL_SCHEMAS;
    SQLCHAR empty[] = "";
    if (!CatalogRan(c, kCatalogOwners, SQLTables(h, empty, 0, all, SQL_NTS, empty, 0, nullptr, 0))) return 0;
  }
  return NextCatalogName(c, kCatalogOwners, 2, owner, size);
}

// The tables and views of an owner (all owners when it is empty or null).
__attribute__((visibility("default"))) int SrvIterateTables(DbmsConnection *c, int phase, const char *owner,
                                                            char *table, int size) {
  Clear(c);
  if (phase == 3) return EndCatalog(c, kCatalogTables), 1;
  if (phase == 1) {
    SQLHSTMT h = BeginCatalog(c, kCatalogTables);
    if (!h) return 0;
    std::string pattern = SearchPattern(c, owner ? owner : "");
    SQLCHAR kinds[] = "TABLE,VIEW";
    SQLRETURN rc = SQLTables(h, nullptr, 0, Text(pattern), pattern.empty() ? 0 : SQL_NTS, nullptr, 0, kinds, SQL_NTS);
    if (!CatalogRan(c, kCatalogTables, rc)) return 0;
  }
  return NextCatalogName(c, kCatalogTables, 3, table, size);
}

// The columns of a table. Phase 1 takes the table's name in the column buffer: the table,
// or owner "." table, each part bare or between the server's quotes. Each column gives
// its name, its type code and the width the program sees (as a result column of it would).
__attribute__((visibility("default"))) int SrvIterateColumns(DbmsConnection *c, int phase, char *column,
                                                             std::int32_t *type, std::int32_t *width) {
  Clear(c);
  if (phase == 3) return EndCatalog(c, kCatalogColumns), 1;
  if (!column) return 0;
  if (phase == 1) {
    SQLHSTMT h = BeginCatalog(c, kCatalogColumns);
    if (!h) return 0;
    std::string owner, table;
    SplitTableName(c, column, &owner, &table);
    std::string ownerPattern = SearchPattern(c, owner), tablePattern = SearchPattern(c, table);
    SQLCHAR all[] = "%";
    SQLRETURN rc = SQLColumns(h, nullptr, 0, Text(ownerPattern), ownerPattern.empty() ? 0 : SQL_NTS,
                              Text(tablePattern), SQL_NTS, all, SQL_NTS);
    if (!CatalogRan(c, kCatalogColumns, rc)) return 0;
  }
  // The name buffer is the caller's result column name field (at least 129 bytes).
  if (!NextCatalogName(c, kCatalogColumns, 4, column, 129)) return 0;
  SQLHSTMT h = CatalogHandle(c, kCatalogColumns);
  SQLSMALLINT sqlType = 0;
  SQLINTEGER size = 0;
  SQLSMALLINT digits = 0;
  SQLLEN indicator = 0;
  SQLGetData(h, 5, SQL_C_SSHORT, &sqlType, 0, &indicator);
  if (SQLGetData(h, 7, SQL_C_SLONG, &size, 0, &indicator) != SQL_SUCCESS || indicator == SQL_NULL_DATA) size = 0;
  SQLGetData(h, 9, SQL_C_SSHORT, &digits, 0, &indicator);
  ColumnInfo info;
  info.sqlType = sqlType;
  info.size = size > 0 ? static_cast<SQLULEN>(size) : 0;
  info.digits = digits;
  info.code = TypeCode(sqlType);
  if (sqlType == SQL_BIGINT) info.size = 19;
  if (type) *type = info.code;
  if (width) *width = ColumnWidth(info);
  return 1;
}

// The key of a table: its primary key columns (at most 10) into the result buffer, one
// 132-byte entry each beginning with the column's name; *found is the number of them (0
// for a table without a primary key, or no such table).
__attribute__((visibility("default"))) int SrvTableInfo(DbmsConnection *c, const char *, const char *owner,
                                                        const char *table, char *info, int *found) {
  Clear(c);
  if (found) *found = 0;
  if (!table || !*table || !info) {
    SetText(c, kMsgDriverText, "A table name is needed.");
    return 0;
  }
  std::memset(info, 0, kKeyEntrySize * kKeyEntries);
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, Dbc(c), &h))) {
    SetDiagnostic(c, SQL_HANDLE_DBC, Dbc(c), "No statement can be made on the connection.");
    return 0;
  }
  // Primary key arguments are names, never patterns.
  std::string o = owner ? owner : "", t = table;
  SQLRETURN rc = SQLPrimaryKeys(h, nullptr, 0, Text(o), o.empty() ? 0 : SQL_NTS, Text(t), SQL_NTS);
  if (!SQL_SUCCEEDED(rc)) {
    SetDiagnostic(c, SQL_HANDLE_STMT, h, "The key of the table cannot be read.");
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return 0;
  }
  std::vector<std::pair<int, std::string>> keys;
  while (SQL_SUCCEEDED(SQLFetch(h))) {
    char name[kKeyEntrySize] = "";
    SQLSMALLINT sequence = 0;
    SQLLEN indicator = 0;
    SQLGetData(h, 4, SQL_C_CHAR, name, sizeof name, &indicator);
    if (indicator == SQL_NULL_DATA) name[0] = '\0';
    SQLGetData(h, 5, SQL_C_SSHORT, &sequence, 0, &indicator);
    keys.emplace_back(sequence, name);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  int n = 0;
  for (const auto &k : keys) {
    if (n == kKeyEntries) break;
    Copy(info + n * kKeyEntrySize, kKeyEntrySize, k.second);
    ++n;
  }
  if (found) *found = n;
  return 1;
}

}  // extern "C"
