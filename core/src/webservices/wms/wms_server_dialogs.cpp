// The WMS server dialogs: the server list (template 2562: add, remove, edit, the default
// server; only OK saves the list), a server's properties (2563: name, address, its own
// time-outs and size limits) and its information (2564: title and texts from its
// capabilities). Headless, the list shows one row per server, its name.
#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "webservices/web_service_library.h"
#include "webservices/wms/wms_commands.h"
#include "webservices/wms/wms_library.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

// Runs three modal dialogs over the server list held by the library's client. Each Run or Show
// function fills a state record on its stack, makes sure the library is ready and hands the record
// to its dialog procedure as window data. Adding, editing and removing act on the client's list at
// once, and the list dialog keeps its own order of rows beside it. The properties dialog changes
// only the record it was given; the list dialog then passes that record to the library.
constexpr unsigned kListTemplate = 2562;
constexpr unsigned kPropertiesTemplate = 2563;
constexpr unsigned kInfoTemplate = 2564;

// The library's entries and client for one dialog. Ready has to have returned true before the
// other methods run, since they use both pointers without a test.
struct Lib {
  const WmsCalls *calls = nullptr;
  void *client = nullptr;
  bool Ready() {
    calls = GetWmsCalls();
    client = calls ? GetWmsClientPosting() : nullptr;
    return client != nullptr;
  }
  template <typename Fn>
  Fn Call(void *entry) const {
    return WmsCall<Fn>(entry);
  }
  int Count() const { return Call<CvWmsCountFn>(calls->WMS_ServerList_Count)(client); }
  // Item 0 is the server's name and item 1 its address. The buffer starts empty, so a call that
  // writes nothing gives an empty string.
  std::string Text(int i, int which) const {
    char b[1024] = "";
    Call<CvWmsItemTextFn>(calls->WMS_ServerList_Text)(client, i, which, b, sizeof b);
    return b;
  }
};

