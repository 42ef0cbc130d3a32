// Opening a server table (File > Open of a database table, menu command 116): the user
// chooses an open connection (7245; a new one through 7231 when none is open), then in
// dialog 7001 a table of its owners, the .TAB file, whether the table is linked (a copy
// kept in the file, Server Link Table) or live (rows read on demand, Register Table ...
// Type ODBC, then Open Table), whether a live table keeps a local cache, and the query:
// columns and conditions chosen in the query builder, or a SELECT typed as text. A table
// the server versions may be opened in one of its workspaces (the workspace list shows
// when Versioned is ticked; the .TAB file takes the workspace's name), and on Oracle the
// key may be left to the server (Autokey). The statements the choices mean run as typed,
// and the table is shown as File > Open shows one (a mappable table in a map).
#include <string>
#include <utility>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "commands/file_open_command.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_box.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"
#include "servers/server_query_builder.h"
#include "servers/server_table_save.h"
#include "servers/versioning/workspace_manager_texts.h"
#include "servers/versioning/workspace_operations.h"
#include "servers/versioning/workspace_tree.h"
#include "language/statements/statement_files.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr unsigned kOpenServerTableDialog = 7001;
constexpr int kCtlTables = 70;
constexpr int kCtlTabPath = 50;
constexpr int kCtlChoices = 52;   // columns and conditions
constexpr int kCtlSqlText = 53;   // a SELECT of the user's own
constexpr int kCtlColumns = 54;
constexpr int kCtlConditions = 55;
constexpr int kCtlSql = 56;
constexpr int kCtlLink = 57;
constexpr int kCtlLive = 58;
constexpr int kCtlCache = 59;
constexpr int kCtlVersioned = 60;
constexpr int kCtlAutokey = 80;
constexpr int kCtlWorkspaces = 76;
constexpr int kCtlNewWorkspace = 77;
constexpr int kCtlWorkspaceArea = 78;
constexpr unsigned kResKeepFile = 45773;
constexpr unsigned kResReplaceFile = 5010;
constexpr int kTableFileKind = 1;

struct ServerTableChoice {
  std::string owner;
  std::string table;
  std::string label;  // "owner.table" or "table"
};

struct ServerOpenRequest {
  DbmsConnection *connection = nullptr;
  std::vector<ServerTableChoice> tables;
  ServerTableChoice table;
  std::string tabPath;
  std::string query;
  bool link = false;
  bool cacheOn = true;
  bool sqlMode = false;
  bool isOracle = false;  // Autokey is offered on Oracle connections only
  bool autokey = false;
  bool versioned = false;
  std::string workspace, parent;
  std::vector<WorkspaceLine> workspaces;  // as the workspace list shows them
  std::string suffix;                     // the workspace suffix the .TAB path carries now
  bool ok = false;
};

// The choices persist between runs, as the user left them.
bool g_linkMode = false;
bool g_cacheOn = true;
bool g_autokey = true;

