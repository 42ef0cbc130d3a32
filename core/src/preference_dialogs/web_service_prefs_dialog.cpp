// The web-service preference dialog: preference section 15 (the proxy, the time-outs of
// the WFS, WMS, geocoding and isogram clients, the largest WMS image, the geocoding and
// isogram defaults) on five pages, with the proxy's own sub-dialog. OK stores the working
// copy, Cancel stores the copy taken when the dialog opened (undoing what the proxy
// sub-dialog stored meanwhile); either way the settings are applied to the live clients.
//
// Headless, every page's controls live in the one dialog, so the pages' control ids are
// kept apart: page k's control c is 100 * k + c (the proxy page keeps its own ids).
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "preference_dialogs/paged_prefs_dialog.h"
#include "preference_dialogs/pref_dialog_fields.h"
#include "byte_order.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "foundation/message_box.h"
#include "preference_dialogs/preference_dialogs.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "dialogs/styles/style_dialogs.h"
#include "render/style_records.h"
#include "dialogs/unit_fields.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

using namespace prefs;

constexpr int kSection15Size = 728;
constexpr int kDistanceUnitSet = 4;
constexpr double kMostOffsetMiles = 50.0;

// Page k's control c.
constexpr int Page(int k, int c) { return 100 * k + c; }

struct WebPrefs {
  unsigned char s[kSection15Size];
};

WebServicePrefsHooks g_hooks;
int (*g_geocodeServerList)() = nullptr;

std::int32_t Get32(const unsigned char *s, int pos) { return static_cast<std::int32_t>(GetU32(s + pos)); }
void Set32(unsigned char *s, int pos, std::int32_t v) { PutU32(s + pos, static_cast<std::uint32_t>(v)); }

// A text field of the section from a control, cut to the field less its terminating zero.
void ReadTextField(FwObject dialog, int id, unsigned char *s, int pos, int size) {
  std::string buffer(static_cast<std::size_t>(size), '\0');
  GetDialogText(dialog, id, buffer.data(), size);
  std::memset(s + pos, 0, static_cast<std::size_t>(size));
  std::strncpy(reinterpret_cast<char *>(s + pos), buffer.c_str(), static_cast<std::size_t>(size) - 1);
}
void ShowTextField(FwObject dialog, int id, const unsigned char *s, int pos, int size) {
  std::string text(reinterpret_cast<const char *>(s + pos), static_cast<std::size_t>(size));
  text.resize(std::strlen(text.c_str()));
  SetDialogText(dialog, id, text.c_str());
}

// Edits of 32-bit fields: shown on opening, collected as 0 when not a number.
struct LongField {
  int control, pos;
};
void ShowLongs(FwObject dialog, const unsigned char *s, const LongField *f, int n) {
  for (int i = 0; i < n; ++i) SetDialogLong(dialog, f[i].control, Get32(s, f[i].pos));
}
void CollectLongs(FwObject dialog, unsigned char *s, const LongField *f, int n) {
  for (int i = 0; i < n; ++i) {
    std::int32_t v = 0;
    if (!GetDialogLong(dialog, f[i].control, &v)) v = 0;
    Set32(s, f[i].pos, v);
  }
}

const LongField kWfsLongs[] = {{Page(1, 4), 0}, {Page(1, 5), 4}, {Page(1, 6), 8}};
const LongField kWmsLongs[] = {{Page(2, 7), 12}, {Page(2, 8), 16}, {Page(2, 9), 20},
                               {Page(2, 10), 24}, {Page(2, 11), 28}};
const LongField kGeocodeLongs[] = {{Page(3, 12), 616}, {Page(3, 13), 620}, {Page(3, 14), 624},
                                   {Page(3, 18), 652}};
const LongField kIsogramLongs[] = {{Page(4, 10), 716}, {Page(4, 4), 656}, {Page(4, 5), 660},
                                   {Page(4, 6), 664}};
const CheckField kWfsChecks[] = {{Page(1, 16), 614}};
const CheckField kGeocodeChecks[] = {{Page(3, 19), 720}};
const OptionField kNoOptions[1] = {};

// The geocoding result choice: texts 7233..7237 carry these values.
const int kGeocodeChoiceValues[5] = {0, 1, 4, 2, 3};

// The proxy mode options (field 32): 0, 1 and 3. A stored 2 checks none of them.
const OptionField kProxyModes[] = {{32, {12, 13, 14}, {0, 1, 3}, 3}};

