// The preference record, its file and the recent-files list: the settings every layer
// reads, below them all but the foundation (the defaults are the shell's,
// app/preference_defaults.h).
//
// The record is one block of kPreferenceRecordSize bytes in numbered sections at fixed
// positions; nothing in it is a pointer, numbers are little-endian, so a section is
// stored in the preference file as its raw leading bytes. Readers and writers name a
// field by section id, position in the section and width; both are checked, so an
// unknown id or a field that runs past its section is refused with an error instead of
// addressing some other part of the record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cv {

// Section ids (2, 8 and 9 do not exist).
enum PreferenceSection : int {
  kPrefGeneral = 0,
  kPrefStartup = 1,
  kPrefRedistrict = 3,
  kPrefMap = 4,
  kPrefGraph = 5,
  kPrefFind = 6,
  kPrefLastWorkspace = 7,
  kPrefScratch = 10,
  kPrefDirectories = 11,
  kPrefLegend = 12,
  kPrefOutput = 13,
  kPrefPrinter = 14,
  kPrefWebServices = 15,
  kPrefDialog4171 = 16,
  kPrefLayout = 17,
};
constexpr int kPrefHighestSection = 17;
constexpr int kPreferenceRecordSize = 17064;

struct PreferenceSectionInfo {
  int position;  // in the record
  int size;      // bytes in the record
  int stored;    // leading bytes the file carries (0: never written)
};
// The section's place, or null for an id that is not a section.
const PreferenceSectionInfo *FindPreferenceSection(int id);
// Bytes of a section the file carries; 0 for section 10 and unknown ids.
int PreferenceSectionStoredSize(int id);

// Folder names of the default directories (texts in 80_app.txt; 3799 is the text
// layer's custom-symbol folder).
enum PreferenceFolderText : unsigned {
  kTextProgramsFolder = 3798,
  kTextSupportFolder = 3799,
  kTextThemeTemplateFolder = 3861,
  kTextGraphTemplateFolder = 4201,
};

// The process's record: null until the shell allocates it (AllocPreferences) and after it
// frees it. GetPreferenceRecord first calls the read hook (the shell's default legend fonts,
// bound to installed faces when first needed); PreferenceRecordAsStored does not: for
// reading a preference file into it and for asking whether there is one.
unsigned char *GetPreferenceRecord();
unsigned char *PreferenceRecordAsStored();
void SetPreferenceRecord(unsigned char *record);
// Called before GetPreferenceRecord hands the record out and before a field of the legend
// section (12) is read or set; null for none.
using PreferenceReadHook = void (*)();
void SetPreferenceReadHook(PreferenceReadHook hook);

// Address of a field of `record`, or null (error posted) when the id is not a section
// or [position, position + width) does not lie inside it.
unsigned char *PreferenceFieldAddress(unsigned char *record, int id, int position, int width);

// Field access on the process's record. 1 on success; 0 with an error posted when there
// is no record, the id is not a section or the field leaves its section (nothing is
// copied then). SetPreference sets the changed flag when any byte differs.
int GetPreference(void *dst, int id, int position, int width);
int SetPreference(const void *src, int id, int position, int width);
bool PreferencesChanged();
void ClearPreferencesChanged();  // tests and a fresh record only

// The map preference (section 4, 16 bits at 54) for the distance method new maps measure
// with: 0 spherical (the default), 1 Cartesian.
constexpr int kPrefMapDistanceMethod = 54;

// The map preference (section 4, 16 bits at 1052) for scales shown as the n of "1 : n"
// instead of map distance per paper unit (Change View, the status bar).
constexpr int kPrefMapScaleAsRatio = 1052;
bool MapScalesAsRatios();

// --- The preference file ------------------------------------------------------------------
constexpr std::uint16_t kPrefFileMagic = 0xD1D2;
constexpr int kPrefFileMaxSection = 32767;

