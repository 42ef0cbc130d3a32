// The scripted server driver's script: the input is the script file. The driver (compiled
// into this program) connects with it; each rule's pattern, its "*" taken as "x", is run as
// a statement, its columns described and its rows fetched in every direction into the
// driver's buffers; the same text prepared, with an input, an output and an in-and-out
// parameter bound, runs again; the key of every table a key line names is read into a
// buffer of the size the program gives. Nothing may be read or written outside them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "harness_support.h"
#include "drivers/server_driver_abi.h"

extern "C" {
int SrvInit(cv::ServerDriver *);
int SrvConnect(cv::DbmsConnection *, const char *);
int SrvDisconnect(cv::DbmsConnection *);
int SrvExecute(cv::DbmsConnection *, cv::ServerStatement *, const char *);
int SrvPrepare(cv::DbmsConnection *, cv::ServerStatement *, const char *);
int SrvBindParm(cv::DbmsConnection *, cv::ServerStatement *, cv::ResultColumn *, std::uint16_t);
int SrvExecutePrep(cv::DbmsConnection *, cv::ServerStatement *);
int SrvFetch(cv::DbmsConnection *, cv::ServerStatement *, cv::ResultColumn *, std::int32_t);
int SrvClose(cv::DbmsConnection *, cv::ServerStatement *, int);
std::int32_t SrvNumColumns(cv::DbmsConnection *, cv::ServerStatement *);
const char *SrvColumnName(cv::DbmsConnection *, cv::ServerStatement *, int);
std::uint8_t SrvColumnType(cv::DbmsConnection *, cv::ServerStatement *, int);
std::int32_t SrvColumnWidth(cv::DbmsConnection *, cv::ServerStatement *, int);
std::int32_t SrvColumnPrecision(cv::DbmsConnection *, cv::ServerStatement *, int);
std::int32_t SrvColumnScale(cv::DbmsConnection *, cv::ServerStatement *, int);
int SrvTableInfo(cv::DbmsConnection *, const char *, const char *, const char *, char *, int *);
}

namespace {

// The key entries the program reads a table's key into (servers/server_catalog.cpp).
constexpr int kKeyEntrySize = 132;
constexpr int kKeyEntries = 10;

volatile std::uint32_t g_sink;

// Every byte of the current row's buffers, so that a read outside them shows.
void TouchRow(const cv::ServerStatement &s) {
  for (std::int32_t i = 0; s.columns && i < s.columnCount; ++i) {
    const cv::ResultColumn &r = s.columns[i];
    for (std::int32_t b = 0; r.data && b < r.width; ++b) g_sink = g_sink + static_cast<unsigned char>(r.data[b]);
  }
}

void RunText(cv::DbmsConnection *c, const std::string &sql) {
  cv::ServerStatement s{};
  s.connection = c;
  if (SrvExecute(c, &s, sql.c_str())) {
    const std::int32_t n = SrvNumColumns(c, &s);
    for (std::int32_t i = 1; i <= n + 1; ++i) {
      g_sink = g_sink + static_cast<std::uint32_t>(std::strlen(SrvColumnName(c, &s, i))) + SrvColumnType(c, &s, i) +
               static_cast<std::uint32_t>(SrvColumnWidth(c, &s, i) + SrvColumnPrecision(c, &s, i) +
                                          SrvColumnScale(c, &s, i));
    }
    for (int rows = 0; rows < 1000 && SrvFetch(c, &s, s.columns, -1); ++rows) TouchRow(s);
    for (std::int32_t direction : {-2, -3, -4, 2, 0, 1000000}) {
      if (SrvFetch(c, &s, s.columns, direction)) TouchRow(s);
    }
    SrvClose(c, &s, 0);
    if (SrvFetch(c, &s, s.columns, -1)) TouchRow(s);
  }
  SrvClose(c, &s, 1);

  // Prepared, with a parameter of each direction (a text in, a number out, a text in and out).
  cv::ServerStatement p{};
  p.connection = c;
  if (SrvPrepare(c, &p, (sql + " ? ? ?").c_str())) {
    char in[8] = "value", text[12] = "both";
    double number = 0;
    cv::ResultColumn params[3]{};
    params[0].type = cv::kServerTypeChar;
    params[0].width = sizeof in;
    params[0].data = in;
    params[0].direction = cv::kParameterIn;
    params[1].type = cv::kServerTypeFloat;
    params[1].width = sizeof number;
    params[1].data = reinterpret_cast<char *>(&number);
    params[1].direction = cv::kParameterOut;
    params[2].type = cv::kServerTypeChar;
    params[2].width = sizeof text;
    params[2].data = text;
    params[2].length = 4;
    params[2].direction = cv::kParameterInOut;
    for (std::uint16_t i = 0; i < 3; ++i) SrvBindParm(c, &p, &params[i], static_cast<std::uint16_t>(i + 1));
    if (SrvExecutePrep(c, &p)) {
      for (int rows = 0; rows < 1000 && SrvFetch(c, &p, p.columns, -1); ++rows) TouchRow(p);
      g_sink = g_sink + static_cast<std::uint32_t>(std::strlen(text) + static_cast<std::size_t>(number != 0));
    }
  }
  SrvClose(c, &p, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  const std::string path = cvfuzz::WriteInputFile("driver.script", data, size);
  static cv::ServerDriver driver{};
  SrvInit(&driver);
  auto *c = new cv::DbmsConnection{};
  const std::string connection = "SCRIPT=" + path;
  if (SrvConnect(c, connection.c_str())) {
    std::istringstream lines(std::string(reinterpret_cast<const char *>(data), size));
    std::string line;
    int texts = 0;
    while (std::getline(lines, line) && texts < 16) {
      std::size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos) continue;
      line = line.substr(start);
      if (line.compare(0, 5, "when ") == 0) {
        std::string sql = line.substr(5);
        if (!sql.empty() && sql.back() == '\r') sql.pop_back();
        for (char &ch : sql)
          if (ch == '*') ch = 'x';
        RunText(c, sql);
        ++texts;
      } else if (line.compare(0, 4, "key ") == 0) {
        std::istringstream words(line.substr(4));
        std::string table, owner;
        words >> table;
        if (const std::size_t dot = table.find('.'); dot != std::string::npos) {
          owner = table.substr(0, dot);
          table = table.substr(dot + 1);
        }
        std::vector<char> entries(kKeyEntrySize * kKeyEntries, '\0');
        int found = 0;
        if (SrvTableInfo(c, "", owner.c_str(), table.c_str(), entries.data(), &found))
          g_sink = g_sink + static_cast<std::uint32_t>(found);
      }
    }
    RunText(c, "SELECT nothing the script names");
    SrvDisconnect(c);
  }
  delete c;
  cvfuzz::EndInput();
  return 0;
}
