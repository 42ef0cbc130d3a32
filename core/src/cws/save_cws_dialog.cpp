// The Save CWS Window dialog (template 7600): the map windows to save (a list where each
// click selects or deselects a window, as in a list of several selections) and the
// default map (combo 3, filled with the selected windows' titles). OK composes the Save
// CWS Window statement and runs it as typed. One map window needs no dialog; none is
// said (3490).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cws/cws_save.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "language/interpreter/statement_text.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kSaveCwsDialog = 7600;
enum Control : int { kCtlDefault = 3, kCtlList = 4, kCtlHelp = 5 };

struct SaveCwsDialog {
  const char *file = nullptr;
  std::vector<long> windows;
  std::vector<std::string> titles;
  std::vector<bool> chosen;
  int result = 0;
};

std::vector<int> ChosenIndexes(const SaveCwsDialog &d) {
  std::vector<int> out;
  for (std::size_t i = 0; i < d.chosen.size(); ++i)
    if (d.chosen[i]) out.push_back(static_cast<int>(i));
  return out;
}

// The titles go in one by one: a title may hold the ';' that separates the items of a
// combo's list text.
void FillDefaultCombo(FwObject dialog, const SaveCwsDialog &d) {
  FwObject combo = GetDlgCtl(dialog, kCtlDefault);
  ClearList(combo);
  for (int i : ChosenIndexes(d)) AddListItem(combo, -1, d.titles[static_cast<std::size_t>(i)].c_str());
}

void ShowChosen(FwObject dialog, const SaveCwsDialog &d) {
  FwObject list = GetDlgCtl(dialog, kCtlList);
  SetListSel(list, -1, 0);
  for (int i : ChosenIndexes(d)) SetListSel(list, i, 1);
}

int Compose(FwObject dialog, SaveCwsDialog *d) {
  const std::vector<int> chosen = ChosenIndexes(*d);
  if (chosen.empty()) return 0;
  char defaultTitle[256] = "";
  GetComboText(dialog, kCtlDefault, defaultTitle, sizeof defaultTitle);
  std::vector<const char *> titles;
  for (const std::string &t : d->titles) titles.push_back(t.c_str());
  std::string statement;
  if (!ComposeSaveCwsStatement(d->windows.data(), static_cast<int>(d->windows.size()), chosen.data(),
                               static_cast<int>(chosen.size()), defaultTitle, titles.data(), d->file, &statement)) {
    ReportErrors(0);
    return 0;
  }
  return RunStatementText(statement.c_str(), 1);
}

int SaveCwsProc(FwObject dialog, FwEvent *event) {
  auto *d = static_cast<SaveCwsDialog *>(GetWinData(dialog));
  if (!d) return 0;
  if (event->code == kFwEventCreate) {
    FwObject list = GetDlgCtl(dialog, kCtlList);
    for (const std::string &t : d->titles) AddListItem(list, -1, t.c_str());
    d->chosen.assign(d->windows.size(), false);
    CenterDialog(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
      if (ChosenIndexes(*d).empty()) {
        ShowMessage("%s", LoadResString(kMsgCwsNoSelection));
        return 0;
      }
      d->result = Compose(dialog, d);
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      d->result = 0;
      CloseDialogWindow(dialog);
      break;
    case kCtlList: {
      // A click selects or deselects its window, leaving the others as they were.
      const int clicked = GetListSelIndex(GetDlgCtl(dialog, kCtlList));
      if (clicked >= 0 && clicked < static_cast<int>(d->chosen.size()))
        d->chosen[static_cast<std::size_t>(clicked)] = !d->chosen[static_cast<std::size_t>(clicked)];
      ShowChosen(dialog, *d);
      FillDefaultCombo(dialog, *d);
      break;
    }
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

bool ComposeSaveCwsStatement(const long *windows, int count, const int *chosen, int chosenCount,
                             const char *defaultTitle, const char *const *titles, const char *file,
                             std::string *statement) {
  statement->clear();
  if (!windows || count <= 0 || !chosen || chosenCount <= 0) return false;
  std::string text = "Save CWS Window (";
  long defaultWindow = 0;
  bool found = false;
  for (int k = 0; k < chosenCount; ++k) {
    const int i = chosen[k];
    if (i < 0 || i >= count) return false;
    if (!found && defaultTitle && titles && titles[i] && std::strcmp(titles[i], defaultTitle) == 0) {
      defaultWindow = windows[i];
      found = true;
    }
    text += std::to_string(windows[i]) + ",";
  }
  text.pop_back();
  // No title matched: the first map window listed, chosen or not.
  if (!found) defaultWindow = windows[0];
  char quoted[kCwsStatementLimit + 8];
  if (!QuoteStatementLiteral(file ? file : "", quoted, sizeof quoted)) return false;
  text += ") Default " + std::to_string(defaultWindow) + " As " + quoted;
  // A statement the interpreter's line could not hold is refused whole, never cut.
  if (text.size() >= static_cast<std::size_t>(kCwsStatementLimit)) {
    PostError(4, kMsgCwsStatementTooLong, std::to_string(kCwsStatementLimit).c_str(), nullptr);
    return false;
  }
  *statement = text;
  return true;
}

int RunSaveCwsWindowDialog(const char *file) {
  SaveCwsDialog d;
  d.file = file;
  WindowCursor cursor;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    if (!GetMapRecord(w)) continue;
    char title[256] = "";
    GetWindowTitle(kWinMap, w, title, sizeof title);
    d.windows.push_back(static_cast<long>(w));
    d.titles.push_back(title);
  }
  // Nothing to choose: no map window is said, one is saved as the only and default map.
  if (d.windows.empty()) {
    ShowMessage("%s", LoadResString(kMsgCwsNoMapWindow));
    return 0;
  }
  if (d.windows.size() == 1) {
    const int only = 0;
    const char *title = d.titles[0].c_str();
    std::string statement;
    if (!ComposeSaveCwsStatement(d.windows.data(), 1, &only, 1, title, &title, file, &statement)) {
      ReportErrors(0);
      return 0;
    }
    return RunStatementText(statement.c_str(), 1);
  }
  RunDialog(kDialogKindModal, kSaveCwsDialog, kDialogStyle, SaveCwsProc, &d);
  return d.result;
}

}  // namespace cv
