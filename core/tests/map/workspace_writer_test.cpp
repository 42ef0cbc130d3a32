// Saving the session as a workspace: the file is replaced whole or not at all, tables
// below the workspace's folder are named relative to it (a workspace moved with its
// tables opens), a map that cannot be written whole fails instead of dropping what it
// holds, and a window copy on the clipboard is checked whole before any of it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "windows/map/map_window_writer.h"
#include "platform/framework/fw_window_services.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

using namespace maptest;

namespace {

namespace wsfs = std::filesystem;

int WorkspaceMapCount() {
  int count = 0;
  cv::WindowCursor cursor;
  for (cv::FwObject w = cv::NextDocWindow(true, &cursor); w; w = cv::NextDocWindow(false, &cursor))
    count += cv::IsWindowType(w, cv::kWinMap) ? 1 : 0;
  return count;
}

// Opens copies of two fixture tables in the folder under their own names.
void WorkspaceOpenCopies(const std::string &folder) {
  for (const char *t : {"us/states", "world/places"}) {
    const std::string copy = cvtest::CopyFixtureTable(t, folder);
    ASSERT_EQ(RunStatement("Open Table \"" + copy + "\""), 1) << copy;
  }
}

class WorkspaceWriting : public ::testing::Test {
 protected:
  void SetUp() override { PrepareDrawing(); }
  void TearDown() override {
    cv::EmptyFwClipboard();
    CloseAll();
  }
};

// A save that fails (here: a column whose values were computed once, which nothing could
// add again) says so and leaves the earlier workspace byte for byte; a save that succeeds
// replaces it.
TEST_F(WorkspaceWriting, AFailedSaveKeepsThePreviousFile) {
  const std::string folder = cvtest::FreshFolder("workspace_failed_save");
  WorkspaceOpenCopies(folder);
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string path = folder + "/session.wor";
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Save Workspace As \"" + path + "\"", &error), 1) << error;
  const std::string before = cvtest::ReadWhole(path);
  ASSERT_NE(before.find("Map From states"), std::string::npos) << "[" << before << "]";
  ASSERT_EQ(before.rfind("!Workspace\n!Version ", 0), 0u) << before;

  ASSERT_EQ(RunStatement("Select * From states Where fips < 20 Into lowfips"), 1);
  ASSERT_EQ(RunStatement("Map From lowfips"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 0 Editable"), 1);
  ASSERT_EQ(RunStatement("Create Point (-98, 39)"), 1);
  ASSERT_EQ(RunStatement("Add Column states (nplaces Integer) From places Set To count(*) Where contains"), 1);
  EXPECT_EQ(RunStatement("Save Workspace As \"" + path + "\"", &error), 0);
  EXPECT_EQ(error, 50536u);
  EXPECT_EQ(cvtest::ReadWhole(path), before);
  // No file of its own was left beside it either.
  int files = 0;
  for (const auto &entry : wsfs::directory_iterator(folder)) files += entry.path().extension() == ".wor" ? 1 : 0;
  EXPECT_EQ(files, 1);
  ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);

  ASSERT_EQ(RunStatement("Close Table states"), 1);
  ASSERT_EQ(RunStatement("Map From places"), 1);
  // A folder that does not exist, or one that cannot be written: refused, said by the
  // folder (not as a file that was not found), nothing made.
  wsfs::create_directories(folder + "/locked");
  wsfs::permissions(folder + "/locked", wsfs::perms::owner_read | wsfs::perms::owner_exec);
  for (const char *sub : {"missing", "locked"}) {
    SCOPED_TRACE(sub);
    EXPECT_EQ(RunStatement("Save Workspace As \"" + folder + "/" + sub + "/session.wor\"", &error), 0);
    EXPECT_EQ(error, cv::kMsgWorkspaceFolderNotWritable);
    EXPECT_FALSE(wsfs::exists(folder + "/" + sub + "/session.wor"));
  }
  EXPECT_FALSE(wsfs::exists(folder + "/missing"));
  wsfs::permissions(folder + "/locked", wsfs::perms::owner_all);
  // Without the column the save goes through and replaces the file.
  ASSERT_EQ(RunStatement("Save Workspace As \"" + path + "\"", &error), 1) << error;
  EXPECT_NE(cvtest::ReadWhole(path).find("Map From places"), std::string::npos);
}

