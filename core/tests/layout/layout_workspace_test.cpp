// Layouts in workspaces: the statements written for a layout (its objects, frames by the
// title of their window, page extents, ruler, page breaks, frame contents, zoom, centre,
// opacity) and a workspace saved here read back by a new launcher process into a layout
// whose picture is the same, pixel for pixel, turned texts included; frames of legends that share one title read
// back showing their own legends, and legends read back follow their map's title.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "layout_support.h"
#include "object_handle.h"
#include "tables/rows/row_fetch.h"
#include "tables/open_tables.h"
#include "themes/theme_legend.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace {
namespace layout_workspace_test {

using layouttest::RunStatement;
using layouttest::EvalTextQuiet;

class LayoutWorkspace : public ::testing::Test {
 protected:
  void SetUp() override {
    layouttest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("layout-workspace");
    const std::string states = cvtest::CopyFixtureTable("us/states", folder_);
    ASSERT_EQ(RunStatement("Open Table \"" + states + "\" As states"), 1);
    ASSERT_EQ(RunStatement("Map From states Position (0.5, 0.5) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Layout Position (1, 1) Units \"in\" Width 6 Units \"in\" Height 5 Units \"in\""), 1);
    layout_ = layouttest::FrontLayout();
    ASSERT_EQ(RunStatement("Set CoordSys Layout Units \"in\""), 1);
    ASSERT_EQ(RunStatement("Create Frame (1, 1.5) (7, 6) Pen (1, 2, 0) Brush (2, 16777215, 16777215) Title \"states Map\" FillFrame On"), 1);
    ASSERT_EQ(RunStatement("Create Text \"United States\" (1, 0.5) (5, 1.2) Font (\"DejaVu Sans\", 1, 24, 0)"), 1);
    ASSERT_EQ(RunStatement("Create Rect (1, 7) (7, 8) Pen (2, 2, 255) Brush (2, 16744448, 16777215)"), 1);
    // Texts turned into each quarter: each reads back where it was, not moved along the page.
    const char *turned[] = {"(1.5, 9.5) (3, 9.8) Angle 45", "(4.5, 9.5) (6, 9.8) Angle 120",
                            "(2.5, 10.5) (4, 10.8) Angle 200", "(5, 10.2) (6.5, 10.5) Angle 300"};
    for (const char *t : turned)
      ASSERT_EQ(RunStatement(std::string("Create Text \"Turned\" ") + t + " Font (\"DejaVu Sans\", 0, 14, 255)"), 1);
    ASSERT_EQ(RunStatement("Set Layout Extents (1, 2) Ruler Off Pagebreaks Off Frame Contents On Zoom 75 Objects Alpha 200"), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    RunStatement("Close All");
    cv::ClearErrors();
  }
  std::string folder_;
  cv::FwObject layout_ = 0;
};

TEST_F(LayoutWorkspace, StatementsOfALayout) {
  std::string text;
  ASSERT_EQ(cv::ComposeWorkspaceText((folder_ + "/s.wor").c_str(), &text), 1) << cvtest::TakeShownMessages();
  // The layout after the map it frames.
  const std::size_t map = text.find("Map From"), layout = text.find("\nLayout\n");
  ASSERT_NE(map, std::string::npos);
  ASSERT_NE(layout, std::string::npos);
  EXPECT_LT(map, layout);
  for (const char *piece : {"  Set CoordSys Layout Units \"in\"\n",
                            "  Create Frame Into Window workspaceLayoutWindow (1,1.5) (7,6)", " Title \"states Map\" FillFrame On\n", "  Create Text Into Window workspaceLayoutWindow",
                            "  Create Rect Into Window workspaceLayoutWindow",
                            "  Set Layout Window workspaceLayoutWindow Extents (1, 2) Ruler Off Pagebreaks Off Frame Contents On\n",
                            "  Set Layout Window workspaceLayoutWindow Zoom 75 Center (", " Objects Alpha 200\n",
                            "  Run Command uniqueStringName\n"}) {
    SCOPED_TRACE(piece);
    EXPECT_NE(text.find(piece), std::string::npos) << text.substr(layout);
  }
  // A frame comes before the rectangle drawn after it: row order is drawing order.
  EXPECT_LT(text.find("Create Frame"), text.find("Create Rect"));
}

TEST_F(LayoutWorkspace, ANewLauncherReadsTheLayoutBackToTheSamePicture) {
  const std::string wor = folder_ + "/session.wor";
  ASSERT_EQ(RunStatement("Save Workspace As \"" + wor + "\""), 1);
  const std::string before = folder_ + "/before.png", after = folder_ + "/after.png";
  const std::string size = " Type \"PNG\" Width 400 Units \"pt\" Height 600 Units \"pt\"";
  ASSERT_EQ(RunStatement("Save Window " + std::to_string(static_cast<long>(layout_)) + " As \"" + before + "\"" + size), 1);
  std::string err;
  const int status = layouttest::RunLauncher(
      "'" + wor + "'", "Print WindowInfo(FrontWindow(), 3)\nSave Window FrontWindow() As \"" + after + "\"" + size + "\n",
      &err, folder_);
  ASSERT_EQ(status, 0) << err;
  cv::FwObject a = cv::LoadPngDrawTarget(before.c_str());
  cv::FwObject b = cv::LoadPngDrawTarget(after.c_str());
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0) << err;
  int wa = 0, ha = 0, wb = 0, hb = 0;
  cv::GetDrawTargetSize(a, &wa, &ha);
  cv::GetDrawTargetSize(b, &wb, &hb);
  ASSERT_EQ(wa, wb);
  ASSERT_EQ(ha, hb);
  int differing = 0;
  for (int y = 0; y < ha; ++y)
    for (int x = 0; x < wa; ++x) differing += (cv::GetDrawPixel(a, x, y) & 0xFFFFFF) != (cv::GetDrawPixel(b, x, y) & 0xFFFFFF);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(layouttest::InkInRect(a, 0, 0, wa, ha), 1000);
  cv::DestroyDrawTarget(a);
  cv::DestroyDrawTarget(b);
}

// The windows a layout's frames show, in row order (0 for an empty frame).
std::vector<cv::FwObject> FramedWindows(cv::FwObject layout) {
  std::vector<cv::FwObject> out;
  cv::RowCursor cursor;
  if (!cv::RowCursorOpen(&cursor, cv::GetLayoutTable(layout))) return out;
  cv::ObjectHandle handle = nullptr;
  cv::ObjectRecord *o = nullptr;
  if (cv::NewObject(&handle, &o, cv::kObjPoint, 0)) {
    while (cv::RowCursorNext(&cursor, 1, o))
      if (o->type == cv::kObjFrame) out.push_back(cv::FindFramedWindow(o->u.frame.frameWindow, nullptr));
    cv::FreeObject(&handle);
  }
  cv::RowCursorClose(&cursor);
  return out;
}

int TypeOf(cv::FwObject w) {
  const cv::AppWindowRecord *r = cv::GetWindowRecord(w);
  return r ? r->type : 0;
}

// The title a window was given, without the number it shows beside others of that title.
std::string BaseTitle(cv::FwObject w) {
  const cv::AppWindowRecord *r = cv::GetWindowRecord(w);
  return r ? r->title : "";
}

// Two legends of one map show one title ("Legend of states Map"); each is framed in the
// layout, and the workspace gives each frame its own legend again.
struct TwoLegends {
  const char *name;
  const char *first, *second;  // statements, MAP standing for the map's id
};

class LegendFrames : public LayoutWorkspace, public ::testing::WithParamInterface<TwoLegends> {};

std::string WithMap(std::string text, cv::FwObject map) {
  const std::size_t at = text.find("MAP");
  if (at != std::string::npos) text.replace(at, 3, std::to_string(static_cast<long>(map)));
  return text;
}

TEST_P(LegendFrames, EachFrameShowsItsOwnLegendReadBack) {
  ASSERT_EQ(RunStatement("Shade 1 With area_sqdeg Ranges 0 : 10 Brush (2, 255, 0), 10 : 1000 Brush (2, 65280, 0)"), 1);
  const cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  std::vector<cv::FwObject> legends;
  std::vector<int> types;
  for (const char *statement : {GetParam().first, GetParam().second}) {
    ASSERT_EQ(RunStatement(WithMap(statement, map)), 1) << cvtest::TakeShownMessages();
    legends.push_back(cv::GetFrontWindow());
    types.push_back(TypeOf(legends.back()));
    ASSERT_TRUE(types.back() == cv::kWinCartLegend || types.back() == cv::kWinThemeLegend);
  }
  ASSERT_NE(legends[0], legends[1]);
  char a[256] = "", b[256] = "";
  cv::GetWinText(legends[0], a, sizeof a);
  cv::GetWinText(legends[1], b, sizeof b);
  ASSERT_STREQ(a, b);  // the fault needs one title for both
  double y = 1;
  for (cv::FwObject w : legends) {
    ASSERT_EQ(RunStatement("Create Frame Into Window " + std::to_string(static_cast<long>(layout_)) + " (1, " +
                           std::to_string(y) + ") (3, " + std::to_string(y + 1.5) + ") From Window " +
                           std::to_string(static_cast<long>(w))),
              1);
    y += 2;
  }
  const std::string wor = folder_ + "/legends.wor";
  std::string first, again;
  ASSERT_EQ(cv::ComposeWorkspaceText(wor.c_str(), &first), 1) << cvtest::TakeShownMessages();
  // The map's frame, alone of its title, keeps its Title clause.
  EXPECT_NE(first.find("Title \"states Map\" FillFrame On"), std::string::npos) << first;
  ASSERT_EQ(RunStatement("Save Workspace As \"" + wor + "\""), 1);
  cv::CloseAllAppWindows();
  ASSERT_EQ(RunStatement("Close All"), 1);
  ASSERT_EQ(RunStatement("Run Application \"" + wor + "\""), 1) << cvtest::TakeShownMessages();
  const cv::FwObject layout = cv::GetTopWindowOfType(cv::kWinLayout);
  const std::vector<cv::FwObject> framed = FramedWindows(layout);
  ASSERT_EQ(framed.size(), 3u);
  EXPECT_EQ(TypeOf(framed[0]), cv::kWinMap);
  EXPECT_EQ(TypeOf(framed[1]), types[0]);
  EXPECT_EQ(TypeOf(framed[2]), types[1]);
  EXPECT_NE(framed[1], framed[2]);
  EXPECT_NE(framed[1], 0);
  EXPECT_NE(framed[2], 0);
  // And the session read back saves as it was saved (the layout's centre is read back
  // through the page and may move in its last digit).
  ASSERT_EQ(cv::ComposeWorkspaceText(wor.c_str(), &again), 1) << cvtest::TakeShownMessages();
  const auto upToZoom = [](const std::string &text) { return text.substr(0, text.find(" Zoom 75 Center")); };
  EXPECT_EQ(upToZoom(again), upToZoom(first));
}

const TwoLegends kTwoLegends[] = {
    {"TwoCartographicLegends", "Create Cartographic Legend From Window MAP Frame From Layer 1",
     "Create Cartographic Legend From Window MAP Frame From Layer 2"},
    {"CartographicAndThemeLegend", "Create Cartographic Legend From Window MAP Frame From Layer 1",
     "Create Legend From Window MAP"},
    {"TwoThemeLegendWindows", "Create Legend From Window MAP", "Create Legend From Window MAP"},
};
INSTANTIATE_TEST_SUITE_P(Legends, LegendFrames, ::testing::ValuesIn(kTwoLegends),
                         [](const ::testing::TestParamInfo<TwoLegends> &info) { return std::string(info.param.name); });

// On the desktop, making a frame brings the framed window forward. A workspace read back so
// still puts every object after a frame, and the page settings, into the layout, and none
// into the map in front.
TEST_F(LayoutWorkspace, FramedWindowBroughtForwardTakesNothingReadBack) {
  std::string text;
  const std::string wor = folder_ + "/forward.wor";
  ASSERT_EQ(cv::ComposeWorkspaceText(wor.c_str(), &text), 1) << cvtest::TakeShownMessages();
  const std::size_t layout = text.find("\nLayout\n");
  ASSERT_NE(layout, std::string::npos);
  text.insert(layout + 1, "Dim framedMap As Integer\nframedMap = FrontWindow()\n");
  for (std::size_t at = text.find("  Create Frame"); at != std::string::npos; at = text.find("  Create Frame", at + 1))
    text.insert(text.find('\n', at) + 1, "  Set Window framedMap Front\n");
  cvtest::WriteWhole(wor, text);
  cv::CloseAllAppWindows();
  ASSERT_EQ(RunStatement("Close All"), 1);
  ASSERT_EQ(RunStatement("Run Application \"" + wor + "\""), 1) << cvtest::TakeShownMessages();
  const cv::FwObject read = cv::GetTopWindowOfType(cv::kWinLayout);
  ASSERT_NE(read, 0);
  ASSERT_EQ(TypeOf(cv::GetFrontWindow()), cv::kWinMap);  // the fault needs the map in front
  EXPECT_EQ(cv::GetTableRowCount(cv::GetLayoutTable(read)), 7);  // frame, text, rectangle, turned texts
  const cv::TableRecord *cosmetic = cv::GetMapCosmeticTable(cv::GetMapRecord(cv::GetFrontWindow()));
  EXPECT_TRUE(!cosmetic || cv::GetTableRowCount(cosmetic) == 0);
  const cv::LayoutRecord *l = cv::GetLayoutRecord(read);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->pagesDown, 2);
  EXPECT_EQ(l->objectsAlpha, 200);
}