void ApplyToClients() {
  if (g_hooks.applyWebServicePrefs) g_hooks.applyWebServicePrefs();
}

// A server list or address dialog belongs to the web-service clients, which this build
// does not have: the button says so instead of doing nothing.
void ServerListNotAvailable() { ShowMessage("%s", LoadResString(kMsgPrefsNotAvailable)); }

// --- The proxy sub-dialog ------------------------------------------------------------------

struct ProxyDialogData {
  WebPrefs *rec;
  unsigned char copy[kSection15Size];
};

int ProxyDialogProc(FwObject dialog, FwEvent *event) {
  auto *d = static_cast<ProxyDialogData *>(GetWinData(dialog));
  if (!d) return 0;
  if (event->code == kFwEventCreate) {
    ShowTextField(dialog, 4, d->copy, 34, 64);
    SetDialogLong(dialog, 5, GetU16(d->copy + 98));
    Check(dialog, 6, S16(d->copy, 100) != 0);
    ShowTextField(dialog, 7, d->copy, 102, 512);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case 4: ReadTextField(dialog, 4, d->copy, 34, 64); break;
    case 7: ReadTextField(dialog, 7, d->copy, 102, 512); break;
    case 6: SetU16(d->copy, 100, Checked(dialog, 6) ? 1 : 0); break;
    case 99: ShowHelpById(1, kWebServiceProxyDialog); break;
    case kFwOk: {
      std::int32_t port = 0;
      if (!GetDialogLongInRange(dialog, 5, &port, 0, 65535)) break;  // told, stays open
      ReadTextField(dialog, 4, d->copy, 34, 64);
      ReadTextField(dialog, 7, d->copy, 102, 512);
      PutU16(d->copy + 98, static_cast<std::uint16_t>(port));
      // The sub-dialog's OK stores the whole working copy at once.
      std::memcpy(d->rec->s, d->copy, kSection15Size);
      SetPreference(d->rec->s, kPrefWebServices, 0, kSection15Size);
      ApplyToClients();
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel: CloseDialogWindow(dialog); break;
    default: break;
  }
  return 0;
}

// The sub-dialog edits a copy of its own: a Cancel there leaves the working copy as it
// was (the changes typed are not half kept).
void RunProxyDialog(WebPrefs *rec) {
  ProxyDialogData d{rec, {}};
  std::memcpy(d.copy, rec->s, kSection15Size);
  RunDialog(kDialogKindModal, kWebServiceProxyDialog, kDialogStyle, ProxyDialogProc, &d);
}

// --- The pages -----------------------------------------------------------------------------

void ShowProxyButton(FwObject dialog, const unsigned char *s) {
  EnableWin(Ctl(dialog, 15), S16(s, 32) == 3 ? 1 : 0);
}

int ProxyPageProc(FwObject dialog, FwEvent *event, void *data) {
  auto *rec = static_cast<WebPrefs *>(data);
  PageFields(dialog, event, rec->s, nullptr, 0, kProxyModes, 1);
  if (event->code == kFwEventCreate) ShowProxyButton(dialog, rec->s);
  if (event->code == kFwEventCommand) {
    if (event->param >= 12 && event->param <= 14) ShowProxyButton(dialog, rec->s);
    if (event->param == 15 && S16(rec->s, 32) == 3) RunProxyDialog(rec);
  }
  return 0;
}

int WfsPageProc(FwObject dialog, FwEvent *event, void *data) {
  auto *rec = static_cast<WebPrefs *>(data);
  PageFields(dialog, event, rec->s, kWfsChecks, 1, kNoOptions, 0);
  if (event->code == kFwEventCreate) ShowLongs(dialog, rec->s, kWfsLongs, 3);
  if (event->code == kFwEventCommand && event->param == Page(1, 17)) {
    if (g_hooks.runWfsServerList) g_hooks.runWfsServerList();
    else ServerListNotAvailable();
  }
  return 0;
}
void CollectWfsPage(FwObject dialog, void *data) {
  auto *rec = static_cast<WebPrefs *>(data);
  CollectLongs(dialog, rec->s, kWfsLongs, 3);
  SetU16(rec->s, 614, Checked(dialog, Page(1, 16)) ? 1 : 0);
}

int WmsPageProc(FwObject dialog, FwEvent *event, void *data) {
  auto *rec = static_cast<WebPrefs *>(data);
  if (event->code == kFwEventCreate) ShowLongs(dialog, rec->s, kWmsLongs, 5);
  if (event->code == kFwEventCommand && event->param == Page(2, 12)) {
    // The WMS server list: the settings as they stand are stored and applied first.
    SetPreference(rec->s, kPrefWebServices, 0, kSection15Size);
    ApplyToClients();
    if (g_hooks.runWmsServerList) g_hooks.runWmsServerList();
    else ServerListNotAvailable();
  }
  return 0;
}
void CollectWmsPage(FwObject dialog, void *data) {
  CollectLongs(dialog, static_cast<WebPrefs *>(data)->s, kWmsLongs, 5);
}

int GeocodePageProc(FwObject dialog, FwEvent *event, void *data) {
  auto *rec = static_cast<WebPrefs *>(data);
  PageFields(dialog, event, rec->s, kGeocodeChecks, 1, kNoOptions, 0);
  if (event->code == kFwEventCreate) {
    SetDialogDouble(dialog, Page(3, 6), GetDouble(rec->s + 632));
    SetDialogDouble(dialog, Page(3, 8), GetDouble(rec->s + 640));
    FillUnitCombo(dialog, Page(3, 10), kDistanceUnitSet, S16(rec->s, 648), -1);
    FwObject combo = Ctl(dialog, Page(3, 11));
    for (int i = 0; combo && i < 5; ++i) {
      const unsigned id = 7233 + static_cast<unsigned>(i);
      AddListItem(combo, -1, ResStringExists(id) ? LoadResString(id) : "");
      if (kGeocodeChoiceValues[i] == S16(rec->s, 650)) SetListSel(combo, i, 1);
    }
    ShowLongs(dialog, rec->s, kGeocodeLongs, 4);
  }
  if (event->code == kFwEventCommand) {
    if (event->param == Page(3, 11)) {
      FwObject combo = Ctl(dialog, Page(3, 11));
      const int chosen = combo ? GetListSelIndex(combo) : -1;
      if (chosen >= 0 && chosen < 5) SetU16(rec->s, 650, kGeocodeChoiceValues[chosen]);
    } else if (event->param == Page(3, 20)) {
      StoredSymbol stored{};
      std::memcpy(stored.bytes, rec->s + 668, sizeof stored.bytes);
      SymbolStyle symbol{};
      UnpackSymbol(stored, &symbol);
      std::uint32_t changed = 0;
      if (PickSymbolStyle(&symbol, &changed, 0xFF0001C1, 0)) {
        PackSymbol(symbol, &stored);
        std::memcpy(rec->s + 668, stored.bytes, sizeof stored.bytes);
      }
    } else if (event->param == Page(3, 21)) {
      if (g_geocodeServerList) g_geocodeServerList();
      else ServerListNotAvailable();
    }
  }
  return 0;
}
void CollectGeocodePage(FwObject dialog, void *data) {
  auto *rec = static_cast<WebPrefs *>(data);
  for (const auto &f : {std::pair<int, int>{Page(3, 6), 632}, std::pair<int, int>{Page(3, 8), 640}}) {
    double v = 0;
    if (!GetDialogDouble(dialog, f.first, &v)) v = -1.0;
    PutDouble(rec->s + f.second, v);
  }
  SetU16(rec->s, 648, GetUnitComboSelection(dialog, Page(3, 10), kDistanceUnitSet));
  CollectLongs(dialog, rec->s, kGeocodeLongs, 4);
  SetU16(rec->s, 720, Checked(dialog, Page(3, 19)) ? 1 : 0);
}

int IsogramPageProc(FwObject dialog, FwEvent *event, void *data) {
  auto *rec = static_cast<WebPrefs *>(data);
  if (event->code == kFwEventCreate) ShowLongs(dialog, rec->s, kIsogramLongs, 4);
  if (event->code == kFwEventCommand && event->param == Page(4, 11)) ServerListNotAvailable();
  return 0;
}
void CollectIsogramPage(FwObject dialog, void *data) {
  CollectLongs(dialog, static_cast<WebPrefs *>(data)->s, kIsogramLongs, 4);
}

// --- Validation ----------------------------------------------------------------------------

// A number in range, else the range is told and the control's text selected.
bool InRange(FwObject dialog, const unsigned char *s, int pos, int control, std::int32_t low,
             std::int32_t high) {
  const std::int32_t v = Get32(s, pos);
  if (v >= low && v <= high) return true;
  std::int32_t ignored = 0;
  GetDialogLongInRange(dialog, control, &ignored, low, high);
  return false;
}

void TellError(unsigned id, const char *arg1, const char *arg2) {
  ClearErrors();
  PostError(4, id, arg1, arg2);
  ReportErrors(1);
}

bool BatchSizeInRange(FwObject dialog, const unsigned char *s, int pos, int control, int most) {
  const std::int32_t v = Get32(s, pos);
  if (v >= 1 && v <= most) return true;
  TellError(kMsgBatchSize, std::to_string(most).c_str(), nullptr);
  FocusDialogControl(dialog, control);
  return false;
}

}  // namespace

