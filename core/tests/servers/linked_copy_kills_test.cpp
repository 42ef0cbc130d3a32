// The server writers killed or stopped on their way.
//
// Commit Table As ... Type ODBC killed at every step of its local part: the launcher copying
// a table to the test server is sent SIGKILL just before each of its changes of the folder
// (step_killer.c). The server's table is whole whatever the step (its rows went in one
// transaction); the local linked table is absent, or whole with its link: never a table of
// some of the rows without it. And a name the map catalog already has is refused before
// anything goes to the server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <filesystem>
#include <functional>
#include <fstream>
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

// The table and its catalog row gone (a server that has no catalog yet has no row).
std::string Drop(const std::string &table) {
  return Sql("DROP TABLE IF EXISTS " + table, false) +
         Sql("DO $$BEGIN IF to_regclass('corvane.corvane_mapcatalog') IS NOT NULL THEN "
             "DELETE FROM corvane.corvane_mapcatalog WHERE TABLENAME = '" + table + "'; END IF; END$$",
             false);
}

const char kPoints[] =
    "Create Table pts (name Char(10)) File \"pts.tab\"\n"
    "Create Map For pts CoordSys Earth Projection 1, 104\n"
    "Insert Into pts (name, obj) Values (\"a\", CreatePoint(1, 2))\n"
    "Insert Into pts (name, obj) Values (\"b\", CreatePoint(3, 4))\n"
    "Insert Into pts (name, obj) Values (\"c\", CreatePoint(5, 6))\n"
    "Commit Table pts\nClose All\n";

// The copy onto a server killed at every local step (the server reached by the connect
// lines, its table made anew by `clear` and then by the lines `clearLines`, run by the same
// launcher just before the copy: they change nothing in the folder, so the steps counted
// are the copy's): no local table or the whole linked one, and after each kill that left
// none the same statement makes the copy whole again, the server table the killed copy left
// known as its own. `runs` counts the kills.
// `settle`, when not empty, is run after each kill with the killed run's server session name
// (its application_name) and gives lines that wait until the server has ended that session.
void KillTheCopyAtEachLocalStep(const std::string &name, const std::string &connect, const std::string &table,
                                const std::function<void()> &clear, const std::string &clearLines, int *runs,
                                const std::function<std::string(const std::string &)> &settle = {}) {
  const std::string folder = cvtest::FreshFolder(name);
  ASSERT_EQ(apptest::RunLauncher("", kPoints, "", folder).status, 0);
  const Snapshot old = apptest::TakeFolderFiles(folder);
  const std::string copy = connect + "Open Table \"pts.tab\" As pts\nCommit Table pts As \"copy.tab\" Type ODBC "
                                     "Connection n Table \"" + table + "\"\n";
  const std::string look = connect + "Open Table \"copy.tab\" As c\nPrint TableInfo(c, 8)\n" +
                           Sql("SELECT COUNT(*) FROM " + table, true);
  const std::string clearedCopy = connect + clearLines + copy.substr(connect.size());
  const std::string log = cvtest::TempDir() + "/" + name + ".log";
  fs::remove(log);
  clear();
  const auto whole = apptest::RunLauncher("", clearedCopy, apptest::StepKillerEnvironment(folder, 0, log), folder);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const int steps = apptest::StepKillerSteps(log);
  ASSERT_GT(steps, 0);
  EXPECT_EQ(apptest::RunLauncher("", look, "", folder).out, "3\n3\n");
  const Snapshot fresh = apptest::TakeFolderFiles(folder);
  ASSERT_NE(fresh, old);
  int retried = 0;
  for (int at = 1; at <= steps; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
    for (const char *ext : {"tab", "TAB", "dat", "map", "id", "ind"}) fs::remove(folder + "/copy." + ext);
    clear();
    const std::string session = "cvkilled" + std::to_string(::getpid()) + "_" + std::to_string(at);
    const auto killed = apptest::RunLauncher(
        "", clearedCopy, apptest::StepKillerEnvironment(folder, at) + " PGAPPNAME=" + session, folder);
    EXPECT_NE(killed.status, 0) << "the copy went to its end";
    ++*runs;
    // The killed client's server session ends when the server sees its connection gone,
    // which can be after the next run has begun: its transaction, still rolling back, would
    // meet that run's statements. (A user starting the program again meets it the same way;
    // what is checked here is what the kill left.)
    // The wait for that session and the look are one run: the wait's lines print nothing
    // and touch no file of the folder, and the look's table is opened after them.
    const auto seen =
        apptest::RunLauncher("", settle ? connect + settle(session) + look.substr(connect.size()) : look, "", folder);
    const Snapshot after = apptest::TakeFolderFiles(folder);
    if (after == fresh) {
      EXPECT_EQ(seen.out, "3\n3\n");
    } else {
      ++retried;
      EXPECT_EQ(apptest::FolderFileNames(after), apptest::FolderFileNames(old)) << "a part of the copy is left";
      // The server's table, when it is there, has every row; and the same copy is made
      // again, whole (a server table the killed copy left is known as its own).
      EXPECT_TRUE(seen.out.find("3\n") != std::string::npos || seen.out.empty()) << seen.out;
      const auto again = apptest::RunLauncher("", copy, "", folder);
      EXPECT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(apptest::RunLauncher("", look, "", folder).out, "3\n3\n");
    }
  }
  ::testing::Test::RecordProperty(name + "_kills", std::to_string(steps));
  ::testing::Test::RecordProperty(name + "_retried", std::to_string(retried));
  // Once the copy is whole, nothing of ours names it as one being made: a copy of the same
  // name is refused again.
  const auto refused = apptest::RunLauncher("", copy + "Print \"after\"\n", "", folder);
  EXPECT_NE(apptest::MessageTexts(refused.err).find("exists already"), std::string::npos) << refused.err;
}

