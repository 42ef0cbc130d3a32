// The clean-up commands of the Objects menu (cleanup_commands.h): Convex Hull (dialog
// 1930), Enclose (6340), Check (6320), Clean (6310) and Snap (6330).
//
// The dialogs only fill an options record; what runs is the statement composed from it,
// exactly what a user could type, so the statement's own checks apply and the statement
// window shows it. The options of each command are remembered with the name of the table
// whose rows were selected: a run on another table starts from the defaults.
#include "windows/map/cleanup_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "objects/object_processing.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "language/statements/statement_files.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "tables/metadata/table_metadata.h"
#include "dialogs/unit_fields.h"
#include "foundation/units.h"
#include "windows/map/rotate_command.h"
#include "windows/map/selected_objects.h"

namespace cv {

namespace {

constexpr unsigned kHullDialog = 1930, kEncloseDialog = 6340, kCheckDialog = 6320, kCleanDialog = 6310,
                   kSnapDialog = 6330;
// These values tell the unit combo which list to work with. FillUnitCombo and
// GetUnitComboSelection must get the same one for the same control, or the chosen entry would be
// looked up in a different list from the one shown.
constexpr int kUnitSetDistance = 4, kUnitSetArea = 5;
// The range of a 32-bit signed integer, held as doubles because the dialog readers compare
// doubles. Both ends are exact in a double.
constexpr double kLongMin = -2147483648.0, kLongMax = 2147483647.0;

enum CleanupKind : std::int16_t { kKindHull = 2, kKindEnclose = 3, kKindCheckClean = 4, kKindSnap = 5 };

// What one run of a command works with (zero-filled per run).
struct CleanupCommandRecord {
  // The flags are 16-bit integers used as 0 or 1. The record lives on the stack of the command
  // that runs, and the dialog procedure reaches it through the window data, so it has to outlive
  // the modal dialog.
  std::int16_t kind = 0;
  // 1 asks for one hull around the whole selection; 0 adds the Group by Rowid clause, which gives
  // a hull per row.
  std::int16_t oneHull = 0;
  // Set by the selection check. It locks the hull dialog to the one-hull choice whatever was
  // remembered.
  std::int16_t singleObject = 0;
  std::int16_t regions = 0;
  // Shared by Check and Clean. Clean reads and writes just the overlap and gap switches, the gap
  // area and its units.
  CheckSettings check{};
  SnapBlock snap{};
  TableRecord *source = nullptr;
  TableRecord *target = nullptr;
  // Set by the OK branch of each dialog procedure once its fields have been read. Cancel leaves it
  // 0, and the command then composes no statement.
  std::int16_t ok = 0;
  std::int16_t useSelection = 0;
  std::int16_t areaGuard = 0;  // the gap area's message is showing
};

// Each command has its own table name, so running Clean on a table does not make Check reuse
// settings from an earlier table. The options beside a name mean something only while that name
// matches the current source table.
struct Remembered {
  std::string hullTable, encloseTable, checkTable, cleanTable, snapTable;
  std::int16_t oneHull = 1;
  std::int16_t regions = 0;
  CheckSettings check{}, clean{};
  SnapBlock snap{};
};
// Created on first use and not deleted, so its strings remain usable while other static objects
// are being destroyed at exit.
Remembered &Memory() {
  static Remembered *m = new Remembered;
  return *m;
}

// The match is by name and ignores case, so a table that is closed and opened again under the same
// name gets its options back. An empty name, the state before the first run, matches no table.
bool SameTable(const std::string &remembered, const TableRecord *t) {
  return t && !remembered.empty() && StringsEqualNoCase(remembered.c_str(), t->name);
}

// ---- Selection checks ------------------------------------------------------------------------

bool IsHullKind(int type) {
  // These are the kinds accepted as hull input; any type not listed makes the check refuse the
  // whole selection. A new object type therefore stays refused until it is added here.
  switch (type) {
    case kObjLine: case kObjArc: case kObjPolyline: case kObjRegion: case kObjRect: case kObjRoundrect:
    case kObjEllipse: case kObjPoint: case kObjMultipoint: case kObjCollection:
      return true;
    default:
      return false;
  }
}
// Rectangles, rounded rectangles and ellipses count as areas beside regions. Enclose, Check, Clean
// and Snap all rely on this grouping, so a change here alters what each of them accepts.
bool IsAreaKind(int type) {
  return type == kObjRegion || type == kObjRect || type == kObjRoundrect || type == kObjEllipse;
}
bool IsLineKind(int type) { return type == kObjLine || type == kObjArc || type == kObjPolyline; }

// Posts the error and returns 0, so a check can refuse and leave in one return statement.
int Refuse(unsigned message) {
  PostError(4, message, nullptr, nullptr);
  return 0;
}

// Lines and areas; at least one.
int CheckSelectionForEnclose(OperationRows *rows) {
  std::int32_t n = 0;
  // The callback answers 0 for an object the command cannot take, and one such object is enough to
  // refuse the selection. The count is tested separately because a selection of rows without
  // objects would otherwise pass.
  if (!ForEachSelectedObject(rows, [](const ObjectRecord &o) { return IsLineKind(o.type) || IsAreaKind(o.type) ? 1 : 0; },
                             &n) ||
      n == 0)
    return Refuse(kMsgProcEncloseType);
  return 1;
}

// Anything but texts and frames; *single when the one hull is the only choice (one object,
// or a point among them: a hull per point would be no area).
int CheckSelectionForConvexHull(OperationRows *rows, std::int16_t *single) {
  std::int32_t n = 0;
  bool point = false;
  if (!ForEachSelectedObject(
          rows,
          [&point](const ObjectRecord &o) {
            // A point is noted but still accepted. Two regions and a point give n = 3 with point
            // true, so *single becomes 1; two regions alone leave it 0 and the user may choose.
            point |= o.type == kObjPoint;
            return IsHullKind(o.type) ? 1 : 0;
          },
          &n) ||
      n == 0)
    return Refuse(kMsgHullType);
  *single = n == 1 || point ? 1 : 0;
  return 1;
}

// Used by both Check and Clean, so the two commands accept the same selections: areas, and at
// least one of them.
int CheckSelectionForCheck(OperationRows *rows) {
  std::int32_t n = 0;
  if (!ForEachSelectedObject(rows, [](const ObjectRecord &o) { return IsAreaKind(o.type) ? 1 : 0; }, &n) || n == 0)
    return Refuse(kMsgProcCheckType);
  return 1;
}

// All areas or all lines; *areas whether they are areas.
int CheckSelectionForSnap(OperationRows *rows, std::int16_t *areas) {
  std::int32_t n = 0, areaCount = 0;
  if (!ForEachSelectedObject(
          rows,
          [&areaCount](const ObjectRecord &o) {
            if (!IsLineKind(o.type) && !IsAreaKind(o.type)) return 0;
            // Counted after the type test, so areaCount covers accepted objects and can be
            // compared with n below.
            areaCount += IsAreaKind(o.type) ? 1 : 0;
            return 1;
          },
          &n) ||
      n == 0)
    return Refuse(kMsgProcSnapType);
  // With n = 3, an areaCount of 3 means areas, 0 means lines, and 1 or 2 is a mixture and is
  // refused. The two kinds must not mix because the node tolerance is tied to the vector tolerance
  // for areas but is free for lines.
  if (areaCount != 0 && areaCount != n) return Refuse(kMsgProcSnapMixed);
  *areas = areaCount == n ? 1 : 0;
  return 1;
}

// ---- Common ---------------------------------------------------------------------------------------

std::uint16_t WindowUnit(FwObject window, bool area) {
  // The Run functions test just that the window is not null, so a window without a map record can
  // get here; miles and square miles then stand in for the map's own units.
  const MapWindowRecord *map = GetMapRecord(window);
  if (!map) return area ? kUnitSqMile : kUnitMile;
  return area ? map->areaFormat.unit : map->distanceFormat.unit;
}

// Gives the keyword that goes between quotes after Units in a composed statement. The result is
// empty when UnitKeyword writes nothing.
std::string UnitWord(int unit) {
  char word[64] = "";
  UnitKeyword(unit, word, sizeof word);
  return word;
}

// Wraps a formatter that writes into a caller's buffer so that its clause can be joined to a
// string. Text is limited to 255 characters.
std::string Clause(int (*format)(const PenStyle &, char *, std::size_t), const PenStyle &pen) {
  char text[256] = "";
  format(pen, text, sizeof text);
  return text;
}

// Writes up to six significant digits and drops trailing zeros, so 2.50 becomes 2.5. It is meant
// for statement text; the dialogs use SetNumber, which keeps fifteen digits.
std::string NumberG(double d) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", d);
  return text;
}

// The largest gap area as the statement reads it (at most 20 characters).
std::string AreaText(double d) {
  char text[21] = "";
  FormatDoubleG(d, text, sizeof text, 0);
  return text;
}

bool Checked(FwObject dialog, int id) { return IsCtlChecked(GetDlgCtl(dialog, id)) != 0; }
void Check(FwObject dialog, int id, bool on) { SetCtlChecked(GetDlgCtl(dialog, id), on ? 1 : 0); }
void Enable(FwObject dialog, int id, bool on) { EnableWin(GetDlgCtl(dialog, id), on ? 1 : 0); }

// Fifteen digits show a stored 0.1 as 0.1 and not with the binary remainder that seventeen digits
// would bring out.
void SetNumber(FwObject dialog, int id, double d) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", d);
  SetDialogText(dialog, id, text);
}

