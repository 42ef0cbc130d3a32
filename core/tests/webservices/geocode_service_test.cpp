// Geocoding through the library against the test geocoder: connections and their numbers,
// the Geocode statement's batches and results, USA postal codes, first candidates and
// Mark Multiple, the errors of the exchange, time-outs, and passwords kept out of sight.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "tables/edits/edit_store.h"
#include "tables/open_tables.h"
#include "webservices/geocode_connection.h"
#include "language/interpreter/interpreter.h"
#include "foundation/res_string.h"
#include "webservices/service_connections.h"
#include "language/interpreter/statement_source.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "webservices/web_service_library.h"
#include "web_service_support.h"
#include "webservices/geocode_request.h"

namespace {
namespace geocode_service_test {

using cvtest::GeocoderTest;

// Fixture for the tests that keep one connection in the variable c and, where they need rows, a
// table named Addr. Connect and MakeTable use ASSERT macros, and a failed ASSERT leaves just the
// helper it stands in: the test is marked failed, but its body goes on after the call.
class Geocoding : public GeocoderTest {
 protected:
  // Opens a connection into the variable c (Dim'd here).
  void Connect(const std::string &more = "") {
    const std::string url = Url();
    ASSERT_FALSE(url.empty());
    // The variable must exist before the Open statement can store a connection number in it. The
    // text in more is added after the Into clause, so it can carry a further clause such as
    // Interactive Off.
    Do("Dim c As Integer");
    ASSERT_TRUE(Do("Open Connection Service Geocode URL \"" + url + "\" Into c " + more)) << Errors();
  }
  // A table Addr of `rows` places (the first rows of the fixture's places) with result columns.
  void MakeTable(int rows, const std::string &country = "NoWhere") {
    const std::string dir = dir_;
    ASSERT_TRUE(Do("Create Table Addr (place Char(40), country Char(20), zip Integer, lat Float, lon Float, "
                   "code Char(4), cname Char(60)) File \"" + dir + "/addr.tab\"")) << Errors();
    // The map is what lets the table hold objects. Without it a statement with Output Point is
    // refused with 1700, as the test of the table Plain shows.
    ASSERT_TRUE(Do("Create Map For Addr CoordSys Earth Projection 1, 104")) << Errors();
    const auto places = cvtest::FixturePlaces();
    // Row i + 1 of Addr holds places[i]. The index is not range-checked, so rows must not exceed
    // the number of fixture places.
    for (int i = 0; i < rows; ++i)
      ASSERT_TRUE(Do("Insert Into Addr (place, country) Values (\"" + places[static_cast<std::size_t>(i)].name + "\", \"" +
                     country + "\")")) << Errors();
  }
  // Rows count from 1. The Fetch makes the row current and the Print reads from the current row,
  // so an expression on Addr printed after Cell, such as one on Addr.obj, still refers to this
  // same row.
  std::string Cell(int row, const std::string &column) {
    Do("Fetch Rec " + std::to_string(row) + " From Addr");
    return Print("Addr." + column);
  }
  // An empty or non-numeric cell gives 0 here, not an error.
  double Number(int row, const std::string &column) { return std::strtod(Cell(row, column).c_str(), nullptr); }
};

TEST_F(Geocoding, ConnectionNumbersCountUpAndAreNeverReused) {
  Connect();
  const long first = std::strtol(Print("c").c_str(), nullptr, 10);
  ASSERT_TRUE(Do("Dim d As Integer"));
  ASSERT_TRUE(Do("Open Connection Service Geocode URL \"" + Url() + "\" Into d"));
  const long second = std::strtol(Print("d").c_str(), nullptr, 10);
  ASSERT_TRUE(Do("Close Connection c"));
  // The variable c is used again, but its connection is a new one. If the first two numbers were 5
  // and 6, this one must be 7, although 5 has become free.
  ASSERT_TRUE(Do("Open Connection Service Geocode URL \"" + Url() + "\" Into c"));
  const long third = std::strtol(Print("c").c_str(), nullptr, 10);
  // Zero is what an Integer variable holds when no connection was opened into it, so a real number
  // has to be above it.
  EXPECT_GT(first, 0);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, second + 1);  // the closed number is not given again
  // A number is a count, nothing a program could take for our memory.
  EXPECT_LT(third, 1 << 20);
}

TEST_F(Geocoding, ClosingTwiceFailsWith780) {
  Connect();
  // Taken before the close, so that it can be compared with the number named in the second
  // argument of the 780 message.
  const std::string number = Print("c");
  EXPECT_TRUE(Do("Close Connection c"));
  EXPECT_FALSE(Do("Close Connection c"));
  ASSERT_TRUE(Posted(780)) << Errors();
  EXPECT_EQ(cvtest::PostedErrors().front().arg2, number);
  // A closed number is refused by the other connection statements with the same message, not just
  // by a second Close.
  EXPECT_FALSE(Do("Set Connection c Geocode MixedCase Off"));
  EXPECT_TRUE(Posted(780));
}

TEST_F(Geocoding, ConnectionsOfOneServerShareTheGeocoderUntilTheLastCloses) {
  Connect();
  ASSERT_TRUE(Do("Dim d As Integer"));
  ASSERT_TRUE(Do("Open Connection Service Geocode URL \"" + Url() + "\" Into d"));
  // Both connections are looked up and compared while they are open. Neither pointer is used after
  // the Close below.
  auto *a = cv::GetGeocodeConnection(std::atoi(Print("c").c_str()));
  auto *b = cv::GetGeocodeConnection(std::atoi(Print("d").c_str()));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Geocoder(), b->Geocoder());
  ASSERT_TRUE(Do("Close Connection c"));
  // The second one still geocodes through it.
  ASSERT_TRUE(Do("Dim o As Object"));
  EXPECT_TRUE(Do("Geocode d Input Country = \"x\", PlaceName = \"Canada\" Output Into Variable o Point")) << Errors();
  EXPECT_EQ(Print("ObjectInfo(o, 1)"), "5");
  // GeocodeInfo 19 is the count of rows geocoded and 20 the count not geocoded, both for the
  // connection named. Here that is one match and no miss on d.
  EXPECT_EQ(Print("GeocodeInfo(d, 19)") + " " + Print("GeocodeInfo(d, 20)"), "1 0");
}

