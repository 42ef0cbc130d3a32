// The login of a translator table's database source (template 9600): the server is shown,
// the user name is asked (shown when the settings have one) and the password typed. The
// password goes back to the opening table only: it is never echoed, logged or stored.
#include <algorithm>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "tables/formats/translator/translator_tables.h"

namespace cv {

namespace translator_login_dialog {
namespace {

constexpr unsigned kLoginDialog = 9600;
enum LoginControl : int { kCtlHelp = 4, kCtlUser = 5, kCtlPassword = 6, kCtlServer = 7 };

struct LoginRecord {
  std::string server, user, password;
  bool ok = false;
};

std::string ControlText(FwObject dialog, int id) {
  char text[261] = "";
  GetDialogText(dialog, id, text, sizeof text);
  std::string out = text;
  std::fill(text, text + sizeof text, '\0');
  return out;
}

int LoginProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<LoginRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, kCtlUser, rec->user.c_str());
    SetDialogText(dialog, kCtlServer, rec->server.c_str());
    EnableWin(GetDlgCtl(dialog, kCtlServer), 0);
    FocusDialogControl(dialog, rec->user.empty() ? kCtlUser : kCtlPassword);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk: {
      const std::string user = ControlText(dialog, kCtlUser);
      if (user.empty()) {
        // The dialog stays open for a name.
        ShowMessage("%s", LoadResString(kMsgNoUserName));
        FocusDialogControl(dialog, kCtlUser);
        return 1;
      }
      rec->user = user;
      rec->password = ControlText(dialog, kCtlPassword);
      rec->ok = true;
      // The typed password does not stay in the control once taken.
      SetDialogText(dialog, kCtlPassword, "");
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

}  // namespace
}  // namespace translator_login_dialog

int AskTranslatorLogin(const std::string &server, std::string *user, std::string *password) {
  using namespace translator_login_dialog;
  if (!user || !password) return 0;
  LoginRecord rec;
  rec.server = server;
  rec.user = *user;
  RunDialog(kDialogKindModal, kLoginDialog, kDialogStyle, LoginProc, &rec);
  if (!rec.ok) return 0;
  *user = rec.user;
  password->swap(rec.password);
  std::fill(rec.password.begin(), rec.password.end(), '\0');
  return 1;
}

void InstallTranslatorLoginDialog() { SetTranslatorLoginAsker(AskTranslatorLogin); }

}  // namespace cv
