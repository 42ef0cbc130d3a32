// Paste into a map: objects copied from one map go into another map's editable layer,
// moved from their system into the layer's (compared with GDAL/PROJ), with their rows of
// text as the new rows' values; the pasted rows are selected and one Undo takes them back.
// A map without an editable layer, damaged clipboard contents or values the layer's
// columns cannot take leave everything as it was. Into the cosmetic layer the objects go
// alone; plain text becomes a text object in the middle of the view, or goes into the
// text the text tool is typing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "windows/clipboard_copy.h"
#include "foundation/error_stack.h"
#include "map_support.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "menus/menu_records.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "test_support.h"

namespace {
namespace map_paste_test {

using maptest::PrintValue;
using maptest::RunStatement;

struct ReferenceNode {
  std::string name;
  int node = 0;
  double x = 0, y = 0;
};

// scripts/make_map_paste_reference.sh: the first nodes of Utah and Nevada in UTM zone 12.
std::vector<ReferenceNode> ReadReference() {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/map/data/map_paste_utm.csv");
  std::vector<ReferenceNode> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream s(line);
    ReferenceNode r;
    std::string field;
    std::getline(s, r.name, ',');
    std::getline(s, field, ',');
    r.node = std::stoi(field);
    std::getline(s, field, ',');
    r.x = std::stod(field);
    std::getline(s, field, ',');
    r.y = std::stod(field);
    out.push_back(r);
  }
  return out;
}

// A printed number (its thousands separated by commas) as a double.
double Number(const std::string &expression) {
  std::string text = PrintValue(expression);
  std::erase(text, ',');
  return std::stod(text);
}

int LiveRows(const std::string &table) {
  if (RunStatement("Select Obj From " + table + " Into live NoSelect") != 1) return -1;
  return std::stoi(PrintValue("TableInfo(live, 8)"));
}

class MapPaste : public ::testing::Test {
 protected:
  void SetUp() override {
    maptest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("map_paste");
    ASSERT_EQ(RunStatement("Open Table \"" + cvtest::CopyFixtureTable("us/states", folder_) + "\""), 1);
    cv::ResetFwMenuState();
    cv::EmptyFwClipboard();
  }
  void TearDown() override {
    cv::EmptyFwClipboard();
    RunStatement("Rollback Table dest");
    maptest::CloseAll();
    cv::ResetFwMenuState();
    cv::ClearErrors();
  }
  // A table in UTM zone 12 on NAD 83 (the states are Albers on NAD 83), of the columns.
  void MakeDest(const std::string &columns) {
    ASSERT_EQ(RunStatement("Create Table dest (" + columns + ") File \"" + folder_ + "/dest.tab\""), 1);
    ASSERT_EQ(RunStatement("Create Map For dest CoordSys Earth Projection 8, 74, \"m\", -111, 0, 0.9996, 500000, 0"), 1);
  }
  // Utah and Nevada copied from a map of the states.
  void CopyTwoStates() {
    ASSERT_EQ(RunStatement("Map From states"), 1);
    ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\" Or name = \"Nevada\""), 1);
    ASSERT_EQ(RunStatement("Run Menu Command 203"), 1);
    ASSERT_TRUE(cv::HasClipboardFormat(cv::kFwClipboardNamed, "CVma"));
  }
  void MapDest(bool editable) {
    ASSERT_EQ(RunStatement("Map From dest"), 1);
    if (editable) {
      ASSERT_EQ(RunStatement("Set Map Layer dest Editable On"), 1);
    }
    cv::ActivateAppWindow(maptest::FrontMap());
    cv::UpdateMapWindowMenus(maptest::FrontMapRecord(), maptest::FrontMap());
  }
  std::string folder_;
};

TEST_F(MapPaste, ObjectsFromAnotherSystemLandWhereProjSaysWithTheirValues) {
  MakeDest("code Char(2), name Char(30)");
  CopyTwoStates();
  MapDest(true);
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(204), 1);
  EXPECT_STREQ(cv::GetFwMenuCommandText(204), "Paste");

  ASSERT_EQ(RunStatement("Run Menu Command 204"), 1);
  EXPECT_EQ(LiveRows("dest"), 2);
  EXPECT_EQ(PrintValue("SelectionInfo(1)"), "dest");
  EXPECT_EQ(PrintValue("SelectionInfo(3)"), "2");

  const std::vector<ReferenceNode> reference = ReadReference();
  ASSERT_EQ(reference.size(), 8u);
  ASSERT_EQ(RunStatement("Set CoordSys Table dest"), 1);
  for (int row = 1; row <= 2; ++row) {
    ASSERT_EQ(RunStatement("Fetch Rec " + std::to_string(row) + " From dest"), 1);
    const std::string name = PrintValue("dest.name");
    EXPECT_EQ(PrintValue("dest.code"), name == "Utah" ? "49" : "32");
    int compared = 0;
    for (const ReferenceNode &r : reference) {
      if (r.name != name) continue;
      const std::string n = std::to_string(r.node);
      EXPECT_NEAR(Number("ObjectNodeX(dest.obj, 1, " + n + ")"), r.x, 0.5) << name << " node " << n;
      EXPECT_NEAR(Number("ObjectNodeY(dest.obj, 1, " + n + ")"), r.y, 0.5) << name << " node " << n;
      ++compared;
    }
    EXPECT_EQ(compared, 4) << name;
  }

  // One Undo takes the whole paste back.
  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  EXPECT_EQ(LiveRows("dest"), 0);
}

