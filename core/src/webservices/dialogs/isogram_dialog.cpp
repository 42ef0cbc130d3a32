// The isogram settings dialog (template 10000): the kind of bands, their units and values,
// and the options of the service, each checked against the connection's service before
// the dialog takes it.
#include "webservices/dialogs/isogram_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "webservices/isogram_connection.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "webservices/service_connections.h"
#include "dialogs/styles/style_dialogs.h"
#include "foundation/message_ids.h"
#include "webservices/dialogs/geocode_server_list.h"
#include "webservices/dialogs/routing_server_dialogs.h"
#include "foundation/units.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

constexpr unsigned kIsogramDialog = 10000;
enum : int {
  kTimeBands = 1004,
  kDistanceBands = 1005,
  kTimeUnitList = 1006,
  kDistanceUnitList = 1007,
  kBandList = 1008,
  kAddBand = 1009,
  kRemoveBand = 1010,
  kNoHoles = 1011,
  kMajorPolygonOnly = 1012,
  kMajorRoadsOnly = 1013,
  kOffRoadOn = 1014,
  kOffRoad = 1015,
  kSpeedOrFactor = 1016,
  kOffRoadUnitList = 1017,
  kServerAddress = 1018,
  kSpeedUnitList = 1022,
  kSpeedCaption = 1024,
  kSimplification = 1026,
  kSimplificationText = 1036,
  kBandingOn = 1030,
  kBandingOff = 1031,
  kPointsOnly = 1037,
  kReload = 1039,
  kHelp = 1003,
  kServers = 1002,
  kServerInfo = 1025,
  kServerList = 1033,
  kBandStyle = 1040,
};
constexpr unsigned kTextSpeedCaption = 8117, kTextFactorCaption = 8100;
constexpr double kMostBand = 2147483647.0;

constexpr int kTimeUnits[] = {kTimeSecond, kTimeMinute, kTimeHour};
constexpr int kDistanceUnits[] = {kUnitMile, kUnitKilometer, kUnitMeter, kUnitFoot, kUnitYard};
// The speed units as listed (texts 5600..5603) and the service's codes for them.
constexpr int kSpeedCodes[] = {kSpeedMilesPerHour, kSpeedKmPerHour, kSpeedFeetPerSecond, kSpeedMetresPerSecond};

struct DialogState {
  IsogramCommandSettings work;
  IsogramCommandSettings *out = nullptr;
  double speed = 0, factor = 0;  // what 1016 holds for each kind of bands
  bool ok = false;
};

bool Checked(FwObject dialog, int id) { return IsCtlChecked(GetDlgCtl(dialog, id)) != 0; }
void Check(FwObject dialog, int id, bool on) { SetCtlChecked(GetDlgCtl(dialog, id), on ? 1 : 0); }
void Enable(FwObject dialog, int id, bool on) { EnableWin(GetDlgCtl(dialog, id), on ? 1 : 0); }

template <std::size_t N>
int IndexOf(const int (&values)[N], int v) {
  for (std::size_t i = 0; i < N; ++i)
    if (values[i] == v) return static_cast<int>(i);
  return 0;
}

template <std::size_t N>
int Chosen(FwObject dialog, int id, const int (&values)[N]) {
  const int i = GetListSelIndex(GetDlgCtl(dialog, id));
  return values[i >= 0 && i < static_cast<int>(N) ? i : 0];
}

template <std::size_t N>
void FillUnits(FwObject dialog, int id, const int (&values)[N], int chosen, bool special) {
  FwObject c = GetDlgCtl(dialog, id);
  ClearList(c);
  for (int v : values) {
    char name[64] = "";
    if (special) SpecialUnitName(v, name, sizeof name);
    else UnitName(v, name, sizeof name);
    AddListItem(c, -1, name);
  }
  SetListSel(c, IndexOf(values, chosen), 1);
}

void PostNoConnection(std::int32_t number) {
  PostError(4, kMsgNoSuchConnection, "Isogram", std::to_string(number).c_str());
}

IsogramServiceConnection *Connection(const DialogState &s) { return GetIsogramConnection(s.work.connection); }

