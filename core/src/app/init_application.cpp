// Start-up: every subsystem brought up in a fixed order inside the frame's creation
// event, as a list of steps. A step marked as ending the start closes the frame when it
// fails, after its message. Subsystems that are not part of this build have no step yet;
// each joins the list at its own place when it arrives.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/popup_menu_control.h"
#include "windows/lexaform_window.h"
#include "windows/tool_windows/status_bar.h"
#include "menus/tool_manager.h"
#include "app/dialog_answers.h"
#include "tables/rows/object_session.h"
#include "app/shell_policies.h"
#include "dialogs/controls/colour_palette.h"
#include "render/drawing.h"
#include "foundation/message_ids.h"
#include "app/app_internal.h"
#include "foundation/charset.h"
#include "coordsys/coordsys.h"
#include "coordsys/datum_grid_loading.h"
#include "render/custom_symbols.h"
#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "objects/object_record.h"
#include "foundation/folder_name_memo.h"
#include "foundation/paths.h"
#include "tables/structure/table_structure.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "render/symbols.h"
#include "app/desktop_session.h"
#include "windows/registry/window_registry.h"
#include "menus/menu_records.h"
#include "app/recent_files_menu.h"
#include "platform/registry/registry.h"
#include "app/startup_documents.h"
#include "foundation/system_services.h"
#include "themes/theme_templates.h"
#include "app/user_setup.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

AppStepObserver g_observer = nullptr;
std::string g_failStep;

FwObject g_hiddenWindow = 0;
int g_colorDepth = 0;
std::uint16_t g_windowsVersion = 0;
void *g_workBuffer = nullptr;
void *g_programContext = nullptr;
std::int16_t g_menusReady = 0;
char g_appTempFolder[260] = {};
// A step found the start-up texts unusable: the start ends once every step has run.
bool g_closeAfterStart = false;
CoordTransform g_identityTransform{};

// Registry options read at start-up, with their defaults.
std::int16_t g_offscreenBitmap = 1, g_writeWindowTitle = 0, g_thinNodes = 0,
             g_excelRegisterOnTimestamp = 0;
std::int32_t g_mbrExtraPoints = 18;

constexpr int kWorkBufferSize = 65000;
constexpr int kProgramContextSize = 2416;

struct ButtonCaption {
  unsigned id;
  const char *fallback;
};
constexpr ButtonCaption kButtonCaptions[16] = {
    {5000, "OK"},       {5001, "Cancel"},   {5002, "Delete"},    {5003, "Ignore"},
    {5004, "Respecify..."}, {5005, "Topics"}, {5006, "Previous"}, {5007, "Discard"},
    {5008, "Continue"}, {5009, "Terminate"}, {5010, "Replace"},   {5011, "Save"},
    {5012, "Help"},     {5013, "Retry"},    {5014, "Create..."}, {5018, "Stop"}};
char g_buttonCaptions[16][40];

// The framework's conversion for standard error: the length of the UTF-8 text written.
int TerminalTextToUtf8(const char *text, char *out, std::size_t outSize) {
  if (!out || outSize == 0) return -1;
  std::string utf8 = SystemToUtf8(text ? text : "");
  std::size_t n = utf8.size() < outSize - 1 ? utf8.size() : outSize - 1;
  while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, utf8.data(), n);
  out[n] = 0;
  return static_cast<int>(n);
}

void ShowResMessage(unsigned id) { ShowMessage("%s", LoadResString(id)); }

// --- The steps -------------------------------------------------------------------------------

int StepUserFolders() {
  SetUpUserFolders();
  return 1;
}

int StepFpeHandler() {
  InstallFpeHandler();
  return 1;
}

int StepVFileCache() {
  VFileCacheInit();
  // The limit of open files is a setting read once: read with the start's other settings
  // (from the same read of the file) rather than at the first file opened.
  GetMaxFiles();
  SetWaitCursor(1);
  return 1;
}