// Legends titled after their map follow it when it is renamed, before a workspace and
// after one; a legend given a title of its own keeps it.
TEST_F(LayoutWorkspace, LegendsFollowTheirMapsTitleReadBack) {
  ASSERT_EQ(RunStatement("Shade 1 With area_sqdeg Ranges 0 : 10 Brush (2, 255, 0), 10 : 1000 Brush (2, 65280, 0)"), 1);
  const std::string map = std::to_string(static_cast<long>(cv::GetTopWindowOfType(cv::kWinMap)));
  ASSERT_EQ(RunStatement("Create Cartographic Legend From Window " + map + " Frame From Layer 1"), 1);
  const cv::FwObject plain = cv::GetFrontWindow();
  ASSERT_EQ(RunStatement("Create Cartographic Legend From Window " + map + " Window Title \"Mine\" Frame From Layer 2"), 1);
  const cv::FwObject own = cv::GetFrontWindow();
  ASSERT_EQ(RunStatement("Create Legend From Window " + map), 1);
  const cv::FwObject theme = cv::GetFrontWindow();
  ASSERT_EQ(RunStatement("Set Window " + map + " Title \"Renamed\""), 1);
  EXPECT_EQ(BaseTitle(plain), "Legend of Renamed");
  EXPECT_EQ(BaseTitle(own), "Mine");
  EXPECT_EQ(BaseTitle(theme), "Legend of Renamed");
  const std::string wor = folder_ + "/renamed.wor";
  ASSERT_EQ(RunStatement("Save Workspace As \"" + wor + "\""), 1);
  cv::CloseAllAppWindows();
  ASSERT_EQ(RunStatement("Close All"), 1);
  ASSERT_EQ(RunStatement("Run Application \"" + wor + "\""), 1) << cvtest::TakeShownMessages();
  const cv::FwObject read = cv::GetTopWindowOfType(cv::kWinMap);
  ASSERT_EQ(RunStatement("Set Window " + std::to_string(static_cast<long>(read)) + " Title \"Again\""), 1);
  std::vector<std::string> cart, themes;
  std::vector<cv::FwObject> legends;
  cv::WindowCursor cursor;
  while (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor)) {
    if (r->type == cv::kWinCartLegend) {
      cart.push_back(r->title);
      legends.push_back(r->window);
    }
    if (r->type == cv::kWinThemeLegend && cv::GetThemeLegendRecord(r->window) && !cv::GetThemeLegendRecord(r->window)->floating) {
      themes.push_back(r->title);
      legends.push_back(r->window);
    }
  }
  std::sort(cart.begin(), cart.end());
  EXPECT_EQ(cart, (std::vector<std::string>{"Legend of Again", "Mine"}));
  EXPECT_EQ(themes, std::vector<std::string>{"Legend of Again"});
  // A legend given a title and put back to its default takes its map's again.
  const std::string id = std::to_string(static_cast<long>(read));
  for (cv::FwObject legend : legends) {
    const std::string window = std::to_string(static_cast<long>(legend));
    ASSERT_EQ(RunStatement("Set Window " + window + " Title \"Held\""), 1);
    ASSERT_EQ(RunStatement("Set Window " + id + " Title \"Third\""), 1);
    EXPECT_EQ(BaseTitle(legend), "Held") << TypeOf(legend);
    ASSERT_EQ(RunStatement("Set Window " + window + " Title Default"), 1);
    EXPECT_EQ(BaseTitle(legend), "Legend of Third") << TypeOf(legend);
    ASSERT_EQ(RunStatement("Set Window " + id + " Title \"Again\""), 1);
  }
}

