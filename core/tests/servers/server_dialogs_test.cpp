// The connection dialogs, worked by scripted answers as a headless run works them.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/framework.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {

using cvtest::ServerEval;
using cvtest::ServerRun;

// Counts by walking the layer's linked list, and gives 0 when there is no layer; the tests compare
// counts from before and after a dialog, so connections already open do no harm.
int DialogsOpenConnections() {
  int n = 0;
  if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
    for (cv::DbmsConnection *c = layer->connections; c; c = c->next) ++n;
  return n;
}

class ServerDialogs : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so unused scripts, errors and connections do not reach the
  // next test. The loop takes the head anew each time, because a disconnect removes that node from
  // the list.
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
};

TEST_F(ServerDialogs, ConnectTakesTheStringAndThePasswordApart) {
  std::string full = cvtest::PostgresConnectionString();
  std::string password = cvtest::PostgresPassword();
  ASSERT_FALSE(password.empty());
  std::string withoutPassword = full;
  // The 5 is the length of ";PWD=", so the item goes whole, its leading semicolon included. The
  // string must contain that item: erase throws when find gives npos.
  withoutPassword.erase(withoutPassword.find(";PWD="), 5 + password.size());
  int before = DialogsOpenConnections();
  // An empty string is refused and the dialog stays; then the real one.
  cv::PushScriptedDialog({7231,
                          {cv::FwType(5, "  "), cv::FwPress(1), cv::FwType(5, withoutPassword),
                           cv::FwType(6, password), cv::FwPress(1)}});
  ServerRun("Run Menu Command 125");
  // One script covers both presses: the refused one leaves the dialog open for the steps that
  // follow. Nothing left over shows that the dialog did come up.
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{45650u});
  cvtest::TakeShownMessages();
  // Must stop the test on failure, since the walk below reads through the list's head, which is
  // null without connections.
  ASSERT_EQ(DialogsOpenConnections(), before + 1);
  // The newest connection is looked for at the tail of the list.
  cv::DbmsConnection *c = cv::GetDbmsLayer()->connections;
  while (c->next) c = c->next;
  EXPECT_TRUE(cv::IsPostgisConnection(c));
  EXPECT_EQ(std::string(c->infoText).find(password), std::string::npos);
  // Cancelled: no connection.
  cv::PushScriptedDialog({7231, {cv::FwType(5, withoutPassword), cv::FwPress(2)}});
  ASSERT_TRUE(ServerRun("Run Menu Command 125"));
  EXPECT_EQ(DialogsOpenConnections(), before + 1);
  // A wrong password: the server's refusal is shown, no connection stays.
  cv::PushScriptedDialog({7231, {cv::FwType(5, withoutPassword), cv::FwType(6, "nope"), cv::FwPress(1)}});
  ServerRun("Run Menu Command 125");
  EXPECT_EQ(DialogsOpenConnections(), before + 1);
  std::string shown = cvtest::TakeShownMessages();
  // The typed password must not come back in the message shown for the refusal.
  EXPECT_EQ(shown.find("nope"), std::string::npos) << shown;
}

TEST_F(ServerDialogs, CloseDisconnectsTheChosenConnections) {
  std::string text = cvtest::PostgresConnectionString();
  int a = cvtest::ServerConnect(text), b = cvtest::ServerConnect(text), d = cvtest::ServerConnect(text);
  ASSERT_TRUE(a && b && d);
  // The list shows "cvtest:n" for each; the last is selected at first.
  cv::PushScriptedDialog({7240, {cv::FwPress(1)}});
  // Pressing 1 without choosing a row closes d, the last of the three listed.
  ASSERT_TRUE(ServerRun("Run Menu Command 124"));
  cv::DbmsLayer *layer = cv::GetDbmsLayer();
  EXPECT_NE(cv::FindConnection(layer, a), nullptr);
  EXPECT_EQ(cv::FindConnection(layer, d), nullptr);
  // Rows count from 0, so with a and b left, row 0 is a and b must survive.
  cv::PushScriptedDialog({7240, {cv::FwSelect(8, 0), cv::FwPress(1)}});
  ASSERT_TRUE(ServerRun("Run Menu Command 124"));
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(cv::FindConnection(layer, a), nullptr);
  EXPECT_NE(cv::FindConnection(layer, b), nullptr);
  // Cancel closes nothing.
  cv::PushScriptedDialog({7240, {cv::FwPress(2)}});
  ASSERT_TRUE(ServerRun("Run Menu Command 124"));
  EXPECT_NE(cv::FindConnection(layer, b), nullptr);
}

}  // namespace