int StepWindowsVersion() {
  // The system's version as the major number in the high byte and the minor in the low,
  // from the kernel's release the run has read already.
  char release[32] = "";
  g_windowsVersion = 0;
  if (GetOsVersionText(release, sizeof release)) {
    unsigned major = 0, minor = 0;
    std::sscanf(release, "%u.%u", &major, &minor);
    g_windowsVersion = static_cast<std::uint16_t>(((major & 0xff) << 8) | (minor & 0xff));
  }
  return 1;
}

int StepSystemCharset() {
  if (!InitSystemCharset()) return 0;
  // The user's setting names the system set when the locale's is not the one wanted
  // (tables of another language on this machine). A name that cannot be the system set
  // leaves the locale's choice.
  char chosen[64] = "";
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, "", 0, "SystemCharset", kRegReadText);
  ReadRegistryValue(chosen, sizeof chosen);
  if (chosen[0] && !SelectSystemCharsetByName(chosen))
    PostError(4, kMsgSystemCharsetSetting, chosen, CharsetName(SystemCharset()));
  // Box texts reach standard error whole: the converter answers the length written.
  SetFwOutputConverter(&TerminalTextToUtf8);
  return 1;
}

int StepHiddenWindow() {
  FwObject screen = GetWinAttr(kFwApplication, kFwAttrScreen);
  if (g_hiddenWindow && FwObjectExists(g_hiddenWindow)) DestroyFwObject(g_hiddenWindow);
  g_hiddenWindow = CreateFwObject(kFwKindHiddenWindow, screen);
  SetWinText(g_hiddenWindow, "Hidden");
  MoveWin(g_hiddenWindow, -100, -100, -50, -50);
  g_colorDepth = 24;  // a true-colour screen
  return 1;
}

int StepFrameNumber() {
  // The framework reads the frame description when it makes the frame's menu.
  SetFrameNumber2(9050);
  return 1;
}

int StepIdleTimer() {
  SetFwTimer(g_hiddenWindow, kIdleTimerId, kIdleTimerInterval);
  return 1;
}

int StepButtonCaptions() {
  for (int i = 0; i < 16; ++i) {
    const char *text = ResStringExists(kButtonCaptions[i].id) ? LoadResString(kButtonCaptions[i].id)
                                                              : nullptr;
    const char *use = text && *text ? text : kButtonCaptions[i].fallback;
    std::snprintf(g_buttonCaptions[i], sizeof g_buttonCaptions[i], "%s", use);
  }
  return 1;
}

std::uint32_t ReadCommonNumber(const char *name, std::int32_t fallback) {
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, fallback, name,
                      kRegReadNumber);
  return ReadRegistryValue(nullptr, 0);
}

int StepStartupOptions() {
  ResetNumericLocale();
  // The application's title on the frame.
  SetWinText(GetWinAttr(kFwApplication, kFwAttrFrame), LoadResString(kResApplicationTitle));
  g_offscreenBitmap = static_cast<std::int16_t>(ReadCommonNumber("OffscreenBitmap", 1));
  g_writeWindowTitle = static_cast<std::int16_t>(ReadCommonNumber("WriteWindowTitle", 0));
  g_mbrExtraPoints = static_cast<std::int32_t>(ReadCommonNumber("MBRExtraPoints", 18));
  SetSearchExtraPoints(g_mbrExtraPoints);
  g_thinNodes = static_cast<std::int16_t>(ReadCommonNumber("ThinNodes", 0));
  g_excelRegisterOnTimestamp =
      static_cast<std::int16_t>(ReadCommonNumber("ExcelRegisterOnTimestampChange", 0));
  // The default font records from the texts of the system character set.
  int charset = SystemCharset();
  if (!BuildDefaultFonts(charset, IsMultibyteCharset(charset) != 0, 0)) {
    std::string text = LoadResString(kMsgFontStringError);
    const unsigned ids[2] = {kMsgDefaultFontSizes, kMsgDefaultFontSizesMultibyte};
    for (unsigned id : ids) {
      std::size_t at = text.find("%u");
      if (at != std::string::npos) text.replace(at, 2, std::to_string(id));
    }
    ShowMessage("%s", text.c_str());
    g_closeAfterStart = true;
  }
  return 1;
}

