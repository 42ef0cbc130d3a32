// The image registration window worked by an answers file, as a batch run works it: an image
// without georeference registered through Register Table ... Interactive, its points added,
// moved and deleted and its projection chosen, compared with what GDAL makes of a copy of
// the image given the same ground control points (scripts/make_image_registration_references.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialog_answers.h"
#include "foundation/paths.h"
#include "foundation/error_stack.h"
#include "rasters/image_registration_window.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_menus.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"
#include "raster_table_support.h"
#include "rasters/raster_tables.h"
#include "test_support.h"

namespace {
namespace image_registration_window_test {

namespace fs = std::filesystem;

std::string Reference(const std::string &name) {
  return std::string(CV_SOURCE_DIR) + "/core/tests/rasters/registration_data/" + name;
}

std::vector<std::string> Boxes;
void Sink(const char *caption, const char *text, void *) {
  Boxes.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
}

class ImageRegistrationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();  // the projection file of the projection picker
    folder_ = cvtest::FreshFolder("image_registration_window");
    fs::copy_file(Reference("plain.png"), folder_ + "/plain.png");
    cv::ClearErrors();
    Boxes.clear();
    cv::SetMessageSink(Sink, nullptr);
  }
  void TearDown() override {
    cv::SetMessageSink(nullptr, nullptr);
    cv::ForgetDialogAnswers();
  }
  // Registers plain.png with the answers; the statement's result.
  int Register(const std::string &answers) {
    const std::string path = folder_ + "/answers.txt";
    std::ofstream(path) << answers;
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int ok = cvtest::RunText("Register Table \"" + folder_ + "/plain.png\" Type \"RASTER\" Interactive Into \"" +
                                     folder_ + "/plain.tab\"");
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u) << cvtest::FirstErrorText();
    return ok;
  }
  std::string folder_;
};

struct Point {
  double x, y;
  int px, py;
  std::string label;
};

std::vector<Point> TabPoints(const std::string &text) {
  std::vector<Point> out;
  const std::regex line(R"re(\(([-0-9.e]+),([-0-9.e]+)\) \((-?\d+),(-?\d+)\) Label "([^"]*)")re");
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
    out.push_back(Point{std::stod((*it)[1]), std::stod((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]), (*it)[5]});
  return out;
}

// Lines of a reference file that begin with the word, split into words.
std::vector<std::vector<std::string>> ReferenceLines(const std::string &file, const std::string &word) {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(Reference(file));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string one; words >> one;) w.push_back(one);
    if (!w.empty() && w[0] == word) out.push_back(w);
  }
  return out;
}

// New points come at pixel (0, 0) and are given their place in the point dialog; the second
// is deleted again and the first moved to (1, 1): the points of gcp_reference.txt remain.
constexpr const char *kRegisterAnswers =
    "dialog 6370\n"
    "press 10\n"
    "press 19\npress 8\n"
    "press 19\npress 8\n"
    "press 19\npress 8\n"
    "press 19\npress 8\n"
    "press 19\npress 8\n"
    "item 13 1\npress 11\n"
    "item 13 0\npress 8\n"
    "press 4\n"
    "dialog 1870\nset 4 World\nset 5 \"WGS 84 / UTM zone 33N\"\nok\n"
    "dialog 6360\nset 5 500000\nset 6 5000000\nok\n"
    "dialog 6360\nset 7 60\nset 8 0\nset 5 999\nset 6 999\nok\n"
    "dialog 6360\nset 7 120\nset 8 0\nset 5 501200\nset 6 5000000\nok\n"
    "dialog 6360\nset 7 120\nset 8 80\nset 5 501200\nset 6 4999200\nok\n"
    "dialog 6360\nset 7 0\nset 8 80\nset 5 500003\nset 6 4999197\nok\n"
    "dialog \"Edit Control Point\"\nset 7 1\nset 8 1\nset 5 500010\nset 6 4999990\nok\n";

