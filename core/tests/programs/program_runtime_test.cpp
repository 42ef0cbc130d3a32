// Compiled programs assembled from the listings below run through Run Application: the
// loader, variables, procedures and functions, control flow, error traps, residency
// and handlers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/value.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "lxx_assembler_support.h"
#include "program_print_support.h"
#include "language/programs/programs.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace program_runtime_test {

std::vector<std::string> &g_lines = cvtest::ProgramPrints();

class ProgramTest : public cvtest::ProgramPrintTest {
 protected:
  void TearDown() override {
    ProgramPrintTest::TearDown();
    cv::FreeCustomCommands();
  }
  // Runs the program; its Print lines are gathered, and its errors stay on the stack.
  int Run(const std::string &path) { return RunProgramFile(path); }
  std::string Output() const {
    std::string all;
    for (const std::string &l : g_lines) all += l + "|";
    return all;
  }
};

// Operators of expression items (postfix): + 12, - 13, * 14, <= 22, < 24.
const char *kFactorial = R"(
global R integer
proc Main
  code 235 G:R #5 232 d:Fact 1 t:integer t:integer 255
       252 kw:Print 253 G:R 255 254
       248
endproc
proc Fact integer
  local n integer
  code 253 L:n #1 22 255 247 >recurse
       231 #1 255 248
       @recurse: 231 L:n L:n #1 13 232 d:Fact 1 t:integer t:integer 14 255 248
endproc
)";

TEST_F(ProgramTest, RecursiveFunctionComputesFactorial) {
  std::string path = cvtest::WriteProgram("fact.lxx", kFactorial);
  ASSERT_EQ(Run(path), 1) << cvtest::TakeShownMessages();
  EXPECT_EQ(Output(), "120|");
  // No handlers: the program was ended after its main procedure.
  EXPECT_EQ(cv::LoadedProgramCount(), 0);
}

const char *kTextConstants = R"(
SETLINE
proc Main
  code 252 kw:Print 253 "TEXT" 255 254
       248
endproc
)";

// Text constants are converted from the set the program names in its "!Charset" header
// line to the system set (WindowsLatin1 here) when they are used; without the line, or
// with the system's own set, they stand as compiled. A letter the system set lacks
// becomes the substitute.
TEST_F(ProgramTest, TextConstantsAreConvertedFromTheProgramsSet) {
  struct Case {
    const char *setLine;
    std::string constant, printed;
  } cases[] = {
      {"", "Caf\xe9", "Caf\xe9"},
      {"charset WindowsLatin1", "Caf\xe9", "Caf\xe9"},
      {"charset UTF-8", "Caf\xc3\xa9 \xd0\x9c", "Caf\xe9 _"},
      {"charset MacRoman", "Caf\x8e", "Caf\xe9"},
      {"charset WindowsCyrillic", "\xab\xcc\xbb", "\xab_\xbb"},
  };
  for (const Case &c : cases) {
    g_lines.clear();
    std::string listing = kTextConstants;
    listing.replace(listing.find("SETLINE"), 7, c.setLine);
    listing.replace(listing.find("TEXT"), 4, c.constant);
    const std::string path = cvtest::WriteProgram("constants.lxx", listing);
    ASSERT_EQ(Run(path), 1) << c.setLine << ": " << Errors();
    EXPECT_EQ(Output(), c.printed + "|") << c.setLine;
  }
  // A set the system does not know is refused before anything runs.
  g_lines.clear();
  std::string listing = kTextConstants;
  listing.replace(listing.find("SETLINE"), 7, "charset Klingon");
  EXPECT_EQ(Run(cvtest::WriteProgram("constants.lxx", listing)), 0);
  EXPECT_TRUE(cv::HasError(1283)) << Errors();
  EXPECT_EQ(Output(), "");
}

