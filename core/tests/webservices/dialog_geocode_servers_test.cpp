// The geocoding server list and settings dialogs worked as a user works them: servers
// added, edited, removed and made the default, the list saved by OK and read back, and
// passwords kept out of the list file (remembered only when asked, in a file only the
// user may read).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "test_support.h"
#include "platform/framework/fw_dialogs.h"
#include "webservices/dialogs/geocode_server_dialogs.h"
#include "webservices/dialogs/geocode_server_list.h"

namespace {
namespace dialog_geocode_servers_test {

using cv::FwCheck;
using cv::FwPress;
using cv::FwSelect;
using cv::FwType;
using cv::FwValue;

struct Fresh {
  Fresh() {
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::ForgetGeocodeServerList();
    ::unlink(cv::GeocodeServerListPath().c_str());
    ::unlink(cv::GeocodeServerPasswordPath().c_str());
    cvtest::TakeShownMessages();
    cv::ClearErrors();
  }
  ~Fresh() {
    cv::ClearScriptedDialogs();
    cv::ForgetGeocodeServerList();
    cv::FreePreferences();
  }
};

cv::FwDialogScript Script(unsigned id, std::vector<cv::FwScriptStep> steps) {
  cv::FwDialogScript s;
  s.dialogId = id;
  s.strict = true;
  s.steps = std::move(steps);
  return s;
}

// The settings steps of a new server.
std::vector<cv::FwScriptStep> NewServer(const char *name, const char *address, bool signIn,
                                        const char *user, const char *password, bool keep) {
  std::vector<cv::FwScriptStep> steps = {FwType(4, name), FwType(5, address)};
  if (signIn) {
    steps.push_back(FwValue(23, "Ravelin (sign-in)"));
    steps.push_back(FwType(24, user));
    steps.push_back(FwType(26, password));
    if (keep) steps.push_back(FwCheck(28, 1));
  }
  steps.push_back(FwPress(1));
  return steps;
}

int RunList(cv::GeocodeServerChoice *choice, std::vector<cv::FwDialogScript> scripts) {
  for (const auto &s : scripts) cv::PushScriptedDialog(s);
  const int r = cv::RunGeocodeServerListDialog(choice);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  return r;
}

TEST(GeocodeServerDialogs, AddedServersAreSavedWithoutTheirPasswords) {
  Fresh fresh;
  cv::GeocodeServerChoice choice{};
  RunList(&choice, {Script(cv::kServerListDialog, {FwPress(5), FwPress(5), FwPress(1)}),
                    Script(cv::kServerSettingsDialog, NewServer("Open", "  http://127.0.0.1:8080  ", false, "", "", false)),
                    Script(cv::kServerSettingsDialog, NewServer("Firm", "http://10.0.0.1/geo", true, "ann", "s3cret", false))});
  EXPECT_EQ(choice.result, 1);
  // The last added row is selected and handed back.
  EXPECT_STREQ(choice.address, "http://10.0.0.1/geo");
  EXPECT_STREQ(choice.user, "ann");
  const std::string list = cvtest::ReadWhole(cv::GeocodeServerListPath());
  EXPECT_NE(list.find("Open\thttp://127.0.0.1:8080\t0\t\t-1\t-1\t-1\t0\t1"), std::string::npos) << list;
  EXPECT_NE(list.find("Firm\thttp://10.0.0.1/geo\t1\tann\t"), std::string::npos) << list;
  EXPECT_EQ(list.find("s3cret"), std::string::npos);
  EXPECT_NE(::access(cv::GeocodeServerPasswordPath().c_str(), F_OK), 0);

  // Read again: the servers come back, the password was for the session only.
  cv::ForgetGeocodeServerList();
  ASSERT_EQ(cv::GeocodeServers().size(), 2u);
  EXPECT_EQ(cv::GeocodeServers()[1].user, "ann");
  EXPECT_EQ(cv::GeocodeServers()[1].password, "");
  EXPECT_EQ(cv::FindGeocodeServerById(cv::DefaultGeocodeServer())->name, "Open");
}

TEST(GeocodeServerDialogs, ARememberedPasswordGoesToAPrivateFile) {
  Fresh fresh;
  cv::GeocodeServerChoice choice{};
  RunList(&choice, {Script(cv::kServerListDialog, {FwPress(5), FwPress(1)}),
                    Script(cv::kServerSettingsDialog, NewServer("Firm", "http://10.0.0.1/geo", true, "ann", "s3cret", true))});
  struct stat st {};
  ASSERT_EQ(::stat(cv::GeocodeServerPasswordPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(cvtest::ReadWhole(cv::GeocodeServerListPath()).find("s3cret"), std::string::npos);
  cv::ForgetGeocodeServerList();
  ASSERT_EQ(cv::GeocodeServers().size(), 1u);
  EXPECT_EQ(cv::GeocodeServers()[0].password, "s3cret");
  EXPECT_TRUE(cv::GeocodeServers()[0].keepPassword);

  // Turned off again: the password file goes.
  RunList(&choice, {Script(cv::kServerListDialog, {FwPress(6), FwPress(1)}),
                    Script(cv::kServerSettingsDialog, {FwCheck(28, 0), FwPress(1)})});
  EXPECT_NE(::access(cv::GeocodeServerPasswordPath().c_str(), F_OK), 0);
}

TEST(GeocodeServerDialogs, SettingsRules) {
  struct Case {
    const char *what;
    std::vector<cv::FwScriptStep> steps;
    int result;
    const char *user;
    int timeout0;
    const char *message;  // start of what the message box showed ("" none)
  };
  const Case cases[] = {
      {"kind 0 empties the user name", {FwType(4, "A"), FwType(5, "http://a"), FwValue(23, "Ravelin (sign-in)"),
                                         FwType(24, "bob"), FwValue(23, "Pinloft (no sign-in)"), FwPress(1)},
       1, "", -1, ""},
      {"own time-outs", {FwType(4, "A"), FwType(5, "http://a"), FwCheck(7, 1), FwType(8, "30"), FwType(9, "40"),
                         FwType(10, "50"), FwPress(1)},
       1, "", 30, ""},
      {"time-outs typed but not chosen are not kept", {FwType(4, "A"), FwType(5, "http://a"), FwCheck(7, 1),
                                                       FwType(8, "30"), FwCheck(7, 0), FwPress(1)},
       1, "", -1, ""},
      {"a time-out out of range keeps the dialog open", {FwType(4, "A"), FwType(5, "http://a"), FwCheck(7, 1),
                                                          FwType(8, "3601"), FwPress(1), FwPress(2)},
       0, "", -1, "Enter a whole number from 1 to 3600"},
      {"the same server twice is refused", {FwType(4, "B"), FwType(5, "HTTP://KNOWN"), FwPress(1), FwPress(2)},
       0, "", -1, "The list already has this server."},
      {"an address of blanks leaves OK disabled", {FwType(4, "A"), FwType(5, "   "), FwPress(1)}, 0, "", -1, ""},
  };
  for (const Case &c : cases) {
    Fresh fresh;
    cv::GeocodeServerEntry known;
    known.name = "Known";
    known.address = "http://known";
    ASSERT_TRUE(cv::AddGeocodeServer(known, nullptr));
    cv::GeocodeServerSettings s;
    cv::PushScriptedDialog(Script(cv::kServerSettingsDialog, c.steps));
    EXPECT_EQ(cv::RunGeocodeServerSettingsDialog(&s), c.result) << c.what;
    cv::ClearScriptedDialogs();
    if (c.result) {
      EXPECT_EQ(s.values.user, c.user) << c.what;
      EXPECT_EQ(s.values.timeouts[0], c.timeout0) << c.what;
    }
    const std::string shown = cvtest::TakeShownMessages();
    if (*c.message) {
      EXPECT_NE(shown.find(c.message), std::string::npos) << c.what << ": " << shown;
    }
  }
}

TEST(GeocodeServerDialogs, RemoveSetDefaultAndCancel) {
  Fresh fresh;
  for (const char *name : {"One", "Two", "Three"}) {
    cv::GeocodeServerEntry e;
    e.name = name;
    e.address = std::string("http://") + name;
    ASSERT_TRUE(cv::AddGeocodeServer(e, nullptr));
  }
  ASSERT_TRUE(cv::SaveGeocodeServerList());
  // Rows stand last to first: Three, Two, One. Cancel after a removal saves nothing.
  cv::GeocodeServerChoice choice{};
  RunList(&choice, {Script(cv::kServerListDialog, {FwSelect(4, 0), FwPress(7), FwPress(2)})});
  EXPECT_EQ(choice.result, 0);
  cv::ForgetGeocodeServerList();
  EXPECT_EQ(cv::GeocodeServers().size(), 3u);

  // Removing the first row selects the new first; the default set on it is saved.
  std::strcpy(choice.address, "http://Two");
  RunList(&choice, {Script(cv::kServerListDialog, {FwSelect(4, 0), FwPress(7), FwPress(8), FwPress(1)})});
  EXPECT_EQ(choice.result, 1);
  EXPECT_STREQ(choice.address, "http://Two");
  cv::ForgetGeocodeServerList();
  ASSERT_EQ(cv::GeocodeServers().size(), 2u);
  EXPECT_EQ(cv::FindGeocodeServerById(cv::DefaultGeocodeServer())->name, "Two");

  // An empty list: nothing selected, Edit, Remove and Set Default disabled.
  for (auto &e : std::vector<cv::GeocodeServerEntry>(cv::GeocodeServers())) cv::RemoveGeocodeServer(e.id);
  choice = {};
  RunList(&choice, {Script(cv::kServerListDialog, {FwPress(6)})});
  EXPECT_EQ(choice.result, 0);
}

TEST(GeocodeServerDialogs, AColumnClickSortsAscendingThenDescending) {
  Fresh fresh;
  for (const char *name : {"beta", "Alpha", "gamma"}) {
    cv::GeocodeServerEntry e;
    e.name = name;
    e.address = std::string("http://") + name;
    ASSERT_TRUE(cv::AddGeocodeServer(e, nullptr));
  }
  struct Case {
    int clicks;
    const char *first;  // the address of row 0 afterwards
  };
  // Unsorted, rows stand last to first; the name column's first click sorts ascending
  // (letter case aside), the next descending, and the order flips on for the process:
  // the next dialog's click sorts ascending again.
  const Case cases[] = {{0, "http://gamma"}, {1, "http://Alpha"}, {2, "http://Alpha"}, {1, "http://gamma"}};
  for (const Case &c : cases) {
    std::vector<cv::FwScriptStep> steps;
    for (int i = 0; i < c.clicks; ++i) steps.push_back(cv::FwNotify(4, -108, 0));
    steps.push_back(FwSelect(4, 0));
    steps.push_back(FwPress(1));
    cv::GeocodeServerChoice choice{};
    RunList(&choice, {Script(cv::kServerListDialog, steps)});
    EXPECT_STREQ(choice.address, c.first) << c.clicks;
  }
}

}  // namespace dialog_geocode_servers_test
}  // namespace
