// The dialog runner: RunDialog, the common procedure that finds each dialog's own
// procedure through the stack of saved contexts, the open and close steps that keep the
// modal depth, the activation wait and keyboard handling for dialog-like windows.
#include "dialogs/dialog_runner.h"

#include <cstdio>
#include <unordered_map>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_list_input.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "foundation/linked_list.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "dialogs/progress_meter.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_input.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// One saved context: the dialog that was current when a nested one started.
struct DialogSaveNode {
  DialogSaveNode *next;
  FwObject dialog;
  DialogProc proc;
  unsigned dialogId;
};

struct RunnerState {
  FwObject currentWindow = 0;
  DialogProc currentProc = nullptr;
  unsigned currentId = 0;
  LinkedList saved{nullptr, nullptr};
  int modalDepth = 0;
  bool hintShown = false;  // the status bar shows the dialogs' help hint
  bool activationWait = false;
  DialogShellHooks hooks;
  // The modal dialogs of templates open now, each with the last command it heard (how it
  // was left); the template dialog RunDialog is about to open.
  std::unordered_map<FwObject, int> lastCommands;
  bool openingTemplate = false;
  // How the last modal dialog ended (1 accepted, 0 cancelled) and how many have ended.
  int lastOutcome = -1;
  std::uint32_t outcomes = 0;
};

RunnerState &Runner() {
  static RunnerState *s = new RunnerState;
  return *s;
}

void SaveCurrentContext() {
  auto &st = Runner();
  if (!st.currentWindow) return;
  DialogSaveNode *node = nullptr;
  // Without a node the dialog still runs; the enclosing context is then lost.
  if (!falloc2(sizeof(DialogSaveNode), &node, nullptr)) return;
  node->dialog = st.currentWindow;
  node->proc = st.currentProc;
  node->dialogId = st.currentId;
  ListAdd(&st.saved, &node, 0);
}

DialogSaveNode *FindSaved(FwObject dialog) {
  for (ListNode *n = Runner().saved.first; n; n = n->next) {
    auto *node = reinterpret_cast<DialogSaveNode *>(n);
    if (node->dialog == dialog) return node;
  }
  return nullptr;
}

void ShowStatusText(unsigned id) {
  auto &h = Runner().hooks;
  if (id == kMsgDialogStatusText) Runner().hintShown = true;
  if (h.setStatusBarText) h.setStatusBarText(LoadResString(id));
}

void ApplyAlterations(FwObject dialog, unsigned id, int opening) {
  auto &h = Runner().hooks;
  if (h.applyAlterControlChanges) h.applyAlterControlChanges(dialog, id, opening);
}

// The active window is the frame or one of its descendants, and no other application
// is in front.
bool FrameIsActive() {
  return GetWinAttr(kFwApplication, kFwAttrInactive) == 0;
}

// Tab order of a window: its enabled, visible controls in creation order.
FwObject NextTabStop(FwObject window, FwObject from, int step) {
  std::vector<FwObject> stops;
  for (FwObject c : GetWinControls(window))
    if (IsWinEnabled(c) && IsWinVisible(c)) stops.push_back(c);
  if (stops.empty()) return 0;
  int at = -1;
  for (std::size_t i = 0; i < stops.size(); ++i)
    if (stops[i] == from) at = static_cast<int>(i);
  int n = static_cast<int>(stops.size());
  if (at < 0) return stops[step > 0 ? 0 : n - 1];
  return stops[(at + step + n) % n];
}

}  // namespace

void SetDialogShellHooks(const DialogShellHooks &hooks) { Runner().hooks = hooks; }
const DialogShellHooks &GetDialogShellHooks() { return Runner().hooks; }

// ---- Running ------------------------------------------------------------------------------------

std::intptr_t RunDialog(int kind, unsigned dialogId, unsigned style, DialogProc proc,
                        void *parameter) {
  auto &st = Runner();
  if (IsUserInterfaceSuppressed()) {
    PostError(4, kMsgDialogsSuppressed, nullptr, nullptr);
    return 0;
  }
  FwDialogTemplate probe;
  if (!LoadDialogTemplate(dialogId, &probe)) {
    char id[16];
    std::snprintf(id, sizeof id, "%u", dialogId);
    PostError(4, kMsgDialogTemplateMissing, id, nullptr);
    return 0;
  }
  SaveCurrentContext();
  st.currentProc = proc;
  st.currentId = dialogId;
  st.currentWindow = 0;
  if (!IsHelpUnavailable() && dialogId != 0 && dialogId != kProgressDialogId)
    ShowStatusText(kMsgDialogStatusText);
  probe.kind = kind;
  st.openingTemplate = true;
  const std::intptr_t result = OpenDefinitionDialog(&probe, style, DialogCommonProc, parameter);
  st.openingTemplate = false;
  return result;
}