bool ServiceDistanceWithinLimit(double value, int unit) {
  if (!(value > 0)) return false;
  double miles = 0;
  ConvertUnits(&miles, kUnitMile, value, unit);
  return miles <= kMostOffsetMiles;
}

namespace {

bool OffsetWithinLimit(FwObject dialog, const unsigned char *s, int pos, int control) {
  const double v = GetDouble(s + pos);
  const int unit = S16(s, 648);
  if (ServiceDistanceWithinLimit(v, unit)) return true;
  char value[160], limit[160], unitName[64] = "";
  UnitAbbreviation(unit, unitName, sizeof unitName);
  double most = 0;
  ConvertUnits(&most, unit, kMostOffsetMiles, kUnitMile);
  std::snprintf(value, sizeof value, "%g %s", v, unitName);
  std::snprintf(limit, sizeof limit, "%g %s", most, unitName);
  TellError(kMsgDistanceTooLarge, value, limit);
  FocusDialogControl(dialog, control);
  return false;
}

int ValidateWebServicePrefs(FwObject dialog, void *data, int *page) {
  const unsigned char *s = static_cast<WebPrefs *>(data)->s;
  for (const LongField &f : kWfsLongs)
    if (!InRange(dialog, s, f.pos, f.control, 1, 3600)) return *page = 1, 0;
  for (int i = 0; i < 3; ++i)
    if (!InRange(dialog, s, kWmsLongs[i].pos, kWmsLongs[i].control, 1, 3600)) return *page = 2, 0;
  for (int i = 3; i < 5; ++i)
    if (!InRange(dialog, s, kWmsLongs[i].pos, kWmsLongs[i].control, 1, 999999)) return *page = 2, 0;
  if (!OffsetWithinLimit(dialog, s, 632, Page(3, 6)) || !OffsetWithinLimit(dialog, s, 640, Page(3, 8)) ||
      !BatchSizeInRange(dialog, s, 652, Page(3, 18), 500))
    return *page = 3, 0;
  for (int i = 0; i < 3; ++i)
    if (!InRange(dialog, s, kGeocodeLongs[i].pos, kGeocodeLongs[i].control, 1, 3600)) return *page = 3, 0;
  if (!BatchSizeInRange(dialog, s, 716, Page(4, 10), 50)) return *page = 4, 0;
  for (int i = 1; i < 4; ++i)
    if (!InRange(dialog, s, kIsogramLongs[i].pos, kIsogramLongs[i].control, 1, 3600)) return *page = 4, 0;
  return 1;
}

}  // namespace

