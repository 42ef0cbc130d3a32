// The DXF export: the files it writes hold what GDAL/OGR read from them when the
// references were made (data/dxf/export_*.gdal.txt, scripts/make_dxf_references.py),
// read back by our own import they give the table's objects and values again, the
// Transform clause maps the coordinates, and refused exports write no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "interchange/dxf/dxf_import.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "foundation/message_ids.h"
#include "full_disk.h"
#include "interchange/dxf/dxf_groups.h"
#include "interchange_support.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/structure/table_structure.h"
#include "test_support.h"

namespace {

struct DxfExportPart {
  std::string kind;  // P, L
  std::vector<cv::DblPoint> points;
};

std::vector<std::pair<int, DxfExportPart>> DxfExportReference(const std::string &name) {
  std::vector<std::pair<int, DxfExportPart>> out;
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/dxf/" + name + ".gdal.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '|')) f.push_back(field);
    if (f.size() < 5) continue;
    DxfExportPart p;
    p.kind = f[2];
    std::stringstream pts(f[4]);
    std::string pair;
    while (std::getline(pts, pair, ';')) {
      std::stringstream xy(pair);
      cv::DblPoint d{};
      xy >> d.x >> d.y;
      p.points.push_back(d);
    }
    out.emplace_back(std::stoi(f[0]), p);
  }
  return out;
}

// The entities of the ENTITIES section as GDAL makes features of them: one per entity
// (VERTEX, SEQEND and ATTRIB belong to the one before); the parts of points, texts,
// lines and polylines (a closed polyline ending at its first vertex), others empty.
std::vector<DxfExportPart> DxfExportEntities(const std::string &path) {
  std::vector<DxfExportPart> out;
  cv::dxf::GroupReader r;
  if (!r.Open(path.c_str())) return out;
  cv::dxf::Group g;
  bool inEntities = false;
  std::string entity;
  int flags = 0;
  DxfExportPart *current = nullptr;
  cv::DblPoint point{}, second{};
  auto finish = [&]() {
    if (!current) return;
    if (entity == "POINT" || entity == "TEXT") current->kind = "P", current->points = {point};
    if (entity == "LINE") current->kind = "L", current->points = {point, second};
    if (entity == "VERTEX") current->points.push_back(point);
    // GDAL closes a closed polyline unless its last vertex is its first already.
    if (entity == "SEQEND" && (flags & 1) && !current->points.empty() &&
        (current->points.back().x != current->points[0].x || current->points.back().y != current->points[0].y))
      current->points.push_back(current->points[0]);
  };
  while (r.Read(&g)) {
    if (g.code == 2 && std::string(g.text) == "ENTITIES") inEntities = true;
    if (!inEntities) continue;
    if (g.code == 0) {
      finish();
      entity = g.text;
      if (entity == "ENDSEC") break;
      point = second = cv::DblPoint{};
      if (entity != "VERTEX" && entity != "SEQEND" && entity != "ATTRIB") {
        out.push_back(DxfExportPart{});
        current = &out.back();
        flags = 0;
        if (entity == "POLYLINE") current->kind = "L";
      }
      continue;
    }
    if (g.code == 10) point.x = g.d;
    if (g.code == 20) point.y = g.d;
    if (g.code == 11) second.x = g.d;
    if (g.code == 21) second.y = g.d;
    if (g.code == 70 && entity == "POLYLINE") flags = static_cast<int>(g.i);
  }
  return out;
}

class DxfExport : public ::testing::Test {
 protected:
  void TearDown() override { ictest::CloseEverything(); }
};

// Every entity GDAL found is there, with the coordinates GDAL read.
TEST_F(DxfExport, FilesHoldWhatGdalRead) {
  const std::string folder = cvtest::FreshFolder("dxf-export-gdal");
  struct Case {
    std::string table;
    int version;
  };
  for (const Case &c : {Case{"shapes/shapes", 12}, Case{"world/countries", 12}, Case{"shapes/shapes", 13}}) {
    const std::string name = c.table.substr(c.table.find('/') + 1) + (c.version == 13 ? "13" : "");
    const std::string tab = cvtest::CopyFixtureTable(c.table, cvtest::FreshFolder("dxf-export-table"));
    const std::string out = folder + "/" + name + ".dxf";
    ASSERT_EQ(1, ictest::RunText("Open Table \"" + tab + "\" As t Export t Into \"" + out + "\" Type \"DXF\" Version " +
                                 std::to_string(c.version)))
        << ictest::FirstErrorText();
    ictest::CloseEverything();
    const std::vector<DxfExportPart> got = DxfExportEntities(out);
    const auto want = DxfExportReference("export_" + name);
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(static_cast<std::size_t>(want.back().first + 1), got.size()) << name;
    for (const auto &w : want) {
      const DxfExportPart &g = got[static_cast<std::size_t>(w.first)];
      if (g.kind.empty()) continue;  // arcs, circles and inserts: GDAL draws them in its own chords
      ASSERT_EQ(w.second.points.size(), g.points.size()) << name << " feature " << w.first;
      for (std::size_t k = 0; k < g.points.size(); ++k) {
        EXPECT_NEAR(w.second.points[k].x, g.points[k].x, 1e-6) << name << " feature " << w.first;
        EXPECT_NEAR(w.second.points[k].y, g.points[k].y, 1e-6) << name << " feature " << w.first;
      }
    }
  }
}

