// The graph wizard of a fresh user: no folder of templates chosen, so the program's own
// templates (installed with it) are offered, and the template picked makes the graph.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace graph_wizard_launcher_test {

TEST(GraphWizardLauncher, AFreshUserGraphsWithTheTemplatesThatComeWithTheProgram) {
  const std::string dir = cvtest::FreshFolder("graph_wizard_fresh");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string answers = dir + "/answers.txt";
  cvtest::WriteWhole(answers,
                     "dialog 3561\nset 6 Pie\nset 7 Pie\npress 5\n"
                     "dialog 3560\nset 6 states\nset 7 area_sqdeg\npress 8\nset 13 name\nok\n");
  const std::string statements = "Open Table \"" + states + "\" As states\n"
                                 "Run Menu Command 603\n"
                                 "Print WindowInfo(FrontWindow(), 3)\n"
                                 "Print WindowInfo(FrontWindow(), 1)\n";
  auto r = apptest::RunLauncher("-nosplash --answers '" + answers + "'", statements,
                                "HOME='" + dir + "' XDG_DATA_HOME='" + dir + "/data' XDG_CONFIG_HOME='" + dir + "/config'",
                                dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("templates folder"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "4\nstates Graph\n") << r.err;
}

// The preferences keep the templates folder as a whole path; once that folder is gone
// (the program moved or was installed again elsewhere) the wizard offers the templates
// that come with the program instead of failing.
TEST(GraphWizardLauncher, AStoredTemplatesFolderThatIsGoneGivesWayToTheProgramsOwn) {
  const std::string dir = cvtest::FreshFolder("graph_wizard_moved");
  const std::string env =
      "HOME='" + dir + "' XDG_DATA_HOME='" + dir + "/data' XDG_CONFIG_HOME='" + dir + "/config'";
  // A change of a preference makes the run write the preference file at its end.
  cvtest::WriteWhole(dir + "/prefs.txt", "dialog 4120\nset 9 off\nok\n");
  auto first = apptest::RunLauncher("-nosplash --answers '" + dir + "/prefs.txt'", "Run Menu Command 211\n", env, dir);
  ASSERT_EQ(first.status, 0) << first.err;
  std::string prf;
  for (const auto &e : std::filesystem::recursive_directory_iterator(dir + "/data"))
    if (e.path().extension() == ".PRF") prf = e.path().string();
  ASSERT_FALSE(prf.empty());
  std::string bytes = cvtest::ReadWhole(prf);
  const std::string stored = "/GraphTemplates/";
  const std::size_t at = bytes.find(stored);
  ASSERT_NE(at, std::string::npos) << "the preferences name the templates folder";
  bytes.replace(at, stored.size(), "/GraphTemplatex/");  // a folder that is not there
  cvtest::WriteWhole(prf, bytes);

  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  cvtest::WriteWhole(dir + "/answers.txt",
                     "dialog 3561\nset 6 Pie\nset 7 Pie\npress 5\n"
                     "dialog 3560\nset 6 states\nset 7 area_sqdeg\npress 8\nset 13 name\nok\n");
  auto r = apptest::RunLauncher("-nosplash --answers '" + dir + "/answers.txt'",
                                "Open Table \"" + states + "\" As states\nRun Menu Command 603\n"
                                "Print WindowInfo(FrontWindow(), 3)\n",
                                env, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "4\n") << r.err;
}

// Every template that comes with the program makes a graph of four groups (two series,
// one for a pie).
TEST(GraphWizardLauncher, EveryTemplateThatComesWithTheProgramMakesAGraph) {
  const std::string dir = cvtest::FreshFolder("graph_templates_all");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  std::string statements = "Open Table \"" + states + "\" As states\n"
                           "Select * From states Where RowId <= 4 Into four\n";
  std::string expected;
  int count = 0;
  for (const auto &entry :
       std::filesystem::recursive_directory_iterator(std::string(CV_BINARY_DIR) + "/share/corvane/GraphTemplates")) {
    if (entry.path().extension() != ".3tf") continue;
    ++count;
    // A pie shows one series.
    const bool pie = entry.path().parent_path().filename() == "Pie";
    statements += std::string("Graph name, ") + (pie ? "" : "fips, ") + "area_sqdeg From four Using \"" + entry.path().string() + "\" Series In Columns\n"
                  "Print WindowInfo(FrontWindow(), 3)\n";
    expected += "4\n";
  }
  EXPECT_GE(count, 10);
  auto r = apptest::RunLauncher("-nosplash", statements, "HOME='" + dir + "'", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, expected);
}

}  // namespace graph_wizard_launcher_test
}  // namespace