// A workspace names the tables below its folder relative to it: moved with them to
// another folder, it opens them there.
TEST_F(WorkspaceWriting, AMovedWorkspaceOpensItsTablesFromTheNewFolder) {
  const std::string folder = cvtest::FreshFolder("workspace_relative");
  wsfs::create_directories(folder + "/data");
  WorkspaceOpenCopies(folder + "/data");
  ASSERT_EQ(RunStatement("Map From places, states"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-98, 39) Zoom 3000 Units \"km\""), 1);
  const std::string zoom = PrintValue("ZarareVave(FrontWindow(), 1)"), centre = PrintValue("ZarareVave(FrontWindow(), 3)");
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Save Workspace As \"" + folder + "/session\"", &error), 1) << error;
  const std::string text = cvtest::ReadWhole(folder + "/session.WOR");
  EXPECT_NE(text.find("Open Table \"data/states\" As states Interactive\n"), std::string::npos) << text;
  CloseAll();

  const std::string moved = cvtest::FreshFolder("workspace_relative_moved");
  wsfs::rename(folder, moved + "/here");
  ASSERT_EQ(RunStatement("Run Application \"" + moved + "/here/session.WOR\"", &error), 1) << error;
  EXPECT_EQ(PrintValue("TableInfo(states, 19)").find(moved + "/here/data/"), 0u) << PrintValue("TableInfo(states, 19)");
  ASSERT_NE(FrontMapRecord(), nullptr);
  EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 9)"), "2");
  EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 1)"), zoom);
  EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 3)"), centre);
}

// A text as literals of at most 200 bytes joined by "+".
std::string WorkspaceLiterals(const std::string &text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.size(), at + 200);
    std::string piece;
    for (char c : text.substr(at, end - at)) piece += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += (out.empty() ? "\"" : " + \"") + piece + "\"";
    at = end;
  }
  return out;
}

// A table in a deep folder (its path longer than one quoted text of a statement holds, in
// the workspace's folder or apart from it, as a window copy names it) is named by texts
// joined with "+", and the workspace and the copy open it again; a file whose name holds a
// line end, which no statement text holds, fails the save and keeps the earlier file.
TEST_F(WorkspaceWriting, TablesInDeepFoldersOpenAgain) {
  const std::string folder = cvtest::FreshFolder("workspace_deep");
  std::string deep = "data";
  for (int i = 0; i < 5; ++i) deep += "/" + std::string(120, static_cast<char>('a' + i)) + " \"q\"";
  const struct Case {
    const char *name;
    std::string workspace;  // where the workspace goes
  } cases[] = {{"below the workspace", folder + "/session.wor"},
               {"apart from it", cvtest::FreshFolder("workspace_deep_apart") + "/session.wor"}};
  wsfs::create_directories(folder + "/" + deep);
  const std::string copy = cvtest::CopyFixtureTable("us/states", folder + "/" + deep);
  ASSERT_GT(copy.size(), 600u);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunStatement("Open Table " + WorkspaceLiterals(copy) + " As states"), 1);
    ASSERT_EQ(RunStatement("Map From states"), 1);
    unsigned error = 0;
    ASSERT_EQ(RunStatement("Save Workspace As \"" + c.workspace + "\"", &error), 1) << error;
    const std::string text = cvtest::ReadWhole(c.workspace);
    EXPECT_NE(text.find("\" + \""), std::string::npos) << text;
    // The copy of the map names the table by its whole path.
    ASSERT_EQ(RunStatement("Run Menu Command 203", &error), 1) << error;
    CloseAll();
    ASSERT_EQ(RunStatement("Run Application \"" + c.workspace + "\"", &error), 1) << error << "\n" << text;
    EXPECT_EQ(PrintValue("TableInfo(states, 19)"), copy);
    EXPECT_EQ(WorkspaceMapCount(), 1);
    CloseAll();
    ASSERT_EQ(RunStatement("Run Menu Command 204", &error), 1) << error;
    EXPECT_EQ(PrintValue("TableInfo(states, 19)"), copy);
    EXPECT_EQ(WorkspaceMapCount(), 1);
    CloseAll();
  }
  // A folder whose name holds a line end: the path is written with the character's Chr$.
  const std::string lined = folder + "/line\nend";
  wsfs::create_directories(lined);
  const std::string other = cvtest::CopyFixtureTable("world/places", lined);
  ASSERT_EQ(RunStatement("Open Table \"" + folder + "/line\" + Chr$(10) + \"end/places.tab\" As places"), 1);
  ASSERT_EQ(RunStatement("Map From places"), 1);
  const std::string path = folder + "/session.wor";
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Save Workspace As \"" + path + "\"", &error), 1) << error;
  CloseAll();
  ASSERT_EQ(RunStatement("Run Application \"" + path + "\"", &error), 1) << error << "\n" << cvtest::ReadWhole(path);
  EXPECT_EQ(PrintValue("TableInfo(places, 19)"), other);
}

