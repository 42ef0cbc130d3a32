// The login dialog of a web service (template 3616): a prompt, a user name and a password,
// with a notice after a failed attempt; and the session's memory of the credentials typed
// there. A password is copied only between the dialog's fields, the caller's buffers and
// this memory, and every copy that is given up is wiped first.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "webservices/dialogs/service_login.h"

namespace cv {

namespace {

constexpr unsigned kLoginDialog = 3616;
constexpr int kFieldSize = 128;
constexpr int kPromptSize = 1024;

enum LoginControl : int {
  kCtlPrompt = 4,
  kCtlUser = 5,
  kCtlPassword = 6,
  kCtlNotice = 7,
  kCtlHelp = 99,
};

void WipeBytes(void *p, std::size_t n) {
  // Volatile stores: the compiler may not leave them out although the bytes are freed next.
  auto *v = static_cast<volatile unsigned char *>(p);
  for (std::size_t i = 0; i < n; ++i) v[i] = 0;
}

struct ServiceLoginRecord {
  int accepted = 0;
  char prompt[kPromptSize] = {};
  char user[kFieldSize] = {};
  char password[kFieldSize] = {};
  int retry = 0;
  ~ServiceLoginRecord() {
    WipeBytes(user, sizeof user);
    WipeBytes(password, sizeof password);
  }
};

// A control's text read into a field, trimmed as typed names are.
void ReadField(FwObject dialog, int id, char *field) {
  char text[kFieldSize] = {};
  GetDialogText(dialog, id, text, sizeof text);
  TrimLeadingSpace(text);
  TrimTrailingSpace(text);
  strcpyn(field, text, kFieldSize);
  WipeBytes(text, sizeof text);
}

void SelectAll(FwObject dialog, int id) {
  FocusDialogControl(dialog, id);
  SelectEditText(GetControlWindow(dialog, id), 0, -1);
}

int LoginDialogProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ServiceLoginRecord *>(GetWinData(dialog));
  if (!r) return 0;
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      SetDialogText(dialog, kCtlPrompt, r->prompt);
      SetDialogText(dialog, kCtlUser, r->user);
      SetDialogText(dialog, kCtlPassword, r->password);
      // The notice of a failed attempt, in red by the alert style of control 7.
      SetDialogText(dialog, kCtlNotice, r->retry ? LoadResString(kMsgLoginFailed) : "");
      ShowDialogControl(dialog, kCtlNotice, r->retry ? 1 : 0);
      // The caret goes to the first field that needs typing.
      SelectAll(dialog, r->user[0] ? kCtlPassword : kCtlUser);
      break;
    case kFwEventCommand:
      switch (event->param) {
        case kFwOk:
          r->accepted = 1;
          ReadField(dialog, kCtlPassword, r->password);
          ReadField(dialog, kCtlUser, r->user);
          // The field keeps no copy once the dialog has read it.
          SetDialogText(dialog, kCtlPassword, "");
          CloseDialogWindow(dialog);
          break;
        case kFwCancel:
          r->accepted = 0;
          SetDialogText(dialog, kCtlPassword, "");
          CloseDialogWindow(dialog);
          break;
        case kCtlHelp:
          ShowHelpById(1, GetCurrentDialogId());
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return 0;
}

struct StoredCredentials {
  std::string service;
  std::string user;
  std::string password;
};

void WipeEntry(StoredCredentials *c) {
  WipeSecretText(&c->user);
  WipeSecretText(&c->password);
  c->service.clear();
}

// The session's credentials; what it still holds is wiped when the process ends, whichever
// way it ends.
// Each record stays where it was made (a record moved as the list grows would leave the
// bytes of a short text behind).
using CredentialList = std::vector<std::unique_ptr<StoredCredentials>>;
struct CredentialStore {
  CredentialList entries;
  ~CredentialStore() {
    for (auto &c : entries) WipeEntry(c.get());
  }
};

CredentialList &Store() {
  static CredentialStore store;
  return store.entries;
}

}  // namespace

void WipeSecretText(std::string *text) {
  if (!text) return;
  if (!text->empty()) WipeBytes(text->data(), text->size());
  text->clear();
  text->shrink_to_fit();
}

unsigned RunServiceLoginDialog(const char *prompt, char *user, int userCapacity, char *password,
                               int passwordCapacity, int retry) {
  ServiceLoginRecord r;
  strcpyn(r.prompt, prompt ? prompt : "", sizeof r.prompt);
  strcpyn(r.user, user ? user : "", sizeof r.user);
  strcpyn(r.password, password ? password : "", sizeof r.password);
  r.retry = retry ? 1 : 0;
  RunDialog(kDialogKindModal, kLoginDialog, kDialogStyle, LoginDialogProc, &r);
  if (!r.accepted) return 0;
  if (password && passwordCapacity > 0) strcpyn(password, r.password, static_cast<std::size_t>(passwordCapacity));
  if (user && userCapacity > 0) strcpyn(user, r.user, static_cast<std::size_t>(userCapacity));
  return 1;
}

void RememberServiceCredentials(const char *service, const char *user, const char *password) {
  if (!service) return;
  ForgetServiceCredentials(service);
  Store().push_back(std::make_unique<StoredCredentials>());
  StoredCredentials &c = *Store().back();
  c.service = service;
  c.user = user ? user : "";
  c.password = password ? password : "";
}

int FindServiceCredentials(const char *service, std::string *user, std::string *password) {
  if (!service) return 0;
  for (const auto &c : Store()) {
    if (!StringsEqualNoCase(c->service.c_str(), service)) continue;
    if (user) *user = c->user;
    if (password) *password = c->password;
    return 1;
  }
  return 0;
}

void ForgetServiceCredentials(const char *service) {
  auto &store = Store();
  for (auto it = store.begin(); it != store.end();) {
    if (service && StringsEqualNoCase((*it)->service.c_str(), service)) {
      WipeEntry(it->get());
      it = store.erase(it);
    } else {
      ++it;
    }
  }
}

void WipeServiceCredentials() {
  auto &store = Store();
  for (auto &c : store) WipeEntry(c.get());
  store.clear();
  store.shrink_to_fit();
}

int CountServiceCredentials() { return static_cast<int>(Store().size()); }

}  // namespace cv
