// A seamless table in a map window: the states split into four member tables behind a
// catalogue (core/tests/tables/data/seamless_states.txt) draw as one layer, pixel for pixel
// as the unsplit states draw, and the map's searches find the same objects, each hit naming
// the member table and its row there. A click, a Shift+click and a marquee of the select
// tools select rows of the member under them, highlighted as the unsplit table's are.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "map_support.h"
#include "queries/queries.h"
#include "tool_mouse_support.h"
#include "windows/map/label_placement.h"
#include "windows/map/label_style_dialog.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "windows/tool_windows/status_bar.h"
#include "tables/open_tables.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "tables/seamless_tables.h"
#include "test_support.h"

using namespace maptest;

namespace {
namespace seamless_map_test {

std::string MakeSeamlessStates() {
  const std::string folder = cvtest::FreshFolder("seamless-map");
  cvtest::CopyFixtureTable("us/states", folder);
  std::filesystem::create_directory(folder + "/sheets");
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/seamless_states.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    for (std::size_t at = line.find("$DIR"); at != std::string::npos; at = line.find("$DIR"))
      line.replace(at, 4, folder);
    unsigned error = 0;
    EXPECT_EQ(RunStatement(line, &error), 1) << line << ": " << error;
  }
  return folder;
}

class SeamlessMap : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    folder_ = MakeSeamlessStates();
    ASSERT_EQ(RunStatement("Open Table \"" + folder_ + "/states.tab\" As plain"), 1);
    ASSERT_EQ(RunStatement("Open Table \"" + folder_ + "/states_seamless.tab\" As sheets"), 1);
  }
  void TearDown() override { CloseAll(); }
  std::string folder_;
};

// The pixels of a map of the table after the statements, at 576 x 384.
std::vector<std::uint32_t> Picture(const std::string &table, const std::vector<std::string> &statements) {
  std::vector<std::uint32_t> pixels;
  if (RunStatement("Map From " + table + " Width 6 Units \"in\" Height 4 Units \"in\"") != 1) return pixels;
  for (const std::string &s : statements) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement(s, &error), 1) << s << ": " << error;
  }
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back(cv::GetDrawPixel(bitmap, x, y));
  RunStatement("Close Window FrontWindow()");
  return pixels;
}

