// The end of a batch run with edits nobody saved: the edits are dropped with a warning
// that names the table, the table's files stay as they were, and the run's status is
// that of its statements (all of them ran), also when the exit workspace has to leave
// out what it cannot hold.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace unsaved_edits_exit_launcher_test {

using apptest::RunLauncher;

std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Case {
  const char *statements;  // after the two tables are open (countries as c, places as p)
  int status;
};

const Case kCases[] = {
    {"Update c Set name = \"Qz\" Where RowID = 1\n", 0},
    {"Delete From c Where RowID = 3\nSelect * From c Where area_deg > 100 Into q\n", 0},
    {"Add Column c (n Integer) From p Set To Count(*) Where code = code\n"
     "Update c Set name = \"Qz\" Where RowID = 2\n", 0},
    {"Insert Into c (name) Values (\"Qz\")\nPrint Nothing(1)\n", 1},
};

TEST(UnsavedEditsExit, DroppedEditsAreAWarningAndTheStatusIsTheStatements) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.statements);
    const std::string folder = cvtest::FreshFolder("unsaved-edits-exit");
    const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
    cvtest::CopyFixtureTable("world/places", folder);
    const std::string before = ReadBytes(folder + "/countries.dat");
    ASSERT_FALSE(before.empty());
    const auto r = RunLauncher(
        "", std::string("Open Table \"countries.tab\" As c\nOpen Table \"places.tab\" As p\n") + c.statements,
        "", folder);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find("Warning: The unsaved edits of c were discarded"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Error: The unsaved edits"), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(folder + "/countries.dat"), before);
  }
}

}  // namespace unsaved_edits_exit_launcher_test
}  // namespace
