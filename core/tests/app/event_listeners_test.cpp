// The events the table engine, the selection and the windows tell the layers above them go
// to lists of listeners: a listener that one more layer (here the test) adds hears them, and
// every layer's listener added before it still hears them too. When each layer replaced a
// saved hook instead, a handler that did not call the one it replaced left the maps and
// browsers holding a closed table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app.h"
#include "windows/map/map_window.h"
#include "menus/menu_refresh.h"
#include "tables/open_tables.h"
#include "language/programs/programs.h"
#include "queries/queries.h"
#include "statement_support.h"
#include "tables/table_hooks.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace event_listeners_test {

std::vector<cv::TableRecord *> g_forgotten;
std::vector<cv::FwObject> g_closing;
int g_selectionChanges = 0;

// Listeners that, as a handler that forgot its forward call did, do nothing for anyone else.
void ForgetOnlyHere(cv::TableRecord *table) { g_forgotten.push_back(table); }
void ClosingOnlyHere(cv::FwObject window) { g_closing.push_back(window); }
void SelectionOnlyHere(cv::TableStorage *, cv::TableStorage *, std::int32_t) { ++g_selectionChanges; }

class WindowEventListeners : public ::testing::Test {
 protected:
  void SetUp() override {
    g_forgotten.clear();
    g_closing.clear();
    g_selectionChanges = 0;
    cv::TableEvents().forgetTableInWindows.Add(ForgetOnlyHere);
    cv::WindowEvents().windowClosing.Add(ClosingOnlyHere);
    cv::SelectionChangeListeners().Add(SelectionOnlyHere);
  }
  void TearDown() override {
    cv::TableEvents().forgetTableInWindows.Remove(ForgetOnlyHere);
    cv::WindowEvents().windowClosing.Remove(ClosingOnlyHere);
    cv::SelectionChangeListeners().Remove(SelectionOnlyHere);
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
  }
};

TEST_F(WindowEventListeners, ClosingATableStillClosesItsMapAndBrowserWhenALaterLayerListens) {
  const std::string folder = cvtest::FreshFolder("event-listeners-close");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  ASSERT_EQ(cvtest::RunStatement("Open Table \"" + states + "\" As heard"), 1);
  ASSERT_EQ(cvtest::RunStatement("Map From heard"), 1);
  ASSERT_EQ(cvtest::RunStatement("Browse * From heard"), 1);
  const cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  const cv::FwObject browser = cv::GetTopWindowOfType(cv::kWinBrowser);
  ASSERT_TRUE(map && browser);
  cv::TableRecord *table = nullptr;
  ASSERT_TRUE(cv::FindOpenTable("heard", nullptr, &table));

  ASSERT_EQ(cvtest::RunStatement("Close Table heard"), 1);
  EXPECT_EQ(cv::GetTopWindowOfType(cv::kWinMap), 0) << "the map's layer went with the table";
  EXPECT_EQ(cv::GetTopWindowOfType(cv::kWinBrowser), 0) << "the browser went with the table";
  EXPECT_EQ(cvtest::EvalText("NumWindows()"), "0");
  EXPECT_NE(std::find(g_forgotten.begin(), g_forgotten.end(), table), g_forgotten.end())
      << "the later listener heard it too";
  EXPECT_NE(std::find(g_closing.begin(), g_closing.end(), map), g_closing.end());
  EXPECT_NE(std::find(g_closing.begin(), g_closing.end(), browser), g_closing.end());
}

TEST_F(WindowEventListeners, ASelectionReachesTheLaterListenerAndTheMenusStillFollowIt) {
  const std::string folder = cvtest::FreshFolder("event-listeners-select");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  ASSERT_EQ(cvtest::RunStatement("Open Table \"" + states + "\" As picked"), 1);
  ASSERT_EQ(cvtest::RunStatement("Select * From picked Where RowID <= 3"), 1);
  EXPECT_GE(g_selectionChanges, 1);
  EXPECT_EQ(cvtest::EvalText("SelectionInfo(3)"), "3");
  // The menus' listener (added when the menus were installed) turns the commands on the
  // selected rows (Unselect All, Invert Selection) on, and off again with the selection.
  EXPECT_TRUE(cv::IsCommandEnabled(304));
  EXPECT_TRUE(cv::IsCommandEnabled(311));
  const int heard = g_selectionChanges;
  ASSERT_EQ(cvtest::RunStatement("Run Menu Command 304"), 1);
  EXPECT_GT(g_selectionChanges, heard);
  EXPECT_FALSE(cv::IsCommandEnabled(304));
}

// Every layer that chained its handler onto these events is among the listeners once the
// layers are installed: the windows and themes of a table, the legends, layouts, digitizer
// and redistricter of a closing window, the programs and automation of a changed one.
TEST(EventListenerCounts, EveryLayerThatHeardAnEventIsAmongItsListeners) {
  EXPECT_GE(cv::TableEvents().forgetTableInWindows.Count(), 6);  // maps, browsers, graphs, 3D, statistics, themes
  EXPECT_GE(cv::TableEvents().storageRowsChanged.Count(), 8);  // the same with layouts and style lists
  EXPECT_GE(cv::TableEvents().removeStorageLayers.Count(), 1);
  EXPECT_GE(cv::TableEvents().tableClosing.Count(), 1);  // the temporary columns
  EXPECT_GE(cv::WindowEvents().windowClosing.Count(), 10);
  EXPECT_GE(cv::WindowEvents().windowChanged.Count(), 5);
  EXPECT_GE(cv::SelectionChangeListeners().Count(), 6);
  EXPECT_GE(cv::ProgramGoneListeners().Count(), 3);  // bookmarks, buttons and menu items, objects
  EXPECT_GE(cv::IdleWorkListeners().Count(), 2);  // deferred statements, automation
  EXPECT_GE(cv::MapToolHandlers().Count(), 4);  // map tools, rotate point, window drag, control points
}

}  // namespace event_listeners_test
}  // namespace
