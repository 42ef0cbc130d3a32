// The map-window preference dialogs: the styles and display dialog (the default styles of
// new objects, the highlight styles, the highlight opacity, the reference-grid switch) and
// the paged map-window dialog (window options, snapping, the coordinate-system defaults).
// Both edit a copy of preference section 4 and store it on OK.
//
// The map dialog's coordinate-system page makes the clause at 750 the current system while
// the OK is validated; when the validation then refuses a number and the user cancels, the
// system in force when the dialog opened comes back, so a Cancel never leaves a change.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "preference_dialogs/paged_prefs_dialog.h"
#include "preference_dialogs/pref_dialog_fields.h"
#include "preference_dialogs/pref_font_buttons.h"
#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "dialogs/help.h"
#include "foundation/message_box.h"
#include "preference_dialogs/preference_dialogs.h"
#include "settings/preferences.h"
#include "dialogs/reference_grid.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "render/style_records.h"
#include "dialogs/styles/text_style_dialog.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

using namespace prefs;

constexpr int kSection4Size = 1136;

std::string FieldText(const unsigned char *s, int pos, int size) {
  std::string text(reinterpret_cast<const char *>(s + pos), static_cast<std::size_t>(size));
  std::size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return text;
}
void PutFieldText(unsigned char *s, int pos, int size, const char *text) {
  std::memset(s + pos, 0, static_cast<std::size_t>(size));
  std::size_t n = std::strlen(text);
  if (n >= static_cast<std::size_t>(size)) n = static_cast<std::size_t>(size) - 1;
  std::memcpy(s + pos, text, n);
}

// --- Coordinate-system clauses ----------------------------------------------------------------

// The clause text stored in the section, parsed. 1 with the system.
int ParseClause(const std::string &text, CoordSys *cs) {
  return !text.empty() && CoordSysFromClauseText(cs, text.c_str(), 1) ? 1 : 0;
}

// Button 6 or 7: the projection dialog on the clause; a confirmed choice is written back.
void PickClause(unsigned char *s, int pos) {
  CoordSys cs{};
  if (!ParseClause(FieldText(s, pos, 300), &cs)) return;
  int changed = 0;
  if (!PickCoordSys(&cs, 0, &changed) || !changed) return;
  char text[301] = {};
  if (CoordSysToText(&cs, text, sizeof text, 0)) PutFieldText(s, pos, 300, text);
}

// --- The paged map-window dialog ---------------------------------------------------------------

struct MapPrefs {
  unsigned char s4[kSection4Size];
  int indexAtOpen;        // the current system when the dialog opened
  int systemChanged;      // the coordinate-system page made another system current
  std::vector<CvGridHandlerEntry> gridWriters;   // the grid engine's writers of control 27
};

// The grid engine's writers of grids of numbers, the engine's default first; none without
// a grid engine (the field at 59 then stays as it is).
std::vector<CvGridHandlerEntry> GridWriters() {
  int count = 0;
  std::vector<CvGridHandlerEntry> out;
  if (CountGridWriteHandlers(CV_GRID_KIND_CONTINUOUS, &count) && count > 0) {
    out.resize(static_cast<std::size_t>(count));
    if (!FindGridWriteHandlers(CV_GRID_KIND_CONTINUOUS, out.data(), count)) out.clear();
  }
  ClearErrors();
  return out;
}

// Control 27 lists the writers' descriptions and selects the one named at 59 (none named:
// the engine's default, the first).
void FillGridWriters(FwObject dialog, MapPrefs *rec) {
  rec->gridWriters = GridWriters();
  NameArray names{};
  for (const CvGridHandlerEntry &e : rec->gridWriters) AppendNameToArray(&names, e.description);
  FillComboFromArray(dialog, 27, &names);
  FreeNameArray(&names);
  EnableWin(GetDlgCtl(dialog, 27), rec->gridWriters.empty() ? 0 : 1);
  const std::string stored = FieldText(rec->s4, 59, 255);
  int selected = rec->gridWriters.empty() ? -1 : 0;
  for (std::size_t i = 0; i < rec->gridWriters.size(); ++i)
    if (stored == rec->gridWriters[i].name) selected = static_cast<int>(i);
  if (selected >= 0) SetComboSelection(dialog, 27, selected);
}

