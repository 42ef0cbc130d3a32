// The IsoGram command (menu command 425) against the test routing server
// (scripts/servers/router.sh, CV_ROUTER_URL): the settings dialog shows the connection's
// options and an untouched dialog hands every one of them back as it was, the dialog's
// changes reach the connection, values the service refuses keep the dialog open, the
// records the service made no regions for are reported, and without a connection the
// command fails saying why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "language/interpreter/interpreter.h"
#include "windows/map/isogram_command.h"
#include "foundation/res_string.h"
#include "webservices/service_connections.h"
#include "test_support.h"
#include "webservices/dialogs/geocode_server_list.h"
#include "platform/framework/fw_dialogs.h"
#include "web_service_support.h"

namespace {
namespace isogram_dialog_command_test {

using cv::FwCheck;
using cv::FwPress;
using cv::FwType;
using cv::FwValue;

constexpr unsigned kPicker = 6276, kSettings = 10000;
constexpr int kAddBand = 1009, kOffRoadOn = 1014, kOffRoad = 1015, kSpeed = 1016, kPointsOnly = 1037;
constexpr int kTimeBands = 1004, kDistanceBands = 1005;

cv::FwDialogScript Script(unsigned id, std::vector<cv::FwScriptStep> steps) {
  cv::FwDialogScript s;
  s.dialogId = id;
  s.strict = true;
  s.steps = std::move(steps);
  return s;
}

class IsogramCommand : public cvtest::GeocoderTest {
 protected:
  void SetUp() override {
    GeocoderTest::SetUp();
    cv::ForgetIsogramSettings();
    cv::ForgetRoutingServerList();
    cvtest::TakeShownMessages();
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::ForgetIsogramSettings();
    cv::ForgetRoutingServerList();
    GeocoderTest::TearDown();
  }
  std::string Router() {
    const char *url = std::getenv("CV_ROUTER_URL");
    if (!url || !*url) {
      ADD_FAILURE() << "CV_ROUTER_URL is not set: start the test routing server (scripts/test_servers.sh start, "
                       "or scripts/servers/router.sh start) and export what it prints";
      return {};
    }
    return url;
  }
  // Points Src (longitude, latitude), an empty Out, connection n.
  bool Prepare(const std::vector<std::pair<double, double>> &points, bool open = true) {
    Do("Dim n As Integer");
    if (!Do("Create Table Src (name Char(20)) File \"" + dir_ + "/src.tab\"")) return false;
    Do("Create Map For Src CoordSys Earth Projection 1, 104");
    int i = 0;
    for (const auto &p : points)
      Do("Insert Into Src (name, obj) Values (\"p" + std::to_string(++i) + "\", CreatePoint(" +
         std::to_string(p.first) + ", " + std::to_string(p.second) + "))");
    if (!Do("Create Table Out (name Char(20)) File \"" + dir_ + "/out.tab\"")) return false;
    Do("Create Map For Out CoordSys Earth Projection 1, 104");
    const std::string url = Router();
    return !url.empty() && (!open || Do("Open Connection Service Isogram URL \"" + url + "\" Into n"));
  }
  // The command with the picker answered (Src into Out) and the settings dialog's steps.
  int Run(std::vector<cv::FwScriptStep> settings) {
    cv::PushScriptedDialog(Script(kPicker, {FwValue(4, "Src"), FwValue(5, "Out"), FwPress(1)}));
    cv::PushScriptedDialog(Script(kSettings, std::move(settings)));
    const int ran = Do("Run Menu Command 425");
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    return ran;
  }
  // Banding, major roads only, return holes, major polygon only, off-road distance, its
  // unit, ambient speed, its unit, points only.
  std::string Options() {
    return Print(
        "IsogramInfo(n, 1) + \" \" + IsogramInfo(n, 2) + \" \" + IsogramInfo(n, 3) + \" \" + IsogramInfo(n, 4) + "
        "\" \" + IsogramInfo(n, 5) + \" \" + IsogramInfo(n, 6) + \" \" + IsogramInfo(n, 8) + \" \" + "
        "IsogramInfo(n, 9) + \" \" + IsogramInfo(n, 13)");
  }
};

// What the connection holds goes through an untouched dialog unchanged: each option from
// its own value (the off-road distance is not the speed's number; points only is not
// turned over).
TEST_F(IsogramCommand, AnUntouchedDialogKeepsEveryOptionOfTheConnection) {
  const struct {
    const char *clauses;
    const char *options;
  } cases[] = {
      {"MaxOffRoadDistance 3 Units \"mi\" DefaultAmbientSpeed 40 Units \"mi\" Per \"hr\"",
       "T F F F 3 mi 40 mi T"},
      {"PointsOnly Off Banding Off MajorRoadsOnly On ReturnHoles On MajorPolygonOnly On",
       "F T T T 3 mi 40 mi F"},
      {"MaxOffRoadDistance 2 Units \"km\" DefaultAmbientSpeed 50 Units \"km\" Per \"hr\" PointsOnly On "
       "MajorPolygonOnly Off",
       "F T T F 2 km 50 km T"},
  };
  ASSERT_TRUE(Prepare({{8.5, 47.3}, {9.1, 46.9}})) << Errors();
  for (const auto &c : cases) {
    ASSERT_TRUE(Do(std::string("Set Connection n Isogram ") + c.clauses)) << c.clauses << ": " << Errors();
    ASSERT_EQ(Options(), c.options) << c.clauses;
    EXPECT_TRUE(Run({FwPress(1)})) << c.clauses << ": " << Errors();
    EXPECT_EQ(Options(), c.options) << c.clauses;
  }
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "18");  // 2 points, 3 bands, 3 runs
}

TEST_F(IsogramCommand, TheDialogsChangesReachTheConnection) {
  ASSERT_TRUE(Prepare({{8.5, 47.3}})) << Errors();
  ASSERT_TRUE(Do("Set Connection n Isogram DefaultAmbientSpeed 40 Units \"mi\" Per \"hr\"")) << Errors();
  // Points only off, an off-road limit of 2 miles, a fourth band (20), and a speed of 30
  // typed before switching to distance bands and back.
  EXPECT_TRUE(Run({FwCheck(kPointsOnly, 0), FwCheck(kOffRoadOn, 1), FwType(kOffRoad, "2"), FwPress(kAddBand),
                   FwType(kSpeed, "30"), FwValue(kDistanceBands, "on"), FwType(kSpeed, "0.5"),
                   FwValue(kTimeBands, "on"), FwPress(1)}))
      << Errors();
  EXPECT_EQ(Options(), "T F F F 2 mi 30 mi F");
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "4");
  // Time bands send no propagation factor.
  EXPECT_EQ(Print("IsogramInfo(n, 11)"), "0.16");
}

