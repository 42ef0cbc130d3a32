// Raster tables opened as users open them: images registered from their own georeference
// (GeoTIFFs, a PNG with a world file) compared with where GDAL puts their corners, the
// table's answers, its layer in a map and that layer's display settings through a
// workspace, and the .TAB files that do not open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/error_stack.h"
#include "commands/layer_control.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"
#include "tables/open_tables.h"
#include "foundation/file_kinds.h"
#include "foundation/message_ids.h"
#include "raster_table_support.h"
#include "commands/register_table_dialogs.h"
#include "rasters/raster_tables.h"
#include "tables/definition/table_definition.h"
#include "test_support.h"

namespace {
namespace raster_table_open_test {

namespace fs = std::filesystem;

// A number as Print shows it, without the digit grouping the locale may add.
double Number(const std::string &printed) {
  // Grouping marks and blanks are dropped before the conversion: "4,098,000" becomes "4098000". An
  // answer such as "error 644" shrinks to "e644", on which std::stod throws, so a failed query
  // cannot pass for a number.
  std::string digits;
  for (char c : printed)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == 'e' || c == '+') digits += c;
  return std::stod(digits);
}

std::string Data(const std::string &name) { return std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/" + name; }

// "name minx miny maxx maxy" lines of the reference gdalinfo made.
bool ReferenceCorners(const std::string &name, double corners[4]) {
  // The first line whose first word equals the name decides the result. If the name is not found,
  // or the reference file does not open, the function returns false and leaves corners as it was;
  // the caller's array starts uninitialised, so the result has to be asserted before the array is
  // read.
  std::ifstream in(Data("corners.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string n;
    fields >> n;
    if (n != name) continue;
    // The stream converts to false when one of the four numbers is missing or unreadable, so a
    // line cut short is a failure and not a set of partly filled corners.
    return static_cast<bool>(fields >> corners[0] >> corners[1] >> corners[2] >> corners[3]);
  }
  return false;
}

// Each test works on its own copies of the images and drives the program mostly through statement
// text, then looks at the answers, the records or the files written. The statements run inside the
// test process, so what one test leaves open would be there for the next.
class RasterTableOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registering writes the .TAB beside the image unless told otherwise, so the images are copied
    // out of the source tree first. The copies are made without an overwrite option, which makes
    // fs::copy_file throw if a file of that name is already in the folder.
    folder_ = cvtest::FreshFolder("raster_open");
    // world.wld has to lie beside world.png under the same base name, because it is that image's
    // only source of positions. plain.png has no such companion and serves as the image without a
    // georeference.
    for (const char *f : {"lonlat.tif", "utm.tif", "world.png", "world.wld", "plain.png"})
      fs::copy_file(Data(f), folder_ + "/" + f);
    // Errors left from earlier work are dropped, so that the first error a test reads is one it
    // caused itself.
    cv::ClearErrors();
  }
  // Several tests use the same alias, u for example, so tables and map windows must not outlive
  // the test that opened them.
  void TearDown() override { cvtest::RunText("Close All"); }
  // The quotation marks are part of the statement: they make the path one string literal in the
  // text that is run.
  std::string Q(const std::string &name) { return "\"" + folder_ + "/" + name + "\""; }
  std::string folder_;
};

TEST_F(RasterTableOpenTest, ImagesRegisterFromTheirOwnGeoreference) {
  // The clause is added to the statement as it stands. It is empty for the two GeoTIFFs, which
  // bring their own system, while the world file gives positions only and needs one named. The
  // system expected for that plane has no Bounds, although the clause gave them.
  struct Case {
    const char *image, *tab, *alias, *clause, *system;
  } cases[] = {
      {"lonlat.tif", "lonlat.TAB", "ll", "", "CoordSys Earth Projection 1, 104"},
      {"utm.tif", "utm.TAB", "u", "", "CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0"},
      {"world.png", "world.TAB", "w", " CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)",
       "CoordSys NonEarth Units \"m\""},
  };
  // The tables stay open from one round to the next, and the check after the loop that an open
  // image is refused depends on it.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.image);
    ASSERT_EQ(cvtest::RunText("Register Table " + Q(c.image) + " Type \"RASTER\"" + c.clause), 1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Open Table " + Q(c.tab) + " As " + c.alias), 1) << cvtest::FirstErrorText();
    const std::string a = c.alias;
    EXPECT_EQ(cvtest::RasterEval("TableInfo(" + a + ", 3)"), "4");   // a raster table
    EXPECT_EQ(cvtest::RasterEval("TableInfo(" + a + ", 5)"), "T");   // mappable
    EXPECT_EQ(cvtest::RasterEval("TableInfo(" + a + ", 37)"), c.system);
    // The session takes the table's own system before the corners are asked for, so that the
    // answers and the reference are in the same units.
    ASSERT_EQ(cvtest::RunText("Set CoordSys Table " + a), 1) << cvtest::FirstErrorText();
    double expected[4];
    ASSERT_TRUE(ReferenceCorners(c.image, expected));
    // Attributes 20 to 23 come in the order of the reference line: least x, least y, greatest x,
    // greatest y. The tolerance grows with the coordinate: a corner at 500000 may be off by about
    // 0.5, one at 0 by only 0.000001.
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(Number(cvtest::RasterEval("TableInfo(" + a + ", " + std::to_string(20 + k) + ")")), expected[k],
                  1e-6 * (1 + std::fabs(expected[k])))
          << "corner " << k;
    // A map of it shows the image: its centre, and its whole extent within the view.
    ASSERT_EQ(cvtest::RunText("Map From " + a), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::RasterEval("LayerInfo(FrontWindow(), 1, 24)"), "2");
    double view[4];
    // Attributes 5 to 8 are read in the same order as the corners, so that view[k] and expected[k]
    // describe the same side.
    for (int k = 0; k < 4; ++k)
      view[k] = Number(cvtest::RasterEval("ZarareVave(FrontWindow(), " + std::to_string(5 + k) + ")"));
    // The slack follows the size of the image and not its distance from the origin. An extent 20
    // wide and 15 high allows 35 times 1e-6, which is 0.000035.
    const double slack = 1e-6 * (std::fabs(expected[2] - expected[0]) + std::fabs(expected[3] - expected[1]));
    EXPECT_NEAR((view[0] + view[2]) / 2, (expected[0] + expected[2]) / 2, slack);
    EXPECT_NEAR((view[1] + view[3]) / 2, (expected[1] + expected[3]) / 2, slack);
    EXPECT_LE(view[0], expected[0] + slack);
    EXPECT_LE(view[1], expected[1] + slack);
    EXPECT_GE(view[2], expected[2] - slack);
    EXPECT_GE(view[3], expected[3] - slack);
    // The window and the image seldom have the same proportions, so the fit is tight in one
    // direction only. Together with the equal centres, one touching side means the opposite side
    // touches as well. Without this check a view far too large would pass the four comparisons
    // above.
    EXPECT_TRUE(std::fabs(view[0] - expected[0]) < slack || std::fabs(view[1] - expected[1]) < slack);
  }
  // An image with no georeference and no points: said so, nothing written.
  cv::ClearErrors();
  // The statement has neither ControlPoints nor CoordSys, so the image itself would have to supply
  // the positions.
  EXPECT_EQ(cvtest::RunText("Register Table " + Q("plain.png") + " Type \"RASTER\""), 0);
  EXPECT_EQ(cvtest::RasterErrorId(), cv::kMsgRasterNoGeoreference);
  EXPECT_FALSE(fs::exists(folder_ + "/plain.TAB"));
  // An open image is not registered again.
  cv::ClearErrors();
  // utm.tif is still open here under the alias u from the loop above.
  EXPECT_EQ(cvtest::RunText("Register Table " + Q("utm.tif") + " Type \"RASTER\""), 0);
  EXPECT_EQ(cvtest::RasterErrorId(), 420u);
}

TEST_F(RasterTableOpenTest, ARequestedPixelGivesTheTransparentColour) {
  const std::string tab = folder_ + "/pick.tab";
  // The .TAB is written by hand because it has to carry a RasterStyle 5 line, the request for a
  // pixel's colour, which the program replaces when it writes the file itself.
  cvtest::WriteWhole(tab,
                     "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  File \"lonlat.tif\"\n"
                     "  Type \"RASTER\"\n  (-10,60) (0,0) Label \"Pt 1\",\n  (10,60) (40,0) Label \"Pt 2\",\n"
                     "  (10,45) (40,30) Label \"Pt 3\"\n  CoordSys Earth Projection 1, 104\n  Units \"degree\"\n"
                     "  RasterStyle 4 1\n  RasterStyle 5 131075\n");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As pick"), 1) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("pick");
  ASSERT_NE(t, nullptr);
  cv::RasterTableRecord *r = cv::GetTableRasterRecord(t);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->width, 40);
  EXPECT_EQ(r->height, 30);
  // Opening the table is what answers the request: the colour is read from the image, marked as
  // set, and the request goes back to 0.
  EXPECT_EQ(r->display.colourSet, 1);
  EXPECT_EQ(r->display.pixelRequest, 0);
  EXPECT_EQ(r->display.transparentColour, 0xC85014u);  // the colour GDAL burnt in
  // Written again, the colour stands as a RasterStyle 7 line and the request is gone.
  ASSERT_EQ(cv::WriteTableDefinition(t->members[0]), 1) << cvtest::FirstErrorText();
  // The definition is written over the file that was opened. 0xC85014 is 13127700 in decimal, the
  // number expected on the RasterStyle 7 line, so a later opening finds the colour itself and no
  // longer a request.
  const std::string text = cvtest::ReadWhole(tab);
  EXPECT_NE(text.find("  RasterStyle 4 1\n  RasterStyle 7 13127700\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("RasterStyle 5"), std::string::npos) << text;
}

TEST_F(RasterTableOpenTest, DefinitionsThatDoNotOpen) {
  // The text stops right after "File ", so each body begins with the quoted name of its image.
  const std::string head = "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  File ";
  // An error of 0 means that the identifier is not compared and some error text is enough; a null
  // named means that the text is not searched. The points on a line are three in number, yet they
  // say nothing about the direction across that line, so they fail with a different error from two
  // points or none.
  struct Case {
    const char *name;
    std::string body;
    unsigned error;
    const char *named;
  } cases[] = {
      {"two points", "\"lonlat.tif\"\n  Type \"RASTER\"\n  (-10,60) (0,0),\n  (10,60) (40,0)\n"
                     "  CoordSys Earth Projection 1, 104\n",
       cv::kMsgRasterTooFewPoints, nullptr},
      {"points on a line", "\"lonlat.tif\"\n  Type \"RASTER\"\n  (0,0) (0,0),\n  (1,1) (10,10),\n  (2,2) (20,20)\n"
                           "  CoordSys Earth Projection 1, 104\n",
       cv::kMsgRasterNoTransform, nullptr},
      {"no points", "\"lonlat.tif\"\n  Type \"RASTER\"\n", cv::kMsgRasterTooFewPoints, nullptr},
      {"a missing image", "\"gone.tif\"\n  Type \"RASTER\"\n  (-10,60) (0,0),\n  (10,60) (40,0),\n  (10,45) (40,30)\n"
                          "  CoordSys Earth Projection 1, 104\n",
       0, "gone.tif"},
      {"not an image", "\"world.wld\"\n  Type \"RASTER\"\n  (-10,60) (0,0),\n  (10,60) (40,0),\n  (10,45) (40,30)\n"
                       "  CoordSys Earth Projection 1, 104\n",
       0, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tab = folder_ + "/bad.tab";
    cvtest::WriteWhole(tab, head + c.body);
    // Without this, the error of the case before would satisfy the check for a text that is not
    // empty.
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As bad"), 0);
    // A failed opening must not leave a half-opened table behind under the alias.
    EXPECT_EQ(cv::FindTable("bad"), nullptr);
    const std::string text = cvtest::FirstErrorText();
    EXPECT_NE(text, "");
    if (c.error) {
      EXPECT_EQ(cvtest::RasterErrorId(), c.error) << text;
    }
    if (c.named) {
      EXPECT_NE(text.find(c.named), std::string::npos) << text;
    }
  }
}

TEST_F(RasterTableOpenTest, ALayersDisplaySettingsTravelThroughAWorkspace) {
  ASSERT_EQ(cvtest::RunText("Register Table " + Q("utm.tif") + " Type \"RASTER\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table " + Q("utm.TAB") + " As u"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Map From u"), 1);
  // A layer that has not been changed is opaque, with an alpha of 255.
  EXPECT_EQ(cvtest::RasterEval("LayerInfo(FrontWindow(), 1, 39)"), "255");
  // Translucency is given in percent but kept as alpha: half of 255 is 127.5 and the answer
  // expected is 127. Attribute 40 still has to give 50 back, so the loss of the fraction must not
  // show in the percentage.
  ASSERT_EQ(cvtest::RunText("Set Map Layer 1 Contrast 70 Brightness 30 GrayScale On Transparency On Color 255 "
                              "Translucency 50"),
            1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RasterEval("LayerInfo(FrontWindow(), 1, 39)"), "127");
  EXPECT_EQ(cvtest::RasterEval("LayerInfo(FrontWindow(), 1, 40)"), "50");
  // The table's own settings are not the layer's.
  EXPECT_EQ(cv::GetTableRasterRecord(cv::FindTable("u"))->display.contrast, 50);
  // Relief is a grid's: not available for an image.
  EXPECT_EQ(cvtest::RunText("Set Map Layer 1 Relief On"), 0);
  // The refused Relief statement left its error behind; it is cleared so that a failure further on
  // reports its own text.
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Save Workspace As " + Q("ws.wor")), 1) << cvtest::FirstErrorText();
  const std::string ws = cvtest::ReadWhole(folder_ + "/ws.wor");
  // The lines are searched for as one block, so their order and indentation count as well as their
  // values. The translucency stands there as Alpha 127.
  EXPECT_NE(ws.find("  Contrast 70\n  Brightness 30\n  Alpha 127\n    Transparency On\n  Color 255\n"
                    "    GrayScale On\n"),
            std::string::npos)
      << ws;
  // The CWS document carries them too, the colour with its first and third bytes exchanged.
  ASSERT_EQ(cvtest::RunText("Save CWS Window (FrontWindow()) Default FrontWindow() As " + Q("m.cws")), 1)
      << cvtest::FirstErrorText();
  // Color 255 is 0x0000FF; with the outer bytes exchanged it is 0xFF0000, which is 16711680.
  EXPECT_NE(cvtest::ReadWhole(folder_ + "/m.cws")
                .find("<RasterDisplay grayscale=\"1\" transparent=\"1\" transparentColour=\"16711680\" alpha=\"127\" "
                      "contrast=\"70\" brightness=\"30\"/>"),
            std::string::npos)
      << cvtest::ReadWhole(folder_ + "/m.cws");
  cvtest::RunText("Close All");
  // Everything was closed just before, so the settings read next can come only from the workspace.
  ASSERT_EQ(cvtest::RunText("Run Application " + Q("ws.wor")), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RasterEval("LayerInfo(FrontWindow(), 1, 39)"), "127");
  EXPECT_EQ(cvtest::RasterEval("LayerInfo(FrontWindow(), 1, 24)"), "2");
}

TEST_F(RasterTableOpenTest, LayerControlAppliesAnImagesOwnDisplaySettings) {
  ASSERT_EQ(cvtest::RunText("Register Table " + Q("lonlat.tif") + " Type \"RASTER\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table " + Q("lonlat.TAB") + " As ll"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Map From ll"), 1);
  // The contrast is moved off its default first, so that the statement composed later must carry a
  // value set earlier beside the one changed in the dialog.
  ASSERT_EQ(cvtest::RunText("Set Map Layer 1 Contrast 60"), 1) << cvtest::FirstErrorText();
  cv::FwObject window = cv::GetTopWindowOfType(cv::kWinMap);
  cv::MapWindowRecord *map = cv::GetMapRecord(window);
  cv::LayerControlModel model;
  ASSERT_EQ(cv::BuildLayerControlModel(window, map, &model), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(model.layers.size(), 1u);
  // copy refers into the model and live points to the layer of the map. The model must therefore
  // stay as it is for as long as copy is used.
  cv::LayerRecord &copy = model.layers[0]->layer;
  const cv::LayerRecord *live = model.layers[0]->origin;
  ASSERT_NE(copy.rasterDisplay, nullptr);
  // The copy's settings are its own: changed in the dialog, the map's layer keeps its own.
  EXPECT_NE(copy.rasterDisplay, live->rasterDisplay);
  // Statements come from comparing the copy with the layer it was made from, so equal settings
  // yield none.
  EXPECT_TRUE(cv::ComposeLayerControlStatements(&model).empty());  // nothing changed yet
  cv::SetRasterBrightness(copy.rasterDisplay, 20);
  EXPECT_EQ(cv::GetRasterBrightness(live->rasterDisplay), 50);
  // One changed setting brings out the whole group, the untouched ones included, with the contrast
  // of 60 among them.
  const std::vector<std::string> run = cv::ComposeLayerControlStatements(&model);
  std::string all;
  for (const std::string &r : run) all += r + "\n";
  EXPECT_NE(all.find("Contrast 60 Brightness 20 Alpha 255 Transparency Off Color 0 GrayScale Off"), std::string::npos)
      << all;
  // Up to here only the model has changed. Applying it carries the brightness to the map, and the
  // check that follows fetches the layer from the map again and does not go through live.
  ASSERT_EQ(cv::ApplyLayerControl(&model), 1) << cvtest::FirstErrorText() << all;
  EXPECT_EQ(cv::GetRasterBrightness(cv::LayerRasterDisplay(cv::GetMapLayer(map, 0))), 20);
  cv::ClearLayerControlModel(&model);
}

TEST_F(RasterTableOpenTest, AnImageChosenInTheOpenDialogIsRegisteredAtOnce) {
  std::string tab;
  // The function returns with the .TAB's path without any further input from the test, as the
  // image brings all that is needed.
  ASSERT_EQ(cv::RunRegisterTableDialog((folder_ + "/lonlat.tif").c_str(), cv::kKindRaster, &tab), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(tab, folder_ + "/lonlat.TAB");
  EXPECT_NE(cvtest::ReadWhole(tab).find("  (-10,60) (0,0) Label \"Point 1\",\n"), std::string::npos);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As chosen"), 1) << cvtest::FirstErrorText();
  // An image without a georeference is refused, and nothing is written.
  cv::ClearErrors();
  // tab still holds the path from the first call, so the return value, and not the string, tells
  // that the image was refused.
  EXPECT_EQ(cv::RunRegisterTableDialog((folder_ + "/plain.png").c_str(), cv::kKindRaster, &tab), 0);
  EXPECT_EQ(cvtest::RasterErrorId(), cv::kMsgRasterNoGeoreference);
  EXPECT_FALSE(fs::exists(folder_ + "/plain.TAB"));
}

TEST_F(RasterTableOpenTest, RasterTableInfoAndControlPointInfo) {
  ASSERT_EQ(cvtest::RunText("Register Table " + Q("utm.tif") + " Type \"RASTER\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table " + Q("utm.TAB") + " As u"), 1) << cvtest::FirstErrorText();
  // This table is no raster; it is there for the last row, which expects error 504 where a wrong
  // attribute or point number gives 644.
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As p"), 1);
  // The answers are written without blanks or commas, to match what the loop leaves of the printed
  // text: "505,000" is compared as "505000" and "error 644" as "error644".
  struct Case {
    const char *call, *answer;
  } cases[] = {
      {"RasterTableInfo(u, 2)", "50"},  {"RasterTableInfo(u, 3)", "20"},  {"RasterTableInfo(u, 4)", "0"},
      {"RasterTableInfo(u, 5)", "8"},   {"RasterTableInfo(u, 6)", "1"},   {"RasterTableInfo(u, 7)", "4"},
      {"RasterTableInfo(u, 8)", "50"},  {"RasterTableInfo(u, 10)", "F"},  {"RasterTableInfo(u, 13)", "255"},
      {"ControlPointInfo(u, 3, 1)", "50"}, {"ControlPointInfo(u, 3, 2)", "20"},
      {"ControlPointInfo(u, 3, 5)", "505000"}, {"ControlPointInfo(u, 3, 6)", "4098000"},
      {"RasterTableInfo(u, 14)", "error644"}, {"ControlPointInfo(u, 5, 1)", "error644"},
      {"ControlPointInfo(u, 1, 7)", "error644"}, {"RasterTableInfo(p, 1)", "error504"},
  };
  for (const Case &c : cases) {
    std::string got = cvtest::RasterEval(c.call);
    // Print's digit grouping and the blank of "error n" aside.
    got.erase(std::remove_if(got.begin(), got.end(), [](char ch) { return ch == ' ' || ch == ','; }), got.end());
    EXPECT_EQ(got, c.answer) << c.call;
  }
  // The file name is asked for outside the loop, since the stripping there would damage a path
  // with a blank or a comma in it.
  EXPECT_EQ(cvtest::RasterEval("RasterTableInfo(u, 1)"), folder_ + "/utm.tif");
  // In longitude and latitude (the session's system), the point through geographic coordinates.
  ASSERT_EQ(cvtest::RunText("Set CoordSys Earth Projection 1, 104"), 1);
  // The projection has its central meridian at -117, and the first point lies on it, so its
  // longitude comes out as exactly that number.
  EXPECT_NEAR(Number(cvtest::RasterEval("ControlPointInfo(u, 1, 3)")), -117, 1e-9);
}

// A point of a plane has no place in a projection: its position there is an error, not a
// number that is none.
TEST_F(RasterTableOpenTest, APointOfAPlaneHasNoPositionInAProjection) {
  // The points put 64 m across 32 pixels and 32 m down 16 pixels, so a pixel is 2 m each way and y
  // falls as the rows go down.
  ASSERT_EQ(cvtest::RunText("Register Table " + Q("plain.png") + " Type \"RASTER\" ControlPoints (100, 200) (0, 0), "
                            "(164, 200) (32, 0), (164, 168) (32, 16) CoordSys NonEarth Units \"m\" Bounds (0, 0) "
                            "(1000, 1000)"),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table " + Q("plain.TAB") + " As n"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Set CoordSys NonEarth Units \"km\" Bounds (0, 0) (1000, 1000)"), 1);
  // Between two planes only the unit changes: the second point's x of 164 m reads as 0.164 km.
  EXPECT_NEAR(Number(cvtest::RasterEval("ControlPointInfo(n, 2, 3)")), 0.164, 1e-12);
  ASSERT_EQ(cvtest::RunText("Set CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0"), 1);
  // Attributes 3 and 4 are the two halves of the position in the session's system, and each has to
  // fail by itself.
  for (const char *call : {"ControlPointInfo(n, 2, 3)", "ControlPointInfo(n, 2, 4)"})
    EXPECT_EQ(cvtest::RasterEval(call), "error " + std::to_string(cv::kMsgNoPositionInSystem)) << call;
  // Its own coordinates stay readable.
  EXPECT_EQ(cvtest::RasterEval("ControlPointInfo(n, 2, 5)"), "164");
}

}  // namespace raster_table_open_test
}  // namespace
