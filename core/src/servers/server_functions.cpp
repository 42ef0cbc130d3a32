// The Server_ functions of the language: connect, execute, and ask about connections,
// statements, their result columns and the loaded drivers. They convert their arguments,
// ask the remote-database layer and shape the result; the layer posts its own failures.
#include <cstring>
#include <algorithm>
#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "foundation/system_services.h"
#include "servers/server_layer.h"
#include "foundation/value_slot.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Answers the language's Server_ functions through handlers that share one shape. A handler's
// first argument and its result live in the same slot, so the argument is read or copied before
// the slot is written. The numbers the language passes are turned into connection or statement
// records by two shared helpers, which return null on failure. A handler returns 1 with the result
// in the slot, or 0 when the call failed. The row numbers here tie each handler to its entry in
// the table of built-in functions, and the install function at the end makes that link.
enum BuiltinRowIndex : int {
  kRowColumnInfo = 105,
  kRowNumCols = 106,
  kRowConnect = 107,
  kRowExecute = 108,
  kRowNumDrivers = 109,
  kRowDriverInfo = 110,
  kRowEot = 111,
  kRowQehConnection = 135,
  kRowQehStatement = 136,
  kRowNativeConnection = 157,
  kRowNativeStatement = 158,
  kRowConnectInfo = 178,
};

// The machine's LX_SCROLL setting (at most 9 characters); "_Unknown" when it has none.
std::string ScrollSetting() {
  // Key, value name and fallback are set by this call and used by the read that follows, so the
  // two stay together in this order.
  PrepareRegistryRead(kHkeyLocalMachine, kProductSettingsKey, "_Unknown", 0, "LX_SCROLL", kRegReadText);
  char text[10] = "";
  ReadRegistryValue(text, sizeof text);
  return text;
}

// A null string becomes an empty one, since building a std::string from a null pointer is
// undefined.
std::string ArgumentText(const Value *v) {
  const char *t = GetValueString(v);
  return t ? t : "";
}

// The connection of a number argument: 961 when none is open under it.
DbmsConnection *ConnectionArgument(const Value *v, const BuiltinFunctionRow *row, int k) {
  std::int32_t n = 0;
  if (!ValueToLong(v, &n)) {
    PostBadArgument(row, k);
    return nullptr;
  }
  DbmsLayer *layer = GetDbmsLayer();
  DbmsConnection *c = FindConnection(layer, n);
  // The record is handed out only when the handle check accepts it; callers take null as a failure
  // and return 0.
  return CheckConnectionHandle(layer, c) ? c : nullptr;
}

// Unlike connecting or asking about drivers, looking up a statement does not create the layer:
// without one there can be no statement, and the error is posted here.
ServerStatement *StatementArgument(const Value *v, const BuiltinFunctionRow *row, int k) {
  std::int32_t n = 0;
  if (!ValueToLong(v, &n)) {
    PostBadArgument(row, k);
    return nullptr;
  }
  DbmsLayer *layer = GetDbmsLayer();
  if (!layer) {
    PostError(4, kMsgServerNoStatement, nullptr, nullptr);
    return nullptr;
  }
  // No connection is passed: the number alone picks the statement, and callers read the connection
  // from the record found.
  ServerStatement *s = GetStatementRecord(layer, nullptr, n);
  return s && CheckStatementHandle(layer, s) ? s : nullptr;
}

// Argument 1 is the toolkit, argument 2 the connection string; the new connection's number
// replaces the toolkit in the slot.
int EvalServerConnect(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  if (!GetDbmsLayer() && !InitDbmsLayer()) return 0;
  Value *text = BuiltinArgument(*top, row, 2);
  if (!IsStringTag(text->tag)) return PostBadArgument(row, 2);
  if (!IsStringTag(slot->tag)) return PostBadArgument(row, 1);
  std::string connection = ArgumentText(text).substr(0, 1024);
  // A SCROLL= item in the caller's string wins over the machine's setting; the search is
  // case-sensitive. With the setting NO, "DSN=a" becomes "DSN=a;SCROLL=NO", and "DSN=a;" gets no
  // second semicolon.
  if (connection.find("SCROLL=") == std::string::npos) {
    if (ScrollSetting() == "NO") {
      if (connection.empty() || connection.back() != ';') connection += ';';
      connection += "SCROLL=NO";
    }
  }
  std::string toolkit = ArgumentText(slot);
  DbmsConnection *c = ConnectServer(toolkit.c_str(), connection.c_str());
  // The text held the password: wiped before its memory is given back.
  std::fill(connection.begin(), connection.end(), '\0');
  if (!c) return 0;
  SlotInteger(slot, c->number);
  return 1;
}

