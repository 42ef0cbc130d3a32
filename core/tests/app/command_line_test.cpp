// The command line: words, switches and the server test of the entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"

namespace {

// Entry 0 is skipped, so the result holds just the words of the line, while count still includes
// entry 0. A null entry shows up as "<null>" instead of crashing the string constructor.
std::vector<std::string> Split(const char *commandLine, int *count) {
  char *vector[cv::kArgumentSlots] = {};
  *count = cv::SplitCommandLine(commandLine, nullptr, vector);
  std::vector<std::string> words;
  for (int i = 1; i < *count; ++i) words.push_back(vector[i] ? vector[i] : "<null>");
  // The words were copied into strings above, so the vector's memory can be released before they
  // are returned.
  cv::FreeArgumentVector(vector, *count);
  return words;
}

struct SplitCase {
  const char *commandLine;
  std::vector<std::string> words;
};

// Blanks separate words, a tab does not. Quotes stay in the word and protect the blanks between
// them, and an unclosed quote runs to the end of the line.
TEST(SplitCommandLine, WordsOfTheCases) {
  const SplitCase cases[] = {
      {"", {}},
      {"    ", {}},
      {"a.wor", {"a.wor"}},
      {"  one   two  ", {"one", "two"}},
      {"\"my maps/world.wor\"", {"\"my maps/world.wor\""}},
      {"a\"\"b c", {"a\"\"b", "c"}},
      {"x \"open rest  of it", {"x", "\"open rest  of it"}},
      {"tab\tinside word", {"tab\tinside", "word"}},
      {"-nosplash \"a b\"c d", {"-nosplash", "\"a b\"c", "d"}},
  };
  for (const auto &c : cases) {
    int count = 0;
    auto words = Split(c.commandLine, &count);
    EXPECT_EQ(words, c.words) << "[" << c.commandLine << "]";
    // Entry 0 is counted too: an empty line gives 1, and "  one   two  " gives 3.
    EXPECT_EQ(count, static_cast<int>(c.words.size()) + 1) << c.commandLine;
    // Counting alone gives the same number.
    EXPECT_EQ(cv::SplitCommandLine(c.commandLine, nullptr, nullptr), count);
  }
}

TEST(SplitCommandLine, EntryZeroIsTheCoreLibrary) {
  char *vector[cv::kArgumentSlots] = {};
  int count = cv::SplitCommandLine("x", nullptr, vector);
  ASSERT_EQ(count, 2);
  ASSERT_NE(vector[0], nullptr);
  EXPECT_NE(std::string(vector[0]).find("libcvcore"), std::string::npos) << vector[0];
  // Freeing also sets the entry to null, which the next line checks.
  cv::FreeArgumentVector(vector, count);
  EXPECT_EQ(vector[0], nullptr);
}

// The line has 251 words, 252 entries with entry 0, which is more than the vector takes. The extra
// slot at the end holds a marker that must survive.
TEST(SplitCommandLine, NeverWritesPastTheVector) {
  std::string line;
  for (int i = 0; i < 250; ++i) line += "w" + std::to_string(i) + " ";
  std::string longWord(5000, 'z');
  line += longWord;
  char *vector[cv::kArgumentSlots + 1] = {};
  const char *guard = "guard";
  vector[cv::kArgumentSlots] = const_cast<char *>(guard);
  int count = cv::SplitCommandLine(line.c_str(), nullptr, vector);
  EXPECT_EQ(count, cv::kArgumentSlots);
  // Both sides are char pointers, so this compares addresses and not text.
  EXPECT_EQ(vector[cv::kArgumentSlots], guard);
  // Entry 0 shifts the words by one: w0 is in entry 1, so w98 is in entry 99.
  EXPECT_STREQ(vector[99], "w98");
  cv::FreeArgumentVector(vector, count);
  // A long word is kept whole.
  int n = 0;
  auto words = Split(("a " + longWord).c_str(), &n);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[1], longWord);
}

