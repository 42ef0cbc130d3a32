// The dialogs that set up a Find or the geocoding of a table. The set-up dialog (3520 for
// a Find, 3600 for geocoding) chooses the table and column searched, the refine table and
// column, and when geocoding the table whose rows get points, its address and refine-text
// columns and the matching; its Options... button opens the options dialog (3521 / 3601):
// abbreviations, the closest address, the other boundary, the placement of address points
// and, when geocoding, the columns that show a row and keep its result code. Both work on
// the remembered choices of the session; OK of the set-up dialog keeps them, Cancel puts
// back what was remembered when it opened (options changed meanwhile included). The
// placement values are also kept in the preferences, so the next session starts from them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "find/find_engine.h"
#include "foundation/mbstring.h"
#include "queries/queries.h"
#include "dialogs/table_lists.h"
#include "tables/open_tables.h"
#include "tables/table_versions.h"
#include "windows/browser/browser_window.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "settings/preferences.h"
#include "dialogs/help.h"
#include "foundation/res_string.h"
#include "dialogs/styles/style_dialogs.h"
#include "dialogs/unit_fields.h"
#include "foundation/value.h"

namespace cv {

namespace {

// Runs two modal dialogs over the session's one remembered FindSettings. The set-up procedure
// fills its combos from the open tables and reads choices back by position, so each list keeps a
// vector parallel to its combo. Table and column choices reach the remembered settings only on OK,
// while a picked symbol or accepted options go in at once; a copy taken before the dialog opens
// makes Cancel possible. The options procedure edits a copy of its own, which the caller takes
// over only when its ok flag is set. Placement values also travel to and from the preferences as
// 16-bit words.
constexpr unsigned kFindSetupDialog = 3520, kGeocodeSetupDialog = 3600;
constexpr unsigned kFindOptionsDialog = 3521, kGeocodeOptionsDialog = 3601;
constexpr int kDistanceUnitSet = 3;

// Control ids of the set-up templates. One procedure serves both 3520 and 3600, so an id has to
// mean the same control in each.
enum SetupControl : int {
  kCtlTable = 4,
  kCtlColumn = 5,
  kCtlRefineTable = 6,
  kCtlRefineColumn = 7,
  kCtlTarget = 8,
  kCtlAddress = 9,
  kCtlRefineText = 10,
  kCtlAutomatic = 11,
  kCtlInteractive = 12,
  kCtlSymbol = 13,
  kCtlOptions = 14,
  kCtlSetupHelp = 15,
  kCtlShowInWindow = 23,
};

// Control ids of the options templates. They overlap the set-up ids (4 is the table combo there
// and the abbreviations box here), so an id only has meaning together with its own dialog.
enum OptionsControl : int {
  kCtlAbbrs = 4,
  kCtlClosestAddr = 5,
  kCtlOtherBdy = 6,
  kCtlDisplay = 7,
  kCtlResult = 8,
  kCtlSkip = 9,
  kCtlOptionsHelp = 10,
  kCtlInsetPercent = 11,
  kCtlOffset = 12,
  kCtlOffsetUnits = 13,
  kCtlInsetDistance = 16,
  kCtlInsetUnits = 17,
  kCtlInsetAsPercent = 18,
  kCtlInsetAsDistance = 19,
  kCtlInsetPercentSpin = 14,
  kCtlOffsetSpin = 15,
  kCtlInsetDistanceSpin = 20,
};

// Preference positions of the placement values (16-bit each).
enum PlacementPosition : int {
  kPrefNumberLast = 0,  // the house number follows the street (the address-matching preferences)
  // Byte offsets, two apart because each value takes two bytes; the last one ends at byte 13,
  // inside the 16 that LoadFindPlacementPreferences reads. Moving an offset would make values
  // already saved come back as a different setting.
  kPrefInsetPercent = 2,
  kPrefOffset = 4,
  kPrefOffsetUnits = 6,
  kPrefInsetIsDistance = 8,
  kPrefInsetDistance = 10,
  kPrefInsetUnits = 12,
};

// The numeric column types. NumberColumn uses this to limit the result-code combo to columns that
// can hold a number.
bool IsNumberTag(unsigned tag) {
  return tag == kTagDecimal || tag == kTagFloat || tag == kTagSmallInt || tag == kTagInteger || tag == kTagLargeInt;
}

// Accepts null and answers false for it, so the tests built on this one may look at the record's
// fields once it has passed.
bool Mappable(const TableRecord *t) {
  return t && !t->hidden && t->tableType != kTableSeamless && GetTableSourceRecord(t) != nullptr;
}

// Tables Find can search or refine by: mappable base tables, or live views and joins.
bool SearchableClass(const TableRecord *t) {
  return Mappable(t) && IsMappableTable(t) && (t->storageClass == kClassBase || t->storageClass == kClassJoin);
}

// Whether a map (as a layer) or a browser shows the table.
bool ShownInMapOrBrowser(const TableRecord *t) {
  // Walks the document windows until one shows the table. The data pointer is untyped, so the
  // window type must be checked before it is cast to a map; windows without type or data are
  // passed over.
  WindowCursor cursor;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    int type = 0;
    void *data = nullptr;
    if (!GetWindowTypeAndData(w, &type, &data) || !data) continue;
    if (type == kWinBrowser) {
      if (const BrowserRecord *b = GetBrowserRecord(w); b && b->table == t) return true;
    } else if (type == kWinMap) {
      auto *map = static_cast<MapWindowRecord *>(data);
      for (int i = 0; i < GetMapLayerCount(map); ++i)
        if (const LayerRecord *layer = GetMapLayer(map, i); layer && layer->table == t) return true;
    }
  }
  // Reached when no browser is on the table and no map has it as a layer. FindTableCandidate then
  // leaves the table out of the Find list even though it is open and mappable.
  return false;
}

// The tables a Find searches: those a map or a browser shows. Geocoding searches any
// mappable base table.
bool FindTableCandidate(const TableRecord *t) { return SearchableClass(t) && ShownInMapOrBrowser(t); }
// Unlike a Find, geocoding does not need the table to be shown in a window, but a join is refused
// because only the base class passes.
bool GeocodeTableCandidate(const TableRecord *t) { return SearchableClass(t) && t->storageClass == kClassBase; }

// The filter for the table that receives points: its rows get written, so a table opened
// read-only, a hidden one or one that is not a base table is left out.
bool Editable(const TableRecord *t) {
  return t && !t->hidden && t->storageClass == kClassBase && t->tableType != kTableSeamless && !t->openedReadOnly;
}

void Enable(FwObject dialog, int id, bool on) { EnableWin(GetControlWindow(dialog, id), on ? 1 : 0); }
void Check(FwObject dialog, int id, bool on) { SetCtlChecked(GetControlWindow(dialog, id), on ? 1 : 0); }
bool Checked(FwObject dialog, int id) { return IsCtlChecked(GetControlWindow(dialog, id)) != 0; }

// The table "Selection" stands for, when rows of a table the test admits are selected.
TableRecord *SelectionOf(bool (*accept)(const TableRecord *)) {
  // Without selected rows there is nothing for "Selection" to stand for, so the entry is not
  // offered.
  if (SelectedRowCount() == 0) return nullptr;
  TableRecord *selection = FindTable(kSelectionName);
  if (!selection) return nullptr;
  // The test is applied to the table whose rows are selected, but what is returned is the record
  // of "Selection" itself. A selection made in a read-only table therefore yields null when the
  // test is Editable.
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (accept(t) && TableHoldsSelection(t)) return selection;
  return nullptr;
}

// A combo of tables; `none` puts the "(none)" entry first, and with `selection` set
// "Selection" comes next when the current selection is of an admitted table. The table
// listed at each position, null for "(none)".
struct TableList {
  // Parallel to the combo's entries: position n in the combo is tables[n], with null standing for
  // "(none)". Each entry added to the names needs one here too, or every later choice is read as
  // the wrong table.
  std::vector<TableRecord *> tables;
  bool selection = false;
  // Position of the "Selection" entry, or -1 when it is not listed. ChosenName relies on it to
  // give back that name.
  int selectionAt = -1;
  void Fill(FwObject dialog, int id, bool none, bool (*accept)(const TableRecord *), const TableRecord *except1,
            const TableRecord *except2, const char *chosen) {
    // Fill runs again whenever another choice changes what may be listed, so the leftovers of the
    // last fill go first.
    tables.clear();
    selectionAt = -1;
    NameArray names{};
    if (none) {
      AppendNameToArray(&names, LoadResString(kMsgNoneItem));
      tables.push_back(nullptr);
    }
    // Position 0 is the fallback: when the chosen name is empty, no longer open or excluded, the
    // combo shows its first entry, which is "(none)" in lists that have one.
    int at = 0;
    if (TableRecord *current = selection ? SelectionOf(accept) : nullptr;
        current && current != except1 && current != except2) {
      selectionAt = static_cast<int>(tables.size());
      if (chosen && StringsEqualNoCase(chosen, kSelectionName)) at = selectionAt;
      tables.push_back(current);
      AppendNameToArray(&names, kSelectionName);
    }
    for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
      // The two exceptions keep one table from being picked in two roles, such as the table
      // searched and its refine table.
      if (!accept(t) || t == except1 || t == except2) continue;
      // The position is taken before the table is appended. With "(none)" at 0 and one table at 1,
      // a match on the next table gives size 2, which is exactly where it is about to stand.
      if (chosen && chosen[0] && StringsEqualNoCase(t->name, chosen)) at = static_cast<int>(tables.size());
      tables.push_back(t);
      AppendNameToArray(&names, t->name);
    }
    FillComboFromArray(dialog, id, &names);
    SetComboSelection(dialog, id, at);
  }
  // Null covers both "(none)" and a combo with nothing selected, so callers need only one test.
  TableRecord *Chosen(FwObject dialog, int id) const {
    const int at = GetComboSelection(dialog, id);
    return at >= 0 && at < static_cast<int>(tables.size()) ? tables[static_cast<std::size_t>(at)] : nullptr;
  }
  // The chosen table's name as statements and the next run take it.
  const char *ChosenName(FwObject dialog, int id) const {
    // Decided by position rather than by the record, so the remembered name is always the one Fill
    // compares with when the dialog opens again.
    if (selectionAt >= 0 && GetComboSelection(dialog, id) == selectionAt) return kSelectionName;
    const TableRecord *t = Chosen(dialog, id);
    return t ? t->name : "";
  }
};

