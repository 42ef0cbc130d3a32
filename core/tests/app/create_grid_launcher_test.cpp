// Create Grid as a user meets it through the launcher: a run stopped (SIGTERM) or killed
// (SIGKILL) while it interpolates leaves the grid it was to replace as it was; a grid open
// as a table and named relatively is made again in its place; the cells start at the
// top-left corner of the data, the grid table keeps its legend title, and a grid of more
// cells than can be made says so.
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
namespace create_grid_launcher_test {

namespace fs = std::filesystem;

// A table of 1000 points over 10 by 5 degrees ("pts.tab" of the folder), values 0..99: the
// points of every sixth i below 6000, which hold the corners (i = 0, 990, 996).
void MakePoints(const std::string &folder) {
  {
    std::ofstream text(folder + "/pts.txt", std::ios::binary);
    text << "id,x,y,v\n";
    for (int i = 0; i < 6000; i += 6)
      text << i << "," << (i % 997) * 0.01 - 5 << "," << 45 + (i % 991) * 0.005 << "," << (i * 37) % 100 << "\n";
  }
  const auto r = apptest::RunLauncher(
      "",
      "Register Table \"" + folder + "/pts.txt\" Type ASCII Delimiter 44 Titles Into \"" + folder + "/ptsa.tab\"\n"
      "Open Table \"" + folder + "/ptsa.tab\" As a\n"
      "Commit Table a As \"" + folder + "/pts.tab\"\n"
      "Close Table a\n"
      "Open Table \"" + folder + "/pts.tab\" As pts\n"
      "Create Map For pts CoordSys Earth Projection 1, 104\n"
      "Update pts Set obj = CreatePoint(x, y)\n"
      "Commit Table pts\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char *f : {"/pts.txt", "/ptsa.tab"}) fs::remove(folder + f);
}

// The launcher started on the statements, its standard output a pipe the caller reads.
struct Running {
  pid_t pid = -1;
  int out = -1;
};
Running StartLauncher(const std::string &folder, const std::string &statements) {
  const std::string input = folder + "/statements.txt";
  cvtest::WriteWhole(input, statements);
  int pipeEnds[2];
  Running run;
  if (::pipe(pipeEnds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string program = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  if (posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv, environ) != 0) run.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  run.out = pipeEnds[0];
  return run;
}

// Reads the run's output until the line is there (false at its end without it).
bool WaitForLine(int fd, const std::string &line) {
  std::string seen;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find(line + "\n") != std::string::npos) return true;
  }
}

// Until the run's interpolation is under way: its rows are computed by threads of their
// own, so the run has more than one thread then (half a second at most, for a machine of
// one core).
void WaitForWorkers(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < until) {
    std::error_code ec;
    std::size_t threads = 0;
    for (fs::directory_iterator e(tasks, ec), end; !ec && e != end; e.increment(ec)) ++threads;
    if (threads > 1) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<std::string> Names(const std::string &folder) {
  std::vector<std::string> out;
  for (const auto &e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Stopped or killed while it interpolates, a run leaves the old grid and its table byte for
// byte, and nothing of the new grid; the table opens again and reads the old cells.
TEST(CreateGridLauncher, AStoppedOrKilledRunLeavesTheGridItWasToReplace) {
  const std::string dir = cvtest::FreshFolder("create_grid_stopped");
  MakePoints(dir);
  const std::string into = "Create Grid From pts With v Into \"" + dir + "/g.tif\" Inflect 0 Cell Size ";
  const std::string rest = " Interpolate With \"IDW\" Using 1 \"Exponent\" : \"2\"\n";
  auto r = apptest::RunLauncher("", "Open Table \"" + dir + "/pts.tab\" As pts\n" + into + "0.5" + rest +
                                        "Print RasterTableInfo(g, 2)\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out, "20\n");
  const std::string grid = cvtest::ReadWhole(dir + "/g.tif"), tab = cvtest::ReadWhole(dir + "/g.TAB");
  const std::vector<std::string> files = Names(dir);
  // A grid of 3 million cells from 1000 points: far longer than the moment to the signal
  // (the plug-in hears the stop within a few cells of each row under way).
  for (int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
    Running run = StartLauncher(dir, "Open Table \"" + dir + "/pts.tab\" As pts\nPrint \"started\"\n" + into +
                                         "0.004" + rest + "Print \"made\"\n");
    ASSERT_GT(run.pid, 0);
    EXPECT_TRUE(WaitForLine(run.out, "started"));
    WaitForWorkers(run.pid);
    ::kill(run.pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(run.pid, &status, 0), run.pid);
    ::close(run.out);
    if (signal == SIGTERM) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 1);
    } else {
      EXPECT_TRUE(WIFSIGNALED(status));
    }
    fs::remove(dir + "/statements.txt");
    EXPECT_EQ(cvtest::ReadWhole(dir + "/g.tif"), grid);
    EXPECT_EQ(cvtest::ReadWhole(dir + "/g.TAB"), tab);
    EXPECT_EQ(Names(dir), files);
    r = apptest::RunLauncher("", "Open Table \"" + dir + "/g.TAB\"\nPrint RasterTableInfo(g, 2)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "20\n");
  }
}

// Into the grid of an open grid table, named relative to the working folder: the table is
// closed, the grid made again and the table opened on it, its layer kept.
TEST(CreateGridLauncher, AnOpenGridNamedRelativelyIsMadeAgainInItsPlace) {
  const std::string dir = cvtest::FreshFolder("create_grid_relative");
  cvtest::CopyFixtureTable("world/places", dir);
  const auto r = apptest::RunLauncher(
      "",
      "Open Table \"places.tab\" As places ReadOnly\n"
      "Create Grid From places With pop Into \"g.tif\" Inflect 0 Cell Size 10 Interpolate With \"IDW\" Using 0\n"
      "Map From g\n"
      "Print RasterTableInfo(g, 2) + \" \" + RasterTableInfo(g, 3)\n"
      "Create Grid From places With pop Into \"g.tif\" Inflect 0 Cell Size 20 Interpolate With \"IDW\" Using 0\n"
      "Print RasterTableInfo(g, 2) + \" \" + RasterTableInfo(g, 3) + \" \" + ZarareVave(FrontWindow(), 9)\n"
      "Print GetGridCellValue(g, 14, 7) > 0\n",
      "", dir);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "29 16\n15 8 1\nT\n");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"g.TAB", "g.tif", "places.dat", "places.id", "places.map",
                                                  "places.tab"}));
}