// Takes the selection, and, when asked, the editing target; 0 (an error posted) when
// either is missing.
int TakeTables(CleanupCommandRecord *r, OperationRows *rows, bool withTarget) {
  // Commands that need a target call this twice with the same rows: first without the target, then
  // with it after the type check. The test on rows->table makes the second call keep the selection
  // already taken. This order reports a wrong selection before a missing target.
  if (!rows->table && !TakeSelectedRows(rows)) {
    PostError(4, kMsgProcNothingSelected, nullptr, nullptr);
    return 0;
  }
  r->source = rows->table;
  r->useSelection = 1;
  if (withTarget) {
    r->target = GetEditTargetTableId();
    if (!r->target) return Refuse(kMsgProcNoTarget);
  }
  return 1;
}

// Returns what the interpreter answers, which becomes the command's own result.
int RunComposed(const std::string &statement) { return RunStatementText(statement.c_str(), 0); }

// ---- Convex hull -----------------------------------------------------------------------------------

enum HullControl : int { kHullEach = 4, kHullOne = 5, kHullHelp = 6 };

// The choice is tracked in r->oneHull on each click and settled again on OK. The caller has set
// oneHull to 1 whenever singleObject is set, so the disabled radio is not the one that starts
// checked.
int HullOptionsProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<CleanupCommandRecord *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    Enable(dialog, kHullEach, !r->singleObject);
    Check(dialog, kHullEach, !r->oneHull);
    Check(dialog, kHullOne, r->oneHull != 0);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kHullEach:
      if (!r->singleObject) r->oneHull = 0;
      break;
    case kHullOne: r->oneHull = 1; break;
    case kFwOk:
      // The radios as they stand (a script may set them without a click).
      if (!r->singleObject && Checked(dialog, kHullEach) && !Checked(dialog, kHullOne)) r->oneHull = 0;
      // Tested last so that one hull wins if both radios are on, and so that a single object or a
      // point cannot end up with a hull per row. With neither radio on, the value from the latest
      // click stays.
      if (Checked(dialog, kHullOne) || r->singleObject) r->oneHull = 1;
      r->ok = 1;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kHullHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    default: break;
  }
  return 0;
}