// A combo of a table's columns; `none` puts "(none)" first (and alone without a table).
// The column index at each position, -1 for "(none)".
struct ColumnList {
  // Column indices of the table, parallel to the combo. They differ from combo positions as soon
  // as a column is filtered out: with column 0 rejected, position 0 holds index 1.
  std::vector<int> columns;
  void Fill(FwObject dialog, int id, const TableRecord *t, bool none, bool (*accept)(const ColumnInfo &), int except,
            int chosen) {
    columns.clear();
    NameArray names{};
    // A missing table still gets one entry, so the combo is never blank and Chosen answers -1 for
    // it.
    if (none || !t) {
      AppendNameToArray(&names, LoadResString(kMsgNoneItem));
      columns.push_back(-1);
    }
    int at = 0;
    if (t) {
      for (int c = 0; c < t->columnCount; ++c) {
        // Skips the one column already used elsewhere (-1 excludes none) and those the filter
        // refuses; a null filter admits every column.
        if (c == except || (accept && !accept(t->columns[c]))) continue;
        if (c == chosen) at = static_cast<int>(columns.size());
        columns.push_back(c);
        AppendNameToArray(&names, t->columns[c].name);
      }
    }
    FillComboFromArray(dialog, id, &names);
    SetComboSelection(dialog, id, at);
  }
  // Returns the index in the table, not the position in the combo; -1 means no column.
  int Chosen(FwObject dialog, int id) const {
    const int at = GetComboSelection(dialog, id);
    return at >= 0 && at < static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(at)] : -1;
  }
};

