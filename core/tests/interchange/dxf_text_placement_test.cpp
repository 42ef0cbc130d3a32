// Where DXF texts land: a drawing ezdxf made (data/dxf/ezdxf_texts.dxf) of TEXT entities
// at six angles with several justifications, heights and width factors, and of MTEXT
// entities at the same angles with several attachment points, turned by group 50 or by a
// direction vector. ezdxf's placement of each text (data/dxf/ezdxf_texts.ezdxf.csv,
// scripts/make_dxf_text_reference.py) is the reference: the import gives each text the
// box whose corners ezdxf lays out and the angle ezdxf reads; the export writes each one
// back as a TEXT whose baseline starts where the original's did (as ezdxf read our export
// when the reference was made, data/dxf/ezdxf_texts.export.ezdxf.csv); importing the
// export again gives the same boxes. Texts made by Create Text, justified left, centre or
// right, come back where they were; lines spaced wider keep their height and stand apart.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "interchange/dxf/dxf_groups.h"
#include "interchange_support.h"
#include "objects/object_record.h"
#include "objects/text_box_rotation.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/structure/table_structure.h"
#include "test_support.h"

namespace {

namespace dxf_text_placement_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/dxf/";

// A text as ezdxf laid it out.
struct Placed {
  std::string kind, text;
  double rotation = 0, height = 0;
  cv::DblPoint anchor{}, baseline{};
  std::array<cv::DblPoint, 4> corners{};  // bottom left, bottom right, top right, top left
};

std::vector<std::string> SplitComma(const std::string &line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) out.push_back(field);
  return out;
}

std::vector<Placed> Reference() {
  std::vector<Placed> out;
  std::ifstream in(kData + "ezdxf_texts.ezdxf.csv");
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = SplitComma(line);
    if (f.size() != 16) continue;
    Placed p;
    p.kind = f[0];
    p.text = f[1];
    std::vector<double> v;
    for (std::size_t k = 2; k < f.size(); ++k) v.push_back(std::stod(f[k]));
    p.rotation = v[0], p.height = v[1];
    p.anchor = {v[2], v[3]}, p.baseline = {v[4], v[5]};
    for (int k = 0; k < 4; ++k) p.corners[k] = {v[6 + 2 * k], v[7 + 2 * k]};
    out.push_back(p);
  }
  return out;
}

// A text object as its table holds it, in the table's coordinates: the corners of its
// turned box (rebuilt from the box's bounds, the height and the angle), its angle in
// degrees and its bounds.
struct Imported {
  std::string text;
  double degrees = 0;
  cv::DblRect bounds{};
  std::array<cv::DblPoint, 4> corners{};
};

std::map<std::string, Imported> ImportedTexts(const std::string &alias, double *grid) {
  std::map<std::string, Imported> out;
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
    if (cv::RowCursorReadRow(&c, static_cast<std::uint32_t>(cv::RowNumberToRowId(t, r)), 1, o) == 1 &&
        o->type == cv::kObjText) {
      Imported m;
      char buffer[1024] = "";
      cv::GetObjectAttr(o, cv::kAttrTextString, buffer);
      m.text = buffer;
      m.degrees = o->u.text.angle / 10.0;
      const cv::IntRect &b = o->u.text.textBox;
      const cv::IntPoint p[3] = {{b.x1, b.y1}, {b.x2, b.y2}, {b.x1, b.y1 + o->u.text.textHeight}};
      cv::DblPoint d[3];
      cv::IntPointsToCoords(p, d, &cs, 3);
      m.bounds = {std::min(d[0].x, d[1].x), std::min(d[0].y, d[1].y), std::max(d[0].x, d[1].x), std::max(d[0].y, d[1].y)};
      const double height = std::fabs(d[2].y - d[0].y);
      cv::DblPoint ll{};
      double width = 0;
      cv::UnrotatedTextFrame(m.bounds, height, m.degrees, &ll, &width);
      const double a = m.degrees * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
      m.corners = {ll, cv::DblPoint{ll.x + width * ca, ll.y + width * sa},
                   cv::DblPoint{ll.x + width * ca - height * sa, ll.y + width * sa + height * ca},
                   cv::DblPoint{ll.x - height * sa, ll.y + height * ca}};
      // What a user reads of the object: its bounds are the box's.
      EXPECT_EQ(o->mbr.x1, b.x1);
      EXPECT_EQ(o->mbr.y2, b.y2);
      out[m.text] = m;
    }
    cv::FreeObject(&h);
  }
  cv::RowCursorClose(&c);
  return out;
}

