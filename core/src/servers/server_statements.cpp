// Statements run on a connection: the numbered records, running SQL, fetching rows in
// any direction, reading the columns of the fetched row, and closing.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "servers/server_entries.h"
#include "servers/server_layer.h"
#include "servers/server_text_charset.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// A whole number of a column the server declares Integer or SmallInt. Some servers keep
// larger numbers in such columns (SQLite's integers are 64 bits whatever the declaration):
// a value beyond the declared type's range becomes a LargeInt, never a number cut to 32 or
// 16 bits.
void MakeWholeNumberValue(Value *target, ValueTag declared, double number) {
  // The limits of the declared type. In a SmallInt column 1200 stays a SmallInt, 40000 becomes an
  // Integer and 3000000000 a LargeInt.
  const double low = declared == kTagSmallInt ? -32768.0 : -2147483648.0;
  const double high = declared == kTagSmallInt ? 32767.0 : 2147483647.0;
  if (number >= low && number <= high) {
    MakeValue(target, declared, static_cast<int>(number));
    return;
  }
  // Only a SmallInt column can succeed here; an Integer one has already failed the same range.
  if (number >= -2147483648.0 && number <= 2147483647.0) {
    MakeValue(target, kTagInteger, static_cast<int>(number));
    return;
  }
  // The upper bound is exclusive: 9223372036854775808 is one more than a 64-bit integer holds, and
  // converting it would be undefined.
  if (number >= -9223372036854775808.0 && number < 9223372036854775808.0) {
    MakeValue(target, kTagLargeInt, static_cast<std::int64_t>(number));
    return;
  }
  // Larger numbers end here, and so does a NaN, which fails each comparison above.
  MakeValue(target, kTagFloat, number);
}

// Walks the links themselves, so the first record needs no special case. False means the record
// was not in the list, and callers then do not free it.
bool Unlink(DbmsLayer *layer, ServerStatement *s) {
  for (ServerStatement **p = &layer->statements; *p; p = &(*p)->next) {
    if (*p == s) {
      *p = s->next;
      return true;
    }
  }
  return false;
}

// The record must be out of the list first, or the list would keep a pointer to freed memory. The
// two fetch names belong to the record.
void FreeRecord(ServerStatement *s) {
  ForgetBoundColumns(s);
  delete[] s->fetchTable;
  delete[] s->fetchFile;
  delete s;
}

// True means there is nothing to read and the error is already posted, so callers just return.
bool HasNoColumns(DbmsConnection *c, ServerStatement *s) {
  if (s->columns && s->columnCount > 0) return false;
  std::strncpy(c->errorText1, LoadResString(kResNoResultColumns), sizeof c->errorText1 - 1);
  // strncpy writes no terminator when the text fills the buffer.
  c->errorText1[sizeof c->errorText1 - 1] = '\0';
  PostError(4, kMsgServerText, c->errorText1, nullptr);
  return true;
}

// Trailing blanks (and the unprintable bytes below a blank) cut.
std::string TrimmedText(const char *text) {
  // The comparison is unsigned because bytes from 0x80 up can be negative as plain char and would
  // be cut as blanks, damaging a text that ends in an accented letter. A text of blanks alone
  // becomes empty.
  std::string t(text);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
  return t;
}

}  // namespace

// Does two jobs. A number looks up an existing record and posts an error if there is none; -1
// makes a new record for the connection, which the layer's list then holds. A null layer, a null
// connection or lack of memory gives null with no error posted here.
ServerStatement *GetStatementRecord(DbmsLayer *layer, DbmsConnection *c, std::int32_t number) {
  if (!layer) return nullptr;
  if (number != -1) {
    for (ServerStatement *s = layer->statements; s; s = s->next)
      if (s->number == number) return s;
    PostError(4, kMsgServerNoStatement, nullptr, nullptr);
    return nullptr;
  }
  if (!c) return nullptr;
  auto *s = new (std::nothrow) ServerStatement{};
  if (!s) return nullptr;
  ServerStatement **tail = &layer->statements;
  while (*tail) tail = &(*tail)->next;
  *tail = s;
  // Takes the lowest free number, so numbers of closed statements come back: with 1, 2 and 4 in
  // use the new one is 3. The new record is already in the list and is skipped in the search.
  for (std::int32_t n = 1;; ++n) {
    bool used = false;
    for (ServerStatement *k = layer->statements; k && !used; k = k->next) used = k != s && k->number == n;
    if (!used) {
      s->number = n;
      break;
    }
  }
  s->connection = c;
  return s;
}

