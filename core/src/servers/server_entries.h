// The typed entry points of a connection's driver, by slot of the entry table.
#pragma once

#include "server_driver_abi.h"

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

#define CV_SERVER_CALL(c, name, ...) Entry<name##Fn>((c), k##name##Slot)(__VA_ARGS__)

}  // namespace cv