// A point the result variable cannot hold fails the statement with the conversion's error;
// it is no interruption of the run (GeocodeInfo 21 and the command's summary say so).
TEST_F(Geocoding, AResultTheVariableCannotHoldIsReportedNotTakenForAnInterruption) {
  Connect();
  // Canada is a place the test geocoder finds, so the exchange itself succeeds. The failure comes
  // when the point has to go into a Date variable.
  ASSERT_TRUE(Do("Dim n As Date"));
  EXPECT_FALSE(Do("Geocode c Input Country = \"x\", PlaceName = \"Canada\" Output Into Variable n Point"));
  EXPECT_TRUE(Posted(854)) << Errors();
  EXPECT_EQ(Print("GeocodeInfo(c, 21)"), "F");
}

TEST_F(Geocoding, SettingsAndCountsReadBackThroughGeocodeInfo) {
  Connect();
  // A new connection starts with a batch size of 20. The tests that set no size of their own rely
  // on this.
  EXPECT_EQ(Print("GeocodeInfo(c, 10)"), "20");
  EXPECT_FALSE(Do("Set Connection c Geocode Batch Size 0"));
  EXPECT_TRUE(Posted(791));
  // The refused size 0 must leave the old value standing.
  EXPECT_EQ(Print("GeocodeInfo(c, 10)"), "20");
  // Several settings in one statement. In the Match list the order counts: All Off comes first and
  // StreetName On is then the one exception, so code 1 reads T and code 2 reads F below.
  ASSERT_TRUE(Do("Set Connection c Geocode Batch Size 7 PassThrough \"accept-language\" \"en\" "
                 "Match All Off, StreetName On Dictionary Prefer User ResultCode MarkMultiple"))
      << Errors();
  // Code 100 counts the PassThrough strings, not the pairs: one name with its value gives 2. The
  // strings are then read one by one from 101, so 101 is the name and 102 the value.
  const struct {
    int code;
    const char *shown;
  } cases[] = {{10, "7"}, {100, "2"}, {101, "accept-language"}, {102, "en"}, {1, "T"}, {2, "F"}, {9, "5"}, {18, "T"}};
  for (const auto &k : cases) EXPECT_EQ(Print("GeocodeInfo(c, " + std::to_string(k.code) + ")"), k.shown) << k.code;
  // With two strings stored, 103 is one past the last. Such a code gives an empty text and posts
  // 786.
  for (int code : {8, 103}) {
    EXPECT_EQ(Print("GeocodeInfo(c, " + std::to_string(code) + ")"), "");
    EXPECT_TRUE(Posted(786)) << code;
  }
  // The limit depends on the unit: 51 miles, about 82 km, is refused here, while 80 km, about 49.7
  // miles, is accepted at the end of the test. Comparing the bare numbers would get both wrong.
  EXPECT_FALSE(Do("Set Connection c Geocode Offset Center 51 Units \"mi\""));
  EXPECT_TRUE(Posted(796));
  // A statement with a failing setting changes none of the others.
  EXPECT_FALSE(Do("Set Connection c Geocode MixedCase Off ResultCode MarkMultiple Off Batch Size 501"));
  EXPECT_TRUE(Posted(791));
  // 17 reads MixedCase and 18 reads MarkMultiple. Both were to be switched off ahead of the bad
  // batch size, yet they still read T and the size is still 7, so settings may not be applied one
  // at a time while the statement is being checked.
  EXPECT_EQ(Print("GeocodeInfo(c, 17)") + Print("GeocodeInfo(c, 18)") + Print("GeocodeInfo(c, 10)"), "TT7");
  EXPECT_TRUE(Do("Set Connection c Geocode Offset Center 80 Units \"km\"")) << Errors();
}

// With the default batch size of 20, the 45 rows go out as 20, 20 and 5, which makes the three
// batches named in the summary.
TEST_F(Geocoding, FortyFiveRowsGoInThreeBatchesAndTakeTheServersAnswers) {
  Connect("Interactive Off");
  MakeTable(45);
  // The two lists read in opposite directions. In Input the service's field stands on the left and
  // the table's column on the right; in Output the column to be written is on the left and the
  // service's result on the right.
  ASSERT_TRUE(Do("Geocode c Input Table Addr Country = country, PlaceName = place "
                 "Output Point, lat = Latitude, lon = Longitude, code = ResultCode, cname = Country "
                 "Interactive Off First"))
      << Errors();
  const auto lines = Lines();
  // This has to stop the test when nothing was printed, because back() on an empty list is
  // undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Geocoded 45 rows, 0 not geocoded (batches sent: 3"), std::string::npos) << lines.back();
  EXPECT_EQ(Print("GeocodeInfo(c, 19)"), "45");
  EXPECT_EQ(Print("GeocodeInfo(c, 20)"), "0");
  const auto places = cvtest::FixturePlaces();
  // The rows on both sides of each batch border, 20 and 21, 40 and 41, along with the first and
  // last. An answer put back with a wrong offset would show there.
  for (int row : {1, 2, 20, 21, 40, 41, 45}) {
    const auto &p = places[static_cast<std::size_t>(row - 1)];
    EXPECT_NEAR(Number(row, "lat"), p.lat, 1e-6) << p.name;
    EXPECT_NEAR(Number(row, "lon"), p.lon, 1e-6) << p.name;
    // Cell makes this row current, which the two centroid checks below depend on: Addr.obj has no
    // row number of its own.
    EXPECT_EQ(Cell(row, "cname"), p.name);
    EXPECT_EQ(Cell(row, "code"), "S6");
    // The point stands where the service put it.
    EXPECT_NEAR(std::strtod(Print("CentroidX(Addr.obj)").c_str(), nullptr), p.lon, 1e-5) << p.name;
    EXPECT_NEAR(std::strtod(Print("CentroidY(Addr.obj)").c_str(), nullptr), p.lat, 1e-5) << p.name;
  }
  // The rows written are the selection.
  EXPECT_EQ(Print("SelectionInfo(3)"), "45");
}

