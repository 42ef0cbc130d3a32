// The managed-runtime host of a Linux build: no managed runtime is bound, so starting
// only records that a host exists. Declared managed methods fail when called (the add-in
// layer reports that); nothing here loads or runs managed code.
#include "platform/clr_host/clr_host.h"

namespace cv {

namespace {
bool g_running = false;
std::int32_t g_failure = 0;
}  // namespace

bool StartClrHost(std::int32_t *code) {
  if (g_failure != 0) {
    if (code) *code = g_failure;
    return false;
  }
  g_running = true;
  return true;
}

bool StopClrHost() {
  if (!g_running) return false;
  g_running = false;
  return true;
}

bool IsClrHostRunning() { return g_running; }

void SetClrHostStartFailure(std::int32_t code) { g_failure = code; }

}  // namespace cv
