// SIGTERM and SIGHUP end a launcher run within a second, as the README says, also while
// long work runs: a program that loops and a Commit Table As stop as for the user's break,
// the input after them is not run, and the run fails because input was left unrun. The
// copy being written is whole or absent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "lxx_assembler_support.h"
#include "test_support.h"

namespace {
namespace termination_launcher_test {

using Clock = std::chrono::steady_clock;

constexpr double kGoneWithin = cvtest::kSignalledRunGoneWithin;
// The rows of the tables a signal stops the work on: a Commit Table As still copying 150 ms
// after it began, a Pack or an Export 20 ms after.
constexpr int kCopiedRows = cvtest::LongWorkRows(600000);
constexpr int kPackedRows = cvtest::LongWorkRows(200000);

struct Child {
  pid_t pid = -1;
  int out = -1;  // the launcher's standard output
};

// Starts the launcher in the folder with the input on its standard input (closed after
// it), and the file to open when one is given; standard error goes to err.txt there.
// With errorsToOutput, standard error is the standard output's pipe too.
Child Start(const std::string &folder, const std::string &input, const std::string &file = "",
            bool errorsToOutput = false) {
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
    ::dup2(errorsToOutput ? out[1] : e, 2);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    ::close(e);
    if (file.empty())
      ::execl(launcher.c_str(), launcher.c_str(), static_cast<char *>(nullptr));
    else
      ::execl(launcher.c_str(), launcher.c_str(), file.c_str(), static_cast<char *>(nullptr));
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

// Reads the child's output until it holds the text (or the time runs out).
bool ReadUntil(int fd, std::string *into, const std::string &want, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (into->find(want) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return into->find(want) != std::string::npos;
    into->append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

struct Ending {
  int status = -1;   // the wait status; -1 when the child had to be killed
  double seconds = 0;
};

// Sends the signal and waits for the child to end, at most the time given.
Ending SignalAndWait(const Child &c, int signal, int ms) {
  Ending e;
  const auto start = Clock::now();
  ::kill(c.pid, signal);
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, c.pid, 0));
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&p, 1, ms);
  } while (ready < 0 && errno == EINTR);
  e.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(fd);
  int status = 0;
  if (ready <= 0) {
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, &status, 0);
    return e;
  }
  ::waitpid(c.pid, &status, 0);
  e.status = status;
  return e;
}

// The rest of the child's output.
std::string Drain(int fd, std::string out) {
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

// A loop that never ends unless the user breaks it.
const char *kEndlessLoop = R"(
global N integer
proc Main
  code 252 kw:Print 253 "started" 255 254
       @top: 235 G:N G:N #1 12 255
             246 >top
endproc
)";

TEST(TerminationLauncher, ALoopingProgramEndsWithinASecondOfTheSignal) {
  const std::string program = cvtest::WriteProgram("endless.lxx", kEndlessLoop);
  ASSERT_EQ(program.find("assembler"), std::string::npos) << program;
  // Unsaved edits are no reason to go on: with nobody to answer the save prompt they are
  // discarded, as at the end of input.
  for (bool edited : {false, true})
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(edited ? "with unsaved edits" : "without edits");
    const std::string folder = cvtest::FreshFolder("termination-loop");
    std::string edits;
    if (edited) {
      const std::string tab = cvtest::CopyFixtureTable("us/states", folder);
      ASSERT_FALSE(tab.empty());
      edits = "Open Table \"" + tab + "\" As s\nUpdate s Set fips = 0 Where RowID = 1\n";
    }
    Child c = Start(folder, edits + "Run Application \"" + program + "\"\nPrint \"after\"\n");
    ASSERT_GT(c.pid, 0);
    std::string out;
    ASSERT_TRUE(ReadUntil(c.out, &out, "started", 60000)) << out;
    // The loop runs on its own now.
    ::usleep(300 * 1000);
    Ending e = SignalAndWait(c, signal, 10000);
    out = Drain(c.out, out);
    EXPECT_LT(e.seconds, kGoneWithin) << signal;
    ASSERT_TRUE(WIFEXITED(e.status)) << signal << " " << e.status;
    EXPECT_NE(WEXITSTATUS(e.status), 0) << signal;
    const std::string err = cvtest::ReadWhole(folder + "/err.txt");
    EXPECT_EQ(out, "started\n") << signal << err;
    // The discard tells what ended the run: the signal, not the end of the input.
    if (edited) {
      const std::string told = std::string("The unsaved edits of s were discarded: the run was ended by the signal ") +
                               (signal == SIGHUP ? "SIGHUP." : "SIGTERM.");
      EXPECT_NE(err.find(told), std::string::npos) << err;
    }
    EXPECT_EQ(err.find("input ended"), std::string::npos) << err;
  }
}

