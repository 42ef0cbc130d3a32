// Where the entities of inserted blocks land: a drawing ezdxf made (data/dxf/ezdxf_inserts.dxf)
// of blocks inserted turned, scaled alike and unlike, mirrored in x or in y, and nested,
// with lines, points, circles, arcs, ellipses, polylines, solids, 3D faces, hatches,
// justified, aligned and fitted TEXT and MTEXT in them. ezdxf's placement of every entity
// (data/dxf/ezdxf_inserts.ezdxf.csv, scripts/make_dxf_insert_reference.py) is the
// reference: each row's object has the extents ezdxf gives the placed entity, and each
// text the box and angle ezdxf gives it (a mirrored text read forwards along its box).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "interchange_support.h"
#include "objects/object_record.h"
#include "objects/text_box_rotation.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/structure/table_structure.h"
#include "test_support.h"

namespace {

namespace dxf_insert_placement_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/dxf/";

struct Expected {
  bool text = false;
  std::string name;  // the entity kind, or the text
  double degrees = 0;
  cv::DblRect extents{};
  std::array<cv::DblPoint, 4> corners{};
};

std::vector<Expected> Reference() {
  std::vector<Expected> out;
  std::ifstream in(kData + "ezdxf_inserts.ezdxf.csv");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream s(line);
    std::string field;
    while (std::getline(s, field, ',')) f.push_back(field);
    Expected e;
    e.text = f.at(0) == "T";
    e.name = f.at(1);
    if (e.text) {
      EXPECT_EQ(f.size(), 11u) << line;
      if (f.size() != 11) continue;
      e.degrees = std::stod(f[2]);
      for (int k = 0; k < 4; ++k) e.corners[k] = {std::stod(f[3 + 2 * k]), std::stod(f[4 + 2 * k])};
    } else {
      EXPECT_EQ(f.size(), 6u) << line;
      if (f.size() != 6) continue;
      e.extents = {std::stod(f[2]), std::stod(f[3]), std::stod(f[4]), std::stod(f[5])};
    }
    out.push_back(e);
  }
  return out;
}

struct Row {
  int type = 0;
  std::string text;
  double degrees = 0;
  cv::DblRect bounds{};
  std::array<cv::DblPoint, 4> corners{};
};

std::vector<Row> ImportedRows(const std::string &alias, double *grid) {
  std::vector<Row> out;
  cv::TableRecord *t = cv::FindTable(alias.c_str());
  cv::CoordSys cs{};
  if (!t || !cv::GetTableCoordSys(t, &cs)) return out;
  *grid = 1 / std::min(std::fabs(cs.scaleX), std::fabs(cs.scaleY));
  cv::RowCursor c;
  if (!cv::RowCursorOpen(&c, t)) return out;
  const std::int32_t rows = cv::GetTableRowCount(t);
  for (std::int32_t r = 1; r <= rows; ++r) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::NewObject(&h, &o, cv::kObjPoint, 0);
    Row row;
    if (cv::RowCursorReadRow(&c, static_cast<std::uint32_t>(cv::RowNumberToRowId(t, r)), 1, o) == 1) {
      row.type = o->type;
      const cv::IntPoint m[2] = {{o->mbr.x1, o->mbr.y1}, {o->mbr.x2, o->mbr.y2}};
      cv::DblPoint d[2];
      cv::IntPointsToCoords(m, d, &cs, 2);
      row.bounds = {std::min(d[0].x, d[1].x), std::min(d[0].y, d[1].y), std::max(d[0].x, d[1].x),
                    std::max(d[0].y, d[1].y)};
      if (o->type == cv::kObjText) {
        char buffer[1024] = "";
        cv::GetObjectAttr(o, cv::kAttrTextString, buffer);
        row.text = buffer;
        row.degrees = o->u.text.angle / 10.0;
        const cv::IntRect &b = o->u.text.textBox;
        const cv::IntPoint p[3] = {{b.x1, b.y1}, {b.x2, b.y2}, {b.x1, b.y1 + o->u.text.textHeight}};
        cv::DblPoint q[3];
        cv::IntPointsToCoords(p, q, &cs, 3);
        const cv::DblRect box{std::min(q[0].x, q[1].x), std::min(q[0].y, q[1].y), std::max(q[0].x, q[1].x),
                              std::max(q[0].y, q[1].y)};
        const double height = std::fabs(q[2].y - q[0].y);
        cv::DblPoint ll{};
        double width = 0;
        cv::UnrotatedTextFrame(box, height, row.degrees, &ll, &width);
        const double a = row.degrees * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
        row.corners = {ll, cv::DblPoint{ll.x + width * ca, ll.y + width * sa},
                       cv::DblPoint{ll.x + width * ca - height * sa, ll.y + width * sa + height * ca},
                       cv::DblPoint{ll.x - height * sa, ll.y + height * ca}};
      }
    }
    out.push_back(row);
    cv::FreeObject(&h);
  }
  cv::RowCursorClose(&c);
  return out;
}

