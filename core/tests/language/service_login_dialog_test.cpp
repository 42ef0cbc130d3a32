// The web-service login dialog (3616) answered as a batch run answers it, and what becomes
// of the credentials typed there: handed back trimmed and cut to the caller's buffers,
// kept for the session in memory only (never in a file the session writes, a message or
// an error), and wiped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/dialog_answers.h"
#include "dialogs/dialog_controls.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "platform/framework/fw_dialogs.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "webservices/dialogs/service_login.h"
#include "test_support.h"

namespace {
namespace service_login_dialog_test {

class ServiceLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("service_login");
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::WipeServiceCredentials();
  }
  void Answer(const std::string &answers) {
    const std::string path = folder_ + "/answers" + std::to_string(n_++) + ".txt";
    cvtest::WriteWhole(path, answers);
    ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  }
  std::string folder_;
  int n_ = 0;
};

TEST_F(ServiceLogin, HandsBackWhatWasTypedTrimmedAndCutOrNothingOnCancel) {
  struct Case {
    const char *answers;
    int retry;
    const char *userIn, *passwordIn;
    int userCapacity;
    unsigned result;
    const char *user, *password;
  } cases[] = {
      {"dialog 3616\nset 5 \"  bob  \"\nset 6 \" open sesame \"\nok\n", 0, "", "", 64, 1, "bob", "open sesame"},
      // A known user name stays as given when only the password is typed.
      {"dialog \"Service Login\"\nset 6 pw2\nok\n", 1, "carol", "", 64, 1, "carol", "pw2"},
      {"dialog 3616\nset 5 abcdefgh\nset 6 x\nok\n", 0, "", "", 5, 1, "abcd", "x"},
      {"dialog 3616\nset 5 mallory\nset 6 y\ncancel\n", 0, "ann", "old", 64, 0, "ann", "old"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answers);
    Answer(c.answers);
    char user[64], password[64];
    std::snprintf(user, sizeof user, "%s", c.userIn);
    std::snprintf(password, sizeof password, "%s", c.passwordIn);
    EXPECT_EQ(cv::RunServiceLoginDialog("Log in to the geocoder", user, c.userCapacity, password,
                                        sizeof password, c.retry),
              c.result);
    EXPECT_STREQ(user, c.user);
    EXPECT_STREQ(password, c.password);
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ForgetDialogAnswers();
  }
}

// The session keeps what was typed, by service, in memory: no file the session writes
// (workspace, preferences, session state), no message and no error holds the password,
// not even an answer that failed after typing it. Forgetting and wiping leave nothing.
TEST_F(ServiceLogin, CredentialsStayInMemoryAndAreWiped) {
  const std::string secret = "Zq7-kestrel-91x";
  Answer("dialog 3616\nset 5 dora\nset 6 " + secret + "\nok\n");
  char user[128] = "", password[128] = "";
  ASSERT_EQ(cv::RunServiceLoginDialog("Log in", user, sizeof user, password, sizeof password, 0), 1u);
  cv::RememberServiceCredentials("https://services.example/geocode", user, password);
  std::memset(password, 0, sizeof password);
  // An answer that fails after the password was typed names its line, not what was typed.
  Answer("dialog 3616\nset 6 " + secret + "\nset 77 nothing\nok\n");
  char u2[128] = "", p2[128] = "";
  EXPECT_EQ(cv::RunServiceLoginDialog("Log in", u2, sizeof u2, p2, sizeof p2, 1), 0u);
  EXPECT_STREQ(p2, "");
  cv::ForgetDialogAnswers();

  std::string u, p;
  ASSERT_EQ(cv::FindServiceCredentials("HTTPS://services.example/geocode", &u, &p), 1);
  EXPECT_EQ(u, "dora");
  EXPECT_EQ(p, secret);
  cv::WipeSecretText(&p);
  EXPECT_TRUE(p.empty());

  EXPECT_EQ(cv::RunStatementQuiet(("Save Workspace As \"" + folder_ + "/session.wor\"").c_str(), 0), 1);
  cv::SavePreferences();
  cv::SaveSessionState();
  std::string everything = cvtest::TakeShownMessages();
  for (const cvtest::PostedError &e : cvtest::PostedErrors()) everything += e.arg1 + e.arg2;
  int files = 0;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(cvtest::TempDir())) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().string();
    // The answers files are the test's own typing.
    if (name.find("/answers") != std::string::npos) continue;
    ++files;
    EXPECT_EQ(cvtest::ReadWhole(name).find(secret), std::string::npos) << name;
  }
  EXPECT_GT(files, 0);
  EXPECT_EQ(everything.find(secret), std::string::npos) << everything;
  cv::ClearErrors();

  cv::ForgetServiceCredentials("https://services.example/geocode");
  EXPECT_EQ(cv::FindServiceCredentials("https://services.example/geocode", &u, &p), 0);
  cv::RememberServiceCredentials("a", "u1", "p1");
  cv::RememberServiceCredentials("b", "u2", "p2");
  cv::RememberServiceCredentials("a", "u3", "p3");  // replaces
  EXPECT_EQ(cv::CountServiceCredentials(), 2);
  ASSERT_EQ(cv::FindServiceCredentials("a", &u, &p), 1);
  EXPECT_EQ(p, "p3");
  cv::WipeServiceCredentials();
  EXPECT_EQ(cv::CountServiceCredentials(), 0);
  EXPECT_EQ(cv::FindServiceCredentials("b", &u, &p), 0);
}

}  // namespace service_login_dialog_test
}  // namespace