// Export and import again, in text and in binary form, release 12 and 13: the same
// objects (multi-part regions as one block, gathered into one region again), the same
// values through the attributes.
TEST_F(DxfExport, RoundTripThroughOurImport) {
  const std::string tab = cvtest::CopyFixtureTable("world/countries", cvtest::FreshFolder("dxf-export-round"));
  ASSERT_EQ(1, ictest::RunText("Open Table \"" + tab + "\" As c")) << ictest::FirstErrorText();
  for (const std::string form : {"ASCII DecimalPlaces 9", "Binary", "Binary Version 13", "Version 13"}) {
    const std::string folder = cvtest::FreshFolder("dxf-export-round");
    ASSERT_EQ(1, ictest::RunText("Export c Into \"" + folder + "/c.dxf\" Type \"DXF\" Preserve MultiPolygonRgns " +
                                 "Preserve AttributeData " + form))
        << form << ": " << ictest::FirstErrorText();
    ASSERT_EQ(1, ictest::RunText("Import \"" + folder + "/c.dxf\" Type \"DXF\" Into \"" + folder +
                                 "/back\" Preserve AttributeData Preserve Blocks As MultiPolygonRgns"))
        << form << ": " << ictest::FirstErrorText();
    cv::TableRecord *c = cv::FindTable("c");
    cv::TableRecord *back = cv::FindTable("back");
    ASSERT_TRUE(c && back);
    const std::int32_t rows = cv::GetTableRowCount(c);
    ASSERT_EQ(rows, cv::GetTableRowCount(back)) << form;
    for (std::int32_t r = 1; r <= rows; ++r) {
      const ictest::RowObject a = ictest::ReadRowObject(c, cv::RowNumberToRowId(c, r));
      const ictest::RowObject b = ictest::ReadRowObject(back, cv::RowNumberToRowId(back, r));
      ASSERT_EQ(a.type, b.type) << form << " " << r;
      EXPECT_TRUE(ictest::SameRings(b.rings, a.rings, 1e-5)) << form << " " << r;
    }
    // The first column's values came back as attributes.
    EXPECT_EQ(ictest::TableValues("c", {"Country"}), ictest::TableValues("back", {"Country"})) << form;
    ASSERT_EQ(1, ictest::RunText("Close Table back"));
  }
}

