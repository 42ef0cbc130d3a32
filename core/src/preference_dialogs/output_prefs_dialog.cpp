// The output preference dialog: the twenty default print and export settings of windows
// (preference section 13) on three pages. OK stores the section and, when the first two
// settings changed, tells the windows (notice 40); Cancel stores nothing.
//
// The value lists of the settings at 2, 14 and 24 are number fields here: the image-export
// options that fill those lists on the desktop have no counterpart headless.
#include <cstring>
#include <string>

#include "preference_dialogs/paged_prefs_dialog.h"
#include "preference_dialogs/pref_dialog_fields.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/help.h"
#include "preference_dialogs/preference_dialogs.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

using namespace prefs;

constexpr int kSection13Size = 42;
constexpr unsigned kResPrintQualityItems = 4612;

struct OutputPrefs {
  // The image of the section, addressed by byte position in 16-bit fields. Positions that no
  // control edits, such as 8, 18 and 40, go back as they were read.
  unsigned char s13[kSection13Size];
};

// A zero-length array is not valid C++, so this one unused entry is passed with a count of 0.
const OptionField kNoOptions[1] = {};
const CheckField kPage1Checks[] = {{4, 0}};
const CheckField kPage2Checks[] = {{8, 6}, {9, 10}, {10, 26}, {11, 12}, {18, 30}};
// Control 6 stores 1 and control 7 stores 2 at position 4; any other stored value leaves both
// unchecked.
const OptionField kPage2Options[] = {{4, {6, 7, 0}, {1, 2, 0}, 2}};
const CheckField kPage3Checks[] = {{13, 16}, {14, 20}, {15, 28}, {16, 22}, {19, 32}};
// Number fields: control and position.
const int kValueLists[][2] = {{5, 2}, {12, 14}, {17, 24}};

// Called with the id of whatever control raised the command, so ids outside the table fall through
// without effect.
void ReadValueList(FwObject dialog, OutputPrefs *rec, int id) {
  for (const auto &v : kValueLists) {
    if (v[0] != id) continue;
    std::int32_t n = 0;
    // A number that does not fit 16 bits is dropped and the field keeps its last value; 40000
    // would otherwise be stored as -25536.
    if (GetDialogLong(dialog, id, &n) && n >= -32768 && n <= 32767) SetU16(rec->s13, v[1], n);
  }
}

// The id range picks out one page's fields, as the pages share the dialog and each shows its own.
void ShowValueLists(FwObject dialog, const OutputPrefs *rec, int first, int last) {
  for (const auto &v : kValueLists)
    if (v[0] >= first && v[0] <= last) SetDialogLong(dialog, v[0], S16(rec->s13, v[1]));
}

int OutputPage1Proc(FwObject dialog, FwEvent *event, void *data) {
  auto *rec = static_cast<OutputPrefs *>(data);
  PageFields(dialog, event, rec->s13, kPage1Checks, 1, kNoOptions, 0);
  if (event->code == kFwEventCreate) ShowValueLists(dialog, rec, 5, 5);
  if (event->code == kFwEventCommand) {
    ReadValueList(dialog, rec, event->param);
    // Each page procedure receives the command, so only this one answers 99; a second handler
    // would open help twice.
    if (event->param == 99) ShowHelpById(1, 4174);
  }
  return 0;
}

int OutputPage2Proc(FwObject dialog, FwEvent *event, void *data) {
  auto *rec = static_cast<OutputPrefs *>(data);
  PageFields(dialog, event, rec->s13, CV_FIELDS(kPage2Checks, kPage2Options));
  if (event->code == kFwEventCreate) ShowValueLists(dialog, rec, 12, 12);
  if (event->code == kFwEventCommand) ReadValueList(dialog, rec, event->param);
  return 0;
}

