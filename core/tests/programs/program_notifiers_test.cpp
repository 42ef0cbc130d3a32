// A resident program's handlers hear the application's events: the selection changing,
// a map window changing, closing or taking the focus, the application activated. Inside
// each handler CommandInfo answers about its own event; a handler is not called again
// by what it does itself; Set Handler Off silences one; while a program is halted by
// Stop no handler runs.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/dialog_runner.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "foundation/paths.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "program_print_support.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "render/symbols.h"
#include "tables/open_tables.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/framework.h"

namespace {
namespace program_notifiers_test {

std::vector<std::string> &g_lines = cvtest::ProgramPrints();

// Prints what its handlers hear: the event's name and CommandInfo 1 (and 2, 3 for the
// selection).
const char *kListener = R"(
proc Main
  code 248
endproc
proc SelChangedHandler
  code 252 kw:Print 253 "sel " #1 245 fn:CommandInfo 1 37 " " 37 #2 245 fn:CommandInfo 1 37
                        " " 37 #3 245 fn:CommandInfo 1 37 255 254 248
endproc
proc WinChangedHandler
  code 252 kw:Print 253 "changed " #1 245 fn:CommandInfo 1 37 255 254 248
endproc
proc WinClosedHandler
  code 252 kw:Print 253 "closed " #1 245 fn:CommandInfo 1 37 255 254 248
endproc
proc WinFocusChangedHandler
  code 252 kw:Print 253 "focus " #1 245 fn:CommandInfo 1 37 255 254 248
endproc
proc ForegroundTaskSwitchHandler
  code 252 kw:Print 253 "active " #1 245 fn:CommandInfo 1 37 255 254 248
endproc
)";

class ProgramNotifiers : public cvtest::ProgramPrintTest {
 protected:
  void SetUp() override {
    ProgramPrintTest::SetUp();
    // Map windows draw as they do at start-up.
    cv::InitUserFolders();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
    ASSERT_EQ(Line("Open Table \"" + cvtest::FixturePath("world/places.tab") +
                   "\" As places ReadOnly"),
              1);
    ASSERT_EQ(Line("Open Table \"" + cvtest::FixturePath("world/countries.tab") +
                   "\" As countries ReadOnly"),
              1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    ProgramPrintTest::TearDown();
  }
  static int Line(const std::string &statement) {
    return cv::RunStatementQuiet(statement.c_str(), 0);
  }
  // The lines printed by one statement.
  static std::vector<std::string> After(const std::string &statement) {
    g_lines.clear();
    EXPECT_EQ(Line(statement), 1) << statement << ": " << Errors();
    return g_lines;
  }
  static std::string Id(cv::FwObject window) {
    return std::to_string(static_cast<long long>(window));
  }
  static cv::FwObject NewMap(const std::string &table) {
    EXPECT_EQ(Line("Map From " + table), 1) << Errors();
    return cv::GetTopWindowOfType(cv::kWinMap);
  }
};

using Lines = std::vector<std::string>;

TEST_F(ProgramNotifiers, SelectionHandlerHearsHowTheSelectionChanged) {
  ASSERT_EQ(Run("listen.lxx", kListener), 1) << Errors();
  struct Case {
    const char *statement;
    const char *heard;
  } cases[] = {
      {"Select * From places Where RowID = 3", "sel 1 3 F"},
      // The rows of the earlier result go and three come: the handler hears the three.
      {"Select * From places Where RowID < 4", "sel 3 0 F"},
      // Nothing found: the rows selected before are deselected.
      {"Select * From places Where RowID = 0", "sel 4 0 F"},
      // Nothing selected before, nothing now: no row changed, nothing to hear.
      {"Select * From places Where RowID = 0", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(After(c.statement), c.heard ? Lines{c.heard} : Lines{});
  }
}

TEST_F(ProgramNotifiers, WindowHandlersHearMapWindowsChangeTakeTheFocusAndClose) {
  ASSERT_EQ(Run("listen.lxx", kListener), 1) << Errors();
  g_lines.clear();
  const cv::FwObject first = NewMap("places");
  ASSERT_NE(first, 0);
  // The new window took the focus (its view being set on the way tells it changed).
  int focus = 0;
  for (const std::string &l : g_lines) focus += l == "focus " + Id(first);
  EXPECT_EQ(focus, 1) << ::testing::PrintToString(g_lines);

  // A new view of the map.
  Lines zoomed = After("Set Map Window " + Id(first) + " Zoom 5000 Units \"km\"");
  ASSERT_FALSE(zoomed.empty());
  for (const std::string &l : zoomed) EXPECT_EQ(l, "changed " + Id(first));

  const cv::FwObject second = NewMap("countries");
  ASSERT_NE(second, 0);
  ASSERT_NE(second, first);
  // Brought to the front, the first window has the focus again; the same window again
  // is no change.
  EXPECT_EQ(After("Set Window " + Id(first) + " Front"), Lines{"focus " + Id(first)});
  EXPECT_EQ(After("Set Window " + Id(first) + " Front"), Lines{});

  // Closing the window in front brings the one before it forward, which takes the focus.
  EXPECT_EQ(After("Close Window " + Id(first)), (Lines{"closed " + Id(first), "focus " + Id(second)}));
  EXPECT_EQ(After("Close Window " + Id(second)), Lines{"closed " + Id(second)});
}

TEST_F(ProgramNotifiers, SetHandlerOffSilencesOneHandler) {
  std::string listing = kListener;
  listing.replace(listing.find("code 248"), 8,
                  "code 252 kw:Set kw:Handler 'SelChangedHandler kw:Off 254 248");
  ASSERT_EQ(Run("quiet.lxx", listing), 1) << Errors();
  EXPECT_EQ(After("Select * From places Where RowID = 3"), Lines{});
  // The others still hear their events.
  const cv::FwObject map = NewMap("places");
  ASSERT_NE(map, 0);
  EXPECT_EQ(After("Close Window " + Id(map)), Lines{"closed " + Id(map)});
}

// The map window's handler zooms the map itself: the change it makes does not call it
// again. A new selection redraws the map's highlight, which the window handler hears
// first; the selection handler zooms the map too: the window handler runs inside it, and
// the selection handler goes on reading its own event's CommandInfo.
const char *kNested = R"(
proc Main
  code 248
endproc
proc WinChangedHandler
  code 252 kw:Print 253 "changed " #1 245 fn:CommandInfo 1 37 255 254
       252 kw:Run kw:Command 253 "Set Map Zoom 700" 255 254
       252 kw:Print 253 "after " #1 245 fn:CommandInfo 1 37 255 254 248
endproc
proc SelChangedHandler
  code 252 kw:Print 253 "sel " #1 245 fn:CommandInfo 1 37 255 254
       252 kw:Run kw:Command 253 "Set Map Zoom 900" 255 254
       252 kw:Print 253 "still " #1 245 fn:CommandInfo 1 37 " " 37 #2 245 fn:CommandInfo 1 37 255 254
       248
endproc
)";

TEST_F(ProgramNotifiers, AHandlerIsNotCalledAgainByWhatItDoes) {
  const cv::FwObject map = NewMap("places");
  ASSERT_NE(map, 0);
  ASSERT_EQ(Run("nested.lxx", kNested), 1) << Errors();
  const std::string id = Id(map);
  EXPECT_EQ(After("Set Map Window " + id + " Zoom 3000 Units \"km\""),
            (Lines{"changed " + id, "after " + id}));
  EXPECT_EQ(After("Select * From places Where RowID = 5"),
            (Lines{"changed " + id, "after " + id, "sel 1", "changed " + id, "after " + id,
                   "still 1 5"}));
}

// Handlers may close the tables whose events they hear: the selection's handler closes the
// table a Select just chose from (its map and browser close with it, calling the window
// handler, which closes all tables while that close is under way). The Select ends
// without reading its closed result, the close under way is not done twice, and every
// table and window is gone.
TEST_F(ProgramNotifiers, HandlersThatCloseTheTablesTheirEventsCameFrom) {
  const char *listing = R"(
proc Main
  code 248
endproc
proc SelChangedHandler
  code 252 kw:Print 253 "sel" 255 254
       252 kw:Close kw:Table 253 'countries 255 254
       248
endproc
proc WinClosedHandler
  code 252 kw:Print 253 "closed" 255 254
       252 kw:Close kw:All 254
       248
endproc
)";
  ASSERT_NE(NewMap("countries"), 0);
  ASSERT_EQ(Line("Browse * From countries"), 1) << Errors();
  ASSERT_EQ(Run("closers.lxx", listing), 1) << Errors();
  g_lines.clear();
  EXPECT_EQ(Line("Select * From countries Where RowID < 3"), 1) << Errors();
  ASSERT_FALSE(g_lines.empty());
  EXPECT_EQ(g_lines.front(), "sel");
  EXPECT_EQ(cv::OpenTableCount(1), 0);
  EXPECT_EQ(cv::GetTopWindowOfType(cv::kWinMap), 0);
}

// A handler that ends its program while the main procedure waits for the statement that
// called it (End Program in the handler, or Terminate Application from another
// program's handler): the main procedure goes no further, the end handler runs once and
// the program is unloaded. The main procedure used to run on to its own end first.
TEST_F(ProgramNotifiers, AHandlerThatEndsItsProgramStopsTheMainProcedure) {
  const char *ender = R"(
proc Main
  code 252 kw:Print 253 "main" 255 254
       252 kw:Run kw:Command 253 "Select * From places Where RowID = 2" 255 254
       252 kw:Print 253 "main goes on" 255 254
       248
endproc
proc SelChangedHandler
  code 252 kw:Print 253 "sel" 255 254
       END
endproc
proc EndHandler
  code 252 kw:Print 253 "ended" 255 254 248
endproc
)";
  const char *terminator = R"(
proc Main
  code 248
endproc
proc SelChangedHandler
  code 252 kw:Print 253 "other sel" 255 254
       252 kw:Terminate kw:Application 253 "ender.lxx" 255 254
       248
endproc
)";
  struct Case {
    const char *end;
    bool terminator;
    Lines heard;
  } cases[] = {
      {"227", false, {"main", "sel", "ended"}},
      {"248", true, {"main", "other sel", "ended"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.end);
    g_lines.clear();
    if (c.terminator) {
      ASSERT_EQ(Run("terminator.lxx", terminator), 1) << Errors();
    }
    std::string listing = ender;
    listing.replace(listing.find("END"), 3, c.end);
    Run("ender.lxx", listing);
    EXPECT_EQ(g_lines, c.heard);
    EXPECT_EQ(cv::LoadedProgramCount(), c.terminator ? 1 : 0);
    cv::EndAllPrograms();
  }
}

