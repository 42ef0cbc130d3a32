// The framework's dialogs: templates, opening, the modal loop with scripted input and
// the idle hook, closing, and the keyboard state the loops and the break polls share.
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_key_state.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>

#include "platform/framework/fw_controls_internal.h"
#include "platform/framework/fw_window_services.h"
#include "platform/resources/resources.h"

namespace cv {

namespace {

struct DialogRecord {
  unsigned templateId = 0;
  int kind = 8;
  bool closing = false;
  int result = 1;
  int scriptStepsLeft = -1;   // steps of its script not yet taken; -1 without a script
  bool shown = false;         // on the display, worked by its user
  bool dialogUnits = false;
  unsigned long order = 0;    // when it was opened
  std::map<int, int> answerNumbers;  // an answer's control number -> control id
};

struct DialogState {
  std::map<FwObject, DialogRecord> dialogs;
  std::deque<FwDialogScript> scripts;
  std::vector<FwObject> modalStack;
  FwDialogObserver opened = nullptr;
  FwDialogObserver closing = nullptr;
  FwIdleHook idle = nullptr;
  FwPickHook pick = nullptr;
  FwKeyFilter keyFilter = nullptr;
  FwDeviceHook device = nullptr;
  FwScriptHooks scriptHooks;
  FwDialogDisplay display;
  unsigned long openedCount = 0;
};

DialogState &Dlg() {
  static DialogState *s = new DialogState;
  return *s;
}

// Keys pressed while work runs. Atomic and lock-free: the interrupt arrives in a signal
// handler.
std::atomic<int> g_escPressed{0};
std::atomic<int> g_cancelPressed{0};
std::atomic<unsigned char> g_keyHeld[256];
std::atomic<int> g_escQueued{0};

const struct {
  const char *word;
  int cls;
} kClassWords[] = {
    {"static", kFwCtlStatic},   {"button", kFwCtlButton},      {"check", kFwCtlCheckBox},
    {"radio", kFwCtlRadio},     {"edit", kFwCtlEdit},          {"combo", kFwCtlComboBox},
    {"list", kFwCtlListBox},    {"listview", kFwCtlListView},  {"tree", kFwCtlTreeView},
    {"track", kFwCtlTrackBar},  {"spin", kFwCtlUpDown},        {"tab", kFwCtlTab},
    {"group", kFwCtlGroup},     {"bitmap", kFwCtlBitmap},      {"rich", kFwCtlRichEdit},
    {"child", kFwCtlChild},     {"popup", kFwCtlPopupMenuButton},
};

const struct {
  const char *word;
  unsigned bit;
} kStyleWords[] = {
    {"hidden", kFwStyleHidden},   {"disabled", kFwStyleDisabled},
    {"multi", kFwStyleMultiSelect}, {"sorted", kFwStyleSorted},
    {"default", kFwStyleDefault}, {"group", kFwStyleGroup},
    {"password", kFwStylePassword}, {"multiline", kFwStyleMultiLine},
    {"readonly", kFwStyleReadOnly}, {"number", kFwStyleNumber},
    {"droplist", kFwStyleDropList}, {"alert", kFwStyleAlert},
};

int SendToDialog(FwObject dialog, std::int16_t code, int param, std::intptr_t a = 0,
                 std::intptr_t b = 0) {
  FwEvent e{code, static_cast<std::int16_t>(param), a, b};
  return SendWinEvent(dialog, &e);
}

bool DialogAlive(FwObject dialog) {
  auto &d = Dlg().dialogs;
  auto it = d.find(dialog);
  return it != d.end() && !it->second.closing && FwObjectExists(dialog);
}

int RunIdle(FwObject dialog) {
  FwIdleHook hook = Dlg().idle;
  return hook ? hook(dialog) : 0;
}

// A user can only work a control that is there, enabled and shown.
int UsableControlFault(FwObject ctl) {
  if (!ctl) return kFwFaultNoControl;
  if (!IsWinEnabled(ctl)) return kFwFaultDisabled;
  if (!IsWinVisible(ctl)) return kFwFaultHidden;
  return kFwFaultNone;
}

// What a user can click as a button: push buttons, check boxes and radio buttons, the
// bitmap buttons (style samples) and popup-menu buttons.
bool IsPressable(int controlClass) {
  return controlClass == kFwCtlButton || controlClass == kFwCtlCheckBox || controlClass == kFwCtlRadio ||
         controlClass == kFwCtlBitmap || controlClass == kFwCtlPopupMenuButton;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool SameLetters(const std::string &a, const std::string &b, std::size_t count) {
  if (a.size() < count || b.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::string ListItemText(FwObject list, int index) {
  std::string text(4096, '\0');
  int n = GetListItemText(list, index, text.data(), static_cast<int>(text.size()));
  text.resize(n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), text.size() - 1) : 0);
  return text;
}

// The item a typed value names: the one whose text it is (exactly, then letter case
// aside), else the only one it begins. -1 with the fault when there is none or several.
int FindListItem(FwObject list, const std::string &value, int *fault) {
  const int count = CountListItems(list);
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back(ListItemText(list, i));
  for (int i = 0; i < count; ++i)
    if (items[static_cast<std::size_t>(i)] == value) return i;
  for (int i = 0; i < count; ++i) {
    const std::string &item = items[static_cast<std::size_t>(i)];
    if (item.size() == value.size() && SameLetters(item, value, value.size())) return i;
  }
  int found = -1, matches = 0;
  if (!value.empty())
    for (int i = 0; i < count; ++i)
      if (SameLetters(items[static_cast<std::size_t>(i)], value, value.size()) && matches++ == 0)
        found = i;
  if (matches == 1) return found;
  *fault = matches > 1 ? kFwFaultAmbiguous : kFwFaultNoItem;
  return -1;
}

// "on"/"off" and their synonyms as a check state; -1 for any other word.
int CheckWord(const std::string &value) {
  static const struct {
    const char *word;
    int state;
  } kWords[] = {{"on", 1}, {"off", 0}, {"1", 1}, {"0", 0}, {"yes", 1}, {"no", 0},
                {"true", 1}, {"false", 0}};
  for (const auto &w : kWords) {
    std::string word = w.word;
    if (word.size() == value.size() && SameLetters(word, value, value.size())) return w.state;
  }
  return -1;
}

void SelectItem(FwObject dialog, FwObject ctl, int id, int index) {
  if (HasFwControlProc(ctl)) {
    // As a user: a click opens the control's menu and the item is chosen in it; the
    // control itself tells the dialog.
    SendFwControlMessage(ctl, kFwCtlMsgLButtonDown, 0, 0);
    SendFwControlMessage(ctl, kFwCtlMsgMenuChoice, static_cast<std::uintptr_t>(index), 0);
    return;
  }
  // A click: in a list of several selections too, the item alone is selected.
  if (ctl) {
    SetListSel(ctl, -1, 0);
    SetListSel(ctl, index, 1);
  }
  NoteComboSelChange(id);
  SendToDialog(dialog, kFwEventCommand, id, kFwNotifySelChange);
}

int ApplyValue(FwObject dialog, FwObject ctl, const FwScriptStep &s) {
  switch (GetWinType(ctl)) {
    case kFwCtlEdit:
    case kFwCtlRichEdit:
      SetWinText(ctl, s.text.c_str());
      SelectEditText(ctl, -1, -1);  // the caret after the text given, as typing leaves it
      SendToDialog(dialog, kFwEventCommand, s.id, kFwNotifyChange, 1);
      return kFwFaultNone;
    case kFwCtlCheckBox:
    case kFwCtlRadio: {
      int state = CheckWord(s.text);
      // A radio button is turned off by choosing another of its group.
      if (state < 0 || (state == 0 && GetWinType(ctl) == kFwCtlRadio)) return kFwFaultBadValue;
      // As a click: a radio button takes its group's choice over.
      if (GetWinType(ctl) == kFwCtlRadio) CheckRadioButton(ctl);
      else SetCtlChecked(ctl, state);
      SendToDialog(dialog, kFwEventCommand, s.id, kFwNotifyClicked);
      return kFwFaultNone;
    }
    case kFwCtlListBox:
    case kFwCtlComboBox:
    case kFwCtlPopupMenuControl: {
      int fault = kFwFaultNone;
      int index = FindListItem(ctl, s.text, &fault);
      if (index < 0) return fault;
      SelectItem(dialog, ctl, s.id, index);
      return kFwFaultNone;
    }
    default:
      return kFwFaultNoValue;
  }
}

// Carries out one step. A strict script's step that no user could take is refused
// with its fault before anything reaches the dialog; other scripts keep the lenient
// form (the notification is sent even without the control).
int ApplyStep(FwObject dialog, const FwScriptStep &s, bool strict) {
  FwObject ctl = s.id > 0 ? GetDlgCtl(dialog, s.id) : 0;
  const bool needsControl = s.kind != kFwStepKey && s.kind != kFwStepIdle && s.kind != kFwStepDevice &&
                            !(s.kind == kFwStepInput && s.id <= 0);
  if ((strict || s.kind == kFwStepValue) && needsControl) {
    if (int fault = UsableControlFault(ctl)) return fault;
    if (strict && s.kind == kFwStepSelect && (s.value < 0 || s.value >= CountListItems(ctl)))
      return kFwFaultNoItem;
    if (strict && s.kind == kFwStepCommand && !IsPressable(GetWinType(ctl))) return kFwFaultNotButton;
  }
  switch (s.kind) {
    case kFwStepCommand:
      // A click: a check box turns over and a radio button takes its group's choice
      // before the dialog hears of it, so that its procedure reads the box's new state.
      if (ctl && GetWinType(ctl) == kFwCtlCheckBox) SetCtlChecked(ctl, IsCtlChecked(ctl) ? 0 : 1);
      else if (ctl && GetWinType(ctl) == kFwCtlRadio) CheckRadioButton(ctl);
      SendToDialog(dialog, kFwEventCommand, s.id, kFwNotifyClicked);
      break;
    case kFwStepText:
      if (ctl) SetWinText(ctl, s.text.c_str());
      // Typing leaves an edit's caret after the text typed (what a picker inserts goes there).
      if (ctl && (GetWinType(ctl) == kFwCtlEdit || GetWinType(ctl) == kFwCtlRichEdit)) SelectEditText(ctl, -1, -1);
      SendToDialog(dialog, kFwEventCommand, s.id, kFwNotifyChange, s.flag);
      break;
    case kFwStepCheck:
      if (ctl) SetCtlChecked(ctl, s.value);
      SendToDialog(dialog, kFwEventCommand, s.id, kFwNotifyClicked);
      break;
    case kFwStepSelect:
      SelectItem(dialog, ctl, s.id, s.value);
      break;
    case kFwStepKey:
      // Esc given as a step (an answer's cancel, the display's own Esc) cancels the dialog,
      // a drop-down list's items shown or not.
      if (s.value == kFwKeyEsc) SetFwDroppedList(dialog, 0);
      DeliverFwDialogKey(dialog, s.value, s.flag);
      break;
    case kFwStepNotify:
      if (s.value == kFwNotifySelChange) NoteComboSelChange(s.id);
      SendToDialog(dialog, kFwEventCommand, s.id, s.value, s.flag);
      break;
    case kFwStepPick:
      if (Dlg().pick) Dlg().pick(dialog, s.id, s.value);
      break;
    case kFwStepValue:
      return ApplyValue(dialog, ctl, s);
    case kFwStepDevice:
      if (!Dlg().device || !Dlg().device(dialog, s)) return kFwFaultNoDevice;
      break;
    case kFwStepInput: {
      FwObject target = s.id > 0 ? ctl : s.id == kFwStepDropDown ? GetFwDropDown(dialog) : dialog;
      if (!target) return s.id == kFwStepDropDown ? kFwFaultNoDropDown : kFwFaultNoControl;
      FwInput in = s.input;
      if (s.flag) {
        int r[4] = {0, 0, 0, 0};
        GetWinOuterRect(target, r);
        in.x = (r[2] - r[0]) / 2;
        in.y = (r[3] - r[1]) / 2;
      }
      if (s.value > 0) AdvanceFwClock(static_cast<std::uint32_t>(s.value));
      DeliverFwInput(target, in);
      break;
    }
    default:
      break;
  }
  return kFwFaultNone;
}

}  // namespace

void DeliverFwDialogKey(FwObject dialog, int key, int modifiers) {
  FwObject target = GetFwFocus() ? GetFwFocus() : dialog;
  if (Dlg().keyFilter && Dlg().keyFilter(target, key, modifiers)) return;
  // A drop-down list showing its items takes Esc and Enter: its items close, its choice
  // stays, and the dialog neither cancels nor presses its default button.
  if ((key == kFwKeyEsc || (key == kFwKeyEnter && modifiers == 0)) && GetFwDroppedList(dialog)) {
    SetFwDroppedList(dialog, 0);
    return;
  }
  // The dialog manager makes Esc the Cancel command and Enter a press of the default button
  // (a dialog without one gets Enter as a key).
  if (key == kFwKeyEsc) {
    SendToDialog(dialog, kFwEventCommand, kFwCancel, kFwNotifyClicked);
    return;
  }
  if (key == kFwKeyEnter && modifiers == 0) {
    const FwObject button = FindFwDefaultButton(dialog);
    if (button && IsWinEnabled(button)) {
      SendToDialog(dialog, kFwEventCommand, GetDlgCtlId(button), kFwNotifyClicked);
      return;
    }
  }
  SendToDialog(dialog, kFwEventKey, key, modifiers);
}

void SetFwAnswerControlNumber(FwObject dialog, int number, int id) {
  auto &d = Dlg().dialogs;
  auto it = d.find(dialog);
  if (it == d.end() || number <= kFwCancel || id <= 0) return;
  it->second.answerNumbers[number] = id;
}

int FwAnswerControlId(FwObject dialog, int number) {
  const auto &d = Dlg().dialogs;
  const auto it = d.find(dialog);
  if (it == d.end()) return number;
  const auto found = it->second.answerNumbers.find(number);
  return found == it->second.answerNumbers.end() ? number : found->second;
}

int FwScriptStepsLeft(FwObject dialog) {
  auto &d = Dlg().dialogs;
  auto it = d.find(dialog);
  return it == d.end() ? -1 : it->second.scriptStepsLeft;
}

namespace {

// refused: the script source turned the dialog down, which is cancelled at once.
int RunModalLoop(FwObject dialog, const FwDialogScript *script, bool refused) {
  auto &st = Dlg();
  st.modalStack.push_back(dialog);
  std::size_t step = 0;
  int idleLeft = 0;
  int closeRequests = 0;
  int result = 1;
  // Set when the dialog is to be cancelled without a notice (the reason was told).
  bool abandoned = refused;
  // A dialog on the display is there before any work of its idle moments begins.
  if (st.dialogs[dialog].shown && st.display.poll) st.display.poll(dialog);
  while (DialogAlive(dialog)) {
    ProcessPendingEvents();
    if (!DialogAlive(dialog)) break;
    if (idleLeft > 0) {
      --idleLeft;
      if (!RunIdle(dialog)) idleLeft = 0;
      continue;
    }
    if (script && !abandoned && step < script->steps.size()) {
      const std::size_t index = step++;
      const FwScriptStep &s = script->steps[index];
      st.dialogs[dialog].scriptStepsLeft = static_cast<int>(script->steps.size() - step);
      if (s.kind == kFwStepIdle) {
        idleLeft = s.value;
        continue;
      }
      int fault = ApplyStep(dialog, s, script->strict);
      // The dialog watches the device: its polls see the new input.
      if (s.kind == kFwStepDevice && fault == kFwFaultNone) idleLeft = kFwDeviceIdleRounds;
      if (fault != kFwFaultNone && script->strict) {
        // The rest of the script was meant for a dialog in another state.
        abandoned = true;
        if (st.scriptHooks.fault) st.scriptHooks.fault(dialog, index, fault);
      }
      continue;
    }
    const bool shown = st.dialogs[dialog].shown;
    if (!abandoned && RunIdle(dialog)) {
      // Work runs in the idle moments: the user can still press the dialog's buttons.
      if (shown && st.display.poll) st.display.poll(dialog);
      continue;
    }
    if (shown && !abandoned && st.display.wait) {
      st.display.wait(dialog);
      continue;
    }
    // Nothing more can happen: the user closes the dialog.
    if (closeRequests++ == 0) {
      if (!abandoned && st.scriptHooks.cancelled) st.scriptHooks.cancelled(dialog, script ? 1 : 0);
      if (!DialogAlive(dialog)) break;
      st.dialogs[dialog].result = kFwCancel;
      SendToDialog(dialog, kFwEventClose, 0);
      continue;
    }
    // The procedure kept the dialog open: end it anyway rather than wait for ever.
    EndFwDialog(dialog, kFwCancel);
  }
  // What the script had still to do was meant for a dialog that stayed open.
  if (script && script->strict && !abandoned && step < script->steps.size() && st.scriptHooks.unused)
    st.scriptHooks.unused(dialog, step);
  auto it = st.dialogs.find(dialog);
  if (it != st.dialogs.end()) {
    result = it->second.result;
    st.dialogs.erase(it);
  }
  for (std::size_t i = st.modalStack.size(); i-- > 0;)
    if (st.modalStack[i] == dialog) {
      st.modalStack.erase(st.modalStack.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  return result;
}

std::intptr_t OpenDialog(const FwDialogTemplate &t, int kind, FwEventProc hook, void *parameter) {
  auto &st = Dlg();
  FwObject parent = GetWinAttr(kFwApplication, kFwAttrFrame);
  FwObject dialog = CreateFwObject(kind == 9 ? kFwKindModelessDialog : kFwKindModalDialog,
                                   parent);
  DialogRecord rec;
  rec.templateId = t.id;
  rec.kind = kind;
  rec.order = ++st.openedCount;
  rec.dialogUnits = t.dialogUnits;
  st.dialogs[dialog] = rec;
  SetWinData(dialog, parameter);
  SetWinAttr(dialog, kFwAttrEventProc, reinterpret_cast<std::intptr_t>(hook));
  SetWinAttr(dialog, kFwAttrEnabled, 1);
  SetWinAttr(dialog, kFwAttrVisible, 1);
  MoveWin(dialog, t.rect[0], t.rect[1], t.rect[2], t.rect[3]);
  SetWinText(dialog, t.title.c_str());
  for (const FwControlDef &def : t.controls) CreateCtlFromDef(dialog, &def);

  bool modal = kind != 9;
  // A modal dialog takes the input: whatever held the mouse loses it, as a window that
  // comes to the front takes the capture away.
  if (modal && GetFwMouseCapture()) ReleaseFwMouse();
  FwDialogScript script;
  bool scripted = false;
  if (modal && !st.scripts.empty() &&
      (st.scripts.front().dialogId == 0 || st.scripts.front().dialogId == t.id)) {
    script = st.scripts.front();
    st.scripts.pop_front();
    scripted = true;
  }
  if (st.opened) st.opened(dialog, modal ? 1 : 0);
  if (DialogAlive(dialog)) SendToDialog(dialog, kFwEventCreate, 0);
  if (!modal) {
    if (DialogAlive(dialog) && st.display.show) st.dialogs[dialog].shown = st.display.show(dialog, 0) != 0;
    return DialogAlive(dialog) ? dialog : 0;
  }
  // Answers from outside are asked for once the dialog is made, so that a title its
  // procedure sets on creation is the one they see.
  bool refused = false;
  if (!scripted && st.scriptHooks.source && DialogAlive(dialog)) {
    script = FwDialogScript{};
    int answer = st.scriptHooks.source(dialog, t.id, &script);
    scripted = answer == kFwScriptGiven;
    refused = answer == kFwScriptRefused;
  }
  // Nothing answers it: its user does, on the display.
  if (!scripted && !refused && DialogAlive(dialog) && st.display.show)
    st.dialogs[dialog].shown = st.display.show(dialog, 1) != 0;
  return RunModalLoop(dialog, scripted ? &script : nullptr, refused);
}

}  // namespace

// ---- Templates ------------------------------------------------------------------------------

int ControlClassFromWord(const char *word) {
  if (!word) return 0;
  for (const auto &w : kClassWords)
    if (std::strcmp(w.word, word) == 0) return w.cls;
  // A template may name one of the application's own classes: its lookup answers the
  // class's index ("CVBitmapCtl" 0, "CorvanePopupMenu" 1).
  using Lookup = int (*)(const char *);
  if (auto lookup = reinterpret_cast<Lookup>(GetWinAttr(kFwApplication, kFwAttrOwnControlLookup))) {
    switch (lookup(word)) {
      case 0: return kFwCtlBitmap;
      case 1: return kFwCtlPopupMenuControl;
      default: break;
    }
  }
  return 0;
}

bool LoadDialogTemplate(unsigned dialogId, FwDialogTemplate *out) {
  if (!out) return false;
  *out = FwDialogTemplate{};
  out->id = dialogId;
  const std::vector<std::string> *lines =
      FindResourceBlock(CurrentResourceModule(), "dialog", dialogId);
  if (!lines) return false;
  ParseDialogTemplate(*lines, out);
  return true;
}

void ParseDialogTemplate(const std::vector<std::string> &lines, FwDialogTemplate *out) {
  for (const std::string &line : lines) {
    if (out->controls.size() >= kFwMaxTemplateControls) break;
    std::string head = line, text;
    std::size_t colon = line.find(" : ");
    if (colon != std::string::npos) {
      head = line.substr(0, colon);
      text = line.substr(colon + 3);
    } else if (line.size() >= 2 && line.compare(line.size() - 2, 2, " :") == 0) {
      head = line.substr(0, line.size() - 2);
    }
    std::istringstream in(head);
    std::string word;
    in >> word;
    if (word == "title") {
      std::size_t p = line.find("title");
      std::string rest = line.substr(p + 5);
      std::size_t b = rest.find_first_not_of(' ');
      out->title = b == std::string::npos ? "" : rest.substr(b);
    } else if (word == "rect") {
      int r[4];
      if (in >> r[0] >> r[1] >> r[2] >> r[3]) std::memcpy(out->rect, r, sizeof r);
    } else if (word == "control") {
      FwControlDef def;
      std::string cls;
      if (!(in >> def.id >> cls >> def.rect[0] >> def.rect[1] >> def.rect[2] >> def.rect[3]))
        continue;
      def.controlClass = ControlClassFromWord(cls.c_str());
      if (!def.controlClass) continue;
      std::string style;
      while (in >> style)
        for (const auto &w : kStyleWords)
          if (style == w.word) def.style |= w.bit;
      def.text = text;
      out->controls.push_back(def);
    }
  }
}

// ---- Opening and closing -------------------------------------------------------------------

std::intptr_t OpenTemplateDialog(int kind, unsigned dialogId, unsigned, FwEventProc hook,
                                 void *parameter) {
  FwDialogTemplate t;
  if (!LoadDialogTemplate(dialogId, &t)) return 0;
  return OpenDialog(t, kind, hook, parameter);
}

int WorkModelessDialog(FwObject dialog) {
  auto &st = Dlg();
  if (!DialogAlive(dialog)) return 0;
  const unsigned id = GetFwDialogTemplateId(dialog);
  FwDialogScript script;
  bool scripted = false, refused = false;
  if (!st.scripts.empty() && (st.scripts.front().dialogId == 0 || st.scripts.front().dialogId == id)) {
    script = st.scripts.front();
    st.scripts.pop_front();
    scripted = true;
  } else if (st.scriptHooks.source) {
    const int answer = st.scriptHooks.source(dialog, id, &script);
    scripted = answer == kFwScriptGiven;
    refused = answer == kFwScriptRefused;
  }
  return RunModalLoop(dialog, scripted ? &script : nullptr, refused);
}

std::intptr_t OpenDefinitionDialog(const FwDialogTemplate *definition, unsigned,
                                   FwEventProc hook, void *parameter) {
  if (!definition) return 0;
  return OpenDialog(*definition, definition->kind, hook, parameter);
}

void CloseFwWindow(FwObject window) {
  auto &st = Dlg();
  auto it = st.dialogs.find(window);
  if (it == st.dialogs.end()) {
    if (IsFwControl(window)) DestroyFwControl(window);
    return;
  }
  if (it->second.closing) return;
  it->second.closing = true;
  bool modal = it->second.kind != 9;
  // Pages shown inside this dialog go first.
  std::vector<FwObject> children;
  for (const auto &d : st.dialogs)
    if (d.first != window && GetWinParent(d.first) == window) children.push_back(d.first);
  for (FwObject c : children) CloseFwWindow(c);
  SendToDialog(window, kFwEventDestroyed, 0);
  if (st.closing) st.closing(window, modal ? 1 : 0);
  DestroyDialogControls(window);
  ReleaseWinText(window);
  DestroyFwObject(window);
  // A modal dialog is forgotten by its loop; a modeless one has none.
  if (!modal) st.dialogs.erase(window);
}

void EndFwDialog(FwObject dialog, int result) {
  auto &d = Dlg().dialogs;
  auto it = d.find(dialog);
  if (it == d.end()) return;
  it->second.result = result;
  CloseFwWindow(dialog);
}

bool IsFwDialog(FwObject window) {
  auto &d = Dlg().dialogs;
  auto it = d.find(window);
  return it != d.end() && !it->second.closing;
}

unsigned GetFwDialogTemplateId(FwObject dialog) {
  auto &d = Dlg().dialogs;
  auto it = d.find(dialog);
  return it == d.end() ? 0 : it->second.templateId;
}

FwObject GetInnermostModalDialog() {
  auto &st = Dlg();
  for (std::size_t i = st.modalStack.size(); i-- > 0;)
    if (DialogAlive(st.modalStack[i])) return st.modalStack[i];
  return 0;
}

int GetFwModalLoopDepth() { return static_cast<int>(Dlg().modalStack.size()); }

void SetFwDialogObservers(FwDialogObserver opened, FwDialogObserver closing) {
  Dlg().opened = opened;
  Dlg().closing = closing;
}

void SetFwIdleHook(FwIdleHook hook) { Dlg().idle = hook; }

// ---- The display ---------------------------------------------------------------------------------

void SetFwDialogDisplay(const FwDialogDisplay &display) { Dlg().display = display; }

bool IsFwDialogShown(FwObject dialog) {
  auto &d = Dlg().dialogs;
  auto it = d.find(dialog);
  return it != d.end() && it->second.shown && DialogAlive(dialog);
}

bool IsFwDialogInDialogUnits(FwObject dialog) {
  auto &d = Dlg().dialogs;
  auto it = d.find(dialog);
  return it != d.end() && it->second.dialogUnits;
}

std::vector<FwObject> ListFwShownDialogs() {
  std::vector<std::pair<unsigned long, FwObject>> shown;
  for (const auto &d : Dlg().dialogs)
    if (d.second.shown && DialogAlive(d.first)) shown.emplace_back(d.second.order, d.first);
  std::sort(shown.begin(), shown.end());
  std::vector<FwObject> out;
  for (const auto &s : shown) out.push_back(s.second);
  return out;
}

int DeliverFwDialogStep(FwObject dialog, const FwScriptStep &step) {
  if (!DialogAlive(dialog) || step.kind == kFwStepIdle || step.kind == kFwStepDevice) return kFwFaultNoControl;
  return ApplyStep(dialog, step, true);
}

int DeliverFwListSelection(FwObject dialog, int id, const std::vector<int> &chosen) {
  if (!DialogAlive(dialog)) return kFwFaultNoControl;
  const FwObject list = id > 0 ? GetDlgCtl(dialog, id) : 0;
  if (int fault = UsableControlFault(list)) return fault;
  SetListSel(list, -1, 0);
  for (int index : chosen) SetListSel(list, index, 1);
  SendToDialog(dialog, kFwEventCommand, id, kFwNotifySelChange);
  return kFwFaultNone;
}

void RequestFwDialogClose(FwObject dialog) {
  if (!DialogAlive(dialog)) return;
  Dlg().dialogs[dialog].result = kFwCancel;
  SendToDialog(dialog, kFwEventClose, 0);
  // The dialog manager answers a close box with Cancel.
  if (DialogAlive(dialog)) SendToDialog(dialog, kFwEventCommand, kFwCancel, kFwNotifyClicked);
}

void PostFwIdleNotice(FwObject dialog) {
  PostWinEvent(dialog, FwEvent{kFwEventEnterIdle, 0, 0, 0});
}

int RunFwIdleNotice(FwObject dialog) { return RunIdle(dialog); }

// ---- Scripts ----------------------------------------------------------------------------------

void PushScriptedDialog(const FwDialogScript &script) { Dlg().scripts.push_back(script); }
void ClearScriptedDialogs() { Dlg().scripts.clear(); }
std::size_t ScriptedDialogsLeft() { return Dlg().scripts.size(); }

namespace {
FwScriptStep MakeStep(int kind, int id, int value, const std::string &text, int flag) {
  FwScriptStep s;
  s.kind = kind;
  s.id = id;
  s.value = value;
  s.text = text;
  s.flag = flag;
  return s;
}
}  // namespace

FwScriptStep FwPress(int id) { return MakeStep(kFwStepCommand, id, 0, {}, 0); }
FwScriptStep FwType(int id, const std::string &text, int flag) {
  return MakeStep(kFwStepText, id, 0, text, flag);
}
FwScriptStep FwCheck(int id, int state) { return MakeStep(kFwStepCheck, id, state, {}, 0); }
FwScriptStep FwSelect(int id, int index) {
  return MakeStep(kFwStepSelect, id, index, {}, 0);
}
FwScriptStep FwInputStep(int id, const FwInput &input, bool centre, int advance) {
  FwScriptStep s = MakeStep(kFwStepInput, id, advance, {}, centre ? 1 : 0);
  s.input = input;
  return s;
}
FwScriptStep FwKey(int code, int modifiers) {
  return MakeStep(kFwStepKey, 0, code, {}, modifiers);
}
FwScriptStep FwNotify(int id, int code, int flag) {
  return MakeStep(kFwStepNotify, id, code, {}, flag);
}
FwScriptStep FwPick(int id, int index) { return MakeStep(kFwStepPick, id, index, {}, 0); }
FwScriptStep FwIdle(int rounds) { return MakeStep(kFwStepIdle, 0, rounds, {}, 0); }
FwScriptStep FwValue(int id, const std::string &value) {
  return MakeStep(kFwStepValue, id, 0, value, 0);
}
FwScriptStep FwDevice(int x, int y, int buttons) {
  FwScriptStep s = MakeStep(kFwStepDevice, 0, buttons, {}, 0);
  s.x = x;
  s.y = y;
  return s;
}
void SetFwDeviceHook(FwDeviceHook hook) { Dlg().device = hook; }

void SetFwScriptHooks(const FwScriptHooks &hooks) { Dlg().scriptHooks = hooks; }
FwScriptHooks GetFwScriptHooks() { return Dlg().scriptHooks; }

void SetFwPickHook(FwPickHook hook) { Dlg().pick = hook; }
void SetFwKeyFilter(FwKeyFilter filter) { Dlg().keyFilter = filter; }

// ---- Keys ---------------------------------------------------------------------------------------

int GetFwAsyncKeyPressed(int virtualKey) {
  if (virtualKey == 27) return g_escPressed.exchange(0) ? 1 : 0;
  if (virtualKey == 3) return g_cancelPressed.exchange(0) ? 1 : 0;
  return 0;
}

int GetFwKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return g_keyHeld[virtualKey].load() ? 128 : 0;
}

void SetFwKeyHeld(int virtualKey, int held) {
  if (virtualKey >= 0 && virtualKey <= 255) g_keyHeld[virtualKey].store(held ? 1 : 0);
}

void PressFwKey(int virtualKey) {
  if (virtualKey == 27) {
    g_escPressed.store(1);
    g_escQueued.store(1);
  } else if (virtualKey == 3) {
    g_cancelPressed.store(1);
  }
}

void RaiseFwInterrupt() {
  g_escPressed.store(1);
  g_cancelPressed.store(1);
  g_escQueued.store(1);
}

void DropFwPendingKeys() { g_escQueued.store(0); }

void DeliverFwPendingKeys() {
  FwObject dialog = GetInnermostModalDialog();
  if (!dialog || !g_escQueued.load()) return;
  g_escQueued.store(0);
  // The dialog manager turns Esc into the Cancel command.
  SendToDialog(dialog, kFwEventCommand, kFwCancel, kFwNotifyClicked);
}

void ShutdownFwDialogs() {
  auto &st = Dlg();
  std::vector<FwObject> open;
  for (const auto &d : st.dialogs) open.push_back(d.first);
  st.scripts.clear();
  for (FwObject d : open) {
    auto it = st.dialogs.find(d);
    if (it == st.dialogs.end()) continue;
    DestroyDialogControls(d);
    ReleaseWinText(d);
    DestroyFwObject(d);
  }
  st.dialogs.clear();
  st.modalStack.clear();
  ShutdownFwControls();
  g_escPressed.store(0);
  g_cancelPressed.store(0);
  g_escQueued.store(0);
}

}  // namespace cv
