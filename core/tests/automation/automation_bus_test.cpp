// The automation server driven from other processes, as its clients drive it: the launcher
// started to serve automation on a session bus of the test's own (a dbus-daemon started for
// each run, so that no two servers answering to the product's name ever meet on one bus), a
// Python client over python3-dbus (automation_client.py) running one scenario, and gdbus
// for the start by the bus through the registered service file. The client prints what it
// read beside what the application itself answers (Eval of the map window's functions, of a
// Select); the tests compare.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "lxx_assembler_support.h"
#include "test_support.h"

namespace {
namespace automation_bus_test {

std::string Launcher() { return std::string(CV_BINARY_DIR) + "/bin/zodavozi"; }
std::string ClientScript() { return std::string(CV_SOURCE_DIR) + "/core/tests/automation/automation_client.py"; }

// Waits for the child at most the seconds given; -1 when it was still running (it is then
// killed).
int WaitExit(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

// A session bus of its own: dbus-daemon with the data folder given (its service files under
// data/dbus-1/services), ended with the object.
class PrivateBus {
 public:
  explicit PrivateBus(const std::string &data) : data_(data) {
    std::filesystem::create_directories(data + "/dbus-1/services");
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(out[0]);
      // The daemon's own notes (activations, limits) go to a file beside its data.
      const int log = ::open((data + "/../dbus-daemon.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) ::dup2(log, 2);
      ::setenv("XDG_DATA_HOME", data.c_str(), 1);
      const std::string print = "--print-address=" + std::to_string(out[1]);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", print.c_str(), static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    char c = 0;
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  ~PrivateBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  PrivateBus(const PrivateBus &) = delete;
  PrivateBus &operator=(const PrivateBus &) = delete;
  const std::string &Address() const { return address_; }
  const std::string &Data() const { return data_; }

 private:
  std::string data_;
  std::string address_;
  pid_t pid_ = -1;
};

#define CV_REQUIRE_BUS(bus) \
  ASSERT_FALSE((bus).Address().empty()) << "dbus-daemon gave no bus address: is dbus-daemon installed?"

pid_t Spawn(const PrivateBus &bus, const std::vector<std::string> &argv, const std::string &output) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    ::setenv("CV_FIXTURES", CV_FIXTURES_DIR, 0);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

struct ScenarioRun {
  std::map<std::string, std::string> values;
  std::string client;         // the client's whole output
  std::string server;         // the server's output (sanitizer reports would be here)
  int serverExit = -2;
  int clientExit = -2;
};

// Starts a server on a bus of its own, runs the client's scenario against it and waits for
// the server to end (it ends by itself once its last client has let go) at most serverWait
// seconds after the client.
ScenarioRun RunScenario(const std::string &scenario, int serverWait = 60, const std::vector<std::string> &extra = {}) {
  ScenarioRun run;
  const std::string folder = cvtest::FreshFolder("automation_" + scenario);
  const std::string serverOut = folder + "/server.txt", clientOut = folder + "/client.txt";
  PrivateBus bus(folder + "/bus");
  if (bus.Address().empty()) {
    run.client = "dbus-daemon gave no bus address: is dbus-daemon installed?";
    return run;
  }
  pid_t server = Spawn(bus, {Launcher(), "-Automation"}, serverOut);
  std::vector<std::string> clientArgs = {"/usr/bin/python3", ClientScript(), scenario, folder};
  clientArgs.insert(clientArgs.end(), extra.begin(), extra.end());
  pid_t client = Spawn(bus, clientArgs, clientOut);
  run.clientExit = WaitExit(client, 240);
  run.serverExit = WaitExit(server, serverWait);
  run.client = cvtest::ReadWhole(clientOut);
  run.server = cvtest::ReadWhole(serverOut);
  std::istringstream lines(run.client);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) run.values[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return run;
}

void ExpectCleanEnd(const ScenarioRun &run) {
  EXPECT_EQ(run.clientExit, 0) << run.client;
  // The server ends by itself when its last client lets go, with nothing on its output.
  EXPECT_EQ(run.serverExit, 0) << run.server;
  EXPECT_EQ(run.server, "");
}

TEST(AutomationBus, ApplicationObjectRunsStatementsAndEvaluates) {
  ScenarioRun run = RunScenario("basics");
  ExpectCleanEnd(run);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"rows", "3230"},           {"sum", "3"},          {"after_success", "0"},
      {"syntax_code", "1615"},    {"syntax_last", "1615"}, {"cleared_code", "0"},
      {"cleared_message", "''"},  {"no_table_code", "1414"}, {"code_70000", "4464"},
      {"visible", "False"},       {"visible_shown", "True"}, {"visible_hidden", "False"},
      {"version", "950"},         {"level", "200"},
      {"name", "Corvane"},
  };
  for (const auto &[key, value] : expected) EXPECT_EQ(run.values[key], value) << key;
  EXPECT_NE(run.values["syntax_message"].find("Tabel"), std::string::npos) << run.values["syntax_message"];
}

// Do runs one statement a call: a client that builds the text from what it was given
// (a name in quotes) cannot have a second one slipped in. The text is refused whole, the
// message naming where the second begins, and nothing of it runs.
TEST(AutomationBus, DoRunsOneStatementACall) {
  ScenarioRun run = RunScenario("one_statement");
  ExpectCleanEnd(run);
  struct Case {
    const char *key;
    const char *code;  // the bus error's code: message id + 1000
    const char *last;  // LastErrorCode, its low 16 bits
    const char *ran;   // n and the length of s after the call
    const char *word;  // where the message says the second statement begins
  } cases[] = {
      {"two_lines", "73300", "7764", "0,0", "\"n\""},
      {"crlf", "73300", "7764", "0,0", "\"n\""},
      {"same_line", "73300", "7764", "0,0", "\"n\""},
      {"run_command", "73300", "7764", "0,0", "\"n\""},
      {"file", "73300", "7764", "0,0", "\"Open\""},
      {"trailing_break", "0", "0", "8,0", ""},
      {"blank_lines", "0", "0", "9,0", ""},
  };
  for (const Case &c : cases) {
    const std::string key = c.key;
    EXPECT_EQ(run.values[key + "_code"], c.code) << key << "\n" << run.client;
    EXPECT_EQ(run.values[key + "_last"], c.last) << key;
    EXPECT_EQ(run.values[key + "_ran"], c.ran) << key;
    const std::string message = run.values[key + "_message"];
    if (*c.word) {
      EXPECT_NE(message.find("runs one statement"), std::string::npos) << key << ": " << message;
      EXPECT_NE(message.find(c.word), std::string::npos) << key << ": " << message;
    } else {
      EXPECT_EQ(message, "") << key;
    }
  }
  EXPECT_EQ(run.values["made"], "False");
}

// A statement or expression holding a quoted text longer than a statement takes is the
// plain error it is when typed (message 40200): its bus error names the whole code, the
// server answers it and serves on, with its open tables.
TEST(AutomationBus, AnOverlongQuotedTextIsAnErrorAndTheServerServesOn) {
  ScenarioRun run = RunScenario("long_texts");
  ExpectCleanEnd(run);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"eval_2199", "2199"},
      {"eval_2199_last", "0"},
      {"do_2199", "0"},
      {"eval_2200", "org.corvane.Error.E41200"},
      {"eval_2200_message", "A text in quotes may hold at most 2,199 characters."},
      // LastErrorCode keeps the low 16 bits of the code, sign-extended.
      {"eval_2200_last", "-24336"},
      {"do_2200", "41200"},
      {"eval_5000", "org.corvane.Error.E41200"},
      {"do_5000", "41200"},
      {"rows_after", "3230"},
      {"len_after", "2199"},
      {"several", "6"},
      {"damaged", "1615"},
      {"after_damaged", "6"},
  };
  for (const auto &[key, value] : expected) EXPECT_EQ(run.values[key], value) << key << "\n" << run.client;
}

TEST(AutomationBus, MapGeneratorViewsExportsAndSearchesAsTheWindowDoes) {
  ScenarioRun run = RunScenario("mapgen");
  ExpectCleanEnd(run);
  // Before a workspace nothing happens and nothing is reported.
  EXPECT_EQ(run.values["render_before"], "0");
  EXPECT_EQ(run.values["same_workspace"], "0");
  EXPECT_EQ(run.values["same_window"], "True");
  EXPECT_EQ(run.values["width"], "400");
  EXPECT_EQ(run.values["height"], "300");
  const std::vector<std::pair<std::string, std::string>> zooms = {
      {"zoom_0.5", "1.000000"}, {"zoom_-1", "1.000000"}, {"zoom_2", "0.500000"}, {"zoom_-3", "3.000000"}};
  for (const auto &[key, ratio] : zooms) EXPECT_EQ(run.values[key], ratio) << key;
  EXPECT_EQ(run.values["map_centre"], "-98.0000 39.0000");
  // The top-left pixel is the window's top-left corner, to within a pixel.
  double x = 0, y = 0, cornerX = 0, cornerY = 0;
  ASSERT_EQ(std::sscanf(run.values["screen_origin"].c_str(), "%lf %lf", &x, &y), 2);
  ASSERT_EQ(std::sscanf(run.values["window_corner"].c_str(), "%lf %lf", &cornerX, &cornerY), 2);
  const double pixel = std::atof(run.values["pixel_size"].c_str());
  ASSERT_GT(pixel, 0.0);
  EXPECT_NEAR(x, cornerX, pixel);
  EXPECT_NEAR(y, cornerY, pixel);
  EXPECT_EQ(run.values["click_centre"], run.values["clicked_pixel"]);
  double windowX = 0, windowY = 0, clickedX = 0, clickedY = 0;
  ASSERT_EQ(std::sscanf(run.values["click_window_centre"].c_str(), "%lf %lf", &windowX, &windowY), 2);
  ASSERT_EQ(std::sscanf(run.values["clicked_pixel"].c_str(), "%lf %lf", &clickedX, &clickedY), 2);
  EXPECT_NEAR(windowX, clickedX, 0.01);   // the window's answer is rounded to its precision
  EXPECT_NEAR(windowY, clickedY, 0.01);
  EXPECT_EQ(run.values["click_zoom"], "0.500000");
  // Every image type of the list, read back by ImageMagick (metafiles by file(1)).
  const std::vector<std::pair<std::string, std::string>> exports = {
      {"PNG", "PNG 400 300"},   {"JPEG", "JPEG 400 300"},   {"GIF", "GIF 400 300"},
      {"TIFF", "TIFF 400 300"}, {"TIFFLZW", "TIFF 400 300"}, {"TIFFG4", "TIFF 400 300"},
      {"TIFFCMYK", "TIFF 400 300"}, {"BMP", "BMP3 400 300"}, {"PSD", "PSD 400 300"},
      {"JP2", "J2K 400 300"},   {"GEOTIFF", "TIFF 400 300"}, {"WMF", "Windows metafile"},
      {"EMF", "Windows Enhanced Metafile (EMF) image data version 0x10000"},
  };
  for (const auto &[type, identified] : exports) EXPECT_EQ(run.values["export_" + type], identified) << type;
  EXPECT_EQ(run.values["export_JPG"], "1610");
  EXPECT_EQ(run.values["search_table"], "counties");
  EXPECT_EQ(run.values["search_count"], run.values["window_search_count"]);
  EXPECT_EQ(run.values["search_rows"], run.values["window_search_rows"]);
  EXPECT_NE(run.values["search_rows"], "");
  EXPECT_EQ(run.values["rect_count"], run.values["window_rect_count"]);
  EXPECT_NE(run.values["rect_count"], "0");
  EXPECT_EQ(run.values["radius_ext_count"], run.values["window_radius_count"]);
  EXPECT_NE(run.values["radius_ext_count"], "0");
  int near = 0, far = 0;
  ASSERT_EQ(std::sscanf(run.values["radius_near_far"].c_str(), "%d %d", &near, &far), 2);
  EXPECT_GE(near, 1);
  EXPECT_GT(far, near);
  // 150 miles about (-98, 39) reach beyond the 4 x 2 degree rectangle about it, and stay
  // inside the 10-degree square of the radius search from an outer point.
  EXPECT_GT(far, std::atoi(run.values["rect_count"].c_str()));
  EXPECT_LT(far, std::atoi(run.values["radius_ext_count"].c_str()));
  EXPECT_EQ(run.values["get_selection"], "/");
  EXPECT_EQ(run.values["longlat_off_centre"], "-98.0000 39.0000");
}

// ExportMapEX gives the map window a notice written into the corner of its images, kept
// for the exports after it; a type it does not know changes nothing.
TEST(AutomationBus, ExportWithANoticeWritesItIntoTheImageCorner) {
  ScenarioRun run = RunScenario("export_notice");
  ExpectCleanEnd(run);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"notice_code", "0"},        {"bad_type_code", "1610"},      {"bad_type_written", "False"},
      {"size", "320 240"},         {"notice_differs", "True"},     {"top_differs", "0"},
      {"band_min_max", "0 1"},     {"later_same_as_notice", "0"},  {"cleared_same_as_plain", "0"},
  };
  for (const auto &[key, value] : expected) EXPECT_EQ(run.values[key], value) << key << "\n" << run.client;
}

