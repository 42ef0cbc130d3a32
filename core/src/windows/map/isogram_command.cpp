// The IsoGram command (isogram_command.h).
//
// The picker (6276) offers the open tables with objects as sources and the open writable
// tables with objects as targets; "Use selection" writes the source as "Selection". The
// settings dialog (10000) sets the bands and the service's options; the statements are
// composed by the object operation statement builder, so what runs is exactly the text
// the statement window shows. Afterwards the records the service made no regions for are
// reported.
#include "windows/map/isogram_command.h"

#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "webservices/isogram_connection.h"
#include "webservices/dialogs/isogram_dialog.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "webservices/service_connections.h"
#include "objects/object_processing.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "settings/preferences.h"
#include "queries/queries.h"
#include "tables/table_versions.h"
#include "foundation/units.h"
#include "webservices/dialogs/geocode_server_list.h"
#include "webservices/dialogs/routing_server_dialogs.h"
#include "webservices/dialogs/service_account_dialog.h"

namespace cv {

namespace {

constexpr unsigned kPickerDialog = 6276;
enum PickerControl : int { kPickSource = 4, kPickTarget = 5, kPickSelection = 6, kPickHelp = 7 };
constexpr int kPrefBatchSection = 15, kPrefBatchOffset = 716;
constexpr unsigned kMsgFailedRecords[] = {8112, 8113, 8114};  // ^0 failed, ^1 all

// What the command remembers for the session: the settings of the request and the last
// choices of the picker.
struct Remembered {
  IsogramCommandSettings settings;
  std::string source, target;
  std::int16_t useSelection = 0;
};

Remembered *g_remembered = nullptr;

Remembered &Memory() {
  if (!g_remembered) {
    g_remembered = new Remembered;
    InitIsogramCommandSettings(&g_remembered->settings);
  }
  return *g_remembered;
}

// The connection the run uses: the one of the last run while it is open, else the one
// for the default routing server (when none can be had for it, the server list offers
// another), else the isogram connection opened last. With none of
// them the account dialog offers to set the account's servers up (a cancel there ends the
// command quietly: *cancelled). The settings take the connection's options.
bool ChooseConnection(IsogramCommandSettings *s, bool *cancelled) {
  *cancelled = false;
  std::int32_t number = GetIsogramConnection(s->connection) ? s->connection : 0;
  if (!number && RoutingServers().empty() && !LastServiceConnectionOfKind(kServiceIsogram)) {
    if (!RunServiceConnectionDialog(0)) {
      *cancelled = true;
      return false;
    }
  }
  if (!number && !RoutingServers().empty()) {
    number = ConnectDefaultRoutingServer();
    // A server no connection can be had for: its reason, then the list to choose another
    // (a cancel there ends the command quietly).
    ServiceConnectionInfo server;
    if (const GeocodeServerEntry *e = FindRoutingServerById(DefaultRoutingServer())) {
      server.address = e->address;
      server.user = e->user;
    }
    while (!number) {
      ShowPostedErrorsForMode(kConnectionErrorsShow);
      if (!RunServerAddressDialog(&server) || !RefreshServiceConnectionInfo(&server)) {
        *cancelled = true;
        return false;
      }
      number = ConnectRoutingServer(server.address, server.user, server.password);
    }
  }
  if (!number) {
    ServiceConnection *last = LastServiceConnectionOfKind(kServiceIsogram);
    if (!last) {
      PostError(4, kMsgNoIsogramConnection, nullptr, nullptr);
      return false;
    }
    number = last->Number();
  }
  return ReadIsogramConnectionOptions(number, s);
}

// After a run: the records the service made no regions for, out of all it was asked about.
void ReportFailedRecords(const IsogramCommandSettings &s) {
  IsogramServiceConnection *c = GetIsogramConnection(s.connection);
  const std::int32_t bands = static_cast<std::int32_t>(s.bands.size());
  if (!c || bands < 1) return;
  const std::int32_t done = c->RegionsCreated() / bands, failed = c->RegionsNotCreated() / bands;
  if (failed <= 0) return;
  std::string format;
  for (unsigned id : kMsgFailedRecords) {
    if (!format.empty()) format += ' ';
    format += LoadResString(id);
  }
  std::string text = format;
  const std::string args[2] = {std::to_string(failed), std::to_string(done + failed)};
  for (int i = 0; i < 2; ++i) {
    const std::string mark = "^" + std::to_string(i);
    for (std::string::size_type at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 2, args[i]);
  }
  ShowMessage("%s", text.c_str());
}

bool HasObjects(const TableRecord *t) { return t && t->objectMember != 0; }

struct PickerState {
  std::vector<std::string> sources, targets;
  std::string source, target;
  std::int16_t useSelection = 0;
  std::int16_t selectionAvailable = 0;
  int ok = 0;
};

void FillNames(FwObject dialog, int id, const std::vector<std::string> &names, const std::string &chosen) {
  FwObject c = GetDlgCtl(dialog, id);
  ClearList(c);
  int pick = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    AddListItem(c, -1, names[i].c_str());
    if (StringsEqualNoCase(names[i].c_str(), chosen.c_str())) pick = static_cast<int>(i);
  }
  if (!names.empty()) SetListSel(c, pick, 1);
}

std::string Chosen(FwObject dialog, int id) {
  FwObject c = GetDlgCtl(dialog, id);
  char text[kTableNameSize + 8] = "";
  const int i = GetListSelIndex(c);
  if (i < 0 || GetListItemText(c, i, text, sizeof text) < 0) return std::string();
  return text;
}

int PickerProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<PickerState *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    FillNames(dialog, kPickSource, s->sources, s->source);
    FillNames(dialog, kPickTarget, s->targets, s->target);
    SetCtlChecked(GetDlgCtl(dialog, kPickSelection), s->useSelection && s->selectionAvailable ? 1 : 0);
    EnableWin(GetDlgCtl(dialog, kPickSelection), s->selectionAvailable);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kFwOk:
      s->source = Chosen(dialog, kPickSource);
      s->target = Chosen(dialog, kPickTarget);
      s->useSelection = s->selectionAvailable && IsCtlChecked(GetDlgCtl(dialog, kPickSelection)) ? 1 : 0;
      if (s->target.empty() || (s->source.empty() && !s->useSelection)) break;
      s->ok = 1;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kPickHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    default: break;
  }
  return 0;
}

}  // namespace