// A value the service refuses keeps the dialog open with its message; mended, OK runs.
TEST_F(IsogramCommand, ARefusedValueKeepsTheDialogOpen) {
  ASSERT_TRUE(Prepare({{8.5, 47.3}})) << Errors();
  EXPECT_TRUE(Run({FwCheck(kOffRoadOn, 1), FwType(kOffRoad, "5000"), FwPress(1), FwType(kOffRoad, "many"),
                   FwPress(1), FwType(kSpeed, "900"), FwType(kOffRoad, "1"), FwPress(1), FwType(kSpeed, "20"),
                   FwPress(1)}))
      << Errors();
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("The off-road distance 5000"), std::string::npos) << shown;
  EXPECT_NE(shown.find("many is not a number"), std::string::npos) << shown;
  EXPECT_NE(shown.find("The speed is too high"), std::string::npos) << shown;
  EXPECT_EQ(Print("IsogramInfo(n, 5) + \" \" + IsogramInfo(n, 8)"), "1 20");
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "3");
}

// Points only passes over a rectangle: one record of three got no regions, and the
// command says so.
TEST_F(IsogramCommand, RecordsWithoutRegionsAreReported) {
  ASSERT_TRUE(Prepare({{8.5, 47.3}, {9.1, 46.9}})) << Errors();
  Do("Dim o As Object");
  ASSERT_TRUE(Do("Create Rect Into Variable o (7, 46) (7.1, 46.1)"));
  ASSERT_TRUE(Do("Insert Into Src (name, obj) Values (\"box\", o)")) << Errors();
  cvtest::TakeShownMessages();
  EXPECT_TRUE(Run({FwPress(1)})) << Errors();
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "6");
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("no regions for 1 of the 3 records"), std::string::npos) << shown;
  // Without points only the rectangle's centroid gets its regions: nothing to report.
  EXPECT_TRUE(Run({FwCheck(kPointsOnly, 0), FwPress(1)})) << Errors();
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "15");
  EXPECT_EQ(cvtest::TakeShownMessages().find("no regions"), std::string::npos);
}

