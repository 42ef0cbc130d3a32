// Geocode Using Server (menu command 424) worked through its job dialog and its five
// pages against the loopback geocoder (scripts/servers/geocoder.sh, CV_GEOCODER_URL):
// the rows' results and points as the server answers them, Back and Cancel keeping or
// restoring the job, the finish check of the keys, and a read-only input table whose
// results must go elsewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/error_stack.h"
#include "webservices/geocode_connection.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "test_support.h"
#include "platform/framework/fw_dialogs.h"
#include "webservices/dialogs/button_panel_dialog.h"
#include "webservices/dialogs/geocode_columns.h"
#include "webservices/dialogs/geocode_command.h"
#include "webservices/dialogs/geocode_job.h"
#include "webservices/dialogs/geocode_server_dialogs.h"
#include "webservices/dialogs/geocode_server_list.h"

namespace {
namespace dialog_geocode_command_test {

using cv::FwCheck;
using cv::FwPress;
using cv::FwSelect;
using cv::FwType;
using cv::FwValue;
using cv::PanelControl;

constexpr unsigned kJobDialog = 3602;

struct Session {
  std::string dir = cvtest::FreshFolder("geocode_command");
  bool ready = false;
  Session() {
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::ForgetGeocodeServerList();
    cv::InitGeocodeJob(&cv::TheGeocodeJob());
    cvtest::TakeShownMessages();
    cv::ClearErrors();
    const char *url = std::getenv("CV_GEOCODER_URL");
    if (!url) {
      ADD_FAILURE() << "CV_GEOCODER_URL is not set: start scripts/servers/geocoder.sh (test.sh does)";
      return;
    }
    cv::GeocodeServerEntry e;
    e.name = "Loopback";
    e.address = url;
    EXPECT_TRUE(cv::AddGeocodeServer(e, nullptr));
    Run("Create Table cust (Name Char(20), Address Char(40), City Char(20), State Char(2), Zip Char(10), "
        "GeoResult Char(10)) File \"" + dir + "/cust.tab\"");
    Run("Insert Into cust (Name, Address, City, State, Zip) Values (\"White House\", "
        "\"1600 Pennsylvania Avenue NW\", \"Washington\", \"DC\", \"20500\")");
    Run("Insert Into cust (Name, Address, City, State, Zip) Values (\"Empire\", \"350 Fifth Avenue\", "
        "\"New York\", \"NY\", \"10118\")");
    Run("Commit Table cust");
    ready = true;
  }
  ~Session() {
    cv::ClearScriptedDialogs();
    cv::RunStatementQuiet("Rollback Table cust", 0);
    cv::RunStatementQuiet("Close All", 0);
    // The command leaves its connection open for the next run; the test ends it.
    cv::ShutdownGeocodeConnections();
    cv::ForgetGeocodeServerList();
    cv::InitGeocodeJob(&cv::TheGeocodeJob());
    cv::FreePreferences();
    cv::ClearErrors();
  }
  static void Run(const std::string &s) {
    cv::ClearErrors();
    EXPECT_EQ(cv::RunStatementQuiet(s.c_str(), 0), 1) << s;
  }
  // Rows of cust whose result code and point are those given.
  static int Rows(const char *result, double x, double y) {
    char q[400];
    std::snprintf(q, sizeof q,
                  "Select Name From cust Where GeoResult = \"%s\" And Abs(CentroidX(obj) - (%.7f)) < 0.000001 And "
                  "Abs(CentroidY(obj) - (%.7f)) < 0.000001 Into hits NoSelect",
                  result, x, y);
    Run(q);
    cv::TableRecord *t = cv::FindTable("hits");
    return t ? cv::GetTableRowCount(t) : -1;
  }
};

cv::FwDialogScript Script(unsigned id, std::vector<cv::FwScriptStep> steps) {
  cv::FwDialogScript s;
  s.dialogId = id;
  s.strict = true;
  s.steps = std::move(steps);
  return s;
}

TEST(GeocodeCommand, RowsGetTheServersResultsAndPoints) {
  Session s;
  if (!s.ready) return;
  cv::PushScriptedDialog(Script(kJobDialog, {FwPress(1)}));
  cv::PushScriptedDialog(Script(cv::kButtonPanelDialog, {FwSelect(cv::kPanelTabs, 1), FwCheck(PanelControl(1, 21), 1),
                                                         FwPress(1)}));
  EXPECT_EQ(cv::RunGeocodeUsingServerCommand(), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Session::Rows("S1", -77.0365298, 38.8976763), 1);
  EXPECT_EQ(Session::Rows("S1", -73.9856644, 40.7484405), 1);
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("2 of 2 rows geocoded (100%)"), std::string::npos) << shown;
  // The choices stay for the next run.
  EXPECT_EQ(cv::TheGeocodeJob().options.createPoints, 1);
  EXPECT_STREQ(cv::TheGeocodeJob().inputColumns[cv::kGeoStreet], "Address");
}

// The Countries button fills the country combo from the server: a code picked there is
// the job's country.
TEST(GeocodeCommand, TheCountryIsPickedFromTheServersList) {
  Session s;
  if (!s.ready) return;
  cv::PushScriptedDialog(Script(kJobDialog, {FwPress(20), FwValue(19, "CAN"), FwPress(1)}));
  cv::PushScriptedDialog(Script(cv::kButtonPanelDialog, {FwSelect(cv::kPanelTabs, 1), FwCheck(PanelControl(1, 21), 1),
                                                         FwPress(1)}));
  EXPECT_EQ(cv::RunGeocodeUsingServerCommand(), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_STREQ(cv::TheGeocodeJob().inputColumns[cv::kGeoInCountryCode], "CAN");
}

TEST(GeocodeCommand, BackKeepsTheChoicesAndCancelRestoresTheJob) {
  Session s;
  if (!s.ready) return;
  cv::GeocodeJob &job = cv::TheGeocodeJob();
  job.options.options.geocodeKind = cv::kGeocodeGeographic;
  // Job dialog: street kind; panel: interactive on, then Back; job dialog again: Cancel.
  cv::PushScriptedDialog(Script(kJobDialog, {FwCheck(13, 1), FwPress(1)}));
  cv::PushScriptedDialog(Script(cv::kButtonPanelDialog, {FwSelect(cv::kPanelTabs, 2), FwCheck(PanelControl(2, 6), 1),
                                                         FwPress(cv::kPanelBack)}));
  cv::PushScriptedDialog(Script(kJobDialog, {FwPress(2)}));
  EXPECT_EQ(cv::RunGeocodeUsingServerCommand(), 1);  // cancelled: no failure
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(job.options.options.geocodeKind, cv::kGeocodeGeographic);
  EXPECT_EQ(job.options.interactive, 0);
  EXPECT_EQ(job.inputTable, nullptr);
  Session::Run("Select Name From cust Where GeoResult <> \"\" Into hits NoSelect");
  ASSERT_NE(cv::FindTable("hits"), nullptr);
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("hits")), 0);
}