// A loop that prints without end.
const char *kPrintingLoop = R"(
global N integer
proc Main
  code 252 kw:Print 253 "started" 255 254
       @top: 235 G:N G:N #1 12 255
             252 kw:Print 253 G:N 255 254
             246 >top
endproc
)";

// Output nobody reads keeps the launcher waiting in its write once the pipe is full; the
// signal ends that wait and the run, also when standard error is the same full pipe.
TEST(TerminationLauncher, APrintingProgramWhoseOutputNobodyReadsEndsWithinASecond) {
  const std::string program = cvtest::WriteProgram("printing.lxx", kPrintingLoop);
  struct Case {
    int signal;
    bool errorsToOutput;
  } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGTERM, true}, {SIGHUP, true}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.signal == SIGHUP ? "SIGHUP" : "SIGTERM") +
                 (k.errorsToOutput ? ", errors to the output" : ""));
    const std::string folder = cvtest::FreshFolder("termination-stalled-output");
    Child c = Start(folder, "Run Application \"" + program + "\"\nPrint \"after\"\n", "",
                    k.errorsToOutput);
    ASSERT_GT(c.pid, 0);
    std::string out;
    ASSERT_TRUE(ReadUntil(c.out, &out, "started", 60000)) << out;
    // Nothing more is read: the program goes on until the pipe is full, and then waits
    // (what the pipe holds stops growing). Wherever the signal finds it, the run must end.
    const int capacity = ::fcntl(c.out, F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    int held = 0, still = 0;
    for (int wait = 0; wait < 3000 && still < 5; ++wait) {
      ::usleep(20 * 1000);
      int now = 0;
      ASSERT_EQ(::ioctl(c.out, FIONREAD, &now), 0);
      still = now == held && now > capacity / 2 ? still + 1 : 0;
      held = now;
    }
    ASSERT_GT(held, capacity / 2);
    Ending e = SignalAndWait(c, k.signal, 10000);
    ::close(c.out);
    EXPECT_LT(e.seconds, kGoneWithin);
    ASSERT_TRUE(WIFEXITED(e.status)) << e.status;
    EXPECT_NE(WEXITSTATUS(e.status), 0);
    if (!k.errorsToOutput) {
      const std::string err = cvtest::ReadWhole(folder + "/err.txt");
      EXPECT_NE(err.find("was stopped before it ended"), std::string::npos) << err;
      EXPECT_EQ(err.find("standard output"), std::string::npos) << err;
    }
  }
}

// A program named on the command line, with no input after it: the signal stops it, the
// run says so and fails, although no input was left unrun.
TEST(TerminationLauncher, AStoppedCommandLineProgramFailsTheRun) {
  const std::string program = cvtest::WriteProgram("endless.lxx", kEndlessLoop);
  for (int signal : {SIGTERM, SIGHUP}) {
    const std::string folder = cvtest::FreshFolder("termination-argument");
    Child c = Start(folder, "", program);
    ASSERT_GT(c.pid, 0);
    std::string out;
    ASSERT_TRUE(ReadUntil(c.out, &out, "started", 60000)) << out;
    ::usleep(300 * 1000);
    Ending e = SignalAndWait(c, signal, 10000);
    out = Drain(c.out, out);
    ASSERT_TRUE(WIFEXITED(e.status)) << signal << " " << e.status;
    EXPECT_NE(WEXITSTATUS(e.status), 0) << signal;
    const std::string err = cvtest::ReadWhole(folder + "/err.txt");
    EXPECT_NE(err.find("was stopped before it ended"), std::string::npos) << signal << err;
    EXPECT_EQ(out, "started\n") << signal << err;
  }
}

