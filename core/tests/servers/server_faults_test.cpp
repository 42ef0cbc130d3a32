// The faults of the server layer that lost or exposed data: binary columns overflowing
// their buffer, a stale driver message, passwords shown, and texts put into SQL unquoted.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {

using cvtest::ServerEval;
using cvtest::ServerRun;

// A bytea value of n bytes (byte i is i mod 251) and its hexadecimal text.
std::string FaultsHexOf(int n) {
  // Capital digits, because the tests compare this text exactly with the column's. Byte 200 is
  // 0xC8 and gives "C8"; byte 250 gives "FA", and byte 251 starts again at "00".
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (int i = 0; i < n; ++i) {
    int b = i % 251;
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

TEST(ServerFaults, BinaryColumnsTurnIntoWholeHexText) {
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  std::string n = std::to_string(c);
  // The sizes lie below, exactly at and just past the limit, so both the last size kept whole and
  // the first ones cut are covered.
  for (int size : {1, 200, cv::kServerBinaryLimit, cv::kServerBinaryLimit + 5}) {
    // Builds the same bytes on the server. lpad keeps two digits for each byte, as a bare "5"
    // would shift all digits after it, and the ORDER BY inside string_agg fixes the order of the
    // bytes.
    std::string sql = "SELECT decode(string_agg(lpad(to_hex(i % 251), 2, '0'), '' ORDER BY i), 'hex') FROM "
                      "generate_series(0, " + std::to_string(size - 1) + ") i";
    std::string s = ServerEval("Server_Execute(" + n + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>");
    ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
    // A value over the limit is cut to it, not refused: limit + 5 bytes still give the first limit
    // bytes, as two digits each.
    int kept = size > cv::kServerBinaryLimit ? cv::kServerBinaryLimit : size;
    std::string hex = ServerEval("Server_ColumnInfo(" + s + ", 1, 6)");
    EXPECT_EQ(hex.size(), static_cast<std::size_t>(2 * kept)) << size;
    EXPECT_EQ(hex, FaultsHexOf(kept)) << size;
    // Asked again, the same text (the row's bytes are never rewritten).
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 6)"), hex) << size;
    // Attribute 7 is the value's length in bytes, with -2 standing for a value that was cut.
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 7)"),
              size > cv::kServerBinaryLimit ? "-2" : std::to_string(size));
    ASSERT_TRUE(ServerRun("Server " + s + " Close"));
  }
  EXPECT_TRUE(ServerRun("Server " + n + " Disconnect"));
}

TEST(ServerFaults, FailedCallLeavesNoStaleMessage) {
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  std::string n = std::to_string(c);
  std::string s = ServerEval("Server_Execute(" + n + ", \"SELECT 1 AS one\")");
  ASSERT_NE(s, "<error>");
  // A failure, or a fetch past the end, leaves the driver's message id in the connection ...
  EXPECT_EQ(ServerEval("Server_Execute(" + n + ", \"SELEC nothing\")"), "<error>");
  // Drops the error of the failed statement, so the check for no errors at the end covers just the
  // calls from here on.
  cv::ClearErrors();
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
  // The result has one row, so this second fetch passes the end; it still counts as a success and
  // is told by Server_EOT alone.
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
  EXPECT_EQ(ServerEval("Server_EOT(" + s + ")"), "T");
  cv::DbmsConnection *conn = cv::FindConnection(cv::GetDbmsLayer(), c);
  ASSERT_NE(conn, nullptr);
  // ... which no later good call reports again.
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 1)"), "one");
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 8)"), "one");
  // The good calls above must have left the id at 0, since the connection outlives the statement
  // that failed.
  EXPECT_EQ(conn->messageId, 0);
  EXPECT_TRUE(cvtest::TakeServerErrors().empty());
  EXPECT_TRUE(ServerRun("Server " + n + " Disconnect"));
}

