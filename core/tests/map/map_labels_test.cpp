// Labels as text objects: the nine position codes against hand computations, line breaks,
// the call-out line's end on the box's edge, the box of a point's label by its position
// code and of a label that follows a horizontal line, and the label text of a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "coordsys/display_transform.h"
#include "windows/map/map_labels.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "render/text_objects.h"
#include "windows/registry/window_registry.h"

using namespace cv;
using namespace maptest;

namespace {

TEST(LabelAnchor, EachPositionCodeMovesByHalfTheBoxAndThree) {
  // A box 40 wide and 20 high: half the width plus 3 is 23, half the height plus 3 is 13.
  const DblRect box{100, 50, 140, 70};
  struct Case {
    int code;
    double dx, dy;
  } cases[] = {
      {kLabelCenter, 0, 0},     {kLabelAboveLeft, -23, -13}, {kLabelAbove, 0, -13},
      {kLabelAboveRight, 23, -13}, {kLabelLeft, -23, 0},     {kLabelRight, 23, 0},
      {kLabelBelowLeft, -23, 13}, {kLabelBelow, 0, 13},      {kLabelBelowRight, 23, 13},
      {9, 0, 0},                {-1, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    DblPoint p{10, 20};
    ShiftLabelAnchor(&p, &box, c.code);
    EXPECT_DOUBLE_EQ(p.x, 10 + c.dx);
    EXPECT_DOUBLE_EQ(p.y, 20 + c.dy);
  }
}

TEST(LabelText, CarriageReturnsBecomeLineFeeds) {
  char text[] = "North\r\nSouth\rEast";
  NormalizeLineBreaks(text);
  EXPECT_STREQ(text, "North\n\nSouth\nEast");
  NormalizeLineBreaks(nullptr);
}

// A world of 1000 x 1000 units shown on 1000 x 1000 pixels.
void UnitDisplay(DisplayContext *ctx) {
  CoordSys world{};
  SetUnitNonEarthCoordSys(&world);
  CoordSys display = world;
  const IntRect device{0, 0, 1000, 1000};
  const DblRect extent{0, 0, 1000, 1000};
  SetDisplayCoordSys(&display, &device, &extent);
  InitCoordTransform(ctx, &display, &world);
}

TEST(LabelCallout, TheLineEndsWhereItLeavesTheBox) {
  DisplayContext ctx;
  UnitDisplay(&ctx);
  ObjectHandle h = nullptr;
  ObjectRecord *text = nullptr;
  ASSERT_TRUE(NewObject(&h, &text, kObjText, 0));
  ASSERT_TRUE(SetTextObjectString(text, "Label"));
  // The box's frame: world (200, 400) to (400, 500), in corner order.
  const IntPoint frame[4] = {{200, 400}, {400, 400}, {400, 500}, {200, 500}};
  std::copy(frame, frame + 4, text->u.text.frameCorners);
  struct Case {
    IntPoint anchor;   // world
    IntPoint edge;     // world point where the line from the centre (300, 450) leaves
  } cases[] = {
      {{600, 450}, {400, 450}},   // right: the right edge at the centre's height
      {{300, 900}, {300, 500}},   // straight along the vertical axis
      {{0, 450}, {200, 450}},     // left
      {{500, 550}, {400, 500}},   // diagonal through the corner
      {{100, 350}, {200, 400}},   // the opposite corner
      {{350, 460}, {350, 460}},   // inside the box: no edge crossed, the anchor itself
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.anchor.x) + "," + std::to_string(c.anchor.y));
    text->u.text.labelEnd = c.anchor;
    IntPoint end{}, anchor{};
    ASSERT_EQ(LabelCalloutEndPoint(0, text, &ctx, &end, &anchor), 1);
    DblPoint expectAnchor{}, expectEnd{};
    IntPointsToDisplay(&c.anchor, &expectAnchor, &ctx, 1);
    IntPointsToDisplay(&c.edge, &expectEnd, &ctx, 1);
    EXPECT_EQ(anchor.x, std::lround(expectAnchor.x));
    EXPECT_EQ(anchor.y, std::lround(expectAnchor.y));
    EXPECT_NEAR(end.x, expectEnd.x, 1);
    EXPECT_NEAR(end.y, expectEnd.y, 1);
  }
  FreeObject(&h);
}

