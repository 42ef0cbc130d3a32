// SIGTERM during long work that writes nothing until it ends: a large join Select (its key
// loop), an Export and the objects engine (a Buffer of every county; a Buffer whose union's
// last step is long) stop within a second of the signal, the run fails without running the
// input after them, and the folder holds byte for byte what it held before: the tables
// whole, no part of an output file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app_support.h"
#include "test_support.h"

extern char **environ;

namespace {
namespace long_work_termination_launcher_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGoneWithin = cvtest::kSignalledRunGoneWithin;

// Rows enough for the join and the Export to last well past the signal (two seconds or
// more), in each build: the sanitizers make the work some ten times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRows = 60000;
#else
constexpr int kRows = 500000;
#endif

// The launcher on the statements in the folder, its standard output a pipe the test reads
// and its errors in err.txt beside the folder.
struct Running {
  pid_t pid = -1;
  int out = -1;
};

Running Start(const std::string &folder, const std::string &statements, const std::string &scratch) {
  const std::string input = scratch + "/statements.txt", err = scratch + "/err.txt";
  cvtest::WriteWhole(input, statements);
  int ends[2];
  Running run;
  if (::pipe(ends) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const std::string program = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  if (posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv, environ) != 0) run.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  run.out = ends[0];
  return run;
}

// What the run printed up to the line (all of it when the run ended before).
std::string ReadUntil(int fd, const std::string &line) {
  std::string seen;
  char buffer[256];
  while (seen.find(line + "\n") == std::string::npos) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return seen;
}

// Two delimited text tables of `rows` rows, "a.tab" and "b.tab" (the same ids 1..rows in
// two orders), registered in the folder; and the counties of the shared fixtures.
void MakeTables(const std::string &folder, int rows) {
  for (const char *name : {"a", "b"}) {
    std::ofstream text(folder + "/" + name + ".txt", std::ios::binary);
    text << "id,x,y\n";
    const long step = name[0] == 'a' ? 7919 : 104729;
    for (int i = 1; i <= rows; ++i)
      text << (i * step) % rows + 1 << "," << (i % 997) * 0.01 - 5 << "," << 45 + (i % 991) * 0.004 << "\n";
  }
  ASSERT_FALSE(cvtest::CopyFixtureTable("us/counties", folder).empty());
  const auto made = apptest::RunLauncher("", "Register Table \"a.txt\" Type ASCII Delimiter 44 Titles Into \"a.tab\"\n"
                                             "Register Table \"b.txt\" Type ASCII Delimiter 44 Titles Into \"b.tab\"\n",
                                         "", folder);
  ASSERT_EQ(made.status, 0) << made.err;
}

// SIGTERM to the run, which printed `out` so far: it is gone within the time, fails, has
// printed nothing more than "started" and left the folder as it was.
void TerminateAndCheck(Running run, std::string out, const std::string &scratch, const std::string &folder,
                       const apptest::FolderFiles &before) {
  const auto signalled = Clock::now();
  ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(run.pid, &status, 0), run.pid);
  const double seconds = std::chrono::duration<double>(Clock::now() - signalled).count();
  out += ReadUntil(run.out, "after");
  ::close(run.out);
  const std::string err = cvtest::ReadWhole(scratch + "/err.txt");
  EXPECT_LT(seconds, kGoneWithin) << err;
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  EXPECT_EQ(out, "started\n") << "the work went to its end\n" << err;
  const apptest::FolderFiles after = apptest::TakeFolderFiles(folder);
  EXPECT_TRUE(after == before) << apptest::FolderFileNames(after);
}

TEST(LongWorkTermination, SigtermStopsAJoinAnExportAndTheObjectsEngineWithinASecond) {
  const std::string folder = cvtest::FreshFolder("long_work_termination");
  const std::string scratch = cvtest::FreshFolder("long_work_termination_scratch");
  MakeTables(folder, kRows);
  const apptest::FolderFiles before = apptest::TakeFolderFiles(folder);
  const std::string open = "Open Table \"a.tab\" As a\nOpen Table \"b.tab\" As b\nOpen Table \"counties.tab\" As c\n";
  const struct {
    const char *what, *work;
  } works[] = {
      {"join", "Select a.id, b.x From a, b Where a.id = b.id Into joined\nPrint TableInfo(joined, 8)"},
      {"Export", "Export a Into \"a.csv\" Type \"CSV\" Overwrite"},
      {"Buffer", "Create Object As Buffer From c Into Variable made Width 30 Units \"km\" Resolution 60"},
  };
  for (const auto &w : works) {
    SCOPED_TRACE(w.what);
    Running run = Start(folder, open + "Dim made As Object\nPrint \"started\"\n" + w.work + "\nPrint \"after\"\n", scratch);
    ASSERT_GT(run.pid, 0);
    std::string out = ReadUntil(run.out, "started");
    ASSERT_EQ(out, "started\n") << cvtest::ReadWhole(scratch + "/err.txt");
    // The work is under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    TerminateAndCheck(run, out, scratch, folder, before);
  }
}