long Differing(const std::vector<std::uint32_t> &a, const std::vector<std::uint32_t> &b) {
  if (a.size() != b.size()) return -1;
  long n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

long Inked(const std::vector<std::uint32_t> &a) {
  long n = 0;
  for (std::uint32_t p : a) n += p != 0xFFFFFF;
  return n;
}

// Whole, filled in one colour, zoomed into the meeting of members, and in the objects' own
// styles: the seamless layer draws what the unsplit table draws.
TEST_F(SeamlessMap, DrawsEveryMemberAsTheUnsplitTableDraws) {
  struct Case {
    const char *what;
    std::vector<std::string> statements;
    long minimumInk;
  } cases[] = {
      {"whole", {}, 3000},
      {"filled", {"Set Map Layer 1 Display Global Global Pen (1, 1, 0) Brush (2, 11065568, 16777215)"}, 12000},
      {"zoomed", {"Set Map Center (-90, 38) Zoom 900 Units \"mi\""}, 3000},
      {"lon/lat", {"Set Map CoordSys Earth Projection 1, 74", "Set Map Center (-98, 39) Zoom 3000 Units \"mi\""}, 2000},
  };
  for (const Case &c : cases) {
    const std::vector<std::uint32_t> plain = Picture("plain", c.statements);
    const std::vector<std::uint32_t> seamless = Picture("sheets", c.statements);
    ASSERT_FALSE(plain.empty()) << c.what;
    EXPECT_GT(Inked(plain), c.minimumInk) << c.what;
    EXPECT_EQ(Differing(plain, seamless), 0) << c.what;
  }
  if (HasFailure()) {
    // Left for a person to look at.
    RunStatement("Map From sheets Width 6 Units \"in\" Height 4 Units \"in\"");
    cv::WriteDrawTargetPng(cv::GetOffscreenTarget(FrontMap()), (cvtest::TempDir() + "/seamless.png").c_str());
  }
}

// A member whose file is gone is left out of the drawing: the other members draw as the
// unsplit table without that member's rows does.
TEST_F(SeamlessMap, AMissingMemberIsLeftOutAndTheOthersDraw) {
  ASSERT_TRUE(std::filesystem::remove(folder_ + "/sheets/sheet_b.tab"));
  ASSERT_EQ(RunStatement("Select * From plain Where RowID <= 14 Or RowID > 28 Into rest NoSelect"), 1);
  const std::vector<std::uint32_t> plain = Picture("rest", {});
  const std::vector<std::uint32_t> seamless = Picture("sheets", {});
  EXPECT_GT(Inked(plain), 2000);
  EXPECT_EQ(Differing(plain, seamless), 0);
}

// The hits of a search as "table:name" texts (the name read from the hit's own table).
std::multiset<std::string> Hits(const std::string &search) {
  std::multiset<std::string> hits;
  const std::string n = PrintValue(search);
  const int count = std::atoi(n.c_str());
  for (int i = 1; i <= count; ++i) {
    const std::string table = PrintValue("SearchInfo(" + std::to_string(i) + ", 1)");
    const std::string row = PrintValue("SearchInfo(" + std::to_string(i) + ", 2)");
    RunStatement("Fetch Rec " + row + " From " + table);
    hits.insert(PrintValue(table + ".name"));
  }
  return hits;
}

// Points and rectangles across the members' meeting lines find the states the unsplit
// table gives; each hit names a member table, whose row there is that state.
TEST_F(SeamlessMap, SearchPointAndSearchRectFindRowsInEveryMember) {
  const std::vector<std::string> searches = {
      "SearchPoint(FrontWindow(), -100, 40)",   // Kansas
      "SearchPoint(FrontWindow(), -84.5, 38)",  // Kentucky
      "SearchPoint(FrontWindow(), -120, 37)",   // California
      "SearchPoint(FrontWindow(), -150, 64)",   // Alaska
      "SearchPoint(FrontWindow(), -40, 30)",    // the ocean: nothing
      "SearchRect(FrontWindow(), -180, 0, 0, 90)",
      "SearchRect(FrontWindow(), -95, 35, -80, 42)",
      "SearchRect(FrontWindow(), -125, 25, -110, 49)",
  };
  ASSERT_EQ(RunStatement("Map From plain Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  std::vector<std::multiset<std::string>> plain;
  for (const std::string &s : searches) plain.push_back(Hits(s));
  ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  ASSERT_EQ(RunStatement("Map From sheets Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  for (std::size_t i = 0; i < searches.size(); ++i) {
    EXPECT_EQ(Hits(searches[i]), plain[i]) << searches[i];
  }
  EXPECT_EQ(plain[0], std::multiset<std::string>{"Kansas"});
  EXPECT_TRUE(plain[4].empty());
  EXPECT_GT(plain[5].size(), 10u);
  EXPECT_GT(plain[7].size(), 3u);
  EXPECT_GT(plain[6].size(), 3u);
  // A hit names its member.
  ASSERT_EQ(PrintValue("SearchPoint(FrontWindow(), -150, 64)"), "1");
  const std::string table = PrintValue("SearchInfo(1, 1)");
  EXPECT_EQ(table.rfind("sheet_", 0), 0u) << table;
  cv::TableRecord *member = cv::FindTable(table.c_str());
  ASSERT_NE(member, nullptr);
  EXPECT_TRUE(cv::IsSeamlessMember(member));
}

// A member edited by its name shows in the seamless layer at the next drawing.
TEST_F(SeamlessMap, AnEditOfAMemberShowsInTheSeamlessLayer) {
  ASSERT_EQ(RunStatement("Map From sheets Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Pen (1, 1, 0) Brush (2, 11065568, 16777215)"), 1);
  ASSERT_EQ(PrintValue("SearchPoint(FrontWindow(), -100, 40)"), "1");
  const std::string table = PrintValue("SearchInfo(1, 1)");
  const std::string row = PrintValue("SearchInfo(1, 2)");
  const long before = Inked([] {
    std::vector<std::uint32_t> p;
    cv::FwObject b = cv::GetOffscreenTarget(FrontMap());
    for (int y = 0; y < 384; ++y)
      for (int x = 0; x < 576; ++x) p.push_back(cv::GetDrawPixel(b, x, y));
    return p;
  }());
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Delete Object From " + table + " Where RowID = " + row, &error), 1) << error;
  RunStatement("Update Window FrontWindow()");
  EXPECT_EQ(PrintValue("SearchPoint(FrontWindow(), -100, 40)"), "0");
  std::vector<std::uint32_t> after;
  cv::FwObject b = cv::GetOffscreenTarget(FrontMap());
  for (int y = 0; y < 384; ++y)
    for (int x = 0; x < 576; ++x) after.push_back(cv::GetDrawPixel(b, x, y));
  EXPECT_LT(Inked(after), before);
  ASSERT_EQ(RunStatement("Rollback Table " + table), 1);
}


// The pixels of the front map.
std::vector<std::uint32_t> FrontPixels() {
  std::vector<std::uint32_t> pixels;
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back(cv::GetDrawPixel(bitmap, x, y));
  return pixels;
}

// The names of the selected rows, read through the selection's own table.
std::multiset<std::string> SelectedNames() {
  std::multiset<std::string> names;
  const int n = std::atoi(PrintValue("SelectionInfo(3)").c_str());
  RunStatement("Fetch First From Selection");
  for (int i = 0; i < n; ++i) {
    names.insert(PrintValue("Selection.name"));
    RunStatement("Fetch Next From Selection");
  }
  return names;
}

// The select tool's click and Shift+click and the marquee on the seamless map, and the same
// gestures on the unsplit table's map: the seamless selection is of the member under the
// pointer (a click's row, a marquee's rows of the member at its middle), its layer is the
// map's selection layer, and the highlight over the member's objects draws what the
// unsplit table's highlight draws.
TEST_F(SeamlessMap, SelectToolsSelectRowsOfTheMemberAndHighlightThem) {
  ASSERT_EQ(cv::CreateStatusBar(), 1);
  cv::ShowStatusBar(1);
  toolmouse::ToolClock clock;
  cv::SetCurrentMapTool(0);
  cv::ForgetLastPick();
  RunStatement("Set Drag Threshold 0.5");
  // In longitude and latitude (the points below are), over the states of the lower 48.
  const std::string fill = "Set Map Layer 1 Display Global Global Pen (1, 1, 0) Brush (2, 11065568, 16777215) "
                           "CoordSys Earth Projection 1, 74 Center (-98, 39) Zoom 3000 Units \"mi\"";
  struct Gesture {
    const char *what;
    std::function<void()> act;
    std::multiset<std::string> names;  // what the seamless map selects, by name
  };
  // Kansas and Colorado lie in one member; Kentucky in another. The marquee's middle is
  // over Kansas: its member gives the rows.
  const std::vector<Gesture> gestures = {
      {"click", [] { toolmouse::Click(toolmouse::ToPixel(-98.5, 38.5)); }, {"Kansas"}},
      {"shift-click",
       [] {
         toolmouse::Click(toolmouse::ToPixel(-98.5, 38.5));
         toolmouse::Click(toolmouse::ToPixel(-105.5, 39), toolmouse::kShift);
       },
       {"Colorado", "Kansas"}},
      {"shift-click out",
       [] {
         toolmouse::Click(toolmouse::ToPixel(-98.5, 38.5));
         toolmouse::Click(toolmouse::ToPixel(-105.5, 39), toolmouse::kShift);
         toolmouse::Click(toolmouse::ToPixel(-98.5, 38.5), toolmouse::kShift);
       },
       {"Colorado"}},
      {"another member", [] { toolmouse::Click(toolmouse::ToPixel(-84.5, 37.5)); }, {"Kentucky"}},
  };
  for (const Gesture &g : gestures) {
    ASSERT_EQ(RunStatement("Map From plain Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    ASSERT_EQ(RunStatement(fill), 1);
    g.act();
    const std::multiset<std::string> plainNames = SelectedNames();
    const std::vector<std::uint32_t> plain = FrontPixels();
    RunStatement("Close Window FrontWindow()");
    RunStatement("Select * From plain Where RowID = 0");

    ASSERT_EQ(RunStatement("Map From sheets Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    ASSERT_EQ(RunStatement(fill), 1);
    const std::vector<std::uint32_t> unselected = FrontPixels();
    g.act();
    // The selection's table is a member, named as such; the map's selection layer is the
    // seamless layer.
    cv::TableRecord *table = cv::GetSelectionTable();
    ASSERT_NE(table, nullptr) << g.what;
    EXPECT_TRUE(cv::IsSeamlessMember(table)) << g.what << ": " << table->name;
    EXPECT_EQ(PrintValue("SelectionInfo(1)").rfind("sheet_", 0), 0u) << g.what;
    EXPECT_EQ(PrintValue("SelectionInfo(3)"), std::to_string(g.names.size())) << g.what;
    EXPECT_EQ(cv::GetEditableLayer(FrontMap(), FrontMapRecord()), cv::GetMapLayer(FrontMapRecord(), 0)) << g.what;
    // The status bar names the member too: the table the next statement on Selection acts on.
    cv::UpdateStatusBar(FrontMap());
    EXPECT_EQ(std::string(cv::GetStatusPaneText(2)), "Selection: " + std::string(table->name)) << g.what;
    EXPECT_EQ(plainNames, g.names) << g.what;
    EXPECT_EQ(SelectedNames(), g.names) << g.what;
    const std::vector<std::uint32_t> seamless = FrontPixels();
    EXPECT_GT(Differing(unselected, seamless), 150) << g.what;
    EXPECT_EQ(Differing(plain, seamless), 0) << g.what;
    // Browsing the selection shows its rows.
    ASSERT_EQ(RunStatement("Browse * From Selection"), 1) << g.what;
    EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 10)"), PrintValue("SelectionInfo(2)")) << g.what;
    RunStatement("Close Window FrontWindow()");
    RunStatement("Close Window FrontWindow()");
    cv::ClearSelection();
  }

  // The marquee from Colorado to Missouri: only rows of the member at its middle (Kansas's).
  ASSERT_EQ(RunStatement("Map From sheets Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement(fill), 1);
  cv::SetCurrentToolByCommand(1722);
  toolmouse::Drag(toolmouse::ToPixel(-106, 43.5), toolmouse::ToPixel(-91, 33.5));
  cv::TableRecord *member = cv::GetSelectionTable();
  ASSERT_NE(member, nullptr);
  EXPECT_TRUE(cv::IsSeamlessMember(member)) << member->name;
  const std::multiset<std::string> marquee = SelectedNames();
  EXPECT_EQ(marquee.count("Kansas"), 1u);
  EXPECT_GT(marquee.size(), 1u);
  // Those are the rows the unsplit table's marquee selects that lie in that member.
  const std::vector<std::uint32_t> seamless = FrontPixels();
  const std::string memberName = member->name;
  RunStatement("Close Window FrontWindow()");
  cv::ClearSelection();
  ASSERT_EQ(RunStatement("Map From plain Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement(fill), 1);
  cv::SetCurrentToolByCommand(1722);
  toolmouse::Drag(toolmouse::ToPixel(-106, 43.5), toolmouse::ToPixel(-91, 33.5));
  const std::multiset<std::string> plainMarquee = SelectedNames();
  std::multiset<std::string> inMember;
  const int rows = std::atoi(PrintValue("TableInfo(" + memberName + ", 8)").c_str());
  for (int row = 1; row <= rows; ++row) {
    RunStatement("Fetch Rec " + std::to_string(row) + " From " + memberName);
    const std::string name = PrintValue(memberName + ".name");
    if (plainMarquee.count(name)) inMember.insert(name);
  }
  EXPECT_EQ(marquee, inMember);
  EXPECT_LT(marquee.size(), plainMarquee.size());
  // The plain map with only those rows selected draws as the seamless map did.
  std::string where;
  for (const std::string &name : marquee) where += std::string(where.empty() ? "" : " Or ") + "name = \"" + name + "\"";
  ASSERT_EQ(RunStatement("Select * From plain Where " + where), 1);
  EXPECT_EQ(Differing(FrontPixels(), seamless), 0);
  const std::vector<std::uint32_t> plainSelected = FrontPixels();
  RunStatement("Close Window FrontWindow()");
  cv::SetCurrentMapTool(0);

  // A Select names the member, highlighted as the marquee's rows were; a Select of the
  // seamless table is refused and leaves that selection and its highlight as they were;
  // the next Update of Selection changes the rows highlighted, in the member.
  ASSERT_EQ(RunStatement("Map From sheets Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement(fill), 1);
  ASSERT_EQ(RunStatement("Select * From " + memberName + " Where " + where), 1);
  EXPECT_EQ(Differing(FrontPixels(), plainSelected), 0);
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Select * From sheets Where " + where, &error), 0);
  EXPECT_EQ(error, 683u);
  EXPECT_EQ(PrintValue("SelectionInfo(1)"), memberName);
  EXPECT_EQ(PrintValue("SelectionInfo(3)"), std::to_string(marquee.size()));
  EXPECT_EQ(cv::GetEditableLayer(FrontMap(), FrontMapRecord()), cv::GetMapLayer(FrontMapRecord(), 0));
  EXPECT_EQ(Differing(FrontPixels(), plainSelected), 0);
  ASSERT_EQ(RunStatement("Update Selection Set name = \"Changed\""), 1);
  ASSERT_EQ(RunStatement("Select * From " + memberName + " Where name = \"Changed\" Into changed NoSelect"), 1);
  EXPECT_EQ(PrintValue("TableInfo(changed, 8)"), std::to_string(marquee.size()));
  ASSERT_EQ(RunStatement("Close Table changed"), 1);
  ASSERT_EQ(RunStatement("Rollback Table " + memberName), 1);
  RunStatement("Close Window FrontWindow()");

  // After a member's row is deleted its later rows still highlight as the unsplit table's.
  const std::string kansas = "Select * From ^ Where name = \"Kansas\"";
  std::vector<std::uint32_t> pictures[2], none;
  for (int i = 0; i < 2; ++i) {
    const std::string table = i ? "sheets" : "plain";
    ASSERT_EQ(RunStatement(std::string("Delete From ") + (i ? "sheet_a" : "plain") + " Where RowID = 4"), 1);  // Colorado
    ASSERT_EQ(RunStatement("Map From " + table + " Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    ASSERT_EQ(RunStatement(fill), 1);
    if (i == 0) none = FrontPixels();
    std::string select = kansas;
    select.replace(select.find('^'), 1, i ? "sheet_a" : "plain");
    ASSERT_EQ(RunStatement(select), 1);
    EXPECT_EQ(PrintValue("SelectionInfo(3)"), "1") << table;
    pictures[i] = FrontPixels();
    RunStatement("Close Window FrontWindow()");
  }
  EXPECT_EQ(Differing(pictures[0], pictures[1]), 0);
  EXPECT_GT(Differing(pictures[0], none), 300);
  RunStatement("Rollback Table plain");
  RunStatement("Rollback Table sheet_a");
  cv::DestroyStatusBar();
}

// Labels of a seamless layer are its members' rows labelled with the layer's one set of
// settings, each member's row read through its own columns: with every label allowed they
// are the unsplit table's labels, Max counts across the members, an expression names the
// members' columns, and a label found names its member.
TEST_F(SeamlessMap, LabelsTheMembersRowsWithTheLayersSettings) {
  toolmouse::ToolClock clock;
  cv::ForgetLastPick();
  const std::string view = "Set Map Layer 1 Display Global Global Pen (1, 1, 0) Brush (1, 0, 16777215) "
                           "CoordSys Earth Projection 1, 74 Center (-98, 39) Zoom 3000 Units \"mi\"";
  // The labels the front map shows on its layer 1, as "table:row" of each.
  auto labels = [] {
    std::multiset<std::string> out;
    const std::string w = Id(FrontMap());
    for (std::string found = PrintValue("LabelFindFirst(" + w + ", 1, 0)"); found == "T";
         found = PrintValue("LabelFindNext(" + w + ", 1)"))
      out.insert(PrintValue("LabelInfo(" + w + ", 1, 7)") + ":" + PrintValue("LabelInfo(" + w + ", 1, 6)"));
    return out;
  };
  // The names of the rows labelled.
  auto names = [](const std::multiset<std::string> &shown) {
    std::multiset<std::string> out;
    for (const std::string &l : shown) {
      const std::string table = l.substr(0, l.find(':'));
      RunStatement("Fetch Rec " + l.substr(l.find(':') + 1) + " From " + table);
      out.insert(PrintValue(table + ".name"));
    }
    return out;
  };
  const struct {
    const char *clause;
    int count;  // the labels on show; -1: as many as the unsplit table's
  } cases[] = {
      {"Label Auto On Overlap On Duplicates On", -1},
      {"Label Auto On Overlap On Duplicates On Max 5", 5},
      {"Label With Left$(name, 3) + \" \" + Str$(fips) Auto On Overlap On Duplicates On", -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.clause);
    const std::string clause = std::string("Set Map Layer 1 ") + c.clause;
    const std::vector<std::uint32_t> plain = Picture("plain", {view, clause});
    ASSERT_EQ(RunStatement("Map From plain Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    ASSERT_EQ(RunStatement(view), 1);
    ASSERT_EQ(RunStatement(clause), 1);
    const std::multiset<std::string> plainNames = names(labels());
    RunStatement("Close Window FrontWindow()");
    const std::vector<std::uint32_t> unlabelled = Picture("sheets", {view});
    const std::vector<std::uint32_t> seamless = Picture("sheets", {view, clause});
    // The same labels (where two overlap, the one drawn later may cover another pixel).
    const long labelInk = Differing(unlabelled, seamless);
    EXPECT_GT(labelInk, 500);
    if (c.count < 0) {
      EXPECT_LT(Differing(plain, seamless), labelInk / 50);
    }
    ASSERT_EQ(RunStatement("Map From sheets Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    ASSERT_EQ(RunStatement(view), 1);
    ASSERT_EQ(RunStatement(clause), 1);
    const std::multiset<std::string> shown = labels();
    if (c.count < 0) {
      EXPECT_EQ(names(shown), plainNames);
      EXPECT_GT(shown.size(), 20u);
    } else {
      EXPECT_EQ(shown.size(), static_cast<std::size_t>(c.count));
    }
    std::set<std::string> members;
    for (const std::string &l : shown) members.insert(l.substr(0, l.find(':')));
    EXPECT_GT(members.size(), c.count < 0 ? 1u : 0u);
    for (const std::string &m : members) EXPECT_EQ(m.rfind("sheet_", 0), 0u) << m;
    // Found by its member's name and row.
    const std::string &first = *shown.begin();
    const std::string member = first.substr(0, first.find(':')), row = first.substr(first.find(':') + 1);
    const std::string w = Id(FrontMap());
    EXPECT_EQ(PrintValue("LabelFindByID(" + w + ", 1, " + row + ", \"" + member + "\", 0)"), "T");
    EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 7)"), member);
    // A click of the select tool on the label selects that label, of that member's row
    // alone (the same row id of another member is another label).
    const double x = std::atof(PrintValue("LabelInfo(" + w + ", 1, 3)").c_str());
    const double y = std::atof(PrintValue("LabelInfo(" + w + ", 1, 4)").c_str());
    cv::SetCurrentMapTool(0);
    toolmouse::Click(toolmouse::ToPixel(x, y));
    EXPECT_EQ(cv::CountSelectedMapLabels(FrontMapRecord()), 1);
    EXPECT_EQ(PrintValue("LabelFindByID(" + w + ", 1, " + row + ", \"" + member + "\", 0)"), "T");
    EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 19)"), "T");
    int selected = 0;
    for (std::string found = PrintValue("LabelFindFirst(" + w + ", 1, 0)"); found == "T";
         found = PrintValue("LabelFindNext(" + w + ", 1)"))
      selected += PrintValue("LabelInfo(" + w + ", 1, 19)") == "T";
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(PrintValue("SelectionInfo(3)"), "0");
    cv::ClearMapLabelSelection(FrontMapRecord());
    RunStatement("Close Window FrontWindow()");
  }
  // A name that is no column of the members is refused, as on any layer; so is an edit of
  // one label that names no member (a row id alone is a row of every member).
  ASSERT_EQ(RunStatement("Map From sheets"), 1);
  const struct {
    const char *clause;
    unsigned error;  // 0: any
  } refused[] = {
      {"Label With nosuch Auto On", 0},
      {"Label Object 3 Visibility Off", 59507},
      {"Label Object 3 Table nosuch Text \"x\"", 59508},
      {"Label Object 3 Table plain Text \"x\"", 59508},
      {"Label Object 3 Table sheet_a Text \"x\" Max 3", 0},
  };
  for (const auto &r : refused) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement(std::string("Set Map Layer 1 ") + r.clause, &error), 0) << r.clause;
    if (r.error) {
      EXPECT_EQ(error, r.error) << r.clause;
    } else {
      EXPECT_NE(error, 0u) << r.clause;
    }
  }
}

// One label of a member's row: the label tool's click places it as an edited label of that
// member's row alone (the same row id of the other members keeps its automatic label), a
// statement edits it further, a workspace keeps it (also once the member's file has gone),
// and a CWS document, which cannot name the member, refuses the window rather than lose it.
TEST_F(SeamlessMap, OneLabelOfAMembersRowIsEditedAndKept) {
  toolmouse::ToolClock clock;
  const std::string view = "Set Map Layer 1 Display Global Global Pen (1, 1, 0) Brush (1, 0, 16777215) "
                           "CoordSys Earth Projection 1, 74 Center (-98, 39) Zoom 3000 Units \"mi\"";
  ASSERT_EQ(RunStatement("Map From sheets Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement(view), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Auto On Overlap On Duplicates On"), 1);
  std::string w = Id(FrontMap());
  ASSERT_EQ(PrintValue("LabelFindFirst(" + w + ", 1, 0)"), "T");
  const std::string member = PrintValue("LabelInfo(" + w + ", 1, 7)");
  const std::string row = PrintValue("LabelInfo(" + w + ", 1, 6)");
  const double x = std::atof(PrintValue("LabelInfo(" + w + ", 1, 3)").c_str());
  const double y = std::atof(PrintValue("LabelInfo(" + w + ", 1, 4)").c_str());
  // The same row id of another member, labelled automatically.
  std::string other;
  for (std::string found = "T"; found == "T"; found = PrintValue("LabelFindNext(" + w + ", 1)"))
    if (PrintValue("LabelInfo(" + w + ", 1, 7)") != member && PrintValue("LabelInfo(" + w + ", 1, 6)") == row)
      other = PrintValue("LabelInfo(" + w + ", 1, 7)");
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(PrintValue("LabelFindByID(" + w + ", 1, " + row + ", \"" + member + "\", 1)"), "F");

  const int beeps = cv::GetBeepCount();
  cv::SetCurrentToolByCommand(1708);
  toolmouse::Click(toolmouse::ToPixel(x, y));
  cv::SetCurrentMapTool(0);
  EXPECT_EQ(cv::GetBeepCount(), beeps);
  const std::string clause = "Label Object " + row + " Table " + member + " Anchor (";
  EXPECT_NE(PrintValue("WindowInfo(" + w + ", 15)").find(clause), std::string::npos)
      << PrintValue("WindowInfo(" + w + ", 15)");
  const cv::DblPoint at = toolmouse::ToMap(toolmouse::ToPixel(x, y));
  auto edited = [&](const std::string &table) {
    return PrintValue("LabelFindByID(" + w + ", 1, " + row + ", \"" + table + "\", 1)");
  };
  ASSERT_EQ(edited(member), "T");
  EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 7)"), member);
  EXPECT_NEAR(std::atof(PrintValue("LabelInfo(" + w + ", 1, 3)").c_str()), at.x, 1e-6);
  EXPECT_NEAR(std::atof(PrintValue("LabelInfo(" + w + ", 1, 4)").c_str()), at.y, 1e-6);
  EXPECT_EQ(edited(other), "F");
  EXPECT_EQ(PrintValue("LabelFindByID(" + w + ", 1, " + row + ", \"" + other + "\", 0)"), "T");

  // Edited further by statement, then hidden and shown again by a workspace.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Object " + row + " Table " + member + " Text \"Edited\""), 1);
  EXPECT_EQ(edited(member), "T");
  const std::string folder = cvtest::FreshFolder("seamless-label-edit");
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Save Workspace As \"" + folder + "/session.wor\"", &error), 1) << error;
  const std::string saved = cvtest::ReadWhole(folder + "/session.wor");
  EXPECT_NE(saved.find(clause), std::string::npos) << saved;
  EXPECT_NE(saved.find("Text \"Edited\""), std::string::npos) << saved;
  {
    // A member whose file has gone since its label was edited (moved away while the
    // seamless table holds it, which the user cannot close: 1330) keeps that label in a
    // workspace saved then, at the same place.
    const std::string file = folder_ + "/sheets/" + member + ".tab";
    std::filesystem::rename(file, file + ".gone");
    error = 0;
    ASSERT_EQ(RunStatement("Close Table " + member, &error), 0);
    EXPECT_EQ(error, 1330u);
    error = 0;
    const int savedWithout = RunStatement("Save Workspace As \"" + folder + "/gone.wor\"", &error);
    std::filesystem::rename(file + ".gone", file);
    ASSERT_EQ(savedWithout, 1) << error;
    const std::size_t start = saved.find(clause);
    ASSERT_NE(start, std::string::npos);
    const std::string line = saved.substr(start, saved.find('\n', start) - start);
    const std::string kept = cvtest::ReadWhole(folder + "/gone.wor");
    EXPECT_NE(kept.find(line), std::string::npos) << line << "\n" << kept;
  }
  error = 0;
  EXPECT_EQ(RunStatement("Save CWS Window (" + w + ") Default " + w + " As \"" + folder + "/session.cws\"", &error), 0);
  EXPECT_EQ(error, 54005u);
  EXPECT_FALSE(std::filesystem::exists(folder + "/session.cws"));
  CloseAll();
  ASSERT_EQ(RunStatement("Run Application \"" + folder + "/session.wor\"", &error), 1) << error << saved;
  ASSERT_NE(FrontMapRecord(), nullptr);
  w = Id(FrontMap());
  RunStatement("Set Map Redraw On");
  ASSERT_EQ(edited(member), "T");
  EXPECT_NEAR(std::atof(PrintValue("LabelInfo(" + w + ", 1, 3)").c_str()), at.x, 1e-6);
  EXPECT_NEAR(std::atof(PrintValue("LabelInfo(" + w + ", 1, 4)").c_str()), at.y, 1e-6);
  EXPECT_EQ(edited(other), "F");
  // The select tool picks it and a drag moves it, in the member's own system; the style
  // dialog (the information tool's click on it) edits it as a label of that member's row.
  auto middle = [&]() -> cv::IntPoint {
    if (const std::vector<cv::PlacedLabel> *shown = cv::GetPlacedLabels(FrontMapRecord(), true))
      for (const cv::PlacedLabel &l : *shown)
        if (cv::PlacedLabelMember(l) && member == cv::PlacedLabelMember(l) && std::to_string(l.row) == row)
          return cv::IntPoint{static_cast<int>((l.corners[0].x + l.corners[2].x) / 2),
                              static_cast<int>((l.corners[0].y + l.corners[2].y) / 2)};
    return cv::IntPoint{-1, -1};
  };
  ASSERT_EQ(RunStatement("Set Drag Threshold 0.5"), 1);
  cv::SetCurrentMapTool(0);
  const cv::IntPoint from = middle();
  ASSERT_GE(from.x, 0);
  toolmouse::Click(from);
  EXPECT_EQ(cv::CountSelectedMapLabels(FrontMapRecord()), 1);
  const cv::IntPoint to{from.x + 40, from.y + 25};
  toolmouse::Drag(from, to);
  EXPECT_NEAR(middle().x - from.x, 40, 2);
  EXPECT_NEAR(middle().y - from.y, 25, 2);
  ASSERT_EQ(edited(member), "T");
  EXPECT_GT(std::abs(std::atof(PrintValue("LabelInfo(" + w + ", 1, 3)").c_str()) - at.x), 1e-3);
  EXPECT_EQ(edited(other), "F");
  cv::FwDialogScript script{cv::kLabelStyleDialog, {cv::FwType(20, "From the dialog"), cv::FwPress(1)}};
  script.strict = true;
  cv::PushScriptedDialog(script);
  const cv::IntPoint now = middle();
  EXPECT_EQ(cv::RunLabelStyleDialogAt(FrontMap(), FrontMapRecord(), cv::DblPoint{double(now.x), double(now.y)}), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  cv::ClearScriptedDialogs();
  const std::string clauses = PrintValue("WindowInfo(" + w + ", 15)");
  EXPECT_NE(clauses.find(clause), std::string::npos) << clauses;
  EXPECT_NE(clauses.find("Text \"From the dialog\""), std::string::npos) << clauses;
  EXPECT_EQ(clauses.find("Label Object " + row + " Anchor"), std::string::npos) << clauses;
  EXPECT_EQ(clauses.find("Table " + other), std::string::npos) << clauses;
  // Hidden, it is no longer shown, and the automatic label does not come back: the row's
  // label the functions find is the hidden one (a shown label would be found first).
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label Object " + row + " Table " + member + " Visibility Off"), 1);
  EXPECT_EQ(PrintValue("LabelFindByID(" + w + ", 1, " + row + ", \"" + member + "\", 0)"), "T");
  EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 9)"), "T");
  EXPECT_EQ(PrintValue("LabelInfo(" + w + ", 1, 7)"), member);
  EXPECT_EQ(PrintValue("LabelFindByID(" + w + ", 1, " + row + ", \"" + other + "\", 0)"), "T");
}

}  // namespace seamless_map_test
}  // namespace
