// The DDE statements and functions: parsed and checked, they reach the automation layer's
// DDE client hooks; without that layer they fail with "not available yet" (never a quiet
// success). A stand-in client records what reaches it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "lxx_assembler_support.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {

// The stand-in client: conversation 7 is open; calls are recorded as text.
std::vector<std::string> g_calls;
// While true, Execute, Poke and Terminate still record their call but answer 0; IsConversation and
// TerminateAll take no notice of it.
bool g_transactionsFail = false;

// Leaves no trace in g_calls, so a statement refused because of its channel can be told from one
// whose transaction failed: the first records nothing.
int IsConversation(std::int32_t channel) { return channel == 7; }
int Execute(std::int32_t channel, const char *command, std::size_t length) {
  // The text is built from pointer and length, not up to a terminating zero, and the length is
  // recorded too, so a wrongly counted terminator shows.
  g_calls.push_back("execute " + std::to_string(channel) + " " + std::string(command, length) +
                    " " + std::to_string(length));
  return g_transactionsFail ? 0 : 1;
}
int Poke(std::int32_t channel, const char *item, const char *data, std::size_t length) {
  // Here the data is read up to its terminating zero; the recorded length is what shows whether
  // that zero was counted, as in 3 for "42".
  g_calls.push_back("poke " + std::to_string(channel) + " " + item + " " + data + " " +
                    std::to_string(length));
  return g_transactionsFail ? 0 : 1;
}
int Terminate(std::int32_t channel) {
  g_calls.push_back("terminate " + std::to_string(channel));
  return g_transactionsFail ? 0 : 1;
}
int TerminateAll(const char *owner) {
  g_calls.push_back(std::string("terminateall ") + owner);
  return 1;
}

class DdeStatementsTest : public ::testing::Test {
 protected:
  // The hooks are shared by the whole process, so they are saved before being emptied. Each test
  // therefore starts without a client, and one that needs it calls InstallStandIn.
  void SetUp() override {
    saved_ = cv::GetDdeClientHooks();
    cv::SetDdeClientHooks(cv::DdeClientHooks{});
    g_calls.clear();
    g_transactionsFail = false;
    cv::ClearErrors();
  }
  void TearDown() override {
    // Programs end while the test's own hooks are still set, before the saved ones return.
    cv::EndAllPrograms();
    cv::SetDdeClientHooks(saved_);
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  static void InstallStandIn() {
    // The initiate and request hooks keep their defaults, as the tests that install this client
    // only run statements.
    cv::DdeClientHooks h;
    h.isConversation = IsConversation;
    h.execute = Execute;
    h.poke = Poke;
    h.terminate = Terminate;
    h.terminateAll = TerminateAll;
    cv::SetDdeClientHooks(h);
  }
  // Gives 0 for success, otherwise the error code. A failure that left no code becomes 1, so it
  // can't pass for success; clearing first keeps an earlier statement's error out of the answer.
  static unsigned Run(const std::string &statement) {
    cv::ClearErrors();
    int ok = cv::RunStatementQuiet(statement.c_str(), 0);
    unsigned error = cv::GetErrorCode();
    return ok ? 0 : (error ? error : 1);
  }
  cv::DdeClientHooks saved_;
};

TEST_F(DdeStatementsTest, WithoutAnAutomationLayerEverythingSaysNotAvailable) {
  struct Case {
    const char *statement;
    unsigned error;
  } cases[] = {
      {"DDEExecute 7, \"[Open]\"", cv::kMsgStatementNotAvailable},
      {"DDEPoke 7, \"item\", \"data\"", cv::kMsgStatementNotAvailable},
      {"DDETerminate 7", cv::kMsgStatementNotAvailable},
      {"DDETerminateAll", cv::kMsgStatementNotAvailable},
      {"Print DDEInitiate(\"Excel\", \"System\")", cv::kMsgFunctionNotAvailable},
      {"Print DDERequest$(7, \"item\")", cv::kMsgFunctionNotAvailable},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run(c.statement), c.error) << c.statement;
    EXPECT_TRUE(cv::HasError(c.error)) << c.statement;
  }
  EXPECT_TRUE(g_calls.empty());
}

// A wrong statement is reported as wrong, not as "not available".
TEST_F(DdeStatementsTest, ArgumentsAreCheckedFirst) {
  const char *wrong[] = {
      "DDEExecute 7",
      "DDEExecute 7 \"x\"",
      "DDEPoke 7, \"item\"",
      "DDETerminate",
      "DDETerminate \"seven\"",
  };
  for (bool standIn : {false, true}) {
    if (standIn) InstallStandIn();
    for (const char *statement : wrong) {
      EXPECT_NE(Run(statement), 0u) << statement;
      EXPECT_FALSE(cv::HasError(cv::kMsgStatementNotAvailable)) << statement;
    }
  }
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(DdeStatementsTest, TransactionsReachTheClient) {
  InstallStandIn();
  // In the first case 3 + 4 gives the open channel 7, and the doubled quotes become single ones,
  // leaving 17 characters. Channel 8 is refused with 696 before any transaction; a failed execute
  // gives 699, a failed poke or terminate 698.
  struct Case {
    const char *statement;
    bool fail;
    unsigned error;
    const char *call;  // what reached the client, "" for nothing
  } cases[] = {
      // The command goes without its terminating zero, the poked data with it.
      {"DDEExecute 3 + 4, \"[Open(\"\"a b.xls\"\")]\"", false, 0, "execute 7 [Open(\"a b.xls\")] 17"},
      {"DDEPoke 7, \"R1C1\", \"42\"", false, 0, "poke 7 R1C1 42 3"},
      {"DDETerminate 7", false, 0, "terminate 7"},
      {"DDEExecute 8, \"[Open]\"", false, 696, ""},
      {"DDEPoke 8, \"R1C1\", \"42\"", false, 696, ""},
      {"DDETerminate 8", false, 696, ""},
      {"DDEExecute 7, \"[Open]\"", true, 699, "execute 7 [Open] 6"},
      {"DDEPoke 7, \"R1C1\", \"42\"", true, 698, "poke 7 R1C1 42 3"},
      {"DDETerminate 7", true, 698, "terminate 7"},
      {"DDETerminateAll", false, 0, "terminateall INTERPRET"},
  };
  for (const Case &c : cases) {
    g_calls.clear();
    g_transactionsFail = c.fail;
    EXPECT_EQ(Run(c.statement), c.error) << c.statement;
    if (c.error) {
      EXPECT_TRUE(cv::HasError(c.error)) << c.statement;
    }
    std::string reached = g_calls.empty() ? "" : g_calls.back();
    EXPECT_EQ(reached, c.call) << c.statement;
    // With the comparison above, which sees just the last call, this rules out an extra call
    // before it.
    EXPECT_LE(g_calls.size(), 1u) << c.statement;
  }
}

// In a program, DDETerminateAll ends the conversations of that program: its file's name
// up to the first full stop.
TEST_F(DdeStatementsTest, AProgramEndsItsOwnConversations) {
  InstallStandIn();
  const char *listing = R"(
proc Main
  code 252 kw:DDEExecute 253 #7 255 kw:, 253 "[Quit]" 255 254
       252 kw:DDETerminateAll 254
       248
endproc
)";
  // Two full stops in the name tell the first from the last: cutting at the last would give
  // "ddeowner.v2" as owner.
  std::string path = cvtest::WriteProgram("ddeowner.v2.lxx", listing);
  ASSERT_EQ(cv::RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0), 1);
  // Stops the test here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0], "execute 7 [Quit] 6");
  EXPECT_EQ(g_calls[1], "terminateall ddeowner");
}

}  // namespace