TEST(LinkedCopyKills, ACopyKilledAtAnyLocalStepLeavesNoLocalTableOrAWholeLinkedOne) {
  const std::string table = "cvk" + std::to_string(::getpid()) + "_copied";
  const std::string folder = cvtest::FreshFolder("linked_copy_kills_clear");
  int runs = 0;
  // (Before the first copy there is no catalog: what is not there is no fault.)
  KillTheCopyAtEachLocalStep("linked_copy_kills", Connect(), table, [] {}, Drop(table), &runs,
                             [](const std::string &session) {
                               return Sql("DO $$BEGIN FOR k IN 1..200 LOOP EXIT WHEN NOT EXISTS (SELECT 1 FROM "
                                          "pg_stat_activity WHERE application_name = '" + session + "'); PERFORM "
                                          "pg_sleep(0.05); PERFORM pg_stat_clear_snapshot(); END LOOP; END$$",
                                          false);
                             });
  apptest::RunLauncher("", Connect() + Drop(table), "", folder);
}

// The same onto SQLite, which keeps no comment on a table: the copies being made are named
// in a table of ours, which is gone again once the copy is whole.
TEST(LinkedCopyKills, ACopyOntoSqliteKilledAtAnyLocalStepIsMadeWholeByItsRetry) {
  const std::string base = cvtest::FreshFolder("linked_copy_kills_sqlite_db") + "/copies.db";
  const std::string connect =
      "Dim n, s As Integer\nn = Server_Connect(\"ODBC\", \"" + cvtest::SqliteConnectionString(base) + "\")\n";
  int runs = 0;
  KillTheCopyAtEachLocalStep("linked_copy_kills_sqlite", connect, "victim", [&] { fs::remove(base); }, "", &runs);
  EXPECT_GT(runs, 0);
  // A copy that went to its end leaves nothing of ours beside its table. (A kill at the
  // last local step may leave its name there, with the whole local table: that copy is
  // refused again, the local table being there.)
  const std::string folder = cvtest::FreshFolder("linked_copy_kills_sqlite_whole");
  fs::remove(base);
  ASSERT_EQ(apptest::RunLauncher("", kPoints, "", folder).status, 0);
  const auto made = apptest::RunLauncher("", connect + "Open Table \"pts.tab\" As pts\nCommit Table pts As \"copy.tab\" "
                                                       "Type ODBC Connection n Table \"victim\"\n",
                                         "", folder);
  ASSERT_EQ(made.status, 0) << made.err;
  const auto ours = apptest::RunLauncher(
      "", connect + Sql("SELECT COUNT(*) FROM sqlite_master WHERE name = 'corvane_copies_being_made'", true), "",
      cvtest::TempDir());
  EXPECT_EQ(ours.out, "0\n") << ours.err;
}