TEST_F(ImageRegistrationWindowTest, PointsPlacedInTheWindowMatchGdalsReadingOfTheSamePoints) {
  ASSERT_EQ(Register(kRegisterAnswers), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::IsRegistrationWindowOpen(), 0);
  EXPECT_FALSE(cv::IsWindowTypeOpen(cv::kWinRasterRegistration));
  // The deletion asked first.
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "Corvane: Delete the control point Point 2?");
  const std::string tab = cvtest::ReadWhole(folder_ + "/plain.tab");
  const std::vector<Point> points = TabPoints(tab);
  const auto gcps = ReferenceLines("gcp_reference.txt", "gcp");
  ASSERT_EQ(points.size(), gcps.size()) << tab;
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].px, std::stoi(gcps[i][1])) << i;
    EXPECT_EQ(points[i].py, std::stoi(gcps[i][2])) << i;
    EXPECT_DOUBLE_EQ(points[i].x, std::stod(gcps[i][3])) << i;
    EXPECT_DOUBLE_EQ(points[i].y, std::stod(gcps[i][4])) << i;
  }
  // A deleted point renumbers nothing.
  EXPECT_EQ(points[0].label, "Point 1");
  EXPECT_EQ(points[1].label, "Point 3");
  EXPECT_EQ(points[3].label, "Point 5");
  // The system chosen: zone 33 is the transverse Mercator about 15 degrees east.
  const auto srs = ReferenceLines("gcp_reference.txt", "srs");
  ASSERT_EQ(srs.size(), 1u);
  EXPECT_NE(std::find(srs[0].begin(), srs[0].end(), "+zone=33"), srs[0].end());
  EXPECT_NE(tab.find("CoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0\n"), std::string::npos) << tab;
  EXPECT_NE(tab.find("Units \"m\""), std::string::npos);
  // Pixel to ground through the points' least-squares fit, as gdaltransform -order 1 puts it,
  // within a thousandth of a pixel (10 m here): GDAL fits the ground on the pixels, the
  // registration fits the pixels on the ground and inverts that, as the digitizer does.
  std::vector<cv::ControlPoint> fit(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    fit[i].mapX = points[i].x;
    fit[i].mapY = points[i].y;
    fit[i].pixelX = points[i].px;
    fit[i].pixelY = points[i].py;
  }
  double c[12];
  ASSERT_EQ(cv::ComputeRasterTransform(fit.data(), static_cast<int>(fit.size()), c), 1);
  const auto pixels = ReferenceLines("gcp_reference.txt", "pixel");
  ASSERT_EQ(pixels.size(), 5u);
  for (const auto &p : pixels) {
    const double px = std::stod(p[1]), py = std::stod(p[2]);
    EXPECT_NEAR(c[0] * px + c[1] * py + c[2], std::stod(p[3]), 0.01) << px << " " << py;
    EXPECT_NEAR(c[3] * px + c[4] * py + c[5], std::stod(p[4]), 0.01) << px << " " << py;
  }
}

TEST(ImageRegistrationResiduals, EachPointsResidualIsItsDistanceFromTheFitInPixels) {
  // The fit of pixels on the ground, as gdaltransform -i -order 1 makes it.
  const auto gcps = ReferenceLines("gcp_reference.txt", "gcp");
  std::vector<cv::ControlPoint> points(gcps.size());
  for (std::size_t i = 0; i < gcps.size(); ++i) {
    points[i].pixelX = std::stoi(gcps[i][1]);
    points[i].pixelY = std::stoi(gcps[i][2]);
    points[i].mapX = std::stod(gcps[i][3]);
    points[i].mapY = std::stod(gcps[i][4]);
  }
  std::vector<double> residuals(points.size());
  double t[12];
  ASSERT_EQ(cv::ControlPointResiduals(points.data(), static_cast<int>(points.size()), residuals.data(), t), 1);
  const auto inverse = ReferenceLines("gcp_reference.txt", "inverse");
  ASSERT_EQ(inverse.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double expected = std::hypot(std::stod(inverse[i][3]) - points[i].pixelX, std::stod(inverse[i][4]) - points[i].pixelY);
    EXPECT_NEAR(residuals[i], expected, 1e-6) << i;
  }
  EXPECT_GT(residuals[0], 0.1);  // the point off the others' fit
  // Fewer than three points, or three in a line, give none.
  EXPECT_EQ(cv::ControlPointResiduals(points.data(), 2, residuals.data(), t), 0);
  points[2].pixelX = 2 * points[1].pixelX - points[0].pixelX;
  points[2].pixelY = 2 * points[1].pixelY - points[0].pixelY;
  points[2].mapX = 2 * points[1].mapX - points[0].mapX;
  points[2].mapY = 2 * points[1].mapY - points[0].mapY;
  EXPECT_EQ(cv::ControlPointResiduals(points.data(), 3, residuals.data(), t), 0);
}

