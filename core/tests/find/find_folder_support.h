// The set-up of the Find suites: a fresh folder with writable copies of the street and
// town tables (made by scripts/make_find_streets.sh with ogr2ogr) and of fixture tables,
// errors kept on the stack, the CommandInfo answers read back, everything closed after.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace cvtest {

class FindFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Copies a table of the suite's data folder (streets, towns) and opens it.
  void OpenData(const std::string &name);
  // Copies a fixture table ("world", "places") and opens it.
  void OpenFixture(const std::string &folder, const std::string &name);
  int Do(const std::string &statement);
  static bool Posted(unsigned id);
  // The errors posted by the last statement, for failure messages.
  static std::string Errors();
  // Runs a Find statement; its CommandInfo answers.
  struct Result {
    int ran = 0;
    int code = 0;
    int row = 0;
    double x = 0, y = 0;
  };
  Result Find(const std::string &statement);
  // What "Print expression" shows (thousands separators left out); "" when nothing.
  std::string Print(const std::string &expression);
  double Number(const std::string &expression);
  std::string dir_;
};

}  // namespace cvtest
