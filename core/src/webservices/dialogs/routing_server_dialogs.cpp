// The routing server dialogs: the list (10001) with its rows in list order, the default
// entry's row marked; the entry editor (10003) whose OK takes a password only when it is
// to be remembered; the information dialog (10002) on the server's isogram connection.
#include "webservices/dialogs/routing_server_dialogs.h"

#include <cstring>
#include <string>

#include "byte_order.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "webservices/isogram_connection.h"
#include "webservices/dialogs/isogram_dialog.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "webservices/service_connections.h"
#include "webservices/dialogs/service_login.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

// ---- The list (10001) -----------------------------------------------------------------------

enum : int { kList = 4, kAdd = 5, kEdit = 6, kRemove = 7, kSetDefault = 8, kHelp = 99 };
constexpr unsigned kColumnTitles[3] = {4350, 4351, 7216};
constexpr int kDoubleClick = -3;

struct ListRecord {
  ServiceConnectionInfo *server = nullptr;
  bool ok = false;
};

FwObject List(FwObject dialog) { return GetDlgCtl(dialog, kList); }

int RowId(FwObject dialog, int row) {
  return row < 0 ? 0 : static_cast<int>(GetListItemData(List(dialog), row));
}

// Every row again, the default one marked, the row of the address and user selected.
void FillRows(FwObject dialog, const std::string &address, const std::string &user) {
  ClearList(List(dialog));
  const int defaultId = DefaultRoutingServer();
  int row = 0, select = -1;
  for (const GeocodeServerEntry &e : RoutingServers()) {
    AppendListViewItem(dialog, kList, e.name.c_str(), e.id == defaultId ? 1 : 0);
    SetListItemData(List(dialog), row, e.id);
    SetListViewItemText(dialog, kList, row, 1, MaskUrlPassword(e.address).c_str());
    SetListViewItemText(dialog, kList, row, 2, e.user.c_str());
    if (select < 0 && StringsEqualNoCase(e.address.c_str(), address.c_str()) &&
        StringsEqualNoCase(e.user.c_str(), user.c_str()))
      select = row;
    ++row;
  }
  if (select >= 0) SelectListViewItem(dialog, kList, select);
}

void Refill(FwObject dialog, int id) {
  const GeocodeServerEntry *e = FindRoutingServerById(id);
  FillRows(dialog, e ? e->address : "", e ? e->user : "");
}

void UpdateButtons(FwObject dialog) {
  const bool selected = GetListViewSelection(dialog, kList) >= 0;
  for (int id : {kEdit, kRemove, kSetDefault}) EnableWin(GetDlgCtl(dialog, id), selected ? 1 : 0);
}

void AddServer(FwObject dialog) {
  GeocodeServerEntry e;
  if (EditServerEntry(&e) != 1) return;
  int id = 0;
  if (!AddRoutingServer(std::move(e), &id)) {
    ShowPostedErrorsForMode(kConnectionErrorsShow);
    return;
  }
  Refill(dialog, id);
}

void EditServer(FwObject dialog) {
  const int id = RowId(dialog, GetListViewSelection(dialog, kList));
  GeocodeServerEntry *e = FindRoutingServerById(id);
  if (!e) return;
  GeocodeServerEntry edited = *e;
  if (EditServerEntry(&edited) != 1 || (e = FindRoutingServerById(id)) == nullptr) {
    WipeSecretText(&edited.password);
    return;
  }
  WipeSecretText(&e->password);
  *e = std::move(edited);
  Refill(dialog, id);
}

void RemoveServer(FwObject dialog) {
  const int row = GetListViewSelection(dialog, kList);
  if (row < 0) return;
  RemoveRoutingServer(RowId(dialog, row));
  FillRows(dialog, "", "");
  const int count = GetListViewCount(dialog, kList);
  if (count > 0) SelectListViewItem(dialog, kList, row < count ? row : count - 1);
}

int ListDialogProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ListRecord *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    ClearList(List(dialog));
    for (int c = 0; c < 3; ++c) AddListViewColumn(dialog, kList, c, LoadResString(kColumnTitles[c]));
    FillRows(dialog, r->server->address, r->server->user);
    int rect[4] = {};
    GetControlSize(dialog, kList, rect);
    for (int c = 0; c < 3; ++c) SetListViewColumnWidth(dialog, kList, c, (rect[2] - rect[0]) / 3);
    UpdateButtons(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kAdd: AddServer(dialog); break;
    case kEdit: EditServer(dialog); break;
    case kRemove: RemoveServer(dialog); break;
    case kSetDefault: {
      const int id = RowId(dialog, GetListViewSelection(dialog, kList));
      SetDefaultRoutingServer(id);
      Refill(dialog, id);
      break;
    }
    case kList:
      if (event->a == kDoubleClick) EditServer(dialog);
      break;
    case kHelp: ShowHelpById(1, kRoutingServerListDialog); break;
    case kFwOk: {
      if (!SaveRoutingServerList()) ShowPostedErrorsForMode(kConnectionErrorsShow);
      if (const GeocodeServerEntry *e = FindRoutingServerById(RowId(dialog, GetListViewSelection(dialog, kList)))) {
        r->server->address = e->address;
        r->server->user = e->user;
        WipeSecretText(&r->server->name);
        WipeSecretText(&r->server->password);
      }
      r->ok = true;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    default: break;
  }
  UpdateButtons(dialog);
  return 0;
}

// ---- One entry (10003) ----------------------------------------------------------------------

enum : int {
  kName = 4,
  kAddress = 5,
  kInfo = 6,
  kOwnTimeouts = 7,
  kTimeout1 = 8,
  kUser = 24,
  kPassword = 26,
  kKeepPassword = 28,
};
constexpr int kPrefSection = 15, kPrefRoutingTimeouts = 656;

struct EntryRecord {
  int result = 0;
  GeocodeServerEntry values;
};

std::string Text(FwObject dialog, int id, int size) {
  std::string buffer(static_cast<std::size_t>(size), '\0');
  GetDialogText(dialog, id, buffer.data(), size);
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

std::string Trimmed(FwObject dialog, int id, int size) {
  std::string t = Text(dialog, id, size);
  const auto first = t.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return t.substr(first, t.find_last_not_of(" \t") - first + 1);
}

bool Checked(FwObject dialog, int id) { return IsCtlChecked(GetDlgCtl(dialog, id)) != 0; }
void Enable(FwObject dialog, int id, bool on) { EnableWin(GetDlgCtl(dialog, id), on ? 1 : 0); }

std::int32_t DefaultTimeout(int i) {
  unsigned char b[4] = {};
  if (GetPreference(b, kPrefSection, kPrefRoutingTimeouts + 4 * i, 4) != 1) {
    ClearErrors();
    return 0;
  }
  return static_cast<std::int32_t>(GetU32(b));
}

void UpdateStates(FwObject dialog) {
  const bool address = !Trimmed(dialog, kAddress, 1024).empty();
  Enable(dialog, 1, address && !Text(dialog, kName, 128).empty());
  Enable(dialog, kInfo, address);
  const bool own = Checked(dialog, kOwnTimeouts);
  for (int i = 0; i < 3; ++i) Enable(dialog, kTimeout1 + i, own);
}

ServiceConnectionInfo Described(FwObject dialog) {
  ServiceConnectionInfo d;
  d.address = Trimmed(dialog, kAddress, 1024);
  d.name = Text(dialog, kName, 128);
  d.user = Text(dialog, kUser, 128);
  d.password = Text(dialog, kPassword, 128);
  return d;
}

bool TakeEntry(FwObject dialog, EntryRecord *r) {
  GeocodeServerEntry v = r->values;
  v.address = Trimmed(dialog, kAddress, 1024);
  v.name = Text(dialog, kName, 128);
  v.user = Text(dialog, kUser, 128);
  v.keepPassword = Checked(dialog, kKeepPassword);
  WipeSecretText(&v.password);
  if (v.keepPassword) v.password = Text(dialog, kPassword, 128);
  const bool moved = !StringsEqualNoCase(v.address.c_str(), r->values.address.c_str()) ||
                     !StringsEqualNoCase(v.user.c_str(), r->values.user.c_str());
  if (moved && FindRoutingServer(v.address, v.user)) {
    ShowMessage("%s", LoadResString(kMsgDuplicateServerUser));
    SelectEditText(GetDlgCtl(dialog, kUser), 0, 32767);
    FocusDialogControl(dialog, kUser);
    WipeSecretText(&v.password);
    return false;
  }
  if (Checked(dialog, kOwnTimeouts)) {
    for (int i = 0; i < 3; ++i) {
      std::int32_t t = 0;
      if (!GetDialogLongInRange(dialog, kTimeout1 + i, &t, 1, 3600)) {
        WipeSecretText(&v.password);
        return false;
      }
      v.timeouts[i] = t;
    }
  } else {
    v.timeouts[0] = v.timeouts[1] = v.timeouts[2] = -1;
  }
  WipeSecretText(&r->values.password);
  r->values = std::move(v);
  return true;
}

int EntryDialogProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<EntryRecord *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    const GeocodeServerEntry &v = r->values;
    SetDialogText(dialog, kAddress, v.address.c_str());
    SetDialogText(dialog, kName, v.name.c_str());
    SetDialogText(dialog, kUser, v.user.c_str());
    SetDialogText(dialog, kPassword, v.password.c_str());
    const bool own = v.timeouts[0] >= 0 || v.timeouts[1] >= 0 || v.timeouts[2] >= 0;
    SetCtlChecked(GetDlgCtl(dialog, kOwnTimeouts), own ? 1 : 0);
    for (int i = 0; i < 3; ++i) SetDialogLong(dialog, kTimeout1 + i, own ? v.timeouts[i] : DefaultTimeout(i));
    SetCtlChecked(GetDlgCtl(dialog, kKeepPassword), v.keepPassword ? 1 : 0);
    UpdateStates(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kName:
    case kAddress:
    case kOwnTimeouts: UpdateStates(dialog); break;
    case kInfo: RunServerInfoDialog(Described(dialog)); break;
    case kHelp: ShowHelpById(1, kRoutingServerEntryDialog); break;
    case kFwOk:
      if (!TakeEntry(dialog, r)) break;
      r->result = 1;
      SetDialogText(dialog, kPassword, "");
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      SetDialogText(dialog, kPassword, "");
      CloseDialogWindow(dialog);
      break;
    default: break;
  }
  return 0;
}

