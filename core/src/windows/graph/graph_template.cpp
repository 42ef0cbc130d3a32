// Graph template files: found by name (as given, or in the templates folder), applied to a
// new graph by running their Set Graph statements under a gate that lets nothing else
// through, and written from a graph's settings.
#include <cstdio>
#include <cstring>
#include <cctype>
#include <string>
#include <vector>

#include "default_directories.h"
#include "error_stack.h"
#include "file_replacement.h"
#include "graph_template.h"
#include "graph_window.h"
#include "platform/graphics/graphics.h"
#include "interpreter.h"
#include "mbstring.h"
#include "paths.h"
#include "res_string.h"
#include "statement_gate.h"
#include "token.h"
#include "vfile.h"
#include "window_registry.h"

namespace cv {

namespace {

constexpr char kGraphTemplateHeader[] = "!graph template 1";
constexpr unsigned kTextGraphTemplatesFolder = 4201;
constexpr int kKindGraphTemplate = 71;
// A template is a few kilobytes; anything far larger is not one.
constexpr long kGraphTemplateLimit = 1 << 20;
bool g_applyingGraphTemplate = false;
constexpr std::size_t kGraphMostRowSeries = 1000;

bool GraphTemplateFileExists(const std::string &path, std::string *found) {
  char os[4 * kMaxPath] = "";
  if (!PathToOs(path.c_str(), os, sizeof os)) return false;
  if (std::FILE *f = std::fopen(os, "rb")) {
    std::fclose(f);
    *found = path;
    return true;
  }
  char other[kMaxPath] = "";
  if (FindPathIgnoringCase(path.c_str(), other, sizeof other)) {
    *found = other;
    return true;
  }
  return false;
}

bool ReadGraphTemplateFile(const std::string &path, std::string *text) {
  char os[4 * kMaxPath] = "";
  if (!PathToOs(path.c_str(), os, sizeof os)) return false;
  std::FILE *f = std::fopen(os, "rb");
  if (!f) return false;
  text->clear();
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    text->append(buffer, n);
    if (static_cast<long>(text->size()) > kGraphTemplateLimit) break;
  }
  std::fclose(f);
  return static_cast<long>(text->size()) <= kGraphTemplateLimit;
}

// Only Set Graph statements run from a template.
int GraphTemplateGate(void *) {
  char first[64] = "", second[64] = "";
  PeekStatementWords(first, sizeof first, second, sizeof second);
  if (StringsEqualNoCase(first, "set") && StringsEqualNoCase(second, "graph")) return 1;
  PostError(4, kMsgGraphTemplateBad, first, nullptr);
  return 0;
}

}  // namespace

bool IsApplyingGraphTemplate() { return g_applyingGraphTemplate; }

bool FindGraphTemplate(const std::string &name, std::string *path) {
  if (name.empty()) return false;
  std::string given = name;
  for (char &c : given)
    if (c == '\\') c = '/';
  char full[kMaxPath] = "";
  strcpyn(full, given.c_str(), sizeof full);
  // A statement file (a workspace) names the templates beside it by their names alone.
  if (given[0] != '/' && IsReadingStatementFile()) {
    StatementFileReader *reader = CurrentStatementFileReader();
    if (reader && reader->file) {
      char beside[kMaxPath] = "";
      strcpyn(beside, given.c_str(), sizeof beside);
      ResolvePathRelativeToFile(beside, reader->file);
      if (GraphTemplateFileExists(beside, path)) {
        strcpyn(full, path->c_str(), sizeof full);
        if (NormalizePath(full)) *path = full;
        return true;
      }
    }
  }
  if (GraphTemplateFileExists(given, path)) {
    strcpyn(full, path->c_str(), sizeof full);
    if (NormalizePath(full)) *path = full;
    return true;
  }
  // The templates folder: the default directory of templates, else the program's own.
  char folder[kMaxPath] = "";
  GetDefaultDirectory(kKindGraphTemplate, folder, sizeof folder);
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  if (base.empty()) base = LoadResString(kTextGraphTemplatesFolder);
  const std::size_t slash = given.find_last_of('/');
  const std::string file = slash == std::string::npos ? given : given.substr(slash + 1);
  return GraphTemplateFileExists(base + file, path);
}