// ---- Enclose ------------------------------------------------------------------------------------------

enum EncloseControl : int { kEncloseRegions = 4, kEncloseHelp = 6 };

// The check box is read on OK and not on each click, so a cancelled dialog leaves r->regions as
// the caller set it.
int EncloseOptionsProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<CleanupCommandRecord *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    Check(dialog, kEncloseRegions, r->regions != 0);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kFwOk:
      r->regions = Checked(dialog, kEncloseRegions) ? 1 : 0;
      r->ok = 1;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kEncloseHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    default: break;
  }
  return 0;
}

// ---- Check ---------------------------------------------------------------------------------------------

enum CheckControl : int {
  kChkSelfInt = 4, kChkSymbol = 5, kChkOverlap = 6, kChkOverlapStyle = 7, kChkGap = 8, kChkGapArea = 9,
  kChkGapUnits = 10, kChkGapStyle = 11, kChkHelp = 12,
};

// Each style button, and the gap area with its units, is usable only while its own check box is
// on. Called when the dialog opens and again after each click on one of the three boxes.
void EnableCheckControls(FwObject dialog) {
  Enable(dialog, kChkSymbol, Checked(dialog, kChkSelfInt));
  Enable(dialog, kChkOverlapStyle, Checked(dialog, kChkOverlap));
  const bool gaps = Checked(dialog, kChkGap);
  for (int id : {int{kChkGapArea}, int{kChkGapUnits}, int{kChkGapStyle}}) Enable(dialog, id, gaps);
}