// The TEXT entities of a drawing: text -> (insertion, height, rotation).
struct Written {
  cv::DblPoint at{};
  double height = 0, rotation = 0;
  int justification = 0;
};

std::map<std::string, Written> WrittenTexts(const std::string &path) {
  std::map<std::string, Written> out;
  cv::dxf::GroupReader r;
  EXPECT_TRUE(r.Open(path.c_str())) << path;
  cv::dxf::Group g;
  bool inText = false;
  std::string text;
  Written w;
  while (r.Read(&g)) {
    if (g.code == 0) {
      if (inText) out[text] = w;
      inText = std::string(g.text) == "TEXT";
      text.clear();
      w = Written{};
    } else if (inText) {
      if (g.code == 1) text = g.text;
      if (g.code == 10) w.at.x = g.d;
      if (g.code == 20) w.at.y = g.d;
      if (g.code == 40) w.height = g.d;
      if (g.code == 50) w.rotation = g.d;
      if (g.code == 72 || g.code == 73) w.justification = static_cast<int>(g.i);
    }
  }
  return out;
}

double Turn(double a, double b) {
  const double d = std::fmod(std::fmod(a - b, 360.0) + 360.0, 360.0);
  return std::min(d, 360 - d);
}

double Distance(const cv::DblPoint &a, const cv::DblPoint &b) { return std::hypot(a.x - b.x, a.y - b.y); }

class DxfTextPlacement : public ::testing::Test {
 protected:
  void TearDown() override {
    ictest::RunText("Set CoordSys Earth Projection 1, 104");
    ictest::CloseEverything();
  }
};

TEST_F(DxfTextPlacement, TextsLandWhereEzdxfPlacesThemAndComeBackThere) {
  const std::vector<Placed> want = Reference();
  ASSERT_EQ(want.size(), 78u);
  const std::string folder = cvtest::FreshFolder("dxf-text-placement");
  const std::string dxf = folder + "/ezdxf_texts.dxf";
  std::filesystem::copy_file(kData + "ezdxf_texts.dxf", dxf, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Into \"" + folder + "/texts\""))
      << ictest::FirstErrorText();
  double grid = 0;
  const std::map<std::string, Imported> got = ImportedTexts("texts", &grid);
  ASSERT_EQ(got.size(), want.size());
  ASSERT_GT(grid, 0);
  const double tol = 1e-4;
  ASSERT_LT(grid, tol / 10);
  for (const Placed &p : want) {
    SCOPED_TRACE(p.kind + " " + p.text);
    ASSERT_TRUE(got.count(p.text));
    const Imported &m = got.at(p.text);
    EXPECT_LT(Turn(m.degrees, p.rotation), 1e-9) << m.degrees;
    for (int k = 0; k < 4; ++k)
      EXPECT_LT(Distance(m.corners[k], p.corners[k]), tol)
          << "corner " << k << " at (" << m.corners[k].x << ", " << m.corners[k].y << "), ezdxf (" << p.corners[k].x
          << ", " << p.corners[k].y << ")";
  }

  // The export: each text a TEXT on the original's baseline, at its height and angle.
  ASSERT_EQ(1, ictest::RunText("Export texts Into \"" + folder + "/back.dxf\" Type \"DXF\""))
      << ictest::FirstErrorText();
  const std::map<std::string, Written> written = WrittenTexts(folder + "/back.dxf");
  ASSERT_EQ(written.size(), want.size());
  std::map<std::string, std::vector<double>> ezdxfRead;
  {
    std::ifstream in(kData + "ezdxf_texts.export.ezdxf.csv");
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> f = SplitComma(line);
      if (f.size() != 5) continue;
      ezdxfRead[f[0]] = {std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), std::stod(f[4])};
    }
  }
  ASSERT_EQ(ezdxfRead.size(), want.size());
  for (const Placed &p : want) {
    SCOPED_TRACE(p.kind + " " + p.text);
    ASSERT_TRUE(written.count(p.text));
    const Written &w = written.at(p.text);
    EXPECT_LT(Distance(w.at, p.baseline), tol) << "written at (" << w.at.x << ", " << w.at.y << ")";
    EXPECT_NEAR(w.height, p.height, tol);
    EXPECT_LT(Turn(w.rotation, p.rotation), 1e-6);
    EXPECT_EQ(w.justification, 0);
    // ezdxf read the same from our export when the reference was made.
    const std::vector<double> &e = ezdxfRead.at(p.text);
    EXPECT_LT(Turn(e[0], p.rotation), 1e-6);
    EXPECT_NEAR(e[1], p.height, tol);
    EXPECT_LT(Distance(cv::DblPoint{e[2], e[3]}, p.baseline), tol);
  }

  // Imported again, every text has the box it had.
  ASSERT_EQ(1, ictest::RunText("Import \"" + folder + "/back.dxf\" Type \"DXF\" Into \"" + folder + "/again\""))
      << ictest::FirstErrorText();
  const std::map<std::string, Imported> again = ImportedTexts("again", &grid);
  ASSERT_EQ(again.size(), want.size());
  for (const auto &[text, m] : got) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(again.count(text));
    const Imported &n = again.at(text);
    EXPECT_LT(Turn(n.degrees, m.degrees), 1e-9);
    for (int k = 0; k < 4; ++k) EXPECT_LT(Distance(n.corners[k], m.corners[k]), tol) << "corner " << k;
  }
}

