// The toolbar manager: pads docked by their row and slot or dropped at a point (new rows
// open above or below a pad dropped on its top or bottom quarter, else the pad joins the
// row by the half it was dropped on), undocked (an emptied row goes, the rows below move
// up and the manager shrinks), moved, kept in compact rows, and the standard pads' places
// kept in the preferences.
#include <gtest/gtest.h>

#include <string>

#include "menus/button_pads.h"
#include "app/app.h"
#include "menus_test_support.h"
#include "settings/preferences.h"
#include "menus/toolbar_manager.h"

namespace {
namespace toolbar_manager_test {

using namespace cv;
using menus_test_support::MenuStatementFixture;

class ToolbarManager : public MenuStatementFixture {
 protected:
  // A shown floating pad of n push buttons.
  static ButtonPadRecord *Pad(const std::string &title, int buttons = 2) {
    std::string text = "Create ButtonPad \"" + title + "\" As";
    for (int i = 0; i < buttons; ++i) text += " PushButton Calling " + std::to_string(101 + i);
    EXPECT_TRUE(Run(text)) << text;
    return FindButtonPadByName(title.c_str());
  }
  // The rows as titles: "A D|F".
  static std::string Rows() {
    std::string out;
    for (int r = 0; r < GetToolbarRowCount(); ++r) {
      if (r) out += "|";
      for (int s = 0; GetDockedPad(r, s); ++s) out += (s ? " " : "") + std::string(GetDockedPad(r, s)->title);
    }
    return out;
  }
  static void DropAt(ButtonPadRecord *pad, int x, int y) {
    const int point[2] = {x, y};
    DockButtonPad(pad, kDockHideFloat, point);
  }
};

TEST_F(ToolbarManager, RowHeightsOfSmallButtons) {
  EXPECT_EQ(ToolbarRowHeight(), 30);
  EXPECT_EQ(GetToolbarRowHeight(1), 30);
  EXPECT_EQ(GetToolbarRowHeight(2), 59);
  EXPECT_EQ(GetToolbarManagerHeight(), 0);
}

TEST_F(ToolbarManager, DropsOpenRowsOrJoinThemByWhereTheyLand) {
  ButtonPadRecord *a = Pad("A", 3);
  ASSERT_TRUE(Run("Alter ButtonPad \"A\" Fixed"));
  EXPECT_EQ(Rows(), "A");
  EXPECT_EQ(a->docked, 1);
  // Docked pads sit in one row of buttons: three buttons are 3 * 24 + 2 * 6 wide, plus the
  // pixel of the docked window's edge.
  EXPECT_EQ(a->dockRect[0], 0);
  EXPECT_EQ(a->dockRect[2], 1 + 3 * 24 + 12);
  EXPECT_EQ(a->dockRect[3] - a->dockRect[1], 30);
  struct Drop {
    const char *pad;
    const char *onto;   // the docked pad the point lies in
    int dx;             // from its left edge: < 0 the left quarter, > 0 right of its middle
    int dy;             // from its top
    const char *rows;
  } drops[] = {
      {"D", "A", +1, 15, "A D"},        // the middle rows, right half: after A
      {"E", "A", -1, 2, "E|A D"},       // the top quarter: a new row above
      {"F", "D", -1, 28, "E|A D|F"},    // the bottom quarter: a new row below
      {"G", "D", -1, 12, "E|A G D|F"},    // the middle rows, left half: before D
  };
  for (const Drop &d : drops) {
    ButtonPadRecord *pad = Pad(d.pad);
    const ButtonPadRecord *onto = FindButtonPadByName(d.onto);
    const int x = d.dx > 0 ? (onto->dockRect[0] + onto->dockRect[2]) / 2 + 2 : onto->dockRect[0] + 2;
    DropAt(pad, x, onto->dockRect[1] + d.dy);
    EXPECT_EQ(Rows(), d.rows) << d.pad;
    EXPECT_EQ(pad->docked, 1) << d.pad;
  }
  // Each pad starts where the one left of it ends (sharing its edge pixel); rows overlap by
  // a pixel.
  const ButtonPadRecord *g = FindButtonPadByName("G"), *d = FindButtonPadByName("D");
  EXPECT_EQ(g->dockRect[0], a->dockRect[2] - 1);
  EXPECT_EQ(d->dockRect[0], g->dockRect[2] - 1);
  EXPECT_EQ(a->dockRect[1], 29);
  EXPECT_EQ(a->toolbarRow, 1);
  EXPECT_EQ(d->toolbarSlot, 2);
  EXPECT_EQ(GetToolbarManagerHeight(), 88);
  // Undocking the only pad of the first row moves the rows up and shrinks the manager.
  ASSERT_TRUE(Run("Alter ButtonPad \"E\" Float"));
  EXPECT_EQ(Rows(), "A G D|F");
  EXPECT_EQ(FindButtonPadByName("E")->docked, 0);
  EXPECT_EQ(GetToolbarManagerHeight(), 59);
  EXPECT_EQ(a->dockRect[1], 0);
  // Moving G onto F's right half: it leaves its row and joins F's.
  ButtonPadRecord *gPad = FindButtonPadByName("G");
  const ButtonPadRecord *f = FindButtonPadByName("F");
  const int to[2] = {f->dockRect[2] - 3, f->dockRect[1] + 15};
  EXPECT_EQ(DockButtonPad(gPad, kDockMove, to), 2);
  EXPECT_EQ(Rows(), "A D|F G");
  // A pad alone in its row moved within that row stays.
  ButtonPadRecord *fPad = FindButtonPadByName("F");
  Run("Alter ButtonPad \"G\" Float");
  const int same[2] = {2, fPad->dockRect[1] + 15};
  EXPECT_EQ(DockButtonPad(fPad, kDockMove, same), 0);
  EXPECT_EQ(Rows(), "A D|F");
  // Hiding a docked pad takes it out of its row; showing it brings it back, still docked.
  ASSERT_TRUE(Run("Alter ButtonPad \"D\" Hide"));
  EXPECT_EQ(Rows(), "A|F");
  ASSERT_TRUE(Run("Alter ButtonPad \"D\" Show"));
  EXPECT_EQ(Rows(), "A D|F");
  // A destroyed pad leaves its row.
  ASSERT_TRUE(Run("Alter ButtonPad \"F\" Destroy"));
  EXPECT_EQ(Rows(), "A D");
}

TEST_F(ToolbarManager, SixRowsAtMost) {
  ButtonPadRecord *pads[8];
  for (int i = 0; i < 8; ++i) pads[i] = Pad(std::string(1, static_cast<char>('a' + i)));
  pads[0]->shown = 1;
  DockButtonPad(pads[0], kDock, nullptr);
  // Each drop on the bottom quarter of the last row opens a row below, until six exist.
  for (int i = 1; i < 8; ++i) {
    const ButtonPadRecord *last = GetDockedPad(GetToolbarRowCount() - 1, 0);
    DropAt(pads[i], last->dockRect[0] + 2, last->dockRect[1] + 28);
  }
  EXPECT_EQ(GetToolbarRowCount(), 6);
  EXPECT_EQ(Rows(), "a|b|c|d|e|h g f");
  EXPECT_EQ(GetToolbarManagerHeight(), GetToolbarRowHeight(6));
}

TEST_F(ToolbarManager, PositionsAreClampedToCompactRows) {
  ButtonPadRecord *a = Pad("A"), *b = Pad("B");
  DockButtonPad(a, kDock, nullptr);
  DockButtonPad(b, kDock, nullptr);  // no position: a row of its own at the end
  EXPECT_EQ(Rows(), "A|B");
  const struct {
    int row, slot, wantRow, wantSlot;
  } cases[] = {
      {0, 0, 0, 0}, {0, 5, 0, 1}, {1, 0, 1, 0}, {4, 3, 2, 0}, {9, 200, 2, 0}, {-3, -1, 0, 0},
  };
  for (const auto &c : cases) {
    int row = c.row, slot = c.slot;
    ClampDockPosition(&row, &slot);
    EXPECT_EQ(row, c.wantRow) << c.row << "," << c.slot;
    EXPECT_EQ(slot, c.wantSlot) << c.row << "," << c.slot;
  }
  // A toolbar position given to a docked pad takes it there (compacted).
  ASSERT_TRUE(Run("Alter ButtonPad \"B\" ToolbarPosition (0, 7)"));
  EXPECT_EQ(Rows(), "A B");
  EXPECT_EQ(Eval("ButtonPadInfo(\"B\", 4)"), "1");
  EXPECT_EQ(Eval("ButtonPadInfo(\"B\", 5)"), "0");
}

TEST_F(ToolbarManager, StandardPadPlacesComeBackFromThePreferences) {
  ASSERT_EQ(AllocPreferences(), 1);
  ASSERT_TRUE(Run("Create ButtonPad ID 1 As PushButton Calling 101 PushButton Calling 102 Title \"Main\""));
  ASSERT_TRUE(Run("Create ButtonPad ID 3 As PushButton Calling 103 Width 1 Title \"Drawing\""));
  ASSERT_TRUE(Run("Create ButtonPad ID 2 As PushButton Calling 104 Title \"Tools\""));
  ASSERT_TRUE(Run("Alter ButtonPad ID 1 Fixed"));
  ASSERT_TRUE(Run("Alter ButtonPad ID 2 Fixed"));
  ButtonPadRecord *main = FindButtonPadById(1);
  ButtonPadRecord *tools = FindButtonPadById(2);
  const int after[2] = {main->dockRect[2] - 2, main->dockRect[1] + 15};
  DockButtonPad(tools, kDockMove, after);
  ASSERT_TRUE(Run("Alter ButtonPad ID 3 Position (2, 1) Units \"in\" Hide"));
  EXPECT_EQ(Rows(), "Main Tools");
  const int drawingLeft = FindButtonPadById(3)->floatRect[0];
  SaveButtonPadPreferences();
  // Everything moved about, then the saved places applied.
  ASSERT_TRUE(Run("Alter ButtonPad ID 1 Float"));
  ASSERT_TRUE(Run("Alter ButtonPad ID 3 Show Position (0, 0) Units \"in\""));
  EXPECT_EQ(Rows(), "Tools");
  ApplyButtonPadPreferences();
  EXPECT_EQ(Rows(), "Main Tools");
  EXPECT_EQ(FindButtonPadById(1)->docked, 1);
  EXPECT_EQ(FindButtonPadById(3)->shown, 0);
  EXPECT_EQ(FindButtonPadById(3)->floatRect[0], drawingLeft);
  FreePreferences();
}

}  // namespace toolbar_manager_test
}  // namespace
