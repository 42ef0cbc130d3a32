// Long work stopped on the tests' display as a user stops it: "zodavozi --desktop" started with
// no input, statements typed into its statement window, the progress meter's Cancel clicked
// and Esc pressed, all by xdotool's real key and pointer events. A Commit Table As of a table
// of four million rows leaves the table byte for byte as it was and no copy; a Create Grid
// leaves no grid; a query broken by Esc tells so in a box and keeps the rows found so far; what
// is typed while a query runs reaches the statement window once it has ended.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_progress_display_launcher_test {

using namespace desktopdisplay;

// The names in a folder beginning with a stem ("copy" finds copy.tab and copy.~cv12.new.dat).
std::vector<std::string> NamesStarting(const std::string &dir, const std::string &stem) {
  std::vector<std::string> out;
  for (const auto &e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(stem, 0) == 0) out.push_back(name);
  }
  return out;
}

// Rows enough for a pass over every row to take some seconds, so that a meter's Cancel, an
// Esc or a statement typed meanwhile reaches the work while it runs. Code built with the
// AddressSanitizer goes about twenty times slower (a count over 4,000,000 rows took 77 CPU
// seconds there and 3.8 s optimised): it gets a table of a tenth.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint32_t kLongWorkRows = 400000u;
#else
constexpr std::uint32_t kLongWorkRows = 4000000u;
#endif

// A native table of `rows` rows: a one-row table written by the program headless, whose data
// file then takes the same record over and over (the row count in its header told).
bool MakeLargeTable(const std::string &dir, const std::string &launcher, std::uint32_t rows) {
  const std::string script = dir + "/make.txt";
  cvtest::WriteWhole(script, "Create Table one (n Integer, s Char(16)) File \"" + dir +
                                 "/one.tab\"\nInsert Into one (n, s) Values (7, \"abcdefgh\")\nCommit Table one\n");
  Shell(launcher + " < '" + script + "' 2>&1");
  const std::string one = cvtest::ReadWhole(dir + "/one.dat");
  if (one.size() < 32) return false;
  const std::size_t header = static_cast<unsigned char>(one[8]) | static_cast<unsigned char>(one[9]) << 8;
  const std::size_t record = static_cast<unsigned char>(one[10]) | static_cast<unsigned char>(one[11]) << 8;
  if (header + record + 1 != one.size()) return false;
  std::string head = one.substr(0, header);
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<char>((rows >> (8 * i)) & 0xFF);
  std::ofstream out(dir + "/big.dat", std::ios::binary);
  out << head;
  const std::string row = one.substr(header, record);
  std::string block;
  for (int i = 0; i < 4096; ++i) block += row;
  for (std::uint32_t done = 0; done < rows; done += 4096) out << (rows - done >= 4096 ? block : block.substr(0, (rows - done) * record));
  out << '\x1a';
  out.close();
  cvtest::WriteWhole(dir + "/big.tab", cvtest::ReadWhole(dir + "/one.tab"));
  return out.good();
}

// Whether the display's keyboard goes to the window (its keys reach it and no other) within
// about 10 s.
bool WaitForKeyboard(const std::string &xdo, const std::string &window) {
  std::string focus;
  for (int i = 0; i < 100 && focus != window; ++i, Pause(100)) focus = Shell(xdo + "getwindowfocus 2>/dev/null");
  return focus == window;
}

// A statement typed into the statement window's line (at the frame's foot, above the status
// bar) and Enter pressed, once the click into the line has given the frame the keyboard.
void TypeStatement(const std::string &xdo, const std::string &frame, const std::string &statement) {
  const std::string geometry = Shell(xdo + "getwindowgeometry --shell " + frame);
  const int width = GeometryValue(geometry, "WIDTH"), height = GeometryValue(geometry, "HEIGHT");
  Shell(xdo + "mousemove --window " + frame + " " + std::to_string(width / 2) + " " + std::to_string(height - 36) +
        " click 1");
  EXPECT_TRUE(WaitForKeyboard(xdo, frame)) << "the frame did not take the keyboard for: " << statement;
  Shell(xdo + "type --delay 2 '" + statement + "'");
  Shell(xdo + "key Return");
}

