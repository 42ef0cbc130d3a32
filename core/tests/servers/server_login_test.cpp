// The login prompt of a connection whose string gives no password, the connection-string
// dialog (7230) and choosing one of the open connections (7245), headless with scripted
// answers; a connection leaves no driver log with its login in /tmp.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {

using cvtest::ServerEval;

class ServerLogin : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
  // The test server's string without its password piece.
  static std::string LoginWithoutPassword() {
    std::string full = cvtest::PostgresConnectionString();
    std::string password = cvtest::PostgresPassword();
    std::size_t at = full.find(";PWD=" + password);
    if (at != std::string::npos) full.erase(at, 5 + password.size());
    return full;
  }
};

int LoginConnections() {
  int n = 0;
  if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
    for (cv::DbmsConnection *c = layer->connections; c; c = c->next) ++n;
  return n;
}

TEST_F(ServerLogin, AStringWithoutPasswordAsksForIt) {
  const std::string text = LoginWithoutPassword();
  const std::string password = cvtest::PostgresPassword();
  ASSERT_EQ(text.find("PWD"), std::string::npos);
  // The user comes from the string; an emptied user is refused and the dialog stays.
  cv::PushScriptedDialog({7230, {cv::FwType(5, ""), cv::FwPress(1), cv::FwType(5, "cvtest"),
                                 cv::FwType(6, password), cv::FwPress(1)}});
  std::string n = ServerEval("Server_Connect(\"ODBC\", \"" + text + "\")");
  ASSERT_NE(n, "<error>") << cvtest::TakeShownMessages();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(ServerEval("Server_ConnectInfo(" + n + ", 4)").find(password), std::string::npos);
  std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("Give a user name."), std::string::npos) << shown;
  EXPECT_EQ(shown.find(password), std::string::npos);
  // No answer: the prompt is cancelled, and that is the one message.
  int before = LoginConnections();
  EXPECT_EQ(ServerEval("Server_Connect(\"ODBC\", \"" + text + "\")"), "<error>");
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{cv::kMsgServerLoginCancelled});
  EXPECT_EQ(LoginConnections(), before);
}

TEST_F(ServerLogin, OnlyACapitalPasswordPieceSkipsThePrompt) {
  const std::string text = LoginWithoutPassword();
  const std::string password = cvtest::PostgresPassword();
  struct Case {
    std::string piece;
    bool prompted;
  };
  const Case cases[] = {{";PWD=wrong", false}, {";pwd=wrong", true}};
  for (const Case &k : cases) {
    cv::ClearScriptedDialogs();
    cv::PushScriptedDialog({7230, {cv::FwType(6, password), cv::FwPress(1)}});
    std::string n = ServerEval("Server_Connect(\"ODBC\", \"" + text + k.piece + "\")");
    EXPECT_EQ(cv::ScriptedDialogsLeft(), k.prompted ? 0u : 1u) << k.piece;
    EXPECT_EQ(n != "<error>", k.prompted) << k.piece;
    std::vector<unsigned> ids = cvtest::TakeServerErrors();
    if (!k.prompted) {
      EXPECT_EQ(ids, std::vector<unsigned>{cv::kMsgServerError}) << k.piece;
    }
    EXPECT_EQ(cvtest::TakeShownMessages().find(password), std::string::npos);
  }
}

TEST_F(ServerLogin, ConnectionStringPartsAndDialog) {
  cv::ConnectionParts parts{};
  cv::ParseConnectionString("UID=first;srvr=db1;DSN=x;uid=second;Pwd={a;b}}c};X=1", &parts);
  EXPECT_STREQ(parts.user, "second");
  EXPECT_STREQ(parts.server, "db1");
  EXPECT_STREQ(parts.password, "a;b}c");
  // The dialog rebuilds the string; a value with ";" goes in braces.
  cv::PushScriptedDialog({7230, {cv::FwType(6, "p;w}"), cv::FwType(7, "srv"), cv::FwPress(1)}});
  ASSERT_TRUE(cv::RunConnectionStringDialog(&parts));
  EXPECT_STREQ(parts.connectionString, "SRVR=srv;UID=second;PWD={p;w}}};");
  cv::PushScriptedDialog({7230, {cv::FwPress(2)}});
  EXPECT_FALSE(cv::RunConnectionStringDialog(&parts));
  cv::WipeConnectionParts(&parts);
  EXPECT_EQ(parts.password[0], '\0');
}

