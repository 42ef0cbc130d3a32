// Virtual file handles: every file the system reads or writes is named by a number of
// 1000 or more that indexes one process-wide table. The operating-system handles behind
// a virtual handle come and go: they are opened on demand, shared by an open count, kept
// open while idle for files read only, and closed least used first when the number of
// open descriptors reaches MaxFiles. Binary access goes through a cache of 400 blocks of
// 512 bytes with write-back; stream access converts line ends and character sets.
//
// Creating handles for paths (NewVFileHandle and friends) lives in paths.h.
#pragma once

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

struct stat;

namespace cv {

constexpr int kVFileFirstHandle = 1000;
constexpr int kVFileTableStep = 100;
constexpr int kVFileBlockSize = 512;
constexpr int kVFileCacheBlocks = 4096;
constexpr int kVFileMaxCacheBlocks = 65000;  // 32 MB
constexpr int kMaxFilesDefault = 507;
constexpr int kMaxFilesMinimum = 10;
// Paths are as long as the system lets them be: a path buffer holds PATH_MAX bytes,
// terminator included. A path accepted from outside (a statement, a working folder) is
// at most kMaxPathLength bytes, which leaves room for an extension to be put on whole;
// a longer one is refused with a message, never cut.
constexpr int kMaxPath = PATH_MAX;
constexpr int kMaxPathLength = kMaxPath - 17;
constexpr int kMaxFileName = 256;  // file name part, terminator included (NAME_MAX + 1)
// A path's system form: each character of a path buffer as up to four bytes.
constexpr int kMaxOsPath = 4 * kMaxPath;

// Open modes.
enum VFileMode : int { kVFileRead = 1, kVFileReadWrite = 2, kVFileCreate = 3 };

// Entry flag bits.
constexpr std::uint32_t kVFileCountMask = 0x3FF;  // bits 0..9 open count
constexpr int kVFileModeShift = 10;               // bits 10..11 access mode
constexpr std::uint32_t kVFileInUse = 1u << 12;
constexpr std::uint32_t kVFileStreamBit = 1u << 13;

struct FileRecord;  // paths.h
struct VFileStorage;

// One entry of the table. Handle = 1000 + index.
struct VFileEntry {
  FileRecord *name;        // owned
  std::FILE *stream;       // stream access, null when closed
  std::int32_t descriptor; // binary access, -1 when closed
  std::uint32_t idleAge;
  std::int8_t charset;
  std::uint32_t flags;
  std::int32_t position;
  std::int32_t length;
  std::int64_t modTime;    // taken when the OS handles were last closed, -1 unknown
  VFileStorage *storage;   // compound-document record, null (not built here)
  std::int32_t writeError; // errno of the first write that failed since the OS handles
                           // were opened, 0 none; told when they close
  std::uint64_t device;    // the file the OS handles hold, while they are open: its
  std::uint64_t inode;     // device and inode (both 0 when unknown)
};

// Table and entries.
int VFileIndex(int handle);            // entry index, or 367 and -1
VFileEntry *VFileEntryOf(int handle);  // null (no message) for a bad handle
int VFileFree(int handle);             // 0, or -1 for a bad handle
void FreeVFileTable();
int VFileTableSize();                  // entries allocated (tests, diagnostics)
int VFileSetCharset(int handle, int charset);
int VFileGetCharset(int handle);
int VFileAccessMode(int handle);
int VFileLength(int handle);
int VFileOpenCount(int handle);        // 0 for a bad handle
// The file's time (ns) as last looked at by its entry, -1 unknown; an open that finds the
// entry idle or closed looks again.
std::int64_t VFileEntryTime(int handle);

// Process-wide counters and settings.
int VFileOpenOsHandles();   // descriptors plus streams
int VFileIdleEntries();
// Opens of any file for writing (or creating) so far: what was read before is known
// unchanged by this process while the count stays.
std::uint64_t VFileWriteOpens();
int GetMaxFiles();          // reads the registry value once
void SetMaxFiles(int limit);  // clamps as the registry value is clamped; tests
void SetFileTimeout(int seconds);
int GetFileTimeout();
// Returns the previous state.
bool SetFileRetryPrompt(bool enabled);
bool GetFileRetryPrompt();
// Set when the application runs as an automation server: a locked file fails at once.
void SetAutomationServerMode(bool on);
// The running program's "OnError in force" answer; installed by the program runtime.
using ProgramFileOptionHook = int (*)();
void SetProgramFileOptionHook(ProgramFileOptionHook hook);
int GetProgramFileOption();

// Opening and closing.
int VFileOpen(int handle, int mode, int streamAccess, int *changed);
int VFileOpenBinary(int handle, int mode, int *changed);
int VFileOpenStream(int handle, int mode, int *changed);  // 0 instead of -1
int VFileModeFromOpenFlags(int flags);
// A file written to is closed at its last release; a write, flush or close of it that
// failed since it was opened makes the release (0) and VFileClose (-1) fail, with the
// disk-full message (40114) or 371 posted naming the file, so that no writer takes a short file
// for a whole one.
int VFileRelease(int index);
// Tells why a write to the file failed: a full disk (or quota) as such, naming the file.
void PostWriteError(const char *path, int err);
// Whether a full disk is among the errors posted.
int HasDiskFullError();
int VFileClose(int handle);
int VFileCloseOs(int handle);
int VFileCloseOsIfOpen(int handle);
// Writes what the cache holds of the file and, with toDisk, has the system put the file on
// the disk, keeping it open (and its lock held): a write that failed since it was opened
// is told as a close tells it, and makes it answer -1. 0 when all was written (or the file
// is not open).
int VFileSyncOs(int handle, int toDisk);
void VFileCloseIdle();
void VFileCloseAllIdle();  // the second entry point of the same operation
int VFileCloseLeastUsed();
void VFileShutdown();

// Block cache.
int VFileCacheInit();
// Gives the cache room for that many blocks (0: the default; at most
// kVFileMaxCacheBlocks): what it holds is written back first. The number before.
int SetVFileCacheBlocks(int blocks);
// Reads as VFileRead does, but brings no block into the cache: the bytes come from the
// file with the blocks the cache holds laid over them (changes not written back yet).
// For a reader that keeps its own copies of what it reads.
int VFileReadAround(int handle, void *buffer, int n);
bool VFileCacheActive();
int VFileFlushBlocks(int handle);  // -1 for every file
// The n bytes at the offset of the file as the cache holds them, when one block holds them
// all; to be read in place until the next call of this layer. Null when not held (read
// them with VFileRead then).
const unsigned char *VFileHeldBytes(int handle, std::int32_t offset, int n);
int VFileDropBlocks(int handle);
// Forgets the blocks of the file not written back yet, without writing them, for a writer
// that gives up what it wrote (a failed save whose files are put back from their copies).
// A write that failed and was not told yet is told: it is why the writer gives up.
void VFileDiscardWrites(int handle);
// Tells the write of the file that failed and was not told yet (a block the cache could
// not write back is otherwise told when the file closes): 1 when there was one.
int VFileTellWriteError(int handle);
// Takes the write of the file that failed and was not told yet, untold: its errno, 0 none.
// For a writer that tells it by another name.
int VFileTakeWriteError(int handle);
int VFileCachedBlocks(int handle);  // blocks held for a file (tests)

// Binary access.
int VFileSeek(int handle, std::int32_t offset, int origin);
int VFileTell(int handle);
int VFileRead(int handle, void *buffer, int n);
int VFileWrite(int handle, const void *buffer, int n);
int VFileReadText(int handle, char *buffer, int n);  // buffer holds n + 1
int VFileTruncate(int handle, std::int32_t length);
int SetFileSize(int descriptor, std::int64_t size);
int VFileCopy(int from, int to, int append);

// A watch on one file's changes, for a writer that keeps what it changes of a file so as
// to put it back (a save's journal). Before any byte the file holds changes on disk, or
// the file is cut short, through any handle of this layer or SetFileSize, the watch is
// told the range (offset and length; a length of -1 runs to the file's end). It returns
// false to refuse the change: the write then fails (errno as the watch left it).
using VFileChangeWatch = bool (*)(void *context, std::int64_t offset, std::int64_t length);
// Watches the file open as `descriptor` (the file, whatever handle or name reaches it);
// 0 when it cannot be told which file that is.
int VFileWatchChanges(int descriptor, VFileChangeWatch watch, void *context);
void VFileEndWatch(void *context);

// Stream access.
int VFileGetChar(int handle);
char *VFileGetLine(char *buffer, int size, int handle);
int VFilePutChar(int ch, int handle);
int VFilePutText(char *text, int handle);
int VFilePrintf(int handle, const char *format, ...) __attribute__((format(printf, 2, 3)));
int VFilePrintfV(int handle, const char *format, va_list args);
std::size_t VFileReadItems(void *buffer, std::size_t size, std::size_t count, int handle);
std::size_t VFileWriteItems(const void *buffer, std::size_t size, std::size_t count,
                            int handle);
int VFileStreamSeek(int handle, long offset, int origin);
long VFileStreamTell(int handle);
// The next byte of a stream left to be read next (-1 at its end or for no stream): a look
// ahead that needs no seek back.
int VFileStreamPeekByte(int handle);
int VFileEof(int handle);
int VFileError(int handle);
long VFileStreamLength(int handle);

// Compound documents: without a compound-document reader these fall back to binary
// access; the probe answers 0 for a file that is no compound document.
int IsCompoundDocumentFile(const char *path);

// File probes on system-charset paths (shorter than kMaxPath).
int StatFile(const char *path, struct stat *st);
int RenameFile(const char *from, const char *to);
// A rename that never takes the place of a file: -1 with errno EEXIST when `to` is there,
// also when another process made it a moment before. Where the file system cannot tell
// (no such rename there), `to` is looked at first and an ordinary rename made.
int RenameFileNoReplace(const char *from, const char *to);
int RemoveFile(const char *path);
int CheckFileAccess(const char *path, int mode);  // 0 exists, 2 write, 4 read, 6 both
int IsFileLocked(const char *path);
int CanWriteFile(const char *path, int checkLock);

}  // namespace cv
