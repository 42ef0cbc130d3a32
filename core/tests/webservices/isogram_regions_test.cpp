// Create Object As Isogram against the test routing server (scripts/servers/router.sh):
// batches and counts, the values the service is sent (bands refined to whole numbers of a
// smaller unit, WGS 84 centroids), the regions written against the server's own polygons,
// points only, the Data clause's DriveValue and DriveUnit, failures that leave the target
// as it was, and the statement's faults refused by message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "byte_order.h"
#include "platform/framework/fw_dialogs.h"
#include "settings/preferences.h"
#include "webservices/web_service_library.h"
#include "web_service_support.h"

namespace {
namespace isogram_regions_test {

using cvtest::GeocoderTest;

class IsogramRegions : public GeocoderTest {
 protected:
  const std::string prefix_ = "/t" + std::to_string(::getpid()) + "-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string Router() {
    const char *url = std::getenv("CV_ROUTER_URL");
    if (!url || !*url) {
      ADD_FAILURE() << "CV_ROUTER_URL is not set: start the test routing server (scripts/test_servers.sh start, "
                       "or scripts/servers/router.sh start) and export what it prints";
      return {};
    }
    return url;
  }
  // What the server says at a path of its own (its last answer, its last request, ...).
  nlohmann::json Server(const std::string &path) {
    std::string out;
    FILE *p = popen(("curl -s " + Router() + path).c_str(), "r");
    if (!p) return {};
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
    return nlohmann::json::parse(out, nullptr, false);
  }
  // A source table of points (longitude, latitude) in WGS 84, an empty target, a connection n.
  void Prepare(const std::vector<std::pair<double, double>> &points, const std::string &url = "") {
    Do("Dim n As Integer");
    ASSERT_TRUE(Do("Create Table Src (name Char(20)) File \"" + dir_ + "/src.tab\""));
    ASSERT_TRUE(Do("Create Map For Src CoordSys Earth Projection 1, 104"));
    int i = 0;
    for (const auto &p : points)
      ASSERT_TRUE(Do("Insert Into Src (name, obj) Values (\"p" + std::to_string(++i) + "\", CreatePoint(" +
                     std::to_string(p.first) + ", " + std::to_string(p.second) + "))"));
    ASSERT_TRUE(Do("Create Table Out (name Char(20), v Float, u Char(10)) File \"" + dir_ + "/out.tab\""));
    ASSERT_TRUE(Do("Create Map For Out CoordSys Earth Projection 1, 104"));
    ASSERT_TRUE(Do("Open Connection Service Isogram URL \"" + (url.empty() ? Router() + prefix_ : url) + "\" Into n"))
        << Errors();
    Server(prefix_ + "/stats/reset");
  }
  // The requests this test's connection made: the server counts them below a path of the
  // test's own, apart from those of tests run at the same time.
  int Requests() {
    const nlohmann::json stats = Server(prefix_ + "/stats");
    return stats.is_object() ? stats.value("requests", -1) : -1;
  }
};

TEST_F(IsogramRegions, FiveRowsInBatchesOfTwoMakeARegionPerPointAndBand) {
  Prepare({{8.5, 47.3}, {9.1, 46.9}, {7.4, 46.95}, {6.1, 46.2}, {8.9, 45.8}});
  ASSERT_TRUE(Do("Set Connection n Isogram Batch Size 2"));
  ASSERT_TRUE(Do("Create Object As Isogram From Src Into Table Out Connection n Time 5, 10, 15 Units \"min\" "
                 "Data name = name, v = DriveValue(), u = DriveUnit"))
      << Errors();
  EXPECT_EQ(Requests(), 3);  // 2, 2 and 1 points
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "15");
  EXPECT_EQ(Print("IsogramInfo(n, 14) + \" \" + IsogramInfo(n, 15)"), "15 0");
  // Each row carries its point's name, its band's value and the bands' unit.
  ASSERT_TRUE(Do("Select name, v, u From Out Where name = \"p4\" Order By v Into Four"));
  EXPECT_EQ(Print("TableInfo(Four, 8)"), "3");
  ASSERT_TRUE(Do("Fetch Last From Four"));
  EXPECT_EQ(Print("Four.v + \" \" + Four.u"), "15 min");
}