double Turn(double a, double b) {
  const double d = std::fmod(std::fmod(a - b, 360.0) + 360.0, 360.0);
  return std::min(d, 360 - d);
}

// The farthest corner of one box from the nearest corner of the other, both ways.
double CornerGap(const std::array<cv::DblPoint, 4> &a, const std::array<cv::DblPoint, 4> &b) {
  double worst = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const auto &from = pass ? b : a;
    const auto &to = pass ? a : b;
    for (const cv::DblPoint &p : from) {
      double best = 1e300;
      for (const cv::DblPoint &q : to) best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
      worst = std::max(worst, best);
    }
  }
  return worst;
}

class DxfInsertPlacement : public ::testing::Test {
 protected:
  void TearDown() override {
    ictest::RunText("Set CoordSys Earth Projection 1, 104");
    ictest::CloseEverything();
  }
};

TEST_F(DxfInsertPlacement, EveryEntityOfAnInsertLandsWhereEzdxfPlacesIt) {
  const std::vector<Expected> want = Reference();
  ASSERT_EQ(want.size(), 216u);
  const std::string folder = cvtest::FreshFolder("dxf-insert-placement");
  const std::string dxf = folder + "/ezdxf_inserts.dxf";
  std::filesystem::copy_file(kData + "ezdxf_inserts.dxf", dxf, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Into \"" + folder + "/inserts\""))
      << ictest::FirstErrorText();
  double grid = 0;
  const std::vector<Row> got = ImportedRows("inserts", &grid);
  ASSERT_EQ(got.size(), want.size());
  ASSERT_GT(grid, 0);
  ASSERT_LT(grid, 1e-5);
  // Curves drawn as polylines keep to the drawing's arc tolerance (a hundredth per cent of
  // its 200 by 200 extents); everything else to the table's grid.
  const double exact = 1e-4, drawn = 0.04;
  for (std::size_t k = 0; k < want.size(); ++k) {
    const Expected &e = want[k];
    const Row &r = got[k];
    SCOPED_TRACE("row " + std::to_string(k + 1) + " " + e.name);
    if (e.text) {
      ASSERT_EQ(r.type, cv::kObjText);
      EXPECT_EQ(r.text, e.name);
      EXPECT_LT(Turn(r.degrees, e.degrees), 0.05 + 1e-9) << r.degrees;
      // ezdxf's font and ours measure an aligned text's height a tenth of a per cent apart.
      const double size = std::hypot(e.corners[2].x - e.corners[0].x, e.corners[2].y - e.corners[0].y);
      EXPECT_LT(CornerGap(r.corners, e.corners), 1e-3 + 1e-4 * size)
          << "corners (" << r.corners[0].x << ", " << r.corners[0].y << ") (" << r.corners[1].x << ", "
          << r.corners[1].y << ") (" << r.corners[2].x << ", " << r.corners[2].y << ") (" << r.corners[3].x << ", "
          << r.corners[3].y << ")";
      continue;
    }
    ASSERT_NE(r.type, cv::kObjText);
    const bool curve = e.name == "ELLIPSE" || r.type == cv::kObjPolyline || r.type == cv::kObjRegion;
    const double tol = curve && e.name != "LINE" && e.name != "LWPOLYLINE" && e.name != "SOLID" &&
                               e.name != "3DFACE" && e.name != "HATCH" ? drawn : exact;
    EXPECT_NEAR(r.bounds.x1, e.extents.x1, tol);
    EXPECT_NEAR(r.bounds.y1, e.extents.y1, tol);
    EXPECT_NEAR(r.bounds.x2, e.extents.x2, tol);
    EXPECT_NEAR(r.bounds.y2, e.extents.y2, tol);
  }
}