// Reads the file at `path` over `record`. Sections read before a damaged one keep the
// file's values, the rest keep what the record held. 1 when the whole file was read,
// 0 when it was missing, not a preference file or damaged (no error posted: a bad file
// leaves the defaults).
int ReadPreferenceFile(unsigned char *record, const char *path);
// The same over bytes in memory (the fuzz target and the reader share it).
int ReadPreferenceImage(unsigned char *record, const unsigned char *image, std::size_t size);
// Writes `record` to `path` as a new file (sections 0..17 in order). 1, or 0 with error
// 310 posted.
int WritePreferenceFileFresh(const unsigned char *record, const char *path);
// Writes `record` merged with the existing file at `path`: sections this version does
// not know, and bytes of known sections beyond what this version stores, are carried
// over. The new file is written beside the old one and renamed over it, so a failure
// leaves the old file whole. 1, or 0 with error 310 posted.
int WritePreferenceFileMerged(const unsigned char *record, const char *path);
// Merged write when `path` exists, else fresh write. 1 when written.
int WritePreferenceFile(const unsigned char *record, const char *path);
// The merge over memory: `old` is the old file's bytes; appends the new file to `out`.
// 0 when `old` is not a preference file (its magic is wrong or it is too short).
int MergePreferenceImage(const unsigned char *record, const unsigned char *old,
                         std::size_t oldSize, unsigned char **out, std::size_t *outSize);
void FreePreferenceImage(unsigned char *image);

// The process's record: read at start-up from `path` (null: located among the support
// folders; the path found is remembered as known folder 0) and saved to the path it
// came from, or the product's data folder.
int ReadPreferences(const char *path);
int SavePreferences();
// The support files' base name (text 6000) and the preference file's name made of it.
constexpr unsigned kTextSupportBaseName = 6000;
// The known folder that remembers where the preference file was read from.
constexpr int kKnownPreferenceFile = 0;
void GetPreferenceFileName(char *dst, int size);
// Where the preference file is saved: the file it was read from when it still exists
// and may be written, else the user's product data folder (system text; the bare name
// when no folder is known).
void GetPreferenceFilePath(char *dst, int size);

// --- Recent files ----------------------------------------------------------------------
constexpr int kRecentFileCount = 10;
constexpr int kRecentFilePathSize = 260;
constexpr int kRecentFileFirstCommand = 150;
constexpr int kRecentFileMenuWidth = 40;
enum RecentFileKind : int { kRecentTable = 1, kRecentWorkspace = 3, kRecentProgram = 16 };

// Puts `path` at the top (or the bottom) of the list; an entry equal to it ignoring
// letter case is removed first, and an eleventh entry drops the least recent one. With
// `store` set the list is written to the preferences. 1, or 0 for an empty or too long
// path (error posted).
int AddRecentFile(const char *path, int atTop, int store, int kind);
int RemoveRecentFile(const char *path, int store);
// 1 and the entry's path (kRecentFilePathSize bytes) and kind, or 0 when out of range.
int GetRecentFile(int index, char *path, int *kind);
int GetRecentFileCount();
void SaveRecentFilesToPrefs();
void LoadRecentFilesFromPrefs();
void InitRecentFiles();  // loads the list from the preferences unless it is loaded
void ClearRecentFiles();  // empties the list in memory (the preferences keep theirs)
// Exit: stores the list when it was loaded (an unloaded list would wipe the stored one)
// and empties it.
void StoreRecentFilesAtExit();

// Shortens `path` in place to at most `width` bytes: the drive or server and first
// folder, "\...", then as many trailing folders as fit and the file name; the file
// name alone when that is all that fits; when not even the name fits, the whole name
// (keepName 1, longer than width) or nothing (keepName 0).
void AbbreviatePath(char *path, int width, int keepName);
// The menu text of entry `number` (1-based): "&1. " .. "&9. ", "1&0. ", then the path
// abbreviated to 40 characters with "&" doubled. `out` holds at least 128 bytes.
void FormatRecentFileMenuText(const char *path, int number, int numbered, char *out,
                              int outSize);

}  // namespace cv
