// SIGTERM or SIGHUP to a headless run that waits for more input (its writer holds the pipe
// open) with an edited table: the run ends at once, as at the end of its input, without a
// prompt; the edits are dropped with a message that names the signal, and the table's files
// are byte for byte what they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace {
namespace idle_edits_termination_launcher_test {

using Clock = std::chrono::steady_clock;

TEST(IdleEditsTermination, TheSignalEndsAWaitingRunAndLeavesTheTableAsItWas) {
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  for (int signal : {SIGTERM, SIGHUP}) {
    const std::string name = signal == SIGHUP ? "SIGHUP" : "SIGTERM";
    SCOPED_TRACE(name);
    const std::string folder = cvtest::FreshFolder("idle-edits-termination");
    const std::string tab = cvtest::CopyFixtureTable("us/states", folder);
    ASSERT_FALSE(tab.empty());
    const std::string stem = tab.substr(0, tab.size() - 4);
    const std::string dat = cvtest::ReadWhole(stem + ".dat"), map = cvtest::ReadWhole(stem + ".map");
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const std::string err = folder + "/err.txt";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (e < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(e, 2);
      ::execl(launcher.c_str(), launcher.c_str(), static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    const std::string input = "Open Table \"" + tab + "\" As edited\n"
                              "Update edited Set name = \"Changed\" Where RowID = 1\n"
                              "Print TableInfo(edited, 11)\n";
    ASSERT_EQ(::write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // The edits are made; the run waits for more input, its pipe still open.
    std::string printed;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (printed.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      printed.append(buffer, static_cast<std::size_t>(n));
    }
    ASSERT_EQ(printed, "T\n") << cvtest::ReadWhole(err);
    ::usleep(200 * 1000);
    const auto signalled = Clock::now();
    ASSERT_EQ(::kill(pid, signal), 0);
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    pollfd p{fd, POLLIN, 0};
    int ready = 0;
    do {
      ready = ::poll(&p, 1, 10000);
    } while (ready < 0 && errno == EINTR);
    const double seconds = std::chrono::duration<double>(Clock::now() - signalled).count();
    ::close(fd);
    int status = 0;
    if (ready <= 0) ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ::close(in[1]);
    ::close(out[0]);
    const std::string errors = cvtest::ReadWhole(err);
    ASSERT_GT(ready, 0) << "still running 10 s after the signal\n" << errors;
    EXPECT_LT(seconds, cvtest::kSignalledRunGoneWithin);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_NE(errors.find("The unsaved edits of edited were discarded: the run was ended by the signal " + name + "."),
              std::string::npos)
        << errors;
    // No prompt was put up for nobody to answer.
    EXPECT_EQ(errors.find("was cancelled: no answer was given"), std::string::npos) << errors;
    EXPECT_EQ(cvtest::ReadWhole(stem + ".dat"), dat);
    EXPECT_EQ(cvtest::ReadWhole(stem + ".map"), map);
    for (const auto &entry : std::filesystem::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find("-journal-"), std::string::npos) << entry.path();
  }
}

}  // namespace idle_edits_termination_launcher_test
}  // namespace
