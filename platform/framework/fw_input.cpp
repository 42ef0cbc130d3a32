// The delivery of pointer and key input (fw_input.h).
#include "platform/framework/fw_input.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/framework/fw_controls_internal.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_key_state.h"
#include "platform/framework/fw_window_services.h"

namespace cv {

namespace {

// The message point: application attributes of our own.
constexpr int kAttrPointerX = 20007;
constexpr int kAttrPointerY = 20008;
// Virtual keys of the modifiers and the mouse buttons.
constexpr int kVkLButton = 1, kVkRButton = 2, kVkMButton = 4, kVkShift = 16, kVkControl = 17, kVkMenu = 18;

FwAcceleratorHook g_accelerators = nullptr;

std::map<FwObject, int> &DroppedLists() {
  static auto *m = new std::map<FwObject, int>;
  return *m;
}

std::map<FwObject, FwObject> &DropDowns() {
  static auto *m = new std::map<FwObject, FwObject>;
  return *m;
}

bool IsPointer(int kind) {
  return kind == kFwInputPress || kind == kFwInputRelease || kind == kFwInputMove ||
         kind == kFwInputDoubleClick || kind == kFwInputWheel;
}

int ButtonVirtualKey(int button) {
  return button == kFwButtonRight ? kVkRButton : button == kFwButtonMiddle ? kVkMButton : kVkLButton;
}

std::intptr_t PackPoint(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                    static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)));
}

// The MK_ bits of the buttons and keys held now.
std::uintptr_t HeldBits(const FwInput &in) {
  std::uintptr_t bits = 0;
  if (GetFwKeyState(kVkLButton) & 128) bits |= kFwMkLButton;
  if (GetFwKeyState(kVkRButton) & 128) bits |= kFwMkRButton;
  if (GetFwKeyState(kVkMButton) & 128) bits |= kFwMkMButton;
  if (in.shift) bits |= kFwMkShift;
  if (in.ctrl) bits |= kFwMkControl;
  return bits;
}

unsigned MouseMessage(const FwInput &in) {
  static const unsigned kDown[3] = {kFwMsgLButtonDown, kFwMsgRButtonDown, kFwMsgMButtonDown};
  static const unsigned kUp[3] = {kFwMsgLButtonUp, kFwMsgRButtonUp, kFwMsgMButtonUp};
  static const unsigned kDouble[3] = {kFwMsgLButtonDblClk, kFwMsgRButtonDblClk, kFwMsgMButtonDblClk};
  const int b = in.button >= 0 && in.button <= 2 ? in.button : 0;
  switch (in.kind) {
    case kFwInputPress: return kDown[b];
    case kFwInputRelease: return kUp[b];
    case kFwInputDoubleClick: return kDouble[b];
    case kFwInputWheel: return kFwMsgMouseWheel;
    default: return kFwMsgMouseMove;
  }
}

std::int16_t EventCode(int kind) {
  switch (kind) {
    case kFwInputPress: return kFwEventMousePress;
    case kFwInputRelease: return kFwEventMouseRelease;
    case kFwInputDoubleClick: return kFwEventDoubleClick;
    case kFwInputKey: return kFwEventKey;
    default: return kFwEventMouseMove;
  }
}

int ModifierBits(const FwInput &in) {
  return (in.shift ? kFwInputShift : 0) | (in.ctrl ? kFwInputCtrl : 0) | (in.alt ? kFwInputAlt : 0);
}

int DialogModifiers(const FwInput &in) {
  return (in.ctrl ? kFwModCtrl : 0) | (in.shift ? kFwModShift : 0) | (in.alt ? kFwModAlt : 0);
}

// The mouse event record of a window or a dialog.
int SendMouseEvent(FwObject window, const FwInput &in) {
  FwEvent e{};
  e.code = EventCode(in.kind);
  e.param = static_cast<std::int16_t>(ModifierBits(in) | ((in.button & 3) << kFwInputButtonShift) |
                                      (in.held ? kFwInputHeld : 0));
  e.a = in.x;
  e.b = in.y;
  return SendWinEvent(window, &e);
}