const char *kLoopsAndReferences = R"(
global N integer
global S char
global A smallint[3]
proc Main
  local i integer
  code 235 L:i #1 255
       @top: 253 L:i #3 22 255 247 >done
             235 G:A/1 L:i 255 L:i L:i 14 255
             235 L:i L:i #1 12 255
             246 >top
       @done: 235 G:N #7 255
       237 d:Twice w:1 t:integer G:N
       237 d:Twice w:1 t:integer 253 #100 255
       235 G:S "ab" 255
       237 d:Append w:1 t:char G:S
       252 kw:Print 253 G:N 255 254
       252 kw:Print 253 G:A/1 #3 255 255 254
       252 kw:Print 253 G:S 255 254
       252 kw:Print 253 &G:A 245 fn:UBound 1 255 254
       248
endproc
proc Twice
  local x integer byref
  code 235 L:x L:x #2 14 255 248
endproc
proc Append
  local s char byref
  code 235 L:s L:s "cd" 37 255 248
endproc
)";

TEST_F(ProgramTest, LoopsArraysAndArgumentsByReferenceAndValue) {
  std::string path = cvtest::WriteProgram("loops.lxx", kLoopsAndReferences);
  ASSERT_EQ(Run(path), 1) << cvtest::TakeShownMessages();
  // 7 doubled through the reference; the by-value call changed nothing; A(3) = 9.
  EXPECT_EQ(Output(), "14|9|abcd|3|");
}

const char *kErrorTrap = R"(
proc Main
  code 234 246 >trap
       252 kw:Error 253 #1234 255 254
       252 kw:Print 253 "after" 255 254
       234 226
       248
       @trap: 252 kw:Print 253 "trapped" 255 254
              233 1
endproc
)";

const char *kResumeWithoutError = R"(
proc Main
  code 252 kw:Print 253 "before" 255 254
       233 1
       252 kw:Print 253 "never" 255 254
       248
endproc
)";

const char *kEndInProcedure = R"(
proc Main
  code 237 d:Stop w:0
       252 kw:Print 253 "never" 255 254
       248
endproc
proc Stop
  code 252 kw:Print 253 "stopping" 255 254 227
endproc
)";

TEST_F(ProgramTest, ErrorTrapsResumeAndEnd) {
  struct Case {
    const char *listing;
    const char *output;
    int ok;
    unsigned error;
  } cases[] = {
      {kErrorTrap, "trapped|after|", 1, 0},
      {kResumeWithoutError, "before|", 0, cv::kMsgResumeWithoutError},
      {kEndInProcedure, "stopping|", 1, 0},
  };
  for (const Case &c : cases) {
    g_lines.clear();
    cv::ClearErrors();
    std::string path = cvtest::WriteProgram("trap.lxx", c.listing);
    EXPECT_EQ(Run(path), c.ok) << c.listing << Errors();
    EXPECT_EQ(Output(), c.output) << c.listing;
    if (c.error) {
      EXPECT_TRUE(cv::HasError(c.error)) << c.listing;
    }
    EXPECT_EQ(cv::LoadedProgramCount(), 0);
  }
}

// An error inside the OnError handler itself cannot be handed to it again: it is shown,
// with the handler's file and line and its own cause, and the program ends as failed.
// It used to end the program in silence, as if it had run to its end.
const char *kFailingHandler = R"(
source handler.lb
global V float
proc Main
  code 251 0 250 w:3
       234 246 >trap
       252 kw:Error 253 #5001 255 254
       252 kw:Print 253 "never" 255 254
       248
       @trap: 250 w:9 252 kw:Print 253 "trapped" 255 254
              250 w:10 FAIL
              252 kw:Print 253 "after the failure" 255 254
              233 1
endproc
)";

TEST_F(ProgramTest, AnErrorInsideTheErrorHandlerIsShownAndEndsTheProgram) {
  struct Case {
    const char *fail;
    const char *cause;
  } cases[] = {
      {"252 kw:Print 253 #2 #0 15 255 254", "Division by zero."},  // a statement
      {"235 G:V #1 #0 15 255", "Division by zero."},                // an assignment
      {"252 kw:Open kw:Table 253 \"no/such.tab\" 255 254", "File not found"},
  };
  for (const Case &c : cases) {
    g_lines.clear();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
    std::string listing = kFailingHandler;
    listing.replace(listing.find("FAIL"), 4, c.fail);
    EXPECT_EQ(Run(cvtest::WriteProgram("handler.lxx", listing)), 0) << c.fail;
    EXPECT_EQ(Output(), "trapped|") << c.fail;
    const std::string shown = cvtest::TakeShownMessages() + Errors();
    EXPECT_NE(shown.find("(handler.lb:10) "), std::string::npos) << c.fail << ": " << shown;
    EXPECT_NE(shown.find(c.cause), std::string::npos) << c.fail << ": " << shown;
    EXPECT_EQ(cv::LoadedProgramCount(), 0) << c.fail;
  }
}

