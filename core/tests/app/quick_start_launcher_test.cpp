// Quick Start at a start without documents. Left on in the System preferences (an answer
// that sets its box on, whatever it showed), it opens at the next start: answered, it
// does what was chosen. Unanswered, it is cancelled with the note every dialog left
// without an answer gets when the user's saved preferences ask for it; a user whose
// Quick Start is on by default only (nothing saved) is not troubled with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace quick_start_launcher_test {

namespace qsfs = std::filesystem;
using apptest::RunLauncher;

const char kQuickStartNote[] = "Dialog 6120 \"Quick Start\" was cancelled: no answer was given for it.\n";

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

TEST(QuickStartLauncher, NewUserRunStaysQuiet) {
  Home h("quick-start-new-user");
  for (int run = 0; run < 2; ++run) {
    const auto r = RunLauncher("", "Print 1\n", h.env);
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

struct SwitchCase {
  const char *answers;  // the System preferences runs, one dialog after the other
  bool opens;           // Quick Start opens at the next start
  bool noted;           // and, unanswered, is told
};

const SwitchCase kSwitches[] = {
    {"dialog 4120\nset 9 on\nok\n", true, false},  // as it was: nothing saved
    {"dialog 4120\nset 9 off\nok\n", false, false},
    {"dialog 4120\nset 9 off\nok\ndialog 4120\nset 9 on\nok\n", true, true},
    {"dialog 4120\nset 7 off\nok\n", false, false},  // no exit workspace saved: nothing to restore
    {"dialog 4120\nset 7 on\nok\n", true, false},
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
    // Unanswered: cancelled; the statements run all the same.
    r = RunLauncher("", "Print 1\n", h.env);
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(r.err, c.noted ? kQuickStartNote : "");
    EXPECT_EQ(r.status, 0);
    // Answered: its answer is used (an answer left unused fails the run).
    r = RunLauncher(h.Answers("quick.txt", "dialog 6120\ncancel\n"), "Print 1\n", h.env);
    EXPECT_EQ(r.status, c.opens ? 0 : 1) << r.err;
  }
}

TEST(QuickStartLauncher, AnAnswerForALaterDialogWaitsForIt) {
  Home h("quick-start-later-answer");
  ASSERT_EQ(RunLauncher(h.Answers("prefs.txt", "dialog 4120\nset 9 off\nok\ndialog 4120\nset 9 on\nok\n"),
                        "Run Menu Command 211\nRun Menu Command 211\n", h.env)
                .status,
            0);
  const auto r = RunLauncher(h.Answers("later.txt", "dialog 4110\ncancel\n"), "Run Menu Command 210\n", h.env);
  EXPECT_EQ(r.err, kQuickStartNote);
  EXPECT_EQ(r.status, 0);
}

}  // namespace quick_start_launcher_test
}  // namespace
