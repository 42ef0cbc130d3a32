// The DXF import against GDAL/OGR's reading of the same files (data/dxf/*.gdal.txt,
// written by scripts/make_dxf_references.py): the fixture drawing of another program,
// a hand-made drawing of every entity kind with blocks, nested inserts, attributes and
// layers, and a drawing GDAL wrote; objects compared node for node within the grid of
// the table's coordinate system. Then the import's clauses and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "coordsys/coordsys.h"
#include "interchange/dxf/dxf_import.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "foundation/message_ids.h"
#include "interchange_support.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/structure/table_structure.h"
#include "test_support.h"

namespace {

struct DxfImportRefPart {
  int feature = 0;
  std::string layer, kind, text;
  std::vector<cv::DblPoint> points;
};

std::string DxfImportDataPath(const std::string &name) {
  return std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/dxf/" + name;
}

std::vector<DxfImportRefPart> DxfImportReference(const std::string &name) {
  std::vector<DxfImportRefPart> out;
  std::ifstream in(DxfImportDataPath(name + ".gdal.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '|')) f.push_back(field);
    if (f.size() < 5) continue;
    DxfImportRefPart p;
    p.feature = std::stoi(f[0]);
    p.layer = f[1];
    p.kind = f[2];
    p.text = f[3];
    std::stringstream pts(f[4]);
    std::string pair;
    while (std::getline(pts, pair, ';')) {
      std::stringstream xy(pair);
      cv::DblPoint d{};
      xy >> d.x >> d.y;
      p.points.push_back(d);
    }
    out.push_back(p);
  }
  return out;
}

// One row's object: its type, its nodes per section and its bounds, in table coordinates.
struct DxfImportRow {
  int type = 0;
  std::vector<std::vector<cv::DblPoint>> sections;
  cv::DblPoint low{}, high{};
  std::string text;
};

std::vector<DxfImportRow> DxfImportRows(cv::TableRecord *t, double *grid) {
  std::vector<DxfImportRow> out;
  cv::CoordSys cs{};
  if (!t || !cv::GetTableCoordSys(t, &cs)) return out;
  *grid = 2 / std::min(std::fabs(cs.scaleX), std::fabs(cs.scaleY));
  cv::RowCursor c;
  if (!cv::RowCursorOpen(&c, t)) return out;
  const std::int32_t rows = cv::GetTableRowCount(t);
  for (std::int32_t r = 1; r <= rows; ++r) {
    DxfImportRow row;
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::NewObject(&h, &o, cv::kObjPoint, 0);
    if (cv::RowCursorReadRow(&c, static_cast<std::uint32_t>(cv::RowNumberToRowId(t, r)), 1, o) == 1) {
      row.type = o->type;
      const cv::IntPoint corners[2] = {{o->mbr.x1, o->mbr.y1}, {o->mbr.x2, o->mbr.y2}};
      cv::DblPoint d[2];
      cv::IntPointsToCoords(corners, d, &cs, 2);
      row.low = {std::min(d[0].x, d[1].x), std::min(d[0].y, d[1].y)};
      row.high = {std::max(d[0].x, d[1].x), std::max(d[0].y, d[1].y)};
      if (o->type == cv::kObjPoint) {
        const cv::IntPoint p{o->u.point.x, o->u.point.y};
        cv::DblPoint q{};
        cv::IntPointsToCoords(&p, &q, &cs, 1);
        row.sections = {{q}};
      } else if (o->type == cv::kObjLine) {
        const cv::IntPoint p[2] = {{o->u.line.x1, o->u.line.y1}, {o->u.line.x2, o->u.line.y2}};
        cv::DblPoint q[2];
        cv::IntPointsToCoords(p, q, &cs, 2);
        row.sections = {{q[0], q[1]}};
      } else if (o->type == cv::kObjPolyline || o->type == cv::kObjRegion) {
        row.sections = cvtest::ObjectRings(o, &cs);
      } else if (o->type == cv::kObjText) {
        char buffer[1024] = "";
        cv::GetObjectAttr(o, cv::kAttrTextString, buffer);
        row.text = buffer;
      }
    }
    cv::FreeObject(&h);
    cv::ClearErrors();
    out.push_back(row);
  }
  cv::RowCursorClose(&c);
  return out;
}

bool DxfImportSame(const cv::DblPoint &a, const cv::DblPoint &b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// Nodes equal one for one (a region's ring closed on either side or not).
bool DxfImportSameNodes(std::vector<cv::DblPoint> got, std::vector<cv::DblPoint> want, double tol) {
  auto open = [tol](std::vector<cv::DblPoint> *v) {
    if (v->size() > 1 && DxfImportSame(v->front(), v->back(), tol)) v->pop_back();
  };
  open(&got);
  open(&want);
  if (got.size() != want.size()) return false;
  for (std::size_t k = 0; k < got.size(); ++k)
    if (!DxfImportSame(got[k], want[k], tol)) return false;
  return true;
}

std::string DxfImportCopy(const std::string &source, const std::string &folder, const std::string &name) {
  const std::string to = folder + "/" + name;
  std::filesystem::copy_file(source, to, std::filesystem::copy_options::overwrite_existing);
  return to;
}

class DxfImport : public ::testing::Test {
 protected:
  void TearDown() override {
    // A test that reads nodes in a drawing's own system gives the session's back.
    ictest::RunText("Set CoordSys Earth Projection 1, 104");
    ictest::CloseEverything();
  }
};

// Another program's drawing of 286 lightweight polylines: one row each, every node where
// GDAL reads it.
TEST_F(DxfImport, FixtureDrawingAgreesWithGdal) {
  const std::string folder = cvtest::FreshFolder("dxf-borders");
  const std::string dxf = DxfImportCopy(cvtest::FixturePath("dxf/borders.dxf"), folder, "borders.dxf");
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\"")) << ictest::FirstErrorText();
  double grid = 0;
  const std::vector<DxfImportRow> rows = DxfImportRows(cv::FindTable("borders"), &grid);
  const std::vector<DxfImportRefPart> want = DxfImportReference("borders");
  ASSERT_EQ(want.size(), rows.size());
  ASSERT_GT(grid, 0);
  EXPECT_LT(grid, 1e-4);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    ASSERT_EQ(cv::kObjPolyline, rows[k].type) << k;
    ASSERT_EQ(1u, rows[k].sections.size()) << k;
    EXPECT_TRUE(DxfImportSameNodes(rows[k].sections[0], want[k].points, grid)) << "row " << k + 1;
  }
}

