// Lines of a longitude/latitude table that pass 180 degrees, or go from 170 to -170, are
// stored as written: the long way round, their extent spanning every longitude they pass,
// the spatial index finding them there. This is what the map draws and what an outside
// reader (ogrinfo, scripts/check_native_tables_ogr.py) reads of the file: "LINESTRING
// (170 0,180 20,-170 40)", "LINESTRING (170 -20,-170 -40)", extent (-170, -40) - (180, 40).
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "statement_support.h"
#include "test_support.h"

namespace {
namespace antimeridian_lines_test {

TEST(AntimeridianLines, ReadBackAsWrittenWithTheExtentTheyPass) {
  cvtest::CloseEverything();
  const std::string folder = cvtest::FreshFolder("antimeridian-lines");
  const char *make[] = {
      "Create Map For dl CoordSys Earth Projection 1, 104",
      "Set CoordSys Table dl",
      "Dim dl_o As Object",
      "Create Pline Into Variable dl_o 3 (170, 0) (180, 20) (-170, 40)",
      "Insert Into dl (n, Obj) Values (\"over180\", dl_o)",
      "Create Pline Into Variable dl_o 2 (170, -20) (-170, -40)",
      "Insert Into dl (n, Obj) Values (\"across0\", dl_o)",
      "Commit Table dl",
      "Close Table dl",
  };
  ASSERT_EQ(cvtest::RunText("Create Table dl (n Char(8)) File \"" + folder + "/dl.tab\""), 1)
      << cvtest::FirstErrorText();
  for (const char *s : make) ASSERT_EQ(cvtest::RunText(s), 1) << s << ": " << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/dl.tab\" As dl"), 1) << cvtest::FirstErrorText();
  const struct {
    int row;
    const char *nodes;   // x y of each node
    const char *extent;  // min x, min y, max x, max y
  } rows[] = {
      {1, "170 0 180 20 -170 40", "-170 0 180 40"},
      {2, "170 -20 -170 -40", "-170 -40 170 -20"},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.row);
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(r.row) + " From dl"), 1);
    const int count = std::stoi(cvtest::EvalText("ObjectInfo(dl.obj, 22)"));
    std::string nodes;
    for (int i = 1; i <= count; ++i)
      nodes += (i > 1 ? " " : "") + cvtest::EvalText("ObjectNodeX(dl.obj, 1, " + std::to_string(i) + ")") + " " +
               cvtest::EvalText("ObjectNodeY(dl.obj, 1, " + std::to_string(i) + ")");
    EXPECT_EQ(nodes, r.nodes);
    EXPECT_EQ(cvtest::EvalText("ObjectGeography(dl.obj, 1) + \" \" + ObjectGeography(dl.obj, 2) + \" \" + "
                               "ObjectGeography(dl.obj, 3) + \" \" + ObjectGeography(dl.obj, 4)"),
              r.extent);
  }
  // A search near the prime meridian meets the line that goes from 170 to -170 there.
  ASSERT_EQ(cvtest::RunText("Select n From dl Where MBR(Obj) Contains CreatePoint(0, -30) Into hit"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalText("TableInfo(hit, 8)"), "1");
  EXPECT_EQ(cvtest::EvalText("hit.n"), "across0");
  cvtest::CloseEverything();
}

}  // namespace antimeridian_lines_test
}  // namespace
