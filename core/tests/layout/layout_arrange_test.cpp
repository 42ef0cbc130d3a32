// The layout's display options dialog and what it sets, the depth of the selected objects
// (front, back), their drop shadows as drawn and as a workspace keeps them, and the
// prompt before a changed layout closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "layout_support.h"
#include "windows/layout/layout_window.h"
#include "object_handle.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "settings/preferences.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace {
namespace layout_arrange_test {

using layouttest::RunStatement;

struct Shape {
  cv::DblRect rect;   // inches
  int type = 0;
  int penPattern = 0, brushPattern = 0;
  std::uint32_t penColour = 0, brushColour = 0;
  bool selected = false;
};

class LayoutArrange : public ::testing::Test {
 protected:
  void SetUp() override {
    layouttest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("layout-arrange");
    // The close prompt reads the layout's close warning from the preferences.
    if (!cv::GetPreferenceRecord()) ownPreferences_ = cv::AllocPreferences() != 0;
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    unsigned char on[2] = {1, 0};
    cv::SetPreference(on, cv::kPrefLayout, 6, 2);
    cv::CloseAllAppWindows();
    RunStatement("Close All");
    cv::ClearErrors();
    cvtest::TakeShownMessages();
    if (ownPreferences_) cv::FreePreferences();
  }
  // A layout with a filled rectangle, a hollow one and a line, in that order.
  void MakeLayout() {
    ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
    layout_ = layouttest::FrontLayout();
    table_ = layouttest::EvalTextQuiet("WindowInfo(FrontWindow(), 10)");
    ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Create Rect (1, 1) (2, 2) Pen (1, 2, 255) Brush (2, 65280, 16777215)"), 1);
    ASSERT_EQ(RunStatement("Create Rect (3, 1) (4, 2) Pen (2, 2, 16711680) Brush (1, 0, 16777215)"), 1);
    ASSERT_EQ(RunStatement("Create Line (1, 3) (4, 3) Pen (3, 2, 255)"), 1);
  }
  void SelectRows(const std::string &where) {
    ASSERT_EQ(RunStatement("Select Obj From " + table_ + " Where " + where), 1);
    cv::ActivateAppWindow(layout_);
    cv::MakeWindowFront(layout_);
  }
  std::vector<Shape> Shapes() {
    std::vector<Shape> out;
    cv::TableRecord *t = cv::GetLayoutTable(layout_);
    cv::RowCursor cursor;
    if (!cv::RowCursorOpen(&cursor, t)) return out;
    cv::ObjectHandle handle = nullptr;
    cv::ObjectRecord *o = nullptr;
    if (cv::NewObject(&handle, &o, cv::kObjPoint, 0)) {
      while (cv::RowCursorNext(&cursor, 1, o)) {
        Shape s;
        s.rect = cv::DblRect{o->mbr.x1 / 1440.0, o->mbr.y1 / 1440.0, o->mbr.x2 / 1440.0, o->mbr.y2 / 1440.0};
        s.type = o->type;
        s.penPattern = o->pen.pattern;
        s.penColour = o->pen.color;
        s.brushPattern = o->brush.pattern;
        s.brushColour = o->brush.foreColor;
        s.selected = cv::IsRowSelected(t, static_cast<std::int32_t>(o->rowId)) != 0;
        out.push_back(s);
      }
      cv::FreeObject(&handle);
    }
    cv::RowCursorClose(&cursor);
    return out;
  }
  int Answer(const std::string &answers, int command) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, answers);
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int ok = RunStatement("Run Menu Command " + std::to_string(command));
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ForgetDialogAnswers();
    return ok;
  }
  // The user closes the window (its close box): the close event alone.
  void UserCloses(cv::FwObject w) {
    cv::WindowEvent e{};
    e.code = cv::kEvClose;
    cv::DispatchWindowEvent(w, &e);
  }
  std::string folder_, table_;
  cv::FwObject layout_ = 0;
  int count_ = 0;
  bool ownPreferences_ = false;
};

// ---- Display options -----------------------------------------------------------------------