TEST_F(ImageRegistrationWindowTest, TwoPointsKeepTheWindowOpenAndACancelledRegistrationWritesNothing) {
  // OK with two points: told, the window stays; its answer used up, the window is cancelled
  // and the statement fails, saying the image has no georeference.
  EXPECT_EQ(Register("dialog 6370\npress 19\npress 19\npress 4\n"), 0);
  EXPECT_EQ(cvtest::RasterErrorId(), cv::kMsgRasterNoGeoreference);
  EXPECT_EQ(cv::IsRegistrationWindowOpen(), 0);
  ASSERT_GE(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "Alert: Registering an image takes at least three control points.");
  EXPECT_FALSE(fs::exists(folder_ + "/plain.tab"));
  // Three points in one line give no transform.
  Boxes.clear();
  EXPECT_EQ(Register("dialog 6370\npress 19\npress 8\npress 19\npress 8\npress 19\npress 8\npress 4\npress 5\n"
                     "dialog 6360\nset 5 1\nset 6 1\nok\n"
                     "dialog 6360\nset 7 10\nset 5 2\nset 6 2\nok\n"
                     "dialog 6360\nset 7 20\nset 5 3\nset 6 3\nok\n"),
            0);
  ASSERT_GE(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "Alert: The control points give no transform: at least three of them must not lie in one line.");
  EXPECT_FALSE(fs::exists(folder_ + "/plain.tab"));
  // Cancel outright.
  EXPECT_EQ(Register("dialog 6370\npress 19\npress 5\n"), 0);
  EXPECT_FALSE(fs::exists(folder_ + "/plain.tab"));
}

// A plane chosen with the window's projection button keeps the Bounds its dialog was given:
// the .TAB holds them, and a map made from the table again shows that plane.
TEST_F(ImageRegistrationWindowTest, APlaneChosenInTheWindowKeepsItsBounds) {
  ASSERT_EQ(Register("dialog 6370\npress 10\npress 19\npress 8\npress 19\npress 8\npress 19\npress 8\npress 4\n"
                     "dialog 1870\nset 4 Non-Earth\nset 5 \"Non-Earth (metres)\"\nok\n"
                     "dialog \"Non-Earth Bounds\"\nset 4 -50\nset 5 0\nset 6 2000\nset 7 1000.25\nok\n"
                     "dialog 6360\nset 5 100\nset 6 900\nok\n"
                     "dialog 6360\nset 7 60\nset 8 0\nset 5 700\nset 6 900\nok\n"
                     "dialog 6360\nset 7 60\nset 8 40\nset 5 700\nset 6 500\nok\n"),
            1)
      << cvtest::FirstErrorText();
  const std::string tab = cvtest::ReadWhole(folder_ + "/plain.tab");
  EXPECT_NE(tab.find("CoordSys NonEarth Units \"m\" Bounds (-50, 0) (2000, 1000.25)\n"), std::string::npos) << tab;
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/plain.tab\" As plain"), 1) << cvtest::FirstErrorText();
  cvtest::RunText("Close Table plain");
}

