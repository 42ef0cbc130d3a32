// The service account dialog (3625) through the launcher, against the loopback geocoder
// and router (CV_GEOCODER_URL, CV_ROUTER_URL) behind their login (user bob, password
// s3cret): the run reads a copy of the resource file whose region host and paths lead to
// the two loopback servers, as an installation's would lead to its own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "test_support.h"

namespace {
namespace isogram_account_launcher_test {

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string Port(const char *variable) {
  const char *url = std::getenv(variable);
  if (!url || !*url) {
    ADD_FAILURE() << variable << " is not set: start the loopback servers (scripts/test_servers.sh start) and "
                     "export what they print";
    return {};
  }
  const std::string text = url;
  return text.substr(text.rfind(':') + 1);
}

// Replaces the text of one id in the joined resource file.
void SetText(std::string *res, const std::string &id, const std::string &text) {
  const std::string mark = "\n" + id + " ";
  const auto at = res->find(mark);
  ASSERT_NE(at, std::string::npos) << id;
  const auto end = res->find('\n', at + 1);
  res->replace(at + 1, end - at - 1, id + " " + text);
}

class AccountLauncher : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = cvtest::FreshFolder("isogram_account_launcher");
    std::string res = cvtest::ReadWhole(std::string(CV_BINARY_DIR) + "/lib/cvres950.txt");
    ASSERT_FALSE(res.empty());
    geocoder_ = Port("CV_GEOCODER_URL");
    router_ = Port("CV_ROUTER_URL");
    ASSERT_FALSE(geocoder_.empty() || router_.empty());
    SetText(&res, "7295", "127.0.0.1");  // the region chosen at start
    SetText(&res, "7298", ":" + geocoder_ + "/private");
    SetText(&res, "7299", ":" + router_ + "/private");
    cvtest::WriteWhole(dir_ + "/res.txt", res);
  }
  Outcome Run(const std::string &answers, const std::string &statements) {
    cvtest::WriteWhole(dir_ + "/run.answers", answers);
    cvtest::WriteWhole(dir_ + "/run.in", statements);
    const std::string home = dir_ + "/home";
    const std::string command = "cd '" + dir_ + "' && env HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                                "/.config' XDG_DATA_HOME='" + home + "/.local/share' CORVANE_RESOURCES='" + dir_ +
                                "/res.txt' '" + CV_BINARY_DIR +
                                "/bin/zodavozi' --answers run.answers < run.in > run.out 2> run.err";
    Outcome o;
    const int status = std::system(command.c_str());
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = cvtest::ReadWhole(dir_ + "/run.out");
    o.err = cvtest::ReadWhole(dir_ + "/run.err");
    return o;
  }
  std::string Settings(const std::string &file) {
    return cvtest::ReadWhole(dir_ + "/home/.local/share/Corvane/Corvane/Velstar/950/" + file);
  }
  int Mode(const std::string &file) {
    struct stat st{};
    const std::string path = dir_ + "/home/.local/share/Corvane/Corvane/Velstar/950/" + file;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  }
  static int Count(const std::string &text, const std::string &what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::string Geocoding() const { return "http://127.0.0.1:" + geocoder_ + "/private"; }
  std::string Routing() const { return "http://127.0.0.1:" + router_ + "/private"; }
  std::string dir_, geocoder_, router_;
};

constexpr const char *kConnect = "dialog 3625\ntype 9 bob\ntype 10 s3cret\npress 13\nok\n";

// Connect registers both servers as their lists' defaults with the password remembered
// (only in the files of mode 0600), and the IsoGram command then draws through the
// routing server's login with no connection opened by hand.
TEST_F(AccountLauncher, ConnectRegistersBothServersAndTheIsogramCommandUsesThem) {
  const std::string statements =
      "Run Menu Command 1215\n"
      "Create Table Src (name Char(20)) File \"" + dir_ + "/src.tab\"\n"
      "Create Map For Src CoordSys Earth Projection 1, 104\n"
      "Insert Into Src (name, obj) Values (\"p\", CreatePoint(8.5, 47.3))\n"
      "Create Table Out (name Char(20)) File \"" + dir_ + "/out.tab\"\n"
      "Create Map For Out CoordSys Earth Projection 1, 104\n"
      "Run Menu Command 425\n"
      "Print \"regions \" + TableInfo(Out, 8)\n"
      "Commit Table Src\nCommit Table Out\n";
  const Outcome o = Run(std::string(kConnect) + "dialog 6276\nset 4 Src\nset 5 Out\nok\ndialog 10000\nok\n", statements);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("regions 3"), std::string::npos) << o.out << o.err;
  EXPECT_NE((o.out + o.err).find("servers of the account are set up"), std::string::npos) << o.out << o.err;
  const std::string geocoding = Settings("GeocodeServerList.txt"), routing = Settings("RoutingServerList.txt");
  EXPECT_EQ(geocoding, "server\tCorvane Geocoding\t" + Geocoding() + "\t1\tbob\t-1\t-1\t-1\t1\t1\n");
  EXPECT_EQ(routing, "server\tCorvane Routing\t" + Routing() + "\t0\tbob\t-1\t-1\t-1\t1\t1\n");
  EXPECT_EQ(Settings("GeocodeServerPasswords.txt"), Geocoding() + "\tbob\ts3cret\n");
  EXPECT_EQ(Settings("RoutingServerPasswords.txt"), Routing() + "\tbob\ts3cret\n");
  EXPECT_EQ(Mode("GeocodeServerPasswords.txt"), 0600);
  EXPECT_EQ(Mode("RoutingServerPasswords.txt"), 0600);
  EXPECT_EQ((o.out + o.err).find("s3cret"), std::string::npos);
}

