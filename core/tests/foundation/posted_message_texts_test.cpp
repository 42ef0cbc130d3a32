// Every message the code posts has its text in the resource file that ships: the sources
// are read for the ids given to PostError and the posting helpers beside it (a number, or
// a named constant whose value the sources or the generated header of message ids give),
// and each must be a text of the joined resource file. A missing one would show "Unable to access string resource" instead of
// what went wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace posted_message_texts_test {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The code without its comments, and its string and character literals emptied (a text
// could hold the name of a call).
std::string CodeOnly(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
      out += ' ';
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      // A raw string literal runs to its own delimiter.
      if (quote == '"' && i > 0 && text[i - 1] == 'R') {
        const std::size_t open = text.find('(', i);
        const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
        const std::size_t end = text.find(close, open);
        i = end == std::string::npos ? text.size() : end + close.size();
      } else {
        for (++i; i < text.size() && text[i] != quote; ++i)
          if (text[i] == '\\') ++i;
        ++i;
      }
      out += "\"\"";
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The arguments of the call whose "(" ends at pos, split at the commas outside brackets.
std::vector<std::string> CallArguments(const std::string &code, std::size_t pos) {
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  for (std::size_t i = pos; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) {
        out.push_back(current);
        return out;
      }
      --depth;
    }
    if (c == ',' && depth == 0) {
      out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return out;
}

struct Source {
  std::string path, code;
};

struct PostedId {
  unsigned id;
  std::string where;
};

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A constant's name: k, a capital, then word characters.
bool IsConstantName(const std::string &s, std::size_t at, std::size_t *end) {
  if (at + 1 >= s.size() || s[at] != 'k' || !std::isupper(static_cast<unsigned char>(s[at + 1]))) return false;
  if (at > 0 && IsWordChar(s[at - 1])) return false;
  std::size_t i = at + 2;
  while (i < s.size() && IsWordChar(s[i])) ++i;
  *end = i;
  return true;
}

std::size_t SkipBlanks(const std::string &s, std::size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// The named constants of a text: kName = 123 ended by a comma, a semicolon or a brace
// (enumerators and constexpr values alike).
void CollectDefinitions(const Source &s, std::map<std::string, std::map<std::string, std::set<unsigned>>> *out) {
  const std::string &c = s.code;
  for (std::size_t i = c.find('k'); i != std::string::npos; i = c.find('k', i + 1)) {
    std::size_t end = 0;
    if (!IsConstantName(c, i, &end)) continue;
    std::size_t j = SkipBlanks(c, end);
    if (j >= c.size() || c[j] != '=' || (j + 1 < c.size() && c[j + 1] == '=')) continue;
    j = SkipBlanks(c, j + 1);
    const std::size_t digits = j;
    while (j < c.size() && std::isdigit(static_cast<unsigned char>(c[j]))) ++j;
    if (j == digits || j - digits > 9) continue;
    const std::size_t after = SkipBlanks(c, j);
    if (after >= c.size() || (c[after] != ',' && c[after] != ';' && c[after] != '}')) continue;
    (*out)[c.substr(i, end - i)][s.path].insert(static_cast<unsigned>(std::stoul(c.substr(digits, j - digits))));
  }
}

// The whole argument is a number (perhaps cast to unsigned): its value.
bool PlainNumber(const std::string &arg, unsigned *value) {
  std::string t;
  for (char ch : arg)
    if (!std::isspace(static_cast<unsigned char>(ch))) t += ch;
  const std::string cast = "static_cast<unsigned>(";
  if (t.compare(0, cast.size(), cast) == 0 && !t.empty() && t.back() == ')') t = t.substr(cast.size(), t.size() - cast.size() - 1);
  if (!t.empty() && t.back() == 'u') t.pop_back();
  if (t.empty() || t.size() > 9) return false;
  for (char ch : t)
    if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
  *value = static_cast<unsigned>(std::stoul(t));
  return true;
}

TEST(PostedMessageTexts, EveryPostedIdHasAText) {
  std::vector<Source> sources;
  for (const char *folder : {"core/src", "core/include", "platform"}) {
    for (const auto &entry : fs::recursive_directory_iterator(fs::path(CV_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      sources.push_back({fs::relative(entry.path(), CV_SOURCE_DIR).string(), CodeOnly(ReadFile(entry.path()))});
    }
  }
  ASSERT_GT(sources.size(), 500u);
  // The message ids' names, which the build makes from the names beside the texts.
  const fs::path names = fs::path(CV_BINARY_DIR) / "generated/foundation/message_ids.h";
  sources.push_back({"foundation/message_ids.h", CodeOnly(ReadFile(names))});
  std::map<std::string, std::map<std::string, std::set<unsigned>>> defined;  // name -> file -> values
  for (const Source &s : sources) CollectDefinitions(s, &defined);
  auto resolve = [&](const std::string &name, const std::string &file, std::set<unsigned> *values) {
    const auto d = defined.find(name);
    if (d == defined.end()) return false;
    const auto own = d->second.find(file);
    if (own != d->second.end()) {
      *values = own->second;
      return true;
    }
    std::set<unsigned> all;
    for (const auto &[where, v] : d->second) all.insert(v.begin(), v.end());
    if (all.size() != 1) return false;  // a name the files give different values
    *values = all;
    return true;
  };
  // The posting calls and which of their arguments is the message id.
  const struct {
    std::string call;
    std::size_t argument;
  } calls[] = {
      {"PostError", 1}, {"PostErrorWithNumber", 0}, {"PostIntegerLimitError", 1},
      {"PostNumberLimitError", 1}, {"PostObjectValueError", 0},
  };
  std::vector<PostedId> posted;
  for (const Source &s : sources) {
    const std::string &code = s.code;
    for (const auto &c : calls) {
      for (std::size_t at = code.find(c.call); at != std::string::npos; at = code.find(c.call, at + 1)) {
        if ((at > 0 && IsWordChar(code[at - 1])) || IsWordChar(code[at + c.call.size()])) continue;
        const std::size_t open = SkipBlanks(code, at + c.call.size());
        if (open >= code.size() || code[open] != '(') continue;
        const std::vector<std::string> args = CallArguments(code, open + 1);
        if (args.size() <= c.argument) continue;
        const std::string &arg = args[c.argument];
        const std::string where = s.path + " (" + c.call + ")";
        unsigned value = 0;
        if (PlainNumber(arg, &value)) {
          posted.push_back({value, where});
          continue;
        }
        // The constants the argument names: each branch of a choice (its condition names
        // no message).
        const std::size_t choice = arg.find('?');
        const std::string ids = choice == std::string::npos ? arg : arg.substr(choice + 1);
        for (std::size_t i = 0; i < ids.size(); ++i) {
          std::size_t end = 0;
          if (!IsConstantName(ids, i, &end)) continue;
          std::set<unsigned> values;
          const std::string constant = ids.substr(i, end - i);
          if (resolve(constant, s.path, &values))
            for (unsigned v : values) posted.push_back({v, where + " " + constant});
          i = end;
        }
      }
    }
  }
  ASSERT_GT(posted.size(), 1500u);
  // The texts of the resource file the build joined, by id (the blocks follow them).
  std::set<unsigned> texts;
  std::istringstream lines(ReadFile(CV_BINARY_DIR "/lib/cvres950.txt"));
  std::string line;
  const std::regex text(R"(^(\d+) )");
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '[') break;
    std::smatch m;
    if (std::regex_search(line, m, text)) texts.insert(static_cast<unsigned>(std::stoul(m[1])));
  }
  ASSERT_GT(texts.size(), 2000u);
  std::map<unsigned, std::set<std::string>> missing;
  for (const PostedId &p : posted)
    if (p.id != 0 && !texts.count(p.id)) missing[p.id].insert(p.where);
  for (const auto &[id, where] : missing)
    ADD_FAILURE() << "message " << id << " has no text; posted in " << *where.begin();
}

}  // namespace posted_message_texts_test
}  // namespace
