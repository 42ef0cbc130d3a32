// Quick Start at a start without documents. Left on in the System preferences (an answer
// that sets its box on, whatever it showed), it opens at the next start. A batch run's
// statements are its documents: there Quick Start opens only when the run's answers
// foresee it (and does what was chosen), so a batch run is never troubled with it, Quick
// Start being on by default. Typing at a terminal, the user has named nothing: Quick Start
// opens and, with nobody to answer it, is cancelled with the note every such dialog gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace quick_start_launcher_test {

namespace qsfs = std::filesystem;
using apptest::RunLauncher;

const char kQuickStartNote[] = "Dialog 6120 \"Quick Start\" was cancelled: no answer was given for it.";

struct Home {
  std::string home, env;
  explicit Home(const std::string &name) {
    home = cvtest::FreshFolder(name);
    for (const char *sub : {"config", "data", "cache", "common"}) qsfs::create_directories(home + "/" + sub);
    env = "XDG_CONFIG_HOME='" + home + "/config' XDG_DATA_HOME='" + home + "/data' XDG_CACHE_HOME='" + home +
          "/cache' XDG_DATA_DIRS='" + home + "/common'";
  }
  std::string Answers(const std::string &name, const std::string &text) const {
    const std::string path = home + "/" + name;
    cvtest::WriteWhole(path, text);
    return "--answers '" + path + "'";
  }
};

TEST(QuickStartLauncher, RunsWithoutAnswersStayQuiet) {
  Home h("quick-start-quiet");
  const std::string save = "Save Workspace As \"" + h.home + "/s.wor\"\n";
  for (const std::string &input : {std::string("Print 1\n"), save, std::string("Print 1\n")}) {
    const auto r = RunLauncher("", input, h.env);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

struct SwitchCase {
  const char *answers;  // the System preferences dialog as answered
  bool opens;           // Quick Start opens at the next start
};

const SwitchCase kSwitches[] = {
    {"dialog 4120\nset 9 on\nok\n", true},
    {"dialog 4120\nset 9 off\nok\n", false},
    {"dialog 4120\nset 9 off\nok\ndialog 4120\nset 9 on\nok\n", true},
    {"dialog 4120\nset 7 off\nok\n", false},  // no exit workspace saved: nothing to restore
    {"dialog 4120\nset 7 on\nok\n", true},
};

TEST(QuickStartLauncher, OpensAtTheNextStartAsTheBoxWasLeft) {
  int n = 0;
  for (const SwitchCase &c : kSwitches) {
    SCOPED_TRACE(c.answers);
    Home h("quick-start-switch-" + std::to_string(n++));
    const bool twice = std::string(c.answers).find("dialog", 1) != std::string::npos;
    auto r = RunLauncher(h.Answers("prefs.txt", c.answers),
                         twice ? "Run Menu Command 211\nRun Menu Command 211\n" : "Run Menu Command 211\n", h.env);
    ASSERT_EQ(r.status, 0) << r.err;
    // Answered: its answer is used (an answer left unused fails the run).
    r = RunLauncher(h.Answers("quick.txt", "dialog 6120\ncancel\n"), "Print 1\n", h.env);
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(r.status, c.opens ? 0 : 1) << r.err;
    // Answers for other dialogs only: no Quick Start, and the answers go to their dialogs.
    r = RunLauncher(h.Answers("later.txt", "dialog 4110\ncancel\n"), "Run Menu Command 210\n", h.env);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // At a terminal (script gives the launcher one) without answers nobody could answer it:
    // it is not offered, and the start says nothing about it.
    r = apptest::RunProgram("script", "-qec '" CV_BINARY_DIR "/bin/zodavozi' /dev/null", "Print 1\n", h.env);
    EXPECT_EQ(r.out.find(kQuickStartNote), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1\r\n"), std::string::npos) << r.out;
  }
}

}  // namespace quick_start_launcher_test
}  // namespace