// Logical columns are kept out of the address, refine-text and refine column lists.
bool NotLogical(const ColumnInfo &c) { return c.type != kTagLogical; }
bool NumberColumn(const ColumnInfo &c) { return IsNumberTag(c.type); }

// ---- The options dialog ---------------------------------------------------------------------

struct OptionsState {
  int geocode = 0;
  // A working copy. Nothing typed here touches the remembered choices until the caller copies it
  // back.
  FindSettings edited;
  // The table whose columns fill the display and result lists; null leaves both with "(none)"
  // alone.
  TableRecord *target = nullptr;
  ColumnList display, result;
  // The last valid values of the three number fields.
  std::int32_t insetPercent = 0, offset = 0, insetDistance = 0;
  // Set only by the OK button, so closing the dialog by other means counts as a cancel.
  int ok = 0;
};

// Reads a number field; a text that is no number or lies outside the limits is replaced by
// the last valid value.
void ReadLimited(FwObject dialog, int id, std::int32_t low, std::int32_t high, std::int32_t *last) {
  // The field is read as text so that trailing characters can be noticed: strtol stops at the
  // first one it cannot use, and what follows must be nothing but spaces. "12 " is taken as 12,
  // while "12a" is refused.
  char text[64] = "";
  GetDialogText(dialog, id, text, sizeof text);
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  while (end && *end == ' ') ++end;
  // An empty field has to be tested separately, since strtol would turn it into 0, which lies
  // within the limits used here. With limits 0 to 50, 50 is kept and 51 brings back the previous
  // number.
  if (text[0] && end && !*end && v >= low && v <= high) {
    *last = static_cast<std::int32_t>(v);
    return;
  }
  SetDialogLong(dialog, id, *last);
}

// Keeps the two radio buttons and their fields in step: only the chosen kind of inset can be
// edited. The other field keeps its number, and OK stores both, so switching back loses nothing.
void ShowInsetKind(FwObject dialog, bool distance) {
  Check(dialog, kCtlInsetAsPercent, !distance);
  Check(dialog, kCtlInsetAsDistance, distance);
  Enable(dialog, kCtlInsetPercent, !distance);
  Enable(dialog, kCtlInsetPercentSpin, !distance);
  Enable(dialog, kCtlInsetDistance, distance);
  Enable(dialog, kCtlInsetDistanceSpin, distance);
  Enable(dialog, kCtlInsetUnits, distance);
}

