/* A grid engine library for the binding's tests: every entry point but the last
 * (GE_GetNameOfHillshadeFile, exported here under another name), each answering failure. */
#include "platform/grid_engine/grid_engine_abi.h"

#define GE_GetNameOfHillshadeFile GE_NameOfHillshadeFileLeftOut
#define CV_GRID_STUB_ENTRY(word, name, parameters) \
  __attribute__((visibility("default"))) int32_t name parameters { return 0; }
CV_GRID_ENGINE_ENTRY_POINTS(CV_GRID_STUB_ENTRY)
