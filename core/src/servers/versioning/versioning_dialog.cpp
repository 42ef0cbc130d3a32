// The Versioning On and Off menu commands (1806, 1807): a versioning connection chosen, the
// tables to switch chosen in dialog 12000 (those not versioned yet to switch on, with the
// history to keep; the versioned ones to switch off, forced or not), and one Server
// Versioning statement run for each, as typed.
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "servers/versioning/versioning_messages.h"
#include "servers/versioning/workspace_manager_texts.h"
#include "servers/versioning/workspace_operations.h"
#include "language/statements/statement_files.h"

namespace cv {

namespace {

// Turns a menu id into a filled record, runs the dialog over it, and turns the chosen tables into
// statement text for RunStatementText, so the switching itself is left to the statement code. The
// record lives in RunVersioningCommand and is the only state shared with the dialog procedure,
// which reads the offered tables at creation and writes the choices back when button 1 is pressed.
// The connection is settled before a table list is read, and the statements then name it by its
// number. The menu ids reach this code once InstallVersioningDialogCommands has run.
constexpr long kCmdVersioningOn = 1806;
constexpr long kCmdVersioningOff = 1807;
constexpr unsigned kVersioningDialog = 12000;
constexpr unsigned kResEnableTitle = 4520;
constexpr unsigned kResDisableTitle = 4521;
constexpr unsigned kResEnableButton = 4533;
constexpr unsigned kResDisableButton = 4534;
constexpr unsigned kResEnablePrompt = 4541;
constexpr unsigned kResDisablePrompt = 4542;
constexpr unsigned kResHistoryNone = 5200;
constexpr unsigned kResHistoryOverwrite = 4522;
constexpr unsigned kResHistoryNoOverwrite = 4523;
constexpr unsigned kResForceQuestion = 4539;  // ^0 the table
constexpr int kVerCtlTables = 4;
constexpr int kVerCtlPrompt = 5;
constexpr int kVerCtlForce = 6;
constexpr int kVerCtlHistory = 7;
constexpr int kVerCtlHistoryLabel = 8;

// The fields below tables are the dialog's answer. ok stays false unless button 1 is pressed with
// a table selected, so closing the dialog any other way runs no statement.
struct VersioningRecord {
  bool enable = true;
  std::vector<std::string> tables;    // offered
  std::vector<std::string> chosen;
  // Position in the history list, and also the number written after History in the statement: the
  // second entry gives History 1.
  int history = 0;
  bool force = false;
  bool ok = false;
};

// Runs at creation and again on each event of the table list, so button 1 is usable only while at
// least one table is selected.
void EnableOk(FwObject dialog) {
  EnableWin(GetControlWindow(dialog, 1), CountSelectedListItems(GetControlWindow(dialog, kVerCtlTables)) > 0 ? 1 : 0);
}

int VersioningProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<VersioningRecord *>(GetWinData(dialog));
  if (!r) return 0;
  FwObject list = GetControlWindow(dialog, kVerCtlTables);
  if (event->code == kFwEventCreate) {
    SetDialogTitle(dialog, LoadResString(r->enable ? kResEnableTitle : kResDisableTitle));
    SetDialogText(dialog, 1, LoadResString(r->enable ? kResEnableButton : kResDisableButton));
    SetDialogText(dialog, kVerCtlPrompt, LoadResString(r->enable ? kResEnablePrompt : kResDisablePrompt));
    ClearList(list);
    for (const std::string &t : r->tables) AddListItem(list, -1, t.c_str());
    FwObject history = GetControlWindow(dialog, kVerCtlHistory);
    ClearList(history);
    // The order matters: the selected position is sent as the history number, so moving an entry
    // here changes what the statement asks for.
    for (unsigned id : {kResHistoryNone, kResHistoryOverwrite, kResHistoryNoOverwrite})
      AddListItem(history, -1, LoadResString(id));
    SetListSel(history, 0, 1);
    ShowDialogControl(dialog, kVerCtlForce, r->enable ? 0 : 1);
    ShowDialogControl(dialog, kVerCtlHistory, r->enable ? 1 : 0);
    ShowDialogControl(dialog, kVerCtlHistoryLabel, r->enable ? 1 : 0);
    EnableOk(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == kVerCtlTables) {
    EnableOk(dialog);
  } else if (event->param == 1) {
    // Rebuilt from the list on each press, so nothing from an earlier press is kept.
    r->chosen.clear();
    for (int i = 0; i < CountListItems(list); ++i) {
      if (!IsListItemSelected(list, i)) continue;
      char name[256] = "";
      GetListItemText(list, i, name, sizeof name);
      r->chosen.push_back(name);
    }
    // Leaves the dialog open with ok still false if the press arrives with no selection.
    if (r->chosen.empty()) return 0;
    r->history = GetListSelIndex(GetControlWindow(dialog, kVerCtlHistory));
    // A negative index means no entry is selected, which counts as the first one.
    if (r->history < 0) r->history = 0;
    // The force box is hidden when switching on, so its state counts only when switching off.
    r->force = !r->enable && IsCtlChecked(GetControlWindow(dialog, kVerCtlForce));
    r->ok = true;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

// The schema (PostgreSQL) or user (Oracle) whose tables are offered.
std::string DefaultOwner(DbmsConnection *c) {
  // An Oracle user's own schema bears the user's name, so no query is needed. On PostgreSQL the
  // current schema depends on the session's search path, so the server is asked; the result is
  // empty if that yields no row.
  if (VersioningServerOf(c) != VersioningServer::kPostgres) return c->userName;
  std::string owner;
  if (ServerStatement *s = ServerExecute(c, "SELECT current_schema()")) {
    Value v{};
    if (ServerFetch(c, s, -1) && !IsStatementAtEnd(s) && GetFetchedColumnValue(c, s, &v, 1)) {
      char text[256] = "";
      ValueToText(&v, text, sizeof text, -1);
      owner = text;
    }
    FreeValue(&v);
    ServerCloseStatement(c, s);
  }
  return owner;
}

// Returns 0 when a table list cannot be read or a statement fails, and 1 otherwise. Choosing no
// connection or closing the dialog also counts as 1.
int RunVersioningCommand(bool enable) {
  DbmsConnection *c = ChooseVersioningConnection();
  if (!c) return 1;
  auto ops = MakeWorkspaceOperations(c);
  VersioningRecord r;
  r.enable = enable;
  std::vector<std::string> versioned;
  if (!ops->VersionedTables(&versioned)) return 0;
  if (enable) {
    std::vector<std::string> all;
    if (!ListServerTables(c, DefaultOwner(c), &all)) return 0;
    for (const std::string &t : all) {
      // Leaves out the tables that versioning keeps for itself. The 11 is the length of the
      // prefix, compared without regard to case, so Corvane_WM_x is skipped too.
      bool skip = IsWorkspaceManagerTableName(t) || StringsEqualNoCaseN(t.c_str(), "corvane_wm_", 11);
      // This comparison is exact, so the two lists must spell a table's name in the same case.
      for (const std::string &v : versioned) skip = skip || v == t;
      if (!skip) r.tables.push_back(t);
    }
  } else {
    r.tables = versioned;
  }
  RunDialog(kDialogKindModal, kVersioningDialog, kDialogStyle, VersioningProc, &r);
  if (!r.ok) return 1;
  int result = 1;
  for (const std::string &table : r.chosen) {
    std::string quoted = "\"";
    // A quote inside the name is doubled so that it does not end the literal: a"b is sent as
    // "a""b".
    for (char ch : table) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    quoted += "\"";
    std::string text = "Server " + std::to_string(c->number);
    if (enable) {
      text += " Versioning ON History " + std::to_string(r.history) + " Table " + quoted;
    } else {
      // Forcing discards the rows changed in workspaces: asked first, table by table.
      if (r.force && ShowButtonMessage("OK", "Cancel", nullptr, "%s",
                                       ExpandResText(kResForceQuestion, {table}).c_str()) != 0)
        continue;
      // Reached when not forcing or when the question was confirmed; a refusal skips that one
      // table only. A forced table roads on connection 2 gives: Server 2 Versioning OFF Force ON
      // Table "roads".
      text += std::string(" Versioning OFF Force ") + (r.force ? "ON" : "OFF") + " Table " + quoted;
    }
    // A failure is remembered but does not end the loop, so the remaining tables are still tried.
    if (!RunStatementText(text.c_str(), 1)) result = 0;
  }
  return result;
}

int VersioningDialogCommand(long id) {
  if (id == kCmdVersioningOn) return RunVersioningCommand(true);
  if (id == kCmdVersioningOff) return RunVersioningCommand(false);
  return kMenuCommandNotMine;
}

}  // namespace

// Null means there is nothing to work on, either because no connection qualifies or because none
// was chosen. A single candidate is taken without asking.
DbmsConnection *ChooseVersioningConnection() {
  std::vector<DbmsConnection *> list;
  if (DbmsLayer *layer = GetDbmsLayer())
    for (DbmsConnection *c = layer->connections; c; c = c->next)
      if (!c->isSecondOfPair && IsVersioningConnection(c)) list.push_back(c);
  if (list.empty()) {
    ShowMessage("%s", LoadResString(kMsgNoVersioningConnection));
    return nullptr;
  }
  if (list.size() == 1) return list[0];
  DbmsConnection *c = RunChooseConnectionDialog();
  // The dialog is not given the filtered list, so its answer is tested again here.
  if (c && !IsVersioningConnection(c)) {
    PostError(4, kMsgNotVersioningConnection, std::to_string(c->number).c_str(), nullptr);
    return nullptr;
  }
  return c;
}

void InstallVersioningDialogCommands() { AddMenuCommandHandler(VersioningDialogCommand); }

}  // namespace cv
