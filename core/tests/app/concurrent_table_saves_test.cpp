// Two programs saving one table, as users running two batch runs meet it: each run
// changes every row and commits, the second started a little after the first. A save
// holds the table's lock for its whole length, so the saves follow each other (the one
// that meets the other's lock waits for it): the table is always whole and the edits of
// one run, every run that says it saved did, and a run that says its edits were kept finds
// them absent from the table. A run whose rows the other saved over after it read them is
// refused rather than writing rows computed from the old ones over the other's. While another program holds a table's file, a batch
// run with nobody to answer the "in use" box asks once, waits a while between tries and
// then gives up, saying so.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_support.h"
#include "test_support.h"

extern char **environ;

namespace {
namespace concurrent_table_saves_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = cvtest::LongWorkRows(200000);

// Starts the launcher on the statements, its standard error into a file of the folder.
pid_t StartLauncher(const std::string &folder, const std::string &tag, const std::string &statements) {
  const std::string input = folder + "/" + tag + ".txt";
  {
    std::ofstream in(input, std::ios::binary);
    in << statements;
  }
  const std::string err = folder + "/" + tag + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string program = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names a save leaves beside the table while it runs.
std::vector<std::string> Leftovers(const std::string &folder) {
  std::vector<std::string> out;
  for (const auto &e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("big.", 0) == 0 && (name.find("-journal") != std::string::npos || name.find("-new") != std::string::npos))
      out.push_back(name);
  }
  return out;
}

int Lines(const std::string &text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// A table "big.tab" of kRows rows (name Char, val Char) and a copy of its files aside.
void MakeBigOnce(const std::string &folder, const std::string &aside);
void MakeBig(const std::string &folder, const std::string &aside) {
  // Made by the launcher for the first test that asks (in a folder below the one whose
  // files are copied, which takes the table's files aside), and copied for the others.
  apptest::CopyMadeOnce(
      "concurrent_saves_big",
      [](const std::string &made) {
        fs::create_directories(made + "/work");
        MakeBigOnce(made + "/work", made);
      },
      {folder, aside});
}
void MakeBigOnce(const std::string &folder, const std::string &aside) {
  {
    std::ofstream text(folder + "/big.txt", std::ios::binary);
    text << "name,val\n";
    for (int i = 0; i < kRows; ++i) text << "n" << i << ",v" << i % 7 << "\n";
  }
  const auto r = apptest::RunLauncher(
      "", "Register Table \"" + folder + "/big.txt\" Type ASCII Delimiter 44 Titles Into \"" + folder + "/bigt.tab\"\n"
          "Open Table \"" + folder + "/bigt.tab\" As t\nCommit Table t As \"" + folder + "/big.tab\"\nClose Table t\n");
  ASSERT_EQ(r.status, 0) << r.err;
  fs::remove(folder + "/big.txt");
  fs::remove(folder + "/bigt.tab");
  fs::create_directories(aside);
  for (const char *f : {"big.tab", "big.dat"}) fs::copy_file(folder + "/" + f, aside + "/" + f, fs::copy_options::overwrite_existing);
}

void PutBack(const std::string &aside, const std::string &folder) {
  for (const char *f : {"big.tab", "big.dat"}) fs::copy_file(aside + "/" + f, folder + "/" + f, fs::copy_options::overwrite_existing);
}

// The rows whose name begins with each writer's letter, and whose val is each writer's.
struct Seen {
  long a = -1, b = -1, aVal = -1, bVal = -1;
};
Seen Look(const std::string &folder) {
  // The rows counted by first letter of the name and by val in one pass (of the letters
  // a, b and n and the vals 10, 20 and v0 to v6 there are 27 pairs at most).
  std::string statements = "Open Table \"" + folder + "/big.tab\" As big\n"
                           "Select Left$(name, 1) \"first\", val, Count(*) \"n\" From big Group By first, val "
                           "Into g NoSelect\nPrint TableInfo(g, 8)\nFetch First From g\n";
  for (int k = 0; k < 30; ++k) statements += "Print g.first + \" \" + g.val + \" \" + g.n\nFetch Next From g\n";
  const auto r = apptest::RunLauncher("", statements);
  Seen s;
  if (r.status != 0) return s;
  std::istringstream out(r.out);
  int groups = -1;
  out >> groups;
  EXPECT_GE(groups, 0) << r.out;
  EXPECT_LE(groups, 30) << r.out;
  s = Seen{0, 0, 0, 0};
  for (int k = 0; k < groups && k < 30; ++k) {
    std::string first, val;
    long n = 0;
    out >> first >> val >> n;
    if (first == "a") s.a += n;
    if (first == "b") s.b += n;
    if (val == "10") s.aVal += n;
    if (val == "20") s.bVal += n;
  }
  return s;
}

std::string Writer(const std::string &folder, const char *letter, const char *val) {
  return "Open Table \"" + folder + "/big.tab\" As big\nUpdate big Set name = \"" + letter + "\" + name, val = \"" + val +
         "\"\nCommit Table big\n";
}

TEST(ConcurrentTableSaves, TheRunThatSaysItSavedIsTheOneInTheTable) {
  const std::string folder = cvtest::FreshFolder("concurrent_saves");
  const std::string aside = cvtest::FreshFolder("concurrent_saves_aside");
  MakeBig(folder, aside);
  const std::string a = Writer(folder, "a", "10"), b = Writer(folder, "b", "20");
  // One writer alone: how long a run takes here, for the moments the second one starts.
  const auto start = Clock::now();
  ASSERT_EQ(Wait(StartLauncher(folder, "alone", a)), 0) << cvtest::ReadWhole(folder + "/alone.err");
  const double whole = std::chrono::duration<double>(Clock::now() - start).count();
  ASSERT_EQ(Look(folder).a, kRows);
  for (double at : {0.02, 0.05, 0.08, 0.12, 0.2}) {
    SCOPED_TRACE("second run started after " + std::to_string(at * whole) + " s of " + std::to_string(whole));
    PutBack(aside, folder);
    const pid_t first = StartLauncher(folder, "first", a);
    ASSERT_GT(first, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(at * whole));
    const pid_t second = StartLauncher(folder, "second", b);
    ASSERT_GT(second, 0);
    const int firstStatus = Wait(first), secondStatus = Wait(second);
    const std::string firstErr = cvtest::ReadWhole(folder + "/first.err");
    const std::string secondErr = cvtest::ReadWhole(folder + "/second.err");
    SCOPED_TRACE("first run said:\n" + firstErr + "second run said:\n" + secondErr);
    const Seen seen = Look(folder);
    // Whole, and one run's.
    const bool firstIn = seen.a == kRows && seen.aVal == kRows && seen.b == 0 && seen.bVal == 0;
    const bool secondIn = seen.b == kRows && seen.bVal == kRows && seen.a == 0 && seen.aVal == 0;
    EXPECT_TRUE(firstIn || secondIn) << seen.a << " " << seen.b << " " << seen.aVal << " " << seen.bVal;
    // The run in the table said it saved; one that did not said its edits were kept.
    if (firstIn) { EXPECT_EQ(firstStatus, 0); }
    if (secondIn) { EXPECT_EQ(secondStatus, 0); }
    for (const auto &[status, err] : {std::pair{firstStatus, firstErr}, std::pair{secondStatus, secondErr}}) {
      if (status != 0) {
        // A run whose table the other saved after it read the rows is refused (its edits
        // kept); otherwise only a wait longer than a run waits makes one fail.
        EXPECT_TRUE(err.find("was changed by another program since its edits began") != std::string::npos ||
                    err.find("was still in use by another program after 10 seconds") != std::string::npos)
            << err;
      } else {
        EXPECT_EQ(err.find("could not be saved"), std::string::npos);
      }
      // The run that waits for the other asks once, at most, and tells no box again.
      EXPECT_LT(Lines(err), 30);
    }
    EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
  }
}

// A run that saves while another program holds the table's file: the box is answered
// by nobody, and the run does not ask again and again; it tries again after pauses, and
// gives up after a while, saying so, with the edits kept. With a file timeout set the
// quiet tries were made before the box: the run gives up at once after it.
TEST(ConcurrentTableSaves, AFileHeldByAnotherProgramIsGivenUpAfterAWhileWhenNobodyAnswers) {
  const std::string folder = cvtest::FreshFolder("held_file");
  const std::string aside = cvtest::FreshFolder("held_file_aside");
  MakeBig(folder, aside);
  struct Case {
    const char *what, *settings;
    bool waited;
  } cases[] = {
      {"no file timeout", "", true},
      {"a file timeout of one second", "Set File Timeout 1\n", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PutBack(aside, folder);
    const std::string before = cvtest::ReadWhole(folder + "/big.dat");
    // Another program reading the file: its shared lock keeps writers out.
    const int fd = ::open((folder + "/big.dat").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
    const auto start = Clock::now();
    const auto r = apptest::RunLauncher("", std::string(c.settings) + "Open Table \"" + folder +
                                                "/big.tab\" As big\nUpdate big Set val = \"9\" Where RowID = 1\n"
                                                "Commit Table big\nPrint \"after\"\nRollback Table big\n");
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "after\n") << "the run goes on after the failed save";
    const std::string texts = apptest::MessageTexts(r.err);
    std::size_t boxes = 0;
    for (std::size_t at = texts.find("Retry | Cancel: "); at != std::string::npos;
         at = texts.find("Retry | Cancel: ", at + 1))
      ++boxes;
    EXPECT_EQ(boxes, 1u) << texts;
    EXPECT_EQ(texts.find("was still in use by another program after 10 seconds") != std::string::npos, c.waited) << texts;
    EXPECT_NE(texts.find("File is locked or access was denied: " + folder + "/big.dat"), std::string::npos) << texts;
    EXPECT_NE(texts.find("The changes to the table were kept"), std::string::npos) << texts;
    EXPECT_LT(Lines(r.err), 20) << r.err;
    if (c.waited) { EXPECT_GE(took, 10.0) << "the run tried again for a while"; }
    EXPECT_EQ(cvtest::ReadWhole(folder + "/big.dat"), before);
    EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
  }
}

}  // namespace concurrent_table_saves_test
}  // namespace