TEST_F(Geocoding, BatchSizeFollowsTheConnection) {
  Connect();
  MakeTable(10);
  // Ten rows in batches of 4 go as 4, 4 and 2. With the default of 20 there would be a single
  // batch, so a count of 3 shows that the setting was used.
  ASSERT_TRUE(Do("Set Connection c Geocode Batch Size 4"));
  ASSERT_TRUE(Do("Geocode c Input Table Addr Country = country, PlaceName = place Output Point "
                 "Interactive Off First")) << Errors();
  EXPECT_NE(Lines().back().find("(batches sent: 3"), std::string::npos) << Lines().back();
}

TEST_F(Geocoding, FirstCandidateAndMarkMultiple) {
  // "Niger" is also part of "Nigeria": the answer is not clean.
  const struct {
    const char *interactive;
    const char *markMultiple;
    const char *code;
  } cases[] = {{"Interactive Off First", "Off", "S6"},
               {"Interactive Off First", "On", "M6"},
               {"Interactive Off None", "On", "N"},
               {"", "On", "N"}};
  // The same ambiguous answer gives four outcomes. Taking the first candidate gives S6, or M6 when
  // MarkMultiple is on: the letter changes and the digit stays. With None no candidate is taken
  // and the code is N, and leaving the Interactive clause out gives the same result as None.
  for (const auto &k : cases) {
    // Every case creates the table Addr again, so the fixture is set up and torn down around each
    // one.
    SetUp();
    Connect();
    ASSERT_TRUE(Do("Create Table Addr (place Char(40), code Char(4)) File \"" + dir_ + "/addr.tab\""));
    ASSERT_TRUE(Do("Create Map For Addr CoordSys Earth Projection 1, 104"));
    ASSERT_TRUE(Do("Insert Into Addr (place) Values (\"Niger\")"));
    ASSERT_TRUE(Do(std::string("Set Connection c Geocode ResultCode MarkMultiple ") + k.markMultiple));
    ASSERT_TRUE(Do(std::string("Geocode c Input Table Addr Country = \"x\", PlaceName = place Output Point, "
                               "code = ResultCode ") + k.interactive)) << Errors();
    EXPECT_EQ(Cell(1, "code"), k.code) << k.interactive << " " << k.markMultiple;
    TearDown();
  }
}

TEST_F(Geocoding, UsaPostalCodesAreZeroPadded) {
  // The test geocoder knows the postal codes 00501 and 000123456 only.
  const struct {
    const char *country;
    int zip;
    const char *city;  // what the service found, "" for nothing
  } cases[] = {{"USA", 501, "Holtsville"},  {"usa", 501, "Holtsville"}, {"USA", 123456, "Pinebluff"},
               {"CAN", 501, ""},            {"USA", 12345678, ""}};
  Connect();
  // The zip column is an Integer, so leading zeros cannot be stored in it. They have to be put
  // back when the request is built.
  ASSERT_TRUE(Do("Create Table Addr (country Char(20), zip Integer, city Char(40), code Char(4)) File \"" + dir_ +
                 "/addr.tab\""));
  ASSERT_TRUE(Do("Create Map For Addr CoordSys Earth Projection 1, 104"));
  // The numbers become text by padding: 501 is sent as 00501, and 123456, too long for five
  // digits, as 000123456. The rule goes by the country, in either letter case, so 501 with CAN
  // stays unpadded and finds nothing. 12345678 matches neither known code, padded or not.
  for (const auto &k : cases)
    ASSERT_TRUE(Do(std::string("Insert Into Addr (country, zip) Values (\"") + k.country + "\", " + std::to_string(k.zip) + ")"));
  ASSERT_TRUE(Do("Geocode c Input Table Addr Country = country, PostalCode = zip Output Point, city = Municipality, "
                 "code = ResultCode Interactive Off First")) << Errors();
  int row = 0;
  for (const auto &k : cases) {
    // Raised before use, since rows count from 1 while the cases are walked in the order they were
    // inserted.
    ++row;
    EXPECT_EQ(Cell(row, "city"), k.city) << k.country << " " << k.zip;
    // An empty city marks a case that must not match. A match on the postal code alone gives S1,
    // where a match on the place name gives S6.
    EXPECT_EQ(Cell(row, "code"), k.city[0] ? "S1" : "N") << k.country << " " << k.zip;
  }
}

