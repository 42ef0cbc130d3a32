// The CoordSys clause as text: what the writer produces (the words and number forms of
// real files), what reads back, and the preferred systems.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "test_support.h"
#include "foundation/units.h"

namespace {

using namespace cv;

// Gives the first line that begins with "CoordSys " at its very first character. A file that can't
// be opened or has no such line gives "", so a caller must check for empty before using the
// result.
std::string ClauseOf(const std::string &fixture) {
  std::ifstream f(cvtest::FixturePath(fixture), std::ios::binary);
  std::string line;
  while (std::getline(f, line)) {
    // Binary mode keeps the carriage return of a CRLF line end. Left in place, it would make the
    // clause differ by one character from the text the writer gives back.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("CoordSys ", 0) == 0) return line;
  }
  return "";
}

// EXPECT is used because a function returning a value can't use ASSERT, so a failed write is
// recorded and the test goes on. The writer answers 1 only with a byte to spare beyond the
// terminator, so 400 bytes take clauses of up to 398 characters.
std::string Write(const CoordSys &cs, int withBounds) {
  char text[400];
  EXPECT_EQ(CoordSysToText(&cs, text, sizeof text, withBounds), 1);
  return text;
}

// A text that does not read is recorded as a failure and the zeroed record comes back, since the
// reader leaves its record alone then. With the default of 1, a NonEarth clause must carry its
// Bounds.
CoordSys Read(const std::string &text, int withBounds = 1) {
  CoordSys cs{};
  EXPECT_EQ(CoordSysFromClauseText(&cs, text.c_str(), withBounds), 1) << text;
  return cs;
}

TEST(CoordSysClauseText, FixtureClausesWriteBackWordForWord) {
  for (const char *fixture : {"interchange/states.cvf", "interchange/countries.cvf",
                              "interchange/places.cvf", "shapes/shapes.cvf"}) {
    const std::string clause = ClauseOf(fixture);
    ASSERT_FALSE(clause.empty()) << fixture;
    // Bounds are off both in reading and in writing, so the comparison covers the system alone,
    // and a plane without Bounds would still read.
    CoordSys cs = Read(clause, 0);
    EXPECT_EQ(Write(cs, 0), clause) << fixture;
  }
}

// Compares the text written from a record, character by character. For example,
// 40.1666666666666667 comes out as 40.166666666667 at twelve decimals, and -1e-13 rounds to zero
// and is written as "0", without its sign.
TEST(CoordSysClauseText, WriterForms) {
  struct Case {
    const char *clause;   // read with its bounds
    int withBounds;
    const char *written;
  } cases[] = {
      // A built-in datum: only type and number; the whole-world bounds are left out.
      {"CoordSys Earth Projection 1, 62 Bounds (-360, -90) (360, 90)", 1,
       "CoordSys Earth Projection 1, 62"},
      {"CoordSys Earth Projection 1, 104 Bounds (-180, -90) (180, 90)", 1,
       "CoordSys Earth Projection 1, 104 Bounds (-180, -90) (180, 90)"},
      // Shifts only: 999 and "%.12g"; anything more: 9999 and eight numbers.
      {"CoordSys Earth Projection 1, 999, 4, -87.0000000000001, 0.1, -121.25", 0,
       "CoordSys Earth Projection 1, 999, 4, -87, 0.1, -121.25"},
      {"CoordSys Earth Projection 1, 9999, 10, 582, 105, 414, -1.04, -0.35, 3.08, 8.4, 0", 0,
       "CoordSys Earth Projection 1, 9999, 10, 582, 105, 414, -1.04, -0.35, 3.08, 8.4, 0"},
      {"CoordSys Earth Projection 1, 9999, 28, 0, 0, 0, 0, 0, 0, 0, 2.5", 0,
       "CoordSys Earth Projection 1, 9999, 28, 0, 0, 0, 0, 0, 0, 0, 2.5"},
      // Parameters: twelve decimals, trailing zeros and point cut, no "-0".
      {"CoordSys Earth Projection 8, 104, \"m\", 0.5, 2, -0.000000000001, 1e-13, -1e-13", 0,
       "CoordSys Earth Projection 8, 104, \"m\", 0.5, 2, -0.000000000001, 0, 0"},
      {"CoordSys Earth Projection 3, 74, \"survey ft\", -74, 40.1666666666666667, 41.0333333333333, "
       "40.666666666667, 984250, 0",
       0,
       "CoordSys Earth Projection 3, 74, \"survey ft\", -74, 40.166666666667, 41.033333333333, "
       "40.666666666667, 984250, 0"},
      // An affine part and bounds in the affine units.
      {"CoordSys Earth Projection 4, 33, \"m\", 10, 52, 90 Affine Units \"km\", 0.001, 0, 4321, 0, "
       "0.001, 3210 Bounds (0, 0) (8000, 6000)",
       1,
       "CoordSys Earth Projection 4, 33, \"m\", 10, 52, 90 Affine Units \"km\", 0.001, 0, 4321, 0, "
       "0.001, 3210 Bounds (0, 0) (8000, 6000)"},
      {"CoordSys NonEarth Units \"ft\" Bounds (-10.5, 0) (100.25, 3e+12)", 1,
       "CoordSys NonEarth Units \"ft\" Bounds (-10.5, 0) (100.25, 3e+12)"},
      {"CoordSys NonEarth Units \"mi\" Affine Units \"km\", 2, 1, 0, -1, 2, 5 Bounds (0, 0) (1, 1)", 1,
       "CoordSys NonEarth Units \"mi\" Affine Units \"km\", 2, 1, 0, -1, 2, 5 Bounds (0, 0) (1, 1)"},
      {"CoordSys Layout Units \"in\"", 1, "CoordSys Layout Units \"in\""},
  };
  for (const Case &c : cases) {
    // Reading takes the bounds in every case; the case's own withBounds steers only the writer.
    CoordSys cs = Read(c.clause, 1);
    EXPECT_EQ(Write(cs, c.withBounds), c.written) << c.clause;
  }
}

// Here the records are compared, not the texts: clause to record a, a to text, text to record b.
// The values listed have at most twelve decimals, which is what the writer keeps of a parameter; a
// longer one would come back rounded.
TEST(CoordSysClauseText, WrittenRecordsReadBackIdentical) {
  const char *clauses[] = {
      "CoordSys Earth Projection 1, 104",
      "CoordSys Earth Projection 1, 999, 4, -87.5, -98, -121 Bounds (-20.125, 30) (45, 72.5)",
      "CoordSys Earth Projection 1, 104 Bounds (-179.99999, -89.1) (179.3, 89.7)",
      "CoordSys Earth Projection 8, 9999, 9, 446.448, -125.157, 542.06, -0.15, -0.247, -0.842, "
      "-20.489, 0, \"m\", -2, 49, 0.9996012717, 400000, -100000 Bounds (-100000, -200000) "
      "(800000, 1400000)",
      "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0",
      "CoordSys Earth Projection 32, 146, \"m\", 24.833333333333, 49.5, 78.5, 30.288139752778, 0, 0",
      "CoordSys Earth Projection 3, 74, \"survey ft\", -74, 40.166666666667, 41.033333333333, "
      "40.666666666667, 984250, 0 Bounds (0.1, 0.2) (1000000.3, 2000000.7)",
      "CoordSys Earth Projection 4, 33, \"m\", 10, 52, 90 Affine Units \"m\", 1, 0, 4321000, 0, 1, "
      "3210000",
      "CoordSys NonEarth Units \"m\" Bounds (0, 0) (1234.5678, 98765.4321)",
      "CoordSys Layout Units \"cm\"",
  };
  for (const char *clause : clauses) {
    CoordSys a = Read(clause, 1);
    char text[400];
    ASSERT_EQ(CoordSysToText(&a, text, sizeof text, 1), 1);
    CoordSys b = Read(text, 1);
    EXPECT_EQ(CoordSysIdentical(&a, &b), 1) << clause << "\n -> " << text;
  }
}

TEST(CoordSysClauseText, ReaderRules) {
  // "CoordSys" may lead the text or not.
  CoordSys a = Read("CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0");
  CoordSys b = Read("Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0");
  EXPECT_EQ(CoordSysIdentical(&a, &b), 1);
  // Text that does not read gives 0 and leaves no message; the record is untouched.
  const char *bad[] = {"", "CoordSys", "CoordSys Earth Projection 33, 104",
                       "CoordSys Earth Projection 1, 157",
                       "CoordSys Earth Projection 1, 104 garbage", "Set CoordSys Earth",
                       "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000"};
  for (const char *text : bad) {
    // The record starts as a copy of a valid system, so a reader that filled in even part of it
    // before failing would show up in the comparison below. The last text fails for being one
    // short: type 8 takes five parameters and only four are given.
    CoordSys cs = a;
    EXPECT_EQ(CoordSysFromClauseText(&cs, text, 1), 0) << text;
    EXPECT_EQ(GetErrorStack()->entryCount, 0) << text;
    EXPECT_EQ(CoordSysIdentical(&cs, &a), 1) << text;
  }
  // A null text is answered with 0 like any other text that does not read.
  EXPECT_EQ(CoordSysFromClauseText(&a, nullptr, 1), 0);
  // Without bounds the scale is left for the caller; NonEarth needs no Bounds then.
  CoordSys n{};
  // The same text reads with 0 and is refused with 1, because a plane has no bounds of its own to
  // fall back on.
  ASSERT_EQ(CoordSysFromClauseText(&n, "CoordSys NonEarth Units \"m\"", 0), 1);
  EXPECT_EQ(GetCoordSysProjection(&n), kProjNonEarth);
  EXPECT_EQ(CoordSysFromClauseText(&n, "CoordSys NonEarth Units \"m\"", 1), 0);
}

TEST(CoordSysClauseText, ReadingInsideARunningStatementKeepsItsState) {
  // The reader saves the interpreter's state: a statement that reads clause text in the
  // middle of its own text goes on where it was.
  ClearErrors();
  ASSERT_EQ(RunStatementQuiet("Set CoordSys Earth Projection 1, 104", 0), 1);
  CoordSys cs{};
  ASSERT_EQ(CoordSysFromClauseText(&cs, "CoordSys Earth Projection 1, 62", 1), 1);
  // This statement must still run after the clause read above, and datum 74 can come only from it:
  // the first statement set 104 and the clause named 62.
  ASSERT_EQ(RunStatementQuiet("Set CoordSys Earth Projection 1, 74", 0), 1);
  CoordSys current{};
  ASSERT_EQ(GetCurrentCoordSys(&current), 1);
  EXPECT_EQ(current.params.datum.datumNumber, 74);
  // The session table outlives a test and there is no fixture to tear it down, so the system set
  // here is dropped by hand.
  FreeSessionCoordSysTable();
}

// The size passed counts the terminator, so at most size - 1 characters are stored: size 10 leaves
// "CoordSys " and size 1 leaves an empty string.
TEST(CoordSysClauseText, SmallBuffersAreCutNeverOverrun) {
  CoordSys cs = Read("CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0");
  char whole[300];
  ASSERT_EQ(CoordSysToText(&cs, whole, sizeof whole, 0), 1);
  const std::size_t n = std::strlen(whole);
  for (std::size_t size : {n + 1, n, n - 1, std::size_t{10}, std::size_t{1}}) {
    // The eight '#' beyond the size told to the writer are guard bytes; a write past the end would
    // change them.
    std::string buffer(size + 8, '#');
    const int fits = CoordSysToText(&cs, buffer.data(), static_cast<int>(size), 0);
    // At n + 1 the whole text and its terminator are stored, yet the answer is 0. A caller who
    // needs a 1 must offer at least n + 2 bytes.
    EXPECT_EQ(fits, size > n + 1 ? 1 : 0) << size;
    EXPECT_EQ(std::string(buffer.c_str()), std::string(whole).substr(0, size - 1)) << size;
    EXPECT_EQ(buffer.substr(size), std::string(8, '#')) << size;
  }
  // With size 0 there is no room even for a terminator.
  EXPECT_EQ(CoordSysToText(&cs, whole, 0, 0), 0);
}

// The reader is installed as a plain function, so the test steers it and sees what it was asked
// through these globals. -1 means it has not been asked yet.
int g_whichAsked = -1;
const char *g_preferredText = nullptr;
// Answers 0 when there is no preferred text; otherwise it copies the text, cut to size and
// terminated, and answers 1.
int FakePreferences(int which, char *out, int size) {
  g_whichAsked = which;
  if (!g_preferredText) return 0;
  std::snprintf(out, static_cast<std::size_t>(size), "%s", g_preferredText);
  return 1;
}

// The order matters: the first check needs no reader installed, and the later ones change the text
// the installed reader hands out.
TEST(CoordSysClauseText, PreferredSystems) {
  CoordSys deflt, cs;
  SetDefaultLongLat(&deflt);
  // No preferences layer: the default Longitude/Latitude record.
  PreferredCoordSys(&cs);
  EXPECT_EQ(CoordSysIdentical(&cs, &deflt), 1);
  SetPreferredClauseReader(FakePreferences);
  g_preferredText = "CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0";
  PreferredCoordSys(&cs);
  EXPECT_EQ(g_whichAsked, kPreferredTableSystem);
  EXPECT_EQ(GetCoordSysProjection(&cs), kProjTransverseMercator);
  PreferredSessionCoordSys(&cs);
  EXPECT_EQ(g_whichAsked, kPreferredSessionSystem);
  EXPECT_EQ(GetCoordSysProjection(&cs), kProjTransverseMercator);
  // Asks the same reader again and makes the result current, so the current system must equal the
  // record read just before.
  ASSERT_EQ(ApplyPreferredSessionCoordSys(), 1);
  CoordSys current{};
  ASSERT_EQ(GetCurrentCoordSys(&current), 1);
  EXPECT_EQ(CoordSysIdentical(&current, &cs), 1);
  // A text that does not read falls back quietly.
  g_preferredText = "CoordSys Earth Projection 99, 104";
  // The record still holds Transverse Mercator from above, so matching the default proves that the
  // fallback really overwrites it.
  PreferredSessionCoordSys(&cs);
  EXPECT_EQ(CoordSysIdentical(&cs, &deflt), 1);
  EXPECT_EQ(GetErrorStack()->entryCount, 0);
  // Both the installed reader and the session table are shared by the whole process; left in
  // place, they would carry over into later tests.
  SetPreferredClauseReader(nullptr);
  FreeSessionCoordSysTable();
}

}  // namespace
