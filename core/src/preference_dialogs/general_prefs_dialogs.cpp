// The small preference dialogs (general, system, address matching, the map choice and
// layout windows), the Preferences hub that opens them, and the changes the hub pushes
// out when it closes. Every dialog edits a copy of its sections; OK stores the copy.
// The date window of the general dialog takes effect while the user types it, so
// leaving that dialog without OK puts back the window in force when it opened.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/screen_metrics.h"
#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/date_time.h"
#include "settings/default_directories.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/file_kinds.h"
#include "dialogs/help.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "preference_dialogs/preference_dialogs.h"
#include "output/printer_setup.h"
#include "windows/registry/window_registry.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "dialogs/unit_fields.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"

namespace cv {

namespace {

// Edits preference sections as raw bytes at fixed positions, and afterwards works out from before
// and after snapshots what the rest of the program has to be told. A Run function loads the
// sections into a record on its stack, its dialog procedure changes that record through the small
// control helpers, and OK writes the sections back; the map choice dialog instead reads and writes
// its preference at each command. The dialogs themselves send no notices.
// RunPreferenceDialogCommand wraps whichever dialog it is given, compares the general and map
// sections and applies calibration, units and redraws. The notice hooks are shared state and, when
// set, replace the normal delivery.
PreferenceNoticeHooks g_notices;

constexpr int kSection0Size = 3832;

void Broadcast(int notice) {
  // The windows hear it unless the notice is taken elsewhere.
  if (g_notices.broadcastWindowNotice) g_notices.broadcastWindowNotice(notice);
  else BroadcastWindowNotice(notice);
}
void Redraw(int which) {
  // The windows of the selection's (0) or the editing target's (1) table draw again unless
  // the notice is taken elsewhere.
  if (g_notices.redrawHighlight) g_notices.redrawHighlight(which);
  else if (which == 0) NotifySelectionRedraw();
  else NotifyTargetRedraw();
}

std::uint16_t U16(const unsigned char *s, int pos) { return GetU16(s + pos); }
// The value is cut to 16 bits, and a bool from Checked is stored as 0 or 1.
void SetU16(unsigned char *s, int pos, unsigned v) { PutU16(s + pos, static_cast<std::uint16_t>(v)); }
FwObject Ctl(FwObject dialog, int id) { return GetDlgCtl(dialog, id); }
bool Checked(FwObject dialog, int id) { return IsCtlChecked(Ctl(dialog, id)) != 0; }
void Check(FwObject dialog, int id, bool on) { SetCtlChecked(Ctl(dialog, id), on ? 1 : 0); }
void Enable(FwObject dialog, int id, bool on) { EnableWin(Ctl(dialog, id), on ? 1 : 0); }

// Fills the first placeholder with a and the next with b; a text with fewer placeholders leaves
// the rest unused. "%d" is searched before "%02d", so in a text mixing the two forms a would go to
// the "%d" even if it stands later. With "%02d" the number 5 becomes 05.
std::string Format2(unsigned id, int a, int b) {
  std::string text = ResStringExists(id) ? LoadResString(id) : "";
  for (int v : {a, b}) {
    std::size_t at = text.find("%d");
    if (at == std::string::npos) at = text.find("%02d");
    if (at == std::string::npos) break;
    std::size_t len = text.compare(at, 4, "%02d") == 0 ? 4 : 2;
    char num[16];
    std::snprintf(num, sizeof num, len == 4 ? "%02d" : "%d", v);
    text.replace(at, len, num);
  }
  return text;
}

// True means the command has been dealt with and the caller must return at once, since the dialog
// may already be closed. The number of the help button differs between the dialogs, so each passes
// its own.
bool HandleHelpOrClose(FwObject dialog, int id, int helpId) {
  if (id == 2) {
    CloseDialogWindow(dialog);
    return true;
  }
  if (id == helpId) {
    ShowHelpById(1, GetCurrentDialogId());
    return true;
  }
  return false;
}

// --- General settings (4110) ------------------------------------------------------------------

struct GeneralRecord {
  unsigned char s0[kSection0Size];
  std::uint16_t windowAtOpen;
  int stored;
};

int ShowDateWindowExamples(FwObject dialog, int value) {
  if (value < 0 || value > 99) return 0;
  // For 30 the first text is filled with 29 and the second with 30. For 0 there is no number
  // below, so the first text is blank.
  SetWinText(Ctl(dialog, 23), value == 0 ? "" : Format2(kMsgDateWindowFirst, value - 1, value - 1).c_str());
  SetWinText(Ctl(dialog, 24), Format2(kMsgDateWindowSecond, value, value).c_str());
  return 1;
}

void UpdateDateWindowControls(FwObject dialog, GeneralRecord *rec) {
  // Box 20 decides, not the record, so callers set the boxes before calling. Switching off puts
  // 0xFFFF both into the record and into force at once.
  if (Checked(dialog, 20)) {
    SetDateWindow(0xFFFF);
    SetU16(rec->s0, 1174, 0xFFFF);
    SetWinText(Ctl(dialog, 22), "");
    SetWinText(Ctl(dialog, 23), ResStringExists(kMsgDateWindowOff) ? LoadResString(kMsgDateWindowOff) : "");
    SetWinText(Ctl(dialog, 24), ResStringExists(kMsgDateWindowOffExample) ? LoadResString(kMsgDateWindowOffExample) : "");
    Enable(dialog, 22, false);
    Enable(dialog, 23, false);
    Enable(dialog, 24, false);
    return;
  }
  // Above 99 means off, so coming back from off finds 0xFFFF and starts again at 30. A value from
  // 0 to 99 is kept.
  if (U16(rec->s0, 1174) > 99) {
    SetU16(rec->s0, 1174, 30);
    SetDateWindow(30);
  }
  int value = U16(rec->s0, 1174);
  ShowDateWindowExamples(dialog, value);
  SetDialogLong(dialog, 22, value);
  Enable(dialog, 22, true);
  Enable(dialog, 23, true);
  Enable(dialog, 24, true);
}

// The height is the double at byte 8 and the width the one at byte 16, while the controls have the
// width first: 12 is the width and 14 the height.
double SizeInches(const GeneralRecord *rec, int pos) { return GetDouble(rec->s0 + pos); }

void ShowCalibration(FwObject dialog, GeneralRecord *rec) {
  bool on = U16(rec->s0, 24) != 0;
  int paper = U16(rec->s0, 30);
  // Calibration is on but a size is missing: both are proposed from the screen's own figures. A
  // screen 1920 pixels wide at 96 per inch gives 20 inches. A resolution of 0 gives a size of 0
  // instead of a division by zero.
  if (on && (SizeInches(rec, 8) == 0.0 || SizeInches(rec, 16) == 0.0)) {
    const ScreenMetrics &m = GetScreenMetrics();
    double w = m.pixelsPerInchX > 0 ? static_cast<double>(m.width) / m.pixelsPerInchX : 0.0;
    double h = m.pixelsPerInchY > 0 ? static_cast<double>(m.height) / m.pixelsPerInchY : 0.0;
    PutDouble(rec->s0 + 16, w);
    PutDouble(rec->s0 + 8, h);
  }
  for (int id : {12, 14}) {
    if (!on) {
      // Switching calibration off blanks the fields but leaves the sizes in the record, so ticking
      // the box again shows them.
      SetWinText(Ctl(dialog, id), "");
      continue;
    }
    double shown = 0.0;
    ConvertUnits(&shown, paper, SizeInches(rec, id == 12 ? 16 : 8), kUnitInch);
    SetDialogDouble(dialog, id, shown);
  }
  Enable(dialog, 12, on);
  Enable(dialog, 14, on);
  char abbreviation[32] = {};
  UnitAbbreviation(paper, abbreviation, sizeof abbreviation);
  SetWinText(Ctl(dialog, 13), abbreviation);
  SetWinText(Ctl(dialog, 15), abbreviation);
}

// Takes the typed sizes into the record as inches. They are read in the paper unit the record
// holds, so this has to run before that unit is changed. With calibration off the fields are blank
// and are not read.
void ReadCalibration(FwObject dialog, GeneralRecord *rec) {
  if (!U16(rec->s0, 24)) return;
  int paper = U16(rec->s0, 30);
  for (int id : {12, 14}) {
    double typed = 0.0;
    // A field that holds no number leaves its earlier size in the record.
    if (!GetDialogDouble(dialog, id, &typed)) continue;
    double inches = 0.0;
    // A minus sign is dropped. With centimetres in force, 50.8 is stored as 20 inches.
    ConvertUnits(&inches, kUnitInch, std::fabs(typed), paper);
    PutDouble(rec->s0 + (id == 12 ? 16 : 8), inches);
  }
}

bool AcceptGeneral(FwObject dialog, GeneralRecord *rec) {
  ReadCalibration(dialog, rec);
  // Calibration needs both sizes: if either is 0, both are cleared and the flag goes off, so a
  // half-filled pair is never stored.
  if (SizeInches(rec, 8) == 0.0 || SizeInches(rec, 16) == 0.0) {
    PutDouble(rec->s0 + 8, 0.0);
    PutDouble(rec->s0 + 16, 0.0);
    SetU16(rec->s0, 24, 0);
  }
  // n starts as the stored value before each read. A number outside its range returns false and
  // leaves the dialog open; the record may then hold some new values, but the preferences hold
  // none of them.
  std::int32_t n = U16(rec->s0, 66);
  if (!ReadDialogLongInRange(dialog, 16, &n, 0, 800)) return false;
  SetU16(rec->s0, 66, static_cast<unsigned>(n));
  n = static_cast<std::int32_t>(GetU32(rec->s0 + 3796));
  if (!ReadDialogLongInRange(dialog, 25, &n, 102400, 10000000)) return false;
  PutU32(rec->s0 + 3796, static_cast<std::uint32_t>(n));
  n = static_cast<std::int32_t>(GetU32(rec->s0 + 3800));
  if (!ReadDialogLongInRange(dialog, 26, &n, 1, 1200)) return false;
  PutU32(rec->s0 + 3800, static_cast<std::uint32_t>(n));
  // The date field is read once more because OK can come before the last typing has been handled
  // as a command. With box 20 ticked the record already holds 0xFFFF.
  if (!Checked(dialog, 20)) {
    n = U16(rec->s0, 1174);
    if (!ReadDialogLongInRange(dialog, 22, &n, 0, 99)) return false;
    SetU16(rec->s0, 1174, static_cast<unsigned>(n));
    SetDateWindow(static_cast<unsigned>(n));
  }
  // The dialog closes even if the write fails; stored is then 0, and the closing event puts the
  // old date window back.
  rec->stored = SetPreference(rec->s0, kPrefGeneral, 0, kSection0Size);
  return true;
}

int GeneralPrefsDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<GeneralRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    int colour = U16(rec->s0, 0);
    for (int id = 4; id <= 6; ++id) Check(dialog, id, id - 4 == colour);
    FillUnitCombo(dialog, 8, 1, U16(rec->s0, 30), -1);
    Check(dialog, 9, U16(rec->s0, 26) != 0);
    Check(dialog, 10, U16(rec->s0, 28) != 0);
    Check(dialog, 11, U16(rec->s0, 24) != 0);
    SetDialogLong(dialog, 16, U16(rec->s0, 66));
    Check(dialog, 17, U16(rec->s0, 98) != 0);
    Check(dialog, 18, U16(rec->s0, 100) != 0);
    // Boxes 20 and 21 are set before UpdateDateWindowControls runs, which reads box 20 to choose
    // its branch.
    bool off = U16(rec->s0, 1174) > 99;
    Check(dialog, 20, off);
    Check(dialog, 21, !off);
    SetDialogLong(dialog, 25, static_cast<std::int32_t>(GetU32(rec->s0 + 3796)));
    SetDialogLong(dialog, 26, static_cast<std::int32_t>(GetU32(rec->s0 + 3800)));
    std::uint32_t handler = GetU32(rec->s0 + 3804);
    Check(dialog, 29, handler == 1);
    Check(dialog, 30, handler == 2);
    // A value other than 1 or 2 is shown as the third choice, which stores 0 when clicked.
    Check(dialog, 31, handler != 1 && handler != 2);
    FillUnitCombo(dialog, 32, 4, U16(rec->s0, 3808), -1);
    FillUnitCombo(dialog, 33, 5, U16(rec->s0, 3810), -1);
    UpdateDateWindowControls(dialog, rec);
    ShowCalibration(dialog, rec);
    return 0;
  }
  if (event->code == kFwEventDestroyed) {
    // Closed without OK: the date window in force when the dialog opened comes back.
    if (!rec->stored) SetDateWindow(rec->windowAtOpen);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  int id = event->param;
  if (HandleHelpOrClose(dialog, id, 19)) return 0;
  switch (id) {
    case kFwOk:
      if (AcceptGeneral(dialog, rec)) CloseDialogWindow(dialog);
      return 0;
    case 4: case 5: case 6:
      SetU16(rec->s0, 0, static_cast<unsigned>(id - 4));
      for (int other = 4; other <= 6; ++other) Check(dialog, other, other == id);
      break;
    case 8:
      // The order matters: the sizes are converted with the old unit first, and then the unit
      // changes. ShowCalibration at the end shows them in the new one, so 20 inches turn into 50.8
      // when centimetres are chosen.
      ReadCalibration(dialog, rec);
      SetU16(rec->s0, 30, GetUnitComboSelection(dialog, 8, 1));
      break;
    case 9: SetU16(rec->s0, 26, Checked(dialog, 9)); break;
    case 10: SetU16(rec->s0, 28, Checked(dialog, 10)); break;
    case 11: SetU16(rec->s0, 24, Checked(dialog, 11)); break;
    case 17: SetU16(rec->s0, 98, Checked(dialog, 17)); break;
    case 18:
      // One box drives two fields, 100 and 102, which are kept equal.
      SetU16(rec->s0, 100, Checked(dialog, 18));
      SetU16(rec->s0, 102, Checked(dialog, 18));
      break;
    case 20: case 21:
      Check(dialog, 20, id == 20);
      Check(dialog, 21, id == 21);
      UpdateDateWindowControls(dialog, rec);
      break;
    case 22: {
      std::int32_t typed = 0;
      // A number from 0 to 99 takes effect at once. Otherwise the field goes back to the record's
      // value: typing 120 over 30 shows 30 again.
      if (GetDialogLongInRange(dialog, 22, &typed, 0, 99)) {
        SetU16(rec->s0, 1174, static_cast<unsigned>(typed));
        SetDateWindow(static_cast<unsigned>(typed));
        ShowDateWindowExamples(dialog, typed);
      } else {
        SetDialogLong(dialog, 22, U16(rec->s0, 1174));
      }
      break;
    }
    case 29: PutU32(rec->s0 + 3804, 1); break;
    case 30: PutU32(rec->s0 + 3804, 2); break;
    case 31: PutU32(rec->s0 + 3804, 0); break;
    case 32: SetU16(rec->s0, 3808, GetUnitComboSelection(dialog, 32, 4)); break;
    case 33: SetU16(rec->s0, 3810, GetUnitComboSelection(dialog, 33, 5)); break;
    default: break;
  }
  if (id == 11 || id == 8) ShowCalibration(dialog, rec);
  return 0;
}

// --- System settings (4120) --------------------------------------------------------------------

struct SystemRecord {
  unsigned char s0[kSection0Size];
  unsigned char s1[1192];
  unsigned char s14[270];
  int stored;
};

void ShowSystem(FwObject dialog, SystemRecord *rec) {
  unsigned flags = U16(rec->s0, 6);
  bool quick = U16(rec->s1, 2) != 0;
  Check(dialog, 7, flags & 1);
  // While quick start is on, box 8 is shown unticked and disabled, but bit 16 itself keeps its
  // value in the record.
  Check(dialog, 8, !quick && (flags & 16));
  Enable(dialog, 8, !quick);
  Check(dialog, 9, quick);
}

int SystemPrefsDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<SystemRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    char name[300];
    SetKindExtensionSized(name, sizeof name,
                          ResStringExists(kTextSupportBaseName) ? LoadResString(kTextSupportBaseName) : "corvane",
                          kKindWorkspace);
    for (int id : {7, 8}) {
      unsigned text = id == 7 ? 3722u : 3723u;
      std::string label = ResStringExists(text) ? LoadResString(text) : "%s";
      std::size_t at = label.find("%s");
      if (at != std::string::npos) label.replace(at, 2, name);
      SetWinText(Ctl(dialog, id), label.c_str());
    }
    Check(dialog, 11, U16(rec->s0, 1172) != 0);
    Check(dialog, 12, U16(rec->s14, 262) != 0);
    Check(dialog, 13, U16(rec->s14, 264) != 0);
    ShowSystem(dialog, rec);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  int id = event->param;
  if (HandleHelpOrClose(dialog, id, 10)) return 0;
  unsigned flags = U16(rec->s0, 6);
  switch (id) {
    case kFwOk:
      // The three writes are chained, so stored is nonzero only if each of them succeeded; a
      // failure skips the sections after it.
      rec->stored = SetPreference(rec->s0, kPrefGeneral, 0, kSection0Size) &&
                    SetPreference(rec->s1, kPrefStartup, 0, 1192) &&
                    SetPreference(rec->s14, kPrefPrinter, 0, 270);
      CloseDialogWindow(dialog);
      return 0;
    // Each box is as the user left it (clicked, or given its value by an answer): the
    // record follows the box, whatever it held.
    case 7:
      // No exit workspace saved: nothing for Quick Start to restore either.
      if (!Checked(dialog, 7)) {
        flags &= ~1u;
        SetU16(rec->s1, 2, 0);
      } else {
        flags |= 1u;
      }
      break;
    case 8:
      if (!Checked(dialog, 8)) {
        flags &= ~16u;
      } else {
        // Bit 16 depends on bit 1, so ticking this box sets both: flags 0 becomes 17. Unticking it
        // removes 16 and leaves 1.
        flags |= 16u | 1u;
      }
      break;
    case 9:
      if (!Checked(dialog, 9)) {
        // Leaving quick start hands over to box 8: flags 1 becomes 17, so the workspace choice
        // stays visible as its own setting. The test of the old quick start value keeps a box that
        // was already off from adding the bit.
        if (U16(rec->s1, 2) && (flags & 1) && !(flags & 16)) flags |= 16u;
        SetU16(rec->s1, 2, 0);
      } else {
        SetU16(rec->s1, 2, 1);
        // Quick start needs the exit workspace, so ticking it turns bit 1 on as well.
        flags |= 1u;
      }
      break;
    case 11: SetU16(rec->s0, 1172, Checked(dialog, 11)); break;
    case 12: SetU16(rec->s14, 262, Checked(dialog, 12)); break;
    case 13: SetU16(rec->s14, 264, Checked(dialog, 13)); break;
    default: break;
  }
  SetU16(rec->s0, 6, flags);
  // The boxes are drawn again from the record after a command, because changing one can tick,
  // untick or disable another.
  ShowSystem(dialog, rec);
  return 0;
}

