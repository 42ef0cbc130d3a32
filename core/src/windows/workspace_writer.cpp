// The workspace writer. The text is composed whole in memory: the header of the version
// the text needs (known only once everything is written, so it goes in front last), the
// character set, an Open Table statement for every table the user opened from a file,
// then every window (layouts after the windows they frame), then the trailer that
// maximises the window that was maximised, and the digitizer's setup. Saving replaces the
// file by a rename once the new one is complete, so a failed save never costs the
// previous workspace.
//
// A window copy (the clipboard's "Corvane Window Workspace") is the same text for one
// window with absolute paths. Pasting it runs text that another program may have put
// there, so it is checked whole first: the block's version, size and end byte, then every
// statement parsed without running and each of the kinds a window copy holds. Nothing
// runs unless all of it passes.
#include "windows/workspace_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "windows/browser/browser_window.h"
#include "foundation/charset.h"
#include "language/clauses/clause_parsers.h"
#include "language/expressions/expression_text.h"
#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "app/exit_workspace.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/file_replacement.h"
#include "foundation/held_files.h"
#include "foundation/vfile.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_window.h"
#include "windows/map/map_window_writer.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "settings/default_directories.h"
#include "settings/preferences.h"
#include "language/programs/programs.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "language/interpreter/statement_gate.h"
#include "language/interpreter/statement_text.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "language/lexer/token.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_table_statements.h"

namespace cv {

namespace {

enum WorkspaceText : unsigned {
  kTextOpenTable = 6220,
  kTextInteractive = 6246,
  kTextPosition = 6563,
  kTextSize = 6589,
  kTextRulerWord = 6520,
  kTextLegendWord = 6519,
  kTextStatisticsWord = 6521,
};

// The version a window copy block carries, and the highest one that is run.
constexpr std::uint16_t kWindowCopyVersion = 950;

WindowWorkspaceWriter g_writers[kWindowTypeCount] = {};
WindowWrittenListeners g_written[kWindowTypeCount];

std::string Number(double d) { return RoundTripDoubleText(d); }

// A resource text filled with up to three texts, whatever their length.
std::string ResF(unsigned id, const std::string &a, const std::string &b = "", const std::string &c = "") {
  const char *format = LoadResString(id);
  const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str(), c.c_str());
  if (n <= 0) return std::string();
  std::vector<char> text(static_cast<std::size_t>(n) + 1);
  std::snprintf(text.data(), text.size(), format, a.c_str(), b.c_str(), c.c_str());
  return text.data();
}

unsigned HeaderTextId(int version) {
  switch (version) {
    case 410: return 6965;
    case 450: return 6980;
    case 500: return 6981;
    case 550: return 6982;
    case 600: return 6983;
    case 650: return 6984;
    case 700: return 6985;
    case 750: return 6986;
    case 780: return 6987;
    case 800: return 6988;
    case 850: return 6989;
    case 900: return 6990;
    case 950: return 6991;
    default: return 6966;
  }
}

bool EndsWithTab(const std::string &path) {
  if (path.size() < 4) return false;
  const char *end = path.c_str() + path.size() - 4;
  return end[0] == '.' && (end[1] | 0x20) == 't' && (end[2] | 0x20) == 'a' && (end[3] | 0x20) == 'b';
}

// The table's file as the workspace names it: relative to the workspace's folder when the
// table lies below it (so that a workspace moved with its tables still opens), else whole.
std::string TablePathText(const char *path, const std::string &folder, bool cutTab) {
  std::string p = path;
  if (!folder.empty() && p.size() > folder.size() && p.compare(0, folder.size(), folder) == 0) p = p.substr(folder.size());
  if (cutTab && EndsWithTab(p)) p.resize(p.size() - 4);
  return StatementTextExpression(p.c_str());
}

// One table's Open Table statement. 0 (posted) for a table that no statement reopens.
int OpenTableStatement(const TableRecord *t, const std::string &folder, std::string *out) {
  std::string options;
  if (t->hidden) options += " Hide";
  options += LoadResString(kTextInteractive);
  if (t->openedReadOnly) options += " ReadOnly";
  // An Access table opened to keep others from writing the database is opened so again.
  const TableStorage *storage = t->memberCount > 0 ? t->members[0] : nullptr;
  if (t->storageClass != kClassJoin && storage && storage->source.kind == kSourceKindAccess &&
      (storage->source.accessFlags & 8))
    options += " DenyWrite";
  char path[kMaxPath] = "";
  bool cutTab = false;
  if (t->storageClass == kClassJoin && t->viewDefinitionFile) {
    if (VFileGetPath(t->viewDefinitionFile, path) < 0) path[0] = 0;
  } else {
    GetTableFileName(t, path, sizeof path);
    cutTab = true;
  }
  if (!path[0]) {
    PostError(4, kMsgWorkspaceTableNotWritable, t->name, nullptr);
    return 0;
  }
  *out += ResF(kTextOpenTable, TablePathText(path, folder, cutTab), t->name, options);
  return 1;
}

// The tables the user opened that a statement reopens, in the list's order.
int TableStatements(const std::string &folder, const std::vector<TableRecord *> *only, std::string *out) {
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    if (only) {
      bool wanted = false;
      for (TableRecord *w : *only) wanted = wanted || w == t;
      if (!wanted) continue;
    }
    // A query's table is made again by its Select (or not at all), never opened.
    if (!t->userOpen || t->query.text || !IsTableWrittenToWorkspace(t, 0)) continue;
    if (!OpenTableStatement(t, folder, out)) return 0;
  }
  return 1;
}

