// The message window behind Print: line breaks, tabs and form feeds, showing itself,
// hiding instead of closing, and nothing lost past its text limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/interpreter/interpreter.h"
#include "foundation/res_string.h"
#include "window_support.h"

using namespace cv;
using namespace wintest;

namespace {

std::vector<std::string> g_echoed;
void Echo(const char *text) { g_echoed.push_back(text); }

class MessageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    g_echoed.clear();
    previous_ = SetMessageEchoSink(Echo);
  }
  void TearDown() override {
    SetMessageEchoSink(previous_);
    ResetWindows();
  }
  MessageEchoSink previous_ = nullptr;
};

TEST_F(MessageWindow, TextIsAppendedLineByLine) {
  struct Case {
    std::vector<const char *> prints;
    const char *text;
  } cases[] = {
      {{"one", "two"}, "one\r\ntwo"},
      {{"a\tb"}, "a b"},
      {{"old", "gone\fnew"}, "new"},
      {{"x\ry"}, "x\r\ny"},
      {{""}, ""},
  };
  for (const Case &c : cases) {
    ResetWindows();
    for (const char *p : c.prints) AppendMessageText(p, 1);
    EXPECT_EQ(std::string(GetMessageWindowText()), c.text) << c.prints[0];
  }
}

TEST_F(MessageWindow, ShowsItselfAndHidesInsteadOfClosing) {
  FwObject w = CreateMessageWindow();
  ASSERT_NE(w, 0);
  EXPECT_FALSE(IsAppWindowShown(w));
  EXPECT_EQ(GetSingleWindow(kSingleMessage), w);
  AppendMessageText("hello", 1);
  EXPECT_TRUE(IsAppWindowShown(w));
  char title[64];
  GetWinText(w, title, sizeof title);
  EXPECT_STREQ(title, LoadResString(3216));
  WindowEvent close{};
  close.code = kEvClose;
  DispatchWindowEvent(w, &close);
  EXPECT_TRUE(IsWindowInList(w));
  EXPECT_FALSE(IsAppWindowShown(w));
  AppendMessageText("again", 1);
  EXPECT_TRUE(IsAppWindowShown(w));
  EXPECT_EQ(CreateMessageWindow(), w);
  EXPECT_EQ(std::string(GetMessageWindowText()), "hello\r\nagain");
}

TEST_F(MessageWindow, NothingIsLostPastTheLimit) {
  // 2,000 lines of 40 characters: more than the window holds.
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "line %04d ...................................", i);
    lines.push_back(line);
    AppendMessageText(line, 1);
  }
  std::string text = GetMessageWindowText();
  EXPECT_LE(text.size(), static_cast<std::size_t>(kMessageWindowLimit));
  // The newest line is there and the text says that older text was dropped.
  EXPECT_EQ(text.substr(text.size() - lines.back().size()), lines.back());
  EXPECT_EQ(text.rfind(LoadResString(45000), 0), 0u);
  EXPECT_EQ(text.find("line 0000"), std::string::npos);
  // The terminal got every line.
  EXPECT_EQ(g_echoed, lines);
  // One print longer than the limit keeps its end.
  ResetWindows();
  std::string big(70000, 'x');
  big += "END";
  AppendMessageText(big.c_str(), 1);
  text = GetMessageWindowText();
  EXPECT_LE(text.size(), static_cast<std::size_t>(kMessageWindowLimit));
  EXPECT_EQ(text.substr(text.size() - 3), "END");
}

TEST_F(MessageWindow, PrintStatementReachesTheWindow) {
  ASSERT_EQ(RunStatementQuiet("Print \"first\"", 0), 1);
  ASSERT_EQ(RunStatementQuiet("Print 6 * 7", 0), 1);
  EXPECT_EQ(std::string(GetMessageWindowText()), "first\r\n42");
  EXPECT_EQ(g_echoed, (std::vector<std::string>{"first", "42"}));
}

}  // namespace
