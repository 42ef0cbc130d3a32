// A session saved as a workspace comes back whole in a new process: the same tables, the
// same windows, every map's view, layers, themes, labels, cosmetic objects and clip
// region, and pictures of the windows equal pixel for pixel. The exit workspace is written
// by the same writer and restored at the next start when the preferences say so.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app_support.h"
#include "byte_order.h"
#include "render/custom_symbols.h"
#include "app/preference_defaults.h"
#include "settings/preferences.h"
#include "test_support.h"

namespace {

namespace wrfs = std::filesystem;

// The user folders of one launcher run, kept inside the test's temporary folder.
struct WorkspaceRestoreHome {
  std::string home, env;
  explicit WorkspaceRestoreHome(const std::string &name) {
    home = cvtest::FreshFolder(name);
    for (const char *sub : {"config", "data", "cache", "common"}) wrfs::create_directories(home + "/" + sub);
    env = "XDG_CONFIG_HOME='" + home + "/config' XDG_DATA_HOME='" + home + "/data' XDG_CACHE_HOME='" + home +
          "/cache' XDG_DATA_DIRS='" + home + "/common'";
  }
  std::string Product() const { return home + "/data/Corvane/Corvane/"; }
};

// What both runs print about the session: its tables, its windows and every map's view,
// layers, their settings, themes and labels.
std::string WorkspaceRestoreProbe(const std::string &pictures) {
  std::string s = "Print \"tables \" + NumTables()\n";
  for (int t = 1; t <= 4; ++t)
    s += "Print \"table " + std::to_string(t) + " \" + TableInfo(" + std::to_string(t) + ", 1) + \" \" + TableInfo(" +
         std::to_string(t) + ", 8) + \" \" + TableInfo(" + std::to_string(t) + ", 4)\n";
  s += "Print \"windows \" + NumWindows()\n";
  for (int w = 1; w <= 2; ++w) {
    const std::string id = "WindowID(" + std::to_string(w) + ")";
    s += "Print \"window " + std::to_string(w) + " \" + WindowInfo(" + id + ", 1) + \" \" + WindowInfo(" + id +
         ", 3)\n";
    for (int code : {1, 3, 4, 9, 10, 12, 13, 23, 24})
      s += "Print \"  map " + std::to_string(code) + " \" + ZarareVave(" + id + ", " + std::to_string(code) + ")\n";
    for (int layer = 0; layer <= (w == 1 ? 3 : 1); ++layer)
      for (int code : {1, 2, 3, 9, 11, 12, 13, 15, 24, 28, 29, 39})
        s += "Print \"  layer " + std::to_string(layer) + "." + std::to_string(code) + " \" + LayerInfo(" + id + ", " +
             std::to_string(layer) + ", " + std::to_string(code) + ")\n";
    s += "Save Window " + id + " As \"" + pictures + std::to_string(w) + ".png\" Type \"PNG\"\n";
  }
  return s;
}

// Every pixel of two PNG files.
void WorkspaceRestoreSamePixels(const std::string &a, const std::string &b) {
  struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
  } pictures[2];
  const std::string *paths[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    const std::string bytes = cvtest::ReadWhole(*paths[i]);
    ASSERT_FALSE(bytes.empty()) << *paths[i];
    ASSERT_TRUE(cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(),
                                     &pictures[i].width, &pictures[i].height, &pictures[i].pixels))
        << *paths[i];
  }
  ASSERT_EQ(pictures[0].width, pictures[1].width);
  ASSERT_EQ(pictures[0].height, pictures[1].height);
  EXPECT_TRUE(pictures[0].pixels == pictures[1].pixels) << a << " and " << b << " differ";
}