// A spin control steps its field within the field's limits (1 and 3 up, 2 and 4 down, 5
// the control's own position), no further.
void StepLimited(FwObject dialog, int spin, int id, std::intptr_t how, std::int32_t low, std::int32_t high,
                 std::int32_t *last) {
  // Takes in what was typed first, so the step starts from the visible number and not from an
  // older one.
  ReadLimited(dialog, id, low, high, last);
  std::int32_t v = *last;
  switch (how) {
    case 1: case 3: ++v; break;
    case 2: case 4: --v; break;
    case 5: v = GetSpinPos(dialog, spin); break;
    default: return;
  }
  // A step past a limit is dropped, not wrapped: at 50 percent a step up gives 51, fails here, and
  // 50 stays in the field.
  if (v >= low && v <= high) {
    *last = v;
    SetDialogLong(dialog, id, v);
  }
  // Done after refused steps as well, otherwise the control's own position would drift away from
  // the number shown.
  SetSpinPos(dialog, spin, *last);
}

// A field typed: its spin control follows the value kept.
void ReadSpunField(FwObject dialog, int id, int spin, std::int32_t low, std::int32_t high, std::int32_t *last) {
  // ReadLimited has either accepted the text or restored the field by now, so *last is valid in
  // both cases when the spin control is set from it.
  ReadLimited(dialog, id, low, high, last);
  SetSpinPos(dialog, spin, *last);
}

int OptionsDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<OptionsState *>(GetWinData(dialog));
  // A reference to the working copy, so the assignments under OK below change only the dialog's
  // state.
  FindSettings &e = s->edited;
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      Check(dialog, kCtlAbbrs, e.abbrs != 0);
      Check(dialog, kCtlClosestAddr, e.closestAddr != 0);
      Check(dialog, kCtlOtherBdy, e.otherBdy != 0);
      // The last valid values must be in place before any field is read, because ReadLimited falls
      // back on them.
      s->insetPercent = e.insetPercent;
      s->offset = e.offset;
      s->insetDistance = e.insetDistance;
      SetDialogLong(dialog, kCtlInsetPercent, s->insetPercent);
      SetDialogLong(dialog, kCtlOffset, s->offset);
      SetDialogLong(dialog, kCtlInsetDistance, s->insetDistance);
      SetSpinRange(dialog, kCtlInsetPercentSpin, 0, 50);
      SetSpinRange(dialog, kCtlOffsetSpin, 0, 32767);
      SetSpinRange(dialog, kCtlInsetDistanceSpin, 0, 32767);
      SetSpinPos(dialog, kCtlInsetPercentSpin, s->insetPercent);
      SetSpinPos(dialog, kCtlOffsetSpin, s->offset);
      SetSpinPos(dialog, kCtlInsetDistanceSpin, s->insetDistance);
      FillUnitCombo(dialog, kCtlOffsetUnits, kDistanceUnitSet, e.offsetUnits, e.offsetUnits);
      FillUnitCombo(dialog, kCtlInsetUnits, kDistanceUnitSet, e.insetUnits, e.insetUnits);
      ShowInsetKind(dialog, e.insetIsDistance != 0);
      // The display, result and skip controls are touched only when geocoding; the Find form of
      // the dialog leaves those settings as they came.
      if (s->geocode) {
        s->display.Fill(dialog, kCtlDisplay, s->target, true, nullptr, -1, e.displayColumn);
        // The result column receives a numeric code, hence the filter on number columns.
        s->result.Fill(dialog, kCtlResult, s->target, true, NumberColumn, -1, e.resultColumn);
        Check(dialog, kCtlSkip, e.skipOption != 0);
        // Skipping depends on a result column, so the box is available only while one is chosen;
        // the kCtlResult case repeats this after each change.
        Enable(dialog, kCtlSkip, s->result.Chosen(dialog, kCtlResult) >= 0);
      }
      break;
    case kFwEventCommand:
      switch (event->param) {
        case kCtlInsetPercent:
          ReadSpunField(dialog, kCtlInsetPercent, kCtlInsetPercentSpin, 0, 50, &s->insetPercent);
          break;
        case kCtlOffset: ReadSpunField(dialog, kCtlOffset, kCtlOffsetSpin, 0, 32767, &s->offset); break;
        case kCtlInsetDistance:
          ReadSpunField(dialog, kCtlInsetDistance, kCtlInsetDistanceSpin, 0, 32767, &s->insetDistance);
          break;
        case kCtlInsetPercentSpin:
          StepLimited(dialog, kCtlInsetPercentSpin, kCtlInsetPercent, event->a, 0, 50, &s->insetPercent);
          break;
        case kCtlOffsetSpin: StepLimited(dialog, kCtlOffsetSpin, kCtlOffset, event->a, 0, 32767, &s->offset); break;
        case kCtlInsetDistanceSpin:
          StepLimited(dialog, kCtlInsetDistanceSpin, kCtlInsetDistance, event->a, 0, 32767, &s->insetDistance);
          break;
        case kCtlInsetAsPercent:
        case kCtlInsetAsDistance: ShowInsetKind(dialog, event->param == kCtlInsetAsDistance); break;
        case kCtlResult:
          if (s->geocode) Enable(dialog, kCtlSkip, s->result.Chosen(dialog, kCtlResult) >= 0);
          break;
        case kCtlOptionsHelp: ShowHelpById(1, GetCurrentDialogId()); break;
        case kFwOk: {
          // The fields are read once more so that the values stored agree with the text even if
          // the last edit was not followed by a notification.
          ReadLimited(dialog, kCtlInsetPercent, 0, 50, &s->insetPercent);
          ReadLimited(dialog, kCtlOffset, 0, 32767, &s->offset);
          ReadLimited(dialog, kCtlInsetDistance, 0, 32767, &s->insetDistance);
          e.abbrs = Checked(dialog, kCtlAbbrs) ? 1 : 0;
          e.closestAddr = Checked(dialog, kCtlClosestAddr) ? 1 : 0;
          e.otherBdy = Checked(dialog, kCtlOtherBdy) ? 1 : 0;
          // The narrowing to 16 bits cannot lose anything: the limits above allow at most 50 or
          // 32767, and 32767 is the largest value the type holds.
          e.insetPercent = static_cast<std::int16_t>(s->insetPercent);
          e.offset = static_cast<std::int16_t>(s->offset);
          e.insetDistance = static_cast<std::int16_t>(s->insetDistance);
          e.offsetUnits = static_cast<std::int16_t>(GetUnitComboSelection(dialog, kCtlOffsetUnits, kDistanceUnitSet));
          e.insetUnits = static_cast<std::int16_t>(GetUnitComboSelection(dialog, kCtlInsetUnits, kDistanceUnitSet));
          e.insetIsDistance = Checked(dialog, kCtlInsetAsDistance) ? 1 : 0;
          if (s->geocode) {
            e.displayColumn = s->display.Chosen(dialog, kCtlDisplay);
            e.resultColumn = s->result.Chosen(dialog, kCtlResult);
            // The result column is tested again because a disabled box can still be checked;
            // without a column the option is stored as 0.
            e.skipOption = e.resultColumn >= 0 && Checked(dialog, kCtlSkip) ? 1 : 0;
          }
          s->ok = 1;
          CloseDialogWindow(dialog);
          break;
        }
        // ok stays 0, so the caller drops the edited copy.
        case kFwCancel: CloseDialogWindow(dialog); break;
        default: break;
      }
      break;
    default:
      break;
  }
  return 0;
}

