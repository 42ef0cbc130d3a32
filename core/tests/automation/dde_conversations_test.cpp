// DDE conversations between processes over the tests' own session bus
// (scripts/servers/dbus.sh): one launcher serving a compiled program's topic and the System
// topic, a second launcher talking to it with the language's DDE functions and statements,
// and a Python peer (dde_peer.py over python3-dbus) as the other application, both as a
// server the launcher talks to and as a client of the launcher's topics.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "lxx_assembler_support.h"
#include "platform/session_bus_host/session_bus.h"
#include "test_support.h"

namespace {
namespace dde_conversations_test {

const char *BusAddress() { return std::getenv("CV_TEST_DBUS_ADDRESS"); }
std::string Launcher() { return std::string(CV_BINARY_DIR) + "/bin/zodavozi"; }
std::string PeerScript() { return std::string(CV_SOURCE_DIR) + "/core/tests/automation/dde_peer.py"; }

#define CV_REQUIRE_DDE_BUS()                                                                      \
  if (!BusAddress() || !*BusAddress())                                                            \
  FAIL() << "No test session bus: start it with scripts/servers/dbus.sh (test.sh does) and export " \
            "CV_TEST_DBUS_ADDRESS"

// A program whose topic other applications talk to: two globals, a remote-message handler
// that keeps the message in Label and prints its start, and a remote-query handler that
// answers the item it was asked.
const char *kProgram = R"(
names
global Count integer
global Label char
proc Main
  code 235 G:Count #42 255 248
endproc
proc RemoteMsgHandler
  code 235 G:Label #1000 245 fn:CommandInfo 1 255
       252 kw:Print 253 "message " G:Label #20 245 fn:Left$ 2 37 255 254 248
endproc
proc RemoteQueryHandler char
  code 231 "answer to " #1000 245 fn:CommandInfo 1 37 255 248
endproc
)";

// A program whose remote query switches its remote-message handler off.
const char *kQuietingProgram = R"(
names
global Count integer
proc Main
  code 235 G:Count #1 255 248
endproc
proc RemoteMsgHandler
  code 252 kw:Print 253 "message " #1000 245 fn:CommandInfo 1 37 255 254 248
endproc
proc RemoteQueryHandler char
  code 252 kw:Set kw:Handler 'RemoteMsgHandler kw:Off 254
       231 "off" 255 248
endproc
)";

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

// A child with its standard input from `input` (a descriptor, closed here) and its output
// in the file.
pid_t Spawn(const std::vector<std::string> &argv, int input, const std::string &output,
            const char *busAddress = nullptr) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(input, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress ? busAddress : BusAddress(), 1);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(input);
  return pid;
}

