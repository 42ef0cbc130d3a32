// Cartographic legends of a live server table whose styles come from the map catalog: with
// FromMapCatalog On the frame's rows are the catalog's styles for every kind of object the
// catalog says the table holds, made without reading a row; Off lists the styles the
// objects use. The clause comes back from a workspace. On a SQLite file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/live_remote_source.h"
#include "tables/table_record.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace live_catalog_legend_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

std::vector<cv::FwObject> Legends() {
  std::vector<cv::FwObject> out;
  cv::WindowCursor cursor;
  while (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor))
    if (r->type == cv::kWinCartLegend) out.push_back(r->window);
  return out;
}

std::string Id(cv::FwObject w) { return std::to_string(static_cast<long long>(w)); }

std::int64_t RowsRead(const char *table) {
  cv::TableRecord *t = cv::FindTable(table);
  return t && t->memberCount > 0 ? cv::GetLiveFetchCounts(t->members[0]).rowsRead : -1;
}

// The frame's rows as "kind:style" texts: a symbol's shape, a line's width, a region's
// brush pattern, read from the rows' sample objects.
std::vector<std::string> FrameRows(cv::FwObject legend) {
  const std::string w = Id(legend);
  std::vector<std::string> out;
  const int n = std::atoi(ServerEval("LegendFrameInfo(" + w + ", 1, 13)").c_str());
  for (int row = 1; row <= n; ++row) {
    const std::string sample = "LegendStyleInfo(" + w + ", 1, " + std::to_string(row) + ", 3)";
    const std::string type = ServerEval("ObjectInfo(" + sample + ", 1)");
    if (type == "5") out.push_back("symbol:" + ServerEval("StyleAttr(ObjectInfo(" + sample + ", 2), 1)"));
    else if (type == "3" || type == "4") out.push_back("line:" + ServerEval("StyleAttr(ObjectInfo(" + sample + ", 2), 1)"));
    else out.push_back("region " + type + ":" + ServerEval("StyleAttr(ObjectInfo(" + sample + ", 3), 1)"));
  }
  return out;
}

class LiveCatalogLegend : public ::testing::Test {
 protected:
  // A live table of points whose catalog gives styles for every kind of object, mapped;
  // the map window's id.
  std::string MakePlaces(const std::string &folder) {
    const int n = cvtest::ServerConnect(cvtest::SqliteConnectionString(folder + "/l.db"));
    EXPECT_GT(n, 0);
    const std::string sn = std::to_string(n);
    const std::string made = ServerEval("Server_Execute(" + sn +
                                        ", \"CREATE TABLE places (k integer PRIMARY KEY, name varchar(20), obj blob)\")");
    EXPECT_NE(made, "<error>") << Errors();
    ServerRun("Server " + made + " Close");
    // The catalog says the table holds objects of every kind, each kind with its style.
    EXPECT_TRUE(ServerRun("Server " + sn + " Create Map For \"places\" Type SQS \"obj\" CoordSys Earth Projection 1, 104 "
                          "ObjectType All MapBounds Values (-180, -90) (180, 90) Symbol (40, 255, 18) "
                          "LineStyle Pen (3, 2, 65280) RegionStyle Pen (1, 2, 0) Brush (5, 16711680, 16777215)"))
        << Errors();
    const std::string tab = folder + "/places.tab";
    EXPECT_TRUE(ServerRun("Register Table \"places\" Type ODBC Table \"SELECT k, name FROM places\" Connection Handle " +
                          sn + " Into \"" + tab + "\""))
        << Errors();
    // Only points are there.
    EXPECT_TRUE(ServerRun("Open Table \"" + tab + "\" As places")) << Errors();
    EXPECT_TRUE(ServerRun("Insert Into places (k, name, obj) Values (1, \"a\", CreatePoint(3, 4))"));
    EXPECT_TRUE(ServerRun("Insert Into places (k, name, obj) Values (2, \"b\", CreatePoint(-60, 10))"));
    EXPECT_TRUE(ServerRun("Commit Table places")) << Errors();
    ServerRun("Close Table places");
    EXPECT_TRUE(ServerRun("Open Table \"" + tab + "\" As places")) << Errors();
    EXPECT_TRUE(ServerRun("Map From places")) << Errors();
    return ServerEval("FrontWindow()");
  }
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
};

