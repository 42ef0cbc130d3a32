// The entry, start-up and shutdown, run inside the test process with the terminal fed
// from a pipe.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "app_support.h"
#include "coordsys/coordsys.h"
#include "platform/clr_host/clr_host.h"
#include "platform/framework/ctl3d.h"
#include "platform/resources/resources.h"
#include "app/termination.h"
#include "test_support.h"

namespace {

int g_exitSteps = 0;

using apptest::RunApp;
using apptest::StepIndex;
using apptest::Steps;

std::vector<std::string> PhaseSteps(const char *prefix) {
  std::vector<std::string> out;
  for (const auto &s : Steps())
    if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(std::string(prefix).size()));
  return out;
}

// The numbered steps of the application's start, each with the number it has in the
// start-up sequence the system is built to (a step of this build that does part of a
// numbered step carries that step's number). Written from that sequence, not from the
// code: the code's order is checked against it.
const std::map<std::string, int> kStartupPlace = {
    {"SetUpUserFolders", 2},       {"InstallFpeHandler", 3},
    {"VFileCacheInit", 5},         {"WindowsVersion", 6},
    {"InitSystemCharset", 7},      {"CreateHiddenWindow", 9},
    {"FrameDescription", 11},      {"StartIdleTimer", 12},
    {"RegisterOwnControlClasses", 10},
    {"LoadButtonCaptions", 14},    {"InitFontServices", 15},
    {"ReadStartupOptions", 16},
    {"AllocWorkBuffer", 20},       {"InitObjectScratchBlock", 20},  // the shared work buffer
    {"InitErrorStack", 21},        {"InitSessionCoordSys", 22},
    {"AllocProgramContext", 24},   {"InitInterpreter", 24},  // the first program context
    {"AllocPreferences", 26},      {"LoadVectorSymbols", 29},
    {"InitBitmapSymbols", 30},     {"InitIdentityTransform", 31},
    {"CreateToolWindows", 33},     {"ReportErrors", 35},
    {"CreateStatusBar", 35},       {"ShowStatusBar", 39},
    {"InitMenus", 36},             {"InitLocales", 38},
    {"CreateAppTempFolder", 41},   {"RegisterAutomationServer", 42},
    {"ShowAppWindow", 43},
    {"RunAddUserWorkspace", 48},   {"WorkgroupWarning", 50},
    {"OpenStartupDocuments", 51},  {"FinalReport", 52},
};

TEST(Entry, StartupRunsInTheOrderOfItsNumberedSteps) {
  EXPECT_EQ(RunApp("", ""), 0) << cvtest::TakeShownMessages();
  std::vector<std::string> start = PhaseSteps("start:");
  int last = 0;
  std::string previous;
  for (const std::string &step : start) {
    auto place = kStartupPlace.find(step);
    ASSERT_NE(place, kStartupPlace.end()) << "a start-up step with no place: " << step;
    EXPECT_GE(place->second, last) << step << " runs after " << previous;
    last = place->second;
    previous = step;
  }
  // Every step this build has runs, once.
  for (const auto &[step, place] : kStartupPlace)
    EXPECT_EQ(std::count(start.begin(), start.end(), step), 1) << step << " (" << place << ")";
  // The identity transform of step 31 is ready after the start.
  const cv::CoordTransform *identity = cv::GetIdentityTransform();
  cv::DblPoint in{12.5, -3.25}, out{};
  cv::TransformPointsForwardF(&in, &out, identity, 1);
  EXPECT_DOUBLE_EQ(out.x, 12.5);
  EXPECT_DOUBLE_EQ(out.y, -3.25);
  EXPECT_TRUE(cv::TransformIsIdentity(identity));
}

