// The coordinate systems in use have room for 255: once it is full, a label function that
// needs its table's system among them says so and gives no value, not one worked out in
// another system.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace coordsys_limit_launcher_test {

using apptest::RunLauncher;

TEST(CoordSysLimit, ALabelFunctionWithoutRoomForItsTablesSystemGivesNoValue) {
  const std::string folder = cvtest::FreshFolder("coordsys-limit");
  apptest::ProcessResult made = RunLauncher("",
                                            "Create Table t (n Integer) File \"t.tab\"\n"
                                            "Create Map For t CoordSys NonEarth Units \"m\" Bounds (0, 0) (100, 100)\n"
                                            "Set CoordSys Table t\n"
                                            "Insert Into t (n, obj) Values (7, CreatePoint(1, 2))\n"
                                            "Commit Table t\n",
                                            "", folder);
  ASSERT_EQ(made.status, 0) << made.err;
  std::string input = "Open Table \"t.tab\" As t\n";
  // Every system of another size takes a place of its own.
  for (int k = 0; k < 260; ++k)
    input += "Set CoordSys NonEarth Units \"m\" Bounds (0, 0) (" + std::to_string(7000 + k) + ", 1000)\n";
  input +=
      "Map From t\n"
      "Set Map Layer 1 Label Auto On With n\n"
      "Print \"found \" + LabelFindFirst(FrontWindow(), 1, 0)\n"
      "Print \"x \" + Str$(LabelInfo(FrontWindow(), 1, 3))\n"
      "Dim o As Object\n"
      "o = LabelInfo(FrontWindow(), 1, 1)\n"
      "Print \"object \" + Str$(ObjectInfo(o, 1))\n";
  const apptest::ProcessResult r = RunLauncher("", input, "", folder);
  EXPECT_NE(r.out.find("found T"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("x "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("object "), std::string::npos) << r.out;
  const std::string x = apptest::ErrorBlockOfLine(r.err, 265);
  EXPECT_NE(x.find("Too many different coordinate systems are in use."), std::string::npos) << r.err;
  const std::string object = apptest::ErrorBlockOfLine(r.err, 267);
  EXPECT_NE(object.find("Too many different coordinate systems are in use."), std::string::npos) << r.err;
}

}  // namespace coordsys_limit_launcher_test
}  // namespace