// GDAL's own writer: its header, tables, lightweight polylines and a polygon as a hatch
// (its boundary paths the rings of a region); UTM-sized coordinates keep their decimals
// within the grid.
TEST_F(DxfImport, GdalWrittenDrawingAgreesWithGdal) {
  const std::string folder = cvtest::FreshFolder("dxf-gdal");
  const std::string dxf = DxfImportCopy(DxfImportDataPath("gdal_written.dxf"), folder, "written.dxf");
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Into \"" + folder + "/written\""))
      << ictest::FirstErrorText();
  double grid = 0;
  const std::vector<DxfImportRow> rows = DxfImportRows(cv::FindTable("written"), &grid);
  const std::vector<DxfImportRefPart> want = DxfImportReference("gdal_written");
  ASSERT_EQ(static_cast<std::size_t>(want.back().feature + 1), rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    std::vector<DxfImportRefPart> parts;
    for (const DxfImportRefPart &p : want)
      if (p.feature == static_cast<int>(k)) parts.push_back(p);
    ASSERT_EQ(parts.size(), rows[k].sections.size()) << k;
    const int type = parts[0].kind == "P" ? cv::kObjPoint : parts[0].kind == "R" ? cv::kObjRegion : cv::kObjPolyline;
    EXPECT_EQ(type, rows[k].type) << k;
    for (std::size_t s = 0; s < parts.size(); ++s)
      EXPECT_TRUE(DxfImportSameNodes(rows[k].sections[s], parts[s].points, grid)) << "row " << k + 1 << " part " << s;
  }
}

// The fixture shapefiles as GDAL writes them to DXF (points, regions of one and several
// polygons as HATCH entities, lines; scripts/make_dxf_fixture_references.py): a row per
// entity GDAL reads, of its kind, node for node within the grid.
TEST_F(DxfImport, GdalWrittenFixturesAgreeWithGdal) {
  const std::string folder = cvtest::FreshFolder("dxf-gdal-fixtures");
  for (const char *name : {"fixture_places", "fixture_states", "fixture_borders"}) {
    SCOPED_TRACE(name);
    const std::string dxf = DxfImportCopy(DxfImportDataPath(std::string(name) + ".dxf"), folder, std::string(name) + ".dxf");
    ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Into \"" + folder + "/" + name + "\""))
        << ictest::FirstErrorText();
    double grid = 0;
    const std::vector<DxfImportRow> rows = DxfImportRows(cv::FindTable(name), &grid);
    const std::vector<DxfImportRefPart> want = DxfImportReference(name);
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(static_cast<std::size_t>(want.back().feature + 1), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
      std::vector<DxfImportRefPart> parts;
      for (const DxfImportRefPart &p : want)
        if (p.feature == static_cast<int>(k)) parts.push_back(p);
      ASSERT_EQ(parts.size(), rows[k].sections.size()) << k;
      const int type = parts[0].kind == "P" ? cv::kObjPoint : parts[0].kind == "R" ? cv::kObjRegion : cv::kObjPolyline;
      // A two-point line string is a line object here.
      EXPECT_TRUE(rows[k].type == type || (type == cv::kObjPolyline && rows[k].type == cv::kObjLine)) << k;
      for (std::size_t s = 0; s < parts.size(); ++s)
        EXPECT_TRUE(DxfImportSameNodes(rows[k].sections[s], parts[s].points, grid)) << "row " << k + 1 << " part " << s;
    }
  }
}