// --- Address matching (4140), map choice (4171), layout windows (5000) --------------------------

struct SmallRecord {
  unsigned char data[16];
  int stored;
};

int FindPrefsDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<SmallRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    // Both buttons stay unticked if the field holds something other than 0 or 1, and OK then
    // stores that value unchanged.
    Check(dialog, 4, U16(rec->data, 0) == 0);
    Check(dialog, 5, U16(rec->data, 0) == 1);
  } else if (event->code == kFwEventCommand) {
    int id = event->param;
    if (HandleHelpOrClose(dialog, id, 99)) return 0;
    if (id == 4 || id == 5) {
      SetU16(rec->data, 0, static_cast<unsigned>(id - 4));
      Check(dialog, 4, id == 4);
      Check(dialog, 5, id == 5);
    } else if (id == 1) {
      rec->stored = SetPreference(rec->data, kPrefFind, 0, 16);
      CloseDialogWindow(dialog);
    }
  }
  return 0;
}

int MapChoicePrefsDialogProc(FwObject dialog, FwEvent *event) {
  // Every click is stored at once; the fields are read afresh at every event.
  unsigned char v[4] = {};
  GetPreference(v, kPrefDialog4171, 0, 4);
  if (event->code == kFwEventCommand) {
    int id = event->param;
    // OK and Cancel do the same here: choices already clicked are in the preferences, and Cancel
    // does not take them back.
    if (id == 1 || id == 2) {
      CloseDialogWindow(dialog);
      return 0;
    }
    if (id == 99) {
      ShowHelpById(1, GetCurrentDialogId());
      return 0;
    }
    if (id >= 4 && id <= 6) SetU16(v, 0, static_cast<unsigned>(id - 4));
    // The second choice is accepted only while the first is above 0. With the first at 0, buttons
    // 7 and 8 are disabled but field 2 keeps its value for later.
    if ((id == 7 || id == 8) && U16(v, 0) > 0) SetU16(v, 2, static_cast<unsigned>(id - 7));
    SetPreference(v, kPrefDialog4171, 0, 4);
  }
  if (event->code == kFwEventCreate || event->code == kFwEventCommand) {
    for (int id = 4; id <= 6; ++id) Check(dialog, id, U16(v, 0) == static_cast<unsigned>(id - 4));
    Check(dialog, 7, U16(v, 2) == 0);
    Check(dialog, 8, U16(v, 2) == 1);
    Enable(dialog, 7, U16(v, 0) > 0);
    Enable(dialog, 8, U16(v, 0) > 0);
  }
  return 0;
}

int LayoutPrefsDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<SmallRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCommand) {
    int id = event->param;
    if (HandleHelpOrClose(dialog, id, 9)) return 0;
    if (id == 1) {
      rec->stored = SetPreference(rec->data, kPrefLayout, 0, 10);
      CloseDialogWindow(dialog);
      return 0;
    }
    // Pairs of control number and byte position. A click flips the field in the record, not a
    // state read from the box, and the boxes are then set from the record below.
    const int toggles[][2] = {{4, 0}, {5, 2}, {10, 6}};
    for (const auto &t : toggles)
      if (id == t[0]) SetU16(rec->data, t[1], U16(rec->data, t[1]) ? 0 : 1);
    if (id >= 6 && id <= 8) SetU16(rec->data, 4, static_cast<unsigned>(id - 6));
  }
  if (event->code == kFwEventCreate || event->code == kFwEventCommand) {
    Check(dialog, 4, U16(rec->data, 0) != 0);
    Check(dialog, 5, U16(rec->data, 2) != 0);
    Check(dialog, 10, U16(rec->data, 6) != 0);
    for (int id = 6; id <= 8; ++id) Check(dialog, id, U16(rec->data, 4) == static_cast<unsigned>(id - 6));
  }
  return 0;
}

// --- The hub ---------------------------------------------------------------------------------