// End Program inside a function called from an expression ends the program as it does
// in a procedure: the end handler runs, the statement waiting for the result goes no
// further, its OnError handler is not called, and no error is told of.
const char *kEndInFunction = R"(
proc Main
  code TRAP
       252 kw:Print 253 "value " 232 d:Quit 0 t:integer 37 255 254
       252 kw:Print 253 "never" 255 254
       248
       @trap: 252 kw:Print 253 "trapped" 255 254
              233 1
endproc
proc Quit integer
  code 252 kw:Print 253 "quitting" 255 254 227
endproc
proc EndHandler
  code 252 kw:Print 253 "ended" 255 254 248
endproc
)";

TEST_F(ProgramTest, EndProgramInAFunctionEndsTheProgramWithoutAnError) {
  for (const char *trap : {"234 246 >trap", "250 w:1"}) {
    g_lines.clear();
    cv::ClearErrors();
    std::string listing = kEndInFunction;
    listing.replace(listing.find("TRAP"), 4, trap);
    const unsigned shownBefore = cv::ErrorReportsShown();
    Run(cvtest::WriteProgram("endinfunction.lxx", listing));
    EXPECT_EQ(Output(), "quitting|ended|") << trap;
    EXPECT_FALSE(cv::HasError(cv::kMsgProgramNotRunning)) << trap << ": " << Errors();
    EXPECT_TRUE(cv::GetLastErrorCode() == 0 || cv::GetErrorCode() == cv::kMsgSilentFailure) << trap << ": " << Errors();
    EXPECT_EQ(cv::ErrorReportsShown(), shownBefore) << trap;
    EXPECT_EQ(cv::LoadedProgramCount(), 0) << trap;
  }
}

// Err in a handler is the error's own number, also for the messages numbered above 32767
// (a function a Run Command text does not know is 40232).
TEST_F(ProgramTest, ErrGivesNumbersAboveTheSmallIntegers) {
  const char *listing = R"lx(
proc Main
  code 234 246 >trap
       252 kw:Run kw:Command 253 "Print Nofunc(1)" 255 254
       252 kw:Error 253 #1234 255 254
       248
       @trap: 252 kw:Print 253 245 fn:Err 0 255 254
              233 1
endproc
)lx";
  ASSERT_EQ(Run(cvtest::WriteProgram("errnumbers.lxx", listing)), 1) << Errors();
  EXPECT_EQ(Output(), "40,232|1,234|");
}

// Error$ in a handler holds the whole text of a long error (up to 2048 bytes), not a note
// that it was lost.
TEST_F(ProgramTest, ErrorTextOfALongErrorReachesTheHandler) {
  const std::string path = cvtest::TempDir() + "/" + std::string(250, 'd') + "/" + std::string(250, 'e') + "/" +
                           std::string(100, 'f') + ".txt";
  const std::string listing = "global S char\nproc Main\n  code 234 246 >trap\n"
                              "       252 kw:Open kw:File 253 \"" + path + "\" 255 kw:For kw:Input kw:As 253 #1 255 254\n"
                              "       248\n"
                              "       @trap: 235 G:S 245 fn:Error$ 0 255\n"
                              "              252 kw:Print 253 G:S 255 254\n"
                              "              233 1\nendproc\n";
  ASSERT_EQ(Run(cvtest::WriteProgram("longerror.lxx", listing)), 1) << Errors();
  const std::string out = Output();
  EXPECT_NE(out.find(path), std::string::npos) << out;
  EXPECT_EQ(out.find(cv::LoadResString(cv::kMsgErrorsLost)), std::string::npos) << out;
}

