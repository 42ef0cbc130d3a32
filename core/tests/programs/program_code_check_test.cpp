// A damaged program runs nothing of itself: its whole code is checked when it is loaded.
// Every byte of a sample program is corrupted in turn; a run that reports the damage has
// printed nothing before, and no run takes long.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "lxx_assembler_support.h"
#include "language/programs/programs.h"
#include "foundation/res_string.h"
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

// Operators of one, two and three operands, each in a place of its own (OPn in the
// listing), after a statement that deletes a file and one that prints.
const char *kOperatorSample = R"(
proc Main
  code 252 kw:Kill 253 "VICTIM" 255 254
       252 kw:Print 253 "start" 255 254
       253 #1 #3 OP0 255 247 >next
       @next: 252 kw:Print 253 #1 OP1 255 254
       252 kw:Print 253 #2 #1 #3 OP2 255 254
       252 kw:Print 253 "abc" "a%" "" OP3 255 254
       252 kw:Print 253 "a" "b" OP4 255 254
       248
endproc
)";

// The operands the evaluator's operators take: 0 for a byte that is no operator.
int OperandsOf(int op) {
  if (op == 16 || op == 19) return 1;    // negation, Not
  if (op == 26 || op == 36) return 3;    // Between, Like (with its escape text)
  if ((op >= 10 && op <= 25) || (op >= 30 && op <= 37)) return 2;
  return 0;
}