TEST(AutomationBus, TableRowAndFieldObjectsReadWhatASelectReads) {
  ScenarioRun run = RunScenario("tables");
  ExpectCleanEnd(run);
  EXPECT_EQ(run.values["table_name"], "counties");
  EXPECT_EQ(run.values["row_count"], "3230");
  EXPECT_EQ(run.values["field_count"], "4");
  EXPECT_EQ(run.values["field0"].substr(0, run.values["field0"].find(' ')), run.values["column1"]);
  EXPECT_EQ(run.values["field0"].substr(run.values["field0"].find(' ') + 1, 1), run.values["column1_type"]);
  EXPECT_EQ(run.values["value_index"], run.values["select_value"]);
  EXPECT_EQ(run.values["value_name"], run.values["select_value"]);
  EXPECT_EQ(run.values["value_rowid"], "5");
  EXPECT_EQ(run.values["item_past"], "/");
  EXPECT_EQ(run.values["item_text"], "/");
  // Once the table is closed a row answers null; opened again it is another table, whose
  // fields the old table object does not describe.
  EXPECT_EQ(run.values["value_after_close"], "''");
  EXPECT_EQ(run.values["field_after_close"], run.values["column1"]);
  EXPECT_EQ(run.values["fields_reopened"], "0");
}

TEST(AutomationBus, DataObjectOfAWindowOffersWhatItsCopyOffers) {
  ScenarioRun run = RunScenario("data_object");
  ExpectCleanEnd(run);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"map_formats",
       "CF_METAFILEPICT|CF_BITMAP|Corvane Window Workspace|Embed Source|Object Descriptor|Embedded Object|"
       "CF_ENHMETAFILE"},
      {"map_has_embed", "True"},
      {"map_has_bitmap", "True"},
      {"map_has_unknown", "False"},
      {"unknown_data", "''"},
      {"bitmap_header", "28000000"},
      {"enum_all",
       "CF_METAFILEPICT\t9\t32|CF_BITMAP\t9\t16|Corvane Window Workspace\t1\t1|Embed Source\t1\t9|"
       "Object Descriptor\t1\t1|Embedded Object\t1\t9|CF_ENHMETAFILE\t9\t64"},
      {"enum_after_end", "''"},
      {"enum_skip_past", "False"},
      {"enum_skip_two", "True"},
      {"enum_next_two", "Corvane Window Workspace\t1\t1|Embed Source\t1\t9"},
      {"clone_next_one", "Corvane Window Workspace\t1\t1"},
      {"enum_skip_rest", "True"},
      {"enum_skip_more", "False"},
      {"enum_set", "/"},
      {"embed_is_compound", "True"},
      {"block_version", "450"},
      {"embed_statements_are_the_block", "True"},
      {"embed_statements_map", "True"},
      {"descriptor_size", "92"},
      {"browser_formats", "CF_METAFILEPICT|CF_BITMAP|Corvane Window Workspace|CF_ENHMETAFILE"},
      {"browser_has_embed", "False"},
      {"unknown_window", "/"},
      {"window_zero", "/"},
      {"after_close_has_embed", "True"},
  };
  for (const auto &[key, value] : expected) EXPECT_EQ(run.values[key], value) << key << "\n" << run.client;
}