// Only compares addresses until the record is found, so a pointer that is not in the list is
// refused without being read. The connection is checked last, as it is taken from the record.
bool CheckStatementHandle(DbmsLayer *layer, const ServerStatement *s) {
  bool found = false;
  if (layer && s)
    for (ServerStatement *k = layer->statements; k && !found; k = k->next) found = k == s;
  if (!found) {
    PostError(4, kMsgServerNoStatement, nullptr, nullptr);
    return false;
  }
  return CheckConnectionHandle(layer, s->connection);
}

// Makes no driver call: what the driver holds for the statement has to be closed before this. A
// record not in the list is left alone.
void FreeStatementRecord(DbmsLayer *layer, ServerStatement *s) {
  if (Unlink(layer, s)) FreeRecord(s);
}

// Runs the SQL under a new record. On success the caller ends it with ServerCloseStatement; on
// failure the record is gone and the result is null.
ServerStatement *ServerExecute(DbmsConnection *c, const char *sql) {
  ServerStatement *s = GetStatementRecord(c->layer, c, -1);
  if (!s) {
    PostError(4, kMsgServerNoMemory, nullptr, nullptr);
    return nullptr;
  }
  // The server reads the statement in its own character set.
  const std::string text = ServerTextOut(sql);
  if (CheckStatementHandle(c->layer, s) && CV_SERVER_CALL(c, SrvExecute, c, s, text.c_str())) return s;
  // Posted before the close, which is another driver call on the same connection and could replace
  // the message.
  PostServerError(c);
  // Whatever the driver made for the failed statement goes with it.
  CV_SERVER_CALL(c, SrvClose, c, s, 1);
  FreeStatementRecord(c->layer, s);
  return nullptr;
}

ServerStatement *ServerExecuteFew(DbmsConnection *c, const std::string &sql) {
  if (!IsPostgresConnection(c)) return ServerExecute(c, sql.c_str());
  // A comment first: the driver takes the text for a statement that is not a query.
  return ServerExecute(c, ("/* few rows */ " + sql).c_str());
}

// True means no error, not that a row was read: past the last row it also returns true, and
// callers ask IsStatementAtEnd. The Fetch statement passes -1 for next, -2 for previous, -3 for
// first, -4 for last, and a row number from 1 up. A statement without columns is at its end at
// once.
bool ServerFetch(DbmsConnection *c, ServerStatement *s, std::int32_t direction) {
  if (!s->columns) {
    s->atEnd = 1;
    return true;
  }
  // A fetch into a table ignores the direction.
  if (s->fetchTable) return FetchIntoTable(c, s);
  // Cleared for each fetch, so a statement that ran past its end can be fetched from again in
  // another direction.
  s->atEnd = 0;
  if (!CV_SERVER_CALL(c, SrvFetch, c, s, s->columns, direction)) {
    // Running out of rows is an ordinary outcome. The bound variables are not stored to and keep
    // their values.
    if (c->messageId == kServerNoMoreRows) {
      s->atEnd = 1;
      return true;
    }
    if (c->messageId == kMsgServerFetchInterrupted) {
      PostError(4, kMsgServerFetchInterrupted, nullptr, nullptr);
      return false;
    }
    PostServerError(c);
    return false;
  }
  // Has to come before the bound columns are stored, so that the variables receive converted text.
  ConvertFetchedRowText(s);
  return StoreBoundColumns(c, s);
}

bool IsStatementAtEnd(const ServerStatement *s) { return s->atEnd != 0; }

// If the driver refuses, the record stays in the list and remains usable. After true the pointer
// is dead.
bool ServerCloseStatement(DbmsConnection *c, ServerStatement *s) {
  if (!CV_SERVER_CALL(c, SrvClose, c, s, 1)) return false;
  bool unlinked = Unlink(c->layer, s);
  if (unlinked) FreeRecord(s);
  return unlinked;
}

