// Message boxes with the user interface suppressed: nothing is shown, every text reaches
// the error stack, and button boxes take the first button.
#include "foundation/message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "test_support.h"

using namespace cv;

namespace {

class SuppressedBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearErrors();
    cvtest::TakeShownMessages();
    SetUserInterfaceSuppressed(true);
  }
  void TearDown() override {
    SetUserInterfaceSuppressed(false);
    ClearErrors();
  }
  static std::string Posted() {
    ErrorStack *s = GetErrorStack();
    if (s->postCount != 1 || s->entries[0].id != kMsgSuppressedBox) return "(none)";
    return FormatErrorEntry(&s->entries[0]);
  }
};

}  // namespace

TEST_F(SuppressedBoxes, EveryKindOfBoxPostsItsTextAndShowsNothing) {
  struct Case {
    const char *what;
    int (*show)();
    int answer;
    const char *text;
  };
  const Case cases[] = {
      {"plain", [] { ShowMessage("table %s is damaged", "world"); return 0; }, 0,
       "table world is damaged"},
      {"alert", [] { ShowAlertMessage("alert %d", 1); return 0; }, 0, "alert 1"},
      {"error", [] { ShowErrorMessage("error %d", 2); return 0; }, 0, "error 2"},
      {"one button", [] { return ShowButtonMessage("OK", nullptr, nullptr, "only %s", "OK"); },
       0, "only OK"},
      {"three buttons",
       [] { return ShowButtonMessage("Save", "Discard", "Cancel", "save %s?", "world"); }, 0,
       "save world?"},
  };
  for (const Case &c : cases) {
    ClearErrors();
    EXPECT_EQ(c.show(), c.answer) << c.what;
    EXPECT_EQ(Posted(), c.text) << c.what;
    EXPECT_EQ(cvtest::TakeShownMessages(), "") << c.what;
  }
}

TEST_F(SuppressedBoxes, ShownAgainOnceTheInterfaceIsBack) {
  SetUserInterfaceSuppressed(false);
  ShowMessage("plain %d", 3);
  EXPECT_EQ(GetErrorStack()->postCount, 0);
  EXPECT_NE(cvtest::TakeShownMessages().find("plain 3"), std::string::npos);
}

// A text longer than a box holds (511 bytes) is cut between characters: the box shows
// whole characters of UTF-8 kept as its bytes.
TEST_F(SuppressedBoxes, LongTextsAreCutBetweenCharacters) {
  SetUserInterfaceSuppressed(false);
  std::string text;
  for (int i = 0; i < 300; ++i) text += "\xc3\xa9";
  ShowMessage("%s", text.c_str());
  EXPECT_EQ(cvtest::TakeShownMessages(), text.substr(0, 510));
  ShowAlertMessage("a%s", text.c_str());
  EXPECT_EQ(cvtest::TakeShownMessages(), "a" + text.substr(0, 510));
  ShowErrorMessage("ab%s", text.c_str());
  EXPECT_EQ(cvtest::TakeShownMessages(), "ab" + text.substr(0, 508));
}