// The gap area in 0..2147483647; the range message keeps the focus in the edit.
int ReadGapArea(FwObject dialog, int id, CleanupCommandRecord *r) {
  // The range message takes the focus from the edit, which sends another kill-focus event while
  // the first read is still running. The guard makes that nested call return 0 at once, so a
  // second message does not appear on top of the first.
  if (r->areaGuard) return 0;
  r->areaGuard = 1;
  double v = 0;
  const int ok = GetDialogDoubleInRange(dialog, id, &v, 0, kLongMax);
  r->areaGuard = 0;
  if (!ok) {
    // Done after the guard is cleared, so the next time the user leaves the field it is checked
    // again.
    FocusDialogControl(dialog, id);
    return 0;
  }
  // Stored just after a successful read, so a rejected entry leaves the previous area in the
  // record.
  r->check.gapArea = v;
  return 1;
}

// Region styles through the region style picker: the pen is the border.
void PickAreaStyle(PenStyle *pen, BrushStyle *brush) {
  // Starts from the current styles so that the whole StyleSet is filled, then puts the pen and
  // brush being edited over them. Just those two are copied back, and only when the picker is
  // accepted.
  StyleSet s = *GetCurrentStyles();
  s.borderPen = *pen;
  s.brush = *brush;
  std::uint32_t changed = 0;
  if (!PickRegionStyle(&s, &changed, kChangeRegionStyle, 0)) return;
  *pen = s.borderPen;
  *brush = s.brush;
}

// Styles go into the record as soon as their picker is accepted, while the check boxes and the gap
// fields are read on OK. Cancel still discards them, because the caller copies the record into the
// memory only after OK.
int CheckOptionsProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<CleanupCommandRecord *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    Check(dialog, kChkSelfInt, r->check.selfIntersections != 0);
    Check(dialog, kChkOverlap, r->check.overlaps != 0);
    Check(dialog, kChkGap, r->check.gaps != 0);
    SetNumber(dialog, kChkGapArea, r->check.gapArea);
    FillUnitCombo(dialog, kChkGapUnits, kUnitSetArea, r->check.gapUnits, -1);
    EnableCheckControls(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case kChkSelfInt: case kChkOverlap: case kChkGap: EnableCheckControls(dialog); break;
    case kChkSymbol: {
      std::uint32_t changed = 0;
      // Edited as a copy, so leaving the picker without accepting keeps the symbol that was there.
      SymbolStyle symbol = r->check.symbol;
      if (PickSymbolStyle(&symbol, &changed, kChangeWholeSymbol, 0)) r->check.symbol = symbol;
      break;
    }
    case kChkOverlapStyle: PickAreaStyle(&r->check.overlapPen, &r->check.overlapBrush); break;
    case kChkGapStyle: PickAreaStyle(&r->check.gapPen, &r->check.gapBrush); break;
    case kChkGapArea:
      // Leaving the field checks the area at once, but only with gaps switched on; with the box
      // off the area plays no part and is not held to the range.
      if (event->a == kFwNotifyKillFocus && Checked(dialog, kChkGap)) ReadGapArea(dialog, kChkGapArea, r);
      break;
    case kChkHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    case kFwOk:
      r->check.selfIntersections = Checked(dialog, kChkSelfInt) ? 1 : 0;
      r->check.overlaps = Checked(dialog, kChkOverlap) ? 1 : 0;
      r->check.gaps = Checked(dialog, kChkGap) ? 1 : 0;
      if (r->check.gaps) {
        // A rejected area leaves the switch with ok still 0 and the dialog open. The check boxes
        // already copied are read again at the next OK.
        if (!ReadGapArea(dialog, kChkGapArea, r)) break;
        r->check.gapUnits = GetUnitComboSelection(dialog, kChkGapUnits, kUnitSetArea);
      }
      r->ok = 1;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    default: break;
  }
  return 0;
}

// ---- Clean -----------------------------------------------------------------------------------------------

enum CleanControl : int { kClnOverlap = 4, kClnGap = 5, kClnGapArea = 6, kClnGapUnits = 7, kClnHelp = 8 };

// Works like the Check dialog without its self-intersection box and style buttons, and shares
// ReadGapArea with it. The styles and the self-intersection switch in the record pass through
// unchanged.
int CleanOptionsProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<CleanupCommandRecord *>(GetWinData(dialog));
  auto enable = [dialog] {
    const bool gaps = Checked(dialog, kClnGap);
    Enable(dialog, kClnGapArea, gaps);
    Enable(dialog, kClnGapUnits, gaps);
  };
  if (event->code == kFwEventCreate) {
    Check(dialog, kClnOverlap, r->check.overlaps != 0);
    Check(dialog, kClnGap, r->check.gaps != 0);
    SetNumber(dialog, kClnGapArea, r->check.gapArea);
    FillUnitCombo(dialog, kClnGapUnits, kUnitSetArea, r->check.gapUnits, -1);
    enable();
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case kClnGap: enable(); break;
    case kClnGapArea:
      if (event->a == kFwNotifyKillFocus && Checked(dialog, kClnGap)) ReadGapArea(dialog, kClnGapArea, r);
      break;
    case kClnHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    case kFwOk:
      r->check.overlaps = Checked(dialog, kClnOverlap) ? 1 : 0;
      r->check.gaps = Checked(dialog, kClnGap) ? 1 : 0;
      if (r->check.gaps) {
        if (!ReadGapArea(dialog, kClnGapArea, r)) break;
        r->check.gapUnits = GetUnitComboSelection(dialog, kClnGapUnits, kUnitSetArea);
      }
      r->ok = 1;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    default: break;
  }
  return 0;
}

