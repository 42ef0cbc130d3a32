#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/error_stack.h"
#include "platform/framework/framework.h"
#include "foundation/res_string.h"
#include "test_support.h"

using namespace cv;

namespace {

ErrorContext g_ctx;
void Provide(ErrorContext *c) { *c = g_ctx; }

class ErrorStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ctx = ErrorContext{};
    SetErrorContextProvider(Provide);
    ClearErrors();
  }
  void TearDown() override {
    SetErrorContextProvider(nullptr);
    SetErrorHandOver(nullptr);
    SetErrorReportMode(1);
    ClearErrors();
  }
  static std::string Text() {
    char buf[2048];
    FetchErrorText(1, buf, sizeof buf);
    return buf;
  }
};

}  // namespace

TEST_F(ErrorStackTest, RepeatedIdStoresOneEntryWithHigherSeverity) {
  PostError(1, 632, nullptr, nullptr);
  PostError(4, 632, nullptr, nullptr);
  PostError(1, 632, nullptr, nullptr);
  ErrorStack *s = GetErrorStack();
  EXPECT_EQ(s->postCount, 1);
  EXPECT_EQ(s->entries[0].severity, 4);
  EXPECT_EQ(GetErrorCode(), 632);
  EXPECT_EQ(Text(), "Out of memory. ");
}

TEST_F(ErrorStackTest, ThirtyFirstEntryDroppedAndLostNoteAtEnd) {
  for (unsigned id = 1000; id < 1031; ++id) PostError(4, 1541, nullptr, nullptr), PostError(4, id, nullptr, nullptr);
  ErrorStack *s = GetErrorStack();
  EXPECT_EQ(s->postCount, 30);
  EXPECT_EQ(s->overflow, 1);
  EXPECT_FALSE(HasError(1029));
  std::string t = Text();
  const char *lost = "Further errors were lost.";
  ASSERT_GE(t.size(), std::strlen(lost));
  EXPECT_EQ(t.substr(t.size() - std::strlen(lost)), lost);
}

TEST_F(ErrorStackTest, AbsentArgumentsFormatAsNothing) {
  PostError(4, 1541, nullptr, nullptr);  // "^0"
  PostError(4, 848, "1234", nullptr);     // "Error ^0"
  ErrorStack *s = GetErrorStack();
  EXPECT_STREQ(FormatErrorEntry(&s->entries[0]), "");
  EXPECT_STREQ(FormatErrorEntry(&s->entries[1]), "Error 1234");
}

