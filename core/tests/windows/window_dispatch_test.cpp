// Event dispatch: what reaches a window's handler, rewritten how, and what is dropped,
// checked with a recording handler.
#include <gtest/gtest.h>

#include "foundation/error_stack.h"
#include "test_support.h"
#include "dialogs/window_painting.h"
#include "window_support.h"

using namespace cv;
using namespace wintest;

namespace {

// Every test gets a fresh map window, held in map_, whose handler writes what it receives to
// Log(); the expected counts rely on that log being empty when the test body starts.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recording handlers go in before any window exists, so windows of both types made later
    // in a test are covered too.
    Record(kWinMap);
    Record(kWinMatrixPicker);
    map_ = MakeWindow(kWinMap, "", 400, 300);
    // Creating a window already sends events to its handler, so they are thrown away here;
    // otherwise the exact size checks in the tests would count them.
    Log().clear();
  }
  void TearDown() override { ResetWindows(); }
  FwObject map_ = 0;
};

// A program event is an envelope: code says kEvProgram, param1 holds the real code and param2 the
// address of the notification. Dispatch unwraps it, so the handler sees kEvNotification as the
// code.
TEST_F(Dispatch, ProgramEventsArriveByTheirProgramCode) {
  WindowNotification n{};
  n.notice = kNoticeRefreshMenus;
  WindowEvent e{};
  e.code = kEvProgram;
  e.param1 = kEvNotification;
  // Only the address travels, so n has to live until dispatch returns; the handler runs inside the
  // call, which makes a local good enough.
  e.param2 = reinterpret_cast<std::uintptr_t>(&n);
  DispatchWindowEvent(map_, &e);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].code, static_cast<std::uint32_t>(kEvNotification));
  // Comparing with the literal 4 also pins the numeric value of kNoticeRefreshMenus.
  EXPECT_EQ(Log()[0].notice, 4u);
  // The caller's record is rewritten in place.
  EXPECT_EQ(e.code, static_cast<std::uint32_t>(kEvNotification));
}

// Buttons count from 0, so button 2 is the third and still arrives while 3 and 5 do not. The limit
// covers presses, releases and double clicks; a move with button 3 gets through.
TEST_F(Dispatch, MouseButtonsBeyondTheThirdAreDropped) {
  struct Case {
    std::uint32_t code, button;
    bool arrives;
  } cases[] = {
      {kEvMouseDown, 0, true}, {kEvMouseDown, 2, true}, {kEvMouseDown, 3, false},
      {kEvMouseUp, 5, false},  {kEvDoubleClick, 3, false}, {kEvMouseMove, 3, true},
  };
  for (const Case &c : cases) {
    Log().clear();
    WindowEvent e{};
    e.code = c.code;
    e.button = c.button;
    DispatchWindowEvent(map_, &e);
    EXPECT_EQ(Log().size(), c.arrives ? 1u : 0u) << c.code << " button " << c.button;
  }
}

// Item 7 maps to command 1007, which is enabled and arrives as kEvCommand in both code and param1.
// Item 5 maps to 1005, which the second hook refuses, so the handler hears nothing.
TEST_F(Dispatch, MenuPicksBecomeCommandsUnlessDisabled) {
  WindowDispatchHooks h;
  h.menuItemToCommand = [](std::uintptr_t item, std::int16_t *number) {
    *number = static_cast<std::int16_t>(item);
    return static_cast<int>(item + 1000);
  };
  h.isCommandEnabled = [](std::uint32_t command) { return command != 1005; };
  SetWindowDispatchHooks(h);
  WindowEvent e{};
  e.code = kEvMenuPick;
  e.param1 = 7;
  DispatchWindowEvent(map_, &e);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].code, static_cast<std::uint32_t>(kEvCommand));
  EXPECT_EQ(Log()[0].param1, static_cast<std::uintptr_t>(kEvCommand));
  Log().clear();
  // Dispatch rewrote the record in place, so it is built anew before it can stand for a second
  // menu pick.
  e = WindowEvent{};
  e.code = kEvMenuPick;
  e.param1 = 5;  // command 1005 is disabled
  DispatchWindowEvent(map_, &e);
  EXPECT_TRUE(Log().empty());
}