TEST_F(ImageRegistrationWindowTest, AnAnswerTheWindowCannotTakeIsToldAfterANestedDialogToo) {
  // The place-on-map button is disabled: pressing it ends the answer with an error naming it.
  EXPECT_EQ(Register("dialog 6370\npress 19\npress 8\npress 21\npress 4\n"
                     "dialog 6360\nset 5 1\nset 6 1\nok\n"),
            0);
  bool told = false;
  for (const std::string &b : Boxes) told = told || b.find("control 21 is disabled") != std::string::npos;
  EXPECT_TRUE(told) << (Boxes.empty() ? "" : Boxes.back());
  EXPECT_FALSE(fs::exists(folder_ + "/plain.tab"));
}

// A user clicking the image: a click with no point selected opens the point dialog for a new
// point there, which is then selected; a click with a point selected moves it there. What the
// window holds is noted before the user cancels.
int g_clicks = 0;
std::vector<cv::ControlPoint> g_seen;
int ClickingUser(cv::FwObject window, unsigned templateId, cv::FwDialogScript *out) {
  out->dialogId = templateId;
  out->strict = true;
  if (templateId == cv::kControlPointDialog) {
    ++g_clicks;
    out->steps = {cv::FwValue(5, std::to_string(10 + g_clicks)), cv::FwValue(6, "40"), cv::FwPress(1)};
    return cv::kFwScriptGiven;
  }
  cv::ImageViewWindowRecord *r = cv::GetRegistrationRecord();
  auto click = [&](int px, int py) {
    const cv::IntPoint at = cv::ImagePixelToView(r, px, py);
    cv::WindowEvent e{};
    e.position = (static_cast<std::uint32_t>(at.y) << 16) | static_cast<std::uint32_t>(at.x);
    e.code = cv::kEvMouseMove;
    cv::DispatchWindowEvent(window, &e);
    e.code = cv::kEvMouseDown;
    cv::DispatchWindowEvent(window, &e);
  };
  cv::WindowEvent zoom{};
  zoom.code = cv::kEvControl;
  zoom.param1 = 6;  // zoomed in, the clicks still land on their pixels
  cv::DispatchWindowEvent(window, &zoom);
  click(5, 5);
  g_seen = r->points;
  click(100, 70);
  g_seen.insert(g_seen.end(), r->points.begin(), r->points.end());
  out->steps = {cv::FwPress(5)};
  return cv::kFwScriptGiven;
}

TEST_F(ImageRegistrationWindowTest, AClickPlacesANewPointOrMovesTheSelectedOne) {
  const cv::FwScriptHooks saved = cv::GetFwScriptHooks();
  cv::FwScriptHooks hooks = saved;
  hooks.source = ClickingUser;
  cv::SetFwScriptHooks(hooks);
  g_clicks = 0;
  g_seen.clear();
  cvtest::RunText("Register Table \"" + folder_ + "/plain.png\" Type \"RASTER\" Interactive Into \"" + folder_ +
                    "/plain.tab\"");
  cv::SetFwScriptHooks(saved);
  EXPECT_EQ(g_clicks, 2);
  ASSERT_EQ(g_seen.size(), 2u);  // one point after each click
  EXPECT_EQ(g_seen[0].pixelX, 5);
  EXPECT_EQ(g_seen[0].pixelY, 5);
  EXPECT_EQ(g_seen[0].mapX, 11);
  EXPECT_EQ(g_seen[1].pixelX, 100);
  EXPECT_EQ(g_seen[1].pixelY, 70);
  EXPECT_EQ(g_seen[1].mapX, 12);
  EXPECT_STREQ(g_seen[1].label, "Point 1");
  EXPECT_FALSE(fs::exists(folder_ + "/plain.tab"));
}