// ---- Snap --------------------------------------------------------------------------------------------------

enum SnapControl : int {
  kSnpSnap = 4, kSnpNode = 5, kSnpVector = 6, kSnpSnapUnits = 7, kSnpThin = 8, kSnpBend = 9, kSnpDistance = 10,
  kSnpThinUnits = 11, kSnpCull = 12, kSnpArea = 13, kSnpAreaUnits = 14,
};

void EnableSnapControls(FwObject dialog, const SnapBlock &b) {
  const bool snap = Checked(dialog, kSnpSnap), thin = Checked(dialog, kSnpThin), cull = Checked(dialog, kSnpCull);
  // The node field is closed while node follows vector, since its text is then copied from the
  // vector field and typing into it would be overwritten.
  Enable(dialog, kSnpNode, snap && !b.nodeFollowsVector);
  Enable(dialog, kSnpVector, snap);
  Enable(dialog, kSnpSnapUnits, snap);
  for (int id : {int{kSnpBend}, int{kSnpDistance}, int{kSnpThinUnits}}) Enable(dialog, id, thin);
  Enable(dialog, kSnpArea, cull);
  Enable(dialog, kSnpAreaUnits, cull);
}

int SnapOptionsProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<CleanupCommandRecord *>(GetWinData(dialog));
  // A reference into the record, so the assignment to b on OK is what hands the answers back to
  // the command.
  SnapBlock &b = r->snap;
  if (event->code == kFwEventCreate) {
    Check(dialog, kSnpSnap, b.snap != 0);
    Check(dialog, kSnpThin, b.thin != 0);
    Check(dialog, kSnpCull, b.cull != 0);
    SetNumber(dialog, kSnpNode, b.nodeTolerance);
    SetNumber(dialog, kSnpVector, b.vectorTolerance);
    SetNumber(dialog, kSnpBend, b.bend);
    SetNumber(dialog, kSnpDistance, b.distance);
    SetNumber(dialog, kSnpArea, b.cullArea);
    FillUnitCombo(dialog, kSnpSnapUnits, kUnitSetDistance, b.snapUnits, -1);
    FillUnitCombo(dialog, kSnpThinUnits, kUnitSetDistance, b.thinUnits, -1);
    FillUnitCombo(dialog, kSnpAreaUnits, kUnitSetArea, b.cullUnits, -1);
    EnableSnapControls(dialog, b);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case kSnpSnap: case kSnpThin: case kSnpCull: EnableSnapControls(dialog, b); break;
    case kSnpVector:
      // Area nodes follow the vector tolerance: the two stay equal.
      if (b.nodeFollowsVector && event->a == kFwNotifyChange) {
        // The text is copied and not the parsed number, so a half-typed entry such as "1." shows
        // the same in both fields. The change this causes in the node field has no case in this
        // switch, so it does not come back here.
        char text[64] = "";
        GetDialogText(dialog, kSnpVector, text, sizeof text);
        SetDialogText(dialog, kSnpNode, text);
      }
      break;
    case kFwOk: {
      // Answers are gathered in a copy and assigned to b once each of them has passed, so a failed
      // OK leaves the record as it was.
      SnapBlock n = b;
      if (n.nodeFollowsVector) {
        char text[64] = "";
        // Copied again in case the fields got out of step, for example when stored defaults filled
        // them with different numbers. The comparison of node with vector below then finds them
        // equal.
        GetDialogText(dialog, kSnpVector, text, sizeof text);
        SetDialogText(dialog, kSnpNode, text);
      }
      n.snap = Checked(dialog, kSnpSnap) ? 1 : 0;
      n.thin = Checked(dialog, kSnpThin) ? 1 : 0;
      n.cull = Checked(dialog, kSnpCull) ? 1 : 0;
      // Pairs each edit control with the member of the copy that receives it, so one loop reads,
      // checks and reports the five numbers in the same way.
      const struct {
        int id;
        double *value;
      } numbers[] = {{kSnpNode, &n.nodeTolerance}, {kSnpVector, &n.vectorTolerance}, {kSnpBend, &n.bend},
                     {kSnpDistance, &n.distance}, {kSnpArea, &n.cullArea}};
      bool read = true;
      // Stops at the first field that fails and puts the focus there. The numbers are read whether
      // or not their group is ticked, so an unticked group keeps its values for the next run on
      // the same table.
      for (const auto &f : numbers) {
        if (!GetDialogDoubleInRange(dialog, f.id, f.value, kLongMin, kLongMax)) {
          FocusDialogControl(dialog, f.id);
          read = false;
          break;
        }
      }
      if (!read) break;
      // The node tolerance may equal the vector tolerance but not be smaller: 2 and 2 pass, node 1
      // with vector 2 is refused and the dialog stays open.
      if (n.nodeTolerance < n.vectorTolerance) {
        ShowMessage("%s", LoadResString(kMsgNodeBelowVector));
        FocusDialogControl(dialog, kSnpNode);
        break;
      }
      n.snapUnits = static_cast<std::int16_t>(GetUnitComboSelection(dialog, kSnpSnapUnits, kUnitSetDistance));
      n.thinUnits = static_cast<std::int16_t>(GetUnitComboSelection(dialog, kSnpThinUnits, kUnitSetDistance));
      n.cullUnits = static_cast<std::int16_t>(GetUnitComboSelection(dialog, kSnpAreaUnits, kUnitSetArea));
      b = n;
      r->ok = 1;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel: CloseDialogWindow(dialog); break;
    default: break;
  }
  return 0;
}

