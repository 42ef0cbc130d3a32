// A WFS table's cache (definition, rows, objects, request file and feature ids) is replaced
// as one set: a process killed between any two of the moves leaves, at the next open of the
// table, either the whole old set or the whole new one, and no names of its own behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "platform/framework/fw_dialogs.h"
#include "language/interpreter/interpreter.h"
#include "tables/structure/table_structure.h"
#include "test_support.h"
#include "web_service_support.h"
#include "webservices/wfs/wfs_feature_ids.h"
#include "webservices/wfs/wfs_features.h"
#include "webservices/wfs/wfs_request.h"

namespace {
namespace wfs_cache_swap_test {

int g_killAt = 0;
void KillAt(int step) {
  if (step == g_killAt) _exit(9);
}

std::string Point(double x, double y) {
  std::string s(1, '\1');
  const std::uint32_t type = 1;
  char b[8];
  std::memcpy(b, &type, 4);
  s.append(b, 4);
  for (double d : {x, y}) {
    std::memcpy(b, &d, 8);
    s.append(b, 8);
  }
  return s;
}

// A fetch of n features named "<tag>k", ids "<tag>.k".
cv::WfsFetch Fetch(const std::string &tag, int n) {
  cv::WfsFetch f;
  cv::AddWfsColumn(&f, "geom", "PointPropertyType", 0);
  cv::AddWfsColumn(&f, "name", "string", 0);
  for (int k = 1; k <= n; ++k) {
    const std::string name = tag + std::to_string(k), fid = tag + "." + std::to_string(k), wkb = Point(k, k);
    const char *names[] = {"name"};
    const char *values[] = {name.c_str()};
    cv::AddWfsFeature(&f, fid.c_str(), 1, names, values, reinterpret_cast<const std::uint8_t *>(wkb.data()),
                      static_cast<int>(wkb.size()));
  }
  return f;
}

cv::WfsRequest Request(const std::string &server) {
  cv::WfsRequest r;
  r.server = server;
  r.typeName = "points";
  r.srsName = "EPSG:4326";
  return r;
}

class WfsCacheSwap : public cvtest::GeocoderTest {};

TEST_F(WfsCacheSwap, AKillBetweenAnyTwoMovesLeavesTheOldSetOrTheNewOneWhole) {
  const std::string tab = dir_ + "/points.TAB";
  int killAt = 1;
  bool finished = false;
  int sawOld = 0, sawNew = 0;
  for (; !finished && killAt < 40; ++killAt) {
    SCOPED_TRACE(killAt);
    Do("Close All");
    for (const auto &e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    ASSERT_EQ(cv::WriteWfsCache(Fetch("old", 2), Request("http://old.example/wfs"), tab.c_str(), true), 1)
        << Errors();
    // The table open while its cache is replaced, as a refresh does.
    ASSERT_EQ(Do("Open Table \"" + tab + "\""), 1) << Errors();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_killAt = killAt;
      cv::SetTableFileMoveWatcher(KillAt);
      cv::WriteWfsCache(Fetch("new", 3), Request("http://new.example/wfs"), tab.c_str(), true);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    finished = WEXITSTATUS(status) == 3;
    if (!finished) {
      ASSERT_EQ(WEXITSTATUS(status), 9);
    }
    // A new session opens the table.
    Do("Close All");
    ASSERT_EQ(Do("Open Table \"" + tab + "\""), 1) << Errors();
    const std::string rows = Print("TableInfo(points, 8)");
    const std::string first = Print("points.name");
    cv::WfsRequest request;
    ASSERT_TRUE(cv::ReadWfsRequest((dir_ + "/points.xml").c_str(), &request));
    cv::WfsFeatureIds ids(dir_ + "/points.fid");
    ASSERT_TRUE(ids.Load());
    const bool isNew = rows == "3";
    if (isNew) {
      ++sawNew;
      EXPECT_EQ(first, "new1");
      EXPECT_EQ(request.server, "http://new.example/wfs");
      EXPECT_EQ(ids.Count(), 3u);
      ASSERT_NE(ids.Find(1), nullptr);
      EXPECT_EQ(*ids.Find(1), "new.1");
    } else {
      ++sawOld;
      EXPECT_EQ(rows, "2");
      EXPECT_EQ(first, "old1");
      EXPECT_EQ(request.server, "http://old.example/wfs");
      EXPECT_EQ(ids.Count(), 2u);
      ASSERT_NE(ids.Find(1), nullptr);
      EXPECT_EQ(*ids.Find(1), "old.1");
    }
    // The open took back or finished the moves: only the table's own files are left.
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(dir_)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"points.DAT", "points.ID", "points.MAP", "points.TAB", "points.fid",
                                               "points.xml"}));
  }
  cv::SetTableFileMoveWatcher(nullptr);
  EXPECT_TRUE(finished);
  // Kills before the definition moved in kept the old set, after it the new one.
  EXPECT_GT(sawOld, 3);
  EXPECT_GT(sawNew, 1);
}

