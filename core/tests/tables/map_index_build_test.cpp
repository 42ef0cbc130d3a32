// A table copied whole into a new map file may have its spatial index built from the
// leaves up instead of object by object. Every reader must then answer as it does on the
// one-by-one copy: rows and objects read by row, searches by rectangle (checked against the
// objects' own rectangles), Select with a spatial condition; and the copy must stay
// consistent under Insert, Update of objects, Delete and Pack. The data and .TAB files are
// the same bytes either way; a copy whose objects are not all plain points keeps the
// one-by-one index, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "edit_support.h"
#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/edits/row_stream.h"
#include "test_support.h"

namespace {
namespace map_index_build_test {

class MapIndexBuild : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::SetBottomUpIndexPoints(0);
    cvtest::CloseEverything();
  }
};

void Do(const std::string &statement) {
  EXPECT_EQ(cvtest::RunText(statement), 1) << statement << ": " << cvtest::FirstErrorText();
  cv::ClearErrors();
}

// A table "src" of random points over western Europe (ids 1..count), made as a user makes
// one from a text file.
void MakePoints(const std::string &folder, int count, unsigned seed) {
  {
    std::ofstream text(folder + "/pts.txt");
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> lon(-1.0, 7.0), lat(43.0, 51.0);
    text << "id,x,y\n";
    for (int i = 1; i <= count; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "%d,%.6f,%.6f\n", i, lon(random), lat(random));
      text << line;
    }
  }
  Do("Register Table \"" + folder + "/pts.txt\" Type ASCII Delimiter 44 Titles Into \"" + folder + "/a.tab\"");
  Do("Open Table \"" + folder + "/a.tab\" As a");
  Do("Commit Table a As \"" + folder + "/src.tab\"");
  Do("Close Table a");
  Do("Open Table \"" + folder + "/src.tab\" As src");
  Do("Create Map For src CoordSys Earth Projection 1, 104");
  if (count > 0) Do("Update src Set obj = CreatePoint(x, y)");
  Do("Commit Table src");
}

// The rectangle of every row's object (row 0: none), read by row.
std::vector<cv::IntRect> ObjectRects(const std::string &alias) {
  std::vector<cv::IntRect> rects;
  cv::TableStorage *s = cvtest::StorageOf(alias);
  cv::TableRecord *t = cv::FindTable(alias.c_str());
  if (!s || !t) return rects;
  const std::int32_t rows = cv::GetTableRowCount(t);
  rects.assign(static_cast<std::size_t>(rows) + 1, cv::IntRect{0, 0, 0, 0});
  if (!cv::BeginObjectStoreUse(&s->objects, 1)) return rects;
  cv::ObjectReadSession r;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  if (cv::BeginObjectRead(&r, &s->objects) && cv::NewObject(&h, &o, cv::kObjPoint, 0)) {
    for (std::int32_t row = 1; row <= rows; ++row)
      if (cv::ReadObjectOfRow(&r, static_cast<std::uint32_t>(row), 0, o)) rects[static_cast<std::size_t>(row)] = o->mbr;
  }
  if (h) cv::FreeObject(&h);
  cv::EndObjectRead(&r);
  cv::EndObjectStoreUse(&s->objects);
  return rects;
}

