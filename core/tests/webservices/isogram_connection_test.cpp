// Isogram connections: a new connection's values, Set Connection Isogram's clauses against
// the service's limits (the settings as the service takes them, IsogramInfo as the user
// gave them), the unit and speed conversions, and connections sharing one service. Opening
// proves the server (its health page must answer), so these run against the test routing
// server (scripts/servers/router.sh, CV_ROUTER_URL); a server out of reach opens nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "webservices/isogram_connection.h"
#include "webservices/service_connections.h"
#include "foundation/units.h"
#include "web_service_support.h"

namespace {
namespace isogram_connection_test {

using cvtest::GeocoderTest;

// The test router below a path of its own, as a routing engine installed below /ors.
std::string Router() {
  const char *url = std::getenv("CV_ROUTER_URL");
  if (!url || !*url) {
    ADD_FAILURE() << "CV_ROUTER_URL is not set: start the test routing server (scripts/test_servers.sh start)";
    return "http://127.0.0.1:1/ors";
  }
  return std::string(url) + "/ors";
}

class Isogram : public GeocoderTest {
 protected:
  // A fresh connection into variable n.
  cv::IsogramServiceConnection *Open(const std::string &user = "") {
    Do("Dim n As Integer");  // already there after an earlier test
    std::string statement = std::string("Open Connection Service Isogram URL \"") + Router() + "\"";
    if (!user.empty()) statement += " User \"" + user + "\" Password \"secret\"";
    EXPECT_TRUE(Do(statement + " Into n")) << Errors();
    return cv::GetIsogramConnection(std::stoi(Print("n")));
  }
  std::string Info(int code) { return Print("IsogramInfo(n, " + std::to_string(code) + ")"); }
};

TEST_F(Isogram, ANewConnectionShowsItsDefaultsAndTheServicesLimits) {
  ASSERT_NE(Open(), nullptr);
  const struct {
    int code;
    const char *shown;
  } cases[] = {{12, "2"},   {13, "T"},  {14, "0"},  {15, "0"},   {16, "50"},
               {17, "50"},  {18, "35"}, {19, "mi"}, {20, "0.5"}, {21, "hr"},
               {1, "T"},    {4, "F"},   {3, "F"},   {7, "1"}};
  for (const auto &c : cases) EXPECT_EQ(Info(c.code), c.shown) << "code " << c.code;
  EXPECT_EQ(Info(22), "");
  EXPECT_TRUE(Posted(786)) << Errors();
  EXPECT_EQ(Print("IsogramInfo(n + 100, 1)"), "");
  EXPECT_TRUE(Posted(780)) << Errors();
}

// Close Connection of a number no connection has: the message names the number and a
// kind of connection that fits any (no blank left for one).
TEST_F(Isogram, ClosingANumberNoConnectionHasSaysSo) {
  EXPECT_FALSE(Do("Close Connection 977"));
  EXPECT_NE(Errors().find("780 service 977;"), std::string::npos) << Errors();
}

// Each clause list on a fresh connection: refused with its message (and its hint), or
// applied and read back through IsogramInfo and, for the converted values, the settings.
TEST_F(Isogram, SetConnectionClausesAreCheckedAgainstTheService) {
  const struct {
    const char *clauses;
    unsigned refused;  // 0: applied
    unsigned hint;
    int code;          // an IsogramInfo code to read back, 0 none
    const char *shown;
  } cases[] = {
      {"DefaultAmbientSpeed 150 Units \"mi\" Per \"hr\"", 0, 0, 8, "150"},
      {"DefaultAmbientSpeed 151 Units \"mi\" Per \"hr\"", 795, 0, 8, "15"},
      {"DefaultAmbientSpeed 67 Units \"m\" Per \"sec\"", 0, 0, 9, "m"},
      {"DefaultAmbientSpeed 0 Units \"mi\" Per \"hr\"", 1012, 0, 0, ""},
      {"DefaultAmbientSpeed 1 Units \"km\" Per \"min\"", 0, 0, 10, "min"},
      {"MaxOffRoadDistance 40 Units \"mi\"", 794, 1021, 0, ""},
      {"MajorRoadsOnly On MaxOffRoadDistance 40 Units \"mi\"", 0, 0, 5, "40"},
      {"MaxOffRoadDistance 56 Units \"km\"", 0, 0, 6, "km"},
      {"MaxOffRoadDistance 57 Units \"km\"", 794, 1021, 0, ""},
      {"MaxOffRoadDistance 0 Units \"mi\"", 798, 0, 0, ""},
      {"MaxOffRoadDistance 2147483647 Units \"km\"", 0, 0, 5, "2,147,483,647"},
      {"MajorPolygonOnly On", 0, 0, 4, "T"},
      {"SimplificationFactor 0", 792, 0, 7, "1"},
      {"SimplificationFactor 1.5", 792, 0, 0, ""},
      {"SimplificationFactor 0.25", 0, 0, 7, "0.25"},
      {"DefaultPropagationFactor -1", 793, 0, 0, ""},
      {"DefaultPropagationFactor 1", 0, 0, 11, "1"},
      {"Batch Size 51", 791, 0, 12, "2"},
      {"Batch Size 0", 791, 0, 0, ""},
      {"Batch Size 50", 0, 0, 12, "50"},
      {"PointsOnly Off", 0, 0, 13, "F"},
      {"ReturnHoles On Banding Off", 0, 0, 1, "F"},
      // A later clause's failure leaves the earlier ones unapplied: a statement that fails
      // changes nothing.
      {"Banding Off SimplificationFactor 2", 792, 0, 1, "T"},
      {"Batch Size 7 DefaultAmbientSpeed 151 Units \"mi\" Per \"hr\"", 795, 0, 12, "2"},
      {"MajorRoadsOnly On MaxOffRoadDistance 300 Units \"mi\"", 794, 0, 2, "F"},
      // Impossible values: not above 0, or no number at all.
      {"MaxOffRoadDistance -3 Units \"mi\"", 798, 0, 0, ""},
      {"DefaultAmbientSpeed -20 Units \"mi\" Per \"hr\"", 1012, 0, 0, ""},
      {"SimplificationFactor -0.5", 792, 0, 0, ""},
      {"Batch Size -4", 791, 0, 12, "2"},
      {"", 784, 0, 0, ""},
      {"MaxOffRoadDistance 5", 783, 0, 0, ""},
      {"Banding On Banding Off", 779, 0, 0, ""},
  };
  for (const auto &c : cases) {
    ASSERT_NE(Open(), nullptr) << c.clauses;
    const bool ok = Do(std::string("Set Connection n Isogram ") + c.clauses) != 0;
    EXPECT_EQ(ok, c.refused == 0) << c.clauses << ": " << Errors();
    if (c.refused) { EXPECT_TRUE(Posted(c.refused)) << c.clauses << ": " << Errors(); }
    if (c.hint) { EXPECT_TRUE(Posted(c.hint)) << c.clauses << ": " << Errors(); }
    if (!c.hint) { EXPECT_FALSE(Posted(1021)) << c.clauses; }
    if (c.code) { EXPECT_EQ(Info(c.code), c.shown) << c.clauses; }
    ASSERT_TRUE(Do("Close Connection n"));
  }
}

TEST_F(Isogram, TheSettingsTakeWhatTheServiceTakes) {
  cv::IsogramServiceConnection *c = Open();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(Do("Set Connection n Isogram MaxOffRoadDistance 2 Units \"cm\" MajorPolygonOnly On"));
  const cv::IsogramSettings *s = c->EnsureSettings();
  EXPECT_DOUBLE_EQ(s->offRoadValue, 0.02);
  EXPECT_EQ(s->offRoadCode, 3);
  EXPECT_FALSE(s->majorPolygon);
  EXPECT_EQ(Info(5), "2");
  EXPECT_EQ(Info(6), "cm");
  ASSERT_TRUE(Do("Set Connection n Isogram DefaultAmbientSpeed 1 Units \"km\" Per \"min\"")) << Errors();
  EXPECT_NEAR(s->speedValue, 1000.0 / 60.0, 1e-9);
  EXPECT_EQ(s->speedCode, cv::kSpeedMetresPerSecond);
  ASSERT_TRUE(Do("Set Connection n Isogram DefaultAmbientSpeed 30 Units \"mi\" Per \"hr\""));
  EXPECT_EQ(s->speedValue, 30.0);
  EXPECT_EQ(s->speedCode, cv::kSpeedMilesPerHour);
  // "No limit" reaches the settings as none, in no unit of its own.
  ASSERT_TRUE(Do("Set Connection n Isogram MaxOffRoadDistance 2147483647 Units \"km\"")) << Errors();
  EXPECT_EQ(s->offRoadValue, cv::kNoOffRoadLimit);
}

TEST(IsogramUnits, DistanceUnitsTheServiceTakes) {
  const struct {
    int unit, taken;
    bool changed;
  } cases[] = {
      {cv::kUnitMile, cv::kUnitMile, false},         {cv::kUnitKilometer, cv::kUnitKilometer, false},
      {cv::kUnitFoot, cv::kUnitFoot, false},         {cv::kUnitYard, cv::kUnitYard, false},
      {cv::kUnitMeter, cv::kUnitMeter, false},       {cv::kUnitMillimeter, cv::kUnitMeter, true},
      {cv::kUnitCentimeter, cv::kUnitMeter, true},   {cv::kUnitInch, cv::kUnitFoot, true},
      {cv::kUnitNauticalMile, cv::kUnitMile, true},  {cv::kUnitChain, cv::kUnitYard, true},
      {cv::kUnitLink, cv::kUnitFoot, true},          {cv::kUnitSurveyFoot, cv::kUnitFoot, true},
  };
  for (const auto &c : cases) {
    std::int16_t unit = static_cast<std::int16_t>(c.unit);
    EXPECT_EQ(cv::NormalizeServiceDistanceUnit(&unit), c.changed) << c.unit;
    EXPECT_EQ(unit, c.taken) << c.unit;
  }
  for (int code = 0; code <= 6; ++code) {
    const int unit = cv::ServiceDistanceUnit(code);
    EXPECT_EQ(cv::ServiceDistanceCode(unit), code >= 1 && code <= 5 ? code : 4) << code;
  }
  EXPECT_DOUBLE_EQ(cv::ConvertTimeUnits(90, cv::kTimeMinute, cv::kTimeHour), 1.5);
  EXPECT_DOUBLE_EQ(cv::ConvertTimeUnits(2, cv::kTimeHour, cv::kTimeSecond), 7200);
}

TEST(IsogramUnits, SpeedsAsTheServiceTakesThemAndTheirOrder) {
  const struct {
    double value;
    int unit, time;
    double serviceValue;
    int code;
  } cases[] = {
      {5, cv::kUnitFoot, cv::kTimeSecond, 5, cv::kSpeedFeetPerSecond},
      {5, cv::kUnitMeter, cv::kTimeSecond, 5, cv::kSpeedMetresPerSecond},
      {50, cv::kUnitKilometer, cv::kTimeHour, 50, cv::kSpeedKmPerHour},
      {30, cv::kUnitMile, cv::kTimeHour, 30, cv::kSpeedMilesPerHour},
      {3, cv::kUnitKilometer, cv::kTimeMinute, 50, cv::kSpeedMetresPerSecond},
      {120, cv::kUnitYard, cv::kTimeMinute, 6, cv::kSpeedFeetPerSecond},
      {360, cv::kUnitCentimeter, cv::kTimeHour, 0.001, cv::kSpeedMetresPerSecond},
      {1, cv::kUnitMile, cv::kTimeMinute, 88, cv::kSpeedFeetPerSecond},
  };
  for (const auto &c : cases) {
    cv::IsogramSpeed s;
    s.SetSpeed(c.value, c.unit, c.time);
    EXPECT_NEAR(s.serviceValue, c.serviceValue, 1e-9 * c.serviceValue) << c.value << " " << c.unit;
    EXPECT_EQ(s.serviceCode, c.code) << c.value << " " << c.unit;
    EXPECT_EQ(s.userValue, c.value);
  }
  cv::IsogramSpeed limit, other;
  limit.SetSpeed(150, cv::kUnitMile, cv::kTimeHour);
  other.SetSpeed(67.056, cv::kUnitMeter, cv::kTimeSecond);  // 150 mph exactly
  EXPECT_EQ(cv::CompareSpeed(limit, other), 0);
  other.SetSpeed(67, cv::kUnitMeter, cv::kTimeSecond);
  EXPECT_EQ(cv::CompareSpeed(limit, other), 1);
  other.SetSpeed(242, cv::kUnitKilometer, cv::kTimeHour);
  EXPECT_EQ(cv::CompareSpeed(limit, other), -1);
  other.SetSpeed(std::nan(""), cv::kUnitKilometer, cv::kTimeHour);
  EXPECT_EQ(cv::CompareSpeed(limit, other), -1);
  const struct {
    int code, unit, time;
  } back[] = {{0, cv::kUnitFoot, cv::kTimeSecond}, {1, cv::kUnitKilometer, cv::kTimeHour},
              {2, cv::kUnitMile, cv::kTimeHour},   {3, cv::kUnitMeter, cv::kTimeSecond}};
  for (const auto &b : back) {
    cv::IsogramSpeed s;
    s.SetSpeedFromService(12, b.code);
    EXPECT_EQ(s.userUnit, b.unit) << b.code;
    EXPECT_EQ(s.userTimeUnit, b.time) << b.code;
  }
}

TEST_F(Isogram, ConnectionsOfOneServerAndUserShareTheServiceUntilTheLastCloses) {
  cv::IsogramServiceConnection *a = Open();
  ASSERT_NE(a, nullptr);
  Do("Dim first As Integer");
  ASSERT_TRUE(Do("first = n"));
  cv::IsogramServiceConnection *b = Open();
  cv::IsogramServiceConnection *other = Open("walker");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(a->Service(), b->Service());
  EXPECT_NE(a->Service(), other->Service());
  EXPECT_TRUE(Do("Close Connection first"));
  EXPECT_EQ(Print("IsogramInfo(n, 16)"), "50");  // n is the third; the second still holds its service
  EXPECT_NE(b->Service(), nullptr);
  EXPECT_EQ(cv::ServiceConnectionCount(), 2);
}

TEST_F(Isogram, AnEmptyAddressOpensNothing) {
  ASSERT_TRUE(Do("Dim n As Integer"));
  EXPECT_FALSE(Do("Open Connection Service Isogram URL \"\" Into n"));
  EXPECT_TRUE(Posted(787)) << Errors();
  EXPECT_FALSE(Do("Open Connection Service Isogram URL \"ftp://127.0.0.1/\" Into n"));
  EXPECT_TRUE(Posted(781)) << Errors();
  EXPECT_EQ(Print("n"), "0");
  EXPECT_EQ(cv::ServiceConnectionCount(), 0);
}

// A server nobody answers at (port 1 of this machine) gives no connection, and says why.
TEST_F(Isogram, AServerOutOfReachOpensNothing) {
  ASSERT_TRUE(Do("Dim n As Integer"));
  EXPECT_FALSE(Do("Open Connection Service Isogram URL \"http://127.0.0.1:1/ors\" Into n"));
  EXPECT_TRUE(Posted(781)) << Errors();
  ASSERT_TRUE(Posted(1805)) << Errors();
  for (const auto &e : cvtest::PostedErrors())
    if (e.id == 1805) { EXPECT_EQ(e.arg1, "http://127.0.0.1:1/ors/v2/health") << e.arg1; }
  EXPECT_EQ(Print("n"), "0");
  EXPECT_EQ(cv::ServiceConnectionCount(), 0);
}

}  // namespace isogram_connection_test
}  // namespace