// The switch may stand anywhere in the line, even inside a path or with letters after it, but
// "serve" is too short to match. A null line is no server line.
TEST(IsServerCommandLine, SubstringsInAnyCase) {
  struct {
    const char *line;
    bool server;
  } cases[] = {
      {"-server", true},        {"/SERVER", true},          {"x.wor /Embeddingfoo", true},
      {"-automation", true},    {"maps/-embedding/a", true}, {"", false},
      {"serve -nosplash", false}, {"a.wor", false},
  };
  for (const auto &c : cases) EXPECT_EQ(cv::IsServerCommandLine(c.line), c.server) << c.line;
  EXPECT_FALSE(cv::IsServerCommandLine(nullptr));
}

// The result points into the strings of words, so that vector must outlive it and stay unchanged.
// Entry 0 is a filler, as the switches are read from entry 1 on.
std::vector<char *> Args(std::vector<std::string> &words) {
  std::vector<char *> v{const_cast<char *>("lib")};
  for (auto &w : words) v.push_back(w.data());
  return v;
}

TEST(ReadStartupSwitches, WholeArgumentsWithDashOrSlashInAnyCase) {
  std::vector<std::string> words{"/NOSPLASH", "-noexec", "-HelpDiag", "/capturedrawtime",
                                 "-ShowFutureDialogs"};
  auto v = Args(words);
  cv::ReadStartupSwitches(static_cast<int>(v.size()), v.data());
  const auto &f = cv::GetStartupFlags();
  EXPECT_EQ(f.splash, 0);
  EXPECT_EQ(f.noExec, 1);
  EXPECT_EQ(f.helpDiagnostics, 1);
  EXPECT_EQ(f.captureDrawTime, 1);
  EXPECT_EQ(f.serverMode, 0);

  // Near misses set nothing. Splash is back at 1 although the call before turned it off, so each
  // call starts from the defaults.
  std::vector<std::string> near{"-nosplashx", "nosplash", "--nosplash", "-server2"};
  auto v2 = Args(near);
  cv::ReadStartupSwitches(static_cast<int>(v2.size()), v2.data());
  EXPECT_EQ(cv::GetStartupFlags().splash, 1);
  EXPECT_EQ(cv::GetStartupFlags().serverMode, 0);
}

// Embedding alone turns on both automation and server mode and drops the splash.
TEST(ReadStartupSwitches, ServerAutomationAndRegistration) {
  std::vector<std::string> embedding{"-Embedding"};
  auto v = Args(embedding);
  cv::ReadStartupSwitches(static_cast<int>(v.size()), v.data());
  EXPECT_EQ(cv::GetStartupFlags().automationStart, 1);
  EXPECT_EQ(cv::GetStartupFlags().serverMode, 1);
  EXPECT_EQ(cv::GetStartupFlags().splash, 0);

  // When both registration switches are given the last one decides: unregister last leaves
  // registrationWrite 0, register last makes it 1.
  std::vector<std::string> regThenUnreg{"-RegServer", "-UnregServer"};
  auto v2 = Args(regThenUnreg);
  cv::ReadStartupSwitches(static_cast<int>(v2.size()), v2.data());
  EXPECT_EQ(cv::GetStartupFlags().registrationRequested, 1);
  EXPECT_EQ(cv::GetStartupFlags().registrationWrite, 0);

  std::vector<std::string> unregThenReg{"/unregserver", "/regserver"};
  auto v3 = Args(unregThenReg);
  cv::ReadStartupSwitches(static_cast<int>(v3.size()), v3.data());
  EXPECT_EQ(cv::GetStartupFlags().registrationWrite, 1);
}

// The result is the position of the class in the list, so 0 is a match and -1 means not found,
// also for null.
TEST(FindOwnControlClass, NamesIgnoringCase) {
  EXPECT_EQ(cv::FindOwnControlClass("CVBitmapCtl"), 0);
  EXPECT_EQ(cv::FindOwnControlClass("corvanepopupmenu"), 1);
  EXPECT_EQ(cv::FindOwnControlClass("Button"), -1);
  EXPECT_EQ(cv::FindOwnControlClass(nullptr), -1);
}

}  // namespace
