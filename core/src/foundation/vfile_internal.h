// What the virtual file sources share among themselves: the table, the block cache's
// inner operations and the OS-boundary helpers. Not for other subsystems.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/vfile.h"

namespace cv {

std::vector<VFileEntry> &VFileTable();
// The entry of a handle in use, or null without a message.
VFileEntry *VFileEntryQuiet(int handle);
// The full path of an entry in the system charset; false when it has no name.
bool VFileEntryPath(const VFileEntry *entry, char *dst);
// The modification time of an OS path in nanoseconds, -1 when it cannot be read.
std::int64_t OsModTime(const char *osPath);
std::int64_t DescriptorModTime(int fd);

// Block cache internals.
// The cache let go (blocks, nodes, table). `leaveBlocks`: the blocks' memory, a mapping of
// its own, is left to the process's end (see process_end.h) instead of unmapped.
void CacheFree(bool leaveBlocks = false);
void CacheForget(int handle);                  // drops blocks without writing them
void CacheTruncate(int handle, std::int32_t oldLength, std::int32_t newLength);
// Grows a file of whole blocks by a few whole blocks as zero blocks held dirty; false
// when the growth is not of that kind or no block could be had (grow the file then).
bool CacheGrowByBlocks(VFileEntry *entry, int handle, std::int32_t newLength);
// Blocks wholly inside [fromBlock, toBlock) become full (the file grew over them).
void CacheMarkFull(int handle, std::int32_t fromBlock, std::int32_t toBlock);
int CacheRead(VFileEntry *entry, int handle, void *buffer, int n);
int CacheReadAround(VFileEntry *entry, int handle, void *buffer, int n);
int CacheWrite(VFileEntry *entry, int handle, const void *buffer, int n);

// The handle in use whose name is the record's (directory and name as recorded), or 0.
int FindVFileByRecord(const FileRecord &record);

// Write all of n bytes at an offset; false on failure (errno tells why).
bool WriteAllAt(int fd, const void *data, std::size_t n, std::int64_t offset);
// Keeps the first failed write of an entry, told when its OS handles close.
void NoteWriteError(VFileEntry *entry, int err);

}  // namespace cv
