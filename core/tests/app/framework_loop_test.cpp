// The headless framework's frame and message loop: posted events, timers, the input
// source, quitting, and the files named on the command line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/framework/framework_app.h"

namespace {

// Shared by the tests through plain functions, since the framework takes function pointers that
// can carry no state of their own. Reset empties both.
std::vector<std::string> g_log;
int g_inputCalls = 0;

// Logs each timer by its id, so timer 2 gives "timer2". The entry goes in before the size is
// checked, so the frame closes on the call that writes the seventh entry.
std::intptr_t RawProc(cv::FwObject window, unsigned message, std::uintptr_t id, std::intptr_t) {
  if (message == cv::kFwMsgTimer) g_log.push_back("timer" + std::to_string(id));
  if (id == 2) cv::KillFwTimer(window, 2);  // a one-shot
  if (id == 3 && g_log.size() > 6) cv::CloseFwFrame();
  return 0;
}

// Each entry is the code and the first value: the second posted event logs as "event10:2". That
// event also quits the loop, so nothing may follow it in the log.
int FrameProc(cv::FwObject frame, cv::FwEvent *e) {
  g_log.push_back("event" + std::to_string(e->code) + ":" + std::to_string(e->a));
  if (e->code == cv::kFwEventCreate) {
    cv::PostWinEvent(frame, {10, 0, 1, 0});
    cv::PostWinEvent(frame, {10, 0, 2, 0});
  }
  if (e->code == 10 && e->a == 2) cv::QuitFramework();
  return 1;
}

// The raw procedure is an attribute of the application, not of a frame, so it would carry over
// into the next test if it were not cleared here. A test that wants one sets it after this call.
void Reset() {
  g_log.clear();
  g_inputCalls = 0;
  cv::ShutdownFrameworkApp();
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrRawWindowProc, 0);
}

TEST(FrameworkLoop, PostedEventsArriveInOrderAfterCreation) {
  Reset();
  cv::FrameDescription d{9001, 0, "Corvane", "Corvane", "Corvane"};
  EXPECT_EQ(cv::RunFrameworkApp(0, &FrameProc, &d), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"event0:0", "event10:1", "event10:2"}));
  EXPECT_EQ(cv::GetFwFrame(), 0);
  EXPECT_EQ(cv::GetWinAttr(cv::kFwApplication, cv::kFwAttrFrame), 0);
  EXPECT_FALSE(cv::IsFrameworkLoopRunning());
}

int TimerFrame(cv::FwObject frame, cv::FwEvent *e) {
  if (e->code == cv::kFwEventCreate) {
    cv::SetFwTimer(frame, 2, 5);
    cv::SetFwTimer(frame, 3, 20);
  }
  return 1;
}

void CountingInput(int timeoutMs, void *) {
  ++g_inputCalls;
  // The source is told how long it may wait: never past the next timer.
  EXPECT_GE(timeoutMs, 0);
  EXPECT_LE(timeoutMs, 20);
  // Spins through the whole wait, so that the next timer is due when the loop gets control back.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
  }
}

TEST(FrameworkLoop, TimersReachTheRawProcedureBetweenInputWaits) {
  Reset();
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrRawWindowProc, reinterpret_cast<std::intptr_t>(&RawProc));
  cv::SetFwInputSource(&CountingInput, nullptr);
  cv::FrameDescription d{};
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(cv::RunFrameworkApp(0, &TimerFrame, &d), 0);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  // The one-shot fired once; the 20 ms timer until the frame was closed after 7 entries.
  ASSERT_GE(g_log.size(), 7u);
  EXPECT_EQ(g_log[0], "timer2");
  for (std::size_t i = 1; i < g_log.size(); ++i) EXPECT_EQ(g_log[i], "timer3") << i;
  // Seven entries are one "timer2" and six "timer3", so six periods of 20 ms must pass: 120 ms,
  // less 5 for clock rounding.
  EXPECT_GE(ms, 6 * 20 - 5);
  EXPECT_GT(g_inputCalls, 0);
  cv::SetFwInputSource(nullptr, nullptr);
  Reset();
}

TEST(FrameworkLoop, WithNothingToWaitForTheLoopEnds) {
  Reset();
  cv::FrameDescription d{};
  // The handler posts nothing, sets no timer and never quits, so the run has to return by itself;
  // otherwise this test would hang.
  EXPECT_EQ(cv::RunFrameworkApp(0, [](cv::FwObject, cv::FwEvent *) { return 1; }, &d), 0);
}

TEST(FrameworkLoop, PendingEventsCanBeProcessedDuringAHandler) {
  Reset();
  // Static because a lambda that captures cannot become the plain function pointer the framework
  // takes.
  static std::vector<int> seen;
  seen.clear();
  cv::FrameDescription d{};
  auto proc = [](cv::FwObject frame, cv::FwEvent *e) {
    seen.push_back(e->code);
    if (e->code == cv::kFwEventCreate) {
      cv::PostWinEvent(frame, {41, 0, 0, 0});
      cv::ProcessPendingEvents();
      // Marks the return from the nested processing: 41 ahead of -1 shows that the event was
      // handled inside the creation handler, not after it.
      seen.push_back(-1);
      cv::CloseFwFrame();
    }
    return 1;
  };
  cv::RunFrameworkApp(0, proc, &d);
  EXPECT_EQ(seen, (std::vector<int>{0, 41, -1}));
}

TEST(FrameworkLoop, StartupFilesDropQuotesAndCarryTheirType) {
  Reset();
  cv::FrameworkStartupRecord r{};
  const char *line = "-nosplash \"my maps/World.wor\" table.tab noext";
  r.word[cv::kFwWordCommandLine] = reinterpret_cast<std::intptr_t>(line);
  ASSERT_EQ(cv::InitFrameworkApp(&r), 1);
  // Starts at 7 so that the 0 expected below proves the call wrote it.
  std::int16_t flag = 7;
  ASSERT_EQ(cv::GetStartupFileList(&flag), 4);
  EXPECT_EQ(flag, 0);
  std::vector<std::string> names, types;
  cv::FwStartupFile f;
  while (cv::GetStartupFileItem(&f)) {
    names.push_back(f.name);
    types.push_back(f.typeCode);
    // Reading an item does not move past it; without this step the loop would never end.
    cv::NextStartupFileItem();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"-nosplash", "my maps/World.wor", "table.tab", "noext"}));
  EXPECT_EQ(types, (std::vector<std::string>{"", "WOR", "TAB", ""}));
  Reset();
}

TEST(FrameworkLoop, StartupStepsCanFail) {
  cv::FrameworkStartupRecord r{};
  cv::SetFrameworkStartFailure(1);
  EXPECT_EQ(cv::InitFramework(&r), 0);
  // Stage 2 lets the first step succeed and fails the second.
  cv::SetFrameworkStartFailure(2);
  EXPECT_EQ(cv::InitFramework(&r), 1);
  EXPECT_EQ(cv::InitFrameworkApp(&r), 0);
  // Must go back to 0, because Reset leaves this setting alone and later tests would fail to
  // start. The null record is then refused on its own account.
  cv::SetFrameworkStartFailure(0);
  EXPECT_EQ(cv::InitFramework(nullptr), 0);
  Reset();
}

}  // namespace