// SIGTERM as the copy's local table is begun, after the server's table was committed: the
// copy goes to its end on both sides (the server has it), and the run ends there.
TEST(LinkedCopyKills, ACopyAskedToEndAfterTheServerCommittedEndsWhole) {
  const std::string folder = cvtest::FreshFolder("linked_copy_term");
  const std::string table = "cvk" + std::to_string(::getpid()) + "_ended";
  ASSERT_EQ(apptest::RunLauncher("", kPoints, "", folder).status, 0);
  const std::string copy = Connect() + "Open Table \"pts.tab\" As pts\nCommit Table pts As \"copy.tab\" Type ODBC "
                                       "Connection n Table \"" + table + "\"\nPrint \"after\"\n";
  const std::string look = Connect() + "Open Table \"copy.tab\" As c\nPrint TableInfo(c, 8)\n" +
                           Sql("SELECT COUNT(*) FROM " + table, true);
  const std::string log = cvtest::TempDir() + "/linked_copy_term.log";
  fs::remove(log);
  apptest::RunLauncher("", Connect() + Drop(table), "", folder);
  ASSERT_EQ(apptest::RunLauncher("", copy, apptest::StepKillerEnvironment(folder, 0, log), folder).status, 0);
  // The first file of the local table.
  int at = 0;
  {
    std::ifstream in(log);
    for (std::string line; !at && std::getline(in, line);)
      if (line.find(".new.") != std::string::npos) at = std::atoi(line.c_str());
  }
  ASSERT_GT(at, 0) << cvtest::ReadWhole(log);
  const Snapshot fresh = apptest::TakeFolderFiles(folder);
  for (const char *ext : {"tab", "TAB", "dat", "DAT", "map", "id"}) fs::remove(folder + "/copy." + ext);
  apptest::RunLauncher("", Connect() + Drop(table), "", folder);
  const auto ended = apptest::RunLauncher("", copy, apptest::StepKillerEnvironment(folder, at, "", SIGTERM), folder);
  EXPECT_NE(ended.status, 0);
  EXPECT_EQ(ended.out, "") << "the run went on";
  EXPECT_EQ(ended.err.find("could not"), std::string::npos) << ended.err;
  EXPECT_EQ(apptest::FolderFileNames(apptest::TakeFolderFiles(folder)), apptest::FolderFileNames(fresh));
  EXPECT_EQ(apptest::RunLauncher("", look, "", folder).out, "3\n3\n");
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


// Server Refresh killed at every step of its change of the folder: the linked copy is the
// one before the refresh, to the byte, or the whole new one, never a part of it.
TEST(LinkedCopyKills, ARefreshKilledAtAnyStepLeavesTheOldCopyOrTheWholeNewOne) {
  const std::string folder = cvtest::FreshFolder("refresh_kills");
  const std::string base = cvtest::FreshFolder("refresh_kills_db") + "/towns.db";
  const std::string connect =
      "Dim n, s As Integer\nn = Server_Connect(\"ODBC\", \"" + cvtest::SqliteConnectionString(base) + "\")\n";
  const auto linked = apptest::RunLauncher(
      "", connect + Sql("CREATE TABLE towns (id integer PRIMARY KEY, name varchar(10))", false) +
              Sql("INSERT INTO towns VALUES (1, 'Ash'), (2, 'Birch'), (3, 'Cedar')", false) +
              "Server n Link Table \"SELECT id, name FROM towns\" Into towns File \"towns.tab\"\n"
              "Create Index On towns (name)\nClose All\n" +
              Sql("DELETE FROM towns WHERE id = 1", false),
      "", folder);
  ASSERT_EQ(linked.status, 0) << linked.err;
  const Snapshot old = apptest::TakeFolderFiles(folder);
  const std::string refresh = "Open Table \"towns.tab\"\nServer Refresh towns\n";
  const std::string look =
      "Open Table \"towns.tab\"\nSelect * From towns Where name = \"Birch\" Into hit\n"
      "Print TableInfo(towns, 8) + \" \" + TableInfo(hit, 8)\n";
  const std::string log = cvtest::TempDir() + "/refresh_kills.log";
  fs::remove(log);
  const std::string whole = cvtest::FreshFolder("refresh_kills_whole");
  for (const auto &e : fs::directory_iterator(folder)) fs::copy_file(e.path(), whole + "/" + e.path().filename().string());
  const auto done = apptest::RunLauncher("", refresh, apptest::StepKillerEnvironment(whole, 0, log), whole);
  ASSERT_EQ(done.status, 0) << done.err;
  const int steps = apptest::StepKillerSteps(log);
  ASSERT_GT(steps, 0);
  EXPECT_EQ(apptest::RunLauncher("", look, "", whole).out, "2 1\n");
  const std::string oldNames = apptest::FolderFileNames(old);
  const std::string newNames = apptest::FolderFileNames(apptest::TakeFolderFiles(whole));
  for (int at = 1; at <= steps; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
    for (const auto &e : fs::directory_iterator(folder)) fs::remove(e.path());
    for (const auto &[name, bytes] : old) std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    const auto killed = apptest::RunLauncher("", refresh, apptest::StepKillerEnvironment(folder, at), folder);
    EXPECT_NE(killed.status, 0) << "the refresh went to its end";
    const std::string seen = apptest::RunLauncher("", look, "", folder).out;
    EXPECT_TRUE(seen == "3 1\n" || seen == "2 1\n") << seen;
    const Snapshot after = apptest::TakeFolderFiles(folder);
    if (seen == "3 1\n") EXPECT_EQ(after, old) << "the old copy changed";
    else EXPECT_EQ(apptest::FolderFileNames(after), newNames) << "a part of the new copy is left";
  }
}

// Server ... Fetch Into a file killed at every step: the folder holds no table or the
// whole one, never a table of some of the rows.
TEST(LinkedCopyKills, AFetchIntoAFileKilledAtAnyStepLeavesNoTableOrTheWholeOne) {
  const std::string folder = cvtest::FreshFolder("fetch_into_kills");
  const Snapshot old = apptest::TakeFolderFiles(folder);
  // Rows enough for more than one saved part.
  const std::string fetch = Connect() + "s = Server_Execute(n, \"SELECT g AS id, 'row ' || g AS name FROM "
                                        "generate_series(1, 120000) g\")\nServer s Fetch Into t File \"t.tab\"\n";
  const std::string look = "Open Table \"t.tab\" As t\nPrint TableInfo(t, 8)\n";
  const std::string log = cvtest::TempDir() + "/fetch_into_kills.log";
  fs::remove(log);
  // The whole fetch keeps the folder as it was before each of its steps (what the fetch
  // killed at that step leaves).
  const std::string kept = cvtest::FreshFolder("fetch_into_kills_kept");
  const auto whole = apptest::RunLauncher("", fetch, apptest::StepSnapshotEnvironment(folder, log, kept), folder);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const int steps = apptest::StepKillerSteps(log);
  ASSERT_GT(steps, 0);
  EXPECT_EQ(apptest::RunLauncher("", look, "", folder).out, "120000\n");
  const Snapshot fresh = apptest::TakeFolderFiles(folder);
  // What each kill leaves, in a folder of its own ("<step>"), opened by one run in turn:
  // each step's table is its own, its open and count on lines of their own.
  const std::string each = cvtest::FreshFolder("fetch_into_kills_each");
  std::string looks;
  for (int at = 1; at <= steps; ++at) {
    const std::string step = std::to_string(at);
    fs::create_directory(each + "/" + step);
    apptest::PutBackStepSnapshot(each + "/" + step, kept, at);
    looks += "Open Table \"" + step + "/t.tab\" As t" + step + "\nPrint \"" + step + " \" + TableInfo(t" + step +
             ", 8)\n";
  }
  const auto seen = apptest::RunLauncher("", looks, "", each);
  int absent = 0, made = 0;
  for (int at = 1; at <= steps; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
    const std::string step = std::to_string(at);
    const Snapshot after = apptest::TakeFolderFiles(each + "/" + step);
    const bool counted = ("\n" + seen.out).find("\n" + step + " 120000\n") != std::string::npos;
    const std::string openError = apptest::ErrorBlockOfLine(seen.err, 2 * at - 1);
    if (after == fresh) {
      ++made;
      EXPECT_TRUE(counted) << seen.out;
      EXPECT_EQ(openError, "");
    } else {
      ++absent;
      EXPECT_EQ(apptest::FolderFileNames(after), apptest::FolderFileNames(old)) << "a part of the table is left";
      EXPECT_NE(openError, "") << seen.err;
      EXPECT_FALSE(counted) << seen.out;
    }
  }
  EXPECT_GT(absent, 0);
}

// A result larger than a native table's data file can hold (the limit lowered for the
// test, through the same checks) names the limit, the table and the rows it reached, and
// leaves no table.
TEST(LinkedCopyKills, AFetchPastTheDataFileLimitSaysSoAndLeavesNoTable) {
  const std::string folder = cvtest::FreshFolder("fetch_into_limit");
  const Snapshot before = apptest::TakeFolderFiles(folder);
  // Rows of 1 + 4 + 100 bytes below a header of 97: 1,000 rows fit in 105,097 bytes.
  const auto r = apptest::RunLauncher(
      "", Connect() + "s = Server_Execute(n, \"SELECT g AS id, rpad('x', 100, 'y')::varchar(100) AS name FROM "
                      "generate_series(1, 5000) g\")\nServer s Fetch Into big File \"big.tab\"\nPrint \"after\"\n",
      "CV_NATIVE_DATA_FILE_LIMIT=105097", folder);
  EXPECT_NE(r.err.find("Table big cannot take the result: its data file reached the 2 GiB a native table's data "
                       "file holds at row 1000. The table was not made."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Commit Table"), std::string::npos) << r.err;
  EXPECT_TRUE(apptest::TakeFolderFiles(folder) == before) << apptest::FolderFileNames(apptest::TakeFolderFiles(folder));
}

// A Fetch Into a file that is there already is refused by its own message, the table there
// left alone, and no statement of ours is shown.
TEST(LinkedCopyKills, AFetchIntoATableThereAlreadyIsRefusedAndChangesNothing) {
  const std::string folder = cvtest::FreshFolder("fetch_into_there");
  ASSERT_EQ(apptest::RunLauncher("", kPoints, "", folder).status, 0);
  const Snapshot before = apptest::TakeFolderFiles(folder);
  const auto r = apptest::RunLauncher(
      "", Connect() + "s = Server_Execute(n, \"SELECT 1 AS id\")\nServer s Fetch Into q File \"pts.tab\"\n", "", folder);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Create Table"), std::string::npos) << r.err;
  EXPECT_TRUE(apptest::TakeFolderFiles(folder) == before);
}

// A Fetch Into whose table or file is in use, or whose folder takes no table, is refused by
// the message of what is in the way (a file named from the working folder as well), shows
// the user's statement and never one of ours, and leaves the folder as it was; the same
// result then goes whole into a table of its own.
TEST(LinkedCopyKills, AFetchIntoWhatIsInUseIsRefusedByItsOwnMessage) {
  const std::string folder = cvtest::FreshFolder("fetch_into_in_use");
  ASSERT_EQ(apptest::RunLauncher("", kPoints, "", folder).status, 0);
  struct Case {
    const char *into;
    const char *said;
  } cases[] = {
      {"pts", "The name pts is already used by an open table."},
      {"q File \"pts.tab\"", "pts.tab is already open."},
      {"q File \"./pts\"", "pts.TAB is already open."},
      {"q File \"none/q.tab\"", "none cannot be written: no table was made there."},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.into);
    const Snapshot before = apptest::TakeFolderFiles(folder);
    const std::string fetch = std::string("Server s Fetch Into ") + k.into;
    const auto r = apptest::RunLauncher(
        "", "Open Table \"pts.tab\"\n" + Connect() + "s = Server_Execute(n, \"SELECT 1 AS id\")\n" + fetch +
                "\nServer s Close\ns = Server_Execute(n, \"SELECT 2 AS id\")\nServer s Fetch Into fresh File \"fresh\"\n"
                "Print TableInfo(fresh, 8) + \" \" + fresh.id\nPrint TableInfo(pts, 8)\nClose All\n",
        "", folder);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(k.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("The statement: " + fetch), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Create Table"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "1 2\n3\n");
    fs::remove(folder + "/fresh.TAB");
    fs::remove(folder + "/fresh.DAT");
    EXPECT_TRUE(apptest::TakeFolderFiles(folder) == before)
        << apptest::FolderFileNames(apptest::TakeFolderFiles(folder));
  }
}

// Starts the launcher in the folder with the input; its output comes through the pipe.
struct Child {
  pid_t pid = -1;
  int out = -1;
};

Child Start(const std::string &folder, const std::string &input) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  const std::string err = folder + "/err.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(e, 2);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    ::close(e);
    ::execl(launcher.c_str(), launcher.c_str(), static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  std::size_t at = 0;
  while (at < input.size()) {
    ssize_t n = ::write(in[1], input.data() + at, input.size() - at);
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  ::close(in[1]);
  return {pid, out[0]};
}

// Reads the child's output until it holds the text; false when the child ended first.
bool ReadUntil(int fd, std::string *into, const std::string &want) {
  while (into->find(want) == std::string::npos) {
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into->append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Sends the signal and waits for the child to end: the seconds it took (-1 when it was
// still there after 20 s and had to be killed); its wait status into *status.
double SignalAndWait(pid_t pid, int signal, int *status) {
  const auto start = std::chrono::steady_clock::now();
  ::kill(pid, signal);
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&p, 1, 20000);
  } while (ready < 0 && errno == EINTR);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::close(fd);
  if (ready <= 0) ::kill(pid, SIGKILL);
  ::waitpid(pid, status, 0);
  return ready <= 0 ? -1 : seconds;
}

// SIGTERM or SIGHUP while a linked table's Commit waits for the server (another client
// holds the server table's lock): the server's statement is cancelled, the run ends within
// the second, and neither the server nor the local copy has any of the edits, as the
// messages say.
TEST(LinkedCopyKills, ALinkedCommitStoppedWhileTheServerWaitsSavesNothingAndSaysSo) {
  const std::string folder = cvtest::FreshFolder("linked_commit_stopped");
  const std::string table = "cvk" + std::to_string(::getpid()) + "_waits";
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
    for (const auto &e : fs::directory_iterator(folder)) fs::remove(e.path());
    const auto made = apptest::RunLauncher(
        "", Connect() + Drop(table) + Sql("CREATE TABLE " + table + " (id integer PRIMARY KEY, v integer)", false) +
                Sql("INSERT INTO " + table + " SELECT g, g FROM generate_series(1, 2000) g", false) +
                "Server n Link Table \"SELECT * FROM " + table + "\" Into lb File \"lb.tab\"\nClose All\n",
        "", folder);
    ASSERT_EQ(made.status, 0) << made.err;
    const Child holder = Start(folder, Connect() + "Server n Begin Transaction\n" +
                                           Sql("LOCK TABLE " + table + " IN EXCLUSIVE MODE", false) +
                                           "Print \"locked\"\n" + Sql("SELECT pg_sleep(60)", false));
    std::string held;
    ASSERT_TRUE(ReadUntil(holder.out, &held, "locked")) << cvtest::ReadWhole(folder + "/err.txt");
    const Child committer = Start(folder, Connect() + "Open Table \"lb.tab\" As lb\nUpdate lb Set v = v + 100000\n"
                                          "Commit Table lb\nPrint \"after\"\n");
    // The commit waits for the lock.
    const std::string waiting = Connect() + Sql("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = "
                                                "'Lock' AND query LIKE '%" + table + "%'", true);
    bool waits = false;
    for (int k = 0; k < 200 && !waits; ++k) {
      waits = apptest::RunLauncher("", waiting, "", folder).out == "1\n";
      if (!waits) ::usleep(50000);
    }
    EXPECT_TRUE(waits) << "the commit never waited for the server";
    int status = 0;
    const double seconds = SignalAndWait(committer.pid, signal, &status);
    std::string out;
    ReadUntil(committer.out, &out, "never printed");
    ::close(committer.out);
    const std::string err = cvtest::ReadWhole(folder + "/err.txt");
    // The holder ends as asked too: its sleep is cancelled and its transaction rolled
    // back (killed, its server session would hold the lock to the sleep's end).
    int holderStatus = 0;
    EXPECT_GE(SignalAndWait(holder.pid, SIGTERM, &holderStatus), 0);
    ::close(holder.out);
    EXPECT_GE(seconds, 0) << "the run did not end";
    EXPECT_LT(seconds, cvtest::kSignalledRunGoneWithin);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("The operation was cancelled."), std::string::npos) << err;
    EXPECT_NE(err.find("could not be saved"), std::string::npos) << err;
    // Nothing of the edits anywhere.
    const auto server = apptest::RunLauncher(
        "", Connect() + Sql("SELECT COUNT(*) FROM " + table + " WHERE v > 100000", true), "", folder);
    EXPECT_EQ(server.out, "0\n") << server.err;
    const auto local = apptest::RunLauncher(
        "", "Open Table \"lb.tab\" As lb\nSelect * From lb Where v > 100000 Into q\nPrint TableInfo(q, 8)\n", "", folder);
    EXPECT_EQ(local.out, "0\n") << local.err;
  }
  apptest::RunLauncher("", Connect() + Drop(table), "", folder);
}

// An Update of every row of a linked copy of a whole table, sent at its Commit as one
// UPDATE of the rows no client changed since the link, killed (SIGKILL) or stopped
// (SIGTERM) while that UPDATE waits for another client's lock: the server has none of the
// edits, nor has the copy, and the same Update and Commit run again save every row on
// both sides.
TEST(LinkedCopyKills, AWholeUpdateKilledWhileTheServerRunsItLeavesBothSidesAsLinked) {
  const std::string folder = cvtest::FreshFolder("linked_whole_killed");
  const std::string table = "cvk" + std::to_string(::getpid()) + "_whole";
  const std::string edit = "Open Table \"lb.tab\" As lb\nUpdate lb Set v = v + 100000\nCommit Table lb\n";
  for (int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
    for (const auto &e : fs::directory_iterator(folder)) fs::remove(e.path());
    const auto made = apptest::RunLauncher(
        "", Connect() + Drop(table) + Sql("CREATE TABLE " + table + " (id integer PRIMARY KEY, v float8)", false) +
                Sql("INSERT INTO " + table + " SELECT g, g * 0.5 FROM generate_series(1, 2000) g", false) +
                // (Once no transaction begun before the rows runs: the link's snapshot then
                // sees them older than any it runs beside.)
                Sql("DO $$BEGIN FOR k IN 1..600 LOOP EXIT WHEN NOT EXISTS (SELECT 1 FROM pg_stat_activity WHERE "
                    "backend_xid IS NOT NULL AND pid <> pg_backend_pid() AND age(backend_xid) >= (SELECT "
                    "min(age(xmin)) FROM " + table + ")); PERFORM pg_sleep(0.1); PERFORM pg_stat_clear_snapshot(); END LOOP; "
                    "END$$", false) +
                "Server n Link Table \"SELECT * FROM " + table + "\" Into lb File \"lb.tab\"\nClose All\n",
        "", folder);
    ASSERT_EQ(made.status, 0) << made.err;
    const apptest::FolderFiles linked = apptest::TakeFolderFiles(folder);
    const Child holder = Start(folder, Connect() + "Server n Begin Transaction\n" +
                                           Sql("LOCK TABLE " + table + " IN EXCLUSIVE MODE", false) +
                                           "Print \"locked\"\n" + Sql("SELECT pg_sleep(60)", false));
    std::string held;
    ASSERT_TRUE(ReadUntil(holder.out, &held, "locked")) << cvtest::ReadWhole(folder + "/err.txt");
    const Child committer = Start(folder, Connect() + edit + "Print \"after\"\n");
    // The commit's one UPDATE of the rows unchanged since the link waits for the lock.
    const std::string waiting = Connect() + Sql("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = "
                                                "'Lock' AND query LIKE '%cv_snapshot%" + table + "%'", true);
    bool waits = false;
    for (int k = 0; k < 200 && !waits; ++k) {
      waits = apptest::RunLauncher("", waiting, "", folder).out == "1\n";
      if (!waits) ::usleep(50000);
    }
    EXPECT_TRUE(waits) << "the commit's UPDATE of every row never waited for the server";
    int status = 0;
    EXPECT_GE(SignalAndWait(committer.pid, signal, &status), 0);
    std::string out;
    ReadUntil(committer.out, &out, "never printed");
    ::close(committer.out);
    int holderStatus = 0;
    EXPECT_GE(SignalAndWait(holder.pid, SIGTERM, &holderStatus), 0);
    ::close(holder.out);
    EXPECT_EQ(out, "");
    // Nothing of the edits anywhere: the copy's files are as linked (a stop's journal or
    // copies gone with it).
    const auto server = apptest::RunLauncher(
        "", Connect() + Sql("SELECT COUNT(*) FROM " + table + " WHERE v > 100000", true), "", folder);
    EXPECT_EQ(server.out, "0\n") << server.err;
    const auto local = apptest::RunLauncher(
        "", "Open Table \"lb.tab\" As lb\nSelect * From lb Where v > 100000 Into q\nPrint TableInfo(q, 8)\n", "", folder);
    EXPECT_EQ(local.out, "0\n") << local.err;
    fs::remove(folder + "/err.txt");
    EXPECT_EQ(apptest::FolderFileNames(apptest::TakeFolderFiles(folder)), apptest::FolderFileNames(linked));
    // The same edit again saves every row, on the server and in the copy.
    const auto again = apptest::RunLauncher("", Connect() + edit, "", folder);
    EXPECT_EQ(again.status, 0) << again.err;
    const auto saved = apptest::RunLauncher(
        "", Connect() + Sql("SELECT COUNT(*) FROM " + table + " WHERE v = id * 0.5 + 100000", true) +
                "Open Table \"lb.tab\" As lb\nSelect * From lb Where v = id * 0.5 + 100000 Into q\n"
                "Print TableInfo(q, 8)\n",
        "", folder);
    EXPECT_EQ(saved.out, "2000\n2000\n") << saved.err;
  }
  apptest::RunLauncher("", Connect() + Drop(table), "", folder);
}

// The names of the files in a folder, without the launcher's error file.
std::string NamesIn(const std::string &folder) {
  std::string out;
  for (const auto &[name, bytes] : apptest::TakeFolderFiles(folder))
    if (name != "err.txt") out += name + " ";
  return out;
}

// A linked copy's Commit killed (SIGKILL) between its server's COMMIT and the moment its
// files take the edits (the removal of the save's marker), or just before that COMMIT (as
// the note naming the server's transaction is begun): the next open asks the server which
// it was. Killed after the COMMIT, both the server (read by psql) and the copy hold the
// edits, once; before it, neither does. No journal is left, and the next save sends
// nothing of the killed one again.
TEST(LinkedCopyKills, ALinkedCommitKilledAroundItsServersCommitLeavesBothSidesAlike) {
  const std::string folder = cvtest::FreshFolder("linked_commit_around");
  const std::string table = "cvk" + std::to_string(::getpid()) + "_around";
  const std::string make = Connect() + Drop(table) +
                           Sql("CREATE TABLE " + table + " (id integer PRIMARY KEY, v integer)", false) +
                           Sql("INSERT INTO " + table + " SELECT g, g FROM generate_series(1, 5) g", false) +
                           "Server n Link Table \"SELECT * FROM " + table + "\" Into lb File \"lb.tab\"\nClose All\n";
  const std::string edit = Connect() + "Open Table \"lb.tab\" As lb\nUpdate lb Set v = v + 1000 Where RowID = 1\n"
                                       "Update lb Set v = v + 1000 Where RowID = 2\n"
                                       "Insert Into lb (id, v) Values (100, 7)\nCommit Table lb\n";
  const std::string server = "SELECT count(*) FILTER (WHERE v > 1000) || ' ' || count(*) FILTER (WHERE id = 100) || "
                             "' ' || count(*) FROM " + table;
  const std::string local = "Open Table \"lb.tab\" As lb\nSelect * From lb Where v > 1000 Into q\n"
                            "Print TableInfo(q, 8)\nSelect * From lb Where id = 100 Into r\nPrint TableInfo(r, 8)\n"
                            "Print TableInfo(lb, 8)\n";
  // The steps of a whole Commit: the note's first, the marker's removal.
  const std::string log = cvtest::TempDir() + "/linked_commit_around.log";
  fs::remove(log);
  for (const auto &e : fs::directory_iterator(folder)) fs::remove(e.path());
  ASSERT_EQ(apptest::RunLauncher("", make, "", folder).status, 0);
  const auto whole = apptest::RunLauncher("", edit, apptest::StepKillerEnvironment(folder, 0, log), folder);
  ASSERT_EQ(whole.status, 0) << whole.err;
  int note = 0, marker = 0;
  {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      std::string lower = line;
      for (char &ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const std::size_t at = lower.find("/lb.tab-journal-");
      if (at == std::string::npos) continue;
      const std::string tail = line.substr(at + std::strlen("/lb.tab-journal-"));
      if (!note && tail.find("-server") != std::string::npos) note = std::atoi(line.c_str());
      if (line.find(" unlink ") != std::string::npos && !tail.empty() &&
          tail.find_first_not_of("0123456789") == std::string::npos)
        marker = std::atoi(line.c_str());
    }
  }
  ASSERT_GT(note, 0) << cvtest::ReadWhole(log);
  ASSERT_GT(marker, note) << cvtest::ReadWhole(log);
  EXPECT_EQ(cvtest::PsqlRows(server), "2 1 6");
  struct Case {
    const char *what;
    int step;
    const char *onServer, *inCopy, *afterNext;
  };
  const Case cases[] = {
      {"killed after the server's COMMIT", marker, "2 1 6", "2\n1\n6\n", "2 1 5"},
      {"killed before the server's COMMIT", note, "0 0 5", "0\n0\n5\n", "0 0 4"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    for (const auto &e : fs::directory_iterator(folder)) fs::remove(e.path());
    ASSERT_EQ(apptest::RunLauncher("", make, "", folder).status, 0);
    const auto killed = apptest::RunLauncher("", edit, apptest::StepKillerEnvironment(folder, k.step), folder);
    EXPECT_NE(killed.status, 0) << "the Commit went to its end";
    EXPECT_EQ(cvtest::PsqlRows(server), k.onServer);
    if (k.step == marker) {
      // Opened by a run not connected to the server, whose password the table does not
      // keep: the server cannot be asked, and the files stay as the kill left them.
      const auto unasked = apptest::RunLauncher("", local, "", folder);
      EXPECT_NE(apptest::MessageTexts(unasked.err).find("cannot be asked now whether it kept the changes"),
                std::string::npos)
          << unasked.err;
      EXPECT_NE(NamesIn(folder).find("-journal"), std::string::npos) << NamesIn(folder);
    }
    // The next open settles what the kill left: the copy is the server's.
    const auto opened = apptest::RunLauncher("", Connect() + local, "", folder);
    EXPECT_EQ(opened.out, k.inCopy) << opened.err;
    EXPECT_EQ(NamesIn(folder).find("-journal"), std::string::npos) << NamesIn(folder);
    EXPECT_EQ(NamesIn(folder).find("-new"), std::string::npos) << NamesIn(folder);
    // The next save sends only its own edit.
    const auto again = apptest::RunLauncher(
        "", Connect() + "Open Table \"lb.tab\" As lb\nUpdate lb Set v = -3 Where RowID = 3\nCommit Table lb\n", "", folder);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(cvtest::PsqlRows(server + " WHERE v <> -3"), k.afterNext);
    EXPECT_EQ(cvtest::PsqlRows("SELECT count(*) FROM " + table + " WHERE v = -3"), "1");
  }
  apptest::RunLauncher("", Connect() + Drop(table), "", folder);
}

}  // namespace linked_copy_kills_test
}  // namespace