// The members answering with the data object interface's result codes: the canonical form
// of a format entry (the same, its target device dropped), the embedded map written into a
// storage file the caller names, and the advise members it does not take.
TEST(AutomationBus, DataObjectAnswersWithTheInterfacesResultCodes) {
  ScenarioRun run = RunScenario("data_object_codes");
  ExpectCleanEnd(run);
  constexpr const char *kSame = "00040130", *kOk = "00000000", *kRefused = "80040064", *kInvalid = "80070057";
  const std::string same = std::string(kSame) + " ", ok = std::string(kOk) + " ", refused = std::string(kRefused) + " ";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"canon_workspace", same + "Corvane Window Workspace|1|1"},
      {"canon_device", ok + "Corvane Window Workspace|1|1"},
      {"canon_bitmap", same + "CF_BITMAP|9|16"},
      {"canon_bitmap_thumbnail", refused},
      {"canon_bitmap_global", refused},
      {"canon_embed_storage", same + "Embed Source|1|8"},
      {"canon_embed_picture", refused},
      {"canon_unknown", refused},
      {"canon_empty", std::string(kInvalid) + " "},
      {"canon_browser_embed", refused},
      {"canon_browser_workspace", same + "Corvane Window Workspace|1|1"},
      {"here_embed", kOk},
      {"here_is_the_embedded_map", "True"},
      {"here_embedded_object", kOk},
      {"here_other_written", "True"},
      {"here_global_too", kRefused},
      {"here_global_too_written", "False"},
      {"here_workspace", kRefused},
      {"here_workspace_written", "False"},
      {"here_browser", kRefused},
      {"here_browser_written", "False"},
      {"here_relative", kInvalid},
      {"here_relative_written", "False"},
      {"advise", "80040003"},
      {"unadvise", "80040003"},
      {"enum_advise", "80040003"},
  };
  for (const auto &[key, value] : expected) EXPECT_EQ(run.values[key], value) << key << "\n" << run.client;
}

