/*
 * Runs statements for table tests and hands back what they printed or posted. Set-up routes
 * printed lines into one vector shared by the whole file and makes a numbered folder, into which
 * fixture tables are copied before opening. Do and Print clear the error stack before running, so
 * a check for a posted error must directly follow the statement it concerns. Number and Aggregate
 * build on Print and so replace the captured lines too.
 */
#include "statement_folder_support.h"

#include <cstdlib>
#include <filesystem>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "test_support.h"

namespace cvtest {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_lines;
void Capture(const char *text) { g_lines.push_back(text); }

}  // namespace

void StatementFolderTest::SetUp() {
  g_lines.clear();
  previous_ = cv::SetMessageWindowSink(Capture);
  cv::SetErrorReportMode(2);
  cv::SetLocaleSettings(cv::NeutralLocaleSettings());
  // The count is static, so it runs on across all tests of the process and two tests with the same
  // prefix still get different folders.
  static int n = 0;
  dir_ = TempDir() + "/" + prefix_ + std::to_string(++n);
  fs::create_directories(dir_);
  cv::ClearErrors();
}

void StatementFolderTest::TearDown() {
  // Tables are closed while the capturing sink and the quiet error mode are still in place; both
  // are restored below.
  cv::RunStatementText("Close All", 0);
  // The session's coordinate system back to the default (longitude/latitude): many tests
  // set a plane one, which later tests of the program would otherwise measure in.
  cv::InitSessionCoordSys();
  cv::SetMessageWindowSink(previous_);
  cv::ClearErrors();
  cv::SetErrorReportMode(1);
  TakeShownMessages();
}

void StatementFolderTest::OpenCopy(const std::string &folder, const std::string &name) {
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    const fs::path to = fs::path(dir_) / (name + ext);
    fs::copy_file(FixturePath(folder + "/" + name + ext), to, fs::copy_options::overwrite_existing);
    // A copy can inherit read-only permissions from its fixture, which would block statements that
    // edit the table.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
  }
  // A fatal assertion leaves only this function; the calling test carries on.
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/" + name + ".tab\"")) << name;
}

int StatementFolderTest::Do(const std::string &statement) {
  cv::ClearErrors();
  return cv::RunStatementText(statement.c_str(), 0);
}

bool StatementFolderTest::Posted(unsigned id) {
  for (const PostedError &e : PostedErrors())
    if (e.id == id) return true;
  return false;
}

std::vector<std::string> &StatementFolderTest::PrintedLines() { return g_lines; }

std::string StatementFolderTest::Print(const std::string &expression) {
  g_lines.clear();
  cv::ClearErrors();
  cv::RunStatementText(("Print " + expression).c_str(), 0);
  std::string shown;
  // Only the last captured line is used. Every comma goes, so "1,234.5" becomes "1234.5", and a
  // comma within printed text is lost as well.
  for (char c : g_lines.empty() ? std::string() : g_lines.back())
    if (c != ',') shown += c;
  return shown;
}

double StatementFolderTest::Number(const std::string &expression) {
  return std::strtod(Print(expression).c_str(), nullptr);
}

double StatementFolderTest::Aggregate(const std::string &select) {
  // The query must not bring its own Into clause, since one is appended here.
  EXPECT_TRUE(Do(select + " Into agg NoSelect")) << select;
  Do("Fetch First From agg");
  const std::string shown = Print("agg.col1");
  EXPECT_FALSE(shown.empty()) << select;
  // Frees the name agg for the next call. It runs through Do, so errors posted by the query are
  // gone afterwards.
  Do("Close Table agg");
  return std::strtod(shown.c_str(), nullptr);
}

}  // namespace cvtest
