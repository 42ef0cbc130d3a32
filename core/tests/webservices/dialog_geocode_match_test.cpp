// The interactive match of the Geocode statement against the loopback geocoder: a row
// whose address gives several places is shown in the find-address dialog in its
// statement mode, and the place the user takes is the one written; Skip leaves the row
// unmatched and Cancel stops the run.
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
#include "webservices/dialogs/find_address.h"

namespace {
namespace dialog_geocode_match_test {

using cv::FwPress;
using cv::FwSelect;

struct Session {
  std::string dir = cvtest::FreshFolder("geocode_match");
  bool ready = false;
  Session() {
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::ClearErrors();
    const char *url = std::getenv("CV_GEOCODER_URL");
    if (!url) {
      ADD_FAILURE() << "CV_GEOCODER_URL is not set: start scripts/servers/geocoder.sh (test.sh does)";
      return;
    }
    // The variable lives as long as the session; a second Dim of it is refused.
    cv::RunStatementQuiet("Dim geocoder_connection As Integer", 0);
    Run("Create Table sp (Address Char(40), City Char(20), GeoResult Char(10)) File \"" + dir + "/sp.tab\"");
    Run("Create Map For sp CoordSys Earth Projection 1, 104");
    Run("Insert Into sp (Address, City) Values (\"1 Main Street\", \"Springfield\")");
    Run("Commit Table sp");
    Run(std::string("Open Connection Service Geocode URL \"") + url + "\" Into geocoder_connection Interactive On");
    ready = true;
  }
  ~Session() {
    cv::ClearScriptedDialogs();
    cv::RunStatementQuiet("Rollback Table sp", 0);
    cv::RunStatementQuiet("Close All", 0);
    cv::ShutdownGeocodeConnections();
    cv::FreePreferences();
    cv::ClearErrors();
  }
  static int Run(const std::string &s) {
    cv::ClearErrors();
    const int ok = cv::RunStatementQuiet(s.c_str(), 0);
    EXPECT_EQ(ok, 1) << s;
    return ok;
  }
  static int Count(const std::string &condition) {
    Run("Select Address From sp Where " + condition + " Into hits NoSelect");
    cv::TableRecord *t = cv::FindTable("hits");
    return t ? cv::GetTableRowCount(t) : -1;
  }
};

TEST(GeocodeMatch, ThePlaceTakenIsTheOneWritten) {
  struct Case {
    const char *what;
    std::vector<cv::FwScriptStep> steps;
    bool statementSucceeds;
    const char *condition;  // the row after the run
    const char *most = "10";  // Max Candidates
  };
  // The server lists the Springfields of Illinois, Massachusetts and Missouri in this order.
  const Case cases[] = {
      // The places come from the statement's answer: a new search is not offered.
      {"no search of its own", {FwPress(31)}, false, "Not Obj"},
      {"the third place", {FwSelect(29, 2), FwPress(1)}, true,
       "Abs(CentroidX(obj) - (-93.2923)) < 0.000001 And Abs(CentroidY(obj) - 37.2090) < 0.000001"},
      {"the first place", {FwPress(1)}, true, "Abs(CentroidX(obj) - (-89.6437)) < 0.000001"},
      {"skipped", {FwPress(32)}, true, "Not Obj"},
      {"stopped", {FwPress(2)}, false, "Not Obj"},
      // All asks the server for every place it has, so the third is offered.
      {"all places", {FwSelect(29, 2), FwPress(1)}, true, "Abs(CentroidX(obj) - (-93.2923)) < 0.000001", "all"},
  };
  for (const Case &c : cases) {
    Session s;
    if (!s.ready) return;
    cv::FwDialogScript script;
    script.dialogId = cv::kFindAddressDialog;
    script.strict = true;
    script.steps = c.steps;
    cv::PushScriptedDialog(script);
    cv::ClearErrors();
    const int ok = cv::RunStatementQuiet(
        (std::string("Geocode geocoder_connection Input Table sp street=Address, municipality=City, country=\"USA\" ") +
         "Output point on GeoResult=resultcode interactive on max candidates " + c.most).c_str(),
        0);
    EXPECT_EQ(ok == 1, c.statementSucceeds) << c.what;
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << c.what;
    EXPECT_EQ(Session::Count(c.condition), 1) << c.what;
  }
}

}  // namespace dialog_geocode_match_test
}  // namespace
