// Saved query definitions: the clause texts of a Select as the statement was typed,
// kept with its result table, written to a query file (.QRY) and read back into the
// same Select.
//
// A query file is plain text, one clause per line, each only when present:
//   Fields {...}  Tables {...}  Where {...}  Group {...}  Order {...}  Into {...}  Browse
// Braces inside double-quoted texts belong to the text. The reader takes the file whole
// (it is small) and refuses anything else with message 3911, so a damaged file gives no
// statement at all.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/file_replacement.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"

namespace cv {

void ShowMessageFormatted(unsigned id, const char *arg0, const char *arg1);

namespace {

constexpr long kMaxQueryFileSize = 1 << 20;

const char *const kClauseWords[] = {"Fields", "Tables", "Where", "Group", "Order", "Into"};

std::string *ClauseOf(QueryClauses *q, int i) {
  switch (i) {
    case 0: return &q->fields;
    case 1: return &q->tables;
    case 2: return &q->where;
    case 3: return &q->group;
    case 4: return &q->order;
    default: return &q->into;
  }
}

const std::string &ClauseOf(const QueryClauses &q, int i) {
  return *ClauseOf(const_cast<QueryClauses *>(&q), i);
}

std::string Trim(const std::string &s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return s.substr(a, b - a);
}

// The Into text up to its first blank.
std::string FirstWord(const std::string &s) {
  const std::size_t blank = s.find(' ');
  return blank == std::string::npos ? s : s.substr(0, blank);
}

}  // namespace

int QueryClausesToText(const QueryClauses &q, std::string *out) {
  out->clear();
  for (int i = 0; i < 6; ++i) {
    std::string text = i == 5 ? FirstWord(Trim(ClauseOf(q, i))) : Trim(ClauseOf(q, i));
    if (text.empty()) continue;
    *out += std::string(kClauseWords[i]) + " {" + text + "}\n";
  }
  if (q.browse) *out += "Browse\n";
  return 1;
}

int ParseQueryDefinitionText(const char *text, std::size_t length, QueryClauses *out) {
  *out = QueryClauses{};
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < length && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  };
  for (;;) {
    skipBlanks();
    if (i >= length) return 1;
    std::size_t start = i;
    while (i < length && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) ++i;
    const std::string word(text + start, i - start);
    if (StringsEqualNoCase(word.c_str(), "Browse")) {
      out->browse = 1;
      continue;
    }
    int clause = -1;
    for (int c = 0; c < 6 && clause < 0; ++c)
      if (!word.empty() && StringsEqualNoCase(word.c_str(), kClauseWords[c])) clause = c;
    if (clause < 0) {
      ShowMessageFormatted(kMsgBadQueryFile, nullptr, nullptr);
      *out = QueryClauses{};
      return 0;
    }
    skipBlanks();
    if (i >= length || text[i] != '{') {
      ShowMessageFormatted(kMsgBadQueryFile, nullptr, nullptr);
      *out = QueryClauses{};
      return 0;
    }
    ++i;
    std::string body;
    bool quoted = false, closed = false;
    for (; i < length; ++i) {
      const char c = text[i];
      if (c == 0) break;
      if (c == '"') quoted = !quoted;
      if (c == '}' && !quoted) {
        closed = true;
        ++i;
        break;
      }
      body += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    }
    if (!closed) {
      ShowMessageFormatted(kMsgBadQueryFile, nullptr, nullptr);
      *out = QueryClauses{};
      return 0;
    }
    *ClauseOf(out, clause) = Trim(body);
  }
}

int WriteQueryFile(const char *path, const QueryClauses &q) {
  std::string text;
  QueryClausesToText(q, &text);
  // Whole or not at all: a full disk leaves the file that was there as it was.
  if (!path || !ReplaceFile(path, text.data(), text.size())) {
    PostError(4, kMsgQueryFileUnusable, path ? path : "", nullptr);
    return 0;
  }
  return 1;
}

int ReadQueryFile(const char *path, QueryClauses *out) {
  *out = QueryClauses{};
  std::FILE *f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    PostError(4, kMsgQueryFileUnusable, path ? path : "", nullptr);
    return 0;
  }
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 &&
         static_cast<long>(text.size()) <= kMaxQueryFileSize)
    text.append(buffer, n);
  std::fclose(f);
  if (static_cast<long>(text.size()) > kMaxQueryFileSize) {
    ShowMessageFormatted(kMsgBadQueryFile, nullptr, nullptr);
    return 0;
  }
  return ParseQueryDefinitionText(text.data(), text.size(), out);
}

int BuildSelectText(const QueryClauses &q, const char *tableName, std::string *out) {
  out->clear();
  if (Trim(q.tables).empty()) return 0;
  *out = std::string(LoadResString(kResSelectWord)) + " ";
  const std::string fields = Trim(q.fields);
  *out += fields.empty() ? std::string("* ") : fields + " ";
  *out += std::string(LoadResString(kResFromWord)) + " " + Trim(q.tables) + " ";
  if (!Trim(q.where).empty()) *out += std::string(LoadResString(kResWhereWord)) + " " + Trim(q.where) + " ";
  std::string into = FirstWord(Trim(q.into));
  if (!into.empty()) {
    const bool selection = StringsEqualNoCase(into.c_str(), "Selection") != 0;
    if (selection && tableName && *tableName) into = tableName;
    *out += std::string(LoadResString(kResIntoWord)) + " " + into + " ";
    if (!selection) *out += std::string(LoadResString(kResNoselectWord)) + " ";
  }
  if (!Trim(q.group).empty()) *out += std::string(LoadResString(kResGroupByWords)) + " " + Trim(q.group) + " ";
  if (!Trim(q.order).empty()) *out += std::string(LoadResString(kResOrderByWords)) + " " + Trim(q.order) + " ";
  return 1;
}

}  // namespace cv

namespace cv {

int GetQueryClauses(const TableRecord *query, QueryClauses *out) {
  *out = QueryClauses{};
  if (!query || !query->query.text) return 0;
  const char *text = query->query.text;
  return ParseQueryDefinitionText(text, std::strlen(text), out);
}

int QueryFileHoldsItsClauses(const TableRecord *query) {
  // The clauses name the variables that the statements kept beside them make the objects
  // into; a query file holds the clauses alone, and would not open.
  if (query && query->query.valueStatements) {
    PostError(4, kMsgQueryReadsObjectVariable, query->name, nullptr);
    return 0;
  }
  return 1;
}

int SaveQueryOfTable(const TableRecord *query, const char *path) {
  QueryClauses clauses;
  if (!GetQueryClauses(query, &clauses)) {
    PostError(4, kMsgQueryFileUnusable, path ? path : "", nullptr);
    return 0;
  }
  if (!QueryFileHoldsItsClauses(query)) return 0;
  return WriteQueryFile(path, clauses);
}

}  // namespace cv
