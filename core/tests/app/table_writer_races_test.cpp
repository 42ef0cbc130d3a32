// Writers of other programs meeting a commit of one table, run many times with staggered
// starts and counted: a Pack, an Alter Table or a Create Index beside a Commit, two
// Commits of the same table in both orders, and many writers at once (indexes made and
// dropped, packs, commits). Whatever the order, a run that says it saved has its edits in
// the table, a run whose table another program replaced or saved under it says so and
// keeps its edits (nothing of them reaches the table), the table is whole, and no run
// dies. The counts of each race are printed for the fuzzing notes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app_support.h"
#include "test_support.h"

extern char **environ;

namespace {
namespace table_writer_races_test {

namespace fs = std::filesystem;

constexpr int kRows = 20000;
constexpr const char *kReplaced = "were replaced by another program";
constexpr const char *kChanged = "was changed by another program since its edits began";

struct Writer {
  pid_t pid = -1;
  std::string err;
  int status = -1;  // exit status, 128 + signal when killed by one
};

pid_t Start(const std::string &folder, const std::string &tag, const std::string &statements) {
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
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char *kFiles[] = {"big.tab", "big.dat", "big.IND"};

// "big.tab" of kRows rows (name Char indexed, val Char), and its files aside.
void MakeBigOnce(const std::string &folder, const std::string &aside);
void MakeBig(const std::string &folder, const std::string &aside) {
  // Made by the launcher for the first test that asks (in a folder below the one whose
  // files are copied, which takes the table's files aside), and copied for the others.
  apptest::CopyMadeOnce(
      "writer_races_big",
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
      "", "Register Table \"" + folder + "/big.txt\" Type ASCII Delimiter 44 Titles Into \"" + folder +
              "/bigt.tab\"\nOpen Table \"" + folder + "/bigt.tab\" As t\nCommit Table t As \"" + folder +
              "/big.tab\"\nClose Table t\nOpen Table \"" + folder + "/big.tab\" As big\nCreate Index On big (name)\n");
  ASSERT_EQ(r.status, 0) << r.err;
  fs::remove(folder + "/big.txt");
  fs::remove(folder + "/bigt.tab");
  fs::create_directories(aside);
  for (const char *f : kFiles) fs::copy_file(folder + "/" + f, aside + "/" + f, fs::copy_options::overwrite_existing);
}

void PutBack(const std::string &aside, const std::string &folder) {
  for (const auto &e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("big.", 0) == 0) fs::remove(e.path());
  }
  for (const char *f : kFiles) fs::copy_file(aside + "/" + f, folder + "/" + f, fs::copy_options::overwrite_existing);
}

// The rows of the table, those whose val is "c" (a commit's edit), those whose name the
// second commit gave a "b"; -1 each when the table does not open.
struct Seen {
  long rows = -1, committed = -1, renamed = -1;
};
// The tables of the folders, looked at by one run (each trial leaves its table in its own
// folder, so that the one run sees each as a run started after that trial would).
std::vector<Seen> Look(const std::vector<std::string> &folders) {
  std::string statements;
  for (std::size_t k = 0; k < folders.size(); ++k) {
    const std::string t = "big" + std::to_string(k), qc = "qc" + std::to_string(k), qb = "qb" + std::to_string(k);
    statements += "Open Table \"" + folders[k] + "/big.tab\" As " + t + "\n"
                  "Select * From " + t + " Where val = \"c\" Into " + qc + " NoSelect\n"
                  "Select * From " + t + " Where Left$(name, 1) = \"b\" Into " + qb + " NoSelect\n"
                  "Print \"" + std::to_string(k) + " \" + TableInfo(" + t + ", 8) + \" \" + TableInfo(" + qc +
                  ", 8) + \" \" + TableInfo(" + qb + ", 8)\n"
                  "Close Table " + t + "\n";
  }
  const auto r = apptest::RunLauncher("", statements);
  // A table that does not open prints no line of its own: -1 each.
  std::vector<Seen> seen(folders.size());
  std::size_t at = 0;
  while (at < r.out.size()) {
    const std::size_t end = std::min(r.out.find('\n', at), r.out.size());
    std::size_t k = 0;
    Seen s;
    if (std::sscanf(r.out.substr(at, end - at).c_str(), "%zu %ld %ld %ld", &k, &s.rows, &s.committed, &s.renamed) == 4 &&
        k < seen.size())
      seen[k] = s;
    at = end + 1;
  }
  return seen;
}

std::string Opened(const std::string &folder, const std::string &rest) {
  return "Open Table \"" + folder + "/big.tab\" As big\n" + rest;
}

const std::string kCommit = "Update big Set val = \"c\"\nCommit Table big\n";
const std::string kRename = "Update big Set name = \"b\" + name\nCommit Table big\n";

// What one commit's run did: it saved and its edits are all in, or it refused saying why
// and none of them are. Counts a loss (said saved, edits absent) or a wrong refusal.
struct Counts {
  int trials = 0, saved = 0, refused = 0, lost = 0, died = 0, unopened = 0;
};
void Judge(const Writer &run, long inTable, Counts *c, const std::string &what) {
  if (run.status >= 128) {
    ++c->died;
    ADD_FAILURE() << what << " died by signal " << run.status - 128 << ":\n" << run.err;
    return;
  }
  if (run.status == 0) {
    ++c->saved;
    if (inTable != kRows) {
      ++c->lost;
      ADD_FAILURE() << what << " said it saved, but " << inTable << " of " << kRows << " edits are in:\n" << run.err;
    }
    return;
  }
  if (run.err.find("Table big is not open") != std::string::npos) {
    // The open met the other writer's files on their way in and failed: no edits were
    // made, none may be in the table.
    ++c->unopened;
    EXPECT_EQ(inTable, 0) << what << " never opened the table, yet edits are in it";
    return;
  }
  ++c->refused;
  const bool said = run.err.find(kReplaced) != std::string::npos || run.err.find(kChanged) != std::string::npos;
  EXPECT_TRUE(said) << what << " failed without saying another program changed the table:\n" << run.err;
  EXPECT_NE(run.err.find("The changes to the table were kept"), std::string::npos) << run.err;
  EXPECT_EQ(inTable, 0) << what << " failed, yet its edits are in the table";
}

void Report(const char *race, const Counts &c) {
  std::printf("[ races    ] %s: %d trials, commits saved %d, refused %d, not opened %d, lost %d, launchers died %d\n",
              race, c.trials, c.saved, c.refused, c.unopened, c.lost, c.died);
}

// The moment the second run starts after the first, staggered over the trials.
std::chrono::milliseconds Stagger(int trial) { return std::chrono::milliseconds(10 * (trial % 8)); }

// One writer of another program started beside a commit, 16 times.
void RaceBesideCommit(const char *race, const std::string &other, const std::string &tag) {
  const std::string aside = cvtest::FreshFolder("writer_races_" + tag + "_aside");
  std::vector<std::string> folders;
  std::vector<Writer> commits, writers;
  for (int trial = 0; trial < 16; ++trial) {
    const std::string folder = cvtest::FreshFolder("writer_races_" + tag + "_" + std::to_string(trial));
    if (trial == 0) MakeBig(folder, aside);
    PutBack(aside, folder);
    Writer commit, writer;
    commit.pid = Start(folder, "commit", Opened(folder, kCommit));
    std::this_thread::sleep_for(Stagger(trial));
    writer.pid = Start(folder, "other", Opened(folder, other));
    commit.status = Wait(commit.pid);
    writer.status = Wait(writer.pid);
    commit.err = cvtest::ReadWhole(folder + "/commit.err");
    writer.err = cvtest::ReadWhole(folder + "/other.err");
    folders.push_back(folder);
    commits.push_back(commit);
    writers.push_back(writer);
  }
  const std::vector<Seen> seens = Look(folders);
  Counts c;
  for (int trial = 0; trial < 16; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    ++c.trials;
    const Seen &seen = seens[trial];
    EXPECT_EQ(seen.rows, kRows) << "the table is whole";
    Judge(commits[trial], seen.committed, &c, "the commit");
    EXPECT_LT(writers[trial].status, 128) << writers[trial].err;
  }
  Report(race, c);
}

TEST(TableWriterRaces, APackBesideACommitNeverLosesItsEdits) {
  RaceBesideCommit("Pack beside Commit", "Pack Table big Data\n", "pack");
}

TEST(TableWriterRaces, AnAlterTableBesideACommitNeverLosesItsEdits) {
  RaceBesideCommit("Alter Table beside Commit", "Alter Table big (Add extra Integer)\n", "alter");
}

TEST(TableWriterRaces, ACreateIndexBesideACommitNeverLosesItsEdits) {
  RaceBesideCommit("Create Index beside Commit", "Create Index On big (val)\n", "index");
}

// Each of two runs changes every row from the rows as it read them and commits. Both
// saving is right only when the second read the first's save; otherwise the later one is
// refused, its edits kept.
TEST(TableWriterRaces, TwoCommitsOfOneTableNeverOverwriteEachOtherSilently) {
  const std::string aside = cvtest::FreshFolder("writer_races_commits_aside");
  std::vector<std::string> folders;
  std::vector<Writer> vals, renames;
  for (int trial = 0; trial < 24; ++trial) {
    const std::string folder = cvtest::FreshFolder("writer_races_commits_" + std::to_string(trial));
    if (trial == 0) MakeBig(folder, aside);
    PutBack(aside, folder);
    // Both orders: the commit of val first, then the renaming one, and the other way.
    const bool valFirst = trial % 2 == 0;
    Writer val, rename;
    Writer &first = valFirst ? val : rename;
    Writer &second = valFirst ? rename : val;
    first.pid = Start(folder, "first", Opened(folder, valFirst ? kCommit : kRename));
    std::this_thread::sleep_for(Stagger(trial / 2));
    second.pid = Start(folder, "second", Opened(folder, valFirst ? kRename : kCommit));
    first.status = Wait(first.pid);
    second.status = Wait(second.pid);
    first.err = cvtest::ReadWhole(folder + "/first.err");
    second.err = cvtest::ReadWhole(folder + "/second.err");
    folders.push_back(folder);
    vals.push_back(val);
    renames.push_back(rename);
  }
  const std::vector<Seen> seens = Look(folders);
  Counts c;
  for (int trial = 0; trial < 24; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    c.trials += 1;
    const Seen &seen = seens[trial];
    ASSERT_EQ(seen.rows, kRows);
    Judge(vals[trial], seen.committed, &c, "the commit of val");
    Judge(renames[trial], seen.renamed, &c, "the commit of names");
  }
  Report("Two Commits", c);
}

// Ten runs making and dropping an index, four packing and four committing an empty
// selection of a table with objects, started 10 ms apart: none dies, and the table stays
// whole with no save left unfinished beside it.
TEST(TableWriterRaces, ManyWritersOfOneTableNeverCrashNorLeaveASaveUnfinished) {
  const std::string folder = cvtest::FreshFolder("writer_races_many");
  const std::string aside = cvtest::FreshFolder("writer_races_many_aside");
  cvtest::CopyFixtureTable("world/countries", aside);
  std::vector<std::string> files;
  for (const auto &e : fs::directory_iterator(aside)) files.push_back(e.path().filename().string());
  const std::string open = "Open Table \"" + folder + "/countries.tab\" As c\n";
  const auto count = [&] {
    const auto r = apptest::RunLauncher("", open + "Print TableInfo(c, 8)\n");
    return r.status == 0 ? std::atol(r.out.c_str()) : -1L;
  };
  Counts c;
  long rows = -1;
  for (int trial = 0; trial < 4; ++trial) {
    for (const auto &e : fs::directory_iterator(folder)) fs::remove(e.path());
    for (const std::string &f : files) {
      fs::copy_file(aside + "/" + f, folder + "/" + f, fs::copy_options::overwrite_existing);
      fs::permissions(folder + "/" + f, fs::perms::owner_write, fs::perm_options::add);
    }
    if (rows < 0) rows = count();
    std::vector<pid_t> pids;
    for (int i = 0; i < 18; ++i) {
      const std::string work = i < 10  ? "Create Index On c (name)\nDrop Index c (name)\n"
                               : i < 14 ? "Pack Table c Graphic Data\n"
                                        : "Select * From c Where name = \"none\" Into sel NoSelect\n"
                                          "Update sel Set name = \"z\"\nCommit Table c\n";
      pids.push_back(Start(folder, "w" + std::to_string(i), open + work));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (std::size_t i = 0; i < pids.size(); ++i) {
      ++c.trials;
      const int status = Wait(pids[i]);
      if (status >= 128) {
        ++c.died;
        ADD_FAILURE() << "writer " << i << " died by signal " << status - 128 << ":\n"
                      << cvtest::ReadWhole(folder + "/w" + std::to_string(i) + ".err");
      }
    }
    for (const auto &e : fs::directory_iterator(folder))
      EXPECT_EQ(e.path().filename().string().find("-journal"), std::string::npos) << e.path();
    EXPECT_EQ(count(), rows);
  }
  std::printf("[ races    ] Many writers: %d launchers, died %d\n", c.trials, c.died);
}

// Starts the launcher as Start does, with the environment additions (the step killer's).
pid_t StartWith(const std::string &folder, const std::string &tag, const std::string &statements,
                const std::string &environment) {
  const std::string input = folder + "/../" + tag + ".txt";
  {
    std::ofstream in(input, std::ios::binary);
    in << statements;
  }
  const std::string command = "exec env " + environment + " '" + std::string(CV_BINARY_DIR) + "/bin/zodavozi' < '" +
                              input + "' > /dev/null 2> '" + folder + "/../" + tag + ".err'";
  char *argv[] = {const_cast<char *>("/bin/sh"), const_cast<char *>("-c"), const_cast<char *>(command.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) pid = -1;
  return pid;
}

// Waits (up to 20 s) until the test holds: true when it did.
template <typename Test>
bool Until(Test test) {
  for (int i = 0; i < 2000; ++i) {
    if (test()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool Stopped(pid_t pid) {
  const std::string stat = cvtest::ReadWhole("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

// A run that opens the table while another program's Create Index holds it reads the
// definition before that index is in it and the rest of the files after: its own change of
// the definition then either keeps the other's index or is refused, never dropping it
// while the other said it was made.
TEST(TableWriterRaces, AnIndexMadeWhileAnotherRunOpensTheTableIsNeverDropped) {
  const std::string top = cvtest::FreshFolder("writer_races_open_wait");
  const std::string folder = top + "/t";
  fs::create_directories(folder);
  const std::string open = "Open Table \"" + folder + "/big.tab\" As big\n";
  const auto made = apptest::RunLauncher(
      "", "Create Table big (name Char(10), val Char(10)) File \"" + folder + "/big.tab\"\n"
          "Insert Into big (name, val) Values (\"a\", \"b\")\nCommit Table big\n");
  ASSERT_EQ(made.status, 0) << made.err;
  const apptest::FolderFiles before = apptest::TakeFolderFiles(folder);
  const std::string first = open + "Create Index On big (name)\n", second = open + "Create Index On big (val)\n";
  // The first run's first step once it holds the table: its journal's first file.
  const std::string log = top + "/steps.log";
  const pid_t probe = StartWith(folder, "probe", first, apptest::StepKillerEnvironment(folder, 0, log));
  ASSERT_EQ(Wait(probe), 0) << cvtest::ReadWhole(top + "/probe.err");
  int at = 0;
  {
    std::ifstream in(log);
    std::string line;
    while (!at && std::getline(in, line))
      if (line.find("-journal") != std::string::npos) at = std::atoi(line.c_str());
  }
  ASSERT_GT(at, 0) << cvtest::ReadWhole(log);
  for (const auto &e : fs::directory_iterator(folder)) fs::remove(e.path());
  for (const auto &[name, bytes] : before) cvtest::WriteWhole(folder + "/" + name, bytes);
  // The first run stopped there, the second started and waiting for the table's lock, then
  // the first let go on.
  const pid_t a = StartWith(folder, "first", first, apptest::StepKillerEnvironment(folder, at, "", SIGSTOP));
  ASSERT_TRUE(Until([&] { return Stopped(a); })) << "the first run did not stop";
  const pid_t b = StartWith(folder, "second", second, "CV_NONE=1");
  const bool waited = Until([&] { return cvtest::ReadWhole(top + "/second.err").find("in use by another program") != std::string::npos; });
  ::kill(a, SIGCONT);
  const int firstStatus = Wait(a), secondStatus = Wait(b);
  ASSERT_TRUE(waited) << "the second run did not wait for the first";
  const std::string secondErr = cvtest::ReadWhole(top + "/second.err");
  const auto seen = apptest::RunLauncher("", open + "Print ColumnInfo(big, \"name\", 6) + \" \" + ColumnInfo(big, \"val\", 6)\n");
  ASSERT_EQ(seen.status, 0) << seen.err;
  EXPECT_EQ(firstStatus, 0) << cvtest::ReadWhole(top + "/first.err");
  if (secondStatus == 0) EXPECT_EQ(seen.out, "T T\n") << secondErr;
  else EXPECT_NE(secondErr.find(kReplaced), std::string::npos) << secondErr;
  if (firstStatus == 0) { EXPECT_EQ(seen.out.substr(0, 1), "T") << "the first run's index is gone:\n" << secondErr; }
}

}  // namespace table_writer_races_test
}  // namespace