TEST_F(LiveCatalogLegend, RowsAreTheCatalogStylesAndComeBackFromAWorkspace) {
  const std::string folder = cvtest::FreshFolder("live-catalog-legend");
  const std::string map = MakePlaces(folder);

  // From the catalog: its three styles, and the server is not asked for a row.
  const std::int64_t before = RowsRead("places");
  ASSERT_TRUE(ServerRun("Create Cartographic Legend From Window " + map +
                        " Frame From Layer 1 Using FromMapCatalog On"))
      << Errors();
  EXPECT_EQ(RowsRead("places"), before);
  ASSERT_EQ(Legends().size(), 1u);
  const std::vector<std::string> catalog = {"symbol:40", "line:3", "region 8:5"};
  EXPECT_EQ(FrameRows(Legends()[0]), catalog);
  // From the objects: the one style the points use, which the catalog gave them.
  ASSERT_TRUE(ServerRun("Create Cartographic Legend From Window " + map +
                        " Frame From Layer 1 Using FromMapCatalog Off"))
      << Errors();
  ASSERT_EQ(Legends().size(), 2u);
  const cv::FwObject off = FrameRows(Legends()[0]) == catalog ? Legends()[1] : Legends()[0];
  ASSERT_NE(off, cv::FwObject{});
  EXPECT_EQ(FrameRows(off), std::vector<std::string>{"symbol:40"});

  // The workspace keeps the clause of the first legend only, and makes it again.
  const std::string wor = folder + "/legend.wor";
  ASSERT_TRUE(ServerRun("Save Workspace As \"" + wor + "\"")) << Errors();
  std::ifstream in(wor);
  std::stringstream text;
  text << in.rdbuf();
  const std::string saved = text.str();
  const std::size_t first = saved.find("FromMapCatalog On");
  ASSERT_NE(first, std::string::npos) << saved;
  EXPECT_EQ(saved.find("FromMapCatalog On", first + 1), std::string::npos) << saved;
  ASSERT_TRUE(ServerRun("Close All"));
  ASSERT_TRUE(Legends().empty());
  ASSERT_TRUE(ServerRun("Run Application \"" + wor + "\"")) << Errors() << saved;
  ASSERT_EQ(Legends().size(), 2u);
  std::vector<std::vector<std::string>> rows = {FrameRows(Legends()[0]), FrameRows(Legends()[1])};
  std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.size() > b.size(); });
  EXPECT_EQ(rows[0], catalog);
  EXPECT_EQ(rows[1], std::vector<std::string>{"symbol:40"});
}

// The legend wizard offers the catalog's styles for such a table, and starts from them.
TEST_F(LiveCatalogLegend, WizardOffersTheCatalogStyles) {
  const std::string map = MakePlaces(cvtest::FreshFolder("live-catalog-wizard"));
  ASSERT_FALSE(map.empty());
  for (const bool catalog : {true, false}) {
    SCOPED_TRACE(catalog);
    ASSERT_TRUE(ServerRun("Set Window " + map + " Front"));
    cv::PushScriptedDialog({6800, {cv::FwSelect(11, 0), cv::FwPress(12), cv::FwPress(5)}, true});
    cv::PushScriptedDialog({6810, {cv::FwPress(5)}, true});
    std::vector<cv::FwScriptStep> frame;
    if (!catalog) frame.push_back(cv::FwValue(15, "on"));
    frame.push_back(cv::FwPress(1));
    cv::PushScriptedDialog({6850, frame, true});
    ASSERT_TRUE(ServerRun("Run Menu Command 1903")) << Errors();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    const cv::FwObject legend = cv::GetTopWindowOfType(cv::kWinCartLegend);
    ASSERT_NE(legend, cv::FwObject{});
    const std::vector<std::string> expected =
        catalog ? std::vector<std::string>{"symbol:40", "line:3", "region 8:5"} : std::vector<std::string>{"symbol:40"};
    EXPECT_EQ(FrameRows(legend), expected);
    ASSERT_TRUE(ServerRun("Close Window " + Id(legend)));
  }
  cv::ClearScriptedDialogs();
}

}  // namespace live_catalog_legend_test
}  // namespace
