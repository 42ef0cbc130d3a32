// The set-up the statement suites over tables share: a fresh folder of their own for the
// tables they create or copy, the neutral locale, errors kept on the stack (not shown),
// the lines Print writes captured, and everything closed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/statements/statement_files.h"

namespace cvtest {

class StatementFolderTest : public ::testing::Test {
 protected:
  // Each test gets the folder "<temp>/<prefix><n>".
  explicit StatementFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override;
  void TearDown() override;
  // A writable copy of a fixture table (folder "world", name "places"), opened.
  void OpenCopy(const std::string &folder, const std::string &name);
  // Runs a statement with the error stack cleared first; its result.
  int Do(const std::string &statement);
  // Whether the last statement posted the error.
  static bool Posted(unsigned id);
  // The lines Print wrote since the test (or the last Clear) began.
  static std::vector<std::string> &PrintedLines();
  // What "Print expression" shows, the error stack cleared first, without the thousands
  // separators of numbers (so they compare plainly); empty when nothing was printed.
  std::string Print(const std::string &expression);
  // The same read as a number (0 when nothing was printed).
  double Number(const std::string &expression);
  // The first column of a one-row query (aggregates over a table), through a table "agg"
  // closed again after.
  double Aggregate(const std::string &select);

  std::string dir_;

 private:
  std::string prefix_;
  cv::MessageWindowSink previous_ = nullptr;
};

}  // namespace cvtest
