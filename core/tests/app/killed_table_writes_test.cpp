// Table writes killed on the way, as a user meets them: the launcher copying a large
// table (Commit Table As) or saving its edits (Commit Table) is killed with SIGKILL at
// several moments, and then the table is opened again by a new run. The table at the
// target is either absent or whole (a table it replaces is whole as it was), and once it
// was opened nothing the write left (its temporary names, journal copies) remains.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app_support.h"
#include "test_support.h"

extern char **environ;

namespace {
namespace killed_table_writes_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = cvtest::LongWorkRows(60000);

// Starts the launcher on the statements; its output goes nowhere.
pid_t StartLauncher(const std::string &folder, const std::string &statements) {
  const std::string input = folder + "/statements.txt";
  {
    std::ofstream in(input, std::ios::binary);
    in << statements;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string program = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs the statements to their end; the time they took.
double RunWhole(const std::string &folder, const std::string &statements) {
  const auto start = Clock::now();
  const pid_t pid = StartLauncher(folder, statements);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the statements and kills the run after the time (or lets it end first).
void RunKilledAfter(const std::string &folder, const std::string &statements, double seconds) {
  const pid_t pid = StartLauncher(folder, statements);
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// What a user sees of the table at the path: -1 when it does not open, else its rows,
// with the id of the last row.
struct Seen {
  long rows = -1;
  long lastId = -1;
};

Seen OpenAndCount(const std::string &tab) {
  const auto r = apptest::RunLauncher(
      "", "Open Table \"" + tab + "\" As seen\nFetch Last From seen\nPrint TableInfo(seen, 8) + \" \" + seen.id\n");
  Seen s;
  if (r.status != 0) return s;
  std::sscanf(r.out.c_str(), "%ld %ld", &s.rows, &s.lastId);
  return s;
}

// Files of the folder that no table of it owns: temporary names of a copy, journal
// copies and markers, files being written.
std::vector<std::string> Leftovers(const std::string &folder) {
  std::vector<std::string> out;
  for (const auto &e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.find("~cv") != std::string::npos || name.find("~MAP") != std::string::npos ||
        name.find("-journal") != std::string::npos ||
        name.find("-new") != std::string::npos || name.find(".part") != std::string::npos)
      out.push_back(name);
  }
  return out;
}

// A points table of kRows rows in the folder ("pts.tab"), ids 0 to kRows - 1: made once by
// the launcher, and copied for each test after that.
void MakePointsOnce(const std::string &folder);
void MakePoints(const std::string &folder) { apptest::CopyMadeOnce("killed_points", MakePointsOnce, {folder}); }
void MakePointsOnce(const std::string &folder) {
  {
    std::ofstream text(folder + "/pts.txt", std::ios::binary);
    text << "id,x,y\n";
    for (int i = 0; i < kRows; ++i)
      text << i << "," << (i % 997) * 0.01 - 5 << "," << 45 + (i % 991) * 0.004 << "\n";
  }
  const std::string statements =
      "Register Table \"" + folder + "/pts.txt\" Type ASCII Delimiter 44 Titles Into \"" + folder + "/ptsa.tab\"\n"
      "Open Table \"" + folder + "/ptsa.tab\" As a\n"
      "Commit Table a As \"" + folder + "/pts.tab\"\n"
      "Close Table a\n"
      "Open Table \"" + folder + "/pts.tab\" As pts\n"
      "Create Map For pts CoordSys Earth Projection 1, 0\n"
      "Update pts Set obj = CreatePoint(x, y)\n"
      "Commit Table pts\n";
  RunWhole(folder, statements);
  fs::remove(folder + "/pts.txt");
  fs::remove(folder + "/ptsa.tab");
  ASSERT_EQ(OpenAndCount(folder + "/pts.tab").rows, kRows);
}

// The files of a table of the folder ("pts" unless named), kept aside and put back so that
// each run starts alike.
void KeepTable(const std::string &folder, const std::string &aside, const std::string &name = "pts") {
  fs::create_directories(aside);
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    fs::copy_file(folder + "/" + name + ext, aside + "/" + name + ext, fs::copy_options::overwrite_existing);
}
void PutBackTable(const std::string &aside, const std::string &folder, const std::string &name = "pts") {
  for (const auto &e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(name + ".", 0) == 0) fs::remove(e.path());
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    fs::copy_file(aside + "/" + name + ext, folder + "/" + name + ext, fs::copy_options::overwrite_existing);
}

TEST(KilledTableWrites, ACopyKilledOnTheWayIsAbsentOrWholeAndLeavesNothingBehind) {
  const std::string folder = cvtest::FreshFolder("killed_copy");
  MakePoints(folder);
  const std::string copy = "Open Table \"" + folder + "/pts.tab\" As pts\nCommit Table pts As \"" + folder +
                           "/out.tab\" CoordSys Earth Projection 8, 104, \"m\", -9, 0, 0.9996, 500000, 0\n";
  const double whole = RunWhole(folder, copy);
  ASSERT_EQ(OpenAndCount(folder + "/out.tab").rows, kRows);
  for (const char *ext : {"tab", "dat", "map", "id"}) fs::remove(folder + "/out." + ext);
  int absent = 0;
  for (double at : {0.15, 0.3, 0.45, 0.6, 0.75, 0.9}) {
    SCOPED_TRACE("killed after " + std::to_string(at * whole) + " s of " + std::to_string(whole));
    RunKilledAfter(folder, copy, at * whole);
    const Seen seen = OpenAndCount(folder + "/out.tab");
    if (seen.rows < 0) {
      ++absent;
    } else {
      EXPECT_EQ(seen.rows, kRows) << "a copy that opens is whole";
      EXPECT_EQ(seen.lastId, kRows - 1);
    }
    EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
    for (const char *ext : {"tab", "dat", "map", "id"}) fs::remove(folder + "/out." + ext);
  }
  EXPECT_GT(absent, 0) << "no kill met the copy on its way";
}

TEST(KilledTableWrites, ACopyOverATableKilledOnTheWayLeavesOneOfTheTwoWhole) {
  const std::string folder = cvtest::FreshFolder("killed_copy_over");
  MakePoints(folder);
  const std::string old = "Open Table \"" + folder + "/pts.tab\" As pts\nSelect * From pts Where id < 5 Into few\n"
                          "Commit Table few As \"" + folder + "/out.tab\"\n";
  const std::string copy = "Open Table \"" + folder + "/pts.tab\" As pts\nCommit Table pts As \"" + folder + "/out.tab\"\n";
  RunWhole(folder, old);
  ASSERT_EQ(OpenAndCount(folder + "/out.tab").rows, 5);
  // The table of five rows, put back before each copy over it.
  const std::string aside = cvtest::FreshFolder("killed_copy_over_aside");
  KeepTable(folder, aside, "out");
  const double whole = RunWhole(folder, copy);
  for (double at : {0.2, 0.5, 0.8}) {
    SCOPED_TRACE("killed after " + std::to_string(at * whole) + " s of " + std::to_string(whole));
    PutBackTable(aside, folder, "out");
    RunKilledAfter(folder, copy, at * whole);
    const Seen seen = OpenAndCount(folder + "/out.tab");
    EXPECT_TRUE(seen.rows == 5 || seen.rows == kRows) << seen.rows;
    EXPECT_EQ(seen.lastId, seen.rows - 1);
    EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
  }
}

TEST(KilledTableWrites, ASaveKilledOnTheWayLeavesTheRowsAsTheyWereOrAsSavedAndNoCopies) {
  const std::string folder = cvtest::FreshFolder("killed_save");
  MakePoints(folder);
  // Each id moved by a number its column holds whatever the table's size (the text's
  // column of ids below 32,768 comes in as a SmallInt).
  constexpr int kMoved = 10000;
  const std::string save = "Open Table \"" + folder + "/pts.tab\" As pts\nUpdate pts Set id = id + " +
                           std::to_string(kMoved) + "\n"
                           "Commit Table pts\n";
  // The rows as they were, put back after a save that went through.
  const std::string aside = cvtest::FreshFolder("killed_save_aside");
  KeepTable(folder, aside);
  const double whole = RunWhole(folder, save);
  ASSERT_EQ(OpenAndCount(folder + "/pts.tab").lastId, kRows - 1 + kMoved);
  PutBackTable(aside, folder);
  for (double at : {0.3, 0.5, 0.7, 0.85, 0.95}) {
    SCOPED_TRACE("killed after " + std::to_string(at * whole) + " s of " + std::to_string(whole));
    RunKilledAfter(folder, save, at * whole);
    const Seen seen = OpenAndCount(folder + "/pts.tab");
    EXPECT_EQ(seen.rows, kRows);
    EXPECT_TRUE(seen.lastId == kRows - 1 || seen.lastId == kRows - 1 + kMoved) << seen.lastId;
    EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
    if (seen.lastId != kRows - 1) PutBackTable(aside, folder);
  }
}

// Pack Table and Alter Table write the table again beside it: killed on the way, the
// table opens whole as it was, and its next open leaves nothing of the rewrite.
TEST(KilledTableWrites, APackOrAlterKilledOnTheWayLeavesTheTableAndNothingElse) {
  const std::string folder = cvtest::FreshFolder("killed_rewrite");
  const std::string aside = cvtest::FreshFolder("killed_rewrite_aside");
  MakePoints(folder);
  KeepTable(folder, aside);
  for (const char *statement : {"Pack Table pts Graphic Data", "Alter Table pts (Add extra Integer)"}) {
    SCOPED_TRACE(statement);
    const std::string run = "Open Table \"" + folder + "/pts.tab\" As pts\n" + statement + "\n";
    const double whole = RunWhole(folder, run);
    ASSERT_EQ(OpenAndCount(folder + "/pts.tab").rows, kRows);
    for (double at : {0.3, 0.6}) {
      SCOPED_TRACE("killed after " + std::to_string(at * whole) + " s of " + std::to_string(whole));
      PutBackTable(aside, folder);
      RunKilledAfter(folder, run, at * whole);
      const Seen seen = OpenAndCount(folder + "/pts.tab");
      EXPECT_EQ(seen.rows, kRows);
      EXPECT_EQ(seen.lastId, kRows - 1);
      EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
    }
    PutBackTable(aside, folder);
  }
}

}  // namespace killed_table_writes_test
}  // namespace

namespace {
namespace killed_table_writes_test {

// An export killed on the way leaves no file beside its output that the next export to
// the folder does not remove, and the output is absent or whole.
TEST(KilledTableWrites, AnExportKilledOnTheWayLeavesNothingAfterTheNextExport) {
  const std::string folder = cvtest::FreshFolder("killed_export");
  MakePoints(folder);
  struct Case {
    const char *what, *file, *type;
  } cases[] = {
      {"DXF", "out.dxf", "Type \"DXF\""},
      {"dBASE", "out.dbf", "Type \"DBF\""},
      {"interchange", "out.mif", ""},
      {"CSV", "out.csv", "Type \"CSV\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = folder + "/" + c.file;
    const std::string run =
        "Open Table \"" + folder + "/pts.tab\" As pts\nExport pts Into \"" + target + "\" " + c.type + " Overwrite\n";
    const double whole = RunWhole(folder, run);
    ASSERT_TRUE(fs::exists(target));
    const auto size = fs::file_size(target);
    fs::remove(target);
    for (double at : {0.35, 0.7}) {
      RunKilledAfter(folder, run, at * whole);
      EXPECT_FALSE(fs::exists(target + ".part")) << "a killed run leaves no part of its output beside it";
      if (fs::exists(target)) {
        EXPECT_EQ(fs::file_size(target), size) << "an output that is there is whole";
      }
    }
    // What a killed run left beside the output goes with the next export.
    RunWhole(folder, run);
    EXPECT_EQ(fs::file_size(target), size);
    EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
  }
  // The drawing is made under a hidden name of our own: a file of the user's named like
  // the output with ".part" after it stays as it was.
  {
    std::ofstream(folder + "/out.dxf.part") << "the user's";
    RunWhole(folder, "Open Table \"" + folder + "/pts.tab\" As pts\nExport pts Into \"" + folder +
                         "/out.dxf\" Type \"DXF\" Overwrite\n");
    EXPECT_EQ(cvtest::ReadWhole(folder + "/out.dxf.part"), "the user's");
    fs::remove(folder + "/out.dxf.part");
    EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
  }
}

}  // namespace killed_table_writes_test
}  // namespace

namespace {
namespace killed_table_writes_test {

// Opening the target while another process copies to it takes nothing of that copy: only
// what a process that no longer runs left is taken back.
TEST(KilledTableWrites, AnOpenDuringAnotherProcesssCopyLeavesThatCopyAlone) {
  const std::string folder = cvtest::FreshFolder("copy_while_open");
  MakePoints(folder);
  const std::string copy = "Open Table \"" + folder + "/pts.tab\" As pts\nCommit Table pts As \"" + folder + "/out.tab\"\n";
  const double whole = RunWhole(folder, copy);
  for (const char *ext : {"tab", "dat", "map", "id"}) fs::remove(folder + "/out." + ext);
  const pid_t pid = StartLauncher(folder, copy);
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::duration<double>(whole * 0.3));
  const int seen = OpenAndCount(folder + "/out.tab").rows;
  // Only an open made while the copy still ran says anything (a loaded machine may let the
  // copy end sooner than the first run did).
  int status = 0;
  const bool copying = ::waitpid(pid, &status, WNOHANG) == 0;
  if (copying) {
    EXPECT_EQ(seen, -1) << "no table there yet";
    ::waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the copy went on";
  EXPECT_EQ(OpenAndCount(folder + "/out.tab").rows, kRows);
  EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
}

}  // namespace killed_table_writes_test
}  // namespace
