// The command-line switches, the frame's properties, the frame run, and the frame's own
// events: creation starts the application, close asks it to end.
#include <cstdio>
#include <cstring>
#include <string>

#include "windows/events/pan_scroll.h"
#include "app/termination.h"
#include "dialogs/help.h"
#include "menus/button_pad_windows.h"
#include "windows/registry/window_registry.h"
#include "app/floating_windows.h"
#include "app/app.h"
#include "windows/events/mouse_wheel.h"
#include "foundation/message_ids.h"
#include "app/app_internal.h"
#include "foundation/charset.h"
#include "app/desktop_session.h"
#include "app/dialog_answers.h"
#include "dialogs/dialog_runner.h"
#include "menus/digitizer.h"
#include "menus/menu_help_text.h"
#include "app/input_event_lines.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "platform/framework/framework.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "app/startup_documents.h"
#include "foundation/error_stack.h"
#include "platform/framework/ctl3d.h"
#include "foundation/system_services.h"

namespace cv {

namespace {

StartupFlags g_flags;
FrameDescription g_frameDescription{};
bool g_startFailed = false;
AppHooks g_hooks;

constexpr const char *kProductName = "Corvane";
const char *const kOwnControlClassNames[] = {"CVBitmapCtl", "CorvanePopupMenu", nullptr};

bool IsSwitch(const char *argument, const char *word) {
  // word is written with its "-"; the "/" form is the same switch.
  if (!argument || (argument[0] != '-' && argument[0] != '/')) return false;
  return StringsEqualNoCase(argument + 1, word + 1) != 0;
}

void ShowSwitchNotAvailable(const char *word) {
  std::string text = LoadResString(kMsgSwitchNotAvailable);
  std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, word);
  ShowErrorMessage("%s", text.c_str());
  NoteAppError();
}

// Switches whose subsystem is not part of this build (automation and the DDE server, when
// their layer is not installed): each is named in a message and fails the run, which goes on
// without it.
void ReportUnavailableSwitches(int argumentCount, char **argumentVector) {
  static const char *const kUnavailable[] = {"-noexec", "-Automation", "-Embedding"};
  const bool automation = g_hooks.registerAutomationServer != nullptr;
  for (int i = 1; i < argumentCount && argumentVector; ++i) {
    const char *a = argumentVector[i];
    if (!a) continue;
    for (const char *word : kUnavailable)
      if (IsSwitch(a, word) && !automation) ShowSwitchNotAvailable(a);
  }
}

void WriteStandardOutput(const std::string &systemText) {
  std::string utf8 = SystemToUtf8(systemText.c_str());
  if (utf8.empty() || utf8.back() != '\n') utf8 += '\n';
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

// "--help" and "--version" of the launcher: the text goes to standard output and the
// application does not start.
bool PrintLauncherInformation(int argumentCount, char **argumentVector) {
  for (int i = 1; i < argumentCount && argumentVector; ++i) {
    const char *a = argumentVector[i];
    if (!a) continue;
    if (std::strcmp(a, "--help") == 0) {
      char usage[8192];  // longer than a resource string usually is: one line for each switch
      if (!CopyResString(kResLauncherUsage, usage, sizeof usage))
        std::snprintf(usage, sizeof usage, "%s", LoadResString(kResLauncherUsage));
      WriteStandardOutput(usage);
      return true;
    }
    if (std::strcmp(a, "--version") == 0) {
      char number[16];
      FormatVersionNumber(number, sizeof number, kSystemVersion);
      std::string text = LoadResString(kResLauncherVersion);
      std::size_t at = text.find("%s");
      if (at != std::string::npos) text.replace(at, 2, number);
      WriteStandardOutput(text);
      return true;
    }
  }
  return false;
}

// Each file named by the switch ("--answers FILE" or "--answers=FILE", likewise
// "--events"), handed in its order to the loader. False when a switch has no name or the
// loader refused its file: the error was shown and the run does not start. The command
// line keeps the quotes that group a name holding blanks; inside them a doubled quote is
// one quote of the name.
bool LoadSwitchFiles(int argumentCount, char **argumentVector, const char *name, unsigned noNameMessage,
                     bool (*load)(const char *path)) {
  const std::size_t length = std::strlen(name);
  for (int i = 1; i < argumentCount && argumentVector; ++i) {
    const char *a = argumentVector[i];
    if (!a || std::strncmp(a, name, length) != 0 || (a[length] != 0 && a[length] != '=')) continue;
    const char *file = a[length] == '=' ? a + length + 1 : nullptr;
    if (!file && i + 1 < argumentCount) file = argumentVector[++i];
    if (!file || !*file) {
      ShowErrorMessage("%s", LoadResString(noNameMessage));
      NoteAppError();
      return false;
    }
    std::string path;
    bool quoted = false;
    for (const char *p = file; *p; ++p) {
      if (*p == '"' && quoted && p[1] == '"') {
        path += *p++;
      } else if (*p == '"') {
        quoted = !quoted;
      } else {
        path += *p;
      }
    }
    if (!load(path.c_str())) return false;
  }
  return true;
}

// The answers files, queued in their order, so that no dialog meets half of what was
// meant for it when one is missing, unreadable or malformed.
bool LoadAnswersFiles(int argumentCount, char **argumentVector) {
  return LoadSwitchFiles(argumentCount, argumentVector, "--answers", kMsgAnswersNoFileName,
                         LoadDialogAnswersFile);
}

// The events files: their lines run before standard input's, events and statements in
// their order.
bool LoadEventsFiles(int argumentCount, char **argumentVector) {
  return LoadSwitchFiles(argumentCount, argumentVector, "--events", kMsgEventsNoFileName,
                         LoadEventsFile);
}

}  // namespace

const StartupFlags &GetStartupFlags() { return g_flags; }
const FrameDescription &GetFrameDescription() { return g_frameDescription; }
void SetFrameNumber2(std::int16_t value) { g_frameDescription.number2 = value; }
void SetAppHooks(const AppHooks &hooks) { g_hooks = hooks; }
const AppHooks &GetAppHooks() { return g_hooks; }

ListenerList<> &IdleWorkListeners() {
  static ListenerList<> listeners;
  return listeners;
}

void ReadStartupSwitches(int argumentCount, char **argumentVector) {
  g_flags = StartupFlags{};
  for (int i = 1; i < argumentCount && argumentVector; ++i) {
    const char *a = argumentVector[i];
    if (!a) continue;  // a word that could not be copied
    if (IsSwitch(a, "-nosplash")) g_flags.splash = 0;
    if (IsSwitch(a, "-noexec")) g_flags.noExec = 1;
    if (IsSwitch(a, "-server")) {
      g_flags.serverMode = 1;
      g_flags.splash = 0;
    }
    if (IsSwitch(a, "-Automation") || IsSwitch(a, "-Embedding")) {
      g_flags.automationStart = 1;
      g_flags.serverMode = 1;
      g_flags.splash = 0;
    }
    // Administrator rights are a Windows NT matter; there is nothing to check here.
    if (IsSwitch(a, "-RegServer")) {
      g_flags.registrationRequested = 1;
      g_flags.registrationWrite = 1;
    }
    if (IsSwitch(a, "-UnregServer")) {
      g_flags.registrationRequested = 1;
      g_flags.registrationWrite = 0;
    }
    if (IsSwitch(a, "-HelpDiag")) g_flags.helpDiagnostics = 1;
    if (IsSwitch(a, "-CaptureDrawTime")) g_flags.captureDrawTime = 1;
    // "-ShowFutureDialogs" is accepted and has no effect.
  }
  // Help asks before it shows a topic, naming its id; windows time their drawing when
  // asked to (Set Window ... Time, WindowDrawInfo).
  SetHelpDiagnostics(g_flags.helpDiagnostics != 0);
  SetDrawTimeCaptureSwitch(g_flags.captureDrawTime != 0);
}

int RunApplication(int argumentCount, char **argumentVector) {
  DetectOsVersion();
  if (PrintLauncherInformation(argumentCount, argumentVector)) return 0;
  ReadStartupSwitches(argumentCount, argumentVector);
  if (g_flags.registrationRequested) {
    // Registration belongs to the automation layer: without it nothing can be written,
    // and the run says so instead of reporting success.
    if (!g_hooks.registerApplication) {
      ShowSwitchNotAvailable(g_flags.registrationWrite ? "-RegServer" : "-UnregServer");
      return 1;
    }
    return g_hooks.registerApplication(g_flags.registrationWrite, 1, 1) ? 0 : 1;
  }
  ReportUnavailableSwitches(argumentCount, argumentVector);
  // Documents meant for the desktop go to the copy already running there (a file
  // manager starts a run for each file opened); without one this run opens the desktop.
  if (g_hooks.handDocumentsToRunningCopy && IsDesktopRequested(argumentCount, argumentVector)) {
    const std::vector<std::string> documents = CommandLineDocumentPaths();
    const int handed = documents.empty() ? 0 : g_hooks.handDocumentsToRunningCopy(documents);
    if (handed != 0) {
      ReportErrors(1);
      return handed > 0 ? 0 : 1;
    }
  }
  // A run that ended abruptly may have left answers, and its notes on.
  ForgetDialogAnswers();
  SetDialogAnswerNotes(false);
  ForgetEventsFiles();
  if (!LoadAnswersFiles(argumentCount, argumentVector) || !LoadEventsFiles(argumentCount, argumentVector)) {
    ForgetDialogAnswers();
    ForgetEventsFiles();
    return 1;
  }
  Ctl3dRegister(GetAppInstance());
  Ctl3dAutoSubclass(GetAppInstance());
  SetFrameProperties();
  g_startFailed = false;
  InstallTerminationSignals();
  RunMainFrame(argumentCount, argumentVector, 0, &AppDispatchWindowEvent, &g_frameDescription);
  StopDesktopSession();
  RestoreTerminationSignals();
  SetDialogAnswerNotes(false);
  EndDialogAnswers();
  ForgetEventsFiles();
  // A start that ended before the application ran is a failed run, whoever started it.
  return g_startFailed ? 1 : 0;
}

void SetFrameProperties() {
  g_frameDescription.number1 = 9001;
  g_frameDescription.number2 = 0;
  g_frameDescription.text1 = kProductName;
  g_frameDescription.text2 = kProductName;
  g_frameDescription.text3 = kProductName;
  SetWinAttr(kFwApplication, kFwAttrRawWindowProc, reinterpret_cast<std::intptr_t>(&FrameWndProc));
  SetWinAttr(kFwApplication, kFwAttr704, 1);
  SetWinAttr(kFwApplication, kFwAttrMdiFrame, 1);
  SetWinAttr(kFwApplication, kFwAttrOwnControlLookup,
             reinterpret_cast<std::intptr_t>(&FindOwnControlClass));
  SetWinAttr(kFwApplication, kFwAttr10022, 0);
  std::intptr_t style = GetWinAttr(kFwApplication, kFwAttrFrameStyle);
  if (g_flags.serverMode) {
    style &= ~std::intptr_t{0x1000};
    style |= 0x100 | 0x10;
  } else {
    if (!(style & 0x100)) style |= 0x1000;
    style |= 0x10;
  }
  SetWinAttr(kFwApplication, kFwAttrFrameStyle, style);
}

int FindOwnControlClass(const char *className) {
  if (!className) return -1;
  for (int i = 0; kOwnControlClassNames[i]; ++i)
    if (StringsEqualNoCase(className, kOwnControlClassNames[i])) return i;
  return -1;
}

int FrameEventHandler(FwObject frame, FwEvent *event) {
  if (!event) return 0;
  switch (event->code) {
    case kFwEventCreate:
      ReadScreenMetrics();
      // A start that ends early still releases, through the exit, what it made.
      if (!InitApplication()) {
        g_startFailed = true;
        ExitApplication();
        CloseFwFrame();
      }
      break;
    case kFwEventClose:
      RequestExit(1, nullptr);
      break;
    case kFwEventQuit:
      // What the default document-window handler does with a quit.
      if (!TakeExitAfterPrograms(event)) RequestExit(0, event);
      break;
    case kFwEventAppActivate:
      // Another application came to the front, or this one came back; the programs hear
      // of it from the frame's dispatch.
      if (event->param) {
        OnAppActivated();
      } else {
        SetWinAttr(kFwApplication, kFwAttrInactive, 1);
        // Middle-button scrolling ends when the application loses the front.
        CancelPanScroll();
      }
      break;
    default:
      break;
  }
  // Commands (10, 102, 105) belong to the front document window or the default handler,
  // both of the window layer; with no window layer installed they are not handled.
  return 1;
}

int AppDispatchWindowEvent(FwObject window, FwEvent *event) {
  if (g_hooks.dispatchWindowEvent) return g_hooks.dispatchWindowEvent(window, event);
  if (window != 0 && window == GetWinAttr(kFwApplication, kFwAttrFrame))
    return FrameEventHandler(window, event);
  return 0;
}

// In help mode a chosen command shows its help instead of running (0x10000 + the command)
// and a click on a window shows the help of its type (0x20000 + the type); either leaves
// help mode. 1 when the message was taken.
static int HandleHelpModeMessage(FwObject window, unsigned message, std::uintptr_t wParam) {
  if (!IsHelpModeOn()) return 0;
  if (message == kFwMsgCommand) {
    ShowHelpById(1, 0x10000u + static_cast<unsigned>(wParam & 0xFFFF));
    SetHelpMode(0);
    return 1;
  }
  if (message == kFwMsgLButtonDown) {
    int type = 0;
    if (window) GetWindowTypeAndData(window, &type, nullptr);
    // The frame, the toolbar area and windows of no type have no help of their own.
    if (type == 0 || type == kWinFrame || type == kWinToolbarManager) return 0;
    ShowHelpById(1, 0x20000u + static_cast<unsigned>(type));
    SetHelpMode(0);
    return 1;
  }
  return 0;
}

std::intptr_t FrameWndProc(FwObject window, unsigned message, std::uintptr_t wParam,
                           std::intptr_t lParam) {
  if (message == kFwMsgTimer && wParam == kIdleTimerId && window == GetHiddenAppWindow()) {
    IdleWorkListeners().Notify();
    // A request to end from outside is taken here, between statements and dialogs.
    HandleTerminationRequest();
    return 1;
  }
  if (message == kFwMsgSize && window != 0 && window == GetWinAttr(kFwApplication, kFwAttrFrame)) {
    // The floating windows follow the frame when it is minimised and restored.
    FollowFrameShowState(static_cast<int>(wParam));
    return 0;
  }
  if (message == kFwMsgTimer && wParam == kTabletTimerId && window == GetHiddenAppWindow()) {
    // The headless framework holds no keys between events: the tablet's events carry none.
    ProcessTabletInput(0, 0);
    return 0;
  }
  if (message == kFwMsgTimer && wParam == kPanScrollTimerId) {
    PanScrollStep();
    return 0;
  }
  if (message == kFwMsgMenuSelect) {
    // The menus' item highlighted or closed: the status bar says what the item does.
    HandleMenuSelect(static_cast<unsigned>(wParam & 0xFFFF), static_cast<unsigned>((wParam >> 16) & 0xFFFF),
                     lParam != 0);
    return 0;
  }
  if (message == kFwMsgMouseWheel) {
    // A turn of the wheel while the middle button scrolls only ends the scrolling.
    if (EndPanScrollByInput()) return 1;
    const int delta = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
    HandleMouseWheel(window, delta, (wParam & kFwMsgControlKey) ? 1 : 0);
    return 1;
  }
  if (HandlePanScrollMessage(window, message, wParam, lParam)) return 1;
  // A floating ButtonPad is sized by its border.
  if (IsButtonPadWindow(window) && HandleButtonPadMouse(window, message, wParam, lParam)) return 1;
  return HandleHelpModeMessage(window, message, wParam);
}

}  // namespace cv
