// The image tool windows without a display. A tool window waits for its user; with no
// display its user is the run's answers, as for a modal dialog: the answer waiting for the
// window's template ("dialog 6370" in an answers file) works its controls in order, each
// step as a click or an entry would (a press of a disabled button, a list item the list
// does not hold, ... end the answer with the usual error). Dialogs that a step opens
// take the answers after it. A window left open when its answer is used up is cancelled,
// the same as a dialog would be; one opened with no answer for it is cancelled too, unless
// the desktop shows it: its user then works it there (DeliverImageWindowStep, the same
// steps as an answer's), and the opening waits until the window is closed. Who cancelled
// tells its completion what to say: the user's Cancel ends the work quietly, the run's
// leaves the caller to say what is missing.
#include "rasters/image_window_answers.h"

#include "rasters/image_tool_windows.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_display.h"
#include "platform/framework/fw_interrupt.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

bool Alive(FwObject window) { return window && FwObjectExists(window) && IsWindowInList(window); }

bool SameLetters(const char *a, const char *b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The item whose text is the value (letter case aside) or, failing that, the one item it
// begins; -1 with the fault otherwise.
int FindItem(FwObject list, const std::string &value, int *fault) {
  const int count = CountListItems(list);
  int prefix = -1, prefixes = 0;
  for (int i = 0; i < count; ++i) {
    char text[512] = {};
    GetListItemText(list, i, text, sizeof text);
    const std::size_t n = std::strlen(text);
    if (n == value.size() && SameLetters(text, value.c_str(), n)) return i;
    if (n > value.size() && SameLetters(text, value.c_str(), value.size())) {
      prefix = i;
      ++prefixes;
    }
  }
  if (prefixes == 1) return prefix;
  *fault = prefixes > 1 ? kFwFaultAmbiguous : kFwFaultNoItem;
  return -1;
}

void SendControl(FwObject window, int id, int notification) {
  WindowEvent e{};
  e.code = kEvControl;
  e.param1 = static_cast<std::uintptr_t>(id);
  e.param2 = static_cast<std::uintptr_t>(notification);
  DispatchWindowEvent(window, &e);
}

// Set while the run, not the window's user, presses its Cancel.
bool g_runCancelling = false;

// The window cancelled by the run: its answer used up or faulty, none given without a
// display, or the run ending while its user works it.
void CancelForRun(FwObject window, int cancelId) {
  const bool was = g_runCancelling;
  g_runCancelling = true;
  SendControl(window, cancelId, kFwNotifyClicked);
  g_runCancelling = was;
}

void SelectItem(FwObject window, FwObject list, int id, int index) {
  SetListSel(list, -1, 0);
  SetListSel(list, index, 1);
  SendControl(window, id, kFwNotifySelChange);
}

// The Cancel button of each image tool window (its template's).
constexpr struct {
  int type;
  int cancelId;
  int templateId;
} kImageToolWindows[] = {{kWinRasterRegistration, 5, 6370}, {kWinRasterAdjust, 5, 6430}};

int ApplyStep(FwObject window, const FwScriptStep &s, int cancelId) {
  if (s.kind == kFwStepKey) {
    if (s.value == kFwKeyEsc) SendControl(window, cancelId, kFwNotifyClicked);
    else {
      WindowEvent e{};
      e.code = kEvKey;
      e.param1 = static_cast<std::uintptr_t>(s.value);
      DispatchWindowEvent(window, &e);
    }
    return kFwFaultNone;
  }
  if (s.kind == kFwStepIdle) return kFwFaultNone;
  FwObject ctl = s.id ? GetDlgCtl(window, s.id) : 0;
  if (!ctl) return kFwFaultNoControl;
  if (!IsWinVisible(ctl)) return kFwFaultHidden;
  if (!IsWinEnabled(ctl)) return kFwFaultDisabled;
  const int type = GetWinType(ctl);
  switch (s.kind) {
    case kFwStepCommand:
      if (type != kFwCtlButton && type != kFwCtlCheckBox && type != kFwCtlRadio) return kFwFaultNotButton;
      if (type == kFwCtlCheckBox) SetCtlChecked(ctl, IsCtlChecked(ctl) ? 0 : 1);
      if (type == kFwCtlRadio) CheckRadioButton(ctl);
      SendControl(window, s.id, kFwNotifyClicked);
      return kFwFaultNone;
    case kFwStepText:
      SetWinText(ctl, s.text.c_str());
      SendControl(window, s.id, kFwNotifyChange);
      return kFwFaultNone;
    case kFwStepNotify:
      // A double click in the point list (the window's one notification of its own kind).
      SendControl(window, s.id, s.value);
      return kFwFaultNone;
    case kFwStepSelect:
      if (type != kFwCtlListBox && type != kFwCtlComboBox) return kFwFaultNoValue;
      if (s.value < 0 || s.value >= CountListItems(ctl)) return kFwFaultNoItem;
      SelectItem(window, ctl, s.id, s.value);
      return kFwFaultNone;
    case kFwStepValue:
      switch (type) {
        case kFwCtlEdit:
          SetWinText(ctl, s.text.c_str());
          SendControl(window, s.id, kFwNotifyChange);
          return kFwFaultNone;
        case kFwCtlCheckBox: case kFwCtlRadio: {
          const bool on = SameLetters(s.text.c_str(), "on", 3) && s.text.size() == 2;
          const bool off = s.text.size() == 3 && SameLetters(s.text.c_str(), "off", 3);
          if ((!on && !off) || (off && type == kFwCtlRadio)) return kFwFaultBadValue;
          if (type == kFwCtlRadio) CheckRadioButton(ctl);
          else SetCtlChecked(ctl, on ? 1 : 0);
          SendControl(window, s.id, kFwNotifyClicked);
          return kFwFaultNone;
        }
        case kFwCtlListBox: case kFwCtlComboBox: {
          int fault = kFwFaultNone;
          const int index = FindItem(ctl, s.text, &fault);
          if (index < 0) return fault;
          SelectItem(window, ctl, s.id, index);
          return kFwFaultNone;
        }
        case kFwCtlTrackBar: {
          // A slider taken to a position, as its thumb dragged there.
          char *end = nullptr;
          const long position = std::strtol(s.text.c_str(), &end, 10);
          int low = 0, high = 0;
          GetCtlRange(ctl, &low, &high);
          if (s.text.empty() || *end || position < low || position > high) return kFwFaultBadValue;
          SetCtlPos(ctl, static_cast<int>(position));
          SendControl(window, s.id, 5);
          return kFwFaultNone;
        }
        default: return kFwFaultNoValue;
      }
    default: return kFwFaultNoValue;
  }
}

}  // namespace

