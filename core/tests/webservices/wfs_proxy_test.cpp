// A WFS table's exchanges take the connection settings of the web-service preferences, its
// saves as well as its fetches: with a proxy set (one started here on loopback), the
// fetch and the transaction both go through it and the save reaches the server. An answer
// to a transaction past the largest answer taken is refused: the save says why and is not
// made, the table keeps its edit unsaved and its files as they were.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "byte_order.h"
#include "settings/preferences.h"
#include "test_support.h"
#include "web_service_support.h"
#include "webservices/web_service_library.h"

namespace {
namespace wfs_proxy_test {

class WfsProxy : public cvtest::GeocoderTest {
 protected:
  void TearDown() override {
    for (int pid : pids_) ::kill(pid, SIGTERM);
    GeocoderTest::TearDown();
  }
  // Starts the proxy (scripts/servers/http_proxy.py) and sets the preferences to use it for
  // every address, this machine's too; its port, 0 when it did not start.
  int StartProxy(const std::string &name, bool oversized) {
    const std::string port = dir_ + "/" + name + ".port", pid = dir_ + "/" + name + ".pid";
    log_ = dir_ + "/" + name + ".log";
    const std::string command = "python3 '" + std::string(CV_SOURCE_DIR) + "/scripts/servers/http_proxy.py' '" +
                                port + "' '" + log_ + "'" + (oversized ? " oversized" : "") +
                                " </dev/null >/dev/null 2>&1 & echo $! > '" + pid + "'";
    if (std::system(command.c_str()) != 0) return 0;
    pids_.push_back(std::atoi(cvtest::ReadWhole(pid).c_str()));
    for (int k = 0; k < 100 && cvtest::ReadWhole(port).empty(); ++k) ::usleep(50000);
    const int number = std::atoi(cvtest::ReadWhole(port).c_str());
    unsigned char s[728] = {};
    EXPECT_TRUE(cv::GetPreference(s, cv::kPrefWebServices, 0, 728));
    cv::PutU16(s + 32, 3);
    std::memset(s + 34, 0, 64);
    std::memcpy(s + 34, "127.0.0.1", 9);
    cv::PutU16(s + 98, static_cast<std::uint16_t>(number));
    cv::PutU16(s + 100, 1);  // loopback addresses through the proxy too
    std::memset(s + 102, 0, 512);
    EXPECT_TRUE(cv::SetPreference(s, cv::kPrefWebServices, 0, 728));
    cv::ApplyWebServicePrefs();
    return number;
  }
  // The lines of the proxy's log that begin with the method.
  std::vector<std::string> Passed(const std::string &method) const {
    std::vector<std::string> lines;
    std::string all = cvtest::ReadWhole(log_);
    for (std::size_t at = 0; at < all.size();) {
      std::size_t end = all.find('\n', at);
      if (end == std::string::npos) end = all.size();
      const std::string line = all.substr(at, end - at);
      if (line.rfind(method + " ", 0) == 0) lines.push_back(line);
      at = end + 1;
    }
    return lines;
  }
  std::vector<std::size_t> Files() const {
    std::vector<std::size_t> all;
    for (const char *ext : {".TAB", ".DAT", ".MAP", ".ID", ".xml", ".fid"})
      all.push_back(std::hash<std::string>()(cvtest::ReadWhole(dir_ + "/edits" + ext)));
    return all;
  }
  void OpenEdits() {
    const char *url = std::getenv("CV_QGIS_SERVER_URL");
    ASSERT_TRUE(url && *url) << "CV_QGIS_SERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
    std::string server;
    for (const char *c = url; *c; ++c) server += *c == '&' ? std::string("&amp;") : std::string(1, *c);
    cvtest::WriteWhole(dir_ + "/edits.xml", "<?xml version=\"1.0\"?>\n<WfsRequest server=\"" + server +
                                                "\" version=\"1.0.0\" typeName=\"edits_proxied\" "
                                                "srsName=\"EPSG:4326\" maxFeatures=\"3\"/>\n");
    ASSERT_TRUE(Do("Register Table \"" + dir_ + "/edits.xml\" Type \"WFS\" Editable Into \"" + dir_ + "/edits.TAB\""))
        << Errors();
    ASSERT_TRUE(Do("Open Table \"" + dir_ + "/edits.TAB\"")) << Errors();
  }
  std::vector<int> pids_;
  std::string log_;
};

TEST_F(WfsProxy, FetchesAndSavesGoThroughTheProxyOfThePreferences) {
  ASSERT_NE(StartProxy("proxy", false), 0);
  ASSERT_NO_FATAL_FAILURE(OpenEdits());
  EXPECT_FALSE(Passed("GET").empty()) << "the fetch went past the proxy";
  ASSERT_TRUE(Do("Update edits Set name = \"Proxied\" Where RowID = 1")) << Errors();
  ASSERT_TRUE(Do("Commit Table edits")) << Errors();
  const std::vector<std::string> posts = Passed("POST");
  ASSERT_EQ(posts.size(), 1u) << "the save went past the proxy";
  EXPECT_NE(posts[0].find("http://127.0.0.1:"), std::string::npos) << posts[0];
  // The server has the edit: read back through the proxy, the row is as saved.
  ASSERT_TRUE(Do("WFS Refresh Table edits")) << Errors();
  bool found = false;
  for (int row = 1; row <= 3; ++row) {
    Do("Fetch Rec " + std::to_string(row) + " From edits");
    found = found || Print("edits.name") == "Proxied";
  }
  EXPECT_TRUE(found);
}

TEST_F(WfsProxy, AnOversizedTransactionAnswerIsRefusedAndTheEditKept) {
  ASSERT_NE(StartProxy("oversized", true), 0);
  ASSERT_NO_FATAL_FAILURE(OpenEdits());
  const std::vector<std::size_t> kept = Files();
  ASSERT_TRUE(Do("Insert Into edits (code, name, obj) Values (4002, \"Huge\", CreatePoint(1, 2))")) << Errors();
  EXPECT_FALSE(Do("Commit Table edits"));
  EXPECT_EQ(Passed("POST").size(), 1u);
  EXPECT_NE(Errors().find("answer too large"), std::string::npos) << Errors();
  EXPECT_EQ(Files(), kept);
  EXPECT_EQ(Print("TableInfo(edits, 8)"), "4");
  EXPECT_TRUE(Do("Rollback Table edits")) << Errors();
  EXPECT_EQ(Print("TableInfo(edits, 8)"), "3");
}

}  // namespace wfs_proxy_test
}  // namespace
