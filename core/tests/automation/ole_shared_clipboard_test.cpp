// The clipboard between launcher processes on one session bus (a dbus-daemon of the test's
// own): a map copied in one process is pasted into another, and the last process to copy
// owns the clipboard, whichever copied before.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "test_support.h"

namespace {
namespace ole_shared_clipboard_test {

std::string Launcher() { return std::string(CV_BINARY_DIR) + "/bin/zodavozi"; }

// dbus-daemon on a session bus of its own, ended with the object.
class OwnBus {
 public:
  explicit OwnBus(const std::string &folder) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(out[0]);
      const int log = ::open((folder + "/dbus-daemon.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) ::dup2(log, 2);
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

// A launcher reading statements from a pipe the test writes, its output in a file: it keeps
// running (and serving the bus) until its input is closed.
class Session {
 public:
  Session(const OwnBus &bus, const std::string &output) : output_(output) {
    int in[2];
    // Not inherited: another session started later must not hold this one's input open.
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(in[1]);
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in[0], 0);  // dup2 clears close-on-exec on the copy
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
      ::execl(Launcher().c_str(), Launcher().c_str(), static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    input_ = in[1];
  }
  ~Session() { End(); }
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  // Runs the statements and waits until the marker they end by printing has come out.
  bool Run(const std::string &statements, const std::string &marker) {
    const std::string text = statements + "Print \"" + marker + "\"\n";
    if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return false;
    for (int i = 0; i < 600; ++i) {
      if (Output().find(marker) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string Output() const { return cvtest::ReadWhole(output_); }
  // Closes the input and waits for the end; the exit status (-1 when it had to be killed).
  int End() {
    if (pid_ <= 0) return exit_;
    ::close(input_);
    for (int i = 0; i < 600; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return exit_ = -1;
  }

 private:
  std::string output_;
  int input_ = -1;
  pid_t pid_ = -1;
  int exit_ = -2;
};

std::string OpenAndMap(const std::string &table, const std::string &alias) {
  return "Open Table \"" + table + "\" As " + alias + "\nMap From " + alias + "\n";
}

constexpr const char *kShowFront = "Print \"front: \" + WindowInfo(FrontWindow(), 1) + \" of \" + NumWindows()\n";

TEST(OleSharedClipboard, CopiedMapIsPastedByTheNextProcessAndTheLastCopierOwnsTheClipboard) {
  const std::string folder = cvtest::FreshFolder("ole-clipboard");
  OwnBus bus(folder);
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon gave no bus address: is dbus-daemon installed?";
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);

  Session a(bus, folder + "/a.txt"), b(bus, folder + "/b.txt");
  ASSERT_TRUE(a.Run(OpenAndMap(countries, "world") + "Run Menu Command 203\n", "a copied")) << a.Output();
  // What the owner holds, listed to any process in the order of the map's data object.
  const std::string listed = folder + "/formats.txt";
  const std::string ask = "DBUS_SESSION_BUS_ADDRESS='" + bus.Address() +
                          "' dbus-send --print-reply=literal --dest=org.corvane.Clipboard /org/corvane/Clipboard "
                          "org.corvane.Clipboard.Formats > " + listed + " 2>&1";
  ASSERT_EQ(std::system(ask.c_str()), 0) << cvtest::ReadWhole(listed);
  std::istringstream names(cvtest::ReadWhole(listed));
  std::vector<std::string> formats;
  for (std::string name; names >> std::ws && std::getline(names, name);) formats.push_back(name);
  EXPECT_EQ(formats, (std::vector<std::string>{"CF_METAFILEPICT", "CF_BITMAP", "Corvane Window Workspace",
                                               "Embed Source", "Object Descriptor", "CF_ENHMETAFILE"}))
      << cvtest::ReadWhole(listed);
  // The second process has no window of its own: the paste makes the map from the first.
  ASSERT_TRUE(b.Run(std::string("Run Menu Command 204\n") + kShowFront, "b pasted")) << b.Output();
  EXPECT_NE(b.Output().find("front: world Map of 1"), std::string::npos) << b.Output();

  // The second copies a map of its own: the first now pastes that one.
  ASSERT_TRUE(b.Run(OpenAndMap(states, "usa") + "Run Menu Command 203\n", "b copied")) << b.Output();
  ASSERT_TRUE(a.Run(std::string("Run Menu Command 204\n") + kShowFront, "a pasted")) << a.Output();
  EXPECT_NE(a.Output().find("front: usa Map of 2"), std::string::npos) << a.Output();

  EXPECT_EQ(a.End(), 0) << a.Output();
  EXPECT_EQ(b.End(), 0) << b.Output();
  // Its owner gone, the clipboard of a third process is its own (empty): nothing to paste,
  // and the paste says so.
  Session c(bus, folder + "/c.txt");
  ASSERT_TRUE(c.Run(std::string("Run Menu Command 204\n") + "Print \"windows: \" + NumWindows()\n", "c done"))
      << c.Output();
  EXPECT_NE(c.Output().find("windows: 0"), std::string::npos) << c.Output();
  EXPECT_NE(c.Output().find("204"), std::string::npos) << c.Output();
}

// A window copy served by another application (ole_clipboard_peer.py): one this version of
// the program reads is recreated, one of a newer version is refused and says which.
TEST(OleSharedClipboard, WindowCopyOfAnotherApplicationIsCheckedByVersion) {
  const std::string folder = cvtest::FreshFolder("ole-peer");
  OwnBus bus(folder);
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon gave no bus address: is dbus-daemon installed?";
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string statements = OpenAndMap(countries, "peerworld");
  struct Case {
    int version;
    const char *expected;
  };
  const Case cases[] = {
      {450, "windows: 1"},
      {950, "windows: 1"},
      {951, "needs version 951 of the program"},
      {65535, "needs version 65535 of the program"},
  };
  for (const Case &c : cases) {
    const std::string tag = std::to_string(c.version);
    const std::string peerOut = folder + "/peer-" + tag + ".txt";
    pid_t peer = ::fork();
    if (peer == 0) {
      const int out = ::open(peerOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
      const std::string script = std::string(CV_SOURCE_DIR) + "/core/tests/automation/ole_clipboard_peer.py";
      ::execl("/usr/bin/python3", "python3", script.c_str(), tag.c_str(), statements.c_str(), "60",
              static_cast<char *>(nullptr));
      ::_exit(127);
    }
    bool owner = false;
    for (int i = 0; i < 200 && !owner; ++i) {
      owner = cvtest::ReadWhole(peerOut).find("owner") != std::string::npos;
      if (!owner) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(owner) << cvtest::ReadWhole(peerOut);
    {
      Session s(bus, folder + "/paste-" + tag + ".txt");
      ASSERT_TRUE(s.Run(std::string("Run Menu Command 204\n") + "Print \"windows: \" + NumWindows()\n", "pasted"))
          << s.Output();
      EXPECT_NE(s.Output().find(c.expected), std::string::npos) << c.version << "\n" << s.Output();
      if (c.version > 950) { EXPECT_NE(s.Output().find("windows: 0"), std::string::npos) << s.Output(); }
      // Copying takes the clipboard from the other application, which lets go and ends.
      ASSERT_TRUE(s.Run(OpenAndMap(countries, "mine") + "Run Menu Command 203\n", "copied")) << s.Output();
    }
    int status = 0;
    for (int i = 0; i < 200 && ::waitpid(peer, &status, WNOHANG) != peer; ++i) {
      if (i == 199) {
        ::kill(peer, SIGKILL);
        ::waitpid(peer, &status, 0);
        ADD_FAILURE() << "the other application did not let go of the clipboard";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

}  // namespace ole_shared_clipboard_test
}  // namespace
