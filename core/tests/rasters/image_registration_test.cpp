// Registration from an image's own georeference (against gdalinfo's reading of the same
// files, scripts/make_image_registration_references.sh), opening an image that has no .TAB,
// and menu commands 413 and 414 on an open image table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "rasters/image_registration.h"
#include "rasters/image_registration_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_images.h"
#include "foundation/message_ids.h"
#include "raster_table_support.h"
#include "rasters/raster_tables.h"
#include "rasters_support.h"
#include "test_support.h"

namespace {
namespace image_registration_test {

namespace fs = std::filesystem;

std::string Reference(const std::string &name) {
  return std::string(CV_SOURCE_DIR) + "/core/tests/rasters/registration_data/" + name;
}

// The reference lines of a file and a word: the words after the file's name.
std::vector<std::vector<std::string>> GeoLines(const std::string &word, const std::string &file) {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(Reference("geo_reference.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string one; words >> one;) w.push_back(one);
    if (w.size() > 2 && w[0] == word && w[1] == file) out.emplace_back(w.begin() + 2, w.end());
  }
  return out;
}

std::string Clause(const cv::CoordSys &cs) {
  char text[1024] = {};
  cv::CoordSys plain = cs;
  plain.flags &= ~(cv::kCsHasRecordAffine | cv::kCsDisplay);
  cv::CoordSysToText(&plain, text, sizeof text, 0);
  return text;
}

struct GeoCase {
  const char *file;
  const char *word;        // corner or gcp
  const char *projection;  // the clause's beginning the reference's system gives
  const char *proj;        // in the reference's srs line
};

TEST(ImageRegistration, TheImagesGeoreferenceGivesPointsAndSystemWithoutADialog) {
  const GeoCase kCases[] = {
      {"rgb.tif", "corner", "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5", "+proj=aea"},
      {"gcps.tif", "gcp", "CoordSys Earth Projection 1, 104", "+proj=longlat"},
  };
  for (const GeoCase &c : kCases) {
    rastertest::OpenImage image(rastertest::DataPath(c.file));
    ASSERT_EQ(image.result, 1) << c.file;
    cv::ControlPointSetup setup;
    int known = 0;
    EXPECT_EQ(cv::RegistrationFromImageGeoInfo(image.state(), &setup, &known), 1);
    EXPECT_EQ(known, 1) << c.file;
    const auto points = GeoLines(c.word, c.file);
    ASSERT_EQ(setup.count, static_cast<int>(points.size())) << c.file;
    for (int i = 0; i < setup.count; ++i) {
      EXPECT_EQ(setup.points[i].pixelX, std::stoi(points[static_cast<std::size_t>(i)][0])) << c.file << i;
      EXPECT_EQ(setup.points[i].pixelY, std::stoi(points[static_cast<std::size_t>(i)][1])) << c.file << i;
      EXPECT_NEAR(setup.points[i].mapX, std::stod(points[static_cast<std::size_t>(i)][2]), 1e-6) << c.file << i;
      EXPECT_NEAR(setup.points[i].mapY, std::stod(points[static_cast<std::size_t>(i)][3]), 1e-6) << c.file << i;
    }
    const auto srs = GeoLines("srs", c.file);
    ASSERT_EQ(srs.size(), 1u);
    EXPECT_EQ(srs[0][0], c.proj);
    EXPECT_EQ(Clause(setup.cs).rfind(c.projection, 0), 0u) << Clause(setup.cs);
    delete[] setup.points;
  }
}

// A grid's registration comes from the grid engine: its four corners at the bounds of the
// cells (gdalinfo's corners of the ASCII grid) and its system; without one given by the
// file, the preferred system. A missing image is refused.
TEST(ImageRegistration, AGridTakesItsCornersFromTheGridEngine) {
  cv::ClearErrors();
  cv::RasterTableRecord record;
  record.kind = cv::kRasterGrid;
  const std::string grid = std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/area.asc";
  ASSERT_NE(cv::OpenRasterImage(grid.c_str(), &record), 0) << cvtest::FirstErrorText();
  cv::ControlPointSetup setup;
  int known = 1;
  ASSERT_EQ(cv::RegistrationFromGrid(record.image, &setup, &known), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(known, 0);
  ASSERT_EQ(setup.count, 4);
  const double expected[4][4] = {{0, 0, -2400000, 3200000}, {60, 0, 2300000, 3200000},
                                 {60, 40, 2300000, 200000}, {0, 40, -2400000, 200000}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(setup.points[i].pixelX, expected[i][0]) << i;
    EXPECT_EQ(setup.points[i].pixelY, expected[i][1]) << i;
    EXPECT_NEAR(setup.points[i].mapX, expected[i][2], 1e-6) << i;
    EXPECT_NEAR(setup.points[i].mapY, expected[i][3], 1e-6) << i;
  }
  delete[] setup.points;
  cv::CloseRasterImage(&record);
  cv::ControlPointSetup none;
  EXPECT_EQ(cv::RegistrationFromGrid(nullptr, &none, &known), 0);
  EXPECT_EQ(none.count, 0);
}

class ImageTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    folder_ = cvtest::FreshFolder("image_registration");
    cv::ClearErrors();
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cvtest::RunText("Close All");
  }
  void Answers(const std::string &text) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    std::ofstream(path) << text;
    ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  }
  std::string folder_;
  int count_ = 0;
};

TEST_F(ImageTableTest, AGeoreferencedImageOpensThroughATabWrittenFromItsGeoreference) {
  fs::copy_file(rastertest::DataPath("rgb.tif"), folder_ + "/rgb.tif");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/rgb.tif\" As r"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RasterEval("TableInfo(r, 3)"), "4");  // a raster table
  const std::string tab = cvtest::ReadWhole(folder_ + "/rgb.TAB");
  for (const auto &p : GeoLines("corner", "rgb.tif")) {
    const std::string line = "(" + p[2] + "," + p[3] + ") (" + p[0] + "," + p[1] + ")";
    EXPECT_NE(tab.find(line), std::string::npos) << line << "\n" << tab;
  }
  // Opened again, the .TAB is used as it is.
  cvtest::RunText("Close Table r");
  cvtest::WriteWhole(folder_ + "/rgb.TAB", tab);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/rgb.tif\" As r"), 1) << cvtest::FirstErrorText();
}