// A user with a map window: the control-point tool is current while the registration window
// is open; a click in the map gives a new point the clicked position, its pixel typed in.
struct MapClick {
  int tool = -1, toolEnabled = -1, dialogs = 0;
  std::vector<cv::ControlPoint> points;
  cv::DblPoint clicked{0, 0};
};
MapClick g_map;
int MapClickingUser(cv::FwObject window, unsigned templateId, cv::FwDialogScript *out) {
  out->dialogId = templateId;
  out->strict = true;
  if (templateId == cv::kControlPointDialog) {
    ++g_map.dialogs;
    out->steps = {cv::FwValue(7, "30"), cv::FwValue(8, "20"), cv::FwPress(1)};
    return cv::kFwScriptGiven;
  }
  g_map.tool = cv::GetCurrentMapTool();
  g_map.toolEnabled = cv::IsFwMenuCommandEnabled(1730);
  const cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  cv::WindowEvent e{};
  e.code = cv::kEvMouseDown;
  e.position = (80u << 16) | 100u;
  cv::DispatchWindowEvent(map, &e);
  cv::MapPixelToCoords(cv::GetMapRecord(map), 100, 80, &g_map.clicked);
  g_map.points = cv::GetRegistrationRecord()->points;
  out->steps = {cv::FwPress(5)};
  return cv::kFwScriptGiven;
}

TEST_F(ImageRegistrationWindowTest, TheControlPointToolGivesAPointTheMapPositionClicked) {
  // Without a registration window the tool has nothing to place points for.
  cv::DblPoint somewhere{1, 1};
  EXPECT_EQ(cv::AddPointFromMap(0, &somewhere), 0);
  EXPECT_EQ(cvtest::RasterErrorId(), 1231u);
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As c ReadOnly"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Map From c"), 1) << cvtest::FirstErrorText();
  const cv::FwScriptHooks saved = cv::GetFwScriptHooks();
  cv::FwScriptHooks hooks = saved;
  hooks.source = MapClickingUser;
  cv::SetFwScriptHooks(hooks);
  g_map = MapClick{};
  cvtest::RunText("Register Table \"" + folder_ + "/plain.png\" Type \"RASTER\" Interactive Into \"" + folder_ +
                    "/plain.tab\"");
  cv::SetFwScriptHooks(saved);
  EXPECT_EQ(g_map.tool, 24);
  EXPECT_EQ(g_map.toolEnabled, 1);
  EXPECT_EQ(g_map.dialogs, 1);
  ASSERT_EQ(g_map.points.size(), 1u);
  EXPECT_EQ(g_map.points[0].pixelX, 30);
  EXPECT_EQ(g_map.points[0].pixelY, 20);
  // As the point dialog's fields showed the position (and OK read it back).
  EXPECT_NEAR(g_map.points[0].mapX, g_map.clicked.x, 1e-4);
  EXPECT_NEAR(g_map.points[0].mapY, g_map.clicked.y, 1e-4);
  // Closed, the window takes the tool with it.
  EXPECT_EQ(cv::IsFwMenuCommandEnabled(1730), 0);
  EXPECT_NE(cv::GetCurrentMapTool(), 24);
  cvtest::RunText("Close All");
}

