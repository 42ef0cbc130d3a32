// The dot density settings dialog (template 6020): the value of one dot, the dots' shape,
// size and colour. It works on a copy; only an OK with a size the shape allows (1..25 for
// squares, 2..25 for circles) and a positive value puts the copy in the theme's place.
#include <string>

#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_labels.h"
#include "themes/theme_record.h"

namespace cv {

namespace {

constexpr unsigned kDensityDialog = 6020;
constexpr int kLargestDot = 25;

enum DensityControl : int {
  kDdValue = 5,
  kDdSquare = 6,
  kDdCircle = 7,
  kDdColour = 8,
  kDdHelp = 9,
  kDdSize = 10,
};

// DensityProc uses copy without a null test, so it must be set before the first event arrives.
// accepted turns true only after an OK has passed both checks.
struct DensityState {
  ThemeRecord *copy = nullptr;
  bool accepted = false;
};

// Shape 1 is a square; every other value counts as a circle and starts at 2.
int SmallestDot(const ThemeRecord *t) { return t->dotShape == 1 ? 1 : 2; }

void FillDotSizeCombo(FwObject dialog, const ThemeRecord *t) {
  std::string items;
  for (int n = SmallestDot(t); n <= kLargestDot; ++n) items.append(items.empty() ? "" : ";").append(std::to_string(n));
  FillComboList(dialog, kDdSize, items.c_str(), 1);
  const int size = static_cast<int>(t->dotSize);
  // Rows count from the smallest dot, so size 5 is row 4 for a square but row 3 for a circle. A
  // size outside the list has no row and is written as a number instead.
  if (size >= SmallestDot(t) && size <= kLargestDot) SetComboSelection(dialog, kDdSize, size - SmallestDot(t));
  else SetDialogLong(dialog, kDdSize, size);
}

// The whole number in the size combo, or -1 when it holds none.
int ReadDotSize(FwObject dialog) {
  std::int32_t n = 0;
  // Callers test against SmallestDot, which is at least 1, so -1 fails the same range check as a
  // size that is too small.
  if (!GetDialogLong(dialog, kDdSize, &n)) return -1;
  return n;
}

// Shape, colour and size go into the copy as they change; the dot value is read only at OK.
int DensityProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<DensityState *>(GetWinData(dialog));
  ThemeRecord *t = s->copy;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    FillDotSizeCombo(dialog, t);
    SetDialogDouble(dialog, kDdValue, t->dotValue);
    MakeColourControl(dialog, kDdColour, t->dotColor, 0);
    CheckRadioInGroup(dialog, t->dotShape == 1 ? kDdSquare : kDdCircle, kDdSquare, kDdCircle);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  switch (id) {
    case kDdSquare:
      SetDotShape(t, 1);
      FillDotSizeCombo(dialog, t);
      break;
    case kDdCircle:
      SetDotShape(t, 0);
      // Must come before the refill, whose list now starts at 2. A square of size 1 becomes 2 here
      // and stays 2 if the user goes back to squares.
      if (t->dotSize < 2) t->dotSize = 2;
      FillDotSizeCombo(dialog, t);
      break;
    case kDdColour: {
      std::uint32_t colour = t->dotColor;
      if (ReadColourControl(dialog, kDdColour, &colour, 1)) SetDotColor(t, colour);
      break;
    }
    case kDdSize: {
      if (event->a != kFwNotifySelChange && event->a != kFwNotifyChange) return 0;
      const int n = ReadDotSize(dialog);
      // An entry out of range, such as 30, is passed over without a message, and the copy keeps
      // its last valid size.
      if (n >= SmallestDot(t) && n <= kLargestDot) SetDotSize(t, static_cast<std::uint32_t>(n));
      break;
    }
    case kDdHelp: ShowHelpById(1, GetCurrentDialogId()); return 0;
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    case kFwOk: {
      // Read again from the combo, because the copy may hold an earlier size than the one on
      // screen.
      const int n = ReadDotSize(dialog);
      if (n < SmallestDot(t) || n > kLargestDot) {
        ShowMessage(LoadResString(kMsgWholeNumberRange), static_cast<long>(SmallestDot(t)), static_cast<long>(kLargestDot));
        return 0;
      }
      double value = 0;
      // Both checks precede the setters, so a refused OK leaves the dialog open and the copy
      // unchanged.
      if (!GetDialogPositiveDouble(dialog, kDdValue, &value)) return 0;
      SetDotSize(t, static_cast<std::uint32_t>(n));
      SetDotValue(t, value);
      // Follows the setters so that the legend is refreshed from the new size and value.
      RefreshThemeLegend(t, 0);
      s->accepted = true;
      CloseDialogWindow(dialog);
      return 0;
    }
    default: return 0;
  }
  CheckRadioInGroup(dialog, t->dotShape == 1 ? kDdSquare : kDdCircle, kDdSquare, kDdCircle);
  return 0;
}

}  // namespace

int RunDotDensityDialog(ThemeRecord *theme) {
  if (!theme || theme->themeType != kThemeDensity) return 0;
  DensityState state;
  return RunDialogOnThemeCopy(theme, kDensityDialog, DensityProc, &state);
}

}  // namespace cv