// The meter's Cancel clicked once it shows; false when no meter came or it stayed. With `box`,
// the error box that then tells the work was cancelled is waited for (on a loaded machine it
// comes well after the meter went: an Enter pressed before it goes nowhere, and the box then
// blocks the frame from every click and key after), closed by Enter once it has the keyboard,
// and waited away; false when it did not come or stayed.
bool CancelMeter(const std::string &xdo, bool box, std::string *why) {
  std::string meter;
  for (int i = 0; i < 1000 && meter.empty(); ++i, Pause(10))
    meter = Shell(xdo + "search --onlyvisible --name '^Progress$' 2>/dev/null | head -1");
  if (meter.empty()) {
    *why = "no progress meter came";
    return false;
  }
  Pause(200);
  const std::string geometry = Shell(xdo + "getwindowgeometry --shell " + meter);
  const int width = GeometryValue(geometry, "WIDTH"), height = GeometryValue(geometry, "HEIGHT");
  // Cancel at 125 80 195 104 of the meter's 320 by 120 template.
  Shell(xdo + "mousemove --window " + meter + " " + std::to_string(std::lround(160.0 * width / 320)) + " " +
        std::to_string(std::lround(92.0 * height / 120)) + " click 1");
  std::string still = "x";
  for (int i = 0; i < 300 && !still.empty(); ++i, Pause(50))
    still = Shell(xdo + "search --onlyvisible --name '^Progress$' 2>/dev/null | head -1");
  if (!still.empty()) {
    *why = "the meter stayed";
    return false;
  }
  if (box) {
    auto errorBox = [&] { return Shell(xdo + "search --onlyvisible --name '^Error$' 2>/dev/null | head -1"); };
    std::string shown;
    for (int i = 0; i < 300 && shown.empty(); ++i, Pause(100)) shown = errorBox();
    if (shown.empty()) {
      *why = "no box told that the work was cancelled";
      return false;
    }
    if (!WaitForKeyboard(xdo, shown)) {
      *why = "the box telling that the work was cancelled did not take the keyboard";
      return false;
    }
    Shell(xdo + "key Return");
    for (int i = 0; i < 100 && !errorBox().empty(); ++i) Pause(100);
    if (!errorBox().empty()) {
      *why = "Enter did not close the box telling that the work was cancelled";
      return false;
    }
  }
  return true;
}

