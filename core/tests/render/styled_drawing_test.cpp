// The styled drawing family: width conversions, which patterns go to the line-style
// interpreter, polygon limits and chunking, clipped fills of long polygons, shape points,
// label lines; the pen pattern file as shipped and as damaged.
#include <gtest/gtest.h>

#include <cmath>

#include "byte_order.h"
#include "render/drawing.h"
#include "drawing_support.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "test_support.h"

using namespace drawtest;

namespace {

class Styled : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::FreePenPatterns();
    cv::SetPrintScaleFactor(0);
    cv::SetOutputDpi(96);
    cv::SetPolygonMode(0);
    cv::SetCurrentPrintSetup(nullptr);
    cv::SetPrintPageActive(false);
  }
};

TEST_F(Styled, WidthCodesConvertToPixels) {
  EXPECT_EQ(cv::PenWidthToPixels(0), 1);
  EXPECT_EQ(cv::PenWidthToPixels(1), 1);
  EXPECT_EQ(cv::PenWidthToPixels(5), 5);
  EXPECT_EQ(cv::PenWidthToPixels(10), 0);
  EXPECT_EQ(cv::PenWidthToPixels(11), 0);   // 0.1 point at 96 dpi
  EXPECT_EQ(cv::PenWidthToPixels(20), 1);   // 1 point
  EXPECT_EQ(cv::PenWidthToPixels(85), 10);  // 7.5 points
  cv::SetPrintScaleFactor(4);
  EXPECT_EQ(cv::PenWidthToPixels(5), 20);
  EXPECT_EQ(cv::PenWidthToPixels(1), 1);
  EXPECT_DOUBLE_EQ(cv::PenWidthScale(3, 1), 12.0);
  EXPECT_DOUBLE_EQ(cv::PenWidthScale(3, 0), 3.0);
  cv::SetPrintScaleFactor(0);
  cv::SetOutputDpi(720);
  EXPECT_EQ(cv::PenWidthToPixels(2047), 2037);
  EXPECT_DOUBLE_EQ(cv::PenWidthScale(2, 15), 10.0);
  EXPECT_EQ(cv::PenWidthScaleRounded(3, 11), 3);
}

TEST_F(Styled, DrawnWidthOfComplexPatterns) {
  LoadPatterns({Record{{{1, 0}}, 6, 16}, Record{{{1, 0}}, 3, 8}, Record{{{1, 0}}, 2, 1},
                Record{{{1, 0}}, 0, 0}});
  auto drawn = [](int width, int pattern) {
    cv::FwPen p{width, pattern, 0, 0};
    return int(cv::PenDrawnWidth(&p));
  };
  EXPECT_EQ(drawn(2, 2), 2);     // not complex
  EXPECT_EQ(drawn(2, 3), 12);    // scaled extent: 6 widths of 2 pixels
  EXPECT_EQ(drawn(2, 4), 5);     // extent 3 pixels plus the pen's 2
  EXPECT_EQ(drawn(3, 5), 9);     // scaled extent (2 x 3) plus the pen's 3
  EXPECT_EQ(drawn(4, 6), 4);     // no extent, no flags
  EXPECT_EQ(drawn(4000, 2), 271);  // the code held at 2047: 203.7 points at 96 dpi
}

TEST_F(Styled, InterleavedPatternsCountAsComplexOnlyForOpenShapes) {
  LoadPatterns({Record{{{2, 2, 3, 2, 0}}}});
  Target t(1, 130, 0);
  cv::DrawStyledLine(t.obj, 0, 0, 20, 0);
  auto calls = t.Take();
  // Record 2 (continuous) through the interpreter: a line with the pass's solid pen.
  ASSERT_EQ(CallsOf(calls, "DrawLine").size(), 1u);
  for (const auto &c : calls) {
    if (c.op == "DrawLine") {
      EXPECT_EQ(c.pen.pattern, 2);
    }
  }
  cv::IntRect r{0, 0, 20, 10};
  cv::DrawStyledRectangle(t.obj, &r);
  calls = t.Take();
  EXPECT_EQ(Join(DrawCalls(calls)), "DrawRect 0,0,20,10");
}

