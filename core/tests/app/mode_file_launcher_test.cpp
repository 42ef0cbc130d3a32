// The workgroup an installation names in its "mode.xml": the per-user set-up of a new user
// takes the file beside the program's executable (bin/), not one in the core's folder of
// support files (lib/). The installation is a copy of the launcher in a folder of its own,
// its lib/ the build's files; the installation's set-up stamp in the registry asks for the
// set-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.h"
#include "foundation/system_services.h"
#include "platform/registry/registry.h"
#include "test_support.h"

namespace {
namespace mode_file_launcher_test {

namespace fs = std::filesystem;

std::string VersionKey() {
  char key[128] = "";
  cv::FormatVersionSettingsKey(key, sizeof key);
  return key;
}

// The user's value of the version key in the registry file, "" when it has none.
std::string UserValue(const std::string &registry, const char *name) {
  cv::RegStoreSetPath(registry.c_str());
  char value[300] = "";
  cv::PrepareRegistryRead(cv::kHkeyCurrentUser, VersionKey().c_str(), "", 0, name, cv::kRegReadText);
  cv::ReadRegistryValue(value, sizeof value);
  cv::RegStoreSetPath(nullptr);
  return value;
}

TEST(ModeFileLauncher, TheWorkgroupOfTheProgramsFolderIsTheUsers) {
  const struct {
    const char *name;
    bool besideProgram, inSupportFolder;
    bool taken;
  } cases[] = {
      {"beside the program", true, false, true},
      {"in the support folder only", false, true, false},
      {"in both", true, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = cvtest::FreshFolder("mode_file");
    const std::string bin = dir + "/install/bin/", lib = dir + "/install/lib/";
    fs::create_directories(bin);
    fs::create_directories(lib);
    const std::string program = bin + "zodavozi";
    fs::copy_file(std::string(CV_BINARY_DIR) + "/bin/zodavozi", program);
    for (const auto &e : fs::directory_iterator(std::string(CV_BINARY_DIR) + "/lib"))
      fs::create_symlink(e.path(), lib + e.path().filename().string());
    const std::string team = dir + "/Team Share", other = dir + "/Other Share";
    fs::create_directories(team);
    fs::create_directories(other);
    if (c.besideProgram) cvtest::WriteWhole(bin + "mode.xml", "<Mode Workgroup=\"" + team + "\"/>\n");
    if (c.inSupportFolder) cvtest::WriteWhole(lib + "mode.xml", "<Mode Workgroup=\"" + other + "\"/>\n");
    // The installation's stamp, which a new user has not reached.
    const std::string registry = dir + "/config/corvane/registry.txt";
    fs::create_directories(dir + "/config/corvane");
    cv::RegStoreSetPath(registry.c_str());
    cv::PrepareRegistryWrite(cv::kHkeyLocalMachine, VersionKey().c_str(), nullptr, 5, "Registered",
                             cv::kRegWriteNumber);
    cv::WriteRegistryValue();
    cv::RegStoreSetPath(nullptr);
    const auto r = apptest::RunProgram(program, "", "Print 1\n",
                                       "XDG_CONFIG_HOME='" + dir + "/config' HOME='" + dir + "/home'", dir);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(UserValue(registry, "WorkgroupPath"), c.taken ? team : "");
    EXPECT_EQ(UserValue(registry, "Registered"), "5") << "the set-up ran";
  }
}

}  // namespace mode_file_launcher_test
}  // namespace