int PreferencesHubProc(FwObject dialog, FwEvent *event) {
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
    case kFwCancel: CloseDialogWindow(dialog); break;
    case 4: RunGeneralPrefsDialog(); break;
    case 5: RunSystemPrefsDialog(); break;
    case 7: RunFindPrefsDialog(); break;
    case 8: RunDirectoriesDialog(); break;
    case 14: RunMapChoicePrefsDialog(); break;
    case 15: RunLayoutPrefsDialog(); break;
    case 6: RunMapPrefsDialog(); break;
    case 9: RunLegendPrefsDialog(); break;
    case 10: RunOutputPrefsDialog(); break;
    case 12: RunStylePrefsDialog(); break;
    case 13: RunWebServicePrefsDialog(); break;
    case 11: RunPrinterSetupCommand(); break;
    default: break;
  }
  return 0;
}

// The fields the command compares before and after the hub.
struct Watched {
  unsigned char s0[kSection0Size];
  unsigned char s4[1136];
};
void TakeWatched(Watched *w) {
  GetPreference(w->s0, kPrefGeneral, 0, kSection0Size);
  GetPreference(w->s4, kPrefMap, 0, 1136);
}
// Compares raw bytes, so one call can cover neighbouring fields: position 8 with width 16 takes in
// both calibration doubles.
bool Differs(const unsigned char *a, const unsigned char *b, int pos, int width) {
  return std::memcmp(a + pos, b + pos, static_cast<std::size_t>(width)) != 0;
}

}  // namespace

