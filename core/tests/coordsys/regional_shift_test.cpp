// The regional datum shifts: the JGD2000 mesh table (a real table opened through the table
// layer), the gr3df97a grid against PROJ's Molodensky operation given the same
// translations (reference made by scripts/make_regional_shift_reference.py), and the
// Irish polynomial; their edges, their reverse shifts, damaged grid headers, and the
// hand-over from ShiftDatumPoints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "reference_support.h"
#include "foundation/system_services.h"
#include "tables/definition/table_definition.h"
#include "tables/sources/table_source.h"
#include "tables/table_versions.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace regional_shift_test {

using namespace cv;

std::string GridDir() { return std::string(CV_SOURCE_DIR) + "/core/tests/coordsys/data/grids/"; }

DatumBlock Datum(int n) {
  DatumBlock b;
  GetDatumParams(n, &b);
  return b;
}

EllipsoidConstants EllipsoidOf(const DatumBlock &b) {
  EllipsoidConstants e;
  GetEllipsoid(b.ellipsoid, &e);
  return e;
}

std::vector<std::uint8_t> ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string FirstErrorText() {
  char buffer[2048] = "";
  if (!GetLastErrorCode()) return "";
  FetchErrorText(1, buffer, sizeof buffer);
  return buffer;
}

// ---- Irish polynomial ---------------------------------------------------------------

TEST(IrishPolynomial, CentreWindowAndNonFinitePoints) {
  DblPoint out{};
  const DblPoint centre = {-7.7, 53.5};
  ASSERT_EQ(IrishPolynomialShift(&centre, &out), 1);
  EXPECT_NEAR((out.x - centre.x) * 3600, -2.81, 1e-9);
  EXPECT_NEAR((out.y - centre.y) * 3600, 0.763, 1e-9);
  // Away from the centre every term counts: u = 0.1, v = 0.1 sums the coefficients
  // weighted by powers of 0.1; check one term of each degree through a second point.
  const DblPoint off = {-6.7, 54.5};  // u = v = 0.1
  ASSERT_EQ(IrishPolynomialShift(&off, &out), 1);
  const double a[16] = {-2.81, -0.341, -4.68, -0.119, 1.196, 0.17, 3.913, 4.877,
                        -0.265, 2.163, 18.867, -27.795, -46.666, -284.294, -95.377, -853.95};
  const int deg[16] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6};
  double expect = 0;
  for (int k = 0; k < 16; ++k) expect += a[k] * std::pow(0.1, deg[k]);
  EXPECT_NEAR((out.x - off.x) * 3600, expect, 1e-9);
  // The window is strict; outside it (and for NaN) nothing is written.
  const DblPoint outside[] = {{-5.28263, 53.0}, {-10.768649, 53.0}, {-7.0, 51.33413}, {-7.0, 55.524947},
                              {-4.0, 53.0},     {kNaN, 53.0},       {-7.0, kNaN}};
  for (const DblPoint &p : outside) {
    DblPoint untouched = {1, 2};
    EXPECT_EQ(IrishPolynomialShift(&p, &untouched), 0) << p.x << " " << p.y;
    EXPECT_EQ(untouched.x, 1);
    EXPECT_EQ(untouched.y, 2);
  }
}

