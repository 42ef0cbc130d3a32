// NADCON and NTv2 grid shifts against PROJ given the same grids (reference table and
// grids made by scripts/make_datum_grid_reference.py), the choice of area and sub-grid at
// their edges, the datum matching, damaged headers, and the hand-over from
// ShiftDatumPoints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "coordsys/datum_grid_loading.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "reference_support.h"
#include "statement_support.h"
#include "foundation/system_services.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

using namespace cv;

const char *const kAreas[kNadconAreaCount] = {"conus", "hawaii", "prvi", "stlrnc", "stgeorge", "stpaul", "alaska"};

std::string GridDir() { return std::string(CV_SOURCE_DIR) + "/core/tests/coordsys/data/grids/"; }

std::vector<std::uint8_t> ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool OsOpen(int handle) {
  const VFileEntry *e = VFileEntryOf(handle);
  return e && (e->descriptor >= 0 || e->stream);
}

double Wrap(double d) {
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

// The seven test areas, from the given folder.
NadconState *LoadAreas(const std::string &dir, int count = kNadconAreaCount) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(dir + kAreas[i] + ".los");
    names.push_back(dir + kAreas[i] + ".las");
  }
  std::vector<const char *> paths;
  for (auto &n : names) paths.push_back(n.c_str());
  NadconState *s = nullptr;
  LoadNadconGridFiles(&s, paths.data(), count);
  return s;
}

class DatumGridTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeNadconGrids(NadconGridsHolder());
    FreeNTv2GridList(NTv2GridListHolder());
    ClearErrors();
  }
};

TEST_F(DatumGridTest, NadconAgreesWithProj) {
  cvtest::CsvTable t = cvtest::ReadReferenceTable("datum_grids.csv");
  ASSERT_GT(t.rows.size(), 100u);
  NadconState *s = LoadAreas(GridDir());
  ASSERT_NE(s, nullptr);
  int compared = 0;
  for (const auto &r : t.rows) {
    if (r[0] != "nadcon") continue;
    const DblPoint in = {std::atof(r[2].c_str()), std::atof(r[3].c_str())};
    DblPoint fwd{}, inv{};
    ASSERT_EQ(NadconForward(s, &in, &fwd), 1) << r[1] << " " << in.x << " " << in.y;
    EXPECT_NEAR(Wrap(fwd.x - std::atof(r[4].c_str())), 0, 1e-9) << r[1];
    EXPECT_NEAR(fwd.y, std::atof(r[5].c_str()), 1e-9) << r[1];
    ASSERT_EQ(NadconReverse(s, &in, &inv), 1) << r[1];
    EXPECT_NEAR(Wrap(inv.x - std::atof(r[6].c_str())), 0, 1e-8) << r[1];
    EXPECT_NEAR(inv.y, std::atof(r[7].c_str()), 1e-8) << r[1];
    // The reverse lands where the forward shift gives the input back.
    DblPoint again{};
    ASSERT_EQ(NadconForward(s, &inv, &again), 1);
    EXPECT_NEAR(again.x, in.x, 1e-9);
    EXPECT_NEAR(again.y, in.y, 1e-9);
    ++compared;
  }
  EXPECT_GE(compared, 100);
  FreeNadconGrids(&s);
  EXPECT_EQ(s, nullptr);
}