TEST(Entry, StartupAndShutdownRunInOrder) {
  EXPECT_EQ(RunApp("", ""), 0) << cvtest::TakeShownMessages();
  const std::vector<std::string> exit = {
      "StopIdleTimer", "CloseToolWindows", "VFileShutdown", "RemoveAppTempFolder",
      "FreeTimeLocale", "Ctl3dUnregister", "FreeNormalizationTables", "FreeResStringBuffers",
      "FreeWorkBuffer", "FreeErrorStack", "FreeObjectScratchBlock", "FreeProgramContext",
      "FreePreferences", "FreeSymbolsAndFonts", "FreeCharsetBuffers", "FreeSessionCoordSysTable", "FreeLanguageBuffers",
      "DestroyHiddenWindow"};
  EXPECT_EQ(PhaseSteps("exit:"), exit);
  // The whole start-up comes before the first release.
  EXPECT_LT(StepIndex("start:FinalReport"), StepIndex("exit:StopIdleTimer"));
  EXPECT_TRUE(cv::IsExitDone());
  EXPECT_FALSE(cv::IsCtl3dRegistered());
  EXPECT_EQ(cv::GetPreferenceRecord(), nullptr);
  EXPECT_EQ(cv::GetSharedWorkBuffer(), nullptr);
  EXPECT_FALSE(cv::IsClrHostRunning());
  EXPECT_STREQ(cv::GetButtonCaption(15), "Stop");
}

std::string g_tempSeen;
void SeeTempFolder(int phase, const char *step) {
  if (phase == 0 && std::string(step) == "ShowAppWindow") g_tempSeen = cv::GetAppTempFolder();
}

TEST(Entry, TheApplicationTemporaryFolderIsOursAndGoesAtExit) {
  namespace fs = std::filesystem;
  std::string ostra = cvtest::TempDir() + "/OSTRA";
  std::string mine = ostra + "/Corvane.Integrated_" + std::to_string(::getpid());
  // A folder left by a crashed run of the same process id is not taken, nor removed.
  fs::create_directories(mine);
  std::ofstream(mine + "/left.tmp") << "x";
  apptest::SetExtraObserver(&SeeTempFolder);
  EXPECT_EQ(RunApp("", ""), 0) << cvtest::TakeShownMessages();
  apptest::SetExtraObserver(nullptr);
  EXPECT_EQ(g_tempSeen, mine + "_2/");
  EXPECT_FALSE(fs::exists(mine + "_2"));
  EXPECT_TRUE(fs::exists(mine + "/left.tmp"));
  fs::remove_all(mine);
  EXPECT_STREQ(cv::GetAppTempFolder(), "");
}

// A run that never puts a file in its temporary folder never makes one: the folder is
// made when first asked for.
TEST(Entry, ARunThatNeverAsksMakesNoTemporaryFolder) {
  namespace fs = std::filesystem;
  const std::string mine =
      cvtest::TempDir() + "/OSTRA/Corvane.Integrated_" + std::to_string(::getpid());
  fs::remove_all(mine);
  std::vector<std::string> seen;
  EXPECT_EQ(RunApp("", "Print 1\n"), 0) << cvtest::TakeShownMessages();
  std::error_code error;
  for (const auto &entry : fs::directory_iterator(cvtest::TempDir() + "/OSTRA", error))
    if (entry.path().filename().string().rfind("Corvane.Integrated_" + std::to_string(::getpid()), 0) == 0)
      seen.push_back(entry.path().string());
  EXPECT_TRUE(seen.empty()) << seen.front();
  EXPECT_STREQ(cv::GetAppTempFolder(), "");
}

TEST(Entry, FrameIsDescribedBeforeItExists) {
  ASSERT_EQ(RunApp("", ""), 0);
  const cv::FrameDescription &d = cv::GetFrameDescription();
  EXPECT_EQ(d.number1, 9001);
  EXPECT_EQ(d.number2, 9050);
  EXPECT_STREQ(d.text1, "Corvane");
}

struct StepFailure {
  const char *step;
  const char *shown;  // part of the message the user sees
};