// Returns 1 when the dialog was left by OK and 0 otherwise; the answers themselves are in r.
int RunOptionsDialog(unsigned id, DialogProc proc, CleanupCommandRecord *r) {
  RunDialog(kDialogKindModal, id, kDialogStyle, proc, r);
  return r->ok;
}

bool CanRun(FwObject window) { return window != 0; }

bool ParseNumber(const std::string &text, double *out) {
  char buffer[64];
  strcpyn(buffer, text.c_str(), sizeof buffer);
  double d = 0;
  // On failure *out is left alone, so a caller that passes a field with a default in it keeps that
  // default.
  if (!ParseDoubleEx(buffer, &d, 0)) return false;
  *out = d;
  return true;
}

}  // namespace

// Appends to the text, each clause with its own leading space. A group is written only when it is
// ticked and has a number other than zero, and a zero number is left out of its group: node 5 with
// vector 0 gives Tolerance Node 5 and the units, with no Vector. With no group written, the
// statement stays as it was passed in.
void BuildSnapClauses(const SnapBlock &b, std::string *text) {
  if (b.snap && (b.nodeTolerance != 0 || b.vectorTolerance != 0)) {
    *text += " Tolerance";
    if (b.nodeTolerance != 0) *text += " Node " + NumberG(b.nodeTolerance);
    if (b.vectorTolerance != 0) *text += " Vector " + NumberG(b.vectorTolerance);
    *text += " Units \"" + UnitWord(b.snapUnits) + "\"";
  }
  if (b.thin && (b.bend != 0 || b.distance != 0)) {
    *text += " Thin";
    if (b.bend != 0) *text += " Bend " + NumberG(b.bend);
    if (b.distance != 0) *text += " Distance " + NumberG(b.distance);
    *text += " Units \"" + UnitWord(b.thinUnits) + "\"";
  }
  if (b.cull && b.cullArea != 0) *text += " Cull Area " + NumberG(b.cullArea) + " Units \"" + UnitWord(b.cullUnits) + "\"";
}

