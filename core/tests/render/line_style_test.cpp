// The line-style interpreter: every instruction in a small program along a known path, with
// the calls it hands to the framework checked; bands, corners, end sections, smoothing and
// interleaved passes.
#include <gtest/gtest.h>

#include <cmath>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "drawing_support.h"
#include "foundation/message_ids.h"

using namespace drawtest;

namespace {

// These tests switch settings and a pattern table that live outside any one target, so each test
// leaves them neutral for the next one.
class LineStyle : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::FreePenPatterns();
    // Pass -1 means that a styled path draws all of its passes in one call; a pass left selected
    // would make later tests lose lines.
    cv::SetInterleavePass(-1);
    cv::SetThinNodes(0);
  }
};

// Loads a pattern file holding only the given program and draws the path with it. The first record
// of a file answers to pattern 3, hence the default. Each call replaces the loaded file, so a test
// can call this several times with different programs. The default colour 0x123456 appears as
// 1193046 in the recorded calls.
std::vector<cv::FwDrawCall> DrawPath(const Program &prog, std::vector<cv::IntPoint> path,
                                     int width = 1, std::uint32_t color = 0x123456,
                                     int pattern = 3) {
  LoadPatterns({Record{{prog}}});
  Target t(width, pattern, color);
  cv::DrawStyledOpenPath(t.obj, path.data(), int(path.size()));
  return t.Take();
}

// One program and what it must emit. A program is a run of bytes, each instruction followed by its
// operands, and the 0 at the end sends it back to the start or to the loop mark.
struct OpCase {
  const char *name;
  Program prog;
  const char *op;        // the calls compared
  const char *expected;  // CallsOf joined with " | "
};

// Starting at x 0 on a level line makes x the distance along the path, and an offset above it a y
// below 10. The length of 19 is no multiple of the usual periods, so cuts at the end show.
const std::vector<cv::IntPoint> kPath = {{0, 10}, {19, 10}};

TEST_F(LineStyle, EveryInstructionDrawsWhatItSays) {
  // Dash 2 and gap 3 repeat every 5 pixels: 0, 5, 10, 15. After a loop mark only the part behind
  // it repeats, so the dash of 4 is drawn once. A closing gap of 20 or 30 outruns the 19 pixels
  // and keeps the tested element from being drawn again. A tick byte holds the reach above in its
  // low half and below in its high half: 0x31 at y 10 gives 9 to 13. An end section of 5 starts at
  // 19 - 5 = 14.
  const OpCase cases[] = {
      {"0 loop", {2, 2, 3, 3, 0}, "DrawLine", "0,10 2,10 | 5,10 7,10 | 10,10 12,10 | 15,10 17,10"},
      {"1 continuous", {1, 0}, "DrawLine", "0,10 19,10"},
      {"2 dash", {2, 4, 3, 20, 0}, "DrawLine", "0,10 4,10"},
      {"3 gap", {3, 7, 2, 20, 0}, "DrawLine", "7,10 19,10"},
      {"4 tick, 1 above and 3 below", {4, 0x31, 3, 30, 0}, "DrawLine", "0,9 0,13"},
      {"5 loop mark", {2, 4, 5, 3, 1, 2, 1, 0}, "DrawLine",
       "0,10 4,10 | 5,10 6,10 | 7,10 8,10 | 9,10 10,10 | 11,10 12,10 | 13,10 14,10 | 15,10 16,10 | 17,10 18,10 | "
       "19,10 19,10"},
      {"6 width", {6, 3, 1, 0}, "SetPen", "1,2,1193046 | 3,2,1193046 | 3,2,1193046"},
      {"7 colour", {7, 255, 0, 0, 1, 0}, "SetPen", "1,2,1193046 | 1,2,16711680 | 1,2,16711680"},
      {"8 pen colour", {7, 0, 255, 0, 8, 1, 0}, "SetPen",
       "1,2,1193046 | 1,2,65280 | 1,2,1193046 | 1,2,65280 | 1,2,1193046"},
      {"9 pen width", {6, 4, 9, 1, 0}, "SetPen",
       "1,2,1193046 | 4,2,1193046 | 1,2,1193046 | 4,2,1193046 | 1,2,1193046"},
      {"10 added width", {10, 2, 1, 0}, "SetPen", "1,2,1193046 | 3,2,1193046 | 3,2,1193046"},
      {"11 at least", {11, 5, 1, 0}, "SetPen", "1,2,1193046 | 5,2,1193046 | 5,2,1193046"},
      {"12 at most", {6, 6, 12, 2, 1, 0}, "SetPen",
       "1,2,1193046 | 6,2,1193046 | 2,2,1193046 | 6,2,1193046 | 2,2,1193046"},
      {"13 chevron forward", {3, 5, 13, 0x22, 3, 30, 0}, "DrawLine", "7,8 5,10 | 5,10 7,12"},
      {"14 chevron backward", {3, 5, 14, 0x22, 3, 30, 0}, "DrawLine", "3,12 5,10 | 5,10 3,8"},
      {"15 skip to the end", {15, 14, 0x11, 0}, "DrawLine", "18,11 19,10 | 19,10 18,9"},
      {"16/17 polygon band", {16, 1, 2, 4, 17, 8, 2, 4, 3, 30, 0}, "DrawPolygon",
       "0,8 8,8 8,12 0,12"},
      {"18/19 polyline band", {18, 1, 2, 19, 8, 2, 0}, "DrawPolyline",
       "0,8 8,8 | 8,8 16,8 | 16,8 19,8"},
      {"20 fill colour", {20, 0, 0, 255, 16, 1, 2, 4, 17, 8, 2, 4, 3, 30, 0}, "SetBrush", "2,1193046 | 2,255 | 2,255"},
      {"21 fill in the pen colour", {20, 0, 0, 255, 21, 16, 1, 2, 4, 17, 8, 2, 4, 3, 30, 0}, "SetBrush",
       "2,1193046 | 2,255 | 2,1193046 | 2,255 | 2,1193046"},
      {"22 no fill", {22, 16, 1, 2, 4, 17, 8, 2, 4, 3, 30, 0}, "SetBrush", "2,1193046 | 1,1193046 | 1,1193046"},
      {"23 end section drawing", {23, 5, 4, 0x11, 0}, "DrawLine", "0,10 14,10 | 14,9 14,11"},
      {"24 end section moving", {24, 5, 4, 0x11, 0}, "DrawLine", "14,9 14,11"},
  };
  // The settings instructions run again whenever the program loops, the last time when the
  // setup after the path's end wraps round: hence their repeats.
  for (const OpCase &c : cases) {
    auto calls = DrawPath(c.prog, kPath);
    std::vector<std::string> got = CallsOf(calls, c.op);
    if (std::string(c.op) == "SetPen" || std::string(c.op) == "SetBrush") {
      // The first SetPen is the family's working pen and the last pen and brush give the
      // window its own back: keep what the pass selected.
      if (std::string(c.op) == "SetPen") got.erase(got.begin());
      // Only pens have a working call in front, so a brush list loses just this last entry.
      got.pop_back();
    }
    EXPECT_EQ(Join(got), c.expected) << c.name;
  }
}

