// The application side of the headless framework: start-up from the program's start-up
// record, the frame window and the one main message loop, with posted events, window
// timers and an input source the loop waits on between timers (the terminal, in a
// headless run), the list of files named on the command line, and the way back to the
// entry that started the framework on a fatal error.
//
// Everything runs on one thread. Events reach a window's event procedure; timers reach
// the application's raw window procedure (key 703) as the native timer message, the way
// the hidden application window gets its one-second tick.
#pragma once

#include <cstdint>

#include "platform/framework/framework.h"

namespace cv {

// Attribute keys of the application object used at start-up (besides framework.h's).
enum FwAppAttrKey : int {
  kFwAttrScreenHeight = 400,
  kFwAttrScreenWidth = 401,
  kFwAttrPixelsPerInchX = 402,
  kFwAttrPixelsPerInchY = 403,
  kFwAttrCascadeX = 408,
  kFwAttrCascadeY = 409,
  kFwAttrRawWindowProc = 703,
  kFwAttr704 = 704,
  kFwAttrPreviousInstance = 10002,
  kFwAttrMdiFrame = 10003,
  kFwAttrFrameStyle = 10012,
  kFwAttr10022 = 10022,
  kFwAttrOwnControlLookup = 10035,
  // Our own: a window's event procedure, visibility and input state.
  kFwAttrEventProc = 20001,
  kFwAttrVisible = 20002,
  kFwAttrEnabled = 20003,
  // What a display adds around a document window's client area (borders and title bar), across
  // and down; 0 headless, where a window's rectangle is its client area.
  kFwAttrDocumentFrameWidth = 20004,
  kFwAttrDocumentFrameHeight = 20005,
};

// Object kinds of the windows the application creates.
enum FwAppObjectKind : int {
  kFwKindHiddenWindow = 14,
  kFwKindFrame = 17,
};

// The start-up record: 28 pointer-wide words (numbered from 1 in the descriptions).
enum FwStartupWord : int {
  kFwWordVersionBlock = 0,     // six 16-bit numbers 3, 2, 0, 3, 2, 0
  kFwWordInstance = 1,
  kFwWordPreviousInstance = 2,
  kFwWordCommandLine = 3,
  kFwWordShowCommand = 4,
  kFwWordArgumentCount = 5,
  kFwWordFatalExit = 6,        // the entry's FwFatalExit (see Fatal errors)
  kFwWordFree = 8,
  kFwWordAlloc = 9,
  kFwWordRealloc = 10,
  kFwWordShowError = 19,
  kFwWordOp6Forward = 24,
  kFwWordResourceModule = 27,
  kFwStartupWords = 28
};
struct FrameworkStartupRecord {
  std::intptr_t word[kFwStartupWords];
};

// What describes the frame before it exists.
struct FrameDescription {
  std::int16_t number1;
  std::int16_t number2;
  const char *text1;
  const char *text2;
  const char *text3;
};

// An event delivered to a window's event procedure. Codes the application relies on:
// 0 creation, 2 the window activated (param bit 0) or deactivated, 5 close, 10, 102, 105
// menu command, 17 quit, 28 the application activated (param non-zero) or deactivated,
// sent to the frame by a desktop that has others.
enum FwEventCode : std::int16_t {
  kFwEventCreate = 0,
  kFwEventActivate = 2,
  kFwEventClose = 5,
  kFwEventMenuCommand = 105,
  kFwEventQuit = 17,
  kFwEventAppActivate = 28,
};
struct FwEvent {
  std::int16_t code;
  std::int16_t param;  // for a quit: non-zero when the framework itself was asked to quit
  std::intptr_t a;
  std::intptr_t b;
};
using FwEventProc = int (*)(FwObject window, FwEvent *event);

// The notice of a program notification between windows (the notice of the core's
// WindowNotification, carried by a window event of code 18, program code 100): what
// changed elsewhere that a window may follow. One name per number; the numbers are the
// ones programs and the window records of stored workspaces know.
enum FwWindowNotice : std::uint32_t {
  kNoticeSelectionChanged = 1,      // row, flag = the change, selection argument
  kNoticeTableRemoved = 2,          // table
  kNoticeStorageClosed = 3,         // a table's storage closed
  kNoticeRefreshMenus = 4,          // refresh the menus and the status bar
  kNoticeFoundArea = 5,             // Find: an area
  kNoticeFoundRow = 6,              // Find: a row
  kNoticeFoundPoint = 7,            // Find: a point
  kNoticeObjectsChanged = 8,        // objects changed in an area (row 0) or anywhere (-1)
  kNoticeRowsChanged = 9,           // row (-1 all), column
  kNoticeEditStateChanged = 10,     // a table's edit flag
  kNoticeObjectChanged = 11,        // one object written: row, bounds
  kNoticeTableRenamed = 12,         // table
  kNoticeLooksChanged = 13,         // system colours, fonts or a window's printer changed
  kNoticeScreenResolution = 14,     // the map preferences: screen resolution
  kNoticePaperUnits = 15,           // the map preferences: paper units
  kNoticePrintWindow = 16,          // print the window
  kNoticeSingleSelectionChanged = 17,
  kNoticeNodeSelectionChanged = 18,
  kNoticeSourceRedrew = 20,         // to the dependents of a window that was redrawn
  kNoticeSourceClosing = 21,        // to the dependents of a window that is closing
  kNoticeRowsRestored = 22,
  kNoticeToolWindowShown = 24,      // row: 1 shown, 0 hidden
  kNoticeLinked = 25,               // to a window that became another's dependent
  kNoticeRedistrictTarget = 28,
  kNoticeEditTargetChanged = 32,
  kNoticeLegendChanged = 33,
  kNoticeMapDestroyed = 35,
  kNoticeLayerRemoved = 36,
  kNoticeLayerSettingsChanged = 37,
  kNoticeMapChanged = 38,
  kNoticeRasterTableChanged = 39,
  kNoticeOutputSettings = 40,       // the preferences: print and export settings
  kNoticeThemeOption = 41,          // the map preferences: a theme option
  kNoticeWindowSettingsChanged = 42,
  kNoticeSourceSettingsChanged = 43,  // to the dependents of a window whose settings changed
  kNoticeObjectsChangedQuietly = 45,
  kNoticeLast = 45,
};
// The raw window procedure (key 703): (window, native message, word, long).
using FwRawWindowProc = std::intptr_t (*)(FwObject window, unsigned message,
                                          std::uintptr_t wParam, std::intptr_t lParam);
constexpr unsigned kFwMsgTimer = 0x0113;
constexpr unsigned kFwMsgMouseWheel = 0x020A;  // word: high 16 bits the signed delta, 8 Ctrl
constexpr unsigned kFwMsgControlKey = 0x0008;
// A menu item highlighted, or the menus closed. Word: the low 16 bits the item's command,
// the high 16 bits the flags below; long: non-zero while a menu is open.
constexpr unsigned kFwMsgMenuSelect = 0x011F;
constexpr unsigned kFwMenuSelectPopup = 0x0010;      // the item opens a sub-menu
constexpr unsigned kFwMenuSelectSeparator = 0x0800;  // a separator
constexpr unsigned kFwMenuSelectShortcut = 0x0100;   // an item of the shortcut menu: the low
                                                     // bits its entry number, not a command
constexpr unsigned kFwMenuSelectClosed = 0xFFFF;     // the menus closed (no item)
// A native message handed to the raw window procedure, as the platform's input does (and
// tests script it); 0 when none is installed.
std::intptr_t SendFwRawMessage(FwObject window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// --- Application ------------------------------------------------------------------------------
// 1 when the framework can start, 0 otherwise (tests can make either step fail).
int InitFramework(const FrameworkStartupRecord *record);
int InitFrameworkApp(const FrameworkStartupRecord *record);
void SetFrameworkStartFailure(int step);  // 0 none, 1 InitFramework, 2 InitFrameworkApp
// Creates the frame, sends it the creation event through the event procedure and runs
// the message loop until the frame is closed or the framework is asked to quit. The frame
// is destroyed on the way out. 0, or -1 when a loop is already running.
int RunFrameworkApp(FwObject parent, FwEventProc eventProc, const FrameDescription *description);
void QuitFramework();
// Delivers every posted event now.
void ProcessPendingEvents();
bool HasPendingFwEvents();
// True once QuitFramework was called and the loop has not ended yet.
bool IsFwQuitRequested();
// Closes the frame: the loop ends when the event being handled returns.
void CloseFwFrame();
FwObject GetFwFrame();
bool IsFrameworkLoopRunning();
// Releases the loop's events, timers, input source and command-line list.
void ShutdownFrameworkApp();
// Operations of no visible effect in a headless run (help window, resource release).
void FrameworkOp6();
void FrameworkOp308();

// --- Windows ----------------------------------------------------------------------------------
void SetWinEventProc(FwObject window, FwEventProc proc);
// Delivers an event at once; answers the procedure's result (0 when there is none).
int SendWinEvent(FwObject window, FwEvent *event);
void PostWinEvent(FwObject window, const FwEvent &event);
void SetWinText(FwObject window, const char *text);
// Copies at most size - 1 bytes; answers the length copied.
int GetWinText(FwObject window, char *buffer, int size);
int GetWinTextLength(FwObject window);
// Forgets the text of a window that is being destroyed.
void ReleaseWinText(FwObject window);
void EnableWin(FwObject window, int enable);
void ShowWin(FwObject window, int show);
void MoveWin(FwObject window, int left, int top, int right, int bottom);
void GetWinOuterRect(FwObject window, int rect[4]);

// --- Timers -------------------------------------------------------------------------------------
// A timer of a window fires every interval through the raw window procedure; setting
// an existing id restarts it with the new interval.
void SetFwTimer(FwObject window, unsigned id, unsigned intervalMs);
void KillFwTimer(FwObject window, unsigned id);
bool HasFwTimer(FwObject window, unsigned id);

// --- Clock ------------------------------------------------------------------------------------
// The framework's clock in hundredths of a second (monotonic, wrapping at 32 bits): what
// timed refreshes of drawing measure. A test may put its own clock in its place to drive
// time; null puts the real one back. Answers the clock that was in force (null: real).
using FwClock = std::uint32_t (*)();
std::uint32_t GetFwTickHundredths();
FwClock SetFwClock(FwClock clock);
// Moves the clock forward at once, for input that stands for time passing without taking
// it (a batch run's press held before the pointer moves); the clock stays monotonic.
void AdvanceFwClock(std::uint32_t hundredths);

// --- Input between timers ---------------------------------------------------------------------
// The loop calls the source when no event is waiting, with the milliseconds until the
// next timer is due (-1: no timer). The source waits at most that long, handles what
// came and returns. With no source and no timer the loop has nothing to wait for and
// ends.
using FwInputSource = void (*)(int timeoutMs, void *context);
void SetFwInputSource(FwInputSource source, void *context);

// --- Watched descriptors ----------------------------------------------------------------------
// A descriptor watched beside the input (a bus connection): while the loop waits, it waits on
// these too and calls each one's ready function when its events came. timeout, when given,
// answers how long at most the watch lets the loop wait (-1: no limit) and the events to
// wait for; it is asked before every wait.
struct FwDescriptorWatch {
  void (*ready)(void *context) = nullptr;
  int (*prepare)(void *context, int *fd, short *events) = nullptr;  // answers the timeout
  void *context = nullptr;
};
// Returns an id for RemoveFwDescriptorWatch.
int AddFwDescriptorWatch(const FwDescriptorWatch &watch);
void RemoveFwDescriptorWatch(int id);
bool HasFwDescriptorWatches();
// Waits at most timeoutMs (-1: without limit) for the given descriptor (-1: none) or any
// watched one, calls the ready functions of the watched ones that are ready, and answers
// whether the given descriptor is readable. The input sources wait through this.
bool WaitFwDescriptors(int fd, int timeoutMs);
// Serves the watched descriptors that are ready now, and the watches whose limit ran out,
// without waiting: what a modal loop of the display's own (a message box, a popup menu, a
// chooser) calls a few times a second, so that a caller on the bus is answered meanwhile.
void ServeReadyFwWatches();
// Such a modal loop begins and ends (they nest).
void EnterFwDisplayModal();
void LeaveFwDisplayModal();
// Whether the user has a modal box, menu, chooser or dialog before him: a modal loop of the
// display's runs, or a modal dialog of the framework. Calls that come from outside meanwhile
// are answered at once and run nothing (the program is busy); work the loop does when idle
// waits for its end.
bool IsFwModalStateActive();

// --- Files named on the command line -----------------------------------------------------------
struct FwStartupFile {
  char folder[260];     // empty: the name holds the whole path as given
  char typeCode[5];     // the extension in capitals, at most four characters
  char name[1040];
};
// The count of command-line words that are not switches handled by the framework;
// *flag is set when the framework refuses to open documents (never in a headless run).
int GetStartupFileList(std::int16_t *flag);
int GetStartupFileItem(FwStartupFile *file);  // 0 past the end
void NextStartupFileItem();
const char *GetStartupFileFolder(const FwStartupFile *file);

// --- Fatal errors --------------------------------------------------------------------------------
// The entry that starts the framework puts the address of its FwFatalExit in the start-up
// record and catches FwFatalUnwind around the run. FwFatalError shows the text and
// unwinds to that entry: every frame in between is left the ordinary way (destructors
// run, the message loop tidies up), which a long jump would skip. With no entry waiting
// the process ends. Never call it from a callback that a C library runs.
struct FwFatalExit {
  int reserved;
};
struct FwFatalUnwind {
  const FwFatalExit *target;
};
[[noreturn]] void FwFatalError(const char *text);

}  // namespace cv