TEST(GeocodeCommand, OneKeyWithoutTheOtherKeepsThePanelOpen) {
  Session s;
  if (!s.ready) return;
  cv::PushScriptedDialog(Script(kJobDialog, {FwPress(1)}));
  // Only the output key: refused, the advanced page comes forward; then cancelled.
  cv::PushScriptedDialog(Script(cv::kButtonPanelDialog, {FwSelect(cv::kPanelTabs, 4), FwValue(PanelControl(4, 8), "Name"),
                                                         FwSelect(cv::kPanelTabs, 0), FwPress(1),
                                                         FwValue(PanelControl(4, 6), "Name"), FwPress(2)}));
  EXPECT_EQ(cv::RunGeocodeUsingServerCommand(), 1);  // cancelled: no failure
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cvtest::TakeShownMessages().find("Give both keys or neither."), std::string::npos);
  // Cancel put the job back: no keys kept.
  EXPECT_STREQ(cv::TheGeocodeJob().outputKey, "");
}

TEST(GeocodeCommand, AReadOnlyInputCannotTakeTheResults) {
  Session s;
  if (!s.ready) return;
  Session::Run("Close Table cust");
  Session::Run("Open Table \"" + s.dir + "/cust.tab\" ReadOnly");
  // Option 10 is disabled: choosing it cancels the dialog.
  cv::PushScriptedDialog(Script(kJobDialog, {FwCheck(10, 1), FwPress(1)}));
  EXPECT_EQ(cv::RunGeocodeUsingServerCommand(), 1);  // cancelled: no failure
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

TEST(GeocodeCommand, ANewTableTakesTheResultsOfAReadOnlyInput) {
  struct Case {
    bool saved;     // the save dialog answered
    int results;    // rows of the copy with a result code
  };
  const Case cases[] = {{true, 2}, {false, -1}};
  for (const Case &c : cases) {
    Session s;
    if (!s.ready) return;
    Session::Run("Close Table cust");
    Session::Run("Open Table \"" + s.dir + "/cust.tab\" ReadOnly");
    const std::string copy = s.dir + "/results.tab";
    // The input cannot take the results: the new-table item is chosen for the user.
    cv::PushScriptedDialog(Script(kJobDialog, {FwPress(1)}));
    cv::PushScriptedDialog(Script(2582, c.saved ? std::vector<cv::FwScriptStep>{FwType(1152, copy), FwPress(1)}
                                                : std::vector<cv::FwScriptStep>{FwPress(2)}));
    if (c.saved) cv::PushScriptedDialog(Script(cv::kButtonPanelDialog, {FwPress(1)}));
    EXPECT_EQ(cv::RunGeocodeUsingServerCommand(), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    cv::TableRecord *results = cv::FindTable("results");
    if (!c.saved) {
      EXPECT_EQ(results, nullptr);
      continue;
    }
    ASSERT_NE(results, nullptr);
    Session::Run("Select Name From results Where GeoResult = \"S1\" Into hits NoSelect");
    EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("hits")), c.results);
    cv::RunStatementQuiet("Rollback Table results", 0);
  }
}

