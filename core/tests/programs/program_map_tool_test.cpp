// A tool a compiled program puts on a ButtonPad: chosen by its command it becomes the
// current map tool, and a drag (or, for a point tool, a click) on the map, sent through the
// window's event queue, calls the program's procedure with CommandInfo holding the points
// in the program's coordinate system, the Shift flag and the button's id. A click-by-click
// tool hands the procedure the polyline it drew at the double-click, and nothing when the
// drawing is cancelled.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "menus/button_pads.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "program_print_support.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace program_map_tool_test {

const char *kToolProgram = R"(
proc Main
  code 252 kw:Create kw:ButtonPad 253 "Draw" 255 kw:As
           kw:ToolButton kw:Calling 'Dragged kw:ID 253 #61 255 kw:DrawMode 253 #32 255
           kw:ToolButton kw:Calling 'Clicked kw:DrawMode 253 #34 255
           kw:ToolButton kw:Calling 'Traced kw:DrawMode 253 #36 255 254
       248
endproc
proc Dragged
  code 252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #2 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #5 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #6 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #3 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #7 245 fn:CommandInfo 1 255 254
       248
endproc
proc Traced
  code 252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #3 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #7 245 fn:CommandInfo 1 255 254
       248
endproc
proc Clicked
  code 252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #2 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #7 245 fn:CommandInfo 1 255 254
       248
endproc
)";

void PostToMap(std::int16_t code, cv::IntPoint p, int flags = 0) {
  cv::FwEvent e{};
  e.code = code;
  e.param = static_cast<std::int16_t>(flags);
  e.a = p.x;
  e.b = p.y;
  cv::PostWinEvent(cv::GetFrontDocWindow(), e);
  cv::ProcessPendingEvents();
}

cv::IntPoint PixelOf(double x, double y) {
  const cv::DblPoint p{x, y};
  double px = 0, py = 0;
  cv::MapCoordsToPixel(cv::GetMapRecord(cv::GetFrontDocWindow()), &p, &px, &py);
  return cv::IntPoint{static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))};
}

class ProgramMapTool : public cvtest::ProgramPrintTest {
 protected:
  void SetUp() override {
    ProgramPrintTest::SetUp();
    const std::string dir = cvtest::FreshFolder("program_map_tool");
    // Longitude and latitude: the program's own coordinate system as it starts.
    ASSERT_EQ(cv::RunStatementQuiet(("Create Table pt (id Integer) File \"" + dir + "/pt.tab\"").c_str(), 0), 1);
    ASSERT_EQ(cv::RunStatementQuiet("Create Map For pt CoordSys Earth Projection 1, 104", 0), 1);
    ASSERT_EQ(cv::RunStatementQuiet("Map From pt", 0), 1);
    ASSERT_EQ(cv::RunStatementQuiet("Set Map Center (0, 0) Zoom 2000 Units \"km\"", 0), 1);
    ASSERT_EQ(Run("tools.lxx", kToolProgram), 1) << Errors();
    cvtest::ProgramPrints().clear();
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    cv::RunStatementQuiet("Close All", 0);
    cv::FreeButtonPads();
    ProgramPrintTest::TearDown();
  }
  unsigned Command(int index) {
    const cv::ButtonPadRecord *pad = cv::FindButtonPadByName("Draw");
    return pad && index < static_cast<int>(pad->buttons.size()) ? pad->buttons[static_cast<std::size_t>(index)].command : 0;
  }
};

// The map units of a pixel.
double PixelSize() {
  const cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetFrontDocWindow());
  return (map->view.x2 - map->view.x1) / map->clientWidth;
}

std::vector<double> Numbers() {
  std::vector<double> out;
  for (const std::string &line : cvtest::ProgramPrints()) {
    if (line == "T" || line == "F") {
      out.push_back(line == "T" ? 1 : 0);
      continue;
    }
    out.push_back(std::stod(line));
  }
  return out;
}

TEST_F(ProgramMapTool, ADragCallsTheProcedureWithItsTwoPointsAndTheButtonsId) {
  const unsigned command = Command(0);
  ASSERT_GE(command, 32000u);
  cv::SetCurrentToolByCommand(command);
  ASSERT_EQ(cv::GetCurrentMapTool(), cv::kToolProgram);
  const cv::IntPoint from = PixelOf(-5, 2), to = PixelOf(3, -4);
  PostToMap(cv::kEvMouseDown, from, 1);
  PostToMap(cv::kEvMouseMove, PixelOf(0, 0), 1);
  EXPECT_TRUE(cvtest::ProgramPrints().empty());   // nothing until the release
  PostToMap(cv::kEvMouseUp, to, 1);
  const std::vector<double> got = Numbers();
  ASSERT_EQ(got.size(), 6u);
  const double px = PixelSize();
  EXPECT_NEAR(got[0], -5, px);
  EXPECT_NEAR(got[1], 2, px);
  EXPECT_NEAR(got[2], 3, px);
  EXPECT_NEAR(got[3], -4, px);
  EXPECT_EQ(got[4], 1);    // Shift was held
  EXPECT_EQ(got[5], 61);   // the button's id
  // Esc during a drag calls nothing.
  cvtest::ProgramPrints().clear();
  PostToMap(cv::kEvMouseDown, from);
  PostToMap(cv::kEvMouseMove, to);
  cv::FwEvent esc{};
  esc.code = cv::kEvKey;
  esc.param = 27;
  cv::PostWinEvent(cv::GetFrontDocWindow(), esc);
  cv::ProcessPendingEvents();
  PostToMap(cv::kEvMouseUp, to);
  EXPECT_TRUE(cvtest::ProgramPrints().empty());
}

