// The query builder's state and the SELECT text it composes. The column list comes from
// the server's catalog; the text quotes every name as the server's identifier and every
// condition value as its literal, so nothing a user picks or types in a condition can
// become SQL of its own.
#include "servers/server_query_builder.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/error_stack.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kResNumericOperators = 6921;
constexpr unsigned kResOtherOperators = 6922;
constexpr unsigned kResConnectors = 6937;

ServerQueryState g_serverQuery;

std::vector<std::string> SplitBuilderItems(const char *text) {
  std::vector<std::string> items;
  std::string item;
  for (const char *p = text ? text : "";; ++p) {
    if (*p == ';' || *p == '\0') {
      if (!item.empty()) items.push_back(item);
      item.clear();
      if (!*p) break;
    } else {
      item += *p;
    }
  }
  return items;
}

bool IsNumberColumnType(std::uint8_t type) {
  return type == kServerTypeDecimal || type == kServerTypeInteger || type == kServerTypeSmallInt ||
         type == kServerTypeFloat || type == 39;
}

bool SameBuilderText(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The item of the list the text names (letter case aside), or "" when none.
std::string BuilderItemNamed(const std::vector<std::string> &items, const std::string &text) {
  for (const std::string &item : items)
    if (SameBuilderText(item, text)) return item;
  return {};
}

std::string TrimmedBuilderText(const std::string &text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A text typed between single quotes as a literal of its own ('it''s'): its content.
// Anything else is the content as it stands.
std::string LiteralContent(const std::string &value) {
  if (value.size() < 2 || value.front() != '\'' || value.back() != '\'') return value;
  std::string inner;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\'') {
      if (i + 2 < value.size() && value[i + 1] == '\'') {
        inner += '\'';
        ++i;
        continue;
      }
      return value;  // a lone quote inside: not one literal, so all of it is the text
    }
    inner += value[i];
  }
  return inner;
}

bool QuotedTableSource(const DbmsConnection *c, std::string *out) {
  std::string owner, table;
  if (g_serverQuery.table.empty() || !QuoteSqlIdentifier(c, g_serverQuery.table, &table)) {
    PostError(4, kMsgQueryNoTable, nullptr, nullptr);
    return false;
  }
  if (!g_serverQuery.owner.empty()) {
    if (!QuoteSqlIdentifier(c, g_serverQuery.owner, &owner)) {
      PostError(4, kMsgQueryNoTable, nullptr, nullptr);
      return false;
    }
    *out = owner + "." + table;
  } else {
    *out = table;
  }
  return true;
}

}  // namespace

ServerQueryState &CurrentServerQuery() { return g_serverQuery; }

void SetCurrentServerTable(DbmsConnection *c, const std::string &owner, const std::string &table) {
  if (g_serverQuery.connection == c && g_serverQuery.owner == owner && g_serverQuery.table == table) return;
  ReleaseServerQuery();
  g_serverQuery.connection = c;
  g_serverQuery.owner = owner;
  g_serverQuery.table = table;
}

void ResetServerQuery() {
  g_serverQuery.loaded = false;
  g_serverQuery.columns.clear();
  g_serverQuery.order.clear();
  for (ServerQueryCondition &row : g_serverQuery.conditions) row = ServerQueryCondition{};
  g_serverQuery.haveText = false;
  g_serverQuery.queryText.clear();
}

void ReleaseServerQuery() {
  ResetServerQuery();
  g_serverQuery.connection = nullptr;
  g_serverQuery.owner.clear();
  g_serverQuery.table.clear();
}

bool LoadServerColumns(bool force) {
  if (g_serverQuery.loaded && !force) return true;
  ResetServerQuery();
  if (!g_serverQuery.connection) {
    PostError(4, kMsgServerNoConnection, nullptr, nullptr);
    return false;
  }
  std::vector<ServerColumnDescription> found;
  const ErrorStack *stack = GetErrorStack();
  const unsigned posted = stack ? stack->entryCount : 0;
  if (!ListServerColumns(g_serverQuery.connection, g_serverQuery.owner, g_serverQuery.table, &found)) {
    // A driver failure has posted its message; a name the server cannot take has not.
    if (!stack || stack->entryCount == posted) PostError(4, kMsgQueryNoTable, nullptr, nullptr);
    return false;
  }
  if (found.empty()) {
    // The server lists no column of a name it does not know.
    PostError(4, kMsgQueryNoTable, nullptr, nullptr);
    return false;
  }
  for (const ServerColumnDescription &d : found) g_serverQuery.columns.push_back({d.name, d.type, false});
  g_serverQuery.loaded = true;
  return true;
}

