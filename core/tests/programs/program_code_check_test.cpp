// A damaged program runs nothing of itself: its whole code is checked when it is loaded.
// Every byte of a sample program is corrupted in turn; a run that reports the damage has
// printed nothing before, and no run takes long.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "error_stack.h"
#include "interpreter.h"
#include "lxx_assembler_support.h"
#include "programs.h"
#include "res_string.h"
#include "test_support.h"

namespace {
namespace program_code_check_test {

// Prints first, then assigns, tests, jumps, calls with an argument, traps an error and
// calls a built-in function: most kinds of code a program holds, and no loop.
const char *kSample = R"(
global N integer
global S char
proc Main
  code 252 kw:Print 253 "start" 255 254
       234 246 >trap
       235 G:N #3 255
       253 G:N #2 25 255
       247 >small
       252 kw:Print 253 "big" 255 254
       246 >done
       @small: 252 kw:Print 253 "small" 255 254
       @done: 237 d:Show w:1 t:integer 253 G:N #4 14 255
       235 G:S "abc" 255
       252 kw:Print 253 G:S #2 245 fn:Left$ 2 255 254
       234 226
       248
       @trap: 252 kw:Print 253 "trapped" 255 254
              233 1
endproc
proc Show
  local v integer
  code 252 kw:Print 253 L:v 255 254
       248
endproc
)";

std::vector<std::string> g_printed;
void CapturePrint(const char *text) { g_printed.push_back(text); }

struct Outcome {
  int ok = 0;
  bool damaged = false;
  bool looped = false;  // the test's guard ended it
  double seconds = 0;
};

Outcome RunBytes(const std::string &bytes) {
  const std::string path = cvtest::TempDir() + "/corrupted.lxx";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  g_printed.clear();
  cv::ClearErrors();
  Outcome o;
  const auto start = std::chrono::steady_clock::now();
  o.ok = cv::RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0);
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  o.damaged = cv::HasError(cv::kMsgBadProgramCode) || cv::HasError(cv::kMsgProgramFileDamaged);
  o.looped = cv::HasError(cv::kMsgStepBudgetSpent) ||
             cvtest::TakeShownMessages().find(cv::LoadResString(cv::kMsgStepBudgetSpent)) !=
                 std::string::npos;
  cv::EndAllPrograms();
  cv::ClearErrors();
  return o;
}

TEST(ProgramCodeCheck, TheSampleRunsWhole) {
  auto previous = cv::SetMessageWindowSink(CapturePrint);
  cv::SetProgramStepBudget(100000);
  std::string error;
  const std::string bytes = cvtest::AssembleProgram(kSample, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  Outcome o = RunBytes(bytes);
  EXPECT_EQ(o.ok, 1);
  std::string all;
  for (const std::string &line : g_printed) all += line + "|";
  EXPECT_EQ(all, "start|big|12|ab|");
  cv::SetProgramStepBudget(0);
  cv::SetMessageWindowSink(previous);
}

TEST(ProgramCodeCheck, EveryCorruptedByteRunsNothingBeforeItsDamageIsTold) {
  auto previous = cv::SetMessageWindowSink(CapturePrint);
  std::string error;
  const std::string valid = cvtest::AssembleProgram(kSample, &error);
  ASSERT_FALSE(valid.empty()) << error;
  // A guard for the test only: a corruption that made the program loop would otherwise
  // hang it. No corruption may need it.
  cv::SetProgramStepBudget(100000);
  int damaged = 0;
  // The text header lines are the runner's; the binary part starts at 256.
  for (std::size_t at = 256; at < valid.size(); ++at) {
    const auto old = static_cast<std::uint8_t>(valid[at]);
    for (std::uint8_t value : {static_cast<std::uint8_t>(old ^ 0xFF),
                               static_cast<std::uint8_t>(old + 1),
                               static_cast<std::uint8_t>(old - 1)}) {
      std::string bytes = valid;
      bytes[at] = static_cast<char>(value);
      Outcome o = RunBytes(bytes);
      if (o.damaged) {
        ++damaged;
        EXPECT_TRUE(g_printed.empty())
            << "byte " << at << " = " << int(value) << " printed " << g_printed[0];
      }
      EXPECT_LT(o.seconds, 1.0) << "byte " << at << " = " << int(value);
      EXPECT_FALSE(o.looped) << "byte " << at << " = " << int(value);
      EXPECT_FALSE(cv::LoadedProgramCount()) << "byte " << at;
    }
  }
  cv::SetProgramStepBudget(0);
  // Most corruptions are damage the loader finds.
  EXPECT_GT(damaged, 0);
  cv::SetMessageWindowSink(previous);
}

}  // namespace program_code_check_test
}  // namespace
