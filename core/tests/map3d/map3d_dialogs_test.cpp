// The Create 3D map (817) and Create prism map (818) dialogs answered as a batch run answers
// them: the defaults make the window the statement with roll -45 and elevation -55 makes,
// the fields given reach the window, a field out of its range makes nothing.
#include <gtest/gtest.h>

#include <string>

#include "dialog_answers.h"
#include "error_stack.h"
#include "map3d_support.h"
#include "map3d_window.h"
#include "test_support.h"
#include "window_registry.h"

namespace {
namespace map3d_dialogs_test {

class Map3DDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!map3dtest::UseTestDisplay(&why)) FAIL() << why;
    map3dtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("map3d-dialogs");
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::CloseAllAppWindows();
    map3dtest::Run("Close All");
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  int Answer(const std::string &answers, int command) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, answers);
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int ok = map3dtest::Run("Run Menu Command " + std::to_string(command));
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ForgetDialogAnswers();
    return ok;
  }
  std::string Statements() {
    std::string text;
    EXPECT_EQ(cv::Map3DWindowStatementsText(map3dtest::Front3D(), true, &text), 1);
    return text;
  }
  std::string folder_;
  int count_ = 0;
};

struct PrismCase {
  const char *what;
  const char *answers;
  bool made;
  const char *expected;   // a piece of the window's statements
};

TEST_F(Map3DDialogs, PrismDialogMakesTheWindowOfItsFields) {
  map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}, {100, 0, 50, 30, "b"}});
  const PrismCase cases[] = {
      {"the defaults: the first numeric column", "dialog 7503\nok\n", true, " 1 With v\n"},
      {"no roll and no elevation look straight down", "dialog 7503\nset 12 0\nset 11 0\nok\n", true,
       "Camera Position (75, 25, "},
      {"an elevation past 90 makes nothing", "dialog 7503\nset 12 91\nok\n", false, ""},
      {"cancelled", "dialog 7503\ncancel\n", false, ""},
  };
  for (const PrismCase &c : cases) {
    SCOPED_TRACE(c.what);
    cv::ActivateAppWindow(cv::GetTopWindowOfType(cv::kWinMap));
    Answer(c.answers, 818);
    cvtest::TakeShownMessages();
    ASSERT_EQ(map3dtest::Count3D(), c.made ? 1 : 0);
    if (c.made) {
      EXPECT_NE(Statements().find(c.expected), std::string::npos) << Statements();
      cv::CloseAppWindow(map3dtest::Front3D());
    }
  }
}

TEST_F(Map3DDialogs, Map3DDialogTakesResolutionAndScale) {
  for (const char *f : {"heights.asc", "heights.prj"})
    cvtest::WriteWhole(folder_ + "/" + f, cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grid/" + f));
  ASSERT_EQ(map3dtest::Run("Register Table \"" + folder_ + "/heights.asc\" Type \"GRID\" Into \"" + folder_ + "/heights.tab\""), 1);
  ASSERT_EQ(map3dtest::Run("Open Table \"" + folder_ + "/heights.tab\" As heights"), 1);
  ASSERT_EQ(map3dtest::Run("Map From heights"), 1);
  const PrismCase cases[] = {
      {"the defaults", "dialog 7500\nok\n", true, "Resolution (75, 75)\nScale 1\nBackground 16777215"},
      {"resolution and scale given", "dialog 7500\nset 16 3\nset 17 4\nset 18 2.5\nok\n", true, "Resolution (3, 4)\nScale 2.5\n"},
      {"a resolution of 1 makes nothing", "dialog 7500\nset 16 1\nok\n", false, ""},
  };
  for (const PrismCase &c : cases) {
    SCOPED_TRACE(c.what);
    cv::ActivateAppWindow(cv::GetTopWindowOfType(cv::kWinMap));
    Answer(c.answers, 817);
    cvtest::TakeShownMessages();
    ASSERT_EQ(map3dtest::Count3D(), c.made ? 1 : 0);
    if (c.made) {
      EXPECT_NE(Statements().find(c.expected), std::string::npos) << Statements();
      cv::CloseAppWindow(map3dtest::Front3D());
    }
  }
}

}  // namespace map3d_dialogs_test
}  // namespace
