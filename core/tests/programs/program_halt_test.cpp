// A running program halted by Stop keeps its place and its variables: ? lists them,
// Continue runs it on. The user's break (Ctrl+Break, Ctrl+C in the terminal) ends a
// program that loops.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "automation/automation_layer.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_interrupt.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace program_halt_test {

std::vector<std::string> g_printed;  // Print of the programs
std::vector<std::string> g_window;   // lines of the Lexaform window (Stop, ?)
// Pressed once, from inside the next Print: a break that comes while the program runs.
void (*g_pressOnPrint)() = nullptr;
void CapturePrint(const char *text) {
  g_printed.push_back(text);
  if (void (*press)() = g_pressOnPrint) {
    g_pressOnPrint = nullptr;
    press();
  }
}
void CaptureWindow(const char *text) { g_window.push_back(text); }

std::string Join(const std::vector<std::string> &lines) {
  std::string all;
  for (const std::string &l : lines) all += l + "|";
  return all;
}

class ProgramHaltTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_printed.clear();
    g_window.clear();
    g_pressOnPrint = nullptr;
    previousSink_ = cv::SetMessageWindowSink(CapturePrint);
    previousHooks_ = cv::GetProgramControlHooks();
    cv::ProgramControlHooks hooks = previousHooks_;
    hooks.writeStatementWindow = CaptureWindow;
    cv::SetProgramControlHooks(hooks);
  }
  void TearDown() override {
    cv::EndAllPrograms();
    cv::SetProgramControlHooks(previousHooks_);
    cv::SetMessageWindowSink(previousSink_);
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  static int Run(const std::string &statement) {
    return cv::RunStatementQuiet(statement.c_str(), 0);
  }
  static int RunProgram(const std::string &name, const char *listing) {
    return Run("Run Application \"" + cvtest::WriteProgram(name, listing) + "\"");
  }
  // The window lines written by one statement typed while the program is halted.
  static std::string Typed(const std::string &statement) {
    g_window.clear();
    EXPECT_EQ(Run(statement), 1) << statement;
    return Join(g_window);
  }
  // The same for a ? that could show nothing: the window says why and the statement fails.
  static std::string Refused(const std::string &statement) {
    g_window.clear();
    EXPECT_EQ(Run(statement), 0) << statement;
    // The window line is its message: nothing else is shown, the failure is a silent one.
    EXPECT_EQ(cvtest::TakeShownMessages(), "") << statement;
    EXPECT_EQ(cv::GetErrorCode(), static_cast<int>(cv::kMsgSilentFailure)) << statement;
    cv::ClearErrors();
    return Join(g_window);
  }
  cv::MessageWindowSink previousSink_ = nullptr;
  cv::ProgramControlHooks previousHooks_;
};

// Operators of expression items (postfix): + 12, & 37.
const char *kStopTwice = R"(
names
source halted.cvx
type integer char
global Count integer
global Name char
global A smallint[2]
global R rec:1
proc Main
  local i integer
  local t char
  code 250 w:12 235 L:i #3 255
       235 L:t "abc" 255
       235 G:Count #7 255
       235 G:A/1 #2 255 #9 255
       252 kw:Stop 254
       250 w:13 252 kw:Print 253 "first" L:i 37 255 254
       235 G:Count G:Count #1 12 255
       252 kw:Stop 254
       252 kw:Print 253 "second" G:Count 37 255 254
       248
endproc
)";