int WorkImageWindowAnswers(FwObject window, unsigned templateId, int cancelId) {
  if (!Alive(window)) return 0;
  const FwScriptHooks hooks = GetFwScriptHooks();
  FwDialogScript script;
  const int given = hooks.source ? hooks.source(window, templateId, &script) : kFwScriptNone;
  if (given == kFwScriptGiven) {
    for (std::size_t i = 0; i < script.steps.size() && Alive(window); ++i) {
      const int fault = ApplyStep(window, script.steps[i], cancelId);
      if (fault == kFwFaultNone) continue;
      if (hooks.fault) hooks.fault(window, i, fault);
      if (Alive(window)) CancelForRun(window, cancelId);
      return 1;
    }
    if (!Alive(window)) return 1;
    if (hooks.cancelled) hooks.cancelled(window, 1);
  } else if (given == kFwScriptNone && FwDisplay()) {
    // On the desktop: the user works the window until it is closed (or the run ends).
    while (Alive(window) && !IsFwTerminationRaised()) {
      ProcessPendingEvents();
      if (!Alive(window)) break;
      if (const CvdOps *display = FwDisplay()) display->wait(nullptr, nullptr, nullptr, 0, 250);
      else break;
    }
  } else if (given == kFwScriptNone && hooks.cancelled) {
    hooks.cancelled(window, 0);
  }
  if (Alive(window)) CancelForRun(window, cancelId);
  return given == kFwScriptGiven ? 1 : 0;
}

int IsImageWindowCancelledByRun() { return g_runCancelling ? 1 : 0; }

int IsImageToolWindow(FwObject window) {
  if (!Alive(window)) return 0;
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  for (const auto &w : kImageToolWindows)
    if (w.type == type) return w.templateId;
  return 0;
}

int DeliverImageWindowStep(FwObject window, const FwScriptStep &step) {
  if (!Alive(window)) return kFwFaultNoControl;
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  for (const auto &w : kImageToolWindows)
    if (w.type == type) return ApplyStep(window, step, w.cancelId);
  return kFwFaultNoControl;
}

}  // namespace cv