TEST_F(Styled, WithoutAFileTheFrameworkDrawsEveryPattern) {
  cv::FreePenPatterns();
  EXPECT_EQ(cv::PenPatternCount(), 3);
  EXPECT_EQ(cv::PenPassCount(40), 1);
  EXPECT_FALSE(cv::IsInterleavablePattern(40));
  Target t(1, 3, 0);
  cv::DrawStyledLine(t.obj, 0, 0, 20, 0);
  auto calls = t.Take();
  ASSERT_EQ(Join(DrawCalls(calls)), "DrawLine 0,0 20,0");
  for (const auto &c : calls) {
    if (c.op == "DrawLine") {
      EXPECT_EQ(c.pen.pattern, 3);
    }
  }
}

std::vector<cv::IntPoint> Circle(int n, int cx, int cy, int r) {
  std::vector<cv::IntPoint> p(n);
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    p[i] = {cx + int(std::lround(r * std::cos(a))), cy + int(std::lround(r * std::sin(a)))};
  }
  return p;
}

TEST_F(Styled, PolygonsAbove599PointsAreFilledThenOutlinedInChunks) {
  Target t(1, 2, 0);
  auto poly = Circle(600, 200, 150, 100);
  cv::DrawStyledPolygon(t.obj, poly.data(), 600);
  auto calls = t.Take();
  std::vector<std::string> ops;
  for (const auto &c : calls) {
    if (c.op == "DrawPolygon") {
      EXPECT_EQ(c.args[0], 600);
      EXPECT_EQ(c.pen.pattern, 1);  // under the null pen
      ops.push_back("fill");
    }
    if (c.op == "DrawPolyline") {
      ops.push_back("line " + std::to_string(c.args[0]) + " from " + std::to_string(c.args[1]) + "," +
                    std::to_string(c.args[2]));
    }
  }
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0], "fill");
  EXPECT_EQ(ops[1], "line 599 from " + std::to_string(poly[1].x) + "," + std::to_string(poly[1].y));
  EXPECT_EQ(ops[2], "line 2 from " + std::to_string(poly[0].x) + "," + std::to_string(poly[0].y));
}

TEST_F(Styled, LongOpenPathsGoInChunksFromTheEnd) {
  Target t(1, 2, 0);
  std::vector<cv::IntPoint> path(1198);
  for (int i = 0; i < 1198; ++i) path[i] = {i % 300, i / 300};
  cv::DrawStyledOpenPath(t.obj, path.data(), 1198);
  std::vector<std::string> chunks;
  for (const auto &c : t.Take()) {
    if (c.op != "DrawPolyline") continue;
    // first point index by its coordinates
    int first = c.args[2] * 300 + c.args[1];
    chunks.push_back(std::to_string(first) + ".." + std::to_string(first + c.args[0] - 1));
  }
  EXPECT_EQ(Join(chunks), "599..1197 | 1..599 | 0..1");
}

// A ring of many points, larger than the target, is filled in one path (the drawing layer
// clips it), its outline drawn in runs.
TEST_F(Styled, HugePolygonsAreFilledInOnePath) {
  Target t(1, 2, 0, 400, 300);
  auto poly = Circle(9000, 200, 150, 1000);  // much larger than the target
  cv::DrawStyledPolygon(t.obj, poly.data(), 9000);
  auto calls = t.Take();
  int fills = 0, lines = 0;
  for (const auto &c : calls) {
    if (c.op == "DrawPolygon") {
      ++fills;
      EXPECT_EQ(c.args[0], 9000);
    }
    if (c.op == "DrawPolyline") ++lines;
  }
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(lines, 16);  // 9000 points in chunks of 599 sharing a point
  // Entirely outside the clip: no fill, but the outline still goes out in chunks.
  auto far = Circle(9000, 5000, 5000, 1000);
  cv::DrawStyledPolygon(t.obj, far.data(), 9000);
  fills = lines = 0;
  for (const auto &c : t.Take()) {
    fills += c.op == "DrawPolygon";
    lines += c.op == "DrawPolyline";
  }
  EXPECT_EQ(fills, 0);
  EXPECT_EQ(lines, 16);
}