// Release 13: every entity carries the subclass markers of its kind, and each group
// stands in the part its marker opens (an attribute's tag after AcDbAttribute, an arc's
// angles after AcDbArc), as readers that go by the markers look for them. Release 12
// writes no marker.
TEST_F(DxfExport, Release13EntitiesCarryTheirSubclassMarkers) {
  const std::string folder = cvtest::FreshFolder("dxf-export-markers");
  const std::string tab = cvtest::CopyFixtureTable("shapes/shapes", cvtest::FreshFolder("dxf-export-table"));
  ASSERT_EQ(1, ictest::RunText("Open Table \"" + tab + "\" As t"));
  for (const char *form : {"", " Preserve MultiPolygonRgns"}) {
    ASSERT_EQ(1, ictest::RunText("Export t Into \"" + folder + "/m13.dxf\" Type \"DXF\" Version 13 Overwrite "
                                 "Preserve AttributeData" + std::string(form)))
        << ictest::FirstErrorText();
    ASSERT_EQ(1, ictest::RunText("Export t Into \"" + folder + "/m12.dxf\" Type \"DXF\" Overwrite "
                                 "Preserve AttributeData" + std::string(form)))
        << ictest::FirstErrorText();
    struct Kind {
      const char *entity;
      std::vector<std::string> markers;
      int code;            // a group of the entity's own part ...
      const char *marker;  // ... that stands after this marker
    };
    const Kind kinds[] = {
        {"POINT", {"AcDbEntity", "AcDbPoint"}, 10, "AcDbPoint"},
        {"LINE", {"AcDbEntity", "AcDbLine"}, 11, "AcDbLine"},
        {"ARC", {"AcDbEntity", "AcDbCircle", "AcDbArc"}, 50, "AcDbArc"},
        {"CIRCLE", {"AcDbEntity", "AcDbCircle"}, 40, "AcDbCircle"},
        {"TEXT", {"AcDbEntity", "AcDbText", "AcDbText"}, 1, "AcDbText"},
        {"POLYLINE", {"AcDbEntity", "AcDb2dPolyline"}, 66, "AcDb2dPolyline"},
        {"VERTEX", {"AcDbEntity", "AcDbVertex", "AcDb2dVertex"}, 10, "AcDb2dVertex"},
        {"SEQEND", {"AcDbEntity"}, 8, "AcDbEntity"},
        {"INSERT", {"AcDbEntity", "AcDbBlockReference"}, 2, "AcDbBlockReference"},
        {"BLOCK", {"AcDbEntity", "AcDbBlockBegin"}, 2, "AcDbBlockBegin"},
        {"ENDBLK", {"AcDbEntity", "AcDbBlockEnd"}, 8, "AcDbEntity"},
        {"ATTDEF", {"AcDbEntity", "AcDbText", "AcDbAttributeDefinition"}, 2, "AcDbAttributeDefinition"},
        {"ATTRIB", {"AcDbEntity", "AcDbText", "AcDbAttribute"}, 2, "AcDbAttribute"},
    };
    struct Seen {
      std::string entity;
      std::vector<std::string> markers;
      std::vector<int> codes;  // each group's code, with the number of markers before it
      std::vector<std::size_t> after;
    };
    auto read = [](const std::string &path, bool *anyMarker) {
      std::vector<Seen> out;
      cv::dxf::GroupReader r;
      EXPECT_TRUE(r.Open(path.c_str())) << path;
      cv::dxf::Group g;
      std::string section;
      bool sectionName = false;
      while (r.Read(&g)) {
        if (g.code == 100) *anyMarker = true;
        if (g.code == 0) {
          sectionName = std::string(g.text) == "SECTION";
          if (section == "BLOCKS" || section == "ENTITIES") out.push_back(Seen{g.text, {}, {}, {}});
          if (std::string(g.text) == "ENDSEC") section.clear();
          continue;
        }
        if (sectionName && g.code == 2) {
          section = g.text;
          sectionName = false;
          continue;
        }
        if (out.empty() || out.back().entity == "ENDSEC") continue;
        if (g.code == 100) out.back().markers.push_back(g.text);
        out.back().codes.push_back(g.code);
        out.back().after.push_back(out.back().markers.size());
      }
      return out;
    };
    bool marked12 = false, marked13 = false;
    const std::vector<Seen> seen = read(folder + "/m13.dxf", &marked13);
    read(folder + "/m12.dxf", &marked12);
    EXPECT_FALSE(marked12) << "a release 12 file holds no subclass marker";
    ASSERT_TRUE(marked13);
    std::set<std::string> found;
    for (const Seen &e : seen) {
      if (e.entity == "ENDSEC" || e.entity == "EOF") continue;
      const Kind *kind = nullptr;
      for (const Kind &k : kinds)
        if (e.entity == k.entity) kind = &k;
      ASSERT_NE(kind, nullptr) << e.entity << form;
      found.insert(e.entity);
      EXPECT_EQ(e.markers, kind->markers) << e.entity << form;
      // Where the marker stands among the markers (the first of equal names).
      std::size_t need = 0;
      for (std::size_t m = 0; m < kind->markers.size() && !need; ++m)
        if (kind->markers[m] == kind->marker) need = m + 1;
      bool placed = false;
      for (std::size_t c = 0; c < e.codes.size(); ++c)
        if (e.codes[c] == kind->code) placed = e.after[c] >= need;
      EXPECT_TRUE(placed) << e.entity << " group " << kind->code << " before " << kind->marker << form;
    }
    for (const char *k : {"POINT", "LINE", "TEXT", "POLYLINE", "VERTEX", "INSERT", "BLOCK", "ATTDEF", "ATTRIB"})
      EXPECT_TRUE(found.count(k)) << k << form;
  }
}