TEST_F(ServerLogin, ChooseOneOfTheOpenConnections) {
  std::string text = cvtest::PostgresConnectionString();
  int a = cvtest::ServerConnect(text), b = cvtest::ServerConnect(text);
  ASSERT_TRUE(a && b);
  cv::DbmsLayer *layer = cv::GetDbmsLayer();
  // The first is selected at first.
  cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
  EXPECT_EQ(cv::RunChooseConnectionDialog(), cv::FindConnection(layer, a));
  cv::PushScriptedDialog({7245, {cv::FwSelect(8, 1), cv::FwPress(1)}});
  EXPECT_EQ(cv::RunChooseConnectionDialog(), cv::FindConnection(layer, b));
  cv::PushScriptedDialog({7245, {cv::FwPress(2)}});
  EXPECT_EQ(cv::RunChooseConnectionDialog(), nullptr);
  // New... connects first; the new connection is then selected.
  std::string password = cvtest::PostgresPassword();
  std::string withoutPassword = LoginWithoutPassword();
  cv::PushScriptedDialog({7245, {cv::FwPress(9), cv::FwPress(1)}});
  cv::PushScriptedDialog({7231, {cv::FwType(5, withoutPassword), cv::FwType(6, password), cv::FwPress(1)}});
  cv::DbmsConnection *chosen = cv::RunChooseConnectionDialog();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_TRUE(chosen);
  EXPECT_NE(chosen->number, a);
  EXPECT_NE(chosen->number, b);
}

// Debian's odbcinst.ini turns the PostgreSQL driver's communication log on (CommLog=1), and
// a data source of odbc.ini may too: its log, /tmp/psqlodbc_<program>_<user><pid>.log,
// readable by every user, holds the login with its password and every row sent. Our
// connections turn the driver's logs off unless the user's own string asks for them, by
// a driver's name or by a data source of that driver. (The tests' driver manager files,
// scripts/pg_test_server.sh, have the driver's global log off, which no connection string
// reaches.)
TEST_F(ServerLogin, AConnectionLeavesNoDriverLogInTmp) {
  const passwd *me = getpwuid(getuid());
  ASSERT_TRUE(me);
  const std::string ending = std::string("_") + me->pw_name + std::to_string(getpid()) + ".log";
  auto logs = [&] {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto &e : std::filesystem::directory_iterator("/tmp", error)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("psqlodbc_", 0) == 0 && name.size() > ending.size() &&
          name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
        found.push_back(e.path().string());
    }
    return found;
  };
  // A log of that name from before (an earlier process of this number, on a machine whose
  // driver logs) is no log of this test's unless a connection writes to it.
  std::map<std::string, std::uintmax_t> stale;
  for (const std::string &log : logs()) {
    std::error_code error;
    stale[log] = std::filesystem::file_size(log, error);
  }
  const std::string password = cvtest::PostgresPassword();
  const std::string unicode = cvtest::PostgresConnectionString();
  std::string ansi = unicode;
  ansi.replace(ansi.find("PostgreSQL Unicode"), 18, "PostgreSQL ANSI");
  // A data source of the user's odbc.ini that turns the log on.
  const std::string folder = cvtest::FreshFolder("odbc-logs");
  auto part = [&](const char *key) {
    const std::size_t at = unicode.find(std::string(key) + "=") + std::strlen(key) + 1;
    return unicode.substr(at, unicode.find(';', at) - at);
  };
  cvtest::WriteWhole(folder + "/odbc.ini", "[cvlogged]\nDriver=PostgreSQL Unicode\nServername=" + part("SERVER") +
                                               "\nPort=" + part("PORT") + "\nDatabase=" + part("DATABASE") +
                                               "\nCommLog=1\n");
  const char *given = std::getenv("ODBCINI");
  const std::string before = given ? given : "";
  setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
  const std::string dsn = "DSN=cvlogged;UID=" + part("UID") + ";PWD=" + password;
  for (const std::string &text : {unicode, ansi, dsn}) {
    const std::string n = ServerEval("Server_Connect(\"ODBC\", \"" + text + "\")");
    ASSERT_NE(n, "<error>") << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_NE(ServerEval("Server_Execute(" + n + ", \"SELECT 1\")"), "<error>");
    ASSERT_TRUE(cvtest::ServerRun("Server " + n + " Disconnect"));
    for (const std::string &log : logs()) {
      std::error_code error;
      const auto was = stale.find(log);
      if (was != stale.end() && std::filesystem::file_size(log, error) == was->second) continue;
      ADD_FAILURE() << "the driver wrote " << log << " for " << text.substr(0, text.find("UID"));
      EXPECT_EQ(cvtest::ReadWhole(log).find(password), std::string::npos) << log << " holds the password";
      std::filesystem::remove(log);
    }
  }
  if (given) setenv("ODBCINI", before.c_str(), 1);
  else unsetenv("ODBCINI");
}

}  // namespace