// ---- Information (10002) --------------------------------------------------------------------

enum : int { kInfoAddress = 4, kInfoName = 5, kInfoUser = 6, kInfoCountries = 7 };

struct InfoRecord {
  const ServiceConnectionInfo *server = nullptr;
  std::vector<std::string> countries;
};

int InfoDialogProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<InfoRecord *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, kInfoAddress, MaskUrlPassword(r->server->address).c_str());
    SetDialogText(dialog, kInfoName, r->server->name.c_str());
    SetDialogText(dialog, kInfoUser, r->server->user.c_str());
    FwObject list = GetDlgCtl(dialog, kInfoCountries);
    ClearList(list);
    for (const std::string &c : r->countries) AddListItem(list, -1, c.c_str());
    return 0;
  }
  if (event->code == kFwEventCommand && (event->param == 1 || event->param == 2)) CloseDialogWindow(dialog);
  return 0;
}

}  // namespace

ServiceConnectionInfo::~ServiceConnectionInfo() { WipeSecretText(&password); }

bool RunServerAddressDialog(ServiceConnectionInfo *server) {
  ListRecord r;
  r.server = server;
  RunDialog(kDialogKindModal, kRoutingServerListDialog, kDialogStyle, ListDialogProc, &r);
  return r.ok;
}

bool RefreshServiceConnectionInfo(ServiceConnectionInfo *server) {
  const GeocodeServerEntry *e = FindRoutingServer(server->address, server->user);
  if (!e) return false;
  server->address = e->address;
  server->name = e->name;
  server->user = e->user;
  WipeSecretText(&server->password);
  server->password = e->password;
  return true;
}

int EditServerEntry(GeocodeServerEntry *entry) {
  EntryRecord r;
  r.values = *entry;
  RunDialog(kDialogKindModal, kRoutingServerEntryDialog, kDialogStyle, EntryDialogProc, &r);
  if (r.result == 1) {
    WipeSecretText(&entry->password);
    const int id = entry->id;
    *entry = std::move(r.values);
    entry->id = id;
  }
  WipeSecretText(&r.values.password);
  return r.result;
}

bool GetIsogramServiceCountries(const ServiceConnectionInfo &server, std::vector<std::string> *out) {
  out->clear();
  IsogramServiceConnection *c = GetIsogramConnection(ConnectRoutingServer(server.address, server.user, server.password));
  IsogramSettings *s = c ? c->EnsureSettings() : nullptr;
  if (!s) return false;
  for (const std::string &country : s->countries) out->push_back(country.substr(0, 4));
  return true;
}

int RunServerInfoDialog(const ServiceConnectionInfo &server) {
  InfoRecord r;
  r.server = &server;
  if (!GetIsogramServiceCountries(server, &r.countries)) {
    ShowPostedErrorsForMode(kConnectionErrorsShow);
    return 0;
  }
  return static_cast<int>(RunDialog(kDialogKindModal, kRoutingServerInfoDialog, kDialogStyle, InfoDialogProc, &r));
}

}  // namespace cv
