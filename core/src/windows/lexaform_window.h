// The Lexaform statement window (type 7): a text window in which statements are typed;
// Enter runs the line under the caret or the selected text. Statements that menus and
// dialogs run are echoed into it. There is at most one; its placement and font are
// remembered across closing and reopening while the application runs. In a headless
// run the terminal types into it: every line read there is appended to its text.
#pragma once

#include "dialogs/edit_box.h"
#include "windows/registry/window_registry.h"

namespace cv {

constexpr int kLexaformTextLimit = 65535;
constexpr unsigned kCmdLexaformWindow = 608;
constexpr unsigned kCmdLexaformClear = 1101;
constexpr unsigned kCmdLexaformSave = 1102;

// show: 1 opens, 0 closes, -1 toggles. Position (x, y) and size (width, height) in
// inches from the document area's top left are each optional (null).
// The Window menu's command that shows the statement window's state by its check mark.
constexpr unsigned kLexaformMenuCommand = 608;
// The menu state while the statement window is active.
void SetLexaformMenuState();
void ShowLexaformWindow(int show, const double *x = nullptr, const double *y = nullptr,
                        const double *width = nullptr, const double *height = nullptr);
// Opens the window at a device rectangle (null: the next cascade position); 1 when the
// window exists afterwards.
int OpenLexaformWindow(const int *rect);
void CloseLexaformWindow();
FwObject GetLexaformWindow();
EditBox *GetLexaformEditBox();
// Appends a line (the text, then CR LF) when the window is open; a full window drops its
// first ten lines first.
void AppendLexaformWindowText(const char *text);
// The placement in inches of the open window, else the remembered one; false when
// neither exists.
bool GetLexaformPlacement(double *x, double *y, double *width, double *height);
// Runs the current line, or the selection, of the window's edit box.
int RunCurrentLine(EditBox *box);
// Drops the first ten lines.
void TrimLexaformText();
// Window commands: 1101 clears, 1102 saves; answers 0 when taken, 1 otherwise.
int LexaformCommand(unsigned command);
// Writes the text to a file: 1 when everything was written. An empty window posts 710
// and writes nothing.
int WriteLexaformText(const char *path);
// Forgets the remembered placement and font (tests, a new session).
void ResetLexaformWindowMemory();
void InstallLexaformWindow();

// A display that shows the statement window as a face of its own (the desktop's statement
// dock) answers whether it is shown and shows or hides it; while one is set, opening and
// closing the window (the menu command, Open and Close Window, workspaces) show and hide that
// face instead of making a window of the program's own. Null fields: no face.
struct LexaformWindowFace {
  bool (*isShown)() = nullptr;
  void (*show)(bool on) = nullptr;
};
void SetLexaformWindowFace(const LexaformWindowFace &face);
// Whether the statement window is shown: the face's state, else whether the window is open.
bool IsLexaformWindowShown();
// The Options menu's item takes the window's state (at the start, once the menus exist).
void UpdateLexaformMenuCheck();
void ReleaseLexaformWindowRecord(AppWindowRecord *record);

}  // namespace cv