TEST(ServerFaults, PasswordsAreNeverShown) {
  // Item names match in any case and with blanks around the equals sign, and empty items vanish
  // with their semicolons. In braces a semicolon belongs to the value and "}}" is one literal
  // brace, so {a}};secret} is a single value; cutting at its first semicolon would leave "secret}"
  // behind. Text between a closing brace and the next semicolon goes as well.
  const std::pair<const char *, const char *> cases[] = {
      {"DSN=a;UID=u;PWD=secret", "DSN=a;UID=u"},
      {"pwd=secret;DSN=a", "DSN=a"},
      {"SRVR=x;UID=u;UPWD=secret", "SRVR=x;UID=u"},
      {"Password = secret;Server=s", "Server=s"},
      {"Server=s;PWD={se;cr}et};Db=d", "Server=s;Db=d"},
      {"Server=s;;PASSWD=p;", "Server=s"},
      {"Server=s;PWD={a}};secret};Db=d", "Server=s;Db=d"},
  };
  for (const auto &k : cases) EXPECT_EQ(cv::ConnectionStringWithoutPasswords(k.first), k.second) << k.first;
  // The echo of a composed statement masks every password item, a value in braces whole.
  const std::pair<const char *, const char *> echoes[] = {
      {"SRVR=x;UID=u;UPWD=secret", "SRVR=x;UID=u;UPWD=****"},
      {"DSN=a;PWD={ab;secret};X=1", "DSN=a;PWD=****;X=1"},
      {"DSN=a;PWD= {a}};secret};X=1", "DSN=a;PWD=****;X=1"},
      {"DSN=a;PWD={ab;secret", "DSN=a;PWD=****"},
  };
  for (const auto &k : echoes) {
    // The string sits inside a quoted argument, as in a program. A brace that is never closed
    // masks up to the end of that argument, yet the closing quote and parenthesis must stay.
    std::string echo = cv::MaskStatementSecrets(("n = Server_Connect(\"ODBC\", \"" + std::string(k.first) + "\")").c_str());
    EXPECT_EQ(echo, "n = Server_Connect(\"ODBC\", \"" + std::string(k.second) + "\")") << k.first;
  }

  std::string password = cvtest::PostgresPassword();
  ASSERT_FALSE(password.empty());
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  for (int attribute = 1; attribute <= 5; ++attribute) {
    std::string info = ServerEval("Server_ConnectInfo(" + std::to_string(c) + ", " + std::to_string(attribute) + ")");
    EXPECT_EQ(info.find(password), std::string::npos) << attribute;
  }
  std::string info = ServerEval("Server_ConnectInfo(" + std::to_string(c) + ", 4)");
  // The rest of the connection string must still be there; without this check an empty text would
  // pass the one for PWD.
  EXPECT_NE(info.find("DATABASE=cvtest"), std::string::npos) << info;
  EXPECT_EQ(info.find("PWD"), std::string::npos) << info;
  EXPECT_TRUE(ServerRun("Server " + std::to_string(c) + " Disconnect"));
  // A refused login: the server's message, never the password.
  std::string wrong = cvtest::PostgresConnectionString();
  wrong.replace(wrong.find(password), password.size(), "Wr0ngSecret");
  EXPECT_EQ(cvtest::ServerEval("Server_Connect(\"ODBC\", \"" + wrong + "\")"), "<error>");
  // Both arguments are searched, as the driver's own text can land in either of them.
  for (const cvtest::PostedError &e : cvtest::PostedErrors()) {
    EXPECT_EQ(e.arg1.find("Wr0ngSecret"), std::string::npos) << e.arg1;
    EXPECT_EQ(e.arg2.find("Wr0ngSecret"), std::string::npos) << e.arg2;
  }
  cv::ClearErrors();
}

// Numbers go into SQL (and into the arrays of a live table's save) as the shortest text
// that reads back the same number: the text of the general writing, whichever way it is
// made, for numbers of few decimals, whole numbers, powers of ten and any bit pattern.
TEST(ServerFaults, NumbersPutIntoSqlReadBackTheSame) {
  // to_chars without a format writes the shortest text that reads back the same. It adds no
  // terminating null, so the string is built from the start and the returned end; 40 characters
  // hold the longest double, which needs 24.
  auto reference = [](double d) {
    char buffer[40];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, d).ptr);
  };
  // Includes numbers at the edges of exact whole doubles: 9007199254740993 is 2^53 + 1, which has
  // no double of its own and is stored as 9007199254740992. 0.1 + 0.2 needs 17 digits, and
  // 4.9e-324 is the smallest positive double.
  std::vector<double> values = {0.5, -0.5, 1, -1, 10, 100, 1e6, 1234567, 1e14, 999999999999999.0, 1e15,
                                1125899906842623.0, 1125899906842625.0, 9007199254740993.0, 0.1, 0.01, 0.001,
                                0.0001, 0.00123, 0.1 + 0.2, 25000.75, -3.141592, 2.5e-7, 1e-300, 1.7976931348623157e308,
                                4.9e-324, -0.0, 0, 123.456, 0.000001, 1e21, 12345678.5, 100.10};
  for (long long n = -2000; n <= 2000; ++n)
    for (double scale : {1.0, 0.5, 0.125, 0.1, 0.01, 0.001, 1e-6, 1e-7, 1000.0, 1e9})
      values.push_back(static_cast<double>(n) * scale);
  // A fixed seed makes the same numbers in each run, so a failure can be repeated. It must not be
  // 0, because the shifts and xors below would then give 0 forever.
  std::uint64_t bits = 0x9e3779b97f4a7c15ULL;
  for (int k = 0; k < 20000; ++k) {
    bits ^= bits << 13, bits ^= bits >> 7, bits ^= bits << 17;
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    // Infinities and NaN are left out: they have no number text in SQL, and NaN would fail the
    // comparison below even with itself.
    if (std::isfinite(d)) values.push_back(d);
    // A whole number from -1000000000 to 1000000000 divided by a power of ten from 0 to 8, for
    // numbers of few decimals: 12345 with power 2 gives 123.45.
    values.push_back(static_cast<double>(static_cast<long long>(bits % 2000000001) - 1000000000) /
                     std::pow(10.0, static_cast<double>(bits % 9)));
  }
  for (double d : values) {
    const std::string text = cv::SqlNumber(d);
    EXPECT_EQ(text, reference(d)) << d;
    // Zero and minus zero compare equal here, so the sign of -0.0 is checked by the text
    // comparison above.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
    // The leading x shows that the number is added to the string and does not replace it.
    std::string appended = "x";
    cv::AppendSqlNumber(d, &appended);
    EXPECT_EQ(appended, "x" + text);
  }
  EXPECT_EQ(cv::SqlNumber(25000.5), "25000.5");
  // The exponent form wins where it is shorter: "1e+06" has 5 characters and "1000000" has 7.
  EXPECT_EQ(cv::SqlNumber(1e6), "1e+06");
  EXPECT_EQ(cv::SqlNumber(0.0001), "1e-04");
  EXPECT_EQ(cv::SqlNumber(-0.0), "-0");
}

