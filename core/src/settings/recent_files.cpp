// The recent-files list: the ten tables, workspaces and programs opened most recently,
// most recent first, kept in preference section 0 between runs (paths at 1176 + 260 i,
// kinds at 3776 + 2 i). Paths compare ignoring letter case, so one file opened under two
// spellings holds one entry. Menu texts abbreviate the path to 40 characters.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "settings/preferences.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct RecentEntry {
  char path[kRecentFilePathSize];
  int kind;
};
RecentEntry g_entries[kRecentFileCount];
int g_count = 0;
bool g_loaded = false;  // the list came from the preferences (else storing it would wipe them)

constexpr int kPathsAt = 1176;
constexpr int kKindsAt = 3776;

int FindEntry(const char *path) {
  for (int i = 0; i < g_count; ++i)
    if (strcasecmp(g_entries[i].path, path) == 0) return i;
  return -1;
}

void RemoveAt(int i) {
  for (int j = i; j + 1 < g_count; ++j) g_entries[j] = g_entries[j + 1];
  --g_count;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

int AddRecentFile(const char *given, int atTop, int store, int kind) {
  if (!given || !*given || std::strlen(given) >= static_cast<std::size_t>(kRecentFilePathSize)) {
    PostError(2, kMsgRecentPathTooLong, given ? given : "", nullptr);
    return 0;
  }
  // Kept as a full path: a name relative to the folder of this run means another file
  // in the next one, and one file named two ways would hold two entries.
  char path[kMaxPath * 2] = {};
  std::snprintf(path, sizeof path, "%s", given);
  NormalizePath(path);
  if (!path[0] || std::strlen(path) >= static_cast<std::size_t>(kRecentFilePathSize)) {
    PostError(2, kMsgRecentPathTooLong, given, nullptr);
    return 0;
  }
  InitRecentFiles();
  int found = FindEntry(path);
  if (found >= 0) RemoveAt(found);
  if (g_count >= kRecentFileCount) g_count = kRecentFileCount - 1;  // the least recent goes
  RecentEntry entry{};
  std::memcpy(entry.path, path, std::strlen(path) + 1);
  entry.kind = kind;
  if (atTop) {
    for (int j = g_count; j > 0; --j) g_entries[j] = g_entries[j - 1];
    g_entries[0] = entry;
  } else {
    g_entries[g_count] = entry;
  }
  ++g_count;
  if (store) SaveRecentFilesToPrefs();
  return 1;
}

int RemoveRecentFile(const char *path, int store) {
  if (!path) return 0;
  InitRecentFiles();
  int found = FindEntry(path);
  if (found < 0) return 0;
  RemoveAt(found);
  if (store) SaveRecentFilesToPrefs();
  return 1;
}

int GetRecentFile(int index, char *path, int *kind) {
  if (index < 0 || index >= g_count) return 0;
  if (path) std::memcpy(path, g_entries[index].path, kRecentFilePathSize);
  if (kind) *kind = g_entries[index].kind;
  return 1;
}

int GetRecentFileCount() { return g_count; }

void SaveRecentFilesToPrefs() {
  for (int i = 0; i < kRecentFileCount; ++i) {
    char path[kRecentFilePathSize] = {};
    unsigned char kind[2] = {0, 0};
    if (i < g_count) {
      std::memcpy(path, g_entries[i].path, sizeof path);
      kind[0] = static_cast<unsigned char>(g_entries[i].kind & 0xFF);
      kind[1] = static_cast<unsigned char>((g_entries[i].kind >> 8) & 0xFF);
    }
    SetPreference(path, kPrefGeneral, kPathsAt + kRecentFilePathSize * i, kRecentFilePathSize);
    SetPreference(kind, kPrefGeneral, kKindsAt + 2 * i, 2);
  }
}

void LoadRecentFilesFromPrefs() {
  g_count = 0;
  if (!PreferenceRecordAsStored()) return;
  g_loaded = true;
  for (int i = 0; i < kRecentFileCount; ++i) {
    char path[kRecentFilePathSize] = {};
    unsigned char kind[2] = {0, 0};
    if (!GetPreference(path, kPrefGeneral, kPathsAt + kRecentFilePathSize * i, kRecentFilePathSize))
      return;
    GetPreference(kind, kPrefGeneral, kKindsAt + 2 * i, 2);
    path[kRecentFilePathSize - 1] = 0;  // a stored path fills its slot at most
    if (!path[0]) continue;
    std::memcpy(g_entries[g_count].path, path, sizeof path);
    g_entries[g_count].kind = kind[0] | (kind[1] << 8);
    ++g_count;
  }
}

void InitRecentFiles() {
  if (!g_loaded) LoadRecentFilesFromPrefs();
}

void ClearRecentFiles() {
  g_count = 0;
  g_loaded = false;
}

void StoreRecentFilesAtExit() {
  if (g_loaded) SaveRecentFilesToPrefs();
  ClearRecentFiles();
}

void AbbreviatePath(char *path, int width, int keepName) {
  if (!path || width < 0) return;
  std::string full = path;
  if (full.size() <= static_cast<std::size_t>(width)) return;
  std::size_t slash = full.find_last_of("\\/");
  std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
  std::string dir = slash == std::string::npos ? std::string() : full.substr(0, slash);
  std::string result;
  if (name.size() <= static_cast<std::size_t>(width)) {
    // The kept prefix: the drive or \\server, and the first folder when there is one.
    std::size_t at = 0;
    bool unc = dir.size() >= 2 && IsSeparator(dir[0]) && IsSeparator(dir[1]);
    if (unc) {
      at = dir.find_first_of("\\/", 2);
      if (at == std::string::npos) at = dir.size();
    } else if (dir.size() >= 2 && dir[1] == ':') {
      at = 2;
    }
    if (dir.size() > 3 && at < dir.size()) {
      std::size_t next = dir.find_first_of("\\/", at + 1);
      at = next == std::string::npos ? dir.size() : next;
    }
    std::string prefix = dir.substr(0, at);
    std::string rest = full.substr(at);  // starts with its separator
    if (prefix.size() + 5 + name.size() <= static_cast<std::size_t>(width)) {
      // Drop middle folders from the left until prefix + "\..." + rest fits.
      while (prefix.size() + 4 + rest.size() > static_cast<std::size_t>(width)) {
        std::size_t next = rest.find_first_of("\\/", 1);
        if (next == std::string::npos) break;
        rest = rest.substr(next);
      }
      // The ellipsis takes the separator the path itself uses.
      const char separator = full.find('/') != std::string::npos ? '/' : '\\';
      result = prefix + separator + "..." + rest;
    } else {
      result = name;
    }
  } else {
    result = keepName ? name : std::string();
  }
  std::memcpy(path, result.c_str(), result.size() + 1);
}

void FormatRecentFileMenuText(const char *path, int number, int numbered, char *out, int outSize) {
  if (!out || outSize <= 0) return;
  char shortPath[kRecentFilePathSize] = {};
  std::snprintf(shortPath, sizeof shortPath, "%s", path ? path : "");
  AbbreviatePath(shortPath, kRecentFileMenuWidth, 1);
  std::string text;
  if (numbered && number >= 1 && number <= 10) {
    char prefix[16];
    if (number == 10)
      std::snprintf(prefix, sizeof prefix, "1&0. ");
    else
      std::snprintf(prefix, sizeof prefix, "&%1d. ", number);
    text = prefix;
  }
  for (const char *p = shortPath; *p; ++p) {
    text += *p;
    if (*p == '&') text += '&';
  }
  std::snprintf(out, static_cast<std::size_t>(outSize), "%s", text.c_str());
}

}  // namespace cv