TEST(AutomationBus, SearchRowsOfAClosedTableRaise1311) {
  ScenarioRun run = RunScenario("closed_search");
  ExpectCleanEnd(run);
  EXPECT_EQ(run.values["rows_after_close"], "1311");
}

// A program the clients talk to: its remote-message handler keeps the message in Told, its
// map generator handler in Drawn, its remote-query handler answers the question it was
// asked; a query starting "end" ends the program from inside its handler.
const char *kMessagedProgram = R"(
names
global Told char
global Drawn char
proc Main
  code 248
endproc
proc RemoteMsgHandler
  code 235 G:Told #1000 245 fn:CommandInfo 1 255 248
endproc
proc MapGenHandler
  code 235 G:Drawn #1000 245 fn:CommandInfo 1 255 248
endproc
proc RemoteQueryHandler char
  code 231 "answer to " #1000 245 fn:CommandInfo 1 37 255 248
endproc
)";

// A program with none of those handlers (another handler keeps it loaded).
const char *kDeafProgram = R"(
names
global Told char
proc Main
  code 248
endproc
proc BeforeCloseHandler
  code 248
endproc
)";

TEST(AutomationBus, ProgramObjectsAndTheMapGeneratorReachTheProgramsHandlers) {
  const std::string talking = cvtest::WriteProgram("talking.lxx", kMessagedProgram);
  const std::string deaf = cvtest::WriteProgram("deaf.lxx", kDeafProgram);
  ScenarioRun run = RunScenario("program_messages", 60, {talking, deaf});
  ExpectCleanEnd(run);
  const std::vector<std::pair<std::string, std::string>> expected = {
      // Eval runs the query handler inside the call; a program without one answers null.
      {"eval", "answer to weather"},
      {"eval_deaf", "None"},
      // Do is served later by the remote-message handler, never by the map generator's.
      {"told", "hello program"},
      {"drawn_before", "None"},
      {"deaf_do_code", "0"},
      // MapGenHandler runs the map generator handler of the program LXApp named, at once.
      {"mapgen_code", "0"},
      {"drawn", "zoom in"},
      {"told_after_mapgen", "hello program"},
      // The program has ended: its object answers null and does nothing.
      {"eval_ended", "None"},
      {"do_ended_code", "0"},
      {"program_count_after", "1"},
  };
  for (const auto &[key, value] : expected) EXPECT_EQ(run.values[key], value) << key << "\n" << run.client;
}