bool Meets(const cv::IntRect &a, const cv::IntRect &b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The rows a search of the rectangle finds, in row order.
std::vector<std::uint32_t> Search(const std::string &alias, const cv::IntRect &rect) {
  std::vector<std::uint32_t> found;
  cv::TableStorage *s = cvtest::StorageOf(alias);
  if (!s || !cv::BeginObjectStoreUse(&s->objects, 1)) return found;
  cv::ObjectReadSession r;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  if (cv::BeginObjectSearch(&r, &s->objects, &rect) && cv::NewObject(&h, &o, cv::kObjPoint, 0))
    while (cv::ReadNextObject(&r, 1, o)) found.push_back(o->rowId);
  if (h) cv::FreeObject(&h);
  cv::EndObjectRead(&r);
  cv::EndObjectStoreUse(&s->objects);
  std::sort(found.begin(), found.end());
  return found;
}

// Rectangles over the extent: a grid of 5 x 5 cells, each cell's quarter, and the whole.
std::vector<cv::IntRect> Windows(const std::vector<cv::IntRect> &objects) {
  cv::IntRect all{0, 0, 0, 0};
  bool any = false;
  for (const cv::IntRect &r : objects) {
    if (r.x1 == 0 && r.y1 == 0 && r.x2 == 0 && r.y2 == 0) continue;
    all = any ? cv::IntRect{std::min(all.x1, r.x1), std::min(all.y1, r.y1), std::max(all.x2, r.x2),
                            std::max(all.y2, r.y2)}
              : r;
    any = true;
  }
  std::vector<cv::IntRect> windows{all};
  const std::int64_t w = (static_cast<std::int64_t>(all.x2) - all.x1) / 5 + 1;
  const std::int64_t h = (static_cast<std::int64_t>(all.y2) - all.y1) / 5 + 1;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const auto x = static_cast<std::int32_t>(all.x1 + i * w), y = static_cast<std::int32_t>(all.y1 + j * h);
      windows.push_back(cv::IntRect{x, y, static_cast<std::int32_t>(x + w), static_cast<std::int32_t>(y + h)});
      windows.push_back(cv::IntRect{static_cast<std::int32_t>(x + w / 3), static_cast<std::int32_t>(y + h / 3),
                                    static_cast<std::int32_t>(x + w / 3 + w / 4), static_cast<std::int32_t>(y + h / 3 + h / 4)});
    }
  return windows;
}

// What the readers give of a copy.
struct Answers {
  std::vector<std::string> rows;                // every row with its object, read by row
  std::vector<std::vector<std::uint32_t>> found;  // each window's search
  std::vector<std::string> selected;            // Select ... Where obj Intersects, sorted
};

Answers Read(const std::string &alias, const std::vector<cv::IntRect> &windows) {
  Answers a;
  a.rows = cvtest::TableRows(alias, {"RowID", "ObjectInfo(obj, 1)", "CentroidX(obj)", "CentroidY(obj)",
                                     "ObjectGeography(obj, 1)", "ObjectGeography(obj, 4)", "ObjectInfo(obj, 2)"});
  for (const cv::IntRect &w : windows) a.found.push_back(Search(alias, w));
  // The searches find exactly the rows whose objects meet the window.
  const std::vector<cv::IntRect> rects = ObjectRects(alias);
  for (std::size_t k = 0; k < windows.size(); ++k) {
    std::vector<std::uint32_t> want;
    for (std::size_t row = 1; row < rects.size(); ++row) {
      const cv::IntRect &r = rects[row];
      if (!(r.x1 == 0 && r.y1 == 0 && r.x2 == 0 && r.y2 == 0) && Meets(r, windows[k]))
        want.push_back(static_cast<std::uint32_t>(row));
    }
    EXPECT_EQ(a.found[k], want) << alias << ": window " << k;
  }
  for (const char *circle : {"CreateCircle(2.5, 45.5, 40)", "CreateCircle(0, 50, 120)", "CreateCircle(6.9, 43.1, 10)"}) {
    if (cvtest::RunText(std::string("Select * From ") + alias + " Where obj Intersects " + circle + " Into found") != 1) {
      a.selected.push_back(std::string("<fails> ") + cvtest::FirstErrorText());
      cv::ClearErrors();
      continue;
    }
    std::vector<std::string> rows = cvtest::TableRows("found", {"CentroidX(obj)", "CentroidY(obj)"});
    std::sort(rows.begin(), rows.end());
    a.selected.push_back(circle + (": " + std::to_string(rows.size())));
    a.selected.insert(a.selected.end(), rows.begin(), rows.end());
    cvtest::RunText("Close Table found");
  }
  return a;
}

void ExpectSameAnswers(const Answers &inc, const Answers &bulk, const std::string &when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(inc.rows, bulk.rows);
  EXPECT_EQ(inc.found, bulk.found);
  EXPECT_EQ(inc.selected, bulk.selected);
}

