// A WFS fetch runs under the progress meter: Esc (the meter's Cancel) stops it, says so, and
// the table keeps its old cache, request and feature ids, byte for byte; a fetch left to
// run refreshes the table. The meter's bar follows the answer as it comes in.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "dialogs/progress_meter.h"
#include "test_support.h"
#include "web_service_support.h"

namespace {
namespace wfs_fetch_progress_test {

class WfsFetchProgress : public cvtest::GeocoderTest {
 protected:
  std::vector<std::size_t> Files() const {
    std::vector<std::size_t> all;
    for (const char *ext : {".TAB", ".DAT", ".MAP", ".ID", ".xml", ".fid"})
      all.push_back(std::hash<std::string>()(cvtest::ReadWhole(dir_ + "/edits" + ext)));
    return all;
  }
  // A request file of the map server at the address the variable names (the test fails
  // without it) for a feature type, at most `most` features (0: all).
  void WriteRequest(const char *variable, const std::string &file, const std::string &type, int most) {
    const char *url = std::getenv(variable);
    ASSERT_TRUE(url && *url) << variable << " is not set: start the map servers (scripts/servers/ows.sh start)";
    std::string server;
    for (const char *c = url; *c; ++c) server += *c == '&' ? std::string("&amp;") : std::string(1, *c);
    cvtest::WriteWhole(file, "<?xml version=\"1.0\"?>\n<WfsRequest server=\"" + server +
                                 "\" version=\"1.1.0\" typeName=\"" + type + "\" srsName=\"EPSG:4326\" maxFeatures=\"" +
                                 std::to_string(most) + "\"/>\n");
  }
};

TEST_F(WfsFetchProgress, CancellingTheMeterKeepsTheOldCacheAndIdsWhole) {
  ASSERT_NO_FATAL_FAILURE(WriteRequest("CV_QGIS_SERVER_URL", dir_ + "/edits.xml", "edits", 3));
  ASSERT_TRUE(Do("Register Table \"" + dir_ + "/edits.xml\" Type \"WFS\" Editable Into \"" + dir_ + "/edits.TAB\""))
      << Errors();
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/edits.TAB\"")) << Errors();
  ASSERT_FALSE(cvtest::ReadWhole(dir_ + "/edits.fid").empty());
  // A wider request, so that a refresh that went through would change the files.
  std::string wider = cvtest::ReadWhole(dir_ + "/edits.xml");
  wider.replace(wider.find("maxFeatures=\"3\""), 15, "maxFeatures=\"5\"");
  cvtest::WriteWhole(dir_ + "/edits.xml", wider);
  const std::vector<std::size_t> kept = Files();
  cv::PressFwKey(27);
  EXPECT_FALSE(Do("WFS Refresh Table edits"));
  EXPECT_TRUE(Posted(cv::kMsgOperationCancelled)) << Errors();
  cv::DropFwPendingKeys();
  cv::GetFwAsyncKeyPressed(27);
  EXPECT_EQ(Files(), kept);
  EXPECT_EQ(Print("TableInfo(edits, 8)"), "3");
  // Not cancelled, the same refresh goes through.
  EXPECT_TRUE(Do("WFS Refresh Table edits")) << Errors();
  EXPECT_EQ(Print("TableInfo(edits, 8)"), "5");
  EXPECT_NE(Files(), kept);
}