std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

void FillBands(FwObject dialog, const DialogState &s, int select) {
  FwObject list = GetDlgCtl(dialog, kBandList);
  ClearList(list);
  for (const auto &b : s.work.bands) AddListItem(list, -1, Number(b.value).c_str());
  if (!s.work.bands.empty())
    SetListSel(list, std::clamp(select, 0, static_cast<int>(s.work.bands.size()) - 1), 1);
  IsogramServiceConnection *c = Connection(s);
  const std::int32_t most = c ? c->Capabilities().maxBands : 1;
  Enable(dialog, kAddBand, static_cast<std::int32_t>(s.work.bands.size()) < most);
  Enable(dialog, kRemoveBand, s.work.bands.size() >= 2);
}

// 1016 and what follows the kind of bands.
void ShowMode(FwObject dialog, const DialogState &s, bool byTime) {
  SetDialogDouble(dialog, kSpeedOrFactor, byTime ? s.speed : s.factor);
  SetDialogText(dialog, kSpeedCaption, LoadResString(byTime ? kTextSpeedCaption : kTextFactorCaption));
  Enable(dialog, kTimeUnitList, byTime);
  Enable(dialog, kDistanceUnitList, !byTime);
  ShowWin(GetDlgCtl(dialog, kSpeedUnitList), byTime ? 1 : 0);
}

void ShowSimplification(FwObject dialog) {
  char text[32];
  std::snprintf(text, sizeof text, "%d%s", GetSliderPos(dialog, kSimplification), "%");
  SetDialogText(dialog, kSimplificationText, text);
}

void FillOptions(FwObject dialog, DialogState &s) {
  const IsogramCommandSettings &w = s.work;
  Check(dialog, kNoHoles, !w.returnHoles);
  Check(dialog, kMajorPolygonOnly, !w.majorPolygonOnlyOff);
  Check(dialog, kMajorRoadsOnly, w.majorRoadsOnly);
  CheckRadioInGroup(dialog, w.banding ? kBandingOn : kBandingOff, kBandingOn, kBandingOff);
  Check(dialog, kPointsOnly, !w.pointsOnlyOff);
  Check(dialog, kOffRoadOn, w.maxOffRoadGiven);
  SetDialogDouble(dialog, kOffRoad, w.maxOffRoad);
  FillUnits(dialog, kOffRoadUnitList, kDistanceUnits, w.maxOffRoadUnit, false);
  Enable(dialog, kOffRoad, w.maxOffRoadGiven);
  Enable(dialog, kOffRoadUnitList, w.maxOffRoadGiven);
  s.speed = w.ambientSpeed;
  s.factor = w.propagationFactor;
  SetListSel(GetDlgCtl(dialog, kSpeedUnitList), IndexOf(kSpeedCodes, w.speedUnit), 1);
  SetSliderPos(dialog, kSimplification, static_cast<int>(std::lround(w.simplificationFactor * 100)));
  ShowSimplification(dialog);
  ShowMode(dialog, s, w.byTime);
}

// The routing servers by name; the one the connection was made for selected.
void FillServers(FwObject dialog, const DialogState &s) {
  FwObject list = GetDlgCtl(dialog, kServerList);
  ClearList(list);
  IsogramServiceConnection *c = Connection(s);
  int row = 0;
  for (const GeocodeServerEntry &e : RoutingServers()) {
    AddListItem(list, -1, e.name.c_str());
    SetListItemData(list, row, e.id);
    if (c && StringsEqualNoCase((e.address + "\\" + e.user).c_str(), c->Name().c_str())) SetListSel(list, row, 1);
    ++row;
  }
  SetDialogText(dialog, kServerAddress, c ? c->Name().c_str() : "");
}

const GeocodeServerEntry *ChosenServer(FwObject dialog) {
  FwObject list = GetDlgCtl(dialog, kServerList);
  const int i = GetListSelIndex(list);
  return i < 0 ? nullptr : FindRoutingServerById(static_cast<int>(GetListItemData(list, i)));
}

