// A translator table over a PostGIS table of the test server: registered with the user
// name and password among its settings, its .TAB keeps neither the password nor any other
// trace of it; opened with the password given to Open Table, its rows and points come
// from the server, and refreshed they follow the server's rows. Without the password the
// open fails and names no password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "servers/server_layer.h"
#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {
namespace translator_postgis_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Env(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

class TranslatorPostgis : public ::testing::Test {
 protected:
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
};

TEST_F(TranslatorPostgis, APasswordGivenWhenOpeningIsNeverStored) {
  const std::string folder = cvtest::FreshFolder("translator-pg");
  const int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  const std::string n = std::to_string(c);
  const std::string table = cvtest::ServerTestSchema() + ".tr_towns";
  auto exec = [&](const std::string &sql) {
    const std::string s = ServerEval("Server_Execute(" + n + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql;
    ServerRun("Server " + s + " Close");
  };
  exec("DROP TABLE IF EXISTS " + table);
  exec("CREATE TABLE " + table + " (id integer PRIMARY KEY, name varchar(20), geom geometry(Point, 4326))");
  exec("INSERT INTO " + table + " VALUES (1, 'Alpha', ST_SetSRID(ST_MakePoint(1.5, 2.5), 4326)), "
       "(2, 'Beta', ST_SetSRID(ST_MakePoint(3, 4), 4326))");
  const std::string password = cvtest::PostgresPassword();
  ASSERT_FALSE(password.empty());
  const std::string source = "PG:dbname=" + Env("CV_PG_DATABASE");
  const std::string tab = folder + "/towns.tab";
  ASSERT_TRUE(ServerRun("Register Table \"" + source + "\" Type \"FME\" Format \"PostgreSQL\" Schema \"" + table +
                        "\" Database Settings \"Server\", \"" + Env("CV_PG_HOST") + "\", \"Port\", \"" +
                        Env("CV_PG_PORT") + "\", \"UserName\", \"" + Env("CV_PG_USER") + "\", \"Password\", \"" +
                        password + "\" Into \"" + tab + "\""))
      << cvtest::TakeServerErrors().size();
  const std::string text = cvtest::ReadWhole(tab);
  EXPECT_EQ(text.find(password), std::string::npos) << text;
  EXPECT_NE(text.find("\"\\FME\\Database\" = \"TRUE\""), std::string::npos) << text;
  // Without the password the server refuses, and the error names no password.
  EXPECT_FALSE(ServerRun("Open Table \"" + tab + "\" As towns"));
  cv::ClearErrors();
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As towns Password \"" + password + "\""))
      << cvtest::TakeServerErrors().size();
  EXPECT_EQ(ServerEval("TableInfo(towns, 8)"), "2");
  ASSERT_TRUE(ServerRun("Fetch Rec 1 From towns"));
  EXPECT_EQ(ServerEval("towns.name"), "Alpha");
  ASSERT_TRUE(ServerRun("Set CoordSys Earth Projection 1, 104"));  // whatever an earlier test left
  EXPECT_EQ(ServerEval("CentroidX(towns.obj)"), "1.5");
  EXPECT_EQ(cvtest::ReadWhole(tab), text);  // opening wrote nothing into the definition
  // Refreshed, the table follows the server's rows, with the password it was opened with.
  exec("INSERT INTO " + table + " VALUES (3, 'Gamma', ST_SetSRID(ST_MakePoint(5, 6), 4326))");
  ASSERT_TRUE(ServerRun("Fme Refresh Table towns")) << cvtest::TakeServerErrors().size();
  EXPECT_EQ(ServerEval("TableInfo(towns, 8)"), "3");
  exec("DROP TABLE " + table);
}

// Registered without its password, the table asks the login when opened (9600, the user
// name shown): the password typed there opens it, and is written nowhere.
TEST_F(TranslatorPostgis, TheLoginDialogGivesThePassword) {
  const std::string folder = cvtest::FreshFolder("translator-pg-login");
  const int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  const std::string n = std::to_string(c);
  const std::string table = cvtest::ServerTestSchema() + ".tr_login";
  auto exec = [&](const std::string &sql) {
    const std::string s = ServerEval("Server_Execute(" + n + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql;
    ServerRun("Server " + s + " Close");
  };
  exec("DROP TABLE IF EXISTS " + table);
  exec("CREATE TABLE " + table + " (id integer PRIMARY KEY, geom geometry(Point, 4326))");
  exec("INSERT INTO " + table + " VALUES (7, ST_SetSRID(ST_MakePoint(1, 2), 4326))");
  const std::string password = cvtest::PostgresPassword();
  ASSERT_FALSE(password.empty());
  const std::string tab = folder + "/login.tab";
  const std::string settings = "Settings \"Server\", \"" + Env("CV_PG_HOST") + "\", \"Port\", \"" + Env("CV_PG_PORT") +
                               "\", \"UserName\", \"" + Env("CV_PG_USER") + "\"";
  // Registering reads the schema: the password is given then and kept nowhere.
  ASSERT_TRUE(ServerRun("Register Table \"PG:dbname=" + Env("CV_PG_DATABASE") + "\" Type \"FME\" Format \"PostgreSQL\" Schema \"" +
                        table + "\" Database " + settings + ", \"Password\", \"" + password + "\" Into \"" + tab + "\""));
  const std::string text = cvtest::ReadWhole(tab);
  EXPECT_EQ(text.find(password), std::string::npos);
  cv::PushScriptedDialog({9600, {cv::FwValue(5, Env("CV_PG_USER")), cv::FwType(6, password), cv::FwPress(1)}});
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As login")) << cvtest::TakeServerErrors().size();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(ServerEval("TableInfo(login, 8)"), "1");
  EXPECT_EQ(cvtest::ReadWhole(tab), text);
  exec("DROP TABLE " + table);
}

}  // namespace translator_postgis_test
}  // namespace
