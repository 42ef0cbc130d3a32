// The queue of statements and program messages that arrive from outside: served in
// arrival order, never while a modal dialog waits for its answer, and a program's messages
// gone with the program.
#include "tables/deferred_statements.h"
#include "dialogs/dialog_runner.h"
#include "test_support.h"

namespace {
namespace dde_deferred_test {

std::vector<std::string> g_served;

void Program(void *program, const char *text) {
  g_served.push_back(std::string(static_cast<const char *>(program)) + ":" + text);
}
int Window(long window, const char *text) {
  g_served.push_back("window" + std::to_string(window) + ":" + text);
  return 1;
}

struct DdeDeferredQueue : ::testing::Test {
  void SetUp() override {
    g_served.clear();
    cv::ClearDeferredStatements();
    cv::SetDeferredProgramHandler(&Program);
    cv::SetDeferredWindowHandler(&Window);
  }
  void TearDown() override {
    cv::ClearDeferredStatements();
    cv::SetDeferredProgramHandler(nullptr);
    cv::SetDeferredWindowHandler(nullptr);
  }
};

char g_first[] = "first", g_second[] = "second";

TEST_F(DdeDeferredQueue, WaitsForTheModalDialogThenServesInArrivalOrder) {
  ASSERT_EQ(cv::QueueProgramMessage(g_first, "a"), 1);
  ASSERT_EQ(cv::QueueDeferredStatement(7, "w"), 1);
  ASSERT_EQ(cv::QueueProgramMessage(g_second, "b"), 1);
  ASSERT_EQ(cv::QueueProgramMessage(g_first, "c"), 1);
  cv::OnDialogOpened(0, 1);
  ASSERT_EQ(cv::GetModalDepth(), 1);
  EXPECT_EQ(cv::RunDeferredStatements(), 0);
  EXPECT_TRUE(g_served.empty());
  cv::ReleaseDialogControls(0, 1);
  ASSERT_EQ(cv::GetModalDepth(), 0);
  EXPECT_EQ(cv::RunDeferredStatements(), 4);
  EXPECT_EQ(g_served, (std::vector<std::string>{"first:a", "window7:w", "second:b", "first:c"}));
  EXPECT_EQ(cv::DeferredStatementCount(), 0);
}

TEST_F(DdeDeferredQueue, MessagesOfAnEndedProgramAreDropped) {
  cv::QueueProgramMessage(g_first, "a");
  cv::QueueProgramMessage(g_second, "b");
  cv::QueueProgramMessage(g_first, "c");
  cv::DropProgramMessages(g_first);
  EXPECT_EQ(cv::RunDeferredStatements(), 1);
  EXPECT_EQ(g_served, (std::vector<std::string>{"second:b"}));
  // A message without a program or text is refused.
  EXPECT_EQ(cv::QueueProgramMessage(nullptr, "x"), 0);
  EXPECT_EQ(cv::QueueProgramMessage(g_first, nullptr), 0);
}

}  // namespace dde_deferred_test
}  // namespace