TEST(WorkspaceRestore, ASavedSessionComesBackWholeInANewProcess) {
  WorkspaceRestoreHome home("workspace_restore");
  const std::string folder = cvtest::FreshFolder("workspace_restore_session");
  const std::string data = folder + "/data";
  wrfs::create_directories(data);
  cvtest::CopyFixtureTable("us/states", data);
  cvtest::CopyFixtureTable("world/countries", data);
  for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
    wrfs::copy_file(cvtest::FixturePath(std::string("shape/places") + ext), data + "/places" + ext);
  wrfs::copy_file(cvtest::FixturePath("shape/borders.dbf"), data + "/borders.dbf");
  wrfs::copy_file(cvtest::FixturePath("text/places.csv"), data + "/cities.csv");

  std::string build =
      "Open Table \"" + data + "/states.tab\"\n"
      "Open Table \"" + data + "/countries.tab\" ReadOnly\n"
      "Register Table \"" + data + "/places.shp\" Type \"SHAPEFILE\" Charset \"WindowsLatin1\" CoordSys Auto\n"
      "Open Table \"" + data + "/places.TAB\"\n"
      "Register Table \"" + data + "/borders.dbf\" Type DBF Charset \"WindowsLatin1\"\n"
      "Open Table \"" + data + "/borders.TAB\" Hide\n"
      "Register Table \"" + data + "/cities.csv\" Type ASCII Delimiter \",\" Titles Charset \"WindowsLatin1\"\n"
      "Open Table \"" + data + "/cities.TAB\"\n"
      "Map From places, states Position (0.5, 0.5) Units \"in\" Width 5 Units \"in\" Height 3.5 Units \"in\"\n"
      "Set Map Center (-98, 39) Zoom 4000 Units \"km\" Distance Units \"km\"\n"
      "Set Map Layer states Display Global Global Brush (2, 16776960, 0) Pen (1, 2, 255)\n"
      "Set Map Layer places Selectable Off Zoom (0, 20000) Units \"km\" Label With name Auto On Overlap On\n"
      "Shade states With area_sqdeg Ranges 0 : 10 Brush (2, 65280, 0), 10 : 1000 Brush (2, 255, 0)\n"
      "Set Map Layer 0 Editable\n"
      "Create Point (-90, 35) Symbol (34, 16711680, 14)\n"
      "Dim clip As Object\n"
      "Create Ellipse Into Variable clip (-115, 28) (-80, 48)\n"
      "Set Map Clipping Object clip\n"
      "Map From countries Position (6, 0.5) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\"\n"
      "Set Map Layer 1 Alpha 180 Label With name Auto On\n";
  const std::string probeA = WorkspaceRestoreProbe(folder + "/before");
  const std::string save = "Save Workspace As \"" + folder + "/session.wor\"\n";
  auto first = apptest::RunLauncher("", build + probeA + save, home.env);
  ASSERT_EQ(first.status, 0) << first.err << first.out;
  ASSERT_TRUE(wrfs::exists(folder + "/session.wor")) << first.err << first.out;
  const std::string text = cvtest::ReadWhole(folder + "/session.wor");
  EXPECT_NE(text.find("Open Table \"data/countries\" As countries Interactive ReadOnly\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Open Table \"data/borders\" As borders Hide Interactive\n"), std::string::npos) << text;

  // The new process: the workspace named on the command line, the same questions.
  auto second = apptest::RunLauncher("'" + folder + "/session.wor'", WorkspaceRestoreProbe(folder + "/after"), home.env);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, first.out) << second.err;
  EXPECT_NE(first.out.find("tables 4"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("windows 2"), std::string::npos) << first.out;
  for (const char *w : {"1", "2"}) WorkspaceRestoreSamePixels(folder + "/before" + w + ".png", folder + "/after" + w + ".png");
}

// The exit saves the session with the writer; the next start (no document named)
// restores it when the preferences ask for it.
TEST(WorkspaceRestore, TheExitWorkspaceComesBackAtTheNextStart) {
  WorkspaceRestoreHome home("workspace_restore_exit");
  std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
  cv::SetDefaultPreferences(record.data(), true);
  cv::PutU16(record.data() + cv::FindPreferenceSection(cv::kPrefStartup)->position + 2, 0);  // no Quick Start
  cv::PutU16(record.data() + 6, 1 | 16);  // save at the exit, open at the start
  wrfs::create_directories(home.Product());
  ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), (home.Product() + "corvane.PRF").c_str()), 1);
  const std::string data = cvtest::FreshFolder("workspace_restore_exit_data");
  cvtest::CopyFixtureTable("us/states", data);
  auto first = apptest::RunLauncher("", "Open Table \"" + data + "/states.tab\"\nMap From states\n"
                                        "Set Map Zoom 1234 Units \"km\"\n", home.env);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(wrfs::exists(home.Product() + "corvane.WOR")) << first.err;
  auto second = apptest::RunLauncher("", "Print NumTables() + \" \" + WindowInfo(FrontWindow(), 1)\n"
                                         "Print Round(ZarareVave(FrontWindow(), 1), 1)\n", home.env);
  EXPECT_EQ(second.out, "1 states Map\n1234\n") << second.err;
}

