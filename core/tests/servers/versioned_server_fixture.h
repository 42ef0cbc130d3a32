// The fixture of the versioned-table tests on the test PostgreSQL server: two connections
// in this process's schema (a_ for the tables, b_ for another client with a string of its
// own, so that no linked or live table ever takes it), a fresh folder for the table files,
// SQL run on either, and a query's first column read in a chosen workspace.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"

namespace cvtest {

class VersionedServerTest : public ::testing::Test {
 protected:
  explicit VersionedServerTest(std::string folderName) : folderName_(std::move(folderName)) {}

  void SetUp() override {
    schema_ = ServerTestSchema();
    const std::string connection = PostgresConnectionString();
    a_ = std::to_string(ServerConnect(connection));
    b_ = std::to_string(ServerConnect(connection + ";"));
    ASSERT_NE(a_, "0");
    ASSERT_NE(b_, "0");
    Sql(a_, "SET search_path TO " + schema_);
    Sql(b_, "SET search_path TO " + schema_);
    folder_ = FreshFolder(folderName_);
  }
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }

  // SQL run on connection n (a_ or b_); a failure fails the test.
  void Sql(const std::string &n, const std::string &sql) {
    std::string s = ServerEval("Server_Execute(" + n + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql << ::testing::PrintToString(TakeServerErrors());
    ServerRun("Server " + s + " Close");
  }
  // The first column of a query on connection n, blank-separated ("<error>" when it does not
  // run); a workspace given is entered for it and LIVE entered again after.
  std::string Column(const std::string &n, const std::string &workspace, const std::string &sql) {
    if (!workspace.empty()) Sql(n, "SELECT set_config('corvane.workspace', '" + workspace + "', false)");
    std::string s = ServerEval("Server_Execute(" + n + ", \"" + sql + "\")");
    if (s == "<error>") return "<error>";
    std::string all;
    while (ServerRun("Server " + s + " Fetch Next") && ServerEval("Server_EOT(" + s + ")") == "F")
      all += (all.empty() ? "" : " ") + ServerEval("Server_ColumnInfo(" + s + ", 1, 6)");
    ServerRun("Server " + s + " Close");
    if (!workspace.empty()) Sql(n, "SELECT set_config('corvane.workspace', 'LIVE', false)");
    return all;
  }

  std::string schema_, a_, b_, folder_;

 private:
  std::string folderName_;
};

}  // namespace cvtest