int StepFontServices() { return InitFonts(); }
int StepVectorSymbols() {
  SetSymbolMeasureWindow(g_hiddenWindow);
  return DeferVectorSymbols();
}
int StepBitmapSymbols() {
  StartCustomSymbols();
  ApplyStartupPreferences();
  return 1;
}

// A scratch area its users fill before they read it: not cleared at every start.
int StepWorkBuffer() { return g_workBuffer || AllocUnclearedHandle(kWorkBufferSize, &g_workBuffer) ? 1 : 0; }
int StepObjectScratch() {
  InitObjectScratchBlock();
  return 1;
}
int StepErrorStack() { return InitErrorStack() ? 1 : 0; }
int StepSessionCoordSys() {
  InitSessionCoordSys();
  DeferDatumShiftGrids();
  return 1;
}
int StepProgramContext() { return g_programContext || falloc2(kProgramContextSize, &g_programContext, nullptr) ? 1 : 0; }
int StepInterpreter() {
  InitInterpreter();
  InstallProgramControlStatements();
  return 1;
}

// The preferences, then the theme-template folder (whose failures never stop the start;
// its default templates are written when templates are first used).
int StepPreferences() {
  if (!AllocPreferences()) return 0;
  InstallTemplateFolder();
  return 1;
}

// The identity transform, then the pen pattern set and the two drawing switches read
// from the registry ("ThinNodes", "PolygonMode"). A missing or damaged pattern file
// leaves solid lines; only a failed scratch allocation stops the start.
int StepIdentityTransform() {
  InitIdentityTransform(&g_identityTransform);
  LoadThinNodesSetting();
  LoadPolygonMode();
  // The desktop policies come from the same settings store.
  LoadShellPolicies();
  return DeferPenPatterns() ? 1 : 0;
}

int StepToolWindows() {
  // The palette of the colour controls: the user's colour file, else the built-ins.
  LoadColorFile();
  // The message window and the statement window: the terminal in a headless run. A process
  // started to serve automation clients takes its statements from them alone (when this
  // build serves them).
  // A run at a display opens the desktop: the frame and its windows are shown there, and
  // the terminal, when there is one, still types into the statement window.
  if (IsDesktopRequested(GetArgumentCount(), GetArgumentVector()))
    StartDesktopSession(IsDesktopAsked(GetArgumentCount(), GetArgumentVector()));
  // Without a display nobody sees a map between statements: its picture is drawn when
  // something looks at it (a save, a print, a reader of its bitmap).
  SetWindowPicturesOnDemand(!IsDesktopSessionActive());
  if (!GetStartupFlags().automationStart || !GetAppHooks().registerAutomationServer) StartTerminalSession();
  return 1;
}

// The status bar is made hidden and shown once the menus (its command's check) exist; a
// bar that cannot be made leaves the application without one.
int StepStatusBar() {
  CreateStatusBar();
  return 1;
}
int StepShowStatusBar() {
  ShowStatusBar(1);
  // The Options menu's statement-window item says what the window is (the desktop shows it).
  UpdateLexaformMenuCheck();
  return 1;
}

int StepReportErrors1() {
  if (GetErrorStack() && GetErrorStack()->entryCount) NoteAppError();
  ReportErrors(1);
  return 1;
}

int StepMenus() {
  // The recent-files submenu is kept as a record, filled from the preferences, before the
  // menus whose placeholder shows it are made from the menu definition file.
  CreateRecentFilesMenu();
  InitMenusOnFirstUse();
  g_menusReady = 1;
  return 1;
}

int StepLocales() {
  InitDateLocale();
  InitTimeLocale();
  InitNumberLocale();
  return 1;
}

int StepTempFolder() {
  CreateAppTempFolder();
  return 1;
}

