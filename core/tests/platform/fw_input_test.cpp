// The one entry of pointer and key input (DeliverFwInput): what a window's event procedure
// gets for each input, the capture, the raw window procedure's first look, the held
// buttons, and what the framework forgets when it shuts down.
#include <gtest/gtest.h>

#include <vector>

#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_input.h"
#include "platform/framework/fw_key_state.h"
#include "platform/framework/fw_window_services.h"

using namespace cv;

namespace {
namespace fw_input_test {

std::vector<FwEvent> g_events;
std::vector<FwObject> g_targets;
std::vector<unsigned> g_raw;
unsigned g_rawTakes = 0;  // the native message the raw procedure consumes
int g_heldAtEvent = -1;   // the left button's state while the last event was handled

int Record(FwObject window, FwEvent *event) {
  g_events.push_back(*event);
  g_targets.push_back(window);
  g_heldAtEvent = GetFwKeyState(1);
  return 1;
}

std::intptr_t Raw(FwObject, unsigned message, std::uintptr_t, std::intptr_t) {
  g_raw.push_back(message);
  return message == g_rawTakes ? 1 : 0;
}

class FwInputDelivery : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    g_targets.clear();
    g_raw.clear();
    g_rawTakes = 0;
    savedRaw_ = GetWinAttr(kFwApplication, kFwAttrRawWindowProc);
    SetWinAttr(kFwApplication, kFwAttrRawWindowProc, reinterpret_cast<std::intptr_t>(&Raw));
  }
  void TearDown() override {
    ReleaseFwMouse();
    for (FwObject o : made_)
      if (FwObjectExists(o)) DestroyFwObject(o);
    SetWinAttr(kFwApplication, kFwAttrRawWindowProc, savedRaw_);
    ResetFwInput();
  }
  FwObject Make(int l, int t, int r, int b, bool proc = true) {
    FwObject w = CreateFwObject(kFwKindWindow, 0);
    MoveWin(w, l, t, r, b);
    if (proc) SetWinEventProc(w, &Record);
    made_.push_back(w);
    return w;
  }
  std::intptr_t savedRaw_ = 0;
  std::vector<FwObject> made_;
};

FwInput In(int kind, int x, int y) {
  FwInput in;
  in.kind = kind;
  in.x = x;
  in.y = y;
  return in;
}

TEST_F(FwInputDelivery, AWindowGetsTheEventRecordOfEachInput) {
  const FwObject w = Make(10, 20, 210, 120);
  FwInput shiftPress = In(kFwInputPress, 5, 6);
  shiftPress.shift = true;
  FwInput heldMove = In(kFwInputMove, 7, 8);
  heldMove.held = true;
  FwInput right = In(kFwInputRelease, 9, 10);
  right.button = kFwButtonRight;
  right.ctrl = true;
  FwInput key = In(kFwInputKey, 0, 0);
  key.key = 304;  // Left
  key.alt = true;
  const struct {
    const char *what;
    FwInput in;
    std::int16_t code, param;
    std::intptr_t a, b;
  } cases[] = {
      {"press with Shift", shiftPress, kFwEventMousePress, kFwInputShift, 5, 6},
      {"move held", heldMove, kFwEventMouseMove, kFwInputHeld, 7, 8},
      {"right release with Ctrl", right, kFwEventMouseRelease,
       static_cast<std::int16_t>(kFwInputCtrl | (kFwButtonRight << kFwInputButtonShift)), 9, 10},
      {"double click", In(kFwInputDoubleClick, 1, 2), kFwEventDoubleClick, 0, 1, 2},
      {"Alt+Left", key, kFwEventKey, 304, kFwInputAlt, 0},
  };
  for (const auto &c : cases) {
    g_events.clear();
    EXPECT_EQ(DeliverFwInput(w, c.in), 1) << c.what;
    ASSERT_EQ(g_events.size(), 1u) << c.what;
    EXPECT_EQ(g_events[0].code, c.code) << c.what;
    EXPECT_EQ(g_events[0].param, c.param) << c.what;
    EXPECT_EQ(g_events[0].a, c.a) << c.what;
    EXPECT_EQ(g_events[0].b, c.b) << c.what;
  }
  // The message point is the screen point of the last pointer input.
  int sx = 0, sy = 0;
  GetFwPointerScreenPoint(&sx, &sy);
  EXPECT_EQ(sx, 10 + 1);
  EXPECT_EQ(sy, 20 + 2);
}

