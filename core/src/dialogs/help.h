// Context help: every Help button, F1 in dialogs and menus, the frame's context-help mode
// and the help settings of the Lexaform window end in ShowHelpById with a help id.
//
// The help content lives in files outside the system: the program's help file
// ("ZodavozI.chm"), the charting kit's ("RORUZURA.HLP") and optionally one that a
// program sets for its own dialogs. A viewer shows a topic of a file; the desktop has no
// compiled-help viewer of its own, so the viewer is a hook: without one installed, a
// request for a file that cannot be found reports the viewer's error, and one for a file
// that exists is kept as the last request (the viewer's own work is outside the system).
#pragma once

#include <cstdint>

namespace cv {

enum HelpMessage : unsigned {
  kResHelpCursor = 137,
};

constexpr unsigned kHelpGeneralTopic = 600;
constexpr unsigned kHelpWindowListTopic = 66156;
constexpr unsigned kHelpUpdateTopic = 66744;
constexpr unsigned kHelpFeedbackTopic = 66743;
constexpr unsigned kHelpCommandBase = 0x20000;

enum HelpSource : int { kHelpProgram = 1, kHelpCharting = 2, kHelpProgramSet = 4 };
enum HelpViewerCommand : int {
  kHelpShowContext = 1,     // a topic by id
  kHelpShowContents = 2,
  kHelpForceFile = 3,       // opens a WinHelp file at once (kept when it works)
  kHelpCloseAll = 4,
};

// Shows files; answers 1 on success. lastError gives the viewer's text of its last failure.
struct HelpViewer {
  int (*request)(int command, const char *file, unsigned id, int winHelp) = nullptr;
  const char *(*lastError)() = nullptr;
};
void SetHelpViewer(const HelpViewer &viewer);

bool InitHelp();
void EndHelpSession();
void CloseHelp();
void ShowHelpById(int source, unsigned id);
void CallWinHelp(int source);
void ShowHelpContents();
void ShowUpdateHelpTopic();
void ShowFeedbackHelpTopic();
void SetProgramHelpFile(const char *path, int openNow);
void ApplyProgramHelpFile();
void SetHelpMode(int on);
void SetHelpModeCursor(int on);
bool IsHelpModeOn();
bool IsHelpCursorShown();
bool IsHelpUnavailable();
void SetHelpUnavailable(bool unavailable);
void SetHelpDiagnostics(bool on);
bool IsHelpHookInstalled();
const char *GetProgramHelpFile();
const char *GetProgramSetHelpFile();

// The rules of help ids.
unsigned NormaliseHelpId(unsigned id);
unsigned GetNonClientHelpId(int hitTest);
bool IsNotNonClientHelpId(unsigned id);
bool IsSystemMenuCommand(unsigned command);
bool HasCommandHelp(unsigned command);
void ShowHtmlHelpError(const char *path);
// The last request that reached the viewer (file, id; 0 none).
unsigned GetLastHelpRequest(char *file, int size);

}  // namespace cv
