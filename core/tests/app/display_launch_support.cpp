// What the tests that work a desktop on the tests' display share (display_launch_support.h).
#include "display_launch_support.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace displaytest {

int StartDesktop(const char *display, const std::string &busAddress, const std::string &dir) {
  const pid_t app = ::fork();
  if (app == 0) {
    ::setenv("DISPLAY", display, 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
    ::setenv("HOME", (dir + "/home").c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    // The display's keyboard library copies strings with strndup from buffers that end
    // without a terminator, which the sanitizer's strict string checks take for overflows.
    if (const char *asan = std::getenv("ASAN_OPTIONS"))
      ::setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
    const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
    const std::string log = dir + "/run.err";
    std::freopen("/dev/null", "r", stdin);
    std::freopen(log.c_str(), "w", stderr);
    ::execl(launcher.c_str(), launcher.c_str(), "--desktop", "-nosplash", static_cast<char *>(nullptr));
    ::_exit(127);
  }
  return static_cast<int>(app);
}

}  // namespace displaytest