// A rectangle of the world clips the drawing to its pixels; none removes the clip.
TEST(DisplayClip, AWorldRectangleClipsToItsPixels) {
  DisplayContext ctx;
  UnitDisplay(&ctx);
  FwObject target = CreateImageDrawTarget(1000, 1000);
  ASSERT_NE(target, 0);
  const IntRect world{100, 200, 400, 600};
  SetDisplayClipRect(target, &world, &ctx);
  IntRect clip{};
  GetClipRect(target, &clip);
  DblRect expected{};
  IntRectToDisplay(&world, &expected, &ctx);
  EXPECT_NEAR(clip.x1, std::min(expected.x1, expected.x2), 1);
  EXPECT_NEAR(clip.x2, std::max(expected.x1, expected.x2), 1);
  EXPECT_NEAR(clip.y1, std::min(expected.y1, expected.y2), 1);
  EXPECT_NEAR(clip.y2, std::max(expected.y1, expected.y2), 1);
  EXPECT_LT(clip.y1, clip.y2);
  SetDisplayClipRect(target, nullptr, &ctx);
  GetClipRect(target, &clip);
  EXPECT_EQ(clip.x2 - clip.x1, 1000);
  EXPECT_EQ(clip.y2 - clip.y1, 1000);
  DestroyDrawTarget(target);
}

int g_position = kLabelCenter;
int g_orientation = 0;
int HookPosition(const LayerRecord *) { return g_position; }
int HookOrientation(const LayerRecord *) { return g_orientation; }

class LabelObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    ASSERT_EQ(RunStatement("Map From places Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    map_ = FrontMapRecord();
    ASSERT_NE(map_, nullptr);
    layer_ = GetMapLayer(map_, 0);
    ASSERT_NE(layer_, nullptr);
    device_ = CreateImageDrawTarget(map_->clientWidth, map_->clientHeight);
    InitCoordTransform(&ctx_, &map_->cs, &layer_->tableCs);
    LayerLabelHooks hooks;
    hooks.position = HookPosition;
    hooks.orientation = HookOrientation;
    kept_ = GetLayerLabelHooks();
    SetLayerLabelHooks(hooks);
  }
  void TearDown() override {
    SetLayerLabelHooks(kept_);
    g_position = kLabelCenter;
    g_orientation = 0;
    if (device_) DestroyDrawTarget(device_);
    CloseAll();
  }
  IntPoint At(double lon, double lat) {
    const DblPoint p{lon, lat};
    IntPoint out{};
    CoordsToIntPoints(&p, &out, &layer_->tableCs, 1);
    return out;
  }
  // The label's box and anchor in display pixels (y down).
  void Shown(const ObjectRecord *t, DblRect *box, DblPoint *anchor) {
    IntRectToDisplay(&t->u.text.textBox, box, &ctx_);
    if (box->x1 > box->x2) std::swap(box->x1, box->x2);
    if (box->y1 > box->y2) std::swap(box->y1, box->y2);
    if (anchor) IntPointsToDisplay(&t->u.text.labelEnd, anchor, &ctx_, 1);
  }
  MapWindowRecord *map_ = nullptr;
  LayerRecord *layer_ = nullptr;
  FwObject device_ = 0;
  DisplayContext ctx_{};
  LayerLabelHooks kept_;
};

