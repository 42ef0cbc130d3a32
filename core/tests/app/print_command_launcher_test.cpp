// File > Print (command 112) through the launcher, with each kind of window in front: the
// Print dialog comes first, as PrintWin Interactive's; cancelled (no answer) nothing is
// printed, confirmed the window goes to its printer (here the PDF printer, which asks the
// file's name: its title, in the folder of PDF files as every file chooser of its kind
// starts (the documents folder at a run's first print, the folder printed to last
// afterwards), not in $HOME or the current folder; the name not given, nothing is
// written).
// A window that cannot be printed says so.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace print_command_launcher_test {

std::vector<std::string> PdfFiles(const std::string &folder) {
  std::vector<std::string> out;
  if (DIR *d = opendir(folder.c_str())) {
    while (dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) out.push_back(name);
    }
    closedir(d);
  }
  return out;
}

TEST(PrintCommandLauncher, EveryWindowPrintsThroughThePrintDialog) {
  const std::string folder = cvtest::FreshFolder("print_command_launcher");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  const std::string answers = folder + "/print.txt", unnamed = folder + "/unnamed.txt";
  // The PDF printer asks the file's name, proposing the window's title in the documents folder.
  cvtest::WriteWhole(answers, "dialog 1741\nok\ndialog \"Print to a PDF file\"\nok\n");
  cvtest::WriteWhole(unnamed, "dialog 1741\nok\n");
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  const struct {
    const char *open, *pdf;
  } cases[] = {
      {"Map From states\n", "states Map.pdf"},
      {"Browse * From states\n", "states Browser.pdf"},
      {"Map From states\nLayout\n", "Layout.pdf"},
      {"Graph fips, area_sqdeg From states\n", "states Graph.pdf"},
      {"Map From states\nCreate Cartographic Legend Frame From Layer 1\n", "Legend of states Map.pdf"},
      {"Map From states\nCreate PrismMap From Window FrontWindow() states With area_sqdeg Scale 10000\n",
       "states Prism Map of area_sqdeg.pdf"},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.open);
    const std::string home = folder + "/home" + std::to_string(++n), here = folder + "/here" + std::to_string(n);
    const std::string documents = home + "/Documents";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(documents.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(here.c_str(), 0700), 0);
    const std::string env = apptest::OwnUserFolders(home, home) + " XDG_DOCUMENTS_DIR='" + home +
                            "/Documents' MESA_SHADER_CACHE_DISABLE=true DISPLAY='" + display + "'";
    const std::string input = "Open Table \"" + states + "\" As states\n" + std::string(c.open) + "Run Menu Command 112\n";
    auto cancelled = apptest::RunLauncher("-nosplash", input, env, here);
    EXPECT_EQ(cancelled.status, 0) << cancelled.err;
    EXPECT_NE(cancelled.err.find("Dialog 1741 \"Print\" was cancelled"), std::string::npos) << cancelled.err;
    EXPECT_EQ(PdfFiles(documents), std::vector<std::string>{});
    // The name not given (its chooser cancelled): nothing is written.
    auto notNamed = apptest::RunLauncher("-nosplash --answers '" + unnamed + "'", input, env, here);
    EXPECT_EQ(notNamed.status, 0) << notNamed.err;
    EXPECT_NE(notNamed.err.find("\"Print to a PDF file\" was cancelled"), std::string::npos) << notNamed.err;
    EXPECT_EQ(PdfFiles(documents), std::vector<std::string>{});
    auto printed = apptest::RunLauncher("-nosplash --answers '" + answers + "'", input, env, here);
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(PdfFiles(documents), std::vector<std::string>{c.pdf}) << printed.err;
    EXPECT_EQ(PdfFiles(home), std::vector<std::string>{}) << printed.err;
    EXPECT_EQ(PdfFiles(here), std::vector<std::string>{}) << printed.err;
    EXPECT_EQ(cvtest::ReadWhole(documents + "/" + c.pdf).rfind("%PDF", 0), 0u);
  }
  // A name typed goes where it says; the next print proposes that folder.
  {
    const std::string home = folder + "/home_named", out = folder + "/out", here = folder + "/here_named";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home + "/Documents").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(here.c_str(), 0700), 0);
    const std::string twice = folder + "/twice.txt";
    cvtest::WriteWhole(twice, "dialog 1741\nok\ndialog \"Print to a PDF file\"\ntype 1152 \"" + out +
                                  "/first.pdf\"\nok\ndialog 1741\nok\ndialog \"Print to a PDF file\"\nok\n");
    const std::string env = apptest::OwnUserFolders(home, home) + " XDG_DOCUMENTS_DIR='" + home +
                            "/Documents' MESA_SHADER_CACHE_DISABLE=true DISPLAY='" + display + "'";
    auto r = apptest::RunLauncher("-nosplash --answers '" + twice + "'",
                                  "Open Table \"" + states + "\" As states\nMap From states\nRun Menu Command 112\n"
                                  "Run Menu Command 112\n",
                                  env, here);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PdfFiles(home), std::vector<std::string>{});
    EXPECT_EQ(PdfFiles(home + "/Documents"), std::vector<std::string>{});
    EXPECT_EQ(PdfFiles(here), std::vector<std::string>{});
    std::vector<std::string> written = PdfFiles(out);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"first.pdf", "states Map.pdf"})) << r.err;
  }
  auto statements = apptest::RunLauncher("-nosplash", "Open Window Lexaform\nRun Menu Command 112\n",
                                         apptest::OwnUserFolders(folder + "/home0", folder + "/home0"), folder);
  EXPECT_EQ(statements.status, 1);
  EXPECT_NE(statements.err.find("There is no window in front that can be printed."), std::string::npos)
      << statements.err;
}

}  // namespace print_command_launcher_test
}  // namespace
