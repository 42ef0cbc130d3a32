// Common main of the test suites: a private temporary home for user folders and the
// registry (which turns the export border off), headless message boxes recorded instead of
// printed, and a clean error stack before every test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/popup_menu_control.h"
#include "foundation/error_stack.h"
#include "foundation/system_services.h"
#include "language/expressions/name_binding.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "settings/default_directories.h"
#include "test_support.h"
#include "themes/theme_templates.h"

namespace cvtest {

namespace {
std::string g_shown;

void RecordMessage(const char *caption, const char *text, void *) {
  if (!g_shown.empty()) g_shown += "\n";
  g_shown += text;
}

// The user's folders of the process's private home (its temporary folder), made empty,
// and the variables that point at them: the settings, registry and preference files an
// earlier test of the program left are gone, as they were when every test had a process
// of its own.
void FreshUserFolders() {
  const std::string &home = TempDir();
  for (const char *sub : {"config", "data", "cache", "documents"}) {
    std::error_code ec;
    std::filesystem::remove_all(home + "/" + sub, ec);
    std::filesystem::create_directories(home + "/" + sub);
  }
  ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (home + "/documents").c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("TMPDIR", home.c_str(), 1);
  // The machine's settings ask for no border round saved pictures: the pictures the tests
  // save (and the launchers they start) are the windows' own; the output tests that
  // check the border ask for it themselves.
  cv::PrepareRegistryWrite(cv::kHkeyLocalMachine, cv::kCommonSettingsKey, nullptr, 0, "ExportBorder",
                           cv::kRegWriteNumber);
  cv::WriteRegistryValue();
}

// Every test starts as if the program had just started: an empty error stack whose errors
// are shown (a test that kept them for itself, as RunStatement leaves them kept, does not
// hide the next one's boxes), no scripted answers or shown messages, no statement-level
// variables, empty user folders with the default directories read from them again and no
// template list read from an earlier test's template folder (a test that pointed the
// templates at a folder of its own does not hand its templates to the next), and the
// recording message sink (a test that sent the boxes elsewhere does not silence the next).
class CleanState : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override {
    cv::SetMessageSink(RecordMessage, nullptr);
    cv::ClearErrors();
    cv::SetErrorReportMode(1);
    cv::ClearScriptedAnswers();
    cv::FreeStatementVariables();
    FreshUserFolders();
    cv::ResetDefaultDirectories();
    cv::FreeTemplateList();
    g_shown.clear();
  }
};
}  // namespace

std::string FixturePath(const std::string &relative) {
  const char *env = std::getenv("CV_FIXTURES");
  std::string base = env && *env ? env : CV_FIXTURES_DIR;
  return base + "/" + relative;
}

const std::string &TempDir() {
  static std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cvtest-XXXXXX").string();
    char *made = ::mkdtemp(tmpl.data());
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

std::string TakeShownMessages() {
  std::string out;
  out.swap(g_shown);
  return out;
}

}  // namespace cvtest

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  cv::InstallCoreHooks();
  // The application's own control classes, as its start makes them: templates that name
  // one get it.
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrOwnControlLookup,
                 reinterpret_cast<std::intptr_t>(&cv::FindOwnControlClass));
  cv::RegisterOwnControlClasses();
  const std::string &home = cvtest::TempDir();
  cvtest::FreshUserFolders();
  cv::SetMessageSink(cvtest::RecordMessage, nullptr);
  ::testing::UnitTest::GetInstance()->listeners().Append(new cvtest::CleanState);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return rc;
}