// Window titles holding a line end, a quote or more than a quoted text holds (a map's, a
// browser's, a cartographic legend's, and a layout frame's, which finds its window by it)
// come back from a workspace as they were.
TEST_F(WorkspaceWriting, TitlesWithLineEndsComeBack) {
  const std::string folder = cvtest::FreshFolder("workspace_titles");
  WorkspaceOpenCopies(folder);
  const std::string title = "Chr$(13) + \"x \"\"y\"\"\" + Chr$(10) + \"z\"";
  for (const char *statement :
       {"Map From states", "Set Window FrontWindow() Title \"m\" + Chr$(10) + \"ap\"", "Browse * From places",
        "Create Cartographic Legend From Window WindowID(1) Frame From Layer 1", "Layout",
        "Set CoordSys Layout Units \"in\"", "Create Frame (0.5, 0.5) (4, 4) From Window WindowID(1)",
        "Set CoordSys Earth"})
    ASSERT_EQ(RunStatement(statement), 1) << statement;
  ASSERT_EQ(RunStatement("Set Window WindowID(2) Title \"b\" + " + title), 1);
  ASSERT_EQ(RunStatement("Set Window WindowID(3) Title \"l\" + " + title), 1);
  // The titles, and the layout's page as a picture (its frame drawn by the map it finds).
  auto titles = [&folder](const char *picture) {
    std::string s;
    for (int w = 1; w <= 4; ++w) s += PrintValue("WindowInfo(WindowID(" + std::to_string(w) + "), 1)") + "|";
    const std::string png = folder + "/" + picture + ".png";
    EXPECT_EQ(RunStatement("Save Window WindowID(4) As \"" + png + "\" Type \"PNG\" Resolution 36"), 1);
    return s + std::to_string(std::hash<std::string>()(cvtest::ReadWhole(png)));
  };
  const std::string before = titles("before");
  ASSERT_NE(before.find('\n'), std::string::npos) << before;
  const std::string path = folder + "/session.wor";
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Save Workspace As \"" + path + "\"", &error), 1) << error;
  CloseAll();
  ASSERT_EQ(RunStatement("Run Application \"" + path + "\"", &error), 1) << error << "\n" << cvtest::ReadWhole(path);
  EXPECT_EQ(titles("after"), before) << cvtest::ReadWhole(path);
}

