// The dialogs that read the tablet while they are open: digitizing one control point
// (3750) and choosing the buttons (3780). Each enables the tablet when it opens and polls
// it; every way out disables it again.
#include <bit>
#include <cstdint>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_poll.h"
#include "dialogs/dialog_runner.h"
#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "windows/map/map_window.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "dialogs/unit_fields.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/tablet/tablet_library.h"
#include "platform/tablet/tablet_stand_in.h"

namespace cv {

namespace {

constexpr unsigned kCaptureDialog = 3750;
constexpr unsigned kButtonsDialog = 3780;

struct Capture {
  TabletFacts facts;
  bool shown = false;
  std::int32_t shownX = 0, shownY = 0;
  bool taken = false;
  std::int32_t x = 0, y = 0;
  int result = 0;
};

Capture *g_capture = nullptr;

void EndTabletDialog(FwObject dialog, int *result, int value) {
  EnableTablet(0);
  CancelDialogPoll(dialog);
  *result = value;
  CloseDialogWindow(dialog);
}

// The tablet is on, and polled, while a dialog that reads it is open; closed from outside
// (the close box, a batch run's end) the tablet goes off too. 1 when the event was one of
// those two.
int TabletDialogOpenOrClose(FwObject dialog, const FwEvent *event) {
  if (event->code == kFwEventCreate) {
    EnableTablet(1);
    RequestDialogPoll(dialog);
    return 1;
  }
  if (event->code == kFwEventDestroyed) {
    EnableTablet(0);
    CancelDialogPoll(dialog);
    return 1;
  }
  return 0;
}

int CaptureDialogProc(FwObject dialog, FwEvent *event) {
  Capture *c = g_capture;
  if (!c) return 0;
  if (TabletDialogOpenOrClose(dialog, event)) return 0;
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kDialogPollCommand: {
      std::int32_t x = 0, y = 0, buttons = 0;
      if (TabletGetState(&x, &y, &buttons)) {
        if (!c->taken) {
          if (!c->shown || x != c->shownX || y != c->shownY) {
            double paper[2];
            TabletToPaperUnits(c->facts, x, y, paper);
            const DblPoint p{paper[0], paper[1]};
            FieldFormat format{static_cast<std::uint16_t>(c->facts.paperUnit),
                               static_cast<std::int16_t>(c->facts.decimals), 0};
            SetDialogPointXY(nullptr, dialog, 4, 0, &p, &format);
            c->shown = true;
            c->shownX = x;
            c->shownY = y;
          }
          if (buttons != 0) {
            c->taken = true;
            c->x = x;
            c->y = y;
          }
        } else if (buttons == 0) {
          // The press took the position; its release ends the dialog.
          EndTabletDialog(dialog, &c->result, 1);
          return 0;
        }
      }
      RequestDialogPoll(dialog);
      return 0;
    }
    case kFwOk:
    case kFwCancel: EndTabletDialog(dialog, &c->result, 0); return 0;
    case 6: ShowHelpById(1, kCaptureDialog); return 0;
    default: return 0;
  }
}

struct ButtonChoice {
  int stage = 0;   // 0 waiting for the primary button, 1 for the secondary, 2 both given
  bool pending = false;
  int primary = 0, secondary = 0;
  int result = 0;
};

ButtonChoice *g_buttons = nullptr;

int ButtonsDialogProc(FwObject dialog, FwEvent *event) {
  ButtonChoice *b = g_buttons;
  if (!b) return 0;
  if (event->code == kFwEventCreate) SetDialogText(dialog, 4, LoadResString(kMsgPressPrimary));
  if (TabletDialogOpenOrClose(dialog, event)) return 0;
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kDialogPollCommand: {
      std::int32_t x = 0, y = 0, bits = 0;
      if (TabletGetState(&x, &y, &bits)) {
        if (bits != 0 && !b->pending) {
          const int button = 1 + std::countr_zero(static_cast<std::uint32_t>(bits));
          if (b->stage == 0) {
            b->primary = button;
            SetDialogText(dialog, 4, LoadResString(kMsgPressSecondary));
            b->stage = 1;
          } else {
            b->secondary = button;
            b->stage = 2;
          }
          b->pending = true;
        } else if (bits == 0 && b->pending) {
          if (b->stage == 2) {
            EndTabletDialog(dialog, &b->result, 1);
            return 0;
          }
          b->pending = false;
        }
      }
      RequestDialogPoll(dialog);
      return 0;
    }
    case kFwOk:
    case kFwCancel: EndTabletDialog(dialog, &b->result, 0); return 0;
    default: return 0;
  }
}

}  // namespace

int RunCapturePointDialog(const TabletFacts &facts, std::int32_t *x, std::int32_t *y) {
  Capture c;
  c.facts = facts;
  Capture *outer = g_capture;
  g_capture = &c;
  RunDialog(8, kCaptureDialog, kDialogStyle, CaptureDialogProc, nullptr);
  g_capture = outer;
  if (c.result != 1) return 0;
  *x = c.x;
  *y = c.y;
  return 1;
}

int RunTabletButtonsDialog(int *primary, int *secondary) {
  ButtonChoice b;
  ButtonChoice *outer = g_buttons;
  g_buttons = &b;
  RunDialog(8, kButtonsDialog, kDialogStyle, ButtonsDialogProc, nullptr);
  g_buttons = outer;
  if (b.result != 1) return 0;
  *primary = b.primary;
  *secondary = b.secondary;
  return 1;
}

int TakeTabletStep(FwObject, const FwScriptStep &step) {
  if (!IsStandInTabletInUse()) return 0;
  SetStandInTabletState(step.x, step.y, static_cast<std::uint32_t>(step.value));
  NoteDialogDeviceInput();
  return 1;
}

int RunDigitizerSetupCommand(long id) {
  if (id != kDigitizerSetupCommand) return kMenuCommandNotMine;
  FwObject front = GetFrontWindow();
  if (!GetMapRecord(front)) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  // Cancelled or confirmed, the command ran; what the setup could not do was posted.
  RunDigitizerSetupDialog(front);
  return 1;
}

}  // namespace cv