int ApplyGraphTemplate(FwObject window, const std::string &path, bool restore, bool seriesInColumns, bool linked) {
  GraphWindowRecord *g = GetGraphRecord(window);
  if (!g) return 0;
  std::string text;
  if (!ReadGraphTemplateFile(path, &text) || text.compare(0, std::strlen(kGraphTemplateHeader), kGraphTemplateHeader) != 0) {
    PostError(4, kMsgGraphTemplateBad, path.c_str(), nullptr);
    return 0;
  }
  text.erase(0, text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1);
  // With series in rows each row is a series: a chart of at most 1000 of them.
  if (!seriesInColumns && g->rowIds.size() > kGraphMostRowSeries) {
    PostError(4, kMsgGraphTooManyRowSeries, std::to_string(kGraphMostRowSeries).c_str(), nullptr);
    return 0;
  }
  // The orientation first, so that the template's series clauses find the series it makes.
  g->seriesInRows = seriesInColumns ? 0 : 1;
  ReadGraphData(g);
  const std::string title = g->s.title.text;
  const std::string labelTitle = g->s.labelAxis.title.text;
  const std::string valueTitle = g->s.valueAxis.title.text;
  const std::string subtitle = g->s.subtitle.text, footnote = g->s.footnote.text;
  // The template's statements act on the front graph: this one, just made.
  ActivateAppWindow(window);
  SetStatementGate(text.c_str(), GraphTemplateGate, nullptr);
  g_applyingGraphTemplate = true;
  const int ok = RunStatementQuiet(text.c_str(), 0);
  g_applyingGraphTemplate = false;
  SetStatementGate(nullptr, nullptr, nullptr);
  g = GetGraphRecord(window);
  if (!g) return 0;
  if (!ok) {
    if (!GetLastErrorCode()) PostError(4, kMsgGraphTemplateBad, path.c_str(), nullptr);
    return 0;
  }
  if (!restore) {
    g->s.title.text = title;
    g->s.labelAxis.title.text = labelTitle;
    g->s.valueAxis.title.text = valueTitle;
    g->s.subtitle.text = subtitle;
    g->s.footnote.text = footnote;
  }
  g->templatePath = path;
  g->linked = linked ? 1 : 0;
  GraphSettingsChanged(window);
  return 1;
}

int GraphTemplateType(const std::string &path) {
  std::string text;
  if (!ReadGraphTemplateFile(path, &text) || text.compare(0, std::strlen(kGraphTemplateHeader), kGraphTemplateHeader) != 0)
    return -1;
  // The words of the statements, outside string literals: "Type" and the word after it.
  static const char *const kTypes[] = {"Area", "Bar", "Line", "Pie", "XY"};
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    const bool letter = !quoted && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (letter) {
      word.push_back(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  int type = -1;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (!StringsEqualNoCase(words[i].c_str(), "Type")) continue;
    for (int k = 0; k < 5; ++k)
      if (StringsEqualNoCase(words[i + 1].c_str(), kTypes[k])) type = k;
  }
  return type;
}

int WriteGraphTemplateFile(FwObject window, const std::string &path) {
  GraphWindowRecord *g = GetGraphRecord(window);
  if (!g) return 0;
  const std::string text = std::string(kGraphTemplateHeader) + "\n" + GraphSettingsStatements(g, nullptr);
  if (!ReplaceFile(path.c_str(), text.data(), text.size())) {
    PostError(4, kMsgGraphTemplateNotSaved, path.c_str(), nullptr);
    return 0;
  }
  return 1;
}

int SaveGraphTemplate(FwObject window, const std::string &path) {
  GraphWindowRecord *g = GetGraphRecord(window);
  if (!g) return 0;
  const std::string text = std::string(kGraphTemplateHeader) + "\n" + GraphSettingsStatements(g, nullptr);
  if (!ReplaceFile(path.c_str(), text.data(), text.size())) {
    PostError(4, kMsgGraphTemplateNotSaved, path.c_str(), nullptr);
    return 0;
  }
  g->templatePath = path;
  return 1;
}

}  // namespace cv
