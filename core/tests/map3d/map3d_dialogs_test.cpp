// The Create 3D map (817) and Create prism map (818) dialogs answered as a batch run answers
// them: the defaults make the window the statement with roll -45 and elevation -55 makes,
// the fields given reach the window, a field out of its range makes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "map3d_support.h"
#include "windows/map3d/map3d_window.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace map3d_dialogs_test {

// Answers the dialogs of menu commands 817, 818, 2102 and 2107 from script files and compares the
// 3D window's own statements, or its camera, with the answers given. Each test builds one map and
// runs its table of cases against it: Answer writes a script, loads it and runs the command, and
// Statements then reads the front 3D window back as text. Loaded answers, open windows, tables,
// errors and shown messages live outside the fixture, so TearDown clears them before the next
// test. Windows are closed before the tables they draw.
class Map3DDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // FAIL returns from SetUp, so without a display nothing below is prepared; googletest then
    // skips the test body but still runs TearDown.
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
    // The counter gives each script a file of its own within the test's folder.
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, answers);
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int ok = map3dtest::Run("Run Menu Command " + std::to_string(command));
    // Leftover answers mean a dialog was not opened or closed sooner than the script expected,
    // which the window's state alone might not show. They are forgotten afterwards so that they
    // can't reach the next case.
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

// A colour button's dialog takes the answer after its own dialog's (which goes on after it).
struct PrismCase {
  const char *what;
  const char *answers;
  bool made;
  const char *expected;   // a piece of the window's statements
};

TEST_F(Map3DDialogs, PrismDialogMakesTheWindowOfItsFields) {
  // Two squares of side 50 with v 10 and 30. Together they span x 0 to 150 and y 0 to 50, so their
  // middle is (75, 25), the camera position expected when looking straight down.
  map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}, {100, 0, 50, 30, "b"}});
  // In the colour dialog 1750, fields 4, 5 and 6 are red, green and blue: 0, 0, 255 gives 0 *
  // 65536 + 0 * 256 + 255, hence Background 255.
  const PrismCase cases[] = {
      {"the defaults: the first numeric column", "dialog 7503\nok\n", true, " 1 With v\n"},
      {"a background chosen", "dialog 7503\npress 21\nok\ndialog 1750\nset 4 0\nset 5 0\nset 6 255\nok\n", true,
       "\nBackground 255\n"},
      {"no roll and no elevation look straight down", "dialog 7503\nset 12 0\nset 11 0\nok\n", true,
       "Camera Position (75, 25, "},
      {"an elevation past 90 makes nothing", "dialog 7503\nset 12 91\nok\n", false, ""},
      {"cancelled", "dialog 7503\ncancel\n", false, ""},
  };
  for (const PrismCase &c : cases) {
    SCOPED_TRACE(c.what);
    cv::ActivateAppWindow(cv::GetTopWindowOfType(cv::kWinMap));
    // The result is dropped because refused and cancelled cases are judged by the number of 3D
    // windows instead.
    Answer(c.answers, 818);
    cvtest::TakeShownMessages();
    ASSERT_EQ(map3dtest::Count3D(), c.made ? 1 : 0);
    if (c.made) {
      EXPECT_NE(Statements().find(c.expected), std::string::npos) << Statements();
      // The count above is absolute, so a window left open would make the next case see one too
      // many.
      cv::CloseAppWindow(map3dtest::Front3D());
    }
  }
}

TEST_F(Map3DDialogs, Map3DDialogTakesResolutionAndScale) {
  // The grid and its projection file are copied so that the .tab registered beside them lands in
  // the test's folder and not in the source tree.
  for (const char *f : {"heights.asc", "heights.prj"})
    cvtest::WriteWhole(folder_ + "/" + f, cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/grid/" + f));
  ASSERT_EQ(map3dtest::Run("Register Table \"" + folder_ + "/heights.asc\" Type \"GRID\" Into \"" + folder_ + "/heights.tab\""), 1);
  ASSERT_EQ(map3dtest::Run("Open Table \"" + folder_ + "/heights.tab\" As heights"), 1);
  ASSERT_EQ(map3dtest::Run("Map From heights"), 1);
  // Fields 16 and 17 are the resolution in x and y, and 18 is the scale. The expected piece may
  // span several lines, so it also fixes the order of the clauses.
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

namespace {
namespace map3d_dialogs_test {

struct WindowDialogCase {
  const char *what;
  int command;
  const char *answers;
  const char *expected;   // a piece of the window's statements afterwards ("" none)
};

TEST_F(Map3DDialogs, PropertiesAndViewDialogsChangeTheWindow) {
  map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}, {100, 0, 50, 30, "b"}});
  // The camera is given outright, so the starting distance is known: 525 back and 300 up from the
  // focal point, about 604.7.
  ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v Camera Position (75, -500, 300) "
                           "FocalPoint (75, 25, 0) Orientation (0, 0, 1, 0, 0, 0, 0, 0)"),
            1)
      << map3dtest::LastErrorText();
  cv::FwObject w = map3dtest::Front3D();
  double p0[3], f0[3], u0[3];
  ASSERT_EQ(cv::GetMap3DCamera(w, p0, f0, u0), 1);
  const double d0 = std::sqrt((p0[0] - f0[0]) * (p0[0] - f0[0]) + (p0[1] - f0[1]) * (p0[1] - f0[1]) +
                              (p0[2] - f0[2]) * (p0[2] - f0[2]));
  // The cases share one window and their order matters: the refused scale of -1 must leave the
  // Scale 4 set by the first case. The light's red of 255 is 255 * 65536 = 16711680.
  const WindowDialogCase cases[] = {
      {"the scale", 2102, "dialog 7504\nset 18 4\nok\n", "\nScale 4\n"},
      {"the light's colour", 2102, "dialog 7504\npress 20\nok\ndialog 1750\nset 4 255\nset 5 0\nset 6 0\nok\n",
       "Color 16711680\n"},
      {"a scale below 0 changes nothing", 2102, "dialog 7504\nset 18 -1\nok\n", "\nScale 4\n"},
      {"cancelled", 2107, "dialog 7502\npress 48\ncancel\n", ""},
      {"zoomed in twice", 2107, "dialog 7502\npress 48\npress 48\nok\n", ""},
  };
  for (const WindowDialogCase &c : cases) {
    SCOPED_TRACE(c.what);
    cv::ActivateAppWindow(w);
    Answer(c.answers, c.command);
    cvtest::TakeShownMessages();
    // The two view cases change no clause named here; the camera distance after the loop judges
    // them both.
    if (c.expected[0]) { EXPECT_NE(Statements().find(c.expected), std::string::npos) << Statements(); }
  }
  // Only the accepted view moved the camera: two steps of 1.2 closer.
  double p1[3], f1[3], u1[3];
  ASSERT_EQ(cv::GetMap3DCamera(w, p1, f1, u1), 1);
  const double d1 = std::sqrt((p1[0] - f1[0]) * (p1[0] - f1[0]) + (p1[1] - f1[1]) * (p1[1] - f1[1]) +
                              (p1[2] - f1[2]) * (p1[2] - f1[2]));
  // Two presses of 1.2 give 1.44, so about 604.7 becomes 419.9. Had the cancelled press counted
  // too, the divisor would be 1.728.
  EXPECT_NEAR(d1, d0 / 1.44, 1e-6 * d0);
}

}  // namespace map3d_dialogs_test
}  // namespace