// The same edits on a copy: new points, objects moved or changed in kind, rows deleted;
// saved.
void Edit(const std::string &alias) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> lon(-1.0, 7.0), lat(43.0, 51.0);
  for (int i = 0; i < 150; ++i) {
    char text[160];
    std::snprintf(text, sizeof text, "Insert Into %s (obj) Values (CreatePoint(%.6f, %.6f))", alias.c_str(),
                  lon(random), lat(random));
    Do(text);
  }
  Do("Select * From " + alias + " Where RowID Mod 7 = 0 And obj Into moved NoSelect");
  Do("Update moved Set obj = CreatePoint(CentroidX(obj) + 0.05, CentroidY(obj) - 0.03)");
  Do("Select * From " + alias + " Where RowID Mod 31 = 1 And obj Into lines NoSelect");
  Do("Update lines Set obj = CreateLine(CentroidX(obj), CentroidY(obj), 3, 47)");
  Do("Select * From " + alias + " Where RowID Mod 11 = 3 Into gone NoSelect");
  Do("Delete From gone");
  for (const char *q : {"moved", "lines", "gone"}) Do(std::string("Close Table ") + q);
  Do("Commit Table " + alias);
}

enum class Source { kPoints, kFixture, kPointsThenLine, kPointsSomeWithout, kOnePoint, kEmpty };

struct Case {
  const char *name;
  Source source;
  const char *fixture;   // for kFixture
  const char *coordSys;  // the copy's system ("" the table's own)
  bool bottomUp;         // the copy's index differs from the one-by-one copy's
};

const Case kCases[] = {
    {"points", Source::kPoints, "", "", true},
    {"points_other_system", Source::kPoints, "",
     " CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0", true},
    {"places", Source::kFixture, "world/places", "", true},
    {"polylines", Source::kFixture, "world/borders", "", false},
    {"regions", Source::kFixture, "world/countries", "", false},
    {"mixed", Source::kFixture, "shapes/shapes", "", false},
    {"points_then_a_line", Source::kPointsThenLine, "", "", false},
    {"rows_without_objects", Source::kPointsSomeWithout, "", "", true},
    {"one_row", Source::kOnePoint, "", "", false},
    {"empty", Source::kEmpty, "", "", false},
};

TEST_F(MapIndexBuild, ReadersAnswerAsOnTheOneByOneCopyBeforeAndAfterEdits) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    cvtest::CloseEverything();
    const std::string folder = cvtest::FreshFolder(std::string("index_build_") + c.name);
    std::string src = "src";
    switch (c.source) {
      case Source::kPoints: MakePoints(folder, 4000, 5); break;
      case Source::kFixture: {
        cvtest::CopyFixtureTable(c.fixture, folder);
        const std::string name = std::string(c.fixture).substr(std::string(c.fixture).find('/') + 1);
        Do("Open Table \"" + folder + "/" + name + ".tab\" As src");
        break;
      }
      case Source::kPointsThenLine:
        MakePoints(folder, 3000, 6);
        Do("Update src Set obj = CreateLine(1, 44, 2, 45) Where RowID = 2500");
        Do("Commit Table src");
        break;
      case Source::kPointsSomeWithout:
        MakePoints(folder, 3000, 7);
        Do("Select * From src Where RowID Mod 5 = 0 Or RowID > 2990 Into bare NoSelect");
        Do("Delete Object From bare");
        Do("Close Table bare");
        Do("Commit Table src");
        break;
      case Source::kOnePoint: MakePoints(folder, 1, 8); break;
      case Source::kEmpty: MakePoints(folder, 0, 9); break;
    }
    if (::testing::Test::HasFatalFailure()) return;
    // Ties in a split go to each side in turn, from the same start for both copies.
    cv::ResetSplitToggle();
    cv::SetBottomUpIndexPoints(std::numeric_limits<std::size_t>::max());
    Do("Commit Table " + src + " As \"" + folder + "/inc.tab\"" + c.coordSys);
    cv::ResetSplitToggle();
    cv::SetBottomUpIndexPoints(1);
    Do("Commit Table " + src + " As \"" + folder + "/bulk.tab\"" + c.coordSys);
    cv::SetBottomUpIndexPoints(0);
    for (const char *ext : {".dat", ".tab"})
      EXPECT_TRUE(cvtest::FileBytes(folder + "/inc" + ext) == cvtest::FileBytes(folder + "/bulk" + ext)) << ext;
    const bool sameMap = cvtest::FileBytes(folder + "/inc.map") == cvtest::FileBytes(folder + "/bulk.map");
    EXPECT_EQ(sameMap, !c.bottomUp) << "the index built from the leaves up only for plain points";
    if (!c.bottomUp) {
      EXPECT_TRUE(cvtest::FileBytes(folder + "/inc.id") == cvtest::FileBytes(folder + "/bulk.id"));
    }
    EXPECT_EQ(cvtest::FileBytes(folder + "/inc.id").size(), cvtest::FileBytes(folder + "/bulk.id").size())
        << "a position for each row, no more";
    Do("Open Table \"" + folder + "/inc.tab\" As inc");
    Do("Open Table \"" + folder + "/bulk.tab\" As bulk");
    if (c.bottomUp) {
      EXPECT_LE(cvtest::StorageOf("bulk")->objects.map.depth, cvtest::StorageOf("inc")->objects.map.depth);
      EXPECT_LT(cvtest::FileBytes(folder + "/bulk.map").size(), cvtest::FileBytes(folder + "/inc.map").size())
          << "full leaves and nodes";
    }
    const std::vector<cv::IntRect> windows = Windows(ObjectRects("inc"));
    ExpectSameAnswers(Read("inc", windows), Read("bulk", windows), "as copied");
    // The same edits on both (a copy made in another system is edited in the session's).
    cv::ResetSplitToggle();
    Edit("inc");
    Edit("bulk");
    ExpectSameAnswers(Read("inc", windows), Read("bulk", windows), "edited");
    Do("Pack Table inc Graphic Data");
    Do("Pack Table bulk Graphic Data");
    ExpectSameAnswers(Read("inc", windows), Read("bulk", windows), "packed");
    EXPECT_EQ(cvtest::FirstErrorText(), "");
  }
}


