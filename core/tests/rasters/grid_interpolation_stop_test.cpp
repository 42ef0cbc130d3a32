// Stopping an interpolation inside its step: a plug-in of the interface's second version is
// handed the stop request and ends its step as soon as it sees SIGTERM, the user's Ctrl+C or
// the meter's Cancel; a plug-in of the first version (loaded from a library of its own) ends
// the step under way, as it always did; the shipped plug-ins ask within their rows.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <thread>

#include "app/termination.h"
#include "dialogs/progress_meter.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_interrupt.h"
#include "raster_table_support.h"
#include "rasters/grid_interpolation.h"
#include "rasters/raster_engine.h"

namespace {
namespace grid_interpolation_stop_test {

// Each reading of the meter's clock is three seconds on: every poll lets the events in.
std::uint32_t g_ticks = 0;
std::uint32_t SlowClock() { return g_ticks += 300; }

// The ways a run is asked to stop, each made while a step runs, and put back after.
enum class Request { kTerminate, kInterrupt, kCancel };
const char *RequestName(Request r) {
  return r == Request::kTerminate ? "SIGTERM" : r == Request::kInterrupt ? "Ctrl+C" : "Cancel";
}

Request g_request = Request::kTerminate;
bool g_installedInterrupt = false;

void Prepare(Request r) {
  g_request = r;
  cv::ClearErrors();
  cv::SetDialogTickSource(SlowClock);
  if (r == Request::kTerminate) cv::InstallTerminationSignals();
  if (r == Request::kInterrupt) {
    g_installedInterrupt = !cv::IsFwInterruptHandlerInstalled();
    cv::InstallFwInterruptHandler();
    cv::BeginFwWork();
  }
}

// Made on the thread running the step: the signal, or the click on the meter's button
// waiting among the events.
void MakeRequest() {
  switch (g_request) {
    case Request::kTerminate: ::raise(SIGTERM); break;
    case Request::kInterrupt: ::raise(SIGINT); break;
    case Request::kCancel: {
      const cv::FwObject meter = cv::GetInnermostModalDialog();
      ASSERT_NE(meter, 0);
      cv::PostWinEvent(meter, cv::FwEvent{cv::kFwEventCommand, 2, 0, 0});
      break;
    }
  }
}

void Restore() {
  if (g_request == Request::kTerminate) cv::RestoreTerminationSignals();
  if (g_request == Request::kInterrupt) {
    cv::BeginFwWork();
    if (g_installedInterrupt) cv::RemoveFwInterruptHandler();
  }
  cv::ProcessPendingEvents();
  cv::DropFwPendingKeys();
  cv::GetFwAsyncKeyPressed(27);
  cv::GetFwAsyncKeyPressed(3);
  cv::SetDialogTickSource(nullptr);
}

constexpr long kMostPolls = 100000;

// A plug-in of the second version of three steps whose first blocks until it sees the stop
// request (asked from a thread of its own when fromWorker), the request made as it starts.
struct BlockingPlugin {
  CvInterpolator base{};
  bool fromWorker = false;
  int steps = 0;
  int oldSteps = 0;
  long polls = 0;   // the polls up to the stop; 0 when never seen
  bool ended = false;
};
BlockingPlugin *Blocking(CvInterpolator *self) { return reinterpret_cast<BlockingPlugin *>(self); }
const CvInterpolatorOps2 kBlockingOps = [] {
  CvInterpolatorOps2 ops{};
  ops.base.preprocess = [](CvInterpolator *, CvParameterList *, CvPointSource *) -> int32_t { return 1; };
  ops.base.beginRun = [](CvInterpolator *) -> int32_t { return 3; };
  ops.base.step = [](CvInterpolator *self, int16_t *finished) -> int32_t {
    ++Blocking(self)->oldSteps;
    *finished = 1;
    return 1;
  };
  ops.base.endRun = [](CvInterpolator *self) { Blocking(self)->ended = true; };
  ops.stepWithContext = [](CvInterpolator *self, CvStepContext *context, int16_t *finished) -> int32_t {
    BlockingPlugin *p = Blocking(self);
    *finished = 0;
    ++p->steps;
    MakeRequest();
    auto wait = [&] {
      for (long i = 1; i <= kMostPolls; ++i)
        if (context->stopRequested(context)) {
          p->polls = i;
          return;
        }
    };
    if (p->fromWorker) std::thread(wait).join();
    else wait();
    if (p->polls > 0) return 0;
    *finished = p->steps >= 3 ? 1 : 0;
    return 1;
  };
  return ops;
}();

// The request reaches the step it came in: the step stops there, the run ends cancelled (not
// failed) with the message a Cancel gives, and no later step runs. Signals are seen from any
// thread; the meter's Cancel where the meter runs; also with the meter hidden, where the
// steps run in a plain loop. (A step ran its whole block first; without the meter a stop
// said nothing.)
TEST(GridInterpolationStop, AStepOfTheSecondInterfaceStopsWhereItIsOnTheRequest) {
  cv::GridPointSource *source = cv::NewGridPointSource();
  cv::ParameterList *list = cv::NewParameterList();
  struct Case {
    Request request;
    bool fromWorker;
    bool meterHidden;   // the steps run in the plain loop
  };
  for (const Case &c : {Case{Request::kTerminate, true, false}, Case{Request::kInterrupt, true, false},
                        Case{Request::kCancel, false, false}, Case{Request::kTerminate, false, true},
                        Case{Request::kInterrupt, true, true}}) {
    SCOPED_TRACE(std::string(RequestName(c.request)) + (c.meterHidden ? ", meter hidden" : ""));
    const std::intptr_t display = cv::GetWinAttr(cv::kFwApplication, cv::kFwAttrProgressDisplay);
    if (c.meterHidden) cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrProgressDisplay, 2);
    BlockingPlugin plugin;
    plugin.base.ops = &kBlockingOps.base;
    plugin.fromWorker = c.fromWorker;
    cv::SetInterpolatorVersion(&plugin.base, 2);
    Prepare(c.request);
    bool stepFailed = true;
    EXPECT_FALSE(cv::RunGridInterpolation(&list->base, &source->base, &plugin.base, &stepFailed));
    Restore();
    cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrProgressDisplay, display);
    EXPECT_FALSE(stepFailed);
    EXPECT_EQ(plugin.steps, 1);
    EXPECT_EQ(plugin.oldSteps, 0);
    EXPECT_GT(plugin.polls, 0) << "the step never saw the request";
    EXPECT_TRUE(plugin.ended);
    EXPECT_EQ(cvtest::RasterErrorId(), cv::kMsgOperationCancelled);
    cv::ClearErrors();
    cv::SetInterpolatorVersion(&plugin.base, 1);   // forgotten
  }
  cv::FreeParameterList(&list);
  cv::FreeGridPointSource(&source);
}

