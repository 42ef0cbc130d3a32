// The settings of one geocoding server (template 3605): name, address, kind, user name,
// password, whether the password is remembered, and the time-outs.
#include <cstring>
#include <string>

#include "byte_order.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "webservices/dialogs/service_login.h"
#include "webservices/web_service_library.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "webservices/dialogs/geocode_job.h"
#include "webservices/dialogs/geocode_server_countries.h"
#include "webservices/dialogs/geocode_server_dialogs.h"

namespace cv {

namespace {

enum : int {
  kName = 4,
  kAddress = 5,
  kInfo = 6,
  kOwnTimeouts = 7,
  kTimeout1 = 8,
  kAddressLabel = 22,
  kKind = 23,
  kUser = 24,
  kPassword = 26,
  kKeepPassword = 28,
};
constexpr unsigned kKindTexts[2] = {7210, 7211};

std::string Text(FwObject dialog, int id, int size) {
  std::string buffer(static_cast<std::size_t>(size), '\0');
  GetDialogText(dialog, id, buffer.data(), size);
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}
std::string Trimmed(FwObject dialog, int id, int size) {
  std::string t = Text(dialog, id, size);
  TrimLeadingSpace(t.data());
  TrimTrailingSpace(t.data());
  t.resize(std::strlen(t.c_str()));
  return t;
}

void Enable(FwObject dialog, int id, bool on) { EnableWin(GetDlgCtl(dialog, id), on ? 1 : 0); }
bool Checked(FwObject dialog, int id) { return IsCtlChecked(GetDlgCtl(dialog, id)) != 0; }

int KindChoice(FwObject dialog) {
  FwObject combo = GetDlgCtl(dialog, kKind);
  const int i = GetListSelIndex(combo);
  return i < 0 ? 0 : static_cast<int>(GetListItemData(combo, i));
}

void FillKindCombo(FwObject dialog, int kind) {
  FwObject combo = GetDlgCtl(dialog, kKind);
  ClearList(combo);
  for (int k = 0; k < 2; ++k) {
    AddListItem(combo, -1, LoadResString(kKindTexts[k]));
    SetListItemData(combo, k, k);
  }
  SetListSel(combo, kind == 1 ? 1 : 0, 1);
}

void UpdateStates(FwObject dialog, bool kindChanged, bool timeoutsChanged) {
  const std::string address = Trimmed(dialog, kAddress, 1024);
  const std::string name = Text(dialog, kName, 128);
  Enable(dialog, kInfo, !address.empty());
  Enable(dialog, 1, !address.empty() && !name.empty());
  if (kindChanged) {
    const bool signIn = KindChoice(dialog) != 0;
    if (!signIn) {
      SetDialogText(dialog, kUser, "");
      SetDialogText(dialog, kPassword, "");
    }
    for (int id = 24; id <= 28; ++id) Enable(dialog, id, signIn);
  }
  if (timeoutsChanged) {
    const bool own = Checked(dialog, kOwnTimeouts);
    for (int id : {8, 9, 10, 19, 20, 21}) Enable(dialog, id, own);
  }
}

bool ReadTimeouts(FwObject dialog, int out[3]) {
  for (int i = 0; i < 3; ++i) {
    std::int32_t v = 0;
    if (!GetDialogLongInRange(dialog, kTimeout1 + i, &v, 1, 3600)) return false;
    out[i] = v;
  }
  return true;
}

std::int32_t DefaultTimeout(int i) {
  unsigned char b[4] = {};
  if (GetPreference(b, 15, 616 + 4 * i, 4) != 1) return 0;
  return static_cast<std::int32_t>(GetU32(b));
}

// The information dialog of the server as the dialog describes it now: its own time-outs,
// when it has them, stand in for the geocoding client's until the dialog ends.
void ShowInfo(FwObject dialog) {
  int own[3] = {};
  const bool swap = Checked(dialog, kOwnTimeouts);
  if (swap && !ReadTimeouts(dialog, own)) return;
  unsigned char saved[12] = {};
  if (swap) {
    GetPreference(saved, 15, 616, sizeof saved);
    unsigned char values[12] = {};
    for (int i = 0; i < 3; ++i) PutU32(values + 4 * i, static_cast<std::uint32_t>(own[i]));
    SetPreference(values, 15, 616, sizeof values);
    ApplyGeocodeTimeouts();
  }
  GeocodeServerAccess server{};
  strcpyn(server.address, Trimmed(dialog, kAddress, 1024).c_str(), sizeof server.address);
  strcpyn(server.user, Text(dialog, kUser, 128).c_str(), sizeof server.user);
  strcpyn(server.password, Text(dialog, kPassword, 128).c_str(), sizeof server.password);
  server.kind = KindChoice(dialog);
  ShowGeocodeServerInfo(server, Text(dialog, kName, 128).c_str());
  std::memset(server.password, 0, sizeof server.password);
  if (swap) {
    SetPreference(saved, 15, 616, sizeof saved);
    ApplyGeocodeTimeouts();
  }
}

int SettingsDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<GeocodeServerSettings *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, kAddress, s->values.address.c_str());
    Enable(dialog, kAddress, !s->addressLocked);
    Enable(dialog, kAddressLabel, !s->addressLocked);
    SetDialogText(dialog, kName, s->values.name.c_str());
    SetDialogText(dialog, kUser, s->values.user.c_str());
    SetDialogText(dialog, kPassword, s->values.password.c_str());
    FillKindCombo(dialog, s->values.kind);
    const bool own = s->values.timeouts[0] >= 0 || s->values.timeouts[1] >= 0 || s->values.timeouts[2] >= 0;
    SetCtlChecked(GetDlgCtl(dialog, kOwnTimeouts), own ? 1 : 0);
    for (int i = 0; i < 3; ++i)
      SetDialogLong(dialog, kTimeout1 + i, own ? s->values.timeouts[i] : DefaultTimeout(i));
    SetCtlChecked(GetDlgCtl(dialog, kKeepPassword), s->values.keepPassword ? 1 : 0);
    UpdateStates(dialog, true, true);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kName:
    case kAddress:
    case kUser:
    case kPassword:
      UpdateStates(dialog, false, false);
      break;
    case kKind:
      UpdateStates(dialog, true, false);
      break;
    case kOwnTimeouts:
      UpdateStates(dialog, false, true);
      break;
    case kKeepPassword:
      s->values.keepPassword = Checked(dialog, kKeepPassword);
      break;
    case kInfo:
      ShowInfo(dialog);
      break;
    case kFwOk: {
      GeocodeServerEntry v = s->values;
      v.address = Trimmed(dialog, kAddress, 1024);
      v.name = Text(dialog, kName, 128);
      v.user = Text(dialog, kUser, 128);
      v.keepPassword = Checked(dialog, kKeepPassword);
      v.kind = KindChoice(dialog);
      // The password is taken only to be remembered or for this session's use.
      std::string typed = Text(dialog, kPassword, 128);
      WipeSecretText(&v.password);
      v.password = typed;
      WipeSecretText(&typed);
      if (Checked(dialog, kOwnTimeouts)) {
        if (!ReadTimeouts(dialog, v.timeouts)) {
          WipeSecretText(&v.password);
          return 0;
        }
      } else {
        v.timeouts[0] = v.timeouts[1] = v.timeouts[2] = -1;
      }
      bool duplicate;
      if (s->editedId) {
        const GeocodeServerEntry *other = FindGeocodeServer(v.address, v.user);
        duplicate = other && other->id != s->editedId;
      } else {
        duplicate = FindGeocodeServer(v.address, v.user) != nullptr;
      }
      if (duplicate) {
        ShowMessage("%s", LoadResString(v.kind == 1 ? kMsgDuplicateServerUser : kMsgDuplicateServer));
        WipeSecretText(&v.password);
        return 0;
      }
      WipeSecretText(&s->values.password);
      s->values = std::move(v);
      s->result = 1;
      SetDialogText(dialog, kPassword, "");
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel:
      s->result = 0;
      SetDialogText(dialog, kPassword, "");
      CloseDialogWindow(dialog);
      break;
    case 99:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

const char *ServerKindText(int kind) {
  return kind == 0 || kind == 1 ? LoadResString(kKindTexts[kind]) : "";
}

int RunGeocodeServerSettingsDialog(GeocodeServerSettings *settings) {
  settings->result = 0;
  RunDialog(kDialogKindModal, kServerSettingsDialog, kDialogStyle, SettingsDialogProc, settings);
  return settings->result;
}

}  // namespace cv