int OutputPage3Proc(FwObject dialog, FwEvent *event, void *data) {
  auto *rec = static_cast<OutputPrefs *>(data);
  PageFields(dialog, event, rec->s13, kPage3Checks, static_cast<int>(std::size(kPage3Checks)), kNoOptions, 0);
  if (event->code == kFwEventCreate) {
    ShowValueLists(dialog, rec, 17, 17);
    FwObject combo = GetDlgCtl(dialog, 20);
    std::string items = ResStringExists(kResPrintQualityItems) ? LoadResString(kResPrintQualityItems) : "";
    std::size_t at = 0;
    // Splits at semicolons: "A;B" adds A, moves to 2, adds B, then stops at 4, past the size of 3.
    // A trailing semicolon adds an empty entry.
    while (combo && at <= items.size() && !items.empty()) {
      std::size_t end = items.find(';', at);
      if (end == std::string::npos) end = items.size();
      AddListItem(combo, -1, items.substr(at, end - at).c_str());
      at = end + 1;
    }
    // The field holds the entry's index, so the order of the resource text decides what a stored
    // value means. The selection has to follow the filling.
    if (combo) SetListSel(combo, S16(rec->s13, 38), 1);
    SetDialogLong(dialog, 21, S16(rec->s13, 36));
    SetDialogLong(dialog, 22, S16(rec->s13, 34));
  }
  if (event->code == kFwEventCommand) {
    ReadValueList(dialog, rec, event->param);
    if (event->param == 20) {
      FwObject combo = GetDlgCtl(dialog, 20);
      int chosen = combo ? GetListSelIndex(combo) : -1;
      if (chosen >= 0) SetU16(rec->s13, 38, chosen);
    }
  }
  return 0;
}

// Runs on OK, before validation. Text that is not a number becomes -1, which both range checks
// refuse.
void OutputPage3Collect(FwObject dialog, void *data) {
  auto *rec = static_cast<OutputPrefs *>(data);
  for (const auto &f : {std::pair<int, int>{21, 36}, std::pair<int, int>{22, 34}}) {
    std::int32_t n = -1;
    if (!GetDialogLong(dialog, f.first, &n)) n = -1;
    if (n < -1) n = -1;
    // Clamping comes before the cut to 16 bits: 65586 would wrap to 50 and pass, while 32767 is
    // refused.
    if (n > 32767) n = 32767;
    SetU16(rec->s13, f.second, n);
  }
}

// Checks the collected fields, not the controls, so it relies on OutputPage3Collect having run.
// Pages count from 0, so 2 is the third.
int ValidateOutput(FwObject dialog, void *data, int *page) {
  auto *rec = static_cast<OutputPrefs *>(data);
  std::int32_t n = 0;
  if (S16(rec->s13, 36) < 1 || S16(rec->s13, 36) > 100) {
    GetDialogLongInRange(dialog, 21, &n, 1, 100);  // tells the user and selects the text
    *page = 2;
    return 0;
  }
  if (S16(rec->s13, 34) < 0 || S16(rec->s13, 34) > 255) {
    GetDialogLongInRange(dialog, 22, &n, 0, 255);
    *page = 2;
    return 0;
  }
  return 1;
}

}  // namespace

// Returns 0 on Cancel, and also when the section cannot be read, in which case no dialog opens, or
// cannot be stored.
int RunOutputPrefsDialog() {
  OutputPrefs rec{};
  if (!GetPreference(rec.s13, kPrefOutput, 0, kSection13Size)) return 0;
  unsigned char before[kSection13Size];
  // Taken before the pages edit the record in place, to tell later whether the first settings
  // changed.
  std::memcpy(before, rec.s13, sizeof before);
  PrefPage pages[3] = {
      {3725, 4174, OutputPage1Proc, nullptr, &rec},
      {3726, 4176, OutputPage2Proc, nullptr, &rec},
      {3727, 4178, OutputPage3Proc, OutputPage3Collect, &rec},
  };
  PagedPrefsDialog paged;
  paged.caption = 3728;
  paged.pageCount = 3;
  paged.pages = pages;
  paged.validate = ValidateOutput;
  paged.validateData = &rec;
  if (!RunPagedPrefsDialog(kOutputPrefsDialog, &paged)) return 0;
  if (!SetPreference(rec.s13, kPrefOutput, 0, kSection13Size)) return 0;
  // Four bytes cover the fields at 0 and 2. The notice follows a successful store, so a failed one
  // announces nothing.
  if (std::memcmp(before, rec.s13, 4) != 0) BroadcastPreferenceNotice(kNoticeOutputSettings);
  return 1;
}

}  // namespace cv
