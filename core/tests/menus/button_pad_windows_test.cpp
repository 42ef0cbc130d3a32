// The ButtonPads' windows: made, shown, titled and closed with their pads and following
// their records; a floating pad sized by dragging its border (scripted Size command, mouse
// moves and release, or the sizing message with a proposed rectangle), snapping to whole
// buttons from each edge and corner, down to the smallest pad, with and without
// separators; clicks on the buttons; and the buttons painted in their looks, compared
// with the reference pictures of the button looks.
//
// The expected rectangles are worked out by hand from the small button sizes (buttons
// 24 x 22, separators 5, side margin 6, top margin 4, gap 3 above a row a separator
// breaks): a row of n buttons is 12 + 24n wide, r rows of buttons 8 + 22r high.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "menus/button_images.h"
#include "menus/button_pad_windows.h"
#include "menus/button_pads.h"
#include "dialogs/dialog_drawing.h"
#include "foundation/error_stack.h"
#include "menus_test_support.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "settings/preferences.h"
#include "language/statements/statement_files.h"
#include "windows/tool_windows/status_bar.h"
#include "test_support.h"
#include "menus/toolbar_manager.h"
#include "dialogs/tooltip_window.h"
#include "windows/registry/window_registry.h"

namespace {
namespace button_pad_windows_test {

using namespace cv;

std::vector<long> g_sent;
int RecordSent(long id) {
  g_sent.push_back(id);
  return 1;
}

constexpr int kLeft = 100, kTop = 200;

std::intptr_t Point(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}

// A point given in the pad's parent's pixels, as the pad's mouse messages carry it: in the
// pad's client pixels.
std::intptr_t ClientPoint(FwObject window, int x, int y) {
  int r[4] = {0, 0, 0, 0};
  GetWinOuterRect(window, r);
  return Point(x - r[0], y - r[1]);
}

struct Box {
  int left, top, right, bottom;
  bool operator==(const Box &o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};
std::ostream &operator<<(std::ostream &os, const Box &b) {
  return os << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}
Box BoxOf(const int r[4]) { return Box{r[0], r[1], r[2], r[3]}; }
Box WindowBox(FwObject w) {
  int r[4] = {};
  GetWinOuterRect(w, r);
  return BoxOf(r);
}

// The buttons' top-left corners, separators left out, as "x,y x,y ...".
std::string Corners(const ButtonPadRecord *pad) {
  std::string out;
  for (const PadButtonRecord &b : pad->buttons)
    if (b.kind != kPadSeparator) out += std::to_string(b.rect[0]) + "," + std::to_string(b.rect[1]) + " ";
  return out;
}

class ButtonPadWindows : public menus_test_support::MenuStatementFixture {
 protected:
  void SetUp() override {
    FreeButtonPads();
    FreeMenus();
    ResetFwMenuState();
    ClearErrors();
    g_sent.clear();
    InstallButtonPadWindows();
  }
  void TearDown() override {
    CancelPadSizing();
    MenuStatementFixture::TearDown();
  }
  // A floating pad shown at (kLeft, kTop), its buttons `width` to a row.
  static ButtonPadRecord *MakePad(const std::string &title, const std::string &buttons, int width) {
    EXPECT_TRUE(Run("Create ButtonPad \"" + title + "\" As " + buttons + " Width " + std::to_string(width) + " Show"))
        << title;
    EXPECT_TRUE(SetButtonPadWidth(title.c_str(), kNoPadId, width, kLeft, kTop, -1, -1));
    return FindButtonPadByName(title.c_str());
  }
  static void Click(FwObject window, int x, int y, std::uint32_t button = 0) {
    WindowEvent down{};
    down.code = kEvMouseDown;
    down.button = button;
    down.position = static_cast<std::uint32_t>(Point(x, y));
    DispatchWindowEvent(window, &down);
    WindowEvent up = down;
    up.code = kEvMouseUp;
    DispatchWindowEvent(window, &up);
  }
};

constexpr const char *kFive =
    "PushButton Calling 1 PushButton Calling 2 PushButton Calling 3 PushButton Calling 4 PushButton Calling 5";
// A | B C | D E F G
constexpr const char *kSeparated =
    "PushButton Calling 1 Separator PushButton Calling 2 PushButton Calling 3 Separator PushButton Calling 4 "
    "PushButton Calling 5 PushButton Calling 6 PushButton Calling 7";

TEST_F(ButtonPadWindows, WindowsComeAndGoWithTheirPad) {
  const FwObject frontBefore = GetFrontWindow();
  ButtonPadRecord *pad = MakePad("Tools", kFive, 5);
  ASSERT_NE(pad, nullptr);
  const FwObject floating = GetPadFloatWindow(pad), docked = GetPadDockedWindow(pad);
  ASSERT_NE(floating, 0);
  ASSERT_NE(docked, 0);
  EXPECT_TRUE(IsWindowType(floating, kWinButtonPad));
  EXPECT_TRUE(IsWindowType(docked, kWinDockedButtonPad));
  EXPECT_EQ(GetFrontWindow(), frontBefore);  // a pad takes nothing from the window in front
  char caption[128] = "";
  GetWinText(floating, caption, sizeof caption);
  EXPECT_STREQ(caption, "Tools");
  // Five buttons in a row: 12 + 5 * 24 wide, one row high.
  EXPECT_EQ(WindowBox(floating), (Box{kLeft, kTop, kLeft + 132, kTop + 30}));
  EXPECT_EQ(BoxOf(pad->floatRect), WindowBox(floating));
  EXPECT_TRUE(IsAppWindowShown(floating));
  EXPECT_FALSE(IsAppWindowShown(docked));
  EXPECT_EQ(Eval("ButtonPadInfo(\"Tools\", 6)"), std::to_string(floating));

  // Each statement moves the windows with the record.
  struct Step {
    const char *statement;
    bool floatShown, dockedShown;
  } steps[] = {
      {"Alter ButtonPad \"Tools\" Fixed", false, true},
      {"Alter ButtonPad \"Tools\" Hide", false, false},
      {"Alter ButtonPad \"Tools\" Show", false, true},
      {"Alter ButtonPad \"Tools\" Float", true, false},
      {"Alter ButtonPad \"Tools\" Width 2", true, false},
  };
  for (const Step &s : steps) {
    ASSERT_TRUE(Run(s.statement)) << s.statement;
    EXPECT_EQ(IsAppWindowShown(floating), s.floatShown) << s.statement;
    EXPECT_EQ(IsAppWindowShown(docked), s.dockedShown) << s.statement;
    EXPECT_EQ(BoxOf(pad->floatRect), WindowBox(floating)) << s.statement;
    if (s.dockedShown) {
      EXPECT_EQ(BoxOf(pad->dockRect), WindowBox(docked)) << s.statement;
      EXPECT_EQ(Eval("ButtonPadInfo(\"Tools\", 6)"), std::to_string(docked)) << s.statement;
      EXPECT_TRUE(IsAppWindowShown(GetToolbarManagerWindow())) << s.statement;
    }
  }
  // Two to a row now: three rows.
  EXPECT_EQ(WindowBox(floating), (Box{kLeft, kTop, kLeft + 60, kTop + 74}));
  ASSERT_TRUE(Run("Alter ButtonPad \"Tools\" Title \"Drawing\""));
  GetWinText(floating, caption, sizeof caption);
  EXPECT_STREQ(caption, "Drawing");
  // The floating window's own close hides the pad.
  WindowEvent close{};
  close.code = kEvClose;
  DispatchWindowEvent(floating, &close);
  EXPECT_EQ(pad->shown, 0);
  EXPECT_FALSE(IsAppWindowShown(floating));
  // A pad made again under the same title replaces the windows; destroying closes them.
  ASSERT_TRUE(Run("Create ButtonPad \"Drawing\" As PushButton Calling 1"));
  EXPECT_FALSE(IsWindowInList(floating));
  EXPECT_FALSE(IsWindowInList(docked));
  ButtonPadRecord *again = FindButtonPadByName("Drawing");
  const FwObject replaced = GetPadFloatWindow(again);
  ASSERT_NE(replaced, 0);
  ASSERT_TRUE(Run("Alter ButtonPad \"Drawing\" Destroy"));
  EXPECT_FALSE(IsWindowInList(replaced));
  // Windows closed from elsewhere come back the next time the pad changes.
  ButtonPadRecord *other = MakePad("Other", kFive, 5);
  CloseAppWindow(GetPadFloatWindow(other));
  EXPECT_EQ(GetPadFloatWindow(other), 0);
  EXPECT_EQ(Eval("ButtonPadInfo(\"Other\", 6)"), "0");
  ASSERT_TRUE(Run("Alter ButtonPad \"Other\" Width 1"));
  EXPECT_NE(GetPadFloatWindow(other), 0);
  EXPECT_EQ(WindowBox(GetPadFloatWindow(other)), (Box{kLeft, kTop, kLeft + 36, kTop + 118}));
}

// At exit every window gets its close in turn: the pads' windows go with the others and
// none is made again on the way, so the list ends empty.
TEST_F(ButtonPadWindows, TheExitClosesThemAll) {
  MakePad("Floating", kFive, 5);
  MakePad("Docked", kFive, 5);
  ASSERT_TRUE(Run("Alter ButtonPad \"Docked\" Fixed"));
  ASSERT_NE(GetToolbarManagerWindow(), 0);
  CloseWindowsAtExit();
  WindowCursor cursor;
  EXPECT_EQ(NextWindowRecord(&cursor), nullptr);
  EXPECT_EQ(GetPadFloatWindow(FindButtonPadByName("Floating")), 0);
  EXPECT_EQ(GetToolbarManagerWindow(), 0);
}

// A drag of each border part, from the pad as made, to a pointer position: the outline
// snaps to whole buttons, the corner of the anchor stays, and the buttons wrap.
TEST_F(ButtonPadWindows, SizingByEachBorderSnapsToWholeButtons) {
  constexpr int R = kLeft + 132, B = kTop + 30;  // the five-button pad's right and bottom
  struct Case {
    const char *what;
    const char *buttons;
    int width;      // buttons per row as made
    int edge;       // 1 left ... 8 bottom-right
    int x, y;       // where the pointer is let go
    Box expected;
    const char *corners;
    int perRow;     // the pad's width after the drag, and ButtonPadInfo 2
  } cases[] = {
      // A wanted width of 70 keeps the height 70 lays out (two to a row, three rows), at
      // the narrowest width that does: 60.
      {"right", kFive, 5, 2, kLeft + 70, kTop + 10, {kLeft, kTop, kLeft + 60, kTop + 74},
       "6,4 30,4 6,26 30,26 6,48 ", 2},
      {"left keeps the bottom-right corner", kFive, 5, 1, R - 70, kTop + 10, {R - 60, B - 74, R, B},
       "6,4 30,4 6,26 30,26 6,48 ", 2},
      {"top-right keeps the bottom-left corner", kFive, 5, 5, kLeft + 70, kTop, {kLeft, B - 74, kLeft + 60, B},
       "6,4 30,4 6,26 30,26 6,48 ", 2},
      {"bottom-left keeps the top-right corner", kFive, 5, 7, R - 70, B, {R - 60, kTop, R, kTop + 74},
       "6,4 30,4 6,26 30,26 6,48 ", 2},
      {"bottom-right", kFive, 5, 8, kLeft + 70, B + 40, {kLeft, kTop, kLeft + 60, kTop + 74},
       "6,4 30,4 6,26 30,26 6,48 ", 2},
      // A wanted height of 60: the narrowest pad no higher, three to a row (52 high).
      {"bottom", kFive, 5, 6, kLeft + 5, kTop + 60, {kLeft, kTop, kLeft + 84, kTop + 52},
       "6,4 30,4 54,4 6,26 30,26 ", 3},
      {"top keeps the bottom-right corner", kFive, 5, 3, kLeft + 5, B - 60, {R - 84, B - 52, R, B},
       "6,4 30,4 54,4 6,26 30,26 ", 3},
      // The smallest pad: one button a row, however far the border goes.
      {"right to the minimum", kFive, 5, 2, kLeft - 50, kTop, {kLeft, kTop, kLeft + 36, kTop + 118},
       "6,4 6,26 6,48 6,70 6,92 ", 1},
      // The lowest pad: all on one row.
      {"bottom to the minimum", kFive, 1, 6, kLeft, kTop - 80, {kLeft, kTop, kLeft + 132, kTop + 30},
       "6,4 30,4 54,4 78,4 102,4 ", 5},
      // With separators: A | B C | D E F G. At 90 the first separator keeps its run (B C)
      // on the row, the second cannot (D E F G) and breaks the row with a gap of 3; the
      // pad's width in buttons is its longest row, 3, though 90 pixels would hold 3.25
      // buttons.
      {"right, separators", kSeparated, 7, 2, kLeft + 90, kTop, {kLeft, kTop, kLeft + 90, kTop + 77},
       "6,4 36,4 60,4 6,29 30,29 54,29 6,51 ", 3},
      {"right to the minimum, separators", kSeparated, 7, 2, kLeft, kTop, {kLeft, kTop, kLeft + 36, kTop + 168},
       "6,4 6,29 6,51 6,76 6,98 6,120 6,142 ", 1},
      // A wanted height of 80 with separators: the first width no higher is 108 (A | B C
      // over D E F G, 55 high).
      {"bottom, separators", kSeparated, 1, 6, kLeft, kTop + 80, {kLeft, kTop, kLeft + 108, kTop + 55},
       "6,4 36,4 60,4 6,29 30,29 54,29 78,29 ", 4},
  };
  for (const Case &c : cases) {
    FreeButtonPads();
    ButtonPadRecord *pad = MakePad("Sized", c.buttons, c.width);
    ASSERT_NE(pad, nullptr) << c.what;
    const FwObject window = GetPadFloatWindow(pad);
    // The Size command with the edge, the pointer moving through other places, its release.
    ASSERT_EQ(HandleButtonPadMouse(window, kPadMsgSysCommand, kFwSysSize + c.edge, Point(kLeft, kTop)), 1) << c.what;
    EXPECT_TRUE(IsPadSizing()) << c.what;
    HandleButtonPadMouse(window, kPadMsgMouseMove, 0, ClientPoint(window, c.x + 200, c.y + 200));
    HandleButtonPadMouse(window, kPadMsgMouseMove, 0, ClientPoint(window, c.x, c.y));
    EXPECT_EQ(BoxOf(pad->floatRect), WindowBox(window)) << c.what << ": nothing moves before the release";
    ASSERT_EQ(HandleButtonPadMouse(window, kPadMsgLButtonUp, 0, ClientPoint(window, c.x, c.y)), 1) << c.what;
    EXPECT_FALSE(IsPadSizing()) << c.what;
    EXPECT_EQ(WindowBox(window), c.expected) << c.what;
    EXPECT_EQ(BoxOf(pad->floatRect), c.expected) << c.what;
    EXPECT_EQ(Corners(pad), c.corners) << c.what;
    EXPECT_EQ(pad->width, c.perRow) << c.what;
    EXPECT_EQ(Eval("ButtonPadInfo(\"Sized\", 2)"), std::to_string(c.perRow)) << c.what;
    // The record's width lays the buttons out again where the drag put them.
    ASSERT_TRUE(SetButtonPadWidth("Sized", kNoPadId, pad->width, -1, -1, -1, -1)) << c.what;
    EXPECT_EQ(Corners(pad), c.corners) << c.what << ": laid out again from the width";
    EXPECT_EQ(pad->floatRect[2] - pad->floatRect[0], c.expected.right - c.expected.left) << c.what;
  }
}

TEST_F(ButtonPadWindows, SizingMessageSnapsTheProposedRectangle) {
  ButtonPadRecord *pad = MakePad("Sized", kFive, 5);
  const FwObject window = GetPadFloatWindow(pad);
  // The right edge dragged to 70 wide: the proposal comes back 60 x 74, the pad laid out.
  int proposed[4] = {kLeft, kTop, kLeft + 70, kTop + 30};
  ASSERT_EQ(HandleButtonPadMouse(window, kPadMsgSizing, 2, reinterpret_cast<std::intptr_t>(proposed)), 1);
  EXPECT_EQ(BoxOf(proposed), (Box{kLeft, kTop, kLeft + 60, kTop + 74}));
  EXPECT_EQ(WindowBox(window), BoxOf(proposed));
  EXPECT_EQ(Corners(pad), "6,4 30,4 6,26 30,26 6,48 ");
  // The top-left corner dragged: width rules, the bottom-right corner stays.
  int corner[4] = {kLeft + 60 - 100, kTop - 50, kLeft + 60, kTop + 74};
  ASSERT_EQ(HandleButtonPadMouse(window, kPadMsgSizing, 4, reinterpret_cast<std::intptr_t>(corner)), 1);
  EXPECT_EQ(BoxOf(corner), (Box{kLeft + 60 - 84, kTop + 74 - 52, kLeft + 60, kTop + 74}));
  EXPECT_EQ(pad->width, 3);
  EXPECT_FALSE(IsPadSizing());
  // The sizing is kept where the preferences keep a standard pad's place.
  ASSERT_EQ(AllocPreferences(), 1);
  ASSERT_TRUE(Run("Create ButtonPad ID 1 As " + std::string(kFive) + " Width 5 Title \"Main\" Show"));
  ButtonPadRecord *main = FindButtonPadById(1);
  int wide[4] = {main->floatRect[0], main->floatRect[1], main->floatRect[0] + 70, main->floatRect[3]};
  ASSERT_EQ(HandleButtonPadMouse(GetPadFloatWindow(main), kPadMsgSizing, 2, reinterpret_cast<std::intptr_t>(wide)), 1);
  const Box sized = BoxOf(main->floatRect);
  SaveButtonPadPreferences();
  ASSERT_TRUE(Run("Alter ButtonPad ID 1 Width 5"));
  ApplyButtonPadPreferences();
  EXPECT_EQ(BoxOf(FindButtonPadById(1)->floatRect), sized);
  EXPECT_EQ(Corners(FindButtonPadById(1)), "6,4 30,4 6,26 30,26 6,48 ");
  FreePreferences();
  // Nothing sizes a docked pad, nor a pad by an edge number that is none.
  ASSERT_TRUE(Run("Alter ButtonPad \"Sized\" Fixed"));
  int none[4] = {0, 0, 500, 500};
  EXPECT_EQ(HandleButtonPadMouse(GetPadDockedWindow(pad), kPadMsgSizing, 2, reinterpret_cast<std::intptr_t>(none)), 0);
  EXPECT_EQ(HandleButtonPadMouse(GetPadFloatWindow(pad), kPadMsgSizing, 2, reinterpret_cast<std::intptr_t>(none)), 0);
  ASSERT_TRUE(Run("Alter ButtonPad \"Sized\" Float"));
  EXPECT_EQ(HandleButtonPadMouse(GetPadFloatWindow(pad), kPadMsgSizing, 9, reinterpret_cast<std::intptr_t>(none)), 0);
  EXPECT_EQ(BoxOf(none), (Box{0, 0, 500, 500}));
}

// Without an edge in the Size command the border part under the pointer decides, within
// four pixels of an edge on either side; elsewhere nothing starts.
// A pad dragged by its face: moved while it floats, docked when let go over the strip,
// moved along the strip, floated again off it; a docked pad clicked where it is stays.
TEST_F(ButtonPadWindows, DraggingAPadMovesDocksAndFloatsIt) {
  ButtonPadRecord *pad = MakePad("Dragged", kFive, 5);
  ASSERT_NE(pad, nullptr);
  const FwObject floating = GetPadFloatWindow(pad);
  auto drag = [](FwObject window, int x0, int y0, int x1, int y1) {
    const std::intptr_t taken = HandleButtonPadMouse(window, kPadMsgLButtonDown, 0, ClientPoint(window, x0, y0));
    if (!taken) return false;
    HandleButtonPadMouse(window, kPadMsgMouseMove, 0, ClientPoint(window, (x0 + x1) / 2, (y0 + y1) / 2));
    HandleButtonPadMouse(window, kPadMsgMouseMove, 0, ClientPoint(window, x1, y1));
    return HandleButtonPadMouse(window, kPadMsgLButtonUp, 0, ClientPoint(window, x1, y1)) == 1;
  };
  // A press on a button is the button's, not a drag.
  EXPECT_EQ(HandleButtonPadMouse(floating, kPadMsgLButtonDown, 0, ClientPoint(floating, kLeft + 10, kTop + 10)), 0);
  EXPECT_FALSE(IsPadDragging());
  // Held by the face 2 pixels in, the pad follows the pointer.
  ASSERT_TRUE(drag(floating, kLeft + 2, kTop + 2, kLeft + 202, kTop + 152));
  EXPECT_FALSE(IsPadDragging());
  EXPECT_FALSE(pad->docked);
  EXPECT_EQ(WindowBox(floating), (Box{kLeft + 200, kTop + 150, kLeft + 332, kTop + 180}));
  EXPECT_EQ(BoxOf(pad->floatRect), (Box{kLeft + 200, kTop + 150, kLeft + 332, kTop + 180}));

  // Let go over the frame's top edge, where the empty strip is: docked in a new row.
  int strip[4] = {};
  GetWinOuterRect(GetToolbarManagerWindow(), strip);
  ASSERT_TRUE(drag(floating, kLeft + 202, kTop + 152, strip[0] + 20, strip[1] + 2));
  EXPECT_TRUE(pad->docked);
  EXPECT_EQ(GetToolbarRowCount(), 1);
  EXPECT_EQ(GetDockedPad(0, 0), pad);
  EXPECT_EQ(GetPadWindow(pad), GetPadDockedWindow(pad));
  EXPECT_FALSE(IsAppWindowShown(floating));
  EXPECT_EQ(Eval("ButtonPadInfo(\"Dragged\", 1)"), "F") << "no longer floating";

  // A click on the docked pad's face changes nothing.
  GetWinOuterRect(GetToolbarManagerWindow(), strip);
  const FwObject docked = GetPadDockedWindow(pad);
  const int face[2] = {strip[0] + pad->dockRect[0] + 1, strip[1] + pad->dockRect[1] + 1};
  ASSERT_TRUE(drag(docked, face[0], face[1], face[0] + 1, face[1]));
  EXPECT_TRUE(pad->docked);
  EXPECT_EQ(GetDockedPad(0, 0), pad);

  // Dragged off the strip it floats again, its outline held a quarter of its width in and
  // a sixteenth of its height down.
  ASSERT_TRUE(drag(docked, face[0], face[1], 400, 300));
  EXPECT_FALSE(pad->docked);
  EXPECT_EQ(GetToolbarRowCount(), 0);
  EXPECT_EQ(GetPadWindow(pad), floating);
  EXPECT_TRUE(IsAppWindowShown(floating));
  EXPECT_EQ(BoxOf(pad->floatRect), (Box{400 - 132 / 4, 300 - 30 / 16, 400 - 132 / 4 + 132, 300 - 30 / 16 + 30}));
  EXPECT_EQ(WindowBox(floating), BoxOf(pad->floatRect));
  EXPECT_EQ(Corners(pad), "6,4 30,4 54,4 78,4 102,4 ") << "laid out again for its width";
}

// The status bar names the button under the mouse by the status part of its help text,
// says the idle text over the pad's face, and says how to size while the border is held.
TEST_F(ButtonPadWindows, TheStatusBarFollowsTheMouseOverAFloatingPad) {
  ASSERT_EQ(CreateStatusBar(), 1);
  ButtonPadRecord *pad = MakePad("Hovered",
                                 "PushButton Calling 1 HelpMsg \"Opens a table\\nOpen\" "
                                 "PushButton Calling 2 HelpMsg \"Saves the map\\nSave\" PushButton Calling 3",
                                 3);
  ASSERT_NE(pad, nullptr);
  const FwObject window = GetPadFloatWindow(pad);
  auto move = [window](int x, int y) {
    WindowEvent e{};
    e.code = kEvMouseMove;
    e.position = static_cast<std::uint32_t>(Point(x, y));
    DispatchWindowEvent(window, &e);
    return std::string(GetStatusBarMessage());
  };
  EXPECT_EQ(move(10, 10), "Opens a table");
  EXPECT_TRUE(IsTooltipArmed());
  EXPECT_STREQ(GetTooltipText(), "Open");
  EXPECT_EQ(move(34, 10), "Saves the map");
  EXPECT_STREQ(GetTooltipText(), "Save");
  EXPECT_EQ(move(2, 2), "Ready") << "the pad's face";
  EXPECT_FALSE(IsTooltipArmed());
  EXPECT_EQ(move(58, 10), "Ready") << "a button without a help text";
  SetStatusBarText("elsewhere");
  EXPECT_EQ(move(58, 12), "elsewhere") << "the same button again: the bar is left alone";
  ASSERT_EQ(HandleButtonPadMouse(window, kPadMsgSysCommand, kFwSysSize + 2, Point(kLeft, kTop)), 1);
  EXPECT_EQ(std::string(GetStatusBarMessage()).rfind("Drag the border", 0), 0u);
  EXPECT_EQ(move(10, 10), std::string(GetStatusBarMessage())) << "no status texts while sizing";
  HandleButtonPadMouse(window, kPadMsgLButtonUp, 0, ClientPoint(window, kLeft + 132, kTop));
  EXPECT_EQ(std::string(GetStatusBarMessage()), "Ready");
}

// The pointer leaving a floating pad (a move off its window) takes the button's text away:
// the panes are painted again; a text written by someone else since stays.
TEST_F(ButtonPadWindows, LeavingAFloatingPadGivesThePanesBack) {
  ASSERT_EQ(CreateStatusBar(), 1);
  ShowStatusBar(1);
  ButtonPadRecord *pad = MakePad("Left", "PushButton Calling 1 HelpMsg \"Opens a table\\nOpen\"", 1);
  ASSERT_NE(pad, nullptr);
  const FwObject window = GetPadFloatWindow(pad);
  auto move = [window](int x, int y) {
    WindowEvent e{};
    e.code = kEvMouseMove;
    e.position = static_cast<std::uint32_t>(Point(x, y));
    DispatchWindowEvent(window, &e);
  };
  PaintStatusBar(1);
  ASSERT_TRUE(AreStatusPanesShown());
  move(10, 10);
  EXPECT_EQ(std::string(GetStatusBarMessage()), "Opens a table");
  EXPECT_FALSE(AreStatusPanesShown());
  move(-1000, -1000);
  EXPECT_TRUE(AreStatusPanesShown()) << GetStatusBarMessage();
  EXPECT_FALSE(IsTooltipArmed());
  SetStatusBarText("elsewhere");
  move(-1000, -1000);
  EXPECT_FALSE(AreStatusPanesShown()) << "the pad had nothing shown any more";
  EXPECT_EQ(std::string(GetStatusBarMessage()), "elsewhere");
}

// A press on a docked pad's button says what the button does in the status bar while it is
// held; once the pointer leaves the pad (a move off its window) the panes come back, as
// from a floating pad, and do not stay hidden under the button's text.
TEST_F(ButtonPadWindows, LeavingADockedPadAfterAPressGivesThePanesBack) {
  ASSERT_EQ(CreateStatusBar(), 1);
  ShowStatusBar(1);
  ButtonPadRecord *pad = MakePad("Left", "PushButton Calling 1 HelpMsg \"Opens a table\\nOpen\"", 1);
  ASSERT_NE(pad, nullptr);
  ASSERT_TRUE(Run("Alter ButtonPad \"Left\" Fixed"));
  const FwObject docked = GetPadDockedWindow(pad);
  ASSERT_NE(docked, 0);
  int rect[4];
  ASSERT_TRUE(GetShownPadButtonRect(pad, docked, 0, rect));
  PaintStatusBar(1);
  ASSERT_TRUE(AreStatusPanesShown());
  WindowEvent down{};
  down.code = kEvMouseDown;
  down.position = static_cast<std::uint32_t>(Point((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2));
  DispatchWindowEvent(docked, &down);
  EXPECT_EQ(std::string(GetStatusBarMessage()), "Opens a table");
  WindowEvent up = down;
  up.code = kEvMouseUp;
  DispatchWindowEvent(docked, &up);
  WindowEvent off{};
  off.code = kEvMouseMove;
  off.position = static_cast<std::uint32_t>(Point(-1000, -1000));
  DispatchWindowEvent(docked, &off);
  EXPECT_TRUE(AreStatusPanesShown()) << GetStatusBarMessage();
  // Nothing of the pad's shown any more: a text written since stays.
  SetStatusBarText("elsewhere");
  DispatchWindowEvent(docked, &off);
  EXPECT_EQ(std::string(GetStatusBarMessage()), "elsewhere");
}

TEST_F(ButtonPadWindows, BorderPartUnderThePointer) {
  ButtonPadRecord *pad = MakePad("Hit", kFive, 5);
  const FwObject window = GetPadFloatWindow(pad);
  constexpr int R = kLeft + 132, B = kTop + 30;
  struct Case {
    int x, y, hit, cursor;
  } cases[] = {
      {kLeft, kTop + 15, kPadHitLeft, kCursorSizeWE},        {kLeft - 4, kTop + 15, kPadHitLeft, kCursorSizeWE},
      {R - 1, kTop + 15, kPadHitRight, kCursorSizeWE},       {R + 3, kTop + 15, kPadHitRight, kCursorSizeWE},
      {kLeft + 50, kTop + 2, kPadHitTop, kCursorSizeNS},     {kLeft + 50, B, kPadHitBottom, kCursorSizeNS},
      {kLeft + 1, kTop + 1, kPadHitTopLeft, kCursorSizeNWSE}, {R - 1, B - 1, kPadHitBottomRight, kCursorSizeNWSE},
      {R, kTop - 2, kPadHitTopRight, kCursorSizeNESW},       {kLeft - 1, B + 1, kPadHitBottomLeft, kCursorSizeNESW},
      {kLeft + 50, kTop + 15, 0, 0},                          {kLeft - 5, kTop + 15, 0, 0},
      {kLeft + 50, B + 4, 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(HandleButtonPadMouse(window, kPadMsgHitTest, 0, Point(c.x, c.y)), c.hit) << c.x << "," << c.y;
    SetWinCursor(window, 0);
    ASSERT_EQ(HandleButtonPadMouse(window, kPadMsgSysCommand, kFwSysSize, Point(c.x, c.y)), 1);
    EXPECT_EQ(IsPadSizing(), c.hit != 0) << c.x << "," << c.y;
    EXPECT_EQ(GetWinCursor(window), c.cursor) << c.x << "," << c.y;
    HandleButtonPadMouse(window, kPadMsgLButtonUp, 0, ClientPoint(window, c.x, c.y));
    EXPECT_EQ(GetWinCursor(window), 0) << "the cursor comes back";
    // Let go where it was taken: nothing changes.
    EXPECT_EQ(WindowBox(window), (Box{kLeft, kTop, R, B}));
  }
  // Other system commands are not the pad's.
  EXPECT_EQ(HandleButtonPadMouse(window, kPadMsgSysCommand, kFwSysMove, Point(kLeft, kTop)), 0);
}

TEST_F(ButtonPadWindows, ClicksOnButtonsRunTheirCommands) {
  ProgramControlHooks saved = GetProgramControlHooks();
  ProgramControlHooks hooks = saved;
  hooks.runMenuCommand = RecordSent;
  SetProgramControlHooks(hooks);
  ButtonPadRecord *pad = MakePad("Click",
                                 "PushButton Calling 301 ToggleButton Calling 302 Separator "
                                 "PushButton Calling 303 Disable ToolButton Calling 1710",
                                 5);
  const FwObject window = GetPadFloatWindow(pad);
  const int beeps = GetBeepCount();
  // Buttons at x 6, 30, (separator 54..60), 60, 84; y 4.
  Click(window, 10, 10);                  // push: sent
  Click(window, 35, 10);                  // toggle: checked and sent
  Click(window, 56, 10);                  // the separator: nothing
  Click(window, 65, 10);                  // disabled: a beep, nothing sent
  Click(window, 90, 10);                  // tool: taken and sent
  Click(window, 90, 10);                  // the tool in use: nothing sent again
  Click(window, 10, 10, 2);               // the middle button presses too
  // Pressed on one button and let go over another: nothing.
  WindowEvent down{};
  down.code = kEvMouseDown;
  down.position = static_cast<std::uint32_t>(Point(10, 10));
  DispatchWindowEvent(window, &down);
  WindowEvent up = down;
  up.code = kEvMouseUp;
  up.position = static_cast<std::uint32_t>(Point(35, 10));
  DispatchWindowEvent(window, &up);
  EXPECT_EQ(g_sent, (std::vector<long>{301, 302, 1710, 301}));
  EXPECT_EQ(pad->buttons[1].checked, 1);
  EXPECT_EQ(pad->buttons[4].checked, 1);
  EXPECT_EQ(GetBeepCount(), beeps + 1);
  // Docked, the buttons stand in one row of the docked window: the fourth button (the
  // tool, 1710) is at x 84 there too, so a click on the docked toggle's place flips it.
  ASSERT_TRUE(Run("Alter ButtonPad \"Click\" Width 1 Fixed"));
  g_sent.clear();
  Click(GetPadDockedWindow(pad), 35, 10);
  EXPECT_EQ(g_sent, (std::vector<long>{302}));
  EXPECT_EQ(pad->buttons[1].checked, 0);
  SetProgramControlHooks(saved);
}

// Every paint of a pad is one drawing copied to the screen at its end (the display shows a
// window's picture anew only once it hears of a copy): a button checked by Alter Button,
// the pad changed by Alter ButtonPad, a button held and let go each show at the paint
// that follows, with nothing left to redraw.
TEST_F(ButtonPadWindows, EachPaintOfAPadReachesTheScreen) {
  ProgramControlHooks saved = GetProgramControlHooks();
  ProgramControlHooks hooks = saved;
  hooks.runMenuCommand = RecordSent;
  SetProgramControlHooks(hooks);
  ButtonPadRecord *pad = MakePad("Shown", "PushButton Calling 301 ToggleButton Calling 302 ID 7", 2);
  const FwObject window = GetPadFloatWindow(pad);
  ASSERT_NE(window, 0);
  auto press = [&](std::uint32_t code) {
    WindowEvent e{};
    e.code = code;
    e.position = static_cast<std::uint32_t>(Point(pad->buttons[0].rect[0] + 5, pad->buttons[0].rect[1] + 5));
    DispatchWindowEvent(window, &e);
  };
  struct Step {
    const char *what;
    std::function<void()> act;
  } const steps[] = {
      {"first shown", [] {}},
      {"Alter Button Check", [] { EXPECT_TRUE(Run("Alter Button ID 7 Check")); }},
      {"Alter ButtonPad Width", [] { EXPECT_TRUE(Run("Alter ButtonPad \"Shown\" Width 1")); }},
      {"a button held", [&] { press(kEvMouseDown); }},
      {"the button let go", [&] { press(kEvMouseUp); }},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    const std::uint32_t before = GetOffscreenScreenCopies(window);
    step.act();
    InvalidateWindow(window, nullptr);
    UpdateWindowNow(window);
    EXPECT_GT(GetOffscreenScreenCopies(window), before) << "the paint did not reach the screen";
    EXPECT_FALSE(GetPendingUpdate(window, nullptr)) << "the pad still waits to be drawn";
  }
  EXPECT_EQ(pad->buttons[1].checked, 1);
  EXPECT_EQ(g_sent, (std::vector<long>{301}));
  SetProgramControlHooks(saved);
}

// The pad window painted: each button shows its icon in the look of its state, the very
// pixels of the reference pictures of the button looks.
TEST_F(ButtonPadWindows, PaintedButtonsMatchTheReferenceLooks) {
  if (!GetDialogDrawing().createBitmap || !GetDialogDrawing().drawBitmap) GTEST_SKIP() << "no drawing layer";
  FreeButtonImages();
  SetButtonImageStyle(0, 1);
  EnableFwMenuCommand(304, 1);
  ButtonPadRecord *pad = MakePad("Looks",
                                 "PushButton Calling 301 Icon 0 ToggleButton Calling 302 Icon 3 Check Separator "
                                 "PushButton Calling 303 Icon 5 Disable ToggleButton Calling 304 Icon 9 Check Disable",
                                 2);
  const FwObject window = GetPadFloatWindow(pad);
  UpdateWindowNow(window);
  const FwObject target = GetOffscreenTarget(window);
  ASSERT_NE(target, 0);
  const char *keep = std::getenv("CV_TEST_IMAGES");
  if (keep && *keep) WriteDrawTargetPng(target, (std::string(keep) + "/pad_window.png").c_str());
  const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/menus/data/button_looks_small.png";
  const FwObject expected = LoadPngDrawTarget(ref.c_str());
  ASSERT_NE(expected, 0) << ref;
  const int w = ButtonImageWidth(), h = ButtonImageHeight();
  // The reference: icon i in column 1 + i * (w + 2), states one a row from 1 + r * (h + 2)
  // in the order normal, pressed, disabled, checked, checked and disabled.
  struct Case {
    int button, icon, stateRow;
  } cases[] = {{0, 0, 0}, {1, 3, 3}, {3, 5, 2}, {4, 9, 4}};
  for (const Case &c : cases) {
    const PadButtonRecord &b = pad->buttons[static_cast<std::size_t>(c.button)];
    long differing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((GetDrawPixel(target, b.rect[0] + x, b.rect[1] + y) & 0xFFFFFF) !=
            (GetDrawPixel(expected, 1 + c.icon * (w + 2) + x, 1 + c.stateRow * (h + 2) + y) & 0xFFFFFF))
          ++differing;
    EXPECT_EQ(differing, 0) << "button " << c.button;
  }
  // Around the buttons the pad shows its face.
  EXPECT_EQ(GetDrawPixel(target, 1, 1) & 0xFFFFFF, GetInterfaceColour(0));
  // A press shows the button pressed until it is let go.
  const PadButtonRecord &first = pad->buttons[0];
  WindowEvent down{};
  down.code = kEvMouseDown;
  down.position = static_cast<std::uint32_t>(Point(first.rect[0] + 5, first.rect[1] + 5));
  DispatchWindowEvent(window, &down);
  UpdateWindowNow(window);
  auto differingFromRow = [&](int stateRow) {
    long differing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((GetDrawPixel(target, first.rect[0] + x, first.rect[1] + y) & 0xFFFFFF) !=
            (GetDrawPixel(expected, 1 + x, 1 + stateRow * (h + 2) + y) & 0xFFFFFF))
          ++differing;
    return differing;
  };
  EXPECT_EQ(differingFromRow(1), 0) << "pressed";
  // Moving off the held button shows it unpressed, moving back pressed again.
  WindowEvent move = down;
  move.code = kEvMouseMove;
  move.position = static_cast<std::uint32_t>(Point(300, 300));
  DispatchWindowEvent(window, &move);
  UpdateWindowNow(window);
  EXPECT_EQ(differingFromRow(0), 0) << "held, the pointer off it";
  move.position = down.position;
  DispatchWindowEvent(window, &move);
  UpdateWindowNow(window);
  EXPECT_EQ(differingFromRow(1), 0) << "held, the pointer back on it";
  WindowEvent up{};
  up.code = kEvMouseUp;
  up.position = static_cast<std::uint32_t>(Point(300, 300));  // let go elsewhere: nothing runs
  DispatchWindowEvent(window, &up);
  UpdateWindowNow(window);
  EXPECT_EQ(differingFromRow(0), 0) << "let go";
  DestroyDrawTarget(expected);
  FreeButtonImages();
}

}  // namespace button_pad_windows_test
}  // namespace