// Start-up goes on without automation when the server cannot be registered (no session
// bus, say); a process started for automation has nothing else to do and fails its start.
int StepAutomationServer() {
  const AppHooks &hooks = GetAppHooks();
  const bool automationStart = GetStartupFlags().automationStart != 0;
  if (!hooks.registerAutomationServer) return 1;
  const int registered = hooks.registerAutomationServer(automationStart ? 1 : 0);
  if (!registered && hooks.revokeAutomationServer) hooks.revokeAutomationServer();
  if (!registered && automationStart) {
    ReportErrors(1);
    return 0;
  }
  ClearErrors();
  return 1;
}

int StepShowFrame() {
  FwObject frame = GetWinAttr(kFwApplication, kFwAttrFrame);
  if (!GetStartupFlags().serverMode) ShowWin(frame, 1);
  EnableWin(frame, 1);
  return 1;
}

int StepAddUserWorkspace() {
  RunAddUserWorkspace();
  return 1;
}

// The workgroup folder the user asked for is gone: support files come from the user's
// own folders, and the user is told so.
int StepWorkgroupWarning() {
  if (IsWorkgroupInUse() && GetWorkgroupPath()[0] && !WorkgroupFolderExists()) {
    std::string text = LoadResString(kMsgWorkgroupMissing);
    std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, GetWorkgroupPath());
    ShowMessage("%s", text.c_str());
  }
  return 1;
}

int StepDocuments() {
  // What runs killed while they wrote in the working folder left there goes before anything
  // is read from it (what a run that still goes on makes is left to it).
  {
    char folder[kMaxPath];
    if (GetCurrentDirectorySlash(folder)) RemoveLeftoversBeside(folder);
  }
  // The registered tools marked AutoLoad run before the documents named on the command line.
  AutoloadTools();
  OpenStartupDocuments();
  ProcessPendingEvents();
  // The tables named on the command line open now, not a second later from the timer:
  // statements typed or piped in right after the start find them open.
  RunDeferredStatements();
  // The start is over: from here a dialog cancelled for want of an answer is told, so
  // the user knows why a command did nothing.
  SetDialogAnswerNotes(true);
  return 1;
}

int StepFinalReport() {
  if (GetErrorStack() && GetErrorStack()->entryCount) NoteAppError();
  ReportErrors(0);
  SetWaitCursor(0);
  return 1;
}

// A failed registration has been shown; the start goes on without the class.
int StepOwnControlClasses() {
  RegisterOwnControlClasses();
  return 1;
}

struct AppStep {
  const char *name;
  int (*run)();
  unsigned message;  // shown when the step fails (0: none)
  bool ends;         // a failure ends the start
  long number = -1;  // put into the message's %d, which then shows as an error
};

void ShowStepFailure(const AppStep &step) {
  if (!step.message) return;
  if (step.number < 0) {
    ShowResMessage(step.message);
    return;
  }
  std::string text = LoadResString(step.message);
  std::size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(step.number));
  ShowErrorMessage("%s", text.c_str());
}