// A trace's width gives its line's pen width (over 1 drawing unit 3, over a half 2, else 1),
// and inside an insert the width is the one the insert gives it: scaled, unequally scaled
// across the trace, mirrored, turned and nested (data/dxf/ezdxf_insert_widths.dxf; ezdxf's
// placement of every trace is the reference, data/dxf/ezdxf_insert_widths.ezdxf.csv).
TEST_F(DxfInsertPlacement, ATraceInAnInsertTakesTheWidthTheInsertGivesIt) {
  struct Trace {
    cv::DblPoint a, b;
    double width;
  };
  std::vector<Trace> want;
  {
    std::ifstream in(kData + "ezdxf_insert_widths.ezdxf.csv");
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream s(line);
      std::string field;
      while (std::getline(s, field, ',')) f.push_back(field);
      ASSERT_EQ(f.size(), 6u) << line;
      ASSERT_EQ(f[0], "W") << line;
      want.push_back({{std::stod(f[1]), std::stod(f[2])}, {std::stod(f[3]), std::stod(f[4])}, std::stod(f[5])});
    }
  }
  ASSERT_EQ(want.size(), 22u);
  const std::string folder = cvtest::FreshFolder("dxf-insert-widths");
  const std::string dxf = folder + "/ezdxf_insert_widths.dxf";
  std::filesystem::copy_file(kData + "ezdxf_insert_widths.dxf", dxf, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Into \"" + folder + "/widths\""))
      << ictest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("widths");
  ASSERT_NE(t, nullptr);
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
  ASSERT_EQ(cv::GetTableRowCount(t), static_cast<std::int32_t>(want.size()));
  cv::RowCursor c;
  ASSERT_TRUE(cv::RowCursorOpen(&c, t));
  for (std::size_t k = 0; k < want.size(); ++k) {
    const Trace &e = want[k];
    SCOPED_TRACE("row " + std::to_string(k + 1) + " width " + std::to_string(e.width));
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::NewObject(&h, &o, cv::kObjPoint, 0);
    const auto id = static_cast<std::uint32_t>(cv::RowNumberToRowId(t, static_cast<std::int32_t>(k + 1)));
    EXPECT_EQ(cv::RowCursorReadRow(&c, id, 1, o), 1);
    EXPECT_EQ(o->type, cv::kObjLine);
    if (o->type == cv::kObjLine) {
      const cv::IntPoint m[2] = {{o->u.line.x1, o->u.line.y1}, {o->u.line.x2, o->u.line.y2}};
      cv::DblPoint d[2];
      cv::IntPointsToCoords(m, d, &cs, 2);
      EXPECT_NEAR(d[0].x, e.a.x, 1e-4);
      EXPECT_NEAR(d[0].y, e.a.y, 1e-4);
      EXPECT_NEAR(d[1].x, e.b.x, 1e-4);
      EXPECT_NEAR(d[1].y, e.b.y, 1e-4);
      EXPECT_EQ(o->pen.lineWidth, e.width > 1 ? 3 : e.width > 0.5 ? 2 : 1);
    }
    cv::FreeObject(&h);
  }
  cv::RowCursorClose(&c);
}

}  // namespace dxf_insert_placement_test

}  // namespace

