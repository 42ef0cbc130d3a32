// What comes to the frame from other programs: a file dropped on it opens.
#include <gtest/gtest.h>

#include <string>

#include "desktop_support.h"
#include "test_support.h"

namespace {
namespace desktop_drop_test {

using namespace desktoptest;

TEST(DesktopDrop, AFileDroppedOnTheFrameOpens) {
  const std::string dir = cvtest::FreshFolder("desktop_drop");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  std::string tables;
  const int rc = RunOnDesktop("", [&] {
    EXPECT_EQ(Display()->trigger(("drop " + states).c_str()), 1);
    tables = EvalTextQuiet("NumTables()");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(tables, "1");
}

}  // namespace desktop_drop_test
}  // namespace
