// The browser's grid options dialog (command 703): grid lines on or off, and the window's
// display quality. Like every dialog it changes nothing itself: on OK it runs the Set
// Browse statement for a changed grid and the Set Window statement for changed display
// settings, as typed statements (echoed, recorded, checked).
#include <cstdio>

#include "windows/browser/browser_row_commands.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "language/interpreter/interpreter.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"

namespace cv {

namespace {

constexpr unsigned kGridDialog = 3636;
constexpr int kCtlGrid = 4, kCtlEnhanced = 5, kCtlSmoothText = 6, kCtlSmoothTextLabel = 7;

struct GridDialogState {
  int grid = 1;
  SmoothingSettings before{};
  SmoothingSettings now{};
  bool ok = false;
};

int GridDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<GridDialogState *>(GetWinData(dialog));
  if (!s) return 0;
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      SetCtlChecked(GetControlWindow(dialog, kCtlGrid), s->grid);
      ShowSmoothingOptions(dialog, kCtlEnhanced, kCtlSmoothText, kCtlSmoothTextLabel, 0, 0, 0, 0, &s->now);
      break;
    case kFwEventCommand:
      switch (event->param) {
        case kCtlGrid: s->grid = IsCtlChecked(GetControlWindow(dialog, kCtlGrid)) ? 1 : 0; break;
        case kCtlEnhanced:
          s->now.enhanced = IsCtlChecked(GetControlWindow(dialog, kCtlEnhanced)) ? 1 : 0;
          EnableSmoothingControls(&s->now, dialog, kCtlSmoothText, kCtlSmoothTextLabel, 0, 0, 0, 0);
          break;
        case kCtlSmoothText: ReadSmoothTextChoice(dialog, kCtlSmoothText, &s->now); break;
        case kFwOk:
          s->grid = IsCtlChecked(GetControlWindow(dialog, kCtlGrid)) ? 1 : 0;
          ReadSmoothTextChoice(dialog, kCtlSmoothText, &s->now);
          s->ok = true;
          CloseDialogWindow(dialog);
          break;
        case kFwCancel: CloseDialogWindow(dialog); break;
        default: break;
      }
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

int RunBrowserGridDialog(FwObject window, BrowserRecord *b) {
  if (!window || !b) return 0;
  GridDialogState s;
  s.grid = b->gridLines ? 1 : 0;
  s.before = SmoothingSettings{static_cast<std::uint32_t>(GetEnhancedRendering(window)),
                               static_cast<std::uint32_t>(GetTextSmoothing(window)),
                               static_cast<std::uint32_t>(GetImageSmoothing(window)),
                               static_cast<std::uint32_t>(GetVectorSmoothing(window))};
  s.now = s.before;
  RunDialog(kDialogKindModal, kGridDialog, kDialogStyle, GridDialogProc, &s);
  if (!s.ok) return 1;
  int ok = 1;
  if (s.grid != (b->gridLines ? 1 : 0)) {
    char statement[96];
    std::snprintf(statement, sizeof statement, "Set Browse Window %ld Grid %s", static_cast<long>(window),
                  s.grid ? "On" : "Off");
    ok = RunStatementText(statement, 1) ? 1 : 0;
  }
  // The Set Window statement names the front window: the browser whose menu ran this.
  if (ok) ApplySmoothingOptions(&s.now, &s.before);
  return ok;
}

}  // namespace cv
