// 3D windows through the launcher: a prism map of the states made from the map in front,
// saved as a picture and in a workspace that brings it back; without a display the run draws
// the same picture on an X server of its own, which is gone when the run ends, however it
// ends.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app_support.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"

namespace {
namespace map3d_launcher_test {

TEST(Map3DLauncher, PrismMapSavedAndBroughtBack) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  const std::string dir = cvtest::FreshFolder("map3d_launcher");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string picture = dir + "/prisms.png", workspace = dir + "/prisms.wor";
  const std::string env = "HOME='" + dir + "/home' MESA_SHADER_CACHE_DISABLE=true DISPLAY='" + display + "'";
  const std::string statements =
      "Open Table \"" + states + "\" As states\n"
      "Map From states\n"
      "Create PrismMap From Window FrontWindow() states With area_sqdeg Scale 10000\n"
      "Print WindowInfo(FrontWindow(), 3)\n"
      "Save Window FrontWindow() As \"" + picture + "\" Type \"PNG\"\n"
      "Save Workspace As \"" + workspace + "\"\n";
  auto r = apptest::RunLauncher("-nosplash", statements, env, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "28\n") << r.err;
  EXPECT_EQ(cvtest::ReadWhole(picture).rfind("\x89PNG", 0), 0u);
  auto again = apptest::RunLauncher("-nosplash", "Run Application \"" + workspace + "\"\nPrint WindowInfo(FrontWindow(), 3)\n",
                                    env, dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "28\n") << again.err;

}

// The processes whose parent is the one given and whose name is Xvfb.
std::vector<pid_t> XServersOf(pid_t parent) {
  std::vector<pid_t> found;
  DIR *proc = ::opendir("/proc");
  if (!proc) return found;
  while (dirent *e = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid == parent && state != 'Z' && line.substr(open + 1, close - open - 1) == "Xvfb") found.push_back(pid);
  }
  ::closedir(proc);
  return found;
}

enum class Ending { kEndOfInput, kTerminated, kKilled };

struct HeadlessRun {
  int status = -1;       // the launcher's wait status
  bool server = false;   // an X server of its own ran beside it
  int left = -1;         // its processes left after the run's end
  std::string out, err;
};

