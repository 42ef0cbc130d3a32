// The Send Mail command: the session written as a workspace into the application's
// temporary folder under the name the recipient sees, handed to the desktop's composer as
// one argument, kept until the folder goes at the exit; a missing composer is an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app_support.h"
#include "app/mail_window.h"
#include "settings/shell_integration.h"
#include "test_support.h"

namespace {
namespace mail_window_test {

namespace fs = std::filesystem;

std::vector<std::vector<std::string>> g_runs;
std::string g_attached;  // the attachment's text when the composer was started
int g_status = 0;

int Composer(const std::vector<std::string> &argv) {
  g_runs.push_back(argv);
  if (!argv.empty()) {
    std::ifstream in(argv.back());
    std::ostringstream text;
    text << in.rdbuf();
    g_attached = text.str();
  }
  return g_status;
}

TEST(MailWindow, AttachmentNamesDropTheMarkAndTakeTheKindsExtension) {
  struct Case {
    const char *temporary;
    int kind;
    const char *name;
  } cases[] = {{"~MAP0007.TMP", 0, "MAP0007.PNG"}, {"~MAP0007.TMP", 1, "MAP0007.WOR"},
               {"MAP0012.TMP", 1, "MAP0012.WOR"}, {"~MAP9999", 0, "MAP9999.PNG"}};
  for (const Case &c : cases) EXPECT_EQ(cv::MailAttachmentName(c.temporary, c.kind), c.name) << c.temporary;
}

// The session's writer, as the shell's hook calls it (the workspace writer itself is
// tested with the workspaces).
int WriteSession(const char *path) {
  std::ofstream(path) << "!Workspace\n!Version 950\n!Charset WindowsLatin1\n";
  return 1;
}

TEST(MailWindow, TheSessionGoesToTheComposerAsAWorkspace) {
  const cv::AppHooks saved = cv::GetAppHooks();
  cv::AppHooks hooks = saved;
  hooks.writeWorkspace = &WriteSession;
  cv::SetAppHooks(hooks);
  cv::SetShellRunner(&Composer);
  g_runs.clear();
  g_attached.clear();
  g_status = 0;
  cvtest::TakeShownMessages();
  EXPECT_EQ(apptest::RunApp("", "Run Menu Command 115\n"), 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(g_runs.size(), 1u);
  ASSERT_EQ(g_runs[0].size(), 3u);
  EXPECT_EQ(g_runs[0][0], "xdg-email");
  EXPECT_EQ(g_runs[0][1], "--attach");
  const fs::path attached = g_runs[0][2];
  EXPECT_EQ(attached.filename(), "MAP0000.WOR");
  // The workspace was whole when the composer got it, and went with the temporary folder.
  EXPECT_NE(g_attached.find("!Charset"), std::string::npos) << g_attached;
  EXPECT_FALSE(fs::exists(attached));

  // Without a composer the run fails with the reason.
  g_runs.clear();
  g_status = 127;
  EXPECT_EQ(apptest::RunApp("", "Run Menu Command 115\n"), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("xdg-email"), std::string::npos);
  // Without a writer nothing is attached, and the run says so.
  g_runs.clear();
  g_status = 0;
  hooks.writeWorkspace = nullptr;
  cv::SetAppHooks(hooks);
  EXPECT_EQ(apptest::RunApp("", "Run Menu Command 115\n"), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("could not be attached"), std::string::npos);
  EXPECT_TRUE(g_runs.empty());
  cv::SetShellRunner(nullptr);
  cv::SetAppHooks(saved);
}

// A map in front goes as a picture of the window, as graphs and legends do, with the
// window's title as the subject.
TEST(MailWindow, AMapGoesToTheComposerAsAPicture) {
  const std::string folder = cvtest::FreshFolder("mail_map");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  cv::SetShellRunner(&Composer);
  g_runs.clear();
  g_attached.clear();
  g_status = 0;
  cvtest::TakeShownMessages();
  EXPECT_EQ(apptest::RunApp("", "Open Table \"" + states + "\" As states\nMap From states\nRun Menu Command 114\n"), 0)
      << cvtest::TakeShownMessages();
  cv::SetShellRunner(nullptr);
  ASSERT_EQ(g_runs.size(), 1u);
  const std::vector<std::string> &argv = g_runs[0];
  ASSERT_EQ(argv.size(), 5u);
  EXPECT_EQ(argv[0], "xdg-email");
  EXPECT_EQ(argv[1], "--subject");
  EXPECT_NE(argv[2].find("states"), std::string::npos) << argv[2];
  EXPECT_EQ(argv[3], "--attach");
  EXPECT_EQ(fs::path(argv[4]).extension(), ".PNG");
  // The picture was whole when the composer got it.
  ASSERT_GT(g_attached.size(), 8u);
  EXPECT_EQ(g_attached.substr(0, 4), "\x89PNG");
}

}  // namespace mail_window_test
}  // namespace