TEST_F(LayoutArrange, OptionsDialogSetsWhatItsAnswersSay) {
  MakeLayout();
  cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(RunStatement("Set Layout Ruler On Pagebreaks On Frame Contents Active"), 1);
  const std::int32_t pageWidth = l->page.pageWidth, printable = l->page.printableWidth;
  const std::int32_t pageHeight = l->page.pageHeight, printableH = l->page.printableHeight;
  ASSERT_EQ(Answer("dialog 1551\nset 6 on\nset 7 off\nset 8 off\nset 17 off\nset 9 2\nset 11 3\n"
                   "set 23 on\nset 20 50\nok\n", 901), 1) << cvtest::TakeShownMessages();
  l = cv::GetLayoutRecord(layout_);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->frameContents, cv::kFrameContentsOn);
  EXPECT_EQ(l->ruler, 0);
  EXPECT_EQ(l->pageBreaks, 0);
  EXPECT_EQ(l->autoscroll, 0);
  EXPECT_EQ(l->pagesAcross, 2);
  EXPECT_EQ(l->pagesDown, 3);
  EXPECT_EQ(l->width, pageWidth + printable);
  EXPECT_EQ(l->height, pageHeight + 2 * printableH);
  // 50 % translucent: 255 - 127.5, truncated.
  EXPECT_EQ(l->objectsAlpha, 127);
  EXPECT_EQ(cv::GetEnhancedRendering(layout_), 1);
  // The settings a program could make were made by statements: a workspace says so.
  std::string text;
  ASSERT_EQ(cv::ComposeWorkspaceText((folder_ + "/o.wor").c_str(), &text), 1);
  EXPECT_NE(text.find("Set Layout Window workspaceLayoutWindow Extents (2, 3) Ruler Off Pagebreaks Off Frame Contents On"), std::string::npos) << text;
  EXPECT_NE(text.find("Objects Alpha 127"), std::string::npos) << text;
}

TEST_F(LayoutArrange, OptionsDialogCancelledOrRefusedChangesNothing) {
  MakeLayout();
  ASSERT_EQ(RunStatement("Set Layout Ruler On Pagebreaks On Frame Contents Active Extents (1, 1)"), 1);
  struct Case {
    const char *what, *answers;
  };
  const Case cases[] = {
      {"cancel", "dialog 1551\nset 7 off\nset 9 4\ncancel\n"},
      // No page count below one: the dialog stays open and nobody closes it.
      {"no pages", "dialog 1551\nset 7 off\nset 9 0\nok\n"},
      // Nor more pages than 3600 inches hold.
      {"too many pages", "dialog 1551\nset 11 9999\nok\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Answer(c.answers, 901);
    cv::ClearErrors();
    cvtest::TakeShownMessages();
    const cv::LayoutRecord *l = cv::GetLayoutRecord(layout_);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->ruler, 1);
    EXPECT_EQ(l->pagesAcross, 1);
    EXPECT_EQ(l->pagesDown, 1);
    EXPECT_EQ(l->objectsAlpha, 255);
  }
}

// ---- Front and back ------------------------------------------------------------------------

TEST_F(LayoutArrange, FrontAndBackMoveTheSelectedObjectsAndKeepTheirOrder) {
  MakeLayout();
  // Names by the left edge and type: filled (1), hollow (3), line (1 but a line).
  auto order = [&] {
    std::string s;
    for (const Shape &x : Shapes()) {
      s += x.type == cv::kObjLine ? 'L' : x.brushPattern == 1 ? 'H' : 'F';
      if (x.selected) s += '*';
    }
    return s;
  };
  ASSERT_EQ(order(), "FHL");
  // Nothing selected: refused, nothing moves.
  cv::ClearSelection();
  EXPECT_EQ(RunStatement("Run Menu Command 907"), 0);
  cv::ClearErrors();
  EXPECT_EQ(order(), "FHL");
  SelectRows("RowID <> 2");
  ASSERT_EQ(order(), "F*HL*");
  ASSERT_EQ(RunStatement("Run Menu Command 906"), 1);   // to the front: after the hollow rectangle
  EXPECT_EQ(order(), "HF*L*");
  ASSERT_EQ(RunStatement("Run Menu Command 907"), 1);   // to the back, still in their order
  EXPECT_EQ(order(), "F*L*H");
  // Bringing to the front what already is there changes nothing.
  SelectRows("RowID = 3");
  ASSERT_EQ(RunStatement("Run Menu Command 906"), 1);
  EXPECT_EQ(order(), "FLH*");
  EXPECT_EQ(cv::GetLayoutRecord(layout_)->modified, 1);
}

// ---- Align ------------------------------------------------------------------------------------

