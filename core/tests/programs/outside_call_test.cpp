// Programs call functions of an outside library built with the tests: integers, floats,
// texts by value and by reference, records; a callee that writes past its argument ends
// the program; missing libraries and functions are reported.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "lxx_assembler_support.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace outside_call_test {

std::vector<std::string> g_lines;
void Capture(const char *text) { g_lines.push_back(text); }

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

int RunListing(const std::string &listing, const std::string &library) {
  std::string path = cvtest::WriteProgram("outside.lxx", Replace(listing, "LIBRARY", library));
  g_lines.clear();
  cv::ClearErrors();
  cv::MessageWindowSink previous = cv::SetMessageWindowSink(Capture);
  int ok = cv::RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0);
  cv::SetMessageWindowSink(previous);
  cv::EndAllPrograms();
  return ok;
}

std::string Output() {
  std::string all;
  for (const std::string &l : g_lines) all += l + "|";
  return all;
}

const char *kCalls = R"(
global I integer
global F float
global S char
global K smallint
type smallint integer float
global R rec:1
library LIBRARY add_ints scale double_in_place text_length write_text fill_record
proc Main
  code 235 G:I #2 #3 229 w:0 w:0 2 t:integer t:integer t:integer 255
       230 w:0 w:2 w:1 t:integer G:I
       252 kw:Print 253 G:I 255 254
       235 G:F #1.25 #4 229 w:0 w:1 2 t:float t:float t:smallint 255
       252 kw:Print 253 G:F 255 254
       235 G:K "hello" 229 w:0 w:3 1 t:integer t:char 255
       252 kw:Print 253 G:K 255 254
       230 w:0 w:4 w:1 t:char G:S
       252 kw:Print 253 G:S 255 254
       235 G:R/1 236 w:1 #41 255
       230 w:0 w:5 w:1 t:rec:1 G:R
       252 kw:Print 253 G:R/1 236 w:1 255 254
       252 kw:Print 253 G:R/1 236 w:2 255 254
       252 kw:Print 253 G:R/1 236 w:3 255 254
       248
endproc
)";

TEST(OutsideCalls, ArgumentsByValueAndByReference) {
  ASSERT_EQ(RunListing(kCalls, CV_OUTSIDE_LIBRARY), 1) << cvtest::TakeShownMessages();
  // (2 + 3) doubled in place; 1.25 * 4; the length of "hello"; a text longer than the
  // variable held; the record's fields written by the library.
  EXPECT_EQ(Output(), "10|5|5|written by the library|42|2|3.5|");
}

// Every kind of argument by value (libm's hypot among them), a record and an array by
// reference, and each result type.
const char *kEveryType = R"(
global I integer
global F float
global L largeint
global K smallint
global B logical
global X fixed:6
global D decimal
type smallint integer float fixed:3
global M rec:1
global A integer[3]
library LIBRARY add_large not_logical half twice_short count_x bump_mixed scale_array
library libm.so.6 hypot
proc Main
  code 235 G:F #3 #4 229 w:1 w:0 2 t:float t:float t:float 255
       252 kw:Print 253 G:F 255 254
       235 G:L #4000000000 #5 229 w:0 w:0 2 t:largeint t:largeint t:largeint 255
       252 kw:Print 253 G:L 255 254
       235 G:B #0 229 w:0 w:1 1 t:logical t:logical 255
       252 kw:Print 253 G:B 255 254
       235 G:D #7.5 229 w:0 w:2 1 t:float t:decimal 255
       252 kw:Print 253 G:D 255 254
       235 G:K #-21 229 w:0 w:3 1 t:smallint t:smallint 255
       252 kw:Print 253 G:K 255 254
       235 G:X "xaxbx" 255
       235 G:I G:X 229 w:0 w:4 1 t:integer t:fixed:6 255
       252 kw:Print 253 G:I 255 254
       235 G:M/1 236 w:1 #3 255
       235 G:M/1 236 w:2 #42 255
       235 G:M/1 236 w:3 #0.25 255
       235 G:M/1 236 w:4 "QRZ" 255
       230 w:0 w:5 w:1 t:rec:1 G:M
       252 kw:Print 253 G:M/1 236 w:1 255 254
       252 kw:Print 253 G:M/1 236 w:2 255 254
       252 kw:Print 253 G:M/1 236 w:3 255 254
       252 kw:Print 253 G:M/1 236 w:4 255 254
       235 G:A/1 #1 255 #4 255
       235 G:A/1 #2 255 #5 255
       235 G:A/1 #3 255 #6 255
       230 w:0 w:6 w:1 t:integer[3] G:A
       252 kw:Print 253 G:A/1 #1 255 255 254
       252 kw:Print 253 G:A/1 #3 255 255 254
       248
