// The login a geocoding server asks for, through the library's authenticator: the login
// dialog answers with what was typed (trimmed), a second request for the same server
// comes with the user name of the session filled in, and a Cancel gives nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "webservices/dialogs/service_login.h"
#include "webservices/web_service_library.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/webservice/web_service_abi.h"

namespace {
namespace dialog_server_login_test {

using cv::FwPress;
using cv::FwType;

int Ask(const char *server, char *user, char *password) {
  void *authenticator = cv::GetRavelinAuthenticator();
  if (!authenticator) {
    ADD_FAILURE() << "the web-service library did not load";
    return -1;
  }
  auto call = *static_cast<CvWsAuthenticateFn *>(authenticator);
  return call(server, user, 128, password, 128);
}

void Answer(std::vector<cv::FwScriptStep> steps) {
  cv::FwDialogScript s;
  s.dialogId = 3616;
  s.strict = true;
  s.steps = std::move(steps);
  cv::PushScriptedDialog(s);
}

TEST(ServerLogin, AskedThroughTheLibrarysAuthenticator) {
  const char *server = "http://127.0.0.1:9/secure";
  cv::ForgetServiceCredentials(server);
  char user[128] = {}, password[128] = {};
  Answer({FwType(5, "  ann "), FwType(6, "s3cret "), FwPress(1)});
  ASSERT_EQ(Ask(server, user, password), 1);
  EXPECT_STREQ(user, "ann");
  EXPECT_STREQ(password, "s3cret");

  // Asked again: the earlier login was refused; the user name is offered again.
  char user2[128] = {}, password2[128] = {};
  Answer({FwType(6, "better"), FwPress(1)});
  ASSERT_EQ(Ask(server, user2, password2), 1);
  EXPECT_STREQ(user2, "ann");
  EXPECT_STREQ(password2, "better");

  char user3[128] = "kept", password3[128] = "kept";
  Answer({FwType(6, "other"), FwPress(2)});
  EXPECT_EQ(Ask(server, user3, password3), 0);
  EXPECT_STREQ(user3, "kept");
  EXPECT_STREQ(password3, "kept");
  cv::ClearScriptedDialogs();
  cv::ForgetServiceCredentials(server);
}

}  // namespace dialog_server_login_test
}  // namespace
