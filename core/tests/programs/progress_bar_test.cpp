// ProgressBar in a compiled program: the named procedure runs once per step under the
// progress meter until it marks the operation complete with ProgressBar = -1; the outcome
// is CommandInfo(1). An unknown procedure fails with 631 and runs nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "program_print_support.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace progress_bar_test {

std::vector<std::string> &g_lines = cvtest::ProgramPrints();

class ProgressBarProgram : public cvtest::ProgramPrintTest {
 protected:
  int Run(const std::string &path) { return RunProgramFile(path); }

  // Runs a program whose main procedure prints the step count and CommandInfo 1 after its
  // ProgressBar: three calls of the step, and the operation completed.
  void ExpectThreeStepsToTheEnd(const char *file, const char *listing) {
    const std::string path = cvtest::WriteProgram(file, listing);
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(Run(path), 1) << cvtest::TakeShownMessages();
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], "3");
    EXPECT_EQ(g_lines[1], "T");
  }
};

// Operators (postfix): + 12, < 24. 247 jumps when the condition is false.
// Main:  ProgressBar "Working" Calling Step Range 50
//        Print Calls
//        Print CommandInfo(1)
// Step:  Calls = Calls + 1
//        If Calls < 3 Then Exit Sub
//        ProgressBar = -1
const char *kThreeSteps = R"(
global Calls integer
proc Main
  code 252 kw:ProgressBar 253 "Working" 255 kw:Calling 'Step kw:Range 253 #50 255 254
       252 kw:Print 253 G:Calls 255 254
       252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       248
endproc
proc Step
  code 235 G:Calls G:Calls #1 12 255
       253 G:Calls #3 24 255 247 >complete
       248
       @complete: 252 kw:ProgressBar kw:= 253 #-1 255 254
       248
endproc
)";

const char *kUnknownProcedure = R"(
proc Main
  code 252 kw:ProgressBar 253 "Working" 255 kw:Calling 'Nowhere 254
       252 kw:Print 253 "after" 255 254
       248
endproc
)";

TEST_F(ProgressBarProgram, ProcedureRunsUntilItMarksTheOperationComplete) {
  ExpectThreeStepsToTheEnd("progress.lxx", kThreeSteps);
  EXPECT_TRUE(cv::LastProgressBarCompleted());
}

TEST_F(ProgressBarProgram, UnknownProcedureFailsWith631) {
  const std::string path = cvtest::WriteProgram("progress_bad.lxx", kUnknownProcedure);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(Run(path), 0);
  bool found = false;
  for (const cvtest::PostedError &e : cvtest::PostedErrors()) found = found || e.id == 631u;
  std::string shown = cvtest::TakeShownMessages();
  EXPECT_TRUE(found) << shown;
  for (const std::string &l : g_lines) EXPECT_NE(l, "after");
}

// A range beyond what the meter counts (36 million items) ends when the procedure has come
// to its end, not when the meter's count is full: 12, 24, then 36 million.
const char *kLongRange = R"(
global Calls integer
proc Main
  code 252 kw:ProgressBar 253 "Working" 255 kw:Calling 'Step kw:Range 253 #36000000 255 254
       252 kw:Print 253 G:Calls 255 254
       252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       248
endproc
proc Step
  code 235 G:Calls G:Calls #1 12 255
       252 kw:ProgressBar kw:= 253 G:Calls #12000000 14 255 254
       248
endproc
)";

TEST_F(ProgressBarProgram, ARangeOfManyMillionsRunsToItsEnd) {
  ExpectThreeStepsToTheEnd("progress_long.lxx", kLongRange);
}

// The procedure is called without arguments: one that takes a parameter is refused before
// the meter opens, and never runs.
const char *kProcedureWithParameter = R"(
proc Main
  code 252 kw:ProgressBar 253 "Working" 255 kw:Calling 'Takes 254
       252 kw:Print 253 "after" 255 254
       248
endproc
proc Takes
  local n smallint byref
  code 252 kw:Print 253 "step" 255 254
       252 kw:ProgressBar kw:= 253 #-1 255 254
       248
endproc
)";

TEST_F(ProgressBarProgram, ProcedureTakingParametersFailsWith920) {
  const std::string path = cvtest::WriteProgram("progress_takes.lxx", kProcedureWithParameter);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(Run(path), 0);
  bool found = false;
  for (const cvtest::PostedError &e : cvtest::PostedErrors()) found = found || e.id == 920u;
  std::string shown = cvtest::TakeShownMessages();
  EXPECT_TRUE(found) << shown;
  EXPECT_TRUE(g_lines.empty()) << g_lines.front();
}

// A step that ends the program (End Program) ends the operation too: no step runs after
// it, the main procedure goes no further than the ProgressBar statement, and the end
// handler runs once.
TEST_F(ProgressBarProgram, AStepThatEndsTheProgramEndsTheOperation) {
  const char *listing = R"(
global Calls integer
proc Main
  code 252 kw:ProgressBar 253 "Working" 255 kw:Calling 'Step kw:Range 253 #50 255 254
       252 kw:Print 253 "main goes on" 255 254
       248
endproc
proc Step
  code 235 G:Calls G:Calls #1 12 255
       252 kw:Print 253 "step " G:Calls 37 255 254
       253 G:Calls #2 24 255 247 >quit
       248
       @quit: 227
endproc
proc EndHandler
  code 252 kw:Print 253 "ended" 255 254 248
endproc
)";
  Run(cvtest::WriteProgram("progress_end.lxx", listing));
  EXPECT_EQ(g_lines, (std::vector<std::string>{"step 1", "step 2", "ended"}));
  EXPECT_FALSE(cv::LastProgressBarCompleted());
  EXPECT_EQ(cv::LoadedProgramCount(), 0);
}

}  // namespace progress_bar_test
}  // namespace