TEST_F(Geocoding, ResultsIntoAnOutputTableAddRowsForMatchesOnly) {
  Connect();
  // The input table gets no map here. The points go into Found, so that is the table which must be
  // able to hold objects.
  ASSERT_TRUE(Do("Create Table Addr (place Char(40)) File \"" + dir_ + "/addr.tab\""));
  ASSERT_TRUE(Do("Create Table Found (place Char(40), lat Float) File \"" + dir_ + "/found.tab\""));
  ASSERT_TRUE(Do("Create Map For Found CoordSys Earth Projection 1, 104"));
  for (const char *p : {"Canada", "Atlantis", "Chile"}) ASSERT_TRUE(Do(std::string("Insert Into Addr (place) Values (\"") + p + "\")"));
  // Key copies a value that identifies the input row into the new row. Without it a row of Found
  // could not be traced back to Addr.
  ASSERT_TRUE(Do("Geocode c Input Table Addr Country = \"x\", PlaceName = place Output Into Table Found "
                 "Key place = place Point, lat = Latitude Interactive Off First")) << Errors();
  // Canada and Chile match and Atlantis does not, so three input rows give two new ones. The miss
  // is counted but adds no empty row.
  EXPECT_EQ(Print("TableInfo(Found, 8)"), "2");
  EXPECT_EQ(Print("GeocodeInfo(c, 19)") + " " + Print("GeocodeInfo(c, 20)"), "2 1");
  // Rows are added in input order, so the last one belongs to Chile, the last place that matched.
  Do("Fetch Last From Found");
  EXPECT_EQ(Print("Found.place"), "Chile");
}

// Each failure of the exchange reaches the user as its own message with its detail.
TEST_F(Geocoding, ExchangeFailuresArePostedWithTheirTexts) {
  const struct {
    const char *place;
    unsigned id;
    const char *inText;
  } cases[] = {{"servererror", 1807, "500"}, {"brokenjson", 1808, "JSON"}};
  for (const auto &k : cases) {
    SetUp();
    Connect();
    ASSERT_TRUE(Do("Create Table Addr (place Char(40), code Char(4)) File \"" + dir_ + "/addr.tab\""));
    ASSERT_TRUE(Do("Create Map For Addr CoordSys Earth Projection 1, 104"));
    // The failing place stands between two good ones. With the default batch size all three rows
    // travel in one request.
    for (const char *p : {"Canada", k.place, "Chile"}) ASSERT_TRUE(Do(std::string("Insert Into Addr (place) Values (\"") + p + "\")"));
    EXPECT_FALSE(Do("Geocode c Input Table Addr Country = \"x\", PlaceName = place Output Point, code = ResultCode "
                    "Interactive Off First"));
    // 788 reports the failed statement. The cause is a message of its own, 1807 for the server's
    // error status or 1808 for an answer that cannot be parsed, and the loop below looks for it
    // wherever it stands in the list.
    ASSERT_TRUE(Posted(788)) << Errors();
    bool found = false;
    for (const auto &e : cvtest::PostedErrors()) {
      if (e.id != k.id) continue;
      found = true;
      // Builds the text as it is shown, with the message's arguments filled into the resource
      // string. The check then covers the wording together with the detail, not just the number.
      const std::string text = cv::ExpandWebServiceMessage(cv::LoadResString(e.id), e.arg1.c_str(), e.arg2.c_str());
      EXPECT_NE(text.find(k.inText), std::string::npos) << text;
    }
    EXPECT_TRUE(found) << k.place << ": " << Errors();
    // The statement failed: none of its rows is written, the answered ones included.
    for (int row : {1, 2, 3}) EXPECT_EQ(Cell(row, "code"), "") << k.place << " " << row;
    // Row 3 is current after the loop above, so this looks at the object of Chile, which must have
    // none.
    EXPECT_EQ(Print("Str$(Addr.obj)"), "");
    TearDown();
  }
}

// A later batch that times out fails the statement, and the rows of the batches answered
// before it are not written either: the table is as it was, nothing waits to be saved.
TEST_F(Geocoding, ARunThatTimesOutPartWayWritesNothing) {
  Connect();
  // With one row to a batch, Canada and Chile are answered in requests of their own before the
  // third one times out. In a single batch there would be no earlier answers to lose.
  ASSERT_TRUE(Do("Set Connection c Geocode Batch Size 1")) << Errors();
  // Set after the connection was opened: changed time-outs also hold for connections that are
  // already open.
  SetGeocodeTimeouts(2, 1, 1);
  ASSERT_TRUE(Do("Create Table Addr (place Char(40), code Char(4)) File \"" + dir_ + "/addr.tab\""));
  ASSERT_TRUE(Do("Create Map For Addr CoordSys Earth Projection 1, 104"));
  for (const char *p : {"Canada", "Chile", "slowanswer"})
    ASSERT_TRUE(Do(std::string("Insert Into Addr (place) Values (\"") + p + "\")"));
  // Saves the inserted rows, so that the table has no pending edits before the run. Otherwise the
  // inserts themselves would be counted in the edit store below.
  ASSERT_TRUE(Do("Commit Table Addr"));
  EXPECT_FALSE(Do("Geocode c Input Table Addr Country = \"x\", PlaceName = place Output Point, code = ResultCode "
                  "Interactive Off First"));
  EXPECT_TRUE(Posted(1806)) << Errors();
  for (int row : {1, 2, 3}) EXPECT_EQ(Cell(row, "code"), "") << row;
  ASSERT_TRUE(Do("Select * From Addr Where Str$(obj) = \"Point\" Into pts NoSelect"));
  EXPECT_EQ(Print("TableInfo(pts, 8)"), "0");
  cv::TableRecord *t = cv::FindTable("Addr");
  ASSERT_NE(t, nullptr);
  const cv::EditStore *store = cv::GetEditStore(t->members[0]);
  // Either no edit store exists or it exists without entries. Both mean that nothing waits to be
  // saved.
  EXPECT_TRUE(!store || cv::EditStoreEntryCount(store) == 0);
  // The two rows answered before the time-out are not counted as geocoded, since the statement
  // wrote nothing.
  EXPECT_EQ(Print("GeocodeInfo(c, 19)"), "0");
}