TEST(IrishPolynomial, ReverseGivesTheInputBackAndShiftDatumPointsUsesIt) {
  const DatumBlock irish = Datum(42), grs80 = Datum(33);
  ASSERT_TRUE(IsIrishGridDatum(&irish));
  ASSERT_TRUE(IsGrs80ZeroDatum(&grs80));
  const EllipsoidConstants irishEll = EllipsoidOf(irish), grsEll = EllipsoidOf(grs80);
  const DblPoint pts[] = {{-7.7, 53.5}, {-6.26, 53.35}, {-10.2, 51.9}, {-5.9, 55.2}, {-8.47, 54.27}};
  for (const DblPoint &p : pts) {
    DblPoint fwd{}, viaShift{}, back{}, viaBack{};
    ASSERT_EQ(IrishPolynomialShift(&p, &fwd), 1);
    ShiftDatumPoints(&p, &irish, &irishEll, &viaShift, &grs80, &grsEll, 1);
    EXPECT_EQ(viaShift.x, fwd.x);
    EXPECT_EQ(viaShift.y, fwd.y);
    ASSERT_EQ(IrishPolynomialShiftReverse(&fwd, &grs80, &grsEll, &back, &irish, &irishEll), 1);
    EXPECT_NEAR(back.x, p.x, 2e-9);
    EXPECT_NEAR(back.y, p.y, 2e-9);
    ShiftDatumPoints(&fwd, &grs80, &grsEll, &viaBack, &irish, &irishEll, 1);
    EXPECT_EQ(viaBack.x, back.x);
  }
  // A point whose estimate leaves the window: the reverse fails and gives out back.
  const DblPoint edge = {-5.28264, 53.0};
  DblPoint out = {7, 8};
  EXPECT_EQ(IrishPolynomialShiftReverse(&edge, &grs80, &grsEll, &out, &irish, &irishEll), 0);
  EXPECT_EQ(out.x, 7);
  EXPECT_EQ(out.y, 8);
  // Outside the window the parameters apply.
  const DblPoint london = {-0.1, 51.5};
  DblPoint plain{}, shifted{};
  ShiftDatumByParameters(&london, &irish, &irishEll, &plain, &grs80, &grsEll, 1);
  ShiftDatumPoints(&london, &irish, &irishEll, &shifted, &grs80, &grsEll, 1);
  EXPECT_EQ(shifted.x, plain.x);
  EXPECT_EQ(shifted.y, plain.y);
}

// ---- gr3df97a ------------------------------------------------------------------------

class Gr3dfTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeDatumShiftGridFile(Gr3dfGridHolder());
    ClearErrors();
  }
};

TEST_F(Gr3dfTest, AgreesWithProjAndReverses) {
  cvtest::CsvTable t = cvtest::ReadReferenceTable("gr3df97a.csv");
  ASSERT_GT(t.rows.size(), 50u);
  Gr3dfState *s = nullptr;
  ASSERT_EQ(LoadDatumShiftGridFileAt(&s, (GridDir() + "gr3df97a.bin").c_str()), 1);
  const DatumBlock ntf = Datum(107);
  ASSERT_TRUE(IsGr3dfSourceDatum(&ntf));
  const int lon = t.Column("lon"), lat = t.Column("lat"), plon = t.Column("proj_lon"), plat = t.Column("proj_lat");
  ASSERT_TRUE(lon >= 0 && lat >= 0 && plon >= 0 && plat >= 0);
  for (const auto &row : t.rows) {
    const DblPoint p = {std::atof(row[lon].c_str()), std::atof(row[lat].c_str())};
    DblPoint out{};
    ASSERT_EQ(Gr3dfShiftFromGeocentric(s, &ntf, &p, &out), 1) << row[lon] << " " << row[lat];
    EXPECT_NEAR(out.x, std::atof(row[plon].c_str()), 1e-9) << row[lon] << " " << row[lat];
    EXPECT_NEAR(out.y, std::atof(row[plat].c_str()), 1e-9) << row[lon] << " " << row[lat];
    // Points that leave the grid on the way back cannot be reversed; the rest are.
    DblPoint back = {5, 6};
    if (Gr3dfShiftToGeocentric(s, &ntf, &out, &back)) {
      EXPECT_NEAR(back.x, p.x, 1e-8);
      EXPECT_NEAR(back.y, p.y, 1e-8);
    } else {
      EXPECT_EQ(back.x, 5);
      EXPECT_EQ(back.y, 6);
      EXPECT_TRUE(p.x <= s->west + 0.01 || p.x >= s->east - 0.01 || p.y <= s->south + 0.01 ||
                  p.y >= s->north - 0.01);
    }
  }
  // Outside the grid and non-finite points: no shift, nothing written.
  const DblPoint outside[] = {{9.51, 45.0}, {-5.51, 45.0}, {2.0, 52.01}, {kNaN, 45.0}, {2.0, kNaN}};
  for (const DblPoint &p : outside) {
    DblPoint out = {1, 2};
    EXPECT_EQ(Gr3dfShiftFromGeocentric(s, &ntf, &p, &out), 0);
    EXPECT_EQ(out.x, 1);
  }
  // The cell of a point on the east or north edge, or the north-east corner, is one column
  // or row wide: no node beyond the grid is read.
  int i, j, i2, j2;
  const DblPoint ne = {s->east, s->north};
  ASSERT_EQ(FindGr3dfCell(s, &ne, &i, &j, &i2, &j2), 1);
  EXPECT_EQ(i, s->nlon);
  EXPECT_EQ(i2, i);
  EXPECT_EQ(j, s->nlat);
  EXPECT_EQ(j2, j);
  double node[3];
  EXPECT_EQ(ReadGr3dfNode(s, s->nlon + 1, 0, node), 0);
  EXPECT_EQ(ReadGr3dfNode(s, 0, -1, node), 0);
  FreeDatumShiftGridFile(&s);
}

