// Services of the operating system that many subsystems share: the message box that
// respects the suppress-dialogs mode, quiet loading of optional libraries, file searches
// filtered by attributes, the registry read and write pair with its type rules, the
// version and locale of the system, and two small conversions.
#pragma once

#include <climits>
#include <cstdint>

#include "platform/framework/framework.h"
#include "platform/registry/registry.h"

namespace cv {

// Registry request flags.
enum RegistryFlag : std::uint32_t {
  kRegReadText = 1,
  kRegReadNumber = 2,
  kRegWriteNumber = 2,
  kRegDeleteValue = 8,
  kRegDeleteKey = 16,
};

// The key of the system's common settings and the class text of the keys it creates.
constexpr const char *kProductSettingsKey = "Software\\Corvane\\Corvane";
constexpr const char *kCommonSettingsKey = "Software\\Corvane\\Corvane\\Common";
// The edition's key, below which each version keeps its own settings.
constexpr const char *kEditionSettingsKey = "Software\\Corvane\\Corvane\\Velstar";
constexpr int kSystemVersion = 950;
// The key of this version's settings, "%s\%d" of the edition key and 950
// (Software\Corvane\Corvane\Velstar\950), under the current user and the machine.
int FormatVersionSettingsKey(char *buffer, int size);
constexpr const char *kRegistryKeyClass = "Corvane Initialization Data";

// Message box: with dialogs suppressed an OK-only box answers 1 at once and any other
// box posts 1541 with the text and answers 1.
int ShowMessageBox(FwObject owner, const char *text, const char *caption, unsigned flags);

// Optional libraries (dlopen). On failure posts 1335 (not found), 1337 (not a library
// this system can load) or 1334 (anything else) with the file name, and answers null.
void *LoadLibraryQuiet(const char *path);
void FreeLibraryQuiet(void *module);
void *GetLibrarySymbol(void *module, const char *name);

void PostBadWindowError(std::uintptr_t handle);
std::uint32_t IsValidWindowOrNull(FwObject window);

// Directory searches by attribute mask. The pattern is a folder and a file pattern
// with "*" and "?" ("maps/*.tab"); letter case is ignored in the pattern.
enum FileAttribute : std::uint32_t {
  kAttrReadOnly = 0x1,
  kAttrHidden = 0x2,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrNormal = 0x80,
};
struct FindState {
  std::uint32_t mask;
  char name[260];
  void *handle;          // the open directory
  char pattern[260];     // the file-name pattern
  char folder[PATH_MAX];  // the folder searched, with its trailing "/"
};
std::uint32_t FindFirstMatchingFile(const char *pattern, std::uint32_t mask,
                                    FindState *state);
std::uint32_t FindNextMatchingFile(FindState *state);
void FindCloseMatching(FindState *state);
std::uint32_t FileAttributesOf(const char *path);  // 0 when missing

std::uint32_t IsChmFile(const char *path);

// Registry access.
void PrepareRegistryRead(RegRoot root, const char *keyPath, const char *defaultText,
                         std::int32_t defaultNumber, const char *valueName,
                         std::uint32_t flags);
std::uint32_t ReadRegistryValue(char *buffer, int size);
// With kRegDeleteValue the value deleted is the one named by `text`; `valueName` is not
// used (an empty text names the key's default value).
void PrepareRegistryWrite(RegRoot root, const char *keyPath, const char *text,
                          std::int32_t number, const char *valueName, std::uint32_t flags);
std::uint32_t WriteRegistryValue();

// System version and locale.
void DetectOsVersion();
bool IsNewShell();
bool IsWindowsNT();
bool IsWindows2000();
bool IsVistaOrLater();
std::uint16_t GetLocaleName(char *buffer, int size);
std::uint16_t GetOsVersionText(char *buffer, int size);

// Conversions.
std::uint32_t SwapRedBlue(std::uint32_t colour, std::uint32_t *out);
// WeekdayOfDayNumber lives with the dates (date_time.h).

}  // namespace cv