std::string Placement(FwObject window, int showState, bool withSize) {
  double x = 0, y = 0, width = 0, height = 0;
  GetWindowNormalPlacementInches(window, &x, &y, &width, &height);
  std::string s = ResF(kTextPosition, Number(x), Number(y));
  if (withSize) s += ResF(kTextSize, Number(width), Number(height), showState == 1 ? "Min" : showState == 2 ? "Max" : "");
  return s;
}

int WriteMap(FwObject window, void *record, std::string *out, int showState, char *maximized, int flags) {
  return WriteMapWindowText(window, static_cast<MapWindowRecord *>(record), out, showState, maximized, flags);
}

// A browser: its own statements, then minimised when it was (a maximised one is handled
// for every kind of window at the end).
int WriteBrowser(FwObject window, void *, std::string *out, int showState, char *, int) {
  if (!WriteBrowserWindowStatements(window, out)) return 0;
  if (showState == 1) *out += "Set Window FrontWindow() Min\n";
  return 1;
}

// The Lexaform window and the tool windows: where they stand, when they are shown.
int WriteToolWindow(FwObject window, void *, std::string *out, int, char *, int flags) {
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  const bool shown = IsAppWindowShown(window);
  if (!shown && !(flags & kMapWriteHiddenTools)) return 1;
  std::string word;
  switch (type) {
    case kWinLexaform: word = "Lexaform"; break;
    case kWinMessage: word = "Message"; break;
    case kWinInfo: word = "Info"; break;
    case kWinRuler: word = ResStringExists(kTextRulerWord) ? LoadResString(kTextRulerWord) : "Ruler"; break;
    case kWinThemeLegend: word = ResStringExists(kTextLegendWord) ? LoadResString(kTextLegendWord) : "Legend"; break;
    case kWinStatistics:
      word = ResStringExists(kTextStatisticsWord) ? LoadResString(kTextStatisticsWord) : "Statistics";
      break;
    default: return 1;
  }
  std::string s;
  if (shown) s += "Open Window " + word + "\n";
  s += "Set Window " + word + "\n" + Placement(window, 0, type != kWinRuler);
  *out += s;
  return 1;
}

// Windows that are part of the frame or the shell: nothing of theirs is written.
int WriteNothing(FwObject, void *, std::string *, int, char *, int) { return 1; }

// The framed windows to keep in variables while the workspace is composed, and those
// whose variable has been written so far.
struct FramedWindowNames {
  std::vector<FwObject> wanted;
  std::vector<std::pair<FwObject, std::string>> made;
};
FramedWindowNames g_framedNames;
WorkspaceNamedWindowListeners g_namedWindows;

// Document windows end their statements in front (their legends come after, through the
// listeners).
bool MadeInFront(int type) { return (type >= kWinMap && type <= kWinGraph) || type == kWin3DMap; }

// ownEnd, when given, gets the length of the text once the window's own statements are
// written, before the statements of what hangs on it (its legends) that may leave another
// window in front.
int WindowStatements(FwObject window, std::string *out, int showState, char *maximized, int flags,
                     std::size_t *ownEnd = nullptr) {
  int type = 0;
  void *record = nullptr;
  if (!GetWindowTypeAndData(window, &type, &record)) return 0;
  WindowWorkspaceWriter writer = type > 0 && type < kWindowTypeCount ? g_writers[type] : nullptr;
  if (!writer) {
    char title[kWindowTitleSize + 8] = "";
    GetWindowTitle(type, window, title, sizeof title);
    PostError(4, kMsgWindowNotWritable, title, nullptr);
    return 0;
  }
  const std::size_t before = out->size();
  if (!writer(window, record, out, showState, maximized, flags)) {
    out->resize(before);
    if (!GetLastErrorCode()) {
      char title[kWindowTitleSize + 8] = "";
      GetWindowTitle(type, window, title, sizeof title);
      PostError(4, kMsgWindowNotWritable, title, nullptr);
    }
    return 0;
  }
  if (MadeInFront(type) && out->size() > before) NameWorkspaceWindowMade(window, out);
  if (ownEnd) *ownEnd = out->size();
  g_written[type].Notify(window, record, out, before, flags);
  // Maps and cartographic legends write their titles themselves.
  AppWindowRecord *r = GetWindowRecord(window);
  if (type != kWinMap && type != kWinCartLegend && r && r->explicitTitle && out->size() > before) {
    char title[kWindowTitleSize + 1] = "";
    strcpyn(title, r->title, sizeof title);
    *out += "Set Window FrontWindow() Title " + StatementTextExpression(title) + "\n";
  }
  return 1;
}

