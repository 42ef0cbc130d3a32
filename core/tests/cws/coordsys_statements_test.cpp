// Create Map For and Drop Map composed from a table name and a system: the table gets its
// map in that system and loses it again; a name that is not a plain name runs nothing.
#include <gtest/gtest.h>

#include <string>

#include "coordsys/coordsys.h"
#include "cws/coordsys_statements.h"
#include "cws_support.h"
#include "foundation/error_stack.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "test_support.h"

namespace {
namespace coordsys_statements_test {

using cwstest::RunStatement;

class CoordSysStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("coordsys_statements");
    ASSERT_EQ(RunStatement("Create Table plain (a Integer) File \"" + folder_ + "/plain.tab\""), 1);
  }
  void TearDown() override { cwstest::CloseAll(); }
  std::string folder_;
};

TEST_F(CoordSysStatements, ATableGetsItsMapInTheSystemAndLosesItAgain) {
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::CoordSysFromClauseText(&cs, "CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", 1));
  cv::ClearErrors();
  ASSERT_EQ(cv::RunCoordSysStatementEx("plain", &cs, 0, 1), 1);
  ASSERT_TRUE(cv::IsTableMappable(cv::FindTable("plain")));
  // The table's system is the one given.
  cv::CoordSys made{};
  ASSERT_TRUE(cv::GetTableCoordSys(cv::FindTable("plain"), &made));
  EXPECT_TRUE(cv::CoordSysEqual(&made, &cs, 0));
  ASSERT_EQ(cv::RunDropMap("plain"), 1);
  EXPECT_FALSE(cv::IsTableMappable(cv::FindTable("plain")));
}

TEST_F(CoordSysStatements, ANameThatIsNoPlainNameRunsNothing) {
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::CoordSysFromClauseText(&cs, "CoordSys Earth Projection 1, 104", 1));
  for (const char *name : {"plain Drop", "plain\nDrop Map plain", "", "x\""}) {
    cv::ClearErrors();
    EXPECT_EQ(cv::RunCoordSysStatementEx(name, &cs, 0, 0), 0) << name;
    EXPECT_EQ(cv::RunDropMap(name), 0) << name;
  }
  cv::ClearErrors();
  EXPECT_FALSE(cv::IsTableMappable(cv::FindTable("plain")));
}

}  // namespace coordsys_statements_test
}  // namespace