endproc
)";

TEST(OutsideCalls, EveryArgumentTypeAndResultType) {
  ASSERT_EQ(RunListing(kEveryType, CV_OUTSIDE_LIBRARY), 1) << cvtest::TakeShownMessages() << Output();
  // hypot(3, 4); 4e9 + 5 past 32 bits; Not False; 7.5 / 2 into a Decimal; -21 doubled;
  // the x's of a fixed text; the record's fields changed in place, its fixed text among
  // them; the array scaled in place.
  EXPECT_EQ(Output(), "5|4,000,000,005|T|3.75|-42|3|4|-42|1|QRY|40|60|");
}

// A declared function that calls back into the program nests one level deeper each time:
// a hundred levels run, the next call is refused with its own message (no level shares
// another's place), and the levels are all given back when the calls return.
const char *kReentry = R"(
global I integer
library LIBRARY reenter add_ints
proc Main
  code 235 G:I #1 229 w:0 w:0 1 t:integer t:integer 255
       252 kw:Print 253 G:I 255 254
       235 G:I #2 #3 229 w:0 w:1 2 t:integer t:integer t:integer 255
       252 kw:Print 253 G:I 255 254
       248
endproc
)";

int g_deepest = 0;
int g_refusedAt = 0;
int g_refusals = 0;

int Reenter(int n) {
  g_deepest = std::max(g_deepest, n);
  cv::Value argument{}, result{};
  cv::SetValueFromLong(n + 1, cv::kTagInteger, &argument);
  if (!cv::CallOutsideFunction(cv::CurrentProgram(), 0, 0, cv::kTagInteger, &argument, 1, &result)) {
    if (cv::HasError(cv::kMsgOutsideCallsTooDeep)) {
      g_refusedAt = n;
      ++g_refusals;
    }
    cv::ClearErrors();
    return n;
  }
  std::int32_t inner = 0;
  cv::ValueToLong(&result, &inner);
  cv::FreeValue(&result);
  return inner;
}

TEST(OutsideCalls, CallsBackIntoTheProgramStopAtTheDepthLimit) {
  void *library = dlopen(CV_OUTSIDE_LIBRARY, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  auto setReentry = reinterpret_cast<void (*)(int (*)(int))>(dlsym(library, "set_reentry"));
  ASSERT_NE(setReentry, nullptr);
  setReentry(Reenter);
  for (int run = 0; run < 2; ++run) {
    g_deepest = g_refusedAt = g_refusals = 0;
    EXPECT_EQ(RunListing(kReentry, CV_OUTSIDE_LIBRARY), 1) << cvtest::TakeShownMessages();
    EXPECT_EQ(g_deepest, cv::kMaxOutsideCallDepth) << "run " << run;
    EXPECT_EQ(g_refusedAt, cv::kMaxOutsideCallDepth) << "run " << run;
    EXPECT_EQ(g_refusals, 1) << "run " << run;
    EXPECT_EQ(Output(), "100|5|") << "run " << run;
  }
  setReentry(nullptr);
  dlclose(library);
}

const char *kOverrun = R"(
global I integer
library LIBRARY overrun
proc Main
  code 230 w:0 w:0 w:1 t:integer G:I
       252 kw:Print 253 "after" 255 254
       248
endproc
)";