// The event goes in without sizes and dispatch fills them from the window: param1 is the height
// 250 less the bar along the bottom, param2 the width 500 less the bar at the side.
TEST_F(Dispatch, ResizeCarriesTheClientSizeLessScrollBars) {
  AppWindowCreate a;
  a.rect[2] = 500;
  a.rect[3] = 250;
  a.type = kWinMap;
  a.vertical = 1;
  a.horizontal = 1;
  FwObject w = CreateAppWindow(&a);
  Log().clear();
  WindowEvent e{};
  e.code = kEvResize;
  DispatchWindowEvent(w, &e);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].param1, static_cast<std::uintptr_t>(250 - static_cast<int>(GetScrollBarSize(0))));
  EXPECT_EQ(Log()[0].param2, static_cast<std::uintptr_t>(500 - static_cast<int>(GetScrollBarSize(1))));
  // A minimised window gets no resize.
  Log().clear();
  SetAppWindowShowState(w, 1);
  Log().clear();
  DispatchWindowEvent(w, &e);
  EXPECT_TRUE(Log().empty());
}

// Control 1 is the horizontal bar and 2 the vertical one. Action 6 is dropped for a map but passed
// on to a matrix picker, so the window's type decides as well as the action.
TEST_F(Dispatch, ScrollBarNotificationsBecomeScrollEvents) {
  struct Case {
    int control, action, type;
    std::uint32_t expected;  // 0: dropped
  } cases[] = {
      {1, 5, kWinMap, kEvHScroll}, {2, 1, kWinMap, kEvVScroll}, {2, 6, kWinMap, 0},
      {2, 6, kWinMatrixPicker, kEvVScroll},
  };
  FwObject picker = MakeWindow(kWinMatrixPicker, "", 100, 100, 7);
  for (const Case &c : cases) {
    Log().clear();
    WindowEvent e{};
    e.code = kEvControl;
    e.param1 = static_cast<std::uintptr_t>(c.control);
    e.button = static_cast<std::uint32_t>(c.action);
    e.position = 42;
    DispatchWindowEvent(c.type == kWinMap ? map_ : picker, &e);
    if (!c.expected) {
      EXPECT_TRUE(Log().empty());
      continue;
    }
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].code, c.expected);
    EXPECT_EQ(Log()[0].param1, static_cast<std::uintptr_t>(c.action));
    EXPECT_EQ(Log()[0].param2, 42u);
  }
}

// A held paint leaves only the pending flag behind and no open drawing level. Ending the modal
// state clears the flag without calling the handler itself, which is why the log holds exactly one
// paint after the next dispatch.
TEST_F(Dispatch, PaintsInAModalStateWaitForItsEnd) {
  SetModalState(true);
  WindowEvent paint{};
  paint.code = kEvPaint;
  DispatchWindowEvent(map_, &paint);
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(GetWindowRecord(map_)->flags & kWinFlagRepaintPending);
  EXPECT_EQ(GetDrawNesting(), 0);
  SetModalState(false);
  EXPECT_FALSE(GetWindowRecord(map_)->flags & kWinFlagRepaintPending);
  DispatchWindowEvent(map_, &paint);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].code, static_cast<std::uint32_t>(kEvPaint));
}

TEST_F(Dispatch, CloseOfAClosingWindowIsIgnored) {
  // Passing true sets the closing flag as well as returning its earlier value; the call is made
  // here for that effect.
  IsWindowClosing(map_, true);
  WindowEvent e{};
  e.code = kEvClose;
  DispatchWindowEvent(map_, &e);
  EXPECT_TRUE(Log().empty());
  EXPECT_TRUE(IsWindowInList(map_));
}

