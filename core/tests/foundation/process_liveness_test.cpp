// Process liveness: a process that was killed but not yet collected by its parent has
// ended, so the hidden files it left are taken back at once, not only after its parent
// has waited for it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "foundation/file_replacement.h"
#include "foundation/process_liveness.h"
#include "test_support.h"

namespace {
namespace process_liveness_test {

// The state letter of a process, or 0 when it is gone.
char StateOf(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return 0;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// A child killed and left uncollected; its number.
pid_t Zombie() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (;;) ::pause();
  }
  ::kill(pid, SIGKILL);
  for (int i = 0; i < 500 && StateOf(pid) != 'Z'; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return pid;
}

TEST(ProcessLiveness, AKilledProcessHasEndedBeforeItsParentCollectsIt) {
  EXPECT_TRUE(cv::ProcessRuns(static_cast<long>(::getpid())));
  EXPECT_FALSE(cv::ProcessRuns(0));
  const pid_t pid = Zombie();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(StateOf(pid), 'Z');
  EXPECT_FALSE(cv::ProcessRuns(static_cast<long>(pid)));

  // What it left beside a file of ours is taken back while it is still uncollected.
  const std::string folder = cvtest::FreshFolder("process-liveness");
  const std::string left = folder + "/.~cv" + std::to_string(pid) + "-data.tab";
  const std::string ours = folder + "/.~cv" + std::to_string(::getpid()) + "-data.tab";
  std::ofstream(left) << "x";
  std::ofstream(ours) << "x";
  cv::RemoveStaleFilesBeside(folder.c_str());
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(ours));

  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(cv::ProcessRuns(static_cast<long>(pid)));
}

}  // namespace process_liveness_test
}  // namespace
