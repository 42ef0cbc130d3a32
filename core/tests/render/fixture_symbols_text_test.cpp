// Points, multipoints and text objects of real tables drawn in the styles their map files
// carry: the hand-made table of every object kind and the places of the world, drawn through
// the object drawing entry (so through the symbol and text layers' hooks) and compared with
// committed reference pictures. scripts/make_text_references.sh draws them again.
#include <gtest/gtest.h>

#include <string>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "render/object_drawing.h"
#include "objects/object_record.h"
#include "foundation/paths.h"
#include "render/style_clause.h"
#include "test_support.h"
#include "text_support.h"
#include "foundation/vfile.h"

namespace {

struct Table {
  const char *name;       // fixture base name
  const char *reference;  // data/<name>.png
  double x1, y1, x2, y2;  // the view
  int width, height;
  std::uint32_t rows;
};

struct Drawn {
  int objects = 0, points = 0, texts = 0;
  cv::IntPoint firstPoint{-1, -1};  // where the first point object lies in the picture
};

Drawn DrawTable(cv::FwObject target, const Table &t) {
  Drawn out;
  const std::string base = cvtest::FixturePath(t.name);
  cv::MapFileState st;
  cv::MapHeaderImage image;
  if (cv::OpenMapFile(&st, &image, 0, (base + ".map").c_str(), -1) != 1) return out;
  cv::BeginMapFileUse(&st, &image, cv::kVFileRead, nullptr);
  cv::RowPositionFile ids;
  if (cv::OpenRowPositionFile(&ids, 0, (base + ".id").c_str(), 1) != 1) return out;
  cv::CoordSys display;
  cv::DblRect view{t.x1, t.y1, t.x2, t.y2};
  cv::CopyCoordSysCentred(&display, &image.coordSys, &view);
  cv::IntRect dev{0, 0, t.width, t.height};
  cv::SetDisplayCoordSys(&display, &dev, &view);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &display, &image.coordSys);

  cv::MapReadSession s;
  cv::BeginMapRead(&s, &st);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjPoint, 0);
  for (std::uint32_t row = 1; row <= t.rows; ++row) {
    int code = 0;
    if (cv::ReadMapObjectOfRow(&s, &st, row, 1, cv::GetRowPosition, &ids, nullptr, nullptr, o, &code) != 1)
      continue;
    cv::StyleSet styles = cv::InitialStyles();
    cv::GetObjectLinePen(o, &styles.linePen);
    cv::GetObjectBorderPen(o, &styles.borderPen);
    cv::GetObjectBrush(o, &styles.brush);
    cv::GetObjectSymbol(o, &styles.symbol);
    cv::GetObjectFont(o, &styles.font);
    if (o->type == cv::kObjPoint && out.firstPoint.x < 0) {
      cv::IntPoint at{o->u.point.x, o->u.point.y};
      cv::WorldToDisplayPoints(&at, &out.firstPoint, &ctx, 1);
    }
    int drawn = cv::DrawObject(target, o, &ctx, &styles, 0, 0, 0, 0);
    out.objects += drawn;
    if (drawn && (o->type == cv::kObjPoint || o->type == cv::kObjMultipoint)) ++out.points;
    if (drawn && o->type == cv::kObjText) ++out.texts;
  }
  cv::FreeObject(&h);
  cv::EndMapRead(&s);
  cv::CloseRowPositionFile(&ids, 0);
  cv::EndMapFileUse(&st, &image);
  cv::FreeMapFile(&st);
  cv::FreeRegionScratch();
  cv::ClearErrors();
  return out;
}

class FixtureSymbolsAndText : public ::testing::Test {
 protected:
  void SetUp() override { texttest::PrepareTextServices(); }
};

TEST_F(FixtureSymbolsAndText, EveryKindOfObject) {
  const Table t{"shapes/shapes", "shapes.png", -15, -15, 175, 75, 760, 360, 17};
  cv::FwObject target = cv::CreateImageDrawTarget(t.width, t.height);
  Drawn d = DrawTable(target, t);
  // The point, the multipoint (and the one split from the collection) and the text.
  EXPECT_GE(d.points, 2);
  EXPECT_EQ(d.texts, 1);
  EXPECT_GE(d.objects, 14);
  // The red star of the first row, 12 points tall, stands on its point.
  EXPECT_GT(texttest::CountColour(target, 0xFF0000, 40), 20);
  const cv::IntPoint p = d.firstPoint;
  EXPECT_EQ(cv::GetDrawPixel(target, p.x, p.y), 0xFF0000u) << p.x << "," << p.y;
  EXPECT_EQ(cv::GetDrawPixel(target, p.x + 12, p.y), 0xFFFFFFu);
  texttest::ExpectLikeReference(target, t.reference, 0.003);
  cv::DestroyDrawTarget(target);
}

TEST_F(FixtureSymbolsAndText, PlacesOfTheWorld) {
  const Table t{"world/places", "places.png", -180, -90, 180, 90, 720, 360, 177};
  cv::FwObject target = cv::CreateImageDrawTarget(t.width, t.height);
  Drawn d = DrawTable(target, t);
  EXPECT_EQ(d.points, 177);
  texttest::ExpectLikeReference(target, t.reference, 0.003);
  cv::DestroyDrawTarget(target);
}

}  // namespace
