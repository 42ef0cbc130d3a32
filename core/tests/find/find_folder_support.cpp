#include "find_folder_support.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "statements/command_info/command_info.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "find/find_engine.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "foundation/value.h"

namespace cvtest {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_lines;
cv::MessageWindowSink g_previous = nullptr;
void Capture(const char *text) { g_lines.push_back(text); }

}  // namespace

void FindFolderTest::SetUp() {
  g_lines.clear();
  g_previous = cv::SetMessageWindowSink(Capture);
  cv::SetErrorReportMode(2);
  cv::SetLocaleSettings(cv::NeutralLocaleSettings());
  dir_ = FreshFolder("find");
  cv::RememberedFindSettings() = cv::FindSettings{};
  cv::FreeFindAbbreviations();
  cv::ClearErrors();
}

void FindFolderTest::TearDown() {
  cv::RunStatementText("Close All", 0);
  cv::InitSessionCoordSys();
  cv::RememberedFindSettings() = cv::FindSettings{};
  cv::FreeFindAbbreviations();
  cv::ClearErrors();
  cv::SetErrorReportMode(1);
  cv::SetMessageWindowSink(g_previous);
  TakeShownMessages();
}

std::string FindFolderTest::Print(const std::string &expression) {
  g_lines.clear();
  cv::ClearErrors();
  cv::RunStatementText(("Print " + expression).c_str(), 0);
  std::string shown;
  for (char c : g_lines.empty() ? std::string() : g_lines.back())
    if (c != ',') shown += c;
  return shown;
}

double FindFolderTest::Number(const std::string &expression) {
  return std::strtod(Print(expression).c_str(), nullptr);
}

namespace {

void CopyTable(const std::string &from, const std::string &dir, const std::string &name) {
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    const fs::path to = fs::path(dir) / (name + ext);
    fs::copy_file(from + ext, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
  }
}

}  // namespace

void FindFolderTest::OpenData(const std::string &name) {
  CopyTable(std::string(CV_SOURCE_DIR) + "/core/tests/find/data/" + name, dir_, name);
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/" + name + ".tab\"")) << name;
}

void FindFolderTest::OpenFixture(const std::string &folder, const std::string &name) {
  CopyTable(FixturePath(folder + "/" + name), dir_, name);
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/" + name + ".tab\"")) << name;
}

int FindFolderTest::Do(const std::string &statement) {
  cv::ClearErrors();
  return cv::RunStatementText(statement.c_str(), 0);
}

bool FindFolderTest::Posted(unsigned id) {
  for (const PostedError &e : PostedErrors())
    if (e.id == id) return true;
  return false;
}

std::string FindFolderTest::Errors() {
  std::string text;
  for (const PostedError &e : PostedErrors()) text += std::to_string(e.id) + " " + e.arg1 + " " + e.arg2 + "; ";
  return text;
}

FindFolderTest::Result FindFolderTest::Find(const std::string &statement) {
  Result r;
  r.ran = Do(statement);
  cv::Value v{};
  double d = 0;
  if (cv::GetCommandInfo(&v, 3) && cv::ValueToDouble(&v, &d)) r.code = static_cast<int>(d);
  cv::FreeValue(&v);
  if (cv::GetCommandInfo(&v, 4) && cv::ValueToDouble(&v, &d)) r.row = static_cast<int>(d);
  cv::FreeValue(&v);
  if (cv::GetCommandInfo(&v, 1) && cv::ValueToDouble(&v, &d)) r.x = d;
  cv::FreeValue(&v);
  if (cv::GetCommandInfo(&v, 2) && cv::ValueToDouble(&v, &d)) r.y = d;
  cv::FreeValue(&v);
  return r;
}

}  // namespace cvtest