TEST_F(FwInputDelivery, InputAimedAtNothingReachesNothing) {
  const FwObject gone = Make(0, 0, 100, 100);
  DestroyFwObject(gone);
  const FwObject bare = Make(0, 0, 100, 100, false);
  EXPECT_EQ(DeliverFwInput(0, In(kFwInputPress, 1, 1)), 0);
  EXPECT_EQ(DeliverFwInput(gone, In(kFwInputPress, 1, 1)), 0);
  EXPECT_EQ(DeliverFwInput(bare, In(kFwInputPress, 1, 1)), 0);
  // The wheel is the raw procedure's alone: a window's procedure never gets it.
  const FwObject w = Make(0, 0, 100, 100);
  FwInput wheel = In(kFwInputWheel, 3, 3);
  wheel.delta = 120;
  EXPECT_EQ(DeliverFwInput(w, wheel), 0);
  EXPECT_TRUE(g_events.empty());
  ASSERT_FALSE(g_raw.empty());
  EXPECT_EQ(g_raw.back(), kFwMsgMouseWheel);
}

TEST_F(FwInputDelivery, TheCaptureHolderGetsTheMouseInItsOwnPixels) {
  const FwObject a = Make(100, 100, 300, 300), b = Make(400, 100, 600, 300);
  CaptureFwMouse(a);
  EXPECT_EQ(DeliverFwInput(b, In(kFwInputMove, 10, 20)), 1);
  ASSERT_EQ(g_targets.size(), 1u);
  EXPECT_EQ(g_targets[0], a);
  EXPECT_EQ(g_events[0].a, 310);
  EXPECT_EQ(g_events[0].b, 20);
  // Keys are not the capture's.
  FwInput key = In(kFwInputKey, 0, 0);
  key.key = 'x';
  EXPECT_EQ(DeliverFwInput(b, key), 1);
  EXPECT_EQ(g_targets.back(), b);
  ReleaseFwMouse();
  EXPECT_EQ(DeliverFwInput(b, In(kFwInputMove, 10, 20)), 1);
  EXPECT_EQ(g_targets.back(), b);
}

TEST_F(FwInputDelivery, TheRawProcedureSeesTheNativeMessageFirst) {
  const FwObject w = Make(0, 0, 100, 100);
  g_rawTakes = kFwMsgLButtonDown;
  EXPECT_EQ(DeliverFwInput(w, In(kFwInputPress, 4, 4)), 1);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(DeliverFwInput(w, In(kFwInputRelease, 4, 4)), 1);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].code, kFwEventMouseRelease);
  EXPECT_EQ((std::vector<unsigned>{kFwMsgLButtonDown, kFwMsgLButtonUp}), g_raw);
  // A key comes as its key down, its character and its key up.
  g_raw.clear();
  FwInput key = In(kFwInputKey, 0, 0);
  key.key = 'a';
  DeliverFwInput(w, key);
  EXPECT_EQ((std::vector<unsigned>{kFwMsgKeyDown, kFwMsgChar, kFwMsgKeyUp}), g_raw);
}

// The button is held from its press to its release, and a framework shut down forgets it:
// a run started after it has no button held.
TEST_F(FwInputDelivery, ButtonsAreHeldFromPressToReleaseAndForgottenAtShutdown) {
  const FwObject w = Make(0, 0, 100, 100);
  DeliverFwInput(w, In(kFwInputPress, 4, 4));
  EXPECT_EQ(g_heldAtEvent, 128);
  EXPECT_EQ(GetFwKeyState(1), 128);
  DeliverFwInput(w, In(kFwInputRelease, 4, 4));
  EXPECT_EQ(GetFwKeyState(1), 0);
  DeliverFwInput(w, In(kFwInputMove, 5, 5));
  EXPECT_EQ(g_heldAtEvent, 0);

  FwInput right = In(kFwInputPress, 4, 4);
  right.button = kFwButtonRight;
  DeliverFwInput(w, right);
  EXPECT_EQ(GetFwKeyState(2), 128);
  made_.clear();
  ShutdownFramework();
  EXPECT_EQ(GetFwKeyState(2), 0);
}

}  // namespace fw_input_test
}  // namespace