TEST(TerminationLauncher, ACommitTableAsStopsAndLeavesNoPartOfTheCopy) {
  const std::string folder = cvtest::FreshFolder("termination-commit");
  {
    std::ofstream csv(folder + "/rows.csv");
    csv << "n,s\n";
    for (int i = 0; i < kCopiedRows; ++i) csv << i << ",row " << i << "\n";
  }
  Child c = Start(folder,
                  "Register Table \"rows.csv\" Type ASCII Delimiter \",\" Titles\n"
                  "Open Table \"rows.tab\" As b\nPrint \"go\"\n"
                  "Commit Table b As \"copy.tab\"\nPrint \"after\"\n");
  ASSERT_GT(c.pid, 0);
  std::string out;
  ASSERT_TRUE(ReadUntil(c.out, &out, "go\n", 60000)) << out;
  // The copy is under way.
  ::usleep(150 * 1000);
  Ending e = SignalAndWait(c, SIGTERM, 10000);
  out = Drain(c.out, out);
  const std::string err = cvtest::ReadWhole(folder + "/err.txt");
  EXPECT_LT(e.seconds, kGoneWithin);
  ASSERT_TRUE(WIFEXITED(e.status)) << e.status;
  EXPECT_NE(WEXITSTATUS(e.status), 0);
  EXPECT_EQ(out, "go\n") << err;
  // Stopped, the copy is not there; had it been finished first, it would be whole.
  EXPECT_FALSE(cvtest::ReadWhole(folder + "/copy.tab").size() > 0 &&
               cvtest::ReadWhole(folder + "/copy.dat").size() < static_cast<std::size_t>(kCopiedRows) * 8)
      << err;
  EXPECT_NE(err.find("cancelled"), std::string::npos) << err;
}

// Object processing over many rows (a buffer of every county) stops between rows.
TEST(TerminationLauncher, ABufferOfManyRowsStopsWithinASecondOfTheSignal) {
  for (int signal : {SIGTERM, SIGHUP}) {
    const std::string folder = cvtest::FreshFolder("termination-buffer");
    cvtest::CopyFixtureTable("us/counties", folder);
    Child c = Start(folder,
                    "Dim o As Object\nOpen Table \"counties.tab\" As c\nSelect * From c\nPrint \"go\"\n"
                    "Create Object As Buffer From Selection Into Variable o Width 30 Units \"km\" Resolution 500\n"
                    "Print \"after\"\n");
    ASSERT_GT(c.pid, 0);
    std::string out;
    ASSERT_TRUE(ReadUntil(c.out, &out, "go\n", 60000)) << out;
    ::usleep(300 * 1000);
    Ending e = SignalAndWait(c, signal, 30000);
    out = Drain(c.out, out);
    const std::string err = cvtest::ReadWhole(folder + "/err.txt");
    EXPECT_LT(e.seconds, kGoneWithin) << signal;
    ASSERT_TRUE(WIFEXITED(e.status)) << signal << " " << e.status;
    EXPECT_NE(WEXITSTATUS(e.status), 0) << signal;
    EXPECT_EQ(out, "go\n") << signal << err;
    EXPECT_NE(err.find("The operation was interrupted"), std::string::npos) << err;
  }
}

// Runs the launcher in the folder on the input to its end; its standard output.
std::string RunToEnd(const std::string &folder, const std::string &input) {
  Child c = Start(folder, input);
  if (c.pid <= 0) return "(not started)";
  std::string out = Drain(c.out, std::string());
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  return out;
}

