// The connection dialogs: connecting to a data source (menu command 125) and closing
// open connections (menu command 124). Headless they take scripted answers like every
// dialog. The password has its own field: it goes into the connection string handed to
// the driver and nowhere else (no statement is composed, nothing is echoed).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "servers/server_layer.h"
#include "language/statements/statement_files.h"

namespace cv {

namespace {

constexpr unsigned kConnectDialog = 7231;
constexpr unsigned kCloseConnectionsDialog = 7240;
constexpr unsigned kChooseConnectionDialog = 7245;
constexpr int kCtlNewConnection = 9;
constexpr int kCtlConnectionString = 5;
constexpr int kCtlPassword = 6;
// Both the closing and the choosing dialog keep their list under this control number, so the two
// templates must agree on it.
constexpr int kCtlConnections = 8;
constexpr long kCommandCloseConnections = 124;
constexpr long kCommandOpenConnection = 125;

// Filled only when the user confirms with a usable string; a cancelled dialog leaves ok false,
// which the caller takes as no connection wanted.
struct ConnectRecord {
  bool ok = false;
  std::string connectionString;
};

// The characters are zeroed before the clear, since clear alone only sets the length and leaves
// the text in the buffer.
void Wipe(std::string *text) {
  std::fill(text->begin(), text->end(), '\0');
  text->clear();
}

int ConnectDialogProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ConnectRecord *>(GetWinData(dialog));
  if (!r || event->code != kFwEventCommand) return 0;
  if (event->param == 2) {
    CloseDialogWindow(dialog);
  } else if (event->param == 1) {
    // Room for 1024 characters of connection string and 128 of password, each with its terminating
    // zero.
    std::vector<char> text(1025, '\0'), password(129, '\0');
    GetDialogText(dialog, kCtlConnectionString, text.data(), static_cast<int>(text.size()));
    GetDialogText(dialog, kCtlPassword, password.data(), static_cast<int>(password.size()));
    // Trailing blanks and semicolons go, so that the password part joins with exactly one
    // semicolon: "DSN=a; ;" becomes "DSN=a", then "DSN=a;PWD=...". A text of nothing else counts
    // as empty and keeps the dialog open.
    std::string s = text.data();
    while (!s.empty() && (s.back() == ' ' || s.back() == ';')) s.pop_back();
    if (s.empty()) {
      PostError(4, kMsgNoConnectionString, nullptr, nullptr);
      ReportErrors(1);
      FocusDialogControl(dialog, kCtlConnectionString);
      return 0;
    }
    // An empty password field adds no PWD part, so whatever the typed string says itself stands.
    if (password[0]) s += std::string(";PWD=") + password.data();
    std::fill(password.begin(), password.end(), '\0');
    // The record takes its copy before the local string is wiped; the other order would hand over
    // an empty string.
    r->connectionString = s;
    Wipe(&s);
    r->ok = true;
    CloseDialogWindow(dialog);
  }
  return 0;
}

// The label of a connection: its data source (the database) and its number.
std::string ConnectionLabel(const DbmsConnection *c) {
  // The data source falls back to dbmsName when the connection has no catalog.
  const char *source = c->catalog[0] ? c->catalog : c->dbmsName;
  char label[141];
  // Cutting the source at 120 characters leaves 20 for the colon and the number. The number must
  // survive whole, because the dialogs find the connection again by reading it back from the
  // label.
  std::snprintf(label, sizeof label, "%.120s:%ld", source, static_cast<long>(c->number));
  return label;
}

// Searches for the last colon, as the source may hold colons too: "a:b:7" gives 7. A label without
// a colon gives -1.
long ConnectionNumberFromLabel(const std::string &label) {
  std::size_t colon = label.rfind(':');
  if (colon == std::string::npos) return -1;
  return std::strtol(label.c_str() + colon + 1, nullptr, 10);
}

int CloseConnectionsProc(FwObject dialog, FwEvent *event) {
  FwObject list = GetDlgCtl(dialog, kCtlConnections);
  if (event->code == kFwEventCreate) {
    if (DbmsLayer *layer = GetDbmsLayer())
      for (DbmsConnection *c = layer->connections; c; c = c->next)
        if (c->connected && !c->isSecondOfPair) AddListItem(list, -1, ConnectionLabel(c).c_str());
    int n = CountListItems(list);
    if (n > 0) SetListSel(list, n - 1, 1);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 2) {
    CloseDialogWindow(dialog);
  } else if (event->param == 1) {
    // The chosen numbers are gathered first and each connection is looked up just before it is
    // closed. No pointer is kept across a disconnect, and a number that is no longer found is
    // skipped.
    std::vector<long> numbers;
    for (int i = 0, n = CountListItems(list); i < n; ++i) {
      if (!IsListItemSelected(list, i)) continue;
      char label[141] = "";
      GetListItemText(list, i, label, sizeof label);
      numbers.push_back(ConnectionNumberFromLabel(label));
    }
    for (long number : numbers)
      if (DbmsConnection *c = FindConnection(GetDbmsLayer(), static_cast<std::int32_t>(number)))
        DisconnectServer(c, true);
    // Errors are reported once, after all the chosen connections have been tried.
    ReportErrors(1);
    CloseDialogWindow(dialog);
  }
  return 0;
}

void FillConnectionList(FwObject list) {
  ClearList(list);
  if (DbmsLayer *layer = GetDbmsLayer())
    for (DbmsConnection *c = layer->connections; c; c = c->next)
      if (c->connected && !c->isSecondOfPair) AddListItem(list, -1, ConnectionLabel(c).c_str());
}

// Stays null when the dialog is cancelled.
struct ChooseRecord {
  DbmsConnection *chosen = nullptr;
};

int ChooseConnectionProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ChooseRecord *>(GetWinData(dialog));
  FwObject list = GetDlgCtl(dialog, kCtlConnections);
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    FillConnectionList(list);
    if (CountListItems(list) > 0) SetListSel(list, 0, 1);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 2) {
    CloseDialogWindow(dialog);
  } else if (event->param == kCtlNewConnection) {
    // A new connection does not end this dialog: the list is rebuilt, its last line selected, and
    // the user still confirms. If connecting fails or is cancelled, list and selection stay as
    // they were.
    if (OpenServerConnectionDialog()) {
      FillConnectionList(list);
      int n = CountListItems(list);
      if (n > 0) SetListSel(list, n - 1, 1);
    }
  } else if (event->param == 1) {
    int item = GetListSelIndex(list);
    if (item < 0) return 0;  // nothing chosen: the dialog stays
    char label[141] = "";
    GetListItemText(list, item, label, sizeof label);
    long number = ConnectionNumberFromLabel(label);
    r->chosen = number < 0 ? nullptr : FindConnection(GetDbmsLayer(), static_cast<std::int32_t>(number));
    CloseDialogWindow(dialog);
  }
  return 0;
}

}  // namespace

