// Find Address against the loopback geocoder (scripts/servers/geocoder.sh, whose address
// CV_GEOCODER_URL gives): the places of an address listed, the one chosen marked in the
// map window's cosmetic layer at the server's coordinates, no mark when nothing was found
// or the dialog was cancelled, and the options panel that a Cancel undoes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "queries/queries.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/fw_dialogs.h"
#include "webservices/dialogs/button_panel_dialog.h"
#include "webservices/dialogs/find_address.h"
#include "webservices/dialogs/geocode_server_list.h"

namespace {
namespace dialog_find_address_test {

using cv::FwPress;
using cv::FwSelect;
using cv::FwType;
using cv::FwValue;

std::string GeocoderUrl() {
  const char *url = std::getenv("CV_GEOCODER_URL");
  return url ? url : "";
}

struct Session {
  Session() {
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::ForgetGeocodeServerList();
    cvtest::TakeShownMessages();
    cv::ClearErrors();
  }
  ~Session() {
    cv::ClearScriptedDialogs();
    Run("Close All");
    cv::ForgetGeocodeServerList();
    cv::FreePreferences();
    cv::ClearErrors();
  }
  static void Run(const std::string &s) {
    cv::ClearErrors();
    const int ok = cv::RunStatementQuiet(s.c_str(), 0);
    std::string errors;
    for (const auto &e : cvtest::PostedErrors()) errors += std::to_string(e.id) + " " + e.arg1 + " " + e.arg2 + "; ";
    EXPECT_EQ(ok, 1) << s << ": " << errors;
  }
  // A map of the states with the geocoder as the only server.
  bool Open() {
    if (GeocoderUrl().empty()) {
      ADD_FAILURE() << "CV_GEOCODER_URL is not set: start scripts/servers/geocoder.sh (test.sh does)";
      return false;
    }
    cv::GeocodeServerEntry e;
    e.name = "Loopback";
    e.address = GeocoderUrl();
    EXPECT_TRUE(cv::AddGeocodeServer(e, nullptr));
    Run("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\" As states ReadOnly");
    Run("Map From states");
    return true;
  }
  // The number of points of the front map's cosmetic layer, and of those within 1e-6 of
  // (x, y).
  static int Marks(double x, double y, int *near) {
    char condition[320];
    std::snprintf(condition, sizeof condition,
                  "Select CentroidX(obj) From WindowInfo(FrontWindow(), 10) Where Abs(CentroidX(obj) - (%.10f)) "
                  "< 0.000001 And Abs(CentroidY(obj) - (%.10f)) < 0.000001 Into near_marks NoSelect",
                  x, y);
    Run(condition);
    Run("Select CentroidX(obj) From WindowInfo(FrontWindow(), 10) Into all_marks NoSelect");
    cv::TableRecord *t = cv::FindTable("near_marks");
    *near = t ? cv::GetTableRowCount(t) : -1;
    t = cv::FindTable("all_marks");
    return t ? cv::GetTableRowCount(t) : -1;
  }
};

cv::FwDialogScript Script(std::vector<cv::FwScriptStep> steps) {
  cv::FwDialogScript s;
  s.dialogId = cv::kFindAddressDialog;
  s.strict = true;
  s.steps = std::move(steps);
  return s;
}

TEST(FindAddress, ChosenPlaceIsMarkedAtTheServersCoordinates) {
  struct Case {
    const char *street, *city, *state;
    int row;                // the place chosen
    double x, y;
  };
  const Case cases[] = {
      {"1600 Pennsylvania Avenue NW", "Washington", "DC", 0, -77.0365298, 38.8976763},
      {"1 Main Street", "Springfield", "MO", 0, -93.2923, 37.2090},
  };
  for (const Case &c : cases) {
    Session s;
    if (!s.Open()) return;
    cv::PushScriptedDialog(Script({FwType(11, c.street), FwType(15, c.city), FwType(21, c.state), FwPress(31),
                                   FwSelect(29, c.row), FwPress(1)}));
    EXPECT_EQ(cv::RunFindAddressCommand(), 1) << c.street;
    int near = 0;
    EXPECT_EQ(Session::Marks(c.x, c.y, &near), 1) << c.street;
    EXPECT_EQ(near, 1) << c.street;
  }
}

TEST(FindAddress, NothingMarkedWithoutAChoice) {
  struct Case {
    const char *what;
    std::vector<cv::FwScriptStep> steps;
    const char *message;
  };
  const Case cases[] = {
      {"no place found: OK stays disabled, the press cancels",
       {FwType(11, "9 Nowhere Lane"), FwType(15, "Atlantis"), FwPress(31), FwPress(1)},
       "The server found no place for this address."},
      {"places found, then Cancel", {FwType(11, "1 Main Street"), FwType(15, "Springfield"), FwPress(31), FwPress(2)}, ""},
  };
  for (const Case &c : cases) {
    Session s;
    if (!s.Open()) return;
    cv::PushScriptedDialog(Script(c.steps));
    cv::RunFindAddressCommand();
    int near = 0;
    EXPECT_EQ(Session::Marks(0, 0, &near), 0) << c.what;
    const std::string shown = cvtest::TakeShownMessages();
    if (*c.message) {
      EXPECT_NE(shown.find(c.message), std::string::npos) << c.what << ": " << shown;
    }
  }
}

TEST(FindAddress, SeveralPlacesAreListedForTheUserToChoose) {
  Session s;
  if (!s.Open()) return;
  cv::FindAddressRecord r;
  r.server.kind = 0;
  std::snprintf(r.server.address, sizeof r.server.address, "%s", GeocoderUrl().c_str());
  r.address[cv::kFindStreet] = "1 Main Street";
  r.address[cv::kFindMunicipality] = "Springfield";
  r.address[cv::kFindCountry] = "USA";
  ASSERT_TRUE(cv::FindAddressCandidates(&r));
  std::vector<std::string> states;
  for (const auto &c : r.candidates) states.push_back(c.fields[cv::kFindCountrySubdivision]);
  std::sort(states.begin(), states.end());
  EXPECT_EQ(states, (std::vector<std::string>{"IL", "MA", "MO"}));
}

// A place named beyond ASCII, typed in the program's own set, is asked of the service in
// its UTF-8 and listed with the name it answers, in the program's set again.
TEST(FindAddress, ANameBeyondAsciiIsFoundAndListedAsTyped) {
  Session s;
  if (!s.Open()) return;
  const std::string name = cv::Utf8ToSystem("C\u00f4te d'Ivoire");
  ASSERT_NE(name, "C\u00f4te d'Ivoire");  // the tests' set is a single-byte one
  cv::FindAddressRecord r;
  r.server.kind = 0;
  std::snprintf(r.server.address, sizeof r.server.address, "%s", GeocoderUrl().c_str());
  r.address[cv::kFindCountry] = name;
  ASSERT_TRUE(cv::FindAddressCandidates(&r));
  ASSERT_EQ(r.candidates.size(), 1u);
  EXPECT_EQ(r.candidates[0].text, name);
  EXPECT_NEAR(r.candidates[0].x, -5.68282, 1e-6);
  EXPECT_NEAR(r.candidates[0].y, 7.540925, 1e-6);
}

// Countries of the shared fixture's places table, which the loopback geocoder serves:
// the place found is marked where the fixture puts it.
TEST(FindAddress, CountriesLandWhereTheFixturePutsThem) {
  const auto rows = cvtest::ReadCsvRows(cvtest::FixturePath("text/places.csv"));
  ASSERT_GT(rows.size(), 4u);
  ASSERT_EQ(rows[0][0], "X");
  ASSERT_EQ(rows[0][3], "name");
  for (std::size_t i = 1; i <= 3; ++i) {
    Session s;
    if (!s.Open()) return;
    const std::string name = rows[i][3];
    // The dialog keeps the last address typed: every field is emptied but the country.
    cv::PushScriptedDialog(Script({FwType(11, ""), FwType(13, ""), FwType(15, ""), FwType(21, ""), FwType(23, ""),
                                   FwType(25, ""), FwType(27, name), FwPress(31), FwPress(1)}));
    EXPECT_EQ(cv::RunFindAddressCommand(), 1) << name;
    int near = 0;
    EXPECT_EQ(Session::Marks(std::stod(rows[i][0]), std::stod(rows[i][1]), &near), 1) << name;
    EXPECT_EQ(near, 1) << name;
  }
}

TEST(FindAddress, OptionsPanelCancelLeavesTheOptions) {
  Session s;
  if (!s.Open()) return;
  struct Case {
    std::vector<cv::FwScriptStep> panel;
    int maxCandidates;
  };
  const Case cases[] = {
      {{FwValue(cv::PanelControl(0, 17), "5"), FwPress(1)}, 5},
      {{FwValue(cv::PanelControl(0, 17), "5"), FwPress(2)}, -1},
  };
  for (const Case &c : cases) {
    cv::FindAddressRecord r;
    r.options.options.maxCandidates = -1;
    r.options.minimumCandidates = 1;
    r.options.interactive = 1;
    cv::PushScriptedDialog(Script({FwPress(30), FwPress(2)}));
    cv::FwDialogScript panel;
    panel.dialogId = cv::kButtonPanelDialog;
    panel.strict = true;
    panel.steps = c.panel;
    cv::PushScriptedDialog(panel);
    cv::RunFindAddressDialog(&r);
    EXPECT_EQ(r.options.options.maxCandidates, c.maxCandidates);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  }
}

}  // namespace dialog_find_address_test
}  // namespace
