// Ctrl+C and the progress bar on a terminal, as a user meets them: a long job run from
// the statement input draws its bar on standard error when that is a terminal and stops
// on Ctrl+C with the meter's user-break result; a second Ctrl+C during work ends the
// process; at the prompt Ctrl+C abandons the line being typed.
//
// The long jobs run in a child process entered through VelMain, the launcher's only call,
// with standard error on a pseudo-terminal; the job statements are the child's own (no
// statement of the system runs a long job on its own yet). The prompt is the launcher's.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "app/app.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "platform/framework/framework.h"
#include "dialogs/progress_meter.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads what is there within the time; answers false at the end of the stream.
bool ReadSome(int fd, std::string *into, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return true;
  char buffer[4096];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  into->append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Reads until the text appears (at or after `from`) or the time runs out.
bool ReadUntil(int fd, std::string *into, const std::string &want, int ms, std::size_t from = 0) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (into->find(want, from) == std::string::npos) {
    if (Clock::now() > end) return false;
    if (!ReadSome(fd, into, 50)) return into->find(want, from) != std::string::npos;
  }
  return true;
}

// Waits for a child at most the time; a child still running then is killed (status -1).
// The wait is a poll of the process's descriptor, which is readable once it ended.
int WaitChild(pid_t pid, int ms) {
  int status = 0;
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    int ready = 0;
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      ready = ::poll(&p, 1, static_cast<int>(std::max<long>(0, left.count())));
    } while (ready < 0 && errno == EINTR);
    ::close(fd);
    if (ready <= 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
  }
  ::waitpid(pid, &status, 0);
  return status;
}

void ReadToEnd(int fd, std::string *into, int ms) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end && ReadSome(fd, into, 50)) {
  }
}

// Waits for a signal (Ctrl+C): one that came while SIGINT was blocked is taken at once.
// Called with SIGINT blocked; `open` is the mask without it.
void AwaitSignal(const sigset_t &open) { ::sigsuspend(&open); }

// Blocks SIGINT; the mask before in *open.
void BlockInterrupt(sigset_t *open) {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  ::sigprocmask(SIG_BLOCK, &interrupt, open);
  sigdelset(open, SIGINT);
}

// The child's jobs: a counter under the progress meter that takes each step only after
// a signal came (so it runs until it is stopped, however slow the machine), and one that
// does not look at the keyboard at all.
std::uint16_t CountUntilStopped(cv::ProgressState *s) {
  sigset_t open;
  BlockInterrupt(&open);
  int more = cv::UpdateProgress(s, 1.0, 1, 0);
  if (more && s->done >= s->total) {
    cv::SetProgressComplete(s, 1);
    more = 0;
  }
  if (more) AwaitSignal(open);
  ::sigprocmask(SIG_SETMASK, &open, nullptr);
  return more ? 1 : 0;
}

int LongJob(int) {
  cv::NextToken();
  cv::ProgressState s;
  cv::InitProgressState(&s, nullptr, "Counting", cv::kProgressStop, 1500);
  cv::RunProgressOperation(&s, CountUntilStopped);
  return s.cancelled ? 0 : 1;
}

// Says on standard error that it started, then that a signal came, and never ends on
// its own: deaf to the break.
int StubbornJob(int) {
  cv::NextToken();
  sigset_t open;
  BlockInterrupt(&open);
  ssize_t w = ::write(2, "<working>", 9);
  for (;;) {
    AwaitSignal(open);
    w = ::write(2, "<signal>", 8);
  }
  (void)w;
  return 1;
}

struct Child {
  pid_t pid = -1;
  int terminal = -1;   // the pseudo-terminal's master: the child's standard error
  int output = -1;     // the child's standard output
};

// Forks a child that runs the statements through VelMain with its standard error on a
// pseudo-terminal.
Child StartChild(const std::string &statements) {
  Child c;
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return c;
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return c;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::dup2(slave, 2);
    ::dup2(out[1], 1);
    ::close(in[1]);
    cv::SetMessageSink(nullptr, nullptr);   // boxes go to standard error as in a real run
    cv::SetTerminalProgressMode(-1);
    cv::RegisterStatementHandler(cv::kDispatchMain, cv::kKwProgressbar, LongJob);
    cv::RegisterStatementHandler(cv::kDispatchMain, cv::kKwPack, StubbornJob);
    cv::SetTerminalInput(in[0], 0);
    int rc = cv::VelMain(nullptr, nullptr, "", 1);
    std::fflush(stdout);
    ::_exit(rc);
  }
  ::close(slave);
  ::close(out[1]);
  ::close(in[0]);
  ssize_t w = ::write(in[1], statements.data(), statements.size());
  (void)w;
  ::close(in[1]);
  c.pid = pid;
  c.terminal = master;
  c.output = out[0];
  return c;
}