// A window showing a query the exit workspace leaves out: its writer left the window
// out (or, of a map that shows other tables too, the query's layer); the warning says so.
void NoteWindowOfLeftOutQuery(FwObject window, int type, bool written) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return;
  char title[kWindowTitleSize + 8] = "";
  GetWindowTitle(type, window, title, sizeof title);
  for (int i = 0; i < r->shownTableCount; ++i) {
    const TableRecord *t = r->shownTables[i];
    if (!t || t == kSeamlessEntry || !IsLeftOutOfExitWorkspace(t)) continue;
    if (!written) {
      NoteLeftOutOfExitWorkspace(kTextLeftOutWindow, title);
      return;
    }
    NoteLeftOutOfExitWorkspace(kTextLeftOutLayer, t->name, title);
  }
}

// The name of the variable that keeps the id of the n-th window written, for the stacking
// at the end.
std::string StackVariable(std::size_t n) { return "WorkspaceWindow" + std::to_string(n + 1); }

// Every window: layouts in a second pass, so that their frames find what they show.
// Each statement makes its window the front one, so the file stacks its windows in the
// order they are written; when they were stacked otherwise, each window's id is kept as it
// is made and the windows are brought forward at the end as they were last activated, the
// front one last (an icon stays an icon and a maximised window is maximised at the end, as
// before; it takes its place in that order, so that the window maximised in front when the
// session was saved is in front again, not behind those brought forward after it). A
// window's id is taken after its own statements, before its legends', as a cartographic
// legend made in front of its map would otherwise be the window kept; a cartographic
// legend's own id is kept by the variable its writer names it with as it is made (right
// after its map, or at its own place).
int AllWindows(std::string *out) {
  struct Naming {
    Naming() {
      g_framedNames.wanted = FramedWindowsSharingTitles();
      g_namedWindows.Notify(&g_framedNames.wanted);
    }
    ~Naming() { g_framedNames = FramedWindowNames{}; }
  } naming;
  FwObject maximizedWindow = 0;
  int maximizedType = 0;
  char buffer[256] = "";
  std::vector<FwObject> stacked;
  for (FwObject w : GetWindowActivationOrder()) {
    int type = 0;
    GetWindowTypeAndData(w, &type, nullptr);
    // Maps, browsers, layouts, graphs, 3D windows and cartographic legends: each is made in
    // front of those made before it.
    const bool kind = (type >= kWinMap && type <= kWinGraph) || type == kWin3DMap || type == kWinCartLegend;
    const int state = GetAppWindowShowState(w);
    if (IsWindowInList(w) && kind && IsAppWindowShown(w) && (state == 0 || state == 2)) stacked.push_back(w);
  }
  // The order the windows are written in, of those stacked.
  std::vector<FwObject> written;
  for (int pass = 0; pass < 2; ++pass) {
    WindowCursor cursor;
    for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
      int type = 0;
      GetWindowTypeAndData(w, &type, nullptr);
      if ((type == kWinLayout) == (pass == 1) && std::find(stacked.begin(), stacked.end(), w) != stacked.end())
        written.push_back(w);
    }
  }
  const bool restack = written != stacked;
  if (restack)
    for (FwObject w : stacked) {
      int type = 0;
      GetWindowTypeAndData(w, &type, nullptr);
      if (type == kWinCartLegend) g_framedNames.wanted.push_back(w);
    }
  std::vector<FwObject> kept;
  for (int pass = 0; pass < 2; ++pass) {
    WindowCursor cursor;
    for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
      int type = 0;
      GetWindowTypeAndData(w, &type, nullptr);
      if ((type == kWinLayout) != (pass == 1)) continue;
      int state = GetAppWindowShowState(w);
      const bool tool = type >= kWinRuler && type <= kWinStatusBar;
      if (state == 2 && type != kWinFrame && !tool) {
        maximizedWindow = w;
        maximizedType = type;
      }
      if (tool) state = 0;
      const int shownState = state == 2 ? 0 : state;
      const std::size_t before = out->size();
      std::size_t ownEnd = before;
      if (!WindowStatements(w, out, state == 2 && type == kWinMap ? 2 : shownState,
                            state == 2 && type == kWinMap ? buffer : nullptr, SavingQueries() ? kMapWriteQueries : 0,
                            &ownEnd))
        return 0;
      NoteWindowOfLeftOutQuery(w, type, out->size() > before);
      if (restack && type != kWinCartLegend && ownEnd > before &&
          std::find(stacked.begin(), stacked.end(), w) != stacked.end()) {
        const std::string name = StackVariable(kept.size());
        out->insert(ownEnd, "Dim " + name + " As Integer\n" + name + " = FrontWindow()\n");
        kept.push_back(w);
      }
      if (state == 2 && type != kWinMap && type != kWinLexaform && out->size() > before)
        *out += MaximizedWindowVariableText(*out);
    }
  }
  if (restack) {
    for (FwObject w : stacked) {
      const auto at = std::find(kept.begin(), kept.end(), w);
      const std::string named = WorkspaceWindowVariable(w);
      int type = 0;
      GetWindowTypeAndData(w, &type, nullptr);
      if (at != kept.end()) *out += "Set Window " + StackVariable(static_cast<std::size_t>(at - kept.begin())) + " Front\n";
      else if (type == kWinCartLegend && !named.empty()) *out += "Set Window " + named + " Front\n";
    }
    for (std::size_t i = 0; i < kept.size(); ++i) *out += "Undim " + StackVariable(i) + "\n";
  }
  for (const auto &made : g_framedNames.made) *out += "Undim " + made.second + "\n";
  if (maximizedWindow) {
    if (maximizedType == kWinLexaform) {
      *out += "Set Window Lexaform Max\n";
    } else if (out->find("WorkspaceMaximizedWindow = Frontwindow()") != std::string::npos) {
      *out += "Set Window WorkspaceMaximizedWindow Max\n";
      if (buffer[0]) {
        char line[320];
        std::snprintf(line, sizeof line, buffer, "WorkspaceMaximizedWindow");
        *out += line;
      }
      *out += "Undim WorkspaceMaximizedWindow\n";
    }
  }
  return 1;
}