std::vector<std::string> g_echoed;
void Echo(const char *text) { g_echoed.push_back(text); }

// The two statements as the statement window shows them: the service's options, then the
// bands joined by one comma each; time bands carry the speed, distance bands the
// propagation factor instead.
TEST_F(IsogramCommand, TheStatementsCarryTheSettings) {
  ASSERT_TRUE(Prepare({{8.5, 47.3}})) << Errors();
  const std::string n = Print("n");
  const struct {
    std::vector<cv::FwScriptStep> steps;
    const char *has;
    const char *lacks;
  } cases[] = {
      {{FwPress(1)}, "PointsOnly on SimplificationFactor 1 Batch Size ", "DefaultPropagationFactor"},
      {{FwPress(1)}, "DefaultAmbientSpeed 15 Units \"mi\" Per \"hr\" \n", "DefaultPropagationFactor"},
      {{FwPress(1)}, "Time 5 Brush (44,16711680) Pen (2,2,16711680), 10 Brush (44,32768) Pen (2,2,32768), 15 Brush (",
       " Distance "},
      {{FwValue(kDistanceBands, "on"), FwType(kSpeed, "0.25"), FwPress(1)}, "DefaultPropagationFactor 0.25 \n",
       "DefaultAmbientSpeed"},
  };
  for (const auto &c : cases) {
    g_echoed.clear();
    auto previous = cv::SetStatementEchoSink(Echo);
    EXPECT_TRUE(Run(c.steps)) << c.has << ": " << Errors();
    cv::SetStatementEchoSink(previous);
    ASSERT_FALSE(g_echoed.empty()) << c.has;
    const std::string &text = g_echoed.back();  // after the Run Menu Command typed
    EXPECT_EQ(text.rfind("Set Connection " + n + " IsoGram Banding on MajorRoadsOnly off MaxOffRoadDistance "
                         "2147483647 Units \"mi\" ReturnHoles off MajorPolygonOnly off ", 0),
              0u)
        << text;
    EXPECT_NE(text.find("\nCreate Object as IsoGram From Src Into Table Out Connection " + n + " "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(c.has), std::string::npos) << text;
    EXPECT_EQ(text.find(c.lacks), std::string::npos) << text;
  }
}

// No connection open: the default routing server gives one, named after it and used again
// by the next run; another server of the list is left alone.
TEST_F(IsogramCommand, TheDefaultRoutingServerGivesTheConnection) {
  ASSERT_TRUE(Prepare({{8.5, 47.3}}, false)) << Errors();
  cv::GeocodeServerEntry failing, good;
  failing.name = "Failing";
  failing.address = Router() + "/v2/isochrones/fail";
  good.name = "Loopback";
  good.address = Router();
  int id = 0;
  ASSERT_TRUE(cv::AddRoutingServer(failing, nullptr));
  ASSERT_TRUE(cv::AddRoutingServer(good, &id));
  cv::SetDefaultRoutingServer(id);
  EXPECT_TRUE(Run({FwPress(1)})) << Errors();
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "3");
  cv::ServiceConnection *c = cv::LastServiceConnectionOfKind(cv::kServiceIsogram);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Name(), Router() + "\\");
  EXPECT_TRUE(Run({FwPress(1)})) << Errors();
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "6");
  EXPECT_EQ(cv::ServiceConnectionCount(), 1);
}

// Without a connection or a routing server the account dialog comes first; closed
// without setting an account up, the command fails saying why.
TEST_F(IsogramCommand, WithoutAConnectionTheCommandFailsSayingWhy) {
  ASSERT_TRUE(Do("Create Table Src (name Char(20)) File \"" + dir_ + "/src.tab\""));
  cv::PushScriptedDialog(Script(3625, {FwPress(1)}));
  EXPECT_FALSE(Do("Run Menu Command 425"));
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(Posted(8116)) << Errors();
}

}  // namespace isogram_dialog_command_test
}  // namespace
