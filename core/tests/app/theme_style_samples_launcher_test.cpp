// The style samples of the theme dialogs are buttons: a click on the sample of a value, of a
// range or of the graduated symbol opens the style's picker, and what is picked there is the
// theme's once the dialogs are closed with OK. The clicks are event lines of the dialogs'
// answers, which take the path a click of the pointer takes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace theme_style_samples_launcher_test {

// The themes of a workspace: its text from the first Shade statement on.
std::string Themes(const std::string &workspace) {
  const std::size_t at = workspace.find("shade ");
  return at == std::string::npos ? std::string() : workspace.substr(at);
}

TEST(ThemeStyleSamples, AClickOnASampleOpensItsPickerAndThePickedStyleIsTheThemes) {
  // The first cell of the reference grid: black for a colour, the first symbol.
  const std::string firstCell = "dialog 41520\n@click 44 28\n";
  const struct {
    const char *what;
    const char *shade;     // the theme the map starts with
    const char *answers;   // Modify Thematic Map's dialogs up to the picker's grid
    const char *before;    // what the workspace's Shade holds before the click
    const char *after;     // and after it
  } cases[] = {
      {"a value", "Shade states With name Values \"Alabama\" Brush (2, 255, 16777215), \"Alaska\" Brush (2, 65280, 16777215)",
       "dialog 5080\npress 8\nok\ndialog 6580\n@window 5\n@click\nok\ndialog 3300\n@window 5\n@click\nok\n",
       "\"Alabama\" Brush (2,255,16777215)", "\"Alabama\" Brush (2,0,16777215)"},
      {"a range", "Shade states With area_sqdeg Ranges 0 : 5 Brush (2, 255, 16777215), 5 : 1000 Brush (2, 65280, 16777215)",
       "dialog 5080\npress 8\nok\ndialog 6500\n@window 11\n@click\nok\ndialog 3300\n@window 5\n@click\nok\n",
       "Brush (2,255,16777215)", "Brush (2,0,16777215)"},
      {"the graduated symbol", "Shade states With area_sqdeg Graduated 0 : 0 100 : 24 Symbol (35, 255, 24)",
       "dialog 5080\npress 7\nok\ndialog 6540\n@window 4\n@click\nok\ndialog 3310\n@window 6\n@click\nok\n",
       "Symbol (35,255,", "Symbol (31,255,"},
  };
  for (const auto &c : cases) {
    const std::string dir = cvtest::FreshFolder("theme_style_samples");
    const std::string states = cvtest::CopyFixtureTable("us/states", dir);
    const std::string answers = dir + "/answers.txt";
    cvtest::WriteWhole(answers, std::string(c.answers) + firstCell);
    const std::string statements = "Open Table \"" + states + "\" As states\nMap From states\n" + c.shade + "\n" +
                                   "Save Workspace As \"" + dir + "/before.wor\"\n" +
                                   "Run Menu Command 308\n"
                                   "Save Workspace As \"" + dir + "/after.wor\"\n";
    const auto r = apptest::RunLauncher("-nosplash --answers '" + answers + "'", statements, "HOME='" + dir + "/home'", dir);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    const std::string before = Themes(cvtest::ReadWhole(dir + "/before.wor"));
    const std::string after = Themes(cvtest::ReadWhole(dir + "/after.wor"));
    EXPECT_NE(before.find(c.before), std::string::npos) << c.what << ": " << before;
    EXPECT_NE(after.find(c.after), std::string::npos) << c.what << ": the picked style is not the theme's: " << after
                                                      << "\n" << r.err;
  }
}

}  // namespace theme_style_samples_launcher_test
}  // namespace