TEST(Entry, AnEssentialStepThatFailsEndsTheStartWithItsMessage) {
  const StepFailure cases[] = {
      {"AllocPreferences", "(10002)"},
      {"InitErrorStack", "error stack could not be allocated"},
      {"AllocWorkBuffer", "shared work buffer"},
      {"AllocProgramContext", "program context"},
      {"InitSystemCharset", ""},
  };
  for (const auto &c : cases) {
    cvtest::TakeShownMessages();
    cv::SetStartupStepFailure(c.step);
    int rc = RunApp("", "Print 1\n");
    cv::SetStartupStepFailure(nullptr);
    std::string shown = cvtest::TakeShownMessages();
    EXPECT_EQ(rc, 1) << c.step;
    EXPECT_NE(shown.find(c.shown), std::string::npos) << c.step << ": " << shown;
    // Nothing after the failing step started, and the exit released what there was.
    EXPECT_EQ(StepIndex("start:CreateToolWindows"), -1) << c.step;
    EXPECT_EQ(StepIndex("start:OpenStartupDocuments"), -1) << c.step;
    EXPECT_NE(StepIndex("exit:FreeErrorStack"), -1) << c.step;
    EXPECT_EQ(cv::GetPreferenceRecord(), nullptr);
  }
}

TEST(Entry, ClrStartFailure) {
  cv::SetClrHostStartFailure(-2147024894);
  // Server and automation starts end silently, even inside a longer word.
  EXPECT_EQ(cv::VelMain(nullptr, nullptr, "a.wor /EMBEDDINGS", 1), -1);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  EXPECT_EQ(cv::VelMain(nullptr, nullptr, "a.wor", 1), -1);
  cv::SetClrHostStartFailure(0);
  std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("(-2147024894)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Initialization error"), std::string::npos) << shown;
}

std::string WriteResourceFile(const std::string &name, const std::string &content) {
  std::string path = cvtest::TempDir() + "/" + name;
  std::ofstream(path) << content;
  return path;
}

TEST(Entry, ResourceFileMissingOrOfAnotherVersionIsRefused) {
  struct {
    const char *content;  // null: no file
    int rc;
    const char *shown;
  } cases[] = {
      {nullptr, 1, "is missing or invalid"},
      {"3783 951\n", 1, "is not compatible with this version of Corvane"},
      {"3783 0\n", 1, "is not compatible"},
      {"# no version\n", 1, "is not compatible"},
      {"3783 950\n3772 Corvane\n", -1, ""},
  };
  int n = 0;
  for (const auto &c : cases) {
    std::string path = c.content ? WriteResourceFile("res" + std::to_string(n++) + ".txt", c.content)
                                 : cvtest::TempDir() + "/absent.txt";
    ::setenv("CORVANE_RESOURCES", path.c_str(), 1);
    cvtest::TakeShownMessages();
    int rc = RunApp("", "");
    ::unsetenv("CORVANE_RESOURCES");
    std::string shown = cvtest::TakeShownMessages();
    if (c.rc < 0) {
      // Accepted: the application ran (its missing texts are another matter).
      EXPECT_EQ(shown.find("Resource file"), std::string::npos) << shown;
      EXPECT_NE(StepIndex("start:SetUpUserFolders"), -1);
      continue;
    }
    EXPECT_EQ(rc, c.rc) << path;
    if (c.rc) {
      EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
      EXPECT_NE(shown.find(path), std::string::npos) << shown;
      EXPECT_TRUE(Steps().empty());  // nothing of the application started
    }
  }
}

// The default font sizes come from a resource text; a malformed one is reported with both
// text ids, the remaining start-up steps still run, and the start then fails.
TEST(Entry, MalformedDefaultFontSizesEndTheStartAfterItsSteps) {
  struct {
    const char *sizes;
    bool bad;
  } cases[] = {{"10,9,12,9,", false}, {"10,9", true}, {"ten,9,12,9,", true}};
  // The shipped texts with other sizes (and a double-byte text as bad as the first).
  std::string shipped;
  {
    std::ifstream in(cv::DefaultResourcePath());
    for (std::string line; std::getline(in, line);)
      if (line.rfind("2898 ", 0) != 0 && line.rfind("2899 ", 0) != 0) shipped += line + "\n";
  }
  ASSERT_FALSE(shipped.empty());
  int n = 0;
  for (const auto &c : cases) {
    std::string path = WriteResourceFile("fonts" + std::to_string(n++) + ".txt",
                                         shipped + "2899 x\n2898 " + c.sizes + "\n");
    ::setenv("CORVANE_RESOURCES", path.c_str(), 1);
    cvtest::TakeShownMessages();
    RunApp("", "");
    ::unsetenv("CORVANE_RESOURCES");
    std::string shown = cvtest::TakeShownMessages();
    bool reported = shown.find("String resource error: string 2898 and/or 2899 are bad") != std::string::npos;
    EXPECT_EQ(reported, c.bad) << c.sizes << ": " << shown;
    // The steps after the font records ran either way.
    EXPECT_NE(StepIndex("start:LoadVectorSymbols"), -1) << c.sizes;
    EXPECT_NE(StepIndex("start:InitBitmapSymbols"), -1) << c.sizes;
  }
}