// A handler that runs while the main procedure is in its own OnError handler (the
// Select that calls it is a statement of that error handler) traps its own errors with
// its own OnError, and the main procedure's error handler goes on with its own Err. The
// handler's error used to pass its OnError by, ending the whole program.
TEST_F(ProgramNotifiers, AHandlerCalledFromAnErrorHandlerTrapsItsOwnErrors) {
  const char *listing = R"(
proc Main
  code 234 246 >trap
       252 kw:Error 253 #1234 255 254
       252 kw:Print 253 "main after" 255 254
       248
       @trap: 252 kw:Print 253 "trapped" 255 254
              252 kw:Run kw:Command 253 "Select * From places Where RowID = 2" 255 254
              252 kw:Print 253 "main's error " 245 fn:Err 0 37 255 254
              233 1
endproc
proc SelChangedHandler
  code 234 246 >trap
       252 kw:Print 253 #1 #0 15 255 254
       252 kw:Print 253 "sel after" 255 254
       248
       @trap: 252 kw:Print 253 "sel trapped" 255 254
              233 1
endproc
)";
  g_lines.clear();
  EXPECT_EQ(Run("traps.lxx", listing), 1) << Errors();
  EXPECT_EQ(g_lines, (Lines{"trapped", "sel trapped", "sel after", "main's error 1234", "main after"}));
  EXPECT_EQ(cv::LoadedProgramCount(), 1);
  // The program's later events are trapped as well.
  EXPECT_EQ(After("Select * From places Where RowID = 3"), (Lines{"sel trapped", "sel after"}));
  cv::EndAllPrograms();
}

