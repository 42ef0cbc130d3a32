// The Geocode statement's interactive match in a batch run of the launcher: enough rows
// for the progress meter, then a row with several places, whose find-address dialog takes
// its answer from the answers file (the meter must not take it), against the loopback
// geocoder (CV_GEOCODER_URL).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace {
namespace geocode_launcher_test {

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome RunLauncher(const std::string &folder, const std::string &answers, const std::string &statements) {
  cvtest::WriteWhole(folder + "/run.answers", answers);
  cvtest::WriteWhole(folder + "/run.in", statements);
  const std::string home = folder + "/home";
  const std::string command = "cd '" + folder + "' && env HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                              "/.config' XDG_DATA_HOME='" + home + "/.local/share' '" + CV_BINARY_DIR +
                              "/bin/zodavozi' --answers run.answers < run.in > run.out 2> run.err";
  Outcome o;
  const int status = std::system(command.c_str());
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = cvtest::ReadWhole(folder + "/run.out");
  o.err = cvtest::ReadWhole(folder + "/run.err");
  return o;
}

TEST(GeocodeLauncher, TheMatchDialogTakesItsAnswerAfterTheProgressMeter) {
  const char *url = std::getenv("CV_GEOCODER_URL");
  ASSERT_TRUE(url) << "CV_GEOCODER_URL is not set: start scripts/servers/geocoder.sh (test.sh does)";
  struct Case {
    const char *what;
    const char *answers;
    const char *summary;
    const char *printed;  // the Springfield row afterwards
    int status;
  };
  // The server lists the Springfields of Illinois, Massachusetts and Missouri in this order.
  const Case cases[] = {
      {"the third place", "dialog 3617\nitem 29 2\nok\n", "Geocoded 61 rows, 0 not geocoded",
       "row S.\npoints 61, in Missouri 1", 0},
      {"skipped", "dialog 3617\npress 32\n", "Geocoded 60 rows, 1 not geocoded", "row N.\npoints 60, in Missouri 0", 0},
      // Without an answer the dialog is cancelled and so is the run: the statement fails and
      // none of its rows is written, the ones answered before the dialog included.
      {"no answer", "", "Geocoded 0 rows, 61 not geocoded", "row .\npoints 0, in Missouri 0", 1},
  };
  for (const Case &c : cases) {
    const std::string dir = cvtest::FreshFolder("geocode_launcher");
    std::string in = "Dim c As Integer\n"
                     "Create Table sp (Address Char(40), City Char(20), GeoResult Char(10)) File \"" +
                     dir + "/sp.tab\"\nCreate Map For sp CoordSys Earth Projection 1, 104\n";
    // More rows than run without the meter, each with one place.
    for (int i = 0; i < 60; ++i)
      in += "Insert Into sp (Address, City) Values (\"1600 Pennsylvania Avenue NW\", \"Washington\")\n";
    in += "Insert Into sp (Address, City) Values (\"1 Main Street\", \"Springfield\")\n"
          "Commit Table sp\n"
          "Open Connection Service Geocode URL \"" + std::string(url) + "\" Into c Interactive On\n"
          "Geocode c Input Table sp street=Address, municipality=City, country=\"USA\" "
          "Output point on GeoResult=resultcode interactive on max candidates all\n"
          "Fetch Last From sp\n"
          "Print \"row \" + Left$(sp.GeoResult, 1) + \".\"\n"
          "Select * From sp Where Obj Into placed NoSelect\n"
          "Select * From placed Where City = \"Springfield\" And Abs(CentroidX(obj) + 93.2923) < 0.0001 "
          "Into missouri NoSelect\n"
          "Print \"points \" + TableInfo(placed, 8) + \", in Missouri \" + TableInfo(missouri, 8)\n"
          "Rollback Table sp\n";
    const Outcome o = RunLauncher(dir, c.answers, in);
    EXPECT_EQ(o.status, c.status) << c.what << ": " << o.err;
    EXPECT_NE(o.out.find(c.printed), std::string::npos) << c.what << ": " << o.out << o.err;
    // The clean rows before it were written either way.
    EXPECT_NE(o.out.find(c.summary), std::string::npos) << c.what << ": " << o.out;
  }
}

// Geocode Using Server (424) run with its defaults as a user first meets them: the rows
// geocoded get their points, and a row with several places asks which (the third,
// Missouri's, chosen here) instead of silently taking the first.
TEST(GeocodeLauncher, TheCommandsDefaultsWritePointsAndAskAmongCandidates) {
  const char *url = std::getenv("CV_GEOCODER_URL");
  ASSERT_TRUE(url) << "CV_GEOCODER_URL is not set: start scripts/servers/geocoder.sh (test.sh does)";
  const std::string dir = cvtest::FreshFolder("geocode_command_defaults");
  const std::string settings = dir + "/home/.local/share/Corvane/Corvane/Velstar/950";
  std::filesystem::create_directories(settings);
  cvtest::WriteWhole(settings + "/GeocodeServerList.txt",
                     "server\tLoop\t" + std::string(url) + "\t1\t\t-1\t-1\t-1\t0\t1\n");
  const std::string in =
      "Create Table cust (Name Char(20), Address Char(40), City Char(20), GeoResult Char(10)) File \"" + dir +
      "/cust.tab\"\n"
      "Insert Into cust (Name, Address, City) Values (\"White House\", \"1600 Pennsylvania Avenue NW\", "
      "\"Washington\")\n"
      "Insert Into cust (Name, Address, City) Values (\"Empire\", \"350 Fifth Avenue\", \"New York\")\n"
      "Insert Into cust (Name, Address, City) Values (\"Spring\", \"1 Main Street\", \"Springfield\")\n"
      "Insert Into cust (Name, Address, City) Values (\"Lost\", \"9 Nowhere Road\", \"Atlantis\")\n"
      "Commit Table cust\n"
      "Run Menu Command 424\n"
      "Select * From cust Where Obj Into placed NoSelect\n"
      "Print \"points \" + TableInfo(placed, 8)\n"
      "Select * From placed Where Name = \"Spring\" And Abs(CentroidX(obj) + 93.2923) < 0.0001 Into mo NoSelect\n"
      "Print \"in Missouri \" + TableInfo(mo, 8)\n"
      "Rollback Table cust\n";
  const Outcome o = RunLauncher(dir, "dialog 3602\nok\ndialog 3626\nok\ndialog 3617\nitem 29 2\nok\n", in);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("3 of 4 rows geocoded (75%)"), std::string::npos) << o.err;
  EXPECT_NE(o.out.find("points 3\nin Missouri 1\n"), std::string::npos) << o.out << o.err;
  EXPECT_EQ(o.err.find("no answer"), std::string::npos) << o.err;
}