// The native messages of a key: down (the system key of Alt), its character, up. Answers
// whether the procedure consumed one of them (non-zero).
template <typename Send>
bool SendKeyMessages(const FwInput &in, Send send) {
  const int vk = FwVirtualKeyOfKey(in.key);
  const unsigned down = in.alt ? kFwMsgSysKeyDown : kFwMsgKeyDown;
  const unsigned up = in.alt ? kFwMsgSysKeyUp : kFwMsgKeyUp;
  bool taken = false;
  if (vk) taken = send(down, static_cast<std::uintptr_t>(vk)) != 0;
  if (!taken && in.key > 0 && in.key < 256 && !in.alt) taken = send(kFwMsgChar, static_cast<std::uintptr_t>(in.key)) != 0;
  if (vk && send(up, static_cast<std::uintptr_t>(vk)) != 0) taken = true;
  return taken;
}

// The visible control of a window under a point of its client area, the last made on top.
FwObject ControlAt(FwObject window, int x, int y) {
  FwObject found = 0;
  for (FwObject c : GetWinControls(window)) {
    if (!IsWinVisible(c)) continue;
    int r[4];
    GetWinOuterRect(c, r);
    if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) found = c;
  }
  return found;
}

// A control's procedure gets the native messages; answers whether it took them (a key it
// does not take goes on to its dialog, as the dialog manager hands keys on).
bool ToControl(FwObject control, const FwInput &in) {
  if (in.kind == kFwInputKey)
    return SendKeyMessages(in, [&](unsigned message, std::uintptr_t word) {
      return SendFwControlMessage(control, message, word, 0);
    });
  SendFwControlMessage(control, MouseMessage(in), HeldBits(in), PackPoint(in.x, in.y));
  return true;
}

// An edit of a dialog takes the keys as its native control does: characters replace the
// selection, Backspace and Delete take the selection or the character before or after the
// caret, Home, End, Left and Right move the caret (Shift held: the selection grows), and the
// dialog hears of every change of the text. Other keys are the dialog's.
bool EditKey(FwObject dialog, FwObject edit, const FwInput &in) {
  const int cls = GetWinType(edit);
  if (cls != kFwCtlEdit && cls != kFwCtlRichEdit) return false;
  const int key = in.key;
  const bool typed = (key >= 32 && key < 256 && key != 127) && !in.ctrl && !in.alt;
  const bool moves = key == kFwKeyHome || key == kFwKeyEnd || key == kFwKeyLeft || key == kFwKeyRight;
  const bool erases = key == 8 || key == 127 || key == 317;
  if (!typed && !moves && !erases) return false;
  if (!IsWinEnabled(edit)) return true;
  std::string text(static_cast<std::size_t>(GetWinTextLength(edit)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWinText(edit, text.data(), static_cast<int>(text.size()))));
  const int size = static_cast<int>(text.size());
  int start = 0, end = 0;
  GetEditSelection(edit, &start, &end);
  if (start < 0 || start > size) start = size;
  if (end < start || end > size) end = start;
  if (moves) {
    // The caret stands at the selection's end; Shift keeps its start as the anchor.
    int caret = end;
    if (key == kFwKeyHome) caret = 0;
    else if (key == kFwKeyEnd) caret = size;
    else if (key == kFwKeyLeft) caret = in.shift ? std::max(0, end - 1) : (start < end ? start : std::max(0, end - 1));
    else caret = in.shift ? std::min(size, end + 1) : (start < end ? end : std::min(size, end + 1));
    if (in.shift) SelectEditText(edit, std::min(start, caret), std::max(start, caret));
    else SelectEditText(edit, caret, caret);
    return true;
  }
  if (erases && start == end) {
    if (key == 8 && start > 0) --start;
    else if (key != 8 && end < size) ++end;
    if (start == end) return true;
  }
  if (typed) {
    const int limit = GetEditLimit(edit);
    if (limit > 0 && size - (end - start) >= limit) {
      SoundBeep();
      return true;
    }
  }
  text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), typed ? 1 : 0,
               static_cast<char>(key));
  if (typed) ++start;
  SetWinText(edit, text.c_str());
  SelectEditText(edit, start, start);
  FwEvent e{kFwEventCommand, static_cast<std::int16_t>(GetDlgCtlId(edit)), kFwNotifyChange, 1};
  SendWinEvent(dialog, &e);
  return true;
}

