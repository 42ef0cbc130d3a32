// The end of a desktop run asked from outside: SIGTERM while a message box is open closes the
// box (its default answer given) and the run ends, instead of the box waiting for a user.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "desktop_support.h"
#include "test_support.h"

namespace {
namespace desktop_exit_test {

using namespace desktoptest;

TEST(DesktopExit, TerminationWithABoxOpenEndsTheRun) {
  bool boxReturned = false;
  const int rc = RunOnDesktop("", [&] {
    ::raise(SIGTERM);
    // The box is shown as a real modal box; nobody answers it.
    RunStatement("Note \"Waiting for nobody\"");
    boxReturned = true;
  });
  EXPECT_NE(rc, -97);
  EXPECT_TRUE(boxReturned);
  cvtest::TakeShownMessages();
}

}  // namespace desktop_exit_test
}  // namespace