// The user's Cancel in the candidate dialog stops the run part way: the statement fails
// saying it was cancelled, and the row matched before it is not written.
TEST_F(Geocoding, ACancelledRunSaysSoAndLeavesTheTableAsItWas) {
  Connect();
  ASSERT_TRUE(Do("Create Table Addr (street Char(40), city Char(20), code Char(4)) File \"" + dir_ + "/addr.tab\""));
  ASSERT_TRUE(Do("Create Map For Addr CoordSys Earth Projection 1, 104"));
  // This address has one clear match and the next one is ambiguous. The run therefore already
  // holds a result when the chooser is called for row 2.
  ASSERT_TRUE(Do("Insert Into Addr (street, city) Values (\"1600 Pennsylvania Avenue NW\", \"Washington\")"));
  ASSERT_TRUE(Do("Insert Into Addr (street, city) Values (\"1 Main Street\", \"Springfield\")"));
  ASSERT_TRUE(Do("Commit Table Addr"));
  // The chooser is a plain function pointer, so the lambda can capture nothing and has to count in
  // a static. A static is initialised once, hence the separate reset, which keeps the count right
  // when the test is repeated in one process.
  static int asked = 0;
  asked = 0;
  cv::SetGeocodeCandidateChooser([](cv::GeocodeChoice *) {
    ++asked;
    return 0;  // Cancel
  });
  // The result is kept and checked later, so that the chooser is removed before any check can
  // fail. It is set for the whole library, and a later test would otherwise call it.
  const int ran = Do("Geocode c Input Table Addr Country = \"USA\", Street = street, Municipality = city "
                     "Output Point, code = ResultCode Interactive On Max Candidates 5");
  cv::SetGeocodeCandidateChooser(nullptr);
  EXPECT_EQ(ran, 0);
  // Asked once, for the second row. The first was matched without a question.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Posted(cv::kMsgOperationCancelled)) << Errors();
  for (int row : {1, 2}) EXPECT_EQ(Cell(row, "code"), "") << row;
  EXPECT_EQ(Print("Str$(Addr.obj)"), "");
  EXPECT_EQ(Print("GeocodeInfo(c, 19)"), "0");
}

TEST_F(Geocoding, APreferenceTimeoutCutsASlowAnswer) {
  Connect();
  SetGeocodeTimeouts(2, 1, 1);
  ASSERT_TRUE(Do("Dim o As Object"));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(Do("Geocode c Input Country = \"x\", PlaceName = \"slowanswer\" Output Into Variable o Point"));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Four seconds lies between the shortened time-out and the server's six, which leaves room for a
  // slow machine while still telling a cut wait from a full one.
  EXPECT_LT(seconds, 4.0);  // the server would answer after 6
  ASSERT_TRUE(Posted(1806)) << Errors();
  EXPECT_TRUE(Posted(788));
}

TEST_F(Geocoding, AnAnswerLongerThanAskedIsCut) {
  Connect();
  // Static because the lambda captures nothing. The start value of -1 tells a chooser that was
  // never called from one that was offered no candidates.
  static int seen = -1;
  cv::SetGeocodeCandidateChooser([](cv::GeocodeChoice *choice) {
    // The place toomany makes the server send more candidates than the statement allows. The list
    // must be cut to the 3 of Max Candidates before the chooser sees it.
    seen = choice->candidates;
    // This answer skips the row, so nothing needs to be stored, and the result of the statement is
    // left unchecked.
    return 2;
  });
  ASSERT_TRUE(Do("Dim o As Object"));
  Do("Geocode c Input Country = \"x\", PlaceName = \"toomany\" Output Into Variable o Point "
     "Interactive On Max Candidates 3");
  cv::SetGeocodeCandidateChooser(nullptr);
  EXPECT_EQ(seen, 3);
}

TEST_F(Geocoding, APasswordNeverShowsInAFailedStatementsText) {
  // Names a source and line for the statement, as if it had been read from a file. The report
  // 40233 on the failed statement is the message whose arguments could quote the password.
  cv::SetStatementSource("test input", 1);
  EXPECT_FALSE(Do("Dim c As Integer Open Connection Service Geocode URL \"ftp://nowhere\" User \"bob\" "
                  "Password \"s3cret\" Into c"));
  // Put back before the first ASSERT, so that the source does not stay set when the test ends
  // early.
  cv::SetStatementSource(nullptr, 0);
  ASSERT_TRUE(Posted(40233)) << Errors();
  for (const auto &e : cvtest::PostedErrors()) {
    EXPECT_EQ(e.arg1.find("s3cret"), std::string::npos) << e.arg1;
    EXPECT_EQ(e.arg2.find("s3cret"), std::string::npos) << e.arg2;
  }
}

TEST(GeocodeSummary, NoRateWithoutElapsedTime) {
  // Six rows in no time would divide by zero, giving inf, or nan for no rows. The summary has to
  // leave the rate out altogether.
  const std::string instant = cv::FormatGeocodeSummary(5, 1, 1, 0.0);
  EXPECT_EQ(instant.find("inf"), std::string::npos) << instant;
  EXPECT_EQ(instant.find("nan"), std::string::npos) << instant;
  EXPECT_EQ(instant.find("a second"), std::string::npos) << instant;
  // The rate counts matched and unmatched rows together: 5 and 1 make 6, and over 2.0 seconds that
  // is 3.0 rows a second.
  const std::string timed = cv::FormatGeocodeSummary(5, 1, 1, 2.0);
  EXPECT_NE(timed.find("3.0 rows a second"), std::string::npos) << timed;
}

}  // namespace geocode_service_test
}  // namespace

namespace {
namespace geocode_statement_text_test {

using cvtest::GeocoderTest;

// A text checked whole before it runs: the variable its own Dim declares names the connection.
TEST_F(GeocoderTest, OneTextOpensAndGeocodes) {
  const std::string url = Url();
  ASSERT_FALSE(url.empty());
  // When the text is checked, k is declared but holds no connection number yet. The check can go
  // by the name alone, and the number comes when the Open part has run.
  ASSERT_TRUE(Do("Dim k As Integer Dim p As Object Open Connection Service Geocode URL \"" + url +
                 "\" Into k Geocode k Input Country = \"x\", PlaceName = \"Chile\" Output Into Variable p Point"))
      << Errors();
  EXPECT_EQ(Print("ObjectInfo(p, 1)"), "5");
}

}  // namespace geocode_statement_text_test
}  // namespace

