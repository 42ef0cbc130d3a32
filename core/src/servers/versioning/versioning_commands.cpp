// The menu commands of versioned tables that are built: Merge (1808) and Refresh (1809) a
// versioned linked or live table through its options dialog (12160, 12170), and Show the Current
// Workspace (1810). Each composes the Server statement the user's choices mean and runs it
// as typed. Versioning On/Off (1806, 1807) and the workspace commands (1804, 1805) are in
// versioning_dialog.cpp and workspace_dialog.cpp.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "servers/versioning/versioned_tables.h"
#include "servers/versioning/versioning_messages.h"
#include "servers/versioning/workspace_operations.h"
#include "language/statements/statement_files.h"
#include "dialogs/table_lists.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"

namespace cv {

namespace {

constexpr long kCmdMergeWorkspace = 1808;
constexpr long kCmdRefreshWorkspace = 1809;
constexpr long kCmdShowWorkspace = 1810;
constexpr unsigned kVersionedChooser = 12190;
constexpr unsigned kMergeDialog = 12160;
constexpr unsigned kRefreshDialog = 12170;
constexpr unsigned kResCurrentWorkspace = 4509;  // ^0 the workspace

// The options of the two dialogs: 0 Interactive, 1 StopOnConflict, 2 RevertToBase,
// 3 UseCurrent, 4 UseParent. The last choice carries over to the next dialog.
int g_option = 1;
const char *const kOptionWords[] = {"Interactive", "Automatic StopOnConflict", "Automatic RevertToBase",
                                    "Automatic UseCurrent", "Automatic UseParent"};

struct OptionsRecord {
  bool merge = true;
  std::string table, workspace, parent, where;
  bool interactiveAllowed = true;
  bool removeDataAllowed = true;
  bool removeData = false;
  int option = 1;
  bool ok = false;
};

// Control ids: merge radios 11 Interactive, 12 StopOnConflict, 13 Automatic and its
// sub-group 14 UseCurrent, 15 UseParent, 16 RevertToBase; refresh one lower.
int Ctl(const OptionsRecord *r, int mergeId) { return r->merge ? mergeId : mergeId - 1; }

void EnableAutomaticGroup(FwObject dialog, const OptionsRecord *r) {
  const bool automatic = IsCtlChecked(GetControlWindow(dialog, Ctl(r, 13))) != 0;
  for (int id = 14; id <= 16; ++id) EnableWin(GetControlWindow(dialog, Ctl(r, id)), automatic ? 1 : 0);
}

int OptionsProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<OptionsRecord *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, 4, r->table.c_str());
    SetDialogText(dialog, 5, r->workspace.c_str());
    SetDialogText(dialog, 6, r->parent.c_str());
    LimitDialogText(dialog, 9, 2048);
    int option = r->option;
    if (!r->interactiveAllowed && option == 0) option = 1;
    EnableWin(GetControlWindow(dialog, Ctl(r, 11)), r->interactiveAllowed ? 1 : 0);
    CheckRadioInGroup(dialog, option == 0 ? Ctl(r, 11) : option == 1 ? Ctl(r, 12) : Ctl(r, 13), Ctl(r, 11),
                      Ctl(r, 13));
    CheckRadioInGroup(dialog, option == 4 ? Ctl(r, 15) : option == 2 ? Ctl(r, 16) : Ctl(r, 14), Ctl(r, 14),
                      Ctl(r, 16));
    EnableAutomaticGroup(dialog, r);
    if (r->merge) EnableWin(GetControlWindow(dialog, 10), r->removeDataAllowed ? 1 : 0);
    FocusDialogControl(dialog, 9);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  if (id >= Ctl(r, 11) && id <= Ctl(r, 13)) {
    EnableAutomaticGroup(dialog, r);
  } else if (id == 1) {
    char where[2049] = "";
    GetDialogText(dialog, 9, where, sizeof where);
    r->where = where;
    if (IsCtlChecked(GetControlWindow(dialog, Ctl(r, 11)))) r->option = 0;
    else if (IsCtlChecked(GetControlWindow(dialog, Ctl(r, 12)))) r->option = 1;
    else if (IsCtlChecked(GetControlWindow(dialog, Ctl(r, 15)))) r->option = 4;
    else if (IsCtlChecked(GetControlWindow(dialog, Ctl(r, 16)))) r->option = 2;
    else r->option = 3;
    r->removeData = r->merge && IsCtlChecked(GetControlWindow(dialog, 10)) != 0;
    r->ok = true;
    CloseDialogWindow(dialog);
  } else if (id == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

// A text as a Lexaform string literal.
std::string LexaformString(const std::string &text) {
  std::string r = "\"";
  for (char ch : text) {
    r += ch;
    if (ch == '"') r += '"';
  }
  return r + "\"";
}

std::uint16_t VersionedLinkedTable(const DialogTableInfo *info) {
  if (!(info->dbmsLinked || info->liveDbms) || info->storageClass != 0) return 0;
  TableRecord *t = FindTable(info->name);
  if (!t || t->memberCount < 1 || !t->members[0] || t->members[0]->editStore) return 0;
  return ReadTableWorkspace(t).versioned ? 1 : 0;
}

int RunWorkspaceCommand(bool merge) {
  char *names = nullptr;
  if (!ChooseTable(kVersionedChooser, VersionedLinkedTable, &names, 0) || !names) {
    std::free(names);
    return 1;  // nothing chosen: nothing to do
  }
  int result = 1;
  for (const char *name = names; *name; name += std::strlen(name) + 1) {
    TableRecord *t = FindTable(name);
    if (!t) continue;
    const TableWorkspace w = ReadTableWorkspace(t);
    OptionsRecord r;
    r.merge = merge;
    r.table = name;
    r.workspace = w.workspace.empty() ? kLiveWorkspace : w.workspace;
    r.parent = w.parent;
    r.option = g_option;
    bool mine = false;
    DbmsConnection *c = OpenLinkedTableConnection(t, &mine);
    if (!c) {
      PostError(4, kMsgLinkNotSaveable, name, "");
      result = 0;
      break;
    }
    if (auto ops = MakeWorkspaceOperations(c)) {
      r.interactiveAllowed = ops->CanResolveInteractively();
      // Removing the workspace's data would take it from under its child workspaces.
      SavedErrors saved{};
      SaveErrors(&saved);
      r.removeDataAllowed = !ops->WorkspaceHasChildren(r.workspace);
      RestoreErrors(&saved);
    }
    if (mine) DisconnectServer(c, false);
    RunDialog(kDialogKindModal, merge ? kMergeDialog : kRefreshDialog, kDialogStyle, OptionsProc, &r);
    if (!r.ok) continue;
    g_option = r.option;
    std::string text = std::string("Server Workspace ") + (merge ? "Merge" : "Refresh") + " Table " + LexaformString(name);
    if (!r.where.empty()) text += " Where " + LexaformString(r.where);
    if (merge) text += r.removeData ? " RemoveData ON" : " RemoveData OFF";
    text += std::string(" ") + kOptionWords[r.option];
    if (!RunStatementText(text.c_str(), 1)) result = 0;
  }
  std::free(names);
  return result;
}

int ShowCurrentWorkspace() {
  DbmsConnection *c = ChooseVersioningConnection();
  if (!c) return 1;
  std::string name;
  if (!MakeWorkspaceOperations(c)->GetWorkspace(&name)) return 0;
  ShowMessage("%s", ExpandResText(kResCurrentWorkspace, {name}).c_str());
  return 1;
}

int VersioningMenuCommand(long id) {
  if (id == kCmdMergeWorkspace) return RunWorkspaceCommand(true);
  if (id == kCmdRefreshWorkspace) return RunWorkspaceCommand(false);
  if (id == kCmdShowWorkspace) return ShowCurrentWorkspace();
  return kMenuCommandNotMine;
}

}  // namespace

void InstallVersioningDialogCommands();
void InstallWorkspaceDialogCommands();

namespace {

// A linked or live table of a versioned server table (its link metadata says so): the
// menu refresh enables Merge and Refresh by it.
int IsVersionedLinkStorage(const TableStorage *storage) {
  return storage && ReadMetadataWorkspace(storage->metadata).versioned ? 1 : 0;
}

}  // namespace

void InstallVersioningCommands() {
  TablePredicateHooks predicates = GetTablePredicateHooks();
  predicates.isVersionedLink = IsVersionedLinkStorage;
  SetTablePredicateHooks(predicates);
  AddMenuCommandHandler(VersioningMenuCommand);
  InstallVersioningDialogCommands();
  InstallWorkspaceDialogCommands();
}

}  // namespace cv