std::string Header(int version) {
  std::string s = LoadResString(HeaderTextId(version));
  s += std::string("!Charset ") + CharsetName(SystemCharset()) + "\n";
  return s;
}

// The folder of a workspace path, with its separator ("" when it has none).
std::string FolderOf(const char *path) {
  std::string p = path ? path : "";
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// ---- Pasting --------------------------------------------------------------------------------

struct AllowedForm {
  const char *first;
  const char *second;  // null: any second word
};

// The statements a window copy holds: its tables, the window and its settings, the
// cosmetic objects and clip region the map writer makes with a variable of its own.
const AllowedForm kAllowedForms[] = {
    {"open", "table"},     {"map", "from"},       {"add", "map"},      {"set", "map"},
    {"set", "window"},     {"set", "coordsys"},   {"set", "shade"},    {"set", "legend"},
    {"set", "browse"},     {"set", "layout"},     {"set", "graph"},    {"set", "next"},
    {"shade", nullptr},    {"browse", nullptr},   {"layout", nullptr}, {"graph", nullptr},
    {"create", "point"},   {"create", "line"},    {"create", "pline"}, {"create", "region"},
    {"create", "text"},    {"create", "rect"},    {"create", "roundrect"}, {"create", "ellipse"},
    {"create", "arc"},     {"create", "multipoint"}, {"create", "collection"},
    {"create", "legend"},  {"create", "cartographic"}, {"reproject", nullptr},
    {"set", "cartographic"},
    {"dim", nullptr},      {"undim", nullptr},
    {"create", "map3d"},   {"create", "prismmap"}, {"set", "map3d"},
};

// The variables a copy's own statements keep windows in (its legends' map, the windows
// its frames name, the maximised one), in lower case: only they may be assigned.
bool IsCopyWindowVariable(const char *name) {
  if (std::strcmp(name, "_current_map_or_graph") == 0 || std::strcmp(name, "workspacemaximizedwindow") == 0)
    return true;
  for (const char *prefix : {"workspaceframedwindow", "workspacewindow"}) {
    const std::size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0 || !name[n]) continue;
    const char *p = name + n;
    while (*p >= '0' && *p <= '9') ++p;
    if (!*p) return true;
  }
  return false;
}

int PasteGate(void *) {
  char first[64] = "", second[64] = "";
  PeekStatementWords(first, sizeof first, second, sizeof second);
  for (char *p : {first, second})
    for (; *p; ++p)
      if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 32);
  if (std::strcmp(second, "=") == 0 && IsCopyWindowVariable(first)) return 1;
  for (const AllowedForm &form : kAllowedForms) {
    if (std::strcmp(first, form.first) != 0) continue;
    if (!form.second || std::strcmp(second, form.second) == 0) return 1;
  }
  std::string words = std::string(first) + (second[0] ? " " : "") + second;
  PostError(4, kMsgWindowCopyRefused, words.c_str(), nullptr);
  return 0;
}

}  // namespace

