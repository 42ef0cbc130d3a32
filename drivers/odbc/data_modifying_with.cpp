// PostgreSQL's words: strings ('...', E'...' with backslash escapes, $tag$...$tag$),
// quoted names ("..."), line comments (--) and nesting block comments (/* */) hold no
// keyword; any other run of letters, digits, '_' and '$' is one word.
#include "data_modifying_with.h"

#include <cctype>
#include <cstring>
#include <string>

namespace cv {

namespace {

bool IsWordStart(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_' || (ch & 0x80); }
bool IsWordChar(char ch) { return IsWordStart(ch) || std::isdigit(static_cast<unsigned char>(ch)) || ch == '$'; }

// The position after the comment starting at i, or i when none starts there.
std::size_t AfterComment(const std::string &s, std::size_t i) {
  if (s.compare(i, 2, "--") == 0) {
    std::size_t end = s.find('\n', i);
    return end == std::string::npos ? s.size() : end + 1;
  }
  if (s.compare(i, 2, "/*") == 0) {
    int depth = 0;
    while (i < s.size()) {
      if (s.compare(i, 2, "/*") == 0) {
        ++depth;
        i += 2;
      } else if (s.compare(i, 2, "*/") == 0) {
        i += 2;
        if (--depth == 0) return i;
      } else {
        ++i;
      }
    }
    return s.size();
  }
  return i;
}

// The position after the quoted text starting at i (its opening quote), where a doubled
// quote stands for one and, when escapes are on, a backslash takes the next character.
std::size_t AfterQuoted(const std::string &s, std::size_t i, bool escapes) {
  const char quote = s[i++];
  while (i < s.size()) {
    if (escapes && s[i] == '\\') {
      i += 2;
    } else if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        i += 2;
      } else {
        return i + 1;
      }
    } else {
      ++i;
    }
  }
  return s.size();
}

// The position after the dollar-quoted string starting at i, or i when '$' does not
// open one there (a parameter such as $1).
std::size_t AfterDollarQuoted(const std::string &s, std::size_t i) {
  std::size_t j = i + 1;
  if (j < s.size() && s[j] != '$' && !IsWordStart(s[j])) return i;
  while (j < s.size() && s[j] != '$' && (IsWordStart(s[j]) || std::isdigit(static_cast<unsigned char>(s[j])))) ++j;
  if (j >= s.size() || s[j] != '$') return i;
  const std::string tag = s.substr(i, j + 1 - i);
  std::size_t end = s.find(tag, j + 1);
  return end == std::string::npos ? s.size() : end + tag.size();
}

std::string Upper(const std::string &word) {
  std::string u = word;
  for (char &ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return u;
}

}  // namespace

bool IsDataModifyingWith(const char *sql) {
  if (!sql) return false;
  const std::string s = sql;
  bool first = true;
  std::size_t i = 0;
  while (i < s.size()) {
    const char ch = s[i];
    std::size_t next = AfterComment(s, i);
    if (next != i) {
      i = next;
    } else if (std::isspace(static_cast<unsigned char>(ch))) {
      ++i;
    } else if (ch == '\'' || ch == '"') {
      if (first) return false;
      i = AfterQuoted(s, i, false);
    } else if (ch == '$' && (next = AfterDollarQuoted(s, i)) != i) {
      if (first) return false;
      i = next;
    } else if (IsWordStart(ch)) {
      std::size_t end = i;
      while (end < s.size() && IsWordChar(s[end])) ++end;
      const std::string word = Upper(s.substr(i, end - i));
      if (!first && end < s.size() && s[end] == '\'' && (word == "E" || word == "B" || word == "X")) {
        i = AfterQuoted(s, end, word == "E");
        continue;
      }
      if (first) {
        if (word != "WITH") return false;
        first = false;
      } else if (word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "MERGE") {
        return true;
      }
      i = end;
    } else {
      // A query may stand in parentheses.
      if (first && ch != '(') return false;
      ++i;
    }
  }
  return false;
}

}  // namespace cv