// ---- The set-up dialog ----------------------------------------------------------------------

struct SetupState {
  int geocode = 0;
  // Used only as a flag here: zero means there is no window to show the place in, and the check
  // box stays hidden.
  long targetWindow = 0;
  int show = 1;
  // What Cancel returns to. It is needed because the symbol and the options are written to the
  // remembered settings while this dialog is still open.
  FindSettings atOpen;
  const TableRecord *optionsTarget = nullptr;  // the target the options were chosen on
  TableList tables, refineTables, targets;
  ColumnList columns, refineColumns, addresses, refineTexts;
  int ok = 0;
};

// The symbol button shows the symbol the place found is marked with.
void ShowSymbolSample(FwObject dialog, const SymbolStyle &symbol) {
  // No sample means the button simply keeps the look it has.
  BitmapRecord *sample = DrawSymbolSample(dialog, kCtlSymbol, &symbol);
  if (!sample) return;
  // The first call turns the control into a bitmap button; later calls, after another symbol is
  // picked, only exchange its picture.
  if (FindBitmapButton(dialog, kCtlSymbol)) ReplaceButtonBitmap(dialog, kCtlSymbol, &sample);
  else SetButtonBitmap(dialog, kCtlSymbol, &sample, 0, 0, kButtonPush);
  FreeBitmapRecord(&sample);
}

void FillRefineTexts(FwObject dialog, SetupState *s, int chosen) {
  TableRecord *target = s->targets.Chosen(dialog, kCtlTarget);
  // The address column is excluded from the refine texts, so one column cannot serve as both. The
  // address list must therefore be filled before this runs.
  const int address = target ? s->addresses.Chosen(dialog, kCtlAddress) : -1;
  s->refineTexts.Fill(dialog, kCtlRefineText, target, true, NotLogical, address, chosen);
  // A refine text is compared with the refine table's column, so the combo is usable only while
  // both a target and a refine table are chosen.
  Enable(dialog, kCtlRefineText, target && s->refineTables.Chosen(dialog, kCtlRefineTable));
}