// Every collection's enumerator walks the objects Item hands out, in order, and ends with
// "/"; Skip, Reset and Clone move it as a client expects.
TEST(AutomationBus, EnumeratorsWalkTheCollections) {
  const std::string first = cvtest::WriteProgram("enum_first.lxx", kMessagedProgram);
  const std::string second = cvtest::WriteProgram("enum_second.lxx", kDeafProgram);
  ScenarioRun run = RunScenario("enumerators", 60, {first, second});
  ExpectCleanEnd(run);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"program_names", "enum_first.lxx enum_second.lxx"},
      {"same_program_object", "True"},
      {"global_names", "Told Drawn"},
      {"after_end", "/"},
      {"after_reset", "Told"},
      {"rows_match", "True"},
      {"skip_past_end", "/"},
  };
  for (const auto &[key, value] : expected) EXPECT_EQ(run.values[key], value) << key << "\n" << run.client;
  EXPECT_EQ(run.values["skip_clone"], run.values["skip_expected"]);
  EXPECT_FALSE(run.values["field_names"].empty());
  EXPECT_EQ(run.values["field_names"], run.values["field_names_by_item"]);
}

TEST(AutomationBus, CallbacksArriveCoalescedAsSignals) {
  ScenarioRun run = RunScenario("callbacks");
  ExpectCleanEnd(run);
  // Three changes of one window: one call; the same status text twice: one call.
  EXPECT_EQ(run.values["status_calls"], "1");
  EXPECT_EQ(run.values["status_text"], "one");
  EXPECT_EQ(run.values["window_calls"], "1");
  EXPECT_EQ(run.values["window_ids"], run.values["front_window"]);
}

