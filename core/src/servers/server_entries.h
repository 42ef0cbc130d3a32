// The typed entry points of a connection's driver, by slot of the entry table.
#pragma once

#include "drivers/server_driver_abi.h"

namespace cv {

#define CV_SERVER_ENTRY_TYPE(slot, name, result, parameters) \
  using name##Fn = result(*) parameters;                      \
  constexpr int k##name##Slot = slot;
CV_SERVER_ENTRY_POINTS(CV_SERVER_ENTRY_TYPE)
#undef CV_SERVER_ENTRY_TYPE

// The entry point of the connection's driver: Entry<SrvFetchFn>(c, kSrvFetchSlot).
template <typename Fn>
Fn Entry(const DbmsConnection *c, int slot) {
  return reinterpret_cast<Fn>(const_cast<void *>(c->entryTable[slot]));
}

// A driver call is watched while it runs: a request to end the run that comes meanwhile
// has the driver cancel the server's work (server_call_watch.cpp), so that a statement
// waiting for the server ends within the second the run has to end in.
struct ServerCallWatch {
  ServerCallWatch();
  ~ServerCallWatch();
  ServerCallWatch(const ServerCallWatch &) = delete;
  ServerCallWatch &operator=(const ServerCallWatch &) = delete;

 private:
  bool counted_ = false;
};

// Learns a driver's cancel entry (null: the driver has none).
void WatchServerDriver(SrvCancelEntry cancel);
// Has every driver that can cancel ask its server to stop the statements it runs now (a
// statement run on a thread of its own that is no longer wanted; from any thread).
void CancelRunningServerCalls();
// Ends the watching thread (at the unloading of the drivers).
void StopServerCallWatch();

#define CV_SERVER_CALL(c, name, ...) (ServerCallWatch(), Entry<name##Fn>((c), k##name##Slot)(__VA_ARGS__))

}  // namespace cv