// Each refusal leaves the layer without rows and posts why.
TEST_F(MapPaste, RefusalsChangeNothing) {
  struct Case {
    const char *what;
    const char *columns;
    bool editable;
    std::function<void()> spoil;
    unsigned error;
  };
  const std::string garbled("\1\x63\x01\x02\x03", 5);
  const Case cases[] = {
      {"no editable layer", "code Char(2), name Char(30)", false, [] {}, 56313},
      {"damaged object records", "code Char(2), name Char(30)", true,
       [&] { cv::SetClipboardFormatData(cv::kFwClipboardNamed, "CVma", garbled.data(), garbled.size()); }, 56311},
      {"records without their end", "code Char(2), name Char(30)", true,
       [] {
         std::size_t size = 0;
         const auto *data = static_cast<const char *>(cv::GetClipboardFormatData(cv::kFwClipboardNamed, "CVma", &size));
         const std::string cut(data, size - 1);
         cv::SetClipboardFormatData(cv::kFwClipboardNamed, "CVma", cut.data(), cut.size());
       },
       56311},
      {"system block of another version", "code Char(2), name Char(30)", true,
       [] {
         std::size_t size = 0;
         const auto *data = static_cast<const char *>(cv::GetClipboardFormatData(cv::kFwClipboardNamed, "CVcs", &size));
         std::string block(data, size);
         block[0] = 0x33;
         cv::SetClipboardFormatData(cv::kFwClipboardNamed, "CVcs", block.data(), block.size());
       },
       397},
      {"a value its column cannot take", "code Integer, name Integer", true, [] {}, 48640},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MakeDest(c.columns);
    CopyTwoStates();
    c.spoil();
    MapDest(c.editable);
    const std::string selected = PrintValue("SelectionInfo(1)");
    unsigned error = 0;
    EXPECT_EQ(RunStatement("Run Menu Command 204", &error), 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(LiveRows("dest"), 0);
    EXPECT_EQ(PrintValue("SelectionInfo(1)"), selected);
    maptest::CloseAll();
    cv::EmptyFwClipboard();
    cv::ClearErrors();
    ASSERT_EQ(RunStatement("Open Table \"" + folder_ + "/states.tab\""), 1);
    std::remove((folder_ + "/dest.tab").c_str());
    std::remove((folder_ + "/dest.dat").c_str());
    std::remove((folder_ + "/dest.map").c_str());
    std::remove((folder_ + "/dest.id").c_str());
  }
}

// With the cosmetic layer editable the objects go there alone, selected.
TEST_F(MapPaste, IntoTheCosmeticLayerTheObjectsGoAlone) {
  MakeDest("code Char(2), name Char(30)");
  CopyTwoStates();
  MapDest(false);
  ASSERT_EQ(RunStatement("Set Map Layer 0 Editable On"), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 204"), 1);
  const std::string cosmetic = PrintValue("SelectionInfo(1)");
  EXPECT_EQ(cosmetic.rfind("Cosmetic", 0), 0u) << cosmetic;
  EXPECT_EQ(PrintValue("SelectionInfo(3)"), "2");
  EXPECT_EQ(LiveRows(cosmetic), 2);
  EXPECT_EQ(LiveRows("dest"), 0);
  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  EXPECT_EQ(LiveRows(cosmetic), 0);
}

// Plain text alone: one text object of it (a carriage return and line feed a line feed),
// centred in the view, selected.
TEST_F(MapPaste, PlainTextBecomesATextObjectInTheMiddleOfTheView) {
  MakeDest("code Char(2), name Char(30)");
  MapDest(true);
  const std::string text = "Salt\r\nLake";
  cv::SetClipboardFormatData(cv::kFwClipboardText, nullptr, text.c_str(), text.size() + 1);
  cv::UpdateMapWindowMenus(maptest::FrontMapRecord(), maptest::FrontMap());
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(204), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 204"), 1);
  EXPECT_EQ(LiveRows("dest"), 1);
  EXPECT_EQ(PrintValue("SelectionInfo(3)"), "1");
  ASSERT_EQ(RunStatement("Fetch First From dest"), 1);
  EXPECT_EQ(PrintValue("ObjectInfo(dest.obj, 1)"), "10");
  EXPECT_EQ(PrintValue("ObjectInfo(dest.obj, 3) = \"Salt\" + Chr$(10) + \"Lake\""), "T");
  const double width =
      Number("ZarareVave(FrontWindow(), 7)") - Number("ZarareVave(FrontWindow(), 5)");
  const double cx = (Number("ObjectGeography(dest.obj, 1)") + Number("ObjectGeography(dest.obj, 3)")) / 2;
  const double cy = (Number("ObjectGeography(dest.obj, 2)") + Number("ObjectGeography(dest.obj, 4)")) / 2;
  EXPECT_NEAR(cx, Number("ZarareVave(FrontWindow(), 3)"), width / 50);
  EXPECT_NEAR(cy, Number("ZarareVave(FrontWindow(), 4)"), width / 50);
}

// While the text tool types a text in the map, a Paste of plain text goes on at the end
// of that text (nothing is stored yet); with copied rows or objects on the clipboard, a
// scroll or any other command, the typed text is stored first.
TEST_F(MapPaste, PlainTextPastedWhileTypingGoesIntoTheTypedText) {
  MakeDest("code Char(2), name Char(30)");
  MapDest(true);
  const std::string text = "Salt\r\nLake";
  struct Case {
    const char *name;
    std::function<void()> act;
    bool typing;           // still typing afterwards
    const char *typed;     // the typed text then
    int rows;              // rows of dest afterwards
  };
  const auto plain = [&] { cv::SetClipboardFormatData(cv::kFwClipboardText, nullptr, text.c_str(), text.size() + 1); };
  const Case cases[] = {
      {"plain text by Run Menu Command", [&] { plain(); ASSERT_EQ(RunStatement("Run Menu Command 204"), 1); }, true,
       "AbSalt\nLake", 0},
      {"plain text picked in the window", [&] {
         plain();
         std::int32_t id = 204;
         cv::WindowEvent e{};
         e.code = cv::kEvCommand;
         e.param2 = reinterpret_cast<std::intptr_t>(&id);
         cv::HandleMapCommandEvent(maptest::FrontMap(), &e, maptest::FrontMapRecord());
       }, true, "Ab", 0},
      // Rows of text on the clipboard: the typed text is stored, then the plain text
      // becomes a text object of its own.
      {"rows of text", [&] {
         plain();
         cv::SetClipboardFormatData(cv::kFwClipboardNamed, "CVte", text.c_str(), text.size() + 1);
         ASSERT_EQ(RunStatement("Run Menu Command 204"), 1);
       }, false, "", 2},
      {"a scroll", [&] {
         cv::WindowEvent e{};
         e.code = cv::kEvHScroll;
         e.param1 = 9000;
         cv::DispatchWindowEvent(maptest::FrontMap(), &e);
       }, false, "", 1},
      {"another command", [&] { ASSERT_EQ(RunStatement("Run Menu Command 303"), 1); }, false, "", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunStatement("Delete From dest"), 1);
    ASSERT_EQ(RunStatement("Commit Table dest"), 1);
    cv::EmptyFwClipboard();
    cv::SetCurrentToolByCommand(1709);
    ASSERT_EQ(cv::StartTextTyping(maptest::FrontMap(), cv::IntPoint{120, 90}), 1);
    cv::TypeTextKey(maptest::FrontMap(), 'A');
    cv::TypeTextKey(maptest::FrontMap(), 'b');
    c.act();
    EXPECT_EQ(cv::IsTextTyping(), c.typing ? 1 : 0);
    if (c.typing) {
      // The window's own command runs the paste through the command chain as the menu does.
      if (std::string(c.typed) == "Ab") { ASSERT_EQ(RunStatement("Run Menu Command 204"), 1); }
      EXPECT_STREQ(cv::TypedText(), "AbSalt\nLake");
      EXPECT_EQ(LiveRows("dest"), 0);
      cv::SetCurrentToolByCommand(1701);
      ASSERT_EQ(LiveRows("dest"), 1);
      ASSERT_EQ(RunStatement("Fetch First From dest"), 1);
      EXPECT_EQ(PrintValue("ObjectInfo(dest.obj, 3) = \"AbSalt\" + Chr$(10) + \"Lake\""), "T");
      continue;
    }
    EXPECT_EQ(LiveRows("dest"), c.rows);
    ASSERT_EQ(RunStatement("Fetch First From dest"), 1);
    EXPECT_EQ(PrintValue("ObjectInfo(dest.obj, 3)"), "Ab");
    cv::SetCurrentToolByCommand(1701);
  }
}

}  // namespace map_paste_test
}  // namespace