std::intptr_t RunDialogFromDefinition(const FwDialogTemplate *definition, unsigned style,
                                      DialogProc proc, void *parameter) {
  if (IsUserInterfaceSuppressed()) {
    PostError(4, kMsgDialogsSuppressed, nullptr, nullptr);
    return 0;
  }
  if (!definition) return 0;
  SaveCurrentContext();
  Runner().currentProc = proc;
  // A program's own dialog: its Dialog statement tells the program how it ended.
  Runner().openingTemplate = false;
  return OpenDefinitionDialog(definition, style, DialogCommonProc, parameter);
}

namespace {

// The button of a dialog that the left button went down on, until it comes up.
struct ButtonPress {
  FwObject dialog = 0;
  int id = 0;
};

ButtonPress &Pressed() {
  static ButtonPress p;
  return p;
}

// The shown control of the dialog under a point of its client area (the last made on top),
// with the point made the control's own.
FwObject ControlUnder(FwObject dialog, int *x, int *y) {
  FwObject found = 0;
  int at[2] = {0, 0};
  for (FwObject c : GetWinControls(dialog)) {
    if (!IsWinVisible(c)) continue;
    int r[4];
    GetWinOuterRect(c, r);
    if (*x >= r[0] && *x < r[2] && *y >= r[1] && *y < r[3]) {
      found = c;
      at[0] = r[0];
      at[1] = r[1];
    }
  }
  if (found) {
    *x -= at[0];
    *y -= at[1];
  }
  return found;
}

bool IsClickable(FwObject control) {
  const int kind = GetWinType(control);
  return kind == kFwCtlButton || kind == kFwCtlCheckBox || kind == kFwCtlRadio;
}

// The left button pressed or released over a dialog's button, check box or radio button
// that has no procedure of its own (pointer input not from the display's widgets): the
// control works as its class does. A style sample or picker drawn on a button takes the
// press and release as the desktop's drawn buttons do; any other such control acts on a
// release inside the control the press went down on. Answers whether it was such a click.
bool ClickOnButton(FwObject dialog, const FwEvent *event) {
  if ((event->param >> kFwInputButtonShift & 3) != 0) return false;
  int x = event->a, y = event->b;
  const FwObject control = ControlUnder(dialog, &x, &y);
  ButtonPress &pressed = Pressed();
  if (event->code == kFwEventMousePress || event->code == kFwEventDoubleClick) {
    pressed = ButtonPress{};
    if (!control || !IsClickable(control) || !IsWinEnabled(control)) return false;
    const int id = GetDlgCtlId(control);
    pressed = ButtonPress{dialog, id};
    if (FindBitmapButton(dialog, id)) PressBitmapButton(dialog, id, event->code == kFwEventDoubleClick ? 1 : 0);
    return true;
  }
  if (event->code != kFwEventMouseRelease || pressed.dialog != dialog || !pressed.id) return false;
  const int id = pressed.id;
  pressed = ButtonPress{};
  if (FindBitmapButton(dialog, id)) {
    int r[4];
    GetWinOuterRect(GetDlgCtl(dialog, id), r);
    ReleaseBitmapButtonPress(dialog, id, event->a - r[0], event->b - r[1]);
    return true;
  }
  if (!control || GetDlgCtlId(control) != id || !IsWinEnabled(control)) return true;
  // The press turns a check box over and checks a radio button, as on the desktop.
  DeliverFwDialogStep(dialog, FwPress(id));
  return true;
}

}  // namespace

bool DeliverDialogButtonClick(FwObject dialog, const FwEvent *event) {
  if (!dialog || !event) return false;
  const int code = event->code;
  return (code == kFwEventMousePress || code == kFwEventDoubleClick || code == kFwEventMouseRelease) &&
         ClickOnButton(dialog, event);
}