void FillTargetColumns(FwObject dialog, SetupState *s, int address, int refineText) {
  TableRecord *target = s->targets.Chosen(dialog, kCtlTarget);
  // Addresses first, then refine texts, because the second list leaves out whatever the first one
  // has selected.
  s->addresses.Fill(dialog, kCtlAddress, target, false, NotLogical, -1, address);
  FillRefineTexts(dialog, s, refineText);
}

// Fills the lists in order of dependence: the table searched may not be the target, the refine
// table may be neither of them, and each column list needs its table. The target combo has to be
// filled already when geocoding.
void FillFindLists(FwObject dialog, SetupState *s, const FindSettings &r, bool keepColumns) {
  TableRecord *target = s->geocode ? s->targets.Chosen(dialog, kCtlTarget) : nullptr;
  s->tables.Fill(dialog, kCtlTable, false, s->geocode ? GeocodeTableCandidate : FindTableCandidate, target, nullptr,
                 r.table);
  TableRecord *table = s->tables.Chosen(dialog, kCtlTable);
  // Without keepColumns the index is passed as -1, which matches no column, so the first admitted
  // one is selected.
  s->columns.Fill(dialog, kCtlColumn, table, false, nullptr, -1, keepColumns ? r.column : -1);
  s->refineTables.Fill(dialog, kCtlRefineTable, true, SearchableClass, table, target, r.refineTable);
  s->refineColumns.Fill(dialog, kCtlRefineColumn, s->refineTables.Chosen(dialog, kCtlRefineTable), false, NotLogical,
                        -1, keepColumns ? r.refineColumn : -1);
}

int SetupDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<SetupState *>(GetWinData(dialog));
  // The live session settings, not a copy: an assignment to r takes effect at once and has to be
  // undone by Cancel.
  FindSettings &r = RememberedFindSettings();
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      if (s->geocode) {
        s->targets.selection = true;
        // Must come before FillFindLists, which asks this combo for the target it has to leave out
        // of the other two table lists.
        s->targets.Fill(dialog, kCtlTarget, false, Editable, nullptr, nullptr, r.targetTable);
        // Every remembered value but 2 selects the automatic button.
        CheckRadioInGroup(dialog, r.geocodeMatching == 2 ? kCtlInteractive : kCtlAutomatic, kCtlAutomatic,
                          kCtlInteractive);
      }
      FillFindLists(dialog, s, r, true);
      // Runs after FillFindLists because enabling the refine text looks at the refine table chosen
      // there.
      if (s->geocode) FillTargetColumns(dialog, s, r.addressColumn, r.refineTextColumn);
      ShowSymbolSample(dialog, r.symbol);
      ShowDialogControl(dialog, kCtlShowInWindow, !s->geocode && s->targetWindow ? 1 : 0);
      // Set even when the box is hidden, since OK reads it back into show.
      Check(dialog, kCtlShowInWindow, s->show != 0);
      break;
    case kFwEventCommand:
      switch (event->param) {
        case kCtlTable:
          s->columns.Fill(dialog, kCtlColumn, s->tables.Chosen(dialog, kCtlTable), false, nullptr, -1, -1);
          {
            // Remembered before the refill: the refine list has to drop the newly chosen table and
            // take back the one it dropped earlier, yet keep the user's choice where it can.
            TableRecord *refine = s->refineTables.Chosen(dialog, kCtlRefineTable);
            FindSettings keep = r;
            strcpyn(keep.refineTable, refine ? refine->name : "", sizeof keep.refineTable);
            keep.refineColumn = s->refineColumns.Chosen(dialog, kCtlRefineColumn);
            TableRecord *table = s->tables.Chosen(dialog, kCtlTable);
            TableRecord *target = s->geocode ? s->targets.Chosen(dialog, kCtlTarget) : nullptr;
            s->refineTables.Fill(dialog, kCtlRefineTable, true, SearchableClass, table, target, keep.refineTable);
            // If the refine table has just become the table searched, it is gone from the list and
            // "(none)" is selected. Its column index would mean nothing for another table, so it
            // is cleared.
            if (s->refineTables.Chosen(dialog, kCtlRefineTable) != refine) keep.refineColumn = -1;
            s->refineColumns.Fill(dialog, kCtlRefineColumn, s->refineTables.Chosen(dialog, kCtlRefineTable), false,
                                  NotLogical, -1, keep.refineColumn);
          }
          // Refilled with the present choice, because the refine table may have fallen back to
          // "(none)" and the combo must then be disabled.
          if (s->geocode) FillRefineTexts(dialog, s, s->refineTexts.Chosen(dialog, kCtlRefineText));
          break;
        case kCtlRefineTable:
          // An index from the previous refine table does not carry over, so the list starts at its
          // first column.
          s->refineColumns.Fill(dialog, kCtlRefineColumn, s->refineTables.Chosen(dialog, kCtlRefineTable), false,
                                NotLogical, -1, -1);
          if (s->geocode) FillRefineTexts(dialog, s, s->refineTexts.Chosen(dialog, kCtlRefineText));
          break;
        case kCtlTarget: {
          // Another target: its columns are chosen afresh, and the Find table may not be it.
          TableRecord *table = s->tables.Chosen(dialog, kCtlTable);
          // A local copy carries the current combo choices into the refill, so the remembered
          // settings stay untouched until OK.
          FindSettings keep = r;
          strcpyn(keep.table, table ? table->name : "", sizeof keep.table);
          keep.column = s->columns.Chosen(dialog, kCtlColumn);
          TableRecord *refine = s->refineTables.Chosen(dialog, kCtlRefineTable);
          strcpyn(keep.refineTable, refine ? refine->name : "", sizeof keep.refineTable);
          keep.refineColumn = s->refineColumns.Chosen(dialog, kCtlRefineColumn);
          FillFindLists(dialog, s, keep, s->tables.Chosen(dialog, kCtlTable) == table);
          FillTargetColumns(dialog, s, -1, -1);
          break;
        }
        // The new address column leaves the refine-text list and the earlier one returns to it; if
        // the refine text was that very column, the choice falls back to "(none)".
        case kCtlAddress: FillRefineTexts(dialog, s, s->refineTexts.Chosen(dialog, kCtlRefineText)); break;
        case kCtlSymbol: {
          std::uint32_t changed = 0;
          // The picker works on a copy, so a cancelled or unchanged pick leaves the remembered
          // symbol and its symbolSet flag alone.
          SymbolStyle symbol = r.symbol;
          if (PickSymbolStyle(&symbol, &changed, 0xFFFFFFFFu, 0) && changed) {
            r.symbol = symbol;
            r.symbolSet = 1;
            ShowSymbolSample(dialog, r.symbol);
          }
          break;
        }
        case kCtlOptions: {
          OptionsState o;
          o.geocode = s->geocode;
          // Starts from the remembered settings, including any options accepted earlier while this
          // dialog was open.
          o.edited = r;
          o.target = s->geocode ? s->targets.Chosen(dialog, kCtlTarget) : nullptr;
          RunDialog(kDialogKindModal, s->geocode ? kGeocodeOptionsDialog : kFindOptionsDialog, kDialogStyle,
                    OptionsDialogProc, &o);
          if (o.ok) {
            // The whole record can be copied back because the options dialog is modal: nothing in
            // this procedure changes r between the two copies.
            r = o.edited;
            s->optionsTarget = o.target;
            StoreFindPlacementPreferences(r);
          }
          break;
        }
        case kCtlSetupHelp: ShowHelpById(1, GetCurrentDialogId()); break;
        case kFwOk: {
          TableRecord *table = s->tables.Chosen(dialog, kCtlTable);
          const int column = s->columns.Chosen(dialog, kCtlColumn);
          if (!table || column < 0) break;  // nothing to search: the dialog stays open
          TableRecord *target = nullptr;
          int address = -1;
          if (s->geocode) {
            target = s->targets.Chosen(dialog, kCtlTarget);
            address = s->addresses.Chosen(dialog, kCtlAddress);
            // Geocoding needs a target with an address column, and the target may not be the table
            // searched. Leaving the case here keeps the dialog open with nothing stored yet.
            if (!target || address < 0 || target == table) break;
          }
          strcpyn(r.table, table->name, sizeof r.table);
          r.column = column;
          strcpyn(r.columnName, column < table->columnCount ? table->columns[column].name : "", sizeof r.columnName);
          TableRecord *refine = s->refineTables.Chosen(dialog, kCtlRefineTable);
          const int refineColumn = s->refineColumns.Chosen(dialog, kCtlRefineColumn);
          // Table and column are stored as a pair or not at all, so a remembered refine table
          // always comes with a column index.
          if (refine && refineColumn >= 0) {
            strcpyn(r.refineTable, refine->name, sizeof r.refineTable);
            r.refineColumn = refineColumn;
            strcpyn(r.refineColumnName, refineColumn < refine->columnCount ? refine->columns[refineColumn].name : "",
                    sizeof r.refineColumnName);
          } else {
            r.refineTable[0] = '\0';
            r.refineColumn = -1;
            r.refineColumnName[0] = '\0';
          }
          if (s->geocode) {
            // The options' columns belong to the target they were chosen on.
            const char *targetName = s->targets.ChosenName(dialog, kCtlTarget);
            if (!StringsEqualNoCase(r.targetTable, targetName) && target != s->optionsTarget) {
              // Column indices are valid only for their own table, so they return to -1, and the
              // skip option goes with the result column it depends on.
              r.displayColumn = r.resultColumn = -1;
              r.skipOption = 0;
            }
            strcpyn(r.targetTable, targetName, sizeof r.targetTable);
            r.addressColumn = address;
            // Reads the refine column settled just above, so this has to follow that branch;
            // without a refine column the text column is stored as -1.
            r.refineTextColumn = r.refineColumn >= 0 ? s->refineTexts.Chosen(dialog, kCtlRefineText) : -1;
            r.geocodeMatching = Checked(dialog, kCtlInteractive) ? 2 : 1;
          }
          s->show = Checked(dialog, kCtlShowInWindow) ? 1 : 0;
          s->ok = 1;
          CloseDialogWindow(dialog);
          break;
        }
        case kFwCancel:
          r = s->atOpen;
          // Accepted options were already written to the preferences, so restoring the session
          // settings alone would leave the cancelled placement values for the next session.
          StoreFindPlacementPreferences(r);
          CloseDialogWindow(dialog);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

void LoadFindPlacementPreferences(FindSettings *s) {
  unsigned char b[16] = {};
  // When the preference cannot be read, the caller's settings remain exactly as passed in.
  if (!GetPreference(b, kPrefFind, 0, 16)) return;
  // Low byte first, as StoreFindPlacementPreferences writes them: bytes 0x2C and 0x01 give 300.
  // The cast restores the sign, so 0xFFFF becomes -1 and fails the range tests for the percentage,
  // offset and distance.
  auto word = [&b](int at) { return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8)); };
  const std::int16_t percent = word(kPrefInsetPercent), offset = word(kPrefOffset),
                     distance = word(kPrefInsetDistance);
  // Values a damaged preference file could hold are left as they were.
  if (percent >= 0 && percent <= 50) s->insetPercent = percent;
  if (offset >= 0) s->offset = offset;
  if (distance >= 0) s->insetDistance = distance;
  s->offsetUnits = word(kPrefOffsetUnits);
  s->insetUnits = word(kPrefInsetUnits);
  s->insetIsDistance = word(kPrefInsetIsDistance) ? 1 : 0;
  // Only read here. The store function does not write this position, so saving placement values
  // leaves it unchanged.
  s->numberLast = word(kPrefNumberLast) ? 1 : 0;
}