// While a program is halted by Stop a program's tool calls nothing: the statement window
// says whose tool waited, as for the handlers. Here the tool's own procedure stopped the
// program at its first click; the second click waits, and Continue ends the first.
TEST_F(ProgramMapTool, AToolCallsNothingWhileAProgramIsHalted) {
  static std::vector<std::string> window;
  window.clear();
  const cv::ProgramControlHooks previous = cv::GetProgramControlHooks();
  cv::ProgramControlHooks hooks = previous;
  hooks.writeStatementWindow = [](const char *text) { window.push_back(text); };
  cv::SetProgramControlHooks(hooks);
  cv::EndAllPrograms();
  cv::FreeButtonPads();
  std::string listing = kToolProgram;
  const std::string clicked = "proc Clicked\n  code ";
  listing.replace(listing.find(clicked) + clicked.size(), 0, "252 kw:Stop 254\n       ");
  ASSERT_EQ(Run("tools.lxx", listing), 1) << Errors();
  cv::SetCurrentToolByCommand(Command(1));
  ASSERT_EQ(cv::GetCurrentMapTool(), cv::kToolProgram);
  PostToMap(cv::kEvMouseDown, PixelOf(1, -1));
  PostToMap(cv::kEvMouseUp, PixelOf(1, -1));
  ASSERT_NE(cv::GetHaltedProgram(), nullptr);
  window.clear();
  PostToMap(cv::kEvMouseDown, PixelOf(2, -2));
  PostToMap(cv::kEvMouseUp, PixelOf(2, -2));
  EXPECT_TRUE(cvtest::ProgramPrints().empty());
  ASSERT_EQ(window.size(), 1u);
  EXPECT_NE(window[0].find("tools.lxx"), std::string::npos) << window[0];
  EXPECT_EQ(cv::RunStatementQuiet("Continue", 0), 1) << Errors();
  EXPECT_EQ(Numbers().size(), 3u);
  cv::SetProgramControlHooks(previous);
}

TEST_F(ProgramMapTool, APointToolCallsAtThePress) {
  cv::SetCurrentToolByCommand(Command(1));
  ASSERT_EQ(cv::GetCurrentMapTool(), cv::kToolProgram);
  PostToMap(cv::kEvMouseDown, PixelOf(1, -1));
  const std::vector<double> got = Numbers();
  ASSERT_EQ(got.size(), 3u);
  const double px = PixelSize();
  EXPECT_NEAR(got[0], 1, px);
  EXPECT_NEAR(got[1], -1, px);
  EXPECT_EQ(got[2], -1);   // no id
  PostToMap(cv::kEvMouseUp, PixelOf(1, -1));
  EXPECT_EQ(Numbers().size(), 3u);
}

TEST_F(ProgramMapTool, APolylineToolHandsOverTheObjectAtTheDoubleClickAndNothingOnACancel) {
  cv::SetCurrentToolByCommand(Command(2));
  ASSERT_EQ(cv::GetCurrentMapTool(), cv::kToolProgram);
  const cv::IntPoint a = PixelOf(-5, 0), b = PixelOf(0, 3), c = PixelOf(4, 0);
  for (const cv::IntPoint &p : {a, b}) {
    PostToMap(cv::kEvMouseDown, p);
    PostToMap(cv::kEvMouseUp, p);
  }
  // Esc drops the nodes and calls nothing.
  cv::FwEvent esc{};
  esc.code = cv::kEvKey;
  esc.param = 27;
  cv::PostWinEvent(cv::GetFrontDocWindow(), esc);
  cv::ProcessPendingEvents();
  EXPECT_TRUE(cvtest::ProgramPrints().empty());
  for (const cv::IntPoint &p : {a, b, c}) {
    PostToMap(cv::kEvMouseDown, p);
    PostToMap(cv::kEvMouseUp, p);
  }
  EXPECT_TRUE(cvtest::ProgramPrints().empty());   // nothing until the double-click
  PostToMap(cv::kEvDoubleClick, c, 1);
  const std::vector<std::string> &printed = cvtest::ProgramPrints();
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[0], "Polyline");
  EXPECT_EQ(printed[1], "T");    // Shift was held at the double-click
  EXPECT_EQ(printed[2], "-1");   // no id
}

}  // namespace program_map_tool_test
}  // namespace