TEST_F(ImageTableTest, AnImagePlacedByAWorldFileAsksForItsSystem) {
  // A world file places the image but names no system: the projection picker is asked.
  fs::copy_file(rastertest::DataPath("photo.jpg"), folder_ + "/photo.jpg");
  fs::copy_file(rastertest::DataPath("photo.wld"), folder_ + "/photo.wld");
  EXPECT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/photo.jpg\""), 0);
  EXPECT_EQ(cvtest::RasterErrorId(), 63743u);
  EXPECT_FALSE(fs::exists(folder_ + "/photo.TAB"));
  cv::ClearErrors();
  Answers("dialog 1870\nset 4 World\nset 5 \"WGS 84 / UTM zone 33N\"\nok\n");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/photo.jpg\" As ph"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  const std::string tab = cvtest::ReadWhole(folder_ + "/photo.TAB");
  EXPECT_NE(tab.find("(-2400000,3200000) (0,0) Label \"Point 1\""), std::string::npos) << tab;
  EXPECT_NE(tab.find("CoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0"), std::string::npos) << tab;
}

// A plane chosen for it takes the Bounds its dialog was given into the .TAB: read back
// without them the plane would be the default 10 units square, far from the image.
TEST_F(ImageTableTest, AnImagePlacedOnAPlaneKeepsTheBoundsChosenForIt) {
  fs::copy_file(rastertest::DataPath("photo.jpg"), folder_ + "/photo.jpg");
  fs::copy_file(rastertest::DataPath("photo.wld"), folder_ + "/photo.wld");
  Answers("dialog 1870\nset 4 Non-Earth\nset 5 \"Non-Earth (metres)\"\nok\n"
          "dialog \"Non-Earth Bounds\"\nset 4 -3000000\nset 5 -4000000\nset 6 4000000\nset 7 4000000.5\nok\n");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/photo.jpg\" As ph"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  const std::string tab = cvtest::ReadWhole(folder_ + "/photo.TAB");
  EXPECT_NE(tab.find("CoordSys NonEarth Units \"m\" Bounds (-3e+06, -4e+06) (4e+06, 4000000.5)\n"),
            std::string::npos)
      << tab;
  cvtest::RunText("Close Table ph");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/photo.TAB\" As ph"), 1) << cvtest::FirstErrorText();
}