TEST_F(Gr3dfTest, ShiftDatumPointsUsesTheGridBothWays) {
  SetFolder(kFolderProductData, GridDir().c_str());
  ASSERT_EQ(LoadDatumShiftGridFile(Gr3dfGridHolder()), 1);
  SetFolder(kFolderProductData, nullptr);
  Gr3dfState *s = *Gr3dfGridHolder();
  const DatumBlock wgs84 = Datum(104), ntf = Datum(107), ntfParis = Datum(1002);
  const EllipsoidConstants wgsEll = EllipsoidOf(wgs84), ntfEll = EllipsoidOf(ntf);
  const DblPoint paris = {2.35, 48.85};
  DblPoint grid{}, viaShift{}, plain{};
  ASSERT_EQ(Gr3dfShiftFromGeocentric(s, &ntf, &paris, &grid), 1);
  ShiftDatumPoints(&paris, &wgs84, &wgsEll, &viaShift, &ntf, &ntfEll, 1);
  EXPECT_EQ(viaShift.x, grid.x);
  EXPECT_EQ(viaShift.y, grid.y);
  ShiftDatumByParameters(&paris, &wgs84, &wgsEll, &plain, &ntf, &ntfEll, 1);
  EXPECT_GT(std::hypot(plain.x - grid.x, plain.y - grid.y), 1e-6);
  DblPoint back{};
  ShiftDatumPoints(&grid, &ntf, &ntfEll, &back, &wgs84, &wgsEll, 1);
  EXPECT_NEAR(back.x, paris.x, 1e-8);
  EXPECT_NEAR(back.y, paris.y, 1e-8);
  // On the Paris meridian the longitude is counted from Paris.
  DblPoint fromParis{};
  ShiftDatumPoints(&paris, &wgs84, &wgsEll, &fromParis, &ntfParis, &ntfEll, 1);
  EXPECT_NEAR(fromParis.x, grid.x - ntfParis.primeMeridian, 1e-9);
}