void NameWorkspaceWindowMade(FwObject window, std::string *out) {
  if (!window || !out) return;
  const auto &wanted = g_framedNames.wanted;
  if (std::find(wanted.begin(), wanted.end(), window) == wanted.end() || !WorkspaceWindowVariable(window).empty()) return;
  const std::string name = "WorkspaceFramedWindow" + std::to_string(g_framedNames.made.size() + 1);
  *out += "Dim " + name + " As Integer\n" + name + " = FrontWindow()\n";
  g_framedNames.made.emplace_back(window, name);
}

std::string WorkspaceWindowVariable(FwObject window) {
  for (const auto &made : g_framedNames.made)
    if (made.first == window) return made.second;
  return std::string();
}

std::string MaximizedWindowVariableText(const std::string &written) {
  static const char kDim[] = "Dim WorkspaceMaximizedWindow As Integer\n";
  const bool declared = written.rfind(kDim, 0) == 0 || written.find(std::string("\n") + kDim) != std::string::npos;
  return std::string(declared ? "" : kDim) + "WorkspaceMaximizedWindow = Frontwindow()\n";
}

WindowWorkspaceWriter SetWindowWorkspaceWriter(int type, WindowWorkspaceWriter writer) {
  if (type <= 0 || type >= kWindowTypeCount) return nullptr;
  WindowWorkspaceWriter old = g_writers[type];
  g_writers[type] = writer;
  return old;
}

WorkspaceNamedWindowListeners &WorkspaceNamedWindowsListeners() { return g_namedWindows; }

WindowWrittenListeners &WindowWrittenListenersOf(int type) {
  static WindowWrittenListeners none;
  return type > 0 && type < kWindowTypeCount ? g_written[type] : none;
}

namespace {
const char *g_workspaceBeingWritten = nullptr;
// The marks of the workspace being composed, run once its file is written.
std::vector<std::function<void()>> g_savedMarks;
}  // namespace

const char *WorkspacePathBeingWritten() { return g_workspaceBeingWritten; }

void MarkWhenWorkspaceSaved(std::function<void()> mark) {
  if (!g_workspaceBeingWritten || WritingWindowCopy() || !mark) return;
  g_savedMarks.push_back(std::move(mark));
}

int ComposeWorkspaceText(const char *path, std::string *out) {
  if (!out) return 0;
  out->clear();
  g_savedMarks.clear();
  // The variables the windows' expressions read are written as the values they hold: the
  // workspace opens in a session where they are gone.
  struct Writing {
    int values;
    explicit Writing(const char *p) : values(SetVariablesWrittenAsValues(1)) { g_workspaceBeingWritten = p; }
    ~Writing() {
      g_workspaceBeingWritten = nullptr;
      SetVariablesWrittenAsValues(values);
    }
  } writing(path);
  ResetRequiredWorkspaceVersion();
  RequireWorkspaceVersion(400);
  std::string body;
  // Base tables, the columns added to them, then the queries that read them, then the
  // windows (those showing a query too, when queries are kept).
  BeginExitWorkspaceLeftOut();
  int ok = TableStatements(FolderOf(path), nullptr, &body) && WriteDerivedColumnStatements(nullptr, &body);
  SetSavingQueries(SaveQueriesInWorkspaces());
  if (ok && SavingQueries()) ok = WriteQueryStatements(nullptr, &body);
  ok = ok && AllWindows(&body);
  // The digitizer's setup is the run's, written once after the windows.
  if (ok) body += DigitizerWorkspaceText();
  SetSavingQueries(0);
  // The list of what went with the columns left out, once all of it is known.
  EndExitWorkspaceLeftOut(ok);
  if (!ok) return 0;
  *out = Header(GetRequiredWorkspaceVersion()) + body;
  return 1;
}

namespace {
CwsWorkspaceHandler g_cwsHandler = nullptr;
}  // namespace

void SetCwsWorkspaceHandler(CwsWorkspaceHandler handler) { g_cwsHandler = handler; }

