// The Create Workspace and Remove Workspace menu commands (1804, 1805): the connection's
// workspaces in dialog 12040, each under its parent (indented, LIVE first when creating),
// and the chosen one's Server Create Workspace (with the name and description of dialog
// 12060, the chosen workspace as parent) or Server Remove Workspace statement run as typed.
// The dialog stays open for the next workspace until it is closed.
#include <string>
#include <utility>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "servers/versioning/versioned_tables.h"
#include "servers/versioning/versioning_messages.h"
#include "servers/versioning/workspace_operations.h"
#include "servers/versioning/workspace_tree.h"
#include "language/statements/statement_files.h"

namespace cv {

namespace {

// Shows the workspace tree as an indented list, acts on the selected line and reads the tree again
// after each statement, so the list follows the server. WorkspaceRecord ties the parts together:
// FillWorkspaces keeps its entries in the order of the list lines, and ActOnSelected uses the
// selected index to get back to the name. The tree is read through MakeWorkspaceOperations, while
// changes go out as statement text. WorkspaceTreeLines and AskNewWorkspace offer the same walk and
// the same name dialog to callers outside the menu commands.
constexpr long kCmdCreateWorkspace = 1804;
constexpr long kCmdRemoveWorkspace = 1805;
constexpr unsigned kWorkspaceDialog = 12040;
constexpr unsigned kNewWorkspaceDialog = 12060;
constexpr unsigned kResCreateTitle = 4518;
constexpr unsigned kResRemoveTitle = 4519;
constexpr unsigned kResCreatePrompt = 4543;
constexpr unsigned kResRemovePrompt = 4544;
constexpr unsigned kResCreateButton = 5014;
constexpr unsigned kResRemoveButton = 5002;
constexpr unsigned kResRemoveQuestion = 4538;  // ^0 the workspace
constexpr unsigned kResSelectWorkspace = 4545;
constexpr int kWsCtlList = 4;
constexpr int kWsCtlPrompt = 5;

struct WorkspaceRecord {
  bool create = true;
  DbmsConnection *c = nullptr;
  // The first of a pair is the real name, used in statements. The second starts as the parent but
  // is overwritten with the indented text before it is shown.
  std::vector<std::pair<std::string, std::string>> entries;  // workspace, parent, as listed
};

struct NewWorkspace {
  std::string name, description;
  bool ok = false;
};

// The tree as a list: each workspace under its parent, depth shown by indenting.
void AddChildren(WorkspaceRecord *r, const std::vector<std::pair<std::string, std::string>> &all,
                 const std::string &parent, int depth) {
  // Ends the recursion if the tree loops, as when a workspace is given as its own parent. Levels
  // deeper than this are not listed.
  if (depth > 64) return;
  for (const auto &e : all) {
    // Only workspaces that can be reached from the starting parent are listed; one whose parent is
    // unknown does not appear.
    if (e.second != parent) continue;
    r->entries.push_back(e);
    // Changes the copy only, since the parent in all is still needed for comparing. At depth 2 the
    // name roads is shown after four spaces.
    r->entries.back().second = std::string(static_cast<std::size_t>(depth) * 2, ' ') + e.first;  // shown text
    // Going down before the next sibling puts children right below their parent: A with child A1,
    // then B, is listed as A, A1, B.
    AddChildren(r, all, e.first, depth + 1);
  }
}

void FillWorkspaces(FwObject dialog, WorkspaceRecord *r) {
  r->entries.clear();
  std::vector<std::pair<std::string, std::string>> all;
  if (auto ops = MakeWorkspaceOperations(r->c)) ops->ReadWorkspaceTree(&all);
  // The live workspace can be a parent but is not offered for removal. When removing, the first
  // level therefore starts without an indent.
  if (r->create) r->entries.emplace_back(kLiveWorkspace, kLiveWorkspace);
  AddChildren(r, all, kLiveWorkspace, r->create ? 1 : 0);
  FwObject list = GetControlWindow(dialog, kWsCtlList);
  ClearList(list);
  for (const auto &e : r->entries) AddListItem(list, -1, e.second.c_str());
  // Creating starts with the live workspace selected as parent, also after each refill. Nothing is
  // preselected for removal, so the user has to pick a workspace.
  if (r->create && !r->entries.empty()) SetListSel(list, 0, 1);
  EnableWin(GetControlWindow(dialog, 1), r->entries.empty() ? 0 : 1);
}

// Doubles inner quotes so that the statement reads the text back unchanged: Old "A" becomes "Old
// ""A""".
std::string Literal(const std::string &text) {
  std::string q = "\"";
  for (char ch : text) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return q + "\"";
}

// Control 4 is the name and 5 the description. Button 1 is off until a name is typed and is tested
// for a name again when pressed, so ok implies a name that is not empty.
int NewWorkspaceProc(FwObject dialog, FwEvent *event) {
  auto *n = static_cast<NewWorkspace *>(GetWinData(dialog));
  if (!n) return 0;
  if (event->code == kFwEventCreate) {
    LimitDialogText(dialog, 4, static_cast<int>(kWorkspaceNameLimit));
    // One less than the description buffer below, which leaves room for the closing zero.
    LimitDialogText(dialog, 5, 1023);
    EnableWin(GetControlWindow(dialog, 1), 0);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  char name[64] = "", description[1024] = "";
  GetDialogText(dialog, 4, name, sizeof name);
  if (event->param == 4) {
    EnableWin(GetControlWindow(dialog, 1), name[0] ? 1 : 0);
  } else if (event->param == 1 && name[0]) {
    GetDialogText(dialog, 5, description, sizeof description);
    n->name = name;
    n->description = description;
    n->ok = true;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

// Each early return leaves the list as it is, because no statement has been run. Once one has been
// run the list is refilled, whether the statement succeeded or not.
void ActOnSelected(FwObject dialog, WorkspaceRecord *r) {
  const int at = GetListSelIndex(GetControlWindow(dialog, kWsCtlList));
  // A negative index means that no line is selected.
  if (at < 0 || at >= static_cast<int>(r->entries.size())) {
    ShowMessage("%s", LoadResString(kResSelectWorkspace));
    return;
  }
  const std::string workspace = r->entries[static_cast<std::size_t>(at)].first;
  const std::string number = std::to_string(r->c->number);
  if (r->create) {
    NewWorkspace n;
    RunDialog(kDialogKindModal, kNewWorkspaceDialog, kDialogStyle, NewWorkspaceProc, &n);
    if (!n.ok) return;
    // All clauses are written even when the description is empty, for example: Server 1 Create
    // Workspace "W1" Description "" Parent "W0".
    RunStatementText(("Server " + number + " Create Workspace " + Literal(n.name) + " Description " +
                      Literal(n.description) + " Parent " + Literal(workspace))
                         .c_str(),
                     1);
  } else {
    auto ops = MakeWorkspaceOperations(r->c);
    // Tested before the question is asked, so the user does not confirm a removal that is then
    // refused.
    if (ops && ops->WorkspaceHasChildren(workspace)) {
      ShowMessage("%s", LoadResString(kMsgWorkspaceHasChildrenBox));
      return;
    }
    // The Remove Workspace statement makes this test too; here it gives a message box before
    // anything is run.
    if (IsWorkspaceInUse(r->c, workspace)) {
      ShowMessage("%s", ExpandResText(kMsgWorkspaceInUse, {workspace}).c_str());
      return;
    }
    if (ShowButtonMessage("Delete", "Cancel", nullptr, "%s",
                          ExpandResText(kResRemoveQuestion, {workspace}).c_str()) != 0)
      return;
    RunStatementText(("Server " + number + " Remove Workspace " + Literal(workspace)).c_str(), 1);
  }
  FillWorkspaces(dialog, r);
}

// Button 1 acts and leaves the dialog open, and only button 2 closes it.
int WorkspaceProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<WorkspaceRecord *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogTitle(dialog, LoadResString(r->create ? kResCreateTitle : kResRemoveTitle));
    SetDialogText(dialog, 1, LoadResString(r->create ? kResCreateButton : kResRemoveButton));
    SetDialogText(dialog, kWsCtlPrompt, LoadResString(r->create ? kResCreatePrompt : kResRemovePrompt));
    FillWorkspaces(dialog, r);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) ActOnSelected(dialog, r);
  else if (event->param == 2) CloseDialogWindow(dialog);
  return 0;
}

// Returns 1 even if no connection was chosen, because the command was still handled here. Other
// ids are passed on with kMenuCommandNotMine.
int WorkspaceDialogCommand(long id) {
  if (id != kCmdCreateWorkspace && id != kCmdRemoveWorkspace) return kMenuCommandNotMine;
  WorkspaceRecord r;
  r.create = id == kCmdCreateWorkspace;
  r.c = ChooseVersioningConnection();
  if (!r.c) return 1;
  RunDialog(kDialogKindModal, kWorkspaceDialog, kDialogStyle, WorkspaceProc, &r);
  return 1;
}

}  // namespace

// Makes the same walk as AddChildren but keeps the real parent beside the shown text. The live
// line has an empty parent, and leaving it out moves the first level to the left edge.
std::vector<WorkspaceLine> WorkspaceTreeLines(DbmsConnection *c, bool withLive) {
  std::vector<std::pair<std::string, std::string>> all;
  if (auto ops = MakeWorkspaceOperations(c)) ops->ReadWorkspaceTree(&all);
  std::vector<WorkspaceLine> lines;
  if (withLive) lines.push_back({kLiveWorkspace, "", kLiveWorkspace});
  // A local struct, since its method has to call itself. It only refers to all and lines, so it
  // must not outlive this function.
  struct Walk {
    const std::vector<std::pair<std::string, std::string>> &all;
    std::vector<WorkspaceLine> &lines;
    void Under(const std::string &parent, int depth) {
      if (depth > 64) return;
      for (const auto &e : all) {
        if (e.second != parent) continue;
        lines.push_back({e.first, e.second, std::string(static_cast<std::size_t>(depth) * 2, ' ') + e.first});
        Under(e.first, depth + 1);
      }
    }
  } walk{all, lines};
  walk.Under(kLiveWorkspace, withLive ? 1 : 0);
  return lines;
}

// On cancel it returns false and leaves both outputs untouched. The name is not empty on success,
// but the description may be.
bool AskNewWorkspace(std::string *name, std::string *description) {
  NewWorkspace n;
  RunDialog(kDialogKindModal, kNewWorkspaceDialog, kDialogStyle, NewWorkspaceProc, &n);
  if (!n.ok) return false;
  *name = n.name;
  *description = n.description;
  return true;
}

void InstallWorkspaceDialogCommands() { AddMenuCommandHandler(WorkspaceDialogCommand); }

}  // namespace cv