// The slot arrives with a connection number and leaves with the number of the new statement.
int EvalServerExecute(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  Value *sql = BuiltinArgument(*top, row, 2);
  if (!IsStringTag(sql->tag)) return PostBadArgument(row, 2);
  if (!IsNumberTag(slot->tag)) return PostBadArgument(row, 1);
  DbmsConnection *c = ConnectionArgument(slot, row, 1);
  if (!c) return 0;
  ServerStatement *s = ServerExecute(c, ArgumentText(sql).c_str());
  if (!s) return 0;
  SlotInteger(slot, s->number);
  return 1;
}

int EvalServerNumCols(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  ServerStatement *s = StatementArgument(slot, row, 1);
  if (!s) return 0;
  std::int32_t n = ServerNumColumns(s->connection, s);
  // A negative count means failure; 0 is a valid answer and is returned as such.
  if (n < 0) return 0;
  SlotSmall(slot, n);
  return 1;
}

// All three arguments must convert to numbers before the statement is looked up, so a bad argument
// is reported ahead of an unknown statement.
int EvalServerColumnInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  std::int32_t attribute = 0, column = 0, statement = 0;
  if (!ValueToLong(BuiltinArgument(*top, row, 3), &attribute)) return PostBadArgument(row, 3);
  if (!ValueToLong(BuiltinArgument(*top, row, 2), &column)) return PostBadArgument(row, 2);
  if (!ValueToLong(slot, &statement)) return PostBadArgument(row, 1);
  ServerStatement *s = StatementArgument(slot, row, 1);
  if (!s) return 0;
  DbmsConnection *c = s->connection;
  // A column below 1 is refused before any column is read, as one beyond the last is.
  if (column < 1 || column > s->columnCount) {
    PostError(4, kMsgServerColumnRange, row->name, ArgumentNumberTexts[2]);
    return 0;
  }
  // With the attribute held to 1 through 8 here, the default branch below stands for 8 alone.
  if (attribute < 1 || attribute > 8) return PostArgumentOutOfRange(row, 3);
  switch (attribute) {
    case 1: SlotText(slot, ServerColumnName(c, s, column).c_str()); break;
    case 2: {
      // Type 0 is the failure answer, so it ends the call instead of becoming a result.
      std::uint8_t type = ServerColumnType(c, s, column);
      if (!type) return 0;
      SlotInteger(slot, type);
      break;
    }
    case 3: SlotInteger(slot, ServerColumnWidth(c, s, column)); break;
    case 4: SlotInteger(slot, ServerColumnPrecision(c, s, column)); break;
    case 5: SlotInteger(slot, ServerColumnScale(c, s, column)); break;
    case 6: {
      // The value is fetched into a local first, so the slot keeps its argument if the fetch
      // fails.
      Value v{};
      if (!GetFetchedColumnValue(c, s, &v, column)) {
        FreeValue(&v);
        return 0;
      }
      // What the slot held is released, then the plain copy takes over v's contents. v must not be
      // freed after this, or the result would point at released storage.
      FreeValue(slot);
      *slot = v;
      break;
    }
    case 7: SlotInteger(slot, GetFetchedColumnLength(c, s, column)); break;
    default: SlotText(slot, ServerColumnAlias(c, s, column).c_str()); break;
  }
  return 1;
}

int EvalServerEot(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  ServerStatement *s = StatementArgument(slot, row, 1);
  if (!s) return 0;
  SlotLogical(slot, IsStatementAtEnd(s));
  return 1;
}

// With no driver loadable the answer is 0 and the call succeeds, where the other functions that
// create the layer fail.
int EvalServerNumDrivers(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  if (!GetDbmsLayer() && !InitDbmsLayer()) {
    SlotInteger(slot, 0);
    return 1;
  }
  SlotInteger(slot, CountServerDrivers());
  return 1;
}

int EvalServerDriverInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  if (!GetDbmsLayer() && !InitDbmsLayer()) return 0;
  std::int32_t attribute = 0, number = 0;
  if (!ValueToLong(BuiltinArgument(*top, row, 2), &attribute)) return PostBadArgument(row, 2);
  if (!ValueToLong(slot, &number)) return PostBadArgument(row, 1);
  std::string name;
  // The list of all names ignores the driver number, though that must still convert. Two drivers A
  // and B give "A;B".
  if (attribute == 2) {
    std::string all;
    for (int i = 0; GetDriverName(i, &name); ++i) all += (i ? ";" : "") + name;
    SlotText(slot, all.c_str());
    return 1;
  }
  if (attribute != 1 && attribute != 3) return PostArgumentOutOfRange(row, 2);
  // The language counts drivers from 1, the layer from 0: number 1 asks for index 0.
  if (!GetDriverName(number - 1, &name)) return PostArgumentOutOfRange(row, 1);
  if (attribute == 1) {
    SlotText(slot, name.c_str());
    return 1;
  }
  std::string sources;
  if (!GetDriverSources(name.c_str(), &sources)) return 0;
  SlotText(slot, sources.c_str());
  return 1;
}

int EvalServerConnectInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  if (!GetDbmsLayer() && !InitDbmsLayer()) return 0;
  std::int32_t attribute = 0;
  if (!ValueToLong(BuiltinArgument(*top, row, 2), &attribute)) return PostBadArgument(row, 2);
  DbmsConnection *c = ConnectionArgument(slot, row, 1);
  if (!c) return 0;
  // Limits a text to n bytes; a shorter one passes whole.
  auto cut = [](const char *text, std::size_t n) { return std::string(text).substr(0, n); };
  switch (attribute) {
    case 1: SlotText(slot, cut(c->toolkit, 31).c_str()); break;
    case 2: SlotText(slot, cut(c->dbmsName, 128).c_str()); break;
    case 3: SlotText(slot, cut(c->userName, 31).c_str()); break;
    // The driver's information text never holds a password; cleaned again all the same,
    // as a driver of another make may not honour that.
    case 4: SlotText(slot, cut(ConnectionStringWithoutPasswords(c->infoText).c_str(), 128).c_str()); break;
    case 5: SlotText(slot, cut(c->quote, 1).c_str()); break;
    // Reached only after the connection was found, so a bad connection number is reported before a
    // bad attribute.
    default: return PostArgumentOutOfRange(row, 2);
  }
  return 1;
}

int EvalServerNativeConnection(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  DbmsConnection *c = ConnectionArgument(slot, row, 1);
  if (!c) return 0;
  SlotInteger(slot, static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(c->driverOwn[0])));
  return 1;
}

// Reads the statement's own driver entry, not that of its connection.
int EvalServerNativeStatement(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  ServerStatement *s = StatementArgument(slot, row, 1);
  if (!s) return 0;
  SlotInteger(slot, static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(s->driverOwn[0])));
  return 1;
}

// Serves two rows: the message takes the function's name from the row, and the arguments are not
// looked at.
int EvalServerObsoleteHandle(Value **, const BuiltinFunctionRow *row) {
  PostError(4, kMsgObsoleteFunction, row->name, nullptr);
  return 0;
}

}  // namespace

// The handlers are local to this source, so this registration is the only way they are reached
// from outside.
void InstallServerFunctions() {
  RegisterBuiltinHandler(kRowColumnInfo, EvalServerColumnInfo);
  RegisterBuiltinHandler(kRowNumCols, EvalServerNumCols);
  RegisterBuiltinHandler(kRowConnect, EvalServerConnect);
  RegisterBuiltinHandler(kRowExecute, EvalServerExecute);
  RegisterBuiltinHandler(kRowNumDrivers, EvalServerNumDrivers);
  RegisterBuiltinHandler(kRowDriverInfo, EvalServerDriverInfo);
  RegisterBuiltinHandler(kRowEot, EvalServerEot);
  RegisterBuiltinHandler(kRowQehConnection, EvalServerObsoleteHandle);
  RegisterBuiltinHandler(kRowQehStatement, EvalServerObsoleteHandle);
  RegisterBuiltinHandler(kRowNativeConnection, EvalServerNativeConnection);
  RegisterBuiltinHandler(kRowNativeStatement, EvalServerNativeStatement);
  RegisterBuiltinHandler(kRowConnectInfo, EvalServerConnectInfo);
}

}  // namespace cv