// Control codes that fail half way through their items: a call's first argument, a
// condition and an assignment whose subscript A(9) is out of range (A has 3 elements).
// Resume Next must go on after the whole control code, not inside it.
const char *kFailedCallArgument = R"(
global A integer[3]
proc Main
  code 234 246 >trap
       237 d:Show w:2 t:integer 253 G:A/1 #9 255 255 t:integer 253 #2 255
       252 kw:Print 253 "after" 255 254
       248
       @trap: 252 kw:Print 253 "trapped" 255 254
              233 1
endproc
proc Show
  local a integer
  local b integer
  code 252 kw:Print 253 L:b 255 254 248
endproc
)";

const char *kFailedCondition = R"(
global A integer[3]
proc Main
  code 234 246 >trap
       253 G:A/1 #9 255 #1 20 255
       239 >yes
       252 kw:Print 253 "false" 255 254
       248
       @yes: 252 kw:Print 253 "true" 255 254
       248
       @trap: 252 kw:Print 253 "trapped" 255 254
              233 1
endproc
)";

const char *kFailedAssignment = R"(
global A integer[3]
global R integer
proc Main
  code 235 G:R #7 255
       234 246 >trap
       235 G:R G:A/1 #9 255 #1 12 255
       252 kw:Print 253 G:R 255 254
       248
       @trap: 252 kw:Print 253 "trapped" 255 254
              233 1
endproc
)";

// A failed outside Sub's argument and a failed function result, with Resume Next.
const char *kFailedFunctionResult = R"(
global A integer[3]
global R integer
proc Main
  code 234 246 >trap
       235 G:R 232 d:Half 0 t:integer 255
       252 kw:Print 253 "main" 255 254
       248
       @trap: 252 kw:Print 253 "outer" 255 254
              233 1
endproc
proc Half integer
  code 234 246 >trap
       231 G:A/1 #9 255 #2 15 255
       252 kw:Print 253 "half" 255 254
       248
       @trap: 252 kw:Print 253 "inner" 255 254
              233 1
endproc
)";

// Resume (retry) after the same failure goes back to the start of the control code: the
// handler makes the subscript valid, and the retried condition is read whole.
const char *kRetriedCondition = R"(
global A integer[3]
global I integer
proc Main
  code 235 G:I #9 255
       234 246 >trap
       253 G:A/1 G:I 255 #0 20 255
       239 >yes
       252 kw:Print 253 "false" 255 254
       248
       @yes: 252 kw:Print 253 "true" 255 254
       248
       @trap: 252 kw:Print 253 "fix" 255 254
              235 G:I #1 255
              233 2
endproc
)";

TEST_F(ProgramTest, ResumeNextGoesOnAfterAControlCodeThatFailedHalfWay) {
  struct Case {
    const char *listing;
    const char *output;
  } cases[] = {
      {kFailedCallArgument, "trapped|after|"},
      {kFailedCondition, "trapped|false|"},
      {kFailedAssignment, "trapped|7|"},
      {kFailedFunctionResult, "inner|half|main|"},
      {kRetriedCondition, "fix|true|"},
  };
  for (const Case &c : cases) {
    g_lines.clear();
    cv::ClearErrors();
    std::string path = cvtest::WriteProgram("resume.lxx", c.listing);
    EXPECT_EQ(Run(path), 1) << c.listing << Errors();
    EXPECT_EQ(Output(), c.output) << c.listing;
    EXPECT_FALSE(cv::HasError(cv::kMsgBadProgramCode)) << c.listing << Errors();
    EXPECT_EQ(cv::LoadedProgramCount(), 0);
  }
}

const char *kClearingHandler = R"(
global Calls integer
proc Main
  code 248
endproc
proc SelChangedHandler
  code 235 G:Calls G:Calls #1 12 255
       252 kw:Print 253 "first" 255 254
       252 kw:Event kw:Clear 254 248
endproc
)";

const char *kPassingHandler = R"(
proc Main
  code 248
endproc
proc selchangedhandler
  code 252 kw:Print 253 "second" 255 254
       252 kw:Event kw:Pass 254 248
endproc
proc EndHandler
  code 252 kw:Print 253 "ended" 255 254 248
