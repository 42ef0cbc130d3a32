// The HotLinks of a map layer through Set Map Layer ... Activate, read back with LayerInfo
// and HotlinkInfo: adding (at the end or first), modifying, removing by the numbers before
// the removal, ordering, and clauses that fail leaving the list as it was.
#include <gtest/gtest.h>

#include <string>

#include "map_support.h"
#include "windows/map/map_window.h"

using namespace maptest;

namespace {

class MapHotlinks : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

// The layer's HotLinks as "expression/mode/relative/enabled" joined by "|".
std::string Hotlinks() {
  const std::string w = Id(FrontMap());
  const int count = std::stoi(PrintValue("LayerInfo(" + w + ", 1, 37)"));
  std::string all;
  for (int i = 1; i <= count; ++i) {
    auto info = [&](int code) {
      return PrintValue("HotlinkInfo(" + w + ", 1, " + std::to_string(i) + ", " + std::to_string(code) + ")");
    };
    if (!all.empty()) all += "|";
    all += info(1) + "/" + info(2) + "/" + info(3) + "/" + info(4);
  }
  return all;
}

// A text of 300 characters with a doubled quote in it, as a HotLink expression.
const std::string kMapHotlinksLongAdd =
    "Add Using \"" + std::string(235, 'a') + "\"\"" + std::string(60, 'b') + "\" On Objects";

TEST_F(MapHotlinks, ActivateClausesEditTheList) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  struct Step {
    const char *clause;   // after "Set Map Layer 1 Activate "
    unsigned error;       // 0: it succeeds
    const char *after;
  } steps[] = {
      {"Add Using \"http://maps/\" + name On Objects Relative Path On", 0,
       "\"http://maps/\"+name/1/T/T"},
      {"Add Using \"b\", Using \"c\" On Labels Enable Off", 0,
       "\"http://maps/\"+name/1/T/T|\"b\"/2/F/T|\"c\"/0/F/F"},
      {"Order 3", 0, "\"c\"/0/F/F|\"http://maps/\"+name/1/T/T|\"b\"/2/F/T"},
      {"Modify 2 Enable Off, 3 On Objects Labels", 0,
       "\"c\"/0/F/F|\"http://maps/\"+name/1/T/F|\"b\"/2/F/T"},
      {"Remove 1, 3", 0, "\"http://maps/\"+name/1/T/F"},
      // Failures leave the list as it was.
      {"Modify 2 Enable On", 1621, "\"http://maps/\"+name/1/T/F"},
      {"Add On Labels", 1622, "\"http://maps/\"+name/1/T/F"},
      {"Add Using \"x\" Using \"y\"", 301, "\"http://maps/\"+name/1/T/F"},
      {"Add Using \"x\", Using", 1623, "\"http://maps/\"+name/1/T/F"},
      {"Sideways", 301, "\"http://maps/\"+name/1/T/F"},
      // An expression whose text does not fit a HotLink is refused whole, not cut short.
      {kMapHotlinksLongAdd.c_str(), 965, "\"http://maps/\"+name/1/T/F"},
      {"Add First Using \"f\"", 0, "\"f\"/2/F/T|\"http://maps/\"+name/1/T/F"},
      // An empty string is no expression (Layer Control writes a HotLink without one so).
      {"Modify 1 Using \"\"", 0, "/2/F/T|\"http://maps/\"+name/1/T/F"},
      {"Remove All", 0, ""},
  };
  for (const Step &s : steps) {
    unsigned error = 0;
    const int ok = RunStatement(std::string("Set Map Layer 1 Activate ") + s.clause, &error);
    EXPECT_EQ(ok, s.error ? 0 : 1) << s.clause;
    EXPECT_EQ(error, s.error) << s.clause;
    EXPECT_EQ(Hotlinks(), s.after) << s.clause;
  }
  // LayerInfo's first-HotLink codes without HotLinks; the cosmetic layer takes none.
  const std::string w = Id(FrontMap());
  EXPECT_EQ(PrintValue("LayerInfo(" + w + ", 1, 34)"), "");
  EXPECT_EQ(PrintValue("LayerInfo(" + w + ", 1, 36)"), "F");
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Map Layer 0 Activate Add Using \"z\"", &error), 0);
  EXPECT_EQ(error, 600u);
  EXPECT_EQ(PrintValue("HotlinkInfo(" + w + ", 1, 1, 1)"), "error 644");
}

}  // namespace