int g_registered = -1;
int RecordRegistration(int write, int, int) {
  g_registered = write;
  return 1;
}

TEST(Entry, RegistrationSwitchesRunNoFrame) {
  cv::AppHooks hooks;
  hooks.registerApplication = &RecordRegistration;
  cv::SetAppHooks(hooks);
  EXPECT_EQ(RunApp("-RegServer -UnregServer", ""), 0);
  EXPECT_EQ(g_registered, 0);
  EXPECT_TRUE(Steps().empty());
  EXPECT_EQ(RunApp("/unregserver /REGSERVER", ""), 0);
  EXPECT_EQ(g_registered, 1);
  cv::SetAppHooks(cv::AppHooks{});
}

// Without the automation layer nothing can be registered: the run says so and fails
// instead of reporting success; switches whose subsystem is missing are named and fail
// the run, which goes on without them.
TEST(Entry, SwitchesOfMissingSubsystemsFailTheRun) {
  cv::SetAppHooks(cv::AppHooks{});
  for (const char *word : {"-RegServer", "/unregserver"}) {
    cvtest::TakeShownMessages();
    EXPECT_EQ(RunApp(word, ""), 1) << word;
    std::string shown = cvtest::TakeShownMessages();
    EXPECT_NE(shown.find("not available yet"), std::string::npos) << shown;
    EXPECT_TRUE(Steps().empty()) << word;
  }
  for (const char *word : {"-noexec", "-Automation"}) {
    cvtest::TakeShownMessages();
    EXPECT_EQ(RunApp(word, ""), 1) << word;
    std::string shown = cvtest::TakeShownMessages();
    EXPECT_NE(shown.find(std::string("switch ") + word + " is not available yet"),
              std::string::npos)
        << shown;
    EXPECT_NE(StepIndex("start:FinalReport"), -1) << word;
  }
  // A switch the system accepts and ignores is no failure.
  EXPECT_EQ(RunApp("-ShowFutureDialogs -nosplash", ""), 0) << cvtest::TakeShownMessages();
  // The help prompt and the drawing-time capture are built: they are no failure either.
  for (const char *word : {"-HelpDiag", "/CAPTUREDRAWTIME", "/helpdiag -CaptureDrawTime"}) {
    cvtest::TakeShownMessages();
    EXPECT_EQ(RunApp(word, ""), 0) << word;
    EXPECT_EQ(cvtest::TakeShownMessages().find("not available"), std::string::npos) << word;
  }
  EXPECT_EQ(cv::GetStartupFlags().helpDiagnostics, 1);
  EXPECT_EQ(cv::GetStartupFlags().captureDrawTime, 1);
  EXPECT_EQ(RunApp("", ""), 0);
}

TEST(Entry, TypedStatementsAndTheirErrors) {
  EXPECT_EQ(RunApp("", "Dim n As Integer\nn = 4\n\n   \n"), 0) << cvtest::TakeShownMessages();
  cvtest::TakeShownMessages();
  EXPECT_EQ(RunApp("", "Frobnicate the map\n"), 1);
  EXPECT_NE(cvtest::TakeShownMessages(), "");
  // A last line without its line end still runs.
  EXPECT_EQ(RunApp("", "Frobnicate"), 1);
  cvtest::TakeShownMessages();
  // End Corvane ends the run at once: the wrong line after it never runs.
  EXPECT_EQ(RunApp("", "End Corvane\nFrobnicate\n"), 0) << cvtest::TakeShownMessages();
  EXPECT_NE(StepIndex("exit:FreeCharsetBuffers"), -1);
}