namespace {
namespace geocode_unreachable_test {

using cvtest::GeocoderTest;

TEST_F(GeocoderTest, AServerThatCannotBeReachedIsNamedWithItsError) {
  // Port 1 of this machine: nobody listens there. Opening proves the server: no connection.
  ASSERT_TRUE(Do("Dim c As Integer Dim o As Object"));
  EXPECT_FALSE(Do("Open Connection Service Geocode URL \"http://127.0.0.1:1\" Into c"));
  // Two messages are expected: 781 for the opening that failed and 1805 for the cause, with the
  // full address that was asked, including the status query that opening adds to the given URL.
  EXPECT_TRUE(Posted(781)) << Errors();
  ASSERT_TRUE(Posted(1805)) << Errors();
  for (const auto &e : cvtest::PostedErrors())
    if (e.id == 1805) { EXPECT_EQ(e.arg1, "http://127.0.0.1:1/status?format=json") << e.arg1; }
  // A failed opening leaves the variable at 0, and the Geocode below is refused with 780 just as
  // it is for a closed connection.
  EXPECT_EQ(Print("c"), "0");
  EXPECT_FALSE(Do("Geocode c Input Country = \"x\", PlaceName = \"Chile\" Output Into Variable o Point"));
  EXPECT_TRUE(Posted(780)) << Errors();
}

TEST_F(GeocoderTest, DefaultSettingsAreKeptUntilReleased) {
  void *settings = cv::GetDefaultGeocodeSettings();
  ASSERT_NE(settings, nullptr);
  // Repeated calls give the same block until it is released, so callers share it and must not keep
  // the pointer beyond the release.
  EXPECT_EQ(cv::GetDefaultGeocodeSettings(), settings);
  cv::ReleaseDefaultGeocodeSettings();
  // Compared with nullptr and not with the old pointer: memory that was freed may be handed out
  // again at the same address.
  EXPECT_NE(cv::GetDefaultGeocodeSettings(), nullptr);  // made again; the exit releases it
}

}  // namespace geocode_unreachable_test
}  // namespace

