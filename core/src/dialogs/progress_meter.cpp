// The progress meter: the step loop driven by the dialog's idle moments, the plain loop
// when no dialog may be shown, progress accounting and the bar.
#include "dialogs/progress_meter.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_display.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

enum ProgressControl : int { kCtlButton = 2, kCtlMessage = 3, kCtlText = 4, kCtlBar = 5 };

// State of the single meter that can be open. `tick` says a wake-up is due, `dialog` is the window
// it goes to, and `running` keeps a second operation from opening its own dialog.
struct MeterState {
  bool running = false;
  bool dialogFlag = false;
  bool tick = false;
  FwObject dialog = 0;
  int lastPercent = 0;
  bool statement = false;
  ProgressHooks hooks;
  TickSource clock = nullptr;
};

MeterState &Meter() {
  static MeterState *s = new MeterState;
  return *s;
}

// Without the hook, progress bars count as switched on.
bool ProgramSwitchedOff() {
  auto &h = Meter().hooks;
  return h.progressBarsOff && h.progressBarsOff();
}

// The limits are tested before the cast, because converting a double outside the integer range is
// undefined.
std::int32_t Saturate(double v) {
  if (v >= INT32_MAX) return INT32_MAX;
  if (v <= INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// The tick is withdrawn before the window closes, so ProgressIdleHook has no dialog left to send
// to.
void CloseMeter(FwObject dialog) {
  ScheduleProgressTick(0);
  CloseDialogWindow(dialog);
}

}  // namespace

void SetProgressHooks(const ProgressHooks &hooks) { Meter().hooks = hooks; }
void SetProgressBarStatementRunning(bool running) { Meter().statement = running; }
bool IsProgressBarStatementRunning() { return Meter().statement; }
void SetDialogTickSource(TickSource source) { Meter().clock = source; }
// A replacement source must count in the unit of GetTickHundredths, since the intervals of 200 and
// 10 below are compared with either.
std::uint32_t DialogTicks() { return Meter().clock ? Meter().clock() : GetTickHundredths(); }

void InitProgressState(ProgressState *s, void *operation, const char *message,
                       std::uint32_t buttonKind, std::int32_t itemTotal) {
  if (!s) return;
  // Clears every field, so a text function or other settings must be filled in after this call.
  std::memset(s, 0, sizeof *s);
  s->operation = operation;
  // Only the pointer is kept; the text must live as long as the operation shows it.
  s->message = message;
  s->buttonKind = buttonKind;
  // Progress is counted in hundredths of an item: 250 items make a total of 25000. Totals too
  // large for 32 bits stop at the maximum.
  s->total = Saturate(static_cast<double>(itemTotal) * 100.0);
}

// An operation started while another runs gets 0 here and goes through the plain loop of
// RunWithProgress. A running progress-bar statement overrides the program's switch.
std::uint32_t CanShowProgressDialog() {
  if (IsUserInterfaceSuppressed() || Meter().running) return 0;
  if (ProgramSwitchedOff() && !Meter().statement) return 0;
  std::intptr_t display = GetWinAttr(kFwApplication, kFwAttrProgressDisplay);
  return display == 2 || display == 3 ? 0 : 1;
}

std::uint16_t IsProgressMeterRunning() { return Meter().running ? 1 : 0; }

std::uint32_t RunProgressOperation(ProgressState *s, ProgressStepFunction step) {
  if (!s) return 0;
  // Must be settled before RunWithProgress sets `running`, or the operation would take itself for
  // a nested one. A nested operation gets no live updates and so pumps no events from
  // UpdateProgress.
  if (IsUserInterfaceSuppressed()) s->liveUpdates = 0;
  else s->liveUpdates = !Meter().running && (!ProgramSwitchedOff() || Meter().statement) ? 1 : 0;
  s->step = step;
  return RunWithProgress(s);
}

std::uint32_t RunWithProgress(ProgressState *s) {
  if (!s) return 0;
  auto &m = Meter();
  if (CanShowProgressDialog()) {
    m.running = true;
    m.dialogFlag = true;
    // The modal dialog drives the work: its ticks call the step function in ProgressDialogProc,
    // and the call returns once the dialog has closed.
    RunDialog(kDialogKindModal, kProgressDialogId, kDialogStyle, ProgressDialogProc, s);
    m.dialogFlag = false;
    // `running` is still set here, so work started by the repainting cannot open another meter.
    if (m.hooks.repaintHeldWindows) m.hooks.repaintHeldWindows();
    m.running = false;
    m.tick = false;
    m.dialog = 0;
    // A progress-bar statement gets the result 0 without a posted error.
    if (s->cancelled && !m.statement) {
      PostError(4, kMsgOperationCancelled, nullptr, nullptr);
      return 0;
    }
    return s->cancelled ? 0 : 1;
  }
  SetWaitCursor(1);
  // Set for the first step only; the loop clears it after each step that asks to go on.
  s->firstCall = 1;
  if (s->step) {
    while (s->step(s)) s->firstCall = 0;
  }
  // A step that ends the loop without having set `complete` counts as cancelled, just as in the
  // dialog.
  s->cancelled = s->complete ? 0 : 1;
  SetWaitCursor(0);
  return s->cancelled ? 0 : 1;
}

// Adds a fraction of `count` items and now and then lets events in. A result of 0 tells the
// running step to stop. A fraction of 0 adds nothing and only gives events their chance.
std::int16_t UpdateProgress(ProgressState *s, double fraction, std::int32_t count,
                            std::uint16_t force) {
  if (!s) return 0;
  if (fraction > 0) {
    double v = fraction * count * 100.0;
    double whole = std::floor(v);
    // Rounds to the nearest hundredth, with an exact half going down: a fraction of 0.125 of one
    // item is 12.5 and adds 12.
    double added = whole + (v - whole > 0.5 ? 1 : 0);
    s->done = Saturate(static_cast<double>(s->done) + added);
  }
  if (s->liveUpdates) {
    std::uint32_t now = DialogTicks();
    // Unsigned subtraction stays right when the tick counter wraps past its maximum.
    std::uint32_t elapsed = now - s->lastUpdate;
    // Events are let in after 200 ticks, when forced, or when an earlier call without progress
    // deferred the redraw and there is progress now.
    if (elapsed >= 200 || force || (s->tickDeferred && fraction > 0)) {
      if (fraction > 0) {
        // The resulting tick command reaches the dialog while the step is still running, so
        // ProgressDialogProc sees a depth above 1 and redraws without starting another step.
        Meter().tick = true;
        if (Meter().dialog) PostFwIdleNotice(Meter().dialog);
        s->tickDeferred = 0;
      } else {
        s->tickDeferred = 1;
      }
      ProcessPendingEvents();
      // A meter on the display: its drawing goes out and the user's click on its button
      // comes in (the button then stops the running step); not while a window is drawn.
      if (const CvdOps *display = FwDisplay();
          display && display->wait && Meter().dialog && IsFwDialog(Meter().dialog) && !IsWindowBeingDrawn())
        display->wait(nullptr, nullptr, nullptr, 0, 0);
      s->lastUpdate = now;
    }
  }
  if (s->stopRequested == 1) {
    s->cancelled = 1;
    return 0;
  }
  return 1;
}

// For steps that must notice a stop without reporting progress. It lets events in at most once per
// 10 ticks, counted across all operations, and leaves `cancelled` to others.
bool PollProgressStop(ProgressState *s) {
  if (!s) return false;
  if (s->liveUpdates && s->stopRequested != 1) {
    static std::uint32_t lastPoll = 0;
    const std::uint32_t now = DialogTicks();
    if (now - lastPoll >= 10) {
      lastPoll = now;
      ProcessPendingEvents();
      if (const CvdOps *display = FwDisplay();
          display && display->wait && Meter().dialog && IsFwDialog(Meter().dialog) && !IsWindowBeingDrawn())
        display->wait(nullptr, nullptr, nullptr, 0, 0);
    }
  }
  return s->stopRequested == 1;
}

// Accounts for progress without letting events in, and cuts off the fraction of a hundredth where
// UpdateProgress rounds.
void AddProgressQuiet(ProgressState *s, double fraction, std::int32_t count) {
  if (s && fraction > 0)
    s->done = Saturate(static_cast<double>(s->done) + std::trunc(fraction * count * 100.0));
}

void ReduceProgressTotal(ProgressState *s, std::int32_t n) {
  if (s) s->total = Saturate(static_cast<double>(s->total) - static_cast<double>(n) * 100.0);
}

std::uint16_t IsProgressCancelled(const ProgressState *s) { return s ? s->cancelled : 0; }
void SetProgressCancelled(ProgressState *s, std::uint16_t flag) {
  if (s) s->cancelled = flag;
}
std::uint16_t IsProgressComplete(const ProgressState *s) { return s ? s->complete : 0; }
void SetProgressComplete(ProgressState *s, std::uint16_t flag) {
  if (s) s->complete = flag;
}

void SetProgressMessage(ProgressState *s, const char *message) {
  if (!s) return;
  s->message = message;
  // The dialog shows the new text at its next tick; nothing is drawn here.
  s->messageChanged = 1;
}

// Passing 0 withdraws the tick and forgets the dialog.
void ScheduleProgressTick(FwObject dialog) {
  auto &m = Meter();
  m.tick = dialog != 0;
  m.dialog = dialog;
  // The wake-up message needs no carrier here: the loop runs dry at once.
}

bool IsProgressTickPending() { return Meter().tick; }

int ProgressIdleHook(FwObject) {
  auto &m = Meter();
  if (!m.tick || !m.dialog || !FwObjectExists(m.dialog)) return 0;
  // Cleared before sending, because the handler schedules the next tick; clearing it afterwards
  // would erase that one and stall the operation.
  m.tick = false;
  FwEvent e{kFwEventCommand, kProgressTickCommand, 0, 0};
  SendWinEvent(m.dialog, &e);
  return 1;
}

// The product is formed in 64 bits, since `done` times 100 can exceed 32. An empty total counts as
// finished.
int ProgressPercent(std::int32_t done, std::int32_t total) {
  if (total == 0) return 100;
  return static_cast<int>(static_cast<std::int64_t>(done) * 100 / total);
}

int ProgressBarRight(std::int32_t done, std::int32_t total, int width) {
  if (total <= 0) return width;
  // The bar runs inside a border of 1 on each side: half done at width 102 gives trunc(0.5 * 100)
  // + 1 = 51.
  double r = std::trunc(static_cast<double>(done) / total * (width - 2)) + 1;
  return r < 0 ? 0 : static_cast<int>(r);
}

BitmapRecord *DrawProgressBar(FwObject dialog, int id, std::int32_t done, std::int32_t total) {
  DrawRect client = GetControlClientRect(dialog, id);
  int w = client.right, h = client.bottom;
  BitmapHandle bitmap = CreateDialogBitmap(w, h);
  DrawSurface *s = BeginDialogDraw(bitmap);
  if (!s) {
    DestroyDialogBitmap(bitmap);
    return nullptr;
  }
  PenStyle black = SolidPen(0x000000);
  BrushStyle white = SolidBrush(0xFFFFFF);
  DrawRectangle(s, DrawRect{0, 0, w, h}, &black, &white);
  // Marks the quarters: at width 100 the lines stand at 0, 25, 50, 75 and 100. The red bar drawn
  // later leaves 5 points free above and below, so the marks stay visible there.
  int quarter = w / 2 - w / 4;
  for (int x : {0, w, w / 2, quarter, quarter + w / 2}) DrawLine(s, x, 0, x, h, black);
  BrushStyle red = SolidBrush(0xFF0000);
  DrawRectangle(s, DrawRect{1, 5, ProgressBarRight(done, total, w), h - 5}, nullptr, &red);
  EndDialogDraw(s);
  // The record is made before the bitmap is destroyed; the caller frees the record.
  BitmapRecord *r = MakeBitmapRecord(&bitmap);
  DestroyDialogBitmap(bitmap);
  return r;
}

void RefreshProgressDisplay(ProgressState *s, FwObject dialog) {
  if (!s) return;
  BitmapRecord *bar = DrawProgressBar(dialog, kCtlBar, s->done, s->total);
  ReplaceButtonBitmap(dialog, kCtlBar, &bar);
  FreeBitmapRecord(&bar);
  if (s->text) {
    char buffer[256] = "";
    // The text function may fill the buffer of 256 bytes or return another string; null shows as
    // empty.
    const char *t = s->text(s, buffer);
    SetDialogText(dialog, kCtlText, t ? t : "");
  }
}

int ProgressDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ProgressState *>(GetWinData(dialog));
  if (!s) return 0;
  auto &m = Meter();
  // Counts nested entries: a step that lets events in re-enters this function at depth 2. Every
  // return below has to take its count back, or the depth would never be 1 again and no further
  // step would run.
  ++s->depth;
  switch (event->code) {
    case kFwEventCreate: {
      s->depth = 1;
      s->stopRequested = 0;
      if (s->buttonKind == kProgressNoButton) {
        ShowDialogControl(dialog, kCtlButton, 0);
        if (m.hooks.disableDialogClose) m.hooks.disableDialogClose(dialog);
      } else {
        SetDialogText(dialog, kCtlButton,
                      LoadResString(s->buttonKind == kProgressStop ? kMsgProgressStop
                                                                   : kMsgCancelButton));
      }
      SetDialogText(dialog, kCtlText, "");
      m.lastPercent = 0;
      BitmapRecord *bar = DrawProgressBar(dialog, kCtlBar, s->done, s->total);
      SetButtonBitmap(dialog, kCtlBar, &bar, 0, 0, 64);
      FreeBitmapRecord(&bar);
      SetDialogText(dialog, kCtlMessage, s->message ? s->message : "");
      RefreshProgressDisplay(s, dialog);
      ScheduleProgressTick(dialog);
      s->firstCall = 1;
      TerminalProgressBegin(s->message);
      break;
    }
    case kFwEventDestroyed:
      TerminalProgressEnd();
      --s->depth;
      return 0;
    case kFwEventCommand:
      if (event->param == kCtlButton && s->buttonKind != kProgressNoButton) {
        // At depth 1 no step is running and the dialog can close at once. Deeper, a step is still
        // using the state, so only the request is noted and UpdateProgress passes it on.
        if (s->depth == 1) {
          s->cancelled = 1;
          CloseMeter(dialog);
          --s->depth;
          return 0;
        }
        s->stopRequested = 1;
      } else if (event->param == kProgressTickCommand) {
        if (s->messageChanged) {
          SetDialogText(dialog, kCtlMessage, s->message ? s->message : "");
          s->messageChanged = 0;
        }
        if (s->depth == 1 && s->step) {
          if (!s->step(s)) {
            s->cancelled = s->complete ? 0 : 1;
            CloseMeter(dialog);
            --s->depth;
            return 0;
          }
        }
        int percent = ProgressPercent(s->done, s->total);
        // The bar is redrawn only when the whole percentage changes, which spares a new bitmap at
        // every tick.
        if (percent != m.lastPercent) RefreshProgressDisplay(s, dialog);
        TerminalProgressUpdate(percent, 0);
        m.lastPercent = percent;
        // Asks for the next tick, which keeps the loop going; a dialog closed meanwhile gets none.
        if (IsFwDialog(dialog)) ScheduleProgressTick(dialog);
        s->firstCall = 0;
      }
      break;
    default:
      break;
  }
  // Handles a stop requested during a step that still returned nonzero: the outermost call closes
  // the dialog once the step is over.
  if (s->stopRequested == 1 && s->depth == 1 && IsFwDialog(dialog)) {
    s->cancelled = 1;
    CloseMeter(dialog);
  }
  --s->depth;
  return 0;
}

}  // namespace cv
