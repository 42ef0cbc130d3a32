// Helpers of the command tests.
#include "commands_support.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "render/symbols.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace cmdtest {

void PrepareDrawing() {
  cv::InitUserFolders();
  cv::SetScreenResolution(96, 96);
  cv::ResetDisplayScale();
  cv::InitFonts();
  cv::LoadVectorSymbols();
  // The check keeps repeated calls, one for each test's set-up, from loading the patterns again.
  if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
}

void OpenFixtureTables() {
  const std::string folder = cvtest::FreshFolder("tables");
  // The results are not checked here, so a table that did not open shows only in the caller's own
  // assertions.
  for (const char *t : {"world/countries", "world/places", "us/states"})
    RunStatement("Open Table \"" + cvtest::CopyFixtureTable(t, folder) + "\"");
}

std::string CreateTable(const std::string &name, bool mappable) {
  const std::string path = cvtest::FreshFolder("made") + "/" + name + ".tab";
  // The name stands unquoted in both statements, so it must be a plain identifier.
  if (!RunStatement("Create Table " + name + " (n Integer) File \"" + path + "\"")) return "";
  if (mappable && !RunStatement("Create Map For " + name + " CoordSys Earth Projection 1, 0")) return "";
  return path;
}

cv::FwObject FrontMap() { return cv::GetTopWindowOfType(cv::kWinMap); }
cv::MapWindowRecord *FrontMapRecord() { return cv::GetMapRecord(FrontMap()); }

cv::DblRect FindSelectionViewOfFips6() {
  EXPECT_EQ(RunStatement("Set Map Center (0, 0) Zoom 100 Units \"mi\""), 1);
  // Held as a copy, because the menu command changes the view in the record itself.
  const cv::DblRect away = FrontMapRecord()->view;
  EXPECT_EQ(RunStatement("Select * From states Where fips = 6"), 1);
  EXPECT_EQ(RunStatement("Run Menu Command 306"), 1);
  const cv::DblRect found = FrontMapRecord()->view;
  // The corner's shifts in x and y are added: 0.4 and 0.5 make 0.9 and fail, so a command that
  // left the view alone is caught here.
  EXPECT_GT(std::abs(found.x1 - away.x1) + std::abs(found.y1 - away.y1), 1.0);
  return found;
}

std::string LayerNames() {
  std::string out;
  cv::MapWindowRecord *map = FrontMapRecord();
  // Without a front map the loop never runs and the result is "".
  for (int i = 0; map && i < cv::GetMapLayerCount(map); ++i) {
    char name[64] = "";
    cv::GetLayerName(cv::GetMapLayer(map, i), name, sizeof name);
    if (!out.empty()) out += ',';
    out += name;
  }
  return out;
}

int CountWindowsOfType(int type) {
  cv::WindowCursor cursor;
  int n = 0;
  while (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor))
    if (r->type == type) ++n;
  return n;
}

void Script(unsigned dialogId, const std::vector<cv::FwScriptStep> &steps) {
  cv::FwDialogScript script{dialogId, steps};
  // Under strict, pressing a greyed button is refused and the dialog ends cancelled.
  script.strict = true;
  cv::PushScriptedDialog(script);
}

// Scripts go first so that none is left to answer a later dialog, and windows close before the
// tables they show. Errors and messages are dropped last, to include those the closing itself
// raises.
void CloseAll() {
  cv::ClearScriptedDialogs();
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  RunStatement("Set CoordSys Earth");
  cv::ClearErrors();
  cvtest::TakeShownMessages();
}

}  // namespace cmdtest
