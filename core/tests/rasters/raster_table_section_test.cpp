// The raster section of a .TAB: read into the raster record and written back byte for byte,
// the RasterStyle codes with their ranges, the control points' labels, units and transform.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "raster_table_support.h"
#include "rasters/raster_tables.h"
#include "test_support.h"

namespace {
namespace raster_table_section_test {

// Stops after the File line, so a section under test begins with its Type line. The round trips
// compare this text too, which means it has to stay in the exact form the writer gives.
const char *const kHeader = "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  File \"img.png\"\n";

// A section goes through the reader and the writer and is compared with itself, so it must be
// spelled as the writer spells it: spacing, number format, and one RasterStyle to a line.
struct RoundTrip {
  const char *name;
  const char *section;   // after the File line
};

// The first entry also feeds ACutSectionDoesNotRead, which searches it for "(12.00", "Label \"Pt
// 3", "(640,48" and "RasterStyle 7". Keep it first and keep those texts in it, or the cuts land
// elsewhere.
const RoundTrip kRoundTrips[] = {
    {"degrees and every style",
     "  Type \"RASTER\"\n"
     "  (-10.5,60.25) (0,0) Label \"Pt 1\",\n"
     "  (12.000000000001,60.25) (640,0) Label \"Pt 2\",\n"
     "  (12.000000000001,35) (640,480) Label \"Pt 3\"\n"
     "  CoordSys Earth Projection 1, 104\n"
     "  Units \"degree\"\n"
     "  RasterStyle 1 60\n"
     "  RasterStyle 2 40\n"
     "  RasterStyle 3 1\n"
     "  RasterStyle 4 1\n"
     "  RasterStyle 7 16711935\n"
     "  RasterStyle 8 128\n"},
    {"projected in metres, four points, defaults",
     "  Type \"RASTER\"\n"
     "  (500000,4100000) (0,0) Label \"a\",\n"
     "  (501000,4100000) (1000,0) Label \"b\",\n"
     "  (501000,4099000) (1000,1000) Label \"c\",\n"
     "  (500000,4099000) (0,1000) Label \"d\"\n"
     "  CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0\n"
     "  Units \"m\"\n"},
    {"a grid writes only its style",
     "  Type \"RASTER\"\n"
     "  (0,10) (0,0) Label \"Pt 1\",\n"
     "  (10,10) (10,0) Label \"Pt 2\",\n"
     "  (10,0) (10,10) Label \"Pt 3\"\n"
     "  CoordSys Earth Projection 1, 104\n"
     "  Units \"degree\"\n"
     "  RasterStyle 6 1\n"},
    {"no control points",
     "  Type \"RASTER\"\n"
     "  RasterStyle 1 70\n"},
};

class RasterTableSectionTest : public ::testing::Test {
 protected:
  // The image is plain text under a .png name, which suffices because these tests never draw it.
  // Errors are cleared last, so that FirstErrorText does not report one left by an earlier test.
  void SetUp() override {
    folder_ = cvtest::FreshFolder("raster_section");
    cvtest::WriteWhole(folder_ + "/img.png", "not read here");
    cv::ClearErrors();
  }
  // Writes beside img.png, which the File line names without a folder. Each call replaces the same
  // in.tab, so a text must be used before the next one is written.
  std::string Tab(const std::string &text) {
    const std::string path = folder_ + "/in.tab";
    cvtest::WriteWhole(path, text);
    return path;
  }
  std::string folder_;
};

TEST_F(RasterTableSectionTest, SectionsAreWrittenBackByteForByte) {
  for (const RoundTrip &c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    const std::string original = std::string(kHeader) + c.section;
    // A .TAB that does not read gives "", so a failed read shows up as a mismatch below, with the
    // first error as its explanation.
    const std::string written = cvtest::RewriteRasterTab(Tab(original), folder_ + "/out.tab");
    EXPECT_EQ(written, original) << cvtest::FirstErrorText();
  }
}

// Row 1: brightness 150 and alpha 300 are out of range and leave 50 and 255, while contrast 30 is
// taken. Row 2: 0 and 100 are both accepted, and grey 7 becomes 1. Row 3: transparency is expected
// to be 1 although code 4 carries 0. Row 4: code 6 sets the kind, and the unknown code 9 changes
// none of the checked fields.
TEST_F(RasterTableSectionTest, StylesAreTakenWithinTheirRanges) {
  struct Case {
    const char *styles;
    // The rows below fill these by position, so a new field must be added to every row in the same
    // place.
    int brightness, contrast, grey, transparency, request, position, colourSet, alpha, kind;
  } cases[] = {
      {"RasterStyle 1, 150, 2 30, 8 300", 50, 30, 0, 0, 0, 0, 0, 255, 0},
      {"RasterStyle 1 0\n  RasterStyle 2 100, 3 7", 0, 100, 1, 0, 0, 0, 0, 255, 0},
      {"RasterStyle 4 0, 5 1234, 7 255, 8 0", 50, 50, 0, 1, 1, 1234, 1, 0, 0},
      {"RasterStyle 6 1, 9 9, 3 0", 50, 50, 0, 0, 0, 0, 0, 255, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.styles);
    // Made anew for each case: a failed read leaves the facts untouched, so reusing one would show
    // the previous case's values.
    cvtest::ReadRasterFacts f;
    cvtest::RewriteRasterTab(Tab(std::string(kHeader) + "  Type \"RASTER\"\n  " + c.styles + "\n"),
                             folder_ + "/out.tab", &f);
    ASSERT_TRUE(f.read) << cvtest::FirstErrorText();
    EXPECT_EQ(f.brightness, c.brightness);
    EXPECT_EQ(f.contrast, c.contrast);
    EXPECT_EQ(f.grey, c.grey);
    EXPECT_EQ(f.transparency, c.transparency);
    EXPECT_EQ(f.pixelRequest, c.request);
    EXPECT_EQ(f.pixelPosition, c.position);
    EXPECT_EQ(f.colourSet, c.colourSet);
    EXPECT_EQ(f.alpha, c.alpha);
    EXPECT_EQ(f.kind, c.kind);
  }
}

TEST_F(RasterTableSectionTest, PointsGetLabelsUnitsAndTheirTransform) {
  // Degrees over a projected system: the map positions are in metres, the display pair in
  // degrees, and the section is written in degrees again.
  cvtest::ReadRasterFacts f;
  // The points carry no labels, so the reader has to supply them. The first lies on the central
  // meridian, -117, which makes its expected easting exactly the false easting of 500000.
  const std::string section =
      "  Type \"RASTER\"\n"
      "  (-117,30) (0,0),\n"
      "  (-116,30) (100,0),\n"
      "  (-116,29) (100,100)\n"
      "  CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0\n"
      "  Units \"degree\"\n";
  const std::string written = cvtest::RewriteRasterTab(Tab(kHeader + section), folder_ + "/out.tab", &f);
  ASSERT_TRUE(f.read) << cvtest::FirstErrorText();
  EXPECT_EQ(f.count, 3);
  EXPECT_EQ(f.firstLabel, "Point 1");
  EXPECT_TRUE(f.flags & cv::kControlPointsTransformValid);
  EXPECT_TRUE(f.flags & cv::kControlPointsDegrees);
  EXPECT_NEAR(f.firstMapX, 500000, 1e-3);   // the central meridian at the false easting
  EXPECT_NEAR(f.firstDisplayX, -117, 1e-9);
  // Searched for rather than compared whole, because the output gains the labels that the input
  // lacks.
  EXPECT_NE(written.find("  (-117,30) (0,0) Label \"Point 1\",\n"), std::string::npos) << written;
  EXPECT_NE(written.find("  Units \"degree\"\n"), std::string::npos) << written;

  // Points on one line give no transform: the record reads, its transform flag stays clear.
  cvtest::ReadRasterFacts line;
  cvtest::RewriteRasterTab(Tab(std::string(kHeader) +
                               "  Type \"RASTER\"\n  (0,0) (0,0),\n  (1,1) (10,10),\n  (2,2) (20,20)\n"
                               "  CoordSys Earth Projection 1, 104\n  Units \"degree\"\n"),
                           folder_ + "/out.tab", &line);
  ASSERT_TRUE(line.read);
  EXPECT_FALSE(line.flags & cv::kControlPointsTransformValid);
}

TEST_F(RasterTableSectionTest, ACutSectionDoesNotRead) {
  // Each offset is counted from the start of its match, so the texts end in "(12.", "Label \"Pt",
  // "(640," and "RasterStyle 7" with no value after it.
  const std::string full = std::string(kHeader) + kRoundTrips[0].section;
  // Cut inside a number, inside a label's quotes, inside a pixel pair, after a style's code.
  for (std::size_t cut : {full.find("(12.00") + 4, full.find("Label \"Pt 3") + 9, full.find("(640,48") + 5,
                          full.find("RasterStyle 7") + 13}) {
    SCOPED_TRACE(cut);
    cvtest::TakeShownMessages();
    cvtest::ReadRasterFacts f;
    const std::string written = cvtest::RewriteRasterTab(Tab(full.substr(0, cut)), folder_ + "/out.tab", &f);
    EXPECT_EQ(written, "");
    // A refusal may be told as a shown message or as a posted error, so the two are joined and
    // either one satisfies the check.
    const std::string shown = cvtest::TakeShownMessages() + cvtest::FirstErrorText();
    EXPECT_NE(shown, "");
  }
}

TEST_F(RasterTableSectionTest, MorePointsThanARecordHoldsAreRefused) {
  std::string section = "  Type \"RASTER\"\n";
  const int count = 32768;
  // Longitudes run from 0 to 180 and latitudes from 0 to 89, so the coordinates stay valid
  // degrees, while the pixel row keeps growing and no pixel pair repeats. The last point, i =
  // 32767, is "(6,1) (6,181)" and takes no comma, since a comma announces another point.
  for (int i = 0; i < count; ++i)
    section += "  (" + std::to_string(i % 181) + "," + std::to_string(i / 181 % 90) + ") (" + std::to_string(i % 181) +
               "," + std::to_string(i / 181) + ")" + (i + 1 < count ? ",\n" : "\n");
  section += "  CoordSys Earth Projection 1, 104\n";
  cvtest::TakeShownMessages();
  cvtest::ReadRasterFacts f;
  // The section is refused as a whole: nothing is written and no facts are filled in, rather than
  // a record holding the first points only.
  EXPECT_EQ(cvtest::RewriteRasterTab(Tab(std::string(kHeader) + section), folder_ + "/out.tab", &f), "");
  EXPECT_FALSE(f.read);
  const std::string shown = cvtest::TakeShownMessages() + cvtest::FirstErrorText();
  // The message must name the count it met. Only its first 400 characters are printed on failure.
  EXPECT_NE(shown.find("32768 control points"), std::string::npos) << shown.substr(0, 400);
}

}  // namespace raster_table_section_test
}  // namespace
