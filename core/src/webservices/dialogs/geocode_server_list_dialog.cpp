// The geocoding server list dialog (template 3603): one row per server (name, address,
// kind, user name) with the entry's id as the row's data. It opens on the server it is
// given, else on the default one (the server the geocode dialogs start with). Add, Edit,
// Remove and Set Default change the list at once; only OK saves it, and OK hands back the
// selected server.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "webservices/dialogs/geocode_job.h"
#include "webservices/dialogs/geocode_server_dialogs.h"

namespace cv {

namespace {

enum : int { kList = 4, kAdd = 5, kEdit = 6, kRemove = 7, kSetDefault = 8 };
constexpr unsigned kColumnTitles[4] = {4350, 7214, 7215, 7216};
constexpr int kColumnClick = -108;
constexpr int kDoubleClick = -3;

// Ascending order of each column, flipped by each click, for the process.
bool g_ascending[4] = {true, true, true, true};

FwObject List(FwObject dialog) { return GetDlgCtl(dialog, kList); }

int RowId(FwObject dialog, int row) {
  return row < 0 ? 0 : static_cast<int>(GetListItemData(List(dialog), row));
}

void SetRowTexts(FwObject dialog, int row, const GeocodeServerEntry &e) {
  SetListViewItemText(dialog, kList, row, 0, e.name.c_str());
  SetListViewItemText(dialog, kList, row, 1, MaskUrlPassword(e.address).c_str());
  SetListViewItemText(dialog, kList, row, 2, ServerKindText(e.kind));
  SetListViewItemText(dialog, kList, row, 3, e.user.c_str());
}

// Rows are inserted at the top, so the list shows the entries last to first.
void AddRow(FwObject dialog, const GeocodeServerEntry &e) {
  if (e.name.empty()) return;
  AddListItem(List(dialog), 0, e.name.c_str());
  SetListItemData(List(dialog), 0, e.id);
  SetRowTexts(dialog, 0, e);
  SelectListViewItem(dialog, kList, 0);
}


void UpdateButtons(FwObject dialog) {
  const bool selected = GetListViewSelection(dialog, kList) >= 0;
  for (int id : {kRemove, kEdit, kSetDefault}) EnableWin(GetDlgCtl(dialog, id), selected ? 1 : 0);
}

void Fill(FwObject dialog, const GeocodeServerChoice *choice) {
  ClearList(List(dialog));
  for (int c = 0; c < 4; ++c) AddListViewColumn(dialog, kList, c, LoadResString(kColumnTitles[c]));
  for (const GeocodeServerEntry &e : GeocodeServers()) AddRow(dialog, e);
  std::string address = choice->address, user = choice->user;
  if (address.empty()) {
    if (const GeocodeServerEntry *d = FindGeocodeServerById(DefaultGeocodeServer())) {
      address = d->address;
      user = d->user;
    }
  }
  const GeocodeServerEntry *wanted = FindGeocodeServer(address, user);
  int select = 0;
  const int count = GetListViewCount(dialog, kList);
  for (int row = 0; wanted && row < count; ++row)
    if (RowId(dialog, row) == wanted->id) select = row;
  if (count > 0) SelectListViewItem(dialog, kList, select);
  int rect[4] = {};
  GetControlSize(dialog, kList, rect);
  for (int c = 0; c < 4; ++c) SetListViewColumnWidth(dialog, kList, c, (rect[2] - rect[0]) / 4);
}

void AddServer(FwObject dialog) {
  GeocodeServerSettings s;
  if (!RunGeocodeServerSettingsDialog(&s)) return;
  int id = 0;
  if (!AddGeocodeServer(s.values, &id)) {
    ReportErrors(0);
    return;
  }
  AddRow(dialog, *FindGeocodeServerById(id));
}

void EditServer(FwObject dialog) {
  const int row = GetListViewSelection(dialog, kList);
  GeocodeServerEntry *e = FindGeocodeServerById(RowId(dialog, row));
  if (!e) return;
  GeocodeServerSettings s;
  s.values = *e;
  s.editedId = e->id;
  if (!RunGeocodeServerSettingsDialog(&s)) return;
  e = FindGeocodeServerById(s.editedId);
  if (!e) return;
  s.values.id = e->id;
  *e = std::move(s.values);
  SetRowTexts(dialog, row, *e);
}

void RemoveServer(FwObject dialog) {
  const int row = GetListViewSelection(dialog, kList);
  if (row < 0) return;
  RemoveGeocodeServer(RowId(dialog, row));
  RemoveListItem(List(dialog), row);
  if (GetListViewCount(dialog, kList) > 0) SelectListViewItem(dialog, kList, row > 0 ? row - 1 : 0);
}

void SortRows(FwObject dialog, int column) {
  if (column < 0 || column > 3) return;
  const bool ascending = g_ascending[column];
  g_ascending[column] = !ascending;
  const int selectedId = RowId(dialog, GetListViewSelection(dialog, kList));
  std::vector<const GeocodeServerEntry *> rows;
  const int count = GetListViewCount(dialog, kList);
  for (int row = 0; row < count; ++row)
    if (const GeocodeServerEntry *e = FindGeocodeServerById(RowId(dialog, row))) rows.push_back(e);
  auto key = [column](const GeocodeServerEntry *e) -> std::string {
    switch (column) {
      case 0: return e->name;
      case 1: return e->address;
      case 2: return ServerKindText(e->kind);
      default: return e->user;
    }
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const GeocodeServerEntry *a, const GeocodeServerEntry *b) {
    const int c = CompareNoCase(key(a).c_str(), key(b).c_str());
    return ascending ? c < 0 : c > 0;
  });
  ClearList(List(dialog));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    AddListItem(List(dialog), -1, rows[i]->name.c_str());
    SetListItemData(List(dialog), row, rows[i]->id);
    SetRowTexts(dialog, row, *rows[i]);
    if (rows[i]->id == selectedId) SelectListViewItem(dialog, kList, row);
  }
}