// Errors shown at once where they arise, with no statement failing (a text without its
// closing quote, an Include that cannot be read, a workspace including itself), still
// make a batch run fail; so does a typed line with a zero byte, which is not run.
TEST(Entry, ErrorsShownWhereTheyAriseFailABatchRun) {
  std::string dir = cvtest::TempDir() + "/batch/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "missing.wor") << "!Workspace\n!Version 950\nInclude \"nowhere.lx\"\n"
                                        "Print \"after\"\n";
  std::ofstream(dir + "self.wor") << "!Workspace\n!Version 950\nInclude \"self.wor\"\n";
  static const char kZeroLine[] = "Print 1\0 + 2\nPrint 3\n";
  struct Case {
    std::string commandLine, input, shown;
  } cases[] = {
      {"", "Print \"unterminated\n", "closing quote"},
      {"\"" + dir + "missing.wor\"", "", "nowhere.lx"},
      {"\"" + dir + "self.wor\"", "", "includes itself"},
      {"", std::string(kZeroLine, sizeof kZeroLine - 1), "zero byte"},
      // A character the system's set cannot hold (WindowsLatin1 here: Greek Omega, a
      // Japanese character) is not turned into a stand-in: the line is not run.
      {"", "Print \"\xCE\xA9\"\n", "U+03A9"},
      {"", "Print \"t\xC3\xBF\xE5\x90\x8D\"\n", "U+540D"},
  };
  for (const Case &c : cases) {
    cvtest::TakeShownMessages();
    EXPECT_EQ(RunApp(c.commandLine, c.input), 1) << c.commandLine << c.input;
    std::string shown = cvtest::TakeShownMessages();
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
  }
  // The same run without the fault succeeds: the count starts afresh with each run.
  EXPECT_EQ(RunApp("", "Print \"closed\"\n"), 0) << cvtest::TakeShownMessages();
  // A character the set holds runs as typed.
  EXPECT_EQ(RunApp("", "Print \"\xC3\xBC\"\n"), 0) << cvtest::TakeShownMessages();
}

TEST(Entry, DocumentsOnTheCommandLine) {
  // A kind this build cannot open is named in a message; a server opens nothing.
  EXPECT_EQ(RunApp("-nosplash notes.xyz", ""), 1);
  std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("notes.xyz"), std::string::npos) << shown;
  EXPECT_EQ(RunApp("-server notes.xyz", ""), 0);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  // A workspace that is not there fails and is reported.
  EXPECT_EQ(RunApp("\"" + cvtest::TempDir() + "/no such.wor\"", ""), 1);
  EXPECT_NE(cvtest::TakeShownMessages(), "");
}

int g_ticks = 0;
int g_hidden = 0;
int g_closeAsked = -1;
bool g_clients = false;
int CloseTables(int ask) {
  g_closeAsked = ask;
  return g_ticks == 1 ? 0 : 1;  // the first request is cancelled at a save prompt
}
bool Clients() { return g_clients; }
void HideWindows(int visible) { g_hidden += visible ? 0 : 1; }
void IdleTick() {
  ++g_ticks;
  g_clients = g_ticks == 2;  // an automation client holds the application once
  cv::RequestExit(1, nullptr);
  if (g_ticks == 3) cv::RequestExit(1, nullptr);  // a second request does nothing
}

