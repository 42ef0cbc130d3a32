// Compiled on its own by the test deferred_table_constant_clang (never linked): a table of
// an outside library is a constant, so the layers can declare theirs constinit with clang
// and libstdc++ as with gcc.
#include "platform/deferred_libraries/deferred_library.h"

namespace deferred_table_constant {

struct Functions {
  int (*first)(int) = nullptr;
  bool Fill(cv::DeferredLibrary &) { return true; }
};

constinit cv::DeferredTable<Functions> table("libcv_constant_check.so.1");
constinit cv::DeferredLibrary library("libcv_constant_check.so.2");

}  // namespace deferred_table_constant
