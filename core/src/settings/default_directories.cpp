// The default directory of each kind of file the user opens or saves: fourteen slots
// loaded from the preferences on first use. File dialogs read their kind's slot and
// write back where the user went; that lasts for the run only (the preferences keep
// theirs until the Directories dialog stores them).
#include <cstdio>
#include <cstring>

#include "settings/default_directories.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "settings/preferences.h"

namespace cv {

namespace {

struct DirectoryCache {
  char slots[kDefaultDirectorySlots][kDefaultDirectoryPathSize];
  bool loaded;
};
DirectoryCache g_cache{};

// Position of each slot in section 11.
constexpr int kSlotPositions[kDefaultDirectorySlots] = {0,    256,  512,  5122, 5378, 5634, 5890,
                                                       6146, 6402, 6658, 6914, 7170, 7426, 7682};

void LoadCache() {
  if (g_cache.loaded) return;
  for (int i = 0; i < kDefaultDirectorySlots; ++i) {
    std::memset(g_cache.slots[i], 0, kDefaultDirectoryPathSize);
    // Each field is 256 bytes; only those are read, so no slot takes bytes of the next.
    GetPreference(g_cache.slots[i], kPrefDirectories, kSlotPositions[i], 256);
    g_cache.slots[i][255] = 0;
  }
  g_cache.loaded = true;
}

}  // namespace

int DefaultDirectorySlot(int kind) {
  switch (kind) {
    case 3: return 1;
    case 16: return 2;
    case 22: return 3;
    case 60: return 4;
    case 66: return 5;
    case 67: return 6;
    case 69: return 7;
    case 70: return 8;
    case 71: return 9;
    case 75: return 10;
    case 76: return 11;
    case 82: return 12;
    case 83: return 13;
    default: return 0;
  }
}

int DefaultDirectoryPosition(int slot) {
  return slot >= 0 && slot < kDefaultDirectorySlots ? kSlotPositions[slot] : -1;
}

int GetDefaultDirectoryOfKind(int kind, char *dst, int size) {
  if (!dst || size <= 0) return 0;
  LoadCache();
  strcpyt(dst, g_cache.slots[DefaultDirectorySlot(kind)], static_cast<std::size_t>(size));
  return dst[0] != 0;
}

void SetDefaultDirectory(int kind, const char *path) {
  if (!path) return;
  LoadCache();
  char work[kDefaultDirectoryPathSize];
  strcpyt(work, path, sizeof work);
  // Cut after the last separator: a file gives its folder, a folder keeps its own.
  char *cut = nullptr;
  for (char *p = work; *p; p = NextChar(p))
    if (*p == '/' || *p == '\\' || *p == ':') cut = p;
  if (cut) cut[1] = 0;
  else work[0] = 0;
  std::memcpy(g_cache.slots[DefaultDirectorySlot(kind)], work, sizeof work);
}

void ResetDefaultDirectories() { g_cache.loaded = false; }

}  // namespace cv
