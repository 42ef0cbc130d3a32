// The password dialog of an Access database (template 7260): control 4 shows the
// database's file name, edit 5 takes the password. OK probes the database with it: a
// password the database refuses shows message 4003 and the dialog stays open for another;
// a database that cannot be probed shows why and the dialog stays open too. The typed
// password is taken out of the control at once and its copies are wiped.
#include "commands/access_password_dialog.h"

#include <string.h>  // explicit_bzero
#include <sys/stat.h>

#include <cstring>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"
#include "tables/formats/access/access_tables.h"

namespace cv {

namespace {
namespace access_password_dialog {

constexpr unsigned kPasswordDialog = 7260;
enum Control : int { kCtlFileName = 4, kCtlPassword = 5, kCtlHelp = 6 };

struct PasswordRecord {
  std::string path, fileName, password;
  int versionCode = 0;
  bool accepted = false;
};

void Wipe(std::string *text) {
  if (!text->empty()) explicit_bzero(text->data(), text->size());
  text->clear();
}

int PasswordProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<PasswordRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, kCtlFileName, rec->fileName.c_str());
    FocusDialogControl(dialog, kCtlPassword);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk: {
      // At most 20 characters are read: a longer password cannot be a database's.
      char typed[kAccessPasswordLimit + 1] = "";
      GetDialogText(dialog, kCtlPassword, typed, sizeof typed);
      SetDialogText(dialog, kCtlPassword, "");
      int version = 0, accepted = 0;
      const auto posted = GetErrorStack()->postCount;
      const int probed = ProbeAccessDatabase(rec->path.c_str(), typed, &version, &accepted);
      if (!probed) {
        explicit_bzero(typed, sizeof typed);
        if (GetErrorStack()->postCount != posted) ReportErrors(1);
        FocusDialogControl(dialog, kCtlPassword);
        return 1;
      }
      if (!accepted) {
        explicit_bzero(typed, sizeof typed);
        ShowMessage("%s", LoadResString(kMsgWrongPassword));
        FocusDialogControl(dialog, kCtlPassword);
        return 1;
      }
      Wipe(&rec->password);
      rec->password = typed;
      explicit_bzero(typed, sizeof typed);
      rec->versionCode = version;
      rec->accepted = true;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel:
      SetDialogText(dialog, kCtlPassword, "");
      CloseDialogWindow(dialog);
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

bool IsFile(const char *path) {
  char os[kMaxPath];
  struct stat st {};
  return PathToOs(path, os, sizeof os) && ::stat(os, &st) == 0 && S_ISREG(st.st_mode);
}

int AskForInteractiveOpen(const char *databasePath, std::string *password) {
  int version = 0;
  return AskAccessPassword(databasePath, password, &version);
}

}  // namespace access_password_dialog
}  // namespace

int AskAccessPassword(const char *databasePath, std::string *password, int *versionCode) {
  using namespace access_password_dialog;
  if (!databasePath || !password) return 0;
  PasswordRecord rec;
  rec.path = databasePath;
  const char *slash = std::strrchr(databasePath, '/');
  rec.fileName = slash ? slash + 1 : databasePath;
  RunDialog(kDialogKindModal, kPasswordDialog, kDialogStyle, PasswordProc, &rec);
  if (!rec.accepted) return 0;
  Wipe(password);
  password->swap(rec.password);
  if (versionCode) *versionCode = rec.versionCode;
  return 1;
}

int EnsureAccessPassword(const char *databasePath, std::string *password, int *versionCode) {
  using namespace access_password_dialog;
  if (versionCode) *versionCode = 0;
  if (password) Wipe(password);
  if (!databasePath || !password) return 0;
  if (!IsFile(databasePath)) return 1;  // a database still to be made needs none
  int version = 0, accepted = 0;
  if (!ProbeAccessDatabase(databasePath, nullptr, &version, &accepted)) return 0;
  if (!accepted) return AskAccessPassword(databasePath, password, versionCode);
  if (versionCode) *versionCode = version;
  return 1;
}

void InstallAccessPasswordDialog() {
  SetAccessPasswordAsker(access_password_dialog::AskForInteractiveOpen);
}

}  // namespace cv