TEST(DesktopProgressDisplay, LongWorkStopsByTheMetersCancelAndByEsc) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  const char *display = std::getenv("CV_TEST_DISPLAY");
  const std::string dir = cvtest::FreshFolder("desktop_progress_display");
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  ASSERT_TRUE(MakeLargeTable(dir, launcher, kLongWorkRows));
  const std::string places = cvtest::CopyFixtureTable("world/places", dir);
  std::vector<std::string> bigFiles = {dir + "/big.tab", dir + "/big.dat"};
  std::vector<std::string> bigBytes;
  for (const std::string &f : bigFiles) bigBytes.push_back(cvtest::ReadWhole(f));

  DisplayLock lock(display);
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  DesktopRun run(display, bus, dir, "run");
  ASSERT_GT(run.Pid(), 0);
  const std::string xdo = run.Xdo();
  const std::string frame = run.WaitForFrame();
  ASSERT_FALSE(frame.empty()) << run.Errors();
  Shell(xdo + "windowactivate --sync " + frame + " 2>/dev/null");
  Pause(1000);
  ASSERT_GT(GeometryValue(Shell(xdo + "getwindowgeometry --shell " + frame), "HEIGHT"), 100);
  auto type = [&](const std::string &statement) { TypeStatement(xdo, frame, statement); };
  auto cancelMeter = [&](std::string *why) { return CancelMeter(xdo, true, why); };
  // The program's boxes are second windows of its name beside the frame. A box is waited
  // for (it comes late on a loaded machine, and Enter pressed before it would go nowhere and
  // leave the box in the way of the next statement), closed by Enter, and waited away.
  // False when no box came.
  auto windowsNamedCorvane = [&] {
    return std::atoi(Shell(xdo + "search --onlyvisible --name '^Corvane$' 2>/dev/null | wc -l").c_str());
  };
  auto closeBox = [&] {
    int shown = 0;
    for (int i = 0; i < 200 && shown < 2; ++i, Pause(100)) shown = windowsNamedCorvane();
    Pause(300);
    Shell(xdo + "key Return");
    for (int i = 0; i < 100 && windowsNamedCorvane() > 1; ++i) Pause(100);
    return shown == 2;
  };
  std::string why;
  type("Open Table \"" + dir + "/big.tab\" As big");
  Pause(800);
  type("Commit Table big As \"" + dir + "/copy.tab\"");
  EXPECT_TRUE(cancelMeter(&why)) << why << "\n" << run.Errors();
  // A query over every row broken off by Esc: the box tells so, the rows found so far stay.
  type("Select * From big Where n = 7 And s Like \"%gh\" Into found");
  Pause(400);
  Shell(xdo + "key Escape");
  EXPECT_TRUE(closeBox()) << "no box told of the interrupted query";
  const std::string gdbus = run.Gdbus();
  const std::string found = Shell(gdbus + "Eval 'TableInfo(found, 8)' 2>&1");
  const long foundRows = found.rfind("('", 0) == 0 ? std::atol(found.c_str() + 2) : -1;
  EXPECT_GT(foundRows, 0) << found;
  EXPECT_LT(foundRows, static_cast<long>(kLongWorkRows)) << found;
  // A statement typed while a query over every row runs is not lost: the click into the
  // statement line, the keys and Enter are handed over once the query has ended, and it runs.
  type("Select Count(*) From big Where s Like \"%zz\" Into counted");
  Pause(200);
  type("Open Table \"" + places + "\" As places");
  std::string placesRows;
  for (int i = 0; i < 300 && placesRows.rfind("('", 0) != 0; ++i, Pause(100))
    placesRows = Shell(gdbus + "Eval 'TableInfo(places, 8)' 2>&1");
  EXPECT_EQ(placesRows.rfind("('", 0), 0u) << "the statement typed during the query did not run: " << placesRows;
  const std::string counted = Shell(gdbus + "Eval 'TableInfo(counted, 8)' 2>&1");
  EXPECT_EQ(counted.rfind("('", 0), 0u) << "the query made no table: " << counted << run.Errors();
  type("Create Grid From places With pop Into \"" + dir +
       "/made.tif\" Type \"GTiff\" Inflect 0 Cell Size 0.02 Interpolate With \"IDW\" Version \"100\" Using -1");
  EXPECT_TRUE(cancelMeter(&why)) << why << "\n" << run.Errors();
  // Typed once, with the box of the cancel gone: it is not lost, however slow the end.
  type("End Corvane");
  int status = 0;
  EXPECT_TRUE(run.WaitForEnd(600, &status)) << "the run did not end";
  for (std::size_t i = 0; i < bigFiles.size(); ++i)
    EXPECT_TRUE(cvtest::ReadWhole(bigFiles[i]) == bigBytes[i]) << bigFiles[i] << " changed";
  EXPECT_EQ(NamesStarting(dir, "copy"), std::vector<std::string>{});
  EXPECT_EQ(NamesStarting(dir, "made"), std::vector<std::string>{});
}

// The files of a table (each extension given) as they are now.
std::vector<std::string> FilesOf(const std::string &stem, const std::vector<std::string> &extensions) {
  std::vector<std::string> bytes;
  for (const std::string &e : extensions) bytes.push_back(cvtest::ReadWhole(stem + e));
  return bytes;
}

// A WFS request of the loopback map server's countries (a few hundred kilobytes of features).
std::string WfsRequest(const std::string &url, int most) {
  std::string server;
  for (char c : url) server += c == '&' ? std::string("&amp;") : std::string(1, c);
  return "<?xml version=\"1.0\"?>\n<WfsRequest server=\"" + server +
         "\" version=\"1.1.0\" typeName=\"countries\" srsName=\"EPSG:4326\" maxFeatures=\"" + std::to_string(most) +
         "\"/>\n";
}

