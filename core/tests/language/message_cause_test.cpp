// The messages of a text that cannot run say what is wrong in it: an operand that is
// missing, the argument that is wrong, the two types that do not compare, a file that is
// not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "statement_support.h"
#include "test_support.h"
#include "language/lexer/token.h"

namespace {

using namespace cv;

class MessageCause : public ::testing::Test {
 protected:
  void SetUp() override {
    SetErrorReportMode(2);
    ClearErrors();
  }
  void TearDown() override {
    ClearErrors();
    SetErrorReportMode(1);
    cvtest::TakeShownMessages();
  }
};

// The messages of a text that cannot run say what is wrong in it.
TEST_F(MessageCause, MessagesNameTheRealCause) {
  struct Case {
    const char *text;
    unsigned id;
    const char *arg1;
    const char *arg2;
  } cases[] = {
      // An operand is missing: a value was expected, at the end of the text or before
      // a word that starts none.
      {"Print 1 +", kMsgSyntaxError, nullptr, nullptr},
      {"Print (1 + )", kMsgSyntaxError, ")", nullptr},
      // The one argument of CommandInfo is the slot.
      {"Print CommandInfo(29)", 644, "CommandInfo", "1"},
      // Types that do not compare are named.
      {"Print CurDateTime() = CurDate()", 906, "DateTime", "Date"},
      {"Print MakePen(1, 2, 0) = MakePen(1, 2, 0)", 906, "Pen", "Pen"},
      {"Print 1 = \"a\"", 906, "LargeInt", "String"},
  };
  for (const Case &c : cases) {
    cvtest::RunFresh(c.text);
    std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
    ASSERT_FALSE(posted.empty()) << c.text;
    EXPECT_EQ(posted[0].id, c.id) << c.text;
    if (c.id == kMsgSyntaxError) {
      EXPECT_EQ(posted[0].arg1, c.arg1 ? c.arg1 : LoadResString(kMsgFoundEndOfStatement)) << c.text;
      EXPECT_EQ(posted[0].arg2, LoadResString(kMsgExpectedValue)) << c.text;
    } else {
      EXPECT_EQ(posted[0].arg1, c.arg1) << c.text;
      EXPECT_EQ(posted[0].arg2, c.arg2) << c.text;
    }
  }
}

// A file that is not there is said to be missing, nothing else.
TEST_F(MessageCause, AMissingFileIsNotFound) {
  const std::string path = cvtest::FreshFolder("missing-file") + "/nowhere.wor";
  EXPECT_EQ(cvtest::RunFresh("Run Application \"" + path + "\""), 0);
  char text[1024] = "";
  FetchErrorText(1, text, sizeof text);
  EXPECT_NE(std::string(text).find("File not found: " + path), std::string::npos) << text;
  EXPECT_EQ(std::string(text).find("disk"), std::string::npos) << text;
}

}  // namespace
