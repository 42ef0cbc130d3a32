// The coordinate-system code text: every projection family reduced to its numbers, the
// bounds only when wanted and not the default, custom datums written whole, numbers in
// their short forms, and a text that does not fit stopped at a whole piece.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "coordsys/coordsys.h"
#include "cws/coordsys_code.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression_text.h"

namespace {
namespace coordsys_code_test {

// Parses coordinate-system clauses into CoordSys records and compares the comma-separated number
// text the formatter makes of them. Code() is the path most checks take: it parses a clause,
// formats it into a marked buffer and hands back the text, with the formatter's result on request.
// The case table runs through it with ample room, and the size test reuses it with a smaller
// limit. The remaining tests call the formatter or its prefixed form directly, because they need
// to choose the buffer, damage the record or see what was left untouched.
struct CodeCase {
  const char *clause;
  // Nonzero asks for the bounds. When they are written, 2000 is added to the projection number and
  // the four limits follow, so 1 with (0, 0) (90, 90) becomes 2001,104,0,0,90,90.
  int wantBounds;
  const char *code;
};

// The size is only what the formatter is told and must not exceed the 300 bytes of the local
// buffer. A smaller one forces a text that does not fit.
std::string Code(const char *clause, int wantBounds, int *result = nullptr, int size = 300) {
  cv::CoordSys cs{};
  EXPECT_TRUE(cv::CoordSysFromClauseText(&cs, clause, 1)) << clause;
  char buffer[300];
  // With this fill a terminator can only come from the formatter. A zeroed buffer would end the
  // text by itself and hide a missing one.
  std::memset(buffer, 'x', sizeof buffer);
  const int r = cv::FormatCoordSysCodeText(&cs, buffer, size, wantBounds);
  if (result) *result = r;
  return buffer;
}

// One system of each family the clause reads, and the cases of every kind of part.
const CodeCase kCases[] = {
    // Longitude/latitude and the bounds rule.
    {"CoordSys Earth Projection 1, 104", 0, "1,104"},
    {"CoordSys Earth Projection 1, 104 Bounds (-180, -90) (180, 90)", 1, "1,104"},
    {"CoordSys Earth Projection 1, 104 Bounds (0, 0) (90, 90)", 1, "2001,104,0,0,90,90"},
    {"CoordSys Earth Projection 1, 104 Bounds (0, 0) (90, 90)", 0, "1,104"},
    // NonEarth: its units only.
    {"CoordSys NonEarth Units \"m\" Bounds (0, 0) (100, 100)", 0, "0,7"},
    {"CoordSys NonEarth Units \"ft\" Bounds (0, 0) (100, 100)", 0, "0,3"},
    // Custom datums: 9999, the ellipsoid and all eight numbers, however few were given.
    {"CoordSys Earth Projection 1, 9999, 3, 10, 20, 30, 1, 2, 3, 4, 5", 0, "1,9999,3,10,20,30,1,2,3,4,5"},
    {"CoordSys Earth Projection 1, 999, 3, 10, 20, 30", 0, "1,9999,3,10,20,30,0,0,0,0,0"},
    {"CoordSys Earth Projection 1, 999, 3, -0, 0.1, 0.333333333333333333", 0,
     "1,9999,3,0,0.1,0.33333333333333,0,0,0,0,0"},
    // Every projection family: units, then its parameters.
    {"CoordSys Earth Projection 2, 104, \"m\", -96, 30", 0, "2,104,7,-96,30"},
    {"CoordSys Earth Projection 3, 104, \"m\", -96, 23, 29.5, 45.5, 0, 0", 0, "3,104,7,-96,23,29.5,45.5,0,0"},
    {"CoordSys Earth Projection 4, 104, \"m\", -100, 45, 90", 0, "4,104,7,-100,45,90"},
    {"CoordSys Earth Projection 5, 104, \"m\", -100, 45, 90", 0, "5,104,7,-100,45,90"},
    {"CoordSys Earth Projection 6, 104, \"m\", -96, 23, 29.5, 45.5, 0, 0", 0, "6,104,7,-96,23,29.5,45.5,0,0"},
    {"CoordSys Earth Projection 7, 104, \"m\", 115, 4, 53.3158, 0.99984, 0, 0", 0,
     "7,104,7,115,4,53.3158,0.99984,0,0"},
    {"CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", 0, "8,104,7,-93,0,0.9996,500000,0"},
    {"CoordSys Earth Projection 9, 104, \"m\", -96, 23, 29.5, 45.5, 0, 0", 0, "9,104,7,-96,23,29.5,45.5,0,0"},
    {"CoordSys Earth Projection 10, 104, \"m\", 0", 0, "10,104,7,0"},
    {"CoordSys Earth Projection 11, 104, \"m\", 0", 0, "11,104,7,0"},
    {"CoordSys Earth Projection 12, 104, \"m\", 0", 0, "12,104,7,0"},
    {"CoordSys Earth Projection 13, 104, \"m\", 0", 0, "13,104,7,0"},
    {"CoordSys Earth Projection 14, 104, \"m\", 0", 0, "14,104,7,0"},
    {"CoordSys Earth Projection 15, 104, \"m\", 0", 0, "15,104,7,0"},
    {"CoordSys Earth Projection 16, 104, \"m\", 0", 0, "16,104,7,0"},
    {"CoordSys Earth Projection 17, 104, \"m\", 0", 0, "17,104,7,0"},
    {"CoordSys Earth Projection 19, 104, \"m\", 4.3569, 90, 49.8333, 51.1667, 150000, 5400000", 0,
     "19,104,7,4.3569,90,49.8333,51.1667,150000,5400000"},
    {"CoordSys Earth Projection 20, 104, \"m\", 5.3876, 52.1562, 0.9999079, 155000, 463000", 0,
     "20,104,7,5.3876,52.1562,0.9999079,155000,463000"},
    {"CoordSys Earth Projection 24, 104, \"m\", 9, 0, 1, 3500000, 0", 0, "24,104,7,9,0,1,3500000,0"},
    {"CoordSys Earth Projection 25, 104, \"m\", 7.4395833, 46.9524056, 600000, 200000", 0,
     "25,104,7,7.4395833,46.9524056,600000,200000"},
    {"CoordSys Earth Projection 26, 104, \"m\", 0, 41", 0, "26,104,7,0,41"},
    {"CoordSys Earth Projection 27, 104, \"m\", -54, 0, 5000000, 10000000", 0, "27,104,7,-54,0,5000000,10000000"},
    {"CoordSys Earth Projection 28, 104, \"m\", -100, 45, 90", 0, "28,104,7,-100,45,90"},
    {"CoordSys Earth Projection 29, 104, \"m\", -100, 45, 90", 0, "29,104,7,-100,45,90"},
    {"CoordSys Earth Projection 30, 104, \"m\", -61.3333, 10.4417, 86501.46, 65379.01", 0,
     "30,104,7,-61.3333,10.4417,86501.46,65379.01"},
    {"CoordSys Earth Projection 31, 104, \"m\", 5.3876, 52.1562, 0.9999079, 155000, 463000", 0,
     "31,104,7,5.3876,52.1562,0.9999079,155000,463000"},
    {"CoordSys Earth Projection 32, 104, \"m\", 24.8333, 49.5, 30.2881, 78.5, 0.9999, 0", 0,
     "32,104,7,24.8333,49.5,30.2881,78.5,0.9999,0"},
    // An affine part: 1000 on the code, its units and six coefficients.
    {"CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0 Affine Units \"m\", 1, 0, 0, 0, 1, 0", 0,
     "1008,104,7,-93,0,0.9996,500000,0,7,1,0,0,0,1,0"},
};

TEST(CoordSysCode, EveryFamilyAndPartIsItsNumbers) {
  for (const CodeCase &c : kCases) {
    int result = 0;
    EXPECT_EQ(Code(c.clause, c.wantBounds, &result), c.code) << c.clause;
    EXPECT_EQ(result, 1) << c.clause;
  }
  // Leaves the error stack empty for tests that run later in the same process.
  cv::ClearErrors();
}

TEST(CoordSysCode, ATextThatDoesNotFitStopsAtAWholePiece) {
  // Starts at 1 so that the 0 expected below must have been stored by the call.
  int result = 1;
  // "1,104" needs six bytes with its terminator. With five, the piece ",104" is left out as a
  // whole rather than cut to ",10", and the result is 0 although a usable text is returned.
  EXPECT_EQ(Code("CoordSys Earth Projection 1, 104", 0, &result, 5), "1");
  EXPECT_EQ(result, 0);
  // Room for "1,104" and its terminator exactly.
  EXPECT_EQ(Code("CoordSys Earth Projection 1, 104", 0, &result, 6), "1,104");
  EXPECT_EQ(result, 1);
  // "8,104,7,-93,0" takes 13 characters. The next piece ",0.9996" would make 20, and the
  // terminator a 21st byte, one more than the limit.
  EXPECT_EQ(Code("CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", 0, &result, 20),
            "8,104,7,-93,0");
  EXPECT_EQ(result, 0);
}

TEST(CoordSysCode, NoBufferOrAnInvalidTypeGivesNothing) {
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::CoordSysFromClauseText(&cs, "CoordSys Earth Projection 1, 104", 1));
  // The known content shows whether a refused call wrote to the buffer.
  char buffer[16] = "untouched";
  EXPECT_EQ(cv::FormatCoordSysCodeText(&cs, nullptr, 16, 0), 0);
  // A size of zero leaves no room even for a terminator, so the buffer must keep its old text.
  EXPECT_EQ(cv::FormatCoordSysCodeText(&cs, buffer, 0, 0), 0);
  EXPECT_STREQ(buffer, "untouched");
  // Set by hand on a record that parsed correctly, so the projection type is the only thing wrong
  // with it. Unlike the zero size, this refusal still has room to write and leaves an empty
  // string.
  cs.projectionType = 40;
  EXPECT_EQ(cv::FormatCoordSysCodeText(&cs, buffer, sizeof buffer, 0), 0);
  EXPECT_STREQ(buffer, "");
}

TEST(CoordSysCode, ThePrefixedFormUsesIt) {
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::CoordSysFromClauseText(&cs, "CoordSys Earth Projection 1, 104", 1));
  char text[64] = "";
  EXPECT_EQ(cv::CoordSysToPrefixedText(&cs, text, sizeof text, 0), 1);
  // The part after the prefix is the same code the table expects for this clause.
  EXPECT_STREQ(text, "corvane:coordsys 1,104");
}

}  // namespace coordsys_code_test
}  // namespace