// A user with a map window who switches tools and the crosshair while the registration
// window is open. What the window showed is noted before the user cancels.
struct ToolsAndCrosshair {
  std::vector<int> toolButton;   // button 21 enabled, after each tool change
  std::vector<int> crossOn;      // the crosshair switch, after each step
  std::vector<int> crossShown;   // shown in the window, after each step
  cv::IntPoint shownAt{0, 0};
  cv::IntPoint second{0, 0};
};
ToolsAndCrosshair g_tc;
int ToolAndCrosshairUser(cv::FwObject window, unsigned templateId, cv::FwDialogScript *out) {
  out->dialogId = templateId;
  out->strict = true;
  if (templateId != cv::kRegistrationTemplate) {
    out->steps = {cv::FwPress(2)};
    return cv::kFwScriptGiven;
  }
  auto button = [&] { g_tc.toolButton.push_back(cv::IsWinEnabled(cv::GetDlgCtl(window, 21)) ? 1 : 0); };
  // The control-point tool current as the window opened: its button is not offered.
  button();
  cv::SetCurrentToolByCommand(1701);
  button();
  cv::SetCurrentToolByCommand(1730);
  button();
  cv::ImageViewWindowRecord *r = cv::GetRegistrationRecord();
  auto send = [&](cv::WindowEvent e) {
    cv::DispatchWindowEvent(window, &e);
    cv::IntPoint at{};
    g_tc.crossOn.push_back(cv::IsCrosshairOn());
    const int shown = cv::GetCrosshairPoint(window, &at);
    g_tc.crossShown.push_back(shown);
    if (shown && g_tc.shownAt.x == 0) g_tc.shownAt = at;  // where it showed first
  };
  auto move = [&](int x, int y) {
    cv::WindowEvent e{};
    e.code = cv::kEvMouseMove;
    e.position = (static_cast<std::uint32_t>(y) << 16) | static_cast<std::uint32_t>(x);
    send(e);
  };
  auto key = [&](std::uintptr_t k) {
    cv::WindowEvent e{};
    e.code = cv::kEvKey;
    e.param1 = k;
    send(e);
  };
  cv::WindowEvent e{};
  const int x = r->view.x1, y = r->view.y1;
  key('c');                 // 0: on, nothing shown yet
  move(x + 10, y + 10);     // 1: the first move only arms it
  move(x + 20, y + 15);     // 2: shown at the pointer
  g_tc.second = cv::IntPoint{static_cast<std::int16_t>(x + 20), static_cast<std::int16_t>(y + 15)};
  move(x + 2000, y + 10);   // 3: off the image, taken away
  e.code = cv::kEvControl;
  e.param1 = 19;            // 4: a new point fills the list: put away, the switch remembered
  send(e);
  e = cv::WindowEvent{};
  e.code = cv::kEvPaint;    // 5: back after the drawing, armed again by the next move
  send(e);
  move(x + 5, y + 5);       // 6
  move(x + 6, y + 6);       // 7: shown
  key('C');                 // 8: either letter case switches it off
  out->steps = {cv::FwPress(5)};
  return cv::kFwScriptGiven;
}