DbmsConnection *RunChooseConnectionDialog() {
  ChooseRecord r;
  RunDialog(kDialogKindModal, kChooseConnectionDialog, kDialogStyle, ChooseConnectionProc, &r);
  return r.chosen;
}

DbmsConnection *ChooseOrOpenServerConnection() {
  DbmsLayer *layer = GetDbmsLayer();
  return layer && layer->connections ? RunChooseConnectionDialog() : OpenServerConnectionDialog();
}

// Asks for a data source and connects to it; the new connection, or null (cancelled, or
// the driver refused: its message is shown).
DbmsConnection *OpenServerConnectionDialog() {
  // The layer is brought up before anything is asked, so a failure there shows before the user has
  // typed a password.
  if (!GetDbmsLayer() && !InitDbmsLayer()) {
    ReportErrors(1);
    return nullptr;
  }
  ConnectRecord r;
  RunDialog(kDialogKindModal, kConnectDialog, kDialogStyle, ConnectDialogProc, &r);
  if (!r.ok) return nullptr;
  DbmsConnection *c = ConnectServer(LoadResString(kResDefaultToolkit), r.connectionString.c_str());
  // Wiped as soon as the connect call returns, whether it succeeded or not, as the string may
  // carry the password.
  Wipe(&r.connectionString);
  if (!c) ReportErrors(1);
  return c;
}

void RunCloseConnectionsDialog() {
  RunDialog(kDialogKindModal, kCloseConnectionsDialog, kDialogStyle, CloseConnectionsProc, nullptr);
}

namespace {

// Returns 1 for a command handled here, even if its dialog was cancelled; other ids get
// kMenuCommandNotMine.
int RunServerMenuCommand(long id) {
  if (id == kCommandOpenConnection) {
    OpenServerConnectionDialog();
    return 1;
  }
  if (id == kCommandCloseConnections) {
    RunCloseConnectionsDialog();
    return 1;
  }
  return kMenuCommandNotMine;
}

}  // namespace

void InstallServerMenuCommands() {
  AddMenuCommandHandler(RunServerMenuCommand);
}

}  // namespace cv