// Enough rows for the progress meter: the batches are sent step by step under it.
TEST_F(IsogramRegions, ManyRowsGoUnderTheMeterBatchByBatch) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 60; ++i) points.push_back({6.0 + 0.05 * i, 46.0 + 0.02 * i});
  Prepare(points);
  ASSERT_TRUE(Do("Set Connection n Isogram Batch Size 25"));
  ASSERT_TRUE(Do("Create Object As Isogram From Src Into Table Out Connection n Time 5 Units \"min\"")) << Errors();
  EXPECT_EQ(Requests(), 3);  // 25, 25 and 10 points
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "60");
  EXPECT_EQ(Print("IsogramInfo(n, 14) + \" \" + IsogramInfo(n, 15)"), "60 0");
}

// Esc pressed while the meter runs cancels between batches: nothing is written.
TEST_F(IsogramRegions, CancellingTheMeterWritesNothing) {
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 60; ++i) points.push_back({6.0 + 0.05 * i, 46.0 + 0.02 * i});
  Prepare(points);
  ASSERT_TRUE(Do("Set Connection n Isogram Batch Size 10"));
  cv::PressFwKey(27);
  EXPECT_FALSE(Do("Create Object As Isogram From Src Into Table Out Connection n Time 5 Units \"min\""));
  EXPECT_TRUE(Posted(1285)) << Errors();
  EXPECT_LT(Requests(), 6);
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "0");
  EXPECT_EQ(Print("IsogramInfo(n, 14) + \" \" + IsogramInfo(n, 15)"), "0 60");
  // The key press stays queued for the next dialog otherwise (a later test's meter).
  cv::DropFwPendingKeys();
  cv::GetFwAsyncKeyPressed(27);
}

// The values sent: a band list that is not all whole goes in a smaller unit, each value
// rounded; whole values keep their unit. The server answers in what it was sent (seconds
// or metres).
TEST_F(IsogramRegions, BandsAreSentAsWholeNumbersOfAUnitSmallEnough) {
  Prepare({{8.5, 47.3}});
  const struct {
    const char *bands;
    std::set<double> sent;
  } cases[] = {
      {"Time 1.4, 2 Units \"min\"", {84, 120}},
      {"Time 7.5, 15 Units \"min\"", {450, 900}},
      {"Time 0.25 Units \"hr\"", {900}},
      {"Distance 1.6, 2 Units \"km\"", {1600, 2000}},
      {"Distance 0.5, 1 Units \"mi\"", {880 * 0.9144, 1760 * 0.9144}},
      {"Distance 1, 2 Units \"mi\"", {1609.344, 3218.688}},
      {"Distance 150.4 Units \"cm\"", {2}},  // centimetres go as whole metres
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(Do(std::string("Create Object As Isogram From Src Into Table Out Connection n ") + c.bands))
        << c.bands << ": " << Errors();
    const nlohmann::json request = Server(prefix_ + "/lastrequest");
    std::set<double> sent;
    for (const auto &v : request["range"]) sent.insert(v.get<double>());
    ASSERT_EQ(sent.size(), c.sent.size()) << c.bands;
    auto want = c.sent.begin();
    for (double v : sent) EXPECT_NEAR(v, *want++, 1e-9) << c.bands;
  }
}