const CheckField kPage1Checks[] = {{15, 44}, {22, 52}, {31, 316}, {32, 318}, {33, 320},
                                   {38, 338}, {40, kPrefMapScaleAsRatio}, {41, 1100}, {43, 1104}, {44, 1106}};
const OptionField kPage1Options[] = {{0, {4, 5, 0}, {0, 1, 0}, 2}, {314, {28, 29, 30}, {0, 1, 2}, 3}};
const CheckField kPage2Checks[] = {{16, 46}, {17, 48}, {18, 50}, {39, 1050}, {45, 1110}, {46, 1108}};
const OptionField kPage2Options[] = {{18, {9, 10, 0}, {0, 1, 0}, 2}};
const OptionField kPage3Options[] = {{54, {24, 25, 0}, {0, 1, 0}, 2}, {56, {35, 36, 37}, {0, 1, 2}, 3}};

int MapPage1Proc(FwObject dialog, FwEvent *event, void *data) {
  auto *rec = static_cast<MapPrefs *>(data);
  PageFields(dialog, event, rec->s4, CV_FIELDS(kPage1Checks, kPage1Options));
  if (event->code == kFwEventCreate) FillGridWriters(dialog, rec);
  if (event->code == kFwEventCommand && event->param == 27 && CheckComboSelChanged(dialog, 27)) {
    const int at = GetComboSelection(dialog, 27);
    if (at >= 0 && at < static_cast<int>(rec->gridWriters.size()))
      PutFieldText(rec->s4, 59, 255, rec->gridWriters[static_cast<std::size_t>(at)].name);
  }
  if (event->code == kFwEventCommand && event->param == 19) ShowHelpById(1, 4131);
  return 0;
}

int MapPage2Proc(FwObject dialog, FwEvent *event, void *data) {
  auto *rec = static_cast<MapPrefs *>(data);
  PageFields(dialog, event, rec->s4, CV_FIELDS(kPage2Checks, kPage2Options));
  if (event->code == kFwEventCreate) {
    SetDialogLong(dialog, 13, S16(rec->s4, 20));
    SetDialogLong(dialog, 42, S16(rec->s4, 1102));
  }
  return 0;
}

void MapPage2Collect(FwObject dialog, void *data) {
  auto *rec = static_cast<MapPrefs *>(data);
  for (const auto &f : {std::pair<int, int>{13, 20}, std::pair<int, int>{42, 1102}}) {
    std::int32_t n = -1;
    if (!GetDialogLong(dialog, f.first, &n) || n < -32768 || n > 32767) n = -1;
    SetU16(rec->s4, f.second, n);
  }
}

int MapPage3Proc(FwObject dialog, FwEvent *event, void *data) {
  auto *rec = static_cast<MapPrefs *>(data);
  PageFields(dialog, event, rec->s4, nullptr, 0, kPage3Options, static_cast<int>(std::size(kPage3Options)));
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 6) PickClause(rec->s4, 450);
  if (event->param == 7) PickClause(rec->s4, 750);
  return 0;
}

// The clause at 750 made the current system as soon as it differs from the stored one.
void MapPage3Collect(FwObject, void *data) {
  auto *rec = static_cast<MapPrefs *>(data);
  unsigned char stored[300] = {};
  GetPreference(stored, kPrefMap, 750, 300);
  std::string wanted = FieldText(rec->s4, 750, 300);
  if (wanted == FieldText(stored, 0, 300)) return;
  CoordSys cs{};
  if (!ParseClause(wanted, &cs)) return;
  int index = 0;
  if (FindOrAddCoordSys(&cs, &index) && SetCurrentCoordSysIndex(index)) rec->systemChanged = 1;
}

