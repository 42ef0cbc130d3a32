// The graduated symbol settings dialog (template 6540): the symbol, the symbol of negative
// values, the value that gets the full size and how sizes grow. It works on a copy; only
// an OK whose value is a positive number puts the copy in the theme's place.
#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "dialogs/styles/style_dialogs.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_labels.h"
#include "themes/theme_record.h"

namespace cv {

namespace {

// Lets the user edit a graduated symbol theme in a modal dialog. RunGraduatedSettingsDialog checks
// the kind of theme and gives GraduatedProc to RunDialogOnThemeCopy; the procedure changes the
// copy at each command and RefreshGraduated shows the result. The accepted flag, set by a valid
// OK, tells the runner to swap the copy in. Whether the advanced part is shown is kept outside the
// dialog's state, so it carries over to the next run.
constexpr unsigned kGraduatedDialog = 6540;

// The values 7 to 12 must stay consecutive, as RefreshGraduated shows and hides them as one range,
// and 10 to 12 also form the radio group.
enum GraduatedControl : int {
  kGrSymbol = 4,
  kGrMaxValue = 5,
  kGrExpand = 6,
  kGrAdvanced = 7,
  kGrNegative = 8,
  kGrNegativeSymbol = 9,
  kGrSquareRoot = 10,
  kGrConstant = 11,
  kGrLogarithmic = 12,
  kGrHelp = 13,
};

bool g_graduatedExpanded = false;

// Lives on the stack of RunGraduatedSettingsDialog. RunDialogOnThemeCopy makes and frees the copy;
// after an accepted run it is the old theme that gets freed.
struct GraduatedState {
  ThemeRecord *copy = nullptr;
  bool accepted = false;
};

// A side of 4 or less falls back to 32, so a control 3 wide gets a sample 32 wide. The first call
// turns the control into a bitmap button, later ones replace its bitmap.
void DrawSymbolButton(FwObject dialog, int id, const SymbolStyle &symbol) {
  const DrawRect rect = GetControlClientRect(dialog, id);
  const DrawRect area{0, 0, rect.right - rect.left > 4 ? rect.right - rect.left : 32,
                      rect.bottom - rect.top > 4 ? rect.bottom - rect.top : 32};
  BitmapRecord *record = MakeSymbolSample(dialog, id, &symbol, area);
  if (!record) return;
  // The sample is a push button: a click on it opens the style's picker.
  if (FindBitmapButton(dialog, id)) ReplaceButtonBitmap(dialog, id, &record);
  else SetButtonBitmap(dialog, id, &record, 0, 0, kButtonPush);
  FreeBitmapRecord(&record);
}

void RefreshGraduated(FwObject dialog, const ThemeRecord *t) {
  DrawSymbolButton(dialog, kGrSymbol, t->graduatedSymbol);
  DrawSymbolButton(dialog, kGrNegativeSymbol, t->inflectSymbol);
  for (int id = kGrAdvanced; id <= kGrLogarithmic; ++id) ShowDialogControl(dialog, id, g_graduatedExpanded ? 1 : 0);
  SetDialogText(dialog, kGrExpand, LoadResString(g_graduatedExpanded ? kMsgCollapse : kMsgExpand));
  // The radio buttons and the check box are set only while shown; expanding refreshes the dialog,
  // which brings them up to date.
  if (g_graduatedExpanded) {
    // Any method other than 16 or 32 shows as square root, matching the 0 that GraduatedProc
    // stores for it.
    const int method = t->graduationMethod == 16 ? kGrConstant : t->graduationMethod == 32 ? kGrLogarithmic : kGrSquareRoot;
    CheckRadioInGroup(dialog, method, kGrSquareRoot, kGrLogarithmic);
    SetCtlChecked(GetDlgCtl(dialog, kGrNegative), (t->rangeFlags & kRangeInflectNegative) ? 1 : 0);
  }
}

int GraduatedProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<GraduatedState *>(GetWinData(dialog));
  ThemeRecord *t = s->copy;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    // The number is written only at creation, so a refresh after another command does not
    // overwrite what the user has typed.
    SetDialogDouble(dialog, kGrMaxValue, t->graduatedMaxValue);
    RefreshGraduated(dialog, t);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  // Cases that break go on to the refresh below; cases that return skip it.
  switch (id) {
    case kGrSymbol: {
      SymbolStyle symbol = t->graduatedSymbol;
      std::uint32_t parts = 0;
      if (!PickSymbolStyle(&symbol, &parts, 0xFF0001C1u, 0)) break;
      // The negative symbol and its on state are read before the main symbol changes and put back
      // afterwards, so this choice leaves them as they were.
      SymbolStyle negative{};
      const int on = GetInflectSymbol(t, &negative);
      SetGraduatedSymbol(t, &symbol);
      SetInflectSymbol(t, &negative, on);
      RefreshThemeLegend(t, 0);
      break;
    }
    case kGrNegative: {
      SymbolStyle negative{};
      // The new state is the opposite of the one held in the theme; the check box itself is not
      // read and follows at the refresh.
      const int on = GetInflectSymbol(t, &negative);
      SetInflectSymbol(t, &negative, on ? 0 : 1);
      RefreshThemeLegend(t, 0);
      break;
    }
    case kGrNegativeSymbol: {
      SymbolStyle symbol{};
      GetInflectSymbol(t, &symbol);
      std::uint32_t parts = 0;
      if (!PickSymbolStyle(&symbol, &parts, 0xFF0000C1u, 0)) break;
      // Picking a negative symbol also turns it on, even if it was off.
      SetInflectSymbol(t, &symbol, 1);
      RefreshThemeLegend(t, 0);
      break;
    }
    case kGrSquareRoot:
    case kGrConstant:
    case kGrLogarithmic:
      SetGraduation(t, 1, id == kGrConstant ? 16 : id == kGrLogarithmic ? 32 : 0);
      break;
    case kGrExpand: g_graduatedExpanded = !g_graduatedExpanded; break;
    case kGrHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case kFwOk: {
      double value = 0;
      if (!GetDialogPositiveDouble(dialog, kGrMaxValue, &value)) return 0;   // the dialog stays
      // The typed number reaches the copy only here, and an unchanged one does not rebuild the
      // legend.
      if (value != t->graduatedMaxValue) {
        SetGraduatedMaxValue(t, value);
        RefreshThemeLegend(t, 0);
      }
      s->accepted = true;
      CloseDialogWindow(dialog);
      return 0;
    }
    default: return 0;
  }
  RefreshGraduated(dialog, t);
  return 0;
}

}  // namespace

void SetGraduatedSettingsExpanded(bool expanded) { g_graduatedExpanded = expanded; }

int RunGraduatedSettingsDialog(ThemeRecord *theme) {
  if (!theme || theme->themeType != kThemeGraduated) return 0;
  GraduatedState state;
  return RunDialogOnThemeCopy(theme, kGraduatedDialog, GraduatedProc, &state);
}

}  // namespace cv
