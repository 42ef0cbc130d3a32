// When the launcher opens the desktop: "--desktop" always (without a display the run says why
// and goes on headless, failed), a display with standard input at its end (the null device a
// desktop launcher gives) by itself, and never a run whose statements are piped in.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace desktop_start_launcher_test {

// A display number nobody serves.
const char kDeadDisplay[] = "DISPLAY=:987 WAYLAND_DISPLAY= QT_QPA_PLATFORM=";

TEST(DesktopStart, WhichRunsOpenTheDesktop) {
  struct Case {
    const char *what;
    std::string args, input, env;
    bool viaNullInput;
    int status;
    bool saysNotOpened;
    std::string out;
  } cases[] = {
      // Asked for with no display: said, the statements still run, the run fails.
      {"asked, no display", "--desktop", "Print 6 * 7\n", "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM=", false, 1, true,
       "42\n"},
      // Statements piped at a display: headless as ever, nothing tried.
      {"piped at a display", "", "Print 6 * 7\n", kDeadDisplay, false, 0, false, "42\n"},
      // Input at its end at once at a display: the desktop is tried (the dead display does not
      // answer, so the run says so and ends headless, as it does without a display).
      {"null input at a display", "", "", kDeadDisplay, true, 0, true, ""},
      // A server never opens it.
      {"server at a display", "-server", "", kDeadDisplay, true, 0, false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    apptest::ProcessResult r;
    if (c.viaNullInput) {
      const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
      r = apptest::RunProgram("/bin/sh", "-c \"env " + c.env + " '" + launcher + "' -nosplash " + c.args + " < /dev/null\"",
                              "");
    } else {
      r = apptest::RunLauncher("-nosplash " + c.args, c.input, c.env);
    }
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out) << r.err;
    EXPECT_EQ(r.err.find("The desktop cannot be opened") != std::string::npos, c.saysNotOpened) << r.err;
  }
}

}  // namespace desktop_start_launcher_test
}  // namespace
