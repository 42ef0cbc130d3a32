// ButtonPads: named groups of push, toggle and tool buttons and separators, floating or
// docked in the toolbar rows. Each button is bound to a command id, so a button and a menu
// item of the same command share its enabled and checked states. The records, their
// operations (what the ButtonPad statements and the command states ask for), the layout
// of a pad's buttons in rows, and pressing a button.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/framework.h"

namespace cv {

struct ProgramContext;

enum PadButtonKind : std::uint16_t {
  kPadPushButton = 1,
  kPadToggleButton = 2,
  kPadToolButton = 4,
  kPadSeparator = 8,
};

constexpr std::uint16_t kNoPadId = 65535;
constexpr int kMaxButtonPads = 96;

struct PadButtonRecord {
  std::uint16_t command = 65535;
  std::uint32_t icon = 34;
  std::uint16_t buttonId = 65535;
  std::uint16_t kind = kPadPushButton;
  int rect[4] = {};  // left, top, right, bottom in the pad (the layout's)
  std::uint16_t enabled = 1;
  std::uint16_t checked = 0;
  char helpText[128] = {};  // status-bar part, "\n" (backslash, n), tooltip part
  ProgramContext *owner = nullptr;
  std::uint16_t toolNumber = 65535;
  std::uint16_t cursorId = 65535;
  std::uint32_t cursorFile = 0;
  std::uint16_t drawMode = 34;
  std::uint16_t modifierKeys = 0;
  std::uint16_t notifyEnabled = 0;
};

struct ButtonPadRecord {
  char title[128] = {};
  std::uint16_t id = kNoPadId;
  std::int16_t width = 2;  // buttons per row of the floating layout
  int floatRect[4] = {};   // left, top, right, bottom (screen)
  ProgramContext *owner = nullptr;
  std::uint16_t initialShow = 1;
  std::uint16_t docked = 0;
  std::uint16_t shown = 0;
  int dockRect[4] = {};
  std::int16_t toolbarRow = -1;
  std::int16_t toolbarSlot = -1;
  std::vector<PadButtonRecord> buttons;
  // The pad's two windows (button_pad_windows.h): floating (type 19) and docked in the
  // toolbar manager (type 25). They follow the record; 0 while not made.
  FwObject floatWindow = 0;
  FwObject dockedWindow = 0;
};

struct ButtonPadSettings {
  std::uint16_t show = 1;
  std::uint16_t fixed = 0;
  std::int32_t x = -1, y = -1;  // screen position of the floating pad, -1 none
  std::int32_t width = 2;
  std::vector<PadButtonRecord> buttons;
  std::int32_t slot = -1, row = -1;
};

// Button metrics of the small buttons (the sizes the layout uses).
struct ButtonMetrics {
  int w = 24, h = 22, s = 5, mx = 6, gy = 3, my = 4;
};
const ButtonMetrics &GetButtonMetrics();

// Pads are met in the order they were made. A title compares ignoring case.
ButtonPadRecord *FindButtonPadByName(const char *title);
ButtonPadRecord *FindButtonPadById(std::uint16_t id);
// By id when id is below 65535, else by title.
ButtonPadRecord *FindButtonPad(const char *title, std::uint16_t id);
int CountButtonPads();
ButtonPadRecord *GetButtonPad(int index);  // 0-based, null past the end
std::uint16_t NewToolButtonNumber();
// A new button as the statements start one: the current program owns it, a tool button
// takes a fresh tool number.
PadButtonRecord NewPadButton(std::uint16_t kind);

// Creating replaces a pad of the same standard id (1..7) or title; null when 96 exist.
ButtonPadRecord *CreateButtonPad(const char *title, std::uint16_t id, const ButtonPadSettings &settings);
int DestroyButtonPad(const char *title, std::uint16_t id);  // 981 for an unknown pad
int AlterButtonPad(const char *title, std::uint16_t id, const PadButtonRecord &button);
int RemovePadButtons(const char *title, std::uint16_t id, std::uint16_t key, int byButtonId);
void RemoveProgramButtons(ProgramContext *program);
// width > 0 sets the buttons per row; x, y (>= 0) place the floating pad; row >= 0 the
// toolbar row and slot. 981 for an unknown pad.
int SetButtonPadWidth(const char *title, std::uint16_t id, int width, int x, int y, int row, int slot);
int SetButtonPadTitle(const char *title, std::uint16_t id, const char *newTitle);
int ShowButtonPad(const char *title, std::uint16_t id, int show);
int SetButtonPadFixed(const char *title, std::uint16_t id, int fixed);
// As Default: the pad made again from its start-up copy (SnapshotButtonPads).
int RestoreDefaultButtonPad(const char *title, int id);
void RecreateButtonPads();
void SnapshotButtonPads();
void FreeButtonPads();

// Button states, in every pad.
int CheckPadButtonsById(std::uint16_t buttonId, int checked);
int CheckPadButtonsByCommand(std::uint16_t command, int checked);
int EnablePadButtonsById(std::uint16_t buttonId, int enabled);
int EnablePadButtonsByCommand(std::uint16_t command, int enabled);
void HoldPadUpdates(int hold);
// A command's checked (what 1) or enabled (what 2) state changed, however it was given
// (a window sets its commands in the framework alone): its buttons follow. Nothing while
// the menus are not built yet (the built pads take the commands' states).
void PadButtonsFollowCommand(unsigned command, int what, int state);

// A press of a button (its release): toggles flip, tools are taken; *command is what the
// press sends; 1 when it is to be sent.
int PerformButtonAction(ButtonPadRecord *pad, int index, std::uint16_t *command);
// Run Menu Command ID falls back to the buttons: 0 when no button has the id, else 1 and
// *result the command's result (1 when nothing was sent).
int PressButtonById(std::uint16_t buttonId, int *result);
// A button pressed (a click on its pad's window, or Run Menu Command ID): its action, and
// its command run when the action sends one and the command is enabled. *result is the
// command's result (1 when nothing was sent).
void PressPadButton(ButtonPadRecord *pad, int index, int *result);

// The layout of a pad's buttons for a client width (pixels); writes the rects unless
// measuring. The laid-out width goes to *width; the height is returned.
int LayoutPadButtons(ButtonPadRecord *pad, int *width, int measureOnly);
int MinPadWidth();
// The longest run of (non-separator) buttons that share a row of the layout.
int LongestPadRow(const ButtonPadRecord &pad);

}  // namespace cv