void Fill(FwObject dialog, DialogState &s) {
  const IsogramCommandSettings &w = s.work;
  CheckRadioInGroup(dialog, w.byTime ? kTimeBands : kDistanceBands, kTimeBands, kDistanceBands);
  FillUnits(dialog, kTimeUnitList, kTimeUnits, w.timeUnit, true);
  FillUnits(dialog, kDistanceUnitList, kDistanceUnits, w.distanceUnit, false);
  FwObject speedUnits = GetDlgCtl(dialog, kSpeedUnitList);
  ClearList(speedUnits);
  for (unsigned id = 5600; id <= 5603; ++id) AddListItem(speedUnits, -1, LoadResString(id));
  FillServers(dialog, s);
  SetSliderRange(dialog, kSimplification, 1, 100);
  FillBands(dialog, s, 0);
  FillOptions(dialog, s);
}

// The largest value plus 5; past the most a band may be, the largest whole value not yet
// taken, counting down from the most.
bool NextBandValue(const std::vector<ObjectOperationRecord::Band> &bands, double *out) {
  double largest = 0;
  for (const auto &b : bands) largest = std::max(largest, b.value);
  if (largest + 5 <= kMostBand) {
    *out = largest + 5;
    return true;
  }
  for (double v = kMostBand; v >= 1; --v) {
    const bool taken = std::any_of(bands.begin(), bands.end(), [v](const auto &b) { return b.value == v; });
    if (!taken) {
      *out = v;
      return true;
    }
    if (kMostBand - v > static_cast<double>(bands.size())) break;
  }
  return false;
}

void AddBand(FwObject dialog, DialogState &s) {
  double v = 0;
  if (!NextBandValue(s.work.bands, &v)) {
    PostError(4, kMsgNoBandLeft, nullptr, nullptr);
    ReportErrors(0);
    return;
  }
  ObjectOperationRecord::Band b = s.work.bands.empty() ? ObjectOperationRecord::Band{} : s.work.bands.back();
  b.value = v;
  s.work.bands.push_back(b);
  std::sort(s.work.bands.begin(), s.work.bands.end(), [](const auto &a, const auto &c) { return a.value < c.value; });
  int at = 0;
  while (s.work.bands[static_cast<std::size_t>(at)].value != v) ++at;
  FillBands(dialog, s, at);
}

void RemoveBand(FwObject dialog, DialogState &s) {
  const int i = GetListSelIndex(GetDlgCtl(dialog, kBandList));
  if (i < 0 || i >= static_cast<int>(s.work.bands.size()) || s.work.bands.size() < 2) return;
  s.work.bands.erase(s.work.bands.begin() + i);
  FillBands(dialog, s, i);
}

void Focus(FwObject dialog, int id) { FocusDialogControl(dialog, id); }

// A band's label edited to the text: a number no other band has becomes the band's value
// and the list is sorted again; else the message, and the label shows the value it had.
void EditBandLabel(FwObject dialog, DialogState &s, int i, const char *typed) {
  if (i < 0 || i >= static_cast<int>(s.work.bands.size())) return;
  std::string text = typed ? typed : "";
  const auto first = text.find_first_not_of(" \t");
  text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
  char *end = nullptr;
  const double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
  unsigned fault = 0;
  if (text.empty() || *end || !std::isfinite(v)) fault = kMsgNotNumber;
  for (std::size_t k = 0; !fault && k < s.work.bands.size(); ++k)
    if (static_cast<int>(k) != i && s.work.bands[k].value == v) fault = kMsgBandTaken;
  if (fault) {
    ShowMessage("%s", ExpandResText(fault, {text}).c_str());
    FillBands(dialog, s, i);
    Focus(dialog, kBandList);
    return;
  }
  s.work.bands[static_cast<std::size_t>(i)].value = v;
  std::stable_sort(s.work.bands.begin(), s.work.bands.end(),
                   [](const auto &a, const auto &c) { return a.value < c.value; });
  int at = 0;
  while (s.work.bands[static_cast<std::size_t>(at)].value != v) ++at;
  FillBands(dialog, s, at);
}