// The interpolators of a folder, and the cells a run writes through the point source; the
// request is made at the first cell written.
struct Cells {
  long written = 0;
  bool requestAtFirst = false;
};
int CountCell(void *target, std::int32_t, std::int32_t, double) {
  auto *cells = static_cast<Cells *>(target);
  if (cells->written++ == 0 && cells->requestAtFirst) MakeRequest();
  return 1;
}

class LoadedInterpolators : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::SetEngineLibraryFolder("");
    cv::ForgetInterpolatorPluginNames();
  }
};

// A plug-in built for the first interface loads and runs as before: whole without a
// request; with one, the block of rows under way is written whole, and the run ends
// cancelled before the next.
TEST_F(LoadedInterpolators, APluginOfTheFirstInterfaceEndsItsBlockBeforeItStops) {
  cv::SetEngineLibraryFolder(CV_TEST_INTERPOLATORS_DIR);
  cv::ForgetInterpolatorPluginNames();
  ASSERT_STREQ(cv::GetInterpolatorPluginNames(), "FIRST;");
  struct Case {
    bool request;
    Request kind;
    long cells;
  };
  for (const Case &c : {Case{false, Request::kCancel, 10 * 7}, Case{true, Request::kTerminate, 4 * 7},
                        Case{true, Request::kInterrupt, 4 * 7}, Case{true, Request::kCancel, 4 * 7}}) {
    SCOPED_TRACE(c.request ? RequestName(c.kind) : "no request");
    CvInterpolator *first = cv::FindInterpolatorPlugin("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cv::GetInterpolatorVersion(first), 1);
    cv::ParameterList *list = cv::NewParameterList();
    list->base.ops->set(&list->base, "Grid Height", 10);
    list->base.ops->set(&list->base, "Grid Width", 7);
    cv::GridPointSource *source = cv::NewGridPointSource();
    Cells cells;
    cells.requestAtFirst = c.request;
    source->writer = CountCell;
    source->target = &cells;
    Prepare(c.kind);
    bool stepFailed = true;
    EXPECT_EQ(cv::RunGridInterpolation(&list->base, &source->base, first, &stepFailed), !c.request);
    Restore();
    EXPECT_FALSE(stepFailed);
    EXPECT_EQ(cells.written, c.cells);
    EXPECT_EQ(cvtest::RasterErrorId(), c.request ? cv::kMsgOperationCancelled : 0u);
    cv::ClearErrors();
    cv::ReleaseInterpolator(&first);
    cv::FreeGridPointSource(&source);
    cv::FreeParameterList(&list);
  }
}

// The shipped plug-ins are of the second interface. IDW asks within its rows: a stop that
// comes at the third ask ends the step with none of its cells written, after a few more
// asks at most (one a thread), far fewer than a row of 4096 cells makes; without a stop the
// step writes its block.
TEST_F(LoadedInterpolators, TheShippedIdwStopsInsideARow) {
  CvInterpolator *idw = cv::FindInterpolatorPlugin("IDW");
  ASSERT_NE(idw, nullptr);
  ASSERT_EQ(cv::GetInterpolatorVersion(idw), 2);
  auto *ops = reinterpret_cast<const CvInterpolatorOps2 *>(idw->ops);
  cv::ParameterList *list = cv::NewParameterList();
  list->base.ops->set(&list->base, "Grid Height", 64);
  list->base.ops->set(&list->base, "Grid Width", 4096);
  cv::GridPointSource *source = cv::NewGridPointSource();
  source->points = {{0, 0, 1}, {4095, 63, 2}, {2000, 30, 3}};
  ASSERT_TRUE(cv::AggregateGridPoints(source, 0));
  Cells cells;
  source->writer = CountCell;
  source->target = &cells;
  struct Asks {
    CvStepContext context;   // first
    std::atomic<long> count{0};
    long stopAt = 0;   // 0: never
  };
  for (long stopAt : {3L, 0L}) {
    SCOPED_TRACE(stopAt);
    ASSERT_EQ(ops->base.preprocess(idw, &list->base, &source->base), 1);
    ASSERT_GT(ops->base.beginRun(idw), 0);
    Asks asks;
    asks.context.size = sizeof(CvStepContext);
    asks.context.stopRequested = [](CvStepContext *context) -> int32_t {
      auto *a = reinterpret_cast<Asks *>(context);
      const long n = ++a->count;
      return a->stopAt > 0 && n >= a->stopAt ? 1 : 0;
    };
    asks.stopAt = stopAt;
    cells.written = 0;
    std::int16_t finished = 1;
    EXPECT_EQ(ops->stepWithContext(idw, &asks.context, &finished), stopAt ? 0 : 1);
    EXPECT_EQ(finished, 0);
    ops->base.endRun(idw);
    if (stopAt) {
      EXPECT_EQ(cells.written, 0);
      const long threads = static_cast<long>(std::max(1u, std::thread::hardware_concurrency()));
      EXPECT_LE(asks.count.load(), stopAt - 1 + threads);
      EXPECT_LT(asks.count.load(), 4096 / 16);
    } else {
      EXPECT_GT(cells.written, 0);
      EXPECT_EQ(cells.written % 4096, 0);
    }
  }
  cv::ReleaseInterpolator(&idw);
  cv::FreeGridPointSource(&source);
  cv::FreeParameterList(&list);
}

// The shipped TIN triangulates in its first steps, which ask for a stop as they go. A
// request made while the run reads its points (the user's Ctrl+C or Esc, SIGTERM, before a
// step) ends it cancelled with no cell written. (A break that came while the points were
// read and triangulated counted as one before the run: the run went on to the end.)
const CvPointSourceOps *g_gridOps = nullptr;
bool g_requestAtRead = false;
int32_t GetPointAndRequest(CvPointSource *source, int32_t index, CvGridPoint *point) {
  if (g_requestAtRead && index == 0) MakeRequest();
  return g_gridOps->getPoint(source, index, point);
}

TEST_F(LoadedInterpolators, TheShippedTinStopsOnARequestMadeWhileItPrepares) {
  for (const Request request : {Request::kInterrupt, Request::kTerminate}) {
    SCOPED_TRACE(RequestName(request));
    CvInterpolator *tin = cv::FindInterpolatorPlugin("TIN");
    ASSERT_NE(tin, nullptr);
    cv::ParameterList *list = cv::NewParameterList();
    list->base.ops->set(&list->base, "Grid Height", 40);
    list->base.ops->set(&list->base, "Grid Width", 50);
    cv::GridPointSource *source = cv::NewGridPointSource();
    for (int k = 0; k < 300; ++k) source->points.push_back({(k * 37) % 50, (k * 23) % 40, double(k % 11)});
    ASSERT_TRUE(cv::AggregateGridPoints(source, 0));
    g_gridOps = source->base.ops;
    CvPointSourceOps ops = *g_gridOps;
    ops.getPoint = GetPointAndRequest;
    source->base.ops = &ops;
    Cells cells;
    source->writer = CountCell;
    source->target = &cells;
    g_requestAtRead = true;
    Prepare(request);
    bool stepFailed = true;
    EXPECT_FALSE(cv::RunGridInterpolation(&list->base, &source->base, tin, &stepFailed));
    Restore();
    g_requestAtRead = false;
    EXPECT_FALSE(stepFailed);
    EXPECT_EQ(cells.written, 0);
    EXPECT_EQ(cvtest::RasterErrorId(), cv::kMsgOperationCancelled);
    cv::ClearErrors();
    // Without a request the same run fills the grid.
    cells.written = 0;
    EXPECT_TRUE(cv::RunGridInterpolation(&list->base, &source->base, tin, &stepFailed));
    EXPECT_EQ(cells.written, 40 * 50);
    source->base.ops = g_gridOps;
    cv::ReleaseInterpolator(&tin);
    cv::FreeGridPointSource(&source);
    cv::FreeParameterList(&list);
  }
}

// The TIN's triangulation heeds the stop request: a grid of two rows and 10000 points is
// one block of rows, but the points go into the triangulation in the run's first steps,
// which ask every few points. A stop at the fifth ask ends the run there, with no cell
// written; without a stop the run fills the grid. (The triangulation ran within Preprocess,
// deaf to the request: the run's one block was written whole before a fifth ask came.)
TEST_F(LoadedInterpolators, TheShippedTinStopsInsideItsTriangulation) {
  CvInterpolator *tin = cv::FindInterpolatorPlugin("TIN");
  ASSERT_NE(tin, nullptr);
  ASSERT_EQ(cv::GetInterpolatorVersion(tin), 2);
  auto *ops = reinterpret_cast<const CvInterpolatorOps2 *>(tin->ops);
  constexpr int kColumns = 5000;
  cv::ParameterList *list = cv::NewParameterList();
  list->base.ops->set(&list->base, "Grid Height", 2);
  list->base.ops->set(&list->base, "Grid Width", kColumns);
  cv::GridPointSource *source = cv::NewGridPointSource();
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < 2; ++r) source->points.push_back({c, r, double((c * 7 + r * 3) % 13)});
  ASSERT_TRUE(cv::AggregateGridPoints(source, 0));
  Cells cells;
  source->writer = CountCell;
  source->target = &cells;
  struct Asks {
    CvStepContext context;   // first
    std::atomic<long> count{0};
    long stopAt = 0;   // 0: never
  };
  for (long stopAt : {5L, 0L}) {
    SCOPED_TRACE(stopAt);
    ASSERT_EQ(ops->base.preprocess(tin, &list->base, &source->base), 1);
    const std::int32_t steps = ops->base.beginRun(tin);
    ASSERT_GT(steps, 0);
    Asks asks;
    asks.context.size = sizeof(CvStepContext);
    asks.context.stopRequested = [](CvStepContext *context) -> int32_t {
      auto *a = reinterpret_cast<Asks *>(context);
      const long n = ++a->count;
      return a->stopAt > 0 && n >= a->stopAt ? 1 : 0;
    };
    asks.stopAt = stopAt;
    cells.written = 0;
    std::int16_t finished = 0;
    bool goesOn = true;
    for (int k = 0; goesOn && !finished && k < 10 * steps + 10; ++k)
      goesOn = ops->stepWithContext(tin, &asks.context, &finished) != 0;
    ops->base.endRun(tin);
    if (stopAt) {
      EXPECT_FALSE(goesOn);
      EXPECT_EQ(finished, 0);
      EXPECT_EQ(cells.written, 0);
      EXPECT_EQ(asks.count.load(), stopAt);
    } else {
      EXPECT_TRUE(goesOn);
      EXPECT_EQ(finished, 1);
      EXPECT_EQ(cells.written, 2 * kColumns);
    }
  }
  cv::ReleaseInterpolator(&tin);
  cv::FreeGridPointSource(&source);
  cv::FreeParameterList(&list);
}

}  // namespace grid_interpolation_stop_test
}  // namespace