// 25 is one past the highest instruction in the table above. The check happens on loading, so a
// bad program is refused before it can be drawn, and no patterns count as loaded.
TEST_F(LineStyle, UnknownInstructionsAreRefusedWhenTheFileIsRead) {
  std::vector<std::uint8_t> f = MakePatternFile({Record{{{25, 1, 0}}}});
  EXPECT_EQ(cv::LoadPenPatternBytes(f.data(), int(f.size()), "bad.PEN"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgPenPatternFileDamaged));
  EXPECT_FALSE(cv::PenPatternsLoaded());
}

TEST_F(LineStyle, DashesAreCutAtTheEndAndFollowVertices) {
  // The period is 12, so dashes start at 0, 12 and 24; the third would end at 32 and is cut at 30.
  auto calls = DrawPath({2, 8, 3, 4, 0}, {{0, 0}, {30, 0}});
  EXPECT_EQ(Join(CallsOf(calls, "DrawLine")), "0,0 8,0 | 12,0 20,0 | 24,0 30,0");
  // A vertex inside a dash: two lines meeting at the vertex.
  calls = DrawPath({2, 8, 3, 4, 0}, {{0, 0}, {5, 0}, {5, 10}});
  // The first dash spends 5 pixels before the corner and 3 after it, the gap runs on to 5,7, and
  // the next dash has only 3 of its 8 pixels left.
  EXPECT_EQ(Join(CallsOf(calls, "DrawLine")), "0,0 5,0 | 5,0 5,3 | 5,7 5,10");
}

TEST_F(LineStyle, UnitsArePenWidths) {
  // A 2-pixel pen doubles every length and offset.
  auto calls = DrawPath({2, 4, 3, 2, 0}, {{0, 0}, {20, 0}}, 2);
  EXPECT_EQ(Join(CallsOf(calls, "DrawLine")), "0,0 8,0 | 12,0 20,0");
  // With a 3-pixel pen one unit of tick is 3 pixels to each side of the line.
  calls = DrawPath({4, 0x11, 3, 30, 0}, {{0, 0}, {20, 0}}, 3);
  EXPECT_EQ(Join(CallsOf(calls, "DrawLine")), "0,-3 0,3");
}