int KeyToDialog(FwObject dialog, const FwInput &in) {
  FwObject focus = GetFwFocus();
  if (focus && GetWinParent(focus) != dialog) focus = 0;
  if (focus && HasFwControlProc(focus) && ToControl(focus, in)) return 1;
  if (focus && EditKey(dialog, focus, in)) return 1;
  DeliverFwDialogKey(dialog, in.key, DialogModifiers(in));
  return 1;
}

// Holds the modifiers of the input while it is delivered.
struct HeldModifiers {
  int saved[3];
  explicit HeldModifiers(const FwInput &in) {
    saved[0] = GetFwKeyState(kVkShift);
    saved[1] = GetFwKeyState(kVkControl);
    saved[2] = GetFwKeyState(kVkMenu);
    SetFwKeyHeld(kVkShift, in.shift);
    SetFwKeyHeld(kVkControl, in.ctrl);
    SetFwKeyHeld(kVkMenu, in.alt);
  }
  ~HeldModifiers() {
    SetFwKeyHeld(kVkShift, saved[0]);
    SetFwKeyHeld(kVkControl, saved[1]);
    SetFwKeyHeld(kVkMenu, saved[2]);
  }
};

}  // namespace

int FwVirtualKeyOfKey(int key) {
  switch (key) {
    case 8: case 9: case 13: case 27: case 32: return key;
    case 301: return 38;
    case 302: return 40;
    case 303: return 39;
    case 304: return 37;
    case 305: case 313: return 33;
    case 306: case 314: return 34;
    case 307: case 309: return 36;
    case 308: case 310: return 35;
    case 315: return 9;
    case 316: return 112;
    case 317: case 127: return 46;
    case 318: return 45;
    default: break;
  }
  if (key >= 319 && key <= 329) return 113 + (key - 319);
  if (key >= 'a' && key <= 'z') return key - 32;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return key;
  return 0;
}

void SetFwAcceleratorHook(FwAcceleratorHook hook) { g_accelerators = hook; }

void SetFwDropDown(FwObject dialog, FwObject window) {
  if (window) DropDowns()[dialog] = window;
  else DropDowns().erase(dialog);
}

void SetFwDroppedList(FwObject dialog, int controlId) {
  if (controlId > 0) DroppedLists()[dialog] = controlId;
  else DroppedLists().erase(dialog);
}

int GetFwDroppedList(FwObject dialog) {
  auto &m = DroppedLists();
  auto it = m.find(dialog);
  if (it == m.end()) return 0;
  if (!FwObjectExists(dialog)) {
    m.erase(it);
    return 0;
  }
  return it->second;
}

FwObject GetFwDropDown(FwObject dialog) {
  auto &m = DropDowns();
  auto it = m.find(dialog);
  if (it == m.end()) return 0;
  if (!FwObjectExists(it->second) || !FwObjectExists(dialog)) {
    m.erase(it);
    return 0;
  }
  return it->second;
}

void ResetFwInput() {
  DropDowns().clear();
  DroppedLists().clear();
  for (int vk : {kVkLButton, kVkRButton, kVkMButton}) SetFwKeyHeld(vk, 0);
}

void GetFwPointerScreenPoint(int *x, int *y) {
  // Both coordinates come back unsigned, as the 16-bit halves of the native word do.
  if (x) *x = static_cast<int>(GetWinAttr(kFwApplication, kAttrPointerX) & 0xFFFF);
  if (y) *y = static_cast<int>(GetWinAttr(kFwApplication, kAttrPointerY) & 0xFFFF);
}

void SetFwPointerScreenPoint(int x, int y) {
  SetWinAttr(kFwApplication, kAttrPointerX, x);
  SetWinAttr(kFwApplication, kAttrPointerY, y);
}

int DeliverFwFocusLost(FwObject window) {
  if (!window || !FwObjectExists(window) || IsFwControl(window) || IsFwDialog(window)) return 0;
  FwEvent left{kFwEventActivate, 0, 0, 0};
  return SendWinEvent(window, &left) ? 1 : 0;
}