// Open Connection proves its server: one nobody answers at (port 1 of this machine) gives
// no connection number, and the run says why.
TEST(ConnectionLauncher, AServerOutOfReachGivesNoConnection) {
  for (const char *kind : {"Geocode", "Isogram"}) {
    const std::string dir = cvtest::FreshFolder("connection_launcher");
    const Outcome o = RunLauncher(dir, "", std::string("Dim c As Integer\nc = 7\nOpen Connection Service ") + kind +
                                               " URL \"http://127.0.0.1:1/\" Into c\nPrint \"number \" + c\n");
    EXPECT_EQ(o.status, 1) << kind;
    EXPECT_NE(o.err.find("The server could not be reached: http://127.0.0.1:1/"), std::string::npos) << kind << o.err;
    EXPECT_NE(o.err.find("The connection could not be opened."), std::string::npos) << kind << o.err;
    EXPECT_EQ(o.out, "number 0\n") << kind;
  }
}

// A password inside a service's address (http://user:secret@host/) is used, never shown:
// the messages, and the statements quoted after them, give it as ****.
TEST(ConnectionLauncher, APasswordInAnAddressIsNeverShown) {
  const char *url = std::getenv("CV_GEOCODER_URL");
  ASSERT_TRUE(url) << "CV_GEOCODER_URL is not set: start scripts/servers/geocoder.sh (test.sh does)";
  const std::string geocoder = url;
  const std::string dir = cvtest::FreshFolder("connection_password");
  cvtest::WriteWhole(dir + "/far.xml", "<?xml version=\"1.0\"?>\n<WfsRequest server=\"http://ann:s3cret@127.0.0.1:1/wfs\" "
                                       "version=\"1.0.0\" typeName=\"states\" srsName=\"EPSG:4326\"/>\n");
  struct Case {
    const char *what;
    std::string statements;
    const char *shown;  // what the run tells, the password masked
  };
  const Case cases[] = {
      {"geocoder out of reach",
       "Dim c As Integer\nOpen Connection Service Geocode URL \"http://ann:s3cret@127.0.0.1:1/\" Into c\n",
       "could not be reached: http://ann:****@127.0.0.1:1/"},
      {"router out of reach",
       "Dim c As Integer\nOpen Connection Service Isogram URL \"http://ann:s3cret@127.0.0.1:1/ors\" Into c\n",
       "could not be reached: http://ann:****@127.0.0.1:1/ors"},
      {"WFS server out of reach", "Register Table \"" + dir + "/far.xml\" Type \"WFS\" Into \"" + dir + "/far.TAB\"\n",
       "http://ann:****@127.0.0.1:1/wfs"},
      // The login of the address is the one sent: a wrong one is refused, named masked.
      {"login refused",
       "Dim c As Integer\nOpen Connection Service Geocode URL \"" +
           geocoder.substr(0, 7) + "bob:s3cretX@" + geocoder.substr(7) + "/private/\" Into c\n",
       "HTTP status 401"},
  };
  for (const Case &c : cases) {
    const Outcome o = RunLauncher(dir, "", c.statements);
    EXPECT_EQ(o.status, 1) << c.what;
    EXPECT_NE(o.err.find(c.shown), std::string::npos) << c.what << ": " << o.err;
    EXPECT_NE(o.err.find(":****@"), std::string::npos) << c.what << ": " << o.err;
    EXPECT_EQ((o.out + o.err).find("s3cret"), std::string::npos) << c.what << ": " << o.out << o.err;
  }
  // The right login in the address gets in.
  const Outcome o = RunLauncher(dir, "", "Dim c As Integer\nDim p As Object\nOpen Connection Service Geocode URL \"" +
                                             geocoder.substr(0, 7) + "bob:s3cret@" + geocoder.substr(7) +
                                             "/private/\" Into c\nGeocode c Input Country = \"x\", PlaceName = "
                                             "\"Chile\" Output Into Variable p Point\nPrint ObjectInfo(p, 1)\n");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("\n5\n"), std::string::npos) << o.out << o.err;
}