// A source in a projected system: the centroid goes as WGS 84 longitude and latitude; the
// regions written are the server's polygons, node for node.
TEST_F(IsogramRegions, CentroidsGoInWgs84AndRegionsAreTheServersPolygons) {
  Prepare({});
  ASSERT_TRUE(Do("Create Table Utm (name Char(20)) File \"" + dir_ + "/utm.tab\""));
  ASSERT_TRUE(Do("Create Map For Utm CoordSys Earth Projection 8, 104, \"m\", 9, 0, 0.9996, 500000, 0"));
  Do("Dim o As Object");
  ASSERT_TRUE(Do("Set CoordSys Earth Projection 8, 104, \"m\", 9, 0, 0.9996, 500000, 0"));
  ASSERT_TRUE(Do("Create Region Into Variable o 1 4 (460000, 5230000) (470000, 5230000) (470000, 5240000) "
                 "(460000, 5240000)"));
  ASSERT_TRUE(Do("Insert Into Utm (name, obj) Values (\"sq\", o)")) << Errors();
  ASSERT_TRUE(Do("Set CoordSys Earth Projection 1, 104"));
  ASSERT_TRUE(Do("Set Connection n Isogram PointsOnly Off"));
  ASSERT_TRUE(Do("Create Object As Isogram From Utm Into Table Out Connection n Time 10 Units \"min\"")) << Errors();
  const nlohmann::json request = Server(prefix_ + "/lastrequest");
  ASSERT_EQ(request["locations"].size(), 1u);
  ASSERT_TRUE(Do("Fetch First From Utm"));
  EXPECT_NEAR(request["locations"][0][0].get<double>(), std::stod(Print("CentroidX(Utm.obj)")), 1e-5);
  EXPECT_NEAR(request["locations"][0][1].get<double>(), std::stod(Print("CentroidY(Utm.obj)")), 1e-5);
  // The region against the server's ring.
  const nlohmann::json answer = Server(prefix_ + "/last");
  const nlohmann::json &ring = answer["features"][0]["geometry"]["coordinates"][0];
  std::vector<std::pair<double, double>> server, written;
  for (const auto &p : ring) server.push_back({p[0].get<double>(), p[1].get<double>()});
  server.pop_back();  // the closing point
  ASSERT_TRUE(Do("Fetch First From Out"));
  const int nodes = std::stoi(Print("ObjectInfo(Out.obj, 21)"));
  ASSERT_GT(nodes, 3);
  for (int i = 1; i <= nodes; ++i) {
    const std::string at = "(Out.obj, 1, " + std::to_string(i) + ")";
    written.push_back({std::stod(Print("ObjectNodeX" + at)), std::stod(Print("ObjectNodeY" + at))});
  }
  // Node for node, within the grid of the table's internal coordinates; each closes once.
  ASSERT_EQ(written.front(), written.back());
  written.pop_back();
  EXPECT_EQ(written.size(), server.size());
  for (const auto &p : server) {
    double best = 1e9;
    for (const auto &q : written) best = std::min(best, std::hypot(p.first - q.first, p.second - q.second));
    EXPECT_LT(best, 5e-6) << p.first << " " << p.second;
  }
}

// A request holds only what the isochrone API knows (the test router, as a routing engine
// does, refuses any other member): the simplification goes as its smoothing; the settings
// it has no member for are the connection's alone.
TEST_F(IsogramRegions, ARequestCarriesOnlyTheProtocolsOwnMembers) {
  Prepare({{8.5, 47.3}});
  ASSERT_TRUE(Do("Set Connection n Isogram SimplificationFactor 0.75 MajorRoadsOnly On ReturnHoles On Banding Off "
                 "DefaultAmbientSpeed 40 Units \"mi\" Per \"hr\" MaxOffRoadDistance 2 Units \"mi\""));
  for (const char *bands : {"Time 5 Units \"min\"", "Distance 2 Units \"km\""}) {
    ASSERT_TRUE(Do(std::string("Create Object As Isogram From Src Into Table Out Connection n ") + bands))
        << bands << Errors();
    const nlohmann::json request = Server(prefix_ + "/lastrequest");
    ASSERT_TRUE(request.is_object()) << bands;
    std::set<std::string> keys;
    for (auto it = request.begin(); it != request.end(); ++it) keys.insert(it.key());
    const bool distance = std::string(bands).rfind("Distance", 0) == 0;
    std::set<std::string> expected = {"locations", "range", "range_type", "smoothing", "intersections"};
    if (distance) expected.insert("units");
    EXPECT_EQ(keys, expected) << request.dump();
    EXPECT_DOUBLE_EQ(request["smoothing"].get<double>(), 25.0) << bands;
    EXPECT_EQ(request["range_type"], distance ? "distance" : "time");
  }
  EXPECT_EQ(Print("IsogramInfo(n, 2) + \" \" + IsogramInfo(n, 3)"), "T T");
}

TEST_F(IsogramRegions, PointsOnlyPassesOverOtherObjectsAndCountsThemNotCreated) {
  Prepare({{8.5, 47.3}, {9.1, 46.9}});
  Do("Dim o As Object");
  ASSERT_TRUE(Do("Create Rect Into Variable o (7, 46) (7.1, 46.1)"));
  ASSERT_TRUE(Do("Insert Into Src (name, obj) Values (\"box\", o)")) << Errors();
  ASSERT_TRUE(Do("Create Object As Isogram From Src Into Table Out Connection n Time 5, 10 Units \"min\"")) << Errors();
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "4");
  EXPECT_EQ(Print("IsogramInfo(n, 14) + \" \" + IsogramInfo(n, 15)"), "4 2");
}