// A mesh of lines, 60 each way 0.01 degrees apart, inside a necklace of 4,000 points: their
// buffers' union is one area with 59 x 59 holes beside a ring whose outline has some
// 200,000 vertices, and the last step of that union, where GEOS places each hole against
// the outline, is one of seconds in which GEOS never looks for an interrupt. Under the
// sanitizers, where our part of the work is slower and GEOS's is not, a smaller one.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLines = 40, kBeads = 2500;
#else
constexpr int kLines = 60, kBeads = 4000;
#endif

std::string MeshStatements() {
  std::string s = "Create Table mesh (id Integer) File \"mesh.tab\"\nCreate Map For mesh CoordSys Earth Projection 1, 0\n";
  int id = 0;
  char line[200];
  for (int i = 0; i < kLines; ++i) {
    std::snprintf(line, sizeof line, "Insert Into mesh (id, obj) Values (%d, CreateLine(-0.01, %.2f, %.2f, %.2f))\n", ++id,
                  45 + i * 0.01, kLines * 0.01, 45 + i * 0.01);
    s += line;
    std::snprintf(line, sizeof line, "Insert Into mesh (id, obj) Values (%d, CreateLine(%.2f, 44.99, %.2f, %.2f))\n", ++id,
                  i * 0.01, i * 0.01, 45 + kLines * 0.01);
    s += line;
  }
  const double c = kLines * 0.01 / 2, r = kLines * 0.01;
  for (int j = 0; j < kBeads; ++j) {
    const double a = 2 * M_PI * j / kBeads;
    std::snprintf(line, sizeof line, "Insert Into mesh (id, obj) Values (%d, CreatePoint(%.6f, %.6f))\n", ++id,
                  c + 1.4 * r * std::cos(a), 45 + c + r * std::sin(a));
    s += line;
  }
  return s + "Commit Table mesh\n";
}