TEST_F(DatumGridTest, NadconAreasEdgesAndOpenFiles) {
  // Found as support files in the product data folder.
  SetFolder(kFolderProductData, GridDir().c_str());
  NadconState *s = nullptr;
  ASSERT_EQ(LoadNadconGrids(&s), 1);
  SetFolder(kFolderProductData, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->areaCount, kNadconAreaCount);
  EXPECT_EQ(s->openArea, 0);
  EXPECT_TRUE(OsOpen(s->areas[0].los));
  EXPECT_FALSE(OsOpen(s->areas[1].los));
  const DblPoint conus = {-95.3, 33.7}, hawaii = {-157.9, 21.3};
  DblPoint out{};
  ASSERT_EQ(NadconForward(s, &conus, &out), 1);
  ASSERT_EQ(NadconForward(s, &hawaii, &out), 1);
  EXPECT_EQ(s->openArea, 1);
  EXPECT_FALSE(OsOpen(s->areas[0].los));  // conus closed, hawaii open
  EXPECT_TRUE(OsOpen(s->areas[1].las));
  // A second point of the same cell reads nothing: the cached coefficients serve it.
  const DblPoint cell = {hawaii.x + 0.01, hawaii.y + 0.01};
  const int row = s->cachedRow, column = s->cachedColumn;
  s->k[0] += 3600;  // one degree more of westward shift, visible only if the cache is used
  DblPoint cached{};
  ASSERT_EQ(NadconForward(s, &cell, &cached), 1);
  EXPECT_EQ(s->cachedRow, row);
  EXPECT_EQ(s->cachedColumn, column);
  EXPECT_LT(cached.x, cell.x - 0.99);
  s->cachedArea = -1;
  // Edges: the west and south edges lie outside (the output is untouched); longitude 170
  // east is searched at -190 and keeps its own longitude.
  const NadconArea &c = s->areas[0];
  for (DblPoint edge : {DblPoint{c.west, 33.0}, DblPoint{-95.0, c.south}, DblPoint{c.east, 33.0},
                        DblPoint{NAN, 33.0}, DblPoint{-95.0, NAN}, DblPoint{10.0, 45.0}}) {
    DblPoint untouched = {1234, 5678};
    EXPECT_EQ(NadconForward(s, &edge, &untouched), 0) << edge.x << " " << edge.y;
    EXPECT_EQ(untouched.x, 1234);
  }
  const DblPoint east170 = {170.0, 60.0}, west190 = {-190.0, 60.0};
  DblPoint a{}, b{};
  ASSERT_EQ(NadconForward(s, &east170, &a), 1);
  ASSERT_EQ(NadconForward(s, &west190, &b), 1);
  EXPECT_EQ(s->openArea, 6);
  EXPECT_NEAR(a.x - 170.0, b.x + 190.0, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
  // A reverse whose trial point leaves the area fails and gives the input back.
  const DblPoint nearEdge = {c.east - 1e-7, 33.0};  // the shift is westward: the reverse goes east
  DblPoint back = {0, 0};
  EXPECT_EQ(NadconReverse(s, &nearEdge, &back), 0);
  EXPECT_EQ(back.x, nearEdge.x);
  EXPECT_EQ(back.y, nearEdge.y);
  FreeNadconGrids(&s);
}

TEST_F(DatumGridTest, NadconRegistryValueAndMissingFiles) {
  SetFolder(kFolderProductData, GridDir().c_str());
  PrepareRegistryWrite(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 0, "NADCON", kRegReadNumber);
  WriteRegistryValue();
  EXPECT_EQ(LoadNadconGridsAtStartup(), 0);
  EXPECT_EQ(*NadconGridsHolder(), nullptr);
  PrepareRegistryWrite(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 1, "NADCON", kRegReadNumber);
  WriteRegistryValue();
  EXPECT_EQ(LoadNadconGridsAtStartup(), 1);
  EXPECT_NE(*NadconGridsHolder(), nullptr);
  FreeNadconGrids(NadconGridsHolder());
  // One missing file loads nothing.
  const std::string dir = cvtest::TempDir() + "/nadcon-missing/";
  std::system(("mkdir -p " + dir + " && cp " + GridDir() + "*.l?s " + dir + " && rm " + dir + "prvi.las").c_str());
  SetFolder(kFolderProductData, dir.c_str());
  NadconState *s = reinterpret_cast<NadconState *>(1);
  EXPECT_EQ(LoadNadconGrids(&s), 0);
  EXPECT_EQ(s, nullptr);
  SetFolder(kFolderProductData, nullptr);
}

// A set of grids the user installed that cannot be used is not used, and the user is told
// which file: a missing member of the NADCON set, a damaged one, a damaged gr3df97a grid.
// No grid at all is the usual installation and says nothing.
TEST_F(DatumGridTest, GridsThatCannotBeUsedAreNamed) {
  const std::string dir = cvtest::TempDir() + "/grids-unusable/";
  struct Case {
    const char *what, *prepare, *named;
  } cases[] = {
      {"no grids", "true", nullptr},
      {"a missing file", "rm prvi.las", "prvi.las"},
      {"a truncated file", "head -c 200 hawaii.los > cut && mv cut hawaii.los", "hawaii.los"},
      {"an empty file", ": > stpaul.las", "stpaul.los"},
  };
  for (const Case &c : cases) {
    const std::string copy = c.named ? "cp " + GridDir() + "*.l?s . && " : "";
    ASSERT_EQ(std::system(("rm -rf " + dir + " && mkdir -p " + dir + " && cd " + dir + " && " + copy + c.prepare).c_str()), 0);
    SetFolder(kFolderProductData, dir.c_str());
    ClearErrors();
    NadconState *s = nullptr;
    EXPECT_EQ(LoadNadconGrids(&s), 0) << c.what;
    EXPECT_EQ(s, nullptr) << c.what;
    ErrorStack *e = GetErrorStack();
    if (!c.named) {
      EXPECT_EQ(e->postCount, 0u) << c.what;
      continue;
    }
    ASSERT_EQ(e->postCount, 1u) << c.what;
    EXPECT_EQ(e->entries[0].severity, kSeverityWarning) << c.what;
    EXPECT_EQ(e->entries[0].id, 65005u) << c.what;
    const std::string named = e->text + e->entries[0].arg1Offset;
    EXPECT_NE(named.find(c.named), std::string::npos) << c.what << ": " << named;
  }
  // The whole set loads quietly.
  ASSERT_EQ(std::system(("cp " + GridDir() + "*.l?s " + dir).c_str()), 0);
  ClearErrors();
  NadconState *s = nullptr;
  EXPECT_EQ(LoadNadconGrids(&s), 1);
  EXPECT_EQ(GetErrorStack()->postCount, 0u);
  FreeNadconGrids(&s);

  // gr3df97a: a damaged grid is named, a good one loads quietly.
  std::vector<std::uint8_t> grid = ReadBytes(GridDir() + "gr3df97a.bin");
  ASSERT_GT(grid.size(), 400u);
  grid.resize(grid.size() / 2);
  WriteBytes(dir + "gr3df97a.bin", grid);
  ClearErrors();
  Gr3dfState *g = nullptr;
  EXPECT_EQ(LoadDatumShiftGridFile(&g), 0);
  EXPECT_EQ(g, nullptr);
  ASSERT_EQ(GetErrorStack()->postCount, 1u);
  EXPECT_EQ(GetErrorStack()->entries[0].id, 65005u);
  ASSERT_EQ(std::system(("cp " + GridDir() + "gr3df97a.bin " + dir).c_str()), 0);
  ClearErrors();
  EXPECT_EQ(LoadDatumShiftGridFile(&g), 1);
  EXPECT_EQ(GetErrorStack()->postCount, 0u);
  FreeDatumShiftGridFile(&g);

  // Through a statement: the grids load when a datum shift first needs them; the point
  // takes the parameter transformation and the statement tells of the grid.
  std::vector<std::uint8_t> conus = ReadBytes(GridDir() + "conus.los");
  conus.resize(300);
  WriteBytes(dir + "conus.los", conus);
  SetErrorReportMode(2);
  ASSERT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 1, 62"), 1);
  ASSERT_EQ(cvtest::RunFresh("Dim gridPoint As Object"), 1);
  ASSERT_EQ(cvtest::RunFresh("gridPoint = CreatePoint(-98.854858356521, 32.753029876731)"), 1);
  ASSERT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 1, 74"), 1);
  DeferDatumShiftGrids();
  ClearErrors();
  const std::string x = cvtest::EvalText("CentroidX(gridPoint)");
  ASSERT_EQ(GetErrorStack()->postCount, 1u) << x;
  EXPECT_EQ(GetErrorStack()->entries[0].id, 65005u);
  EXPECT_EQ(*NadconGridsHolder(), nullptr);
  FreeDatumShiftGrids();
  ASSERT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 1, 104"), 1);
  SetFolder(kFolderProductData, nullptr);
  ClearErrors();
}

// Damaged headers are refused before any value is read: no division by a zero spacing,
// no record beyond the file.
TEST_F(DatumGridTest, NadconDamagedHeadersAreRefused) {
  const std::vector<std::uint8_t> good = ReadBytes(GridDir() + "conus.los");
  ASSERT_GT(good.size(), 96u);
  struct Damage {
    const char *what;
    std::function<void(std::vector<std::uint8_t> &)> apply;
  } damages[] = {
      {"NC 0", [](auto &b) { PutU32(&b[64], 0); }},
      {"NC 1", [](auto &b) { PutU32(&b[64], 1); }},
      {"NC short of the header", [](auto &b) { PutU32(&b[64], 20); }},
      {"NC negative", [](auto &b) { PutU32(&b[64], 0xFFFFFFF0u); }},
      {"NR huge", [](auto &b) { PutU32(&b[68], 0x7FFFFFFFu); }},
      {"NR beyond the file", [](auto &b) { PutU32(&b[68], 18); }},
      {"DX 0", [](auto &b) { PutU32(&b[80], 0); }},
      {"DX negative", [](auto &b) { PutU32(&b[80], 0xBF000000u); }},
      {"DY NaN", [](auto &b) { PutU32(&b[88], 0x7FC00000u); }},
      {"XMIN infinite", [](auto &b) { PutU32(&b[76], 0x7F800000u); }},
      {"truncated", [](auto &b) { b.resize(b.size() - 5); }},
      {"header only", [](auto &b) { b.resize(96); }},
      {"empty", [](auto &b) { b.clear(); }},
  };
  const std::string dir = cvtest::TempDir() + "/";
  const std::string las = GridDir() + "conus.las";
  for (const Damage &d : damages) {
    std::vector<std::uint8_t> bytes = good;
    d.apply(bytes);
    const std::string los = dir + "damaged.los";
    WriteBytes(los, bytes);
    // The same damage in both files (so the headers agree), and in one only.
    std::vector<std::uint8_t> lasBytes = ReadBytes(las);
    if (lasBytes.size() >= 96 && bytes.size() >= 96) std::memcpy(&lasBytes[64], &bytes[64], 32);
    WriteBytes(dir + "damaged.las", lasBytes);
    for (const char *other : {"damaged.las", "conus.las"}) {
      const std::string lasPath = std::string(other) == "conus.las" ? las : dir + other;
      const char *paths[2] = {los.c_str(), lasPath.c_str()};
      NadconState *s = nullptr;
      EXPECT_EQ(LoadNadconGridFiles(&s, paths, 1), 0) << d.what << " with " << other;
      EXPECT_EQ(s, nullptr) << d.what;
      FreeNadconGrids(&s);
    }
  }
  ClearErrors();
  // Headers that differ in their numbers.
  std::vector<std::uint8_t> shifted = good;
  PutU32(&shifted[76], 0xC2C60000u);  // XMIN -99
  WriteBytes(dir + "moved.los", shifted);
  const std::string moved = dir + "moved.los";
  const char *paths[2] = {moved.c_str(), las.c_str()};
  NadconState *s = nullptr;
  EXPECT_EQ(LoadNadconGridFiles(&s, paths, 1), 0);
  FreeNadconGrids(&s);
}

DatumBlock Datum(int number) {
  DatumBlock d;
  GetDatumParams(number, &d);
  return d;
}

NTv2GridList *NestedList() {
  static NTv2GridList list;
  std::memset(&list, 0, sizeof list);
  const DatumBlock nad27 = Datum(62), nad83 = Datum(74);
  EXPECT_EQ(AddNTv2GridEntry(&list, (GridDir() + "nested.gsb").c_str(), &nad27, nullptr, &nad83, nullptr), 1);
  return &list;
}

TEST_F(DatumGridTest, NTv2AgreesWithProj) {
  cvtest::CsvTable t = cvtest::ReadReferenceTable("datum_grids.csv");
  NTv2GridList *list = NestedList();
  ASSERT_EQ(list->entries[0].subGridCount, 3);
  EXPECT_STREQ(list->entries[0].subGrids[1].parent, "GRIDA   ");
  const DatumBlock nad27 = Datum(62), nad83 = Datum(74);
  int compared = 0;
  for (const auto &r : t.rows) {
    if (r[0] != "ntv2") continue;
    const DblPoint in = {std::atof(r[2].c_str()), std::atof(r[3].c_str())};
    DblPoint fwd{}, inv{};
    ASSERT_EQ(NTv2ListShift(list, &nad27, &nad83, &in, &fwd), 1) << in.x << " " << in.y;
    EXPECT_NEAR(fwd.x, std::atof(r[4].c_str()), 1e-9) << in.x << " " << in.y;
    EXPECT_NEAR(fwd.y, std::atof(r[5].c_str()), 1e-9) << in.x << " " << in.y;
    // The reverse runs from the target datum back to the source.
    ASSERT_EQ(NTv2ListShiftReverse(list, &nad83, &nad27, &in, &inv), 1);
    EXPECT_NEAR(inv.x, std::atof(r[6].c_str()), 1e-8);
    EXPECT_NEAR(inv.y, std::atof(r[7].c_str()), 1e-8);
    ++compared;
  }
  EXPECT_GE(compared, 40);
  // A point outside every grid: no shift, the output untouched.
  DblPoint out = {1, 2};
  const DblPoint far = {-60.0, 45.0};
  EXPECT_EQ(NTv2ListShift(list, &nad27, &nad83, &far, &out), 0);
  EXPECT_EQ(out.x, 1);
  // The other way round the entry does not serve a forward shift.
  const DblPoint inside = {-75.0, 45.0};
  EXPECT_EQ(NTv2ListShift(list, &nad83, &nad27, &inside, &out), 0);
  DestroyNTv2GridList(list);
}

TEST_F(DatumGridTest, NTv2EdgesPickTheGridThatHoldsThePointInside) {
  NTv2GridList *list = NestedList();
  const DatumBlock nad27 = Datum(62), nad83 = Datum(74);
  const NTv2Entry &e = list->entries[0];
  auto gridOf = [&](double lon, double lat) {
    const DblPoint sec = {-lon * 3600, lat * 3600};
    const int g = SelectNTv2SubGrid(&e, &sec);
    return g < 0 ? std::string("-") : std::string(e.subGrids[g].name, 5);
  };
  EXPECT_EQ(gridOf(-75, 42), "GRIDA");
  EXPECT_EQ(gridOf(-75, 45), "GRIDC");  // the child inside its parent
  EXPECT_EQ(gridOf(-80, 45), "GRIDB");  // A's west edge is B's east edge: B holds it inside
  EXPECT_EQ(gridOf(-70, 45), "GRIDA");  // A's east edge, no neighbour
  EXPECT_EQ(gridOf(-90, 50), "GRIDB");  // B's north-west corner
  EXPECT_EQ(gridOf(-91, 45), "-");
  // On B's north-west corner all four nodes are one: the shift is that node's, and the
  // points just inside approach it.
  auto shift = [&](double lon, double lat) {
    DblPoint in = {lon, lat}, out{};
    EXPECT_EQ(NTv2ListShift(list, &nad27, &nad83, &in, &out), 1) << lon << " " << lat;
    return DblPoint{out.x - lon, out.y - lat};
  };
  const DblPoint corner = shift(-90, 50), near = shift(-90 + 1e-9, 50 - 1e-9);
  EXPECT_NEAR(corner.x, near.x, 1e-12);
  EXPECT_NEAR(corner.y, near.y, 1e-12);
  // On A's west edge the shift is B's (continuous from inside B), not A's edge nodes.
  const DblPoint edge = shift(-80, 44.3), insideB = shift(-80 - 1e-9, 44.3), insideA = shift(-80 + 1e-9, 44.3);
  EXPECT_NEAR(edge.x, insideB.x, 1e-12);
  EXPECT_GT(std::fabs(insideA.x - insideB.x), 1e-7);
  DestroyNTv2GridList(list);
}

TEST_F(DatumGridTest, NTv2DatumMatchingAndTolerances) {
  NTv2Entry e{};
  const DatumBlock nad27 = Datum(62);
  e.source = nad27;
  e.target = Datum(74);
  // Given by number: only an exact match.
  DatumBlock b = nad27;
  EXPECT_TRUE(NTv2SourceMatches(&e, &b));
  b.dX += 1e-9;
  EXPECT_FALSE(NTv2SourceMatches(&e, &b));
  // Given by parameters with a dX tolerance of 5: edges included.
  e.sourceTolerance[0] = -5;  // the size counts
  struct Case {
    double dX;
    bool matches;
  } cases[] = {{nad27.dX, true}, {nad27.dX + 5, true}, {nad27.dX - 5, true}, {nad27.dX + 5.0001, false},
               {nad27.dX - 5.0001, false}};
  for (const Case &c : cases) {
    b = nad27;
    b.dX = c.dX;
    EXPECT_EQ(NTv2SourceMatches(&e, &b), c.matches) << c.dX;
  }
  b = nad27;
  b.primeMeridian = 1e-12;
  EXPECT_FALSE(NTv2SourceMatches(&e, &b));
  b = nad27;
  b.ellipsoid = 0;  // GRS 80: another ellipsoid
  EXPECT_FALSE(NTv2SourceMatches(&e, &b));
  b.ellipsoid = 8;  // another Clarke 1866 number, same a only if equal axes: 8 differs
  EXPECT_FALSE(NTv2SourceMatches(&e, &b));
}

TEST_F(DatumGridTest, NTv2DamagedHeadersAreRefused) {
  const std::vector<std::uint8_t> good = ReadBytes(GridDir() + "nested.gsb");
  ASSERT_GT(good.size(), 352u);
  const std::size_t sub0 = 176, sub1 = 176 + 176 + 121 * 16;
  struct Damage {
    const char *what;
    std::function<void(std::vector<std::uint8_t> &)> apply;
  } damages[] = {
      {"NUM_FILE 0", [](auto &b) { PutU32(&b[40], 0); }},
      {"NUM_FILE negative", [](auto &b) { PutU32(&b[40], 0x80000000u); }},
      {"NUM_FILE huge", [](auto &b) { PutU32(&b[40], 0x7FFFFFFFu); }},
      {"NUM_FILE beyond the file", [](auto &b) { PutU32(&b[40], 4); }},
      {"GS_COUNT huge", [&](auto &b) { PutU32(&b[sub0 + 168], 0x7FFFFFFFu); }},
      {"GS_COUNT negative", [&](auto &b) { PutU32(&b[sub0 + 168], 0xFFFFFFFFu); }},
      {"GS_COUNT short of the edges", [&](auto &b) { PutU32(&b[sub0 + 168], 100); }},
      {"GS_COUNT of the child huge", [&](auto &b) { PutU32(&b[sub1 + 168], 0x40000000u); }},
      {"LAT_INC 0", [&](auto &b) { PutDouble(&b[sub0 + 136], 0.0); }},
      {"LONG_INC negative", [&](auto &b) { PutDouble(&b[sub0 + 152], -3600.0); }},
      {"LONG_INC NaN", [&](auto &b) { PutDouble(&b[sub0 + 152], NAN); }},
      {"north below south", [&](auto &b) { PutDouble(&b[sub0 + 88], 30.0 * 3600); }},
      {"LONG_INC tiny", [&](auto &b) { PutDouble(&b[sub0 + 152], 1e-300); }},
      {"truncated", [](auto &b) { b.resize(b.size() - 40); }},
      {"overview only", [](auto &b) { b.resize(176); }},
      {"empty", [](auto &b) { b.clear(); }},
  };
  const DatumBlock nad27 = Datum(62), nad83 = Datum(74);
  const std::string path = cvtest::TempDir() + "/damaged.gsb";
  for (const Damage &d : damages) {
    std::vector<std::uint8_t> bytes = good;
    d.apply(bytes);
    WriteBytes(path, bytes);
    NTv2GridList list{};
    EXPECT_EQ(AddNTv2GridEntry(&list, path.c_str(), &nad27, nullptr, &nad83, nullptr), 0) << d.what;
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].loaded, 0) << d.what;
    EXPECT_FALSE(NTv2ListHasEntry(&list, &nad27, &nad83)) << d.what;
    const DblPoint in = {-75.0, 45.0};
    DblPoint out{};
    EXPECT_EQ(NTv2ListShift(&list, &nad27, &nad83, &in, &out), 0) << d.what;
    DestroyNTv2GridList(&list);
  }
  // A missing file: the entry stays, unused.
  NTv2GridList list{};
  EXPECT_EQ(AddNTv2GridEntry(&list, "/no/such/grid.gsb", &nad27, nullptr, &nad83, nullptr), 0);
  EXPECT_EQ(list.count, 1);
  DestroyNTv2GridList(&list);
  ClearErrors();
}