// The Transform clause maps the table's coordinates onto the drawing's.
TEST_F(DxfExport, TransformMapsPoints) {
  const std::string folder = cvtest::FreshFolder("dxf-export-transform");
  ASSERT_EQ(1, ictest::RunText("Create Table p (n Integer) File \"" + folder +
                               "/p.tab\" Create Map For p CoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000) "
                               "Set CoordSys Table p Insert Into p (n, Obj) Values (1, CreatePoint(5, 5)) Commit Table p "
                               "Set CoordSys Earth Projection 1, 104"))
      << ictest::FirstErrorText();
  ASSERT_EQ(1, ictest::RunText("Export p Into \"" + folder +
                               "/p.dxf\" Type \"DXF\" Transform (0, 0) (10, 10) (100, 100) (200, 200)"))
      << ictest::FirstErrorText();
  const std::vector<DxfExportPart> got = DxfExportEntities(folder + "/p.dxf");
  ASSERT_EQ(1u, got.size());
  ASSERT_EQ(1u, got[0].points.size());
  EXPECT_NEAR(150, got[0].points[0].x, 1e-6);
  EXPECT_NEAR(150, got[0].points[0].y, 1e-6);
}

// Release 13: a table's Handle column gives each row's first entity its handle, every
// other entity (the polyline's vertices, its end, the attribute block around it) a new
// one; no two entities share one and the seed is above them all. Read back, the drawing
// gives the objects again.
TEST_F(DxfExport, Release13HandlesAreUnique) {
  const std::string folder = cvtest::FreshFolder("dxf-export-handles");
  const std::string dxf = folder + "/b.dxf";
  std::filesystem::copy_file(cvtest::FixturePath("dxf/borders.dxf"), dxf);
  ASSERT_EQ(1, ictest::RunText("Import \"" + dxf + "\" Type \"DXF\" Into \"" + folder + "/bh\" Store Handles"))
      << ictest::FirstErrorText();
  ASSERT_EQ(1, ictest::RunText("Export bh Into \"" + folder + "/out.dxf\" Type \"DXF\" Version 13 Preserve AttributeData"))
      << ictest::FirstErrorText();
  cv::dxf::GroupReader r;
  ASSERT_TRUE(r.Open((folder + "/out.dxf").c_str()));
  cv::dxf::Group g;
  std::vector<unsigned long> handles;
  unsigned long seed = 0;
  bool seedNext = false;
  while (r.Read(&g)) {
    if (g.code == 9) seedNext = std::string(g.text) == "$HANDSEED";
    else if (g.code == 5 && seedNext) seed = std::strtoul(g.text, nullptr, 16), seedNext = false;
    else if (g.code == 5) handles.push_back(std::strtoul(g.text, nullptr, 16));
  }
  ASSERT_FALSE(handles.empty());
  std::vector<unsigned long> sorted = handles;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end())) << "a handle written twice";
  EXPECT_GT(seed, sorted.back());
  // Every row's own handle is in the file once.
  for (const auto &row : ictest::TableValues("bh", {"Handle"}))
    EXPECT_EQ(1, std::count(handles.begin(), handles.end(), std::strtoul(row[0].c_str(), nullptr, 16))) << row[0];
  ASSERT_EQ(1, ictest::RunText("Import \"" + folder + "/out.dxf\" Type \"DXF\" Into \"" + folder + "/again\""))
      << ictest::FirstErrorText();
  cv::TableRecord *a = cv::FindTable("bh"), *b = cv::FindTable("again");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(cv::GetTableRowCount(a), cv::GetTableRowCount(b));
  for (std::int32_t k = 1; k <= cv::GetTableRowCount(a); ++k)
    EXPECT_TRUE(ictest::SameRings(ictest::ReadRowObject(b, k).rings, ictest::ReadRowObject(a, k).rings, 1e-5)) << k;
}

// Refused exports write no file.
TEST_F(DxfExport, RefusedExportsWriteNothing) {
  const std::string folder = cvtest::FreshFolder("dxf-export-refused");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(1, ictest::RunText("Open Table \"" + tab + "\" As pl Create Table nomap (n Integer) File \"" + folder +
                               "/nomap.tab\""));
  struct Case {
    std::string text;
    unsigned message;
  };
  const Case cases[] = {
      {"Export pl Into \"" + folder + "/a.dxf\" Type \"DXF\" ASCII Binary", 1315},
      {"Export nomap Into \"" + folder + "/a.dxf\" Type \"DXF\"", cv::kMsgDxfExportNoObjects},
      {"Export pl Into \"" + folder + "/a.dxf\" Type \"DXF\" Transform (0, 0) (0, 10) (1, 1) (2, 2)",
       cv::kMsgDxfTransformEmpty},
      {"Export pl Into \"" + folder + "/a.csv\" Type \"CSV\" Binary", 1315},
      {"Export pl Into \"" + folder + "/missing/a.dxf\" Type \"DXF\"", cv::kMsgDxfExportWrite},
  };
  for (const Case &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(0, ictest::RunText(c.text)) << c.text;
    EXPECT_TRUE(cv::HasError(c.message)) << c.text << ": " << ictest::FirstErrorText();
  }
  for (const auto &e : std::filesystem::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    EXPECT_TRUE(n.rfind("places.", 0) == 0 || n.rfind("nomap.", 0) == 0) << n;
  }
}