endproc
)";

TEST_F(ProgramTest, ResidentProgramsTakeEventsInLoadOrder) {
  ASSERT_EQ(Run(cvtest::WriteProgram("pass.lxx", kPassingHandler)), 1);
  ASSERT_EQ(Run(cvtest::WriteProgram("clear.lxx", kClearingHandler)), 1);
  ASSERT_EQ(cv::LoadedProgramCount(), 2);
  // The first loaded passes the event on; the second clears it.
  EXPECT_EQ(cv::CallProgramHandlers(4), 1);
  EXPECT_EQ(Output(), "second|first|");
  g_lines.clear();
  // Terminate Application runs the end handler and unloads only that program.
  std::string statement =
      "Terminate Application \"" + cvtest::TempDir() + "/pass.lxx\"";
  ASSERT_EQ(cv::RunStatementQuiet(statement.c_str(), 0), 1);
  EXPECT_EQ(Output(), "ended|");
  EXPECT_EQ(cv::LoadedProgramCount(), 1);
  g_lines.clear();
  EXPECT_EQ(cv::CallProgramHandlers(4), 1);
  EXPECT_EQ(Output(), "first|");
}

const char *kSwitchesHandler = R"(
proc Main
  code 252 kw:Set kw:Handler 'SelChangedHandler kw:Off 254 248
endproc
proc SelChangedHandler
  code 252 kw:Print 253 "called" 255 254 248
endproc
proc Later
  code 252 kw:Print 253 "command" 255 254 248
endproc
)";

TEST_F(ProgramTest, SetHandlerOffAndCustomCommands) {
  ASSERT_EQ(Run(cvtest::WriteProgram("switch.lxx", kSwitchesHandler)), 1) << Errors();
  EXPECT_EQ(cv::CallProgramHandlers(4), 0);
  EXPECT_EQ(Output(), "");
  cv::ProgramContext *program = cv::FindProgramByPath((cvtest::TempDir() + "/switch.lxx").c_str());
  ASSERT_NE(program, nullptr);
  std::uint32_t later = 0;
  ASSERT_TRUE(cv::FindProgramProcedure(program, "LATER", &later));
  std::uint16_t id = 0;
  ASSERT_TRUE(cv::RegisterCustomCommand(program, later, &id));
  EXPECT_EQ(id, 32000);
  EXPECT_EQ(cv::RunCustomCommand(31999), 0);
  EXPECT_EQ(cv::RunCustomCommand(32000), 1);
  EXPECT_EQ(Output(), "command|");
  // Ending the program frees its command for the next registration.
  cv::EndProgram(program, 1);
  EXPECT_EQ(cv::RunCustomCommand(32000), 0);
}

// ReDim grows an array declared empty, keeps what it holds when it grows again and cuts
// it when it shrinks; new elements are empty values of the element type, records and
// fixed texts included.
const char *kRedim = R"(
type integer char
global A smallint[0]
global R rec:1[1]
global F fixed:3[1]
proc Main
  code 252 kw:ReDim G:A/1 #3 255 254
       235 G:A/1 #3 255 #7 255
       252 kw:Print 253 &G:A 245 fn:UBound 1 255 254
       252 kw:ReDim G:A/1 #5 255 254
       252 kw:Print 253 G:A/1 #3 255 255 254
       252 kw:Print 253 G:A/1 #5 255 255 254
       252 kw:ReDim G:A/1 #2 255 254
       252 kw:Print 253 &G:A 245 fn:UBound 1 255 254
       252 kw:ReDim G:R/1 #4 255 254
       252 kw:Print 253 &G:R 245 fn:UBound 1 255 254
       252 kw:ReDim G:F/1 #2 255 254
       252 kw:Print 253 "[" G:F/1 #2 255 37 "]" 37 255 254
       252 kw:ReDim G:F/1 #0 255 254
       252 kw:Print 253 &G:F 245 fn:UBound 1 255 254
       248
endproc
)";

TEST_F(ProgramTest, RedimGrowsKeepsAndCutsArrays) {
  ASSERT_EQ(Run(cvtest::WriteProgram("redim.lxx", kRedim)), 1) << Errors();
  EXPECT_EQ(Output(), "3|7|0|2|4|[   ]|0|");
}

