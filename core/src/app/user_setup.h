// The folders the application works in and the per-user set-up: the user's data
// folders (XDG), the set-up that copies the installation's template files into a new
// user's folders, the workgroup folder, and the support files located at start-up.
#pragma once

#include <cstdint>

#include "foundation/vfile.h"

namespace cv {

// Texts of the set-up (80_app.txt): the template folder below the program folder, the
// settings file, the groups (each a folder or file name of the template and a key of
// the settings file) and the messages.
enum UserSetupText : unsigned {
  kTextSetupTemplateFolder = 6018,
  kTextSetupSettingsFile = 7700,
  kTextSetupStampValue = 7723,
};

// Everything of the start's second step, in order: the user folders (created where
// they are the user's own), the per-user set-up when the installation's stamp is newer
// than the user's, the workgroup folder, then the abbreviation file (known folder 5),
// the projection file (known folder 6) and the style folder (known folder 15) located.
int SetUpUserFolders();
// 1 when the per-user set-up ran in this start.
std::int16_t PerUserSetupRan();
// Compares the user's "Registered" stamp with the machine's and runs the set-up when
// the user's is missing, 0 or older. 1 when no set-up was needed or it ran.
std::int16_t RunPerUserSetupIfNeeded();
// Copies the template groups the settings file asks for (existing files of the user are
// never overwritten) and brings the user's stamp up to the machine's.
std::int16_t SetUpUserProfile(const char *templateFolder, const char *keyPath);

// One group of the set-up: its name text, where it goes and whether it is copied.
struct SetupGroup {
  unsigned text;
  char destination[kMaxPath];
  std::int16_t copy;
};
constexpr int kSetupGroupCount = 12;  // the eleven groups and the second file of 7710
// Fills the default destinations, then reads the settings file `settingsPath` (null:
// the program folder's) line by line: "name = code" with 1 the user version folder, 2
// the local version folder, 3 and 4 not copied, any other code leaving the default.
int ReadUserSetupSettings(SetupGroup groups[kSetupGroupCount], const char *settingsPath);
// Code 1 or 2 replace `path` by that folder; 3 and 4 clear `copyFlag`; others set
// `known` to 0. `path` holds kMaxPath bytes.
void ApplyFolderSetting(int code, char *path, std::int16_t *copyFlag, std::int16_t *known);
// Copies the files of `source` (system paths) into `destination` and its subfolders,
// creating folders as needed; files already there stay. 1 (also for a missing source).
int CopyFolderTree(const char *source, const char *destination);
// Copies one file unless the destination exists. 1 when copied.
int CopyFileIfAbsent(const char *source, const char *destination);
bool IsDotEntry(const char *name);

// The workgroup an installation names: the value of the first attribute of the root
// element of "mode.xml" in the folder (system text, cut to size - 1 bytes, never
// trimmed). 1 when the file is there, well-formed and the value is not empty; otherwise
// 0 and the buffer untouched.
std::int16_t GetWorkgroupPathFromXML(const char *folder, char *buffer, std::uint32_t size);

// The workgroup folder: "WorkgroupPath" and "UseWorkgroup" under the user's
// version key. ReadWorkgroupPath sets the workgroup folder and its flags.
void ReadWorkgroupPath();
void StoreWorkgroupPath(const char *path, int use);
// The workgroup folder as read or stored (system text, empty when none).
const char *GetWorkgroupPath();
bool WorkgroupFolderExists();

}  // namespace cv
