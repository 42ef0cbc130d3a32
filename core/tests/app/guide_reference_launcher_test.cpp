// What the user's guide says the program does, tried on the program: every statement,
// function and menu command that the reference part of a guide page (docs/guide/*.md,
// from "## Reference" to the page's end) names is run once through the launcher, and a
// name the program does not know fails the test with its page.
//
// The names are read from the reference's code spans: a span that begins with a word in
// capitals is a statement (its leading capitalised words, "Set Map Layer") or a function
// ("ObjectInfo", "TableInfo(t, 32)"); "A/B" offers words in place of the last part of A
// ("CentroidX/Y", "Fetch First/Next", "Set Distance/Area/Paper Units"), as does a span
// written right after "/". Menu commands are the numbers of "Run Menu Command n" and
// those in parentheses after a command's name ("Copy (203)"). A statement is known when
// running its words is not refused for one of them ("Unknown statement", "Unknown word
// after ...", a syntax error at one of its words); a function when calling it with no
// arguments (or in a select list, an aggregate's place) is not an unknown function; a word that is neither, a word of the language's
// clauses ("Into", "Contains Entire"). A menu command is known when, run with no window,
// a map, a browser, a layout or a graph in front, it is taken at least once (a command of
// another window's menu answers "not available yet" while that window is not in front).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"
#include "language/lexer/token.h"

namespace fs = std::filesystem;