// Remember cleared: the entries hold no password and no password file is written. A
// second connect with the same user replaces the entries (and here keeps the password),
// while another user's entry is added beside them and becomes the default.
TEST_F(AccountLauncher, TheEntriesFollowTheRememberBoxAndAreReplacedForTheSameUser) {
  Outcome o = Run("dialog 3625\ntype 9 bob\ntype 10 s3cret\nset 11 off\npress 13\nok\n", "Run Menu Command 1215\n");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Count(Settings("RoutingServerList.txt"), "\tbob\t-1\t-1\t-1\t0\t1\n"), 1) << Settings("RoutingServerList.txt");
  EXPECT_EQ(Count(Settings("GeocodeServerList.txt"), "\tbob\t-1\t-1\t-1\t0\t1\n"), 1);
  EXPECT_EQ(Mode("RoutingServerPasswords.txt"), -1);
  EXPECT_EQ(Mode("GeocodeServerPasswords.txt"), -1);

  o = Run(std::string(kConnect) + "dialog 3625\ntype 9 bob\ntype 10 s3cret\npress 13\nok\n"
                                  "dialog 3625\ntype 9 ann\ntype 10 other\nset 11 off\npress 13\nok\n",
          "Run Menu Command 1215\nRun Menu Command 1215\nRun Menu Command 1215\n");
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string routing = Settings("RoutingServerList.txt");
  EXPECT_EQ(Count(routing, "\n"), 2) << routing;
  EXPECT_EQ(Count(routing, "\tbob\t-1\t-1\t-1\t1\t0\n"), 1) << routing;
  EXPECT_EQ(Count(routing, "\tann\t-1\t-1\t-1\t0\t1\n"), 1) << routing;
  EXPECT_EQ(Count(Settings("GeocodeServerList.txt"), "\n"), 2);
  EXPECT_EQ(Settings("RoutingServerPasswords.txt"), Routing() + "\tbob\ts3cret\n");
  EXPECT_EQ(Settings("GeocodeServerPasswords.txt"), Geocoding() + "\tbob\ts3cret\n");
}

