// Pointer and key input: the one door through which a display's input enters the program.
//
// Whatever produces input (the display of a desktop backend, a batch run's event lines,
// the tests) hands each press, release, move, double click, wheel turn and key to
// DeliverFwInput with the window it came over and the point in that window's client
// pixels. The framework then does what a windowing system does with it:
//
//   - a mouse event goes to the window holding the mouse capture, if any, its point moved
//     into that window's client pixels; the message point (the screen point of the last
//     input) and the held keys (Shift, Ctrl, Alt and the mouse buttons, as GetFwKeyState
//     answers them) follow the input;
//   - a control of an own class (one registered with a procedure) gets the native message
//     (button down, up and double click, mouse move, key down and up, characters) in its
//     procedure, and nothing else happens;
//   - otherwise the native message is offered to the application's raw window procedure
//     (key 703: the wheel, middle-button scrolling, a ButtonPad's border, help mode); a
//     message it answers non-zero is consumed;
//   - a pointer event over a dialog goes to the control under the point when that control
//     has a procedure of its own, else to the dialog's procedure as a mouse event; a key
//     aimed at a dialog goes to its focused control when that has a procedure, else to
//     the dialog as a key event (Esc is the Cancel command, as the dialog manager makes it);
//   - every other window gets the event record in its event procedure.
//
// The event records of input, for windows and dialogs alike:
//   mouse (codes 6 press, 7 release, 8 move, 9 double click): a x, b y (client pixels),
//     param: bit 0 Shift, bit 1 Ctrl, bit 2 Alt, bits 8 and 9 the button (0 left, 1 right,
//     2 middle), bit 10 a button is held (moves);
//   key (code 10) to a window: param the key code, a: bit 0 Shift, bit 1 Ctrl, bit 2 Alt;
//   key to a dialog: param the key code, a the kFwMod... bits of fw_dialogs.h.
//
// Key codes are the framework's (FwKeyCode of fw_dialogs.h): characters below 256, Enter
// 13, Tab 9, Esc 27, Backspace 8, the arrows 301 Up, 302 Down, 303 Right, 304 Left, 305
// Page Up, 306 Page Down, 307 and 308 the first and last column (Ctrl+Home, Ctrl+End), 309
// Home, 310 End, 313 and 314 a page left and right (Ctrl+Page Up, Ctrl+Page Down), 315
// Shift+Tab, 316 F1, 317 Delete, 318 Insert, 319..329 F2 to F12.
#pragma once

#include <cstdint>

#include "platform/framework/framework_app.h"

namespace cv {

// Native messages of input, as the raw window procedure and control procedures get them:
// points in the low and high 16 bits of the second word (client pixels, signed); the
// first word holds the MK_ bits below (a wheel's delta in its high 16 bits), a key's
// virtual-key code or a character.
constexpr unsigned kFwMsgKeyDown = 0x0100, kFwMsgKeyUp = 0x0101, kFwMsgChar = 0x0102;
constexpr unsigned kFwMsgSysKeyDown = 0x0104, kFwMsgSysKeyUp = 0x0105;
constexpr unsigned kFwMsgNcLButtonDown = 0x00A1, kFwMsgNcRButtonDown = 0x00A4;
constexpr unsigned kFwMsgMouseMove = 0x0200;
constexpr unsigned kFwMsgLButtonDown = 0x0201, kFwMsgLButtonUp = 0x0202, kFwMsgLButtonDblClk = 0x0203;
constexpr unsigned kFwMsgRButtonDown = 0x0204, kFwMsgRButtonUp = 0x0205, kFwMsgRButtonDblClk = 0x0206;
constexpr unsigned kFwMsgMButtonDown = 0x0207, kFwMsgMButtonUp = 0x0208, kFwMsgMButtonDblClk = 0x0209;
constexpr unsigned kFwMsgCommand = 0x0111;
constexpr std::uintptr_t kFwMkLButton = 0x01, kFwMkRButton = 0x02, kFwMkShift = 0x04,
                         kFwMkControl = 0x08, kFwMkMButton = 0x10;

// Bits of an input event record's modifier word (see above).
enum FwInputBits : int {
  kFwInputShift = 1,
  kFwInputCtrl = 2,
  kFwInputAlt = 4,
  kFwInputButtonShift = 8,   // the button in bits 8 and 9
  kFwInputHeld = 0x400,
};

// The codes of the input's event records.
enum FwInputEventCode : std::int16_t {
  kFwEventMousePress = 6,
  kFwEventMouseRelease = 7,
  kFwEventMouseMove = 8,
  kFwEventDoubleClick = 9,
};

enum FwInputKind : int {
  kFwInputPress = 1,     // a mouse button went down
  kFwInputRelease,       // a mouse button came up
  kFwInputMove,          // the pointer moved, a button held or not
  kFwInputDoubleClick,   // the second press of a double click (after a press and a release)
  kFwInputWheel,         // the wheel turned: delta 120 a notch away from the user
  kFwInputKey,           // a key was typed: key down and up, with its character
};

enum FwMouseButton : int { kFwButtonLeft = 0, kFwButtonRight = 1, kFwButtonMiddle = 2 };

struct FwInput {
  int kind = kFwInputMove;
  int x = 0, y = 0;         // client pixels of the window it is delivered to
  int button = kFwButtonLeft;
  bool held = false;        // a move with the button held down
  bool shift = false, ctrl = false, alt = false;
  int key = 0;              // a key's framework key code
  int delta = 0;            // a wheel's turn
};

// Delivers one input to the window it came over. Answers 1 when a window, control or the
// raw window procedure took it, 0 when it reached nothing (no such window, no procedure).
int DeliverFwInput(FwObject window, const FwInput &input);

// The keyboard focus left the window for another place (another window, the menu bar, a
// ButtonPad, the statement line, another program): its event procedure gets the
// deactivation (kFwEventActivate, param 0), as a window the user left. Answers 1 when a
// procedure took it.
int DeliverFwFocusLost(FwObject window);

// The virtual-key code of a framework key code (the native key messages carry it); 0 when
// the key has none.
int FwVirtualKeyOfKey(int key);

// The keyboard accelerators of the application's menus: a key typed with Ctrl or Alt, or a
// function key, aimed at a window (not a dialog) is offered to the hook first, with its
// virtual-key code and the kFwInput... modifier bits; the hook answers true when it ran a
// command for it (the key then goes no further). Null: no accelerators.
using FwAcceleratorHook = bool (*)(FwObject window, int virtualKey, int modifiers);
void SetFwAcceleratorHook(FwAcceleratorHook hook);

// The window that drops down from a control of a dialog while it is shown (a picker's
// cells): what a user clicks next in that dialog. Its owner sets it when it shows the
// window and clears it (0) when it hides it.
void SetFwDropDown(FwObject dialog, FwObject window);
FwObject GetFwDropDown(FwObject dialog);
// The drop-down list (a combo) of a dialog whose items are shown below it, by its control
// id; 0 when none is shown. While one is, Esc and Enter close its items and leave the
// dialog as it is, as a display's dropped list takes those keys for itself.
void SetFwDroppedList(FwObject dialog, int controlId);
int GetFwDroppedList(FwObject dialog);

// Forgets the drop-downs and the buttons held (shutdown and tests).
void ResetFwInput();

// The screen point of the last input (the message point), for whoever asks where the
// pointer is.
void GetFwPointerScreenPoint(int *x, int *y);
void SetFwPointerScreenPoint(int x, int y);

}  // namespace cv