std::string QuotedText(const std::string &text) {
  std::string out = "\"";
  for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

// The default file of a table: its name with .TAB in the current folder.
std::string DefaultServerTabPath(const std::string &table) {
  char alias[kTableNameSize];
  strcpyn(alias, table.c_str(), sizeof alias);
  MakeValidColumnName(alias, nullptr);
  return std::string(alias) + ".TAB";
}

// The .TAB path the user gave, with the extension a table file has when it has none;
// false with the reason posted when no table file can be written there, and false
// without one when the user keeps the file that stands there.
bool CheckServerTabPath(const std::string &typed, bool link, std::string *path) {
  std::string p = typed;
  while (!p.empty() && p.back() == ' ') p.pop_back();
  if (p.empty()) {
    PostError(4, kMsgTabPathMissing, nullptr, nullptr);
    return false;
  }
  if (IsDirectory(p.c_str())) {
    PostError(4, kMsgTabPathFolder, p.c_str(), nullptr);
    return false;
  }
  const std::size_t slash = p.find_last_of('/');
  const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  if (name.find('.') == std::string::npos) p += ".TAB";
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  if (!IsDirectory(folder.c_str())) {
    PostError(4, kMsgTabPathNoFolder, p.c_str(), nullptr);
    return false;
  }
  // The file of a table open now would be written under that table.
  if (FindVFileByPath(p.c_str(), kTableFileKind)) {
    PostError(4, kMsgTabPathOpen, p.c_str(), nullptr);
    return false;
  }
  // Another file stands there. A linked table is made as a new table, which never takes
  // the place of existing files; a live table's file replaces it only when the user says
  // so. Keeping it comes first, so that a run nobody answers never loses a file.
  if (FileExistsAsKind(p.c_str(), kTableFileKind)) {
    if (link) {
      PostError(4, kMsgTabPathLinkExists, p.c_str(), nullptr);
      return false;
    }
    if (ShowButtonMessage(LoadResString(kResKeepFile), LoadResString(kResReplaceFile), nullptr, "%s",
                          ExpandResText(kMsgTabPathExists, {p}).c_str()) != 1)
      return false;
  }
  *path = p;
  return true;
}

void ShowServerQueryKind(FwObject dialog, bool sql) {
  CheckRadioInGroup(dialog, sql ? kCtlSqlText : kCtlChoices, kCtlChoices, kCtlSqlText);
  EnableWin(GetDlgCtl(dialog, kCtlColumns), !sql);
  EnableWin(GetDlgCtl(dialog, kCtlConditions), !sql);
  EnableWin(GetDlgCtl(dialog, kCtlSql), sql);
}

void ShowServerOpenKind(FwObject dialog, bool link) {
  CheckRadioInGroup(dialog, link ? kCtlLink : kCtlLive, kCtlLink, kCtlLive);
  // A linked table is a copy in its file: there is no cache to keep.
  EnableWin(GetDlgCtl(dialog, kCtlCache), !link);
}

void ShowWorkspaceArea(FwObject dialog, bool show) {
  for (int id : {kCtlWorkspaceArea, kCtlWorkspaces, kCtlNewWorkspace}) ShowWin(GetDlgCtl(dialog, id), show ? 1 : 0);
}

// The .TAB path in the dialog with the workspace's suffix in place of the one it carried
// (a name the user typed keeps its folder and base name).
void ApplyWorkspaceSuffix(FwObject dialog, ServerOpenRequest *r) {
  char typed[kMaxPath] = "";
  GetDialogText(dialog, kCtlTabPath, typed, sizeof typed);
  std::string path = typed;
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  std::string extension = ".TAB";
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = path.substr(dot);
    path.resize(dot);
  }
  if (!r->suffix.empty() && path.size() > r->suffix.size() &&
      path.compare(path.size() - r->suffix.size(), r->suffix.size(), r->suffix) == 0)
    path.resize(path.size() - r->suffix.size());
  const std::string named = AppendWorkspaceToName(path, r->versioned ? r->workspace : "", kMaxPath - 8);
  r->suffix = named.substr(path.size());
  SetDialogText(dialog, kCtlTabPath, (named + extension).c_str());
}

// Versioned is offered for a table the server versions, on a connection with versioning.
void ShowVersionedChoice(FwObject dialog, ServerOpenRequest *r, const ServerTableChoice &t) {
  bool versionable = false;
  if (IsVersioningConnection(r->connection)) {
    SavedErrors saved{};
    SaveErrors(&saved);
    if (auto ops = MakeWorkspaceOperations(r->connection)) versionable = ops->IsVersionedTable(t.table);
    RestoreErrors(&saved);
  }
  r->versioned = false;
  r->workspace.clear();
  r->parent.clear();
  r->suffix.clear();
  SetCtlChecked(GetDlgCtl(dialog, kCtlVersioned), 0);
  EnableWin(GetDlgCtl(dialog, kCtlVersioned), versionable ? 1 : 0);
  ShowWorkspaceArea(dialog, false);
}

void FillWorkspaceList(FwObject dialog, ServerOpenRequest *r, const std::string &select) {
  r->workspaces = WorkspaceTreeLines(r->connection, true);
  FwObject list = GetDlgCtl(dialog, kCtlWorkspaces);
  ClearList(list);
  int at = 0;
  for (std::size_t i = 0; i < r->workspaces.size(); ++i) {
    AddListItem(list, -1, r->workspaces[i].shown.c_str());
    if (r->workspaces[i].workspace == select) at = static_cast<int>(i);
  }
  SetListSel(list, at, 1);
  r->workspace = r->workspaces[static_cast<std::size_t>(at)].workspace;
  r->parent = r->workspaces[static_cast<std::size_t>(at)].parent;
}

void ChooseServerTableItem(FwObject dialog, ServerOpenRequest *r, int index) {
  if (index < 0 || index >= static_cast<int>(r->tables.size())) return;
  const ServerTableChoice &t = r->tables[static_cast<std::size_t>(index)];
  // Another table starts from all of its columns and no condition.
  SetCurrentServerTable(r->connection, t.owner, t.table);
  SetDialogText(dialog, kCtlTabPath, DefaultServerTabPath(t.table).c_str());
  ShowVersionedChoice(dialog, r, t);
}

