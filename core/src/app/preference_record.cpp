// The preference record of the process: one zero-filled record, allocated at start-up
// and freed at exit. Its sections, defaults and file are added with the preferences.
#include "app.h"
#include "memory_handle.h"

namespace cv {

namespace {
unsigned char *g_preferences = nullptr;
}  // namespace

int AllocPreferences() {
  if (g_preferences) return 1;
  return falloc2(kPreferenceRecordSize, &g_preferences, nullptr) ? 1 : 0;
}

void FreePreferences() { ffree2(&g_preferences); }

unsigned char *GetPreferenceRecord() { return g_preferences; }

}  // namespace cv