TEST(Entry, ExitRequestsFromTheOneSecondTimer) {
  // Input that never ends: only the hidden window's timer can end this run.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  cv::AppHooks hooks;
  cv::IdleWorkListeners().Add(&IdleTick);
  hooks.closeAllTables = &CloseTables;
  hooks.hasAutomationClients = &Clients;
  hooks.setToolWindowsVisible = &HideWindows;
  cv::SetAppHooks(hooks);
  cv::SetTerminalInput(fds[0], 0);
  cv::SetAppStepObserver([](int phase, const char *) { if (phase == 1) ++g_exitSteps; });
  g_ticks = 0;
  g_exitSteps = 0;
  EXPECT_EQ(cv::VelMain(nullptr, nullptr, "", 1), 0);
  cv::SetAppStepObserver(nullptr);
  cv::SetTerminalInput(0, -1);
  cv::SetAppHooks(cv::AppHooks{});
  cv::IdleWorkListeners().Remove(&IdleTick);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(g_ticks, 3);
  EXPECT_EQ(g_hidden, 1);
  EXPECT_EQ(g_closeAsked, 1);
  // The releases ran once.
  EXPECT_EQ(g_exitSteps, 18);
}

// Automation clients hold the application when the user exits: the windows are hidden
// and the run goes on. When the last client lets go, the framework's quit ends the run,
// and that end releases and saves what every other exit does.
namespace automation_quit {
int g_ticks = 0;
bool g_clients = false;
std::string g_temp;
bool Clients() { return g_clients; }
void Hide(int) {}
int CloseTables(int) { return 1; }
void Tick() {
  ++g_ticks;
  if (g_ticks == 1) {
    g_temp = cv::GetAppTempFolder();
    g_clients = true;
    cv::RequestExit(1, nullptr);  // hidden only
  } else if (g_ticks == 2) {
    g_clients = false;
    cv::FwEvent quit{cv::kFwEventQuit, 1, 0, 0};
    cv::RequestExit(0, &quit);
  }
}
}  // namespace automation_quit

TEST(Entry, AQuitAfterAutomationClientsLetGoEndsLikeEveryExit) {
  namespace fs = std::filesystem;
  namespace aq = automation_quit;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  cv::AppHooks hooks;
  cv::IdleWorkListeners().Add(&aq::Tick);
  hooks.closeAllTables = &aq::CloseTables;
  hooks.hasAutomationClients = &aq::Clients;
  hooks.setToolWindowsVisible = &aq::Hide;
  cv::SetAppHooks(hooks);
  cv::SetTerminalInput(fds[0], 0);
  cv::SetAppStepObserver([](int phase, const char *) { if (phase == 1) ++g_exitSteps; });
  aq::g_ticks = 0;
  aq::g_temp.clear();
  g_exitSteps = 0;
  EXPECT_EQ(cv::VelMain(nullptr, nullptr, "", 1), 0);
  cv::SetAppStepObserver(nullptr);
  cv::SetTerminalInput(0, -1);
  cv::SetAppHooks(cv::AppHooks{});
  cv::IdleWorkListeners().Remove(&aq::Tick);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(aq::g_ticks, 2);
  // Every release of the exit ran, once, and the temporary folder went with them.
  EXPECT_EQ(g_exitSteps, 18);
  EXPECT_TRUE(cv::IsExitDone());
  ASSERT_FALSE(aq::g_temp.empty());
  EXPECT_FALSE(fs::exists(aq::g_temp));
  EXPECT_EQ(cv::GetPreferenceRecord(), nullptr);
}

// A request to end from outside (SIGTERM) is taken at the idle tick and ends the run as an
// unasked exit does: everything released once.
namespace termination {
int g_ticks = 0;
void Tick() {
  if (++g_ticks == 1) ::raise(SIGTERM);
}
}  // namespace termination

TEST(Entry, ATerminationSignalEndsTheRunAtTheIdleTick) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  cv::AppHooks hooks;
  cv::IdleWorkListeners().Add(&termination::Tick);
  cv::SetAppHooks(hooks);
  cv::SetTerminalInput(fds[0], 0);
  cv::SetAppStepObserver([](int phase, const char *) { if (phase == 1) ++g_exitSteps; });
  termination::g_ticks = 0;
  g_exitSteps = 0;
  EXPECT_EQ(cv::VelMain(nullptr, nullptr, "", 1), 0);
  cv::SetAppStepObserver(nullptr);
  cv::SetTerminalInput(0, -1);
  cv::SetAppHooks(cv::AppHooks{});
  cv::IdleWorkListeners().Remove(&termination::Tick);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(termination::g_ticks, 1);
  EXPECT_EQ(g_exitSteps, 18);
  EXPECT_TRUE(cv::IsExitDone());
  EXPECT_FALSE(cv::IsTerminationRequested());
}