TEST_F(ImageRegistrationWindowTest, TheToolButtonFollowsTheToolAndTheCrosshairFollowsThePointer) {
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As c ReadOnly"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Map From c"), 1) << cvtest::FirstErrorText();
  const cv::FwScriptHooks saved = cv::GetFwScriptHooks();
  cv::FwScriptHooks hooks = saved;
  hooks.source = ToolAndCrosshairUser;
  cv::SetFwScriptHooks(hooks);
  g_tc = ToolsAndCrosshair{};
  cvtest::RunText("Register Table \"" + folder_ + "/plain.png\" Type \"RASTER\" Interactive Into \"" + folder_ +
                    "/plain.tab\"");
  cv::SetFwScriptHooks(saved);
  EXPECT_EQ(g_tc.toolButton, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(g_tc.crossOn, (std::vector<int>{1, 1, 1, 1, 0, 1, 1, 1, 0}));
  EXPECT_EQ(g_tc.crossShown, (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(g_tc.shownAt.x, g_tc.second.x);
  EXPECT_EQ(g_tc.shownAt.y, g_tc.second.y);
  EXPECT_EQ(cv::IsCrosshairOn(), 0);
  cvtest::RunText("Close All");
}

// The notice that a table is going away (notice 2) closes the window as cancelled.
int g_openAfterNotice = -1;
int NoticeSender(cv::FwObject window, unsigned templateId, cv::FwDialogScript *out) {
  out->dialogId = templateId;
  cv::WindowNotification n{};
  n.notice = cv::kNoticeTableRemoved;
  cv::WindowEvent e{};
  e.code = cv::kEvProgram;
  e.param1 = cv::kEvNotification;
  e.param2 = reinterpret_cast<std::uintptr_t>(&n);
  cv::DispatchWindowEvent(window, &e);
  g_openAfterNotice = cv::IsRegistrationWindowOpen();
  return cv::kFwScriptGiven;
}

TEST_F(ImageRegistrationWindowTest, NoticeTwoClosesTheWindowAsCancelled) {
  g_openAfterNotice = -1;
  const cv::FwScriptHooks saved = cv::GetFwScriptHooks();
  cv::FwScriptHooks hooks = saved;
  hooks.source = NoticeSender;
  cv::SetFwScriptHooks(hooks);
  EXPECT_EQ(cvtest::RunText("Register Table \"" + folder_ + "/plain.png\" Type \"RASTER\" Interactive Into \"" +
                              folder_ + "/plain.tab\""),
            0);
  cv::SetFwScriptHooks(saved);
  EXPECT_EQ(g_openAfterNotice, 0);
  EXPECT_FALSE(fs::exists(folder_ + "/plain.tab"));
}

TEST_F(ImageRegistrationWindowTest, ZoomButtonsAreDisabledAtTheirLimits) {
  struct Case {
    const char *presses;
    const char *refused;  // the press that finds its button disabled, or none
  } const kCases[] = {
      {"press 6\npress 6\npress 6\npress 6\npress 6\n", nullptr},              // up to 2^5
      {"press 6\npress 6\npress 6\npress 6\npress 6\npress 6\n", "control 6 is disabled"},
      {"press 7\npress 7\npress 7\npress 7\npress 7\n", nullptr},              // down to 2^-5
      {"press 7\npress 7\npress 7\npress 7\npress 7\npress 7\n", "control 7 is disabled"},
  };
  for (const Case &c : kCases) {
    Boxes.clear();
    Register(std::string("dialog 6370\n") + c.presses + "press 5\n");
    bool refused = false;
    for (const std::string &b : Boxes) refused = refused || (c.refused && b.find(c.refused) != std::string::npos);
    EXPECT_EQ(refused, c.refused != nullptr) << c.presses;
    cv::ClearErrors();
  }
}

TEST_F(ImageRegistrationWindowTest, ThePointDialogKeepsPixelsOnTheImage) {
  // A pixel beyond the image's 120 columns is refused in the dialog, which stays open.
  EXPECT_EQ(Register("dialog 6370\npress 19\npress 8\npress 5\n"
                     "dialog 6360\nset 7 121\nset 5 1\nset 6 1\nok\ncancel\n"),
            0);
  EXPECT_FALSE(fs::exists(folder_ + "/plain.tab"));
  ASSERT_GE(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find("120"), std::string::npos) << Boxes[0];
}

TEST_F(ImageRegistrationWindowTest, CoordinatesShownInDegreesAreWrittenInDegrees) {
  // The points typed in UTM metres, then shown in degrees (the units dialog's first entry):
  // the .TAB holds their degrees as cs2cs gives them.
  ASSERT_EQ(Register("dialog 6370\npress 10\npress 19\npress 8\npress 19\npress 8\npress 19\npress 8\npress 9\npress 4\n"
                     "dialog 1870\nset 4 World\nset 5 \"WGS 84 / UTM zone 33N\"\nok\n"
                     "dialog 6360\nset 5 500000\nset 6 5000000\nok\n"
                     "dialog 6360\nset 7 120\nset 5 501200\nset 6 5000000\nok\n"
                     "dialog 6360\nset 7 120\nset 8 80\nset 5 501200\nset 6 4999200\nok\n"
                     "dialog 6350\nitem 4 0\nok\n"),
            1)
      << cvtest::FirstErrorText();
  const std::string tab = cvtest::ReadWhole(folder_ + "/plain.tab");
  EXPECT_NE(tab.find("Units \"degree\""), std::string::npos) << tab;
  const std::vector<Point> points = TabPoints(tab);
  ASSERT_EQ(points.size(), 3u) << tab;
  for (const auto &d : ReferenceLines("gcp_reference.txt", "degrees")) {
    const double x = std::stod(d[1]), y = std::stod(d[2]);
    const Point &p = x == 500000 ? points[0] : points[2];
    EXPECT_NEAR(p.x, std::stod(d[3]), 1e-8) << x << " " << y;
    EXPECT_NEAR(p.y, std::stod(d[4]), 1e-8) << x << " " << y;
  }
}

}  // namespace image_registration_window_test
}  // namespace