void SetWebServicePrefsHooks(const WebServicePrefsHooks &hooks) { g_hooks = hooks; }
void SetGeocodeServerListDialog(int (*run)()) { g_geocodeServerList = run; }

int RunWebServicePrefsDialog() {
  WebPrefs rec{};
  if (!GetPreference(rec.s, kPrefWebServices, 0, kSection15Size)) return 0;
  WebPrefs backup = rec;
  PrefPage pages[5] = {
      {7257, 4192, ProxyPageProc, nullptr, &rec},
      {7259, 4193, WfsPageProc, CollectWfsPage, &rec},
      {7258, 4194, WmsPageProc, CollectWmsPage, &rec},
      {7260, 3612, GeocodePageProc, CollectGeocodePage, &rec},
      {7261, 3613, IsogramPageProc, CollectIsogramPage, &rec},
  };
  PagedPrefsDialog paged;
  paged.caption = 7262;
  paged.pageCount = 5;
  paged.pages = pages;
  paged.validate = ValidateWebServicePrefs;
  paged.validateData = &rec;
  const int accepted = RunPagedPrefsDialog(kWebServicePrefsDialog, &paged);
  // Cancel puts back what the dialog found, undoing what the proxy sub-dialog stored
  // meanwhile (storing an unchanged section marks nothing changed).
  WebPrefs &kept = accepted ? rec : backup;
  const int stored = SetPreference(kept.s, kPrefWebServices, 0, kSection15Size);
  ApplyToClients();
  return accepted && stored ? 1 : 0;
}

}  // namespace cv