// A missing user name or password is asked for and the dialog stays; servers that do not
// answer, or refuse the login, register nothing and say so, as does an address the library
// refuses at once.
TEST_F(AccountLauncher, MissingFieldsAndFailedConnectsRegisterNothing) {
  const std::string original = cvtest::ReadWhole(dir_ + "/res.txt");
  const struct {
    const char *what, *answers, *shown;
    const char *id, *text;  // a resource text changed for the case
  } cases[] = {
      {"no user", "dialog 3625\ntype 10 s3cret\npress 13\nok\n", "Give the account's user name.", nullptr, nullptr},
      {"no password", "dialog 3625\ntype 9 bob\npress 13\nok\n", "Give the account's password.", nullptr, nullptr},
      {"bad address", "dialog 3625\nitem 8 0\ntype 9 bob\ntype 10 s3cret\nset 12 on\npress 13\nok\n",
       "not an http or https address", "7306", "ftp://"},
      // Nobody listens at port 1 of this machine.
      {"no geocoding server", kConnect, "could not be reached: http://127.0.0.1:1/", "7298",
       ":1/private"},
      {"no routing server", kConnect, "could not be reached: http://127.0.0.1:1/", "7299", ":1/private"},
      {"wrong password", "dialog 3625\ntype 9 bob\ntype 10 wrong\npress 13\nok\n", "HTTP status 401", nullptr,
       nullptr},
  };
  for (const auto &c : cases) {
    std::string res = original;
    if (c.id) SetText(&res, c.id, c.text);
    cvtest::WriteWhole(dir_ + "/res.txt", res);
    const Outcome o = Run(c.answers, "Run Menu Command 1215\n");
    EXPECT_EQ(o.status, 0) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find(c.shown), std::string::npos) << c.what << ": " << o.err;
    EXPECT_EQ(o.err.find("servers of the account are set up"), std::string::npos) << c.what << ": " << o.err;
    EXPECT_TRUE(Settings("RoutingServerList.txt").empty()) << c.what;
    EXPECT_TRUE(Settings("GeocodeServerList.txt").empty()) << c.what;
  }
  cvtest::WriteWhole(dir_ + "/res.txt", original);
}

// The first-use form comes up from the geocode command when no geocoding server is set
// up: a connect closes it and the command goes on with the account's server.
TEST_F(AccountLauncher, TheGeocodeCommandOffersTheAccountFirst) {
  const Outcome o = Run("dialog 3625\ntype 9 bob\ntype 10 s3cret\npress 13\ndialog 3602\ncancel\n",
                        "Create Table sp (Address Char(40)) File \"" + dir_ + "/sp.tab\"\n"
                        "Run Menu Command 424\nPrint \"after\"\n");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("after"), std::string::npos) << o.out << o.err;
  EXPECT_EQ(o.err.find("3602"), std::string::npos) << o.err;  // the job dialog took its answer
  EXPECT_EQ(Count(Settings("GeocodeServerList.txt"), "\n"), 1);
}

// OK in the first-use form sets the account up as Connect does, says so, and the command
// goes on to its job; an OK that cannot connect says why and leaves nothing set up.
TEST_F(AccountLauncher, OkInTheFirstUseFormSetsTheAccountUpAndGoesOn) {
  const Outcome o = Run("dialog 3625\ntype 9 bob\ntype 10 s3cret\nok\ndialog 3602\ncancel\n",
                        "Create Table sp (Address Char(40)) File \"" + dir_ + "/sp.tab\"\n"
                        "Run Menu Command 424\nPrint \"after\"\n");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("after"), std::string::npos) << o.out << o.err;
  EXPECT_NE(o.err.find("servers of the account are set up"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("3602"), std::string::npos) << o.err;  // the job dialog came and took its answer
  EXPECT_EQ(Count(Settings("GeocodeServerList.txt"), "\n"), 1);
}

// Closed without an account, the command says that nothing was geocoded and why.
TEST_F(AccountLauncher, OkInTheFirstUseFormWithoutAUserSaysSo) {
  const struct {
    const char *answers, *shown;
  } cases[] = {
      {"dialog 3625\ntype 10 s3cret\nok\ncancel\n", "Give the account's user name."},
      {"dialog 3625\nok\n", "No geocoding server is set up, so nothing was geocoded."},
      {"dialog 3625\ncancel\n", "No geocoding server is set up, so nothing was geocoded."},
  };
  for (const auto &c : cases) {
    const Outcome o = Run(c.answers, "Run Menu Command 424\nPrint \"after\"\n");
    EXPECT_EQ(o.status, 1) << c.answers << o.err;
    EXPECT_NE(o.out.find("after"), std::string::npos) << c.answers << o.out;
    EXPECT_NE(o.err.find(c.shown), std::string::npos) << c.answers << o.err;
    EXPECT_NE(o.err.find("No geocoding server is set up"), std::string::npos) << c.answers << o.err;
    EXPECT_TRUE(Settings("GeocodeServerList.txt").empty());
  }
}

}  // namespace isogram_account_launcher_test
}  // namespace