// The new file is made beside the target, so a folder that is missing or cannot be
// written takes no workspace: say so by the folder rather than by the file's name (which
// reads as if an existing workspace had been looked for). A device or a pipe is written
// through, whatever its folder allows.
namespace {
int WorkspaceFolderWritable(const char *full) {
  std::string os;
  struct stat st {};
  if (PathToOsText(full, &os, kMaxOsPath) && ::stat(os.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return 1;
  std::string folder = full;
  const std::size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
  if (IsWritableByMode(folder.c_str())) return 1;
  PostError(4, kMsgWorkspaceFolderNotWritable, folder.c_str(), nullptr);
  return 0;
}
}  // namespace

int WriteWorkspace(const char *path) {
  char full[kMaxPath] = "";
  if (!path || !*path) {
    // Without a name the last workspace's is used; there is no dialog to ask for one.
    // The preference's field holds 260 bytes.
    GetPreference(full, kPrefLastWorkspace, 0, 260);
    if (!full[0]) {
      PostError(4, kMsgWorkspaceNotSaved, "", nullptr);
      return 0;
    }
  } else {
    if (!CheckFileNameForWriting(path)) {
      PostError(4, kMsgWorkspaceNotSaved, path, nullptr);
      return 0;
    }
    strcpyt(full, path, sizeof full);
  }
  // A name without an extension gets the workspace one; the name the user gave is kept
  // as it stands otherwise (on this system "x.wor" and "x.WOR" are two files).
  const char *slash = std::strrchr(full, '/');
  if (!std::strchr(slash ? slash + 1 : full, '.')) AddDefaultExtension(full, kKindWorkspace);
  // A folder (or a name without one of its own) takes no workspace: says which, then that
  // the workspace was not saved (the exit tells that). A name given was checked above as
  // it stands: only one the extension changed, or the last workspace's, is looked at again.
  if ((!path || !*path || std::strcmp(full, path) != 0) && !CheckFileNameForWriting(full)) {
    PostError(4, kMsgWorkspaceNotSaved, full, nullptr);
    return 0;
  }
  if (!NormalizePath(full)) {
    PostError(4, kMsgWorkspaceNotSaved, path ? path : "", nullptr);
    return 0;
  }
  // A file the system holds (a file of an open table), or one marked read-only, is never
  // written over.
  if (RefuseHeldOrReadOnlyFile(full)) {
    PostError(4, kMsgWorkspaceNotSaved, full, nullptr);
    return 0;
  }
  // A name ending in "cws" asks for the map windows of a CWS document instead.
  const std::size_t length = std::strlen(full);
  if (length >= 3 && strncasecmp(full + length - 3, "cws", 3) == 0) {
    if (g_cwsHandler) return g_cwsHandler(full);
    PostError(4, kMsgStatementNotAvailable, "Save CWS Window", nullptr);
    return 0;
  }
  std::string text;
  if (!ComposeWorkspaceText(full, &text)) {
    g_savedMarks.clear();
    PostError(4, kMsgWorkspaceNotSaved, full, nullptr);
    return 0;
  }
  const bool unchanged = IsWritingExitWorkspace() && FileHoldsExactly(full, text.data(), text.size());
  if (!unchanged && (!WorkspaceFolderWritable(full) || !ReplaceFile(full, text.data(), text.size()))) {
    g_savedMarks.clear();
    PostError(4, kMsgWorkspaceNotSaved, full, nullptr);
    return 0;
  }
  // Only now is what the windows wrote kept.
  std::vector<std::function<void()>> marks;
  marks.swap(g_savedMarks);
  for (const auto &mark : marks) mark();
  return 1;
}

int ComposeWindowWorkspaceText(FwObject window, int flags, std::string *out) {
  if (!out) return 0;
  out->clear();
  int type = 0;
  void *record = nullptr;
  if (!window || !GetWindowTypeAndData(window, &type, &record) || !record) return 0;
  std::vector<TableRecord *> shown;
  if (AppWindowRecord *r = GetWindowRecord(window))
    for (int i = 0; i < r->shownTableCount; ++i)
      if (r->shownTables[i] && r->shownTables[i] != kSeamlessEntry) shown.push_back(r->shownTables[i]);
  const int wasCopy = WritingWindowCopy();
  SetWritingWindowCopy(1);
  const int values = SetVariablesWrittenAsValues(1);
  std::string text;
  int ok = (flags & kWindowWriteNoTables) || TableStatements("", &shown, &text);
  // With the queries flag a window over a query's result is written (the copy runs where
  // the result is open); without it the window goes as a workspace without saved queries
  // would keep it: not at all.
  const int wasSaving = SavingQueries();
  SetSavingQueries((flags & kWindowWriteQueries) != 0);
  ok = ok && WindowStatements(window, &text, 0, nullptr, flags | kMapWriteAlone);
  SetSavingQueries(wasSaving);
  SetVariablesWrittenAsValues(values);
  SetWritingWindowCopy(wasCopy);
  if (ok) *out = text;
  return ok;
}

std::string WindowSmoothingText(FwObject window, bool allClauses, bool append) {
  if (!window) return std::string();
  const bool enhanced = GetEnhancedRendering(window) != 0;
  const int textSmoothing = GetTextSmoothing(window), imageSmoothing = GetImageSmoothing(window),
            vectorSmoothing = GetVectorSmoothing(window);
  // Smoothing counts only where enhanced rendering draws with it.
  const bool text = enhanced && textSmoothing, image = enhanced && imageSmoothing, vector = enhanced && vectorSmoothing;
  if (!enhanced && !allClauses) return std::string();
  // A clone's clauses that only say it is drawn plainly ask no newer reader.
  if (enhanced) RequireWorkspaceVersion(950);
  std::string s = append ? "" : "Set Window FrontWindow()";
  s += enhanced ? " Enhanced On" : " Enhanced Off";
  if (text || image || vector || allClauses) {
    s += " Smooth";
    if (text || allClauses) s += textSmoothing == 1 ? " Text Antialias" : " Text None";
    if (image || allClauses) s += imageSmoothing == 1 ? " Image Low" : imageSmoothing == 2 ? " Image High" : " Image None";
    if (vector || allClauses) s += vectorSmoothing == 1 ? " Vector Antialias" : " Vector None";
  }
  if (!append) s += "\n";
  return s;
}

namespace {
WindowCopyHandler g_windowCopyHandler = nullptr;
}  // namespace

void SetWindowCopyHandler(WindowCopyHandler handler) { g_windowCopyHandler = handler; }

int CopyWindowToWorkspaceClipboard(FwObject window) {
  std::string text;
  if (!ComposeWindowWorkspaceText(window, kWindowWriteNoPosition | kWindowWriteQueries, &text)) return 0;
  std::string block(2, '\0');
  block[0] = static_cast<char>(kWindowCopyVersion & 0xff);
  block[1] = static_cast<char>(kWindowCopyVersion >> 8);
  block += text;
  block.push_back('\0');
  SetClipboardFormatData(kFwClipboardNamed, kClipFormatWindowWorkspace, block.data(), block.size());
  return 1;
}

int CheckWindowWorkspaceBlock(const void *data, std::size_t size, std::string *text) {
  const auto *bytes = static_cast<const unsigned char *>(data);
  // The version, at least one byte of text, and the end byte inside the block.
  if (!bytes || size < 3 || bytes[size - 1] != 0) {
    PostError(4, kMsgWindowCopyDamaged, nullptr, nullptr);
    return 0;
  }
  const unsigned version = bytes[0] | (bytes[1] << 8);
  if (version > kWindowCopyVersion) {
    char number[16];
    std::snprintf(number, sizeof number, "%u", version);
    PostError(4, kMsgNewerWorkspace, "", number);
    return 0;
  }
  // Text up to its first end byte; a block holding more than that is not one this
  // writer made.
  const std::size_t length = std::strlen(reinterpret_cast<const char *>(bytes + 2));
  if (2 + length + 1 != size) {
    PostError(4, kMsgWindowCopyDamaged, nullptr, nullptr);
    return 0;
  }
  if (text) text->assign(reinterpret_cast<const char *>(bytes + 2), length);
  return 1;
}

int PasteWindowWorkspace() {
  std::size_t size = 0;
  const void *data = GetClipboardFormatData(kFwClipboardNamed, kClipFormatWindowWorkspace, &size);
  if (!data) {
    PostError(4, kMsgWindowCopyDamaged, nullptr, nullptr);
    return 0;
  }
  return RunWindowWorkspaceBlock(data, size);
}

int RunWindowWorkspaceBlock(const void *data, std::size_t size) {
  std::string text;
  if (!CheckWindowWorkspaceBlock(data, size, &text)) return 0;
  // Every statement passes the gate while the text is checked, before anything runs, and
  // again while it runs.
  SetStatementGate(text.c_str(), PasteGate, nullptr);
  const int ok = RunStatements(text.c_str(), 0, 0, nullptr);
  SetStatementGate(nullptr, nullptr, nullptr);
  return ok;
}

namespace {

constexpr long kSaveWorkspaceCommand = 109;
constexpr int kWorkspaceFileKind = 3;
constexpr unsigned kTextSaveWorkspaceTitle = 3005;
constexpr unsigned kTextUntitledWorkspace = 3177;

// Save Workspace As file: the current token is Workspace.
int RunSaveWorkspaceStatement(int) {
  NextToken();
  if (!ExpectKeyword(kKwAs)) return 0;
  char *text = nullptr;
  if (!ParseTextHandle(&text)) return 0;
  std::string path = text ? text : "";
  ffree2(&text);
  if (IsCompileMode()) return 1;
  return WriteWorkspace(path.c_str());
}

// The name Save Workspace proposes: the last workspace run or saved, else the untitled name
// with the workspace extension, in the workspaces' folder either way.
std::string ProposedWorkspacePath() {
  char last[kMaxPath] = "";
  GetPreference(last, kPrefLastWorkspace, 0, 260);
  last[259] = 0;
  char name[kMaxPath] = "";
  if (last[0]) {
    const char *slash = std::strrchr(last, '/');
    strcpyn(name, slash ? slash + 1 : last, sizeof name);
  } else {
    // The extension as the chooser's type names it.
    std::string ext = FileKindExtension(kKindWorkspace) ? FileKindExtension(kKindWorkspace) : "";
    for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::snprintf(name, sizeof name, "%s%s", LoadResString(kTextUntitledWorkspace), ext.c_str());
  }
  char folder[kMaxPath] = "";
  if (!GetDefaultDirectory(kKindWorkspace, folder, sizeof folder)) return name;
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

// Save Workspace: the file asked for, then the statement run as typed. Cancelling the
// dialog is a command that ran. The dialog starts where workspaces were saved last; once
// the workspace is written it is the last workspace (which the dialog proposes next time
// and Quick Start offers) and the newest of the recent files.
int SaveWorkspaceCommand() {
  const std::string proposed = ProposedWorkspacePath();
  char path[kFilePathSize] = "";
  strcpyn(path, proposed.c_str(), sizeof path);
  int kind = kWorkspaceFileKind;
  if (ChooseFileToSave(path, LoadResString(kTextSaveWorkspaceTitle), 0, &kind, nullptr, nullptr) !=
      kFileDialogAccepted)
    return 1;
  if (FolderOf(path) != FolderOf(proposed.c_str())) SetDefaultDirectory(kKindWorkspace, path);
  std::string quoted(2 * std::strlen(path) + 3, '\0');
  QuoteText(quoted.data(), path, quoted.size());
  const std::string statement = std::string("Save Workspace As ") + quoted.c_str();
  if (!RunStatementText(statement.c_str(), 1)) return 0;
  // A CWS document is not a workspace the runner reopens, nor is the exit workspace one
  // the user names.
  const std::size_t length = std::strlen(path);
  const bool cws = length >= 3 && strncasecmp(path + length - 3, "cws", 3) == 0;
  char exitName[kMaxPath] = "";
  const char *ext = FileKindExtension(kKindWorkspace);
  std::snprintf(exitName, sizeof exitName, "%s%s", LoadResString(kMsgProductFileName), ext ? ext : "");
  const char *slash = std::strrchr(path, '/');
  const char *name = slash ? slash + 1 : path;
  if (!cws && !StringsEqualNoCase(name, exitName)) {
    const StatementFileHooks &hooks = GetStatementFileHooks();
    char full[kMaxPath] = "";
    strcpyn(full, path, sizeof full);
    if (!std::strchr(name, '.')) AddDefaultExtension(full, kKindWorkspace);
    if (hooks.setLastWorkspace) hooks.setLastWorkspace(full);
    if (hooks.addRecentFile) hooks.addRecentFile(full, kKindWorkspace);
  }
  return 1;
}

int WorkspaceMenuCommand(long id) {
  if (id == kSaveWorkspaceCommand) return SaveWorkspaceCommand();
  const FwObject front = GetFrontDocWindow();
  if (id == 203 && front && IsWindowType(front, kWinMap) && (!GetSelectionTable() || SelectedRowCount() == 0))
    return g_windowCopyHandler ? g_windowCopyHandler(front) : CopyWindowToWorkspaceClipboard(front);
  if (id == 204 && HasClipboardFormat(kFwClipboardNamed, kClipFormatWindowWorkspace)) return PasteWindowWorkspace();
  if (id == 203 && !front && !GetFrontWindow()) {
    // No window to copy, nor a selection of one.
    PostError(4, kMsgNothingToCopy, nullptr, nullptr);
    return 0;
  }
  return kMenuCommandNotMine;
}

}  // namespace

void InstallWorkspaceWriter() {
  RegisterSaveForm(kKwWorkspace, RunSaveWorkspaceStatement, kHandlerParsesInCompileMode);
  AddMenuCommandHandler(WorkspaceMenuCommand);
  AppHooks app = GetAppHooks();
  app.writeWorkspace = WriteWorkspace;
  SetAppHooks(app);
  g_writers[kWinMap] = WriteMap;
  g_writers[kWinBrowser] = WriteBrowser;
  for (int type : {kWinLexaform, kWinMessage, kWinRuler, kWinInfo, kWinThemeLegend, kWinStatistics})
    g_writers[type] = WriteToolWindow;
  for (int type : {kWinStatusBar, kWinFrame, kWinButtonPad, kWinDockedButtonPad, kWinToolbarManager, kWinHidden,
                   kWinStatusPopup})
    g_writers[type] = WriteNothing;
}

}  // namespace cv
