// A protected Access table opened in a batch run with the password dialog answered from
// a file: a wrong password shows message 4003 and the dialog stays open for the right one;
// answers that give only wrong ones leave the table closed and the run failed. The
// password never reaches the output.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {

namespace access_password_launcher_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/access/";

apptest::ProcessResult OpenWithAnswers(const std::string &name, const std::string &answers) {
  const std::string dir = cvtest::FreshFolder(name);
  cvtest::WriteWhole(dir + "/protected.mdb", cvtest::ReadWhole(kData + "protected.mdb"));
  cvtest::WriteWhole(dir + "/answers.txt", answers);
  const std::string input = "Register Table \"" + dir +
                            "/protected.mdb\" Type ACCESS Table \"plain\" Password \"Open Sesame 42!\"\n"
                            "Open Table \"" + dir + "/plain.TAB\" Interactive As p\n"
                            "Print TableInfo(p, 8)\n";
  return apptest::RunLauncher("--answers '" + dir + "/answers.txt'", input, "", dir);
}

TEST(AccessPasswordLauncher, AWrongPasswordIsToldAndTheRightOneOpens) {
  const apptest::ProcessResult r = OpenWithAnswers(
      "launch_access_password", "dialog \"Database Password\"\nset 5 \"open sesame\"\nok\nset 5 \"Open Sesame 42!\"\nok\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "3\n") << r.err;
  EXPECT_NE(r.err.find("This is not the password of the database"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Sesame 42!"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Sesame"), std::string::npos) << r.out;
}

TEST(AccessPasswordLauncher, OnlyWrongPasswordsLeaveTheTableClosed) {
  const apptest::ProcessResult r =
      OpenWithAnswers("launch_access_password_wrong", "dialog 7260\nset 5 \"Open Sesame 42\"\nok\n");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "") << r.err;
  EXPECT_NE(r.err.find("This is not the password of the database"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("protected by a password"), std::string::npos) << r.err;
}

}  // namespace access_password_launcher_test

}  // namespace
