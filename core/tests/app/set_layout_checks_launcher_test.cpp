// Set Layout refuses an opacity outside its scale, naming the clause and the value, and a
// word Frame Contents does not take, naming the word.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace set_layout_checks_launcher_test {

using apptest::RunLauncher;

struct OpacityCase {
  const char *statement;
  const char *error;  // "" when the statement is taken
};

const OpacityCase kCases[] = {
    {"Set Layout Objects Alpha 0", ""},
    {"Set Layout Objects Alpha 255", ""},
    {"Set Layout Objects Alpha 300", "Error: The value 300 given to Objects Alpha is out of range.\n"},
    {"Set Layout Objects Alpha -1", "Error: The value -1 given to Objects Alpha is out of range.\n"},
    {"Set Layout Objects Translucency 100", ""},
    {"Set Layout Objects Translucency 100.5",
     "Error: The value 100.5 given to Objects Translucency is out of range.\n"},
    {"Set Layout Objects Translucency -5", "Error: The value -5 given to Objects Translucency is out of range.\n"},
    {"Set Layout Frame Contents Active", ""},
    {"Set Layout Frame Contents Always", "Error: Frame Contents takes On, Active or Off, not Always.\n"},
};

TEST(SetLayoutChecks, OpacityOutsideItsScaleIsRefusedByName) {
  const std::string folder = cvtest::FreshFolder("set-layout-checks");
  for (const OpacityCase &c : kCases) {
    SCOPED_TRACE(c.statement);
    const auto r = RunLauncher("", std::string("Layout\n") + c.statement + "\n", "", folder);
    EXPECT_EQ(apptest::MessageTexts(r.err), c.error);
    EXPECT_EQ(r.status, c.error[0] ? 1 : 0);
  }
}

}  // namespace set_layout_checks_launcher_test
}  // namespace