// A negative count means failure; the error is posted and the negative number still returned.
std::int32_t ServerNumColumns(DbmsConnection *c, ServerStatement *s) {
  std::int32_t n = CV_SERVER_CALL(c, SrvNumColumns, c, s);
  if (n < 0) PostServerError(c);
  return n;
}

std::string ServerColumnName(DbmsConnection *c, ServerStatement *s, int column) {
  std::string name = ServerTextIn(CV_SERVER_CALL(c, SrvColumnName, c, s, column));
  if (c->messageId) PostServerError(c);
  return name;
}

std::string ServerColumnAlias(DbmsConnection *c, ServerStatement *s, int column) {
  std::string name = ServerTextIn(CV_SERVER_CALL(c, SrvColumnAlias, c, s, column));
  if (c->messageId) PostServerError(c);
  return name;
}

std::int32_t ServerColumnPrecision(DbmsConnection *c, ServerStatement *s, int column) {
  return CV_SERVER_CALL(c, SrvColumnPrecision, c, s, column);
}

std::int32_t ServerColumnScale(DbmsConnection *c, ServerStatement *s, int column) {
  return CV_SERVER_CALL(c, SrvColumnScale, c, s, column);
}

void PostColumnTypeRefused(DbmsConnection *c, ServerStatement *s, int column) {
  const std::string name = ServerColumnName(c, s, column);
  PostError(4, kMsgColumnTypeUnreadable, name.c_str(), nullptr);
}

// Returns 0, with the error posted, for a type that cannot be read.
std::uint8_t ServerColumnType(DbmsConnection *c, ServerStatement *s, int column) {
  std::uint8_t type = CV_SERVER_CALL(c, SrvColumnType, c, s, column);
  if (type == kServerTypeUnknown) {
    PostColumnTypeRefused(s->connection, s, column);
    return 0;
  }
  // Beyond 18 digits a decimal does not fit a Decimal value: it is read as a Float.
  if (type == kServerTypeDecimal && CV_SERVER_CALL(c, SrvColumnPrecision, c, s, column) > 18)
    return kServerTypeFloat;
  return type;
}

std::int32_t ServerColumnWidth(DbmsConnection *c, ServerStatement *s, int column) {
  std::int32_t w = CV_SERVER_CALL(c, SrvColumnWidth, c, s, column);
  if (w < 0) PostServerError(c);
  return w;
}

// The destination needs two characters a byte and one for the terminator: three bytes take 7. Byte
// 0x4F gives "4F".
void FormatBinaryAsHex(char *destination, const char *source, std::int32_t count) {
  if (count <= 0) {
    destination[0] = '\0';
    return;
  }
  static const char kDigits[] = "0123456789ABCDEF";
  // Built apart from the destination, so source and destination may be the same buffer.
  std::vector<char> text(static_cast<std::size_t>(count) * 2 + 1);
  for (std::int32_t i = 0; i < count; ++i) {
    unsigned char b = static_cast<unsigned char>(source[i]);
    text[2 * i] = kDigits[b >> 4];
    text[2 * i + 1] = kDigits[b & 15];
  }
  text[2 * count] = '\0';
  std::memcpy(destination, text.data(), text.size());
}

// Columns count from 1, and the statement must have a fetched row. A null is a success: isNull is
// set and the number is 0.
bool GetFetchedColumnDouble(DbmsConnection *c, ServerStatement *s, int column, double *out, bool *isNull) {
  *isNull = s->columns[column - 1].length == -1;
  *out = 0;
  if (*isNull) return true;
  Value v{};
  const bool ok = GetFetchedColumnValue(c, s, &v, column) && ValueToDouble(&v, out);
  FreeValue(&v);
  return ok;
}