// The region style dialog on the selected band's border pen and brush.
void PickBandStyle(FwObject dialog, DialogState &s) {
  const int i = GetListSelIndex(GetDlgCtl(dialog, kBandList));
  if (i < 0 || i >= static_cast<int>(s.work.bands.size())) return;
  ObjectOperationRecord::Band &b = s.work.bands[static_cast<std::size_t>(i)];
  StyleSet styles{};
  DefaultStyleSet(&styles);
  styles.borderPen = b.pen;
  styles.brush = b.brush;
  std::uint32_t changed = 0;
  if (!PickRegionStyle(&styles, &changed, kRegionEnableMask, 0)) return;
  b.pen = styles.borderPen;
  b.brush = styles.brush;
  FillBands(dialog, s, i);
}

// The field's number; else 8111 shown and its text selected.
bool ReadNumber(FwObject dialog, int id, double *out) {
  if (GetDialogDouble(dialog, id, out)) return true;
  char text[256] = "";
  GetDialogText(dialog, id, text, sizeof text);
  PostError(4, kMsgNotNumber, text, nullptr);
  ReportErrors(0);
  SelectEditText(GetDlgCtl(dialog, id), 0, 32767);
  Focus(dialog, id);
  return false;
}

// Every value against the service; on a fault the message is shown and the control has
// the focus. True when all pass; then the settings are stored.
bool Validate(FwObject dialog, DialogState &s) {
  IsogramServiceConnection *c = Connection(s);
  if (!c) {
    PostNoConnection(s.work.connection);
    ReportErrors(0);
    return false;
  }
  IsogramCommandSettings &w = s.work;
  const int mode = kConnectionErrorsShow;
  const bool byTime = Checked(dialog, kTimeBands);
  const int timeUnit = Chosen(dialog, kTimeUnitList, kTimeUnits);
  const int distanceUnit = Chosen(dialog, kDistanceUnitList, kDistanceUnits);
  const bool majorRoads = Checked(dialog, kMajorRoadsOnly);
  const IsogramCapabilities caps = c->Capabilities();
  if (static_cast<std::int32_t>(w.bands.size()) > caps.maxBands) {
    PostNumberLimitError(mode, kMsgTooManyBands, static_cast<double>(w.bands.size()), caps.maxBands);
    Focus(dialog, kBandList);
    return false;
  }
  for (std::size_t i = 0; i < w.bands.size(); ++i) {
    const double v = w.bands[i].value;
    bool good;
    if (byTime) {
      const double inService = ConvertTimeUnits(v, timeUnit, caps.timeUnit);
      const double limit = majorRoads ? caps.maxTimeMajor : caps.maxTime;
      good = v > 0 && inService <= limit;
      if (!(v > 0)) PostNumberLimitError(mode, kMsgTimeNotPositive, v, 0);
      else if (!good) PostNumberLimitError(mode, kMsgTimeTooLong, v, ConvertTimeUnits(limit, caps.timeUnit, timeUnit));
    } else {
      good = c->ValidateDistance(mode, v, distanceUnit, majorRoads, kMsgDistanceTooLarge);
    }
    if (!good) {
      SetListSel(GetDlgCtl(dialog, kBandList), static_cast<int>(i), 1);
      Focus(dialog, kBandList);
      return false;
    }
  }
  const bool offRoadOn = Checked(dialog, kOffRoadOn);
  double offRoad = w.maxOffRoad;
  const int offRoadUnit = Chosen(dialog, kOffRoadUnitList, kDistanceUnits);
  if (offRoadOn) {
    if (!ReadNumber(dialog, kOffRoad, &offRoad)) return false;
    if (!c->ValidateDistance(mode, offRoad, offRoadUnit, majorRoads, kMsgOffRoadLimit)) {
      Focus(dialog, kOffRoad);
      return false;
    }
  }
  double value = 0;
  const int speedCode = Chosen(dialog, kSpeedUnitList, kSpeedCodes);
  if (byTime) {
    if (!ReadNumber(dialog, kSpeedOrFactor, &value)) return false;
    IsogramSpeed given;
    given.SetSpeedFromService(value, speedCode);
    if (!c->ValidateAmbientSpeed(mode, value, given.userUnit, given.userTimeUnit)) {
      Focus(dialog, kSpeedOrFactor);
      return false;
    }
  } else if (!GetDialogDoubleInRange(dialog, kSpeedOrFactor, &value, 0.01, 1.0)) {
    Focus(dialog, kSpeedOrFactor);
    return false;
  }
  w.byTime = byTime ? 1 : 0;
  w.timeUnit = static_cast<std::int16_t>(timeUnit);
  w.distanceUnit = static_cast<std::int16_t>(distanceUnit);
  w.returnHoles = Checked(dialog, kNoHoles) ? 0 : 1;
  w.majorPolygonOnlyOff = Checked(dialog, kMajorPolygonOnly) ? 0 : 1;
  w.majorRoadsOnly = majorRoads ? 1 : 0;
  w.banding = Checked(dialog, kBandingOn) ? 1 : 0;
  // The box reads "Points only": checked, the service is asked for points only.
  w.pointsOnlyOff = Checked(dialog, kPointsOnly) ? 0 : 1;
  w.maxOffRoadGiven = offRoadOn ? 1 : 0;
  w.maxOffRoad = offRoad;
  w.maxOffRoadUnit = static_cast<std::int16_t>(offRoadUnit);
  if (byTime) {
    w.ambientSpeed = value;
    w.speedUnit = static_cast<std::int16_t>(speedCode);
  } else {
    w.propagationFactor = value;
  }
  w.simplificationFactor = GetSliderPos(dialog, kSimplification) / 100.0;
  return true;
}