// A text aligned with a rectangle lines up by its letters as drawn, not by the wider box
// it was created in: right-aligned, its last letter ends at the rectangle's right edge;
// centred, its letters stand about the rectangle's middle.
TEST_F(LayoutArrange, AlignedTextLinesUpByItsDrawnLetters) {
  struct Case {
    int item;          // horizontal action: 2 centre, 3 right
    double right;    // where the letters must end (inches; below 0: centred about 3)
  };
  for (const Case c : {Case{3, 5.0}, Case{2, -1}}) {
    SCOPED_TRACE(c.item);
    ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
    layout_ = layouttest::FrontLayout();
    table_ = layouttest::EvalTextQuiet("WindowInfo(FrontWindow(), 10)");
    ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Create Rect (1, 1) (5, 2) Pen (1, 2, 255) Brush (1, 0, 16777215)"), 1);
    ASSERT_EQ(RunStatement("Create Text \"Hello\" (1, 3) (4, 3.5) Font (\"Arial\", 0, 24, 0)"), 1);
    SelectRows("RowID > 0");
    ASSERT_EQ(Answer("dialog 1590\nitem 4 " + std::to_string(c.item) + "\nok\n", 908), 1);
    // The letters' extent on a picture of the text's band, at 100 pixels to the inch.
    cv::FwObject image = layouttest::DrawLayoutImage(layout_, 0, 0, 6, 5, 600, 500);
    ASSERT_NE(image, 0);
    int first = -1, last = -1;
    for (int x = 0; x < 600; ++x)
      for (int y = 295; y < 355; ++y)
        if ((cv::GetDrawPixel(image, x, y) & 0xFFFFFF) == 0) {
          if (first < 0) first = x;
          last = x;
        }
    cv::DestroyDrawTarget(image);
    ASSERT_GE(first, 0);
    if (c.right > 0) {
      EXPECT_NEAR(last / 100.0, c.right, 0.1);
    } else {
      EXPECT_NEAR((first + last) / 200.0, 3.0, 0.1);
    }
    cv::CloseAllAppWindows();
    RunStatement("Close All");
  }
}

// Undo after Align puts back every object it moved and keeps every object there was, also
// when the first of the selection already stood at the edge the others went to.
TEST_F(LayoutArrange, UndoAfterAlignPutsEveryObjectBack) {
  MakeLayout();
  const std::vector<Shape> before = Shapes();
  ASSERT_EQ(before.size(), 3u);
  SelectRows("RowID > 0");
  ASSERT_EQ(Answer("dialog 1590\nitem 4 1\nok\n", 908), 1);   // left: all to the first's edge
  for (const Shape &s : Shapes()) EXPECT_NEAR(s.rect.x1, 1.0, 1e-9);
  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  const std::vector<Shape> after = Shapes();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_NEAR(after[i].rect.x1, before[i].rect.x1, 1e-9) << i;
    EXPECT_NEAR(after[i].rect.y1, before[i].rect.y1, 1e-9) << i;
    EXPECT_EQ(after[i].type, before[i].type) << i;
  }
}

// ---- Drop shadows ----------------------------------------------------------------------------