TEST(GeocodeCommand, AColumnAddedFromTheOutputPageIsOffered) {
  Session s;
  if (!s.ready) return;
  cv::PushScriptedDialog(Script(kJobDialog, {FwPress(1)}));
  // The output page's Table Structure adds OutCity; the municipality result offers it and
  // takes it (its name says it is an output column), and the country code typed stays.
  cv::PushScriptedDialog(Script(cv::kButtonPanelDialog,
                                {FwSelect(cv::kPanelTabs, 1), FwPress(PanelControl(1, 23)),
                                 FwValue(PanelControl(1, 9), "OutCity"), FwPress(cv::kPanelBack)}));
  cv::PushScriptedDialog(Script(2600, {FwPress(17), FwType(11, "OutCity"), FwType(14, "30"), FwPress(1)}));
  cv::PushScriptedDialog(Script(kJobDialog, {FwPress(2)}));
  EXPECT_EQ(cv::RunGeocodeUsingServerCommand(), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  std::int16_t number = 0;
  const bool sawOutCity = cv::FindTable("cust") &&
               cv::FindColumnByName(nullptr, nullptr, "OutCity", true, cv::FindTable("cust"), nullptr, nullptr, 0, &number);
  EXPECT_TRUE(sawOutCity);
  EXPECT_EQ(number, 7);
}

TEST(GeocodeCommand, AServerKeptByTheJobButNotListedIsAddedToTheList) {
  Session s;
  if (!s.ready) return;
  std::strcpy(cv::TheGeocodeJob().server.address, "http://127.0.0.1:9/kept");
  // The job's server is the one selected: Servers... opens the list on it.
  cv::PushScriptedDialog(Script(kJobDialog, {FwPress(6), FwPress(2)}));
  cv::PushScriptedDialog(Script(cv::kServerListDialog, {FwPress(1)}));
  EXPECT_EQ(cv::RunGeocodeUsingServerCommand(), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  const cv::GeocodeServerEntry *kept = cv::FindGeocodeServer("http://127.0.0.1:9/kept", "");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->name, "http://127.0.0.1:9/kept");
  EXPECT_EQ(kept->kind, 0);
  // Saved: read again it is there.
  cv::ForgetGeocodeServerList();
  EXPECT_NE(cv::FindGeocodeServer("http://127.0.0.1:9/kept", ""), nullptr);
  EXPECT_EQ(cv::GeocodeServers().size(), 2u);
}

TEST(GeocodeCommand, ResettingTheColumnsKeepsTheCountryCode) {
  Session s;
  if (!s.ready) return;
  cv::GeocodeJob job;
  cv::InitGeocodeJob(&job);
  job.inputTable = cv::FindTable("cust");
  std::strcpy(job.inputColumns[cv::kGeoInCountryCode], "CAN");
  std::strcpy(job.inputColumns[cv::kGeoStreet], "Name");
  cv::ResetInputColumns(&job);
  EXPECT_STREQ(job.inputColumns[cv::kGeoInCountryCode], "CAN");
  EXPECT_STREQ(job.inputColumns[cv::kGeoStreet], "Address");
}

}  // namespace dialog_geocode_command_test
}  // namespace
