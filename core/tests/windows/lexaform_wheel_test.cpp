// The mouse wheel over the Lexaform statement window: turned alone it leaves the text
// where it is (the wheel is easily touched while typing); with Ctrl held every turn moves
// the text a line in the wheel's direction, whatever the turn's size, and never past the
// text's first or last line.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/edit_box.h"
#include "windows/lexaform_window.h"
#include "windows/events/mouse_wheel.h"
#include "platform/framework/fw_dialogs.h"
#include "windows/tool_windows/tool_windows.h"
#include "window_support.h"

using namespace cv;
using namespace wintest;

namespace {
namespace lexaform_wheel_test {

TEST(LexaformWheel, CtrlMovesTheTextALinePerTurnAndTheWheelAloneNothing) {
  ASSERT_EQ(ShowSpecialWindow(kWinLexaform, 0, 1), 1);
  const FwObject window = GetLexaformWindow();
  ASSERT_NE(window, 0);
  EditBox *box = GetLexaformEditBox();
  ASSERT_NE(box, nullptr);
  SetEditBoxText(box, "Print 1\nPrint 2\nPrint 3\nPrint 4");
  ResetMouseWheel();
  const struct {
    const char *what;
    int delta;
    int ctrl;
    int firstLine;  // after the turn
  } turns[] = {
      {"back alone", -120, 0, 0},
      {"back with Ctrl: down a line", -120, 1, 1},
      {"a part of a notch is a turn too", -30, 1, 2},
      {"two notches at once, one line", -240, 1, 3},
      {"never past the last line", -120, 1, 3},
      {"forward alone", 120, 0, 3},
      {"forward with Ctrl: up a line", 120, 1, 2},
      {"up", 360, 1, 1},
      {"up", 1, 1, 0},
      {"never before the first line", 120, 1, 0},
  };
  for (const auto &t : turns) {
    HandleMouseWheel(window, t.delta, t.ctrl);
    EXPECT_EQ(GetEditFirstLine(box->control), t.firstLine) << t.what;
    // The statement window keeps no part of a notch for a later turn.
    EXPECT_EQ(GetWheelRemainder(), 0) << t.what;
  }
  // A shorter text holds the line inside it.
  ASSERT_EQ(ScrollEditLines(box->control, 3), 3);
  SetEditBoxText(box, "Print 9");
  EXPECT_EQ(GetEditFirstLine(box->control), 0);
  EXPECT_EQ(ShowSpecialWindow(kWinLexaform, 0, 0), 1);
  ResetWindows();
}

}  // namespace lexaform_wheel_test
}  // namespace