// A point's label is centred on it and moved by its position code: Above Right goes right
// by half its width plus 3 and up by half its height plus 3.
TEST_F(LabelObjects, APointLabelIsPlacedByItsPositionCode) {
  ObjectHandle ph = nullptr;
  ObjectRecord *point = nullptr;
  ASSERT_TRUE(NewObject(&ph, &point, kObjPoint, 0));
  const IntPoint p = At(10, 20);
  point->u.point.x = p.x;
  point->u.point.y = p.y;
  DblPoint at{};
  IntPointsToDisplay(&p, &at, &ctx_, 1);
  for (int code : {kLabelCenter, kLabelAboveRight, kLabelBelow, kLabelLeft}) {
    SCOPED_TRACE(code);
    g_position = code;
    ObjectHandle th = nullptr;
    ASSERT_EQ(MakeLabelTextObject(device_, layer_, &th, &layer_->tableCs, &ctx_, "Fiji\rIslands",
                                  -1, point, nullptr),
              1);
    ObjectRecord *t = LockObject(th);
    EXPECT_STREQ(GetTextObjectString(t), "Fiji\nIslands");
    EXPECT_EQ(t->type, kObjText);
    EXPECT_EQ(t->u.text.angle, 0);
    EXPECT_EQ(static_cast<int>((t->u.text.textFlags & kTextBits9to12) >> 9), code);
    DblRect box{};
    Shown(t, &box, nullptr);
    const double w = box.x2 - box.x1, h = box.y2 - box.y1;
    EXPECT_GT(w, 10);
    EXPECT_GT(h, 10);
    DblPoint expected = at;
    const DblRect measured{0, 0, w, h};
    ShiftLabelAnchor(&expected, &measured, code);
    EXPECT_NEAR((box.x1 + box.x2) / 2, expected.x, 1.5);
    EXPECT_NEAR((box.y1 + box.y2) / 2, expected.y, 1.5);
    if (code == kLabelAboveRight) {
      EXPECT_NEAR((box.x1 + box.x2) / 2 - at.x, w / 2 + 3, 1.5);
      EXPECT_NEAR((box.y1 + box.y2) / 2 - at.y, -(h / 2 + 3), 1.5);
    }
    UnlockObject(th);
    FreeObject(&th);
  }
  FreeObject(&ph);
}

// A label following a horizontal line has rotation 0 and sits half a text width (without
// the width allowance) left of the line's middle, one text height above it.
TEST_F(LabelObjects, ALabelFollowingAHorizontalLineSitsAboveItsMiddle) {
  g_orientation = 1;
  ObjectHandle lh = nullptr;
  ObjectRecord *line = nullptr;
  ASSERT_TRUE(NewObject(&lh, &line, kObjLine, 0));
  const IntPoint a = At(-20, 10), b = At(40, 10);
  line->u.line = LineTail{a.x, a.y, b.x, b.y};
  IntPoint middle{};
  MidpointIntSafe(&a, &b, &middle);
  DblPoint mid{};
  IntPointsToDisplay(&middle, &mid, &ctx_, 1);
  ObjectHandle th = nullptr;
  ASSERT_EQ(MakeLabelTextObject(device_, layer_, &th, &layer_->tableCs, &ctx_, "Equator road", -1,
                                line, nullptr),
            1);
  ObjectRecord *t = LockObject(th);
  EXPECT_EQ(t->u.text.angle, 0);
  DblRect box{};
  Shown(t, &box, nullptr);
  const double w = box.x2 - box.x1, h = box.y2 - box.y1;
  EXPECT_GT(w, 40);
  EXPECT_GT(h, 8);
  EXPECT_NEAR(box.x1, mid.x - (w / kTextWidthFactor) / 2, 1.5);
  EXPECT_NEAR(box.y1, mid.y - h, 1.5);
  UnlockObject(th);
  FreeObject(&th);
  // A line 45 degrees up to the right turns its label by 450 tenths.
  const IntPoint c = At(0, 0);
  DblPoint shown{};
  IntPointsToDisplay(&c, &shown, &ctx_, 1);
  const DblPoint upRight{shown.x + 100, shown.y - 100};
  IntPoint d{};
  DisplayDblToWorldIntPoints(&upRight, &d, &ctx_, 1);
  line->u.line = LineTail{c.x, c.y, d.x, d.y};
  ASSERT_EQ(MakeLabelTextObject(device_, layer_, &th, &layer_->tableCs, &ctx_, "Up", 2, line,
                                nullptr),
            1);
  t = LockObject(th);
  EXPECT_NEAR(t->u.text.angle, 450, 2);
  UnlockObject(th);
  FreeObject(&th);
  FreeObject(&lh);
}

TEST_F(LabelObjects, TheLabelTextOfARowIsTheLayersExpression) {
  char text[64] = "";
  EXPECT_EQ(GetLayerLabelText(layer_, layer_->table, 1, nullptr, text, sizeof text), 1);
  EXPECT_STREQ(text, "Fiji");
  EXPECT_EQ(GetLayerLabelText(layer_, layer_->table, 2, nullptr, text, sizeof text), 1);
  EXPECT_STREQ(text, "Tanzania");
  EXPECT_EQ(GetLayerLabelText(layer_, layer_->table, 100000, nullptr, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
}

}  // namespace