// A server that fails, or answers a region with a position on no earth, leaves the target
// as it was and counts nothing created.
TEST_F(IsogramRegions, AFailingServiceWritesNothing) {
  Prepare({{8.5, 47.3}, {9.1, 46.9}, {7.4, 46.95}});
  Do("Dim m As Integer");
  const struct {
    const char *profile;
    unsigned message;
  } cases[] = {{"fail", 1807}, {"broken", 1808}, {"far", 1808}};
  for (const auto &c : cases) {
    ASSERT_TRUE(Do("Open Connection Service Isogram URL \"" + Router() + "/v2/isochrones/" + c.profile + "\" Into m"));
    ASSERT_TRUE(Do("Set Connection m Isogram Batch Size 2"));
    EXPECT_FALSE(Do("Create Object As Isogram From Src Into Table Out Connection m Time 5 Units \"min\""))
        << c.profile;
    EXPECT_TRUE(Posted(c.message)) << c.profile << ": " << Errors();
    EXPECT_EQ(Print("TableInfo(Out, 8)"), "0") << c.profile;
    EXPECT_EQ(Print("IsogramInfo(m, 14) + \" \" + IsogramInfo(m, 15)"), "0 3") << c.profile;
  }
}

// The routing time-outs of the preferences reach the routing client: a slow server is cut.
TEST_F(IsogramRegions, ARoutingTimeoutCutsASlowAnswer) {
  Prepare({{8.5, 47.3}});
  unsigned char prefs[728] = {};
  ASSERT_TRUE(cv::GetPreference(prefs, cv::kPrefWebServices, 0, 728));
  cv::PutU32(prefs + 656, 5);
  cv::PutU32(prefs + 660, static_cast<std::uint32_t>(-1));
  cv::PutU32(prefs + 664, 1);
  ASSERT_TRUE(cv::SetPreference(prefs, cv::kPrefWebServices, 0, 728));
  cv::ApplyRoutingTimeouts();
  Do("Dim m As Integer");
  ASSERT_TRUE(Do("Open Connection Service Isogram URL \"" + Router() + "/v2/isochrones/slow\" Into m"));
  EXPECT_FALSE(Do("Create Object As Isogram From Src Into Table Out Connection m Time 5 Units \"min\""));
  EXPECT_TRUE(Posted(1806)) << Errors();
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "0");
}

// A row the service could not place (a longitude/latitude table holds 500 as readily as
// 5) stops the statement with the row named before any request leaves, even when the rows
// before it would make batches of their own.
TEST_F(IsogramRegions, ARowThatIsNoPlaceOnEarthStopsTheStatementBeforeAnyRequest) {
  Prepare({{8.5, 47.3}, {9.1, 46.9}});
  ASSERT_TRUE(Do("Set Connection n Isogram Batch Size 1"));
  const char *const places[] = {"500, 10", "-180.5, 46", "10, 100", "10, -90.01"};
  for (const char *place : places) {
    ASSERT_TRUE(Do(std::string("Update Src Set obj = CreatePoint(") + place + ") Where RowID = 2")) << Errors();
    EXPECT_FALSE(Do("Create Object As Isogram From Src Into Table Out Connection n Time 5 Units \"min\""))
        << place;
    EXPECT_TRUE(Posted(49731)) << place << ": " << Errors();
    EXPECT_EQ(Requests(), 0) << place;
    EXPECT_EQ(Print("TableInfo(Out, 8)"), "0") << place;
  }
  // The edge itself is a place.
  ASSERT_TRUE(Do("Update Src Set obj = CreatePoint(-180, -90) Where RowID = 2"));
  EXPECT_TRUE(Do("Create Object As Isogram From Src Into Table Out Connection n Time 5 Units \"min\"")) << Errors();
  EXPECT_EQ(Requests(), 2);
}

