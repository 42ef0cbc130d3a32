// Helpers of the map window tests.
#include "map_support.h"

#include <cstdlib>
#include <vector>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "render/symbols.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace maptest {

// Runs before each test that needs drawing. Pen patterns load only while none are present, while
// the other steps repeat on every call. Pixel figures in the tests rest on the 96: a map 6 inches
// wide is 6 x 96 = 576 pixels.
void PrepareDrawing() {
  cv::InitUserFolders();
  cv::SetScreenResolution(96, 96);
  cv::ResetDisplayScale();
  cv::InitFonts();
  cv::LoadVectorSymbols();
  if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
}

// The statement results are dropped here, so a table that fails to open shows up only at a later
// statement that needs it.
void OpenFixtureTables() {
  for (const char *t : {"world/countries.tab", "world/places.tab", "us/states.tab"})
    RunStatement("Open Table \"" + cvtest::FixturePath(t) + "\"");
}

// Looked up afresh on each call, so the answer can change once another map window is opened or
// closed.
cv::FwObject FrontMap() { return cv::GetTopWindowOfType(cv::kWinMap); }
cv::MapWindowRecord *FrontMapRecord() { return cv::GetMapRecord(FrontMap()); }
std::string Id(cv::FwObject window) { return std::to_string(static_cast<long long>(window)); }

void CloseAll() {
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  // Tests that set the session's coordinate system leave the next one the usual Earth.
  RunStatement("Set CoordSys Earth");
  // Comes last so that errors and messages raised by the closing steps or the statement above do
  // not reach the next test's checks.
  cv::ClearErrors();
  cvtest::TakeShownMessages();
}

}  // namespace maptest
