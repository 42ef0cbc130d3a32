// The IsoGram command (isogram_command.h).
//
// The picker (6276) offers the open tables with objects as sources and the open writable
// tables with objects as targets; "Use selection" writes the source as "Selection". The
// statements are composed by the object operation statement builder, so what runs is
// exactly the text the statement window shows.
#include "isogram_command.h"

#include <string>
#include <vector>

#include "dialog_controls.h"
#include "dialog_runner.h"
#include "error_stack.h"
#include "help.h"
#include "interpreter.h"
#include "map_window.h"
#include "mbstring.h"
#include "object_processing.h"
#include "object_store.h"
#include "open_tables.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "preferences.h"
#include "queries.h"
#include "table_versions.h"
#include "units.h"

namespace cv {

namespace {

constexpr unsigned kPickerDialog = 6276;
enum PickerControl : int { kPickSource = 4, kPickTarget = 5, kPickSelection = 6, kPickHelp = 7 };
constexpr int kPrefBatchSection = 15, kPrefBatchOffset = 716;
constexpr std::int16_t kTimeMinute = 1001;

// The settings of the isogram request, remembered for the session.
struct IsogramSettings {
  std::int16_t byTime = 1;
  std::int16_t timeUnit = kTimeMinute;
  std::int16_t distanceUnit = kUnitMile;
  std::vector<ObjectOperationRecord::Band> bands;
  std::int32_t connection = 0;
  std::int16_t returnHoles = 0, majorPolygonOnlyOff = 0, majorRoadsOnly = 0, banding = 1;
  double ambientSpeed = 0;
  std::int16_t speedUnit = 0;
  double propagationFactor = 0;
  std::int16_t maxOffRoadGiven = 0;
  double maxOffRoad = 0;
  std::int16_t maxOffRoadUnit = kUnitMile;
  double simplificationFactor = 0;
  std::int16_t pointsOnlyOff = 0;
  std::string source, target;  // the last choices of the picker
  std::int16_t useSelection = 0;
};

IsogramSettings *g_settings = nullptr;

// By time, three bands of 5, 10 and 15 minutes, each filled solid with a thin black border.
IsogramSettings &Settings() {
  if (!g_settings) {
    g_settings = new IsogramSettings;
    const std::uint32_t fills[] = {0x00FF00, 0xFFFF00, 0xFF0000};
    const double values[] = {5, 10, 15};
    for (int i = 0; i < 3; ++i) {
      ObjectOperationRecord::Band b;
      b.value = values[i];
      b.brush = BrushStyle{2, fills[i], 0xFFFFFF, 0};
      b.pen = PenStyle{1, 2, 0, 0};
      g_settings->bands.push_back(b);
    }
  }
  return *g_settings;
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
    case 1:
      s->source = Chosen(dialog, kPickSource);
      s->target = Chosen(dialog, kPickTarget);
      s->useSelection = s->selectionAvailable && IsCtlChecked(GetDlgCtl(dialog, kPickSelection)) ? 1 : 0;
      if (s->target.empty() || (s->source.empty() && !s->useSelection)) break;
      s->ok = 1;
      CloseDialogWindow(dialog);
      break;
    case 2: CloseDialogWindow(dialog); break;
    case kPickHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    default: break;
  }
  return 0;
}

}  // namespace

void ForgetIsogramSettings() {
  delete g_settings;
  g_settings = nullptr;
}

std::int16_t RunIsogramCommand(FwObject) {
  IsogramSettings &m = Settings();
  PickerState picker;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    if (!HasObjects(t)) continue;
    picker.sources.push_back(t->name);
    if (t->storageClass == kClassBase) picker.targets.push_back(t->name);
  }
  picker.source = m.source;
  picker.target = m.target;
  picker.useSelection = m.useSelection;
  picker.selectionAvailable = SelectedRowCount() > 0 ? 1 : 0;
  RunDialog(kDialogKindModal, kPickerDialog, kDialogStyle, PickerProc, &picker);
  if (!picker.ok) return 1;
  TableRecord *source = picker.useSelection ? nullptr : FindTable(picker.source.c_str());
  TableRecord *target = FindTable(picker.target.c_str());
  if ((!source && !picker.useSelection) || !target) {
    PostError(4, kMsgProcTableNotOpen, (target ? picker.source : picker.target).c_str(), nullptr);
    return 0;
  }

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
  m.source = picker.source;
  m.target = picker.target;
  m.useSelection = picker.useSelection;
  return static_cast<std::int16_t>(RunStatementText(r.statement.c_str(), 0));
}

}  // namespace cv
