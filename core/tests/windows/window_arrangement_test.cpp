// Tiling and cascading the document windows, and the cascade position of new windows.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "window_support.h"

using namespace cv;
using namespace wintest;

namespace {

class Arrangement : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWinAttr(kFwApplication, kFwAttrScreenWidth, 1200);
    SetWinAttr(kFwApplication, kFwAttrScreenHeight, 900);
    SetWinAttr(kFwApplication, kFwAttrCascadeX, 20);
    SetWinAttr(kFwApplication, kFwAttrCascadeY, 30);
  }
  void TearDown() override {
    ResetWindows();
    SetWinAttr(kFwApplication, kFwAttrScreenWidth, 1920);
    SetWinAttr(kFwApplication, kFwAttrScreenHeight, 1080);
  }
  static std::array<int, 4> Rect(FwObject w) {
    std::array<int, 4> r{};
    GetWinOuterRect(w, r.data());
    return r;
  }
};

TEST_F(Arrangement, TilesByCount) {
  // Five document windows (and a tool window, which keeps its place) on a 1200 x 900 area:
  // three across the top, two across the bottom.
  std::vector<FwObject> w;
  for (int i = 0; i < 5; ++i) w.push_back(MakeWindow(i % 2 ? kWinBrowser : kWinMap));
  FwObject tool = MakeWindow(kWinMessage, "", 50, 50, 7);
  TileWindows(0);
  const std::array<int, 4> expected[] = {
      {0, 0, 400, 450}, {400, 0, 800, 450}, {800, 0, 1200, 450}, {0, 450, 600, 900},
      {600, 450, 1200, 900},
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Rect(w[i]), expected[i]) << i;
  EXPECT_EQ(Rect(tool), (std::array<int, 4>{0, 0, 50, 50}));
  // Two windows: side by side.
  CloseAppWindow(w[0]);
  CloseAppWindow(w[1]);
  CloseAppWindow(w[2]);
  TileWindows(0);
  EXPECT_EQ(Rect(w[3]), (std::array<int, 4>{0, 0, 600, 900}));
  EXPECT_EQ(Rect(w[4]), (std::array<int, 4>{600, 0, 1200, 900}));
}

TEST_F(Arrangement, CascadeEndsWithTheFrontWindowOnTop) {
  FwObject a = MakeWindow(kWinMap), b = MakeWindow(kWinMap), c = MakeWindow(kWinMap);
  ActivateAppWindow(a);
  CascadeWindows();
  EXPECT_EQ(Rect(b), (std::array<int, 4>{0, 0, 600, 450}));
  EXPECT_EQ(Rect(c), (std::array<int, 4>{20, 30, 620, 480}));
  EXPECT_EQ(Rect(a), (std::array<int, 4>{40, 60, 640, 510}));
}

TEST_F(Arrangement, CascadePositionsCycleAndRestart) {
  ResetCascade();
  std::vector<std::array<int, 2>> got;
  for (int i = 0; i < 6; ++i) {
    int x = 0, y = 0;
    NextCascadePosition(&x, &y);
    got.push_back({x, y});
    if (i == 0) MakeWindow(kWinMap);  // a window is open: the index keeps counting
  }
  EXPECT_EQ(got[0], (std::array<int, 2>{5, 5}));
  EXPECT_EQ(got[1], (std::array<int, 2>{25, 35}));
  EXPECT_EQ(got[4], (std::array<int, 2>{85, 125}));
  EXPECT_EQ(got[5], (std::array<int, 2>{5, 5}));  // five steps, then round again
  // With no document window open, the next one starts at the first position again.
  CloseAllAppWindows();
  int x = 0, y = 0;
  NextCascadePosition(&x, &y);
  NextCascadePosition(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
}

}  // namespace