// In order. The numbers are the places in the full start-up sequence.
const AppStep kStartupSteps[] = {
    {"SetUpUserFolders", StepUserFolders, 0, false},            // 2
    {"InstallFpeHandler", StepFpeHandler, 0, false},            // 3
    {"VFileCacheInit", StepVFileCache, 0, false},               // 5
    {"WindowsVersion", StepWindowsVersion, 0, false},           // 6
    {"InitSystemCharset", StepSystemCharset, 0, true},          // 7
    {"CreateHiddenWindow", StepHiddenWindow, 0, false},         // 9
    {"RegisterOwnControlClasses", StepOwnControlClasses, 0, false},  // 10
    {"FrameDescription", StepFrameNumber, 0, false},            // 11
    {"StartIdleTimer", StepIdleTimer, 0, false},                // 12
    {"LoadButtonCaptions", StepButtonCaptions, 0, false},       // 14
    {"InitFontServices", StepFontServices, 0, true},            // 15
    {"ReadStartupOptions", StepStartupOptions, 0, false},       // 16
    {"AllocWorkBuffer", StepWorkBuffer, kMsgWorkBufferFailed, true},       // 20
    {"InitObjectScratchBlock", StepObjectScratch, 0, false},               // 20
    {"InitErrorStack", StepErrorStack, kMsgErrorStackFailed, true},        // 21
    {"InitSessionCoordSys", StepSessionCoordSys, 0, true},                 // 22
    {"AllocProgramContext", StepProgramContext, kMsgProgramContextFailed, true},  // 24
    {"InitInterpreter", StepInterpreter, 0, false},                        // 24
    {"AllocPreferences", StepPreferences, kMsgNoMemoryNumber, true, 10002},  // 26
    {"LoadVectorSymbols", StepVectorSymbols, 0, true},                     // 29
    {"InitBitmapSymbols", StepBitmapSymbols, 0, false},                    // 30
    {"InitIdentityTransform", StepIdentityTransform, 0, false},            // 31
    {"CreateToolWindows", StepToolWindows, 0, false},                      // 33
    {"CreateStatusBar", StepStatusBar, 0, false},                          // 35
    {"ReportErrors", StepReportErrors1, 0, false},                         // 35
    {"InitMenus", StepMenus, 0, false},                                    // 36
    {"InitLocales", StepLocales, 0, false},                                // 38
    {"ShowStatusBar", StepShowStatusBar, 0, false},                        // 39
    {"CreateAppTempFolder", StepTempFolder, 0, false},                     // 41
    {"RegisterAutomationServer", StepAutomationServer, 0, true},           // 42
    {"ShowAppWindow", StepShowFrame, 0, false},                            // 43
    {"RunAddUserWorkspace", StepAddUserWorkspace, 0, false},               // 48
    {"WorkgroupWarning", StepWorkgroupWarning, 0, false},                  // 50
    {"OpenStartupDocuments", StepDocuments, 0, false},                     // 51
    {"FinalReport", StepFinalReport, 0, false},                            // 52
};

}  // namespace

void SetAppStepObserver(AppStepObserver observer) { g_observer = observer; }

void SetStartupStepFailure(const char *step) { g_failStep = step ? step : ""; }
void NotifyAppStep(int phase, const char *step) {
  if (g_observer) g_observer(phase, step);
}

namespace {
bool g_startReadMemo = false;
}  // namespace

void BeginStartupReadMemo() {
  if (g_startReadMemo) return;
  BeginFolderNameMemo();
  RegStoreBeginReadMemo();
  g_startReadMemo = true;
}

void EndStartupReadMemo() {
  if (!g_startReadMemo) return;
  g_startReadMemo = false;
  RegStoreEndReadMemo();
  EndFolderNameMemo();
}

std::int16_t InitApplication() {
  g_menusReady = 0;
  g_closeAfterStart = false;
  // The steps look for their support files in the same few folders: each is read once,
  // up to the first of the user's statements (a workspace, a program or a document the
  // start runs, which may make files of their own): the lookups of the startup and exit
  // workspaces before it are answered from the same reads. So are the settings: the start
  // reads some thirty of them, from the file as it was at the first.
  BeginStartupReadMemo();
  auto endMemo = [] { EndStartupReadMemo(); };
  // A start that a fatal error unwinds ends the reads too, so that a start made again in
  // the same process reads its folders and settings afresh.
  struct EndMemoOnUnwind {
    ~EndMemoOnUnwind() { EndStartupReadMemo(); }
  } endMemoOnUnwind;
  for (const AppStep &step : kStartupSteps) {
    NotifyAppStep(0, step.name);
    bool ok = g_failStep != step.name && step.run() != 0;
    if (ok) continue;
    ShowStepFailure(step);
    if (step.ends) {
      endMemo();
      NoteAppError();
      SetWaitCursor(0);
      return 0;
    }
  }
  endMemo();
  if (g_closeAfterStart) {
    NoteAppError();
    return 0;
  }
  return g_menusReady;
}