// Every entity kind of the hand-made drawing, the inserts expanded (nested, scaled and
// rotated, layer 0 taking the insert's layer), the ATTRIB of an insert in its rows.
TEST_F(DxfImport, EntitiesBlocksAndAttributesAgreeWithGdal) {
  const std::string folder = cvtest::FreshFolder("dxf-entities");
  const std::string dxf = DxfImportCopy(DxfImportDataPath("entities.dxf"), folder, "entities.dxf");
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Into \"" + folder +
                               "/ent\" Preserve AttributeData Store Handles Elevation"))
      << ictest::FirstErrorText();
  double grid = 0;
  const std::vector<DxfImportRow> rows = DxfImportRows(cv::FindTable("ent"), &grid);
  const std::vector<DxfImportRefPart> want = DxfImportReference("entities");
  ASSERT_EQ(20u, rows.size());
  auto parts = [&](int feature) {
    std::vector<DxfImportRefPart> p;
    for (const DxfImportRefPart &r : want)
      if (r.feature == feature) p.push_back(r);
    return p;
  };
  // Point, line and the closed polyline node for node.
  EXPECT_EQ(cv::kObjPoint, rows[0].type);
  EXPECT_TRUE(DxfImportSameNodes(rows[0].sections[0], parts(0)[0].points, grid));
  EXPECT_EQ(cv::kObjLine, rows[1].type);
  EXPECT_TRUE(DxfImportSameNodes(rows[1].sections[0], parts(1)[0].points, grid));
  EXPECT_EQ(cv::kObjRegion, rows[3].type);
  EXPECT_TRUE(DxfImportSameNodes(rows[3].sections[0], parts(3)[0].points, grid));
  // The bulge: a half circle below the chord from (60, 50) to (70, 50), as GDAL draws it.
  ASSERT_EQ(cv::kObjPolyline, rows[2].type);
  const std::vector<cv::DblPoint> &bulge = rows[2].sections[0];
  EXPECT_TRUE(DxfImportSame(bulge.front(), {50, 50}, grid));
  EXPECT_TRUE(DxfImportSame(bulge.back(), {70, 50}, grid));
  for (const cv::DblPoint &p : bulge)
    if (p.x > 60) {
      EXPECT_NEAR(5, std::hypot(p.x - 65, p.y - 50), 1e-3);
    }
  EXPECT_NEAR(45, rows[2].low.y, 0.02);
  // Circle and arc keep their kind; their extent is GDAL's curve's (within the chords GDAL
  // draws it with).
  auto extent = [](const std::vector<cv::DblPoint> &v, cv::DblPoint *lo, cv::DblPoint *hi) {
    *lo = *hi = v[0];
    for (const cv::DblPoint &p : v) {
      lo->x = std::min(lo->x, p.x), lo->y = std::min(lo->y, p.y);
      hi->x = std::max(hi->x, p.x), hi->y = std::max(hi->y, p.y);
    }
  };
  for (int k : {4, 5}) {
    cv::DblPoint lo{}, hi{};
    extent(parts(k)[0].points, &lo, &hi);
    EXPECT_EQ(k == 4 ? cv::kObjEllipse : cv::kObjArc, rows[static_cast<std::size_t>(k)].type);
    EXPECT_TRUE(DxfImportSame(rows[static_cast<std::size_t>(k)].low, lo, 0.01))
        << k << ": " << lo.x << " " << lo.y << " "  << rows[static_cast<std::size_t>(k)].low.x << " " << rows[static_cast<std::size_t>(k)].low.y;
    EXPECT_TRUE(DxfImportSame(rows[static_cast<std::size_t>(k)].high, hi, 0.01))
        << k << ": " << rows[static_cast<std::size_t>(k)].high.x << " " << rows[static_cast<std::size_t>(k)].high.y;
  }
  // The text with its degree sign.
  EXPECT_EQ(cv::kObjText, rows[6].type);
  std::string degree;
  const char sign = '\xb0';
  if (!cv::ConvertCharsetCopy(cv::kCharsetWindowsLatin1, cv::SystemCharset(), &sign, 1, &degree) || degree.empty())
    degree = std::string(1, sign);
  EXPECT_EQ("Angle 45" + degree, rows[6].text);
  // The scaled insert (4 lines) and the rotated nested inserts (8 lines): GDAL's segments.
  auto segmentsMatch = [&](std::size_t first, std::size_t count, int feature) {
    std::vector<DxfImportRefPart> ref = parts(feature);
    if (ref.size() != count) return false;
    for (std::size_t k = first; k < first + count; ++k) {
      if (rows[k].type != cv::kObjLine) return false;
      bool found = false;
      for (const DxfImportRefPart &p : ref) found = found || DxfImportSameNodes(rows[k].sections[0], p.points, grid);
      if (!found) return false;
    }
    return true;
  };
  EXPECT_TRUE(segmentsMatch(7, 4, 7));
  EXPECT_TRUE(segmentsMatch(11, 8, 9));
  // The solid: GDAL's polygon.
  EXPECT_EQ(cv::kObjRegion, rows[19].type);
  EXPECT_TRUE(DxfImportSameNodes(rows[19].sections[0], parts(10)[0].points, grid));
  // The insert's attribute in its four rows only (a number column: 0 in the others);
  // every entity's elevation is 0.
  const auto values = ictest::TableValues("ent", {"TAG1", "Elevation"});
  ASSERT_EQ(20u, values.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    EXPECT_EQ(k >= 7 && k < 11 ? "12" : "0", values[k][0]) << k;
    EXPECT_EQ("0", values[k][1]) << k;
  }
}