// A start that fails before the application runs is a failed run, batch or not.
TEST(Entry, AFailedStartIsAFailedRun) {
  for (int step : {1, 2}) {
    cv::SetFrameworkStartFailure(step);
    EXPECT_NE(cv::VelMain(nullptr, nullptr, "", 1), 0) << step;
    cv::SetFrameworkStartFailure(0);
  }
  // An essential start-up step failing in a run at a terminal (not a batch run).
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[1]);
  cv::SetTerminalInput(fds[0], 1);
  cv::SetStartupStepFailure("InitSessionCoordSys");
  int rc = cv::VelMain(nullptr, nullptr, "", 1);
  cv::SetStartupStepFailure(nullptr);
  cv::SetTerminalInput(0, -1);
  ::close(fds[0]);
  EXPECT_NE(rc, 0);
  cvtest::TakeShownMessages();
  // A normal run still succeeds.
  EXPECT_EQ(RunApp("", ""), 0) << cvtest::TakeShownMessages();
}

int g_closeCalls = 0;
int CloseTablesAskingAgain(int ask) {
  ++g_closeCalls;
  // The frame closes while the save prompt of the first request is up.
  cv::RequestExit(ask, nullptr);
  return 1;
}

// A second exit request, whether it comes while the first one runs or after the
// application has ended, asks nothing and releases nothing again.
TEST(Entry, ASecondExitRequestDoesNothing) {
  cv::AppHooks hooks;
  hooks.closeAllTables = &CloseTablesAskingAgain;
  cv::SetAppHooks(hooks);
  g_closeCalls = 0;
  g_exitSteps = 0;
  apptest::SetExtraObserver([](int phase, const char *) {
    if (phase == 1) ++g_exitSteps;
  });
  EXPECT_EQ(RunApp("", "End Corvane\n"), 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(g_closeCalls, 1);
  EXPECT_EQ(g_exitSteps, 18);
  EXPECT_TRUE(cv::IsExitDone());
  cv::RequestExit(1, nullptr);
  EXPECT_EQ(g_closeCalls, 1);
  EXPECT_EQ(g_exitSteps, 18);
  apptest::SetExtraObserver(nullptr);
  cv::SetAppHooks(cv::AppHooks{});
}

// Set by the destructor of an object that lives in a frame between the entry and the
// fatal error: the way back out must leave that frame the ordinary way.
int g_unwound = 0;
int g_observed = 0;
struct Witness {
  ~Witness() { ++g_unwound; }
};

void FailHard(int phase, const char *step) {
  ++g_observed;
  Witness witness;
  std::string held(100, 'x');  // a block the sanitizers would report if it leaked
  if (phase == 0 && std::string(step) == "CreateAppTempFolder") cv::FwFatalError("fatal in start-up");
}

TEST(Entry, AFatalFrameworkErrorJumpsBackToTheEntry) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[1]);
  cv::SetTerminalInput(fds[0], 0);
  cv::SetAppStepObserver(&FailHard);
  g_unwound = 0;
  g_observed = 0;
  EXPECT_EQ(cv::VelMain(nullptr, nullptr, "", 1), 1);
  cv::SetAppStepObserver(nullptr);
  // Every call of the observer, the failing one included, left its frame the ordinary
  // way (a long jump would skip the last destructor and leak its block).
  EXPECT_GT(g_observed, 0);
  EXPECT_EQ(g_unwound, g_observed);
  cv::SetTerminalInput(0, -1);
  ::close(fds[0]);
  EXPECT_NE(cvtest::TakeShownMessages().find("fatal in start-up"), std::string::npos);
  EXPECT_FALSE(cv::IsTerminalSessionActive());
  EXPECT_FALSE(cv::IsFrameworkLoopRunning());
  // The next run starts from a clean framework.
  EXPECT_EQ(RunApp("", ""), 0) << cvtest::TakeShownMessages();
}

}  // namespace