int ValidateMap(FwObject dialog, void *, int *page) {
  std::int32_t n = 0;
  if (!GetDialogLongInRange(dialog, 13, &n, 0, 50)) {
    *page = 1;
    return 0;
  }
  if (!GetDialogLongInRange(dialog, 42, &n, 1, 500)) {
    *page = 1;
    return 0;
  }
  return 1;
}

// --- The styles and display dialog ---------------------------------------------------------------

struct StylePrefs {
  unsigned char s4[kSection4Size];
  int stored;
};

int PercentOfOpacity(int opacity) { return static_cast<int>((255 - opacity) / 2.55); }
int OpacityOfPercent(int percent) { return static_cast<int>(255 - percent * 2.55); }

void ShowTransparency(FwObject dialog, const StylePrefs *rec, bool edit) {
  int percent = PercentOfOpacity(S16(rec->s4, 1112));
  SetDialogLong(dialog, 16, percent);
  SetDialogLong(dialog, 25, percent);
  if (edit) SetDialogLong(dialog, 24, percent);
}

void SetTransparency(FwObject dialog, StylePrefs *rec, int id) {
  std::int32_t p = 0;
  if (!GetDialogLong(dialog, id, &p)) {
    ShowTransparency(dialog, rec, true);
    return;
  }
  if (p < 0) p = 0;
  if (p > 100) p = 100;
  SetU16(rec->s4, 1112, OpacityOfPercent(p));
  ShowTransparency(dialog, rec, id != 24);
}

StoredStyleSet StoredSet(const unsigned char *s) {
  StoredStyleSet set{};
  std::memcpy(set.bytes, s + 340, sizeof set.bytes);
  return set;
}

void PickStyleSetPart(StylePrefs *rec, int id) {
  StyleSet styles{};
  DefaultStyleSet(&styles);
  UnpackStyleSet(StoredSet(rec->s4), &styles);
  std::uint32_t changed = 0;
  std::int16_t ok = 0;
  if (id == 4) ok = PickRegionStyle(&styles, &changed, 0xE00038, 0);
  if (id == 5) ok = PickLineStyle(&styles.linePen, &changed, 0x4007, 0);
  if (id == 6) ok = PickSymbolStyle(&styles.symbol, &changed, 0xFF0001C1, 0);
  if (id == 7) ok = ChooseTextStyle(&styles.font, &changed, kTextPartEvery, 0, 0);
  if (!ok) return;
  StoredStyleSet out{};
  PackStyleSet(styles, &out);
  std::memcpy(rec->s4 + 340, out.bytes, sizeof out.bytes);
}

// The text button shows the default text style of the style set.
void ShowTextButtonSample(FwObject dialog, const StylePrefs *rec) {
  StyleSet styles{};
  DefaultStyleSet(&styles);
  UnpackStyleSet(StoredSet(rec->s4), &styles);
  ShowFontButtonSample(dialog, 7, styles.font);
}

void PickPenField(StylePrefs *rec, int pos) {
  StoredPen stored{};
  std::memcpy(stored.bytes, rec->s4 + pos, sizeof stored.bytes);
  PenStyle pen{};
  UnpackPen(stored, &pen);
  std::uint32_t changed = 0;
  if (!PickLineStyle(&pen, &changed, 7, 0)) return;
  PackPen(pen, &stored);
  std::memcpy(rec->s4 + pos, stored.bytes, sizeof stored.bytes);
}

void PickBrushField(StylePrefs *rec, int pos, std::uint32_t mask) {
  StoredBrush stored{};
  std::memcpy(stored.bytes, rec->s4 + pos, sizeof stored.bytes);
  BrushStyle brush{};
  UnpackBrush(stored, &brush);
  std::uint32_t changed = 0;
  if (!PickBrushStyle(&brush, &changed, mask, 0)) return;
  PackBrush(brush, &stored);
  std::memcpy(rec->s4 + pos, stored.bytes, sizeof stored.bytes);
}