// Menu items and buttons whose handler is a client's method (Calling OLE) call it on the
// clients that want menu items, with the choice's command information.
TEST(AutomationBus, MenuItemsCallingOleReachTheClientsMethod) {
  ScenarioRun run = RunScenario("menu_callbacks");
  ExpectCleanEnd(run);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"unregistered", ""},
      {"registered", "/cb MenuPicked CV:,,,,,,,8 | /cb Elsewhere CV:,,,,,,,9 | /cb Pressed CV:,,,,,,5"},
      {"events_off", ""},
      {"rebound", "/cb Renamed CV:,,,,,,,9"},
  };
  for (const auto &[key, value] : expected) EXPECT_EQ(run.values[key], value) << key << "\n" << run.client;
}

TEST(AutomationBus, AClientWhoseNameVanishesIsReleased) {
  // The second client held the application object and the map generator when it ended:
  // unless its references went with its bus name the server would keep running.
  ScenarioRun run = RunScenario("vanish");
  EXPECT_EQ(run.values["child"], "0");
  ExpectCleanEnd(run);
}

TEST(AutomationBus, AClientThatNeverTakesAReferenceStillEndsTheServer) {
  // A client holds the application object from its first call on it, whatever the call;
  // when it lets go, or its bus name goes, the server ends at once. Each case runs again and
  // again (each run on a bus of its own), since an end that hangs on timing hangs only now
  // and then: a server still there a few seconds after its client is a failure.
  struct Case {
    const char *scenario;
    int runs;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  const std::vector<Case> cases = {
      {"first_call", 20, {{"rows", "3230"}, {"failed", "org.corvane.Error.E1370"}}},
      {"first_property", 5, {{"version", "950"}}},
      {"release_first", 5, {{"sum", "3"}, {"left", "0"}, {"owned_after_release", "False"}}},
  };
  for (const Case &c : cases) {
    for (int i = 0; i < c.runs; ++i) {
      SCOPED_TRACE(std::string(c.scenario) + " run " + std::to_string(i + 1));
      ScenarioRun run = RunScenario(c.scenario, 8);
      for (const auto &[key, value] : c.expected) EXPECT_EQ(run.values[key], value) << key << "\n" << run.client;
      ExpectCleanEnd(run);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(AutomationBus, AnOrdinaryStartEndsWhenItsLastClientLetsGo) {
  // A launcher reading statements serves clients too; its input ends while a client holds
  // it: the exit waits, and comes when the client lets go.
  const std::string folder = cvtest::FreshFolder("automation_ordinary");
  PrivateBus bus(folder + "/bus");
  CV_REQUIRE_BUS(bus);
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  pid_t launcher = ::fork();
  if (launcher == 0) {
    ::close(input[1]);
    ::dup2(input[0], 0);
    int fd = ::open((folder + "/server.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    ::execl(Launcher().c_str(), Launcher().c_str(), static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  pid_t client = Spawn(bus, {"/usr/bin/python3", ClientScript(), "ordinary", folder}, folder + "/client.txt");
  for (int i = 0; i < 600 && cvtest::ReadWhole(folder + "/client.txt").find("held") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(cvtest::ReadWhole(folder + "/client.txt").find("held\t1"), std::string::npos)
      << cvtest::ReadWhole(folder + "/client.txt");
  ::close(input[1]);   // the end of input asks the application to end
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  int status = 0;
  EXPECT_EQ(::waitpid(launcher, &status, WNOHANG), 0) << "ended while a client held it";
  cvtest::WriteWhole(folder + "/release", "");
  EXPECT_EQ(WaitExit(client, 60), 0) << cvtest::ReadWhole(folder + "/client.txt");
  EXPECT_EQ(WaitExit(launcher, 60), 0) << cvtest::ReadWhole(folder + "/server.txt");
  EXPECT_EQ(cvtest::ReadWhole(folder + "/server.txt"), "");
}

TEST(AutomationBus, RegistrationLetsTheBusStartTheServer) {
  const std::string folder = cvtest::FreshFolder("automation_register");
  PrivateBus bus(folder + "/bus");
  CV_REQUIRE_BUS(bus);
  const char *data = bus.Data().c_str();
  const std::string service = std::string(data) + "/dbus-1/services/org.corvane.Corvane.service";
  auto runLauncher = [&](const char *word) {
    const std::string out = folder + "/" + (word + 1) + ".txt";
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("XDG_DATA_HOME", data, 1);
      int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(Launcher().c_str(), Launcher().c_str(), word, static_cast<char *>(nullptr));
      ::_exit(127);
    }
    return WaitExit(pid, 60);
  };
  ASSERT_EQ(runLauncher("-RegServer"), 0);
  const std::string text = cvtest::ReadWhole(service);
  EXPECT_NE(text.find("Name=org.corvane.Corvane"), std::string::npos) << text;
  EXPECT_NE(text.find("\"" + Launcher() + "\" -Automation"), std::string::npos) << text;
  // gdbus calls by name: each call starts a server, whose only client that gdbus is; its
  // reference (taken by its call, or by AddRef) goes with that gdbus's own bus name, and the
  // server, left without clients, ends.
  const std::string env = "DBUS_SESSION_BUS_ADDRESS='" + bus.Address() + "' ";
  const std::string gdbus = env + "gdbus call --session --dest org.corvane.Corvane --object-path /org/corvane/Application "
                                  "--timeout 120 --method ";
  auto serverGone = [&] {
    for (int i = 0; i < 200; ++i) {
      if (std::system((env + "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                             "--method org.freedesktop.DBus.NameHasOwner org.corvane.Corvane | grep -q false")
                          .c_str()) == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  const std::string held = folder + "/held.txt", evaluated = folder + "/eval.txt";
  EXPECT_EQ(std::system((gdbus + "org.corvane.ICorvane2.Eval '6*7' > " + evaluated).c_str()), 0);
  EXPECT_EQ(cvtest::ReadWhole(evaluated), "('42',)\n");
  EXPECT_TRUE(serverGone()) << "the server started for the first gdbus outlived it";
  EXPECT_EQ(std::system((gdbus + "org.corvane.Reference.AddRef > " + held).c_str()), 0);
  EXPECT_EQ(cvtest::ReadWhole(held), "(1,)\n");
  ASSERT_EQ(runLauncher("-UnregServer"), 0);
  EXPECT_FALSE(std::filesystem::exists(service));
  EXPECT_TRUE(serverGone());
}

// A server the bus started for a caller that took nothing of it (an introspection, a Ping,
// a call of a path holding no object) ends once that caller has left the bus; one whose
// caller stays on the bus without taking anything ends after a quiet while.
TEST(AutomationBus, ABusStartedServerWhoseCallersTookNothingEnds) {
  const std::string folder = cvtest::FreshFolder("automation_unclaimed");
  PrivateBus bus(folder + "/bus");
  CV_REQUIRE_BUS(bus);
  {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("XDG_DATA_HOME", bus.Data().c_str(), 1);
      int fd = ::open((folder + "/reg.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(Launcher().c_str(), Launcher().c_str(), "-RegServer", static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ASSERT_EQ(WaitExit(pid, 60), 0) << cvtest::ReadWhole(folder + "/reg.txt");
  }
  const std::string env = "DBUS_SESSION_BUS_ADDRESS='" + bus.Address() + "' ";
  auto owned = [&] {
    return std::system((env + "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                              "--method org.freedesktop.DBus.NameHasOwner org.corvane.Corvane | grep -q true")
                           .c_str()) == 0;
  };
  // The process owning the name (the bus started it: it is not this test's child); 0 when
  // the name has no owner.
  auto owner = [&]() -> pid_t {
    std::system((env + "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                       "--method org.freedesktop.DBus.GetConnectionUnixProcessID org.corvane.Corvane > '" + folder +
                 "/owner.txt' 2>/dev/null")
                    .c_str());
    const std::string answer = cvtest::ReadWhole(folder + "/owner.txt");   // "(uint32 1234,)"
    const std::size_t at = answer.find("uint32 ");
    return at == std::string::npos ? 0 : static_cast<pid_t>(std::atol(answer.c_str() + at + 7));
  };
  // Whether a process is still there (a zombie left for its parent to reap counts as ended).
  auto running = [](pid_t pid) {
    const std::string stat = cvtest::ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
  };
  // The name gone within the seconds: the owner's end is watched in /proc (cheap to look at
  // often), then the bus is asked once more that the name has no owner.
  auto goneWithin = [&](int seconds) {
    const pid_t pid = owner();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    if (pid > 0)
      while (running(pid) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    while (owned()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  };
  const std::string to = env + "gdbus ";
  const struct {
    const char *what;
    std::string command;
  } callers[] = {
      {"introspection", to + "introspect --session --dest org.corvane.Corvane --object-path /org/corvane/Application"},
      {"Ping", to + "call --session --dest org.corvane.Corvane --object-path / --method org.freedesktop.DBus.Peer.Ping"},
      {"a path holding no object",
       to + "call --session --dest org.corvane.Corvane --object-path /org/corvane/Objects/o99 "
            "--method org.corvane.IDispatch.Name"},
  };
  for (const auto &c : callers) {
    SCOPED_TRACE(c.what);
    const std::string out = folder + "/caller.txt";
    std::system((c.command + " > '" + out + "' 2>&1").c_str());
    EXPECT_TRUE(goneWithin(30)) << "the server started for the caller outlived it: " << cvtest::ReadWhole(out);
  }
  // A caller that introspects and stays on the bus holding nothing.
  const std::string staying = folder + "/staying.py";
  cvtest::WriteWhole(staying,
                     "import dbus, time\n"
                     "bus = dbus.SessionBus()\n"
                     "bus.get_object('org.corvane.Corvane', '/org/corvane/Application').Introspect(\n"
                     "    dbus_interface='org.freedesktop.DBus.Introspectable')\n"
                     "print('introspected', flush=True)\n"
                     "time.sleep(240)\n");
  pid_t client = Spawn(bus, {"/usr/bin/python3", staying}, folder + "/staying.txt");
  for (int i = 0; i < 600 && cvtest::ReadWhole(folder + "/staying.txt").find("introspected") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(cvtest::ReadWhole(folder + "/staying.txt").find("introspected"), std::string::npos)
      << cvtest::ReadWhole(folder + "/staying.txt");
  EXPECT_TRUE(goneWithin(60)) << "the server outlived its quiet while";
  int status = 0;
  EXPECT_EQ(::waitpid(client, &status, WNOHANG), 0) << "the caller ended first";
  ::kill(client, SIGKILL);
  ::waitpid(client, nullptr, 0);
  // A client that takes the application object is served as before, and the server it
  // started ends when it goes.
  const std::string evaluated = folder + "/eval.txt";
  EXPECT_EQ(std::system((to + "call --session --dest org.corvane.Corvane --object-path /org/corvane/Application "
                              "--timeout 120 --method org.corvane.ICorvane2.Eval '6*7' > '" + evaluated + "'")
                            .c_str()),
            0);
  EXPECT_EQ(cvtest::ReadWhole(evaluated), "('42',)\n");
  EXPECT_TRUE(goneWithin(30));
}

// -UnregServer says what it did: removed the service file, or found none to remove (no
// failure either way); it never claims a removal that did not happen. No bus is needed.
TEST(AutomationBus, UnregisteringSaysWhetherAServiceWasRemoved) {
  const std::string folder = cvtest::FreshFolder("automation_unregister");
  const std::string data = folder + "/data";
  std::filesystem::create_directories(data);
  const std::string service = data + "/dbus-1/services/org.corvane.Corvane.service";
  auto run = [&](const char *word, std::string *said) {
    const std::string out = folder + "/out.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("XDG_DATA_HOME", data.c_str(), 1);
      int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execl(Launcher().c_str(), Launcher().c_str(), word, static_cast<char *>(nullptr));
      ::_exit(127);
    }
    const int status = WaitExit(pid, 60);
    *said = cvtest::ReadWhole(out);
    return status;
  };
  struct Case {
    const char *word;
    const char *said;
    bool registered;
  } cases[] = {
      {"-UnregServer", "No automation service was registered: nothing was removed.\n", false},
      {"-RegServer", nullptr, true},
      {"-UnregServer", "Removed the automation service.\nRemoved the desktop entry, its icons and the file types.\n", false},
      {"/unregserver", "No automation service was registered: nothing was removed.\n", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    std::string said;
    EXPECT_EQ(run(c.word, &said), 0) << said;
    if (c.said) { EXPECT_EQ(said, c.said); }
    EXPECT_EQ(std::filesystem::exists(service), c.registered);
  }
}

}  // namespace automation_bus_test
}  // namespace