int Finish(Child &c, std::string *err, std::string *out) {
  ReadToEnd(c.terminal, err, 3000);
  ReadToEnd(c.output, out, 500);
  int status = WaitChild(c.pid, 20000);
  ::close(c.terminal);
  ::close(c.output);
  return status;
}

TEST(TerminalBreak, ALongJobShowsItsBarAndStopsOnCtrlC) {
  Child c = StartChild("ProgressBar\nPrint \"after\"\n");
  ASSERT_GT(c.pid, 0);
  std::string err, out;
  // The bar: the title, the bar itself and the percentage, redrawn in place.
  ASSERT_TRUE(ReadUntil(c.terminal, &err, "Counting [", 10000)) << err;
  ASSERT_TRUE(ReadUntil(c.terminal, &err, "%", 5000)) << err;
  ::kill(c.pid, SIGINT);
  int status = Finish(c, &err, &out);
  EXPECT_NE(err.find("\r"), std::string::npos);
  EXPECT_NE(err.find("\x1b[K"), std::string::npos);   // erased at the end
  EXPECT_NE(err.find("The operation was cancelled."), std::string::npos) << err;
  // The user break stopped the job, not the run: the next statement ran.
  EXPECT_EQ(out, "after\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);   // an error was reported in a batch run
}

TEST(TerminalBreak, ASecondCtrlCDuringWorkEndsTheProcess) {
  Child c = StartChild("Pack\nPrint \"never\"\n");
  ASSERT_GT(c.pid, 0);
  std::string err, out;
  ASSERT_TRUE(ReadUntil(c.terminal, &err, "<working>", 10000)) << err;
  ::kill(c.pid, SIGINT);
  // The second Ctrl+C once the first was taken (two pending at once would be one).
  ASSERT_TRUE(ReadUntil(c.terminal, &err, "<signal>", 10000)) << err;
  ::kill(c.pid, SIGINT);
  int status = Finish(c, &err, &out);
  ASSERT_TRUE(WIFSIGNALED(status)) << err;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(out, "");
}

TEST(TerminalBreak, WithoutATerminalTheBarIsNotDrawn) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 2);
    cv::SetMessageSink(nullptr, nullptr);
    cv::SetTerminalProgressMode(-1);
    cv::TerminalProgressBegin("Counting");
    cv::TerminalProgressUpdate(50, 1);
    cv::TerminalProgressEnd();
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string err;
  ReadToEnd(fds[0], &err, 2000);
  ::close(fds[0]);
  WaitChild(pid, 10000);
  EXPECT_EQ(err, "");
}

TEST(TerminalBreak, CtrlCAtThePromptAbandonsTheLine) {
  std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl(launcher.c_str(), launcher.c_str(), "-nosplash", static_cast<char *>(nullptr));
    ::_exit(127);
  }
  std::string seen;
  ASSERT_TRUE(ReadUntil(master, &seen, "> ", 15000)) << seen;
  const char typed[] = "Print 1+";
  ASSERT_EQ(::write(master, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
  ASSERT_TRUE(ReadUntil(master, &seen, "Print 1+", 5000)) << seen;
  ASSERT_EQ(::write(master, "\x03", 1), 1);   // Ctrl+C: the terminal sends the signal
  std::size_t after = seen.size();
  ASSERT_TRUE(ReadUntil(master, &seen, "> ", 5000, after)) << seen;   // a fresh prompt
  const char next[] = "Print 40+2\r";
  ASSERT_EQ(::write(master, next, sizeof next - 1), static_cast<ssize_t>(sizeof next - 1));
  ASSERT_TRUE(ReadUntil(master, &seen, "42", 5000, after)) << seen;
  ASSERT_TRUE(ReadUntil(master, &seen, "> ", 5000, seen.find("42", after))) << seen;
  ASSERT_EQ(::write(master, "\x04", 1), 1);   // Ctrl+D at the prompt: the end of input
  ReadToEnd(master, &seen, 3000);
  int status = WaitChild(pid, 10000);
  ::close(master);
  ASSERT_NE(status, -1) << "the launcher did not end:\n" << seen;
  std::string rest = seen.substr(after);
  // The abandoned "Print 1+" never ran: no error about it.
  EXPECT_EQ(rest.find("rror"), std::string::npos) << rest;
  ASSERT_TRUE(WIFEXITED(status)) << seen;
  EXPECT_EQ(WEXITSTATUS(status), 0) << seen;
}

}  // namespace
