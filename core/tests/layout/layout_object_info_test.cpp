// Get Info in a layout: with exactly one object selected the command is offered and opens
// the object's information dialog in the layout's inches; what the user changes is stored
// into the object's row as one undo step, a cancelled dialog changes nothing, and a frame
// (whose dialog is not built) says so instead of doing nothing.
#include <gtest/gtest.h>

#include <string>

#include "dialog_answers.h"
#include "error_stack.h"
#include "interpreter.h"
#include "layout_support.h"
#include "layout_window.h"
#include "menu_records.h"
#include "object_handle.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "row_fetch.h"
#include "test_support.h"

namespace {
namespace layout_object_info_test {

constexpr unsigned kMsgNotAvailable = cv::kMsgMenuCommandNotAvailable;

int Exec(const std::string &text, unsigned *error = nullptr) { return layouttest::Run(text, error); }

class LayoutObjectInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    layouttest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("layout-object-info");
    cv::ResetFwMenuState();
    ASSERT_EQ(Exec("Layout Width 8 Units \"in\" Height 6 Units \"in\""), 1);
    ASSERT_EQ(Exec("Set CoordSys Layout Units \"in\""), 1);
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::CloseAllAppWindows();
    Exec("Close All");
    cv::ResetFwMenuState();
    cv::ClearErrors();
  }
  void Refresh() {
    cv::FwObject w = layouttest::FrontLayout();
    cv::ActivateAppWindow(w);
    cv::UpdateLayoutWindowMenus(w, layouttest::FrontRecord());
  }
  // The first object's bounds in inches.
  cv::DblRect FirstRect() {
    cv::DblRect out{-1, -1, -1, -1};
    cv::RowCursor cursor;
    if (!cv::RowCursorOpen(&cursor, layouttest::FrontRecord()->table)) return out;
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    if (cv::NewObject(&handle, &o, cv::kObjPoint, 0)) {
      if (cv::RowCursorNext(&cursor, 1, o))
        out = cv::DblRect{o->mbr.x1 / 1440.0, o->mbr.y1 / 1440.0, o->mbr.x2 / 1440.0, o->mbr.y2 / 1440.0};
      cv::FreeObject(&handle);
    }
    cv::RowCursorClose(&cursor);
    return out;
  }
  int Answer(const std::string &answers) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, answers);
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int ok = Exec("Run Menu Command 207");
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ForgetDialogAnswers();
    return ok;
  }
  std::string folder_;
  int count_ = 0;
};

void ExpectRect(const cv::DblRect &r, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(r.x1, x1, 1e-3);
  EXPECT_NEAR(r.y1, y1, 1e-3);
  EXPECT_NEAR(r.x2, x2, 1e-3);
  EXPECT_NEAR(r.y2, y2, 1e-3);
}

TEST_F(LayoutObjectInfo, TheDialogChangesTheOneSelectedObjectAsOneUndoStep) {
  struct Case {
    const char *create;
    const char *answers;
    cv::DblRect after;
  };
  const Case cases[] = {
      // A new width keeps the centre.
      {"Create Rect (1, 1) (2, 2)", "dialog 3440\nset 10 3\nok\n", {0, 1, 3, 2}},
      // New bounds win.
      {"Create Rect (1, 1) (2, 2)", "dialog 3440\nset 4 0.5\nset 7 4\nok\n", {0.5, 1, 2, 4}},
      // A moved centre moves the ellipse.
      {"Create Ellipse (1, 1) (3, 2)", "dialog 3430\nset 4 4\nok\n", {3, 1, 5, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.create);
    ASSERT_EQ(Exec("Delete From " + std::string(layouttest::FrontRecord()->table->name)), 1);
    ASSERT_EQ(Exec(c.create), 1);
    const cv::DblRect before = FirstRect();
    ASSERT_EQ(Exec("Run Menu Command 303"), 1);
    Refresh();
    EXPECT_EQ(cv::IsMenuCommandShownEnabled(207), 1);
    ASSERT_EQ(Answer(c.answers), 1);
    ExpectRect(FirstRect(), c.after.x1, c.after.y1, c.after.x2, c.after.y2);
    ASSERT_EQ(Exec("Run Menu Command 201"), 1);
    ExpectRect(FirstRect(), before.x1, before.y1, before.x2, before.y2);
  }
}

TEST_F(LayoutObjectInfo, CancelledOrUnchangedLeavesTheObjectAndTwoSelectedGreyTheCommand) {
  ASSERT_EQ(Exec("Create Rect (1, 1) (2, 2)"), 1);
  ASSERT_EQ(Exec("Run Menu Command 303"), 1);
  ASSERT_EQ(Answer("dialog 3440\nset 10 3\ncancel\n"), 1);
  ExpectRect(FirstRect(), 1, 1, 2, 2);
  ASSERT_EQ(Answer("dialog 3440\nok\n"), 1);
  ExpectRect(FirstRect(), 1, 1, 2, 2);

  ASSERT_EQ(Exec("Create Rect (3, 3) (4, 4)"), 1);
  ASSERT_EQ(Exec("Run Menu Command 303"), 1);
  Refresh();
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(207), 0);
}

// A frame's dialog is not built: the command says so and fails.
TEST_F(LayoutObjectInfo, AFrameSaysItsDialogIsNotAvailableYet) {
  ASSERT_EQ(Exec("Create Frame (1, 1) (3, 2) Title \"nothing\""), 1);
  ASSERT_EQ(Exec("Run Menu Command 303"), 1);
  Refresh();
  unsigned error = 0;
  EXPECT_EQ(Exec("Run Menu Command 207", &error), 0);
  EXPECT_EQ(error, kMsgNotAvailable);
  ExpectRect(FirstRect(), 1, 1, 3, 2);
}

}  // namespace layout_object_info_test
}  // namespace