// A layout left maximised in front of a browser and a map that has a cartographic legend
// comes back in front and maximised, and behind it the map, not the legend: the windows are brought
// forward in the order they were last activated, the maximised one among them, and the
// map is named by its own statements, before its legend is made in front of it.
TEST_F(LayoutWorkspace, AMaximisedLayoutInFrontComesBackInFront) {
  const std::string map = EvalTextQuiet("WindowID(1)");
  ASSERT_EQ(RunStatement("Create Cartographic Legend From Window " + map + " Frame From Layer 1"), 1);
  ASSERT_EQ(RunStatement("Browse * From states"), 1);
  ASSERT_EQ(RunStatement("Set Window " + map + " Front"), 1);
  ASSERT_EQ(RunStatement("Set Window " + std::to_string(static_cast<long>(layout_)) + " Front"), 1);
  ASSERT_EQ(RunStatement("Set Window " + std::to_string(static_cast<long>(layout_)) + " Max"), 1);
  const std::string wor = folder_ + "/front.wor";
  ASSERT_EQ(RunStatement("Save Workspace As \"" + wor + "\""), 1);
  cv::CloseAllAppWindows();
  ASSERT_EQ(RunStatement("Close All"), 1);
  ASSERT_EQ(RunStatement("Run Application \"" + wor + "\""), 1) << cvtest::ReadWhole(wor);
  EXPECT_EQ(EvalTextQuiet("WindowInfo(FrontWindow(), 3) + \" \" + WindowInfo(FrontWindow(), 9)"), "3 2")
      << cvtest::ReadWhole(wor);
  ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  EXPECT_EQ(EvalTextQuiet("WindowInfo(FrontWindow(), 3)"), "1") << cvtest::ReadWhole(wor);
}

}  // namespace layout_workspace_test
}  // namespace
