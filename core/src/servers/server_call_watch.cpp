// The watch over driver calls. A call into a server driver may wait for the server for as
// long as the server takes (a statement that waits for another client's lock, a large
// update, a slow fetch); the signals that end the run only set a flag, which nothing looks
// at while the call waits. So while any call runs, a thread of ours looks at that flag every
// few hundredths of a second, and when the run is to end has every driver that can cancel
// ask its server to stop the statements it runs: the call then returns with the server's
// error, and the work that made it fails as a stopped one does (a save rolls back).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/framework/fw_interrupt.h"
#include "servers/server_entries.h"

namespace cv {

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(20);
// A statement that goes on after it was asked to stop is asked again after this long.
constexpr auto kAskAgainAfter = std::chrono::milliseconds(250);

struct Watch {
  std::mutex lock;
  std::condition_variable wake;
  int running = 0;  // driver calls running now (of the one thread that makes them)
  bool ending = false;
  std::vector<SrvCancelEntry> cancels;
  std::thread *thread = nullptr;
};

Watch &TheWatch() {
  // Left to the end of the process on purpose: the thread may still look at it then.
  static Watch *w = new Watch;
  return *w;
}

void WatchCalls() {
  Watch &w = TheWatch();
  std::unique_lock<std::mutex> held(w.lock);
  auto asked = std::chrono::steady_clock::time_point{};
  while (!w.ending) {
    if (w.running == 0) {
      w.wake.wait(held, [&w] { return w.running > 0 || w.ending; });
      continue;
    }
    if (IsFwTerminationRaised() && std::chrono::steady_clock::now() - asked >= kAskAgainAfter) {
      // The drivers' cancel is made for calls from another thread while their call
      // waits; the list of them changes only while no call runs.
      const std::vector<SrvCancelEntry> cancels = w.cancels;
      held.unlock();
      for (SrvCancelEntry cancel : cancels) cancel();
      held.lock();
      asked = std::chrono::steady_clock::now();
    }
    w.wake.wait_for(held, kLookEvery);
  }
}

}  // namespace

ServerCallWatch::ServerCallWatch() {
  Watch &w = TheWatch();
  if (w.cancels.empty()) return;  // no driver can stop its calls: nothing to watch for
  std::lock_guard<std::mutex> held(w.lock);
  counted_ = true;
  if (w.running++ == 0) {
    if (!w.thread) w.thread = new std::thread(WatchCalls);
    w.wake.notify_all();
  }
}

ServerCallWatch::~ServerCallWatch() {
  if (!counted_) return;
  Watch &w = TheWatch();
  std::lock_guard<std::mutex> held(w.lock);
  if (w.running > 0) --w.running;
}

void WatchServerDriver(SrvCancelEntry cancel) {
  if (!cancel) return;
  Watch &w = TheWatch();
  std::lock_guard<std::mutex> held(w.lock);
  w.cancels.push_back(cancel);
}

void CancelRunningServerCalls() {
  Watch &w = TheWatch();
  std::vector<SrvCancelEntry> cancels;
  {
    std::lock_guard<std::mutex> held(w.lock);
    cancels = w.cancels;
  }
  for (SrvCancelEntry cancel : cancels) cancel();
}

void StopServerCallWatch() {
  Watch &w = TheWatch();
  std::thread *t = nullptr;
  {
    std::lock_guard<std::mutex> held(w.lock);
    w.ending = true;
    w.wake.notify_all();
    t = w.thread;
    w.thread = nullptr;
  }
  if (t) {
    t->join();
    delete t;
  }
  std::lock_guard<std::mutex> held(w.lock);
  w.cancels.clear();
  w.running = 0;
  w.ending = false;
}

}  // namespace cv