void SetColumnChosen(int index, bool chosen) {
  if (index < 0 || index >= static_cast<int>(g_serverQuery.columns.size())) return;
  ServerQueryColumn &column = g_serverQuery.columns[static_cast<std::size_t>(index)];
  if (column.chosen == chosen) return;
  column.chosen = chosen;
  if (chosen) {
    g_serverQuery.order.push_back(index);
  } else {
    for (std::size_t i = 0; i < g_serverQuery.order.size(); ++i)
      if (g_serverQuery.order[i] == index) {
        g_serverQuery.order.erase(g_serverQuery.order.begin() + static_cast<long>(i));
        break;
      }
  }
  g_serverQuery.haveText = false;
}

bool ChooseColumnByName(const std::string &name, bool chosen) {
  for (std::size_t i = 0; i < g_serverQuery.columns.size(); ++i)
    if (g_serverQuery.columns[i].name == name) {
      SetColumnChosen(static_cast<int>(i), chosen);
      g_serverQuery.haveText = false;
      return true;
    }
  return false;
}

void ChooseAllColumns(bool chosen) {
  for (ServerQueryColumn &column : g_serverQuery.columns) column.chosen = false;
  g_serverQuery.order.clear();
  if (chosen)
    for (std::size_t i = 0; i < g_serverQuery.columns.size(); ++i) SetColumnChosen(static_cast<int>(i), true);
  g_serverQuery.haveText = false;
}

bool MoveChosenColumn(int at, int step) {
  const int to = at + step;
  const int n = static_cast<int>(g_serverQuery.order.size());
  if (at < 0 || at >= n || to < 0 || to >= n) return false;
  std::swap(g_serverQuery.order[static_cast<std::size_t>(at)], g_serverQuery.order[static_cast<std::size_t>(to)]);
  g_serverQuery.haveText = false;
  return true;
}

std::uint8_t ColumnTypeByName(const std::string &name) {
  for (const ServerQueryColumn &column : g_serverQuery.columns)
    if (column.name == name) return column.type;
  return 0;
}

std::vector<std::string> ConditionOperators(std::uint8_t type) {
  return SplitBuilderItems(LoadResString(IsNumberColumnType(type) ? kResNumericOperators : kResOtherOperators));
}

std::vector<std::string> ConditionConnectors() { return SplitBuilderItems(LoadResString(kResConnectors)); }

bool ConditionLiteral(const DbmsConnection *c, std::uint8_t type, const std::string &column, const std::string &value,
                      std::string *literal) {
  if (IsNumberColumnType(type)) {
    const std::string text = TrimmedBuilderText(value);
    char *end = nullptr;
    errno = 0;
    const double n = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(n)) {
      PostError(4, kMsgConditionNotNumber, value.c_str(), column.c_str());
      return false;
    }
    // Whole numbers as the digits a user reads (20, not 2e+01).
    if (n == std::floor(n) && std::fabs(n) < 1e15) {
      char digits[32];
      std::snprintf(digits, sizeof digits, "%.0f", n);
      *literal = digits;
    } else {
      *literal = SqlNumber(n);
    }
    return true;
  }
  // Texts, dates, times and the rest: a text literal, which the server reads as the
  // column's type where it needs to.
  *literal = QuoteSqlText(c, LiteralContent(value));
  return true;
}

bool BuildWhereClause(std::string *out) {
  out->clear();
  const DbmsConnection *c = g_serverQuery.connection;
  int active = 0;
  for (const ServerQueryCondition &row : g_serverQuery.conditions) {
    if (!row.used || row.column.empty() || row.op.empty()) continue;
    bool known = false;
    for (const ServerQueryColumn &column : g_serverQuery.columns) known = known || column.name == row.column;
    if (!known) {
      PostError(4, kMsgConditionColumn, row.column.c_str(), nullptr);
      return false;
    }
    const std::uint8_t type = ColumnTypeByName(row.column);
    const std::string op = BuilderItemNamed(ConditionOperators(type), row.op);
    if (op.empty()) {
      PostError(4, kMsgConditionOperator, row.op.c_str(), row.column.c_str());
      return false;
    }
    std::string name, literal;
    if (!QuoteSqlIdentifier(c, row.column, &name)) {
      PostError(4, kMsgConditionColumn, row.column.c_str(), nullptr);
      return false;
    }
    if (!ConditionLiteral(c, type, row.column, row.value, &literal)) return false;
    if (active == 0) {
      *out += " WHERE";
    } else {
      const std::vector<std::string> connectors = ConditionConnectors();
      std::string connector = row.connector.empty() && !connectors.empty() ? connectors[0]
                                                                            : BuilderItemNamed(connectors, row.connector);
      if (connector.empty()) {
        PostError(4, kMsgConditionConnector, row.connector.c_str(), nullptr);
        return false;
      }
      *out += " " + connector;
    }
    *out += " (" + name + " " + op + " " + literal + ")";
    ++active;
  }
  return true;
}