// Store Handles, Elevation and VisibleOnly: the handle of each entity, the elevation its
// kind gives (a line's mean z, a point's z, a circle's centre z), invisible entities left
// out; Transform maps the drawing's rectangle onto the table's.
TEST_F(DxfImport, StoreAndTransformClauses) {
  const std::string folder = cvtest::FreshFolder("dxf-store");
  const std::string dxf = folder + "/s.dxf";
  cvtest::WriteWhole(dxf,
                     "  0\nSECTION\n  2\nENTITIES\n"
                     "  0\nLINE\n  5\n1A\n  8\n0\n 10\n0\n 20\n0\n 30\n2\n 11\n10\n 21\n0\n 31\n4\n"
                     "  0\nPOINT\n  5\n1B\n  8\n0\n 10\n5\n 20\n5\n 30\n7.5\n"
                     "  0\nLINE\n  5\n1C\n  8\n0\n 60\n1\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n"
                     "  0\nCIRCLE\n  5\n1D\n  8\n0\n 10\n5\n 20\n5\n 30\n-1\n 40\n1\n"
                     "  0\nENDSEC\n  0\nEOF\n");
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Store Handles Elevation VisibleOnly "
                               "Transform (0, 0) (10, 10) (100, 200) (200, 300)"))
      << ictest::FirstErrorText();
  const auto values = ictest::TableValues("s", {"Handle", "Elevation"});
  ASSERT_EQ(3u, values.size());
  EXPECT_EQ((std::vector<std::string>{"1A", "3"}), values[0]);
  EXPECT_EQ((std::vector<std::string>{"1B", "7.5"}), values[1]);
  EXPECT_EQ((std::vector<std::string>{"1D", "-1"}), values[2]);
  double grid = 0;
  const std::vector<DxfImportRow> rows = DxfImportRows(cv::FindTable("s"), &grid);
  ASSERT_EQ(3u, rows.size());
  EXPECT_TRUE(DxfImportSameNodes(rows[0].sections[0], {{100, 200}, {200, 200}}, grid));
  EXPECT_TRUE(DxfImportSameNodes(rows[1].sections[0], {{150, 250}}, grid));
  EXPECT_TRUE(DxfImportSame(rows[2].low, {140, 240}, grid));
  EXPECT_TRUE(DxfImportSame(rows[2].high, {160, 260}, grid));
}

// A spline becomes a polyline through its fit points, or along its control points (then
// smoothed). A rational spline (weights, as a CAD program writes a NURBS) with control points
// only used to come in as a row without its object; it now keeps its control points as any
// spline does. The weights come before the points, as ezdxf writes them.
TEST_F(DxfImport, SplinesKeepTheirPoints) {
  const std::string folder = cvtest::FreshFolder("dxf-splines");
  const std::string dxf = folder + "/sp.dxf";
  const std::string control = " 10\n0\n 20\n0\n 10\n10\n 20\n10\n 10\n20\n 20\n0\n 10\n30\n 20\n10\n";
  const std::string knots = " 72\n8\n 40\n0\n 40\n0\n 40\n0\n 40\n0\n 40\n1\n 40\n1\n 40\n1\n 40\n1\n";
  cvtest::WriteWhole(dxf, "  0\nSECTION\n  2\nENTITIES\n"
                          "  0\nSPLINE\n  8\n0\n 70\n4\n 71\n3\n" + knots + " 73\n4\n 74\n0\n"
                          " 41\n1\n 41\n2\n 41\n2\n 41\n1\n" + control +
                          "  0\nSPLINE\n  8\n0\n 70\n0\n 71\n3\n" + knots + " 73\n4\n 74\n0\n" + control +
                          "  0\nSPLINE\n  8\n0\n 70\n0\n 71\n3\n 72\n0\n 73\n0\n 74\n3\n"
                          " 11\n1\n 21\n1\n 11\n2\n 21\n3\n 11\n4\n 21\n1\n"
                          "  0\nENDSEC\n  0\nEOF\n");
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Into \"" + folder + "/sp\""))
      << ictest::FirstErrorText();
  double grid = 0;
  const std::vector<DxfImportRow> rows = DxfImportRows(cv::FindTable("sp"), &grid);
  ASSERT_EQ(3u, rows.size());
  const std::vector<cv::DblPoint> along = {{0, 0}, {10, 10}, {20, 0}, {30, 10}};
  const std::vector<std::vector<cv::DblPoint>> want[] = {{along}, {along}, {{{1, 1}, {2, 3}, {4, 1}}}};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(want[k].size(), rows[k].sections.size());
    EXPECT_TRUE(DxfImportSameNodes(rows[k].sections[0], want[k][0], grid));
  }
}

// One table per target: two layers into their own tables, the rest left out.
TEST_F(DxfImport, LayerClausesMakeATablePerTarget) {
  const std::string folder = cvtest::FreshFolder("dxf-layers");
  const std::string dxf = DxfImportCopy(DxfImportDataPath("entities.dxf"), folder, "entities.dxf");
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Layer \"NOTES\" Into \"" + folder +
                               "/notes\" Layer \"walls\""))
      << ictest::FirstErrorText();
  double grid = 0;
  // NOTES: the point, circle, arc, text and the 8 lines of the nested inserts placed on it.
  EXPECT_EQ(12u, DxfImportRows(cv::FindTable("notes"), &grid).size());
  // WALLS, named after its clause's layer name beside the file: line, two polylines, 4 lines, solid.
  EXPECT_TRUE(std::filesystem::exists(folder + "/walls.tab"));
  EXPECT_EQ(8u, DxfImportRows(cv::FindTable("walls"), &grid).size());
}