TEST_F(ProgramNotifiers, ApplicationActivationReachesTheHandler) {
  ASSERT_EQ(Run("listen.lxx", kListener), 1) << Errors();
  // The frame hears the desktop's activation events.
  cv::FwObject frame = cv::CreateFwObject(cv::kFwKindFrame, 0);
  ASSERT_NE(frame, 0);
  const std::intptr_t previous = cv::GetWinAttr(cv::kFwApplication, cv::kFwAttrFrame);
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrFrame, frame);
  g_lines.clear();
  for (int active : {0, 1}) {
    cv::FwEvent e{cv::kFwEventAppActivate, static_cast<std::int16_t>(active), 0, 0};
    cv::DispatchFrameworkEvent(frame, &e);
  }
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrFrame, previous);
  cv::DestroyFwObject(frame);
  EXPECT_EQ(g_lines, (Lines{"active F", "active T"}));
}

// While a program is halted by Stop its handlers do not run: the statement window says
// whose handler waited.
TEST_F(ProgramNotifiers, NoHandlerRunsWhileAProgramIsHalted) {
  std::vector<std::string> window;
  static std::vector<std::string> *sink = nullptr;
  sink = &window;
  const cv::ProgramControlHooks previous = cv::GetProgramControlHooks();
  cv::ProgramControlHooks hooks = previous;
  hooks.writeStatementWindow = [](const char *text) { sink->push_back(text); };
  cv::SetProgramControlHooks(hooks);

  std::string listing = kListener;
  listing.replace(listing.find("code 248"), 8, "code 252 kw:Stop 254 248");
  ASSERT_EQ(Run("halted.lxx", listing), 1) << Errors();
  window.clear();
  EXPECT_EQ(After("Select * From places Where RowID = 2"), Lines{});
  ASSERT_EQ(window.size(), 1u);
  EXPECT_NE(window[0].find("halted.lxx"), std::string::npos) << window[0];
  // Continued (and so ended), the program hears nothing more.
  EXPECT_EQ(Line("Continue"), 1) << Errors();
  window.clear();
  EXPECT_EQ(After("Select * From places Where RowID = 4"), Lines{"sel 1 4 F"});
  EXPECT_TRUE(window.empty());
  cv::EndAllPrograms();
  cv::SetProgramControlHooks(previous);
}