namespace {
namespace geocode_statement_errors_test {

using cvtest::GeocoderTest;

// Each statement fails with its message before anything is opened, changed or sent.
TEST_F(GeocoderTest, StatementsRefuseTheirFaultsByMessage) {
  const std::string url = Url();
  ASSERT_FALSE(url.empty());
  ASSERT_TRUE(Do("Dim c As Integer Dim o As Object Dim n As Integer"));
  ASSERT_TRUE(Do("Open Connection Service Geocode URL \"" + url + "\" Into c"));
  ASSERT_TRUE(Do("Create Table Addr (place Char(40), zip Integer, lat Float, code Char(4)) File \"" + dir_ + "/addr.tab\""));
  ASSERT_TRUE(Do("Create Map For Addr CoordSys Earth Projection 1, 104"));
  ASSERT_TRUE(Do("Insert Into Addr (place, zip) Values (\"Chile\", 7)"));
  // The statement up to its URL, without the Into clause. Used alone it is the case for 777; the
  // other cases append the part that is at fault.
  const std::string open = "Open Connection Service Geocode URL \"" + url + "\"";
  // A message can stand for more than one fault. 779 covers a clause given twice in Open and in
  // Set, 769 an unknown name in Match and in Input, and 780 both a number that is not open, such
  // as 999, and a geocoding connection used in an Isogram setting.
  const struct {
    std::string statement;
    // Column types are checked before anything is sent: a numeric zip as PlaceName gives 1016,
    // text into the Float lat gives 1018, and a number into the Char code gives 1020.
    unsigned id;
  } cases[] = {
      {open + " Into n Service Geocode URL \"x\"", 779},
      {open + " Into n Into n", 779},
      {"Open Connection Service Pinloft URL \"x\" Into n", 775},
      {"Open Connection Service Geocode Pinloft URL \"x\" User \"u\" Into n", 776},
      {open, 777},
      {"Open Connection Into n", 778},
      {"Set Connection c Geocode", 784},
      {"Set Connection c Geocode Dictionary Prefer All", 785},
      {"Set Connection c Geocode Offset Center 5", 783},
      {"Set Connection c Geocode Match Nothing", 769},
      {"Set Connection c Geocode MixedCase On MixedCase Off", 779},
      {"Set Connection c Isogram Banding On", 780},
      {"Geocode c Input Table Addr Country = \"x\" Output Point", 771},
      {"Geocode c Input Table Addr PlaceName = place Output Point", 770},
      {"Geocode c Input Table Addr Country = \"x\", Nowhere = place Output Point", 769},
      {"Geocode c Input Table Addr Country = \"x\" PlaceName = place Output Point", 615},
      {"Geocode c Input Table Addr Country = \"x\", PlaceName = zip Output Point", 1016},
      {"Geocode c Input Table Addr Country = \"x\", PlaceName = place Output Point, lat = Street", 1018},
      {"Geocode c Input Table Addr Country = \"x\", PlaceName = place Output Point, code = Latitude", 1020},
      {"Geocode c Input Table Addr Country = \"x\", PlaceName = place Output Point, none = Latitude", 319},
      {"Geocode c Input Table Addr Country = \"x\", PlaceName = place Output Point Interactive On Max Candidates 0", 773},
      {"Geocode c Input Country = \"x\", PlaceName = \"Chile\" Output Into Variable o Point Off", 1014},
      {"Geocode 999 Input Country = \"x\", PlaceName = \"Chile\" Output Into Variable o Point", 780},
      {"Geocode c Input Table Nope Country = \"x\", PlaceName = \"Chile\" Output Point", 311},
  };
  for (const auto &k : cases) {
    EXPECT_FALSE(Do(k.statement)) << k.statement;
    EXPECT_TRUE(Posted(k.id)) << k.statement << ": " << Errors();
  }
  // Nothing was written by the refused statements, and no connection was opened.
  EXPECT_EQ(Print("Addr.code"), "");
  // The one connection is c from the start of the test. Any refused Open that had left a
  // connection behind would raise the count.
  EXPECT_EQ(cv::ServiceConnectionCount(), 1);
}

TEST_F(GeocoderTest, ATableWithoutObjectsTakesColumnsButNoPoints) {
  const std::string url = Url();
  ASSERT_FALSE(url.empty());
  ASSERT_TRUE(Do("Dim c As Integer"));
  ASSERT_TRUE(Do("Open Connection Service Geocode URL \"" + url + "\" Into c"));
  ASSERT_TRUE(Do("Create Table Plain (place Char(40), lat Float) File \"" + dir_ + "/plain.tab\""));
  ASSERT_TRUE(Do("Insert Into Plain (place) Values (\"Chile\")"));
  // The whole statement is refused because of the point, although its column part could be
  // written. The same request without Point succeeds below.
  EXPECT_FALSE(Do("Geocode c Input Table Plain Country = \"x\", PlaceName = place Output Point, lat = Latitude "
                  "Interactive Off First"));
  EXPECT_TRUE(Posted(1700)) << Errors();
  ASSERT_TRUE(Do("Geocode c Input Table Plain Country = \"x\", PlaceName = place Output lat = Latitude "
                 "Interactive Off First")) << Errors();
  Do("Fetch First From Plain");
  EXPECT_NEAR(std::strtod(Print("Plain.lat").c_str(), nullptr), -54.016585, 1e-5);
}

// Point Off writes the result columns into the input table's rows and leaves their
// objects as they were, with or without a map.
TEST_F(GeocoderTest, PointOffWritesColumnsIntoTheInputRowsOnly) {
  const std::string url = Url();
  ASSERT_FALSE(url.empty());
  ASSERT_TRUE(Do("Dim c As Integer"));
  ASSERT_TRUE(Do("Open Connection Service Geocode URL \"" + url + "\" Into c"));
  struct Case {
    const char *table;
    bool mapped;
    // The two spellings differ in the comma after Point Off, and both have to be accepted.
    const char *output;
  };
  const Case cases[] = {
      {"PlainIn", false, "Output Point Off lat = Latitude, code = ResultCode"},
      {"MappedIn", true, "Output Point Off, lat = Latitude, code = ResultCode"},
  };
  for (const Case &k : cases) {
    const std::string t = k.table;
    ASSERT_TRUE(Do("Create Table " + t + " (place Char(40), lat Float, code Char(10)) File \"" + dir_ + "/" + t +
                   ".tab\""));
    if (k.mapped) {
      ASSERT_TRUE(Do("Create Map For " + t + " CoordSys Earth Projection 1, 104"));
    }
    ASSERT_TRUE(Do("Insert Into " + t + " (place) Values (\"Chile\")"));
    if (k.mapped) {
      // Gives the row an object at a place that is not Chile's. If the statement moved or replaced
      // it, the centroid check below would no longer read 1.
      ASSERT_TRUE(Do("Update " + t + " Set obj = CreatePoint(1, 2)"));
    }
    ASSERT_TRUE(Do("Geocode c Input Table " + t + " Country = \"x\", PlaceName = place " + k.output +
                   " Interactive Off First"))
        << t << ": " << Errors();
    Do("Fetch First From " + t);
    EXPECT_NEAR(std::strtod(Print(t + ".lat").c_str(), nullptr), -54.016585, 1e-5) << t;
    // Just the letter is compared, which tells a single match, S, from a multiple one, M, or none,
    // N.
    EXPECT_EQ(Print("Left$(" + t + ".code, 1)"), "S") << t;
    if (k.mapped) {
      EXPECT_EQ(Print("CentroidX(" + t + ".obj)"), "1") << t;
    }
  }
}

TEST_F(GeocoderTest, ADeletedRowIsNeitherSentNorCounted) {
  const std::string url = Url();
  ASSERT_FALSE(url.empty());
  ASSERT_TRUE(Do("Dim c As Integer"));
  ASSERT_TRUE(Do("Open Connection Service Geocode URL \"" + url + "\" Into c"));
  ASSERT_TRUE(Do("Create Table Addr (place Char(40), code Char(4)) File \"" + dir_ + "/addr.tab\""));
  ASSERT_TRUE(Do("Create Map For Addr CoordSys Earth Projection 1, 104"));
  for (const char *p : {"Chile", "Atlantis", "Peru"}) ASSERT_TRUE(Do(std::string("Insert Into Addr (place) Values (\"") + p + "\")"));
  // The deletion is not committed, so it is still a pending edit when the rows are read for the
  // request.
  ASSERT_TRUE(Do("Delete From Addr Where RowID = 1")) << Errors();
  ASSERT_TRUE(Do("Geocode c Input Table Addr Country = \"x\", PlaceName = place Output Point, code = ResultCode "
                 "Interactive Off First")) << Errors();
  // Atlantis fails and Peru is found. If the deleted Chile had been sent too, the counts would
  // read 2 1.
  EXPECT_EQ(Print("GeocodeInfo(c, 19)") + " " + Print("GeocodeInfo(c, 20)"), "1 1");
}

}  // namespace geocode_statement_errors_test
}  // namespace