// The places span (-110.24451, -74.429688) - (176.517017, 79.958737): cells of 10 from the
// top-left corner, 28.7 + 0.5 columns and 15.4 + 0.5 rows rounded, so that every place is
// inside (a Border of one cell adds one each side); the legend title names the table and
// the value; a grid finer than can be made
// says so, also beyond 2^31 cells.
TEST(CreateGridLauncher, TheCellsStartAtTheTopLeftOfTheData) {
  const std::string dir = cvtest::FreshFolder("create_grid_layout");
  const std::string places = cvtest::CopyFixtureTable("world/places", dir);
  auto r = apptest::RunLauncher(
      "",
      "Open Table \"" + places + "\" As places ReadOnly\n"
      "Create Grid From places With pop Into \"" + dir + "/g.tif\" Inflect 0 Cell Size 10 Border 1"
      " Interpolate With \"IDW\" Using 0\n"
      "Print RasterTableInfo(g, 2) + \" \" + RasterTableInfo(g, 3)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "31 18\n");
  const std::string tab = cvtest::ReadWhole(dir + "/g.TAB");
  EXPECT_NE(tab.find("(-120.24451,89.958737) (0,0)"), std::string::npos) << tab;
  EXPECT_NE(tab.find("(189.75549,89.958737) (31,0)"), std::string::npos) << tab;
  // The bottom edge is past the south pole: the tie is the last edge of rows before it.
  EXPECT_NE(tab.find("(-120.24451,-80.041263) (0,17)"), std::string::npos) << tab;
  EXPECT_NE(tab.find("\"\\Legend\\Title\" = \"places by pop\"\n"), std::string::npos) << tab;
  for (const char *cell : {"0.015", "0.001"}) {
    SCOPED_TRACE(cell);
    r = apptest::RunLauncher("", "Open Table \"" + places + "\" As places ReadOnly\n"
                                 "Create Grid From places With pop Into \"" + dir + "/fine.tif\" Inflect 0 Cell Size " +
                                     cell + " Interpolate With \"IDW\" Using 0\n");
    EXPECT_EQ(r.status, 1);
    const std::string size = std::string(cell) == "0.015" ? "10293 x 19118" : "154389 x 286762";
    EXPECT_EQ(apptest::MessageTexts(r.err),
              "Error: A grid of " + size + " cells is more than a grid can be made of (134217728 cells at most): "
              "give it a larger cell size.\n")
        << r.err;
  }
  EXPECT_FALSE(fs::exists(dir + "/fine.tif"));
}

// Save Copy As of a grid table (Commit Table As): the copy is a grid table naming the same
// grid file (by its full path from another folder), with its registration and the account of how the grid was
// made; it opens with the same cells. A copy of another type, or in another coordinate
// system, is refused and writes nothing.
TEST(CreateGridLauncher, AGridTableSavedAsACopyOpensAsTheSameGrid) {
  const std::string dir = cvtest::FreshFolder("create_grid_copy");
  cvtest::CopyFixtureTable("world/places", dir);
  fs::create_directories(dir + "/copies");
  auto r = apptest::RunLauncher(
      "",
      "Open Table \"places.tab\" As places ReadOnly\n"
      "Create Grid From places With pop Into \"g.tif\" Inflect 0 Cell Size 10 Interpolate With \"IDW\" Using 0\n"
      "Commit Table g As \"copies/gc.tab\"\n"
      "Open Table \"copies/gc.tab\" As gc\n"
      "Print RasterTableInfo(gc, 2) + \" \" + RasterTableInfo(gc, 3) + \" \" + (GetGridCellValue(gc, 14, 7) = GetGridCellValue(g, 14, 7))\n"
      "Print (GridTableInfo(gc, 1) = GridTableInfo(g, 1)) + \" \" + (GridTableInfo(gc, 2) = GridTableInfo(g, 2))\n"
      "Print GetMetadata$(gc, \"\\Legend\\Title\")\n",
      "", dir);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "29 16 T\nT T\nplaces by pop\n");
  const std::string copy = cvtest::ReadWhole(dir + "/copies/gc.tab");
  EXPECT_NE(copy.find("File \"" + fs::canonical(dir).string() + "/g.tif\""), std::string::npos) << copy;
  EXPECT_NE(copy.find("(-110.24451,79.958737) (0,0)"), std::string::npos) << copy;
  EXPECT_NE(copy.find("\"\\Interpolator\" = \"IDW\"\n"), std::string::npos) << copy;
  for (const char *clauses : {" Type DBF", " CoordSys Earth Projection 1, 62"}) {
    SCOPED_TRACE(clauses);
    r = apptest::RunLauncher("", "Open Table \"g.TAB\" As g\nCommit Table g As \"copies/other.tab\"" + std::string(clauses) + "\n",
                             "", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(apptest::MessageTexts(r.err),
              "Error: g is a raster or grid table: its copy is a table of the same image, without a Type or CoordSys "
              "clause.\n")
        << r.err;
  }
  EXPECT_EQ(Names(dir + "/copies"), (std::vector<std::string>{"gc.tab"}));
}

}  // namespace create_grid_launcher_test
}  // namespace