// However many points a ring has, on a printed page too, it is filled in one path: a fill
// cut into clipped pieces shows seams where they abut.
TEST_F(Styled, PrintedFillsAreWholeHoweverLong) {
  Target t(1, 2, 0, 400, 300);
  int setup = 1;
  cv::SetCurrentPrintSetup(&setup);
  std::vector<cv::IntPoint> star(600);
  for (int i = 0; i < 600; ++i) {
    double a = 2 * M_PI * i / 600, r = (i % 2) ? 140 : 60;
    star[i] = {200 + int(std::lround(r * std::cos(a))), 150 + int(std::lround(r * std::sin(a)))};
  }
  cv::DrawStyledPolygon(t.obj, star.data(), 600);
  int fills = 0;
  for (const auto &c : t.Take())
    if (c.op == "DrawPolygon") {
      ++fills;
      EXPECT_EQ(c.args[0], 600);
    }
  EXPECT_EQ(fills, 1);
  // Suspended limits: the fill goes whole; the pair nests.
  cv::SuspendPolygonLimits();
  cv::SuspendPolygonLimits();
  cv::RestorePolygonLimits();
  EXPECT_EQ(cv::CurrentPrintSetup(), nullptr);
  cv::RestorePolygonLimits();
  EXPECT_EQ(cv::CurrentPrintSetup(), &setup);
}

TEST_F(Styled, PolygonModeHandsEveryPolygonWhole) {
  cv::SetPolygonMode(1);
  Target t(1, 2, 0);
  auto poly = Circle(9000, 200, 150, 1000);
  cv::DrawStyledPolygon(t.obj, poly.data(), 9000);
  EXPECT_EQ(Join(CallsOf(t.Take(), "DrawPolygon")).size() > 0, true);
}

TEST_F(Styled, ShapePoints) {
  cv::IntPoint pts[65];
  cv::EllipsePoints(65, pts, cv::IntPoint{100, 100}, 50, 20, 0, 2 * M_PI / 64);
  EXPECT_EQ(pts[0].x, 150);
  EXPECT_EQ(pts[0].y, 100);
  EXPECT_EQ(pts[16].x, 100);
  EXPECT_EQ(pts[16].y, 80);  // counter-clockwise on the screen: upwards first
  EXPECT_EQ(pts[64].x, pts[0].x);
  EXPECT_EQ(pts[64].y, pts[0].y);
  double s, e;
  cv::ArcAngles(cv::IntPoint{100, 50}, 50, 50, cv::IntPoint{100, 50}, cv::IntPoint{100, 100}, &s, &e);
  EXPECT_DOUBLE_EQ(s, M_PI / 2);
  EXPECT_DOUBLE_EQ(e, M_PI / 2 + 2 * M_PI);  // equal points: a full turn
  EXPECT_DOUBLE_EQ(cv::EllipseAngle(0, 5), 0.0);
  EXPECT_DOUBLE_EQ(cv::EllipseAngle(0, -5), M_PI);
  EXPECT_DOUBLE_EQ(cv::EllipseAngle(3, 0), 3 * M_PI / 2);
  // Corners larger than the rectangle: quarter ellipses meeting at the middle of each side.
  cv::IntPoint rr[33];
  cv::RoundRectPoints(cv::IntRect{0, 0, 100, 60}, 500, 500, rr);
  EXPECT_EQ(rr[0].x, 50);
  EXPECT_EQ(rr[1].x, 50);
  EXPECT_EQ(rr[8].y, 30);
  EXPECT_EQ(rr[9].y, 30);
  EXPECT_EQ(rr[32].x, rr[0].x);
  EXPECT_EQ(rr[32].y, rr[0].y);
}