// A WFS fetch on the desktop, from a server that hands its answer slowly: the meter shows
// while the features come, and its Cancel stops the fetch. A refresh stopped so leaves the
// open table's rows and files as they were; a registration stopped so makes no table.
TEST(DesktopProgressDisplay, WfsFetchStopsByTheMetersCancel) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  const char *fast = std::getenv("CV_QGIS_SERVER_URL");
  const char *slow = std::getenv("CV_QGIS_SLOW_URL");
  ASSERT_TRUE(fast && *fast && slow && *slow) << "start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("desktop_progress_wfs");
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  // A table of three countries, registered headless from the server as it answers at once.
  cvtest::WriteWhole(dir + "/kept.xml", WfsRequest(fast, 3));
  cvtest::WriteWhole(dir + "/register.txt", "Register Table \"" + dir + "/kept.xml\" Type \"WFS\" Into \"" + dir +
                                                "/kept.TAB\"\n");
  Shell(launcher + " < '" + dir + "/register.txt' 2>&1");
  ASSERT_FALSE(cvtest::ReadWhole(dir + "/kept.DAT").empty()) << "the table to refresh was not registered";
  // Its request then asks the slow server for every country, as would a refresh that went through.
  cvtest::WriteWhole(dir + "/kept.xml", WfsRequest(slow, 0));
  const std::vector<std::string> extensions = {".TAB", ".DAT", ".MAP", ".ID", ".xml"};
  const std::vector<std::string> kept = FilesOf(dir + "/kept", extensions);
  cvtest::WriteWhole(dir + "/new.xml", WfsRequest(slow, 0));

  DisplayLock lock(std::getenv("CV_TEST_DISPLAY"));
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  DesktopRun run(std::getenv("CV_TEST_DISPLAY"), bus, dir, "run");
  const std::string xdo = run.Xdo();
  const std::string frame = run.WaitForFrame();
  ASSERT_FALSE(frame.empty()) << run.Errors();
  Shell(xdo + "windowactivate --sync " + frame + " 2>/dev/null");
  Pause(1000);
  std::string why;
  TypeStatement(xdo, frame, "Open Table \"" + dir + "/kept.TAB\" As kept");
  EXPECT_EQ(run.WaitForValue("TableInfo(kept, 8)", "('3',)"), "('3',)");
  TypeStatement(xdo, frame, "WFS Refresh Table kept");
  EXPECT_TRUE(CancelMeter(xdo, true, &why)) << why << "\n" << run.Errors();
  EXPECT_EQ(run.Call("Eval", "TableInfo(kept, 8)"), "('3',)");
  EXPECT_TRUE(FilesOf(dir + "/kept", extensions) == kept) << "the refresh stopped changed the table's files";
  TypeStatement(xdo, frame, "Register Table \"" + dir + "/new.xml\" Type \"WFS\" Into \"" + dir + "/new.TAB\"");
  EXPECT_TRUE(CancelMeter(xdo, true, &why)) << why << "\n" << run.Errors();
  TypeStatement(xdo, frame, "End Corvane");
  int status = 0;
  EXPECT_TRUE(run.WaitForEnd(100, &status)) << "the run did not end";
  EXPECT_EQ(NamesStarting(dir, "new"), std::vector<std::string>{"new.xml"});
  EXPECT_EQ(NamesStarting(dir, ".wfs-"), std::vector<std::string>{});
  EXPECT_TRUE(FilesOf(dir + "/kept", extensions) == kept) << "the refresh stopped changed the table's files";
}

// Commit Table As asked by an automation client of the desktop copy shows the same meter as
// the statement typed; its Cancel stops the copy, leaving the table byte for byte as it was and
// no copy, and the client's call answers with the cancel's error.
TEST(DesktopProgressDisplay, CommitAsOfAnAutomationClientStopsByTheMetersCancel) {
  DesktopSession session("desktop_progress_automation");
  const std::string dir = session.dir();
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  ASSERT_TRUE(MakeLargeTable(dir, launcher, kLongWorkRows));
  const std::vector<std::string> bigBytes = FilesOf(dir + "/big", {".tab", ".dat"});
  std::string why;
  ASSERT_TRUE(session.Start(&why)) << why;
  EXPECT_EQ(session.Do("Open Table \"" + dir + "/big.tab\" As big"), "()");
  // The client's call waits for its answer while the meter shows.
  const std::string answer = dir + "/answer.txt";
  session.DoLater("Commit Table big As \"" + dir + "/copy.tab\"", answer);
  EXPECT_TRUE(CancelMeter(session.XdoCommand(), false, &why)) << why << "\n" << session.Log();
  std::string said;
  for (int i = 0; i < 100 && said.empty(); ++i, Pause(100)) said = cvtest::ReadWhole(answer);
  EXPECT_NE(said.find("org.corvane.Error.E2285"), std::string::npos) << said;
  EXPECT_EQ(session.Eval("TableInfo(big, 8)"), "('" + std::to_string(kLongWorkRows) + "',)");
  EXPECT_TRUE(session.End());
  EXPECT_TRUE(FilesOf(dir + "/big", {".tab", ".dat"}) == bigBytes) << "the table changed";
  EXPECT_EQ(NamesStarting(dir, "copy"), std::vector<std::string>{});
}

}  // namespace desktop_progress_display_launcher_test
}  // namespace