// ShiftDatumPoints hands the point to the grids first and to the parameters outside them.
TEST_F(DatumGridTest, ShiftDatumPointsUsesTheGridsFirst) {
  EllipsoidConstants clarke, grs80;
  const DatumBlock nad27 = Datum(62), nad83 = Datum(74), wgs84 = Datum(104);
  GetEllipsoid(nad27.ellipsoid, &clarke);
  GetEllipsoid(nad83.ellipsoid, &grs80);
  const DblPoint pts[3] = {{-95.3, 33.7}, {-157.9, 21.3}, {10.0, 50.0}};
  DblPoint plain[3], shifted[3];
  ShiftDatumByParameters(pts, &nad27, &clarke, plain, &nad83, &grs80, 3);
  *NadconGridsHolder() = LoadAreas(GridDir());
  ASSERT_NE(*NadconGridsHolder(), nullptr);
  ShiftDatumPoints(pts, &nad27, &clarke, shifted, &nad83, &grs80, 3);
  for (int i = 0; i < 2; ++i) {
    DblPoint grid{};
    ASSERT_EQ(NadconForward(*NadconGridsHolder(), &pts[i], &grid), 1);
    EXPECT_EQ(shifted[i].x, grid.x);
    EXPECT_EQ(shifted[i].y, grid.y);
    EXPECT_GT(std::hypot(grid.x - plain[i].x, grid.y - plain[i].y), 1e-6);
  }
  EXPECT_EQ(shifted[2].x, plain[2].x);  // outside every area: the parameters
  // Back from NAD 83: the reverse of the grid, in place.
  DblPoint back[3] = {shifted[0], shifted[1], shifted[2]};
  ShiftDatumPoints(back, &nad83, &grs80, back, &nad27, &clarke, 2);
  EXPECT_NEAR(back[0].x, pts[0].x, 1e-9);
  EXPECT_NEAR(back[1].y, pts[1].y, 1e-9);
  // WGS 84 is no GRS 80 zero datum by this test: NADCON does not apply.
  DblPoint toWgs{};
  ShiftDatumPoints(pts, &nad27, &clarke, &toWgs, &wgs84, &grs80, 1);
  DblPoint grid{};
  NadconForward(*NadconGridsHolder(), &pts[0], &grid);
  EXPECT_NE(toWgs.x, grid.x);
  // An NTv2 entry for the same datums comes before NADCON.
  NTv2GridList *list = nullptr;
  ASSERT_EQ(LoadNTv2GridList(&list), 1);
  ASSERT_EQ(AddNTv2GridEntry(list, (GridDir() + "nested.gsb").c_str(), &nad27, nullptr, &nad83, nullptr), 1);
  *NTv2GridListHolder() = list;
  const DblPoint inNested = {-75.0, 45.0};
  DblPoint viaList{}, viaShift{};
  ASSERT_EQ(NTv2Forward(&nad27, &nad83, &inNested, &viaList), 1);
  ShiftDatumPoints(&inNested, &nad27, &clarke, &viaShift, &nad83, &grs80, 1);
  EXPECT_EQ(viaShift.x, viaList.x);
  DblPoint reverse{};
  ShiftDatumPoints(&viaList, &nad83, &grs80, &reverse, &nad27, &clarke, 1);
  EXPECT_NEAR(reverse.x, inNested.x, 1e-9);
  EXPECT_NEAR(reverse.y, inNested.y, 1e-9);
}

}  // namespace