// Save Workspace without a name saves over the last workspace opened; with none opened it
// fails naming what went wrong, not a preference field.
TEST(WorkspaceRestore, SaveWorkspaceWithoutANameUsesTheLastWorkspace) {
  WorkspaceRestoreHome home("workspace_restore_unnamed");
  const std::string data = cvtest::FreshFolder("workspace_restore_unnamed_data");
  cvtest::CopyFixtureTable("us/states", data);
  auto none = apptest::RunLauncher("", "Save Workspace As \"\"\n", home.env);
  EXPECT_NE(none.status, 0);
  EXPECT_EQ(none.err.find("preference"), std::string::npos) << none.err;
  EXPECT_NE(none.err.find("could not be saved"), std::string::npos) << none.err;
  const std::string wor = data + "/last.wor";
  cvtest::WriteWhole(wor, "!Workspace\n!Version 950\n!Charset WindowsLatin1\n");
  auto saved = apptest::RunLauncher("'" + wor + "'", "Open Table \"" + data + "/states.tab\"\nSave Workspace As \"\"\n",
                                    home.env);
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_NE(cvtest::ReadWhole(wor).find("Open Table \"states\""), std::string::npos) << cvtest::ReadWhole(wor);
}

// The digitizer's setup is the run's: the workspace ends with the Set Digitizer statement
// that makes it again, and a new process that runs the workspace saves the same text. The
// points keep the units they were given in.
TEST(WorkspaceRestore, TheDigitizerSetupIsWrittenAndComesBack) {
  WorkspaceRestoreHome home("workspace_restore_digitizer");
  const std::string data = cvtest::FreshFolder("workspace_restore_digitizer_data");
  const struct {
    const char *statement;
    const char *written;
  } cases[] = {
      {"Set Digitizer (-120, 30) (1000, 1000) Label \"sw\", (-100, 30) (9000, 1000) Label \"se\", "
       "(-100, 45) (9000, 8000) Label \"ne\", (-120, 45) (1000, 8000) Label \"n\"\"w\" "
       "CoordSys Earth Projection 1, 104 Units \"degree\" Width 12000 Height 9000 Resolution 1000, 1000 Button 1, 2",
       "Set Digitizer\n"
       "  (-120,30) (1000,1000) Label \"sw\",\n"
       "  (-100,30) (9000,1000) Label \"se\",\n"
       "  (-100,45) (9000,8000) Label \"ne\",\n"
       "  (-120,45) (1000,8000) Label \"n\"\"w\"\n"
       "  CoordSys Earth Projection 1, 104\n"
       "  Units \"degree\"\n"
       "  Width 12000 Height 9000\n"
       "  Resolution 1000, 1000\n"
       "  Button 1, 2\n"
       "  Mode Off\n"},
      {"Set Digitizer (500000.125, 4000000) (0, 0), (600000, 4000000) (5000, 0), (600000, 4100000.5) (5000, 5000) "
       "CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0 Button 2, 1",
       "Set Digitizer\n"
       "  (500000.125,4000000) (0,0) Label \"Point 1\",\n"
       "  (600000,4000000) (5000,0) Label \"Point 2\",\n"
       "  (600000,4100000.5) (5000,5000) Label \"Point 3\"\n"
       "  CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0\n"
       "  Units \"m\"\n"
       "  Width 0 Height 0\n"
       "  Resolution 0, 0\n"
       "  Button 2, 1\n"
       "  Mode Off\n"},
  };
  for (const auto &c : cases) {
    const std::string first = data + "/first.wor", second = data + "/second.wor";
    auto saved = apptest::RunLauncher("", std::string(c.statement) + "\nSave Workspace As \"" + first + "\"\n", home.env);
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string text = cvtest::ReadWhole(first);
    const std::size_t at = text.find("Set Digitizer");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at), c.written);
    auto again = apptest::RunLauncher("'" + first + "'", "Save Workspace As \"" + second + "\"\n", home.env);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(cvtest::ReadWhole(second), text);
  }
  // Without control points nothing is written.
  const std::string none = data + "/none.wor";
  auto plain = apptest::RunLauncher("", "Save Workspace As \"" + none + "\"\n", home.env);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(cvtest::ReadWhole(none).find("Digitizer"), std::string::npos);
}

