// Opening a server table (File > Open of a database table, menu command 116): the user
// chooses an open connection (7245; a new one through 7231 when none is open), then in
// dialog 7001 a table of its owners, the .TAB file, and whether the table is linked (a
// copy kept in the file, Server Link Table) or live (rows read on demand, Register Table
// ... Type ODBC, then Open Table). The statements the choices mean run as typed, and the
// table opens in a browser.
#include <string>
#include <vector>

#include "dialog_controls.h"
#include "dialog_runner.h"
#include "error_stack.h"
#include "interpreter.h"
#include "mbstring.h"
#include "open_tables.h"
#include "paths.h"
#include "platform/framework/fw_dialogs.h"
#include "server_layer.h"
#include "statement_files.h"
#include "vfile.h"

namespace cv {

namespace {

constexpr unsigned kOpenServerTableDialog = 7001;
constexpr int kCtlTables = 70;
constexpr int kCtlTabPath = 50;
constexpr int kCtlLink = 57;
constexpr int kCtlLive = 58;

struct OpenRequest {
  std::vector<std::string> tables;  // "owner.table" or "table", unquoted
  std::string table;
  std::string tabPath;
  bool link = false;
  bool ok = false;
};

// The choice persists between runs, as the user left it.
bool g_linkMode = false;

std::string QuotedText(const std::string &text) {
  std::string out = "\"";
  for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

// The server's name of a table: each part between double quotes.
std::string ServerTableName(const std::string &table) {
  std::string out, part;
  for (std::size_t at = 0; at <= table.size(); ++at) {
    if (at == table.size() || table[at] == '.') {
      std::string quoted = "\"";
      for (char ch : part) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      out += (out.empty() ? "" : ".") + quoted + "\"";
      part.clear();
    } else {
      part += table[at];
    }
  }
  return out;
}

// The default file of a table: its name with .TAB in the current folder.
std::string DefaultTabPath(const std::string &table) {
  std::string name = table.substr(table.rfind('.') == std::string::npos ? 0 : table.rfind('.') + 1);
  char alias[kTableNameSize];
  strcpyn(alias, name.c_str(), sizeof alias);
  MakeValidColumnName(alias, nullptr);
  return std::string(alias) + ".TAB";
}

int OpenTableProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<OpenRequest *>(GetWinData(dialog));
  if (!r) return 0;
  FwObject list = GetDlgCtl(dialog, kCtlTables);
  if (event->code == kFwEventCreate) {
    for (const std::string &t : r->tables) AddListItem(list, -1, t.c_str());
    if (!r->tables.empty()) {
      SetListSel(list, 0, 1);
      SetDialogText(dialog, kCtlTabPath, DefaultTabPath(r->tables[0]).c_str());
    }
    CheckRadioInGroup(dialog, g_linkMode ? kCtlLink : kCtlLive, kCtlLink, kCtlLive);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int selected = GetListSelIndex(list);
  if (event->param == kCtlTables && selected >= 0 && selected < static_cast<int>(r->tables.size())) {
    SetDialogText(dialog, kCtlTabPath, DefaultTabPath(r->tables[static_cast<std::size_t>(selected)]).c_str());
  } else if (event->param == 1) {
    char path[kMaxPath] = "";
    GetDialogText(dialog, kCtlTabPath, path, sizeof path);
    if (selected < 0 || selected >= static_cast<int>(r->tables.size()) || !path[0]) return 0;  // the dialog stays
    r->table = r->tables[static_cast<std::size_t>(selected)];
    r->tabPath = path;
    r->link = IsCtlChecked(GetDlgCtl(dialog, kCtlLink)) != 0;
    r->ok = true;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

bool ListTables(DbmsConnection *c, std::vector<std::string> *out) {
  std::vector<std::string> owners;
  if (!ListServerOwners(c, &owners)) return false;
  if (owners.empty()) owners.emplace_back();
  for (const std::string &owner : owners) {
    std::vector<std::string> tables;
    if (!ListServerTables(c, owner, &tables)) return false;
    for (const std::string &t : tables) out->push_back(owner.empty() ? t : owner + "." + t);
  }
  return true;
}

}  // namespace

int OpenServerTableCommand() {
  DbmsLayer *layer = GetDbmsLayer();
  DbmsConnection *c = layer && layer->connections ? RunChooseConnectionDialog() : OpenServerConnectionDialog();
  if (!c) return 1;  // cancelled: nothing to open
  OpenRequest r;
  if (!ListTables(c, &r.tables)) {
    ReportErrors(1);
    return 0;
  }
  RunDialog(kDialogKindModal, kOpenServerTableDialog, kDialogStyle, OpenTableProc, &r);
  if (!r.ok) return 1;
  g_linkMode = r.link;
  char alias[kTableNameSize] = "";
  TableNameFromPath(r.tabPath.c_str(), alias);
  const std::string query = "SELECT * FROM " + ServerTableName(r.table);
  const std::string n = std::to_string(c->number);
  std::string text;
  if (r.link) {
    text = "Server " + n + " Link Table " + QuotedText(query) + " Into " + alias + " File " + QuotedText(r.tabPath);
  } else {
    text = "Register Table " + QuotedText(r.table) + " Type ODBC Table " + QuotedText(query) + " Connection Handle " +
           n + " Into " + QuotedText(r.tabPath);
    if (!RunStatementText(text.c_str(), 1)) return 0;
    text = "Open Table " + QuotedText(r.tabPath) + " As " + alias;
  }
  if (!RunStatementText(text.c_str(), 1)) return 0;
  return RunStatementText(("Browse * From " + std::string(alias)).c_str(), 1);
}

}  // namespace cv