// The bar of a fetch from a server that hands its answer slowly fills as the answer comes
// (read from the meter's line on the terminal): it passes through values between empty and
// full, never going back, and the table is made.
TEST_F(WfsFetchProgress, TheBarFillsAsTheAnswerComesIn) {
  ASSERT_NO_FATAL_FAILURE(WriteRequest("CV_QGIS_SLOW_URL", dir_ + "/places.xml", "places", 0));
  // The meter's line goes to standard error, taken into a file for the fetch.
  const std::string captured = dir_ + "/stderr.txt";
  const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(file, 0);
  const int saved = ::dup(2);
  ::dup2(file, 2);
  cv::SetTerminalProgressMode(1);
  const bool made = Do("Register Table \"" + dir_ + "/places.xml\" Type \"WFS\" Into \"" + dir_ + "/places.TAB\"");
  cv::SetTerminalProgressMode(-1);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(file);
  EXPECT_TRUE(made) << Errors();
  std::vector<int> percents;
  const std::string line = cvtest::ReadWhole(captured);
  for (std::size_t at = line.find('%'); at != std::string::npos; at = line.find('%', at + 1)) {
    std::size_t from = at;
    while (from > 0 && (std::isdigit(static_cast<unsigned char>(line[from - 1])) || line[from - 1] == ' ')) --from;
    percents.push_back(std::atoi(line.c_str() + from));
  }
  ASSERT_FALSE(percents.empty()) << "no meter line: " << line;
  int between = 0;
  for (std::size_t i = 0; i < percents.size(); ++i) {
    if (percents[i] > 0 && percents[i] < 100) ++between;
    if (i > 0) { EXPECT_GE(percents[i], percents[i - 1]) << "the bar went back"; }
  }
  EXPECT_GT(between, 0) << "the bar went from empty to full at once: " << line;
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/places.TAB\"")) << Errors();
  EXPECT_EQ(Print("TableInfo(places, 8)"), "177");
}


// A save whose server takes the transaction and never answers (the slow door holds every
// post) is left by the meter's Cancel while it waits, long before the receive time-out:
// it says so, the table keeps its edit unsaved, and its files and ids stay as they were.
TEST_F(WfsFetchProgress, CancellingASaveTheServerDoesNotAnswerKeepsTheEditUnsaved) {
  ASSERT_NO_FATAL_FAILURE(WriteRequest("CV_QGIS_SLOW_URL", dir_ + "/edits.xml", "edits", 3));
  ASSERT_TRUE(Do("Register Table \"" + dir_ + "/edits.xml\" Type \"WFS\" Editable Into \"" + dir_ + "/edits.TAB\""))
      << Errors();
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/edits.TAB\"")) << Errors();
  const std::vector<std::size_t> kept = Files();
  ASSERT_TRUE(Do("Insert Into edits (code, name, obj) Values (4001, \"Held\", CreatePoint(1, 2))")) << Errors();
  // Esc once the door holds the save's post (its count of held posts, asked until then).
  const std::string slow = std::getenv("CV_QGIS_SLOW_URL");
  const std::string held = "curl -s -m 2 '" + slow.substr(0, slow.find("/ows/")) + "/held'";
  std::atomic<bool> done{false}, pressed{false};
  std::thread watcher([&] {
    for (int k = 0; k < 600 && !done; ++k) {
      std::string answer;
      if (FILE *p = ::popen(held.c_str(), "r")) {
        char buf[32];
        while (std::fgets(buf, sizeof buf, p)) answer += buf;
        ::pclose(p);
      }
      if (answer == "1") {
        cv::PressFwKey(27);
        pressed = true;
        return;
      }
      ::usleep(50000);
    }
  });
  const bool saved = Do("Commit Table edits");
  done = true;
  watcher.join();
  EXPECT_TRUE(pressed) << "the save did not wait on the server: " << Errors();
  EXPECT_FALSE(saved);
  EXPECT_TRUE(Posted(cv::kMsgOperationCancelled)) << Errors();
  cv::DropFwPendingKeys();
  cv::GetFwAsyncKeyPressed(27);
  EXPECT_EQ(Files(), kept);
  EXPECT_EQ(Print("TableInfo(edits, 8)"), "4");
  EXPECT_TRUE(Do("Rollback Table edits")) << Errors();
  EXPECT_EQ(Print("TableInfo(edits, 8)"), "3");
}

}  // namespace wfs_fetch_progress_test
}  // namespace