// A procedure given an element of an array by reference (A(2), or a field of R(3)) may
// ReDim that array: an element that stays is still the one the parameter names, at its
// new place; cutting the array below it is refused (the procedure still works on it) and
// the array stays as it was.
const char *kRedimUnderReference = R"(
type integer char
global A integer[3]
global R rec:1[3]
proc Main
  code 235 G:A/1 #2 255 #7 255
       235 G:R/2 #3 255 236 w:1 #8 255
       237 d:Resize w:3 t:integer G:A/1 #2 255 t:integer 253 #SIZE 255 t:integer 253 #0 255
       252 kw:Print 253 &G:A 245 fn:UBound 1 255 254
       252 kw:Print 253 G:A/1 #2 255 255 254
       237 d:Resize w:3 t:integer G:R/2 #3 255 236 w:1 t:integer 253 #SIZE 255 t:integer 253 #1 255
       252 kw:Print 253 &G:R 245 fn:UBound 1 255 254
       252 kw:Print 253 G:R/2 #3 255 236 w:1 255 254
       248
endproc
proc Resize
  local x integer byref
  local n integer
  local records integer
  code 234 246 >trap
       253 L:records #1 20 255 239 >records
       252 kw:ReDim G:A/1 L:n 255 254
       246 >change
       @records: 252 kw:ReDim G:R/1 L:n 255 254
       @change: 235 L:x L:x #5 12 255
       248
       @trap: 252 kw:Print 253 245 fn:Err 0 255 254
              233 1
endproc
)";

TEST_F(ProgramTest, RedimOfAnArrayWhoseElementIsPassedByReference) {
  struct Case {
    int size;
    const char *output;
  } cases[] = {
      {1, "50,401|3|12|50,401|3|13|"},
      {2, "2|12|50,401|3|13|"},
      {3, "3|12|3|13|"},
      {10, "10|12|10|13|"},
  };
  for (const Case &c : cases) {
    g_lines.clear();
    cv::ClearErrors();
    std::string listing = kRedimUnderReference;
    for (std::size_t at = listing.find("#SIZE"); at != std::string::npos; at = listing.find("#SIZE"))
      listing.replace(at, 5, "#" + std::to_string(c.size));
    EXPECT_EQ(Run(cvtest::WriteProgram("redimref.lxx", listing)), 1) << c.size << ": " << Errors();
    EXPECT_EQ(Output(), c.output) << c.size;
  }
}

TEST_F(ProgramTest, RedimRefusesNegativeSizesAndVariablesThatAreNoArrays) {
  struct Case {
    const char *code;
    unsigned error;
  } cases[] = {
      {"252 kw:ReDim G:A/1 #-1 255 254", 802},
      {"252 kw:ReDim G:A/1 #40000 255 254", 802},
      {"252 kw:ReDim G:X/1 #2 255 254", 801},
      {"252 kw:ReDim G:X 254", 811},
  };
  for (const Case &c : cases) {
    std::string listing = std::string("global A smallint[2]\nglobal X integer\nproc Main\n  code ") +
                          c.code + "\n       252 kw:Print 253 \"after\" 255 254 248\nendproc\n";
    cv::ClearErrors();
    g_lines.clear();
    EXPECT_EQ(Run(cvtest::WriteProgram("redim_bad.lxx", listing)), 0) << c.code;
    EXPECT_TRUE(cv::HasError(c.error)) << c.code << ": " << Errors();
    EXPECT_EQ(Output(), "") << c.code;
    cv::EndAllPrograms();
  }
  // Outside a program ReDim is refused.
  cv::ClearErrors();
  EXPECT_EQ(cv::RunStatementQuiet("ReDim A(3)", 0), 0);
  EXPECT_TRUE(cv::HasError(592));
}

