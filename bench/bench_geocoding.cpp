// Geocoding 10,000 rows through the Geocode statement against the test geocoder
// (scripts/servers/geocoder.sh; CV_GEOCODER_URL), beside the same 10,000 search requests
// made by curl itself, one after another over one kept-alive connection (a config file of
// URLs). The statement's time includes writing the results into the rows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/paths.h"

namespace {

namespace fs = std::filesystem;

// Two benchmarks time the same number of lookups, one through the interpreter and one through a
// curl child process, so that their rows/s can be compared. Both take the server from Url and
// cycle through PlaceNames to fill kRows requests, and both keep their files in a Folder removed
// when the function returns. Setup stays ahead of the timed loop: the table, its rows and the
// connection in one, the config file in the other. Without a server address each marks itself
// skipped before it makes a file.
constexpr int kRows = 10000;

std::string Url() {
  const char *v = std::getenv("CV_GEOCODER_URL");
  return v ? v : "";
}

// The fixture's place names (the geocoder answers from the same file).
std::vector<std::string> PlaceNames() {
  std::vector<std::string> names;
  const char *fixtures = std::getenv("CV_FIXTURES");
  std::ifstream in(std::string(fixtures ? fixtures : "../shared/fixtures") + "/text/places.csv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::size_t p = 0;
    // Stops at the third comma, so the name is the fourth field: in "1,2,3,Paris,x" p ends at 5,
    // end is 11, and substr(6, 5) gives "Paris". Lines with fewer commas are passed over; when the
    // name is the last field, end is npos and substr runs to the end of the line.
    for (int i = 0; i < 3 && p != std::string::npos; ++i) p = line.find(',', p + 1);
    if (p == std::string::npos) continue;
    const std::size_t end = line.find(',', p + 1);
    names.push_back(line.substr(p + 1, end - p - 1));
  }
  return names;
}

std::string Escape(const std::string &s) {
  std::string out;
  // Unsigned, so that bytes above 127 stay in the range isalnum accepts and print as two hex
  // digits: a space becomes %20, the UTF-8 bytes of é become %C3%A9.
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_') out += static_cast<char>(c);
    else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// The process id keeps concurrent runs apart; the constructor clears what an earlier process with
// the same id left.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("cv_bench_geocode_" + std::to_string(::getpid()));
  Folder() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
};

void BM_GeocodeStatement(benchmark::State &state) {
  if (Url().empty()) {
    state.SkipWithError("no test geocoder: CV_SERVERS_DIR=/tmp/x bash scripts/servers/geocoder.sh start");
    return;
  }
  const auto names = PlaceNames();
  if (names.empty()) {
    state.SkipWithError("no places fixture (CV_FIXTURES)");
    return;
  }
  Folder folder;
  cv::InitUserFolders();  // the geocoding client keeps its support file in the user's data folder
  cv::RunStatementQuiet(("Create Table Addr (place Char(40), lat Float, lon Float, code Char(4)) File \"" +
                         (folder.path / "addr.tab").string() + "\"").c_str(), 0);
  cv::RunStatementQuiet("Create Map For Addr CoordSys Earth Projection 1, 104", 0);
  for (int i = 0; i < kRows; ++i)
    cv::RunStatementQuiet(("Insert Into Addr (place) Values (\"" + names[static_cast<std::size_t>(i) % names.size()] + "\")").c_str(), 0);
  cv::RunStatementQuiet("Dim c As Integer", 0);
  cv::RunStatementQuiet(("Open Connection Service Geocode URL \"" + Url() + "\" Into c").c_str(), 0);
  const std::string geocode =
      "Geocode c Input Table Addr Country = \"x\", PlaceName = place Output Point, lat = Latitude, "
      "lon = Longitude, code = ResultCode Interactive Off First";
  for (auto _ : state) {
    if (!cv::RunStatementQuiet(geocode.c_str(), 0)) {
      static char text[2048];
      cv::FetchErrorText(1, text, sizeof text);
      state.SkipWithError(text);
      break;
    }
  }
  // The library multiplies kRows by the iterations and divides by the elapsed time: 3 passes in 6
  // s give 5,000 rows/s.
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
  cv::RunStatementQuiet("Close Connection c", 0);
  // Unsaved edits are dropped and the tables closed before folder's destructor deletes their
  // files.
  cv::RunStatementQuiet("Rollback Table Addr", 0);
  cv::RunStatementQuiet("Close All", 0);
  cv::ClearErrors();
}
BENCHMARK(BM_GeocodeStatement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CurlSameRequests(benchmark::State &state) {
  if (Url().empty()) {
    state.SkipWithError("no test geocoder");
    return;
  }
  const auto names = PlaceNames();
  Folder folder;
  const fs::path config = folder.path / "urls.txt";
  {
    // The inner scope closes the stream, so the whole list is on disk before curl reads it.
    std::ofstream out(config);
    // The statement's requests: a free-form text, two candidates, the address details.
    for (int i = 0; i < kRows; ++i)
      out << "url = \"" << Url() << "/search?format=jsonv2&addressdetails=1&limit=2&q="
          << Escape(names[static_cast<std::size_t>(i) % names.size()] + ", x") << "\"\noutput = \"/dev/null\"\n";
  }
  const std::string command = "curl -s -K " + config.string();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed");
      break;
    }
  }
  state.counters["rows/s"] = benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}
// Wall time is needed here: the work is done in a child process, whose CPU time is not this one's.
BENCHMARK(BM_CurlSameRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