// The launcher as a user runs it: the program is loaded by Run Application from the
// statements on standard input, and its handlers print as the statements that follow
// change the selection, open, zoom and close a map window.
static std::string LauncherOutput(const std::string &input) {
  const std::string base = cvtest::TempDir() + "/notifiers-launch";
  {
    std::ofstream in(base + ".in", std::ios::binary);
    in << input;
  }
  const std::string command = "cd '" + cvtest::TempDir() + "' && '" +
                              std::string(CV_BINARY_DIR) + "/bin/zodavozi' < '" + base +
                              ".in' > '" + base + ".out' 2> '" + base + ".err'";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cvtest::ReadWhole(base + ".err");
  return cvtest::ReadWhole(base + ".out");
}

TEST(ProgramNotifiersLauncher, HandlersOfALoadedProgramHearTheSessionsEvents) {
  const std::string program = cvtest::WriteProgram("launch-listen.lxx", kListener);
  ASSERT_EQ(program.find("assembler"), std::string::npos) << program;
  const std::string tab =
      cvtest::CopyFixtureTable("world/places", cvtest::FreshFolder("notifiers-launch"));
  const std::string out = LauncherOutput(
      "Open Table \"" + tab + "\" As places\n"
      "Run Application \"" + program + "\"\n"
      "Select * From places Where RowID = 3\n"
      "Map From places\n"
      "Dim w As Integer\n"
      "w = FrontWindow()\n"
      "Print \"window \" + Str$(w)\n"
      "Set Map Window w Zoom 2000 Units \"km\"\n"
      "Close Window w\n");
  // The lines the handlers printed, the window's id put as "W".
  std::istringstream lines(out);
  std::string line, id;
  std::vector<std::string> heard;
  while (std::getline(lines, line)) {
    if (line.rfind("window ", 0) == 0) {
      id = line.substr(7);
      continue;
    }
    for (const char *event : {"sel ", "changed ", "closed ", "focus "})
      if (line.rfind(event, 0) == 0) heard.push_back(line);
  }
  ASSERT_FALSE(id.empty()) << out;
  for (std::string &h : heard)
    if (std::size_t at = h.find(id); at != std::string::npos && at + id.size() == h.size())
      h = h.substr(0, at) + "W";
  EXPECT_EQ(heard.front(), "sel 1 3 F") << out;
  for (const char *event : {"focus W", "changed W", "closed W"})
    EXPECT_NE(std::find(heard.begin(), heard.end(), event), heard.end()) << event << "\n" << out;
  EXPECT_EQ(heard.back(), "closed W") << out;
}

}  // namespace program_notifiers_test
}  // namespace
