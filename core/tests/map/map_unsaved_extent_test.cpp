// A map of a table whose objects are still unsaved edits starts on those objects, as it
// would once they are saved (it used to start on the empty saved store: a blank map).
#include <gtest/gtest.h>

#include <string>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "test_support.h"

using namespace maptest;

namespace {
namespace map_unsaved_extent_test {

TEST(MapUnsavedExtent, MapFromStartsOnObjectsNotYetSaved) {
  PrepareDrawing();
  const std::string folder = cvtest::FreshFolder("unsaved-extent");
  ASSERT_EQ(RunStatement("Create Table pts (n Integer) File \"" + folder + "/pts.tab\""), 1);
  ASSERT_EQ(RunStatement("Create Map For pts CoordSys NonEarth Units \"m\" Bounds (0, 0) (10000, 10000)"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys NonEarth Units \"m\" Bounds (0, 0) (10000, 10000)"), 1);
  for (const char *p : {"2000, 1000", "4000, 3000"})
    ASSERT_EQ(RunStatement(std::string("Insert Into pts (obj) Values (CreatePoint(") + p + "))"), 1);
  ASSERT_EQ(RunStatement("Map From pts"), 1);
  // Centred on the two points, and the view holds both.
  EXPECT_EQ(PrintValue("Abs(ZarareVave(FrontWindow(), 3) - 3000) < 0.001"), "T");
  EXPECT_EQ(PrintValue("Abs(ZarareVave(FrontWindow(), 4) - 2000) < 0.001"), "T");
  EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 5) <= 2000 And ZarareVave(FrontWindow(), 7) >= 4000"), "T");
  RunStatement("Rollback Table pts");
  CloseAll();
}

}  // namespace map_unsaved_extent_test
}  // namespace