TEST_F(LineStyle, DegeneratePathsDrawNothing) {
  EXPECT_TRUE(DrawCalls(DrawPath({1, 0}, {{5, 5}})).empty());
  EXPECT_TRUE(DrawCalls(DrawPath({1, 0}, {{5, 5}, {5, 5}, {5, 5}})).empty());
  // The tick comes before any gap, so even an element that takes no length must stay away from a
  // path of length zero.
  EXPECT_TRUE(DrawCalls(DrawPath({4, 0x33, 0, 3, 2, 0}, {{5, 5}, {5, 5}})).empty());
}

TEST_F(LineStyle, ShortSegmentsMergeOnlyWhenThinningNodes) {
  cv::SetThinNodes(1);
  // Pen of 2 pixels: merged up to 4 pixels; the last segment is never merged.
  auto calls = DrawPath({1, 0}, {{0, 0}, {3, 0}, {20, 0}, {21, 0}}, 2);
  // The first segment, 3 pixels long, is within the limit, so its node goes and one line runs to
  // 20. The last one is only 1 pixel long but stays.
  EXPECT_EQ(Join(CallsOf(calls, "DrawLine")), "0,0 20,0 | 20,0 21,0");
  cv::SetThinNodes(0);
  calls = DrawPath({1, 0}, {{0, 0}, {3, 0}, {20, 0}}, 2);
  EXPECT_EQ(Join(CallsOf(calls, "DrawLine")), "0,0 3,0 | 3,0 20,0");
}

TEST_F(LineStyle, BandCornersGoOnTheBisector) {
  auto calls = DrawPath({16, 1, 4, 8, 17, 10, 4, 8, 3, 50, 0}, {{0, 0}, {30, 0}});
  EXPECT_EQ(Join(CallsOf(calls, "DrawPolygon")), "0,-4 10,-4 10,4 0,4");
  // The element of 10 turns at 5,0 and ends at 5,5. The corner moves by the offset itself along
  // the bisector: 4 on the diagonal is 2.83 each way, rounded to 3, which gives 8,-3 and not the
  // mitre point 9,-4.
  calls = DrawPath({16, 1, 4, 8, 17, 10, 4, 8, 3, 50, 0}, {{0, 0}, {5, 0}, {5, 20}});
  // front: start, corner, end; back: end, corner, start.
  EXPECT_EQ(Join(CallsOf(calls, "DrawPolygon")), "0,-4 8,-3 9,5 1,5 2,3 0,4");
}

TEST_F(LineStyle, BandsNeverGrowBeyondTheirBuffer) {
  // A polyline band of 255 elements whose elements span hundreds of vertices: the corners
  // stop at 512 points.
  std::vector<cv::IntPoint> zig;
  // 799 segments of about 4.24 pixels make some 3390 pixels, far less than 255 elements of 255, so
  // all 800 vertices lie within reach of a single band.
  for (int i = 0; i < 800; ++i) zig.push_back({i * 3, (i % 2) * 3});
  auto calls = DrawPath({18, 255, 2, 19, 255, 2, 0}, zig);
  for (const cv::FwDrawCall &c : calls)
    if (c.op == "DrawPolyline") {
      // The first argument of a recorded polyline is its number of points.
      EXPECT_LE(c.args[0], cv::kBandBufferPoints);
    }
}

TEST_F(LineStyle, EndSectionLongerThanThePathStartsFromItsFirstPoint) {
  // The section would start at 4 - 6 = -2 and is held at 0: nothing is left to draw ahead of it,
  // and the tick stands on the first point.
  auto calls = DrawPath({23, 6, 4, 0x11, 0}, {{0, 0}, {4, 0}});
  EXPECT_EQ(Join(CallsOf(calls, "DrawLine")), "0,-1 0,1");
}

TEST_F(LineStyle, InterleavedPatternsDrawOnePassAtATime) {
  // Two programs in one record are two passes, red first and blue second. Adding 128 to the
  // pattern number, as below, asks for interleaved drawing.
  Record two{{{7, 255, 0, 0, 1, 0}, {7, 0, 0, 255, 1, 0}}, 0, 4};
  LoadPatterns({two});
  EXPECT_EQ(cv::PenPassCount(3), 2);
  EXPECT_TRUE(cv::IsInterleavablePattern(3 | 128));
  std::vector<cv::IntPoint> path{{0, 0}, {10, 0}};
  {
    Target t(1, 3 | 128, 0);
    // Passes count from 0, so pass 1 is the blue program alone.
    cv::SetInterleavePass(1);
    cv::DrawStyledOpenPath(t.obj, path.data(), 2);
    auto calls = t.Take();
    ASSERT_EQ(CallsOf(calls, "DrawLine").size(), 1u);
    for (const auto &c : calls)
      if (c.op == "DrawLine") {
        EXPECT_EQ(c.pen.color, 0x0000FFu);
      }
  }
  {
    Target t(1, 3 | 128, 0);
    // A pass beyond the record's two draws nothing; it does not fall back to another pass.
    cv::SetInterleavePass(5);
    cv::DrawStyledOpenPath(t.obj, path.data(), 2);
    EXPECT_TRUE(CallsOf(t.Take(), "DrawLine").empty());
  }
  {
    Target t(1, 3 | 128, 0);
    cv::SetInterleavePass(-1);
    cv::DrawStyledOpenPath(t.obj, path.data(), 2);
    EXPECT_EQ(CallsOf(t.Take(), "DrawLine").size(), 2u);
  }
}