namespace {
namespace geocode_login_test {

using cvtest::GeocoderTest;

int g_asked = 0;
// Stands in for the login dialog: it fills the caller's buffers within their sizes, snprintf
// ending the text with a null, and returns 1 to say that a login was given. The counter shows how
// often the library asked.
int AnswerLogin(const char *, char *user, int userSize, char *password, int passwordSize) {
  ++g_asked;
  std::snprintf(user, static_cast<std::size_t>(userSize), "bob");
  std::snprintf(password, static_cast<std::size_t>(passwordSize), "s3cret");
  return 1;
}

// The test geocoder wants user bob, password s3cret below /private/.
TEST_F(GeocoderTest, ALoginReachesTheServerAndOnlyAnInteractiveConnectionAsksForOne) {
  const std::string url = Url();
  ASSERT_FALSE(url.empty());
  g_asked = 0;
  const cv::WebServiceLoginHook previous = cv::SetWebServiceLoginHook(AnswerLogin);
  // Shared end of the Geocode statements. It begins with a space because it is joined directly to
  // the variable's name.
  const std::string geocode = " Input Country = \"x\", PlaceName = \"Chile\" Output Into Variable o Point";
  ASSERT_TRUE(Do("Dim a As Integer Dim b As Integer Dim i As Integer Dim o As Object"));
  ASSERT_TRUE(Do("Open Connection Service Geocode URL \"" + url + "/private\" User \"bob\" Password \"s3cret\" Into a"));
  EXPECT_TRUE(Do("Geocode a" + geocode)) << Errors();
  // Without a login, a connection that may not ask is refused at its opening, with the
  // server's refusal.
  EXPECT_FALSE(Do("Open Connection Service Geocode URL \"" + url + "/private\" Into b Interactive Off"));
  EXPECT_TRUE(Posted(781)) << Errors();
  EXPECT_TRUE(Posted(1807)) << Errors();
  for (const auto &e : cvtest::PostedErrors()) EXPECT_EQ(e.arg1.find("s3cret"), std::string::npos) << e.arg1;
  // Neither the connection with its login in the statement nor the one with Interactive Off may
  // call the hook.
  EXPECT_EQ(g_asked, 0);
  // An interactive one asks once, then keeps the login for its later requests.
  ASSERT_TRUE(Do("Open Connection Service Geocode Ravelin URL \"" + url + "/private/\" Into i Interactive On"));
  EXPECT_TRUE(Do("Geocode i" + geocode)) << Errors();
  EXPECT_TRUE(Do("Geocode i" + geocode)) << Errors();
  // One question covers the opening and both Geocode statements. Asking again for a later request
  // would raise the count.
  EXPECT_EQ(g_asked, 1);
  cv::SetWebServiceLoginHook(previous);
}

}  // namespace geocode_login_test
}  // namespace

namespace {
namespace geocode_interactive_test {

using cvtest::GeocoderTest;

int g_outcome = 0;
int g_offered = 0;
// Picks a candidate in every case, also when the outcome says not to use one, so the cases show
// that chosen counts only with outcome 1.
int Choose(cv::GeocodeChoice *choice) {
  ++g_offered;
  choice->chosen = 1;
  return g_outcome;
}

// Niger and Guinea have more than one place in their answers; Chile has one.
TEST_F(GeocoderTest, TheCandidateChooserDecidesAmbiguousRows) {
  const std::string url = Url();
  ASSERT_FALSE(url.empty());
  const struct {
    // What the chooser's answer does: 1 takes the chosen candidate, 2 skips this row and asks
    // again for the next ambiguous one, 3 stops asking for the rest of the run, and 0 cancels the
    // statement, so that even Chile stays empty.
    int outcome;
    bool ran;
    // Chile is never offered, having a single match. Niger and Guinea give 2 questions at most,
    // and outcomes 3 and 0 end the questions after the first.
    int offered;
    const char *names;  // the Country result of the three rows
  } cases[] = {{1, true, 2, "Nigeria|Papua New Guinea|Chile"},
               {2, true, 2, "||Chile"},
               {3, true, 1, "||Chile"},  // the rest by the automatic rule: no first candidate
               {0, false, 1, "||"}};
  const cv::GeocodeCandidateChooser chooser = Choose;
  for (const auto &k : cases) {
    SetUp();
    g_outcome = k.outcome;
    g_offered = 0;
    cv::SetGeocodeCandidateChooser(chooser);
    Do("Dim c As Integer");  // declared by the first case already
    ASSERT_TRUE(Do("Open Connection Service Geocode URL \"" + url + "\" Into c"));
    ASSERT_TRUE(Do("Create Table Addr (place Char(40), cname Char(40)) File \"" + dir_ + "/addr.tab\""));
    ASSERT_TRUE(Do("Create Map For Addr CoordSys Earth Projection 1, 104"));
    for (const char *p : {"Niger", "Guinea", "Chile"})
      ASSERT_TRUE(Do(std::string("Insert Into Addr (place) Values (\"") + p + "\")"));
    EXPECT_EQ(Do("Geocode c Input Table Addr Country = \"x\", PlaceName = place Output Point, cname = Country "
                  "Interactive On Max Candidates 3") != 0,
              k.ran) << k.outcome << ": " << Errors();
    // Removed before the results are compared, so that no later statement meets this chooser.
    cv::SetGeocodeCandidateChooser(nullptr);
    std::string names;
    for (int row = 1; row <= 3; ++row) {
      Do("Fetch Rec " + std::to_string(row) + " From Addr");
      // Rows without a result add an empty part but keep their separator: two skipped rows and
      // Chile read as ||Chile, which shows which row each name belongs to.
      names += (row > 1 ? "|" : "") + Print("Addr.cname");
    }
    EXPECT_EQ(names, k.names) << k.outcome;
    EXPECT_EQ(g_offered, k.offered) << k.outcome;
    TearDown();
  }
}

}  // namespace geocode_interactive_test
}  // namespace