int DeliverFwInput(FwObject window, const FwInput &input) {
  if (!window || !FwObjectExists(window)) return 0;
  FwInput in = input;
  const bool pointer = IsPointer(in.kind);
  if (pointer && in.kind != kFwInputWheel) {
    // The window holding the capture gets the mouse, wherever the pointer is.
    const FwObject capture = GetFwMouseCapture();
    if (capture && capture != window) {
      int p[2] = {in.x, in.y};
      TranslateWinPoints(window, capture, p, 1);
      window = capture;
      in.x = p[0];
      in.y = p[1];
    }
  }
  if (pointer) {
    int p[2] = {in.x, in.y};
    TranslateWinPoints(window, 0, p, 1);
    SetFwPointerScreenPoint(p[0], p[1]);
  }
  HeldModifiers modifiers(in);
  // The buttons held: from their press to their release.
  if (in.kind == kFwInputPress || in.kind == kFwInputDoubleClick) SetFwKeyHeld(ButtonVirtualKey(in.button), 1);
  struct ButtonUp {
    int vk;
    ~ButtonUp() {
      if (vk) SetFwKeyHeld(vk, 0);
    }
  } up{in.kind == kFwInputRelease ? ButtonVirtualKey(in.button) : 0};

  if (IsFwControl(window)) {
    const FwObject dialog = GetWinParent(window);
    if (HasFwControlProc(window)) {
      if (ToControl(window, in) || in.kind != kFwInputKey) return 1;
      // A key the control does not take is its dialog's.
      if (IsFwDialog(dialog)) DeliverFwDialogKey(dialog, in.key, DialogModifiers(in));
      return 1;
    }
    // A control without a procedure of its own leaves the input to its dialog.
    if (!FwObjectExists(dialog)) return 0;
    if (pointer) {
      int p[2] = {in.x, in.y};
      TranslateWinPoints(window, dialog, p, 1);
      in.x = p[0];
      in.y = p[1];
    } else {
      SetFwFocus(window);
    }
    window = dialog;
  }

  // The menus' accelerators come before the window (never in a dialog): a key with Ctrl or
  // Alt, or a function key. A letter typed with Ctrl comes as its control character.
  if (in.kind == kFwInputKey && g_accelerators && !IsFwDialog(window)) {
    const bool function = in.key == 316 || (in.key >= 319 && in.key <= 329);
    int vk = FwVirtualKeyOfKey(in.key);
    if (!vk && in.ctrl && in.key >= 1 && in.key <= 26) vk = 'A' + in.key - 1;
    if (vk && (in.ctrl || in.alt || function) && g_accelerators(window, vk, ModifierBits(in))) return 1;
  }
  // The application's raw window procedure sees the native message first.
  if (in.kind == kFwInputKey) {
    if (SendKeyMessages(in, [&](unsigned message, std::uintptr_t word) {
          return SendFwRawMessage(window, message, word, 0);
        }))
      return 1;
  } else {
    std::uintptr_t word = HeldBits(in);
    if (in.kind == kFwInputWheel)
      word |= static_cast<std::uintptr_t>(static_cast<std::uint16_t>(in.delta)) << 16;
    if (SendFwRawMessage(window, MouseMessage(in), word, PackPoint(in.x, in.y))) return 1;
    // The wheel is the raw procedure's alone.
    if (in.kind == kFwInputWheel) return 0;
  }

  if (IsFwDialog(window)) {
    if (in.kind == kFwInputKey) return KeyToDialog(window, in);
    if (FwObject control = ControlAt(window, in.x, in.y)) {
      if (in.kind == kFwInputPress && IsWinEnabled(control)) {
        // A click in an edit puts the caret after its text (there are no glyphs to aim at).
        if (GetFwFocus() != control && (GetWinType(control) == kFwCtlEdit || GetWinType(control) == kFwCtlRichEdit)) {
          const int length = GetWinTextLength(control);
          SelectEditText(control, length, length);
        }
        SetFwFocus(control);
      }
      if (HasFwControlProc(control)) {
        FwInput local = in;
        int p[2] = {in.x, in.y};
        TranslateWinPoints(window, control, p, 1);
        local.x = p[0];
        local.y = p[1];
        ToControl(control, local);
        return 1;
      }
    }
    SendMouseEvent(window, in);
    return 1;
  }
  if (!GetWinAttr(window, kFwAttrEventProc)) return 0;
  if (in.kind == kFwInputKey) {
    FwEvent e{};
    e.code = kFwEventKey;
    e.param = static_cast<std::int16_t>(in.key);
    e.a = ModifierBits(in);
    SendWinEvent(window, &e);
    return 1;
  }
  SendMouseEvent(window, in);
  return 1;
}

}  // namespace cv