TEST_F(Styled, ComplexShapesAreFilledThenTraced) {
  LoadPatterns({Record{{{2, 3, 3, 2, 0}}}});
  Target t(1, 3, 0);
  cv::IntRect r{10, 10, 110, 60};
  cv::DrawStyledArc(t.obj, &r, 60, 10, 60, 10);  // equal ends: the whole ellipse
  auto calls = t.Take();
  int lines = int(CallsOf(calls, "DrawLine").size());
  EXPECT_GT(lines, 20);
  cv::DrawStyledEllipse(t.obj, &r);
  calls = t.Take();
  auto polys = CallsOf(calls, "DrawPolygon");
  ASSERT_EQ(polys.size(), 1u);  // the fill, under the null pen
  for (const auto &c : calls) {
    if (c.op == "DrawPolygon") {
      EXPECT_EQ(c.args[0], 65);
      EXPECT_EQ(c.pen.pattern, 1);
    }
  }
  // The window gets its pen (the width code) and brush back.
  cv::FwDrawTools tools;
  cv::GetDrawTools(t.obj, &tools);
  EXPECT_EQ(tools.pen.pattern, 3);
  EXPECT_EQ(tools.brush.pattern, 2);
}

TEST_F(Styled, LabelLineArrowHeads) {
  Target t(1, 2, 0x00AA00);
  cv::DrawLabelLine(t.obj, 0, 0, 40, 0, 1, 1);
  auto calls = t.Take();
  // s = 3 + the pen's drawn width (1) = 4.
  EXPECT_EQ(Join(CallsOf(calls, "DrawLine")), "4,0 36,0");
  EXPECT_EQ(Join(CallsOf(calls, "DrawPolygon")), "0,0 4,-4 4,4 0,0 | 40,0 36,4 36,-4 40,0");
  for (const auto &c : calls) {
    if (c.op == "DrawPolygon") {
      EXPECT_EQ(c.brush.color, 0x00AA00u);
    }
  }
  cv::DrawLabelLine(t.obj, 5, 5, 5, 5, 1, 1);
  EXPECT_TRUE(DrawCalls(t.Take()).empty());
}

// ---- The pattern file ---------------------------------------------------------------------

TEST_F(Styled, ShippedPatternFileLoadsAndEveryPatternDraws) {
  cv::InitUserFolders();
  ASSERT_EQ(cv::LoadPenPatterns(), 1);
  ASSERT_TRUE(cv::PenPatternsLoaded());
  EXPECT_EQ(cv::PenPatternCount(), 118);
  std::vector<cv::IntPoint> zig;
  for (int i = 0; i < 12; ++i) zig.push_back({20 + i * 30, 100 + (i % 2) * 40});
  for (int p = 1; p < 118; ++p) {
    for (int width : {1, 3, 20}) {
      Target t(width, p, 0);
      cv::DrawStyledOpenPath(t.obj, zig.data(), int(zig.size()));
      auto calls = t.Take();
      if (p != 1) {
        EXPECT_FALSE(DrawCalls(calls).empty()) << "pattern " << p;
      }
    }
  }
  EXPECT_TRUE(cv::IsInterleavablePattern(26));
  EXPECT_EQ(cv::PenPassCount(26), 2);
}

// The arrow patterns of the shipped file on a straight path, either way: the line runs
// along the path from end to end and every arrowhead meets the line at its end. The arrow
// at the start left the pen at the end of its second arm, so the line after it was drawn
// from there, aslant.
TEST_F(Styled, ArrowPatternsDrawTheLineStraightBetweenTheirHeads) {
  cv::InitUserFolders();
  ASSERT_EQ(cv::LoadPenPatterns(), 1);
  struct Case {
    int pattern;
    bool atStart, atEnd;
  } cases[] = {{42, false, true}, {43, true, false}, {44, true, true}};
  for (const Case &c : cases) {
    for (int way : {1, -1}) {
      SCOPED_TRACE("pattern " + std::to_string(c.pattern) + ", way " + std::to_string(way));
      std::vector<cv::IntPoint> path = {{200 - way * 100, 50}, {200 + way * 100, 50}};
      Target t(1, c.pattern, 0);
      cv::DrawStyledOpenPath(t.obj, path.data(), 2);
      int heads[2] = {0, 0};  // arms meeting the line at its start, at its end
      bool line = false;
      for (const cv::FwDrawCall &call : t.Take()) {
        if (call.op != "DrawLine") continue;
        ASSERT_EQ(call.args.size(), 4u);
        const cv::IntPoint a{call.args[0], call.args[1]}, b{call.args[2], call.args[3]};
        if (a.y == 50 && b.y == 50) {
          // The line itself: the whole path, drawn straight.
          EXPECT_EQ(std::min(a.x, b.x), 100);
          EXPECT_EQ(std::max(a.x, b.x), 300);
          line = true;
          continue;
        }
        // An arm: one end on the path's start or end, the other off the line.
        for (int k = 0; k < 2; ++k) {
          if ((a.x == path[k].x && a.y == 50) || (b.x == path[k].x && b.y == 50)) ++heads[k];
          else if (k == 1 && !(a.x == path[0].x && a.y == 50) && !(b.x == path[0].x && b.y == 50))
            ADD_FAILURE() << "an arm meeting neither end: " << a.x << "," << a.y << " " << b.x << "," << b.y;
        }
      }
      EXPECT_TRUE(line);
      EXPECT_EQ(heads[0], c.atStart ? 2 : 0);
      EXPECT_EQ(heads[1], c.atEnd ? 2 : 0);
    }
  }
}

