// The main menu's commands, every id of the dispatch table sent as Run Menu Command in one
// run of the application with no window open and nobody to answer dialogs: each reaches its
// work (a dialog that opens and is cancelled for want of an answer, or the command's own
// result or message), or says that it is not available yet, naming the command. The ids
// that would end the run or start outside programs (Exit, mail, help and web links) are not
// sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace main_menu_dispatch_test {

using apptest::RunApp;

enum Outcome { kDialog, kRuns, kNotAvailable, kSays };

struct Row {
  std::vector<int> ids;
  Outcome outcome;
  int dialog;  // the dialog that opens (kDialog)
  const char *says = nullptr;  // what the command answers (kSays)
};

TEST(MainMenuDispatch, EveryCommandReachesItsWorkOrSaysItIsNotAvailable) {
  std::vector<Row> rows = {
      {{111}, kDialog, 1742},  {{124}, kDialog, 7240},  {{125}, kDialog, 7231},  {{208}, kDialog, 4100},
      {{210}, kDialog, 4110},  {{211}, kDialog, 4120},  {{212}, kDialog, 4130},  {{213}, kDialog, 4140},
      {{214}, kDialog, 4150},  {{215}, kDialog, 4160},  {{216}, kDialog, 4170},  {{217}, kDialog, 1746},
      {{218}, kDialog, 4181},  {{219}, kDialog, 4171},  {{220}, kDialog, 3606},  {{221}, kDialog, 5000},
      {{309}, kDialog, 3670},  {{401}, kDialog, 2580},  {{402}, kDialog, 2555},  {{404}, kDialog, 2560},
      {{405}, kDialog, 6100},  {{614}, kDialog, 5020},  {{1205}, kDialog, 9060}, {{1801}, kDialog, 1821},
      {{601}, kDialog, 2570},  {{101}, kDialog, 2505},  {{102}, kDialog, 2581},  {{103}, kDialog, 2520},
      {{105}, kDialog, 2530},  {{106}, kDialog, 2550},  {{107}, kDialog, 2540},  {{108}, kDialog, 2580},
      {{110}, kDialog, 2580},  {{301}, kDialog, 3500},  {{302}, kDialog, 3700},  {{403}, kDialog, 3730},
      {{409}, kDialog, 2610},  {{411}, kDialog, 2620},
      {{416}, kDialog, 7120},  {{417}, kDialog, 7130},
      {{415}, kDialog, 7231},  {{418}, kDialog, 7231},  // no connection yet: one is asked for first
      {{116}, kDialog, 7231},
      {{501}, kDialog, 6150},  {{502}, kDialog, 3300},  {{503}, kDialog, 3310},  {{504}, kDialog, 3200},
      {{305}, kDialog, 3520},  {{407}, kDialog, 3600},  {{408}, kRuns, 0},
      {{605}, kDialog, 5022},
      {{803}, kRuns, 0},  // Digitizer Setup: no map in front, so it says a map is needed
      // Their own work: a message of theirs when there is nothing to work on.
      {{150, 159, 201, 304, 602, 606, 607, 609, 610, 616, 620, 699}, kRuns, 0},
      {{603}, kDialog, 3561},  // the templates that come with the program are offered
      {{604}, kRuns, 0},  // no window to frame: an empty layout without a dialog
      {{1701, 1710, 1719, 1720, 1721, 1722, 1723, 1730, 1733, 1736}, kRuns, 0},
      {{117}, kRuns, 0},
      {{306, 312}, kRuns, 0},  // nothing selected: the views stay
      {{311}, kRuns, 0},       // nothing selected: nothing to invert
      {{126}, kDialog, 9490},  {{426}, kDialog, 2647},  // the translator's source dialog, its refresh
      // Not built yet.
      {{204}, kNotAvailable, 0},
      {{118}, kDialog, 2561},  // a new WMS table: its dialog
      {{119}, kDialog, 2567},  // the WFS table dialog
      {{422}, kRuns, 0},       // no WFS table open: nothing to refresh
      {{423}, kRuns, 0},       // no WFS table open: no settings to change
      // No geocoding or routing server yet: the account dialog first.
      {{313, 424, 425, 1215}, kDialog, 3625},
      {{109}, kDialog, 2582},  // Save Workspace: the file to write
      {{412}, kNotAvailable, 0},
      {{406, 419, 420}, kRuns, 0},  // no table with objects: their pickers close at once
      {{410}, kDialog, 2630},       // Rename Table: the tables to rename
      {{421}, kRuns, 0},  // no WMS table in front: nothing to reload
      {{413, 414}, kRuns, 0},  // no image table open: nothing to register or adjust
      {{617}, kDialog, 6380},  // the palette editor
      {{1738}, kDialog, 3000},  // Pick Table: the table list
      // Redistricting: no map to redistrict, no redistricter to act on; each says so.
      {{615, 705, 706, 707, 708, 709}, kRuns, 0},
      {{1802}, kDialog, 2553},  // New Report: the table
      {{1803}, kDialog, 2580},  // Open Report: the report file
      {{1808}, kDialog, 12190},  {{1809}, kDialog, 12190},  {{1804, 1805, 1806, 1807, 1810}, kRuns, 0},
      {{2301}, kNotAvailable, 0},
      {{611, 612, 613}, kRuns, 0},  // Cascade, Tile, Arrange Icons: no window to place
      {{608}, kRuns, 0},            // the statement window opened, late: it comes to the front
      {{1207}, kRuns, 0},           // the context-help mode, last: it stays on
  };
  std::string input;
  for (const Row &r : rows)
    for (int id : r.ids) input += "Note \"@@" + std::to_string(id) + "@@\"\nRun Menu Command " + std::to_string(id) + "\n";
  input += "Note \"@@end@@\"\n";
  cvtest::TakeShownMessages();
  RunApp("", input);
  const std::string shown = cvtest::TakeShownMessages();
  ASSERT_NE(shown.find("@@end@@"), std::string::npos) << shown;
  for (const Row &r : rows) {
    for (int id : r.ids) {
      const std::string mark = "@@" + std::to_string(id) + "@@";
      const std::size_t at = shown.find(mark);
      ASSERT_NE(at, std::string::npos) << mark;
      const std::size_t end = shown.find("@@", at + mark.size());
      const std::string said = shown.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size());
      const bool notAvailable =
          said.find("The menu command " + std::to_string(id) + " is not available yet.") != std::string::npos;
      const bool anyNotAvailable = said.find("is not available yet") != std::string::npos;
      const bool dialog = said.find("Dialog " + std::to_string(r.dialog) + " ") != std::string::npos;
      switch (r.outcome) {
        case kDialog:
          EXPECT_TRUE(dialog) << id << ":" << said;
          EXPECT_FALSE(anyNotAvailable) << id << ":" << said;
          break;
        case kRuns:
          EXPECT_FALSE(anyNotAvailable) << id << ":" << said;
          EXPECT_EQ(said.find("Dialog "), std::string::npos) << id << ":" << said;
          break;
        case kNotAvailable:
          EXPECT_TRUE(notAvailable) << id << ":" << said;
          break;
        case kSays:
          EXPECT_NE(said.find(r.says), std::string::npos) << id << ":" << said;
          EXPECT_EQ(said.find("Dialog "), std::string::npos) << id << ":" << said;
          break;
      }
    }
  }
}

}  // namespace main_menu_dispatch_test
}  // namespace