// A file of /proc as it reads now: empty when the process is gone, also while it is going
// (a read then fails with "No such process").
std::string ReadProcFile(const std::string &path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      text.clear();
      break;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// The child process of the run (0 when it has none).
pid_t ChildOf(pid_t pid) {
  const std::string children = ReadProcFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  return children.empty() ? 0 : static_cast<pid_t>(std::stol(children));
}

// The processor time a process has used, in seconds (0 once it is gone).
double CpuSeconds(pid_t pid) {
  const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name = stat.rfind(')');
  if (name == std::string::npos) return 0;
  std::istringstream fields(stat.substr(name + 2));
  std::string field;
  long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Watches a run's child processes (the union is made in one) until the run ends or one
// child has used `until` seconds of processor time (which, unlike the time on the clock,
// the load of the machine does not stretch): the most one child used.
double WatchChildren(pid_t run, double until, bool *ended) {
  pid_t child = 0;
  double most = 0;
  *ended = false;
  for (;;) {
    const pid_t now = ChildOf(run);
    if (now) child = now;
    if (child) most = std::max(most, CpuSeconds(child));
    if (most >= until) return most;
    if (::waitpid(run, nullptr, WNOHANG) == run) {
      *ended = true;
      return most;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(LongWorkTermination, SigtermInTheLastStepOfALargeUnionEndsTheRunWithinASecond) {
  const std::string folder = cvtest::FreshFolder("long_work_termination_union");
  const std::string scratch = cvtest::FreshFolder("long_work_termination_union_scratch");
  const auto made = apptest::RunLauncher("", MeshStatements(), "", folder);
  ASSERT_EQ(made.status, 0) << made.err;
  const apptest::FolderFiles before = apptest::TakeFolderFiles(folder);
  const std::string work = "Open Table \"mesh.tab\" As m\nDim made As Object\nPrint \"started\"\n"
                           "Create Object As Buffer From m Into Variable made Width 0.15 Units \"km\" Resolution 100\n"
                           "Print ObjectInfo(made, 20)\nPrint \"after\"\n";
  // Without a break the union is whole: the mesh's outline and every hole, and the ring's
  // two outlines.
  Running whole = Start(folder, work, scratch);
  ASSERT_GT(whole.pid, 0);
  bool ended = false;
  const double unionCpu = WatchChildren(whole.pid, 1e9, &ended);
  ASSERT_TRUE(ended);
  const std::string out = ReadUntil(whole.out, "after");
  ::close(whole.out);
  EXPECT_EQ(out, "started\n" + std::to_string((kLines - 1) * (kLines - 1) + 3) + "\nafter\n")
      << cvtest::ReadWhole(scratch + "/err.txt");
  // A union of its own process, long enough that two thirds of it fall well past the first
  // tick of the processor clock (a fast machine makes it in about half a second).
  ASSERT_GT(unionCpu, 0.25) << "no union of its own process";

  // The signal once the union has done two thirds of its work: in its last step. The same
  // union's processor time varies from run to run with what else the machine does (caches
  // shared with other work): when a run ends before the mark, another is started with the
  // mark earlier, still well inside the union's last step.
  double mark = unionCpu * 0.66;
  for (int attempt = 0; attempt < 4; ++attempt, mark *= 0.9) {
    Running run = Start(folder, work, scratch);
    ASSERT_GT(run.pid, 0);
    WatchChildren(run.pid, mark, &ended);
    if (!ended) {
      TerminateAndCheck(run, "", scratch, folder, before);
      return;
    }
    ::close(run.out);
  }
  FAIL() << "the union ended before its last step was reached in four runs";
}

// An area whose boundary crosses itself a great many times: a star of 1,201 points, each
// joined to the one 600 further on, whose edges cross some 360,000 times. GEOS's repair of
// it (its valid form, before an overlay) runs for minutes without looking at its
// interrupt, in memory that grows by gigabytes. Written as an interchange file with a
// square that overlaps it.
void MakeStar(const std::string &folder) {
  const auto write = [&](const std::string &name, const std::vector<std::pair<double, double>> &points) {
    std::ofstream cvf(folder + "/" + name + ".cvf", std::ios::binary);
    cvf << "Version 450\nCharset \"WindowsLatin1\"\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\n"
           "Columns 1\n  id Integer\nData\n\nRegion 1\n  "
        << points.size() << "\n";
    cvf.precision(12);
    for (const auto &[x, y] : points) cvf << x << " " << y << "\n";
    std::ofstream(folder + "/" + name + ".cvd", std::ios::binary) << "1\n";
  };
  constexpr int kPoints = 1201, kStep = 600;
  std::vector<std::pair<double, double>> star;
  for (int i = 0; i < kPoints; ++i) {
    const double a = 2 * M_PI * static_cast<double>(static_cast<long>(i) * kStep % kPoints) / kPoints;
    star.emplace_back(10 * std::cos(a), 10 * std::sin(a));
  }
  write("seas", star);
  write("land", {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}});
  const auto made = apptest::RunLauncher("", "Import \"seas.cvf\" Type \"CVF\" Into \"seas.tab\"\n"
                                             "Import \"land.cvf\" Type \"CVF\" Into \"land.tab\"\n",
                                         "", folder);
  ASSERT_EQ(made.status, 0) << made.err;
}

// The overlay of a pair whose repair is that long stops within a second of SIGTERM: the
// repair runs in a process of its own, which the run polls and ends.
TEST(LongWorkTermination, SigtermStopsTheOverlayOfAnAreaThatCrossesItselfWithinASecond) {
  const std::string folder = cvtest::FreshFolder("long_work_termination_star");
  const std::string scratch = cvtest::FreshFolder("long_work_termination_star_scratch");
  MakeStar(folder);
  const apptest::FolderFiles before = apptest::TakeFolderFiles(folder);
  Running run = Start(folder,
                      "Open Table \"land.tab\"\nOpen Table \"seas.tab\"\nPrint \"started\"\n"
                      "Select Area(Overlap(land.obj, seas.obj), \"sq km\") \"a\" From land, seas "
                      "Where land.obj Intersects seas.obj Into q\nPrint q.a\nPrint \"after\"\n",
                      scratch);
  ASSERT_GT(run.pid, 0);
  const std::string out = ReadUntil(run.out, "started");
  ASSERT_EQ(out, "started\n") << cvtest::ReadWhole(scratch + "/err.txt");
  // The repair is under way in its own process.
  bool ended = false;
  WatchChildren(run.pid, 0.5, &ended);
  ASSERT_FALSE(ended);
  TerminateAndCheck(run, out, scratch, folder, before);
}

// The repair of that area in a process bounded to a little memory (the bound lowered
// through CV_APART_MEMORY_LIMIT): its allocations fail at the bound, and the work says so,
// naming the row whose object it stopped at; it does not call the area invalid. The run goes
// on with its next line. (The sanitizer builds set no bound: their runtime maps its shadow
// memory as it goes.)
TEST(LongWorkTermination, ARepairPastItsMemoryBoundSaysSoAndNamesTheRow) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no memory bound in the sanitizer build";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "no memory bound in the sanitizer build";
#endif
#endif
  const std::string folder = cvtest::FreshFolder("long_work_termination_bound");
  MakeStar(folder);
  const auto r = apptest::RunLauncher(
      "",
      "Open Table \"land.tab\"\nOpen Table \"seas.tab\"\n"
      "Select Area(Overlap(land.obj, seas.obj), \"sq km\") \"a\" From land, seas "
      "Where land.obj Intersects seas.obj Into q\nPrint q.a\nPrint \"after\"\n",
      "CV_APART_MEMORY_LIMIT=" + std::to_string(64 << 20), folder);
  const std::string messages = apptest::MessageTexts(r.err);
  EXPECT_NE(messages.find("could not be repaired"), std::string::npos) << r.err;
  EXPECT_NE(messages.find("needed more memory than the 64 MiB it may have"), std::string::npos) << r.err;
  EXPECT_NE(messages.find("row 1 of table seas"), std::string::npos) << r.err;
  EXPECT_EQ(messages.find("cannot be used for this operation"), std::string::npos) << r.err;
  EXPECT_EQ(messages.find("land"), std::string::npos) << "the valid object is not named: " << r.err;
  EXPECT_EQ(r.out, "after\n");
}

}  // namespace long_work_termination_launcher_test
}  // namespace
