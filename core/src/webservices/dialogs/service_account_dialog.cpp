// The service account dialog (template 3625). Connect makes the two addresses from the
// region's host, proves each by opening and closing a connection on it, and registers
// both servers, each as its list's default: an entry of the same address and user gives
// way to the new one, and the password is kept only when the user asked to remember it.
#include "webservices/dialogs/service_account_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "webservices/geocode_connection.h"
#include "dialogs/help.h"
#include "webservices/isogram_connection.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "webservices/service_connections.h"
#include "webservices/dialogs/service_login.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "webservices/dialogs/geocode_server_list.h"

namespace cv {

namespace {

enum : int {
  kCaption = 4,
  kParagraph = 5,
  kNote = 6,
  kRegion = 8,
  kUser = 9,
  kPassword = 10,
  kRemember = 11,
  kSecure = 12,
  kConnect = 13,
  kHelp = 99,
};
enum AccountText : unsigned {
  kTextSetUpOk = 2207,
  kHelpFirstUse = 3614,
  kTextPlainScheme = 7305,
  kTextSecureScheme = 7306,
  kTextGeocodePath = 7298,
  kTextRoutingPath = 7299,
  kTextGeocodeServerName = 7310,
  kTextRoutingServerName = 7311,
  kTextFirstUseTitle = 7617,
  kTextFirstUseCaption = 7618,
  kTextNote = 7613,
};
// The regions: the name and the text holding the host of their servers.
constexpr unsigned kRegions[2][2] = {{7296, 7297}, {7294, 7295}};
constexpr unsigned kFirstUseParagraph[] = {7609, 7610, 7611, 7612};
constexpr unsigned kSetUpParagraph[] = {7614, 7615, 7616};
constexpr std::size_t kMostAddress = 1024, kMostName = 128;

struct AccountState {
  int result = 0;
  int mode = 0;
};

std::string Text(FwObject dialog, int id, int size) {
  std::string buffer(static_cast<std::size_t>(size), '\0');
  GetDialogText(dialog, id, buffer.data(), size);
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

bool Checked(FwObject dialog, int id) { return IsCtlChecked(GetDlgCtl(dialog, id)) != 0; }

template <std::size_t N>
std::string Paragraph(const unsigned (&ids)[N]) {
  std::string text;
  for (unsigned id : ids) {
    if (!text.empty()) text += ' ';
    text += LoadResString(id);
  }
  return text;
}

void Fill(FwObject dialog, const AccountState &s) {
  if (s.mode != 0) {
    ShowWin(GetDlgCtl(dialog, 2), 0);
    SetDialogText(dialog, 1, LoadResString(kTextSetUpOk));
    SetDialogText(dialog, kParagraph, Paragraph(kSetUpParagraph).c_str());
  } else {
    SetDialogTitle(dialog, LoadResString(kTextFirstUseTitle));
    SetDialogText(dialog, kCaption, LoadResString(kTextFirstUseCaption));
    SetDialogText(dialog, kParagraph, Paragraph(kFirstUseParagraph).c_str());
  }
  SetDialogText(dialog, kNote, LoadResString(kTextNote));
  FwObject regions = GetDlgCtl(dialog, kRegion);
  ClearList(regions);
  for (int i = 0; i < 2; ++i) {
    AddListItem(regions, -1, LoadResString(kRegions[i][0]));
    SetListItemData(regions, i, kRegions[i][1]);
  }
  SetListSel(regions, 1, 1);
  SetCtlChecked(GetDlgCtl(dialog, kRemember), 1);
}

// Registers the server in a list as its default: an entry of the same address and user
// is replaced. False (the error posted) when the list cannot be saved.
bool Register(bool routing, const std::string &address, const std::string &user, const std::string &password,
              bool remember) {
  GeocodeServerEntry e;
  e.name = LoadResString(routing ? kTextRoutingServerName : kTextGeocodeServerName);
  e.address = address;
  e.kind = routing ? 0 : 1;
  e.user = user;
  e.keepPassword = remember;
  if (remember) e.password = password;
  if (const GeocodeServerEntry *old = routing ? FindRoutingServer(address, user) : FindGeocodeServer(address, user))
    routing ? RemoveRoutingServer(old->id) : RemoveGeocodeServer(old->id);
  int id = 0;
  if (!(routing ? AddRoutingServer(std::move(e), &id) : AddGeocodeServer(std::move(e), &id))) return false;
  if (routing) {
    SetDefaultRoutingServer(id);
    return SaveRoutingServerList();
  }
  SetDefaultGeocodeServer(id);
  return SaveGeocodeServerList();
}

std::string Address(const std::string &scheme, const std::string &host, unsigned pathId) {
  char text[kMostAddress];
  std::snprintf(text, sizeof text, "%s%s%s", scheme.c_str(), host.c_str(), LoadResString(pathId));
  return text;
}

// The steps of Connect; true when both servers were tried and registered.
bool Connect(FwObject dialog) {
  FwObject regions = GetDlgCtl(dialog, kRegion);
  const int chosen = GetListSelIndex(regions);
  const std::string host = chosen >= 0 ? LoadResString(static_cast<unsigned>(GetListItemData(regions, chosen))) : "";
  const std::string user = Text(dialog, kUser, kMostName);
  if (user.empty()) {
    ShowMessage("%s", LoadResString(kMsgNoUser));
    FocusDialogControl(dialog, kUser);
    return false;
  }
  std::string password = Text(dialog, kPassword, kMostName);
  if (password.empty()) {
    ShowMessage("%s", LoadResString(kMsgNoPassword));
    FocusDialogControl(dialog, kPassword);
    return false;
  }
  const std::string scheme = LoadResString(Checked(dialog, kSecure) ? kTextSecureScheme : kTextPlainScheme);
  const std::string geocoding = Address(scheme, host, kTextGeocodePath);
  const std::string routing = Address(scheme, host, kTextRoutingPath);
  bool ok = false;
  if (GeocodeServiceConnection *g =
          CreateGeocodeConnection(geocoding.c_str(), user.c_str(), password.c_str(), true, true, kConnectionErrorsPost)) {
    CloseServiceConnection(g->Number());
    if (const std::int32_t n = OpenIsogramConnection(routing.c_str(), user.c_str(), password.c_str(), true)) {
      CloseServiceConnection(n);
      ok = true;
    }
  }
  if (!ok) {
    // With the library's reason, which goes no further than this message.
    char reason[1024] = "";
    FetchErrorText(1, reason, sizeof reason);
    ClearErrors();
    ShowMessage("%s%s%s", LoadResString(kMsgCannotConnect), reason[0] ? "\n" : "", reason);
    WipeSecretText(&password);
    return false;
  }
  const bool remember = Checked(dialog, kRemember);
  ok = Register(false, geocoding, user, password, remember) && Register(true, routing, user, password, remember);
  WipeSecretText(&password);
  if (!ok) {
    ClearErrors();
    return false;
  }
  ShowMessage("%s", LoadResString(kMsgAccountReady));
  return true;
}

int AccountDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<AccountState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    Fill(dialog, *s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kFwOk:
      // The first-use form sets the account up on OK as on Connect once a user name or a
      // password is typed: closing it with them and nothing set up would drop them without
      // a word. A connect that fails says why and keeps the form open.
      if (s->mode == 0 && (!Text(dialog, kUser, kMostName).empty() || !Text(dialog, kPassword, kMostName).empty()) &&
          !Connect(dialog))
        break;
      [[fallthrough]];
    case kFwCancel:
      s->result = event->param == 1 ? 1 : 0;
      SetDialogText(dialog, kPassword, "");
      CloseDialogWindow(dialog);
      break;
    case kHelp: ShowHelpById(1, s->mode != 0 ? kServiceAccountDialog : kHelpFirstUse); break;
    case kConnect:
      if (Connect(dialog) && s->mode == 0) {
        s->result = 1;
        SetDialogText(dialog, kPassword, "");
        CloseDialogWindow(dialog);
      }
      break;
    default: break;
  }
  return 0;
}

}  // namespace

int RunServiceConnectionDialog(int mode) {
  AccountState s;
  s.mode = mode;
  RunDialog(kDialogKindModal, kServiceAccountDialog, kDialogStyle, AccountDialogProc, &s);
  return s.result;
}

}  // namespace cv
