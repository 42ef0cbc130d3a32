// Values bound to a statement's markers that come back when it has run: output and
// in-and-out parameters, numbers and texts, through the ODBC driver against PostgreSQL (a
// procedure call with INOUT and OUT arguments) and through the scripted driver, which
// answers them from its script and records what was bound and what it answered.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "scripted_server_support.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/server_parameters.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace server_output_parameters_test {

using cv::ServerParameter;
using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

// Runs `sql` with the parameters; the outcome as one line: "ok" or the first error's id.
std::string RunBound(cv::DbmsConnection *c, const std::string &sql, std::vector<ServerParameter> *parameters) {
  cv::ClearErrors();
  cv::ServerStatement *st = cv::ServerExecuteBound(c, sql, parameters);
  if (!st) {
    const std::string id = std::to_string(cv::GetErrorCode());
    cv::ClearErrors();
    return id;
  }
  cv::ServerCloseStatement(c, st);
  return "ok";
}

// The PostgreSQL ODBC driver takes output parameters in a procedure call: the function's
// INOUT arguments are sent and read back, its OUT argument only read back.
TEST(ServerOutputParameters, InAndOutValuesCrossTheOdbcDriverAndTheCharacterSet) {
  const int number = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(number, 0);
  cv::DbmsConnection *c = cv::FindConnection(cv::GetDbmsLayer(), number);
  ASSERT_TRUE(c);
  const std::string fn = cvtest::ServerTestSchema() + ".out_params";
  ASSERT_EQ(ServerEval("Server_Execute(" + std::to_string(number) + ", \"CREATE OR REPLACE FUNCTION " + fn +
                       "(INOUT n float8, INOUT s text, OUT t text) AS 'SELECT n + 1, s || ''!'', ''n='' || n' "
                       "LANGUAGE sql\")") != "<error>",
            true)
      << Errors();
  const std::string call = "{call " + fn + "(?, ?, ?)}";

  struct Case {
    const char *what;
    double n;
    bool nNull;
    std::string s;   // in the system character set (WindowsLatin1)
    bool sNull;
    std::int32_t width;
    double nBack;
    std::string sBack;
    std::string tBack;
    bool nullBack;
  } cases[] = {
      {"numbers and texts", 41.5, false, "abc", false, 10, 42.5, "abc!", "n=41.5", false},
      // "caf\xE9" is four characters in the system set and five bytes in the server's.
      {"a character outside ASCII", -3, false, "caf\xE9", false, 5, -2, "caf\xE9!", "n=-3", false},
      {"NULL in gives NULL back", 0, true, "", true, 4, 0, "", "", true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<ServerParameter> p = {ServerParameter::Number(k.n, cv::kParameterInOut),
                                      ServerParameter::Text(k.s, cv::kParameterInOut), ServerParameter::TextOut(20)};
    p[0].isNull = k.nNull;
    p[1].isNull = k.sNull;
    p[1].width = k.width;
    ASSERT_EQ(RunBound(c, call, &p), "ok");
    EXPECT_EQ(p[0].isNull, k.nullBack);
    EXPECT_EQ(p[1].isNull, k.nullBack);
    EXPECT_EQ(p[2].isNull, k.nullBack);
    EXPECT_EQ(p[0].number, k.nBack);
    EXPECT_EQ(p[1].text, k.sBack);
    EXPECT_EQ(p[2].text, k.tBack);
  }

  // A text read back that its width cannot hold fails the call; nothing is kept cut.
  std::vector<ServerParameter> narrow = {ServerParameter::Number(7, cv::kParameterInOut),
                                         ServerParameter::Text("abcd", cv::kParameterInOut),
                                         ServerParameter::TextOut(2)};
  narrow[1].width = 5;
  EXPECT_EQ(RunBound(c, call, &narrow), std::to_string(cv::kMsgOutValueCut));
  narrow[1].width = 4;
  narrow[2].width = 10;
  EXPECT_EQ(RunBound(c, call, &narrow), std::to_string(cv::kMsgOutValueCut)) << "abcd! is five characters";
  narrow[1].width = 5;
  ASSERT_EQ(RunBound(c, call, &narrow), "ok");
  EXPECT_EQ(narrow[1].text, "abcd!");
  EXPECT_EQ(narrow[2].text, "n=7");

  // A geometry record has no ODBC form: it is refused, never sent as the bits of a number.
  std::vector<ServerParameter> geometry(1);
  geometry[0].sdo.gtype = 2001;
  geometry[0].sdo.srid = 4326;
  geometry[0].sdo.hasPoint = true;
  geometry[0].sdo.pointX = 1;
  EXPECT_EQ(RunBound(c, "SELECT CAST(? AS text)", &geometry), "959");

  ServerEval("Server_Execute(" + std::to_string(number) + ", \"DROP FUNCTION " + fn + "(float8, text)\")");
  ServerRun("Server " + std::to_string(number) + " Disconnect");
  cv::ClearErrors();
}

// Input texts reach the server in its character set whether they are handed to the driver
// as they are (ASCII) or converted (a character outside ASCII), and a long one arrives
// whole: the server answers each text's length in bytes and the text itself.
TEST(ServerOutputParameters, InputTextsReachTheServerWholeAndInItsCharacterSet) {
  const int number = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(number, 0);
  cv::DbmsConnection *c = cv::FindConnection(cv::GetDbmsLayer(), number);
  ASSERT_TRUE(c);
  std::string longText;
  for (int i = 0; i < 200000; ++i) longText += std::to_string(i % 10);
  struct Case {
    const char *what;
    std::string sent;  // in the system character set (WindowsLatin1)
    bool isNull;
    std::string bytes;  // octet_length on the server, "" for NULL
  } cases[] = {
      {"ASCII", "{1,2,3}", false, "7"},
      {"a character outside ASCII", "caf\xE9", false, "5"},
      {"NULL", "", true, ""},
      {"a text of 200,000 characters", longText, false, "200000"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    cv::ClearErrors();
    std::vector<ServerParameter> p = {ServerParameter::Text(k.sent), ServerParameter::Text(k.sent)};
    p[0].isNull = p[1].isNull = k.isNull;
    cv::ServerStatement *st = cv::ServerExecuteBound(c, "SELECT octet_length(CAST(? AS text)), CAST(? AS text)", p);
    ASSERT_TRUE(st) << Errors();
    ASSERT_TRUE(cv::ServerFetch(c, st, -1) && !cv::IsStatementAtEnd(st)) << Errors();
    cv::Value bytes{}, text{};
    ASSERT_TRUE(cv::GetFetchedColumnValue(c, st, &bytes, 1) && cv::GetFetchedColumnValue(c, st, &text, 2));
    char shown[64] = "";
    double n = 0;
    if (!k.isNull && cv::ValueToDouble(&bytes, &n)) std::snprintf(shown, sizeof shown, "%.0f", n);
    EXPECT_EQ(shown, k.bytes);
    const char *back = cv::GetValueString(&text);
    EXPECT_EQ(std::string(back ? back : ""), k.isNull ? "" : k.sent);
    cv::FreeValue(&bytes);
    cv::FreeValue(&text);
    cv::ServerCloseStatement(c, st);
  }
  ServerRun("Server " + std::to_string(number) + " Disconnect");
  cv::ClearErrors();
}

TEST(ServerOutputParameters, TheScriptedDriverAnswersOutputsAndRecordsBothWays) {
  cvtest::ScriptedServer s("SCRIPTED",
                           "dbms Oracle\nversion 12.1\n"
                           "when BEGIN next_key(?, ?, ?); END;\nonce\nout 7 | K-7\n"
                           "when BEGIN next_key(?, ?, ?); END;\nout NULL | NULL\n"
                           "when BEGIN count_out(?); END;\nout 1 | 2\n"
                           "when BEGIN word(?); END;\nout eleven\n"
                           "when BEGIN failing(?); END;\nerror ORA-06550: the block failed\n");
  ASSERT_TRUE(s.connection());
  cv::DbmsConnection *c = s.connection();

  // A sequence of answers: the in-and-out number is sent with its value, the outputs are
  // answered from the script in marker order.
  std::vector<ServerParameter> p = {ServerParameter::Number(3, cv::kParameterInOut), ServerParameter::Text("x"),
                                    ServerParameter::TextOut(8)};
  ASSERT_EQ(RunBound(c, "BEGIN next_key(?, ?, ?); END;", &p), "ok");
  EXPECT_EQ(p[0].number, 7);
  EXPECT_FALSE(p[0].isNull);
  EXPECT_EQ(p[1].text, "x") << "an input is not written back";
  EXPECT_EQ(p[2].text, "K-7");
  EXPECT_EQ(s.Sent(), (std::vector<std::string>{"BEGIN next_key(?, ?, ?); END;", "-- bind 1 inout 3", "-- bind 2 'x'",
                                                "-- bind 3 out", "-- out 1 7", "-- out 3 K-7"}));
  s.Forget();
  ASSERT_EQ(RunBound(c, "BEGIN next_key(?, ?, ?); END;", &p), "ok");
  EXPECT_TRUE(p[0].isNull);
  EXPECT_TRUE(p[2].isNull);
  EXPECT_EQ(p[2].text, "") << "a NULL read back leaves no old text";
  EXPECT_EQ(s.Sent().back(), "-- out 3 NULL");

  // What the script cannot answer fails the statement; so does a value of the wrong kind,
  // a server error, and a text longer than its output may be.
  struct Failure {
    const char *what;
    const char *sql;
    std::vector<ServerParameter> parameters;
    unsigned error;
  } failures[] = {
      {"no out line", "BEGIN other(?); END;", {ServerParameter::NumberOut()}, 956},
      {"two values for one output", "BEGIN count_out(?); END;", {ServerParameter::NumberOut()}, 956},
      {"a word for a number", "BEGIN word(?); END;", {ServerParameter::NumberOut()}, 959},
      {"a server error", "BEGIN failing(?); END;", {ServerParameter::NumberOut()}, 956},
      {"a text cut", "BEGIN word(?); END;", {ServerParameter::TextOut(5)}, cv::kMsgOutValueCut},
      {"an output text of no width", "BEGIN word(?); END;", {ServerParameter::TextOut(0)}, cv::kMsgParameterNotBound},
  };
  for (Failure &f : failures) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(RunBound(c, f.sql, &f.parameters), std::to_string(f.error));
  }
  std::vector<ServerParameter> word = {ServerParameter::TextOut(6)};
  ASSERT_EQ(RunBound(c, "BEGIN word(?); END;", &word), "ok");
  EXPECT_EQ(word[0].text, "eleven");

  // The form that reads nothing back refuses an output before anything is sent: its value
  // would have nowhere to go.
  s.Forget();
  cv::ClearErrors();
  const std::vector<ServerParameter> unread = {ServerParameter::NumberOut()};
  EXPECT_FALSE(cv::ServerExecuteBound(c, "BEGIN count_out(?); END;", unread));
  EXPECT_EQ(cv::GetErrorCode(), cv::kMsgParameterNotBound);
  EXPECT_TRUE(s.Sent().empty());
  // A geometry is only ever sent.
  std::vector<ServerParameter> geometry(1);
  geometry[0].direction = cv::kParameterOut;
  EXPECT_EQ(RunBound(c, "BEGIN g(?); END;", &geometry), std::to_string(cv::kMsgParameterNotBound));
  EXPECT_TRUE(s.Sent().empty());
  cv::ClearErrors();
}

}  // namespace server_output_parameters_test
}  // namespace