// Runs the launcher without a display on the statements and ends it as asked once it has
// printed `ready`. The run happens in a process of its own that adopts whatever the launcher
// leaves behind (a child subreaper), so that a server outliving the launcher is seen.
HeadlessRun RunHeadless(const std::string &dir, const std::string &statements, const std::string &ready, Ending ending) {
  HeadlessRun run;
  const std::string out = dir + "/out.txt", err = dir + "/err.txt", result = dir + "/result.txt";
  // Nothing of an earlier run is read as this one's.
  for (const std::string &file : {out, err, result}) ::unlink(file.c_str());
  const pid_t helper = ::fork();
  if (helper == 0) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int input[2];
    if (::pipe(input) != 0) ::_exit(2);
    const pid_t launcher = ::fork();
    if (launcher == 0) {
      ::close(input[1]);
      ::dup2(input[0], 0);
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, 1);
      ::dup2(e, 2);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::setenv("HOME", (dir + "/home").c_str(), 1);
      ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
      const std::string launcherPath = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
      ::execl(launcherPath.c_str(), launcherPath.c_str(), "-nosplash", static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    if (::write(input[1], statements.data(), statements.size()) != static_cast<ssize_t>(statements.size())) ::_exit(3);
    bool server = false;
    for (int i = 0; i < 1200; ++i) {
      std::ifstream in(out);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find(ready) != std::string::npos) break;
      if (::waitpid(launcher, nullptr, WNOHANG) == launcher) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    server = !XServersOf(launcher).empty();
    if (ending == Ending::kTerminated) ::kill(launcher, SIGTERM);
    if (ending == Ending::kKilled) ::kill(launcher, SIGKILL);
    ::close(input[1]);
    int status = 0;
    ::waitpid(launcher, &status, 0);
    // What the launcher left is ours now: given a few seconds to end by itself.
    int left = 0;
    for (int i = 0; i < 100; ++i) {
      while (::waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      left = static_cast<int>(XServersOf(::getpid()).size());
      if (left == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (pid_t p : XServersOf(::getpid())) ::kill(p, SIGKILL);
    std::ofstream(result) << status << " " << (server ? 1 : 0) << " " << left << "\n";
    ::_exit(0);
  }
  ::waitpid(helper, nullptr, 0);
  std::ifstream in(result);
  in >> run.status >> run.server >> run.left;
  run.out = cvtest::ReadWhole(out);
  run.err = cvtest::ReadWhole(err);
  return run;
}

// A run without a display draws its 3D windows on an X server of its own: the same picture
// the tests' display gives. The server is there while the run needs it and gone when the
// run ends: at the end of input, at SIGTERM, and when the run is killed outright.
TEST(Map3DLauncher, ARunWithoutADisplayDrawsOnAServerOfItsOwnThatEndsWithIt) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  const std::string dir = cvtest::FreshFolder("map3d_headless");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  auto statements = [&](const std::string &picture) {
    return "Open Table \"" + states + "\" As states\n"
           "Map From states\n"
           "Create PrismMap From Window FrontWindow() states With area_sqdeg Scale 10000\n"
           "Save Window FrontWindow() As \"" + picture + "\" Type \"PNG\"\n"
           "Print WindowInfo(FrontWindow(), 3)\n";
  };
  const std::string env = "HOME='" + dir + "/home' MESA_SHADER_CACHE_DISABLE=true DISPLAY='" + display + "'";
  auto seen = apptest::RunLauncher("-nosplash", statements(dir + "/display.png"), env, dir);
  ASSERT_EQ(seen.status, 0) << seen.err;
  const struct {
    const char *what;
    Ending ending;
  } cases[] = {{"end of input", Ending::kEndOfInput}, {"SIGTERM", Ending::kTerminated}, {"SIGKILL", Ending::kKilled}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string picture = dir + "/headless.png";
    ::unlink(picture.c_str());
    const HeadlessRun run = RunHeadless(dir, statements(picture), "28\n", c.ending);
    EXPECT_EQ(run.out, "28\n") << run.err;
    EXPECT_TRUE(run.server) << "no X server of its own beside the run";
    EXPECT_EQ(run.left, 0) << "the run's X server outlived it";
    if (c.ending == Ending::kEndOfInput) {
      EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << run.err;
      EXPECT_EQ(run.err, "");
    }
    if (c.ending == Ending::kKilled) { EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL); }
    const std::string drawn = cvtest::ReadWhole(picture);
    ASSERT_EQ(drawn.rfind("\x89PNG", 0), 0u) << run.err;
    EXPECT_EQ(drawn, cvtest::ReadWhole(dir + "/display.png")) << "the picture differs from the display's";
  }
  // Without the X server's program the run says so and makes no 3D window: the map it was
  // to show stays the window in front, as it was before the failed statement, and what
  // is saved is that map, not a 3D picture.
  auto none = apptest::RunLauncher("-nosplash", statements(dir + "/none.png"),
                                   "HOME='" + dir + "/home' DISPLAY= PATH=/nonexistent", dir);
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("DISPLAY is not set and no X server of its own (Xvfb) could be started"), std::string::npos)
      << none.err;
  EXPECT_EQ(none.out, "1\n") << none.err;
  EXPECT_NE(cvtest::ReadWhole(dir + "/none.png"), cvtest::ReadWhole(dir + "/display.png"));
}

