// Query rewriting. Tokens end at blanks outside quotes and brackets, so that a bracketed
// sub-query or a quoted name with blanks stays one token.
#include "servers/spatial/spatial_query_rewrite.h"

#include <cctype>
#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

std::string Upper(std::string s) {
  for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Splits at any of the delimiters standing outside quotes and brackets.
std::vector<std::string> SplitOutside(const std::string &text, const char *delimiters, bool keepEmpty) {
  std::vector<std::string> out;
  std::string current;
  char quote = 0;
  int depth = 0;
  for (char c : text) {
    if (quote) {
      current.push_back(c);
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') quote = c;
    else if (c == '(' || c == '[') ++depth;
    else if ((c == ')' || c == ']') && depth > 0) --depth;
    if (depth == 0 && std::strchr(delimiters, c)) {
      if (keepEmpty || !current.empty()) out.push_back(current);
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  if (keepEmpty || !current.empty()) out.push_back(current);
  return out;
}

std::string Trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// The column part of an item ("t.obj" gives OBJ; quotes removed, upper-cased).
std::string ColumnPart(const std::string &item) {
  std::string t = Trim(item);
  const std::size_t dot = t.rfind('.');
  if (dot != std::string::npos) t = t.substr(dot + 1);
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '`') && t.back() == t.front()) t = t.substr(1, t.size() - 2);
  return Upper(t);
}

}  // namespace

bool IsSpatialSelectItem(const SpatialSearchTable &table, const std::string &item) {
  const std::string column = ColumnPart(item);
  if (column == "OBJ" || column == "OBJECT") return true;
  if (!table.spatialColumn.empty() && column == Upper(table.spatialColumn)) return true;
  // The key column is compared only when the table has one: an empty item, as between the commas
  // of "a,,b", would otherwise equal the empty name and count as the object.
  if (!table.xColumn.empty() && (column == Upper(table.xColumn) || column == Upper(table.yColumn) ||
                                 (!table.keyColumn.empty() && column == Upper(table.keyColumn))))
    return true;
  return false;
}

namespace {

std::string Join(const std::vector<std::string> &items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out;
}

}  // namespace

std::vector<std::string> SplitCommaList(const std::string &list) {
  std::vector<std::string> out;
  for (const std::string &item : SplitOutside(list, ",", true)) out.push_back(Trim(item));
  // Splitting with empty pieces kept gives one empty piece for an empty text; it is turned into an
  // empty list here. Empty items within a longer list stay.
  if (out.size() == 1 && out[0].empty()) out.clear();
  return out;
}

bool SplitSelectStatement(const std::string &afterSelect, SpatialSelectParts *parts) {
  *parts = SpatialSelectParts();
  // Clause words are recognised only as whole tokens, in any case, so a FROM or WHERE inside a
  // bracketed sub-query does not end a clause. The semicolon is a delimiter too, which removes one
  // at the end of the statement. Pieces are joined again with single blanks; blanks inside quotes
  // or brackets keep their form.
  const std::vector<std::string> tokens = SplitOutside(afterSelect, " \t\n\r;", false);
  std::size_t i = 0;
  for (; i < tokens.size() && Upper(tokens[i]) != "FROM"; ++i) parts->select += tokens[i] + " ";
  if (i >= tokens.size() || i + 1 >= tokens.size()) {
    PostError(2, kMsgRewriteNoFrom, nullptr, nullptr);
    return false;
  }
  static const char *const kFromEnds[] = {"HAVING", "GROUP", "FOR", "UNION", "ORDER", "WHERE"};
  for (++i; i < tokens.size(); ++i) {
    bool end = false;
    for (const char *word : kFromEnds) end = end || Upper(tokens[i]) == word;
    if (end) break;
    parts->from += tokens[i] + " ";
  }
  // When the FROM list ended at another word, such as ORDER, the WHERE part stays empty and
  // everything from that word on goes to the rest.
  if (i < tokens.size() && Upper(tokens[i]) == "WHERE") {
    static const char *const kWhereEnds[] = {"HAVING", "GROUP", "FOR", "UNION", "ORDER"};
    for (++i; i < tokens.size(); ++i) {
      bool end = false;
      for (const char *word : kWhereEnds) end = end || Upper(tokens[i]) == word;
      if (end) break;
      parts->where += tokens[i] + " ";
    }
  }
  for (; i < tokens.size(); ++i) parts->rest += tokens[i] + " ";
  parts->select = Trim(parts->select);
  parts->from = Trim(parts->from);
  parts->where = Trim(parts->where);
  parts->rest = Trim(parts->rest);
  // Reached when a clause word follows FROM directly, as in "FROM WHERE a = 1", which the token
  // count above does not catch.
  if (parts->from.empty()) {
    PostError(2, kMsgRewriteNoFrom, nullptr, nullptr);
    return false;
  }
  return true;
}

// The order of the items is the order in which the object's columns arrive in each row: X before Y
// before the key code. RewriteSpatialQuery reports their number, so a dialect that gains or loses
// a column needs no change there. An unknown dialect gives none.
std::vector<std::string> SpatialSelectItems(const SpatialSearchTable &t) {
  const std::string prefix = t.alias.empty() ? std::string() : t.alias + ".";
  auto quoted = [&](const std::string &name) { return prefix + t.quote + name + t.quote; };
  switch (t.dialect) {
    case kDialectPostgis:
      return {"encode(ST_AsEWKB(" + quoted(t.spatialColumn) + "), 'hex')"};
    case kDialectXY:
      return {quoted(t.xColumn), quoted(t.yColumn)};
    case kDialectXYKey:
      return {quoted(t.xColumn), quoted(t.yColumn), quoted(t.keyColumn)};
    case kDialectDb2Sf:
      return {Db2SelectItem(t.spatialColumn.empty() ? nullptr : &t.sf, t.alias, t.quote)};
    case kDialectInformixSf:
      return {InformixSelectItem(t.spatialColumn.empty() ? nullptr : &t.sf, t.alias, t.quote)};
    case kDialectSqlServerSf:
      return {SqlServerSfSelectItem(t.alias, t.quote)};
    default:
      return {};
  }
}

// Takes the object's items out of the select list, appends the dialect's own, translates the WHERE
// text and joins the clauses again. For an X/Y table with the alias t and the columns X and Y,
// "select obj, name from t" becomes SELECT name, t."X", t."Y" FROM t, with *spatialColumns 2.
int RewriteSpatialQuery(const SpatialSearchTable &table, const SpatialSearchRegions &regions,
                        const std::string &query, std::string *rewritten, int *spatialColumns) {
  // Cleared first, so a text that is not a SELECT, or one that does not select the object, reports
  // 0. The pointer may be null.
  if (spatialColumns) *spatialColumns = 0;
  const std::string text = Trim(query);
  const std::vector<std::string> first = SplitOutside(text, " \t\n\r", false);
  if (first.empty() || Upper(first[0]) != "SELECT") {
    *rewritten = text;
    return 1;
  }
  SpatialSelectParts parts;
  // A lone "SELECT" has no blank to cut at; the empty remainder then fails in the split for want
  // of a FROM.
  if (!SplitSelectStatement(text.substr(text.find_first_of(" \t\n\r") == std::string::npos
                                            ? text.size()
                                            : text.find_first_of(" \t\n\r")),
                            &parts))
    return 0;
  std::vector<std::string> items;
  bool spatial = false;
  for (const std::string &item : SplitCommaList(parts.select)) {
    // Several items may stand for the object, such as X and Y written separately. All of them
    // leave the list, and the dialect's columns are added once.
    if (IsSpatialSelectItem(table, item)) spatial = true;
    else items.push_back(item);
  }
  if (spatial) {
    if (items.empty()) {
      PostError(2, kMsgRewriteOnlySpatial, nullptr, nullptr);
      return 0;
    }
    const std::vector<std::string> trailing = SpatialSelectItems(table);
    items.insert(items.end(), trailing.begin(), trailing.end());
    if (spatialColumns) *spatialColumns = static_cast<int>(trailing.size());
  }
  std::string where = parts.where;
  if (!where.empty()) {
    std::string server, local;
    // Returns before *rewritten is assigned, so the caller's text survives a failure.
    // *spatialColumns may already hold its count by then and means something only with result 1.
    if (!TranslateSpatialWhere(table, regions, where, &server, &local, nullptr)) return 0;
    where = server;
  }
  std::string out = "SELECT " + Join(items) + " FROM " + parts.from;
  if (!where.empty()) out += " WHERE " + where;
  // The rest still begins with its own word, such as ORDER, so none is added here.
  if (!parts.rest.empty()) out += " " + parts.rest;
  *rewritten = out;
  return 1;
}

}  // namespace cv
