// A clause given a value it cannot take says which value and which clause, and the
// statement changes nothing: a text where a number belongs, a number where a text belongs,
// a window number beyond any integer, a style's number out of its range, and the points of a Create statement outside the
// bounds of their coordinate system (which would otherwise be moved to the edge unseen).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace clause_value_messages_launcher_test {

using apptest::RunLauncher;

struct Case {
  const char *line;
  const char *message;  // the message that names the value and its clause
};

const Case kCases[] = {
    {"Set Map Zoom \"abc\"", "The value \"abc\" given to Zoom cannot be taken as a number."},
    {"Set Map Center (\"abc\", 40)", "The value \"abc\" given to Center cannot be taken as a number."},
    {"Set Map Center (-100, \"n/a\")", "The value \"n/a\" given to Center cannot be taken as a number."},
    {"Set Map Zoom 500 Units \"mi\" Center (\"NaN\", 0)",
     "The value \"NaN\" given to Center cannot be taken as a number."},
    {"Set Window FrontWindow() Width \"wide\"", "The value \"wide\" given to Width cannot be taken as a number."},
    {"Set Window 1e300 Width 3", "The value 1e+300 given to Window cannot be taken as a number."},
    {"Set Map Distance Units 0", "The value 0 given to Units is not a text."},
    {"Set Map XY Units 5", "The value 5 given to Units is not a text."},
    {"Set Map Layer 1 Global Symbol (35, 0, 1e300)", "The value 1e+300 given to Symbol is out of range."},
    {"Set Map Layer 1 Global Pen (1, 99999, 0)", "The value 99999 given to Pen is out of range."},
    {"Set Map Layer 1 Label Font (\"Arial\", 0, -3, 0)", "The value -3 given to Font is out of range."},
    {"Create Object As Buffer From s Into Variable o Width 10 Units \"km\" Resolution 1e300",
     "The value 1e+300 given to Resolution is out of range."},
    {"Create Object As Buffer From s Into Variable o Width 10 Units \"km\" Resolution -3",
     "The value -3 given to Resolution is out of range."},
    {"Create Rect Into Window FrontWindow() (0, 0) (1e300, 1e300)",
     "The point (1e+300, 1e+300) lies outside the bounds of its coordinate system."},
    {"Create Point Into Window FrontWindow() (-1e300, 0)",
     "The point (-1e+300, 0) lies outside the bounds of its coordinate system."},
    {"Create Line Into Window FrontWindow() (0, 0) (5, 1e300)",
     "The point (5, 1e+300) lies outside the bounds of its coordinate system."},
    {"Create Text Into Window FrontWindow() \"t\" (0, 0) (-1e300, 5)",
     "The point (-1e+300, 5) lies outside the bounds of its coordinate system."},
};

TEST(ClauseValueMessages, AValueItsClauseCannotTakeIsNamedWithTheClause) {
  const std::string folder = cvtest::FreshFolder("clause-value-messages");
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  std::string input = "Open Table \"" + table + "\" As s\nMap From s\nDim o As Object\n";
  for (const Case &c : kCases) input += std::string(c.line) + "\n";
  // A point inside the bounds is taken: the cosmetic layer then holds that one object.
  input += "Create Point Into Window FrontWindow() (-100, 40)\n";
  input += "Print TableInfo(WindowInfo(FrontWindow(), 10), 8)\n";
  const auto r = RunLauncher("", input, "", folder);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out, "1\n") << r.err;
  int line = 3;
  for (const Case &c : kCases) {
    ++line;
    const std::string block = apptest::ErrorBlockOfLine(r.err, line);
    ASSERT_FALSE(block.empty()) << c.line << "\n" << r.err;
    EXPECT_NE(block.find(c.message), std::string::npos) << c.line << "\n" << block;
  }
}

}  // namespace clause_value_messages_launcher_test
}  // namespace