// A connection typed without an Interactive clause to a server that wants a login (401)
// asks for it through the login dialog (3616), once, and keeps it for its requests;
// Interactive Off never asks and is refused.
TEST(ConnectionLauncher, ATypedConnectionAnswered401AsksForTheLogin) {
  const char *geocoder = std::getenv("CV_GEOCODER_URL");
  const char *router = std::getenv("CV_ROUTER_URL");
  ASSERT_TRUE(geocoder && router) << "CV_GEOCODER_URL or CV_ROUTER_URL is not set: start the loopback servers "
                                     "(scripts/test_servers.sh start)";
  const std::string login = "dialog 3616\nset 5 \"bob\"\nset 6 \"s3cret\"\nok\n";
  const std::string source = "Create Table Src (name Char(20)) File \"src.tab\"\n"
                             "Create Map For Src CoordSys Earth Projection 1, 104\n"
                             "Insert Into Src (name, obj) Values (\"p\", CreatePoint(8.5, 47.3))\n"
                             "Create Table Out (name Char(20)) File \"out.tab\"\n"
                             "Create Map For Out CoordSys Earth Projection 1, 104\n";
  struct Case {
    const char *what;
    std::string statements, answers, printed;
    int status;
  };
  const Case cases[] = {
      {"geocoder",
       "Dim c As Integer\nDim p As Object\nOpen Connection Service Geocode URL \"" + std::string(geocoder) +
           "/private/\" Into c\nGeocode c Input Country = \"x\", PlaceName = \"Chile\" Output Into Variable p Point\n"
           "Geocode c Input Country = \"x\", PlaceName = \"Norway\" Output Into Variable p Point\n"
           "Print \"point \" + ObjectInfo(p, 1)\n",
       login, "point 5\n", 0},
      {"router",
       "Dim c As Integer\nOpen Connection Service Isogram URL \"" + std::string(router) + "/private\" Into c\n" +
           source + "Create Object As Isogram From Src Into Table Out Connection c Time 5 Units \"min\"\n"
                    "Print \"regions \" + TableInfo(Out, 8)\nRollback Table Src\nRollback Table Out\n",
       login, "regions 1\n", 0},
      {"not interactive",
       "Dim c As Integer\nOpen Connection Service Geocode URL \"" + std::string(geocoder) +
           "/private/\" Into c Interactive Off\nPrint \"number \" + c\n",
       "", "number 0\n", 1},
  };
  for (const Case &c : cases) {
    const std::string dir = cvtest::FreshFolder("connection_login");
    const Outcome o = RunLauncher(dir, c.answers, c.statements);
    EXPECT_EQ(o.status, c.status) << c.what << ": " << o.err;
    EXPECT_NE(o.out.find(c.printed), std::string::npos) << c.what << ": " << o.out << o.err;
    EXPECT_EQ(o.err.find("3616"), std::string::npos) << c.what << ": " << o.err;  // asked only when answered
    if (c.status) { EXPECT_NE(o.err.find("HTTP status 401"), std::string::npos) << c.what << ": " << o.err; }
  }
}

