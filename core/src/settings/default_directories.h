// The default directories of file kinds (the application shell's cache over preference
// section 11) and the Directories dialog that edits them.
#pragma once

namespace cv {

constexpr int kDefaultDirectorySlots = 14;
constexpr int kDefaultDirectoryPathSize = 260;

// The slot of a file kind: 3 -> 1, 16 -> 2, 22 -> 3, 60 -> 4, 66 -> 5, 67 -> 6, 69 -> 7,
// 70 -> 8, 71 -> 9, 75 -> 10, 76 -> 11, 82 -> 12, 83 -> 13, every other kind 0.
int DefaultDirectorySlot(int kind);
// The slot's position in section 11 (-1 for a slot that does not exist).
int DefaultDirectoryPosition(int slot);
// The kind's directory (loads the cache from the preferences on first use); 1 when it
// is not empty. Installed as the foundation's default-directory hook.
int GetDefaultDirectoryOfKind(int kind, char *dst, int size);
// Remembers the folder of `path` (a file's folder; a folder path must end with a
// separator) for the kind, for this run only: the preferences are not written.
void SetDefaultDirectory(int kind, const char *path);
// The next access loads the cache again (a new preference record).
void ResetDefaultDirectories();

}  // namespace cv
