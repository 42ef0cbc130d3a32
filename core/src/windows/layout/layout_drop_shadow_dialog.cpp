// The Drop Shadow dialog (command 909): how far the shadows of the selected layout
// objects fall right and down, in the paper unit, remembered while the program runs
// (an eighth of an inch each at start); OK casts the shadows.
#include <cmath>
#include <cstdio>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "windows/layout/layout_window.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr unsigned kShadowDialog = 1580;
constexpr int kCtlX = 4, kCtlY = 5, kCtlXUnit = 6, kCtlYUnit = 7, kCtlHelp = 8;

// The offsets in twips, kept between runs.
double g_shadowTwips[2] = {180, 180};

struct ShadowState {
  double twips[2] = {180, 180};
  bool ok = false;
};

int PaperUnit() { return GetCurrentUnits(kCurrentPaperUnits); }

double TwipsToPaper(double twips) {
  double v = 0;
  ConvertUnits(&v, PaperUnit(), twips / kTwipsPerInch, kUnitInch);
  return v;
}

double PaperToTwips(double value) {
  double inches = 0;
  ConvertUnits(&inches, kUnitInch, value, PaperUnit());
  return inches * kTwipsPerInch;
}

int ShadowDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ShadowState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    char unit[64] = "";
    UnitName(PaperUnit(), unit, sizeof unit);
    for (int k = 0; k < 2; ++k) {
      SetDialogDouble(dialog, kCtlX + k, std::round(TwipsToPaper(s->twips[k]) * 10000) / 10000);
      SetWinText(GetControlWindow(dialog, kCtlXUnit + k), unit);
    }
  } else if (event->code == kFwEventCommand) {
    if (event->param == 1) {
      // Each offset lies between none and five inches, as the paper unit expresses it.
      const double most = TwipsToPaper(5.0 * kTwipsPerInch);
      double v[2] = {0, 0};
      for (int k = 0; k < 2; ++k)
        if (!GetDialogDoubleInRange(dialog, kCtlX + k, &v[k], 0, most)) return 0;
      for (int k = 0; k < 2; ++k) s->twips[k] = PaperToTwips(v[k]);
      s->ok = true;
      CloseDialogWindow(dialog);
    } else if (event->param == 2) {
      CloseDialogWindow(dialog);
    } else if (event->param == kCtlHelp) {
      ShowHelpById(1, kShadowDialog);
    }
  }
  return 0;
}

}  // namespace

int RunLayoutDropShadowCommand(FwObject window, LayoutRecord *l) {
  const std::vector<std::int32_t> rows = SelectedLayoutRows(l);
  if (rows.empty()) {
    PostError(4, kMsgLayoutNothingSelected, nullptr, nullptr);
    return 0;
  }
  ShadowState s;
  s.twips[0] = g_shadowTwips[0];
  s.twips[1] = g_shadowTwips[1];
  RunDialog(kDialogKindModal, kShadowDialog, kDialogStyle, ShadowDialogProc, &s);
  if (!s.ok) return 1;
  g_shadowTwips[0] = s.twips[0];
  g_shadowTwips[1] = s.twips[1];
  return CreateLayoutDropShadows(window, l, rows, static_cast<std::int32_t>(std::lround(s.twips[0])),
                                 static_cast<std::int32_t>(std::lround(s.twips[1])));
}

}  // namespace cv
