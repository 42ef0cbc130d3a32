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

namespace {
std::vector<std::string> g_out;
void Echo(const char *text) { g_out.push_back(text); }
}  // namespace

int RunMap(const std::string &text, unsigned *error) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  int ok = cv::RunStatementQuiet(text.c_str(), 0);
  if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return ok;
}

std::string Eval(const std::string &expression) {
  g_out.clear();
  cv::MessageEchoSink previous = cv::SetMessageEchoSink(Echo);
  unsigned error = 0;
  int ok = RunMap("Print " + expression, &error);
  cv::SetMessageEchoSink(previous);
  if (!ok) return "error " + std::to_string(error);
  return g_out.empty() ? "" : g_out.back();
}

void PrepareDrawing() {
  cv::InitUserFolders();
  cv::SetScreenResolution(96, 96);
  cv::ResetDisplayScale();
  cv::InitFonts();
  cv::LoadVectorSymbols();
  if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
}

void OpenFixtureTables() {
  for (const char *t : {"world/countries.tab", "world/places.tab", "us/states.tab"})
    RunMap("Open Table \"" + cvtest::FixturePath(t) + "\"");
}

cv::FwObject FrontMap() { return cv::GetTopWindowOfType(cv::kWinMap); }
cv::MapWindowRecord *FrontMapRecord() { return cv::GetMapRecord(FrontMap()); }
std::string Id(cv::FwObject window) { return std::to_string(static_cast<long long>(window)); }

void CloseAll() {
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  // Tests that set the session's coordinate system leave the next one the usual Earth.
  RunMap("Set CoordSys Earth");
  cv::ClearErrors();
  cvtest::TakeShownMessages();
}

}  // namespace maptest