// Any kind the raster engine reads is an image to Open Table, not only pictures: an ASCII
// grid placed by its header asks for its system like a world file does; other files are
// still read as tables.
TEST_F(ImageTableTest, AnAsciiGridOpensAsAnImageTable) {
  fs::copy_file(rastertest::DataPath("area.asc"), folder_ + "/area.asc");
  Answers("dialog 1870\nset 4 World\nset 5 \"WGS 84 / UTM zone 33N\"\nok\n");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/area.asc\" As ar"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  EXPECT_EQ(cvtest::RasterEval("TableInfo(ar, 3)"), "4");
  EXPECT_NE(cvtest::ReadWhole(folder_ + "/area.TAB").find("(2300000,200000) (60,40)"), std::string::npos);
  cvtest::WriteWhole(folder_ + "/notes.txt", "not a table\n");
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/notes.txt\""), 0);
  EXPECT_FALSE(fs::exists(folder_ + "/notes.TAB"));
}

TEST_F(ImageTableTest, AnImageWithoutGeoreferenceIsRegisteredInTheWindowOrNotOpened) {
  fs::copy_file(Reference("plain.png"), folder_ + "/plain.png");
  // The user is asked first whether to open the image unregistered or to register it.
  // Nobody answers the question or the window, or the window's answer is used up with it
  // open: nothing is written, the table does not open, and the run is told what the image
  // lacks. Its user cancelling the question (its Cancel button) or the window (its Cancel,
  // Esc) cancels the open and no more: nothing is shown.
  const struct {
    const char *what, *answer;
    unsigned error;
  } cancels[] = {
      {"unanswered", "", cv::kMsgRasterNoGeoreference},
      {"window unanswered", "message 3800\npress \"Register\"\n", cv::kMsgRasterNoGeoreference},
      {"answer used up", "message 3800\npress 2\ndialog 6370\npress 19\n", cv::kMsgRasterNoGeoreference},
      {"question cancelled", "message 3800\npress \"Cancel\"\n", cv::kMsgSilentFailure},
      {"Cancel pressed", "message 3800\npress 2\ndialog 6370\npress 19\npress 5\n", cv::kMsgSilentFailure},
      {"Esc", "message 3800\npress 2\ndialog 6370\ncancel\n", cv::kMsgSilentFailure},
  };
  for (const auto &c : cancels) {
    SCOPED_TRACE(c.what);
    cv::ClearErrors();
    if (*c.answer) Answers(c.answer);
    EXPECT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/plain.png\""), 0);
    EXPECT_EQ(cvtest::RasterErrorId(), c.error) << cvtest::FirstErrorText();
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    EXPECT_EQ(cv::IsRegistrationWindowOpen(), 0);
    EXPECT_FALSE(fs::exists(folder_ + "/plain.TAB"));
    EXPECT_EQ(cv::FindTable("plain"), nullptr);
  }
  cv::ClearErrors();
  // Opened unregistered: a plane in a unit square, no window.
  Answers("message 3800\npress \"Open Unregistered\"\n");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/plain.png\" As u"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  EXPECT_EQ(cv::IsRegistrationWindowOpen(), 0);
  const std::string plane = cvtest::ReadWhole(folder_ + "/plain.TAB");
  EXPECT_NE(plane.find("CoordSys NonEarth"), std::string::npos) << plane;
  ASSERT_EQ(cvtest::RunText("Close Table u"), 1);
  fs::remove(folder_ + "/plain.TAB");
  // Three points placed: written and opened.
  Answers("message 3800\npress 2\n"
          "dialog 6370\npress 19\npress 8\npress 19\npress 8\npress 19\npress 8\npress 4\n"
          "dialog 6360\nset 5 10\nset 6 20\nok\n"
          "dialog 6360\nset 7 120\nset 5 11\nset 6 20\nok\n"
          "dialog 6360\nset 7 120\nset 8 80\nset 5 11\nset 6 19\nok\n");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/plain.png\" As p"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  EXPECT_EQ(cvtest::RasterEval("TableInfo(p, 3)"), "4");
  const std::string tab = cvtest::ReadWhole(folder_ + "/plain.TAB");
  EXPECT_NE(tab.find("(11,19) (120,80) Label \"Point 3\""), std::string::npos) << tab;
}

