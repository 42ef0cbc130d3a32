// The application shell: the library's entry, the command line, start-up and shutdown,
// and the terminal that stands for the statement window and the message window in a
// headless run.
//
// VelMain starts the managed-runtime host and enters AppMainEntry, which loads the
// resource file, starts the framework and hands the argument vector to RunApplication.
// That reads the switches and runs the frame; the frame's creation event runs
// InitApplication (the start-up steps, then the documents named on the command line),
// and the message loop runs until every road to the end has passed through RequestExit
// and ExitApplication.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install_hooks.h"
#include "settings/preferences.h"
#include "foundation/listener_list.h"
#include "foundation/screen_metrics.h"
#include "platform/framework/framework_app.h"

namespace cv {

// Messages of the shell.
enum AppMessage : unsigned {
  kResApplicationTitle = 3772,
  kResResourceVersion = 3783,
  kResClrFailureCaption = 9100,
  kResClrFailureFormat = 8270,
  kResButtonCaptionFirst = 5000,
  // Our own.
  kResLauncherUsage = 40106,
  kResLauncherVersion = 40107,     // %s the version number
};

// --- Entry --------------------------------------------------------------------------------------
constexpr int kArgumentSlots = 100;       // the library path and at most 99 words
// The command line is the text of the OS boundary (UTF-8); documents named in it are
// converted to the system character set when they are opened. 0 after a normal run,
// -1 when the managed runtime does not start, 1 when the resource file is missing or
// refused or the framework cannot start, and 1 after a batch run (standard input not a
// terminal) in which an error was reported.
int VelMain(void *instance, void *previousInstance, const char *commandLine, int showCommand);

bool IsServerCommandLine(const char *commandLine);
void ReportClrStartFailure(std::int32_t code);
int AppMainEntry(void *instance, void *previousInstance, const char *commandLine,
                 int showCommand);
// Counts the words of the command line plus one; with a vector (kArgumentSlots entries)
// also fills it: entry 0 the path of the core library, then one heap copy per word
// (quotes kept; null when a copy cannot be allocated). Words past the vector's end are
// neither stored nor counted.
int SplitCommandLine(const char *commandLine, void *module, char **vector);
void FreeArgumentVector(char **vector, int count);
// The resource file, or null after the user was told why.
void *LoadResourceDll();
void FreeResourceDll();
int RunMainFrame(int argumentCount, char **argumentVector, FwObject parent,
                 FwEventProc eventProcedure, const FrameDescription *description);
// The core library's own module handle (its load address), used as the instance.
void *GetAppInstance();
int GetArgumentCount();
char **GetArgumentVector();

// --- Command line and run ---------------------------------------------------------------------
struct StartupFlags {
  std::int16_t splash = 1;
  std::int16_t noExec = 0;
  std::int16_t serverMode = 0;
  std::int16_t automationStart = 0;
  std::int16_t helpDiagnostics = 0;
  std::int16_t captureDrawTime = 0;
  std::int16_t registrationRequested = 0;
  std::int16_t registrationWrite = 0;   // 1 register, 0 remove
};
const StartupFlags &GetStartupFlags();
// Reads the switches of an argument vector into the flags (entries from 1 on).
void ReadStartupSwitches(int argumentCount, char **argumentVector);
// 0 after a run; 1 when a registration switch could not be carried out. "--help" and
// "--version" print their text to standard output and start nothing.
int RunApplication(int argumentCount, char **argumentVector);
void SetFrameProperties();
const FrameDescription &GetFrameDescription();
int FindOwnControlClass(const char *className);
int FrameEventHandler(FwObject frame, FwEvent *event);
// The event procedure the frame is run with: the window layer's dispatcher once it is
// installed (AppHooks), otherwise the frame's own events reach FrameEventHandler.
int AppDispatchWindowEvent(FwObject window, FwEvent *event);


// --- Start-up -----------------------------------------------------------------------------------
std::int16_t InitApplication();
// The start's reads of its support folders and settings serve its own lookups only: they
// end before the first of the user's statements runs (and at the end of the start).
void EndStartupReadMemo();
// Begins those reads before InitApplication (the frame's creation reads the screen's
// settings first, from the same read of the settings file); InitApplication then goes on
// with them instead of beginning its own, and ends them as before.
void BeginStartupReadMemo();
// Observes every start-up (phase 0) and shutdown (phase 1) step as it runs.
using AppStepObserver = void (*)(int phase, const char *step);
void SetAppStepObserver(AppStepObserver observer);
// Tests: the named start-up step fails as if its work could not be done (null: none).
void SetStartupStepFailure(const char *step);
std::int16_t CreateAppTempFolder();
const char *GetAppTempFolder();  // empty until created
FwObject GetHiddenAppWindow();
// The identity transform of the unit NonEarth system, made by start-up step 31.
struct CoordTransform;
const CoordTransform *GetIdentityTransform();
constexpr unsigned kIdleTimerId = 345;
constexpr unsigned kIdleTimerInterval = 1000;
// Button captions 0..15 of the ids 5000..5014 and 5018.
const char *GetButtonCaption(int index);
void *GetSharedWorkBuffer();
void *GetBaseProgramContext();
std::uint16_t GetWindowsVersionWord();
void OpenStartupDocuments();

// The preference record: one zero-filled record for the process.
int AllocPreferences();  // 1, or 0 when the record cannot be allocated
void FreePreferences();
// Puts the stored preferences in force at start-up: the screen calibration, the default
// styles, the application's coordinate system and its distance, area and paper units.
void ApplyStartupPreferences();

// --- Exit ----------------------------------------------------------------------------------------
void RequestExit(int ask, const FwEvent *quitEvent);
// The exit a statement asks for (End Corvane): at once, or, while a program runs (the one
// that asked), as soon as the loop is free again.
void RequestExitAfterPrograms(int ask);
// The frame's quit event that such a later exit posted: handled (true), or not one.
bool TakeExitAfterPrograms(const FwEvent *event);
void ExitApplication();
bool IsExitDone();
// Saves what must survive the run, once: the recent files and the exit workspace
// (outside server and automation starts) and the preferences when they changed.
void SaveSessionState();
// Whether the exit saves the exit workspace: its preference bit, or Quick Start on.
bool ExitWorkspaceWanted();

// What the shell needs of the layers built later; every hook may be null (then: every
// table closes, no automation client holds the application, registration does nothing).
struct AppHooks {
  int (*closeAllTables)(int ask) = nullptr;           // 1 when all were dealt with
  bool (*hasAutomationClients)() = nullptr;
  void (*setToolWindowsVisible)(int visible) = nullptr;
  int (*registerApplication)(int write, int a, int b) = nullptr;
  // A run that would open the desktop with documents offers them to a copy already on the
  // desktop: 1 taken (the run ends), 0 no copy runs, -1 refused (the error posted).
  int (*handDocumentsToRunningCopy)(const std::vector<std::string> &documents) = nullptr;
  // The automation server: registered at start-up (automationStart: the process was started
  // to serve clients), revoked at exit. Null: no automation in this build.
  int (*registerAutomationServer)(int automationStart) = nullptr;
  void (*revokeAutomationServer)() = nullptr;
  int (*dispatchWindowEvent)(FwObject window, FwEvent *event) = nullptr;
  // The workspace writer: saves the session as a workspace at `path` (1 when written).
  int (*writeWorkspace)(const char *path) = nullptr;
};
void SetAppHooks(const AppHooks &hooks);
// The one-second timer's work: each layer with work to do at rest (the deferred
// statements, the automation clients' notices) adds its listener; they run in the order
// they were added.
ListenerList<> &IdleWorkListeners();
const AppHooks &GetAppHooks();

// The raw window procedure of the application's windows (the one-second timer).
std::intptr_t FrameWndProc(FwObject window, unsigned message, std::uintptr_t wParam,
                           std::intptr_t lParam);

// --- The terminal --------------------------------------------------------------------------------
// Lines of input run as statements typed into the statement window; Print output and
// the statement window's text go to the output; errors are shown on standard error.
// The session reads the given descriptor (standard input by default) between timers.
// The input the next session reads and whether it is a person at a terminal (-1: ask
// the descriptor); standard input by default.
void SetTerminalInput(int fd, int interactive);
// True when the input is not a terminal: the run's result then tells about errors.
bool IsBatchRun();
void StartTerminalSession();
void StopTerminalSession();
bool IsTerminalSessionActive();
// Runs one typed line (system text) as the statement window does.
int RunTypedStatement(const char *text);
// A line typed into the desktop's statement window (UTF-8): run as a line of the terminal,
// its errors not named as a line of standard input (nor counted among its lines).
void RunStatementWindowLine(const char *utf8);
// The terminal's input descriptor and whether its setting was given (tests give theirs).
int GetTerminalInputFd();
bool IsTerminalInputGiven();
// Whether an error was reported during the run (a failed statement or document, or
// errors left pending at the shell's report points).
bool AppErrorsReported();
void NoteAppError();
void ClearAppErrors();

}  // namespace cv