void ForgetIsogramSettings() {
  delete g_remembered;
  g_remembered = nullptr;
}

std::int16_t RunIsogramCommand(FwObject) {
  Remembered &memory = Memory();
  IsogramCommandSettings m = memory.settings;
  bool cancelled = false;
  if (!ChooseConnection(&m, &cancelled)) {
    if (cancelled) return 1;
    ReportErrors(0);
    return 0;
  }
  PickerState picker;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    if (!HasObjects(t)) continue;
    picker.sources.push_back(t->name);
    if (t->storageClass == kClassBase) picker.targets.push_back(t->name);
  }
  picker.source = memory.source;
  picker.target = memory.target;
  picker.useSelection = memory.useSelection;
  picker.selectionAvailable = SelectedRowCount() > 0 ? 1 : 0;
  RunDialog(kDialogKindModal, kPickerDialog, kDialogStyle, PickerProc, &picker);
  if (!picker.ok) return 1;
  TableRecord *source = picker.useSelection ? nullptr : FindTable(picker.source.c_str());
  TableRecord *target = FindTable(picker.target.c_str());
  if ((!source && !picker.useSelection) || !target) {
    PostTableNotOpen(kMsgTableNotOpen, (target ? picker.source : picker.target).c_str());
    return 0;
  }
  if (!RunIsogramDialog(&m)) return 1;

  ObjectOperationRecord r;
  r.kind = kOpIsogram;
  r.source = source;
  r.target = target;
  r.useSelection = picker.useSelection;
  r.byTime = m.byTime;
  r.timeUnit = m.timeUnit;
  r.distanceUnit = m.distanceUnit;
  r.bands = m.bands;
  r.connection = m.connection;
  r.returnHoles = m.returnHoles;
  r.majorPolygonOnlyOff = m.majorPolygonOnlyOff;
  r.majorRoadsOnly = m.majorRoadsOnly;
  r.banding = m.banding;
  r.ambientSpeed = m.ambientSpeed;
  r.speedUnit = m.speedUnit;
  r.propagationFactor = m.propagationFactor;
  r.maxOffRoadGiven = m.maxOffRoadGiven;
  r.maxOffRoad = m.maxOffRoad;
  r.maxOffRoadUnit = m.maxOffRoadUnit;
  r.simplificationFactor = m.simplificationFactor;
  r.pointsOnlyOff = m.pointsOnlyOff;
  std::int32_t batch = 0;
  if (!GetPreference(&batch, kPrefBatchSection, kPrefBatchOffset, 4)) ClearErrors();
  r.batchSize = batch;
  if (!BuildObjectOperationStatement(&r) || r.statement.empty()) return 0;
  memory.settings = m;
  memory.source = picker.source;
  memory.target = picker.target;
  memory.useSelection = picker.useSelection;
  const int ran = RunStatementText(r.statement.c_str(), 0);
  if (ran) ReportFailedRecords(m);
  return static_cast<std::int16_t>(ran);
}

}  // namespace cv