// The chosen server becomes the dialog's when a connection can be had for it; else the
// one before stays (and is selected again).
void UseServer(FwObject dialog, DialogState &s, const GeocodeServerEntry *e) {
  const std::int32_t number = e ? ConnectRoutingServer(e->address, e->user, e->password) : 0;
  if (number) s.work.connection = number;
  else if (e) ShowPostedErrorsForMode(kConnectionErrorsShow);
  FillServers(dialog, s);
  const int at = GetListSelIndex(GetDlgCtl(dialog, kBandList));
  FillBands(dialog, s, at < 0 ? 0 : at);
}

int IsogramDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<DialogState *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    Fill(dialog, *s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kFwOk:
      if (!Validate(dialog, *s)) break;
      *s->out = s->work;
      s->ok = true;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kHelp: ShowHelpById(1, kIsogramDialog); break;
    case kTimeBands:
    case kDistanceBands: {
      const bool byTime = static_cast<int>(event->param) == kTimeBands;
      double shown = 0;
      // The value typed stays with the kind of bands being left.
      if (GetDialogDouble(dialog, kSpeedOrFactor, &shown)) (byTime ? s->factor : s->speed) = shown;
      else ClearErrors();
      ShowMode(dialog, *s, byTime);
      break;
    }
    case kOffRoadOn: {
      const bool on = Checked(dialog, kOffRoadOn);
      Enable(dialog, kOffRoad, on);
      Enable(dialog, kOffRoadUnitList, on);
      break;
    }
    case kBandList: {
      // The label of the selected band edited in place (a script types it into the list).
      char text[260] = "";
      int item = GetListSelIndex(GetDlgCtl(dialog, kBandList));
      if (event->a == kFwNotifyChange) {
        GetDialogText(dialog, kBandList, text, sizeof text);
        EditBandLabel(dialog, *s, item, text);
      } else if (event->a == kListViewEndLabelEdit) {
        if (GetListViewEditText(dialog, kBandList, event, text, sizeof text, &item)) EditBandLabel(dialog, *s, item, text);
        else FillBands(dialog, *s, item);
      }
      break;
    }
    case kBandStyle: PickBandStyle(dialog, *s); break;
    case kAddBand: AddBand(dialog, *s); break;
    case kRemoveBand: RemoveBand(dialog, *s); break;
    case kSimplification: ShowSimplification(dialog); break;
    case kServerList:
      if (event->a == kFwNotifySelChange) UseServer(dialog, *s, ChosenServer(dialog));
      break;
    case kServers: {
      ServiceConnectionInfo server;
      if (const GeocodeServerEntry *e = ChosenServer(dialog)) {
        server.address = e->address;
        server.user = e->user;
      }
      if (!RunServerAddressDialog(&server)) break;
      FillServers(dialog, *s);
      if (!RefreshServiceConnectionInfo(&server)) break;
      UseServer(dialog, *s, FindRoutingServer(server.address, server.user));
      break;
    }
    case kServerInfo:
      if (const GeocodeServerEntry *e = ChosenServer(dialog)) {
        ServiceConnectionInfo server;
        server.address = e->address;
        server.name = e->name;
        server.user = e->user;
        server.password = e->password;
        RunServerInfoDialog(server);
      }
      break;
    case kReload:
      if (ReadIsogramConnectionOptions(s->work.connection, &s->work)) FillOptions(dialog, *s);
      else ReportErrors(0);
      break;
    default: break;
  }
  return 0;
}

}  // namespace