// A subscript out of range is told as that alone, also when a field or another subscript
// follows it in the item: the rest of the item was left in the code, and reading on from
// there added that the program's code was damaged. With a trap the run goes on after the
// statement; without one the program ends on the subscript's error.
TEST_F(ProgramTest, ASubscriptOutOfRangeBeforeAFieldIsToldAlone) {
  struct Case {
    const char *item;
    unsigned error;
  } cases[] = {
      {"G:R/2 #3 255 236 w:1", cv::kMsgSubscriptOutOfRange},
      {"G:R/2 #0 255 236 w:2", cv::kMsgSubscriptOutOfRange},
      {"G:R/2 #1 255 236 w:3", cv::kMsgFieldOutOfRange},
      {"G:A/1 #9 255", cv::kMsgSubscriptOutOfRange},
      {"G:A/2 236 w:1 #1 255", cv::kMsgNotArrayOrRecord},
  };
  for (const Case &c : cases) {
    for (const char *trap : {"", "234 246 >trap"}) {
      std::string listing = std::string("type integer char\nglobal R rec:1[2]\nglobal A integer[2]\n") +
                            "proc Main\n  code " + trap + " 235 " + c.item + " #8 255\n" +
                            "       252 kw:Print 253 \"after\" 255 254 248\n" +
                            "       @trap: 252 kw:Print 253 245 fn:Err 0 255 254 233 1\nendproc\n";
      if (!*trap) listing.replace(listing.find("       @trap:"), std::string::npos, "endproc\n");
      g_lines.clear();
      cv::ClearErrors();
      const int ok = Run(cvtest::WriteProgram("subscript.lxx", listing));
      if (*trap) {
        EXPECT_EQ(ok, 1) << c.item << ": " << Errors();
        EXPECT_EQ(Output(), std::to_string(c.error) + "|after|") << c.item;
      } else {
        EXPECT_EQ(ok, 0) << c.item;
        EXPECT_TRUE(cv::HasError(c.error)) << c.item << ": " << Errors();
        EXPECT_FALSE(cv::HasError(cv::kMsgBadProgramCode)) << c.item << ": " << Errors();
        EXPECT_EQ(Output(), "") << c.item;
      }
      cv::EndAllPrograms();
    }
  }
}

// Variables by name, as the automation and DDE servers ask for them while the program
// runs: the current procedure's locals first, then the globals, with array elements.
const char *kNamedVariables = R"(
names
global G integer
global T smallint[3]
proc Main
  local x integer
  code 235 L:x #41 255
       235 G:G #7 255
       235 G:T/1 #2 255 #5 255
       252 kw:Print 253 "main" "" 245 fn:DDEInitiate 2 255 254
       237 d:Other w:0
       248
endproc
proc Other
  local y char
  code 235 L:y "why" 255
       252 kw:Print 253 "other" "" 245 fn:DDEInitiate 2 255 254
       248
endproc
)";

std::vector<std::string> g_found;
std::string Lookup(const char *path) {
  cv::Value *v = cv::FindProgramVariable(cv::CurrentProgram(), path);
  if (!v) return "-";
  char text[64];
  cv::ValueToText(v, text, sizeof text, -1);
  return text;
}
int LookUpWhileRunning(const char *where, const char *, const char *, std::int32_t *channel) {
  std::string found = std::string(where) + ":";
  for (const char *path : {"x", "X", "y", "G", "T(2)", "T(4)", "T", "nothing", "G(1)"})
    found += " " + Lookup(path);
  g_found.push_back(found);
  *channel = 1;
  return 1;
}

TEST_F(ProgramTest, VariablesByNameOfTheCurrentProcedureAndTheGlobals) {
  g_found.clear();
  cv::DdeClientHooks hooks;
  hooks.initiate = LookUpWhileRunning;
  cv::SetDdeClientHooks(hooks);
  ASSERT_EQ(Run(cvtest::WriteProgram("named.lxx", kNamedVariables)), 1) << Errors();
  cv::SetDdeClientHooks(cv::DdeClientHooks{});
  ASSERT_EQ(g_found.size(), 2u);
  // T names the array itself (its text is empty); G(1) passes over the subscript.
  EXPECT_EQ(g_found[0], "main: 41 41 - 7 5 -  - 7");
  EXPECT_EQ(g_found[1], "other: - - why 7 5 -  - 7");
}

}  // namespace program_runtime_test
}  // namespace
