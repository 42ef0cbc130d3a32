/*
 * Runs statements in the test process and gives tests back what they showed and which errors they
 * posted. Shown lines arrive through a sink into one list shared by the whole process, while
 * errors stay on the program's stack until the next Do or Print clears both. SetUp installs the
 * sink and the preferences, and TearDown undoes them, closing tables while the library is still
 * loaded. Places are read separately, from a fixture file.
 */
#include "web_service_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "byte_order.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "webservices/service_connections.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "webservices/web_service_library.h"

namespace cvtest {

namespace {

// Global because the sink is a plain function without a fixture pointer.
std::vector<std::string> g_lines;
cv::MessageWindowSink g_previous = nullptr;
void Capture(const char *text) { g_lines.push_back(text); }

}  // namespace

void GeocoderTest::SetUp() {
  g_lines.clear();
  g_previous = cv::SetMessageWindowSink(Capture);
  cv::SetErrorReportMode(2);
  cv::SetLocaleSettings(cv::NeutralLocaleSettings());
  cv::InitUserFolders();
  cv::AllocPreferences();
  cv::SetWebServiceLibraryFolder(std::string(CV_BINARY_DIR) + "/bin/");
  dir_ = FreshFolder("geocode");
  cv::ClearErrors();
}

// The close statements may show lines or post errors, so the stack and the sink are reset only
// after them.
void GeocoderTest::TearDown() {
  cv::RunStatementText("Close All Interactive", 0);
  cv::RunStatementText("Close All", 0);
  cv::ShutdownWebServices();
  cv::FreePreferences();
  cv::ClearErrors();
  cv::SetErrorReportMode(1);
  cv::SetMessageWindowSink(g_previous);
  TakeShownMessages();
}

std::string GeocoderTest::Url() {
  const char *url = std::getenv("CV_GEOCODER_URL");
  if (!url || !*url) {
    // This marks the test failed but does not stop it, so callers still run on with an empty
    // address.
    ADD_FAILURE() << "CV_GEOCODER_URL is not set: start the test geocoder (scripts/test_servers.sh start, "
                     "or scripts/servers/geocoder.sh start) and export what it prints";
    return {};
  }
  return url;
}

int GeocoderTest::Do(const std::string &statement) {
  cv::ClearErrors();
  g_lines.clear();
  return cv::RunStatementText(statement.c_str(), 0);
}

// Gives the last line shown, and replaces the lines an earlier Do left for Lines().
std::string GeocoderTest::Print(const std::string &expression) {
  g_lines.clear();
  cv::ClearErrors();
  cv::RunStatementText(("Print " + expression).c_str(), 0);
  return g_lines.empty() ? std::string() : g_lines.back();
}

bool GeocoderTest::Posted(unsigned id) {
  for (const PostedError &e : PostedErrors())
    if (e.id == id) return true;
  return false;
}

std::string GeocoderTest::Errors() {
  std::string text;
  for (const PostedError &e : PostedErrors()) text += std::to_string(e.id) + " " + e.arg1 + " " + e.arg2 + "; ";
  return text;
}

std::vector<std::string> GeocoderTest::Lines() const { return g_lines; }

// A failed ASSERT leaves only this helper, before the time-outs are applied; the calling test goes
// on.
void GeocoderTest::SetGeocodeTimeouts(int connect, int idle, int total) {
  unsigned char s[728] = {};
  ASSERT_TRUE(cv::GetPreference(s, cv::kPrefWebServices, 0, 728));
  cv::PutU32(s + 616, static_cast<std::uint32_t>(connect));
  cv::PutU32(s + 620, static_cast<std::uint32_t>(idle));
  cv::PutU32(s + 624, static_cast<std::uint32_t>(total));
  ASSERT_TRUE(cv::SetPreference(s, cv::kPrefWebServices, 0, 728));
  cv::ApplyGeocodeTimeouts();
}

std::vector<FixturePlace> FixturePlaces() {
  std::vector<FixturePlace> out;
  std::ifstream in(FixturePath("text/places.csv"));
  std::string line;
  std::getline(in, line);  // X,Y,code,name,pop,noon
  while (std::getline(in, line)) {
    // X, Y, "code", name, ...: the name has no comma in this file.
    std::stringstream ss(line);
    std::string x, y, code, name;
    std::getline(ss, x, ',');
    std::getline(ss, y, ',');
    std::getline(ss, code, ',');
    std::getline(ss, name, ',');
    // The file has X before Y, while the struct wants latitude first, so the two are swapped.
    out.push_back({name, std::strtod(y.c_str(), nullptr), std::strtod(x.c_str(), nullptr)});
  }
  return out;
}

}  // namespace cvtest
