// Keys an Oracle server generates itself (a trigger and a sequence), through the scripted
// driver: a new row of a linked table is sent without its key, and the key the server gave
// it comes back from the INSERT itself (RETURNING ... INTO an output parameter) and becomes
// the local row's; the table's largest key is never read for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "scripted_server_support.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {
namespace oracle_autokey_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

TEST(OracleAutokey, ANewRowTakesTheKeyTheServerGaveIt) {
  const std::string folder = cvtest::FreshFolder("oracle-autokey");
  cvtest::ScriptedServer s("ORAINET",
                           "dbms Oracle\nversion 10.2.0.1.0\nuser scott\nkey LOTS ID\n"
                           "when SELECT ID, LABEL FROM LOTS\ncolumns ID integer, LABEL char 20\n"
                           "row 1 | one\nrow 2 | two\n"
                           "when INSERT INTO \"LOTS\" (\"LABEL\") VALUES (*) RETURNING \"ID\" INTO ?\nout 7\n"
                           "when SELECT max(\"ID\") FROM \"LOTS\"\ncolumns M integer\nrow 9\n");
  ASSERT_TRUE(s.connection());
  ASSERT_TRUE(ServerRun("Server " + std::to_string(s.number()) +
                        " Link Table \"SELECT ID, LABEL FROM LOTS\" Into lots File \"" + folder +
                        "/lots.tab\" Autokey On"))
      << ::testing::PrintToString(cvtest::TakeServerErrors());
  s.Forget();
  ASSERT_TRUE(ServerRun("Insert Into lots (LABEL) Values (\"new 'one'\")"));
  ASSERT_TRUE(ServerRun("Commit Table lots")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  const std::vector<std::string> sent = s.Sent();
  const std::vector<std::string> wanted = {
      "-- begin",
      "INSERT INTO \"LOTS\" (\"LABEL\") VALUES ('new ''one''') RETURNING \"ID\" INTO ?",
      "-- bind 1 out",
      "-- out 1 7",
      "-- commit",
  };
  std::size_t at = 0;
  for (const std::string &text : sent)
    if (at < wanted.size() && text == wanted[at]) ++at;
  EXPECT_EQ(at, wanted.size()) << ::testing::PrintToString(sent);
  for (const std::string &text : sent) EXPECT_EQ(text.find("max("), std::string::npos) << text;
  ASSERT_TRUE(ServerRun("Fetch Last From lots"));
  EXPECT_EQ(ServerEval("lots.ID"), "7");
  ServerRun("Close All");
  cv::ClearErrors();
}

}  // namespace oracle_autokey_test
}  // namespace
