// Create Thematic Map's templates as a user reaches them through the launcher's answers:
// Save Template in the last step opens the save dialog (its answer follows the whole
// answer of the step that pressed it), writes the template and lists it, and a later
// run's first step takes it for another table and column. A table without rows is said
// before the wizard goes back to the choice of the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace theme_wizard_templates_launcher_test {

// Each test's launcher runs with user folders of its own below the test's folder, so that
// a tree whose program folder has no templates yet keeps them there, the defaults written
// at their first use; no test depends on another having written them first.
std::string UserFolders(const std::string &dir) { return apptest::OwnUserFolders(dir + "/user", dir + "/home"); }
// The launcher keeps its templates in the program's template folder when there is one
// (a build tree's, once a run has made it), else in the user's: the folder of the two that
// holds the template after a run, "" when neither does.
std::string TemplateFile(const std::string &dir, const std::string &name) {
  for (const std::string &folder :
       {std::string(CV_BINARY_DIR) + "/lib/ThemeTemplates/", dir + "/user/data/Corvane/Corvane/ThemeTemplates/"}) {
    const std::string file = folder + name + ".thm";
    if (std::filesystem::exists(file)) return file;
  }
  return "";
}

// Runs the launcher with the answers (written to NAME.txt in the folder) on a map of TABLE
// (the copy at PATH) whose wizard is opened from the menu; it prints the top layer's name.
apptest::ProcessResult RunWizard(const std::string &dir, const std::string &name, const std::string &answers,
                                 const std::string &path, const std::string &table) {
  cvtest::WriteWhole(dir + "/" + name + ".txt", answers);
  return apptest::RunLauncher("-nosplash --answers '" + dir + "/" + name + ".txt'",
                              "Open Table \"" + path + "\" As " + table + "\n"
                              "Map From " + table + "\n"
                              "Run Menu Command 307\n"
                              "Print LayerInfo(FrontWindow(), 1, 1)\n",
                              UserFolders(dir), dir);
}

TEST(ThemeWizardTemplatesLauncher, SaveTemplateOfTheLastStepIsTakenByTheNextRun) {
  const std::string dir = cvtest::FreshFolder("theme_wizard_templates_save");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  const std::string name = "wizard saved " + std::to_string(getpid());
  auto one = RunWizard(dir, "save",
                       "dialog 5050\nset 8 on\npress 5\n"
                       "dialog 5060\nset 8 states\nset 9 area_sqdeg\npress 5\n"
                       // The step's answer is whole before the answer of the dialog it opens.
                       "dialog 5080\npress 13\nok\n"
                       "dialog 5085\nset 5 \"" + name + "\"\nok\n",
                       states, "states");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, "states (Ranges)\n") << one.err;
  const std::string file = TemplateFile(dir, name);
  ASSERT_FALSE(file.empty()) << name;
  const std::string saved = cvtest::ReadWhole(file);
  // A second run picks the template in the first step for another table's column.
  auto two = RunWizard(dir, "load",
                       "dialog 5050\nset 8 on\nset 16 \"" + name + "\"\npress 5\n"
                       "dialog 5060\nset 8 countries\nset 9 area_deg\npress 5\n"
                       "dialog 5080\nok\n",
                       countries, "countries");
  std::filesystem::remove(file);
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(two.out, "countries (Ranges)\n") << two.err;
  EXPECT_FALSE(saved.empty());
}

// A template file cut short is listed by its header but cannot be read: the first step
// keeps Next disabled while it is chosen, and nothing is made.
TEST(ThemeWizardTemplatesLauncher, ADamagedTemplateCannotBeTakenAndMakesNothing) {
  const std::string dir = cvtest::FreshFolder("theme_wizard_templates_damaged");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string name = "wizard damaged " + std::to_string(getpid());
  // A first run that leaves the wizard at its first step writes the default templates.
  auto first = RunWizard(dir, "first", "dialog 5050\ncancel\n", states, "states");
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string defaults = TemplateFile(dir, "Region Ranges Default");
  ASSERT_FALSE(defaults.empty());
  const std::string whole = cvtest::ReadWhole(defaults);
  ASSERT_GT(whole.size(), 40u);
  const std::string file = defaults.substr(0, defaults.rfind('/') + 1) + name + ".thm";
  cvtest::WriteWhole(file, whole.substr(0, 40));
  auto run = RunWizard(dir, "answers", "dialog 5050\nset 8 on\nset 16 \"" + name + "\"\npress 5\n", states, "states");
  std::filesystem::remove(file);
  EXPECT_NE(run.err.find("control 5 is disabled"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "states\n") << run.err;
}

TEST(ThemeWizardTemplatesLauncher, ATableWithoutRowsIsSaidAndTheTableStepComesBack) {
  const std::string dir = cvtest::FreshFolder("theme_wizard_templates_empty");
  cvtest::WriteWhole(dir + "/answers.txt",
                     "dialog 5050\nset 8 on\npress 5\n"
                     "dialog 5060\nset 8 e\nset 9 v\npress 5\n"
                     // Back at the table step the user gives up.
                     "dialog 5060\ncancel\n");
  auto run = apptest::RunLauncher("-nosplash --answers '" + dir + "/answers.txt'",
                                  "Create Table e (v Integer) File \"" + dir + "/e.tab\"\n"
                                  "Create Map For e\n"
                                  "Map From e\n"
                                  "Run Menu Command 307\n"
                                  "Print LayerInfo(FrontWindow(), 1, 1)\n",
                                  UserFolders(dir), dir);
  EXPECT_NE(run.err.find("Table e has no rows to make a theme of"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("answer"), std::string::npos) << run.err;
  // Nothing was made: the map's top layer is the table's own.
  EXPECT_EQ(run.out, "e\n") << run.err;
}

}  // namespace theme_wizard_templates_launcher_test
}  // namespace
