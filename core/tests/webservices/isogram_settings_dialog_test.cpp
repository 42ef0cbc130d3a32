// The IsoGram settings dialog (10000) beyond its options, against the test routing server
// (CV_ROUTER_URL): the routing servers it reaches (the list 10001, an entry 10003, the
// information 10002) and the bands edited in the list (labels and styles).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "language/interpreter/interpreter.h"
#include "windows/map/isogram_command.h"
#include "webservices/service_connections.h"
#include "test_support.h"
#include "webservices/dialogs/geocode_server_list.h"
#include "platform/framework/fw_dialogs.h"
#include "web_service_support.h"

namespace {
namespace isogram_settings_dialog_test {

using cv::FwCheck;
using cv::FwPress;
using cv::FwSelect;
using cv::FwType;
using cv::FwValue;

constexpr unsigned kPicker = 6276, kSettings = 10000, kList = 10001, kInfo = 10002, kEntry = 10003;
constexpr unsigned kRegionStyle = 3300;
constexpr int kServers = 1002, kServerInfo = 1025, kServerCombo = 1033, kBands = 1008, kBandStyle = 1040;

cv::FwDialogScript Script(unsigned id, std::vector<cv::FwScriptStep> steps) {
  cv::FwDialogScript s;
  s.dialogId = id;
  s.strict = true;
  s.steps = std::move(steps);
  return s;
}

std::vector<std::string> g_echoed;
void Echo(const char *text) { g_echoed.push_back(text); }

class IsogramSettings : public cvtest::GeocoderTest {
 protected:
  void SetUp() override {
    GeocoderTest::SetUp();
    cv::ForgetIsogramSettings();
    cv::ForgetRoutingServerList();
    cvtest::TakeShownMessages();
    const char *url = std::getenv("CV_ROUTER_URL");
    if (!url || !*url) {
      ADD_FAILURE() << "CV_ROUTER_URL is not set: start the test routing server (scripts/test_servers.sh start, "
                       "or scripts/servers/router.sh start) and export what it prints";
      return;
    }
    router_ = url;
    Do("Dim n As Integer");
    Do("Create Table Src (name Char(20)) File \"" + dir_ + "/src.tab\"");
    Do("Create Map For Src CoordSys Earth Projection 1, 104");
    Do("Insert Into Src (name, obj) Values (\"p\", CreatePoint(8.5, 47.3))");
    Do("Create Table Out (name Char(20)) File \"" + dir_ + "/out.tab\"");
    Do("Create Map For Out CoordSys Earth Projection 1, 104");
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::ForgetIsogramSettings();
    cv::ForgetRoutingServerList();
    GeocoderTest::TearDown();
  }
  // The command with the picker answered, the settings dialog's steps and the scripts of
  // the dialogs it opens; the statement text it ran ("" when none).
  std::string Run(std::vector<cv::FwScriptStep> settings, const std::vector<cv::FwDialogScript> &more = {},
                  int *ran = nullptr, const std::vector<cv::FwDialogScript> &before = {}) {
    for (const cv::FwDialogScript &s : before) cv::PushScriptedDialog(s);
    cv::PushScriptedDialog(Script(kPicker, {FwValue(4, "Src"), FwValue(5, "Out"), FwPress(1)}));
    cv::PushScriptedDialog(Script(kSettings, std::move(settings)));
    for (const cv::FwDialogScript &s : more) cv::PushScriptedDialog(s);
    g_echoed.clear();
    auto previous = cv::SetStatementEchoSink(Echo);
    const int r = Do("Run Menu Command 425");
    cv::SetStatementEchoSink(previous);
    if (ran) *ran = r;
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    return g_echoed.size() > 1 ? g_echoed.back() : std::string();
  }
  // The number of the isogram connection named after the address and user, as text.
  static std::string NumberOf(const std::string &key) {
    cv::ServiceConnection *c = cv::FindServiceConnectionByName(key.c_str());
    return c ? std::to_string(c->Number()) : "none";
  }
  static bool Uses(const std::string &statement, const std::string &number) {
    return statement.find("Set Connection " + number + " IsoGram") != std::string::npos &&
           statement.find("Connection " + number + " ", statement.find("\nCreate Object")) != std::string::npos;
  }
  std::string router_;
};

// Servers... adds an entry (10003) to the list (10001); its OK saves the list and the
// settings dialog takes the chosen server, whose login the run then goes through. The
// list read again holds the entry, its password only in the file of mode 0600.
TEST_F(IsogramSettings, AServerAddedFromTheListIsSavedAndUsed) {
  ASSERT_TRUE(Do("Open Connection Service Isogram URL \"" + router_ + "\" Into n")) << Errors();
  const std::string address = router_ + "/private";
  int ran = 0;
  const std::string statement =
      Run({FwPress(kServers), FwPress(1)},
          {Script(kList, {FwPress(5), FwPress(1)}),
           Script(kEntry, {FwType(4, "Loop"), FwType(5, "  " + address + " "), FwType(24, "bob"),
                           FwType(26, "s3cret"), FwCheck(28, 1), FwPress(1)})},
          &ran);
  EXPECT_TRUE(ran) << Errors();
  EXPECT_TRUE(Uses(statement, NumberOf(address + "\\bob"))) << statement;
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "3");
  cv::ForgetRoutingServerList();
  const cv::GeocodeServerEntry *e = cv::FindRoutingServer(address, "BOB");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, "Loop");
  EXPECT_EQ(e->password, "s3cret");
  struct stat st{};
  ASSERT_EQ(::stat(cv::RoutingServerListPath().c_str(), &st), 0);
  EXPECT_EQ(cvtest::ReadWhole(cv::RoutingServerListPath()).find("s3cret"), std::string::npos);
  const std::string passwords = cv::RoutingServerListPath().substr(0, cv::RoutingServerListPath().rfind('/') + 1) +
                                "RoutingServerPasswords.txt";
  ASSERT_EQ(::stat(passwords.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The server list of the settings dialog: choosing an entry moves the run to that
// server's connection; an entry no connection can be had for leaves the one before.
TEST_F(IsogramSettings, TheServerChosenInTheListGivesTheConnection) {
  cv::GeocodeServerEntry plain, other, broken;
  plain.name = "Plain";
  plain.address = router_;
  other.name = "Other";
  other.address = router_ + "/private";
  other.user = "bob";
  other.password = "s3cret";
  broken.name = "Broken";
  broken.address = "ftp://127.0.0.1/";
  ASSERT_TRUE(cv::AddRoutingServer(plain, nullptr));
  ASSERT_TRUE(cv::AddRoutingServer(other, nullptr));
  ASSERT_TRUE(cv::AddRoutingServer(broken, nullptr));
  // The default (the first) gives the first run's connection.
  std::string statement = Run({FwPress(1)});
  EXPECT_TRUE(Uses(statement, NumberOf(router_ + "\\"))) << statement;
  statement = Run({FwValue(kServerCombo, "Other"), FwPress(1)});
  EXPECT_TRUE(Uses(statement, NumberOf(router_ + "/private\\bob"))) << statement;
  statement = Run({FwValue(kServerCombo, "Broken"), FwPress(1)});
  EXPECT_TRUE(Uses(statement, NumberOf(router_ + "/private\\bob"))) << statement;
  EXPECT_NE(cvtest::TakeShownMessages().find("not an http or https address"), std::string::npos);
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "9");
}

// A default server no connection can be had for: its reason is shown and the list offers
// another; cancelled there, the command ends quietly.
TEST_F(IsogramSettings, ABrokenDefaultServerOffersTheList) {
  cv::GeocodeServerEntry broken, good;
  broken.name = "Broken";
  broken.address = "ftp://127.0.0.1/";
  good.name = "Good";
  good.address = router_;
  ASSERT_TRUE(cv::AddRoutingServer(broken, nullptr));
  ASSERT_TRUE(cv::AddRoutingServer(good, nullptr));
  cv::PushScriptedDialog(Script(kList, {FwPress(2)}));
  EXPECT_TRUE(Do("Run Menu Command 425")) << Errors();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cvtest::TakeShownMessages().find("not an http or https address"), std::string::npos);
  // Good chosen from the list: the run uses it.
  const std::string statement = Run({FwPress(1)}, {}, nullptr, {Script(kList, {FwSelect(4, 1), FwPress(1)})});
  EXPECT_TRUE(Uses(statement, NumberOf(router_ + "\\"))) << statement;
  EXPECT_EQ(Print("TableInfo(Out, 8)"), "3");
}

// The list dialog: Set Default marks another entry; Remove takes one out; Cancel keeps the
// dialog's server and leaves the files alone; the information dialog opens on the
// selected server.
TEST_F(IsogramSettings, TheListDialogsDefaultRemoveCancelAndInformation) {
  cv::GeocodeServerEntry a, b;
  a.name = "A";
  a.address = router_;
  b.name = "B";
  b.address = router_ + "/v2/isochrones/driving-car";
  int idB = 0;
  ASSERT_TRUE(cv::AddRoutingServer(a, nullptr));
  ASSERT_TRUE(cv::AddRoutingServer(b, &idB));
  ASSERT_TRUE(cv::SaveRoutingServerList());
  // B made the default, then cancelled: the run stays with A, nothing saved.
  std::string statement = Run({FwPress(kServers), FwPress(kServerInfo), FwPress(1)},
                              {Script(kList, {FwSelect(4, 1), FwPress(8), FwPress(2)}), Script(kInfo, {FwPress(1)})});
  EXPECT_TRUE(Uses(statement, NumberOf(router_ + "\\"))) << statement;
  EXPECT_EQ(cv::DefaultRoutingServer(), idB);  // taken at once, saved only by OK
  cv::ForgetRoutingServerList();
  EXPECT_EQ(cv::RoutingServers().front().name, "A");
  EXPECT_NE(cv::DefaultRoutingServer(), cv::FindRoutingServer(b.address, "")->id);
  // Remove A and OK: the list read again holds B alone, the run uses B.
  statement = Run({FwPress(kServers), FwPress(1)}, {Script(kList, {FwSelect(4, 0), FwPress(7), FwPress(1)})});
  EXPECT_TRUE(Uses(statement, NumberOf(b.address + "\\"))) << statement;
  cv::ForgetRoutingServerList();
  ASSERT_EQ(cv::RoutingServers().size(), 1u);
  EXPECT_EQ(cv::RoutingServers().front().name, "B");
}

// The entry dialog's rules: the same address and user as another entry (8115), time-outs
// out of range (3091) keep it open; without Remember the password is not kept.
TEST_F(IsogramSettings, TheEntryDialogsRules) {
  cv::GeocodeServerEntry a;
  a.name = "A";
  a.address = router_;
  a.user = "bob";
  ASSERT_TRUE(cv::AddRoutingServer(a, nullptr));
  Run({FwPress(kServers), FwPress(2)},
      {Script(kList, {FwPress(5), FwPress(1)}),
       Script(kEntry, {FwType(4, "Second"), FwType(5, router_), FwType(24, "BOB"), FwType(26, "pw"), FwPress(1),
                       FwType(24, "ann"), FwCheck(7, 1), FwType(8, "0"), FwPress(1), FwType(8, "30"), FwType(9, "30"),
                       FwType(10, "3600"), FwCheck(28, 0), FwPress(1)})});
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("already has this server with this user name"), std::string::npos) << shown;
  EXPECT_NE(shown.find("whole number from 1 to 3600"), std::string::npos) << shown;
  const cv::GeocodeServerEntry *e = cv::FindRoutingServer(router_, "ann");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, "Second");
  EXPECT_TRUE(e->password.empty());
  EXPECT_EQ(e->timeouts[0], 30);
  EXPECT_EQ(e->timeouts[2], 3600);
}

// Band labels edited in the list: a number another band has (8101) or no number (8111)
// is refused; a new value is sorted into place. The style picker on a band gives its pen
// and brush to the statement.
TEST_F(IsogramSettings, BandLabelsAndStylesAreEdited) {
  ASSERT_TRUE(Do("Open Connection Service Isogram URL \"" + router_ + "\" Into n")) << Errors();
  const std::string statement =
      Run({FwSelect(kBands, 0), FwType(kBands, "10"), FwType(kBands, "ten"), FwType(kBands, " 25 "),
           FwSelect(kBands, 2), FwPress(kBandStyle), FwPress(1)},
          {Script(kRegionStyle, {FwValue(20, "on"), FwType(19, "2"), FwPress(1)})});
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("Another band has the value 10"), std::string::npos) << shown;
  EXPECT_NE(shown.find("ten is not a number"), std::string::npos) << shown;
  EXPECT_NE(statement.find("Time 10 Brush (44,32768) Pen (2,2,32768), 15 Brush (44,255) Pen (2,2,255), 25 Brush "
                           "(44,16711680) Pen (30,2,16711680)"),
            std::string::npos)
      << statement;
}

}  // namespace isogram_settings_dialog_test
}  // namespace
