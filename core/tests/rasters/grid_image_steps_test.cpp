// The raster engine's steps around a grid image, in order: the engine's own operations with
// each call written down, and one step made to fail where the open must then close the grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "foundation/message_ids.h"
#include "grid_engine_support.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "rasters/raster_engine.h"
#include "rasters_support.h"
#include "test_support.h"

namespace {
namespace grid_image_steps_test {

const CvRasterEngine *g_real = nullptr;
std::vector<int> g_calls;
int g_failing = 0;   // the operation made to fail (0: none)

int32_t Step(int slot, int32_t result) {
  g_calls.push_back(slot);
  return g_failing == slot ? 0 : result;
}

int32_t Provider(void **p) { return Step(21, g_real->gridProvider(p)); }
int32_t Attach(void **s) {
  g_calls.push_back(22);
  return g_failing == 22 ? 0 : g_real->attachGrid(s);
}
int32_t Release(void **s) { return Step(23, g_real->releaseGrid(s)); }
int32_t Prepare(void **s) { return Step(24, g_real->prepareGrid(s)); }
int32_t Begin(void **s) { return Step(25, g_real->beginGridChange(s)); }
int32_t End(void **s) { return Step(26, g_real->endGridChange(s)); }
int32_t Detach(void *i) { return Step(31, g_real->detachGrid(i)); }
int32_t Info(void *i, CvRasterInfo *info) { return Step(1, g_real->getInfo(i, info)); }

// The grid engine's slots, written down as 100 + slot.
cv::CvGridEngine g_gridReal{};
bool g_noRaster = false;   // slot 5 gives no raster object

int32_t GridOpen(const char *f, void *p, cv::CvGridHandle *h) {
  g_calls.push_back(101);
  return g_gridReal.openGrid(f, p, h);
}
int32_t GridClose(cv::CvGridHandle *h) {
  g_calls.push_back(102);
  return g_gridReal.closeGrid(h);
}
int32_t GridMode(cv::CvGridHandle h, int32_t m) {
  g_calls.push_back(103);
  return g_gridReal.setDisplayMode(h, m);
}
int32_t GridRaster(cv::CvGridHandle h, cv::CvGridRaster **r) {
  g_calls.push_back(105);
  if (g_noRaster) {
    *r = nullptr;
    return 0;
  }
  return g_gridReal.getRasterHandle(h, r);
}
int32_t GridNullColour(cv::CvGridHandle h, uint32_t c) {
  g_calls.push_back(111);
  return g_gridReal.setNullColour(h, c);
}
int32_t GridNullTransparent(cv::CvGridHandle h) {
  g_calls.push_back(112);
  return g_gridReal.setNullTransparent(h);
}
int32_t GridNullDisplay(cv::CvGridHandle h, int32_t *t, uint32_t *c) {
  g_calls.push_back(113);
  return g_gridReal.getNullDisplay(h, t, c);
}
int32_t GridType(cv::CvGridHandle h, int32_t *t) {
  g_calls.push_back(114);
  return g_gridReal.getGridType(h, t);
}

// Both engines' tables with the grid steps written down, in place while the object lives
// (the grid engine's own table is changed, and put back after).
struct RecordingEngine {
  CvRasterEngine ops;
  cv::CvGridEngine *grid = nullptr;
  RecordingEngine() {
    grid = cv::GetGridEngine() ? cv::GetGridEngine()->ops : nullptr;
    if (grid) {
      g_gridReal = *grid;
      grid->openGrid = GridOpen;
      grid->closeGrid = GridClose;
      grid->setDisplayMode = GridMode;
      grid->getRasterHandle = GridRaster;
      grid->setNullColour = GridNullColour;
      grid->setNullTransparent = GridNullTransparent;
      grid->getNullDisplay = GridNullDisplay;
      grid->getGridType = GridType;
    }
    g_noRaster = false;
    g_real = rastertest::EngineOps();
    ops = *g_real;
    ops.gridProvider = Provider;
    ops.attachGrid = Attach;
    ops.releaseGrid = Release;
    ops.prepareGrid = Prepare;
    ops.beginGridChange = Begin;
    ops.endGridChange = End;
    ops.detachGrid = Detach;
    ops.getInfo = Info;
    g_calls.clear();
    g_failing = 0;
    cv::UseRasterEngineOperations(&ops);
  }
  ~RecordingEngine() {
    cv::UseRasterEngineOperations(g_real);
    if (grid) *grid = g_gridReal;
    g_failing = 0;
    g_noRaster = false;
  }
  RecordingEngine(const RecordingEngine &) = delete;
  RecordingEngine &operator=(const RecordingEngine &) = delete;
};

using Calls = std::vector<int>;

TEST(GridImageSteps, OpenDisplayChangesAndCloseCallTheEngineInOrder) {
  ASSERT_NE(rastertest::EngineOps(), nullptr);
  RecordingEngine engine;
  cv::RasterTableRecord record;
  record.kind = cv::kRasterGrid;
  ASSERT_EQ(cv::OpenRasterImage(cvtest::GridFixture("heights.asc").c_str(), &record), 1);
  // Provider, grid open, its type, its raster object, attach, prepare; the null display read
  // from the grid is applied (transparent) and prepared again; the properties.
  EXPECT_EQ(g_calls, (Calls{21, 101, 114, 105, 22, 24, 113, 112, 24, 1}));
  EXPECT_EQ(record.image->width, 6);
  g_calls.clear();
  ASSERT_EQ(cv::SetGridDisplayMode(record.image, CV_RASTER_GRID_STEPS), 1);
  EXPECT_EQ(g_calls, (Calls{25, 103, 24, 26}));
  g_calls.clear();
  ASSERT_EQ(cv::SetGridNullColor(record.image, 0x123456), 1);
  ASSERT_EQ(cv::SetGridNullTransparent(record.image), 1);
  EXPECT_EQ(g_calls, (Calls{111, 24, 112, 24}));
  g_calls.clear();
  ASSERT_EQ(cv::CloseRasterImage(&record), 1);
  EXPECT_EQ(g_calls, (Calls{23, 25, 102, 31}));
  EXPECT_EQ(record.image, nullptr);
  EXPECT_TRUE(cvtest::PostedErrors().empty());
}

// A grid the raster engine cannot attach or prepare is closed again (the sanitizers would
// find a grid or an image left open): nothing opened, message 1954.
TEST(GridImageSteps, AGridTheRasterEngineCannotTakeIsClosedAgain) {
  ASSERT_NE(rastertest::EngineOps(), nullptr);
  for (int failing : {22, 24}) {
    SCOPED_TRACE(failing);
    RecordingEngine engine;
    g_failing = failing;
    cv::ClearErrors();
    cv::RasterTableRecord record;
    record.kind = cv::kRasterGrid;
    record.classified = 1;   // left as it was
    EXPECT_EQ(cv::OpenRasterImage(cvtest::GridFixture("classes.tif").c_str(), &record), 0);
    EXPECT_EQ(record.image, nullptr);
    EXPECT_EQ(record.classified, 1);
    record.classified = 0;
    g_calls.clear();
    cv::ClearErrors();
    EXPECT_EQ(cv::OpenRasterImage(cvtest::GridFixture("classes.tif").c_str(), &record), 0);
    EXPECT_EQ(record.classified, 0);
    ASSERT_EQ(cvtest::PostedErrors().size(), 1u);
    EXPECT_EQ(cvtest::PostedErrors()[0].id, static_cast<unsigned>(cv::kMsgRasterOpenFailed));
    EXPECT_EQ(g_calls, (failing == 22 ? Calls{21, 101, 114, 105, 22, 102}
                                      : Calls{21, 101, 114, 105, 22, 24, 23, 102, 31}));
  }
}

// A grid that gives no raster object: nothing opened (1959), and the grid not left open.
TEST(GridImageSteps, AGridWithoutARasterObjectIsClosedAgain) {
  ASSERT_NE(rastertest::EngineOps(), nullptr);
  RecordingEngine engine;
  g_noRaster = true;
  cv::RasterTableRecord record;
  record.kind = cv::kRasterGrid;
  EXPECT_EQ(cv::OpenRasterImage(cvtest::GridFixture("heights.asc").c_str(), &record), 0);
  EXPECT_EQ(record.image, nullptr);
  ASSERT_EQ(cvtest::PostedErrors().size(), 1u);
  EXPECT_EQ(cvtest::PostedErrors()[0].id, static_cast<unsigned>(cv::kMsgRasterNothingOpened));
  EXPECT_EQ(g_calls, (Calls{21, 101, 114, 105, 102}));
}

}  // namespace grid_image_steps_test
}  // namespace