// Addresses beyond ASCII reach the geocoder as the characters typed (its protocol is UTF-8
// whatever the program's own set), and the names it answers come back into the table as
// the same characters: a place whose name has them is found, and its name read back.
TEST(GeocodeLauncher, AddressesBeyondAsciiAreSentAndReadBackAsTyped) {
  const char *url = std::getenv("CV_GEOCODER_URL");
  ASSERT_TRUE(url) << "CV_GEOCODER_URL is not set: start scripts/servers/geocoder.sh (test.sh does)";
  const std::string dir = cvtest::FreshFolder("geocode_texts");
  const std::string name = "C\u00f4te d'Ivoire";
  const Outcome o = RunLauncher(
      dir, "",
      "Dim c As Integer\nDim p As Object\n"
      "Create Table t (Place Char(30), Found Char(30)) File \"" + dir + "/t.tab\"\n"
      "Create Map For t CoordSys Earth Projection 1, 104\n"
      "Insert Into t (Place) Values (\"" + name + "\")\nCommit Table t\n"
      "Open Connection Service Geocode URL \"" + std::string(url) + "\" Into c\n"
      "Geocode c Input Country = \"x\", PlaceName = \"" + name + "\" Output Into Variable p Point\n"
      "Print \"x \" + Round(CentroidX(p), 0.01)\n"
      "Geocode c Input Table t placename=Place, country=\"x\" Output point on Found=placename\n"
      "Fetch First From t\nPrint t.Found\nPrint \"y \" + Round(CentroidY(t.obj), 0.01)\nRollback Table t\n");
  EXPECT_EQ(o.status, 0) << o.err;
  // The fixture's place: -5.68282, 7.540925.
  EXPECT_NE(o.out.find("x -5.68\n"), std::string::npos) << o.out << o.err;
  EXPECT_NE(o.out.find("\n" + name + "\ny 7.54\n"), std::string::npos) << o.out << o.err;
}

}  // namespace geocode_launcher_test
}  // namespace