const char *kMissingFunction = R"(
library LIBRARY no_such_function
proc Main
  code 230 w:0 w:0 w:0
       248
endproc
)";

TEST(OutsideCalls, FailuresEndTheProgram) {
  struct Case {
    const char *listing;
    std::string library;
    unsigned message;
  } cases[] = {
      {kOverrun, CV_OUTSIDE_LIBRARY, cv::kMsgOutsideCallStack},
      {kMissingFunction, CV_OUTSIDE_LIBRARY, cv::kMsgOutsideFunctionMissing},
      {kMissingFunction, "libcv_no_such_library.so", cv::kMsgOutsideLibraryFailed},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(RunListing(c.listing, c.library), 0) << c.library;
    EXPECT_TRUE(cv::HasError(c.message)) << c.library;
    EXPECT_EQ(Output(), "") << c.library;
  }
}

// A resident program (it has a handler) loads cursors from its libraries: the declared
// library's entry is shared, and outside calls through it still work afterwards; a
// library that cannot be loaded gives 301 and leaves the program's tables as they were.
const char *kResidentWithLibrary = R"(
global I integer
library LIBRARY add_ints
proc Main
  code 248
endproc
proc SelChangedHandler
  code 235 G:I #2 #3 229 w:0 w:0 2 t:integer t:integer t:integer 255
       252 kw:Print 253 G:I 255 254
       248
endproc
)";

TEST(OutsideCalls, CursorsFromAProgramsLibrariesAreKeptUntilItEnds) {
  std::string path = cvtest::WriteProgram(
      "cursors.lxx", Replace(kResidentWithLibrary, "LIBRARY", CV_OUTSIDE_LIBRARY));
  g_lines.clear();
  cv::ClearErrors();
  cv::MessageWindowSink previous = cv::SetMessageWindowSink(Capture);
  ASSERT_EQ(cv::RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0), 1);
  cv::ProgramContext *program = cv::FindProgramByPath(path.c_str());
  ASSERT_NE(program, nullptr);

  void *first = nullptr, *second = nullptr, *found = nullptr;
  EXPECT_EQ(cv::LoadProgramCursor(program, CV_OUTSIDE_LIBRARY, 140, &first), 1);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(cv::LoadProgramCursor(program, CV_OUTSIDE_LIBRARY, 141, &second), 1);
  EXPECT_EQ(second, first);
  // The same cursor again is no second entry.
  EXPECT_EQ(cv::LoadProgramCursor(program, CV_OUTSIDE_LIBRARY, 140, &second), 1);
  EXPECT_EQ(cv::ProgramCursorCount(program), 2);
  EXPECT_EQ(cv::FindProgramCursor(program, 141, &found), 1);
  EXPECT_EQ(found, first);
  EXPECT_EQ(cv::FindProgramCursor(program, 142, &found), 0);

  struct Bad {
    const char *library;
  } bad[] = {{"libcv_no_such_cursor_library.so"}, {""}, {"/no/such/folder/cursors.so"}};
  for (const Bad &b : bad) {
    cv::ClearErrors();
    void *module = &found;
    EXPECT_EQ(cv::LoadProgramCursor(program, b.library, 150, &module), 0) << b.library;
    EXPECT_EQ(module, nullptr) << b.library;
    EXPECT_TRUE(cv::HasError(cv::kMsgUnexpectedWord)) << b.library;
    EXPECT_EQ(cv::ProgramCursorCount(program), 2) << b.library;
  }
  cv::ClearErrors();
  EXPECT_EQ(cv::LoadProgramCursor(nullptr, CV_OUTSIDE_LIBRARY, 140, &found), 0);

  // The declared library still answers the program's calls.
  EXPECT_EQ(cv::CallProgramHandlers(4), 1);
  EXPECT_EQ(Output(), "5|");
  cv::SetMessageWindowSink(previous);
  cv::EndAllPrograms();
  EXPECT_EQ(cv::FindProgramByPath(path.c_str()), nullptr);
}

}  // namespace outside_call_test
}  // namespace