int DialogCommonProc(FwObject dialog, FwEvent *event) {
  auto &st = Runner();
  int arrived = event->code;
  if ((arrived == kFwEventMousePress || arrived == kFwEventDoubleClick || arrived == kFwEventMouseRelease) &&
      ClickOnButton(dialog, event))
    return 0;
  // F1 in a dialog is help for the dialog (the help hook takes the key).
  if (arrived == kFwEventKey && event->param == kFwKeyF1 && event->a == 0 &&
      IsHelpHookInstalled()) {
    ShowHelpById(1, st.currentId);
    return 0;
  }
  // A click on a list's item and the keys of the list with the focus choose its items.
  if (DeliverDialogListInput(dialog, event)) return 0;
  FwEvent local{kFwEventCommand, 2, kFwNotifyClicked, 0};
  FwEvent *pass = arrived == kFwEventClose ? &local : event;

  DialogProc proc = nullptr;
  if (arrived == kFwEventCreate) {
    proc = st.currentProc;
    st.currentWindow = dialog;
  } else if (dialog == st.currentWindow) {
    proc = st.currentProc;
  } else if (DialogSaveNode *node = FindSaved(dialog)) {
    proc = node->proc;
  }
  if (arrived == kFwEventCreate && st.openingTemplate && GetWinType(dialog) == kFwKindModalDialog) {
    st.openingTemplate = false;
    st.lastCommands[dialog] = 0;
  }
  if (pass->code == kFwEventCommand) {
    auto it = st.lastCommands.find(dialog);
    if (it != st.lastCommands.end()) it->second = static_cast<int>(pass->param);
  }
  int result = proc ? proc(dialog, pass) : 0;

  switch (arrived) {
    case kFwEventCreate:
      ApplyAlterations(dialog, st.currentId, 1);
      break;
    case kFwEventCommand:
      ApplyAlterations(dialog, st.currentId, 0);
      break;
    case kFwEventDestroyed:
      ForgetDialogListInput(dialog);
      if (auto it = st.lastCommands.find(dialog); it != st.lastCommands.end()) {
        // Cancel, Esc and the close box all arrive as command 2; any other way out of
        // the dialog was the user's going on with it.
        NoteDialogOutcome(it->second == kFwCancel ? 0 : 1);
        st.lastCommands.erase(it);
      }
      if (dialog == st.currentWindow) {
        DialogSaveNode *head = nullptr;
        if (ListIsEmpty(&st.saved)) {
          st.currentWindow = 0;
          st.currentProc = nullptr;
          st.currentId = 0;
        } else if (ListRemoveEnd(&st.saved, &head, 0) && head) {
          st.currentWindow = head->dialog;
          st.currentProc = head->proc;
          st.currentId = head->dialogId;
          ffree2(&head);
        }
      } else if (DialogSaveNode *node = FindSaved(dialog)) {
        ListRemove(&st.saved, &node);
        ffree2(&node);
      }
      break;
    default:
      break;
  }
  return result;
}

void CloseDialogWindow(FwObject dialog) { CloseFwWindow(dialog); }

void ApplyCommonDialogAlterations(FwObject dialog, unsigned dialogId, int initial) {
  auto &h = Runner().hooks;
  if (h.applyCommonDialogChanges && IsFwDialog(dialog))
    h.applyCommonDialogChanges(dialog, dialogId, initial);
}

unsigned GetCurrentDialogId() { return Runner().currentId; }
FwObject GetCurrentDialogWindow() { return Runner().currentWindow; }

std::int16_t IsOrdinaryDialogRunning() {
  unsigned id = Runner().currentId;
  return id != 0 && id != kProgressDialogId && !IsHelpUnavailable() ? 1 : 0;
}

std::uint32_t CancelCurrentDialog() {
  FwObject dialog = Runner().currentWindow;
  if (!dialog || GetWinType(dialog) != kFwKindModalDialog) return 0;
  FwEvent e{kFwEventCommand, 2, 0, 0};
  DialogCommonProc(dialog, &e);
  return 1;
}

int GetModalDepth() { return Runner().modalDepth; }

void NoteDialogOutcome(int accepted) {
  Runner().lastOutcome = accepted ? 1 : 0;
  ++Runner().outcomes;
}

std::uint32_t DialogOutcomeMark() { return Runner().outcomes; }

int DialogOutcomeSince(std::uint32_t mark) {
  return Runner().outcomes == mark ? -1 : Runner().lastOutcome;
}
int GetSavedDialogCount() { return ListCount(&Runner().saved); }

// ---- Open and close steps -----------------------------------------------------------------------