TEST_F(ProgramHaltTest, StopKeepsTheProgramForQuestionMarkAndContinue) {
  ASSERT_EQ(RunProgram("stop.lxx", kStopTwice), 1) << cvtest::TakeShownMessages();
  EXPECT_EQ(Join(g_printed), "");
  EXPECT_EQ(Join(g_window), "Program stopped in halted.cvx at line 12.|");
  EXPECT_EQ(cv::LoadedProgramCount(), 1);
  ASSERT_NE(cv::GetHaltedProgram(), nullptr);

  // Locals of the halted procedure, the globals (an array by element, a record by
  // field number), and one variable by name, local before global.
  EXPECT_EQ(Typed("? Dim"), "i = 3|t = \"abc\"|");
  EXPECT_EQ(Typed("? Global"),
            "Count = 7|Name = \"\"|A = |   (1) = 0|   (2) = 9|R.|   1 = 0|   2 = \"\"|");
  EXPECT_EQ(Typed("? count"), "count = 7|");
  EXPECT_EQ(Refused("? nothing"), "No variable named nothing.|");

  // Continue runs on to the next Stop; the program is halted again, with its changes.
  g_window.clear();
  ASSERT_EQ(Run("Continue"), 1) << cvtest::TakeShownMessages();
  EXPECT_EQ(Join(g_printed), "first3|");
  EXPECT_EQ(Join(g_window), "Program stopped in halted.cvx at line 13.|");
  EXPECT_EQ(Typed("? Count"), "Count = 8|");

  ASSERT_EQ(Run("Continue"), 1);
  EXPECT_EQ(Join(g_printed), "first3|second8|");
  EXPECT_EQ(cv::LoadedProgramCount(), 0);
  EXPECT_EQ(cv::GetHaltedProgram(), nullptr);
  EXPECT_EQ(Typed("? Dim"), "No program is stopped.|");
  // Continue with nothing halted does nothing.
  EXPECT_EQ(Typed("Continue"), "");
}

TEST_F(ProgramHaltTest, EndingAHaltedProgramForgetsIt) {
  ASSERT_EQ(RunProgram("ended.lxx", kStopTwice), 1);
  ASSERT_NE(cv::GetHaltedProgram(), nullptr);
  ASSERT_EQ(Run("Terminate Application \"" + cvtest::TempDir() + "/ended.lxx\""), 1);
  EXPECT_EQ(cv::LoadedProgramCount(), 0);
  EXPECT_EQ(cv::GetHaltedProgram(), nullptr);
  EXPECT_EQ(Typed("Continue"), "");
  EXPECT_EQ(Join(g_printed), "");
}

// Without names in the file ? says so; without source names the file's own name shows.
const char *kStopWithoutNames = R"(
global Count integer
proc Main
  code 250 w:4 252 kw:Stop 254 248
endproc
)";

// While a program is halted no program file runs: the halted one would be set aside
// under the new one, and Continue would find nothing to run on.
TEST_F(ProgramHaltTest, NoProgramRunsWhileOneIsHalted) {
  ASSERT_EQ(RunProgram("first.lxx", kStopTwice), 1);
  void *halted = cv::GetHaltedProgram();
  ASSERT_NE(halted, nullptr);
  cvtest::TakeShownMessages();
  // Run as typed, its errors shown: the refusal is the one message, no general failure
  // comes after it, and the statement fails.
  const std::string second = cvtest::WriteProgram("second.lxx", kStopWithoutNames);
  EXPECT_EQ(cv::RunStatementQuiet(("Run Application \"" + second + "\"").c_str(), 1), 0);
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("A program is stopped; file second.lxx is not run."), std::string::npos);
  EXPECT_EQ(shown.find("The statement failed."), std::string::npos) << shown;
  EXPECT_EQ(cv::LoadedProgramCount(), 1);
  EXPECT_EQ(cv::GetHaltedProgram(), halted);
  EXPECT_EQ(Join(g_printed), "");
  cv::ClearErrors();
  ASSERT_EQ(Run("Continue"), 1) << cvtest::TakeShownMessages();
  EXPECT_EQ(Join(g_printed), "first3|");
}