int ServerListDialogProc(FwObject dialog, FwEvent *event) {
  auto *choice = static_cast<GeocodeServerChoice *>(GetWinData(dialog));
  if (!choice) return 0;
  if (event->code == kFwEventCreate) {
    Fill(dialog, choice);
    UpdateButtons(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kAdd:
      AddServer(dialog);
      break;
    case kEdit:
      EditServer(dialog);
      break;
    case kRemove:
      RemoveServer(dialog);
      break;
    case kSetDefault:
      SetDefaultGeocodeServer(RowId(dialog, GetListViewSelection(dialog, kList)));
      break;
    case kList:
      if (event->a == kDoubleClick) EditServer(dialog);
      else if (event->a == kColumnClick) SortRows(dialog, static_cast<int>(event->b));
      break;
    case kFwOk: {
      choice->result = 1;
      if (!SaveGeocodeServerList()) ReportErrors(0);
      if (const GeocodeServerEntry *e = FindGeocodeServerById(RowId(dialog, GetListViewSelection(dialog, kList)))) {
        strcpyn(choice->address, e->address.c_str(), sizeof choice->address);
        strcpyn(choice->user, e->user.c_str(), sizeof choice->user);
      }
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel:
      choice->result = 0;
      CloseDialogWindow(dialog);
      return 0;
    case 99:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  UpdateButtons(dialog);
  return 0;
}

}  // namespace

int RunGeocodeServerListDialog(GeocodeServerChoice *choice) {
  choice->result = 0;
  return static_cast<int>(RunDialog(kDialogKindModal, kServerListDialog, kDialogStyle, ServerListDialogProc, choice));
}

int ChooseGeocodeServerFromList(GeocodeServerAccess *server) {
  GeocodeServerChoice choice{};
  strcpyn(choice.address, server->address, sizeof choice.address);
  strcpyn(choice.user, server->user, sizeof choice.user);
  RunGeocodeServerListDialog(&choice);
  if (choice.result != 1) return 0;
  strcpyn(server->address, choice.address, sizeof server->address);
  strcpyn(server->user, choice.user, sizeof server->user);
  return 1;
}

int RunGeocodeServerListFromPrefs() {
  GeocodeServerChoice choice{};
  return RunGeocodeServerListDialog(&choice);
}

}  // namespace cv
