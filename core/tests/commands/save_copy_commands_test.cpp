// Save Copy As: the Commit Table ... As statement of the chosen table, file and kind, with a
// CoordSys clause only when another system was picked; the copy is written in that system.
#include <gtest/gtest.h>

#include <string>

#include "commands_support.h"
#include "file_kinds.h"
#include "save_copy_commands.h"
#include "test_support.h"

using namespace cmdtest;

namespace {

class SaveCopyCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    folder_ = cvtest::FreshFolder("copies");
  }
  void TearDown() override { CloseAll(); }
  std::string folder_;
};

TEST_F(SaveCopyCommands, TheStatementAddsTheSystemOnlyWhenPicked) {
  EXPECT_EQ(cv::ComposeSaveCopyStatement("states", "/t/x.tab", cv::kKindTable, nullptr),
            "Commit Table states As \"/t/x.tab\" Interactive");
  EXPECT_EQ(cv::ComposeSaveQueryStatement("q", "/t/q.qry"), "Commit Table q As \"/t/q.qry\" TYPE QUERY");
}

TEST_F(SaveCopyCommands, ACopyInAnotherSystem) {
  const std::string same = folder_ + "/same.tab", other = folder_ + "/other.tab";
  // Without a new system the copy keeps the table's.
  Script(2550, {cv::FwValue(4, "states"), cv::FwPress(1)});
  Script(0, {cv::FwType(1152, same), cv::FwPress(1)});
  EXPECT_EQ(RunText("Run Menu Command 106"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(RunText("Open Table \"" + same + "\" As same"), 1);
  EXPECT_EQ(Eval("TableInfo(same, 29)"), Eval("TableInfo(states, 29)"));
  // The Options button picks a UTM system: the copy is written in it.
  Script(2550, {cv::FwValue(4, "states"), cv::FwPress(1)});
  Script(0, {cv::FwType(1152, other), cv::FwPress(516), cv::FwPress(1)});
  Script(1870, {cv::FwSelect(4, 1), cv::FwSelect(5, 0), cv::FwPress(1)});
  EXPECT_EQ(RunText("Run Menu Command 106"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(RunText("Open Table \"" + other + "\" As other"), 1);
  const std::string system = Eval("TableInfo(other, 29)");
  EXPECT_NE(system.find("Projection 8"), std::string::npos) << system;
  EXPECT_EQ(Eval("TableInfo(other, 8)"), Eval("TableInfo(states, 8)"));
}

// The statement cannot write a query file yet: the command says so and writes nothing.
TEST_F(SaveCopyCommands, SaveQuerySaysItIsNotThereYet) {
  ASSERT_EQ(RunText("Select * From states Where fips > 40 Into big"), 1);
  unsigned error = 0;
  EXPECT_EQ(RunText("Run Menu Command 117", &error), 0);
  EXPECT_NE(error, 0u);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

}  // namespace