namespace {
namespace guide_reference_launcher_test {

// Words the reference names that are no statement, function or word of this language:
// other systems' words (SQL, connection-string keys, server tables, Windows messages, the
// Oracle toolkit, a spreadsheet type), the names of the handler procedures a program defines, a registry
// value, the class word of a dialog control and the words of a Commit clause that the
// statement reads as names.
const std::set<std::string> kNotNames = {
    "PWD",        "ORAINET",    "SDO_GID",     "SDO_ORDCNT",          "SF_MEMBER",
    "T_SDOGEOM",  "T_SDOINDEX", "T_SDOLAYER",  "WM_WORKSPACE",        "SystemCharset",
    "SelChangedHandler",        "WinChangedHandler",                  "WinClosedHandler",
    "WinFocusChangedHandler",   "ForegroundTaskSwitchHandler",        "CorvanePopupMenu",
    "ApplyUpdates",             "DiscardUpdates",                     "WKS",
    "BoolsAsChar",
};

// Whether a word of the name is one of those.
bool HasNotAName(const std::string &name) {
  std::istringstream words(name);
  std::string w;
  while (words >> w)
    if (kNotNames.count(w)) return true;
  return false;
}

struct Name {
  std::string text;  // the words, one blank between
  std::string page;
};

std::string Read(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool IsWordStart(char c) { return c >= 'A' && c <= 'Z'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// The word without its last capitalised part ("CentroidX" -> "Centroid", "Distance" ->
// ""): what an alternative after "/" stands beside.
std::string WithoutLastPart(const std::string &word) {
  std::size_t at = word.size();
  while (at > 0 && !IsWordStart(word[at - 1])) --at;  // to the capital the last part begins with
  return at > 0 ? word.substr(0, at - 1) : std::string();
}

// The first word offered in place of a part of `word` by the alternative: where the
// alternative's first part stands in the word, from there on; else its last part.
std::string Alternative(const std::string &word, const std::string &alternative) {
  std::size_t first = 1;
  while (first < alternative.size() && !IsWordStart(alternative[first])) ++first;
  const std::string lead = alternative.substr(0, first);
  const std::size_t at = word.rfind(lead);
  if (at != std::string::npos && at > 0) return word.substr(0, at) + alternative;
  return WithoutLastPart(word) + alternative;
}

// The statements or functions a code span names (none when it names neither).
std::vector<std::string> NamesOfSpan(const std::string &span) {
  std::vector<std::vector<std::string>> words(1);
  std::size_t at = 0;
  while (at < span.size() && IsWordStart(span[at])) {
    std::size_t end = at;
    while (end < span.size() && (IsWordChar(span[end]) || span[end] == '/' || span[end] == '|')) ++end;
    std::string token = span.substr(at, end - at);
    if (end < span.size() && span[end] == '.') return {};  // a table's column: t.Obj, Selection.name
    std::vector<std::string> options;
    std::size_t cut = token.find_first_of("/|");
    const std::string first = token.substr(0, cut);
    options.push_back(first);
    while (cut != std::string::npos) {
      const std::size_t next = token.find_first_of("/|", cut + 1);
      const std::string alt = token.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
      if (!alt.empty() && IsWordStart(alt[0])) options.push_back(Alternative(first, alt));
      cut = next;
    }
    std::vector<std::vector<std::string>> grown;
    for (const auto &w : words)
      for (const std::string &o : options) {
        grown.push_back(w);
        grown.back().push_back(o);
      }
    words = grown;
    if (end < span.size() && span[end] == '(') break;  // a function's arguments follow
    if (end >= span.size() || span[end] != ' ') break;
    at = end + 1;
  }
  std::vector<std::string> out;
  for (const auto &w : words) {
    if (w.empty()) continue;
    std::string text;
    for (const std::string &part : w) text += (text.empty() ? "" : " ") + part;
    out.push_back(text);
  }
  return out;
}

struct Reference {
  std::vector<Name> names;
  std::map<int, std::string> commands;  // id, page
};

Reference ReadReference() {
  Reference r;
  std::set<std::string> seen;
  std::vector<fs::path> pages;
  for (const auto &e : fs::directory_iterator(fs::path(CV_SOURCE_DIR) / "docs" / "guide"))
    if (e.path().extension() == ".md") pages.push_back(e.path());
  std::sort(pages.begin(), pages.end());
  const std::regex runCommand(R"(Run Menu Command (\d+(?:/\d+)*))");
  const std::regex namedCommand(R"([A-Z][A-Za-z]*\s\((\d{3,4}(?:,\s*\d{3,4})*)\))");
  const std::regex span("`([^`\n]+)`");
  for (const fs::path &path : pages) {
    const std::string text = Read(path);
    const std::size_t at = text.find("\n## Reference");
    if (at == std::string::npos) continue;
    const std::string ref = text.substr(at);
    const std::string page = path.filename().string();
    auto addCommands = [&](const std::string &list) {
      std::istringstream in(list);
      std::string n;
      while (std::getline(in, n, list.find('/') != std::string::npos ? '/' : ',')) {
        const int id = std::stoi(n);
        if (id >= 100 && id < 3000) r.commands.emplace(id, page);
      }
    };
    for (std::sregex_iterator m(ref.begin(), ref.end(), runCommand), end; m != end; ++m) addCommands((*m)[1]);
    for (std::sregex_iterator m(ref.begin(), ref.end(), namedCommand), end; m != end; ++m) addCommands((*m)[1]);
    std::string previous;
    for (std::sregex_iterator m(ref.begin(), ref.end(), span), end; m != end; ++m) {
      const std::string s = (*m)[1];
      if (s.find("Run Menu Command") != std::string::npos) continue;
      const std::size_t pos = static_cast<std::size_t>(m->position(0));
      std::vector<std::string> names;
      if (pos > 0 && ref[pos - 1] == '/' && !previous.empty() && IsWordStart(s[0])) {
        // "`MenuItemInfoByHandler`/`ByID`": a name beside the one before.
        names.push_back(Alternative(previous, s));
      } else {
        names = NamesOfSpan(s);
      }
      for (const std::string &n : names) {
        if (n.find(' ') == std::string::npos) previous = n;
        if (HasNotAName(n) || !seen.insert(n).second) continue;
        r.names.push_back({n, page});
      }
    }
  }
  return r;
}

// The messages the run gave for each line of its input (errors and warnings).
std::map<int, std::string> MessagesByLine(const std::string &err) {
  std::map<int, std::string> out;
  std::istringstream in(err);
  std::string line;
  int current = 0;
  const std::regex head(R"(^(?:Error|Warning): \(standard input:(\d+)\) (.*)$)");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, head)) {
      current = std::stoi(m[1]);
      out[current] += m[2].str() + "\n";
    } else if (line.rfind("The statement: ", 0) == 0 || line.rfind("Dialog ", 0) == 0) {
      current = 0;
    } else if (current) {
      out[current] += line + "\n";
    }
  }
  return out;
}

std::string Lower(std::string s) {
  for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Whether the messages refuse one of the statement's own words.
bool RefusesItsWords(const std::string &name, const std::string &messages) {
  if (messages.find("Unknown statement") != std::string::npos ||
      messages.find("Unknown word after") != std::string::npos ||
      messages.find("is not available yet") != std::string::npos)
    return true;
  std::istringstream words(name);
  std::string w;
  const std::string lower = Lower(messages);
  while (words >> w) {
    const std::string l = Lower(w);
    if (lower.find("found [" + l + "] where") != std::string::npos) return true;
    if (lower.find("unexpected word: " + l + "\n") != std::string::npos) return true;
  }
  return false;
}

bool IsLanguageWord(const std::string &word) {
  int length = 0;
  return cv::LookupKeyword(word.c_str(), &length) > 1 && length == static_cast<int>(word.size());
}

TEST(GuideReference, EveryNameTheReferenceListsIsKnownToTheProgram) {
  const Reference ref = ReadReference();
  // The reading found the reference's names (a page format it no longer reads would
  // leave nothing to try).
  ASSERT_GT(ref.names.size(), 200u);
  ASSERT_GT(ref.commands.size(), 30u);
  const std::string folder = cvtest::FreshFolder("guide-reference");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);

  std::vector<std::string> lines;
  struct Probe {
    char kind;  // 'S' statement, 'F' function, 'C' command
    std::size_t index;
  };
  std::vector<Probe> probes;  // by line number - 1
  auto add = [&](const std::string &line, char kind, std::size_t index) {
    lines.push_back(line);
    probes.push_back({kind, index});
  };
  std::size_t endProgram = ref.names.size();
  for (std::size_t i = 0; i < ref.names.size(); ++i) {
    const std::string &n = ref.names[i].text;
    // The one that ends the run goes last.
    if (n == "End Program") {
      endProgram = i;
      continue;
    }
    add(n, 'S', i);
    if (n.find(' ') == std::string::npos) {
      add("Print " + n + "()", 'F', i);
      // An aggregate is called in a select list.
      add("Select " + n + "(obj) From states Into guide_probe NoSelect", 'A', i);
    }
  }
  const char *contexts[] = {"Close All", "Map From states", "Browse * From states", "Layout",
                            "Graph fips, area_sqdeg From states"};
  std::vector<int> commandIds;
  for (const auto &c : ref.commands) commandIds.push_back(c.first);
  for (const char *context : contexts) {
    for (std::size_t i = 0; i < commandIds.size(); ++i) {
      // A command may have closed the table or the windows: each runs in a fresh front
      // window of the context.
      add("Open Table \"" + states + "\" As states", 'x', 0);
      add(context, 'x', 0);
      add("Run Menu Command " + std::to_string(commandIds[i]), 'C', i);
    }
  }
  if (endProgram < ref.names.size()) add("End Program", 'S', endProgram);
  std::string input;
  for (const std::string &l : lines) input += l + "\n";

  // The desktop's helpers (the mail composer, the browser) that some commands start are
  // stand-ins here that do nothing.
  fs::create_directories(folder + "/bin");
  for (const char *helper : {"xdg-email", "xdg-open"}) {
    const std::string path = folder + "/bin/" + helper;
    cvtest::WriteWhole(path, "#!/bin/sh\nexit 1\n");
    fs::permissions(path, fs::perms::owner_all);
  }
  const auto r = apptest::RunLauncher("", input, "PATH='" + folder + "/bin':\"$PATH\"", folder);
  for (const char *sign : {"Sanitizer", "runtime error", "Assertion", "terminate called"})
    EXPECT_EQ(r.err.find(sign), std::string::npos) << sign;
  EXPECT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status;
  const std::map<int, std::string> messages = MessagesByLine(r.err);
  auto messagesOf = [&](std::size_t line) {
    auto it = messages.find(static_cast<int>(line + 1));
    return it == messages.end() ? std::string() : it->second;
  };

  std::vector<bool> statement(ref.names.size(), false), function(ref.names.size(), false);
  std::vector<bool> taken(commandIds.size(), false);
  for (std::size_t line = 0; line < probes.size(); ++line) {
    const Probe &p = probes[line];
    const std::string m = messagesOf(line);
    if (p.kind == 'S') statement[p.index] = !RefusesItsWords(ref.names[p.index].text, m);
    if (p.kind == 'F' || p.kind == 'A')
      function[p.index] = function[p.index] || (m.find("Unknown function") == std::string::npos &&
                                                m.find("not available in this build") == std::string::npos);
    if (p.kind == 'C' && m.find("is not available yet") == std::string::npos) taken[p.index] = true;
  }
  std::string unknown;
  for (std::size_t i = 0; i < ref.names.size(); ++i) {
    if (statement[i] || function[i]) continue;
    // Neither: the words of a clause ("Into", "Contains Entire") are words of the language.
    std::istringstream words(ref.names[i].text);
    std::string w;
    bool languageWords = true;
    while (words >> w) languageWords = languageWords && IsLanguageWord(w);
    if (!languageWords) unknown += "  " + ref.names[i].text + " (" + ref.names[i].page + ")\n";
  }
  for (std::size_t i = 0; i < commandIds.size(); ++i)
    if (!taken[i])
      unknown += "  Run Menu Command " + std::to_string(commandIds[i]) + " (" + ref.commands.at(commandIds[i]) + ")\n";
  EXPECT_EQ(unknown, "") << "names the guide's reference lists that the program does not know:\n" << unknown;
}

}  // namespace guide_reference_launcher_test
}  // namespace