// The password of an address's user never reaches a message: whatever posts the address
// (a file name, a server's answer), the texts are stored with it masked.
TEST_F(ErrorStackTest, AnAddressPasswordIsMaskedInEveryMessage) {
  struct Case {
    const char *text, *shown;
  } cases[] = {
      {"http://ann:s3cret@127.0.0.1:1/x.tif", "http://ann:****@127.0.0.1:1/x.tif"},
      {"HTTPS://ann:s3:cr@et@h", "HTTPS://ann:****@h"},
      {"wfs+https://u:p@h/a?b=c@d", "wfs+https://u:****@h/a?b=c@d"},
      // An address a path took in: one of its slashes is gone.
      {"/data/http:/ann:s3cret@h:1/x.tab", "/data/http:/ann:****@h:1/x.tab"},
      {"File ftp:/u:p@h", "File ftp:/u:****@h"},
      // A user without a password, an @ after the host, no address: as they are.
      {"ftp://me@h/ and http://h/@x", "ftp://me@h/ and http://h/@x"},
      {"/data/a:b@c and x:/y:z@w", "/data/a:b@c and x:/y:z@w"},
      {"mail me@h:/ now", "mail me@h:/ now"},
      {"", ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(MaskUrlPassword(c.text), c.shown) << c.text;
    ClearErrors();
    PostError(4, 1541, c.text, nullptr);  // "^0"
    PostError(2, 848, nullptr, c.text);   // "Error ^0", the text as the second argument
    ErrorStack *s = GetErrorStack();
    EXPECT_EQ(std::string(FormatErrorEntry(&s->entries[0])), c.shown) << c.text;
    EXPECT_EQ(Text().find("s3cret"), std::string::npos) << c.text;
    EXPECT_STREQ(s->text + s->entries[1].arg2Offset, c.shown) << c.text;
  }
}

// An entry without texts (a bare message, a marker) between two entries with texts: the
// later texts must go after every earlier one, never over them.
TEST_F(ErrorStackTest, TextsAfterAnEntryWithoutTextsKeepEarlierTexts) {
  PostError(4, 1541, "first-text", nullptr);
  PostError(4, 632, nullptr, nullptr);
  PostError(4, 848, "ZZ", nullptr);
  PostPendingErrorMark();
  PostError(4, 633, nullptr, nullptr);
  PostError(4, 2000, "third", "fourth");
  ErrorStack *s = GetErrorStack();
  ASSERT_EQ(s->postCount, 6);
  EXPECT_STREQ(FormatErrorEntry(&s->entries[0]), "first-text");
  EXPECT_STREQ(FormatErrorEntry(&s->entries[2]), "Error ZZ");
  EXPECT_STREQ(s->text + s->entries[5].arg1Offset, "third");
  EXPECT_STREQ(s->text + s->entries[5].arg2Offset, "fourth");
  // Every text has its own bytes.
  EXPECT_EQ(s->entries[2].arg1Offset, std::strlen("first-text") + 1);
  EXPECT_EQ(s->entries[5].arg1Offset, s->entries[2].arg1Offset + 3);
  EXPECT_EQ(std::string(s->text + s->entries[0].arg1Offset), "first-text");
}

TEST_F(ErrorStackTest, ProgramErrorCodeIsItsNumber) {
  PostError(4, 848, "1234", nullptr);
  EXPECT_EQ(GetErrorCode(), 1234);
}

TEST_F(ErrorStackTest, StatementFileGivesEveryEntryThePathPrefix) {
  g_ctx.readingFile = true;
  g_ctx.filePath = "/Data/World.WOR";
  g_ctx.fileLine = 12;
  PostError(4, 1541, "first", nullptr);
  g_ctx.fileLine = 13;
  PostError(4, 632, nullptr, nullptr);
  ErrorStack *s = GetErrorStack();
  EXPECT_STREQ(FormatErrorEntry(&s->entries[0]), "(/Data/World.WOR:12) first");
  EXPECT_STREQ(FormatErrorEntry(&s->entries[1]), "(/Data/World.WOR:13) Out of memory.");
}

TEST_F(ErrorStackTest, ProgramPrefixOnlyOnFirstEntryAndNotAtLineZero) {
  g_ctx.runMode = 2;
  g_ctx.hasFrame = true;
  g_ctx.frameLine = 40;
  g_ctx.frameSourceName = "C:\\Apps\\Tools\\Main.LX";
  PostError(4, 1541, "a", nullptr);
  PostError(4, 632, nullptr, nullptr);
  ErrorStack *s = GetErrorStack();
  EXPECT_STREQ(FormatErrorEntry(&s->entries[0]), "(Main.LX:40) a");
  EXPECT_STREQ(FormatErrorEntry(&s->entries[1]), "Out of memory.");
  ClearErrors();
  g_ctx.frameLine = 0;
  PostError(4, 1541, "b", nullptr);
  EXPECT_STREQ(FormatErrorEntry(&GetErrorStack()->entries[0]), "b");
}

// An error of a program's running OnError handler is kept and told, never handed back
// to the handler that made it (it was dropped, and the program ended in silence).
int g_handOvers = 0;
int CountHandOver() { return ++g_handOvers; }

TEST_F(ErrorStackTest, AnErrorWhileTheProgramTrapRunsIsToldNotHandedOver) {
  g_ctx.runMode = 2;
  g_ctx.hasFrame = true;
  g_ctx.frameLine = 12;
  g_ctx.frameSourceName = "tools.lb";
  g_ctx.programTrapActive = true;
  SetErrorHandOver(CountHandOver);
  g_handOvers = 0;
  cvtest::TakeShownMessages();
  PostError(4, 632, nullptr, nullptr);
  EXPECT_EQ(GetLastErrorCode(), 1);
  EXPECT_EQ(ReportErrors(0), 0);
  EXPECT_EQ(g_handOvers, 0);
  EXPECT_NE(cvtest::TakeShownMessages().find("(tools.lb:12) Out of memory."), std::string::npos);
  EXPECT_EQ(GetLastErrorCode(), 0);
  // Outside the handler the same error goes to it.
  g_ctx.programTrapActive = false;
  PostError(4, 632, nullptr, nullptr);
  EXPECT_EQ(ReportErrors(0), 1);
  EXPECT_EQ(g_handOvers, 1);
}

TEST_F(ErrorStackTest, MarkerSplitsFetches) {
  PostError(4, 1541, "one", nullptr);
  PostPendingErrorMark();
  PostPendingErrorMark();  // nothing new since the mark: no second marker
  PostError(4, 632, nullptr, nullptr);
  char buf[256];
  EXPECT_EQ(FetchErrorText(1, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "one ");
  EXPECT_EQ(FetchErrorText(0, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "Out of memory. ");
}

TEST_F(ErrorStackTest, SmallBufferOverflowWritesLostNoteOverTheEnd) {
  PostError(4, 1541, "short", nullptr);
  PostError(4, 848, "a fairly long second error text", nullptr);
  char buf[30];
  EXPECT_EQ(FetchErrorText(1, buf, sizeof buf), 1);
  EXPECT_EQ(std::strlen(buf), 29u);
  EXPECT_EQ(std::string(buf, 4), "shor");
  EXPECT_STREQ(buf + 29 - std::strlen("Further errors were lost."), "Further errors were lost.");
}

TEST_F(ErrorStackTest, ReportShowsTextAndClears) {
  cvtest::TakeShownMessages();
  PostError(4, 632, nullptr, nullptr);
  EXPECT_EQ(ReportErrors(1), 0);
  EXPECT_EQ(cvtest::TakeShownMessages(), "Out of memory.");
  EXPECT_EQ(GetLastErrorCode(), 0);
  EXPECT_FALSE(HasError(632));
}

// What a person reads: one message a line, and a statement file's position given once
// while it stays the same; the form for programs keeps every entry whole.
TEST_F(ErrorStackTest, ReportShowsOneMessageALineAndAPositionOnce) {
  cvtest::TakeShownMessages();
  g_ctx.readingFile = true;
  g_ctx.filePath = "/data/a.wor";
  g_ctx.fileLine = 5;
  PostError(4, 1541, "Unknown name: Now", nullptr);
  PostError(4, 632, nullptr, nullptr);
  g_ctx.fileLine = 6;
  PostError(4, 633, nullptr, nullptr);
  g_ctx.readingFile = false;
  PostError(4, 848, "7", nullptr);
  EXPECT_EQ(Text(),
            "(/data/a.wor:5) Unknown name: Now (/data/a.wor:5) Out of memory. "
            "(/data/a.wor:6) Not enough memory to resize a block. Error 7 ");
  unsigned shownBefore = ErrorReportsShown();
  EXPECT_EQ(ReportErrors(1), 0);
  EXPECT_EQ(cvtest::TakeShownMessages(),
            "(/data/a.wor:5) Unknown name: Now\nOut of memory.\n"
            "(/data/a.wor:6) Not enough memory to resize a block.\nError 7");
  EXPECT_EQ(ErrorReportsShown(), shownBefore + 1);
  // A cancelled operation shows nothing and counts as nothing shown.
  PostError(4, 1825, nullptr, nullptr);
  ReportErrors(1);
  EXPECT_EQ(ErrorReportsShown(), shownBefore + 1);
}

TEST_F(ErrorStackTest, SilentFailureIsClearedWithoutShowing) {
  cvtest::TakeShownMessages();
  PostError(4, 1825, nullptr, nullptr);
  PostError(4, 632, nullptr, nullptr);
  EXPECT_EQ(ReportErrors(1), 0);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  EXPECT_EQ(GetLastErrorCode(), 0);
}

// Warnings alone are shown (as a warning, which the launcher's tests read) and count as
// no error shown, so a batch run that only warned succeeds; one error among them makes
// the report an error.
TEST_F(ErrorStackTest, WarningsAloneAreNoErrorShown) {
  cvtest::TakeShownMessages();
  const unsigned before = ErrorReportsShown();
  PostError(1, 1430, nullptr, nullptr);
  EXPECT_EQ(OnlyWarningsPosted(), 1);
  ReportErrors(1);
  EXPECT_EQ(ErrorReportsShown(), before);
  EXPECT_EQ(cvtest::TakeShownMessages(), LoadResString(1430));
  PostError(1, 1430, nullptr, nullptr);
  PostError(4, 632, nullptr, nullptr);
  EXPECT_EQ(OnlyWarningsPosted(), 0);
  ReportErrors(1);
  EXPECT_EQ(ErrorReportsShown(), before + 1);
  EXPECT_EQ(OnlyWarningsPosted(), 0);  // nothing posted
}

TEST_F(ErrorStackTest, KeepModeLeavesEntries) {
  SetErrorReportMode(2);
  EXPECT_EQ(GetErrorReportMode(), 2);
  PostError(4, 632, nullptr, nullptr);
  EXPECT_EQ(ReportErrors(1), 0);
  EXPECT_TRUE(HasError(632));
  SetErrorReportMode(7);
  EXPECT_EQ(GetErrorReportMode(), 1);
}

TEST_F(ErrorStackTest, RunningProgramHandlerTakesErrors) {
  g_ctx.runMode = 2;
  g_ctx.hasFrame = true;
  SetErrorHandOver([] { return 1; });
  PostError(4, 632, nullptr, nullptr);
  EXPECT_EQ(ReportErrors(0), 1);
  EXPECT_TRUE(HasError(632));  // entries stay for the program to read
  EXPECT_EQ(ReportErrors(1), 0);  // show only: not handed over
  EXPECT_FALSE(HasError(632));
}

TEST_F(ErrorStackTest, TextAreaOverflowCutsAndFlags) {
  std::string big(8990, 'x');
  PostError(4, 1541, big.c_str(), nullptr);
  PostError(4, 848, "0123456789012345", nullptr);
  ErrorStack *s = GetErrorStack();
  EXPECT_EQ(s->overflow, 1);
  EXPECT_EQ(s->entries[1].arg1Length, 9);  // cut to the room left, zero included
  EXPECT_STREQ(s->text + s->entries[1].arg1Offset, "01234567");
  PostError(4, 632, nullptr, nullptr);  // after overflow nothing more is stored
  EXPECT_EQ(s->postCount, 2);
}

// A clear leaves the stack as zeroed as a new one, whatever the entries before it wrote:
// texts filling the area to its end, a bare entry between texts, a formatted message.
TEST_F(ErrorStackTest, ClearLeavesEveryByteZero) {
  const std::string big(8990, 'x');
  struct Posts {
    const char *name;
    std::vector<std::pair<const char *, const char *>> args;
  };
  const Posts cases[] = {
      {"the area filled and cut", {{big.c_str(), nullptr}, {"0123456789012345", "tail"}}},
      {"a bare entry between texts", {{"first", "second"}, {nullptr, nullptr}, {"third", nullptr}}},
      {"thirty-one entries", std::vector<std::pair<const char *, const char *>>(31, {"a", "b"})},
  };
  static const ErrorStack zero{};
  for (const Posts &c : cases) {
    unsigned id = 1541;
    for (const auto &a : c.args) PostError(4, id++, a.first, a.second);
    ASSERT_GT(GetErrorStack()->postCount, 0) << c.name;
    (void)Text();  // formats into the stack's own area
    ClearErrors();
    EXPECT_EQ(std::memcmp(GetErrorStack(), &zero, sizeof zero), 0) << c.name;
    EXPECT_EQ(GetLastErrorCode(), 0) << c.name;
  }
}

// Restoring gives back the stack byte for byte as it was saved, and its count, whatever
// the probe between did to it: longer texts, the area filled, a clear, a formatted text.
TEST_F(ErrorStackTest, RestoreGivesBackEveryByteSaved) {
  const std::string big(8990, 'x');
  using Args = std::vector<std::pair<const char *, const char *>>;
  struct Probe {
    const char *name;
    Args before, during;
    bool clearFirst;
  };
  const Probe cases[] = {
      {"nothing saved, texts posted", {}, {{"a longer text than any", "and its second"}}, false},
      {"texts saved, the area filled", {{"first", "second"}, {nullptr, nullptr}}, {{big.c_str(), "tail"}}, false},
      {"texts saved, cleared and posted again", {{"kept", nullptr}}, {{"probe", "texts"}}, true},
      {"the area filled saved, a short text posted", {{big.c_str(), "0123456789012345"}}, {{"x", nullptr}}, true},
  };
  for (const Probe &c : cases) {
    ClearErrors();
    unsigned id = 1541;
    for (const auto &a : c.before) PostError(4, id++, a.first, a.second);
    if (!c.before.empty()) (void)Text();
    ErrorStack expected;
    std::memcpy(&expected, GetErrorStack(), sizeof expected);
    const int count = GetLastErrorCode();
    SavedErrors saved;
    SaveErrors(&saved);
    if (c.clearFirst) ClearErrors();
    for (const auto &a : c.during) PostError(4, id++, a.first, a.second);
    (void)Text();
    RestoreErrors(&saved);
    EXPECT_EQ(std::memcmp(GetErrorStack(), &expected, sizeof expected), 0) << c.name;
    EXPECT_EQ(GetLastErrorCode(), count) << c.name;
    static const ErrorStack zero{};
    ClearErrors();
    EXPECT_EQ(std::memcmp(GetErrorStack(), &zero, sizeof zero), 0) << c.name;
  }
}

TEST(MathError, CodesFromResultAndErrno) {
  ResetMathError();
  volatile double zero = 0.0;
  double inf = 1.0 / zero;
  EXPECT_EQ(MathErrorCode(inf), 914);
  ResetMathError();
  EXPECT_EQ(MathErrorCode(std::nan("")), 0);
  ResetMathError();
  double r = std::log(-1.0);
  EXPECT_EQ(MathErrorCode(r), 911);
  ResetMathError();
  r = std::exp(1e6);
  EXPECT_EQ(MathErrorCode(r), 912);
}

TEST(MathError, SignalLatchMapsSubCodes) {
  ResetMathError();
  HandleFpeSignal(8, 131);
  EXPECT_EQ(MathErrorCode(1.0), 470);
  ResetMathError();
  HandleFpeSignal(8, 133);
  EXPECT_EQ(MathErrorCode(1.0), 478);
  // Not checking: the handler only latches; the failure is shown afterwards, once.
  cvtest::TakeShownMessages();
  HandleFpeSignal(8, 132);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  EXPECT_EQ(ReportErrors(1), 0);
  EXPECT_EQ(cvtest::TakeShownMessages(), "A floating-point error occurred: Numeric overflow.");
  EXPECT_EQ(ReportMathFault(), 0);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
}

// A real signal through the installed handler: nothing is shown inside it, and the
// failure comes out at the next report.
TEST(MathError, RaisedSignalIsReportedAfterTheHandler) {
  InstallFpeHandler();
  cvtest::TakeShownMessages();
  ASSERT_EQ(std::raise(SIGFPE), 0);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  EXPECT_EQ(ReportMathFault(), 477);
  EXPECT_EQ(cvtest::TakeShownMessages(), "A floating-point error occurred: Floating-point error raised explicitly.");
  // While a computation checks, the computation reads it and nothing is shown.
  ResetMathError();
  ASSERT_EQ(std::raise(SIGFPE), 0);
  EXPECT_EQ(MathErrorCode(1.0), 477);
  EXPECT_EQ(ReportMathFault(), 0);
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
}

#if defined(__x86_64__)
// A trap a library turned on: the faulting division completes with its IEEE result
// instead of running again without end, and the computation reads the latch.
TEST(MathError, FloatingPointTrapCompletesWithTheLatchedCode) {
  InstallFpeHandler();
  volatile double zero = 0.0;
  ResetMathError();
  ASSERT_EQ(feenableexcept(FE_DIVBYZERO), 0);
  double r = 1.0 / zero;
  fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_TRUE(std::isinf(r));
  EXPECT_EQ(MathErrorCode(r), 470);
  feclearexcept(FE_ALL_EXCEPT);
}

// Out of line and with both operands unknown, so that the compiler emits the division
// itself (1 / b alone becomes a comparison).
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) int DivideInts(int a, int b) {
  return a / b;
}

// An integer fault cannot be completed: the process ends with the prepared note instead
// of spinning on the faulting instruction.
TEST(MathErrorDeathTest, IntegerDivisionEndsTheProcessWithANote) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallFpeHandler();
        volatile int seven = 7;
        volatile int zero = 0;
        std::printf("%d", DivideInts(seven, zero));
      },
      ::testing::KilledBySignal(SIGFPE), "Floating-point division by zero");
}
#endif