bool BuildServerSelectText() {
  g_serverQuery.haveText = false;
  g_serverQuery.queryText.clear();
  const DbmsConnection *c = g_serverQuery.connection;
  std::string list;
  for (int index : g_serverQuery.order) {
    std::string name;
    if (!QuoteSqlIdentifier(c, g_serverQuery.columns[static_cast<std::size_t>(index)].name, &name)) {
      PostError(4, kMsgConditionColumn, g_serverQuery.columns[static_cast<std::size_t>(index)].name.c_str(), nullptr);
      return false;
    }
    list += (list.empty() ? "" : ", ") + name;
  }
  if (list.empty()) list = "*";
  std::string source, where;
  if (!QuotedTableSource(c, &source) || !BuildWhereClause(&where)) return false;
  g_serverQuery.queryText = "SELECT " + list + " FROM " + source + where;
  g_serverQuery.haveText = true;
  return true;
}

bool ServerQueryText(std::string *out) {
  if (!g_serverQuery.haveText && !BuildServerSelectText()) return false;
  *out = g_serverQuery.queryText;
  return true;
}

std::string TrimServerQuery(const std::string &text) {
  std::string t = TrimmedBuilderText(text);
  while (!t.empty() && (t.back() == ';' || t.back() == ' ' || t.back() == '\t' || t.back() == '\r' ||
                        t.back() == '\n'))
    t.pop_back();
  return t;
}

std::string OneLineServerQuery(const std::string &text) {
  std::string out;
  char quote = '\0';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quote) {
      if (ch == quote) quote = '\0';  // a doubled quote closes and opens again
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
      out += ' ';
      continue;
    }
    out += ch == '\r' || ch == '\n' || ch == '\t' ? ' ' : ch;
  }
  return TrimServerQuery(out);
}

bool VerifyServerQuery(DbmsConnection *c, const std::string &query, int *columns) {
  *columns = 0;
  // The text checked is the one a table is opened with.
  const std::string text = OneLineServerQuery(query);
  if (!c || text.empty()) {
    PostError(4, c ? kMsgServerNoQuery : kMsgServerNoConnection, nullptr, nullptr);
    return false;
  }
  // As a derived table the text must be one query: a second statement after it, or a
  // statement that is no query, is the server's syntax error, and no row is read.
  // Inside a transaction of the user's a refused text must not spoil it: PostgreSQL
  // aborts the whole transaction on an error, so the check runs in a savepoint there.
  const bool savepoint = IsInServerTransaction(c) && IsPostgresConnection(c);
  auto run = [&](const std::string &sql) {
    ServerStatement *s = ServerExecute(c, sql.c_str());
    if (!s) return false;
    *columns = ServerNumColumns(c, s);
    ServerCloseStatement(c, s);
    return true;
  };
  if (savepoint && !run("SAVEPOINT cv_verify")) return false;
  const bool ok = run("SELECT * FROM (" + text + ") cv_verify WHERE 1 = 0");
  const int n = *columns;
  if (savepoint) {
    SavedErrors saved;
    SaveErrors(&saved);
    run(ok ? "RELEASE SAVEPOINT cv_verify" : "ROLLBACK TO SAVEPOINT cv_verify");
    RestoreErrors(&saved);
  }
  *columns = ok ? n : 0;
  return ok;
}

void ShowServerQueryErrors() {
  char text[2048] = "";
  if (!FetchErrorText(1, text, sizeof text)) text[0] = '\0';
  ClearErrors();
  if (text[0]) ShowErrorMessage("%s", text);
}

}  // namespace cv