TEST_F(LayoutArrange, DropShadowsFallBehindTheirObjectsStyledByKind) {
  MakeLayout();
  SelectRows("RowID > 0");
  ASSERT_EQ(Answer("dialog 1580\nset 4 0.25\nset 5 0.5\nok\n", 909), 1) << cvtest::TakeShownMessages();
  const std::vector<Shape> s = Shapes();
  ASSERT_EQ(s.size(), 6u);
  struct Expect {
    int type;
    cv::DblRect rect;
    int penPattern, brushPattern;
    std::uint32_t penColour, brushColour;
    bool selected;
  };
  const Expect expect[] = {
      // A filled rectangle's shadow: filled black, no border.
      {cv::kObjRect, {1.25, 1.5, 2.25, 2.5}, 1, 2, 0, 0x000000, false},
      {cv::kObjRect, {1, 1, 2, 2}, 2, 2, 255, 65280, true},
      // A hollow one's: its outline in a black one-pixel pen, still hollow.
      {cv::kObjRect, {3.25, 1.5, 4.25, 2.5}, 2, 1, 0, 0, false},
      {cv::kObjRect, {3, 1, 4, 2}, 2, 1, 16711680, 0, true},
      {cv::kObjLine, {1.25, 3.5, 4.25, 3.5}, 2, -1, 0, 0, false},
      {cv::kObjLine, {1, 3, 4, 3}, 2, -1, 255, 0, true},
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s[i].type, expect[i].type);
    EXPECT_NEAR(s[i].rect.x1, expect[i].rect.x1, 1e-3);
    EXPECT_NEAR(s[i].rect.y1, expect[i].rect.y1, 1e-3);
    EXPECT_NEAR(s[i].rect.x2, expect[i].rect.x2, 1e-3);
    EXPECT_NEAR(s[i].rect.y2, expect[i].rect.y2, 1e-3);
    EXPECT_EQ(s[i].penPattern, expect[i].penPattern);
    EXPECT_EQ(s[i].penColour, expect[i].penColour);
    if (expect[i].brushPattern >= 0) {
      EXPECT_EQ(s[i].brushPattern, expect[i].brushPattern);
      if (expect[i].brushPattern == 2) {
        EXPECT_EQ(s[i].brushColour, expect[i].brushColour);
      }
    }
    EXPECT_EQ(s[i].selected, expect[i].selected);
  }
  // Drawn: the shadow shows black below the filled rectangle's lower edge and is covered
  // by the rectangle itself (green) where they overlap.
  cv::FwObject image = layouttest::DrawLayoutImage(layout_, 0, 0, 5, 5, 500, 500);
  ASSERT_NE(image, 0);
  EXPECT_EQ(cv::GetDrawPixel(image, 200, 240) & 0xFFFFFF, 0x000000u);   // (2.0, 2.4) in
  EXPECT_EQ(cv::GetDrawPixel(image, 150, 180) & 0xFFFFFF, 0x00FF00u);   // (1.5, 1.8)
  // The hollow rectangle's shadow leaves its inside white.
  EXPECT_EQ(cv::GetDrawPixel(image, 360, 180) & 0xFFFFFF, 0xFFFFFFu);
  cv::DestroyDrawTarget(image);
}

// The shadow of a text in a box is that box as drawn, moved by the offsets: it shows below
// and right of the text's box and no further than its letters, not along the wider box the
// text was made in.
TEST_F(LayoutArrange, ABoxedTextCastsTheShadowOfItsDrawnBox) {
  ASSERT_EQ(RunStatement("Layout Width 6 Units \"in\" Height 5 Units \"in\""), 1);
  layout_ = layouttest::FrontLayout();
  table_ = layouttest::EvalTextQuiet("WindowInfo(FrontWindow(), 10)");
  ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
  // Black letters on a yellow box.
  ASSERT_EQ(RunStatement("Create Text \"Hello\" (1, 3) (4, 3.5) Font (\"Arial\", 0, 24, 0, 16776960)"), 1);
  SelectRows("RowID > 0");
  ASSERT_EQ(Answer("dialog 1580\nset 4 0.1\nset 5 0.1\nok\n", 909), 1) << cvtest::TakeShownMessages();
  cv::FwObject image = layouttest::DrawLayoutImage(layout_, 0, 0, 6, 5, 600, 500);
  ASSERT_NE(image, 0);
  int yellowRight = -1, blackRight = -1;
  for (int y = 280; y < 380; ++y)
    for (int x = 0; x < 600; ++x) {
      const std::uint32_t p = cv::GetDrawPixel(image, x, y) & 0xFFFFFF;
      if (p == 0xFFFF00) yellowRight = std::max(yellowRight, x);
      if (p == 0x000000) blackRight = std::max(blackRight, x);
    }
  cv::DestroyDrawTarget(image);
  ASSERT_GT(yellowRight, 100);
  // The shadow ends a tenth of an inch (10 pixels) right of the box, give or take a few.
  EXPECT_NEAR(blackRight, yellowRight + 10, 4);
}

TEST_F(LayoutArrange, DropShadowOffsetsOutOfRangeCastNoShadow) {
  MakeLayout();
  SelectRows("RowID = 1");
  for (const char *answers : {"dialog 1580\nset 4 6\nok\n", "dialog 1580\nset 5 -1\nok\n", "dialog 1580\ncancel\n"}) {
    SCOPED_TRACE(answers);
    Answer(answers, 909);
    cv::ClearErrors();
    cvtest::TakeShownMessages();
    EXPECT_EQ(Shapes().size(), 3u);
  }
}