// An exit workspace that already holds the session is left as it is (its file, its
// times); one that holds another session is replaced.
TEST(WorkspaceRestore, AnExitWorkspaceHoldingTheSessionIsNotRewritten) {
  WorkspaceRestoreHome home("workspace_restore_same");
  std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
  cv::SetDefaultPreferences(record.data(), true);
  cv::PutU16(record.data() + cv::FindPreferenceSection(cv::kPrefStartup)->position + 2, 0);  // no Quick Start
  cv::PutU16(record.data() + 6, 1);  // save at the exit, never open it at the start
  wrfs::create_directories(home.Product());
  ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), (home.Product() + "corvane.PRF").c_str()), 1);
  const std::string path = home.Product() + "corvane.WOR";
  auto first = apptest::RunLauncher("", "Print 1\n", home.env);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string saved = cvtest::ReadWhole(path);
  ASSERT_FALSE(saved.empty()) << first.err;
  // An old time: a rewrite would show as a new one (and as a new file).
  const auto old = wrfs::file_time_type::clock::now() - std::chrono::hours(240);
  wrfs::last_write_time(path, old);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  auto second = apptest::RunLauncher("", "Print 2\n", home.env);
  ASSERT_EQ(second.status, 0) << second.err;
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(wrfs::last_write_time(path), old);
  EXPECT_EQ(cvtest::ReadWhole(path), saved);
  // Another session: written.
  const std::string data = cvtest::FreshFolder("workspace_restore_same_data");
  cvtest::CopyFixtureTable("us/states", data);
  auto third = apptest::RunLauncher("", "Open Table \"" + data + "/states.tab\"\n", home.env);
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_NE(cvtest::ReadWhole(path).find("Open Table"), std::string::npos) << cvtest::ReadWhole(path);
  EXPECT_NE(wrfs::last_write_time(path), old);
}

// With Quick Start on the exit workspace is always saved, and the dialog's "restore the
// previous session" brings it back.
TEST(WorkspaceRestore, QuickStartRestoresTheExitWorkspace) {
  WorkspaceRestoreHome home("workspace_restore_quick");
  std::vector<unsigned char> record(cv::kPreferenceRecordSize, 0);
  cv::SetDefaultPreferences(record.data(), true);
  cv::PutU16(record.data() + cv::FindPreferenceSection(cv::kPrefStartup)->position + 2, 1);  // Quick Start
  cv::PutU16(record.data() + 6, 0);
  wrfs::create_directories(home.Product());
  ASSERT_EQ(cv::WritePreferenceFileFresh(record.data(), (home.Product() + "corvane.PRF").c_str()), 1);
  const std::string data = cvtest::FreshFolder("workspace_restore_quick_data");
  cvtest::CopyFixtureTable("world/places", data);
  const std::string answers = data + "/answers.txt";
  cvtest::WriteWhole(answers, "dialog 6120\nset 4 on\nok\n");
  // The first start has no exit workspace to offer: its Quick Start is left unanswered.
  auto first = apptest::RunLauncher("",
                                    "Open Table \"" + data + "/places.tab\"\nMap From places\n", home.env);
  ASSERT_TRUE(wrfs::exists(home.Product() + "corvane.WOR")) << first.err;
  auto second = apptest::RunLauncher("--answers '" + answers + "'",
                                     "Print NumTables() + \" \" + WindowInfo(FrontWindow(), 1)\n", home.env);
  EXPECT_EQ(second.out, "1 places Map\n") << second.err;
  EXPECT_EQ(second.status, 0) << second.err;
}

}  // namespace