// Reads up to eleven stored values and overwrites just those that are present and readable, so the
// block must hold usable defaults beforehand. Without a table or its metadata tree nothing
// changes.
void ReadSnapDefaultsFromMetadata(SnapBlock *b, TableRecord *table) {
  if (!table || !GetTableMetadataTree(table, 0)) return;
  // The keys are string resources with consecutive ids, so an offset from the first id picks the
  // key. The order of those strings and the offsets used below must stay in step, or a value would
  // land in the wrong field.
  auto value = [table](int offset, std::string *out) {
    char text[64] = "";
    const char *key = LoadResString(kMsgSnapKeyFirst + static_cast<unsigned>(offset));
    // Values longer than 31 characters are not ours.
    if (!key || !*key || !GetTableMetadata(table, key, sizeof text, text) || std::strlen(text) > 31) return false;
    *out = text;
    return true;
  };
  // A missing key keeps the present setting. A value that is present turns the option on only when
  // it is exactly TRUE in capitals; any other text turns it off.
  auto flag = [&](int offset, std::int16_t *out) {
    std::string v;
    if (value(offset, &v)) *out = v == "TRUE" ? 1 : 0;
  };
  auto number = [&](int offset, double *out) {
    std::string v;
    if (value(offset, &v)) ParseNumber(v, out);
  };
  auto unit = [&](int offset, std::int16_t *out) {
    std::string v;
    double d = 0;
    // The range test keeps the conversion to 16 bits from overflowing: 32767 is the highest unit
    // taken and 32768 is ignored. A fraction is cut off.
    if (value(offset, &v) && ParseNumber(v, &d) && d >= 0 && d < 32768) *out = static_cast<std::int16_t>(d);
  };
  flag(0, &b->snap);
  number(1, &b->nodeTolerance);
  number(2, &b->vectorTolerance);
  unit(3, &b->snapUnits);
  flag(4, &b->thin);
  number(5, &b->bend);
  number(6, &b->distance);
  unit(7, &b->thinUnits);
  flag(8, &b->cull);
  number(9, &b->cullArea);
  unit(10, &b->cullUnits);
}

// Clearing the table names is what makes the next run of each command start from its defaults.
void ForgetCleanupCommandOptions() { Memory() = Remembered{}; }

// Returns 0 when the selection or the target is refused, 1 when the dialog is cancelled, and
// otherwise the statement's result. The other commands below follow the same pattern.
int RunConvexHullCommand(FwObject window) {
  if (!CanRun(window)) return 0;
  CleanupCommandRecord r;
  r.kind = kKindHull;
  OperationRows rows;
  if (!TakeTables(&r, &rows, false) || !CheckSelectionForConvexHull(&rows, &r.singleObject) ||
      !TakeTables(&r, &rows, true))
    return 0;
  Remembered &m = Memory();
  const bool same = SameTable(m.hullTable, r.source);
  // A single object or a point forces one hull. Otherwise the last choice is used if it was made
  // on this table, and one hull is the default for a different table.
  r.oneHull = r.singleObject || !same ? 1 : m.oneHull;
  if (!RunOptionsDialog(kHullDialog, HullOptionsProc, &r)) return 1;
  std::string s = std::string("Create Object As ConvexHull From Selection Into Table ") + r.target->name;
  if (!r.oneHull) s += " Group by Rowid";
  // Remembered before the statement runs, so the choices survive a statement that fails, and the
  // source name is copied before the statement can change any table.
  m.hullTable = r.source->name;
  m.oneHull = r.oneHull;
  return RunComposed(s);
}

int RunObjectsEncloseCommand(FwObject window) {
  if (!CanRun(window)) return 0;
  CleanupCommandRecord r;
  r.kind = kKindEnclose;
  OperationRows rows;
  if (!TakeTables(&r, &rows, false) || !CheckSelectionForEnclose(&rows) || !TakeTables(&r, &rows, true)) return 0;
  Remembered &m = Memory();
  r.regions = SameTable(m.encloseTable, r.source) ? m.regions : 0;
  if (!RunOptionsDialog(kEncloseDialog, EncloseOptionsProc, &r)) return 1;
  std::string s = std::string("Objects Enclose Into Table ") + r.target->name;
  if (r.regions) s += " Region";
  m.encloseTable = r.source->name;
  m.regions = r.regions;
  return RunComposed(s);
}

namespace {

// The starting values for a table without remembered settings. Gap areas begin in the map window's
// area unit. The self-intersection switch matters to Check alone, as Clean neither shows it nor
// writes it into its statement.
void CheckDefaults(CleanupCommandRecord *r, FwObject window) {
  InitCheckSettings(&r->check);
  r->check.selfIntersections = 1;
  r->check.gapUnits = WindowUnit(window, true);
}

}  // namespace