FwObject GetHiddenAppWindow() { return g_hiddenWindow; }
const CoordTransform *GetIdentityTransform() { return &g_identityTransform; }
const char *GetButtonCaption(int index) {
  if (index < 0 || index >= 16) return "";
  if (!g_buttonCaptions[index][0]) return kButtonCaptions[index].fallback;
  return g_buttonCaptions[index];
}
void *GetSharedWorkBuffer() { return g_workBuffer; }
void *GetBaseProgramContext() { return g_programContext; }
std::uint16_t GetWindowsVersionWord() { return g_windowsVersion; }

// Released by the shutdown, in its own order.
void StopIdleTimer() { KillFwTimer(g_hiddenWindow, kIdleTimerId); }
void FreeWorkBuffer() { ffree2(&g_workBuffer); }
void FreeProgramContext() { ffree2(&g_programContext); }
void DestroyHiddenWindow() {
  if (g_hiddenWindow) DestroyFwObject(g_hiddenWindow);
  g_hiddenWindow = 0;
}

namespace {
bool g_appTempFolderOwned = false;
// The start asked for the folder; it is made when first wanted (most runs never put a
// file there, and making and probing it costs more than the rest of a short run).
bool g_appTempFolderWanted = false;

bool FolderExists(const char *systemPath) {
  char os[1024];
  if (!PathToOs(systemPath, os, sizeof os)) return false;
  struct stat st {};
  return ::stat(os, &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolder(const char *systemPath) {
  char os[1024];
  if (!PathToOs(systemPath, os, sizeof os)) return false;
  if (::mkdir(os, 0700) == 0) {
    ForgetFolderNameMemo();
    return true;
  }
  return FolderExists(systemPath);
}
}  // namespace

std::int16_t CreateAppTempFolder() {
  g_appTempFolder[0] = 0;
  g_appTempFolderOwned = false;
  g_appTempFolderWanted = true;
  return 1;
}

namespace {
void MakeAppTempFolder() {
  g_appTempFolderWanted = false;
  const char *env = std::getenv("TMPDIR");
  std::string root = env && *env == '/' ? env : "/tmp";
  char base[260];
  if (!PathFromOs(root.c_str(), base, sizeof base) || !*base) return;
  std::string folder = base;
  if (folder.back() != '/') folder += '/';
  folder += "OSTRA";
  bool made = MakeFolder(folder.c_str());
  // The instance name "Corvane.Integrated:pid" with its colon made a file-name character.
  char instance[64];
  std::snprintf(instance, sizeof instance, "Corvane.Integrated_%d", static_cast<int>(::getpid()));
  std::string mine = folder + "/" + instance;
  for (int n = 2; made && FolderExists(mine.c_str()) && n < 10000; ++n)
    mine = folder + "/" + instance + "_" + std::to_string(n);
  made = made && mine.size() + 1 < sizeof g_appTempFolder && !FolderExists(mine.c_str()) &&
         MakeFolder(mine.c_str());
  if (made) {
    // Probe: a temporary file can be made there and removed again.
    char probe[kMaxPath];
    std::string withSlash = mine + "/";
    if (MakeTempFileName(probe, withSlash.c_str())) {
      char os[4 * kMaxPath];
      if (PathToOs(probe, os, sizeof os)) ::unlink(os);
      std::snprintf(g_appTempFolder, sizeof g_appTempFolder, "%s", withSlash.c_str());
      g_appTempFolderOwned = true;
      return;
    }
    char os[1024];
    if (PathToOs(mine.c_str(), os, sizeof os)) ::rmdir(os);
  }
  // The fallback folder is not ours: it is used, never removed at exit.
  GetFolderPath(kFolderWindows, g_appTempFolder, sizeof g_appTempFolder);
}
}  // namespace

const char *GetAppTempFolder() {
  if (g_appTempFolderWanted) MakeAppTempFolder();
  return g_appTempFolder;
}

void RemoveAppTempFolder() {
  g_appTempFolderWanted = false;
  if (g_appTempFolderOwned && g_appTempFolder[0]) RemoveDirectoryTree(g_appTempFolder);
  g_appTempFolder[0] = 0;
  g_appTempFolderOwned = false;
}

}  // namespace cv