// The brightest red of a picture (the prisms' lit tops).
int BrightestRed(const std::string &path) {
  cv::FwObject picture = cv::LoadPngDrawTarget(path.c_str());
  if (!picture) return -1;
  int w = 0, h = 0, best = 0;
  cv::GetDrawTargetSize(picture, &w, &h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = cv::GetDrawPixel(picture, x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (g < 40 && b < 40 && r > best) best = r;
    }
  cv::DestroyDrawTarget(picture);
  return best;
}


// A prism map made again, from a workspace, a copy pasted or the clone command, is lit, placed
// and sized as the window it was made from; refreshing its texture keeps it in front.
TEST(Map3DLauncher, PrismMapMadeAgainLooksTheSame) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  const std::string dir = cvtest::FreshFolder("map3d_launcher_again");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string env = "HOME='" + dir + "/home' MESA_SHADER_CACHE_DISABLE=true DISPLAY='" + display + "'";
  const std::string workspace = dir + "/prisms.wor";
  auto r = apptest::RunLauncher(
      "-nosplash",
      "Open Table \"" + states + "\" As states\n"
      "Map From states\n"
      "Set Map Layer 1 Display Global Global Brush (2, 16711680, 16711680)\n"
      "Create PrismMap From Window FrontWindow() states With area_sqdeg Scale 10000\n"
      "Set Window FrontWindow() Position (1.25, 0.5) Units \"in\" Width 5 Units \"in\" Height 4 Units \"in\"\n"
      "Dim first As Integer\n"
      "first = FrontWindow()\n"
      "Save Window first As \"" + dir + "/original.png\" Type \"PNG\"\n"
      "Run Menu Command 2103\n"
      "Print FrontWindow() = first\n"
      "Dim clone, pasted As Integer\n"
      "Run Menu Command 2105\n"
      "clone = FrontWindow()\n"
      "Print clone <> first\n"
      "Save Window clone As \"" + dir + "/clone.png\" Type \"PNG\"\n"
      "Set Window first Front\n"
      "Run Menu Command 203\n"
      "Run Menu Command 204\n"
      "pasted = FrontWindow()\n"
      "Print WindowInfo(pasted, 3) + \" \" + (pasted <> first And pasted <> clone)\n"
      "Set Window pasted Width 5 Units \"in\" Height 4 Units \"in\"\n"
      "Save Window pasted As \"" + dir + "/pasted.png\" Type \"PNG\"\n"
      "Close Window pasted\n"
      "Close Window clone\n"
      "Save Workspace As \"" + workspace + "\"\n",
      env, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "T\nT\n28 T\n") << r.err;
  const std::string text = cvtest::ReadWhole(workspace);
  EXPECT_NE(text.find("Set Window FrontWindow() Position (1.25, 0.5) Units \"in\" Width 5 Units \"in\" Height 4 Units \"in\""),
            std::string::npos)
      << text;
  auto again = apptest::RunLauncher("-nosplash",
                                    "Run Application \"" + workspace + "\"\n"
                                    "Print WindowInfo(FrontWindow(), 3)\n"
                                    "Print WindowInfo(FrontWindow(), 6) + \" \" + WindowInfo(FrontWindow(), 7) + \" \" + "
                                    "WindowInfo(FrontWindow(), 4) + \" \" + WindowInfo(FrontWindow(), 5)\n"
                                    "Save Window FrontWindow() As \"" + dir + "/restored.png\" Type \"PNG\"\n",
                                    env, dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "28\n1.25 0.5 5 4\n") << again.err;
  const int lit = BrightestRed(dir + "/original.png");
  EXPECT_GT(lit, 60);
  for (const char *made : {"restored.png", "clone.png", "pasted.png"}) {
    SCOPED_TRACE(made);
    EXPECT_EQ(BrightestRed(dir + "/" + made), lit);
    EXPECT_TRUE(apptest::SamePngPixels(dir + "/original.png", dir + "/" + made));
  }
}

// Refreshing a prism map drapes it with its map as a prism map made from the map is draped:
// the texture where the map puts it, shown as it is, whatever the window was draped with
// before (a drape image, or none that could be read, which left the prisms their colours).
TEST(Map3DLauncher, ARefreshedPrismMapIsDrapedAsOneMadeFromTheMap) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  ASSERT_TRUE(display && display[0]) << "no test display: start one with scripts/servers/xvfb.sh";
  const std::string dir = cvtest::FreshFolder("map3d_launcher_refresh");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string env = "HOME='" + dir + "/home' MESA_SHADER_CACHE_DISABLE=true DISPLAY='" + display + "'";
  const std::string white = dir + "/white.png";
  cv::FwObject image = cv::CreateImageDrawTarget(16, 16);
  ASSERT_EQ(cv::WriteDrawTargetPng(image, white.c_str()), 1);
  cv::DestroyDrawTarget(image);
  const std::string prisms =
      "states With area_sqdeg Camera Position (0, -4000000, 5000000) FocalPoint (0, 1700000, 0) "
      "Orientation (0, 0, 1, 0, 0, 0, 0, 0) Scale 10000 Background 0";
  const std::string size = " Type \"PNG\" Width 640 Units \"pt\" Height 480 Units \"pt\" Resolution 72\n";
  const struct {
    const char *what;
    std::string drape;
  } cases[] = {
      {"a drape image", white},
      {"a drape image that cannot be read", dir + "/missing.png"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto r = apptest::RunLauncher(
        "-nosplash",
        "Open Table \"" + states + "\" As states\n"
        "Map From states\n"
        "Dim source As Integer\n"
        "source = FrontWindow()\n"
        "Create PrismMap From Window source " + prisms + " DrapeImage \"" + c.drape + "\"\n"
        "Set Map3D Refresh\n"
        "Save Window FrontWindow() As \"" + dir + "/refreshed.png\"" + size +
        "Create PrismMap From Window source " + prisms + "\n"
        "Save Window FrontWindow() As \"" + dir + "/made.png\"" + size,
        env, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(apptest::SamePngPixels(dir + "/refreshed.png", dir + "/made.png"));
  }
}

}  // namespace map3d_launcher_test
}  // namespace
