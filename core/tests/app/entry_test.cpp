// The entry, start-up and shutdown, run inside the test process with the terminal fed
// from a pipe.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app.h"
#include "app_support.h"
#include "platform/clr_host/clr_host.h"
#include "platform/framework/ctl3d.h"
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

TEST(Entry, StartupAndShutdownRunInOrder) {
  EXPECT_EQ(RunApp("", ""), 0) << cvtest::TakeShownMessages();
  const std::vector<std::string> start = {
      "SetUpUserFolders", "InstallFpeHandler", "VFileCacheInit", "WindowsVersion",
      "InitSystemCharset", "CreateHiddenWindow", "FrameDescription", "StartIdleTimer",
      "LoadButtonCaptions", "InitFontServices", "ReadStartupOptions", "AllocWorkBuffer", "InitObjectScratchBlock",
      "InitErrorStack", "InitSessionCoordSys", "AllocProgramContext", "InitInterpreter", "AllocPreferences",
      "InitBitmapSymbols", "LoadVectorSymbols", "CreateToolWindows", "ReportErrors", "InitMenus", "InitLocales", "CreateAppTempFolder",
      "ShowAppWindow", "OpenStartupDocuments", "FinalReport"};
  const std::vector<std::string> exit = {
      "StopIdleTimer", "CloseToolWindows", "VFileShutdown", "RemoveAppTempFolder",
      "FreeTimeLocale", "Ctl3dUnregister", "FreeNormalizationTables", "FreeResStringBuffers",
      "FreeWorkBuffer", "FreeErrorStack", "FreeObjectScratchBlock", "FreeProgramContext",
      "FreePreferences", "FreeSymbolsAndFonts", "FreeCharsetBuffers", "FreeSessionCoordSysTable", "FreeLanguageBuffers",
      "DestroyHiddenWindow"};
  EXPECT_EQ(PhaseSteps("start:"), start);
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
  hooks.idleWork = &IdleTick;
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
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(g_ticks, 3);
  EXPECT_EQ(g_hidden, 1);
  EXPECT_EQ(g_closeAsked, 1);
  // The releases ran once.
  EXPECT_EQ(g_exitSteps, 17);
}

void FailHard(int phase, const char *step) {
  if (phase == 0 && std::string(step) == "CreateAppTempFolder") cv::FwFatalError("fatal in start-up");
}

TEST(Entry, AFatalFrameworkErrorJumpsBackToTheEntry) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[1]);
  cv::SetTerminalInput(fds[0], 0);
  cv::SetAppStepObserver(&FailHard);
  EXPECT_EQ(cv::VelMain(nullptr, nullptr, "", 1), 1);
  cv::SetAppStepObserver(nullptr);
  cv::SetTerminalInput(0, -1);
  ::close(fds[0]);
  EXPECT_NE(cvtest::TakeShownMessages().find("fatal in start-up"), std::string::npos);
  EXPECT_FALSE(cv::IsTerminalSessionActive());
  EXPECT_FALSE(cv::IsFrameworkLoopRunning());
  // The next run starts from a clean framework.
  EXPECT_EQ(RunApp("", ""), 0) << cvtest::TakeShownMessages();
}

}  // namespace
