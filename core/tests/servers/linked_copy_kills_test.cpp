// Commit Table As ... Type ODBC killed at every step of its local part: the launcher copying
// a table to the test server is sent SIGKILL just before each of its changes of the folder
// (step_killer.c). The server's table is whole whatever the step (its rows went in one
// transaction); the local linked table is absent, or whole with its link: never a table of
// some of the rows without it. And a name the map catalog already has is refused before
// anything goes to the server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "app_support.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {
namespace linked_copy_kills_test {

namespace fs = std::filesystem;
using Snapshot = apptest::FolderFiles;

std::string Connect() {
  return "Dim n, s As Integer\nn = Server_Connect(\"ODBC\", \"" + cvtest::PostgresConnectionString() + "\")\n";
}

// SQL run on the server; the first column of its first row printed.
std::string Sql(const std::string &sql, bool print) {
  std::string out = "s = Server_Execute(n, \"" + sql + "\")\n";
  if (print) out += "Server s Fetch Next\nPrint Server_ColumnInfo(s, 1, 6)\n";
  return out + "Server s Close\n";
}

std::string Drop(const std::string &table) {
  return Sql("DROP TABLE IF EXISTS " + table, false) +
         Sql("DELETE FROM corvane.corvane_mapcatalog WHERE TABLENAME = '" + table + "'", false);
}

const char kPoints[] =
    "Create Table pts (name Char(10)) File \"pts.tab\"\n"
    "Create Map For pts CoordSys Earth Projection 1, 104\n"
    "Insert Into pts (name, obj) Values (\"a\", CreatePoint(1, 2))\n"
    "Insert Into pts (name, obj) Values (\"b\", CreatePoint(3, 4))\n"
    "Insert Into pts (name, obj) Values (\"c\", CreatePoint(5, 6))\n"
    "Commit Table pts\nClose All\n";

TEST(LinkedCopyKills, ACopyKilledAtAnyLocalStepLeavesNoLocalTableOrAWholeLinkedOne) {
  const std::string folder = cvtest::FreshFolder("linked_copy_kills");
  const std::string table = "cvk" + std::to_string(::getpid()) + "_copied";
  ASSERT_EQ(apptest::RunLauncher("", kPoints, "", folder).status, 0);
  const Snapshot old = apptest::TakeFolderFiles(folder);
  const std::string copy = Connect() + "Open Table \"pts.tab\" As pts\nCommit Table pts As \"copy.tab\" Type ODBC "
                                       "Connection n Table \"" + table + "\"\n";
  const std::string look = Connect() + "Open Table \"copy.tab\" As c\nPrint TableInfo(c, 8)\n" +
                           Sql("SELECT COUNT(*) FROM " + table, true);
  const std::string log = cvtest::TempDir() + "/linked_copy_kills.log";
  fs::remove(log);
  // (Before the first copy there is no catalog: what is not there is no fault.)
  apptest::RunLauncher("", Connect() + Drop(table), "", folder);
  const auto whole = apptest::RunLauncher("", copy, apptest::StepKillerEnvironment(folder, 0, log), folder);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const int steps = apptest::StepKillerSteps(log);
  ASSERT_GT(steps, 0);
  EXPECT_EQ(apptest::RunLauncher("", look, "", folder).out, "3\n3\n");
  const Snapshot fresh = apptest::TakeFolderFiles(folder);
  ASSERT_NE(fresh, old);
  for (int at = 1; at <= steps; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
    for (const char *ext : {"tab", "TAB", "dat", "map", "id", "ind"}) fs::remove(folder + "/copy." + ext);
    apptest::RunLauncher("", Connect() + Drop(table), "", folder);
    const auto killed = apptest::RunLauncher("", copy, apptest::StepKillerEnvironment(folder, at), folder);
    EXPECT_NE(killed.status, 0) << "the copy went to its end";
    const auto seen = apptest::RunLauncher("", look, "", folder);
    const Snapshot after = apptest::TakeFolderFiles(folder);
    if (after == fresh) {
      EXPECT_EQ(seen.out, "3\n3\n");
    } else {
      EXPECT_EQ(apptest::FolderFileNames(after), apptest::FolderFileNames(old)) << "a part of the copy is left";
      // The server's table, when it is there, has every row.
      EXPECT_TRUE(seen.out.find("3\n") != std::string::npos || seen.out.empty()) << seen.out;
    }
  }
  apptest::RunLauncher("", Connect() + Drop(table), "", folder);
}

TEST(LinkedCopyKills, ANameTheMapCatalogHasIsRefusedBeforeAnyRowGoes) {
  const std::string folder = cvtest::FreshFolder("linked_copy_catalog");
  const std::string table = "cvk" + std::to_string(::getpid()) + "_listed";
  const std::string first = "cvk" + std::to_string(::getpid()) + "_first";
  ASSERT_EQ(apptest::RunLauncher("", kPoints, "", folder).status, 0);
  // A first copy makes the catalog, when the server has none yet.
  const auto made = apptest::RunLauncher("", Connect() + Drop(first) + Drop(table) +
                                                 "Open Table \"pts.tab\" As pts\nCommit Table pts As \"first.tab\" "
                                                 "Type ODBC Connection n Table \"" + first + "\"\nClose All\n",
                                         "", folder);
  for (const auto &e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("first.", 0) == 0) fs::remove(e.path());
  // A catalog row of the name, for a table the server does not have.
  const auto listed = apptest::RunLauncher(
      "", Connect() + Sql("INSERT INTO corvane.corvane_mapcatalog (SPATIALTYPE, TABLENAME, OWNERNAME, SPATIALCOLUMN, "
                          "DB_X_LL, DB_Y_LL, DB_X_UR, DB_Y_UR, COORDINATESYSTEM, SYMBOL, XCOLUMNNAME, YCOLUMNNAME, "
                          "RENDITIONTYPE) VALUES (13.0, '" + table + "', current_schema(), 'obj', -180, -90, 180, 90, "
                          "'Earth Projection 1, 104', 'Symbol (35,0,12)', 'NO_COLUMN', 'NO_COLUMN', 0)",
                          false),
      "", folder);
  ASSERT_EQ(listed.status, 0) << listed.err;
  const Snapshot before = apptest::TakeFolderFiles(folder);
  const auto r = apptest::RunLauncher("", Connect() + "Open Table \"pts.tab\" As pts\nCommit Table pts As \"copy.tab\" "
                                                      "Type ODBC Connection n Table \"" + table + "\"\nPrint \"after\"\n",
                                      "", folder);
  EXPECT_NE(apptest::MessageTexts(r.err).find("is already in the map catalog"), std::string::npos) << r.err;
  // Nothing was made: no local table, no server table.
  EXPECT_EQ(apptest::FolderFileNames(apptest::TakeFolderFiles(folder)), apptest::FolderFileNames(before));
  const auto server = apptest::RunLauncher(
      "", Connect() + Sql("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = '" + table + "'", true), "",
      folder);
  EXPECT_EQ(server.out, "0\n") << server.err;
  apptest::RunLauncher("", Connect() + Drop(table) + Drop(first), "", folder);
}

}  // namespace linked_copy_kills_test
}  // namespace
