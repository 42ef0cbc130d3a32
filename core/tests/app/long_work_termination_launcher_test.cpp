// SIGTERM during long work that writes nothing until it ends: a large join Select (its key
// loop), an Export and the objects engine (a Buffer of every county) stop within a second of
// the signal, the run fails without running the input after them, and the folder holds
// byte for byte what it held before: the tables whole, no part of an output file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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
}

}  // namespace long_work_termination_launcher_test
}  // namespace
