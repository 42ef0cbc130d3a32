// Folder browsing: the folder browser run through one function, showing the folder being
// browsed beside the tree, validating what the user typed.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/file_dialogs.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_display.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

enum FolderControl : int { kCtlShown = 3, kCtlFolder = 1152 };

struct BrowseRecord {
  std::string start;
  std::string chosen;
  bool ok = false;
};

int BrowseProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<BrowseRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, kCtlShown, rec->start.c_str());
    SetDialogText(dialog, kCtlFolder, rec->start.c_str());
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == kCtlFolder) {
    // The browser shows the folder now selected, when it names one.
    char text[kFilePathSize] = "";
    GetDialogText(dialog, kCtlFolder, text, sizeof text);
    if (text[0] && IsDirectory(text)) SetDialogText(dialog, kCtlShown, text);
  } else if (event->param == kFwOk) {
    char text[kFilePathSize] = "";
    GetDialogText(dialog, kCtlFolder, text, sizeof text);
    if (!text[0] || !IsDirectory(text)) {
      // The text typed is an argument of the message, never its format.
      ShowMessage(LoadResString(kMsgFolderInvalid), text);
      return 1;
    }
    rec->chosen = text;
    rec->ok = true;
    CloseDialogWindow(dialog);
  } else if (event->param == kFwCancel) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

// The folder browser as a dialog of the toolkit (batch runs, answers waiting for it).
void BrowseInDialog(BrowseRecord *rec) {
  FwDialogTemplate t;
  t.id = kFolderBrowserDialogId;
  for (int id : {int(kCtlShown), int(kCtlFolder), int(kFwOk), int(kFwCancel)}) {
    FwControlDef d;
    d.id = id;
    d.controlClass = id == kCtlFolder ? kFwCtlEdit : id == kCtlShown ? kFwCtlStatic : kFwCtlButton;
    t.controls.push_back(d);
  }
  FwStrList *enabled = ListEnabledWins();
  EnableWinList(enabled, 0);
  // The system browser is not one of the runner's dialogs.
  OpenDefinitionDialog(&t, 0, BrowseProc, rec);
  EnableWinList(enabled, 1);
  DestroyStrList(enabled);
}

}  // namespace

std::int16_t BrowseForFolder(char *path, int size) {
  if (!path || size <= 1) return 0;
  BrowseRecord rec;
  rec.start = path;
  if (rec.start.empty()) {
    char cwd[kFilePathSize] = "";
    GetCurrentDirectorySlash(cwd);
    rec.start = cwd;
  }
  // The desktop's own folder chooser, unless answers wait for the browser; a folder it gives
  // that is none (gone meanwhile, or typed) is refused as the browser refuses it, and the
  // chooser opens again.
  if (FwFolderChooser chooser = GetFwFolderChooser()) {
    for (;;) {
      std::string chosen;
      const int answer = chooser(rec.start, &chosen);
      if (answer < 0) break;
      if (answer == 0) return 0;
      if (!chosen.empty() && IsDirectory(chosen.c_str())) {
        rec.chosen = chosen;
        rec.ok = true;
        break;
      }
      ShowMessage(LoadResString(kMsgFolderInvalid), chosen.c_str());
    }
  }
  if (!rec.ok) BrowseInDialog(&rec);
  if (!rec.ok) return 0;
  // The folder keeps its letter case: the file system tells names apart by it.
  std::string out = rec.chosen;
  if (out.empty() || (out.back() != '/' && out.back() != '\\')) out += '/';
  if (static_cast<int>(out.size()) >= size) return 0;
  strcpyn(path, out.c_str(), static_cast<std::size_t>(size));
  return 1;
}

}  // namespace cv