// A write that fails part way (the disk fills) fails the export with its message and
// leaves no file, neither a cut one under the output's name nor its work file; a file it
// was told to overwrite stays as it was. With room enough the file is the whole drawing.
TEST_F(DxfExport, AFullDiskFailsTheExportAndLeavesNoCutFile) {
  const std::string roomy = cvtest::FreshFolder("dxf-export-roomy");
  ASSERT_EQ(1, ictest::RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As c"))
      << ictest::FirstErrorText();
  ASSERT_EQ(1, ictest::RunText("Export c Into \"" + roomy + "/c.dxf\" Type \"DXF\"")) << ictest::FirstErrorText();
  const std::string whole = cvtest::ReadWhole(roomy + "/c.dxf");
  ASSERT_GT(whole.size(), 64u * 4096);
  int failures = 0;
  for (bool overwrite : {false, true}) {
    for (std::size_t pages : {0, 1, 4, 16, 64}) {
      SCOPED_TRACE(std::string(overwrite ? "over an old file, " : "") + std::to_string(pages) + " pages of room");
      cvtest::FullDisk disk("full-dxf", whole.size() + (1 << 20));
      if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
      const std::string target = disk.path() + "/c.dxf";
      if (overwrite) cvtest::WriteWhole(target, "the user's old drawing\n");
      disk.Fill(pages * 4096);
      cv::ClearErrors();
      const int ok = ictest::RunText("Export c Into \"" + target + "\" Type \"DXF\" Overwrite");
      const bool told = cv::HasError(cv::kMsgDxfExportWrite);
      disk.Empty();
      std::vector<std::string> names;
      for (const auto &e : std::filesystem::directory_iterator(disk.path()))
        if (e.path().filename() != ".filler") names.push_back(e.path().filename().string());
      if (ok) {
        EXPECT_EQ(whole, cvtest::ReadWhole(target));
        EXPECT_EQ(std::vector<std::string>{"c.dxf"}, names);
        continue;
      }
      ++failures;
      EXPECT_TRUE(told) << ictest::FirstErrorText();
      if (overwrite) {
        EXPECT_EQ("the user's old drawing\n", cvtest::ReadWhole(target));
        EXPECT_EQ(std::vector<std::string>{"c.dxf"}, names);
      } else {
        EXPECT_TRUE(names.empty()) << names.front();
      }
    }
  }
  EXPECT_GT(failures, 0) << "the export never met the full disk";
}

// The normalisation brings a polyline's longest section's record to the front without
// moving its nodes: the exported parts follow the nodes, the order the user made them in,
// saved or not; a region's rings keep theirs.
TEST_F(DxfExport, PolylinePartsKeepTheOrderTheyWereMadeIn) {
  const std::string folder = cvtest::FreshFolder("dxf-export-sections");
  ASSERT_EQ(1, ictest::RunText("Dim o As Object\nCreate Table s (name Char (10)) File \"" + folder +
                               "/s.tab\"\nCreate Map For s CoordSys Earth Projection 1, 104\n"
                               "Create Pline Into Variable o Multiple 2 2 (5, 5) (6, 6) 3 (7, 7) (8, 8) (9, 7)\n"
                               "Insert Into s (name, obj) Values (\"pline\", o)"))
      << ictest::FirstErrorText();
  for (const char *when : {"unsaved", "saved"}) {
    if (std::string(when) == "saved") {
      ASSERT_EQ(1, ictest::RunText("Commit Table s")) << ictest::FirstErrorText();
    }
    const std::string out = folder + "/" + when + ".dxf";
    ASSERT_EQ(1, ictest::RunText("Export s Into \"" + out + "\" Type \"DXF\"")) << ictest::FirstErrorText();
    const std::vector<DxfExportPart> got = DxfExportEntities(out);
    std::vector<std::size_t> sizes;
    for (const DxfExportPart &p : got) sizes.push_back(p.points.size());
    ASSERT_EQ(sizes, (std::vector<std::size_t>{2, 3})) << when;
    EXPECT_EQ(got[0].points[0].x, 5) << when;
    EXPECT_EQ(got[1].points[2].x, 9) << when;
  }
}

}  // namespace