// Layers into tables of their own over tables an earlier import made: a layer whose
// table cannot be replaced (it is open) fails the import before any table moves in, so the
// layer before it keeps its old table too; once nothing is in the way both are replaced.
TEST_F(DxfImport, LayerTablesAreReplacedAllOrNone) {
  const std::string folder = cvtest::FreshFolder("dxf-layers-over");
  const std::string dxf = DxfImportCopy(DxfImportDataPath("entities.dxf"), folder, "entities.dxf");
  const std::string import = "Import \"" + dxf + "\" Type \"DXF\" Layer \"NOTES\" Into \"" + folder +
                             "/notes\" Layer \"WALLS\" Into \"" + folder + "/walls\"";
  ASSERT_EQ(1, ictest::RunText(import)) << ictest::FirstErrorText();
  ASSERT_EQ(1, ictest::RunText("Delete From notes Where RowID = 1\nCommit Table notes\nClose All"))
      << ictest::FirstErrorText();
  // Every file of the folder by name, with its bytes.
  auto files = [&]() {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string &f : names) all += f + ":" + cvtest::ReadWhole(folder + "/" + f) + "\n";
    return all;
  };
  const std::string before = files();
  ASSERT_EQ(1, ictest::RunText("Open Table \"" + folder + "/walls\" As walls"));
  cv::ClearErrors();
  EXPECT_EQ(0, ictest::RunText(import + " Overwrite"));
  EXPECT_TRUE(cv::HasError(cv::kMsgImportTargetOpen)) << ictest::FirstErrorText();
  cv::ClearErrors();
  ASSERT_EQ(1, ictest::RunText("Close All")) << ictest::FirstErrorText();
  EXPECT_EQ(files(), before);
  cv::ClearErrors();
  ASSERT_EQ(1, ictest::RunText(import + " Overwrite")) << ictest::FirstErrorText();
  double grid = 0;
  EXPECT_EQ(12u, DxfImportRows(cv::FindTable("notes"), &grid).size());
  EXPECT_EQ(8u, DxfImportRows(cv::FindTable("walls"), &grid).size());
  ASSERT_EQ(1, ictest::RunText("Close All"));
  EXPECT_NE(files(), before);
}

// Refused imports change nothing: an existing target without Overwrite, damaged files.
TEST_F(DxfImport, FailuresLeaveNoTable) {
  const std::string folder = cvtest::FreshFolder("dxf-fail");
  const std::string kHeader = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n";
  const std::string kLine = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n  0\nENDSEC\n  0\nEOF\n";
  struct Case {
    const char *name;
    std::string text;
    unsigned message;
    int line = 0;  // the line the message names (the file's own numbering, from 1)
  };
  const Case cases[] = {
      {"code", "  0\nSECTION\n  2\nENTITIES\nnot a code\nLINE\n", cv::kMsgDxfCodeLine, 5},
      {"range", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n1234\nx\n", cv::kMsgDxfBadCode, 7},
      {"real", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1.5.5\n", cv::kMsgDxfBadReal, 8},
      {"integer", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 62\n40000\n", cv::kMsgDxfBadInteger, 8},
      {"long", "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  1\n" + std::string(256, 'x') + "\n", cv::kMsgDxfLongValue, 8},
      {"first", "SECTION\n  2\n", cv::kMsgDxfCodeLine, 1},
      {"noentities", "  0\nEOF\n", cv::kMsgDxfNoEntities},
      {"tables", "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\nabc\n", cv::kMsgDxfBadTables},
      // A damaged or cut class list is a damaged file: the entities after it are not
      // imported as if nothing had happened.
      {"classes", kHeader + "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nX\nbad\n  0\nENDSEC\n" + kLine,
       cv::kMsgDxfCodeLine},
      {"classcut", kHeader + "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\n  1\nX\n", cv::kMsgDxfReadFailed},
  };
  for (const Case &c : cases) {
    const std::string dxf = folder + "/" + c.name + ".dxf";
    cvtest::WriteWhole(dxf, c.text);
    cv::ClearErrors();
    EXPECT_EQ(0, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\"")) << c.name;
    EXPECT_TRUE(cv::HasError(c.message)) << c.name << ": " << ictest::FirstErrorText();
    if (c.line) {
      const std::string text = ictest::FirstErrorText();
      const std::string number = "line " + std::to_string(c.line);
      const std::string at = "at " + std::to_string(c.line) + " ";
      EXPECT_TRUE(text.find(number) != std::string::npos || text.find(at) != std::string::npos)
          << c.name << ": " << text;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.name + ".tab")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.name + ".TAB")) << c.name;
  }
  // A target that exists stays as it was without Overwrite, and is replaced with it.
  const std::string dxf = DxfImportCopy(DxfImportDataPath("gdal_written.dxf"), folder, "g.dxf");
  cvtest::WriteWhole(folder + "/g.tab", "not a table");
  cv::ClearErrors();
  EXPECT_EQ(0, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Into \"" + folder + "/g.tab\""));
  EXPECT_TRUE(cv::HasError(cv::kMsgDxfTargetExists));
  EXPECT_EQ("not a table", cvtest::ReadWhole(folder + "/g.tab"));
  // A damaged file with Overwrite puts the replaced table back.
  cvtest::WriteWhole(folder + "/h.dxf", cases[0].text);
  cvtest::WriteWhole(folder + "/h.tab", "kept");
  EXPECT_EQ(0, ictest::RunText("Import \"" + folder + "/h.dxf\" Type \"DXF\" Overwrite"));
  EXPECT_EQ("kept", cvtest::ReadWhole(folder + "/h.tab"));
  cv::ClearErrors();
  EXPECT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Into \"" + folder + "/g.tab\" Overwrite"))
      << ictest::FirstErrorText();
  double grid = 0;
  EXPECT_EQ(6u, DxfImportRows(cv::FindTable("g"), &grid).size());
}

