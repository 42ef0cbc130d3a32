// Windows dropped from another process onto a launcher's frame over a session bus of the
// test's own: the source's drag loop is played by ole_drag_source.py, holding the data object
// of a window of another launcher (or one of its own, of a version it chooses). Over the
// target's map the drop is refused, over the empty document area the window is recreated
// where it was dropped; a copy of a newer version than 950 is refused with 330; dragged
// files get the copy effect and are not taken.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/app.h"
#include "automation/automation_layer.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_tools.h"
#include "platform/session_bus_host/session_bus.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_window_services.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace ole_window_drop_test {

std::string Launcher() { return std::string(CV_BINARY_DIR) + "/bin/zodavozi"; }
std::string SourceScript() { return std::string(CV_SOURCE_DIR) + "/core/tests/automation/ole_drag_source.py"; }

pid_t Spawn(const std::string &address, const std::vector<std::string> &args, const std::string &output, int input) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input >= 0) ::dup2(input, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// The exit status, or -1 when it had to be killed after the seconds.
int WaitExit(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

// dbus-daemon on a session bus of its own, ended with the object.
class OwnBus {
 public:
  OwnBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(out[0]);
      const std::string print = "--print-address=" + std::to_string(out[1]);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", print.c_str(), static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    char c = 0;
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  ~OwnBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  OwnBus(const OwnBus &) = delete;
  OwnBus &operator=(const OwnBus &) = delete;
  const std::string &Address() const { return address_; }

 private:
  std::string address_;
  pid_t pid_ = -1;
};

// A launcher reading statements from a pipe the test writes; it serves the bus under the
// name of its process id until its input is closed.
class Session {
 public:
  Session(const OwnBus &bus, const std::string &output) : output_(output) {
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    pid_ = Spawn(bus.Address(), {Launcher()}, output, in[0]);
    ::close(in[0]);
    input_ = in[1];
  }
  ~Session() { End(); }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  std::string BusName() const { return "org.corvane.Corvane.Application_" + std::to_string(pid_); }
  // Runs the statements and waits for the marker they end by printing; pump, when given,
  // runs while it waits (the test's own process serving the bus).
  bool Run(const std::string &statements, const std::string &marker, void (*pump)() = nullptr) {
    const std::string text = statements + "Print \"" + marker + "\"\n";
    if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
    for (int i = 0; i < 600; ++i) {
      if (Output().find(marker) != std::string::npos) return true;
      if (pump) pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string Output() const { return cvtest::ReadWhole(output_); }
  int End() {
    if (pid_ <= 0) return exit_;
    ::close(input_);
    exit_ = WaitExit(pid_, 30);
    pid_ = -1;
    return exit_;
  }

 private:
  std::string output_;
  int input_ = -1;
  pid_t pid_ = -1;
  int exit_ = -2;
};

// Runs the drag source to its end; its "key<TAB>value" lines.
std::map<std::string, std::string> Drag(const OwnBus &bus, const std::vector<std::string> &args,
                                        const std::string &output) {
  std::vector<std::string> all = {"/usr/bin/python3", SourceScript()};
  all.insert(all.end(), args.begin(), args.end());
  const int status = WaitExit(Spawn(bus.Address(), all, output, -1), 60);
  std::map<std::string, std::string> values;
  std::istringstream lines(cvtest::ReadWhole(output));
  for (std::string line; std::getline(lines, line);)
    if (line.find('\t') != std::string::npos) values[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
  values["status"] = std::to_string(status);
  return values;
}

constexpr const char *kShowFront =
    "Print \"front: \" + WindowInfo(FrontWindow(), 1) + \" of \" + NumWindows() + \" at \" + "
    "WindowInfo(FrontWindow(), 6) + \" \" + WindowInfo(FrontWindow(), 7)\n";
// Effects: copy 1; the scroll effect alone (the drop refused) 2147483648; none 0.
constexpr const char *kCopy = "1";
constexpr const char *kRefused = "2147483648";

TEST(OleWindowDrop, MapOfAnotherProcessDroppedOnTheDocumentAreaOpensWhereItWasDropped) {
  const std::string folder = cvtest::FreshFolder("ole-drop");
  OwnBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon gave no bus address: is dbus-daemon installed?";
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  Session a(bus, folder + "/a.txt"), b(bus, folder + "/b.txt");
  ASSERT_TRUE(a.Run("Open Table \"" + countries + "\" As world\nMap From world\nPrint \"id: \" + FrontWindow()\n",
                    "a ready"))
      << a.Output();
  const std::string out = a.Output();
  const std::string id = out.substr(out.find("id: ") + 4, out.find('\n', out.find("id: ")) - out.find("id: ") - 4);
  // The target's own map covers the top left inch of its document area.
  ASSERT_TRUE(b.Run("Open Table \"" + states + "\" As usa\nMap From usa Position (0, 0) Width 2 Height 1\n", "b ready"))
      << b.Output();

  // Entered over the target's map: refused; moved below it, to (1, 2) inches: taken.
  auto values = Drag(bus, {"window", a.BusName(), id, b.BusName(), "20", "20", "96", "192", "30"}, folder + "/drag.txt");
  EXPECT_EQ(values["enter"], kRefused) << cvtest::ReadWhole(folder + "/drag.txt");
  EXPECT_EQ(values["over"], kCopy);
  EXPECT_EQ(values["drop"], kCopy);
  EXPECT_EQ(values["windows"], "2");
  ASSERT_TRUE(b.Run(kShowFront, "b shown")) << b.Output();
  EXPECT_NE(b.Output().find("front: world Map of 2 at 1 2"), std::string::npos) << b.Output();

  // Dropped over the target's map: nothing is taken.
  values = Drag(bus, {"window", a.BusName(), id, b.BusName(), "20", "20", "20", "20", "1"}, folder + "/drag2.txt");
  EXPECT_EQ(values["drop"], "0") << cvtest::ReadWhole(folder + "/drag2.txt");
  ASSERT_TRUE(b.Run("Print \"windows: \" + NumWindows()\n", "b counted")) << b.Output();
  EXPECT_NE(b.Output().find("windows: 2"), std::string::npos) << b.Output();

  EXPECT_EQ(a.End(), 0) << a.Output();
  EXPECT_EQ(b.End(), 0) << b.Output();
}

// A window copy dropped by another application: the version decides, as for a paste; files
// dragged over the frame are let through and not taken.
TEST(OleWindowDrop, DroppedWindowCopyIsCheckedByVersionAndFilesAreNotTaken) {
  const std::string folder = cvtest::FreshFolder("ole-drop-peer");
  OwnBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon gave no bus address: is dbus-daemon installed?";
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string statements = "Open Table \"" + countries + "\" As peerworld\nMap From peerworld\n";
  // Each window taken opens at its drop point: the next one is dropped above and left of it.
  struct Case {
    int version;
    const char *x, *y, *windows, *expected;
  };
  const Case cases[] = {
      {450, "400", "300", "1", "windows: 1"},
      {950, "200", "150", "2", "windows: 2"},
      {951, "40", "40", "2", "needs version 951 of the program"},
  };
  Session b(bus, folder + "/b.txt");
  ASSERT_TRUE(b.Run("", "b ready")) << b.Output();
  for (const Case &c : cases) {
    const std::string tag = std::to_string(c.version);
    auto values = Drag(bus, {"block", tag, statements, b.BusName(), c.x, c.y, "30"}, folder + "/peer-" + tag + ".txt");
    const std::string said = cvtest::ReadWhole(folder + "/peer-" + tag + ".txt");
    EXPECT_EQ(values["enter"], kCopy) << said;
    EXPECT_EQ(values["drop"], kCopy) << said;
    EXPECT_EQ(values["fetched"], "True") << said;
    EXPECT_EQ(values["windows"], c.windows) << said;
    ASSERT_TRUE(b.Run("Print \"windows: \" + NumWindows()\n", "counted " + tag)) << b.Output();
    EXPECT_NE(b.Output().find(c.expected), std::string::npos) << c.version << "\n" << b.Output();
  }
  auto values = Drag(bus, {"files", b.BusName(), "300", "300"}, folder + "/files.txt");
  EXPECT_EQ(values["enter"], kCopy) << cvtest::ReadWhole(folder + "/files.txt");
  EXPECT_EQ(values["drop"], "0");
  EXPECT_EQ(values["leave"], "True");
  EXPECT_EQ(values["after_leave"], kRefused);
  ASSERT_TRUE(b.Run("Print \"after the files: \" + NumWindows()\n", "files counted")) << b.Output();
  EXPECT_NE(b.Output().find("after the files: 2"), std::string::npos) << b.Output();
  EXPECT_EQ(b.End(), 1) << b.Output();  // the refused copy was an error of the run
}


// A source that leaves the bus before the target has read what it dropped: the drop that
// was taken opens nothing, and the target's user is told why.
TEST(OleWindowDrop, DropWhoseSourceLeftIsAnErrorOfTheTarget) {
  const std::string folder = cvtest::FreshFolder("ole-drop-gone");
  OwnBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon gave no bus address: is dbus-daemon installed?";
  Session b(bus, folder + "/b.txt");
  ASSERT_TRUE(b.Run("", "b ready")) << b.Output();
  auto values = Drag(bus, {"gone", b.BusName(), "300", "300"}, folder + "/gone.txt");
  EXPECT_EQ(values["drop"], kCopy) << cvtest::ReadWhole(folder + "/gone.txt");
  // The drop is read when the target's loop is next idle.
  const char *told = "could not be read from the program it was dragged from";
  for (int i = 0; i < 100 && b.Output().find(told) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(b.Output().find(told), std::string::npos) << b.Output();
  ASSERT_TRUE(b.Run("Print \"windows: \" + NumWindows()\n", "gone counted")) << b.Output();
  EXPECT_NE(b.Output().find("windows: 0"), std::string::npos) << b.Output();
  EXPECT_EQ(b.End(), 1) << b.Output();  // an error of the run
}

void Mouse(cv::FwObject window, std::int16_t code, cv::IntPoint p) {
  cv::FwEvent e{};
  e.code = code;
  e.a = p.x;
  e.b = p.y;
  cv::PostWinEvent(window, e);
  cv::ProcessPendingEvents();
}

void ServeOwnBus() {
  cv::ProcessPendingEvents();
  if (CvBusConnection *bus = cv::AutomationBusConnection()) cv::ServeSessionBus(bus);
}

// This process plays the copy of the program the window is dragged from: its map window,
// dragged with the tool out of its frame onto the frame of a launcher beside it, opens in
// the launcher at the drop point; released where no frame is, nothing happens.
TEST(OleWindowDrop, MapDraggedWithTheToolOutOfTheFrameOpensInTheOtherProcess) {
  const std::string folder = cvtest::FreshFolder("ole-drag-out");
  OwnBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon gave no bus address: is dbus-daemon installed?";
  const char *previous = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string saved = previous ? previous : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
  ASSERT_TRUE(cv::GetAppHooks().registerAutomationServer && cv::GetAppHooks().registerAutomationServer(0));

  int area[4];
  cv::GetDocumentArea(area);
  cv::IntPoint corner{area[2], 0};
  cv::TranslateWinPoints(cv::GetFwFrame(), 0, &corner, 1);
  // The other frame on the screen right of this one, from a whole inch on.
  const int left = corner.x / 96 + 1;
  Session b(bus, folder + "/b.txt");
  ASSERT_TRUE(b.Run("Set Window 1011 Position (" + std::to_string(left) + ", 0) Width 6 Height 4\n", "b ready"))
      << b.Output();

  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_TRUE(cv::RunStatementText(("Open Table \"" + countries + "\" As outworld").c_str(), 0));
  ASSERT_TRUE(cv::RunStatementText("Map From outworld Position (0.2, 0.2) Width 3 Height 2", 0));
  const cv::FwObject source = cv::GetFrontDocWindow();
  ASSERT_TRUE(cv::RunStatementText("Run Menu Command 1734", 0));
  auto dragTo = [&](cv::IntPoint screen) {
    cv::TranslateWinPoints(0, source, &screen, 1);
    Mouse(source, cv::kEvMouseDown, {20, 20});
    Mouse(source, cv::kEvMouseUp, screen);
  };
  // One inch right of the other frame's corner and one down. The other process takes the
  // drop when its loop is next idle, asking this one for the window copy meanwhile.
  const cv::ObjectCensus before = cv::GetObjectCensus();
  dragTo({left * 96 + 96, 96});
  bool arrived = false;
  for (int i = 0; i < 100 && !arrived; ++i) {
    const std::string marker = "b waited " + std::to_string(i);
    ASSERT_TRUE(b.Run("Print \"windows now \" + NumWindows()\n", marker, &ServeOwnBus)) << b.Output();
    arrived = b.Output().find("windows now 1") != std::string::npos;
    for (int k = 0; k < 5 && !arrived; ++k) {
      ServeOwnBus();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ASSERT_TRUE(arrived) << b.Output();
  // The window's data object lived for the other process alone, which let go of it once read.
  EXPECT_GT(cv::GetObjectCensus().made, before.made);
  for (int k = 0; k < 100 && cv::GetObjectCensus().made - cv::GetObjectCensus().destroyed !=
                                 before.made - before.destroyed; ++k) {
    ServeOwnBus();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(cv::GetObjectCensus().made - cv::GetObjectCensus().destroyed, before.made - before.destroyed);
  ASSERT_TRUE(b.Run(kShowFront, "b shown", &ServeOwnBus)) << b.Output();
  EXPECT_NE(b.Output().find("front: outworld Map of 1 at 1 1"), std::string::npos) << b.Output();
  // Far right of both frames: nobody takes it.
  dragTo({left * 96 + 5000, 96});
  for (int k = 0; k < 75; ++k) {  // longer than the other process takes to be idle
    ServeOwnBus();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(b.Run("Print \"windows: \" + NumWindows()\n", "b counted", &ServeOwnBus)) << b.Output();
  EXPECT_NE(b.Output().find("windows: 1"), std::string::npos) << b.Output();
  // This process keeps its own window.
  EXPECT_TRUE(cv::IsWindowInList(source));

  cv::SetCurrentMapTool(cv::kToolSelect);
  EXPECT_EQ(b.End(), 0) << b.Output();
  cv::GetAppHooks().revokeAutomationServer();
  if (previous) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
  else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  cv::RunStatementText("Close All", 0);
}

}  // namespace ole_window_drop_test
}  // namespace