void InitIsogramCommandSettings(IsogramCommandSettings *s) {
  *s = IsogramCommandSettings{};
  const std::uint32_t colours[] = {0xFF0000, 0x008000, 0x0000FF};
  const double values[] = {5, 10, 15};
  for (int i = 0; i < 3; ++i) {
    ObjectOperationRecord::Band b;
    b.value = values[i];
    b.pen = PenStyle{2, 2, 0, colours[i]};
    b.brush = BrushStyle{44, colours[i], 0xFFFFFF, 1};
    s->bands.push_back(b);
  }
}

bool ReadIsogramConnectionOptions(std::int32_t connection, IsogramCommandSettings *s) {
  IsogramServiceConnection *c = GetIsogramConnection(connection);
  IsogramSettings *o = c ? c->EnsureSettings() : nullptr;
  if (!o) {
    if (!c) PostNoConnection(connection);
    return false;
  }
  s->connection = connection;
  s->returnHoles = o->returnHoles ? 1 : 0;
  s->majorPolygonOnlyOff = o->majorPolygon ? 1 : 0;
  s->majorRoadsOnly = o->majorRoadsOnly ? 1 : 0;
  s->banding = o->banding ? 1 : 0;
  s->simplificationFactor = o->simplification;
  s->propagationFactor = o->propagation;
  s->ambientSpeed = c->AmbientSpeed().serviceValue;
  s->speedUnit = static_cast<std::int16_t>(c->AmbientSpeed().serviceCode);
  s->pointsOnlyOff = c->PointsOnly() ? 0 : 1;
  // The off-road distance is the connection's own, never the speed's number.
  const double offRoad = c->OffRoadDistance();
  s->maxOffRoadGiven = offRoad == kNoOffRoadLimit ? 0 : 1;
  s->maxOffRoad = offRoad == kNoOffRoadLimit ? 60.0 : offRoad;
  s->maxOffRoadUnit = c->OffRoadUnit();
  return true;
}

std::int32_t ConnectRoutingServer(const std::string &address, const std::string &user, const std::string &password) {
  // The connection made for a server is named after its address and user.
  const std::string key = address + "\\" + user;
  if (ServiceConnection *c = FindServiceConnectionByName(key.c_str()); c && c->Kind() == kServiceIsogram)
    return c->Number();
  const std::int32_t number = OpenIsogramConnection(address.c_str(), user.empty() ? nullptr : user.c_str(),
                                                    password.empty() ? nullptr : password.c_str(), true);
  if (IsogramServiceConnection *c = GetIsogramConnection(number)) c->SetName(key);
  return number;
}

std::int32_t ConnectDefaultRoutingServer() {
  const GeocodeServerEntry *e = FindRoutingServerById(DefaultRoutingServer());
  return e ? ConnectRoutingServer(e->address, e->user, e->password) : 0;
}

bool RunIsogramDialog(IsogramCommandSettings *s) {
  DialogState state;
  state.work = *s;
  state.out = s;
  RunDialog(kDialogKindModal, kIsogramDialog, kDialogStyle, IsogramDialogProc, &state);
  return state.ok;
}

}  // namespace cv