// A drawing ezdxf wrote, cut short at places a broken copy or an interrupted transfer
// leaves it: inside the header, the blocks, between two entities, after a group code
// without its value, inside a value, just before the entities' ENDSEC. Each is refused
// with a message naming the file, and no table is left (one that stood there with
// Overwrite is put back). Cut after the entities' section, it imports as the whole does.
TEST_F(DxfImport, ADrawingCutShortIsRefusedByName) {
  const std::string folder = cvtest::FreshFolder("dxf-cut");
  const std::string whole = cvtest::ReadWhole(DxfImportDataPath("ezdxf_inserts.dxf"));
  ASSERT_FALSE(whole.empty());
  const auto at = [&whole](const std::string &marker, std::size_t from = 0) {
    const std::size_t k = whole.find(marker, from);
    EXPECT_NE(k, std::string::npos) << marker;
    return k == std::string::npos ? whole.size() : k;
  };
  // The start of the n-th line after an offset.
  const auto lines = [&whole](std::size_t from, int n) {
    std::size_t k = from;
    for (int i = 0; i < n && k < whole.size(); ++i) k = whole.find('\n', k) + 1;
    return k;
  };
  const std::size_t blocks = at("\nBLOCKS\n"), entities = at("\nENTITIES\n");
  const std::size_t entitiesEnd = at("\nENDSEC\n", entities);
  const std::size_t between = at("\n  0\n", (entities + entitiesEnd) / 2) + 1;
  struct Cut {
    const char *name;
    std::size_t length;
  };
  const Cut cuts[] = {
      {"header", lines(0, 40)},
      {"blocks", lines(blocks, 200)},
      {"between", between},
      {"novalue", lines(between, 3)},
      {"invalue", lines(between, 3) + 2},
      {"noendsec", entitiesEnd + 1},
  };
  for (const Cut &c : cuts) {
    const std::string dxf = folder + "/" + c.name + ".dxf";
    cvtest::WriteWhole(dxf, whole.substr(0, c.length));
    cv::ClearErrors();
    EXPECT_EQ(0, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\"")) << c.name;
    bool named = false;
    for (const cvtest::PostedError &e : cvtest::PostedErrors())
      named = named || (e.id == cv::kMsgDxfCutShort && e.arg1 == dxf && !e.arg2.empty());
    EXPECT_TRUE(named) << c.name << ": " << ictest::FirstErrorText();
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.name + ".tab")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.name + ".TAB")) << c.name;
  }
  const std::string kept = folder + "/kept.tab";
  cvtest::WriteWhole(kept, "kept");
  cv::ClearErrors();
  EXPECT_EQ(0, ictest::RunText("Import \"" + folder + "/between.dxf\" Type \"DXF\" Into \"" + kept + "\" Overwrite"));
  EXPECT_TRUE(cv::HasError(cv::kMsgDxfCutShort));
  EXPECT_EQ("kept", cvtest::ReadWhole(kept));

  const std::string full = DxfImportCopy(DxfImportDataPath("ezdxf_inserts.dxf"), folder, "full.dxf");
  cv::ClearErrors();
  ASSERT_EQ(1, ictest::RunText("Import \"" + full + "\" Type \"DXF\"")) << ictest::FirstErrorText();
  const std::string after = folder + "/after.dxf";
  cvtest::WriteWhole(after, whole.substr(0, lines(entitiesEnd + 1, 3)));
  ASSERT_EQ(1, ictest::RunText("Import \"" + after + "\" Type \"DXF\"")) << ictest::FirstErrorText();
  double grid = 0;
  const std::size_t rows = DxfImportRows(cv::FindTable("full"), &grid).size();
  EXPECT_GT(rows, 0u);
  EXPECT_EQ(rows, DxfImportRows(cv::FindTable("after"), &grid).size());
}

// A spline becomes the polyline of its control points; one given by its fit points
// alone (as fit-point editors write them) is the line through those, not an empty
// object that failed the whole import.
TEST_F(DxfImport, SplinesByControlOrFitPoints) {
  const std::string folder = cvtest::FreshFolder("dxf-splines");
  auto spline = [](const std::string &groups) { return "  0\nSPLINE\n  8\n0\n 70\n8\n 71\n3\n" + groups; };
  const std::string control = " 72\n0\n 73\n4\n 74\n0\n 10\n0\n 20\n0\n 10\n1\n 20\n3\n 10\n2\n 20\n-1\n 10\n3\n 20\n0\n";
  const std::string fit = " 72\n0\n 73\n0\n 74\n3\n 11\n10\n 21\n10\n 11\n12\n 21\n14\n 11\n15\n 21\n11\n";
  const std::string both = " 72\n0\n 73\n2\n 74\n2\n 10\n20\n 20\n20\n 10\n24\n 20\n22\n 11\n21\n 21\n21\n 11\n23\n 21\n23\n";
  const std::string dxf = folder + "/splines.dxf";
  cvtest::WriteWhole(dxf, "  0\nSECTION\n  2\nENTITIES\n" + spline(control) + spline(fit) + spline(both) +
                              "  0\nENDSEC\n  0\nEOF\n");
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\"")) << ictest::FirstErrorText();
  ASSERT_EQ(1, ictest::RunText("Set CoordSys Table splines"));
  struct Want {
    const char *nodes;  // x y of every node
    const char *smoothed;
  };
  const Want wants[] = {{"0 0 1 3 2 -1 3 0", "T"}, {"10 10 12 14 15 11", "F"}, {"20 20 24 22", "T"}};
  ASSERT_EQ(ictest::EvalValue("TableInfo(splines, 8)"), "3");
  for (int row = 1; row <= 3; ++row) {
    const Want &w = wants[row - 1];
    ASSERT_EQ(1, ictest::RunText("Fetch Rec " + std::to_string(row) + " From splines"));
    ASSERT_EQ(ictest::EvalValue("ObjectInfo(splines.obj, 1)"), "4") << row;
    std::string nodes;
    const int count = std::stoi(ictest::EvalValue("ObjectInfo(splines.obj, 21)"));
    for (int n = 1; n <= count; ++n) {
      const std::string k = std::to_string(n);
      nodes += (n > 1 ? " " : "") + ictest::EvalValue("Round(ObjectNodeX(splines.obj, 1, " + k + "), 0.001)") + " " +
               ictest::EvalValue("Round(ObjectNodeY(splines.obj, 1, " + k + "), 0.001)");
    }
    EXPECT_EQ(nodes, w.nodes) << row;
    EXPECT_EQ(ictest::EvalValue("ObjectInfo(splines.obj, 4)"), w.smoothed) << row;
  }
}

