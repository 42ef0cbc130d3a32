// A geocoding server's countries against the loopback geocoder (CV_GEOCODER_URL): the
// information dialog reached from a server's settings lists every ISO 3166 country with
// its codes and the server's status line, sorts by a clicked column, and the country
// button of the find-address dialog fills its combo with the codes a user then picks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "webservices/geocode_connection.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "test_support.h"
#include "platform/framework/fw_dialogs.h"
#include "webservices/dialogs/find_address.h"
#include "webservices/dialogs/geocode_server_countries.h"
#include "webservices/dialogs/geocode_server_dialogs.h"
#include "webservices/dialogs/geocode_server_list.h"

namespace {
namespace dialog_server_countries_test {

using cv::FwNotify;
using cv::FwPress;
using cv::FwType;
using cv::FwValue;

// What the information dialog showed when it closed.
struct Seen {
  bool shown = false;
  int rows = 0;
  std::string description, first;
};
Seen g_seen;

void Closing(cv::FwObject dialog, int) {
  // The information dialog: a country list (7) and no kind combo (23) of the settings.
  if (!cv::GetDlgCtl(dialog, 7) || cv::GetDlgCtl(dialog, 23)) return;
  g_seen.shown = true;
  g_seen.rows = cv::GetListViewCount(dialog, 7);
  char text[512] = "";
  cv::GetDialogText(dialog, 6, text, sizeof text);
  g_seen.description = text;
  text[0] = 0;
  cv::GetListItemText(cv::GetDlgCtl(dialog, 7), 0, text, sizeof text);
  g_seen.first = text;
}

std::string GeocoderUrl() {
  const char *url = std::getenv("CV_GEOCODER_URL");
  return url ? url : "";
}

struct Session {
  bool ready = false;
  Session() {
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::ForgetGeocodeServerList();
    cvtest::TakeShownMessages();
    cv::ClearErrors();
    g_seen = Seen{};
    cv::SetFwDialogObservers(nullptr, Closing);
    if (GeocoderUrl().empty()) {
      ADD_FAILURE() << "CV_GEOCODER_URL is not set: start scripts/servers/geocoder.sh (test.sh does)";
      return;
    }
    ready = true;
  }
  ~Session() {
    cv::SetFwDialogObservers(nullptr, nullptr);
    cv::ClearScriptedDialogs();
    cv::ShutdownGeocodeConnections();
    cv::ForgetGeocodeServerList();
    cv::FreePreferences();
    cv::ClearErrors();
  }
};

cv::FwDialogScript Script(unsigned id, std::vector<cv::FwScriptStep> steps) {
  cv::FwDialogScript s;
  s.dialogId = id;
  s.strict = true;
  s.steps = std::move(steps);
  return s;
}

// The Server Information button of a new server's settings, the information dialog closed
// after the clicks on its column headers.
Seen InfoFromSettings(const std::string &address, const std::vector<int> &clicks) {
  std::vector<cv::FwScriptStep> info;
  for (int column : clicks) info.push_back(FwNotify(7, -108, column));
  info.push_back(FwPress(1));
  cv::PushScriptedDialog(Script(cv::kServerSettingsDialog, {FwType(4, "Loopback"), FwType(5, address), FwPress(6), FwPress(2)}));
  cv::PushScriptedDialog(Script(cv::kServerInfoDialog, info));
  cv::GeocodeServerSettings s;
  cv::RunGeocodeServerSettingsDialog(&s);
  g_seen.shown = g_seen.shown && cv::ScriptedDialogsLeft() == 0;
  cv::ClearScriptedDialogs();
  return g_seen;
}

TEST(ServerCountries, TheInformationDialogListsEveryCountryWithItsCodes) {
  struct Case {
    std::vector<int> clicks;
    const char *first;  // row 0's country afterwards
  };
  // Rows stand last to first (by alpha-3 code); a column's first click sorts ascending.
  const Case cases[] = {
      {{}, "Zimbabwe"},          // ZWE, the last code
      {{4}, "Andorra"},          // AD, the first alpha-2 code
      {{5}, "Aruba"},            // ABW, the first alpha-3 code
      {{5}, "Zimbabwe"},         // the second click on a column sorts descending
  };
  for (const Case &c : cases) {
    Session s;
    if (!s.ready) return;
    const Seen seen = InfoFromSettings(GeocoderUrl(), c.clicks);
    ASSERT_TRUE(seen.shown) << c.first << ": " << cvtest::TakeShownMessages();
    EXPECT_EQ(seen.rows, 249) << c.first;
    EXPECT_EQ(seen.first, c.first);
    // The server's status answer: its message, software version and data date.
    EXPECT_EQ(seen.description, "OK; software 4.4.0; data of 2026-12-01T00:00:00+00:00");
  }
}

TEST(ServerCountries, AServerWithoutAStatusShowsItsErrorAndNoList) {
  Session s;
  if (!s.ready) return;
  // A path the loopback geocoder does not serve: the status answer is a 404.
  const Seen seen = InfoFromSettings(GeocoderUrl() + "/nowhere", {});
  EXPECT_EQ(seen.rows, 0);
  EXPECT_NE(cvtest::TakeShownMessages().find("404"), std::string::npos);
}

// The settings' own time-outs serve the information request and give way to the client's
// again afterwards: a status answer slower than them is given up, the error shown.
TEST(ServerCountries, TheSettingsOwnTimeoutsServeTheInformation) {
  Session s;
  if (!s.ready) return;
  unsigned char before[12] = {}, after[12] = {};
  cv::GetPreference(before, 15, 616, sizeof before);
  cv::PushScriptedDialog(Script(cv::kServerSettingsDialog, {FwType(4, "Slow"), FwType(5, GeocoderUrl() + "/slowstatus"),
                                                           cv::FwCheck(7, 1), FwType(8, "1"), FwType(9, "1"),
                                                           FwType(10, "1"), FwPress(6), FwPress(2)}));
  const auto started = std::chrono::steady_clock::now();
  cv::GeocodeServerSettings settings;
  cv::RunGeocodeServerSettingsDialog(&settings);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(g_seen.rows, 0);
  EXPECT_LT(seconds, 5.0);
  EXPECT_FALSE(cvtest::TakeShownMessages().empty());
  cv::GetPreference(after, 15, 616, sizeof after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
}

TEST(ServerCountries, TheCountryButtonOffersTheCodesToPick) {
  Session s;
  if (!s.ready) return;
  cv::GeocodeServerEntry e;
  e.name = "Loopback";
  e.address = GeocoderUrl();
  ASSERT_TRUE(cv::AddGeocodeServer(e, nullptr));
  cv::FindAddressRecord r;
  std::snprintf(r.server.address, sizeof r.server.address, "%s", GeocoderUrl().c_str());
  r.address[cv::kFindCountry] = "CH";
  // A typed text that begins codes stays as typed until a code is picked.
  cv::PushScriptedDialog(Script(cv::kFindAddressDialog, {FwType(11, "1600 Pennsylvania Avenue NW"), FwType(13, ""),
                                                        FwType(15, "Washington"), FwPress(28), FwValue(27, "USA"),
                                                        FwPress(31), FwPress(1)}));
  EXPECT_EQ(cv::RunFindAddressDialog(&r), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(r.address[cv::kFindCountry], "USA");
  ASSERT_TRUE(r.chosen);
  EXPECT_NEAR(r.candidate.x, -77.0365298, 1e-6);
}

}  // namespace dialog_server_countries_test
}  // namespace