// A message from another application to a halted program (its RemoteMsgHandler) is not
// handed over while it is halted: the window says whose handler was due. After Continue
// the next message reaches the handler.
TEST_F(ProgramHaltTest, AMessageFromOutsideWaitsWhileTheProgramIsHalted) {
  const char *listing = R"(
proc Main
  code 252 kw:Stop 254 248
endproc
proc RemoteMsgHandler
  code 252 kw:Print 253 "message " #1000 245 fn:CommandInfo 1 37 255 254 248
endproc
)";
  ASSERT_EQ(RunProgram("listening.lxx", listing), 1);
  auto *halted = static_cast<cv::ProgramContext *>(cv::GetHaltedProgram());
  ASSERT_NE(halted, nullptr);
  g_window.clear();
  EXPECT_FALSE(cv::RunProgramTextHandler(halted, 2, "hello"));
  EXPECT_EQ(Join(g_printed), "");
  ASSERT_EQ(g_window.size(), 1u);
  EXPECT_NE(g_window[0].find("listening.lxx"), std::string::npos) << g_window[0];
  ASSERT_EQ(Run("Continue"), 1) << cvtest::TakeShownMessages();
  ASSERT_EQ(cv::LoadedProgramCount(), 1);
  EXPECT_TRUE(cv::RunProgramTextHandler(halted, 2, "again"));
  EXPECT_EQ(Join(g_printed), "message again|");
}

TEST_F(ProgramHaltTest, ProgramsWithoutNamesSayWhatTheyLack) {
  ASSERT_EQ(RunProgram("plain.lxx", kStopWithoutNames), 1);
  EXPECT_EQ(Join(g_window), "Program stopped in plain.lxx at line 4.|");
  EXPECT_EQ(Refused("? Dim"), "The program carries no variable names.|");
  EXPECT_EQ(Refused("? Count"), "The program carries no variable names.|");
}

// Stop inside a function called from an expression is refused (its caller waits): the
// program goes on and ends as usual.
const char *kStopInFunction = R"(
proc Main
  code 252 kw:Print 253 232 d:Five 0 t:integer 255 254
       248
endproc
proc Five integer
  code 252 kw:Stop 254
       231 #5 255 248
endproc
)";

TEST_F(ProgramHaltTest, StopInANestedCallIsRefused) {
  ASSERT_EQ(RunProgram("nested.lxx", kStopInFunction), 1) << cvtest::TakeShownMessages();
  EXPECT_EQ(Join(g_printed), "5|");
  EXPECT_NE(cvtest::TakeShownMessages().find("cannot be stopped"), std::string::npos);
  EXPECT_EQ(cv::GetHaltedProgram(), nullptr);
  EXPECT_EQ(cv::LoadedProgramCount(), 0);
}

// A loop that never ends unless the user breaks it.
const char *kEndlessLoop = R"(
global N integer
proc Main
  code 252 kw:Print 253 "started" 255 254
       @top: 235 G:N G:N #1 12 255
             246 >top
endproc
)";

TEST_F(ProgramHaltTest, UserBreakEndsALoopingProgram) {
  struct Case {
    const char *how;
    void (*press)();
  } cases[] = {
      {"Ctrl+Break", [] { cv::PressFwKey(3); }},
      {"the framework's interrupt", [] { cv::RaiseFwInterrupt(); }},
      {"Ctrl+C in the terminal",
       [] {
         cv::InstallFwInterruptHandler();
         cv::BeginFwWork();
         ::raise(SIGINT);
       }},
  };
  // The break is pressed from the program's first Print: pressed before the run, it may
  // (rightly) end the program before that Print, whenever the run's first look at the
  // keyboard is due at once.
  for (const Case &c : cases) {
    g_printed.clear();
    g_pressOnPrint = c.press;
    EXPECT_EQ(RunProgram("loop.lxx", kEndlessLoop), 1) << c.how;
    EXPECT_EQ(g_pressOnPrint, nullptr) << c.how;
    cv::RemoveFwInterruptHandler();
    cv::GetFwAsyncKeyPressed(27);  // the interrupt also stands for Esc
    EXPECT_EQ(Join(g_printed), "started|") << c.how;
    EXPECT_EQ(cv::LoadedProgramCount(), 0) << c.how;
  }
}

}  // namespace program_halt_test
}  // namespace
