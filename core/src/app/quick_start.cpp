// The Quick Start dialog of the start: restore the previous run's exit workspace, open
// the last workspace, or pick a workspace or a table to open. The choice is carried out
// after the dialog has closed; Cancel opens nothing.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "dialogs/help.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "app/startup_documents.h"
#include "language/statements/statement_files.h"
#include "tables/deferred_statements.h"
#include "platform/framework/framework.h"

namespace cv {

namespace {

constexpr unsigned kQuickStartDialog = 6120;
// A copy of the record from the latest run of the dialog, handed out by LastQuickStartRecord.
QuickStartRecord g_last;

// Choices 4 and 5 already have a path to open; 6 and 7 must first ask for a file.
bool OpensAtOnce(int choice) { return choice == 4 || choice == 5; }

// Sets all four buttons on each call, so exactly one of 4 to 7 ends up checked. A `previous` of 0
// stands for no earlier choice and forces the OK text to be set; after that it changes only
// between the two groups: 4 to 5 leaves it alone, 5 to 6 replaces it.
void ShowChoice(FwObject dialog, QuickStartRecord *rec, int previous) {
  for (int id = 4; id <= 7; ++id) SetCtlChecked(GetDlgCtl(dialog, id), id == rec->choice ? 1 : 0);
  // The OK button tells whether the choice opens at once or leads to a file dialog.
  if (previous == 0 || OpensAtOnce(previous) != OpensAtOnce(rec->choice)) {
    unsigned text = OpensAtOnce(rec->choice) ? 5000u : static_cast<unsigned>(kTextQuickStartOpenButton);
    if (ResStringExists(text)) SetWinText(GetDlgCtl(dialog, 1), LoadResString(text));
  }
}

// The create event settles the first choice in two steps: 4 when the exit workspace still exists,
// else 5 if there is a last workspace, else 6. Later commands only change the record;
// RunQuickStartDialog acts on it once the dialog has closed.
int QuickStartDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<QuickStartRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    const char *exitWorkspace = GetExitWorkspacePath();
    if (exitWorkspace[0] && FileExistsAsKind(exitWorkspace, kKindWorkspace)) {
      rec->choice = 4;
    } else {
      EnableWin(GetDlgCtl(dialog, 4), 0);
      rec->choice = 5;
    }
    if (!rec->lastWorkspace[0]) {
      if (ResStringExists(kTextQuickStartNoWorkspace))
        SetWinText(GetDlgCtl(dialog, 8), LoadResString(kTextQuickStartNoWorkspace));
      EnableWin(GetDlgCtl(dialog, 8), 0);
      EnableWin(GetDlgCtl(dialog, 5), 0);
      if (rec->choice != 4) rec->choice = 6;
    } else {
      char folder[kFilePathSize], name[kFilePathSize];
      // Works on a copy, because rec->lastWorkspace must keep the full path that is opened later;
      // the control shows the name alone.
      std::snprintf(folder, sizeof folder, "%s", rec->lastWorkspace);
      SplitFileName(folder, name);
      SetWinText(GetDlgCtl(dialog, 8), name);
      if (rec->choice != 4) rec->choice = 5;
    }
    ShowChoice(dialog, rec, 0);
  } else if (event->code == kFwEventCommand) {
    int id = event->param;
    if (id == 1) {
      rec->result = 1;
      CloseDialogWindow(dialog);
    } else if (id == 2) {
      // Cancel leaves `result` as it was, which is how the caller tells it from OK.
      CloseDialogWindow(dialog);
    } else if (id >= 4 && id <= 7) {
      // Saved before the overwrite, since ShowChoice compares the old choice with the new one.
      int previous = rec->choice;
      rec->choice = static_cast<std::int16_t>(id);
      ShowChoice(dialog, rec, previous);
    } else if (id == 9) {
      ShowHelpById(1, kQuickStartDialog);
    }
  }
  return 0;
}

}  // namespace

const QuickStartRecord &LastQuickStartRecord() { return g_last; }

int RunQuickStartDialog() {
  QuickStartRecord rec;
  unsigned char last[260] = {};
  GetPreference(last, kPrefLastWorkspace, 0, 256);
  std::memcpy(rec.lastWorkspace, last, 256);
  // The 256 bytes copied may hold no terminator, so a path keeps at most 255 characters.
  rec.lastWorkspace[255] = 0;
  // With no stored workspace, one named by a resource text in the program folder takes its place,
  // provided that file exists and its path fits the record with its terminator.
  if (!rec.lastWorkspace[0]) {
    char folder[1024] = {};
    if (GetFolderPath(kFolderProgram, folder, sizeof folder) && ResStringExists(kTextQuickStartWorkspace)) {
      std::string base = folder;
      if (base.back() != '/') base += '/';
      base += LoadResString(kTextQuickStartWorkspace);
      char path[1100];
      SetKindExtensionSized(path, sizeof path, base.c_str(), kKindWorkspace);
      if (std::strlen(path) < sizeof rec.lastWorkspace && FileExistsAsKind(path, kKindWorkspace))
        std::memcpy(rec.lastWorkspace, path, std::strlen(path) + 1);
    }
  }
  RunDialog(kDialogKindModal, kQuickStartDialog, kDialogStyle, QuickStartDialogProc, &rec);
  // Stored ahead of the result test, so a cancelled dialog is recorded too.
  g_last = rec;
  if (!rec.result) return 1;
  switch (rec.choice) {
    case 4: return RunWorkspaceFile(GetExitWorkspacePath(), 0, nullptr, 1);
    case 5: return RunWorkspaceFile(rec.lastWorkspace, 0, nullptr, 1);
    case 6:
    case 7: {
      // The file dialog of the kind, then the document as if named on the command line.
      char path[kFilePathSize] = {};
      int kind = rec.choice == 6 ? kKindWorkspace : kKindTable;
      std::uint16_t view = 0;
      if (ChooseFileToOpen(path, nullptr, 0, &kind, &view) != kFileDialogAccepted || !path[0]) return 1;
      if (rec.choice == 6) return RunWorkspaceFile(path, 0, nullptr, 1);
      // The table is only queued here, so the 1 returned does not tell whether it opened.
      QueueDeferredStatement(0, ComposeOpenTableStatement(path, 1).c_str());
      return 1;
    }
    default: return 1;
  }
}

}  // namespace cv