// Every byte put in place of an operator: a program that can no longer be right (a byte
// that is no operator, an operator that takes more or fewer operands than are there) is
// refused when it is loaded, so nothing of it runs and the file stays; one with another
// operator of as many operands is a program, and may run.
TEST(ProgramCodeCheck, EveryByteInPlaceOfAnOperatorIsRefusedAtLoadUnlessItIsOneThatFits) {
  auto previous = cv::SetMessageWindowSink(CapturePrint);
  cv::SetProgramStepBudget(100000);
  const std::string victim = cvtest::FreshFolder("operator_places") + "/victim.txt";
  const int original[] = {22, 16, 26, 36, 37};
  std::string listing = kOperatorSample;
  listing.replace(listing.find("VICTIM"), 6, victim);
  for (int place = 0; place < 5; ++place) {
    for (int value = 0; value < 256; ++value) {
      std::string text = listing;
      for (int k = 0; k < 5; ++k) {
        const std::string mark = "OP" + std::to_string(k);
        text.replace(text.find(mark), mark.size(),
                     std::to_string(k == place ? value : original[k]));
      }
      SCOPED_TRACE("operator " + std::to_string(place) + " = " + std::to_string(value));
      std::string error;
      const std::string bytes = cvtest::AssembleProgram(text, &error);
      ASSERT_FALSE(bytes.empty()) << error;
      std::ofstream(victim) << "keep\n";
      Outcome o = RunBytes(bytes);
      if (value == original[place]) {
        EXPECT_EQ(o.ok, 1);
        EXPECT_EQ(g_printed.size(), 5u);
      }
      if (value <= 37 && value != 27 && value != 28 &&
          OperandsOf(value) != OperandsOf(original[place])) {
        EXPECT_TRUE(o.damaged);
      }
      // A geographic test of two numbers is a program whose expression fails when run.
      const bool geographic = value >= 31 && value <= 35 && OperandsOf(original[place]) == 2;
      if (o.damaged && !geographic) {
        EXPECT_TRUE(g_printed.empty()) << g_printed[0];
        EXPECT_TRUE(std::ifstream(victim).good()) << "the Kill ran";
      }
      EXPECT_FALSE(o.looped);
      EXPECT_EQ(cv::LoadedProgramCount(), 0);
    }
  }
  cv::SetProgramStepBudget(0);
  cv::SetMessageWindowSink(previous);
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Damaged copies of the sample programs of the fuzz corpus: each is refused as damaged
// when it is loaded, before any of its statements runs (the undamaged ones print).
TEST(ProgramCodeCheck, DamagedCopiesOfTheCorpusProgramsAreRefusedBeforeTheyRun) {
  struct Damage {
    const char *seed;
    std::size_t at;
    int set;    // the new byte, or -1
    int flip;   // bits flipped when set is -1
    const char *what;
  };
  const Damage cases[] = {
      {"seed-loops.lxx", 37, 255, 0, "version digit: the binary part is looked for too early"},
      {"seed-loops.lxx", 38, 255, 0, "version digit"},
      {"seed-loops.lxx", 260, 255, 0, "offset of the global descriptors"},
      {"seed-loops.lxx", 282, 0, 0, "procedure count 0"},
      {"seed-loops.lxx", 341, 255, 0, "a global passed by reference"},
      {"seed-loops.lxx", 349, 255, 0, "a global passed by reference"},
      {"seed-loops.lxx", 357, 255, 0, "a global array passed by reference"},
      {"seed-loops.lxx", 382, 255, 0, "offset of the main procedure's locals"},
      {"seed-loops.lxx", 633, 255, 0, "a local's by-reference byte"},
      {"seed-loops.lxx", 633, 1, 0, "the main procedure takes a parameter by reference"},
      {"seed-loops.lxx", 769, 255, 0, "an operator lost"},
      {"seed-loops.lxx", 788, 255, 0, "the main procedure's name"},
      {"seed-loops.lxx", 789, 255, 0, "the main procedure's name"},
      {"seed-loops.lxx", 790, 255, 0, "the main procedure's name"},
      {"seed-loops.lxx", 791, 255, 0, "the main procedure's name"},
      {"seed-loops.lxx", 467, 0, 0, "a variable's access byte"},
      {"seed-loops.lxx", 467, -1, 1, "a variable's access byte"},
      {"seed-loops.lxx", 467, '&', 0, "a reference added to a number"},
      {"seed-loops.lxx", 473, -1, 1, "a number read from inside another constant"},
      // Like takes its escape text as a third operand, which the concatenation's two
      // operands do not give.
      {"seed-loops.lxx", 769, -1, 1, "concatenation became Like"},
      {"seed-fact.lxx", 405, 0, 0, "a function call lost its argument count"},
  };
  auto previous = cv::SetMessageWindowSink(CapturePrint);
  // The guard of the test only: the copies that looped would otherwise hang it.
  cv::SetProgramStepBudget(100000);
  const std::string corpus = std::string(CV_SOURCE_DIR) + "/fuzz/corpus/lxx/";
  for (const Damage &d : cases) {
    SCOPED_TRACE(std::string(d.seed) + " byte " + std::to_string(d.at) + ": " + d.what);
    std::string bytes = ReadFile(corpus + d.seed);
    ASSERT_GT(bytes.size(), d.at);
    auto &b = reinterpret_cast<unsigned char &>(bytes[d.at]);
    b = d.set >= 0 ? static_cast<unsigned char>(d.set) : static_cast<unsigned char>(b ^ d.flip);
    Outcome o = RunBytes(bytes);
    EXPECT_EQ(o.ok, 0);
    EXPECT_TRUE(o.damaged);
    EXPECT_FALSE(o.looped);
    EXPECT_TRUE(g_printed.empty()) << g_printed[0];
    EXPECT_EQ(cv::LoadedProgramCount(), 0);
  }
  for (const char *seed : {"seed-loops.lxx", "seed-fact.lxx"}) {
    Outcome o = RunBytes(ReadFile(corpus + seed));
    EXPECT_EQ(o.ok, 1) << seed;
    EXPECT_FALSE(g_printed.empty()) << seed;
  }
  cv::SetProgramStepBudget(0);
  cv::SetMessageWindowSink(previous);
}

// A function that recurses past the deepest nesting allowed fails once: the callers that
// end with it do not each tell that the function did not return.
TEST(ProgramCodeCheck, RecursionTooDeepIsReportedOnce) {
  auto previous = cv::SetMessageWindowSink(CapturePrint);
  std::string bytes = ReadFile(std::string(CV_SOURCE_DIR) + "/fuzz/corpus/lxx/seed-fact.lxx");
  ASSERT_GT(bytes.size(), 427u);
  bytes[427] = static_cast<char>(bytes[427] ^ 0x80);  // Fact(5) becomes Fact(1280)
  const std::string path = cvtest::TempDir() + "/deep.lxx";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  g_printed.clear();
  cvtest::TakeShownMessages();
  // Shown as they come, as in a run of the launcher.
  const unsigned before = cv::ErrorReportsShown();
  cv::RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 1);
  EXPECT_EQ(cv::ErrorReportsShown() - before, 1u);
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("1000 levels deep"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(cv::LoadResString(cv::kMsgProgramNotRunning)), std::string::npos)
      << shown.substr(0, 400);
  EXPECT_TRUE(g_printed.empty());
  cv::EndAllPrograms();
  cv::ClearErrors();
  cv::SetMessageWindowSink(previous);
}

}  // namespace program_code_check_test
}  // namespace