// Windows over a query result (saved queries being the default): the query's Select and
// every window over it, the graph among them, come back in the new process.
TEST(WorkspaceRestore, WindowsOverAQueryComeBack) {
  WorkspaceRestoreHome home("workspace_restore_query");
  const std::string folder = cvtest::FreshFolder("workspace_restore_query_session");
  cvtest::CopyFixtureTable("world/countries", folder);
  const std::string build =
      "Open Table \"" + folder + "/countries.tab\"\n"
      "Select name, area_deg From countries Where area_deg > 500 Into big Noselect\n"
      "Graph name, area_deg From big\n"
      "Browse * From big\n"
      "Map From big\n";
  std::string probe = "Print \"windows \" + NumWindows()\n";
  for (int w = 1; w <= 3; ++w)
    probe += "Print WindowInfo(WindowID(" + std::to_string(w) + "), 1) + \" \" + WindowInfo(WindowID(" +
             std::to_string(w) + "), 3)\n";
  const std::string save = "Save Workspace As \"" + folder + "/query.wor\"\n";
  auto first = apptest::RunLauncher("", build + probe + save, home.env);
  ASSERT_EQ(first.status, 0) << first.err << first.out;
  EXPECT_NE(first.out.find("windows 3\n"), std::string::npos) << first.out;
  const std::string text = cvtest::ReadWhole(folder + "/query.wor");
  EXPECT_NE(text.find("From big\n"), std::string::npos) << text;
  auto second = apptest::RunLauncher("'" + folder + "/query.wor'", probe, home.env);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, first.out) << second.err << text;
}