// Texts made in a table, justified three ways and turned, whose rectangles are as wide as
// the import reckons their strings: exported and imported again, each has its rectangle.
TEST_F(DxfTextPlacement, CreatedTextsComeBackInTheirRectangles) {
  const std::string folder = cvtest::FreshFolder("dxf-text-created");
  for (const std::string &statement :
       {"Create Table made (n Integer) File \"" + folder + "/made.tab\"",
        std::string("Create Map For made CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)"),
        std::string("Set CoordSys Table made"), std::string("Dim o As Object")})
    ASSERT_EQ(1, ictest::RunText(statement)) << statement << ": " << ictest::FirstErrorText();
  struct Case {
    const char *text;
    const char *justify;
    int degrees;
  };
  // Four characters on a rectangle 2 high: the import's estimate of their width is 4.
  const Case cases[] = {{"left", "Left", 0},    {"cent", "Center", 0},    {"rght", "Right", 0},
                        {"lf30", "Left", 30},   {"ce30", "Center", 30},   {"ri30", "Right", 30},
                        {"l200", "Left", 200},  {"c270", "Center", 270},  {"r315", "Right", -45}};
  int n = 0;
  std::map<std::string, cv::DblPoint> firstPoints;
  for (const Case &c : cases) {
    ++n;
    const double x = 100 + 40 * n, y = 300;
    firstPoints[c.text] = {x, y};
    std::ostringstream s;
    s << "Create Text Into Variable o \"" << c.text << "\" (" << x << ", " << y << ") (" << x + 4
      << ", " << y + 2 << ") Justify " << c.justify << " Angle " << c.degrees;
    ASSERT_EQ(1, ictest::RunText(s.str())) << c.text << ": " << ictest::FirstErrorText();
    ASSERT_EQ(1, ictest::RunText("Insert Into made (n, obj) Values (" + std::to_string(n) + ", o)"))
        << c.text << ": " << ictest::FirstErrorText();
  }
  ASSERT_EQ(1, ictest::RunText("Commit Table made")) << ictest::FirstErrorText();
  double grid = 0;
  const std::map<std::string, Imported> made = ImportedTexts("made", &grid);
  ASSERT_EQ(made.size(), std::size(cases));
  ASSERT_EQ(1, ictest::RunText("Export made Into \"" + folder + "/made.dxf\" Type \"DXF\"")) << ictest::FirstErrorText();
  ASSERT_EQ(1, ictest::RunText("Import \"" + folder + "/made.dxf\" Type \"DXF\" Into \"" + folder + "/back\""))
      << ictest::FirstErrorText();
  const std::map<std::string, Imported> back = ImportedTexts("back", &grid);
  ASSERT_EQ(back.size(), std::size(cases));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const Imported &a = made.at(c.text), &b = back.at(c.text);
    EXPECT_LT(Turn(a.degrees, c.degrees), 1e-9);
    EXPECT_LT(Turn(b.degrees, c.degrees), 1e-9);
    // The rectangle as given: bottom left at the first point, 4 wide, 2 high.
    const double a0 = c.degrees * M_PI / 180;
    EXPECT_LT(Distance(a.corners[0], firstPoints.at(c.text)), 1e-3);
    EXPECT_NEAR(std::hypot(a.corners[1].x - a.corners[0].x, a.corners[1].y - a.corners[0].y), 4, 1e-3);
    EXPECT_NEAR(std::hypot(a.corners[3].x - a.corners[0].x, a.corners[3].y - a.corners[0].y), 2, 1e-3);
    EXPECT_NEAR(std::atan2(a.corners[1].y - a.corners[0].y, a.corners[1].x - a.corners[0].x),
                std::atan2(std::sin(a0), std::cos(a0)), 1e-3);
    for (int k = 0; k < 4; ++k)
      EXPECT_LT(Distance(b.corners[k], a.corners[k]), 1e-3)
          << "corner " << k << " back at (" << b.corners[k].x << ", " << b.corners[k].y << "), was (" << a.corners[k].x
          << ", " << a.corners[k].y << ")";
  }
}