void PickSymbolField(StylePrefs *rec, int pos) {
  StoredSymbol stored{};
  std::memcpy(stored.bytes, rec->s4 + pos, sizeof stored.bytes);
  SymbolStyle symbol{};
  UnpackSymbol(stored, &symbol);
  std::uint32_t changed = 0;
  if (!PickSymbolStyle(&symbol, &changed, 0xFF0001C1, 0)) return;
  PackSymbol(symbol, &stored);
  std::memcpy(rec->s4 + pos, stored.bytes, sizeof stored.bytes);
}

int StylePrefsDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<StylePrefs *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    ShowTransparency(dialog, rec, true);
    Check(dialog, 18, S16(rec->s4, 1114) != 0 || IsReferenceGridActive());
    Check(dialog, 19, S16(rec->s4, 1116) != 0);
    ShowTextButtonSample(dialog, rec);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  int id = event->param;
  switch (id) {
    case kFwOk: {
      rec->stored = SetPreference(rec->s4, kPrefMap, 0, kSection4Size);
      // New objects take the chosen styles at once.
      StyleSet styles = CurrentStyles();
      UnpackStyleSet(StoredSet(rec->s4), &styles);
      CurrentStyles() = styles;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel: CloseDialogWindow(dialog); break;
    case 4: case 5: case 6: PickStyleSetPart(rec, id); break;
    case 7:
      PickStyleSetPart(rec, id);
      ShowTextButtonSample(dialog, rec);
      break;
    case 8: PickPenField(rec, 38); break;
    case 9: PickBrushField(rec, 8, 56); break;
    case 10: PickBrushField(rec, 322, 16); break;
    case 11: PickPenField(rec, 24); break;
    case 12: PickBrushField(rec, 30, 56); break;
    case 13: PickBrushField(rec, 330, 16); break;
    case 14: PickSymbolField(rec, 1054); break;
    case 16: case 24: case 25: SetTransparency(dialog, rec, id); break;
    case 18:
      // The switch is handed to the reference grid at once; a Cancel keeps it in force.
      SetU16(rec->s4, 1114, Checked(dialog, 18) ? 1 : 0);
      SetReferenceGridActive(Checked(dialog, 18) ? 1 : 0);
      break;
    case 19: SetU16(rec->s4, 1116, Checked(dialog, 19) ? 1 : 0); break;
    case 99: ShowHelpById(1, 4180); break;
    default: break;
  }
  return 0;
}

}  // namespace

int RunStylePrefsDialog() {
  StylePrefs rec{};
  if (!GetPreference(rec.s4, kPrefMap, 0, kSection4Size)) return 0;
  RunDialog(kDialogKindModal, kStylePrefsDialog, kDialogStyle, StylePrefsDialogProc, &rec);
  return rec.stored;
}

int RunMapPrefsDialog() {
  MapPrefs rec{};
  if (!GetPreference(rec.s4, kPrefMap, 0, kSection4Size)) return 0;
  rec.indexAtOpen = GetCurrentCoordSysIndex();
  PrefPage pages[3] = {
      {7631, 4131, MapPage1Proc, nullptr, &rec},
      {7632, 4132, MapPage2Proc, MapPage2Collect, &rec},
      {7633, 4133, MapPage3Proc, MapPage3Collect, &rec},
  };
  PagedPrefsDialog paged;
  paged.caption = 7630;
  paged.pageCount = 3;
  paged.pages = pages;
  paged.validate = ValidateMap;
  if (!RunPagedPrefsDialog(kMapPrefsDialog, &paged)) {
    // Cancelled, also after a refused OK: the system in force at the start comes back.
    if (rec.systemChanged) SetCurrentCoordSysIndex(rec.indexAtOpen);
    return 0;
  }
  return SetPreference(rec.s4, kPrefMap, 0, kSection4Size);
}

}  // namespace cv
