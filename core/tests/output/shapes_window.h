// The window the output tests print and save: a graph-kind window whose drawer paints white
// with a red block over the left quarter and a blue block over the bottom right quarter, in
// proportion to whatever rectangle it is asked to fill, so every output size and resolution
// can be checked by where those colours land. The fixture opens one such window and runs
// statements against it, reporting the first posted error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"

namespace cvtest {

inline int g_shapeDraws = 0;     // calls of the drawer since the test started
inline double g_shapeDpi = 0;    // the output resolution the last call was drawn at

inline int DrawShapes(cv::FwObject, cv::FwObject target, const cv::IntRect *r, const cv::IntRect *,
                      void *) {
  ++g_shapeDraws;
  g_shapeDpi = cv::GetOutputDpi();
  const int w = r->x2 - r->x1 + 1, h = r->y2 - r->y1 + 1;
  cv::FwBrush red{2, 0xFF0000};
  cv::FwPen none{0, 1, 0, 0};
  cv::SetPen(target, &none);
  cv::SetBrush(target, &red);
  cv::IntRect left{0, 0, w / 4, h};
  cv::DrawIntRect(target, &left);
  cv::FwBrush blue{2, 0x0000FF};
  cv::SetBrush(target, &blue);
  cv::IntRect corner{w / 2, h / 2, w, h};
  cv::DrawIntRect(target, &corner);
  return 1;
}

class ShapesWindowTest : public ::testing::Test {
 protected:
  ShapesWindowTest(int width, int height) : width_(width), height_(height) {}
  void SetUp() override {
    cv::SetErrorReportMode(2);
    cv::ClearErrors();
    g_shapeDraws = 0;
    g_shapeDpi = 0;
    cv::SetWindowOutputDrawer(cv::kWinGraph, DrawShapes);
    cv::AppWindowCreate a;
    a.rect[2] = width_;
    a.rect[3] = height_;
    a.type = cv::kWinGraph;
    window_ = cv::CreateAppWindow(&a);
    ASSERT_NE(window_, 0);
    id_ = std::to_string(static_cast<long long>(window_));
  }
  void TearDown() override {
    cv::SetWindowOutputDrawer(cv::kWinGraph, nullptr);
    cv::CloseAllAppWindows();
    // The tables a test opened go with it, whichever test of the program runs next.
    cv::RunStatementQuiet("Close All", 0);
    cv::ClearErrors();
    cv::SetErrorReportMode(1);
  }
  // 0 for a statement that ran clean, the first posted error id for one that failed (1 when
  // it failed without one), and 1,000,000 plus the id for one that ran but posted something.
  unsigned Run(const std::string &text) {
    cv::ClearErrors();
    int ok = cv::RunStatementQuiet(text.c_str(), 0);
    unsigned error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
    cv::ClearErrors();
    return ok ? (error ? 1000000 + error : 0) : (error ? error : 1);
  }
  std::string Path(const std::string &name) { return TempDir() + "/" + name; }
  cv::FwObject window_ = 0;
  std::string id_;

 private:
  int width_, height_;
};

}  // namespace cvtest