// Blanks inside the text stay: "  a b " gives "a b", three characters from position 2 to 4. A text
// of blanks alone has no first character to start from and returns empty early.
std::string Trimmed(FwObject dialog, int id) {
  char b[1024] = "";
  GetDialogText(dialog, id, b, sizeof b);
  std::string s = b;
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// --- Server list ---------------------------------------------------------------------------

constexpr int kColumnClick = -108;

// The direction of the next sort by name and by address, flipped by each click, for the
// whole run of the program.
bool g_ascending[2] = {true, true};

// The rows translate between the list control and the library: sorting reorders only this vector,
// never the library's list. Each server's index stands in it once, so adding or removing a server
// has to renumber it. The address belongs to the caller and is written only on OK.
struct ListDialog {
  Lib lib;
  std::string *address = nullptr;
  int ok = 0;
  std::vector<int> rows;  // the server list's index of each row, in the order shown
};

// The list's order of two servers by a column: the name (0) or the address (1), without
// regard to case; any other column holds them equal.
int CompareServerRows(const Lib &lib, int first, int second, int column) {
  // With all servers equal, the stable sort leaves the rows as they are.
  if (column != 0 && column != 1) return 0;
  return CompareNoCase(lib.Text(first, column).c_str(), lib.Text(second, column).c_str());
}

// The servers are exchanged rather than the order of the rows reversed, so equal ones still
// compare as 0 and keep their places in a descending sort too.
int CompareServerRowsReverse(const Lib &lib, int first, int second, int column) {
  return CompareServerRows(lib, second, first, column);
}

// Gives the library's index, not the row, or -1 when no row is selected. The two differ as soon as
// the list has been sorted.
int SelectedServer(FwObject dialog, const ListDialog *d) {
  const int row = GetListSelIndex(GetDlgCtl(dialog, 4));
  return row >= 0 && row < static_cast<int>(d->rows.size()) ? d->rows[static_cast<std::size_t>(row)] : -1;
}

// The rows in their order, the default server marked; the row of that server selected.
void FillRows(FwObject dialog, ListDialog *d, int server) {
  FwObject list = GetDlgCtl(dialog, 4);
  // Clearing also drops the selection, so callers work out the server to select beforehand and
  // pass it in.
  ClearList(list);
  const int def = d->lib.Call<CvWmsCountFn>(d->lib.calls->WMS_ServerList_Default)(d->lib.client);
  int select = -1;
  for (std::size_t row = 0; row < d->rows.size(); ++row) {
    const int i = d->rows[row];
    std::string name = d->lib.Text(i, 0);
    // The mark is put on the shown text only; sorting and editing read the name from the library
    // again.
    if (i == def) name = "* " + name;
    AddListItem(list, -1, name.c_str());
    // The password is masked just for display. Comparing, editing and returning an address use the
    // library's full text.
    SetListViewItemText(dialog, 4, static_cast<int>(row), 1, MaskUrlPassword(d->lib.Text(i, 1)).c_str());
    if (i == server) select = static_cast<int>(row);
  }
  // A server that is not among the rows falls back to the first row, while -1 leaves nothing
  // selected.
  if (select < 0 && server >= 0 && !d->rows.empty()) select = 0;
  if (select >= 0) SetListSel(list, select, 1);
}

void EnableListButtons(FwObject dialog) {
  const bool row = GetListSelIndex(GetDlgCtl(dialog, 4)) >= 0;
  for (int id : {6, 7, 8}) EnableWin(GetDlgCtl(dialog, id), row);
}

// A column's click sorts the rows by it, the name and address columns each in turn
// ascending and descending.
void SortRows(FwObject dialog, ListDialog *d, int column) {
  bool ascending = true;
  if (column == 0 || column == 1) {
    // The direction is read before it is flipped: the first click on a column sorts ascending, the
    // second descending, and a dialog opened later carries on from there.
    ascending = g_ascending[column];
    g_ascending[column] = !ascending;
  }
  // Taken as a server index before the rows move, so the selection follows the server to its new
  // row.
  const int selected = SelectedServer(dialog, d);
  std::stable_sort(d->rows.begin(), d->rows.end(), [&](int a, int b) {
    return (ascending ? CompareServerRows(d->lib, a, b, column) : CompareServerRowsReverse(d->lib, a, b, column)) < 0;
  });
  FillRows(dialog, d, selected);
}

void EditRow(FwObject dialog, ListDialog *d) {
  const int at = SelectedServer(dialog, d);
  if (at < 0) return;
  WmsServerDialogRecord r;
  r.name = d->lib.Text(at, 0);
  r.address = d->lib.Text(at, 1);
  // The server's own index lets the duplicate check in the properties dialog pass over it, so an
  // unchanged address is accepted.
  r.entry = at;
  d->lib.Call<CvWmsServerListNumbersFn>(d->lib.calls->WMS_ServerList_Numbers)(d->lib.client, at, r.numbers);
  if (!RunWmsServerProperties(&r)) return;
  // The server keeps its index, so the rows need no renumbering; they are not sorted again either,
  // even if the name changed.
  d->lib.Call<CvWmsServerListSetFn>(d->lib.calls->WMS_ServerList_Set)(d->lib.client, at, r.name.c_str(),
                                                                      r.address.c_str(), r.numbers);
  FillRows(dialog, d, at);
}

void RemoveRow(FwObject dialog, ListDialog *d) {
  const int row = GetListSelIndex(GetDlgCtl(dialog, 4));
  const int at = SelectedServer(dialog, d);
  // The library removes the server first; if it refuses, the rows stay untouched and still match
  // its list.
  if (at < 0 || !d->lib.Call<CvWmsIndexFn>(d->lib.calls->WMS_ServerList_Remove)(d->lib.client, at)) return;
  // Servers after the removed one move down by one. With rows {2, 0, 1} and row 1 selected, server
  // 0 goes, {2, 1} is left and becomes {1, 0}. The row above is selected next, or the new first
  // row when the first was removed.
  d->rows.erase(d->rows.begin() + row);
  for (int &i : d->rows)
    if (i > at) --i;
  const int next = row > 0 ? row - 1 : 0;
  FillRows(dialog, d, next < static_cast<int>(d->rows.size()) ? d->rows[static_cast<std::size_t>(next)] : -1);
}

// The create event fills the list; commands change it and then fall through to the button update
// at the end. OK and Cancel return early because the dialog is already closed by then.
int ListProc(FwObject dialog, FwEvent *event) {
  auto *d = static_cast<ListDialog *>(GetWinData(dialog));
  if (!d) return 0;
  if (event->code == kFwEventCreate) {
    AddListViewColumn(dialog, 4, 0, LoadResString(kMsgNameColumn));
    AddListViewColumn(dialog, 4, 1, LoadResString(kMsgAddressColumn));
    int rect[4] = {};
    GetWinOuterRect(GetDlgCtl(dialog, 4), rect);
    for (int c = 0; c < 2; ++c) SetListViewColumnWidth(dialog, 4, c, (rect[2] - rect[0]) / 2);
    int select = 0;
    // The server to select at the start is the caller's address or, when that is empty, the
    // default server's. If no address matches, select stays 0 and the first row is taken; if
    // several match, the last one wins.
    const std::string wanted = d->address->empty()
                                   ? [&] {
                                       const int def = d->lib.Call<CvWmsCountFn>(d->lib.calls->WMS_ServerList_Default)(d->lib.client);
                                       return def >= 0 ? d->lib.Text(def, 1) : std::string();
                                     }()
                                   : *d->address;
    for (int i = 0; i < d->lib.Count(); ++i) {
      d->rows.push_back(i);
      if (strcasecmp(d->lib.Text(i, 1).c_str(), wanted.c_str()) == 0) select = i;
    }
    FillRows(dialog, d, select);
    EnableListButtons(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk: {
      d->lib.Call<CvWmsCountFn>(d->lib.calls->WMS_ServerList_Save)(d->lib.client);
      // Without a selected row the caller's address stays as it was, and the dialog still reports
      // OK.
      const int at = SelectedServer(dialog, d);
      if (at >= 0) *d->address = d->lib.Text(at, 1);
      d->ok = 1;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case 99: ShowHelpById(1, GetCurrentDialogId()); break;
    case 4:
      if (event->a == kFwNotifyDoubleClick) EditRow(dialog, d);
      else if (event->a == kColumnClick) SortRows(dialog, d, static_cast<int>(event->b));
      break;
    case 5: {
      WmsServerDialogRecord r;
      if (!RunWmsServerProperties(&r)) break;
      const int at = d->lib.Call<CvWmsServerListAddFn>(d->lib.calls->WMS_ServerList_Add)(d->lib.client, r.address.c_str(),
                                                                                         r.name.c_str(), r.numbers);
      if (at < 0) {
        ShowWebServiceErrors(reinterpret_cast<std::intptr_t>(dialog));
        break;
      }
      // The library decides the new server's index, so those at or above it move up first. With
      // rows {0, 2, 1} and a new index 1, the rows become {0, 3, 2} and then {0, 3, 2, 1}: the new
      // server is shown last, whatever the current sort.
      for (int &i : d->rows)
        if (i >= at) ++i;
      d->rows.push_back(at);
      FillRows(dialog, d, at);
      break;
    }
    case 6: RemoveRow(dialog, d); break;
    case 7: {
      const int at = SelectedServer(dialog, d);
      if (at < 0) break;
      d->lib.Call<CvWmsIndexFn>(d->lib.calls->WMS_ServerList_SetDefault)(d->lib.client, at);
      // The rows are filled again so that the mark moves to the new default server.
      FillRows(dialog, d, at);
      break;
    }
    case 8: EditRow(dialog, d); break;
    default: break;
  }
  EnableListButtons(dialog);
  return 0;
}

// --- Properties ------------------------------------------------------------------------------

struct PropertiesDialog {
  // The record is both input and output: its values fill the controls, and it is written only when
  // OK passes every check. The result stays 0 otherwise.
  Lib lib;
  WmsServerDialogRecord *record = nullptr;
  int result = 0;
};

void EnableProperties(FwObject dialog) {
  // An address alone is enough to ask the server for its title or information; OK needs a name as
  // well. The number fields follow the check box of their group.
  const bool address = !Trimmed(dialog, 5).empty();
  EnableWin(GetDlgCtl(dialog, 6), address);
  EnableWin(GetDlgCtl(dialog, 7), address);
  EnableWin(GetDlgCtl(dialog, 1), address && !Trimmed(dialog, 4).empty());
  const bool timeouts = IsCtlChecked(GetDlgCtl(dialog, 8)) != 0;
  for (int id : {9, 10, 11}) EnableWin(GetDlgCtl(dialog, id), timeouts);
  const bool limits = IsCtlChecked(GetDlgCtl(dialog, 12)) != 0;
  for (int id : {13, 14}) EnableWin(GetDlgCtl(dialog, id), limits);
}

// A negative number stands for a value the server does not set itself.
bool AnySet(const std::int32_t *v, int n) {
  for (int i = 0; i < n; ++i)
    if (v[i] >= 0) return true;
  return false;
}

int PropertiesProc(FwObject dialog, FwEvent *event) {
  auto *d = static_cast<PropertiesDialog *>(GetWinData(dialog));
  if (!d) return 0;
  WmsServerDialogRecord *r = d->record;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, 5, r->address.c_str());
    EnableWin(GetDlgCtl(dialog, 5), r->mode == 0);
    SetDialogText(dialog, 4, r->name.c_str());
    // One number set in a group is enough to tick its box: the first three numbers are one group,
    // the last two the other.
    SetCtlChecked(GetDlgCtl(dialog, 8), AnySet(r->numbers, 3));
    SetCtlChecked(GetDlgCtl(dialog, 12), AnySet(r->numbers + 3, 2));
    static const std::int32_t kDefaults[5] = {30, 60, 120, 2048, 2048};
    const int ids[5] = {9, 10, 11, 13, 14};
    for (int i = 0; i < 5; ++i) {
      // Gaps in a ticked group are filled from the defaults: time-outs {-1, 45, -1} are shown as
      // 30, 45 and 120. In a group without a set number the defaults are only shown, and OK stores
      // them only if its box gets ticked.
      const bool own = i < 3 ? AnySet(r->numbers, 3) : AnySet(r->numbers + 3, 2);
      SetDialogLong(dialog, ids[i], own && r->numbers[i] >= 0 ? r->numbers[i] : kDefaults[i]);
    }
    EnableProperties(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk: {
      // A group whose box is not ticked keeps -1 throughout. The values are read into a local
      // array, so a number out of range leaves the record unchanged and the dialog open.
      std::int32_t numbers[5] = {-1, -1, -1, -1, -1};
      if (IsCtlChecked(GetDlgCtl(dialog, 8)))
        for (int i = 0; i < 3; ++i)
          if (!GetDialogLongInRange(dialog, 9 + i, &numbers[i], 1, 3600)) return 0;
      if (IsCtlChecked(GetDlgCtl(dialog, 12)))
        for (int i = 0; i < 2; ++i)
          if (!GetDialogLongInRange(dialog, 13 + i, &numbers[3 + i], 1, 999999)) return 0;
      const std::string address = Trimmed(dialog, 5);
      bool taken = false;
      // Addresses are compared without regard to case, and the server being edited is skipped by
      // its index.
      for (int i = 0; i < d->lib.Count(); ++i)
        if (i != r->entry && strcasecmp(d->lib.Text(i, 1).c_str(), address.c_str()) == 0) taken = true;
      if (taken) {
        ShowMessage("%s", LoadResString(kMsgDuplicateServer));
        return 0;
      }
      r->address = address;
      r->name = Trimmed(dialog, 4);
      std::memcpy(r->numbers, numbers, sizeof numbers);
      d->result = 1;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case 99: ShowHelpById(1, GetCurrentDialogId()); break;
    case 6: {
      // Connects with the address as typed, before anything is stored. The title then replaces the
      // text in the name field, and the update at the end may enable OK.
      void *server = d->lib.Call<CvWmsConnectServerFn>(d->lib.calls->WMS_ConnectServer)(d->lib.client, Trimmed(dialog, 5).c_str());
      if (!server) {
        ShowWebServiceErrors(reinterpret_cast<std::intptr_t>(dialog));
        break;
      }
      char title[1024] = "";
      d->lib.Call<CvWmsObjectTextFn>(d->lib.calls->WMS_ServerText)(server, CV_WMS_SERVER_TITLE, title, sizeof title);
      SetDialogText(dialog, 4, title);
      break;
    }
    case 7: ShowWmsServerInfo(Trimmed(dialog, 5).c_str()); break;
    default: break;
  }
  // Runs after each command that leaves the dialog open, since typing, ticking a box or a fetched
  // title can change which controls apply.
  EnableProperties(dialog);
  return 0;
}

// --- Information -------------------------------------------------------------------------------

struct InfoDialog {
  Lib lib;
  std::string address;
};

int InfoProc(FwObject dialog, FwEvent *event) {
  auto *d = static_cast<InfoDialog *>(GetWinData(dialog));
  if (!d) return 0;
  if (event->code == kFwEventCreate) {
    // Only the shown address is masked; the connection below uses the full one.
    SetDialogText(dialog, 4, MaskUrlPassword(d->address).c_str());
    void *server = d->lib.Call<CvWmsConnectServerFn>(d->lib.calls->WMS_ConnectServer)(d->lib.client, d->address.c_str());
    // Without a server there is nothing to show, so the dialog closes itself while still being
    // created, once the errors have been shown.
    if (!server) {
      ShowWebServiceErrors(reinterpret_cast<std::intptr_t>(dialog));
      CloseDialogWindow(dialog);
      return 0;
    }
    // The order matters: the texts go to controls 5, 6 and 7 in turn.
    const int which[3] = {CV_WMS_SERVER_TITLE, CV_WMS_SERVER_ABSTRACT, CV_WMS_SERVER_NOTE};
    for (int i = 0; i < 3; ++i) {
      char text[2048] = "";
      d->lib.Call<CvWmsObjectTextFn>(d->lib.calls->WMS_ServerText)(server, which[i], text, sizeof text);
      SetDialogText(dialog, 5 + i, text);
    }
    return 0;
  }
  if (event->code == kFwEventCommand && (event->param == 2 || event->param == 1)) CloseDialogWindow(dialog);
  return 0;
}

}  // namespace

// The address is used both ways: it picks the row selected at the start and receives the selected
// server's address on OK. The return value is 0 after Cancel or when the library is not ready.
int RunWmsServerList(std::string *address) {
  ListDialog d;
  if (!d.lib.Ready() || !address) return 0;
  d.address = address;
  RunDialog(kDialogKindModal, kListTemplate, kDialogStyle, ListProc, &d);
  return d.ok;
}

// The empty address makes the list start at the default server; the address chosen is dropped.
int RunWmsServerListDialog() {
  std::string address;
  return RunWmsServerList(&address);
}

// Returns 1 only after OK, and callers store the record only then.
int RunWmsServerProperties(WmsServerDialogRecord *record) {
  PropertiesDialog d;
  if (!record || !d.lib.Ready()) return 0;
  d.record = record;
  RunDialog(kDialogKindModal, kPropertiesTemplate, kDialogStyle, PropertiesProc, &d);
  return d.result;
}

void ShowWmsServerInfo(const char *address) {
  InfoDialog d;
  if (!address || !d.lib.Ready()) return;
  d.address = address;
  RunDialog(kDialogKindModal, kInfoTemplate, kDialogStyle, InfoProc, &d);
}

}  // namespace cv
