// The raster engine's steps around a grid image, in order: the engine's own operations with
// each call written down, and one step made to fail where the open must then close the grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "error_stack.h"
#include "grid_engine.h"
#include "grid_engine_support.h"
#include "raster_images.h"
#include "raster_tables.h"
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

// The engine's table with the grid steps written down, in place while the object lives.
struct RecordingEngine {
  CvRasterEngine ops;
  RecordingEngine() {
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
    g_failing = 0;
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
  // Provider, attach, prepare; the null display read from the grid prepares again; the
  // properties.
  EXPECT_EQ(g_calls, (Calls{21, 22, 24, 24, 1}));
  EXPECT_EQ(record.image->width, 6);
  g_calls.clear();
  ASSERT_EQ(cv::SetGridDisplayMode(record.image, CV_RASTER_GRID_STEPS), 1);
  EXPECT_EQ(g_calls, (Calls{25, 24, 26}));
  g_calls.clear();
  ASSERT_EQ(cv::SetGridNullColor(record.image, 0x123456), 1);
  ASSERT_EQ(cv::SetGridNullTransparent(record.image), 1);
  EXPECT_EQ(g_calls, (Calls{24, 24}));
  g_calls.clear();
  ASSERT_EQ(cv::CloseRasterImage(&record), 1);
  EXPECT_EQ(g_calls, (Calls{23, 25, 31}));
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
    EXPECT_EQ(cv::OpenRasterImage(cvtest::GridFixture("heights.asc").c_str(), &record), 0);
    EXPECT_EQ(record.image, nullptr);
    EXPECT_EQ(record.classified, 0);
    ASSERT_EQ(cvtest::PostedErrors().size(), 1u);
    EXPECT_EQ(cvtest::PostedErrors()[0].id, static_cast<unsigned>(cv::kMsgRasterOpenFailed));
    EXPECT_EQ(g_calls, (failing == 22 ? Calls{21, 22} : Calls{21, 22, 24, 23, 31}));
  }
}

}  // namespace grid_image_steps_test
}  // namespace
