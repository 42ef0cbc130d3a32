// Files written whole or not at all. The new content goes into a file of its own beside
// the target (its name made with O_EXCL in the target's folder, so nothing there is ever
// written through), and takes the target's place by a rename only once every byte of it
// was written and its close succeeded. A failure posts why (370 when the disk is full,
// else 371) and removes the new file: the target stays as it was, or stays absent.
// A list of moves (below) lies in one folder; when its files lie in several, each of the
// others holds a note naming it, so "the folder" a killed run is taken back from is any of
// them.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace cv {

// One file of a replacement: where it goes and what it holds.
struct FileContent {
  std::string path;  // system-charset path of the target
  const void *bytes;
  std::size_t size;
};

// Writes each file as the whole of its target. Every new file is written before any of
// them takes its place, so a pair that belongs together (a data file and its header)
// is never left half written by a full disk; they then move in together, after a list of
// the moves: a process killed between two of them leaves the list, by which the next
// writer, table open or start in the folder puts every target back as it was. 1 done; 0
// with an error posted.
int ReplaceFiles(const FileContent *files, int count);
int ReplaceFile(const char *path, const void *bytes, std::size_t size);
// Whether `path` is a regular file holding exactly these bytes (a rewrite would change
// nothing but its times).
bool FileHoldsExactly(const char *path, const void *bytes, std::size_t size);

// Moves files a writer made whole under names of its own (MakeFileBeside's, or names that
// begin with one of them) to their targets as one, each pair (new file, target) in app
// paths: a target already there is put aside and removed once every new file is in. A
// process killed on the way leaves the list of the moves, by which the next writer, table
// open or start in the folder puts every target back as it was. 1 done; 0 with an error
// posted, every target as it was and the new files removed. The files of `goes` (app
// paths), which no new file takes the place of, are put aside with the targets and removed
// with them: a killed run leaves them too, as they were.
int MoveFilesInTogether(const std::vector<std::pair<std::string, std::string>> &moves,
                        const std::vector<std::string> &goes = {});

// Files made as one where none are (app paths): BeginNewFiles writes the list of them (its
// path in `list`) before the caller makes the first; EndFileRenames removes it once the
// last is whole, the moment they are there. A process killed between the two leaves the
// list, by which the next writer, table open or start in the folder removes every file of
// it that was made. 1 done; 0 with an error posted.
int BeginNewFiles(const std::vector<std::string> &paths, std::string *list);

// Removes the files (system paths) as one: they are put aside after a list of the moves,
// and removing the list is the moment they are gone, so a process killed on the way
// leaves them all, put back by the next writer, table open or start in the folder. 1 done;
// 0 with every file where it was and the reason in errno (nothing posted).
int RemoveFilesTogether(const std::vector<std::string> &osPaths);

// Renames of several files (app paths, old and new) made as one: BeginFileRenames writes
// the list of them (its path in `list`) before the caller renames the files;
// EndFileRenames removes it, the moment the renames take effect. A process killed between
// the two leaves the list beside the old files, by which the next writer, table open or
// start in their folder gives every file its old name back. Begin: 1 done, 0 with an error posted; End: 1 when
// the list is gone.
int BeginFileRenames(const std::vector<std::pair<std::string, std::string>> &renames, std::string *list);
int EndFileRenames(const std::string &list);

// A new file beside `target` for a writer of its own (a library that writes by path):
// created empty with O_EXCL, its system-charset path in `temp`. Then either
// CommitFileBeside (renamed over the target, keeping the target's permissions, or those
// a new file gets) or DiscardFileBeside (removed). 1 done; 0 with an error posted.
int MakeFileBeside(const char *target, std::string *temp);
int CommitFileBeside(const std::string &temp, const char *target);
void DiscardFileBeside(const std::string &temp);

// The hidden names of our own in a folder (system paths): ".~cv<process>-<n><what>". What
// a process that no longer runs left under such names (it was killed while it wrote) is
// removed, folders with their content, by the next writer in the folder.
std::string HiddenNameBeside(const std::string &osFolder, const char *what);
void RemoveStaleFilesBeside(const char *osFolder);
// The same for a caller that has just read the folder's names (its entries as the system
// spells them, "." and ".." left out or not): true when it removed or put back anything,
// so that the caller's names are no longer the folder's.
bool RemoveStaleFilesAmong(const char *osFolder, const std::vector<std::string> &osNames);

}  // namespace cv