// The settings command registers a changed request from a hidden file beside the table; a
// process killed while it registers leaves that file, which the table's next open removes,
// and no other file.
TEST_F(WfsCacheSwap, TheNextOpenRemovesTheRequestAKilledSettingsCommandLeft) {
  const char *server = std::getenv("CV_MAPSERVER_URL");
  ASSERT_TRUE(server && *server) << "CV_MAPSERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  cv::WfsRequest request;
  request.server = server;
  request.typeName = "states";
  request.srsName = "EPSG:4326";
  ASSERT_TRUE(cv::WriteWfsRequest((dir_ + "/states.xml").c_str(), request));
  const std::string tab = dir_ + "/states.TAB";
  ASSERT_EQ(Do("Register Table \"" + dir_ + "/states.xml\" Type \"WFS\" Into \"" + tab + "\""), 1) << Errors();
  ASSERT_EQ(Do("Open Table \"" + tab + "\""), 1) << Errors();
  const std::string leftover = dir_ + "/.wfs-settings-states.xml";
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A new feature limit: the table is registered again from the hidden request, and the
    // process dies as the new files move in.
    g_killAt = 1;
    cv::SetTableFileMoveWatcher(KillAt);
    cv::PushScriptedDialog({2645, {cv::FwSelect(4, 0), cv::FwPress(1)}});
    cv::PushScriptedDialog({2567, {cv::FwCheck(22, 1), cv::FwType(23, "5"), cv::FwPress(1)}});
    Do("Run Menu Command 423");
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 9);
  ASSERT_TRUE(std::filesystem::exists(leftover));
  // Files of the same look that are not the table's leftover stay.
  const std::vector<std::string> others = {".wfs-settings-states.xml.1", ".wfs-settings-other.xml",
                                           "wfs-settings-states.xml", ".wfs-settings-states.TAB"};
  for (const std::string &o : others) cvtest::WriteWhole(dir_ + "/" + o, "keep");
  Do("Close All");
  ASSERT_EQ(Do("Open Table \"" + tab + "\""), 1) << Errors();
  EXPECT_EQ(Print("TableInfo(states, 8)"), "56");
  EXPECT_FALSE(std::filesystem::exists(leftover));
  for (const std::string &o : others) EXPECT_EQ(cvtest::ReadWhole(dir_ + "/" + o), "keep") << o;
  // One left while the table stays open goes with the next settings command, even cancelled.
  cvtest::WriteWhole(leftover, "left");
  cv::PushScriptedDialog({2645, {cv::FwSelect(4, 0), cv::FwPress(1)}});
  cv::PushScriptedDialog({2567, {cv::FwPress(2)}});
  Do("Run Menu Command 423");
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  cv::ClearScriptedDialogs();
  EXPECT_FALSE(std::filesystem::exists(leftover));
  for (const std::string &o : others) EXPECT_EQ(cvtest::ReadWhole(dir_ + "/" + o), "keep") << o;
  Do("Close All");
}

}  // namespace wfs_cache_swap_test
}  // namespace