bool WaitForText(const std::string &file, const std::string &text, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (cvtest::ReadWhole(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A launcher that serves while the test feeds it statements; it ends at the end of its input.
struct ServingLauncher {
  pid_t pid = -1;
  int input = -1;
  std::string output;

  bool Start(const std::string &folder, const std::string &statements, const char *busAddress = nullptr,
             std::vector<std::string> arguments = {}) {
    output = folder + "/server.txt";
    arguments.insert(arguments.begin(), Launcher());
    int fds[2];
    // The write end stays with the test alone: the launcher sees the end of its input.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    input = fds[1];
    pid = Spawn(arguments, fds[0], output, busAddress);
    Send(statements + "Print \"ready\"\n");
    return WaitForText(output, "ready", 60);
  }
  void Send(const std::string &text) const {
    if (::write(input, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ADD_FAILURE() << "write";
  }
  int Finish() {
    if (input >= 0) ::close(input);
    input = -1;
    if (pid <= 0) return -2;
    const int code = WaitExit(pid, 60);
    pid = -1;  // reaped: never waited for (or killed) again
    return code;
  }
  ~ServingLauncher() { Finish(); }
};

// A launcher run to its end on the statements; its output.
std::string RunStatements(const std::string &folder, const std::string &statements, int *exitCode) {
  const std::string in = folder + "/client_in.txt", out = folder + "/client.txt";
  cvtest::WriteWhole(in, statements);
  pid_t pid = Spawn({Launcher()}, ::open(in.c_str(), O_RDONLY), out);
  *exitCode = WaitExit(pid, 120);
  return cvtest::ReadWhole(out);
}

std::map<std::string, std::string> KeyValues(const std::string &text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) values[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return values;
}

TEST(DdeConversations, TwoLaunchersTalkOverSystemAndProgramTopics) {
  CV_REQUIRE_DDE_BUS();
  const std::string folder = cvtest::FreshFolder("dde_launchers");
  const std::string program = cvtest::WriteProgram("ddeprog.lxx", kProgram);
  ServingLauncher server;
  ASSERT_TRUE(server.Start(folder, "Run Application \"" + program + "\"\n")) << cvtest::ReadWhole(server.output);
  int exitCode = 0;
  const std::string client = RunStatements(folder,
                                           "Dim c As Integer\n"
                                           "Dim p As Integer\n"
                                           "c = DDEInitiate(\"Corvane\", \"System\")\n"
                                           "Print \"topics=\" + DDERequest$(c, \"Topics\")\n"
                                           "Print \"formats=\" + DDERequest$(c, \"formats\")\n"
                                           "Print \"version=\" + DDERequest$(c, \"Version\")\n"
                                           "Print \"sum=\" + DDERequest$(c, \"1+2*3\")\n"
                                           "DDEExecute c, \"Print \"\"run by the server\"\"\"\n"
                                           "p = DDEInitiate(\"\", \"DDEPROG\")\n"
                                           "Print \"items=\" + DDERequest$(p, \"{items}\")\n"
                                           "Print \"count=\" + DDERequest$(p, \"Count\")\n"
                                           "DDEPoke p, \"count\", \"17\"\n"
                                           "Print \"poked=\" + DDERequest$(p, \"Count\")\n"
                                           "Print \"query=\" + DDERequest$(p, \"weather\")\n"
                                           "DDEExecute p, \"hello program\"\n"
                                           "DDETerminate p\n"
                                           "DDETerminateAll\n"
                                           "Print \"end\"\n",
                                           &exitCode);
  EXPECT_EQ(exitCode, 0) << client;
  const std::string expected = "topics=System\t" + program +
                               "\n"
                               "formats=TEXT\nversion=950\nsum=7\n"
                               "items=Count\tLabel\ncount=42\npoked=17\n"
                               "query=answer to weather\nend\n";
  EXPECT_EQ(client, expected);
  // The executes ran in the server, in their order, after the calls that brought them.
  EXPECT_TRUE(WaitForText(server.output, "message hello program", 10)) << cvtest::ReadWhole(server.output);
  EXPECT_EQ(server.Finish(), 0);
  EXPECT_EQ(cvtest::ReadWhole(server.output), "ready\nrun by the server\nmessage hello program\n");
}

// Started with -noexec, the server acknowledges the first execute and drops it.
TEST(DdeConversations, NoExecDropsTheFirstExecute) {
  CV_REQUIRE_DDE_BUS();
  const std::string folder = cvtest::FreshFolder("dde_noexec");
  ServingLauncher server;
  ASSERT_TRUE(server.Start(folder, "", nullptr, {"-noexec"})) << cvtest::ReadWhole(server.output);
  int exitCode = 0;
  const std::string client = RunStatements(folder,
                                           "Dim c As Integer\n"
                                           "c = DDEInitiate(\"Corvane\", \"System\")\n"
                                           "DDEExecute c, \"Print \"\"first\"\"\"\n"
                                           "DDEExecute c, \"Print \"\"second\"\"\"\n"
                                           "DDEExecute c, \"Print \"\"third\"\"\"\n",
                                           &exitCode);
  EXPECT_EQ(exitCode, 0) << client;
  EXPECT_TRUE(WaitForText(server.output, "third", 10));
  EXPECT_EQ(server.Finish(), 0);
  EXPECT_EQ(cvtest::ReadWhole(server.output), "ready\nsecond\nthird\n");
}

// A message is handed to the program's handler when its turn comes, only while the handler
// is switched on.
TEST(DdeConversations, MessagesReachOnlyAnEnabledHandler) {
  CV_REQUIRE_DDE_BUS();
  const std::string folder = cvtest::FreshFolder("dde_set_handler");
  const std::string program = cvtest::WriteProgram("quieting.lxx", kQuietingProgram);
  ServingLauncher server;
  ASSERT_TRUE(server.Start(folder, "Run Application \"" + program + "\"\n")) << cvtest::ReadWhole(server.output);
  const std::string open = "Dim p As Integer\np = DDEInitiate(\"Corvane\", \"quieting\")\n";
  int exitCode = 0;
  RunStatements(folder, open + "DDEExecute p, \"before\"\n", &exitCode);
  EXPECT_EQ(exitCode, 0);
  ASSERT_TRUE(WaitForText(server.output, "message before", 10)) << cvtest::ReadWhole(server.output);
  const std::string client =
      RunStatements(folder, open + "Print DDERequest$(p, \"quiet\")\nDDEExecute p, \"after\"\n", &exitCode);
  EXPECT_EQ(client, "off\n");
  EXPECT_EQ(exitCode, 0);
  server.Send("Print \"end\"\n");
  ASSERT_TRUE(WaitForText(server.output, "end", 10));
  EXPECT_EQ(server.Finish(), 0);
  EXPECT_EQ(cvtest::ReadWhole(server.output), "ready\nmessage before\nend\n");
}

// Each refusal is reported as the statement's or function's own error, and the run goes on.
TEST(DdeConversations, RefusedTransactionsPostTheirErrors) {
  CV_REQUIRE_DDE_BUS();
  const std::string folder = cvtest::FreshFolder("dde_refusals");
  const std::string program = cvtest::WriteProgram("refuser.lxx", kProgram);
  ServingLauncher server;
  ASSERT_TRUE(server.Start(folder, "Run Application \"" + program + "\"\n")) << cvtest::ReadWhole(server.output);
  struct Case {
    const char *statement;
    const char *error;  // a piece of the error shown
  };
  const Case cases[] = {
      {"Print DDERequest$(c, \"nosuchname\")", "did not take the transaction"},
      {"DDEPoke p, \"nosuch\", \"1\"", "DDEPoke"},
      {"DDEPoke c, \"Count\", \"1\"", "DDEPoke"},
      {"q = DDEInitiate(\"Corvane\", \"otherprogram\")", "DDEInitiate"},
      {"q = DDEInitiate(\"NoSuchApplication\", \"System\")", "DDEInitiate"},
      {"DDETerminate 999", "not an open DDE conversation"},
      {"DDEExecute 999, \"x\"", "not an open DDE conversation"},
  };
  std::string statements = "Dim c As Integer\nDim p As Integer\nDim q As Integer\n"
                           "c = DDEInitiate(\"Corvane\", \"System\")\np = DDEInitiate(\"Corvane\", \"refuser.lxx\")\n";
  for (const Case &c : cases) statements += std::string(c.statement) + "\nPrint \"after\"\n";
  int exitCode = 0;
  const std::string client = RunStatements(folder, statements, &exitCode);
  EXPECT_NE(exitCode, 0);
  std::size_t at = 0;
  for (const Case &c : cases) {
    const std::size_t shown = client.find(c.statement, at);
    ASSERT_NE(shown, std::string::npos) << c.statement << "\n" << client;
    const std::size_t error = client.rfind("Error:", shown);
    ASSERT_NE(error, std::string::npos) << c.statement;
    EXPECT_NE(client.substr(error, shown - error).find(c.error), std::string::npos)
        << c.statement << ": " << client.substr(error, shown - error);
    at = shown;
  }
  EXPECT_EQ(server.Finish(), 0);
}

TEST(DdeConversations, LauncherTalksToAPythonServer) {
  CV_REQUIRE_DDE_BUS();
  const std::string folder = cvtest::FreshFolder("dde_python_server");
  const std::string peerOut = folder + "/peer.txt";
  pid_t peer = Spawn({"/usr/bin/python3", PeerScript(), "server", "Py App", "Sheet", "60"},
                     ::open("/dev/null", O_RDONLY), peerOut);
  ASSERT_TRUE(WaitForText(peerOut, "ready", 30)) << cvtest::ReadWhole(peerOut);
  int exitCode = 0;
  const std::string client = RunStatements(folder,
                                           "Dim c As Integer\n"
                                           "c = DDEInitiate(\"py app\", \"SHEET\")\n"
                                           "Print \"cell=\" + DDERequest$(c, \"R1C1\")\n"
                                           "Print \"wide=\" + Str$(Len(DDERequest$(c, \"Wide\")))\n"
                                           "Print \"accents=\" + DDERequest$(c, \"Accents\")\n"
                                           "DDEPoke c, \"R2C2\", \"Grüße\"\n"
                                           "Print \"poked=\" + DDERequest$(c, \"R2C2\")\n"
                                           "DDEExecute c, \"[Recalc()]\"\n"
                                           "DDETerminate c\n",
                                           &exitCode);
  EXPECT_EQ(exitCode, 0) << client;
  // The longest answer is 32,767 characters; texts come back in the system's own set.
  EXPECT_EQ(client, "cell=hello\nwide=32767\naccents=Zürich ÅÉ\npoked=Grüße\n");
  EXPECT_EQ(WaitExit(peer, 30), 0);
  const auto seen = KeyValues(cvtest::ReadWhole(peerOut));
  EXPECT_EQ(seen.at("connect"), "SHEET");
  EXPECT_EQ(seen.at("poke"), "R2C2=Grüße");
  EXPECT_EQ(seen.at("execute"), "[Recalc()]");
  EXPECT_EQ(seen.at("end"), "served");
}

// A topic whose name is not plain ASCII has the bus name the other application makes of it
// from its UTF-8 text, lower-cased: the launcher reaches it in any letter case.
TEST(DdeConversations, AccentedTopicsReachTheOtherApplication) {
  CV_REQUIRE_DDE_BUS();
  const std::string folder = cvtest::FreshFolder("dde_accented_topic");
  const std::string peerOut = folder + "/peer.txt";
  pid_t peer = Spawn({"/usr/bin/python3", PeerScript(), "server", "Tableur", "Café", "60"},
                     ::open("/dev/null", O_RDONLY), peerOut);
  ASSERT_TRUE(WaitForText(peerOut, "ready", 30)) << cvtest::ReadWhole(peerOut);
  int exitCode = 0;
  const std::string client = RunStatements(folder,
                                           "Dim c As Integer\n"
                                           "c = DDEInitiate(\"Tableur\", \"CAFÉ\")\n"
                                           "Print \"cell=\" + DDERequest$(c, \"R1C1\")\n"
                                           "DDETerminate c\n",
                                           &exitCode);
  EXPECT_EQ(exitCode, 0) << client;
  EXPECT_EQ(client, "cell=hello\n");
  EXPECT_EQ(WaitExit(peer, 30), 0);
  const auto seen = KeyValues(cvtest::ReadWhole(peerOut));
  EXPECT_EQ(seen.count("connect") ? seen.at("connect") : std::string(), "CAFÉ");
}

// A menu item or ButtonPad button bound to another application's topic (Calling DDE
// server, topic) sends its choice there when chosen: "CV:" and the command information of
// the choice (the menu item's ID in the eighth place, the button's in the seventh, the other
// places empty), each on a conversation of its own. A server nobody serves is an error of the choice.
TEST(DdeConversations, MenuItemsAndButtonsCallingDdeSendTheChoiceToTheServersTopic) {
  CV_REQUIRE_DDE_BUS();
  const std::string folder = cvtest::FreshFolder("dde_calling");
  const std::string peerOut = folder + "/peer.txt";
  pid_t peer = Spawn({"/usr/bin/python3", PeerScript(), "server", "Py App", "Sheet", "120", "stay"},
                     ::open("/dev/null", O_RDONLY), peerOut);
  ASSERT_TRUE(WaitForText(peerOut, "ready", 30)) << cvtest::ReadWhole(peerOut);
  int exitCode = 0;
  const std::string client =
      RunStatements(folder,
                    "Create Menu \"Sheet Tools\" As \"Recalc\" ID 7 Calling DDE \"Py App\", \"Sheet\", "
                    "\"Again\" Calling DDE \"py app\", \"SHEET\"\n"
                    "Run Menu Command ID 7\n"
                    "Print MenuItemInfoByID(7, 8) >= 32000\n"
                    "Run Menu Command MenuItemInfoByID(7, 8) + 1\n"
                    "Create ButtonPad \"Sheet Pad\" As PushButton Calling DDE \"Py App\", \"Sheet\" ID 5\n"
                    "Run Menu Command ID 5\n"
                    "Alter Menu Item ID 7 Calling DDE \"Nobody\", \"Here\"\n"
                    "Run Menu Command ID 7\n"
                    "Print \"done\"\n",
                    &exitCode);
  // The last choice reaches nobody: the run reports it and fails.
  EXPECT_EQ(exitCode, 1) << client;
  EXPECT_NE(client.find("Error: (standard input:8) Calling DDE: no DDE conversation could be opened."),
            std::string::npos)
      << client;
  EXPECT_EQ(client.find("Error: (standard input:2)"), std::string::npos) << client;
  EXPECT_EQ(client.find("Error: (standard input:4)"), std::string::npos) << client;
  EXPECT_EQ(client.find("Error: (standard input:6)"), std::string::npos) << client;
  EXPECT_NE(client.find("T\n"), std::string::npos) << client;
  EXPECT_NE(client.find("done\n"), std::string::npos) << client;
  for (int i = 0; i < 100 && cvtest::ReadWhole(peerOut).find("disconnect") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(peer, SIGTERM);
  WaitExit(peer, 30);
  std::vector<std::string> executes, connects;
  std::istringstream lines(cvtest::ReadWhole(peerOut));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("execute\t", 0) == 0) executes.push_back(line.substr(8));
    if (line.rfind("connect\t", 0) == 0) connects.push_back(line.substr(8));
  }
  // Run Menu Command with the command itself chooses no item: the places stay as they were.
  const std::vector<std::string> wantExecutes = {"CV:,,,,,,,7", "CV:,,,,,,,7", "CV:,,,,,,5"};
  EXPECT_EQ(executes, wantExecutes) << cvtest::ReadWhole(peerOut);
  const std::vector<std::string> wantConnects = {"Sheet", "SHEET", "Sheet"};
  EXPECT_EQ(connects, wantConnects) << cvtest::ReadWhole(peerOut);
}

TEST(DdeConversations, PythonClientReadsPokesAndHearsAdvisesOfTheLauncher) {
  CV_REQUIRE_DDE_BUS();
  const std::string folder = cvtest::FreshFolder("dde_python_client");
  const std::string program = cvtest::WriteProgram("advised.lxx", kProgram);
  ServingLauncher server;
  ASSERT_TRUE(server.Start(folder, "Run Application \"" + program + "\"\n")) << cvtest::ReadWhole(server.output);
  const std::string peerOut = folder + "/peer.txt";
  const std::string second = cvtest::WriteProgram("second.lxx", kProgram);
  pid_t peer = Spawn({"/usr/bin/python3", PeerScript(), "client", program, second}, ::open("/dev/null", O_RDONLY),
                     peerOut);
  ASSERT_EQ(WaitExit(peer, 120), 0) << cvtest::ReadWhole(peerOut);
  const auto seen = KeyValues(cvtest::ReadWhole(peerOut));
  const std::string refused = "refused:org.corvane.Dde.Error.Refused";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"topics", "System|" + program},
      {"sysitems", "Topics|SysItems|Formats|Version"},
      {"formats", "TEXT"},
      {"expression", "42"},
      {"unknown_name", refused},
      {"poke_system", refused},
      {"wrong_conversation", refused},
      {"items", "Count|Label"},
      {"count", "42"},
      {"query", "answer to weather"},
      {"advise_unknown", refused},
      {"advise", "1"},
      {"advise_label", "1"},
      {"poke", "1"},
      {"count_after", "17"},
      {"poke_bad_item", refused},
      {"execute_max", "1"},
      {"execute_over", refused},
      {"execute", "1"},
      {"label", "from python"},
      // The poke's new value at once; the messages' values as the handler set them.
      {"advised", "Count=17|Label=<32767>|Label=from python"},
      {"advise_topics", "1"},
      {"second_count", "42"},
      {"after_end", refused},
      // Topics as each program came and went (each path shown by its file's bare name).
      {"topics_advised", "Topics=System|advised|second Topics=System|advised"},
      // A client gone from the bus without disconnecting is sent no advise of a later poke.
      {"left", "gone=1 stayer=1 leaver=0"},
      {"end", "done"},
  };
  for (const auto &[key, value] : expected) {
    const std::string got = seen.count(key) ? seen.at(key) : "<none>";
    // The loop looks for changed values when it is idle: two messages handled in one turn
    // of a busy loop are seen as their last value alone.
    if (key == "advised" && got == "Count=17|Label=from python") continue;
    EXPECT_EQ(got, value) << key;
  }
  EXPECT_EQ(server.Finish(), 0);
}

// Commands reach the server only over a bus of this machine: an address that lists a TCP
// transport starts no DDE server (nothing answers its topics).
TEST(DdeConversations, ServerIsOnlyOnTheLocalBus) {
  struct Case {
    const char *address;
    bool local;
  };
  const Case cases[] = {
      {"unix:path=/tmp/bus", true},
      {"unix:abstract=/tmp/dbus-x,guid=0123", true},
      {"unix:path=/tmp/a;unix:path=/tmp/b", true},
      {"tcp:host=127.0.0.1,port=4000", false},
      {"nonce-tcp:host=localhost,port=4000", false},
      {"unix:path=/tmp/a;tcp:host=example.org,port=1", false},
      {"", false},
  };
  for (const Case &c : cases) EXPECT_EQ(cv::IsLocalSessionBusAddress(c.address), c.local) << c.address;
  CV_REQUIRE_DDE_BUS();
  const std::string folder = cvtest::FreshFolder("dde_tcp");
  const std::string mixed = std::string("tcp:host=127.0.0.1,port=9;") + BusAddress();
  const std::string program = cvtest::WriteProgram("tcpprog.lxx", kProgram);
  ServingLauncher server;
  ASSERT_TRUE(server.Start(folder, "Run Application \"" + program + "\"\n", mixed.c_str()))
      << cvtest::ReadWhole(server.output);
  int exitCode = 0;
  const std::string client =
      RunStatements(folder, "Dim c As Integer\nc = DDEInitiate(\"Corvane\", \"tcpprog\")\n", &exitCode);
  EXPECT_NE(client.find("DDEInitiate"), std::string::npos) << client;
  EXPECT_NE(exitCode, 0);
  server.Finish();
}

}  // namespace dde_conversations_test
}  // namespace
