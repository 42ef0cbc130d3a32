// The mouse tools' snapping and tool-tracking state kept per window: which windows
// carry it, the threshold's fall-back to the preference default, and tracking points
// that only count while tracking is on.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/app.h"
#include "settings/preferences.h"
#include "windows/registry/window_snap_state.h"
#include "window_support.h"

using namespace cv;
using namespace wintest;

namespace {

// A layout's type record stands in: the layout layer reads nothing of it here (a map's
// record belongs to the map layer, which frees it when the window closes).
struct FakeTypeRecord {
  int unused;
};

class SnapState : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int t : {kWinMap, kWinLayout, kWinBrowser, kWinRasterRegistration}) Record(t);
  }
  void TearDown() override { ResetWindows(); }
  FwObject WithRecord(int type) {
    AppWindowCreate a;
    a.rect[2] = 200;
    a.rect[3] = 100;
    a.type = type;
    a.typeRecord = &record_;
    return CreateAppWindow(&a);
  }
  FakeTypeRecord record_{};
};

TEST_F(SnapState, OnlyMapAndLayoutWindowsKeepSnapState) {
  struct Case {
    int type;
    bool withRecord, snap, tracking;
  } cases[] = {
      {kWinLayout, true, true, true},
      {kWinBrowser, true, false, false}, {kWinRasterRegistration, true, false, true},
      {kWinMap, false, false, false},  // a map window without its type record
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    FwObject w = c.withRecord ? WithRecord(c.type) : MakeWindow(c.type);
    ASSERT_NE(w, 0);
    int v = -7;
    EXPECT_EQ(SetSnapMode(w, 1), c.snap);
    EXPECT_EQ(QuerySnapMode(w, &v), c.snap);
    EXPECT_EQ(v, c.snap ? 1 : -7);  // untouched when refused
    EXPECT_EQ(SetSnapThreshold(w, 1, 9), c.snap);
    EXPECT_EQ(SetToolTracking(w, 1), c.tracking);
    EXPECT_EQ(SetToolTrackPoint(w, 3, 4), c.tracking);
    IntPoint p{-1, -1};
    EXPECT_EQ(GetToolTrackPoint(w, &p), c.tracking);
    EXPECT_EQ(p.x, c.tracking ? 3 : -1);
    CloseAppWindow(w);
  }
  EXPECT_FALSE(SetSnapMode(0, 1));
}

TEST_F(SnapState, ThresholdFollowsThePreferenceUnlessTheWindowHasItsOwn) {
  ASSERT_EQ(AllocPreferences(), 1);
  std::uint16_t def = 13;
  ASSERT_EQ(SetPreference(&def, 4, 20, 2), 1);
  FwObject w = WithRecord(kWinLayout);
  int t = 0;
  ASSERT_TRUE(GetSnapThreshold(w, &t));
  EXPECT_EQ(t, 13);
  EXPECT_EQ(HasOwnSnapThreshold(w), 0);
  ASSERT_TRUE(SetSnapThreshold(w, 1, 25));
  EXPECT_EQ(HasOwnSnapThreshold(w), 1);
  GetSnapThreshold(w, &t);
  EXPECT_EQ(t, 25);
  // Own = 0 with a value: the window follows the preference, not the value.
  ASSERT_TRUE(SetSnapThreshold(w, 0, 25));
  EXPECT_EQ(HasOwnSnapThreshold(w), 0);
  GetSnapThreshold(w, &t);
  EXPECT_EQ(t, 13);
  def = 4;
  SetPreference(&def, 4, 20, 2);
  GetSnapThreshold(w, &t);
  EXPECT_EQ(t, 4);
  CloseAppWindow(w);
  FreePreferences();
}

TEST_F(SnapState, FieldsKeepWhatWasStoredPerWindow) {
  FwObject a = WithRecord(kWinLayout), b = WithRecord(kWinLayout);
  IntRect r1{1, 2, 3, 4}, r2{-5, -6, 7, 8}, got{};
  std::uint32_t block[kSnapBlockWords], back[kSnapBlockWords] = {};
  for (int i = 0; i < kSnapBlockWords; ++i) block[i] = 0xA0000000u + static_cast<unsigned>(i);
  ASSERT_TRUE(SetSnapFound(a, 1));
  ASSERT_TRUE(SetSnapMarkerDrawn(a, 1));
  ASSERT_TRUE(SetSnapWord3(a, 0xBEEF));
  ASSERT_TRUE(SetSnapCursorPoint(a, {10, 20}));
  ASSERT_TRUE(SetSnapPoint(a, {30, 40}));
  ASSERT_TRUE(SetSnapRect1(a, &r1));
  ASSERT_TRUE(SetSnapRect2(a, &r2));
  ASSERT_TRUE(SetSnapBlock(a, block));
  EXPECT_FALSE(SetSnapRect1(a, nullptr));
  int v = 0;
  GetSnapWord3(a, &v);
  EXPECT_EQ(v, 0xBEEF);
  GetSnapMarkerDrawn(a, &v);
  EXPECT_EQ(v, 1);
  IntPoint p{};
  GetSnapCursorPoint(a, &p);
  EXPECT_EQ(p.y, 20);
  GetSnapPoint(a, &p);
  EXPECT_EQ(p.x, 30);
  GetSnapRect2(a, &got);
  EXPECT_EQ(got.x1, -5);
  EXPECT_EQ(got.y2, 8);
  GetSnapBlock(a, back);
  EXPECT_EQ(back[19], 0xA0000013u);
  // The other window has its own, untouched state.
  GetSnapFound(b, &v);
  EXPECT_EQ(v, 0);
  GetSnapRect1(b, &got);
  EXPECT_EQ(got.x2, 0);
  // A tracking point is answered only while tracking is on.
  ASSERT_TRUE(SetToolTrackPoint(b, 5, 6));
  EXPECT_FALSE(GetToolTrackPoint(b, &p));
  SetToolTracking(b, 1);
  ASSERT_TRUE(GetToolTrackPoint(b, &p));
  EXPECT_EQ(p.x, 5);
  SetToolTracking(b, 0);
  EXPECT_FALSE(GetToolTrackPoint(b, &p));
}

}  // namespace