void SetPreferenceNoticeHooks(const PreferenceNoticeHooks &hooks) { g_notices = hooks; }
void BroadcastPreferenceNotice(int notice) { Broadcast(notice); }

void SetScreenCalibration(int flag, double heightInches, double widthInches) {
  const ScreenMetrics &m = GetScreenMetrics();
  // The windows read the pixels per inch in force from the foundation's screen metrics.
  SetCalibratedPixelsPerInch(0, 0);
  // The calibration was cleared just above, so returning here leaves the system's resolution in
  // force.
  if (!flag || heightInches == 0.0 || widthInches == 0.0) return;
  // A screen of 1920 pixels measured as 20 inches gives 96 per inch. The range test that follows
  // is written as a negation so that a result that is not a number fails it too, before the casts.
  // Both axes have to pass; one is never calibrated without the other.
  const double x = std::round(m.width / widthInches), y = std::round(m.height / heightInches);
  // A size that gives no pixel per inch, or more than the screen's drawing can count, keeps the system's.
  if (!(x >= 1 && y >= 1 && x <= 32767 && y <= 32767)) return;
  SetCalibratedPixelsPerInch(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

void GetScreenResolutionInForce(int *xPerInch, int *yPerInch) {
  const ScreenMetrics &m = GetScreenMetrics();
  // The system's figures are filled in first and stand wherever the calibration call writes
  // nothing. Either output pointer may be null.
  std::int32_t x = m.pixelsPerInchX, y = m.pixelsPerInchY;
  GetCalibratedPixelsPerInch(&x, &y);
  if (xPerInch) *xPerInch = x;
  if (yPerInch) *yPerInch = y;
}

int RunGeneralPrefsDialog() {
  GeneralRecord rec{};
  if (!GetPreference(rec.s0, kPrefGeneral, 0, kSection0Size)) return 0;
  // This has to be taken before the dialog runs, because filling the controls can already switch
  // the date window off.
  rec.windowAtOpen = GetDateWindow();
  std::uint32_t resolution = GetU32(rec.s0 + 3800);
  RunDialog(kDialogKindModal, kGeneralPrefsDialog, kDialogStyle, GeneralPrefsDialogProc, &rec);
  if (!rec.stored) {
    SetDateWindow(rec.windowAtOpen);
    return 0;
  }
  (void)resolution;  // the export resolution is read from the record by the exporters
  return 1;
}

int RunSystemPrefsDialog() {
  SystemRecord rec{};
  // All three sections must load before the dialog opens. OK writes them back whole, so a section
  // that failed to load would be overwritten with zeros.
  if (!GetPreference(rec.s0, kPrefGeneral, 0, kSection0Size) || !GetPreference(rec.s1, kPrefStartup, 0, 1192) ||
      !GetPreference(rec.s14, kPrefPrinter, 0, 270))
    return 0;
  RunDialog(kDialogKindModal, kSystemPrefsDialog, kDialogStyle, SystemPrefsDialogProc, &rec);
  return rec.stored;
}

int RunFindPrefsDialog() {
  SmallRecord rec{};
  if (!GetPreference(rec.data, kPrefFind, 0, 16)) return 0;
  RunDialog(kDialogKindModal, kFindPrefsDialog, kDialogStyle, FindPrefsDialogProc, &rec);
  return rec.stored;
}

void RunMapChoicePrefsDialog() {
  // No record is passed and no result comes back, since the dialog procedure works on the
  // preference directly.
  RunDialog(kDialogKindModal, kMapChoicePrefsDialog, kDialogStyle, MapChoicePrefsDialogProc, nullptr);
}

int RunLayoutPrefsDialog() {
  SmallRecord rec{};
  if (!GetPreference(rec.data, kPrefLayout, 0, 10)) return 0;
  RunDialog(kDialogKindModal, kLayoutPrefsDialog, kDialogStyle, LayoutPrefsDialogProc, &rec);
  return rec.stored;
}

void RunPreferencesCommand() {
  RunPreferenceDialogCommand([] {
    RunDialog(kDialogKindModal, kPrefsHubDialog, kDialogStyle, PreferencesHubProc, nullptr);
  });
}

// The dialog returns nothing here, so the two snapshots are the way to learn what it changed. New
// values are put in force before their notice goes out, so that a window that reacts reads the new
// state.
void RunPreferenceDialogCommand(void (*dialog)()) {
  Watched before{}, after{};
  TakeWatched(&before);
  dialog();
  TakeWatched(&after);
  // Screen calibration.
  bool flagBefore = U16(before.s0, 24) != 0, flagAfter = U16(after.s0, 24) != 0;
  bool sizesSame = !Differs(before.s0, after.s0, 8, 16);
  // Calibration is applied again when the flag flipped, or when it is on and a size changed. Sizes
  // edited while it stays off have no effect.
  if (!(flagBefore == flagAfter && (!flagAfter || sizesSame))) {
    SetScreenCalibration(flagAfter, GetDouble(after.s0 + 8), GetDouble(after.s0 + 16));
    Broadcast(kNoticeScreenResolution);
  }
  int paper = U16(after.s0, 30);
  // The comparison is with the unit in force and not with the snapshot taken before, so a unit
  // that had drifted from the preference is brought back even if the dialog changed nothing.
  if (paper != GetCurrentUnits(kCurrentPaperUnits)) {
    SetCurrentUnits(kCurrentPaperUnits, paper);
    Broadcast(kNoticePaperUnits);
  }
  if (Differs(before.s4, after.s4, 1104, 2)) Broadcast(kNoticeThemeOption);
  bool selection = Differs(before.s4, after.s4, 38, 6) || Differs(before.s4, after.s4, 8, 8) ||
                   Differs(before.s4, after.s4, 322, 8);
  bool target = Differs(before.s4, after.s4, 24, 6) || Differs(before.s4, after.s4, 30, 8) ||
                Differs(before.s4, after.s4, 330, 8);
  bool opacity = Differs(before.s4, after.s4, 1112, 2);
  // The opacity field concerns both highlights, so a change there redraws both. Gathering the
  // conditions first keeps each redraw to one, however many of its fields changed.
  if (selection || opacity) Redraw(0);
  if (target || opacity) Redraw(1);
  const struct { int kind, pos; } units[] = {{kCurrentAreaUnits, 3810}, {kCurrentDistanceUnits, 3808}};
  for (const auto &u : units) {
    int wanted = U16(after.s0, u.pos);
    // Area and distance units are brought in line with the preference in the same way as the paper
    // unit, but without a notice.
    if (GetCurrentUnits(u.kind) != wanted) SetCurrentUnits(u.kind, wanted);
  }
}

}  // namespace cv
