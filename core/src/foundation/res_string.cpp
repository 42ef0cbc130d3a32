// String resources. A missing text never fails the caller: it gets an empty string
// (or a built-in fallback for the few texts that report failures themselves).
#include "foundation/res_string.h"

#include <cstdio>
#include <cstring>

#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "platform/framework/framework.h"
#include "platform/resources/resources.h"

namespace cv {

namespace {

char *g_ring = nullptr;  // handle of the ten buffers
int g_ringIndex = 0;
bool g_failRing = false;
// Returned when the ring cannot be allocated: stays valid and empty.
char g_emptyText[1] = {0};

struct Fallback {
  unsigned id;
  const char *text;
};
constexpr Fallback kFallbacks[] = {
    {479, "Internal Error: %u"},
    {8006, "System Error"},
    {973, "Program cannot run because required resource was not found.  Executable file may be damaged."},
};

}  // namespace

void SetResStringRingFailure(bool fail) { g_failRing = fail; }

const char *LoadResString(unsigned id) {
  if (!g_ring) {
    if (g_failRing || !AllocHandle(kResStringBuffers * kResStringSize, &g_ring, nullptr)) {
      ShowAlertMessage("Unable to allocate string resource buffer.");
      g_emptyText[0] = 0;
      return g_emptyText;
    }
  }
  char *buf = g_ring + g_ringIndex * kResStringSize;
  g_ringIndex = (g_ringIndex + 1) % kResStringBuffers;
  if (CopyResString(id, buf, kResStringSize)) return buf;
  for (const Fallback &f : kFallbacks) {
    if (f.id == id) {
      std::snprintf(buf, kResStringSize, "%s", f.text);
      return buf;
    }
  }
  ShowAlertMessage("Unable to access string resource (%d)", static_cast<int>(id));
  buf[0] = 0;
  return buf;
}

int ResStringExists(unsigned id) {
  // Looked up without a copy (the caller that wants the text loads it next, from the
  // module's own copy the lookup made).
  return FindResourceText(CurrentResourceModule(), id) != nullptr;
}

void FreeResStringBuffers() {
  ffree2(&g_ring);
  g_ringIndex = 0;
}

std::string ExpandResText(unsigned id, const std::vector<std::string> &args) {
  const char *format = LoadResString(id);
  std::string out;
  for (const char *p = format ? format : ""; *p;) {
    if (*p == '^' && p[1] >= '0' && p[1] <= '9') {
      const std::size_t n = static_cast<std::size_t>(p[1] - '0');
      if (n < args.size()) out += args[n];
      p += 2;
      continue;
    }
    if (*p == '^' && p[1] == '^') {
      out += '^';
      p += 2;
      continue;
    }
    const char *next = NextChar(p);
    out.append(p, static_cast<std::size_t>(next - p));
    p = next;
  }
  return out;
}

}  // namespace cv
