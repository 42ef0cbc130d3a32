// The text style new objects take on a new user: the base default font of the resource
// texts (Arial 10, black), in CurrentFont() and in a text object made without a Font
// clause, and again in the next session of the same user.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {

TEST(DefaultTextStyle, ANewUserWritesTextInTheDefaultFont) {
  const std::string dir = cvtest::FreshFolder("default_text_style");
  const std::string env = "HOME='" + dir + "/home'";
  const std::string statements =
      "Print CurrentFont()\n"
      "Dim o As Object\n"
      "Create Text Into Variable o \"hello\" (0, 0) (10, 10)\n"
      "Print ObjectInfo(o, 2)\n";
  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE(session);
    const auto r = apptest::RunLauncher("", statements, env, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Font (\"Arial\",0,10,0)\nFont (\"Arial\",0,10,0)\n") << r.err;
  }
}

}  // namespace