int RunObjectsCheckCommand(FwObject window) {
  if (!CanRun(window)) return 0;
  CleanupCommandRecord r;
  r.kind = kKindCheckClean;
  OperationRows rows;
  if (!TakeTables(&r, &rows, false) || !CheckSelectionForCheck(&rows) || !TakeTables(&r, &rows, true)) return 0;
  Remembered &m = Memory();
  if (SameTable(m.checkTable, r.source)) r.check = m.check;
  else CheckDefaults(&r, window);
  if (!RunOptionsDialog(kCheckDialog, CheckOptionsProc, &r)) return 1;
  const CheckSettings &c = r.check;
  // The clauses follow in a fixed order: SelfInt with its symbol, Overlap with pen and brush, then
  // Gap with its area, units, pen and brush. A switched-off test leaves no trace in the statement,
  // though its styles are still remembered.
  std::string s = std::string("Objects Check From Selection Into Table ") + r.target->name;
  if (c.selfIntersections) s += " SelfInt " + SymbolClauseText(c.symbol);
  if (c.overlaps) s += " Overlap " + Clause(FormatPenClause, c.overlapPen) + " " + BrushClauseText(c.overlapBrush);
  if (c.gaps)
    s += " Gap " + AreaText(c.gapArea) + " Units \"" + UnitWord(c.gapUnits) + "\" " +
         Clause(FormatPenClause, c.gapPen) + " " + BrushClauseText(c.gapBrush);
  m.checkTable = r.source->name;
  m.check = r.check;
  return RunComposed(s);
}

int RunObjectsCleanCommand(FwObject window) {
  if (!CanRun(window)) return 0;
  CleanupCommandRecord r;
  r.kind = kKindCheckClean;
  OperationRows rows;
  // Clean takes no editing target, because its statement has no Into Table part.
  if (!TakeTables(&r, &rows, false) || !CheckSelectionForCheck(&rows)) return 0;
  Remembered &m = Memory();
  if (SameTable(m.cleanTable, r.source)) r.check = m.clean;
  else CheckDefaults(&r, window);
  if (!RunOptionsDialog(kCleanDialog, CleanOptionsProc, &r)) return 1;
  const CheckSettings &c = r.check;
  std::string s = "Objects Clean From Selection";
  if (c.overlaps) s += " Overlap";
  // The gap area and its units are written together, since the number has no meaning in the
  // statement without its unit. No styles are written here, unlike in Check.
  if (c.gaps) s += " Gap " + AreaText(c.gapArea) + " Units \"" + UnitWord(c.gapUnits) + "\" ";
  m.cleanTable = r.source->name;
  m.clean = r.check;
  return RunComposed(s);
}

int RunObjectsSnapCommand(FwObject window) {
  if (!CanRun(window)) return 0;
  CleanupCommandRecord r;
  r.kind = kKindSnap;
  OperationRows rows;
  std::int16_t areas = 0;
  if (!TakeTables(&r, &rows, false) || !CheckSelectionForSnap(&rows, &areas)) return 0;
  Remembered &m = Memory();
  if (SameTable(m.snapTable, r.source)) {
    r.snap = m.snap;
  } else {
    // Snap and thin share the map's distance unit, while culling compares areas and so starts with
    // the area unit.
    r.snap = SnapBlock{};
    r.snap.snapUnits = r.snap.thinUnits = static_cast<std::int16_t>(WindowUnit(window, false));
    r.snap.cullUnits = static_cast<std::int16_t>(WindowUnit(window, true));
  }
  // Set after the remembered block is copied in, because that block carries the flag of the
  // earlier selection: the same table may have given areas last time and lines now.
  r.snap.nodeFollowsVector = areas;
  // Runs last, so values stored with the table take precedence over both the defaults and the
  // options remembered from the previous run.
  ReadSnapDefaultsFromMetadata(&r.snap, r.source);
  if (!RunOptionsDialog(kSnapDialog, SnapOptionsProc, &r)) return 1;
  std::string s = "Objects Snap From Selection";
  BuildSnapClauses(r.snap, &s);
  m.snapTable = r.source->name;
  m.snap = r.snap;
  return RunComposed(s);
}

namespace {

// Picks the command first and then requires a map window in front. An unknown id, or a known one
// with another kind of window in front, is answered as not handled here.
int ObjectsMenuCommand(long id) {
  int (*command)(FwObject) = nullptr;
  switch (id) {
    case kCmdConvexHull: command = RunConvexHullCommand; break;
    case kCmdObjectsEnclose: command = RunObjectsEncloseCommand; break;
    case kCmdObjectsCheck: command = RunObjectsCheckCommand; break;
    case kCmdObjectsClean: command = RunObjectsCleanCommand; break;
    case kCmdObjectsSnap: command = RunObjectsSnapCommand; break;
    // The lambda captures nothing, so it converts to the plain function pointer that the other
    // commands fit directly.
    case kCmdRotateObjects: command = [](FwObject w) -> int { return RunRotateObjectsCommand(w); }; break;
    default: break;
  }
  if (command) {
    FwObject front = GetFrontWindow();
    if (GetMapRecord(front)) return command(front);
  }
  return kMenuCommandNotMine;
}

}  // namespace

void InstallObjectsMenuCommands() {
  AddMenuCommandHandler(ObjectsMenuCommand);
}

}  // namespace cv
