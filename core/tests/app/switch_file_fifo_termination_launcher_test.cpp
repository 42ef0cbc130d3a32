// The files "--events" and "--answers" name are read whole before the run starts; one of them
// may be a FIFO that another process writes. While that process still holds it open the
// run waits, and SIGTERM or SIGHUP ends the wait and the run at once (it failed, nothing of
// the file or of standard input ran, the error names the signal), also after part of the
// file came. A writer that comes late and closes is waited for, and its lines run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "test_support.h"

namespace {
namespace switch_file_fifo_termination_launcher_test {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output
};

// The launcher with the switch and its file, in the folder, on the input; its errors go to
// err.txt there.
Child Start(const std::string &folder, const std::string &switchName, const std::string &file,
            const std::string &input) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  const std::string err = folder + "/err.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (e < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(e, 2);
    for (int fd : {in[0], in[1], out[0], out[1], e}) ::close(fd);
    ::execl(launcher.c_str(), launcher.c_str(), "-nosplash", switchName.c_str(), file.c_str(),
            static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // Small enough for the pipe: written at once, whatever the launcher does.
  const bool written = ::write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  ::close(in[1]);
  if (!written) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    return {};
  }
  return {pid, out[0]};
}

// Waits at most ms for the child's end: its wait status, or -1 when it had to be killed.
int WaitForEnd(pid_t pid, int ms, double *seconds) {
  const auto start = Clock::now();
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd p{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&p, 1, ms);
  } while (ready < 0 && errno == EINTR);
  *seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(fd);
  int status = 0;
  if (ready <= 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  ::waitpid(pid, &status, 0);
  return status;
}

std::string Drain(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

// Whatever the child printed is the input's or the file's: none of it may show.
constexpr char kInput[] = "Print \"from input\"\n";

TEST(SwitchFileFifoTermination, TheSignalEndsTheWaitForAFifoStillHeldOpen) {
  struct Case {
    const char *switchName;
    const char *written;  // what the writer gave before it went quiet
    bool held;            // a writer holds the FIFO open (none ever came otherwise)
    const char *told;
  } cases[] = {
      {"--events", "Print \"from the file\"\n", true, "while the events file"},
      {"--events", "", true, "while the events file"},
      {"--events", "", false, "while the events file"},
      {"--answers", "Dialog 1\nOK\n", true, "while the answers file"},
  };
  for (const Case &k : cases)
    for (int signal : {SIGTERM, SIGHUP}) {
      const std::string name = signal == SIGHUP ? "SIGHUP" : "SIGTERM";
      SCOPED_TRACE(std::string(k.switchName) + " \"" + k.written + "\" " + (k.held ? "held " : "no writer ") + name);
      const std::string folder = cvtest::FreshFolder("switch-fifo");
      const std::string fifo = folder + "/lines.fifo";
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      // Read and write: the open does not wait for the launcher, which never sees a reader's
      // end from it (it only writes).
      const int writer = k.held ? ::open(fifo.c_str(), O_RDWR | O_CLOEXEC) : -1;
      if (k.held) {
        ASSERT_GE(writer, 0);
        const std::string text = k.written;
        ASSERT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
      }
      Child c = Start(folder, k.switchName, fifo, kInput);
      ASSERT_GT(c.pid, 0);
      // The launcher has taken what was written and waits for more.
      for (int i = 0, left = 1; k.held && left > 0 && i < 6000; ++i) {
        ASSERT_EQ(::ioctl(writer, FIONREAD, &left), 0);
        if (left > 0) ::usleep(10 * 1000);
      }
      ::usleep(300 * 1000);
      ASSERT_EQ(::kill(c.pid, signal), 0);
      double seconds = 0;
      const int status = WaitForEnd(c.pid, 10000, &seconds);
      const std::string out = Drain(c.out);
      if (writer >= 0) ::close(writer);
      const std::string err = cvtest::ReadWhole(folder + "/err.txt");
      ASSERT_NE(status, -1) << "still waiting 10 s after the signal\n" << err;
      EXPECT_LT(seconds, cvtest::kSignalledRunGoneWithin);
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_EQ(out, "") << err;
      EXPECT_NE(err.find("The run was ended by the signal " + name + " " + k.told), std::string::npos) << err;
      EXPECT_EQ(err.find("cannot be read"), std::string::npos) << err;
    }
}

TEST(SwitchFileFifoTermination, AWriterThatComesLateIsWaitedForAndItsLinesRun) {
  const std::string folder = cvtest::FreshFolder("switch-fifo-late");
  const std::string fifo = folder + "/lines.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Child c = Start(folder, "--events", fifo, kInput);
  ASSERT_GT(c.pid, 0);
  ::usleep(400 * 1000);
  // Waits until the launcher has the FIFO open for reading.
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::string first = "Print \"from the file\"\n", second = "Print \"and more\"\n";
  ASSERT_EQ(::write(writer, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  ::usleep(300 * 1000);
  ASSERT_EQ(::write(writer, second.data(), second.size()), static_cast<ssize_t>(second.size()));
  ::close(writer);
  double seconds = 0;
  const int status = WaitForEnd(c.pid, 60000, &seconds);
  const std::string out = Drain(c.out);
  const std::string err = cvtest::ReadWhole(folder + "/err.txt");
  ASSERT_TRUE(status != -1 && WIFEXITED(status)) << status << err;
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;
  EXPECT_EQ(out, "from the file\nand more\nfrom input\n") << err;
}

}  // namespace switch_file_fifo_termination_launcher_test
}  // namespace