void OnDialogOpened(FwObject dialog, int modal) {
  auto &st = Runner();
  bool closing = st.hooks.isShellClosing && st.hooks.isShellClosing();
  if (!closing && GetWinAttr(kFwApplication, kFwAttrHostWindow) == 0) {
    FwObject frame = GetWinAttr(kFwApplication, kFwAttrFrame);
    if (frame && FwObjectExists(frame) && IsWinVisible(frame) &&
        (GetWinAttr(frame, kFwAttrMinimised) || !FrameIsActive())) {
      bool enabledForWait = false;
      if (!IsWinEnabled(frame)) {
        EnableWin(frame, 1);
        enabledForWait = true;
      }
      if (!IsProgressMeterRunning()) WaitForAppActivation();
      if (enabledForWait && FwObjectExists(frame)) EnableWin(frame, 0);
    }
  }
  if (dialog) CenterWindowOver(dialog, GetWinParent(dialog));
  if (st.hooks.removeSplash) st.hooks.removeSplash();
  if (modal) {
    ++st.modalDepth;
    if (st.hooks.bindDigitizerToWindow) st.hooks.bindDigitizerToWindow(0);
  }
}

void ReleaseDialogControls(FwObject dialog, int modal) {
  auto &st = Runner();
  GetFwAsyncKeyPressed(27);  // forget an Esc pressed while the dialog was up
  if (dialog) {
    ReleaseDialogBitmapButtons(dialog);
    UnregisterDialogCombos(dialog);
  }
  if (modal && st.modalDepth > 0 && --st.modalDepth == 0) {
    // The help hint of the dialogs goes with the last of them.
    if (st.hintShown && st.hooks.setStatusBarText) st.hooks.setStatusBarText("");
    st.hintShown = false;
    if (st.hooks.paintStatusBar) st.hooks.paintStatusBar();
    if (st.hooks.bindDigitizerToWindow)
      st.hooks.bindDigitizerToWindow(st.hooks.getFrontWindow ? st.hooks.getFrontWindow() : 0);
  }
}

void InitDialogCommon(FwObject window, int modal) {
  OnDialogOpened(window, modal);
  // The three-dimensional look of controls has no counterpart without a display.
  if (!IsHelpUnavailable()) ShowStatusText(kMsgDialogStatusText);
}

void ExitDialogCommon(FwObject window, int modal) { ReleaseDialogControls(window, modal); }

void WaitForAppActivation() {
  auto &st = Runner();
  st.activationWait = true;
  // Headless, only events already posted can bring the application to the front; with
  // none left there is nothing to wait for.
  for (int round = 0; st.activationWait && round < 1000000; ++round) {
    if (!HasPendingFwEvents()) break;
    ProcessPendingEvents();
    if (IsFwQuitRequested()) {
      FwObject frame = GetWinAttr(kFwApplication, kFwAttrFrame);
      if (frame) EnableWin(frame, 1);
      break;
    }
  }
  st.activationWait = false;
}

bool IsWaitingForActivation() { return Runner().activationWait; }

void OnAppActivated() {
  SetWinAttr(kFwApplication, kFwAttrInactive, 0);
  FwObject frame = GetWinAttr(kFwApplication, kFwAttrFrame);
  if (frame && !GetWinAttr(frame, kFwAttrMinimised)) Runner().activationWait = false;
}

std::int16_t HandleDialogKeys(FwObject window, FwEvent *event, unsigned helpId, int cancelId,
                              int groupArrows) {
  if (!event) return 0;
  if (event->code == kFwEventKey && GetFwFocus()) {
    FwObject focus = GetFwFocus();
    FwObject next = 0;
    switch (event->param) {
      case kFwKeyTab:
        next = NextTabStop(window, focus, -1);
        break;
      case kFwKeyShiftTab:
        next = NextTabStop(window, focus, 1);
        break;
      case kFwKeyUp:
      case kFwKeyLeft:
        if (groupArrows) next = NextTabStop(window, focus, -1);
        break;
      case kFwKeyDown:
      case kFwKeyRight:
        if (groupArrows) next = NextTabStop(window, focus, 1);
        break;
      case kFwKeyF1:
      case 331:
        ShowHelpById(1, helpId);
        return 1;
      default:
        break;
    }
    if (next) {
      SetFwFocus(next);
      return 1;
    }
  }
  if (event->code == kFwEventMenuCommand && event->a) {
    std::int32_t command = *reinterpret_cast<const std::int32_t *>(event->a);
    if (command == kCommandHelpTopic || command == kCommandHelpMode) {
      ShowHelpById(1, helpId);
      return 1;
    }
  }
  if ((event->code == kFwEventKey && event->param == kFwKeyEsc) ||
      event->code == kFwEventClose) {
    event->code = kFwEventCommand;
    event->param = static_cast<std::int16_t>(cancelId);
    event->a = 0;
    event->b = 0;
  }
  return 0;
}

}  // namespace cv