TEST(TerminationLauncher, APackAndADrawingExportStopWithinASecondAndChangeNothing) {
  const std::string folder = cvtest::FreshFolder("termination-pack");
  {
    std::ofstream csv(folder + "/rows.csv");
    csv << "n,s\n";
    for (int i = 0; i < kPackedRows; ++i) csv << i << ",row " << i << "\n";
  }
  RunToEnd(folder,
           "Register Table \"rows.csv\" Type ASCII Delimiter \",\" Titles\n"
           "Open Table \"rows.tab\" As b\nCommit Table b As \"t.tab\"\nClose Table b\n"
           "Open Table \"t.tab\" As t\nCreate Map For t CoordSys Earth Projection 1, 0\n"
           "Update t Set obj = CreatePoint(n / 2000, n / 4000)\nCommit Table t\n");
  const std::string data = cvtest::ReadWhole(folder + "/t.dat");
  const std::string objects = cvtest::ReadWhole(folder + "/t.map");
  ASSERT_GT(objects.size(), static_cast<std::size_t>(kPackedRows)) << cvtest::ReadWhole(folder + "/err.txt");
  for (const char *statement : {"Pack Table t Graphic Data", "Export t Into \"x.dxf\" Type \"DXF\""}) {
    SCOPED_TRACE(statement);
    Child c = Start(folder, std::string("Open Table \"t.tab\" As t\nPrint \"go\"\n") + statement +
                                "\nPrint \"after\"\n");
    ASSERT_GT(c.pid, 0);
    std::string out;
    ASSERT_TRUE(ReadUntil(c.out, &out, "go\n", 60000)) << out;
    // Soon after it began: an optimised build writes the drawing in a tenth of a second.
    ::usleep(20 * 1000);
    Ending e = SignalAndWait(c, SIGTERM, 20000);
    out = Drain(c.out, out);
    const std::string err = cvtest::ReadWhole(folder + "/err.txt");
    EXPECT_LT(e.seconds, kGoneWithin);
    ASSERT_TRUE(WIFEXITED(e.status)) << e.status;
    EXPECT_NE(WEXITSTATUS(e.status), 0);
    EXPECT_EQ(out, "go\n") << err;
    EXPECT_EQ(cvtest::ReadWhole(folder + "/t.dat"), data);
    EXPECT_EQ(cvtest::ReadWhole(folder + "/t.map"), objects);
    EXPECT_FALSE(std::filesystem::exists(folder + "/x.dxf"));
  }
}