// A drawing whose header gives no extents (no header at all, or the 1e20 of a drawing
// never measured, beside the paper limits) is measured from its entities: entities far
// from the origin are imported where they are, not left out as beyond the range of the
// coordinate system made for the drawing.
TEST_F(DxfImport, DrawingsWithoutExtentsKeepEveryEntity) {
  const std::string folder = cvtest::FreshFolder("dxf-noextents");
  const std::string entities =
      "  0\nSECTION\n  2\nENTITIES\n"
      "  0\nLINE\n  8\n0\n 10\n500000\n 20\n4000000\n 11\n500100\n 21\n4000100\n"
      "  0\nCIRCLE\n  8\n0\n 10\n500050\n 20\n4000050\n 40\n25\n"
      "  0\nENDSEC\n  0\nEOF\n";
  auto variable = [](const char *name, const char *x, const char *y) {
    return std::string("  9\n") + name + "\n 10\n" + x + "\n 20\n" + y + "\n";
  };
  const std::string unmeasured = "  0\nSECTION\n  2\nHEADER\n" + variable("$EXTMIN", "1e+20", "1e+20") +
                                 variable("$EXTMAX", "-1e+20", "-1e+20") + variable("$LIMMIN", "0", "0") +
                                 variable("$LIMMAX", "420", "297") + "  0\nENDSEC\n";
  struct Case {
    const char *name;
    std::string text;
  };
  const Case cases[] = {{"noheader", entities}, {"unmeasured", unmeasured + entities}};
  for (const Case &c : cases) {
    const std::string dxf = folder + "/" + c.name + ".dxf";
    cvtest::WriteWhole(dxf, c.text);
    cv::ClearErrors();
    ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Warnings Off")) << c.name << ": " << ictest::FirstErrorText();
    const std::string t = c.name;
    ASSERT_EQ(1, ictest::RunText("Set CoordSys Table " + t));
    ASSERT_EQ(1, ictest::RunText("Select * From " + t + " Where Obj Into drawn"));
    EXPECT_EQ(ictest::EvalValue("TableInfo(drawn, 8)"), "2") << c.name;
    ASSERT_EQ(1, ictest::RunText("Fetch Rec 1 From " + t));
    const double want[4] = {500000, 4000000, 500100, 4000100};
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(std::stod(ictest::EvalValue("ObjectGeography(" + t + ".obj, " + std::to_string(k + 1) + ")")),
                  want[k], 0.01) << c.name << " " << k;
    ASSERT_EQ(1, ictest::RunText("Fetch Rec 2 From " + t));
    EXPECT_NEAR(std::stod(ictest::EvalValue("CentroidX(" + t + ".obj)")), 500050, 0.01) << c.name;
    EXPECT_NEAR(std::stod(ictest::EvalValue("ObjectGeography(" + t + ".obj, 4)")), 4000075, 0.05) << c.name;
    ASSERT_EQ(1, ictest::RunText("Close Table drawn"));
  }
}