TEST_F(Gr3dfTest, DamagedHeadersAreRefused) {
  const std::vector<std::uint8_t> good = ReadBytes(GridDir() + "gr3df97a.bin");
  ASSERT_GT(good.size(), 192u);
  auto setDouble = [](std::vector<std::uint8_t> &b, int at, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(b.data() + at, static_cast<std::uint32_t>(bits));
    PutU32(b.data() + at + 4, static_cast<std::uint32_t>(bits >> 32));
  };
  struct Damage {
    const char *what;
    int at;  // -1: cut the file to `value` bytes
    double value;
  };
  const Damage damages[] = {
      {"zero longitude step", 80, 0.0},
      {"negative latitude step", 88, -0.5},
      {"NaN step", 80, kNaN},
      {"infinite east", 56, std::numeric_limits<double>::infinity()},
      {"east before west", 56, -10.0},
      {"north before south", 72, 40.0},
      {"tiny step, huge grid", 80, 1e-9},
      {"last node missing", -1, static_cast<double>(good.size() - 64)},
      {"header cut short", -1, 100},
  };
  const std::string path = cvtest::TempDir() + "/damaged-gr3df97a.bin";
  for (const Damage &d : damages) {
    std::vector<std::uint8_t> bytes = good;
    if (d.at >= 0)
      setDouble(bytes, d.at, d.value);
    else
      bytes.resize(static_cast<std::size_t>(d.value));
    WriteBytes(path, bytes);
    Gr3dfState *s = reinterpret_cast<Gr3dfState *>(1);
    EXPECT_EQ(LoadDatumShiftGridFileAt(&s, path.c_str()), 0) << d.what;
    EXPECT_EQ(s, nullptr) << d.what;
  }
  WriteBytes(path, good);
  Gr3dfState *s = nullptr;
  EXPECT_EQ(LoadDatumShiftGridFileAt(&s, path.c_str()), 1);
  FreeDatumShiftGridFile(&s);
}

// ---- JGD2000 mesh table -------------------------------------------------------------

// Shifts of a mesh's south-west node in seconds: linear in the node's position, so the
// bilinear interpolation inside any mesh gives the same linear function at the point.
double LatShiftAt(double lon, double lat) { return 11.0 + 0.5 * (lat - 35) - 0.25 * (lon - 139); }
double LonShiftAt(double lon, double lat) { return -12.0 + 0.75 * (lon - 139) + 0.125 * (lat - 35); }

// Writes jgd2000.tab (a dBASE-backed table: code, dB, dL) with every mesh whose south-west
// node lies in the box, but without the mesh of `skip`.
void WriteJgdTable(const std::string &dir, double west, double south, double east, double north,
                   std::uint32_t skip) {
  std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
  TableStorage *s = NewTableStorage();
  std::strcpy(s->name, "jgd2000");
  s->tabFile = NewVFileHandleUnchecked((dir + "/jgd2000.tab").c_str(), kKindTable);
  s->fieldCount = 3;
  falloc2(3 * sizeof(FieldDef), &s->fields, nullptr);
  std::memset(s->fields, 0, 3 * sizeof(FieldDef));
  const char *names[3] = {"meshcode", "dB", "dL"};
  for (int i = 0; i < 3; ++i) {
    std::strcpy(s->fields[i].name, names[i]);
    s->fields[i].type = i == 0 ? kTagInteger : kTagFloat;
  }
  SetTableVersions(s, 300);
  ASSERT_TRUE(CreateTableSource(s->tabFile, nullptr, -1, 0, &s->source, kSourceKindDbase, 3, s->fields, nullptr, 0))
      << FirstErrorText();
  // Nodes every 30" of latitude and 45" of longitude.
  for (double lat = south; lat <= north + 1e-9; lat += 1.0 / 120) {
    for (double lon = west; lon <= east + 1e-9; lon += 1.0 / 80) {
      // The centre of the mesh names it, away from any rounding at the node.
      const DblPoint c = {lon + 0.5 / 80, lat + 0.5 / 120};
      std::uint32_t codes[4];
      double fx, fy;
      ComputeJgdMeshCodes(&c, codes, &fx, &fy);
      if (codes[0] == skip) continue;
      const double nodeLat = lat, nodeLon = lon;
      FreeValue(&s->fields[0].value);
      MakeValue(&s->fields[0].value, kTagInteger, static_cast<std::int32_t>(codes[0]));
      FreeValue(&s->fields[1].value);
      MakeValue(&s->fields[1].value, kTagFloat, LatShiftAt(nodeLon, nodeLat));
      FreeValue(&s->fields[2].value);
      MakeValue(&s->fields[2].value, kTagFloat, LonShiftAt(nodeLon, nodeLat));
      std::int32_t row = 0;
      ASSERT_TRUE(AppendSourceRecord(&s->source, s->fields, &row));
    }
  }
  ASSERT_TRUE(WriteTabFile(s, nullptr));
  FreeTableStorage(s);
}

class JgdTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseJgd2000Table(Jgd2000TableHolder());
    SetFolder(kFolderProductData, nullptr);
    ClearErrors();
  }
};

TEST(JgdMeshCodes, CodesCornersAndCarries) {
  struct Case {
    double lon, lat;
    std::uint32_t sw, e, ne, n;
    double fx, fy;
  };
  const Case cases[] = {
      // Tokyo: mesh 53394611, about 0.6 of the way across and up.
      {139.77, 35.68, 53394611, 53394612, 53394622, 53394621, 0.6, 0.6},
      // On a south-west node: every corner is that mesh.
      {139.0, 36.0, 54390000, 54390000, 54390000, 54390000, 0.0, 0.0},
      // The last mesh of a row and column of second-order digits: east carries into v,
      // north into q.
      {139 + 39.01 / 80, (52 + 39.01 / 80) / 1.5, 52393399, 52393490, 52394400, 52394309, 0.01, 0.01},
      // The last of a first-order square: the carries go on into u and p.
      {139 + 79.5 / 80, (52 + 79.5 / 80) / 1.5, 52397799, 52407090, 53400000, 53390709, 0.5, 0.5},
  };
  for (const Case &c : cases) {
    const DblPoint p = {c.lon, c.lat};
    std::uint32_t codes[4];
    double fx, fy;
    ComputeJgdMeshCodes(&p, codes, &fx, &fy);
    EXPECT_EQ(codes[0], c.sw) << c.lon << " " << c.lat;
    EXPECT_EQ(codes[1], c.e) << c.lon << " " << c.lat;
    EXPECT_EQ(codes[2], c.ne) << c.lon << " " << c.lat;
    EXPECT_EQ(codes[3], c.n) << c.lon << " " << c.lat;
    EXPECT_NEAR(fx, c.fx, 1e-6);
    EXPECT_NEAR(fy, c.fy, 1e-6);
  }
  const DblPoint area[] = {{154, 46}, {120, 20}, {154.0001, 30}, {130, 46.0001}, {kNaN, 30}};
  const int inside[] = {1, 1, 0, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(IsInJgdArea(&area[i]), inside[i]) << i;
}

TEST_F(JgdTest, TableShiftsBothWaysAndFallsBackToTheParameters) {
  const std::string dir = cvtest::TempDir() + "/jgd";
  // Meshes around Tokyo, one of them missing.
  const DblPoint hole = {139.55 + 0.5 / 80, 35.55 + 0.5 / 120};
  std::uint32_t holeCodes[4];
  double fx, fy;
  ComputeJgdMeshCodes(&hole, holeCodes, &fx, &fy);
  WriteJgdTable(dir, 139.5, 35.5, 139.9, 35.8, holeCodes[0]);
  SetFolder(kFolderProductData, dir.c_str());
  PrepareRegistryWrite(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 0, "JGD2000", kRegReadNumber);
  WriteRegistryValue();
  EXPECT_EQ(OpenJgd2000Table(Jgd2000TableHolder()), 0);
  EXPECT_EQ(*Jgd2000TableHolder(), nullptr);
  PrepareRegistryWrite(kHkeyLocalMachine, kCommonSettingsKey, nullptr, 1, "JGD2000", kRegReadNumber);
  WriteRegistryValue();
  ASSERT_EQ(OpenJgd2000Table(Jgd2000TableHolder()), 1);
  JgdState *s = *Jgd2000TableHolder();
  ASSERT_NE(s, nullptr);

  const DatumBlock tokyo = Datum(97), jgd = Datum(152), wgs84 = Datum(104), t1015 = Datum(1015);
  ASSERT_TRUE(IsJgdSourceDatum(&tokyo));
  const EllipsoidConstants bessel = EllipsoidOf(tokyo), grs = EllipsoidOf(jgd);
  const DblPoint pts[] = {{139.77, 35.68}, {139.6123, 35.7391}, {139.8, 35.6}, {139.7, 35.7}};
  for (const DblPoint &p : pts) {
    DblPoint out{};
    ASSERT_EQ(JgdForward(s, &p, &out), 1) << FirstErrorText();
    EXPECT_NEAR((out.x - p.x) * 3600, LonShiftAt(p.x, p.y), 1e-9);
    EXPECT_NEAR((out.y - p.y) * 3600, LatShiftAt(p.x, p.y), 1e-9);
    DblPoint via{};
    ShiftDatumPoints(&p, &tokyo, &bessel, &via, &wgs84, &grs, 1);
    EXPECT_EQ(via.x, out.x);
    EXPECT_EQ(via.y, out.y);
    DblPoint back{}, viaBack{};
    ASSERT_EQ(JgdReverse(s, &out, &back), 1);
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
    ShiftDatumPoints(&out, &jgd, &grs, &viaBack, &tokyo, &bessel, 1);
    EXPECT_EQ(viaBack.x, back.x);
  }
  // A corner missing from the table, or a point beyond the table: the parameters of
  // datum 1015, whatever the source datum's own parameters (97 is the exact datum).
  const DblPoint misses[] = {hole, {139.55 - 0.1 / 80, 35.55 + 0.5 / 120}, {135.0, 34.7}};
  for (const DblPoint &p : misses) {
    DblPoint out = {1, 2}, via{}, plain{};
    EXPECT_EQ(JgdForward(s, &p, &out), 0);
    ShiftDatumPoints(&p, &tokyo, &bessel, &via, &wgs84, &grs, 1);
    ShiftDatumByParameters(&p, &t1015, &bessel, &plain, &wgs84, &grs, 1);
    EXPECT_EQ(via.x, plain.x);
    EXPECT_EQ(via.y, plain.y);
  }
  // The table is open hidden under its alias and stays open until the state goes, even
  // when every table is closed.
  EXPECT_NE(FindTable("j_g_d_2_0_0_0"), nullptr);
  CloseAllTables();
  EXPECT_NE(FindTable("j_g_d_2_0_0_0"), nullptr);
  DblPoint again{};
  EXPECT_EQ(JgdForward(s, &pts[0], &again), 1);
  CloseJgd2000Table(Jgd2000TableHolder());
  EXPECT_EQ(FindTable("j_g_d_2_0_0_0"), nullptr);
}

TEST_F(JgdTest, ATableThatCannotBeUsedIsTriedOnce) {
  const std::string dir = cvtest::TempDir() + "/jgd-broken";
  std::system(("rm -rf " + dir + " && mkdir -p " + dir).c_str());
  {
    std::ofstream tab(dir + "/jgd2000.tab");
    tab << "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  Type NATIVE Charset \"WindowsLatin1\"\n"
           "  Fields 1\n    meshcode Integer ;\n";
  }
  SetFolder(kFolderProductData, dir.c_str());
  ASSERT_EQ(OpenJgd2000Table(Jgd2000TableHolder()), 1);
  JgdState *s = *Jgd2000TableHolder();
  const DblPoint p = {139.77, 35.68};
  DblPoint out = {1, 2};
  EXPECT_EQ(JgdForward(s, &p, &out), 0);
  EXPECT_EQ(JgdReverse(s, &p, &out), 0);
  EXPECT_EQ(out.x, 1);
  EXPECT_EQ(FindTable("j_g_d_2_0_0_0"), nullptr);
  EXPECT_EQ(GetLastErrorCode(), 0u);
  // No table file at all: no state.
  std::system(("rm -f " + dir + "/jgd2000.tab").c_str());
  CloseJgd2000Table(Jgd2000TableHolder());
  EXPECT_EQ(OpenJgd2000Table(Jgd2000TableHolder()), 0);
  EXPECT_EQ(*Jgd2000TableHolder(), nullptr);
}

}  // namespace regional_shift_test
}  // namespace
