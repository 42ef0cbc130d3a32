// The SQL of live server tables (see live_table_sql.h).
#include "servers/live_table_sql.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace cv {

namespace {

// A ";" counts as a blank, so Trimmed drops the one that closes a stored query and more SQL can be
// added behind it.
bool IsSeparator(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == ';'; }

// The length is compared first, so only a whole token matches: ORDERS is not ORDER. The caller's
// `at` and `length` have to lie within the text.
bool SameWord(const std::string &text, std::size_t at, std::size_t length, const char *word) {
  if (std::strlen(word) != length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != std::toupper(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

// Walks the tokens of a statement outside brackets (quoted texts and names kept whole,
// "," a token of its own); calls `visit(start, length)` until it answers true.
template <typename Visit>
std::size_t WalkTokens(const std::string &s, Visit visit) {
  int depth = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const char ch = s[i];
    if (IsSeparator(ch)) {
      ++i;
    } else if (ch == '(' || ch == ')') {
      // A stray ")" leaves the depth at 0. Below zero, every later token would go unreported,
      // since visits need a depth of exactly 0.
      depth += ch == '(' ? 1 : (depth > 0 ? -1 : 0);
      ++i;
    } else if (ch == ',') {
      if (depth == 0 && visit(i, 1)) return i;
      ++i;
    } else {
      const std::size_t start = i;
      // A quote does not end the token but carries it on to the closing quote, blanks and brackets
      // included, so "My Owner"."T (1)" is one token. A doubled quote inside stays part of the
      // text, and a quote that never closes takes the token to the end of the statement.
      while (i < s.size() && !IsSeparator(s[i]) && s[i] != '(' && s[i] != ')' && s[i] != ',') {
        const char c = s[i++];
        if (c != '\'' && c != '"') continue;
        for (; i < s.size(); ++i) {
          if (s[i] != c) continue;
          if (i + 1 < s.size() && s[i + 1] == c) ++i;
          else break;
        }
        if (i < s.size()) ++i;
      }
      // Tokens in brackets are stepped over without a visit, so the WHERE of a bracketed subquery
      // is not taken for the statement's own. For COUNT(*) only COUNT is reported.
      if (depth == 0 && visit(start, i - start)) return start;
    }
  }
  return std::string::npos;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && IsSeparator(text.back())) text.pop_back();
  std::size_t at = 0;
  while (at < text.size() && IsSeparator(text[at])) ++at;
  return text.substr(at);
}

}  // namespace

std::size_t FindSqlToken(const std::string &statement, const char *word) {
  return WalkTokens(statement, [&](std::size_t at, std::size_t length) {
    return SameWord(statement, at, length, word);
  });
}

// GROUP or ORDER counts only when BY is the very next token, so the position of the token before
// has to be remembered. In "SELECT a FROM t ORDER BY a" the match comes at BY (22), and the answer
// is ORDER's 16. The first such pair wins, so a GROUP BY tail takes a following ORDER BY with it.
std::size_t FindGroupOrOrderTail(const std::string &statement) {
  std::size_t previous = std::string::npos;
  bool byFollows = false;
  std::size_t found = std::string::npos;
  WalkTokens(statement, [&](std::size_t at, std::size_t length) {
    if (byFollows && SameWord(statement, at, length, "BY")) {
      found = previous;
      return true;
    }
    byFollows = SameWord(statement, at, length, "GROUP") || SameWord(statement, at, length, "ORDER");
    previous = at;
    return false;
  });
  return found;
}

// The condition goes in before any GROUP BY or ORDER BY, where SQL wants it. It is added as it
// stands, so one with an OR of its own must come already in brackets.
std::string AddWhereCondition(const std::string &statement, const std::string &condition) {
  std::string body = statement, tail;
  const std::size_t cut = FindGroupOrOrderTail(statement);
  if (cut != std::string::npos) {
    body = statement.substr(0, cut);
    tail = statement.substr(cut);
  }
  body = Trimmed(body);
  const std::size_t where = FindSqlToken(body, "WHERE");
  std::string out;
  if (where == std::string::npos) {
    out = body + " WHERE " + condition;
  } else {
    const std::size_t after = where + 5;
    // AND binds tighter than OR, so the old condition is bracketed: "WHERE x = 1 OR y = 2" with "k
    // > 5" becomes "WHERE (x = 1 OR y = 2) AND k > 5".
    out = body.substr(0, after) + " (" + Trimmed(body.substr(after)) + ") AND " + condition;
  }
  tail = Trimmed(tail);
  if (!tail.empty()) out += " " + tail;
  return out;
}

// The WHERE stays in the part, so statements built on it see the same rows as the query. A FROM
// inside brackets, as in EXTRACT(YEAR FROM d), is passed over; without a FROM outside them the
// answer is "".
std::string QueryFromPart(const std::string &query) {
  const std::size_t from = FindSqlToken(query, "FROM");
  if (from == std::string::npos) return "";
  std::string part = query.substr(from);
  const std::size_t cut = FindGroupOrOrderTail(part);
  if (cut != std::string::npos) part = part.substr(0, cut);
  return Trimmed(part);
}

// *owner and *table are written only when the answer is true; an unqualified name gives an empty
// owner.
bool QueryServerTable(const std::string &query, std::string *owner, std::string *table) {
  std::vector<std::pair<std::size_t, std::size_t>> tokens;
  WalkTokens(query, [&](std::size_t at, std::size_t length) {
    tokens.emplace_back(at, length);
    return false;
  });
  // A second SELECT anywhere is a subquery: its rows are not the one table's.
  std::string upper = query;
  // This search runs over the raw text because WalkTokens does not report what stands in brackets,
  // which is where a subquery usually is. The word inside a quoted text counts as well, and then
  // the query is refused.
  for (char &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  int selects = 0;
  for (std::size_t at = upper.find("SELECT"); at != std::string::npos; at = upper.find("SELECT", at + 6)) {
    // Both neighbours are checked so that names such as SELECTED or PRE_SELECT are not counted.
    const bool before = at == 0 || !(std::isalnum(static_cast<unsigned char>(upper[at - 1])) || upper[at - 1] == '_');
    const bool after = at + 6 >= upper.size() ||
                       !(std::isalnum(static_cast<unsigned char>(upper[at + 6])) || upper[at + 6] == '_');
    if (before && after) ++selects;
  }
  if (selects > 1) return false;
  std::size_t fromIndex = tokens.size();
  int froms = 0;
  for (std::size_t k = 0; k < tokens.size(); ++k)
    if (SameWord(query, tokens[k].first, tokens[k].second, "FROM")) {
      ++froms;
      if (fromIndex == tokens.size()) fromIndex = k;
    }
  if (froms != 1 || fromIndex + 1 >= tokens.size()) return false;
  // A comma here means a second table. The walk stops at WHERE, GROUP or ORDER because later
  // commas, as in ORDER BY a, b, say nothing about tables.
  for (std::size_t k = fromIndex + 1; k < tokens.size(); ++k) {
    const auto &t = tokens[k];
    if (SameWord(query, t.first, t.second, "JOIN") || query.compare(t.first, 1, ",") == 0) return false;
    if (SameWord(query, t.first, t.second, "WHERE") || SameWord(query, t.first, t.second, "GROUP") ||
        SameWord(query, t.first, t.second, "ORDER"))
      break;
  }
  // The name: parts separated by points, each a plain word or between double quotes.
  const std::string name = query.substr(tokens[fromIndex + 1].first, tokens[fromIndex + 1].second);
  // A point splits the name only outside quotes: dbo."My.Table" gives dbo and My.Table. The quotes
  // themselves are dropped and a doubled one becomes a single one.
  std::vector<std::string> parts(1);
  for (std::size_t at = 0; at < name.size();) {
    const char ch = name[at];
    if (ch == '"') {
      for (++at; at < name.size(); ++at) {
        if (name[at] == '"') {
          if (at + 1 < name.size() && name[at + 1] == '"') ++at;
          else break;
        }
        parts.back() += name[at];
      }
      if (at >= name.size()) return false;
      ++at;
    } else if (ch == '.') {
      parts.emplace_back();
      ++at;
    } else {
      parts.back() += ch;
      ++at;
    }
  }
  // A name of three or more parts is refused, as is one that ends in a point.
  if (parts.size() > 2 || parts.back().empty()) return false;
  *owner = parts.size() == 2 ? parts[0] : "";
  *table = parts.back();
  return true;
}

// Each block goes on from the last key of the one before, which works only because the keys come
// in order. For "SELECT a FROM t ORDER BY a" with key id, afterKey 500 and limit 100 it gives
// "SELECT id FROM t WHERE id > 500 ORDER BY id LIMIT 100". An empty afterKey starts at the first
// key.
std::string KeyScanSql(const std::string &query, const std::string &key, const std::string &afterKey,
                       long limit, bool withLimit) {
  std::string from = QueryFromPart(query);
  if (!afterKey.empty()) from = AddWhereCondition(from, key + " > " + afterKey);
  std::string sql = "SELECT " + key + " " + from + " ORDER BY " + key;
  if (withLimit && limit > 0) sql += " LIMIT " + std::to_string(limit);
  return sql;
}

// Both ends belong to the range. The query's own tail is cut first, since AddWhereCondition would
// keep it and the statement would end up with two ORDER BY clauses.
std::string RowsByKeyRangeSql(const std::string &query, const std::string &key, const std::string &first,
                              const std::string &last) {
  std::string body = query;
  const std::size_t cut = FindGroupOrOrderTail(query);
  if (cut != std::string::npos) body = query.substr(0, cut);
  return AddWhereCondition(Trimmed(body), key + " >= " + first + " AND " + key + " <= " + last) +
         " ORDER BY " + key;
}

// Unlike KeyScanSql this keeps the query's own columns and writes the LIMIT whatever its value, so
// a limit of 0 reads no rows.
std::string RowsAfterKeySql(const std::string &query, const std::string &key, const std::string &afterKey,
                            long limit) {
  std::string body = query;
  const std::size_t cut = FindGroupOrOrderTail(query);
  if (cut != std::string::npos) body = query.substr(0, cut);
  body = Trimmed(body);
  if (!afterKey.empty()) body = AddWhereCondition(body, key + " > " + afterKey);
  return body + " ORDER BY " + key + " LIMIT " + std::to_string(limit);
}

// The literal is pasted in unchanged, so it must already be written as SQL, quotes included where
// its type needs them.
std::string RowByKeySql(const std::string &query, const std::string &key, const std::string &literal) {
  return AddWhereCondition(query, key + " = " + literal);
}

std::string RowCountSql(const std::string &query) { return "SELECT COUNT(*) " + QueryFromPart(query); }

// No row meets the condition, so a plain query answers with its columns alone.
std::string NoRowsSql(const std::string &query) { return AddWhereCondition(query, "1 = 0"); }

bool IsOneReadingQuery(const std::string &query) {
  // The words outside quoted texts, quoted names and comments; a ";" ends the statement,
  // and only blanks and other ";" may follow it.
  std::vector<std::string> words;
  bool ended = false;
  std::size_t i = 0;
  while (i < query.size()) {
    const char ch = query[i];
    if (ch == '-' && i + 1 < query.size() && query[i + 1] == '-') {
      // The position stays on the line end, which the next round skips as a blank. A comment on
      // the last line ends the text.
      i = query.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (ch == '/' && i + 1 < query.size() && query[i + 1] == '*') {
      const std::size_t end = query.find("*/", i + 2);
      if (end == std::string::npos) return false;  // the server reads to where it ends
      i = end + 2;
      continue;
    }
    if (ch == ';') {
      ended = true;
      ++i;
      continue;
    }
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      ++i;
      continue;
    }
    if (ended) return false;  // a second statement
    if (ch == '\'' || ch == '"') {
      // PostgreSQL's E'' texts take a backslash as an escape: a quote after one is no end.
      // (An E that ends a longer word, LIKE'...', is no such prefix.)
      const auto word = [&](std::size_t at) {
        return std::isalnum(static_cast<unsigned char>(query[at])) || query[at] == '_' || query[at] == '$';
      };
      // With the prefix, E'a\'b' is one text; without it, 'a\' is already complete at its second
      // quote.
      const bool escapes = ch == '\'' && i > 0 && (query[i - 1] == 'E' || query[i - 1] == 'e') && (i < 2 || !word(i - 2));
      for (++i; i < query.size(); ++i) {
        if (escapes && query[i] == '\\') {
          ++i;
          continue;
        }
        if (query[i] != ch) continue;
        if (i + 1 < query.size() && query[i + 1] == ch) ++i;
        else break;
      }
      if (i >= query.size()) return false;  // a text that never ends
      ++i;
      // Only the quote mark is kept as a word, so a text such as 'DELETE' cannot meet the keyword
      // tests below.
      words.emplace_back(1, ch);
      continue;
    }
    if (ch == '$') {
      // PostgreSQL's dollar-quoted text: $tag$ ... $tag$ ($1 and the like are parameters).
      std::size_t t = i + 1;
      while (t < query.size() && (std::isalnum(static_cast<unsigned char>(query[t])) || query[t] == '_')) ++t;
      // The tag may be empty ($$ ... $$) but may not start with a digit. Only the same tag ends
      // the text, so $b$ inside $a$ ... $a$ is content. A "$" that opens no text becomes a word of
      // its own further down.
      if (t < query.size() && query[t] == '$' && !(t > i + 1 && std::isdigit(static_cast<unsigned char>(query[i + 1])))) {
        const std::string tag = query.substr(i, t + 1 - i);
        const std::size_t end = query.find(tag, t + 1);
        if (end == std::string::npos) return false;
        i = end + tag.size();
        words.emplace_back("'");
        continue;
      }
    }
    // Whole names are gathered, so a column updated_at is one word and does not match UPDATE.
    if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_') {
      std::string word;
      while (i < query.size() && (std::isalnum(static_cast<unsigned char>(query[i])) || query[i] == '_' ||
                                  query[i] == '$'))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(query[i++])));
      words.push_back(word);
      continue;
    }
    words.emplace_back(1, ch);
    ++i;
  }
  // Opening brackets are skipped so that "(SELECT ...) UNION (SELECT ...)" is judged by its
  // SELECT. A query of nothing but blanks and comments is refused.
  std::size_t first = 0;
  while (first < words.size() && words[first] == "(") ++first;
  if (first == words.size()) return false;
  const std::string &lead = words[first];
  // SQL Server SF keeps a spatial query wrapped in its procedure.
  if (lead == "EXEC") return words.size() == first + 3 && words[first + 1] == "SP_SPATIAL_QUERY" && words[first + 2] == "'";
  if (lead != "SELECT" && lead != "WITH") return false;
  // No part of it writes: a WITH may hold an INSERT, UPDATE, DELETE or MERGE, and a
  // SELECT INTO makes a table (FOR UPDATE only locks the rows read).
  for (std::size_t k = first; k < words.size(); ++k) {
    const std::string &w = words[k];
    if (w == "INSERT" || w == "DELETE" || w == "MERGE" || w == "INTO") return false;
    // In FOR NO KEY UPDATE the word just before UPDATE is KEY, so looking for FOR alone would
    // refuse that row lock.
    if (w == "UPDATE" && !(k > 0 && (words[k - 1] == "FOR" || words[k - 1] == "NO" || words[k - 1] == "KEY")))
      return false;
  }
  return true;
}

}  // namespace cv