TEST_F(Styled, DamagedPatternFilesAreRefused) {
  auto good = MakePatternFile({Record{{{2, 4, 3, 2, 0}}}});
  struct Case {
    const char *what;
    void (*damage)(std::vector<std::uint8_t> &);
  } cases[] = {
      {"length field", [](std::vector<std::uint8_t> &f) { cv::PutU16(f.data(), 9999); }},
      {"header only", [](std::vector<std::uint8_t> &f) { f.resize(8); cv::PutU16(f.data(), 8); }},
      {"offset past the end", [](std::vector<std::uint8_t> &f) { cv::PutU16(f.data() + 8 + 6, 30000); }},
      {"offset into the header", [](std::vector<std::uint8_t> &f) { cv::PutU16(f.data() + 8 + 6, 2); }},
      {"pass longer than the file",
       [](std::vector<std::uint8_t> &f) { f[cv::GetU16(f.data() + 8 + 6) + 3] = 200; }},
      {"no passes", [](std::vector<std::uint8_t> &f) { f[cv::GetU16(f.data() + 8 + 6)] = 0; }},
      {"two patterns", [](std::vector<std::uint8_t> &f) { cv::PutU16(f.data() + 6, 2); }},
      {"operands beyond the program",
       [](std::vector<std::uint8_t> &f) { f[cv::GetU16(f.data() + 8 + 6) + 3] = 3; }},
      {"loop without length", [](std::vector<std::uint8_t> &f) {
         int o = cv::GetU16(f.data() + 8 + 6) + 4;
         f[o + 1] = 0;  // dash 0
         f[o + 3] = 0;  // gap 0
       }},
  };
  for (const Case &c : cases) {
    std::vector<std::uint8_t> f = good;
    c.damage(f);
    cv::ClearErrors();
    EXPECT_EQ(cv::LoadPenPatternBytes(f.data(), int(f.size()), "x.PEN"), 0) << c.what;
    EXPECT_TRUE(cv::HasError(cv::kMsgPenPatternFileDamaged)) << c.what;
    EXPECT_EQ(cv::PenPatternCount(), 3) << c.what;
    // Lines are then solid through the framework.
    Target t(1, 3, 0);
    cv::DrawStyledLine(t.obj, 0, 0, 10, 0);
    EXPECT_EQ(Join(DrawCalls(t.Take())), "DrawLine 0,0 10,0") << c.what;
  }
  cv::ClearErrors();
  EXPECT_EQ(cv::LoadPenPatternBytes(good.data(), int(good.size()), "x.PEN"), 1);
}

TEST_F(Styled, MoreThan128PatternsUseTheFirst128) {
  std::vector<Record> many(130 - 3, Record{{{1, 0}}});
  auto f = MakePatternFile(many);
  EXPECT_EQ(cv::LoadPenPatternBytes(f.data(), int(f.size()), "many.PEN"), 1);
  EXPECT_EQ(cv::PenPatternCount(), 128);
  EXPECT_NE(cvtest::TakeShownMessages().find("128"), std::string::npos);
}

}  // namespace
