// The folder browser and the colour dialog on the desktop (Qt's offscreen platform): the
// display's own choosers, answered as a user answers them, give their callers what the
// toolkit's dialogs give; with answers waiting the toolkit's dialogs take them, never shown.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/controls/colour_palette.h"
#include "desktop_support.h"
#include "dialogs/file_dialogs.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"

namespace {
namespace desktop_choosers_test {

using namespace desktoptest;

TEST(DesktopChoosers, TheFolderChooserGivesTheFolderOrLeavesThePathAlone) {
  const std::string dir = cvtest::FreshFolder("desktop_folder_chooser");
  const std::string inner = dir + "/Inner Folder";
  std::filesystem::create_directories(inner);
  struct Case {
    std::string answer;  // "": Cancel
    int result;
    std::string path;    // the buffer afterwards
  };
  const Case cases[] = {
      {inner, 1, inner + "/"},
      {dir + "/", 1, dir + "/"},
      {"", 0, "/start/as/given/"},
  };
  std::vector<std::string> faults;
  const int rc = RunOnDesktop("", [&] {
    for (const Case &c : cases) {
      char path[4096] = "/start/as/given/";
      ASSERT_EQ(Display()->trigger(c.answer.empty() ? "answer" : ("answer " + c.answer).c_str()), 1);
      const int result = cv::BrowseForFolder(path, sizeof path);
      if (result != c.result || path != c.path)
        faults.push_back("answer \"" + c.answer + "\": " + std::to_string(result) + " " + path);
    }
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(DesktopChoosers, TheColourChooserGivesTheColourPicked) {
  struct Case {
    const char *answer;
    int result;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {"answer #12ab34", 1, 0x12AB34},
      {"answer #ffffff", 1, 0xFFFFFF},
      {"answer", 0, 0x00FF00},  // cancelled: the colour as it was
  };
  std::vector<std::string> faults;
  std::uint32_t scripted = 0;
  int scriptedResult = -1;
  const int rc = RunOnDesktop("", [&] {
    for (const Case &c : cases) {
      std::uint32_t colour = 0x00FF00;
      ASSERT_EQ(Display()->trigger(c.answer), 1);
      const int result = cv::RunColourDialog(&colour);
      if (result != c.result || colour != c.colour)
        faults.push_back(std::string(c.answer) + ": " + std::to_string(result) + " " + std::to_string(colour));
    }
    // A script waiting for the dialog is worked by the toolkit's colour dialog, as in a
    // batch run: its red, green and blue fields.
    cv::PushScriptedDialog({cv::kColourDialogId,
                            {cv::FwType(4, "1"), cv::FwType(5, "2"), cv::FwType(6, "3"), cv::FwPress(1)}});
    scripted = 0xFFFFFF;
    scriptedResult = cv::RunColourDialog(&scripted);
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  EXPECT_EQ(scriptedResult, 1);
  EXPECT_EQ(scripted, 0x010203u);
}

}  // namespace desktop_choosers_test
}  // namespace
