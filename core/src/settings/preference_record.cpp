// The preference record of the process: one zero-filled block in numbered sections, which
// the shell allocates at start-up, fills with the defaults, reads over from the preference
// file and frees at exit. Every access names a section, a position and a width and is
// checked against the section table, so a wrong id or width is an error, never a copy
// into another section or past the record.
#include "settings/preferences.h"

#include <cstdio>
#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

unsigned char *g_preferences = nullptr;
bool g_changed = false;
// Called before the legend section or the whole record is handed out (the shell's default
// legend fonts, bound to installed faces only when first needed).
PreferenceReadHook g_readHook = nullptr;

struct SectionRow {
  int id;
  PreferenceSectionInfo info;
};
// Positions are a file format: the sections are stored as their raw bytes.
constexpr SectionRow kSections[] = {
    {0, {0, 3832, 3826}},      {1, {3832, 1192, 1190}},   {3, {5024, 4, 2}},
    {4, {5028, 1136, 1132}},   {5, {6164, 516, 515}},     {6, {6680, 16, 14}},
    {7, {6696, 264, 256}},     {10, {6960, 128, 0}},      {11, {7088, 7944, 7938}},
    {12, {15032, 976, 970}},   {13, {16008, 42, 40}},     {14, {16050, 270, 266}},
    {15, {16320, 728, 722}},   {16, {17048, 6, 4}},       {17, {17054, 10, 8}},
};

void PostField(int id, int position, int width) {
  char a[32], b[48];
  std::snprintf(a, sizeof a, "%d", position);
  std::snprintf(b, sizeof b, "%d (section %d)", position + width, id);
  PostError(2, kMsgPrefBadField, a, b);
}

}  // namespace

const PreferenceSectionInfo *FindPreferenceSection(int id) {
  for (const SectionRow &row : kSections)
    if (row.id == id) return &row.info;
  return nullptr;
}

int PreferenceSectionStoredSize(int id) {
  const PreferenceSectionInfo *info = FindPreferenceSection(id);
  return info ? info->stored : 0;
}

unsigned char *PreferenceFieldAddress(unsigned char *record, int id, int position, int width) {
  const PreferenceSectionInfo *info = FindPreferenceSection(id);
  if (!info) {
    char a[16];
    std::snprintf(a, sizeof a, "%d", id);
    PostError(2, kMsgPrefBadSection, a, nullptr);
    return nullptr;
  }
  if (position < 0 || width < 0 || position > info->size || width > info->size - position) {
    PostField(id, position, width);
    return nullptr;
  }
  return record ? record + info->position + position : nullptr;
}

int GetPreference(void *dst, int id, int position, int width) {
  if (!g_preferences || !dst) return 0;
  if (id == kPrefLegend && g_readHook) g_readHook();
  unsigned char *field = PreferenceFieldAddress(g_preferences, id, position, width);
  if (!field) return 0;
  std::memcpy(dst, field, static_cast<std::size_t>(width));
  return 1;
}

int SetPreference(const void *src, int id, int position, int width) {
  if (!g_preferences || !src) return 0;
  if (id == kPrefLegend && g_readHook) g_readHook();
  unsigned char *field = PreferenceFieldAddress(g_preferences, id, position, width);
  if (!field) return 0;
  if (std::memcmp(field, src, static_cast<std::size_t>(width)) != 0) g_changed = true;
  std::memmove(field, src, static_cast<std::size_t>(width));
  return 1;
}

bool PreferencesChanged() { return g_changed; }
void ClearPreferencesChanged() { g_changed = false; }

bool MapScalesAsRatios() {
  std::uint16_t ratio = 0;
  return GetPreference(&ratio, kPrefMap, kPrefMapScaleAsRatio, 2) && ratio != 0;
}

unsigned char *GetPreferenceRecord() {
  if (g_readHook) g_readHook();
  return g_preferences;
}

unsigned char *PreferenceRecordAsStored() { return g_preferences; }

void SetPreferenceRecord(unsigned char *record) { g_preferences = record; }

void SetPreferenceReadHook(PreferenceReadHook hook) { g_readHook = hook; }

}  // namespace cv