TEST_F(Dispatch, CommandsToTheHiddenWindowGoToTheFrontWindow) {
  // Static, because the hook lambda captures nothing; it is reset on the next line so that a
  // repeated run starts from 0.
  static std::uint32_t ran = 0;
  ran = 0;
  WindowDispatchHooks h;
  h.runMenuCommand = [](std::uint32_t command) { ran = command; };
  SetWindowDispatchHooks(h);
  std::uint32_t command = 301;
  WindowEvent e{};
  e.code = kEvCommand;
  e.param1 = kEvCommand;
  e.param2 = reinterpret_cast<std::uintptr_t>(&command);
  DocWindowDefaultEvent(0, &e, nullptr);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].window, map_);
  EXPECT_EQ(ran, 0u);
  // With no front window the main command switch runs it.
  CloseAppWindow(map_);
  Log().clear();
  DocWindowDefaultEvent(0, &e, nullptr);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(ran, 301u);
}

TEST_F(Dispatch, ActivationAndProgramHooksInOrder) {
  static std::vector<std::string> order;
  order.clear();
  WindowDispatchHooks h;
  h.programsLoaded = [] { return true; };
  // Returning true means the programs have taken the event, so the press below is offered once and
  // never reaches the window's handler.
  h.offerToPrograms = [](FwObject, WindowEvent *e) {
    order.push_back("offer");
    return e->code == kEvMouseDown;  // programs take mouse presses
  };
  h.activeWindowChanged = [](FwObject w) { order.push_back(w ? "active" : "none active"); };
  SetWindowDispatchHooks(h);
  // The new browser takes the front, so activating map_ afterwards is a real change of the active
  // window.
  FwObject other = MakeWindow(kWinBrowser);
  ASSERT_EQ(GetFrontWindow(), other);
  order.clear();
  WindowEvent act{};
  act.code = kEvActivate;
  act.param1 = 1;
  DispatchWindowEvent(map_, &act);
  EXPECT_EQ(GetFrontWindow(), map_);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(order, (std::vector<std::string>{"offer", "active"}));
  order.clear();
  Log().clear();
  WindowEvent press{};
  press.code = kEvMouseDown;
  DispatchWindowEvent(map_, &press);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(order, (std::vector<std::string>{"offer"}));
  order.clear();
  WindowEvent close{};
  close.code = kEvClose;
  DispatchWindowEvent(map_, &close);
  // The window before it comes forward, and programs hear that it is active.
  EXPECT_EQ(order, (std::vector<std::string>{"none active", "offer", "offer", "active"}));
  EXPECT_FALSE(IsWindowInList(map_));
  EXPECT_EQ(GetFrontWindow(), other);
}

// The same error is posted for a key and for a paint. After the key it has been shown and the
// count is back to 0; after the paint it stays on the stack with a count of 1.
TEST_F(Dispatch, ErrorsOfUserInputAreReportedAfterTheHandler) {
  SetWindowTypeHandler(kWinLayout, [](FwObject, WindowEvent *e, void **) {
    if (e->code == kEvKey || e->code == kEvPaint) PostError(4, 823, nullptr, nullptr);
    return 1;
  });
  FwObject layout = MakeWindow(kWinLayout);
  SetErrorReportMode(1);
  WindowEvent key{};
  key.code = kEvKey;
  key.param1 = 'a';
  DispatchWindowEvent(layout, &key);
  EXPECT_EQ(GetErrorStack()->postCount, 0);  // shown and cleared
  WindowEvent paint{};
  paint.code = kEvPaint;
  DispatchWindowEvent(layout, &paint);
  EXPECT_EQ(GetErrorStack()->postCount, 1);  // a paint's error waits for the next report
  // The handler belongs to the window type and not to this one window, so it is removed here, and
  // the paint's leftover error is cleared, before either can affect another test.
  SetWindowTypeHandler(kWinLayout, nullptr);
  ClearErrors();
  // The text comes from the key's error, which was shown before the stack was cleared.
  EXPECT_NE(cvtest::TakeShownMessages().find("does not apply"), std::string::npos);
}

}  // namespace