// What would go past a size limit, or be lost with a map nothing reopens, makes the
// write fail and says so: nothing is left out without a word.
TEST_F(WorkspaceWriting, AMapThatCannotBeWrittenWholeFails) {
  OpenFixtureTables();
  ASSERT_EQ(RunStatement("Map From states"), 1);
  std::string region = "Create Region 1 2000";
  for (int i = 0; i < 2000; ++i)
    region += " (" + std::to_string(-98 + (i % 40) * 0.25) + ", " + std::to_string(30 + (i / 40) * 0.25) + ")";
  ASSERT_EQ(RunStatement(region), 1);
  ASSERT_EQ(RunStatement("Select * From states Where fips < 20 Into lowfips"), 1);
  ASSERT_EQ(RunStatement("Map From lowfips"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 0 Editable"), 1);
  ASSERT_EQ(RunStatement("Create Point (-98, 39)"), 1);
  cv::FwObject queryMap = FrontMap();
  cv::FwObject bigMap = 0;
  cv::WindowCursor cursor;
  for (cv::FwObject w = cv::NextDocWindow(true, &cursor); w; w = cv::NextDocWindow(false, &cursor))
    if (cv::IsWindowType(w, cv::kWinMap) && w != queryMap) bigMap = w;
  ASSERT_NE(bigMap, cv::FwObject{});
  struct Case {
    cv::FwObject window;
    int flags;
    unsigned error;
  } cases[] = {
      {bigMap, cv::kWindowCloneFlags | cv::kMapWriteBelow32K, cv::kMsgMapTextTooLong},
      {queryMap, cv::kWindowCloneFlags & ~cv::kMapWriteQueries, cv::kMsgMapCosmeticNotWritable},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    cv::ClearErrors();
    std::string text = "kept";
    EXPECT_EQ(cv::WriteMapWindowText(c.window, cv::GetMapRecord(c.window), &text, 0, nullptr, c.flags), 0);
    EXPECT_EQ(text, "kept");
    ASSERT_FALSE(cvtest::PostedErrors().empty());
    EXPECT_EQ(cvtest::PostedErrors()[0].id, c.error);
    cv::ClearErrors();
  }
  // Without the limit the big map is written whole.
  std::string whole;
  ASSERT_EQ(cv::WriteMapWindowText(bigMap, cv::GetMapRecord(bigMap), &whole, 0, nullptr, cv::kWindowCloneFlags), 1);
  EXPECT_GT(whole.size(), 32767u);
}

// Copy of a map with nothing selected puts the window on the clipboard; Paste makes the
// same map again.
TEST_F(WorkspaceWriting, AMapWindowCopiedAndPastedComesBackTheSame) {
  OpenFixtureTables();
  ASSERT_EQ(RunStatement("Map From places, states"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-98, 39) Zoom 2500 Units \"km\" Layer 2 Display Global Global Brush (2, 255, 0)"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 0 Editable"), 1);
  ASSERT_EQ(RunStatement("Create Point (-90, 35)"), 1);
  const std::string first = Id(FrontMap());
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Run Menu Command 203", &error), 1) << error;
  ASSERT_TRUE(cv::HasClipboardFormat(cv::kFwClipboardNamed, cv::kClipFormatWindowWorkspace));
  ASSERT_EQ(RunStatement("Run Menu Command 204", &error), 1) << error;
  ASSERT_EQ(WorkspaceMapCount(), 2);
  const std::string second = Id(FrontMap());
  ASSERT_NE(first, second);
  for (const char *code : {"1", "3", "4", "9", "13"})
    EXPECT_EQ(PrintValue("ZarareVave(" + second + ", " + code + ")"), PrintValue("ZarareVave(" + first + ", " + code + ")"))
        << code;
  EXPECT_EQ(PrintValue("LayerInfo(" + second + ", 2, 14)"), PrintValue("LayerInfo(" + first + ", 2, 14)"));
  EXPECT_EQ(PrintValue("ZarareVave(" + second + ", 24)"), PrintValue("ZarareVave(" + first + ", 24)"));
}

// A window copy another program put on the clipboard runs only when every statement of
// it parses and is one a window copy holds; a block that is not whole runs nothing.
TEST_F(WorkspaceWriting, AHostileWindowCopyRunsNothing) {
  OpenFixtureTables();
  const std::string folder = cvtest::FreshFolder("workspace_paste");
  const std::string victim = folder + "/victim.txt";
  cvtest::WriteWhole(victim, "precious");
  auto block = [](unsigned version, const std::string &text, bool end = true) {
    std::string b(2, '\0');
    b[0] = static_cast<char>(version & 0xff);
    b[1] = static_cast<char>(version >> 8);
    b += text;
    if (end) b.push_back('\0');
    return b;
  };
  struct Case {
    std::string bytes;
    unsigned error;
  } cases[] = {
      {block(950, "Map From states\nSave File \"" + victim + "\" As \"" + folder + "/copy.txt\"\n"),
       cv::kMsgWindowCopyRefused},
      {block(950, "Map From states Open File \"" + victim + "\" For Output As #1\n"), cv::kMsgWindowCopyRefused},
      {block(950, "Map From states\nCreate Table t (a Integer) File \"" + folder + "/t.tab\"\n"),
       cv::kMsgWindowCopyRefused},
      {block(950, "Map From states\nRun Command \"Print 1\"\n"), cv::kMsgWindowCopyRefused},
      {block(951, "Map From states\n"), cv::kMsgNewerWorkspace},
      {block(950, "Map From states\n", false), cv::kMsgWindowCopyDamaged},
      {block(950, "Map From states\n") + "Kill", cv::kMsgWindowCopyDamaged},
      {std::string("\x96", 1), cv::kMsgWindowCopyDamaged},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes.size() > 2 ? c.bytes.substr(2, 60) : std::string("short"));
    cv::EmptyFwClipboard();
    cv::SetClipboardFormatData(cv::kFwClipboardNamed, cv::kClipFormatWindowWorkspace, c.bytes.data(), c.bytes.size());
    cv::ClearErrors();
    EXPECT_EQ(cv::PasteWindowWorkspace(), 0);
    bool posted = false;
    for (const cvtest::PostedError &e : cvtest::PostedErrors()) posted = posted || e.id == c.error;
    EXPECT_TRUE(posted);
    cv::ClearErrors();
    EXPECT_EQ(WorkspaceMapCount(), 0) << "nothing of it ran";
    EXPECT_EQ(cvtest::ReadWhole(victim), "precious");
    EXPECT_FALSE(wsfs::exists(folder + "/copy.txt"));
    EXPECT_FALSE(wsfs::exists(folder + "/t.tab"));
  }
  // The version block alone with 951 names the version.
  const std::string newer = block(951, "Map From states\n");
  cv::ClearErrors();
  EXPECT_EQ(cv::CheckWindowWorkspaceBlock(newer.data(), newer.size(), nullptr), 0);
  ASSERT_FALSE(cvtest::PostedErrors().empty());
  EXPECT_EQ(cvtest::PostedErrors()[0].arg2, "951");
  cv::ClearErrors();
}

}  // namespace