// A new workspace under the one chosen in the list, made by its statement as typed.
void MakeNewWorkspace(FwObject dialog, ServerOpenRequest *r) {
  const int at = GetListSelIndex(GetDlgCtl(dialog, kCtlWorkspaces));
  const std::string parent = at >= 0 && at < static_cast<int>(r->workspaces.size())
                                 ? r->workspaces[static_cast<std::size_t>(at)].workspace
                                 : kLiveWorkspace;
  std::string name, description;
  if (!AskNewWorkspace(&name, &description)) return;
  const std::string text = "Server " + std::to_string(r->connection->number) + " Create Workspace " +
                           QuotedText(name) + " Description " + QuotedText(description) + " Parent " +
                           QuotedText(parent);
  // A workspace that could not be made leaves the list as it was.
  if (!RunStatementText(text.c_str(), 1)) return;
  FillWorkspaceList(dialog, r, name);
  ApplyWorkspaceSuffix(dialog, r);
}

bool IsDialogChecked(FwObject dialog, int id) { return IsCtlChecked(GetDlgCtl(dialog, id)) != 0; }

int OpenServerTableProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ServerOpenRequest *>(GetWinData(dialog));
  if (!r) return 0;
  FwObject list = GetDlgCtl(dialog, kCtlTables);
  if (event->code == kFwEventCreate) {
    for (const ServerTableChoice &t : r->tables) AddListItem(list, -1, t.label.c_str());
    if (!r->tables.empty()) {
      SetListSel(list, 0, 1);
      ChooseServerTableItem(dialog, r, 0);
    }
    ShowServerOpenKind(dialog, g_linkMode);
    SetCtlChecked(GetDlgCtl(dialog, kCtlCache), g_cacheOn ? 1 : 0);
    ShowServerQueryKind(dialog, false);
    // Keys the server generates itself (by a trigger and a sequence) are Oracle's way.
    SetCtlChecked(GetDlgCtl(dialog, kCtlAutokey), g_autokey ? 1 : 0);
    EnableWin(GetDlgCtl(dialog, kCtlAutokey), r->isOracle ? 1 : 0);
    if (r->tables.empty()) {
      EnableWin(GetDlgCtl(dialog, kCtlVersioned), 0);
      ShowWorkspaceArea(dialog, false);
    }
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int selected = GetListSelIndex(list);
  switch (event->param) {
    case kCtlTables:
      ChooseServerTableItem(dialog, r, selected);
      break;
    case kCtlLink:
    case kCtlLive:
      ShowServerOpenKind(dialog, event->param == kCtlLink);
      break;
    case kCtlChoices:
    case kCtlSqlText:
      ShowServerQueryKind(dialog, event->param == kCtlSqlText);
      break;
    case kCtlColumns:
      if (selected >= 0) RunColumnsDialog();
      break;
    case kCtlConditions:
      if (selected >= 0) RunConditionsDialog();
      break;
    case kCtlSql:
      if (selected >= 0) RunSqlDialog();
      break;
    case kCtlVersioned:
      r->versioned = IsDialogChecked(dialog, kCtlVersioned);
      if (r->versioned) {
        FillWorkspaceList(dialog, r, kLiveWorkspace);
      } else {
        r->workspace.clear();
        r->parent.clear();
      }
      ShowWorkspaceArea(dialog, r->versioned);
      ApplyWorkspaceSuffix(dialog, r);
      break;
    case kCtlWorkspaces: {
      const int at = GetListSelIndex(GetDlgCtl(dialog, kCtlWorkspaces));
      if (!r->versioned || at < 0 || at >= static_cast<int>(r->workspaces.size())) break;
      r->workspace = r->workspaces[static_cast<std::size_t>(at)].workspace;
      r->parent = r->workspaces[static_cast<std::size_t>(at)].parent;
      ApplyWorkspaceSuffix(dialog, r);
      break;
    }
    case kCtlNewWorkspace:
      if (r->versioned) MakeNewWorkspace(dialog, r);
      break;
    case kFwOk: {
      char typed[kMaxPath] = "";
      GetDialogText(dialog, kCtlTabPath, typed, sizeof typed);
      if (selected < 0 || selected >= static_cast<int>(r->tables.size())) return 0;  // the dialog stays
      std::string path;
      if (!CheckServerTabPath(typed, IsDialogChecked(dialog, kCtlLink), &path)) {
        ShowServerQueryErrors();
        FocusDialogControl(dialog, kCtlTabPath);
        return 0;
      }
      r->sqlMode = IsDialogChecked(dialog, kCtlSqlText);
      // Columns and conditions make the query afresh; a typed SELECT is used as typed.
      if (!r->sqlMode) CurrentServerQuery().haveText = false;
      std::string query;
      if (!ServerQueryText(&query)) {
        ShowServerQueryErrors();
        return 0;
      }
      r->table = r->tables[static_cast<std::size_t>(selected)];
      r->tabPath = path;
      r->query = query;
      r->link = IsDialogChecked(dialog, kCtlLink);
      r->cacheOn = IsDialogChecked(dialog, kCtlCache);
      r->autokey = IsDialogChecked(dialog, kCtlAutokey);
      r->versioned = IsDialogChecked(dialog, kCtlVersioned) && IsWinEnabled(GetDlgCtl(dialog, kCtlVersioned));
      if (!r->versioned) r->workspace.clear(), r->parent.clear();
      r->ok = true;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    default:
      break;
  }
  return 0;
}

bool ListServerTableChoices(DbmsConnection *c, std::vector<ServerTableChoice> *out) {
  std::vector<std::string> owners;
  if (!ListServerOwners(c, &owners)) return false;
  if (owners.empty()) owners.emplace_back();
  for (const std::string &owner : owners) {
    std::vector<std::string> tables;
    if (!ListServerTables(c, owner, &tables)) return false;
    for (const std::string &t : tables) out->push_back({owner, t, owner.empty() ? t : owner + "." + t});
  }
  return true;
}

// The statements the request means, run as typed: the table linked, or registered and
// opened live; then shown as File > Open shows a table.
int FinishServerTableOpen(const ServerOpenRequest &r) {
  char alias[kTableNameSize] = "";
  TableNameFromPath(r.tabPath.c_str(), alias);
  // A statement is one line.
  const std::string query = OneLineServerQuery(r.query);
  CurrentServerQuery().lastQuery = r.query;
  const std::string n = std::to_string(r.connection->number);
  // The key left to the server (Oracle only: elsewhere the box is not offered and says
  // nothing), and the workspace of a versioned table.
  const bool autokey = r.isOracle && r.autokey;
  const std::string versioned =
      r.versioned ? " Versioned On Workspace " + QuotedText(r.workspace.empty() ? kLiveWorkspace : r.workspace) +
                        " ParentWorkspace " + QuotedText(r.parent)
                  : "";
  std::string text;
  if (r.link) {
    text = "Server " + n + " Link Table " + QuotedText(query) + " Into " + alias + " File " + QuotedText(r.tabPath) +
           (autokey ? " Autokey On" : "") + versioned;
  } else {
    text = "Register Table " + QuotedText(r.table.table) + " Type ODBC Table " + QuotedText(query) +
           " Connection Handle " + n + (r.cacheOn ? "" : " Cache Off") + (autokey ? " Autokey On" : " Autokey Off") +
           (r.versioned ? versioned : " Versioned Off") + " Into " + QuotedText(r.tabPath);
    if (!RunStatementText(text.c_str(), 1)) return 0;
    text = "Open Table " + QuotedText(r.tabPath) + " As " + alias;
  }
  if (!RunStatementText(text.c_str(), 1)) return 0;
  // Shown as File > Open shows a table: a mappable one in a map, any other in a browser.
  TableRecord *opened = FindTable(alias);
  if (!opened) return RunStatementText(("Browse * From " + std::string(alias)).c_str(), 1);
  ShowOpenedTableInView(opened);
  return 1;
}

}  // namespace

bool CheckNewServerTablePath(const std::string &typed, std::string *path) {
  return CheckServerTabPath(typed, true, path);
}

int OpenServerTableCommand() {
  DbmsConnection *c = ChooseOrOpenServerConnection();
  if (!c) return 1;  // cancelled: nothing to open
  ServerOpenRequest r;
  r.connection = c;
  r.isOracle = StringsEqualNoCaseN(c->dbmsName, "Oracle", 6);
  if (!ListServerTableChoices(c, &r.tables)) {
    ReportErrors(1);
    return 0;
  }
  RunDialog(kDialogKindModal, kOpenServerTableDialog, kDialogStyle, OpenServerTableProc, &r);
  int result = 1;
  if (r.ok) {
    g_linkMode = r.link;
    g_cacheOn = r.cacheOn;
    if (r.isOracle) g_autokey = r.autokey;
    result = FinishServerTableOpen(r);
  }
  // The builder's choices belong to this command's connection, which may close after it.
  ReleaseServerQuery();
  return result;
}

}  // namespace cv
