// The cartographic legend preference dialog: the defaults of new legend frames (title,
// subtitle and style-name texts, the frame border) and two legend options, kept in
// preference section 12. The border pen is held unpacked while the dialog runs; with the
// border switched off OK stores the "none" pen whatever pen was picked before.
#include <cstring>

#include "preference_dialogs/pref_dialog_fields.h"
#include "preference_dialogs/pref_font_buttons.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/message_box.h"
#include "preference_dialogs/preference_dialogs.h"
#include "render/preference_font.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "dialogs/styles/style_dialogs.h"
#include "render/style_records.h"

namespace cv {

namespace {

using namespace prefs;

constexpr int kSection12Size = 976;
constexpr int kPenNone = 1, kPenSolid = 2;

struct LegendPrefs {
  unsigned char s12[kSection12Size];
  PenStyle border;
  int stored;
};

const CheckField kChecks[] = {{15, 968}};
const OptionField kOptions[] = {{966, {13, 14, 0}, {0, 1, 0}, 2}};
// Edit control, position of its 256-byte text.
const int kTexts[][2] = {{4, 198}, {6, 454}, {8, 710}};
// Font button, position of its 64-byte font: title, subtitle, style names.
const int kFonts[][2] = {{5, 0}, {7, 64}, {9, 128}};

PenStyle StoredBorder(const unsigned char *s) {
  StoredPen stored{};
  std::memcpy(stored.bytes, s + 192, sizeof stored.bytes);
  PenStyle pen{};
  UnpackPen(stored, &pen);
  return pen;
}

void BorderSwitched(FwObject dialog, LegendPrefs *rec) {
  if (!Checked(dialog, 10)) return;
  if (rec->border.pattern != kPenNone) return;
  rec->border = StoredBorder(rec->s12);
  if (rec->border.pattern == kPenNone) rec->border = PenStyle{1, kPenSolid, 0, 0};
}

void Accept(FwObject dialog, LegendPrefs *rec) {
  for (const auto &t : kTexts) {
    char text[256] = {};
    GetWinText(GetDlgCtl(dialog, t[0]), text, sizeof text);
    std::memset(rec->s12 + t[1], 0, 256);
    std::memcpy(rec->s12 + t[1], text, std::strlen(text));
  }
  if (!Checked(dialog, 10)) rec->border = PenStyle{0, kPenNone, 0, 0};
  StoredPen stored{};
  PackPen(rec->border, &stored);
  std::memcpy(rec->s12 + 192, stored.bytes, sizeof stored.bytes);
  rec->stored = SetPreference(rec->s12, kPrefLegend, 0, kSection12Size);
}

int LegendPrefsDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<LegendPrefs *>(GetWinData(dialog));
  if (!rec) return 0;
  PageFields(dialog, event, rec->s12, CV_FIELDS(kChecks, kOptions));
  if (event->code == kFwEventCreate) {
    for (const auto &t : kTexts) {
      char text[257] = {};
      std::memcpy(text, rec->s12 + t[1], 256);
      SetWinText(GetDlgCtl(dialog, t[0]), text);
    }
    Check(dialog, 10, rec->border.pattern != kPenNone);
    for (const auto &f : kFonts) {
      FontStyle font{};
      UnpackPreferenceFont(rec->s12 + f[1], &font);
      ShowFontButtonSample(dialog, f[0], font);
    }
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
      Accept(dialog, rec);
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    case 5: case 7: case 9:
      for (const auto &f : kFonts)
        if (f[0] == event->param) PickSectionFont(dialog, f[0], rec->s12, f[1]);
      break;
    case 10: BorderSwitched(dialog, rec); break;
    case 11: {
      PenStyle pen = rec->border;
      std::uint32_t changed = 0;
      if (PickLineStyle(&pen, &changed, 7, 0)) {
        rec->border = pen;
        Check(dialog, 10, pen.pattern != kPenNone);
      }
      break;
    }
    case 12: ShowHelpById(1, kLegendPrefsDialog); break;
    default: break;
  }
  return 0;
}

}  // namespace

int RunLegendPrefsDialog() {
  LegendPrefs rec{};
  if (!GetPreference(rec.s12, kPrefLegend, 0, kSection12Size)) return 0;
  rec.border = StoredBorder(rec.s12);
  RunDialog(kDialogKindModal, kLegendPrefsDialog, kDialogStyle, LegendPrefsDialogProc, &rec);
  return rec.stored;
}

}  // namespace cv