// Two lines on a rectangle 3 high, single, one and a half and double spaced (three line
// heights at double spacing): each exported line keeps the height a line of the rectangle
// has, and the lines stand apart by the spacing, the last on the rectangle's bottom.
TEST_F(DxfTextPlacement, SpacedLinesKeepTheirHeightAndStandApart) {
  const std::string folder = cvtest::FreshFolder("dxf-text-spaced");
  for (const std::string &statement :
       {"Create Table spaced (n Integer) File \"" + folder + "/spaced.tab\"",
        std::string("Create Map For spaced CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)"),
        std::string("Set CoordSys Table spaced"), std::string("Dim o As Object")})
    ASSERT_EQ(1, ictest::RunText(statement)) << statement << ": " << ictest::FirstErrorText();
  struct Case {
    const char *spacing;
    double lineHeights;  // line heights the rectangle holds
    double apart;        // baseline to baseline, in line heights
  } cases[] = {{"1", 2, 0.75}, {"1.5", 2.5, 1.25}, {"2", 3, 1.75}};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const double x = 100 + 40 * static_cast<double>(k);
    std::ostringstream s;
    s << "Create Text Into Variable o \"top" << k << "\" + Chr$(10) + \"low" << k << "\" (" << x << ", 300) (" << x + 8
      << ", 303) Spacing " << cases[k].spacing;
    ASSERT_EQ(1, ictest::RunText(s.str())) << ictest::FirstErrorText();
    ASSERT_EQ(1, ictest::RunText("Insert Into spaced (n, obj) Values (" + std::to_string(k) + ", o)")) << ictest::FirstErrorText();
  }
  ASSERT_EQ(1, ictest::RunText("Commit Table spaced")) << ictest::FirstErrorText();
  const std::string dxf = folder + "/spaced.dxf";
  ASSERT_EQ(1, ictest::RunText("Export spaced Into \"" + dxf + "\" Type \"DXF\"")) << ictest::FirstErrorText();
  // Each TEXT's string, baseline height (group 20) and text height (group 40).
  struct Line {
    double y = 0, height = 0;
  };
  std::map<std::string, Line> lines;
  std::ifstream in(dxf);
  std::string code, value, text;
  bool inText = false;
  Line line;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int c = std::stoi(code);
    if (c == 0) {
      if (inText && !text.empty()) lines[text] = line;
      inText = value == "TEXT";
      text.clear();
      line = Line{};
    } else if (inText && c == 1) {
      text = value;
    } else if (inText && c == 20) {
      line.y = std::stod(value);
    } else if (inText && c == 40) {
      line.height = std::stod(value);
    }
  }
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].spacing);
    const std::string top = "top" + std::to_string(k), low = "low" + std::to_string(k);
    ASSERT_EQ(lines.count(top), 1u);
    ASSERT_EQ(lines.count(low), 1u);
    const double lineHeight = 3 / cases[k].lineHeights;
    EXPECT_NEAR(lines[top].height, 0.75 * lineHeight, 1e-3);
    EXPECT_NEAR(lines[low].height, 0.75 * lineHeight, 1e-3);
    EXPECT_NEAR(lines[low].y, 300 + 0.25 * lineHeight, 1e-3);
    EXPECT_NEAR(lines[top].y - lines[low].y, cases[k].apart * lineHeight, 1e-3);
  }
}

}  // namespace dxf_text_placement_test

}  // namespace