TEST_F(LayoutArrange, AWorkspaceKeepsShadowsAndDepthInTheirOrder) {
  MakeLayout();
  SelectRows("RowID = 1");
  ASSERT_EQ(Answer("dialog 1580\nset 4 0.1\nset 5 0.1\nok\n", 909), 1);
  SelectRows("RowID = 4");
  ASSERT_EQ(RunStatement("Run Menu Command 907"), 1);   // the line to the back
  const std::vector<Shape> before = Shapes();
  ASSERT_EQ(before.size(), 4u);
  const std::string wor = folder_ + "/shadows.wor";
  ASSERT_EQ(RunStatement("Save Workspace As \"" + wor + "\""), 1);
  ASSERT_EQ(RunStatement("Close Window " + std::to_string(static_cast<long>(layout_))), 1);
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Run Application \"" + wor + "\"", &error), 1) << error << " " << cvtest::TakeShownMessages() << cvtest::ReadWhole(wor);
  layout_ = layouttest::FrontLayout();
  ASSERT_NE(layout_, 0);
  cv::ClearSelection();
  const std::vector<Shape> after = Shapes();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].type, before[i].type);
    EXPECT_NEAR(after[i].rect.x1, before[i].rect.x1, 1e-3);
    EXPECT_NEAR(after[i].rect.y1, before[i].rect.y1, 1e-3);
    EXPECT_EQ(after[i].penPattern, before[i].penPattern);
    EXPECT_EQ(after[i].brushPattern, before[i].brushPattern);
  }
  EXPECT_EQ(after[0].type, cv::kObjLine);
}

// ---- Closing a changed layout ------------------------------------------------------------------

TEST_F(LayoutArrange, ClosingAChangedLayoutAsksAndCancelKeepsIt) {
  MakeLayout();
  ASSERT_EQ(cv::GetLayoutRecord(layout_)->modified, 1);
  const std::string path = folder_ + "/close.txt";
  // Cancel: the layout stays with its objects.
  cvtest::WriteWhole(path, "dialog 3622\ncancel\n");
  ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  UserCloses(layout_);
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  cv::ForgetDialogAnswers();
  ASSERT_TRUE(cv::IsWindowInList(layout_));
  EXPECT_EQ(Shapes().size(), 3u);
  // Continue: it goes.
  cvtest::WriteWhole(path, "dialog 3622\npress 4\n");
  ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  UserCloses(layout_);
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  cv::ForgetDialogAnswers();
  EXPECT_FALSE(cv::IsWindowInList(layout_));
  EXPECT_EQ(layouttest::CountLayouts(), 0);
}

TEST_F(LayoutArrange, ClosingWithoutAPromptWhenNothingIsAtRisk) {
  struct Case {
    const char *what;
    int how;   // 0 the user's close, 1 Close Window, 2 Close Window Interactive
    bool saved, warningOn;
  };
  const Case cases[] = {
      {"kept by a workspace", 0, true, true},
      {"warning off", 0, false, false},
      {"Close Window never asks", 1, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MakeLayout();
    unsigned char warn[2] = {static_cast<unsigned char>(c.warningOn ? 1 : 0), 0};
    cv::SetPreference(warn, cv::kPrefLayout, 6, 2);
    if (c.saved) {
      ASSERT_EQ(cv::WriteWorkspace((folder_ + "/k.wor").c_str()), 1);
    }
    // No answers: a prompt would be cancelled and keep the layout.
    if (c.how == 0) UserCloses(layout_);
    else ASSERT_EQ(RunStatement("Close Window " + std::to_string(static_cast<long>(layout_))), 1);
    EXPECT_FALSE(cv::IsWindowInList(layout_));
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  // Close Window Interactive asks once, and Cancel keeps the layout.
  MakeLayout();
  unsigned char on[2] = {1, 0};
  cv::SetPreference(on, cv::kPrefLayout, 6, 2);
  const std::string path = folder_ + "/interactive.txt";
  cvtest::WriteWhole(path, "dialog 3622\ncancel\n");
  ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  ASSERT_EQ(RunStatement("Close Window " + std::to_string(static_cast<long>(layout_)) + " Interactive"), 1);
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  cv::ForgetDialogAnswers();
  EXPECT_TRUE(cv::IsWindowInList(layout_));
  cvtest::WriteWhole(path, "dialog 3622\npress 4\n");
  ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  ASSERT_EQ(RunStatement("Close Window " + std::to_string(static_cast<long>(layout_)) + " Interactive"), 1);
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  cv::ForgetDialogAnswers();
  EXPECT_FALSE(cv::IsWindowInList(layout_));
}

}  // namespace layout_arrange_test
}  // namespace