void StoreFindPlacementPreferences(const FindSettings &s) {
  // Each value is paired with its offset and written separately, which leaves the other bytes of
  // the preference as they are. A new placement value needs an entry here and a matching read in
  // LoadFindPlacementPreferences.
  const std::pair<int, std::int16_t> words[] = {
      {kPrefInsetPercent, s.insetPercent}, {kPrefOffset, s.offset},
      {kPrefOffsetUnits, s.offsetUnits},   {kPrefInsetIsDistance, s.insetIsDistance},
      {kPrefInsetDistance, s.insetDistance}, {kPrefInsetUnits, s.insetUnits}};
  for (const auto &[at, v] : words) {
    // The low byte goes first whatever the machine's own byte order: 300 is stored as 0x2C, 0x01.
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF)};
    SetPreference(b, kPrefFind, at, 2);
  }
}

// Returns 1 after OK, with the choices left in the remembered settings, and 0 otherwise. show may
// be null; it is then taken as 1 on entry, and it is written only after OK.
int RunFindSetupDialog(int geocode, long targetWindow, int *show) {
  SetupState s;
  s.geocode = geocode;
  s.targetWindow = targetWindow;
  s.show = show ? *show : 1;
  // Has to be taken before the dialog runs, as its procedure changes the remembered settings
  // directly.
  s.atOpen = RememberedFindSettings();
  RunDialog(kDialogKindModal, geocode ? kGeocodeSetupDialog : kFindSetupDialog, kDialogStyle, SetupDialogProc, &s);
  if (!s.ok) {
    // Also covers a dialog that ended without OK or Cancel; after Cancel it only writes the same
    // values again.
    RememberedFindSettings() = s.atOpen;
    return 0;
  }
  if (show) *show = s.show;
  return 1;
}

// The options dialog on its own, without the set-up dialog around it. Unless OK is pressed,
// neither the session's choices nor the preferences change.
int RunFindOptionsDialog(int geocode) {
  FindSettings &r = RememberedFindSettings();
  OptionsState o;
  o.geocode = geocode;
  o.edited = r;
  // Here the target comes from the remembered name, there being no combo to ask. With no name
  // remembered it is null, and the column lists offer just "(none)".
  o.target = geocode && r.targetTable[0] ? FindTable(r.targetTable) : nullptr;
  RunDialog(kDialogKindModal, geocode ? kGeocodeOptionsDialog : kFindOptionsDialog, kDialogStyle, OptionsDialogProc,
            &o);
  if (!o.ok) return 0;
  r = o.edited;
  StoreFindPlacementPreferences(r);
  return 1;
}

}  // namespace cv
