// Event lines: pointer and key input written as text, one event a line, for runs without a
// display (standard input and the "--events FILE" lines of a batch run, the answers of a
// dialog). A line that begins with "@" is an event; Lexaform has no "@", so no statement
// is ever taken for one:
//
//   @click X Y [MODS]          the left button pressed and released at X, Y
//   @double-click X Y [MODS]   a double click there
//   @right-click X Y [MODS]    the right button pressed and released (a shortcut menu)
//   @middle-click X Y [MODS]   the middle button pressed and released
//   @press X Y [BUTTON] [MODS] a button goes down (the left one unless Right or Middle)
//   @move X Y [MODS]           the pointer moves there, the pressed button held
//   @release X Y [MODS]        the pressed button comes up
//   @drag X1 Y1 X2 Y2 [BUTTON] [MODS]
//                              press at X1, Y1, move to X2, Y2 in steps, release there
//   @wheel N X Y [MODS]        N notches of the wheel over X, Y (negative: toward the user)
//   @key NAME                  a key, with its modifiers: Ctrl+C, Shift+Tab, F5, Delete,
//                              Left, Enter, Esc, a character ("@key +" ...)
//   @type "TEXT"               the characters typed one after the other ("" for a quote)
//   @window N | "NAME" | popup | (nothing)
//                              aims the next events at a window: its number (as WindowID
//                              takes it, FrontWindow() gives it), its title or the name of a
//                              ButtonPad; nothing aims them at the front window again. In a
//                              dialog's answer: a control by its id, "popup" the cells that
//                              dropped down from a picker, nothing the dialog itself
//   @choose N | "ITEM"         the item of the shortcut menu a right-click opened, by its
//                              number (1 the first) or its text
//   @tablet X Y [BUTTON]       the digitizing tablet's puck at X, Y (tablet counts), holding
//                              button BUTTON (1 the first; none or 0: no button held). The
//                              first such line attaches the tablet; while digitizing is on
//                              the puck drives the map window it is bound to, through the
//                              digitizer's control points
//   @scroll vertical|horizontal up|down|page-up|page-down|N
//                              the window's scroll bar: an arrow (a line up or left, down
//                              or right), the trough beside the thumb (a page), or the
//                              thumb dragged to position N of the bar
//   @focus-out                 the keyboard leaves the window for another place (the
//                              menus, a ButtonPad, another program): a tool window is
//                              deactivated, the Info window writing what was typed into it
//
// X and Y are pixels of the window's client area, from its top left corner, the pixels a
// Save Window writes at the window's size. MODS are Shift, Ctrl and Alt joined by "+"
// (Shift+Ctrl). A press of event lines counts as held past the drag threshold (Set Drag
// Threshold) when the pointer next moves: what is pressed and moved is a drag.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/fw_input.h"

namespace cv {

// How long a press held by event lines lasts before the pointer moves: longer than the
// longest drag threshold (2 seconds).
constexpr int kHeldPressHundredths = 201;

// The longest line of input a run takes: no statement can be longer.
constexpr std::size_t kMaxInputLineBytes = 16u * 1024u * 1024u;

// One event line read.
struct InputEventLine {
  enum Kind { kPointer, kKeys, kWindow, kChoose, kTablet, kScroll, kFocusOut };
  Kind kind = kPointer;
  std::string word;            // the event's word, "@click"
  // Pointer and key events, in order. A pointer event's point stays where the line gave it;
  // centre: the line gave no point (answers only: the middle of the window aimed at).
  std::vector<FwInput> inputs;
  bool centre = false;
  // @window: none (the front window, or the dialog), a number, a name, or the drop-down.
  bool windowNone = false, windowPopup = false, windowNumbered = false;
  long long windowNumber = 0;
  std::string windowName;      // system text
  // @choose
  int chooseNumber = 0;
  std::string chooseText;      // system text
  // @tablet: the puck's position in tablet counts and the button held (0 none)
  long tabletX = 0, tabletY = 0;
  int tabletButton = 0;
  // @scroll: the bar, the action (1..5 as DeliverScrollBarAction takes them), the position
  bool scrollVertical = false;
  int scrollAction = 0, scrollPosition = 0;
};

// Reads an event line (system text, beginning with "@"). False with the message and its
// arguments when the line cannot be read; allowCentre lets pointer events leave out
// their point.
bool ParseInputEventLine(const std::string &text, bool allowCentre, InputEventLine *out, unsigned *message,
                         std::vector<std::string> *arguments);

// Whether the text, blanks aside, begins with "@".
bool IsInputEventLine(const char *text);

// Runs an event line of a batch run at the window aimed at: 1 when it was delivered, 0
// when it could not be (the error was posted and reported).
int RunInputEventLine(const char *text);
// A line that is not an event came: a shortcut menu left open is dismissed.
void NoteNonEventLine();
// Forgets the window aimed at and the button held (a run's start and end).
void ResetInputEventLines();

// The lines of the "--events FILE" files: read whole (UTF-8), run before standard input
// as its lines are. False when a file cannot be read (the error was shown).
bool LoadEventsFile(const char *path);
// The next line of the events files, with its file's name (system text) and line number;
// false when none is left.
bool TakeEventsFileLine(std::string *line, std::string *file, long *number);
bool HasEventsFileLines();
void ForgetEventsFiles();

}  // namespace cv