// The windows come back as they stood: a browser scrolled down the table with every column
// at its width (its picture the same), a maximised map still filling the area, a minimised
// browser an icon, and the same window in front.
TEST(WorkspaceRestore, WindowStatesWidthsAndTheFrontWindowComeBack) {
  WorkspaceRestoreHome home("workspace_restore_states");
  const std::string folder = cvtest::FreshFolder("workspace_restore_states_session");
  cvtest::CopyFixtureTable("world/countries", folder);
  cvtest::CopyFixtureTable("us/states", folder);
  const std::string build =
      "Open Table \"" + folder + "/countries.tab\"\n"
      "Open Table \"" + folder + "/states.tab\"\n"
      "Map From countries\n"
      "Set Window FrontWindow() Max\n"
      "Browse * From states\n"
      "Set Window FrontWindow() Min\n"
      "Browse * From countries Position (1, 1) Units \"in\" Width 5 Units \"in\" Height 3 Units \"in\" Row 16\n"
      // Stacked otherwise than made: the countries browser in front, the later states
      // browser behind it.
      "Browse * From states Position (2, 2) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\"\n"
      "Set Window WindowID(3) Front\n";
  std::string probe = "Print \"windows \" + NumWindows()\n";
  for (int w = 1; w <= 4; ++w) {
    const std::string id = "WindowID(" + std::to_string(w) + ")";
    probe += "Print WindowInfo(" + id + ", 1) + \" state \" + WindowInfo(" + id + ", 9) + \" front \" + WindowInfo(" +
             id + ", 8) + \" size \" + Round(WindowInfo(" + id + ", 4), 0.01) + \" x \" + Round(WindowInfo(" + id +
             ", 5), 0.01)\n";
  }
  probe += "Print WindowInfo(FrontWindow(), 15)\n";
  const std::string save = "Save Workspace As \"" + folder + "/states.wor\"\n";
  // The window behind the front one comes forward when the front one closes.
  const std::string behind = "Close Window FrontWindow()\nPrint \"then \" + WindowInfo(FrontWindow(), 1)\n";
  auto first = apptest::RunLauncher("", build + probe + save + "Save Window FrontWindow() As \"" + folder +
                                            "/before.png\" Type \"PNG\"\n" + behind, home.env);
  ASSERT_EQ(first.status, 0) << first.err << first.out;
  EXPECT_NE(first.out.find("windows 4\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("Row 16 Column 0"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("state 2"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("state 1"), std::string::npos) << first.out;
  const std::string text = cvtest::ReadWhole(folder + "/states.wor");
  auto second = apptest::RunLauncher("'" + folder + "/states.wor'", probe + "Save Window FrontWindow() As \"" + folder +
                                                                          "/after.png\" Type \"PNG\"\n" + behind,
                                    home.env);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, first.out) << second.err << text;
  WorkspaceRestoreSamePixels(folder + "/before.png", folder + "/after.png");
}

// A workspace opened and saved again is the same file, and the session it makes answers
// the same: several maximised windows (each restored to the size it had before it was
// maximised), the query whose rows are the selection (made again as the selection,
// however its Select named it) and one that read the selection (made again from the table
// it read), an Access table opened DenyWrite, a layout's zoom and
// centre and a 3D window's camera to the last digit.
TEST(WorkspaceRestore, AWorkspaceOpenedAndSavedAgainIsTheSameFile) {
  WorkspaceRestoreHome home("workspace_restore_again");
  const std::string folder = cvtest::FreshFolder("workspace_restore_again_session");
  cvtest::CopyFixtureTable("us/states", folder);
  cvtest::CopyFixtureTable("world/countries", folder);
  const std::string open = "Open Table \"" + folder + "/states.tab\"\n";
  auto placement = [](int w) {
    const std::string id = "WindowID(" + std::to_string(w) + ")";
    return "Print WindowInfo(" + id + ", 1) + \" \" + WindowInfo(" + id + ", 9)\nSet Window " + id +
           " Restore\nPrint WindowInfo(" + id + ", 6) + \" \" + WindowInfo(" + id + ", 7) + \" \" + WindowInfo(" + id +
           ", 4) + \" \" + WindowInfo(" + id + ", 5)\n";
  };
  wrfs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/access/sample.mdb", folder + "/sample.mdb");
  const struct {
    const char *name;
    std::string build, probe;
    const char *written = "";  // what the first workspace holds
  } cases[] = {
      {"two maximised windows",
       open + "Map From states Position (1, 1) Units \"in\" Width 4 Units \"in\" Height 3 Units \"in\"\n"
              "Set Window FrontWindow() Max\n"
              "Browse * From states Position (2, 2) Units \"in\" Width 3 Units \"in\" Height 2 Units \"in\"\n"
              "Set Window FrontWindow() Max\n",
       "Print NumWindows()\n" + placement(1) + placement(2)},
      {"the selection's query",
       open + "Select name From states Where fips < 10\n"
              "Browse * From Selection\n"
              "Select * From states Where fips > 50 Into high\n"
              "Select * From states Where fips > 40 Into higher Noselect\n",
       "Print SelectionInfo(1) + \" \" + SelectionInfo(3) + \" \" + NumTables() + \" \" + WindowInfo(FrontWindow(), 1)\n"},
      {"a query of the selection that moved on",
       open + "Open Table \"" + folder + "/countries.tab\"\n"
              "Select * From states Where fips < 20\n"
              "Select * From Selection Where fips > 10 Into sub Noselect\n"
              "Select * From countries Where area_deg > 1000\n",
       "Print TableInfo(sub, 8) + \" \" + SelectionInfo(1) + \" \" + SelectionInfo(3)\n"},
      {"a layout kept at its page's edge",
       open + "Map From states\n"
              "Layout Position (2, 2) Units \"in\" Width 6 Units \"in\" Height 5 Units \"in\"\n"
              "Set CoordSys Layout Units \"in\"\n"
              "Create Frame (1, 1.5) (7, 6) Title \"states Map\"\n",
       "Print NumWindows() + \" \" + WindowInfo(FrontWindow(), 1)\n"},
      {"an Access table that others may not write",
       "Register Table \"" + folder + "/sample.mdb\" Type ACCESS Table \"types\"\n"
       "Open Table \"" + folder + "/types.TAB\" As ty DenyWrite\n",
       "Print TableInfo(1, 1) + \" \" + TableInfo(1, 8)\n", "Open Table \"types\" As ty Interactive DenyWrite\n"},
      // Variables the Selects read, gone when the workspace is written: each query keeps the
      // value its variable held, so the same rows come back without them.
      {"queries that read variables",
       open + "Dim n As Integer\nn = -40\nDim f As Float\nf = -3.5\nDim s As String\n"
              "s = \"a\"\"b\" + Chr$(9) + \"c\"\nDim d As Date\nd = NumberToDate(20200115)\n"
              "Dim b As Logical\nb = 1 > 2\nDim a As Alias\na = \"fips\"\n"
              "Select * From states Where fips > 0 - n Into q1 Noselect\n"
              "Select * From states Where area_sqdeg > f ^ 2 Into q2 Noselect\n"
              "Select * From states Where fips < InStr(1, s, Chr$(9)) * 10 Into q3 Noselect\n"
              "Select * From states Where fips < Day(d) Or b Into q4 Noselect\n"
              "Select * From states Where a = 12 Into q5 Noselect\n"
              "Dim g As Float\ng = 0.1 + 0.2\n"
              "Select fips * g \"tenths\", fips / 2.0 \"half\" From states Where fips < 3 Into q6 Noselect\n"
              "Browse * From q1\nUndim n\nUndim s\n",
       "Print TableInfo(q1, 8) + \" \" + TableInfo(q2, 8) + \" \" + TableInfo(q3, 8) + \" \" + TableInfo(q4, 8) + "
       "\" \" + TableInfo(q5, 8)\n"
       "Fetch First From q6\nPrint q6.tenths + \" \" + q6.half + \" \" + ColumnInfo(q6, \"half\", 3)\n",
       "Where fips > 0 - ( - 40 ) Into q1"},
      // Objects the Selects read from variables: each is made again before its query, of
      // the same kind, nodes, sections and style, in the system it was made in.
      {"queries that read objects",
       open + "Dim o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12 As Object\n"
              "Create Point Into Variable o1 (-97.123456789, 38.987654321) Symbol (35, 255, 12)\n"
              "Create Line Into Variable o2 (-120.5, 35.25) (-80.75, 42.125) Pen (3, 5, 16711680)\n"
              "Create Pline Into Variable o3 Multiple 2 3 (-110, 40) (-105, 41) (-100, 40.5) 2 (-90, 33) (-85, 34) "
              "Pen (1, 2, 65280) Smooth\n"
              "Create Region Into Variable o4 2 4 (-105, 35) (-85, 35) (-95, 46) (-105, 35) "
              "4 (-97, 38) (-93, 38) (-95, 41) (-97, 38) Pen (1, 2, 0) Brush (5, 255, 16777215)\n"
              "Create Text Into Variable o5 \"Hi \"\"w\"\"\" (-100, 36) (-95, 38) Font (\"Arial\", 1, 12, 255) Angle 15\n"
              "Create Rect Into Variable o6 (-100.5, 30.25) (-95.125, 33.5) Brush (2, 65535)\n"
              "Create RoundRect Into Variable o7 (-90, 30) (-80, 35) 1.5 Pen (1, 3, 0)\n"
              "Create Ellipse Into Variable o8 (-112, 42) (-104, 47) Brush (4, 16711935, 0)\n"
              "Create Arc Into Variable o9 (-85, 38) (-75, 44) 30 200 Pen (1, 2, 255)\n"
              "Create Multipoint Into Variable o10 3 (-118, 36) (-100, 31) (-73.5, 41.25) Symbol (34, 16711680, 9)\n"
              "Create Collection Into Variable o11 2 Region 1 4 (-80, 40) (-70, 40) (-75, 45) (-80, 40) "
              "Multipoint 2 (-100, 45) (-110, 33)\n"
              "Set CoordSys Earth Projection 8, 74, \"m\", -96, 0, 0.9996, 500000, 0\n"
              "Create Point Into Variable o12 (512345.678, 4300000.125)\nSet CoordSys Earth\n"
              "Select * From states Where obj Intersects o1 Into q1 Noselect\n"
              "Select * From states Where obj Intersects o2 Into q2 Noselect\n"
              "Select * From states Where obj Intersects o3 Into q3 Noselect\n"
              "Select * From states Where obj Intersects o4 Into q4 Noselect\n"
              "Select * From states Where obj Intersects o5 Into q5 Noselect\n"
              "Select * From states Where obj Intersects o6 Into q6 Noselect\n"
              "Select * From states Where obj Intersects o7 Into q7 Noselect\n"
              "Select * From states Where obj Intersects o8 Into q8 Noselect\n"
              "Select * From states Where obj Intersects o9 Into q9 Noselect\n"
              "Select * From states Where obj Intersects o10 Into q10 Noselect\n"
              "Select * From states Where obj Intersects o11 Into q11 Noselect\n"
              "Select name From states Where obj Intersects o12 Or obj Within o8 Or obj Intersects o12 Into q12\n"
              "Browse * From q12\n",
       "Print TableInfo(q1, 8) + \" \" + TableInfo(q2, 8) + \" \" + TableInfo(q3, 8) + \" \" + TableInfo(q4, 8) + \" \" + "
       "TableInfo(q5, 8) + \" \" + TableInfo(q6, 8) + \" \" + TableInfo(q7, 8) + \" \" + TableInfo(q8, 8) + \" \" + "
       "TableInfo(q9, 8) + \" \" + TableInfo(q10, 8) + \" \" + TableInfo(q11, 8) + \" \" + TableInfo(q12, 8) + "
       "\" \" + SessionInfo(1)\n",
       "Create Point Into Variable WorkspaceQueryObject1 (512345.6780800425,4300000.127411635)"},
      // Styles the Selects read from variables stand in their text as the calls that make
      // them; the variables a browser's and a graph's expressions read are written as the
      // values they held when the workspace was saved.
      {"queries and windows that read style and other variables",
       open + "Dim p As Pen\np = MakePen(3, 5, 255)\nDim b As Brush\nb = MakeBrush(4, 65280, -1)\n"
              "Dim v As Symbol\nv = MakeSymbol(34, 16711680, 9)\n"
              "Dim s As Symbol\ns = MakeFontSymbol(65, 255, 18, \"Arial\", 257, 27.5)\n"
              "Dim c As Symbol\nc = MakeCustomSymbol(\"pin.bmp\", 255, 20, 3)\n"
              "Dim f As Font\nf = MakeFont(\"Arial\", 257, 11, 255, 65535)\n"
              "Dim n As Integer\nn = -7\nDim t As String\nt = \"a\"\"b\"\n"
              "Select name, fips, p \"pen\", b \"brush\", v \"symbol\", f \"font\" From states "
              "Where StyleAttr(s, 4) = 27.5 And StyleAttr(c, 8) = \"pin.bmp\" And fips < 5 Into q1 Noselect\n"
              "Browse name, fips * n, t + name, b From q1\nGraph name, fips * n From q1\n",
       "Print TableInfo(q1, 8) + \" \" + NumWindows()\nFetch First From q1\n"
       "Print q1.pen + \" \" + q1.brush + \" \" + q1.symbol + \" \" + q1.font\n"
       "Print WindowInfo(FrontWindow(), 1)\n",
       "MakePen ( 3 , 5 , 255 ) \"pen\" , MakeBrush ( 4 , 65280 , ( - 1 ) ) \"brush\""},
      // Two maps, then a cartographic legend of each: the legends come back after both maps,
      // in the Window menu and by WindowID as they were, stacked as they were.
      {"cartographic legends made after both maps",
       open + "Open Table \"" + folder + "/countries.tab\"\n"
              "Map From states\nShade states With area_sqdeg Ranges 0 : 10 Brush (2, 65280, 0), 10 : 1000 Brush (2, 255, 0)\n"
              "Dim m1 As Integer\nm1 = FrontWindow()\n"
              "Map From countries\nShade countries With area_deg Ranges 0 : 100 Brush (2, 65280, 0), 100 : 100000 Brush (2, 255, 0)\n"
              "Create Cartographic Legend From Window m1 Frame From Layer 1\n"
              "Create Cartographic Legend Frame From Layer 1\nSet Window m1 Front\n",
       "Print NumWindows() + \" \" + WindowInfo(WindowID(1), 1) + \" | \" + WindowInfo(WindowID(2), 1) + \" | \" + "
       "WindowInfo(WindowID(3), 1) + \" | \" + WindowInfo(WindowID(4), 1)\n"
       "Print WindowInfo(FrontWindow(), 1)\nClose Window FrontWindow()\nPrint WindowInfo(FrontWindow(), 1)\n"
       "Close Window FrontWindow()\nPrint WindowInfo(FrontWindow(), 1)\n",
       "Create Cartographic Legend From Window WorkspaceFramedWindow1\n"},
      {"a prism map's camera",
       open + "Map From states\nCreate PrismMap From Window FrontWindow() states With area_sqdeg Scale 10000\n",
       "Print NumWindows() + \" \" + WindowInfo(FrontWindow(), 1)\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = folder + "/first.wor", second = folder + "/second.wor";
    auto made = apptest::RunLauncher("", c.build + "Save Workspace As \"" + first + "\"\n" + c.probe, home.env);
    ASSERT_EQ(made.status, 0) << made.err << made.out;
    EXPECT_NE(cvtest::ReadWhole(first).find(c.written), std::string::npos) << cvtest::ReadWhole(first);
    auto again = apptest::RunLauncher("'" + first + "'", "Save Workspace As \"" + second + "\"\n" + c.probe, home.env);
    ASSERT_EQ(again.status, 0) << again.err << cvtest::ReadWhole(first);
    EXPECT_EQ(again.out, made.out) << cvtest::ReadWhole(first);
    EXPECT_EQ(cvtest::ReadWhole(second), cvtest::ReadWhole(first));
  }
}