TEST_F(LineStyle, NoColourGivenDrawsRedForInterleavablePatterns) {
  LoadPatterns({Record{{{1, 0}, {1, 0}}, 0, 4}, Record{{{1, 0}}, 0, 0}});
  for (int pattern : {3, 4}) {
    // All bits set stands for no colour. Pattern 3, with two passes and a 4 in its last field,
    // then draws red; pattern 4, with one pass and a 0 there, draws black.
    Target t(1, pattern, 0xFFFFFFFFu);
    std::vector<cv::IntPoint> path{{0, 0}, {10, 0}};
    cv::DrawStyledOpenPath(t.obj, path.data(), 2);
    for (const auto &c : t.Take())
      if (c.op == "DrawLine") {
        EXPECT_EQ(c.pen.color, pattern == 3 ? 0xFF0000u : 0u);
      }
  }
}

TEST_F(LineStyle, SmoothingDrawsOneQuadraticPieceForThreePoints) {
  LoadPatterns({});
  Target t(1, 2, 0);
  std::vector<cv::IntPoint> path{{0, 0}, {100, 100}, {200, 0}};
  cv::DrawStyledSmoothPath(t.obj, path.data(), 3);
  auto lines = CallsOf(t.Take(), "DrawLine");
  ASSERT_FALSE(lines.empty());
  ASSERT_LE(lines.size(), 24u);
  EXPECT_EQ(lines.front().substr(0, 4), "0,0 ");
  EXPECT_EQ(lines.back().substr(lines.back().size() - 5), "200,0");
  // The middle of the piece: B(1/2) = (100, 50).
  bool midFound = false;
  // The outer points weigh a quarter each and the middle one a half, so y is 100 / 2 = 50: the
  // curve bends towards the middle point without touching it.
  for (const std::string &l : lines)
    if (l.find("100,50") != std::string::npos) midFound = true;
  EXPECT_TRUE(midFound) << Join(lines);
}

TEST_F(LineStyle, SmoothingFarBeyondTheScreenDoesNotOverflow) {
  LoadPatterns({});
  Target t(1, 2, 0);
  // Print and export coordinates reach 16 million pixels; the samples must stay on the curve.
  std::vector<cv::IntPoint> path{{-16000000, 0}, {0, 16000000}, {16000000, 0}};
  cv::DrawStyledSmoothPath(t.obj, path.data(), 3);
  auto calls = t.Take();
  for (const auto &c : calls) {
    if (c.op != "DrawLine") continue;
    // The four arguments are the two ends as x,y pairs, and both must lie on the curve.
    for (int k = 0; k < 4; k += 2) {
      double x = c.args[k], y = c.args[k + 1];
      // On the parabola y = 8e6 - x^2 / 32e6 (within rounding).
      EXPECT_NEAR(y, 8e6 - x * x / 32e6, 2.0);
    }
  }
}

TEST_F(LineStyle, AZeroWidthCodeStillAdvances) {
  // Width code 10 is 0 points: lengths of 0 pixels would never move along the path.
  auto calls = DrawPath({2, 4, 3, 4, 0}, {{0, 0}, {20, 0}}, 10);
  // Reaching this line is half of the check: a program whose steps are all 0 would loop without
  // end.
  EXPECT_FALSE(CallsOf(calls, "DrawLine").empty());
}

TEST_F(LineStyle, WithoutAFileSmoothPathsUseTheBuiltInRecord) {
  // With no file loaded pattern 5 has no record of its own, yet the path must still be drawn.
  cv::FreePenPatterns();
  Target t(1, 5, 0);
  std::vector<cv::IntPoint> path{{0, 0}, {10, 10}, {20, 0}};
  cv::DrawStyledSmoothPath(t.obj, path.data(), 3);
  EXPECT_FALSE(CallsOf(t.Take(), "DrawLine").empty());
}

}  // namespace