// A signal that comes before the program has started anything is the request to end all
// the same: the run ends through the application's exit (failed, its input not run), not
// killed by the signal. The signal is made to come first by starting the launcher with
// it blocked and already sent, as a parent may: it waits there, pending, until the
// launcher takes it. The input is in the pipe before the launcher starts, so it is left
// unrun whenever the launcher takes the signal; sent from here after the start, the
// signal could be taken before the input had come, and a run with nothing left to run
// ends as a success.
TEST(TerminationLauncher, ASignalBeforeTheStartEndsTheRunAsALaterOneDoes) {
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string folder = cvtest::FreshFolder("termination-early");
    int in[2], out[2], started[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
    const std::string input = "Print \"one\"\nPrint \"two\"\n";
    ASSERT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      sigset_t held;
      sigemptyset(&held);
      sigaddset(&held, signal);
      ::sigprocmask(SIG_BLOCK, &held, nullptr);
      ::kill(::getpid(), signal);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::close(started[0]);
      ::execl(launcher.c_str(), launcher.c_str(), static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(started[1]);
    // The end of this pipe: the launcher's program replaced the child's.
    char byte;
    while (::read(started[0], &byte, 1) > 0) {
    }
    ::close(started[0]);
    Child c{pid, out[0]};
    ::close(in[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string printed = Drain(c.out, "");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(printed.find("two"), std::string::npos) << printed;
  }
}

// A native table of `rows` rows (an integer and a short text), written straight into its
// files from the one row the program made: large enough that copying it takes seconds.
std::string WriteLargeTable(const std::string &folder, std::uint32_t rows) {
  const auto made = [&] {
    Child c = Start(folder, "Create Table big (n Integer, s Char(10)) File \"big.tab\"\n"
                            "Insert Into big Values (7, \"seven\")\nCommit Table big\nClose All\n");
    int status = 0;
    Drain(c.out, "");
    return ::waitpid(c.pid, &status, 0) == c.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  if (!made) return "";
  std::string dat = cvtest::ReadWhole(folder + "/big.dat");
  if (dat.size() < 32) return "";
  const std::size_t header = static_cast<unsigned char>(dat[8]) | static_cast<unsigned char>(dat[9]) << 8;
  const std::size_t length = static_cast<unsigned char>(dat[10]) | static_cast<unsigned char>(dat[11]) << 8;
  if (dat.size() < header + length) return "";
  const std::string record = dat.substr(header, length);
  for (int i = 0; i < 4; ++i) dat[4 + i] = static_cast<char>((rows >> (8 * i)) & 0xFF);
  std::ofstream out(folder + "/big.dat", std::ios::binary | std::ios::trunc);
  out << dat.substr(0, header);
  std::string block;
  for (int i = 0; i < 4096; ++i) block += record;
  for (std::uint32_t done = 0; done < rows; done += 4096)
    out.write(block.data(), static_cast<std::streamsize>(record.size() * std::min<std::uint32_t>(4096, rows - done)));
  out << '\x1A';
  return out ? folder + "/big.tab" : "";
}

// Ctrl+C (SIGINT) while a long statement runs from piped input stops that statement as the
// user's break, as a terminal's Ctrl+C does, and the run goes on with the next line: an
// Alter Table that leaves the table as it was, a Commit Table As that leaves no copy, and a
// Commit whose edits stay unsaved. The run fails, its statement having failed.
TEST(TerminationLauncher, CtrlCWithPipedInputStopsALongStatementAndTheRunGoesOn) {
  const std::string folder = cvtest::FreshFolder("interrupt-piped");
  const std::string tab = WriteLargeTable(folder, cvtest::LongWorkRows(4000000));
  ASSERT_FALSE(tab.empty());
  const std::string definition = cvtest::ReadWhole(tab);
  struct Case {
    const char *statement;
    const char *leftOut;  // a file the stopped statement must not leave
  };
  const Case cases[] = {
      {"Alter Table big (Add extra Integer)", nullptr},
      {"Commit Table big As \"copy.tab\"", "copy.tab"},
      {"Update big Set n = 8\nPrint \"updated\"\nCommit Table big\nRollback Table big", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    Child child = Start(folder, "Open Table \"big.tab\"\nPrint \"go\"\n" + std::string(c.statement) +
                                    "\nPrint \"after\"\n");
    ASSERT_GT(child.pid, 0);
    std::string out;
    const std::string ready = std::strstr(c.statement, "updated") ? "updated\n" : "go\n";
    ASSERT_TRUE(ReadUntil(child.out, &out, ready, 120000)) << out;
    if (ready == "updated\n") {
      // The Commit is under way once its journal's marker stands beside the table (a save
      // of every row takes a fraction of a second: a fixed wait could miss it).
      const std::string marker = tab + "-journal-" + std::to_string(child.pid);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < end) ::usleep(200);
      ASSERT_TRUE(std::filesystem::exists(marker)) << marker;
    } else {
      // The statement is under way.
      ::usleep(300 * 1000);
    }
    Ending e = SignalAndWait(child, SIGINT, 60000);
    out = Drain(child.out, out);
    const std::string err = cvtest::ReadWhole(folder + "/err.txt");
    ASSERT_TRUE(WIFEXITED(e.status)) << e.status;
    EXPECT_EQ(WEXITSTATUS(e.status), 1) << err;
    EXPECT_NE(out.find("after\n"), std::string::npos) << out << err;
    EXPECT_NE(err.find("The operation was cancelled."), std::string::npos) << err;
    EXPECT_EQ(cvtest::ReadWhole(tab), definition);
    if (c.leftOut) { EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.leftOut)); }
  }
}

}  // namespace termination_launcher_test
}  // namespace
