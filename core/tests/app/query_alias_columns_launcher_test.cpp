// A query's column aliases name its columns wherever a layer of it reads an expression:
// the labels and the themes of a map of a join take them, keep them as typed, and a
// workspace holding them opens again with the same labels and themes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace query_alias_columns_launcher_test {

using apptest::RunLauncher;

std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The states joined to their counties, Alabama's alone: the map of the join is drawn at
// every statement, and the aliases are the matter here, not the rows.
std::string JoinMap(const std::string &folder) {
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string counties = cvtest::CopyFixtureTable("us/counties", folder);
  return "Open Table \"" + states + "\" As s\nOpen Table \"" + counties + "\" As c\n"
         "Select s.name \"country\", c.name \"county\", c.area_sqdeg \"size\" From s, c "
         "Where s.fips = c.state_fips And s.fips = 1 Into q\nMap From q\n";
}

struct AliasCase {
  const char *statement;
  const char *written;  // what the workspace holds of it
};

const AliasCase kCases[] = {
    {"Set Map Layer 1 Label With country", "With country "},
    {"Set Map Layer 1 Label With county + \" in \" + country", "With county+\" in \"+country "},
    {"Shade 1 With county Values \"Autauga\" Brush (2, 255, 0)", "shade 1 with county values"},
    {"Shade 1 With size Ranges 0 : 1 Brush (2, 255, 0)", "shade 1 with size ranges"},
};

TEST(QueryAliasColumns, LabelsAndThemesTakeAliasesAndWorkspacesKeepThem) {
  const std::string folder = cvtest::FreshFolder("query-alias-columns");
  const std::string map = JoinMap(folder);
  for (const AliasCase &c : kCases) {
    SCOPED_TRACE(c.statement);
    const std::string ws = folder + "/alias.wor", again = folder + "/again.wor";
    std::remove(ws.c_str());
    std::remove(again.c_str());
    auto r = RunLauncher("", map + c.statement + "\nSave Workspace As \"" + ws + "\"\n", "", folder);
    EXPECT_EQ(apptest::MessageTexts(r.err), "");
    EXPECT_EQ(r.status, 0);
    const std::string saved = ReadFile(ws);
    EXPECT_NE(saved.find(c.written), std::string::npos) << saved;
    // The workspace opens again and saves the same expression.
    r = RunLauncher("\"" + ws + "\"", "Save Workspace As \"" + again + "\"\n", "", folder);
    EXPECT_EQ(apptest::MessageTexts(r.err), "");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(ReadFile(again).find(c.written), std::string::npos) << ReadFile(again);
  }
}

TEST(QueryAliasColumns, NamesTheQueryDoesNotHaveAreStillRefused) {
  const std::string folder = cvtest::FreshFolder("query-alias-columns-refused");
  const auto r = RunLauncher("", JoinMap(folder) + "Set Map Layer 1 Label With state_fips\n", "", folder);
  EXPECT_EQ(apptest::MessageTexts(r.err), "Error: Unknown name: state_fips\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace query_alias_columns_launcher_test
}  // namespace