TEST(ServerFaults, TextsPutIntoSqlAreQuotedForTheServer) {
  // These connections are never opened; quoting needs just their quote text. Left empty, it means
  // that names cannot be quoted, so a name must then be plain enough to stand bare.
  cv::DbmsConnection quoteless{};
  cv::DbmsConnection doubleQuoted{};
  std::strcpy(doubleQuoted.quote, "\"");
  std::string out;
  struct Case {
    const cv::DbmsConnection *c;
    const char *name;
    bool ok;
    const char *quoted;
  };
  // With a quote character, one inside the name is doubled, which keeps the whole text a single
  // identifier. Without one, a blank or a semicolon gets the name refused, and an empty name is
  // refused even where quoting is possible.
  const Case cases[] = {
      {&doubleQuoted, "towns", true, "\"towns\""},
      {&doubleQuoted, "a\"; DROP TABLE x; --", true, "\"a\"\"; DROP TABLE x; --\""},
      {&quoteless, "towns_2", true, "towns_2"},
      {&quoteless, "a b", false, ""},
      {&quoteless, "x;DROP", false, ""},
      {&doubleQuoted, "", false, ""},
  };
  for (const Case &k : cases) {
    // Emptied for each case, so that a refused name is also shown to leave nothing in the output.
    out.clear();
    EXPECT_EQ(cv::QuoteSqlIdentifier(k.c, k.name, &out), k.ok) << k.name;
    EXPECT_EQ(out, k.quoted) << k.name;
  }
  EXPECT_EQ(cv::QuoteSqlText(&doubleQuoted, "it's"), "'it''s'");
  EXPECT_EQ(cv::SqlNumber(0.1), "0.1");
  // Infinity has no SQL literal, so it goes in as NULL.
  EXPECT_EQ(cv::SqlNumber(1.0 / 0.0), "NULL");

  // On the server: a name and a value that would end their quotes come back as they were.
  std::string schema = cvtest::ServerTestSchema();
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  cv::DbmsConnection *conn = cv::FindConnection(cv::GetDbmsLayer(), c);
  std::string table, column;
  ASSERT_TRUE(cv::QuoteSqlIdentifier(conn, "odd\"name; x", &table));
  ASSERT_TRUE(cv::QuoteSqlIdentifier(conn, "v'al", &column));
  // The final backslash comes right before the closing quote and would swallow it if the server
  // read backslashes as escapes; the apostrophe would end the text early if it were not doubled.
  const std::string hostile = "a'b\\'); DROP TABLE y; --\\";
  cv::ServerStatement *s =
      cv::ServerExecute(conn, ("CREATE TABLE " + schema + "." + table + " (" + column + " text)").c_str());
  ASSERT_NE(s, nullptr);
  cv::ServerCloseStatement(conn, s);
  s = cv::ServerExecute(conn, ("INSERT INTO " + schema + "." + table + " VALUES (" + cv::QuoteSqlText(conn, hostile) +
                               ")").c_str());
  ASSERT_NE(s, nullptr);
  cv::ServerCloseStatement(conn, s);
  // The text is used in the comparison as well as in the insert, so a row comes back when the
  // server reads both as the same value.
  s = cv::ServerExecute(conn, ("SELECT " + column + " FROM " + schema + "." + table + " WHERE " + column + " = " +
                               cv::QuoteSqlText(conn, hostile)).c_str());
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(cv::ServerFetch(conn, s, -1));
  // A fetch that finds no row succeeds too, so the end has to be ruled out before the column is
  // read.
  ASSERT_FALSE(cv::IsStatementAtEnd(s));
  cv::Value v{};
  ASSERT_TRUE(cv::GetFetchedColumnValue(conn, s, &v, 1));
  EXPECT_STREQ(cv::GetValueString(&v), hostile.c_str());
  cv::FreeValue(&v);
  cv::ServerCloseStatement(conn, s);
  // The name is passed here as it is, without the quoting that the statements above needed.
  EXPECT_TRUE(cv::ServerTableExists(conn, schema.c_str(), "odd\"name; x"));
  // A name with SQL in it is just a table that does not exist.
  EXPECT_FALSE(cv::ServerTableExists(conn, schema.c_str(), "x; DROP TABLE y"));
  EXPECT_TRUE(ServerRun("Server " + std::to_string(c) + " Disconnect"));
}

}  // namespace
