// A WFS fetch runs under the progress meter: Esc (the meter's Cancel) stops it, says so, and
// the table keeps its old cache, request and feature ids, byte for byte; a fetch left to
// run refreshes the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/fw_dialogs.h"
#include "progress_meter.h"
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
};

TEST_F(WfsFetchProgress, CancellingTheMeterKeepsTheOldCacheAndIdsWhole) {
  const char *url = std::getenv("CV_QGIS_SERVER_URL");
  ASSERT_TRUE(url && *url) << "CV_QGIS_SERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  std::string server;
  for (const char *c = url; *c; ++c) server += *c == '&' ? std::string("&amp;") : std::string(1, *c);
  cvtest::WriteWhole(dir_ + "/edits.xml", "<?xml version=\"1.0\"?>\n<WfsRequest server=\"" + server +
                                              "\" version=\"1.1.0\" typeName=\"edits\" srsName=\"EPSG:4326\" "
                                              "maxFeatures=\"3\"/>\n");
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

}  // namespace wfs_fetch_progress_test
}  // namespace
