// Graph template files: found by name (as given, or in the templates folder), applied to a
// new graph by running their Set Graph statements under a gate that lets nothing else
// through, and written from a graph's settings.
#include <cstdio>
#include <cstring>
#include <cctype>
#include <string>
#include <vector>

#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "foundation/file_replacement.h"
#include "windows/graph/graph_kit_types.h"
#include "windows/graph/graph_template.h"
#include "windows/graph/graph_window.h"
#include "foundation/message_ids.h"
#include "platform/graphics/graphics.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "language/interpreter/statement_gate.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr char kGraphTemplateHeader[] = "!graph template 1";
constexpr unsigned kTextGraphTemplatesFolder = 4201;
constexpr int kKindGraphTemplate = 71;
// A template is a few kilobytes; anything far larger is not one.
constexpr long kGraphTemplateLimit = 1 << 20;
bool g_applyingGraphTemplate = false;
// The texts a graph made with a template starts with (without Restore).
enum KitDefaultText : unsigned {
  kTextKitSubtitle = 4205,
  kTextKitFootnote = 4206,
  kTextKitGroupTitle = 4207,
  kTextKitSeriesTitle = 4208,
  kTextKitValueTitle = 4209,
  kTextKitSecondValueTitle = 4210,
};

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

bool GraphFolderExists(const std::string &folder) { return IsDirectory(folder.c_str()) != 0; }

}  // namespace

std::string GraphTemplatesFolder() {
  char program[kMaxPath] = "";
  if (GetFolderPath(kFolderProgram, program, sizeof program) && program[0]) {
    std::string base = program;
    if (base.back() != '/') base += '/';
    // Beside the program's own files, else in the share folder beside its folder (lib/),
    // where the build tree and an installation keep them.
    const std::string beside = base + LoadResString(kTextGraphTemplatesFolder);
    if (GraphFolderExists(beside)) return beside;
    const std::string shared = base + "../share/corvane/" + LoadResString(kTextGraphTemplatesFolder);
    if (GraphFolderExists(shared)) {
      char normal[kMaxPath];
      strcpyt(normal, shared.c_str(), sizeof normal);
      return NormalizePath(normal) ? std::string(normal) + "/" : shared;
    }
    return beside;
  }
  return LoadResString(kTextGraphTemplatesFolder);
}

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
  if (base.empty()) base = GraphTemplatesFolder();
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
  if (!seriesInColumns && g->rowIds.size() > static_cast<std::size_t>(kGraphMostRowSeries)) {
    PostError(4, kMsgGraphTooManyRowSeries, std::to_string(kGraphMostRowSeries).c_str(), nullptr);
    return 0;
  }
  // The orientation first, so that the template's series clauses find the series it makes.
  g->seriesInRows = seriesInColumns ? 0 : 1;
  ReadGraphData(g);
  const std::string title = g->s.title.text;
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
  // The chart the template makes must be able to show the data as it is laid out.
  const KitChartType type = KitTypeOfChart(g->s);
  const int series = static_cast<int>(g->series.size()) - 1;
  if (!ValidateKitGraphShape(type, series, g->rowCount, true)) return 0;
  if (!restore) SetKitGraphDefaultTitles(g, title);
  g->templatePath = path;
  // Pies and surfaces show no item that stands for one row: they follow no selection.
  g->linked = linked && KitTypeLinksSelection(type) ? 1 : 0;
  GraphSettingsChanged(window);
  // The graph came to the front before it had its template: its menu is the template
  // graph's from now on.
  if (window == GetFrontWindow()) ShowGraphMenus(window, g);
  return 1;
}

void SetKitGraphDefaultTitles(GraphWindowRecord *g, const std::string &title) {
  // What the titled items are named after: ^0 the table, ^1 the column the groups take
  // their labels from, ^2 the column the series take their names from, ^3 the value
  // column when there is only one.
  const std::string table = g->table ? g->table->name : "";
  const std::string labels = g->columns.empty() ? "" : g->columns[0].name;
  const std::string value =
      g->valueColumns.size() == 1 ? g->columns[static_cast<std::size_t>(g->valueColumns[0])].name : "";
  const std::vector<std::string> args = {table, g->seriesInRows ? "" : labels, g->seriesInRows ? labels : "", value};
  g->s.title.text = title;
  g->s.subtitle.text = ExpandResText(kTextKitSubtitle, args);
  g->s.footnote.text = ExpandResText(kTextKitFootnote, args);
  g->s.labelAxis.title.text = ExpandResText(kTextKitGroupTitle, args);
  g->s.legendTitle = ExpandResText(kTextKitSeriesTitle, args);
  g->s.valueAxis.title.text = ExpandResText(kTextKitValueTitle, args);
  // No chart of ours has a second value axis: its text (kTextKitSecondValueTitle) has
  // nothing to title.
}

bool GraphTemplateChart(const std::string &path, GraphSettings *chart) {
  std::string text;
  if (!ReadGraphTemplateFile(path, &text) || text.compare(0, std::strlen(kGraphTemplateHeader), kGraphTemplateHeader) != 0)
    return false;
  // The words of the statements, outside string literals: "Type" and the word after it,
  // the chart's flags and the On or Off after them (a flag alone is on).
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
  GraphSettings s = *chart;
  bool typed = false;
  const struct {
    const char *name;
    std::int16_t GraphSettings::*flag;
  } flags[] = {{"Stacked", &GraphSettings::stacked},
               {"Overlapped", &GraphSettings::overlapped},
               {"Rotated", &GraphSettings::rotated},
               {"Show3D", &GraphSettings::show3d}};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool next = i + 1 < words.size();
    if (StringsEqualNoCase(words[i].c_str(), "Type") && next) {
      for (int k = 0; k < 5; ++k)
        if (StringsEqualNoCase(words[i + 1].c_str(), kTypes[k])) {
          s.type = static_cast<std::int16_t>(k);
          typed = true;
        }
      continue;
    }
    for (const auto &f : flags) {
      if (!StringsEqualNoCase(words[i].c_str(), f.name)) continue;
      s.*f.flag = next && StringsEqualNoCase(words[i + 1].c_str(), "Off") ? 0 : 1;
    }
  }
  if (!typed) return false;
  *chart = s;
  return true;
}

int GraphTemplateType(const std::string &path) {
  GraphSettings s;
  return GraphTemplateChart(path, &s) ? s.type : -1;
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