TEST_F(ImageTableTest, CommandsEditTheRegistrationAndTheDisplayOfTheOnlyImageTable) {
  fs::copy_file(rastertest::DataPath("rgb.tif"), folder_ + "/rgb.tif");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/rgb.tif\" As r"), 1) << cvtest::FirstErrorText();
  // 414: the adjustment window of the one image table, without a chooser; its settings go
  // into the .TAB.
  Answers("dialog 6430\nset 12 70\nset 13 30\npress 9\nset 22 40\npress 4\n");
  ASSERT_EQ(cvtest::RunText("Run Menu Command 414"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  std::string tab = cvtest::ReadWhole(folder_ + "/rgb.TAB");
  for (const char *line : {"  RasterStyle 1 30\n", "  RasterStyle 2 70\n", "  RasterStyle 3 1\n", "  RasterStyle 8 153\n"})
    EXPECT_NE(tab.find(line), std::string::npos) << line << tab;
  // No colour was picked: none is written.
  EXPECT_EQ(tab.find("RasterStyle 7"), std::string::npos) << tab;
  // 413: the registration window on the table's points; the first moved. The open table
  // places its pixels by the new registration at once.
  const std::string minX = cvtest::RasterEval("TableInfo(r, 20)");
  Answers("dialog 6370\nitem 13 0\npress 8\npress 4\n"
          "dialog 6360\nset 5 -2390000\nok\n");
  ASSERT_EQ(cvtest::RunText("Run Menu Command 413"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  tab = cvtest::ReadWhole(folder_ + "/rgb.TAB");
  EXPECT_NE(tab.find("(-2390000,3200000) (0,0) Label \"Point 1\""), std::string::npos) << tab;
  EXPECT_NE(cvtest::RasterEval("TableInfo(r, 20)"), minX);
  EXPECT_NE(tab.find("  RasterStyle 2 70\n"), std::string::npos) << tab;
}

TEST_F(ImageTableTest, SeveralImageTablesAreChosenFrom) {
  fs::copy_file(rastertest::DataPath("rgb.tif"), folder_ + "/one.tif");
  fs::copy_file(rastertest::DataPath("rgb.tif"), folder_ + "/two.tif");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/one.tif\" As one"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/two.tif\" As two"), 1) << cvtest::FirstErrorText();
  Answers("dialog 6410\nset 4 two\nok\ndialog 6430\nset 12 60\npress 4\n");
  ASSERT_EQ(cvtest::RunText("Run Menu Command 414"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  EXPECT_NE(cvtest::ReadWhole(folder_ + "/two.TAB").find("RasterStyle 2 60"), std::string::npos);
  EXPECT_EQ(cvtest::ReadWhole(folder_ + "/one.TAB").find("RasterStyle"), std::string::npos);
  // Cancelled, the chooser opens nothing.
  Answers("dialog 6410\ncancel\n");
  ASSERT_EQ(cvtest::RunText("Run Menu Command 413"), 1);
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
}

}  // namespace image_registration_test
}  // namespace