// The target must hold a valid Value, since its old content is freed before the new one is made.
// With a null target the call only tells whether there are columns.
bool GetFetchedColumnValue(DbmsConnection *c, ServerStatement *s, Value *target, int column) {
  if (HasNoColumns(c, s)) return false;
  if (!target) return true;
  ResultColumn &r = s->columns[column - 1];
  const char *data = r.data;
  double number = 0;
  // Numbers and logicals are read as a double. The column's width caps the copy, so a narrower
  // buffer is not read past its end.
  if (r.type != kServerTypeChar && r.type != kServerTypeFixedChar && r.type != kServerTypeBinary)
    std::memcpy(&number, data, std::min<std::size_t>(sizeof number, static_cast<std::size_t>(r.width)));
  FreeValue(target);
  *target = Value{};
  switch (r.type) {
    case kServerTypeChar:
    case kServerTypeFixedChar:
      MakeValue(target, kTagChar, TrimmedText(data).c_str());
      return true;
    case kServerTypeDecimal:
    case kServerTypeFloat:
      MakeValue(target, kTagFloat, number);
      return true;
    case kServerTypeInteger:
    case kServerTypeSmallInt:
      MakeWholeNumberValue(target, r.type == kServerTypeSmallInt ? kTagSmallInt : kTagInteger, number);
      return true;
    case kServerTypeLogical:
      MakeValue(target, kTagLogical, static_cast<int>(number) != 0 ? 1 : 0);
      return true;
    case kServerTypeDate: {
      DateRec d{};
      std::memcpy(&d, data, sizeof d);
      if (r.length == -1) d = DateRec{};
      MakeValue(target, kTagDate, &d);
      return true;
    }
    case kServerTypeTime: {
      TimeRec t{};
      std::memcpy(&t, data, sizeof t);
      // The -1 in the last field marks an empty time; zeros alone would read as midnight.
      if (r.length == -1) t = TimeRec{0, 0, 0, -1};
      MakeValue(target, kTagTime, &t);
      return true;
    }
    case kServerTypeDateTime: {
      DateTimeRec t{};
      std::memcpy(&t, data, sizeof t);
      if (r.length == -1) t = DateTimeRec{DateRec{}, TimeRec{0, 0, 0, -1}};
      MakeValue(target, kTagDateTime, &t);
      return true;
    }
    case kServerTypeBinary: {
      if (r.length == -1) {
        MakeValue(target, kTagChar, "");
        return true;
      }
      // The hexadecimal text takes two characters a byte: never more bytes than the
      // buffer holds as text (the driver sizes it for that), and never the row's bytes
      // rewritten, so the value reads the same however often it is asked for.
      std::int32_t most = std::min((r.width - 1) / 2, kServerBinaryLimit);
      // With a width of 101 at most 50 bytes are shown, or fewer if kServerBinaryLimit is lower. A
      // length of 80 is then cut to 50 and recorded as -2, and a second read takes the -2 branch
      // and gives the same text.
      std::int32_t n = r.length;
      if (n == -2 || n > most) {
        n = most;
        r.length = -2;
      }
      std::string hex(static_cast<std::size_t>(std::max(n, 0)) * 2 + 1, '\0');
      FormatBinaryAsHex(hex.data(), r.data, n);
      MakeValue(target, kTagChar, hex.c_str());
      return true;
    }
    default:
      PostColumnTypeRefused(c, s, column);
      return false;
  }
}

// Gives -1 for a null and -2 for a binary value that was cut. GetFetchedColumnValue may set the
// -2, so read the value before its length. Without columns the result is 0 and an error is posted.
std::int32_t GetFetchedColumnLength(DbmsConnection *c, ServerStatement *s, int column) {
  if (HasNoColumns(c, s)) return 0;
  return s->columns[column - 1].length;
}

bool ServerTableExists(DbmsConnection *c, const char *owner, const char *table) {
  // The names go between the server's quotes: a name is never read as SQL.
  std::string qualified, part;
  if (owner && *owner) {
    if (!QuoteSqlIdentifier(c, owner, &part)) return false;
    qualified = part + ".";
  }
  if (!table || !QuoteSqlIdentifier(c, table, &part)) return false;
  qualified += part;
  SavedErrors saved{};
  SaveErrors(&saved);
  // The condition is false for each row, so the server checks the name but sends no data. A
  // failure for another reason, such as a missing right to read, also counts as no table.
  ServerStatement *s = ServerExecute(c, ("SELECT 1 FROM " + qualified + " WHERE 1 = 0").c_str());
  if (s) ServerCloseStatement(c, s);
  // Comes after the close, so errors from the probe and from closing it do not reach the caller.
  RestoreErrors(&saved);
  return s != nullptr;
}

}  // namespace cv