TEST_F(IsogramRegions, StatementFaultsAreRefusedBeforeAnythingIsSent) {
  Prepare({{8.5, 47.3}});
  const std::string head = "Create Object As Isogram From Src Into Table Out ";
  std::string many = "Time 1";
  for (int i = 2; i <= 51; ++i) many += ", " + std::to_string(i);
  const struct {
    std::string statement;
    unsigned message;
    unsigned hint;
  } cases[] = {
      {"Create Object As Buffer From Src Into Table Out Width 1 Connection n Time 5 Units \"min\"", 49504, 0},
      {head + "Connection n Walk 5 Units \"min\"", 782, 0},
      {head + "Connection n + 99 Time 5 Units \"min\"", 780, 0},
      {head + "Connection n Time 5, 5 Units \"min\"", 1015, 0},
      {head + "Connection n " + many + " Units \"sec\"", 772, 0},
      {head + "Connection n Time 0 Units \"min\"", 799, 0},
      {head + "Connection n Time -5 Units \"min\"", 799, 0},
      {head + "Connection n Time 5, -10 Units \"min\"", 799, 0},
      {head + "Connection n Distance 0 Units \"km\"", 798, 0},
      {head + "Connection n Distance -2 Units \"km\"", 798, 0},
      {head + "Connection n Time 40 Units \"min\"", 797, 1021},
      {head + "Connection n Distance 40 Units \"mi\"", 796, 1021},
      {head + "Connection n Distance 5 Units \"min\"", 0, 0},
      {head + "Connection n Time 5 Units \"mi\"", 0, 0},
      {"Create Object As Isogram From Src Into Variable o Connection n Time 5 Units \"min\"", 49504, 0},
      {"Create Object As Isogram From Src Into Table Flat Connection n Time 5 Units \"min\"", 1584, 0},
  };
  Do("Dim o As Object");
  ASSERT_TRUE(Do("Create Table Flat (name Char(20)) File \"" + dir_ + "/flat.tab\""));
  for (const auto &c : cases) {
    EXPECT_FALSE(Do(c.statement)) << c.statement;
    if (c.message) { EXPECT_TRUE(Posted(c.message)) << c.statement << ": " << Errors(); }
    if (c.hint) { EXPECT_TRUE(Posted(c.hint)) << c.statement << ": " << Errors(); }
  }
  EXPECT_EQ(Requests(), 0);
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "0");
}

}  // namespace isogram_regions_test
}  // namespace

namespace {
namespace isogram_login_test {

using isogram_regions_test::IsogramRegions;

int g_asked = 0;
int AnswerLogin(const char *, char *user, int userSize, char *password, int passwordSize) {
  ++g_asked;
  std::snprintf(user, static_cast<std::size_t>(userSize), "bob");
  std::snprintf(password, static_cast<std::size_t>(passwordSize), "s3cret");
  return 1;
}

// The test router wants user bob, password s3cret below /private/: a connection given the
// login gets in, one that may not ask is refused, an interactive one asks once (when it
// opens, for the server's health page) and keeps the login for its requests.
TEST_F(IsogramRegions, ALoginReachesTheRouterAndOnlyAnInteractiveConnectionAsksForOne) {
  Prepare({{8.5, 47.3}});
  g_asked = 0;
  const cv::WebServiceLoginHook previous = cv::SetWebServiceLoginHook(AnswerLogin);
  const std::string url = Router() + "/private";
  const std::string create = "Create Object As Isogram From Src Into Table Out Connection ";
  Do("Dim a As Integer Dim b As Integer Dim i As Integer");
  ASSERT_TRUE(Do("Open Connection Service Isogram URL \"" + url + "\" User \"bob\" Password \"s3cret\" Into a"));
  EXPECT_TRUE(Do(create + "a Time 5 Units \"min\"")) << Errors();
  // Without a login, a connection that may not ask is refused at its opening.
  EXPECT_FALSE(Do("Open Connection Service Isogram URL \"" + url + "\" Into b Interactive Off"));
  EXPECT_TRUE(Posted(781)) << Errors();
  EXPECT_TRUE(Posted(1807)) << Errors();
  EXPECT_EQ(g_asked, 0);
  ASSERT_TRUE(Do("Open Connection Service Isogram URL \"" + url + "/\" Into i Interactive On"));
  EXPECT_TRUE(Do(create + "i Time 5 Units \"min\"")) << Errors();
  EXPECT_TRUE(Do(create + "i Time 10 Units \"min\"")) << Errors();
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "3");
  cv::SetWebServiceLoginHook(previous);
}

}  // namespace isogram_login_test
}  // namespace