// The table of scripts/make_index_build_reference.sh: 9000 points of a fixed sequence saved
// one by one, copied with Commit Table As (its index built from the leaves up by default).
// A search of each window of the reference finds in the copy the features GDAL's ogrinfo
// -spat lists for it (those ogrinfo lists alike for the saved table and the copy).
TEST_F(MapIndexBuild, SearchesOfTheCopyFindWhatGdalFinds) {
  const std::string folder = cvtest::FreshFolder("index_build_gdal");
  {
    std::ofstream text(folder + "/pts.txt");
    text << "id,x,y\n";
    for (int i = 1; i <= 9000; ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "%d,%.6f,%.6f\n", i, -1 + 8 * std::fmod(i * 0.6180339887498949, 1.0),
                    43 + 8 * std::fmod(i * 0.7548776662466927, 1.0));
      text << line;
    }
  }
  Do("Register Table \"" + folder + "/pts.txt\" Type ASCII Delimiter 44 Titles Into \"" + folder + "/a.tab\"");
  Do("Open Table \"" + folder + "/a.tab\" As a");
  Do("Commit Table a As \"" + folder + "/saved.tab\"");
  Do("Close Table a");
  Do("Open Table \"" + folder + "/saved.tab\" As saved");
  Do("Create Map For saved CoordSys Earth Projection 1, 104");
  Do("Update saved Set obj = CreatePoint(x, y)");
  Do("Commit Table saved");
  Do("Commit Table saved As \"" + folder + "/copy.tab\"");
  Do("Open Table \"" + folder + "/copy.tab\" As copy");
  EXPECT_FALSE(cvtest::FileBytes(folder + "/saved.map") == cvtest::FileBytes(folder + "/copy.map"))
      << "the copy's index is built from the leaves up";
  cv::TableStorage *s = cvtest::StorageOf("copy");
  ASSERT_NE(s, nullptr);
  std::ifstream reference(std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/index_build_windows.txt");
  ASSERT_TRUE(reference.good());
  std::string line;
  int windows = 0;
  while (std::getline(reference, line)) {
    const std::size_t colon = line.find(':');
    ASSERT_NE(colon, std::string::npos) << line;
    std::istringstream corners(line.substr(0, colon)), ids(line.substr(colon + 1));
    cv::DblRect d{};
    corners >> d.x1 >> d.y1 >> d.x2 >> d.y2;
    std::vector<std::uint32_t> want;
    for (std::uint32_t id = 0; ids >> id;) want.push_back(id);
    std::sort(want.begin(), want.end());
    cv::IntRect r{};
    cv::CoordsToIntRect(&d, &r, &s->objects.header.coordSys);
    EXPECT_EQ(Search("copy", r), want) << line.substr(0, colon);
    ++windows;
  }
  EXPECT_GT(windows, 0) << "the reference holds windows";
}

}  // namespace map_index_build_test
}  // namespace