// Clauses the statement refuses before it reads anything.
TEST_F(DxfImport, RefusedClauses) {
  const std::string folder = cvtest::FreshFolder("dxf-clauses");
  const std::string dxf = DxfImportCopy(DxfImportDataPath("gdal_written.dxf"), folder, "c.dxf");
  cv::ClearErrors();
  EXPECT_EQ(0, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Store"));
  EXPECT_TRUE(cv::HasError(719));
  cv::ClearErrors();
  EXPECT_EQ(0, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Read Text As Decimal"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/c.TAB"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/c.tab"));
}

// An object too large for the table's first version (a polyline of 40,000 nodes) raises
// the new table's version: the row keeps its whole object, read back after the table is
// opened again.
TEST_F(DxfImport, AnObjectNeedingANewerTableVersionKeepsItsRow) {
  const std::string folder = cvtest::FreshFolder("dxf-version");
  constexpr int kNodes = 40000;
  std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$EXTMIN\n 10\n0\n 20\n0\n  9\n$EXTMAX\n 10\n" + std::to_string(kNodes) +
                     "\n 20\n1000\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n  8\n0\n 90\n" +
                     std::to_string(kNodes) + "\n 70\n0\n";
  for (int k = 0; k < kNodes; ++k)
    text += " 10\n" + std::to_string(k) + "\n 20\n" + std::to_string((k * 7) % 1000) + "\n";
  text += "  0\nPOINT\n  8\n0\n 10\n5\n 20\n5\n  0\nENDSEC\n  0\nEOF\n";
  cvtest::WriteWhole(folder + "/big.dxf", text);
  ASSERT_EQ(1, ictest::RunText("Import \"" + folder + "/big.dxf\" Type \"DXF\" Into \"" + folder + "/big.tab\""))
      << ictest::FirstErrorText();
  ictest::CloseEverything();
  ASSERT_EQ(1, ictest::RunText("Open Table \"" + folder + "/big.tab\" As big")) << ictest::FirstErrorText();
  double grid = 0;
  const std::vector<DxfImportRow> rows = DxfImportRows(cv::FindTable("big"), &grid);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ(cv::kObjPolyline, rows[0].type);
  ASSERT_EQ(1u, rows[0].sections.size());
  EXPECT_EQ(static_cast<std::size_t>(kNodes), rows[0].sections[0].size());
  EXPECT_TRUE(DxfImportSame(rows[0].sections[0].back(), cv::DblPoint{kNodes - 1, ((kNodes - 1) * 7) % 1000}, grid));
  EXPECT_EQ(cv::kObjPoint, rows[1].type);
}

// The listing the import dialogs show: the file's layers under their own names, a drawing
// of one layer included (it was shown as the default layer "0"), the default layer alone
// for a file without a layer table; a damaged class list or layer table is said.
TEST_F(DxfImport, ListingKeepsTheLayersNames) {
  const std::string folder = cvtest::FreshFolder("dxf-listing");
  auto layerTable = [](const std::vector<std::string> &names) {
    std::string t = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n" + std::to_string(names.size()) + "\n";
    for (const std::string &n : names) t += "  0\nLAYER\n  2\n" + n + "\n 70\n0\n 62\n7\n  6\nCONTINUOUS\n";
    return t + "  0\nENDTAB\n  0\nENDSEC\n";
  };
  const std::string header =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$EXTMIN\n 10\n-5\n 20\n2\n  9\n$EXTMAX\n 10\n"
      "15\n 20\n12\n  0\nENDSEC\n";
  const std::string entities = "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
  struct Case {
    const char *name;
    std::string text;
    std::vector<std::string> layers;
    unsigned message;  // 0: listed
  };
  const Case cases[] = {
      {"one", header + layerTable({"WALLS"}) + entities, {"WALLS"}, 0},
      {"three", header + layerTable({"doors", "0", "Walls"}) + entities, {"0", "doors", "Walls"}, 0},
      {"none", header + entities, {"0"}, 0},
      {"badtable", header + "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\nxyz\n", {}, cv::kMsgDxfBadTables},
      {"badclasses", header + "  0\nSECTION\n  2\nCLASSES\n  0\nCLASS\nnot a code\n", {}, cv::kMsgDxfCodeLine},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name + ".dxf";
    cvtest::WriteWhole(path, c.text);
    cv::ClearErrors();
    cv::DxfFileListing listing;
    const int ok = cv::ListDxfFile(path.c_str(), &listing);
    if (c.message) {
      EXPECT_EQ(0, ok);
      EXPECT_TRUE(cv::HasError(c.message)) << ictest::FirstErrorText();
      continue;
    }
    ASSERT_EQ(1, ok) << ictest::FirstErrorText();
    EXPECT_EQ(c.layers, listing.layers);
    EXPECT_EQ(12, listing.version);
    EXPECT_EQ(-5, listing.extents[0]);
    EXPECT_EQ(12, listing.extents[3]);
  }
  // The one-layer drawing imports with its layer chosen by name.
  cv::ClearErrors();
  ASSERT_EQ(1, ictest::RunText("Import \"" + folder + "/one.dxf\" Type \"DXF\" Layer \"WALLS\""))
      << ictest::FirstErrorText();
}

}  // namespace

namespace {

// The colour an imported object shows: the pen's for lines, the brush's for a filled
// area, the symbol's for a point, the font's for a text.
std::uint32_t DxfImportShownColour(const cv::ObjectRecord *o) {
  switch (o->type) {
    case cv::kObjPoint: return o->u.point.symbol.color;
    case cv::kObjText: return o->u.text.font.foreColor;
    case cv::kObjRegion: return o->brush.pattern >= 2 ? o->brush.foreColor : o->pen.color;
    default: return o->pen.color;
  }
}

}  // namespace

// True colours (group 420) were passed over, every entity drawn in its colour number's
// colour. The true colour wins over the number, on either side of it; a layer's true
// colour colours its by-layer entities, an insert's its block's by-block ones; pens,
// brushes, symbols and fonts take it as GDAL reads it (data/dxf/true_colours.gdal.txt,
// scripts/make_dxf_true_colour_reference.py).
TEST_F(DxfImport, TrueColoursWinOverColourNumbersAsGdalReadsThem) {
  const std::string folder = cvtest::FreshFolder("dxf-truecolour");
  const std::string dxf = DxfImportCopy(DxfImportDataPath("true_colours.dxf"), folder, "true_colours.dxf");
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Into \"" + folder + "/tc\""))
      << ictest::FirstErrorText();
  std::vector<std::uint32_t> want;
  std::ifstream in(DxfImportDataPath("true_colours.gdal.txt"));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t hash = line.find("|#");
    if (hash != std::string::npos) want.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(hash + 2), nullptr, 16)));
  }
  ASSERT_EQ(9u, want.size());
  cv::TableRecord *t = cv::FindTable("tc");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(cv::GetTableRowCount(t), static_cast<std::int32_t>(want.size()));
  cv::RowCursor c;
  ASSERT_TRUE(cv::RowCursorOpen(&c, t));
  for (std::int32_t r = 1; r <= cv::GetTableRowCount(t); ++r) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::NewObject(&h, &o, cv::kObjPoint, 0);
    ASSERT_EQ(1, cv::RowCursorReadRow(&c, static_cast<std::uint32_t>(cv::RowNumberToRowId(t, r)), 1, o)) << r;
    EXPECT_EQ(DxfImportShownColour(o), want[static_cast<std::size_t>(r - 1)]) << "row " << r << ", type " << o->type;
    cv::FreeObject(&h);
  }
  cv::RowCursorClose(&c);
}
