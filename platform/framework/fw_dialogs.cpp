// The framework's dialogs: templates, opening, the modal loop with scripted input and
// the idle hook, closing, and the keyboard state the loops and the break polls share.
#include "platform/framework/fw_dialogs.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <sstream>

#include "platform/framework/fw_controls_internal.h"
#include "platform/resources/resources.h"

namespace cv {

namespace {

struct DialogRecord {
  unsigned templateId = 0;
  int kind = 8;
  bool closing = false;
  int result = 1;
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
};

DialogState &Dlg() {
  static DialogState *s = new DialogState;
  return *s;
}

// Keys pressed while work runs. Atomic and lock-free: the interrupt arrives in a signal
// handler.
std::atomic<int> g_escPressed{0};
std::atomic<int> g_cancelPressed{0};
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
    {"default", kFwStyleDefault},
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

void ApplyStep(FwObject dialog, const FwScriptStep &s) {
  FwObject ctl = s.id ? GetDlgCtl(dialog, s.id) : 0;
  switch (s.kind) {
    case kFwStepCommand:
      SendToDialog(dialog, kFwEventCommand, s.id, kFwNotifyClicked);
      break;
    case kFwStepText:
      if (ctl) SetWinText(ctl, s.text.c_str());
      SendToDialog(dialog, kFwEventCommand, s.id, kFwNotifyChange, s.flag);
      break;
    case kFwStepCheck:
      if (ctl) SetCtlChecked(ctl, s.value);
      SendToDialog(dialog, kFwEventCommand, s.id, kFwNotifyClicked);
      break;
    case kFwStepSelect:
      // A click: in a list of several selections too, the item alone is selected.
      if (ctl) {
        SetListSel(ctl, -1, 0);
        SetListSel(ctl, s.value, 1);
      }
      NoteComboSelChange(s.id);
      SendToDialog(dialog, kFwEventCommand, s.id, kFwNotifySelChange);
      break;
    case kFwStepKey: {
      FwObject target = GetFwFocus() ? GetFwFocus() : dialog;
      if (Dlg().keyFilter && Dlg().keyFilter(target, s.value, s.flag)) break;
      if (s.value == kFwKeyEsc) SendToDialog(dialog, kFwEventCommand, 2, kFwNotifyClicked);
      else SendToDialog(dialog, kFwEventKey, s.value, s.flag);
      break;
    }
    case kFwStepNotify:
      if (s.value == kFwNotifySelChange) NoteComboSelChange(s.id);
      SendToDialog(dialog, kFwEventCommand, s.id, s.value, s.flag);
      break;
    case kFwStepPick:
      if (Dlg().pick) Dlg().pick(dialog, s.id, s.value);
      break;
    default:
      break;
  }
}

int RunModalLoop(FwObject dialog, const FwDialogScript *script) {
  auto &st = Dlg();
  st.modalStack.push_back(dialog);
  std::size_t step = 0;
  int idleLeft = 0;
  int closeRequests = 0;
  int result = 1;
  while (DialogAlive(dialog)) {
    ProcessPendingEvents();
    if (!DialogAlive(dialog)) break;
    if (idleLeft > 0) {
      --idleLeft;
      if (!RunIdle(dialog)) idleLeft = 0;
      continue;
    }
    if (script && step < script->steps.size()) {
      const FwScriptStep &s = script->steps[step++];
      if (s.kind == kFwStepIdle) idleLeft = s.value;
      else ApplyStep(dialog, s);
      continue;
    }
    if (RunIdle(dialog)) continue;
    // Nothing more can happen: the user closes the dialog.
    if (closeRequests++ == 0) {
      st.dialogs[dialog].result = 2;
      SendToDialog(dialog, kFwEventClose, 0);
      continue;
    }
    // The procedure kept the dialog open: end it anyway rather than wait for ever.
    EndFwDialog(dialog, 2);
  }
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
  st.dialogs[dialog] = rec;
  SetWinData(dialog, parameter);
  SetWinAttr(dialog, kFwAttrEventProc, reinterpret_cast<std::intptr_t>(hook));
  SetWinAttr(dialog, kFwAttrEnabled, 1);
  SetWinAttr(dialog, kFwAttrVisible, 1);
  MoveWin(dialog, t.rect[0], t.rect[1], t.rect[2], t.rect[3]);
  SetWinText(dialog, t.title.c_str());
  for (const FwControlDef &def : t.controls) CreateCtlFromDef(dialog, &def);

  bool modal = kind != 9;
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
  if (!modal) return DialogAlive(dialog) ? dialog : 0;
  return RunModalLoop(dialog, scripted ? &script : nullptr);
}

}  // namespace

// ---- Templates ------------------------------------------------------------------------------

int ControlClassFromWord(const char *word) {
  if (!word) return 0;
  for (const auto &w : kClassWords)
    if (std::strcmp(w.word, word) == 0) return w.cls;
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

void PostFwIdleNotice(FwObject dialog) {
  PostWinEvent(dialog, FwEvent{kFwEventEnterIdle, 0, 0, 0});
}

int RunFwIdleNotice(FwObject dialog) { return RunIdle(dialog); }

// ---- Scripts ----------------------------------------------------------------------------------

void PushScriptedDialog(const FwDialogScript &script) { Dlg().scripts.push_back(script); }
void ClearScriptedDialogs() { Dlg().scripts.clear(); }
std::size_t ScriptedDialogsLeft() { return Dlg().scripts.size(); }

FwScriptStep FwPress(int id) { return FwScriptStep{kFwStepCommand, id, 0, {}, 0}; }
FwScriptStep FwType(int id, const std::string &text, int flag) {
  return FwScriptStep{kFwStepText, id, 0, text, flag};
}
FwScriptStep FwCheck(int id, int state) { return FwScriptStep{kFwStepCheck, id, state, {}, 0}; }
FwScriptStep FwSelect(int id, int index) {
  return FwScriptStep{kFwStepSelect, id, index, {}, 0};
}
FwScriptStep FwKey(int code, int modifiers) {
  return FwScriptStep{kFwStepKey, 0, code, {}, modifiers};
}
FwScriptStep FwNotify(int id, int code, int flag) {
  return FwScriptStep{kFwStepNotify, id, code, {}, flag};
}
FwScriptStep FwPick(int id, int index) { return FwScriptStep{kFwStepPick, id, index, {}, 0}; }
FwScriptStep FwIdle(int rounds) { return FwScriptStep{kFwStepIdle, 0, rounds, {}, 0}; }

void SetFwPickHook(FwPickHook hook) { Dlg().pick = hook; }
void SetFwKeyFilter(FwKeyFilter filter) { Dlg().keyFilter = filter; }

// ---- Keys ---------------------------------------------------------------------------------------

int GetFwAsyncKeyPressed(int virtualKey) {
  if (virtualKey == 27) return g_escPressed.exchange(0) ? 1 : 0;
  if (virtualKey == 3) return g_cancelPressed.exchange(0) ? 1 : 0;
  return 0;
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
  SendToDialog(dialog, kFwEventCommand, 2, kFwNotifyClicked);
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
